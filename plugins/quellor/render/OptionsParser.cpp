/*
 * Turns the argument list into one RenderSettings, or into the first failure met. The loop in
 * parse sorts each argument into an option with a value, a switch or an input name, and the
 * helpers above it write straight into the settings being built. Parameter options go through a
 * table lookup, number parsing and a range check, and end up as overrides in command-line order.
 * The help text draws on the same parameter table, so the limits it prints are the ones enforced
 * here. No file is touched.
 */
#include "OptionsParser.h"

#include "core/ParameterFactory.h"
#include "plugins/quellor/GateParameters.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace qo::plugins::quellor
{

namespace
{
    // Gives every failure raised while parsing the same usage code, so callers supply just the
    // message.
    RenderFailure usageError (const juce::String& message)
    {
        return { RenderFailure::usage, message };
    }

    // The whole text must be a finite number; "12abc" is a typo, not 12.
    bool parseNumber (const juce::String& text, float& value)
    {
        // Kept in a local because end points into this string's bytes and is read after the call
        // to strtod.
        const auto trimmed = text.trim();
        // Without this check an empty text would pass as 0: strtod would stop at once, right on
        // the terminator.
        if (trimmed.isEmpty())
            return false;

        char* end = nullptr;
        const auto parsed = std::strtod (trimmed.toRawUTF8(), &end);
        // strtod stops at the first character it can't use, so "12abc" leaves end on the "a" and
        // is refused. It also accepts "inf" and "nan", which the finite test turns away; a NaN
        // would otherwise slip through both range comparisons in applyParameter.
        if (end == nullptr || *end != '\0' || ! std::isfinite (parsed))
            return false;

        value = static_cast<float> (parsed);
        return true;
    }

    // A frequency reads as the knob's value field reads it ("1.5k", "1.5 kHz",
    // the off label), as long as what follows the number is a unit.
    bool parseFrequency (const GateParameter& parameter, const juce::String& text, float& value)
    {
        const auto trimmed = text.trim();
        // Splits number from unit: "1.5 kHz" gives "1.5" and "kHz". Exponents don't work here,
        // since "1e3" splits into "1" and "e3", which is no known unit.
        const auto number = trimmed.initialSectionContainingOnly ("+-.0123456789");
        const auto unit = trimmed.substring (number.length()).trimStart();
        const auto knownUnit = unit.isEmpty() || unit.equalsIgnoreCase ("Hz") || unit.equalsIgnoreCase ("k") || unit.equalsIgnoreCase ("kHz");

        if (! trimmed.equalsIgnoreCase (parameter.offLabel) && ! (parseNumber (number, value) && knownUnit))
            return false;

        // The parse above serves as a check; the number it left in value is replaced here by the
        // reading of the whole text, unit included.
        value = core::ParameterFactory::hzFromText (trimmed, parameter.offValue(), parameter.offLabel);
        return true;
    }

    // Units are understood for Hz parameters; for the others a trailing unit makes the text
    // invalid.
    bool parseValue (const GateParameter& parameter, const juce::String& text, float& value)
    {
        return parameter.unit == GateParameter::Unit::Hz ? parseFrequency (parameter, text, value) : parseNumber (text, value);
    }

    // Exact, case-sensitive match against the parameter table; null when no parameter has this
    // option.
    const GateParameter* findParameterOption (const juce::String& arg)
    {
        for (const auto* parameter : GateParameters::all)
            if (arg == parameter->option)
                return parameter;
        return nullptr;
    }

    // Writes a limit without needless decimals: 10 becomes "10.00", then "10.", then "10". The
    // zeros and the point need separate trims, as one trim of both characters would go on to eat
    // the 10's own zero and leave "1".
    juce::String formatLimit (float limit)
    {
        return juce::String (limit, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }

    // Reads "1200x500" or "1200X500". The digit test also refuses signs, spaces and a second "x",
    // as in "1200x500x3". Width and height are written before the range test, so they hold
    // meaningful values for the caller just when the result is true.
    bool parseSize (const juce::String& text, int& width, int& height)
    {
        const auto w = text.upToFirstOccurrenceOf ("x", false, true);
        const auto h = text.fromFirstOccurrenceOf ("x", false, true);
        if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || w.isEmpty() || h.isEmpty())
            return false;

        width = w.getIntValue();
        height = h.getIntValue();
        return width >= 200 && width <= 8000 && height >= 120 && height <= 8000;
    }

    // Must name the same options as applyOption. One missing here would be treated as a switch or
    // an unknown option, and one missing there would swallow its value without effect.
    bool takesValue (const juce::String& arg)
    {
        for (const auto* option : { "-o", "--output", "--preset", "--key", "--plot", "--plot-size", "--bits", "--make-demo" })
            if (arg == option)
                return true;
        return findParameterOption (arg) != nullptr;
    }

    // A switch, which takes no value; false for any other argument.
    bool applySwitch (const juce::String& arg, RenderSettings& settings)
    {
        if (arg == "-h" || arg == "--help")
            settings.help = true;
        else if (arg == "--version")
            settings.version = true;
        else if (arg == "--list-presets")
            settings.listPresets = true;
        else if (arg == "--keep-latency")
            settings.keepLatency = true;
        else if (arg == "--overwrite")
            settings.overwrite = true;
        else if (arg == "--listen")
            settings.listen = true;
        else
            return false;
        return true;
    }

    // Range-checks in the parameter's own unit, both limits included. Overrides are appended, not
    // merged: giving an option twice stores two entries, and since they are applied in order the
    // later one wins.
    std::optional<RenderFailure> applyParameter (const GateParameter& parameter, const juce::String& arg, const juce::String& value,
                                                 RenderSettings& settings)
    {
        float number = 0.0f;
        if (! parseValue (parameter, value, number))
            return usageError (arg + " " + value + ": not a number (" + parameter.unitText() + ")");

        if (number < parameter.min || number > parameter.max)
            return usageError (arg + " " + value + ": out of range, " + formatLimit (parameter.min) + " to "
                               + formatLimit (parameter.max) + " " + parameter.unitText());

        settings.overrides.push_back ({ parameter.id, number });
        return std::nullopt;
    }

    // An option that takes a value, with it.
    std::optional<RenderFailure> applyOption (const juce::String& arg, const juce::String& value, RenderSettings& settings)
    {
        if (arg == "-o" || arg == "--output")
            settings.output = value;
        else if (arg == "--preset")
            settings.preset = value;
        else if (arg == "--key")
            settings.key = value;
        else if (arg == "--plot")
            settings.plot = value;
        else if (arg == "--make-demo")
            settings.demo = value;
        else if (arg == "--plot-size")
        {
            // Writes directly into the settings; on failure parse returns the error and the
            // half-changed settings are dropped.
            if (! parseSize (value, settings.plotWidth, settings.plotHeight))
                return usageError ("--plot-size " + value + ": expected WIDTHxHEIGHT, 200x120 to 8000x8000");
        }
        else if (arg == "--bits")
        {
            // Compared as text, so "024" or "24.0" is refused too.
            if (value != "16" && value != "24" && value != "32")
                return usageError ("--bits " + value + ": expected 16, 24 or 32");
            settings.bitDepth = value.getIntValue();
        }
        else if (const auto* parameter = findParameterOption (arg))
            return applyParameter (*parameter, arg, value, settings);

        return std::nullopt;
    }
} // namespace

// Stops at the first error, even when --help is also present, because help is acted on after
// parsing has succeeded.
std::variant<RenderSettings, RenderFailure> OptionsParser::parse (const juce::StringArray& args)
{
    RenderSettings settings;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (takesValue (arg))
        {
            // An option at the very end has no argument left to take.
            if (i + 1 >= args.size())
                return usageError (arg + " needs a value");

            // Steps past the value so it is not read again as an argument. It is taken as it
            // stands, even with a leading dash, which lets a level such as -40 be given.
            if (const auto failure = applyOption (arg, args[++i], settings))
                return *failure;
        }
        else if (! applySwitch (arg, settings))
        {
            // A lone "-" is not an option and falls through to the input names.
            if (arg.startsWith ("-") && arg != "-")
                return usageError ("unknown option " + arg + " (see --help)");

            settings.inputs.add (arg);
        }
    }

    // These four requests can be met without audio. With --make-demo inputs remain optional, so a
    // demo can be written and rendered in one run.
    const auto needsInput = ! settings.help && ! settings.version && ! settings.listPresets && settings.demo.isEmpty();
    if (needsInput && settings.inputs.isEmpty())
        return usageError ("no input file (see --help)");

    return settings;
}

