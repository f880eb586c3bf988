/*
 * Makes float parameters whose value range, display text and text input agree with one another,
 * plus choice and bypass parameters. Each float factory picks a step and a skew, has makeRange
 * turn them into a snapping range, and passes that on with a text writer, a strict reader and a
 * lenient reader. The parameter's text input takes the strict reader's answer first and falls back
 * on the lenient one, so text the strict reader refuses still yields a value there. The strict
 * reader is also kept in the parameter on its own, where a refusal stays visible as an empty
 * optional.
 */
#include "ParameterFactory.h"

#include <cmath>
#include <cstdlib>

namespace qo::core
{

namespace
{
    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, int versionHint, const juce::String& name,
                                                          juce::NormalisableRange<float> range, float defaultValue,
                                                          std::function<juce::String (float)> toText,
                                                          ParameterFactory::FloatParameter::TextReader reader,
                                                          std::function<float (const juce::String&)> lenientReader)
    {
        return std::make_unique<ParameterFactory::FloatParameter> (juce::ParameterID { id, versionHint }, name, range, defaultValue,
                                                                   std::move (toText), std::move (reader), std::move (lenientReader));
    }

    // The fallback for dB and ms text that the strict reader refuses: "12 foo" gives 12, and text
    // without a number in front gives 0.
    float leadingNumber (const juce::String& text)
    {
        return text.getFloatValue();
    }

    // A unit a number may carry and the factor that brings it to the parameter's own unit. An
    // empty name stands for a bare number.
    struct UnitForm
    {
        const char* name;
        float factor;
    };

    // Splits the text into a leading number and the unit behind it, and accepts it only when both
    // are fully understood. With the Hz units, "1,5 kHz" becomes "1.5 kHz", then number 1.5 and
    // unit "kHz", so 1500. "1,234.5" keeps its comma, which leaves ",234.5" as the unit and gives
    // no value.
    std::optional<float> readNumberWithUnit (const juce::String& text, std::initializer_list<UnitForm> units)
    {
        auto trimmed = text.trim();

        // A decimal comma, as German speakers write it; with a point as well it is no number.
        if (! trimmed.containsChar ('.'))
            trimmed = trimmed.replaceCharacter (',', '.');

        const auto number = trimmed.initialSectionContainingOnly ("+-.0123456789");
        const auto unit = trimmed.substring (number.length()).trimStart();

        // Needed before strtod, which would turn an empty string into 0 with its end pointer on
        // the terminator and so pass the check below.
        if (number.isEmpty())
            return std::nullopt;

        char* end = nullptr;
        const auto value = std::strtod (number.toRawUTF8(), &end);

        // The filter above lets through any mix of signs, points and digits; strtod stops early on
        // "1.2.3" or "5-3", and the leftover characters reject it. A run of digits too long for a
        // double comes back infinite.
        if (end == nullptr || *end != '\0' || ! std::isfinite (value))
            return std::nullopt;

        for (const auto& form : units)
            if (unit.equalsIgnoreCase (form.name))
                return static_cast<float> (value) * form.factor;

        return std::nullopt;
    }

