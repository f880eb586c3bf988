#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qo::core
{

// Every plug-in of the family shows its values the same way; these makers are
// the only place that decides how.
struct ParameterFactory final
{
    // The host's bypass, which every plug-in of the family has, last.
    static constexpr const char* bypassId = "bypass";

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
};

} // namespace qo::core
