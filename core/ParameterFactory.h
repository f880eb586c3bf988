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

    static std::unique_ptr<juce::AudioParameterFloat> makeHz (const juce::String& id, int versionHint, const juce::String& name,
                                                              float min, float max, float defaultValue, const juce::String& offLabel);

    static std::unique_ptr<juce::AudioParameterBool> makeBypassParameter();

    static juce::String dbToText (float value);
    static juce::String msToText (float value);
    static juce::String hzToText (float value, float min, const juce::String& offLabel);
    static float hzFromText (const juce::String& text, float min, const juce::String& offLabel);
};

} // namespace qo::core