    // Every value a range produces is a legal step, stored as the float nearest
    // its decimal value. JUCE snaps in single precision, which lands next to the
    // step (1 ms becomes 0.99999994 ms and reads "1.00 ms"), and it does not snap
    // the value-tree state's initial values at all (a 50 ms default is stored as
    // 49.999996 ms); so the range snaps in double precision, also when it maps
    // from the normalised position.
    juce::NormalisableRange<float> makeRange (float min, float max, double interval, float skew = 1.0f)
    {
        auto snap = [interval] (float start, float end, float value)
        {
            // Counts steps from the range's start, not from zero, with a half step rounding up.
            // With start 0 and interval 0.01, 0.99999994 gives 99.999994 steps, which rounds to
            // 100 and so to 1.0. The clamp matters where the range is no whole number of intervals
            // and the last step would pass the end.
            const auto steps = std::floor ((static_cast<double> (value) - start) / interval + 0.5);
            return juce::jlimit (start, end, static_cast<float> (start + steps * interval));
        };

        // The inverse of toNormalised, then snapped. On a range of 0 to 100 with skew 0.5,
        // position 0.5 becomes 0.25 and so 25; toNormalised takes 25 back to 0.5. Position 0 skips
        // the logarithm, which has no finite value there.
        auto fromNormalised = [skew, snap] (float start, float end, float proportion)
        {
            proportion = juce::jlimit (0.0f, 1.0f, proportion);
            if (! juce::exactlyEqual (skew, 1.0f) && proportion > 0.0f)
                proportion = std::exp (std::log (proportion) / skew);
            return snap (start, end, start + (end - start) * proportion);
        };

        auto toNormalised = [skew] (float start, float end, float value)
        {
            const auto proportion = juce::jlimit (0.0f, 1.0f, (value - start) / (end - start));
            return juce::exactlyEqual (skew, 1.0f) ? proportion : std::pow (proportion, skew);
        };

        juce::NormalisableRange<float> range (min, max, fromNormalised, toNormalised, snap);
        // The constructor that takes functions leaves interval and skew at their defaults. Setting
        // them changes nothing in the mapping, which uses the captured values, but shows the real
        // step and skew to code that reads the fields.
        range.interval = static_cast<float> (interval);
        range.skew = skew;
        return range;
    }

    // The skew that puts the normalised position 0.5 on the centre, as JUCE's setSkewForCentre computes it.
    float skewForCentre (float min, float max, float centre)
    {
        return std::log (0.5f) / std::log ((centre - min) / (max - min));
    }

    juce::String roundedInteger (float value)
    {
        return juce::String (std::lround (value)); // halves away from zero: 10.5 ms reads "11 ms"
    }
} // namespace

// Coarser than the 0.01 dB step makeDb uses: -12.34 reads "-12.3 dB", and reading that text back
// gives -12.3.
juce::String ParameterFactory::dbToText (float value)
{
    return juce::String (value, 1) + " dB";
}

// Fewer decimals as the value grows. The limits are compared before rounding, so 9.96 still takes
// the one-decimal form and reads "10.0 ms".
juce::String ParameterFactory::msToText (float value)
{
    if (value < 1.0f)
        return juce::String (value, 2) + " ms";

    if (value < 10.0f)
        return juce::String (value, 1) + " ms";

    return roundedInteger (value) + " ms";
}

juce::String ParameterFactory::hzToText (float value, float offValue, const juce::String& offLabel, OffEnd offEnd)
{
    // The tolerance is half of makeHz's 0.1 Hz step, so it absorbs float error without catching
    // the neighbouring step: with off at 20, 20.1 still reads "20 Hz".
    const auto isOff = offEnd == OffEnd::low ? value <= offValue + 0.05f : value >= offValue - 0.05f;
    if (offLabel.isNotEmpty() && isOff)
        return offLabel;

    if (value < 1000.0f)
        return roundedInteger (value) + " Hz";

    return juce::String (value / 1000.0f, 1) + " kHz";
}

// Reads back what hzToText shows: "1.5 kHz" is 1500 Hz and the off label the
// setting that reads so. Like JUCE's own reading, anything else after the
// number is ignored.
float ParameterFactory::hzFromText (const juce::String& text, float offValue, const juce::String& offLabel)
{
    const auto trimmed = text.trim();

    if (offLabel.isNotEmpty() && trimmed.equalsIgnoreCase (offLabel))
        return offValue;

    const auto number = trimmed.initialSectionContainingOnly ("+-.0123456789");
    const auto unit = trimmed.substring (number.length()).trimStart();
    return number.getFloatValue() * (unit.startsWithIgnoreCase ("k") ? 1000.0f : 1.0f);
}

std::optional<float> ParameterFactory::dbFromTypedText (const juce::String& text)
{
    return readNumberWithUnit (text, { { "", 1.0f }, { "dB", 1.0f } });
}

