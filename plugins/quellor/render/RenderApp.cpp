/*
 * Carries a command line through to an exit code. Parsing comes first, then the requests that need
 * no rendering, then the checks that concern the whole run: preset, job list, plot name and key. A
 * failure in any of these ends the run before audio is rendered. After that each job gets its own
 * Processor, and a job that fails is reported while the rest go on. Results go to one stream,
 * errors and progress to the other, so redirected output stays clear of both.
 */
#include "RenderApp.h"

#include "DemoSignal.h"
#include "FileRenderer.h"
#include "GatePlot.h"
#include "OptionsParser.h"
#include "PresetLookup.h"
#include "ProgressBar.h"
#include "plugins/quellor/GateParameters.h"
#include "plugins/quellor/Processor.h"

#include <filesystem>
#include <optional>
#include <variant>

namespace qo::plugins::quellor
{

namespace
{
    // One input and the full path its result is written to, settled before rendering starts.
    struct Job
    {
        juce::File input, output;
    };

    // Returns the failure's exit code so that a caller can print and leave in one statement.
    int report (std::ostream& err, const RenderFailure& failure)
    {
        err << "quellor-render: " << failure.message << std::endl;
        return failure.exitCode;
    }

    RenderFailure refuseExisting (const juce::File& file)
    {
        return { RenderFailure::badOutput, file.getFullPathName() + ": exists (use --overwrite to replace it)" };
    }

    // Filters folder contents, ignoring case. A file named on the command line is not tested by it
    // and reaches the renderer whatever its extension.
    bool isAudioFile (const juce::File& file)
    {
        return file.hasFileExtension ("wav;aif;aiff");
    }

    // Expands folders into their audio files and pairs each input with its target. Nothing is
    // created or written here, so a failure leaves the disk as it was.
    std::variant<std::vector<Job>, RenderFailure> planJobs (const RenderSettings& settings)
    {
        juce::Array<juce::File> inputs;
        auto anyFolder = false;
        for (const auto& name : settings.inputs)
        {
            // An absolute name replaces the working directory, a relative one is resolved against
            // it.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
            if (! file.isDirectory())
            {
                inputs.add (file);
                continue;
            }

            anyFolder = true;
            // Not recursive: files in subfolders are left out. Sorting gives a fixed job order,
            // since the file system promises none.
            auto files = file.findChildFiles (juce::File::findFiles, false);
            files.sort();
            for (const auto& child : files)
                if (isAudioFile (child))
                    inputs.add (child);
        }

        // Reached when the arguments were all folders without audio; a named file, even a missing
        // one, is added above.
        if (inputs.isEmpty())
            return RenderFailure { RenderFailure::badInput, settings.inputs.joinIntoString (", ") + ": no .wav, .aif or .aiff files" };

        // A folder counts as several even when it holds one file, so the meaning of -o doesn't
        // depend on how many files happen to be in it: one take.wav in the folder with "-o out"
        // still gives out/take.wav.
        const auto several = anyFolder || inputs.size() > 1;
        if (settings.plot.isNotEmpty() && several)
            return RenderFailure { RenderFailure::usage, "--plot draws one file; give exactly one input file" };

        const auto output = settings.output.isEmpty() ? juce::File()
                                                      : juce::File::getCurrentWorkingDirectory().getChildFile (settings.output);
        // The slash is looked for in the typed text because juce::File drops a trailing separator.
        // It lets "-o out/" name a folder that doesn't exist yet.
        const auto intoFolder = output != juce::File() && (several || output.isDirectory() || settings.output.endsWith ("/"));
        if (intoFolder && output.existsAsFile())
            return RenderFailure { RenderFailure::usage, output.getFullPathName() + ": is a file; several inputs need an output folder" };

        std::vector<Job> jobs;
        for (const auto& input : inputs)
        {
            // For take.wav, a folder "out" gives out/take.wav, a plain "-o b.wav" gives b.wav, and
            // no -o gives take-gated.wav beside the input. In a folder the name is unchanged, so
            // pointing -o at the input's own folder yields the input itself, which refuseJob turns
            // away.
            const auto target = intoFolder              ? output.getChildFile (input.getFileName())
                              : output != juce::File() ? output
                                                        : input.getSiblingFile (input.getFileNameWithoutExtension() + "-gated"
                                                                                + input.getFileExtension());
            jobs.push_back ({ input, target });
        }
        return jobs;
    }

