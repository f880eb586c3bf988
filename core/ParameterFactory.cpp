#include "ParameterFactory.h"

namespace qo::core
{

namespace
{
    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, int versionHint, const juce::String& name,
                                                          juce::NormalisableRange<float> range, float defaultValue,
                                                          std::function<juce::String (float)> toText)
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, versionHint }, name, range, defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [toText = std::move (toText)] (float value, int) { return toText (value); }));
    }

    // Snapping in single precision lands next to the step (1 ms becomes
    // 0.99999994 ms and reads "1.00 ms"); in double precision every step
    // rounds to the float nearest its decimal value.
    juce::NormalisableRange<float> makeRange (float min, float max, double interval)
    {
        juce::NormalisableRange<float> range (min, max, nullptr, nullptr, [interval] (float start, float end, float value)
        {
            const auto steps = std::floor ((static_cast<double> (value) - start) / interval + 0.5);
            return juce::jlimit (start, end, static_cast<float> (start + steps * interval));
        });
        range.interval = static_cast<float> (interval);
        return range;
    }

    juce::NormalisableRange<float> skewedRange (float min, float max, double interval, float centre)
    {
        auto range = makeRange (min, max, interval);
        range.setSkewForCentre (centre);
        return range;
    }

    juce::String roundedInteger (float value)
    {
        return juce::String (std::lround (value)); // halves away from zero: 10.5 ms reads "11 ms"
    }
} // namespace

juce::String ParameterFactory::dbToText (float value)
{
    return juce::String (value, 1) + " dB";
}

juce::String ParameterFactory::msToText (float value)
{
    if (value < 1.0f)
        return juce::String (value, 2) + " ms";

    if (value < 10.0f)
        return juce::String (value, 1) + " ms";

    return roundedInteger (value) + " ms";
}

juce::String ParameterFactory::hzToText (float value, float min, const juce::String& offLabel)
{
    if (offLabel.isNotEmpty() && value <= min + 0.05f)
        return offLabel;

    if (value < 1000.0f)
        return roundedInteger (value) + " Hz";

    return juce::String (value / 1000.0f, 1) + " kHz";
}

std::unique_ptr<juce::AudioParameterFloat> ParameterFactory::makeDb (const juce::String& id, int versionHint, const juce::String& name,
                                                                     float min, float max, float defaultValue)
{
    return makeFloat (id, versionHint, name, makeRange (min, max, 0.01), defaultValue, dbToText);
}

std::unique_ptr<juce::AudioParameterFloat> ParameterFactory::makeMs (const juce::String& id, int versionHint, const juce::String& name,
                                                                     float min, float max, float defaultValue, float centre)
{
    return makeFloat (id, versionHint, name, skewedRange (min, max, 0.01, centre), defaultValue, msToText);
}

std::unique_ptr<juce::AudioParameterFloat> ParameterFactory::makeHz (const juce::String& id, int versionHint, const juce::String& name,
                                                                     float min, float max, float defaultValue, const juce::String& offLabel)
{
    return makeFloat (id, versionHint, name, skewedRange (min, max, 0.1, std::sqrt (min * max)), defaultValue,
                      [min, offLabel] (float value) { return hzToText (value, min, offLabel); });
}

std::unique_ptr<juce::AudioParameterBool> ParameterFactory::makeBypassParameter()
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false);
}

} // namespace qo::core