// Seconds are converted, so "0.5 s" gives 500.
std::optional<float> ParameterFactory::msFromTypedText (const juce::String& text)
{
    return readNumberWithUnit (text, { { "", 1.0f }, { "ms", 1.0f }, { "s", 1000.0f } });
}

// The off label is tested first, because the number reader would refuse a label that is a plain
// word. Unlike hzFromText, an unknown unit gives no value instead of being ignored.
std::optional<float> ParameterFactory::hzFromTypedText (const juce::String& text, float offValue, const juce::String& offLabel)
{
    if (offLabel.isNotEmpty() && text.trim().equalsIgnoreCase (offLabel))
        return offValue;

    return readNumberWithUnit (text, { { "", 1.0f }, { "Hz", 1.0f }, { "k", 1000.0f }, { "kHz", 1000.0f } });
}

// The base class is built before the reader member, so its lambda has to copy textReader; moving
// it there would leave the member empty. The argument of value_or is evaluated even when the
// strict reader succeeds, so the lenient reader runs on every text and must have no side effects.
ParameterFactory::FloatParameter::FloatParameter (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range,
                                                  float defaultValue, std::function<juce::String (float)> toText, TextReader textReader,
                                                  std::function<float (const juce::String&)> lenientReader)
    : juce::AudioParameterFloat (
          id, name, range, defaultValue,
          juce::AudioParameterFloatAttributes()
              .withStringFromValueFunction ([toText = std::move (toText)] (float value, int) { return toText (value); })
              .withValueFromStringFunction ([textReader, lenientReader = std::move (lenientReader)] (const juce::String& text)
                                            { return textReader (text).value_or (lenientReader (text)); })),
      reader (std::move (textReader))
{
}

std::unique_ptr<juce::AudioParameterFloat> ParameterFactory::makeDb (const juce::String& id, int versionHint, const juce::String& name,
                                                                     float min, float max, float defaultValue)
{
    return makeFloat (id, versionHint, name, makeRange (min, max, 0.01), defaultValue, dbToText, dbFromTypedText, leadingNumber);
}

// The centre is the value at the middle of the control's travel and must lie strictly between min
// and max.
std::unique_ptr<juce::AudioParameterFloat> ParameterFactory::makeMs (const juce::String& id, int versionHint, const juce::String& name,
                                                                     float min, float max, float defaultValue, float centre)
{
    return makeFloat (id, versionHint, name, makeRange (min, max, 0.01, skewForCentre (min, max, centre)), defaultValue, msToText,
                      msFromTypedText, leadingNumber);
}

// Centres the travel on the geometric mean, so equal ratios take equal space around the middle: 20
// to 20000 Hz puts about 632 Hz at 0.5. This needs min above 0. The lambdas hold their own copy of
// the off label, as they outlive this call.
std::unique_ptr<juce::AudioParameterFloat> ParameterFactory::makeHz (const juce::String& id, int versionHint, const juce::String& name,
                                                                     float min, float max, float defaultValue, const juce::String& offLabel,
                                                                     OffEnd offEnd)
{
    const auto offValue = offEnd == OffEnd::low ? min : max;
    return makeFloat (id, versionHint, name, makeRange (min, max, 0.1, skewForCentre (min, max, std::sqrt (min * max))), defaultValue,
                      [offValue, offLabel, offEnd] (float value) { return hzToText (value, offValue, offLabel, offEnd); },
                      [offValue, offLabel] (const juce::String& text) { return hzFromTypedText (text, offValue, offLabel); },
                      [offValue, offLabel] (const juce::String& text) { return hzFromText (text, offValue, offLabel); });
}

std::unique_ptr<juce::AudioParameterChoice> ParameterFactory::makeChoice (const juce::String& id, int versionHint, const juce::String& name,
                                                                          const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, versionHint }, name, choices, defaultIndex);
}

// The version hint is fixed at 1 here, while the other factories take it from their caller.
std::unique_ptr<juce::AudioParameterBool> ParameterFactory::makeBypassParameter()
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bypassId, 1 }, "Bypass", false);
}

} // namespace qo::core