    // Takes the value in the parameter's own unit; the host call expects 0 to 1, hence the
    // conversion.
    void setPlainValue (Processor& processor, const juce::String& id, float value)
    {
        auto& parameter = processor.getStateManager().getParameter (id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    // The preset first, then the overrides on top of it. Key and listening
    // are no part of a preset.
    void configure (Processor& processor, const RenderSettings& settings, const juce::String& preset)
    {
        // The result is not checked because resolvePreset has already loaded this preset once and
        // refused it if that failed.
        if (preset.isNotEmpty())
            processor.getPresetManager().loadPreset (preset);

        // Applied in command-line order, so the last of two overrides for one parameter stands.
        for (const auto& change : settings.overrides)
            setPlainValue (processor, change.parameterId, change.value);

        if (settings.key.isNotEmpty())
            setPlainValue (processor, KeyParameter::id, static_cast<float> (KeyParameter::external));
        processor.setListening (settings.listen);
    }

    // Writes the demo as stereo, 24-bit WAV at 48 kHz. The target is replaced at the very end, so
    // a failed write leaves an existing file intact.
    std::optional<RenderFailure> writeDemo (const RenderSettings& settings)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (settings.demo);
        if (file.exists() && ! settings.overwrite)
            return refuseExisting (file);
        if (! file.hasFileExtension ("wav"))
            return RenderFailure { RenderFailure::usage, file.getFullPathName() + ": the demo is a .wav file" };

        constexpr double sampleRate = 48000.0;
        const auto demo = DemoSignal::make (sampleRate);
        file.getParentDirectory().createDirectory();
        // Lives beside the target, so the final step can be a rename within one folder. Its
        // destructor removes the temporary file on the early returns.
        juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
        {
            // The inner scope destroys the writer, which completes the WAV header and closes the
            // stream, before the file is moved over the target.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (temporary.getFile()),
                                                                                  sampleRate, 2, 24, {}, 0));
            if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (demo, 0, demo.getNumSamples()))
                return RenderFailure { RenderFailure::badOutput, file.getFullPathName() + ": cannot be written" };
        }
        if (! temporary.overwriteTargetFileWithTemporary())
            return RenderFailure { RenderFailure::badOutput, file.getFullPathName() + ": cannot be written" };
        return std::nullopt;
    }

    // Prints factory names first, then the user's, with a mark that is not part of the name to
    // give to --preset.
    void listPresets (std::ostream& out)
    {
        Processor processor;
        auto& presets = processor.getPresetManager();
        for (const auto& name : presets.getFactoryPresetNames())
            out << name << "\n";
        for (const auto& name : presets.getUserPresetNames())
            out << name << "  (user preset)\n";
        out << std::flush;
    }

    // The preset's own name for what the user typed; empty when none was asked
    // for. A user preset that cannot be read is refused here: rendering with
    // the defaults instead would pass for the preset.
    std::variant<juce::String, RenderFailure> resolvePreset (const juce::String& asked)
    {
        if (asked.isEmpty())
            return juce::String();

        // A throwaway instance for the lookup and the trial load; the processors that render are
        // made later and load the preset themselves.
        Processor processor;
        auto& presets = processor.getPresetManager();
        const auto names = presets.getAllPresetNames();
        // The listed spelling replaces the typed one from here on, in the later load and in the
        // plot title.
        if (const auto preset = PresetLookup::find (names, asked); preset.isNotEmpty())
        {
            if (presets.loadPreset (preset))
                return preset;

            // Listed names are the files' names.
            const auto file = presets.getPresetFolder().getFullPathName() + juce::File::getSeparatorString() + preset + ".qopreset";
            return RenderFailure { RenderFailure::usage, file + ": damaged preset, cannot be read" };
        }

        return RenderFailure { RenderFailure::usage, "no preset named \"" + asked + "\"; nearest: \""
                                                         + PresetLookup::nearest (names, asked).joinIntoString ("\", \"")
                                                         + "\" (see --list-presets)" };
    }

    // The same file under another name too: a link to the input, or the
    // input a link to the output, would have the input replaced.
    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        // With an error code the comparison doesn't throw, and it gives false when the output
        // doesn't exist yet, the usual case. The paths go through u8path because JUCE hands out
        // UTF-8, which a plain narrow path would misread on Windows.
        std::error_code error;
        return a == b
            || std::filesystem::equivalent (std::filesystem::u8path (a.getFullPathName().toRawUTF8()),
                                            std::filesystem::u8path (b.getFullPathName().toRawUTF8()), error);
    }

    // The identity checks come before the overwrite checks and ignore that switch, so --overwrite
    // can't replace the input or the key. Creating the folder comes last, so a job refused earlier
    // leaves no empty folder behind. An existing folder counts as success.
    std::optional<RenderFailure> refuseJob (const Job& job, const RenderSettings& settings, const juce::File& plotFile,
                                            const juce::File& keyFile)
    {
        if (isSameFile (job.output, job.input))
            return RenderFailure { RenderFailure::badOutput, job.output.getFullPathName() + ": is the input file" };
        if (keyFile != juce::File() && isSameFile (job.output, keyFile))
            return RenderFailure { RenderFailure::badOutput, job.output.getFullPathName() + ": is the key file" };
        if (! settings.overwrite && job.output.exists())
            return refuseExisting (job.output);
        if (! settings.overwrite && plotFile.exists())
            return refuseExisting (plotFile);
        if (! job.output.getParentDirectory().createDirectory())
            return RenderFailure { RenderFailure::badOutput, job.output.getParentDirectory().getFullPathName() + ": cannot create the folder" };
        return std::nullopt;
    }

    // One line per finished file, with the figures taken from the trace recorded during rendering.
    void printSummary (std::ostream& out, const Job& job, const GateTrace& trace)
    {
        out << job.input.getFileName() << " -> " << job.output.getFullPathName() << ": " << juce::String (trace.seconds(), 1)
            << " s, gate open " << juce::String (trace.openPercent(), 1) << " %, " << trace.openings() << " openings, peak reduction "
            << juce::String (trace.peakReductionDb(), 1) << " dB" << std::endl;
    }
} // namespace