juce::String OptionsParser::usage()
{
    juce::String parameterLines;
    for (const auto* parameter : GateParameters::all)
    {
        // Padding to 24 characters lines the ranges up with the descriptions in the fixed text
        // below.
        parameterLines << ("  " + juce::String (parameter->option) + " " + juce::String (parameter->unitText()).toUpperCase()).paddedRight (' ', 24)
                       << formatLimit (parameter->min) << " to " << formatLimit (parameter->max);
        if (parameter->offLabel != nullptr)
            parameterLines << ", or " << parameter->offLabel << " (" << formatLimit (parameter->offValue()) << ")";
        parameterLines << "\n";
    }

    return "Usage: quellor-render [options] INPUT... [-o OUTPUT]\n"
           "Runs WAV or AIFF files through the Quellor noise gate.\n"
           "\n"
           "  INPUT                 audio files, or folders (their .wav, .aif and .aiff files)\n"
           "  -o, --output PATH     output file for one input file, else an output folder\n"
           "                        (default: NAME-gated.EXT beside each input)\n"
           "  --preset NAME         a factory or user preset (see --list-presets)\n"
           + parameterLines +
           "  --key FILE            the detector hears FILE instead of each input (side-chain):\n"
           "                        WAV or AIFF at the input's sample rate, mono or stereo;\n"
           "                        past its end the key is silence\n"
           "  --listen              write what the detector hears, the key or the input after\n"
           "                        the sc filters, instead of the gated take\n"
           "  --keep-latency        keep the 1.5 ms lookahead delay (default: removed)\n"
           "  --bits 16|24|32       output bit depth (default: the input's; 32 in WAV is float)\n"
           "  --overwrite           replace existing output files\n"
           "  --plot FILE.png       draw input level (the key's with --key), gate gain and\n"
           "                        threshold (one input only)\n"
           "  --plot-size WxH       size of the plot in pixels (default 1200x500)\n"
           "  --list-presets        print the preset names and exit\n"
           "  --make-demo FILE.wav  write a short demo input (drum-like hits over noise)\n"
           "  -h, --help            this text\n"
           "  --version             print the version and exit\n"
           "\n"
           "Exit codes: 0 done, 2 bad option or value, unknown or damaged preset, 3 bad input or key\n"
           "file, 4 output exists or cannot be written.\n";
}

} // namespace qo::plugins::quellor
