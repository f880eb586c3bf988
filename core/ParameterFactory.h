#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace qo::core
{

// Every plug-in of the family shows its values the same way; these makers are
// the only place that decides how.
struct ParameterFactory final
{
    // The host's bypass, which every plug-in of the family has, last.
    static constexpr const char* bypassId = "bypass";

    // A float parameter that can tell a value a user typed from text that is
    // none; hosts, which must get a value, still get the number it starts with.
    class FloatParameter final : public juce::AudioParameterFloat
    {
    public:
        using TextReader = std::function<std::optional<float> (const juce::String&)>;

        FloatParameter (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue,
                        std::function<juce::String (float)> toText, TextReader reader, std::function<float (const juce::String&)> lenientReader);

        // The plain value, not yet clamped; nothing for text that is not a value in this parameter's units.
        std::optional<float> readTypedText (const juce::String& text) const { return reader (text); }

    private:
        TextReader reader;
    };

    static std::unique_ptr<juce::AudioParameterFloat> makeDb (const juce::String& id, int versionHint, const juce::String& name,
                                                              float min, float max, float defaultValue);

    static std::unique_ptr<juce::AudioParameterFloat> makeMs (const juce::String& id, int versionHint, const juce::String& name,
                                                              float min, float max, float defaultValue, float centre);

    // Which end of a frequency's range reads as its off label: a high-pass is
    // off at the bottom, a low-pass at the top.
    enum class OffEnd { low, high };

    static std::unique_ptr<juce::AudioParameterFloat> makeHz (const juce::String& id, int versionHint, const juce::String& name,
                                                              float min, float max, float defaultValue, const juce::String& offLabel,
                                                              OffEnd offEnd = OffEnd::low);

    static std::unique_ptr<juce::AudioParameterChoice> makeChoice (const juce::String& id, int versionHint, const juce::String& name,
                                                                   const juce::StringArray& choices, int defaultIndex);

    static std::unique_ptr<juce::AudioParameterBool> makeBypassParameter();

    static juce::String dbToText (float value);
    static juce::String msToText (float value);
    // offValue is the end of the range that reads as offLabel.
    static juce::String hzToText (float value, float offValue, const juce::String& offLabel, OffEnd offEnd = OffEnd::low);
    static float hzFromText (const juce::String& text, float offValue, const juce::String& offLabel);

    // What a user types: a decimal point or comma, and after the number
    // nothing or a unit of the field ("s" is seconds in a millisecond field,
    // "k" and "kHz" kilohertz in a hertz field).
    static std::optional<float> dbFromTypedText (const juce::String& text);
    static std::optional<float> msFromTypedText (const juce::String& text);
    static std::optional<float> hzFromTypedText (const juce::String& text, float offValue, const juce::String& offLabel);
};

} // namespace qo::core