int RenderApp::run (const juce::StringArray& args, std::ostream& out, std::ostream& err, bool errIsTerminal)
{
    const auto parsed = OptionsParser::parse (args);
    if (const auto* failure = std::get_if<RenderFailure> (&parsed))
        return report (err, *failure);

    // A reference into parsed, which therefore has to live until the end of the run.
    const auto& settings = std::get<RenderSettings> (parsed);
    if (settings.help)
    {
        out << OptionsParser::usage();
        return 0;
    }

    if (settings.version)
    {
        out << "quellor-render " << Processor::info.version << std::endl;
        return 0;
    }

    // Comes before the inputs are looked at, so "--make-demo demo.wav demo.wav" writes the file
    // and then renders it. With neither inputs nor --list-presets the work ends here.
    if (settings.demo.isNotEmpty())
    {
        if (const auto failure = writeDemo (settings))
            return report (err, *failure);
        if (settings.inputs.isEmpty() && ! settings.listPresets)
            return 0;
    }

    if (settings.listPresets)
    {
        listPresets (out);
        return 0;
    }

    // Resolved once for the run, so a mistyped name is reported before any job starts.
    const auto resolved = resolvePreset (settings.preset);
    if (const auto* failure = std::get_if<RenderFailure> (&resolved))
        return report (err, *failure);
    const auto& preset = std::get<juce::String> (resolved);

    const auto planned = planJobs (settings);
    if (const auto* failure = std::get_if<RenderFailure> (&planned))
        return report (err, *failure);

    // An empty File stands for "no plot" from here on; exists() is false for it, so refuseJob
    // needs no separate test.
    const auto plotFile = settings.plot.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (settings.plot);
    if (plotFile != juce::File() && ! plotFile.hasFileExtension ("png"))
        return report (err, { RenderFailure::usage, "--plot " + settings.plot + ": the plot is a .png file" });

    FileRenderer renderer;
    // Opened once and shared by the jobs. It stays empty without --key, and must outlive the loop
    // because render gets a pointer to it.
    std::optional<FileRenderer::Key> key;
    if (settings.key.isNotEmpty())
    {
        auto opened = renderer.openKey (juce::File::getCurrentWorkingDirectory().getChildFile (settings.key));
        if (const auto* failure = std::get_if<RenderFailure> (&opened))
            return report (err, *failure);
        key = std::move (std::get<FileRenderer::Key> (opened));
    }

    int exitCode = 0;
    for (const auto& job : std::get<std::vector<Job>> (planned))
    {
        // Keeps the code of the first failure. If one job is refused for its output and a later
        // one has a bad input, both are reported but the run exits with the output's code.
        const auto fail = [&] (const RenderFailure& failure)
        {
            const auto code = report (err, failure);
            exitCode = exitCode == 0 ? code : exitCode;
        };

        if (const auto refusal = refuseJob (job, settings, plotFile, key ? key->file : juce::File()))
        {
            fail (*refusal);
            continue;
        }

        // A fresh instance per job, so that no gate state or setting carries over from the
        // previous file.
        Processor processor;
        configure (processor, settings, preset);
        std::variant<GateTrace, RenderFailure> result;
        {
            // The block ends the bar's life before the summary or the error is printed. The
            // callback holds the bar by reference, so it must not be used after render returns.
            ProgressBar bar (err, errIsTerminal, job.input.getFileName());
            result = renderer.render (processor, job.input, job.output, { settings.keepLatency, settings.bitDepth, key ? &*key : nullptr },
                                      [&bar] (double fraction) { bar.update (fraction); });
        }
        if (const auto* failure = std::get_if<RenderFailure> (&result))
        {
            fail (*failure);
            continue;
        }

        const auto& trace = std::get<GateTrace> (result);
        printSummary (out, job, trace);

        // planJobs allows a plot for a single input file, so at most one job gets here with a
        // plot. The audio is already in place by now: a failed picture changes the exit code but
        // doesn't undo the render.
        if (plotFile != juce::File())
        {
            // With a key and a preset this reads like "Quellor  kick.wav  keyed by bass.wav
            // (preset Tight)"; the parts not in use are left out.
            const auto title = "Quellor  " + job.input.getFileName() + (key ? "  keyed by " + key->file.getFileName() : juce::String())
                             + (preset.isEmpty() ? juce::String() : "  (preset " + preset + ")");
            if (! GatePlot::writePng (GatePlot::draw (trace, settings.plotWidth, settings.plotHeight, title), plotFile))
                fail ({ RenderFailure::badOutput, plotFile.getFullPathName() + ": cannot be written" });
        }
    }
    return exitCode;
}

} // namespace qo::plugins::quellor
