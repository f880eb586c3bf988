/*
 * Gates one WAV or AIFF file offline and keeps a trace of level and gain for each processed block.
 * The render first checks what the file headers and the output name can tell, then lays out and
 * prepares the processor, and only then creates a temporary file. Audio passes through one buffer,
 * input channels first and key channels after them: a large chunk is read, gated in place in small
 * blocks, and its input channels are written out with the latency cut away. Problems come back as
 * RenderFailure values, and the target is replaced as the very last step.
 */
#include "FileRenderer.h"

#include "plugins/quellor/GateParameters.h"
#include "plugins/quellor/Processor.h"

#include <optional>

namespace qo::plugins::quellor
{

namespace
{
    // Samples read and written at a time; the processor gets them in blocks.
    constexpr int ioSize = 64 * FileRenderer::blockSize;

    // `name`: how the line names the file, its path or the option and its path.
    RenderFailure inputError (const juce::String& name, const juce::String& problem)
    {
        return { RenderFailure::badInput, name + ": " + problem };
    }

    RenderFailure inputError (const juce::File& file, const juce::String& problem)
    {
        return inputError (file.getFullPathName(), problem);
    }

    RenderFailure outputError (const juce::File& file, const juce::String& problem)
    {
        return { RenderFailure::badOutput, file.getFullPathName() + ": " + problem };
    }

    // Both limits are themselves accepted. A key needs no such check, because refuseKeyRate ties
    // it to the rate that passed here.
    std::optional<RenderFailure> refuseRate (const juce::File& input, const juce::AudioFormatReader& reader)
    {
        if (reader.sampleRate < 8000.0 || reader.sampleRate > 384000.0)
            return inputError (input, "sample rate " + juce::String (reader.sampleRate) + " Hz is not supported");
        return std::nullopt;
    }

    // Key and input are read at the same sample positions and nothing resamples, so with unequal
    // rates the key would drift against the audio it controls.
    std::optional<RenderFailure> refuseKeyRate (const FileRenderer::Key& key, const juce::File& input, double sampleRate)
    {
        if (! juce::exactlyEqual (key.reader->sampleRate, sampleRate))
            return inputError ("--key " + key.file.getFullPathName(),
                               "sample rate " + juce::String (juce::roundToInt (key.reader->sampleRate)) + " Hz, but "
                                   + input.getFullPathName() + " is at " + juce::String (juce::roundToInt (sampleRate))
                                   + " Hz; the key must be at the input's rate");
        return std::nullopt;
    }

    // Any count other than 2 becomes mono. Callers pass 1 or 2, as openAudio refuses the rest, and
    // prepareFor handles a missing key itself.
    juce::AudioChannelSet channelSet (int channels)
    {
        return channels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    }

    // As a host would: the file's channels and rate, the key bus on for a key
    // with its channels, our block size.
    void prepareFor (Processor& processor, int channels, int keyChannels, double sampleRate)
    {
        // Starting from the processor's own layout keeps the number of buses right; only the sets
        // of main input, main output and key bus are replaced.
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (true, 0) = channelSet (channels);
        layout.getChannelSet (false, 0) = channelSet (channels);
        layout.getChannelSet (true, 1) = keyChannels == 0 ? juce::AudioChannelSet::disabled() : channelSet (keyChannels);
        // The call stays outside the assertion because jassert evaluates nothing in a release
        // build, and the layout would then never be set.
        [[maybe_unused]] const auto laidOut = processor.setBusesLayout (layout);
        jassert (laidOut); // mono or stereo, with a key or without: the gate takes them all
        // prepareToPlay does not store the rate and block size in the base class, so they are set
        // first for code that asks the processor for them.
        processor.setRateAndBufferSizeDetails (sampleRate, FileRenderer::blockSize);
        processor.prepareToPlay (sampleRate, FileRenderer::blockSize);
    }

    // Call it after prepareFor, so that the latency belongs to this rate and layout. Threshold and
    // range are read once, so the trace shows them as they stood at the start.
    GateTrace startTrace (Processor& processor, const juce::AudioFormatReader& reader)
    {
        GateTrace trace;
        trace.sampleRate = reader.sampleRate;
        trace.blockSize = FileRenderer::blockSize;
        trace.latency = processor.getLatencySamples();
        trace.length = reader.lengthInSamples;
        const auto& state = processor.getStateManager().getValueTreeState();
        trace.thresholdDb = state.getRawParameterValue (GateParameters::threshold.id)->load();
        trace.rangeDb = state.getRawParameterValue (GateParameters::range.id)->load();
        return trace;
    }

    struct Writer
    {
        std::unique_ptr<juce::AudioFormatWriter> writer;
        // Not owned, and valid only while the writer lives. It is kept so that the byte position
        // can be asked for before the file is closed.
        juce::FileOutputStream* stream = nullptr; // the writer's
    };

    // `file` is the one really opened, the temporary; `output` only names the target in messages,
    // so the user reads the path they gave.
    std::variant<Writer, RenderFailure> openWriter (juce::AudioFormat& format, const juce::File& file, const juce::File& output,
                                                    double sampleRate, int channels, int bits)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return outputError (output, "cannot be written (" + stream->getStatus().getErrorMessage() + ")");

        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (channels), bits, {}, 0));
        // createWriterFor takes over the stream only when it succeeds. On this path the unique_ptr
        // still owns it and closes the file.
        if (writer == nullptr)
            return outputError (output, "cannot be written as " + juce::String (bits) + "-bit " + format.getFormatName());
        return Writer { std::move (writer), stream.release() }; // the writer owns the stream now
    }
} // namespace

FileRenderer::FileRenderer()
{
    // The manager owns the registered formats; the flag makes WAV its default.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
}

// `name` and `channelRule` only shape the messages, which lets input and key share the checks. The
// order matters for the wording: a missing file or folder is told apart before a null reader is
// put down to its content.
std::variant<std::unique_ptr<juce::AudioFormatReader>, RenderFailure> FileRenderer::openAudio (const juce::File& file, const juce::String& name,
                                                                                                const juce::String& channelRule)
{
    if (! file.existsAsFile())
        return inputError (name, file.isDirectory() ? "is a folder" : "no such file");

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // A null reader can mean an unknown format or a file we may not open; read access tells which
    // to report.
    if (reader == nullptr)
        return inputError (name, file.hasReadAccess() ? "not a WAV or AIFF file" : "cannot be read");

    const auto channels = static_cast<int> (reader->numChannels);
    if (channels < 1 || channels > 2)
        return inputError (name, juce::String (channels) + " channels; " + channelRule);
    return reader;
}

std::variant<FileRenderer::Key, RenderFailure> FileRenderer::openKey (const juce::File& file)
{
    auto readable = openAudio (file, "--key " + file.getFullPathName(), "a key is mono or stereo");
    if (auto* failure = std::get_if<RenderFailure> (&readable))
        return *failure;
    // The reader moves into the key and stays open. Since render reads it by absolute position
    // from 0, one key can serve several inputs in turn.
    return Key { file, std::move (std::get<std::unique_ptr<juce::AudioFormatReader>> (readable)) };
}

juce::AudioFormat* FileRenderer::formatFor (const juce::File& file)
{
    return formats.findFormatForFileExtension (file.getFileExtension());
}

std::variant<GateTrace, RenderFailure> FileRenderer::render (Processor& processor, const juce::File& input, const juce::File& output,
                                                             const Options& options, const std::function<void (double)>& progress)
{
    auto readable = openAudio (input, input.getFullPathName(), "only mono and stereo files can be gated");
    if (auto* failure = std::get_if<RenderFailure> (&readable))
        return *failure;
    const auto reader = std::move (std::get<std::unique_ptr<juce::AudioFormatReader>> (readable));
    if (const auto refusal = refuseRate (input, *reader))
        return *refusal;
    if (options.key != nullptr)
        if (const auto refusal = refuseKeyRate (*options.key, input, reader->sampleRate))
            return *refusal;

    const auto channels = static_cast<int> (reader->numChannels);
    const auto keyChannels = options.key != nullptr ? static_cast<int> (options.key->reader->numChannels) : 0;

    auto* format = formatFor (output);
    if (format == nullptr)
        return outputError (output, "the name must end in .wav, .aif or .aiff");

    // An explicit depth is taken as it is. With 0, a 24-bit integer input gives 24 bits, while
    // floating-point input gives 32 whatever its own width. The output format decides below
    // whether it can write the result.
    auto bits = options.bitDepth != 0 ? options.bitDepth : static_cast<int> (reader->bitsPerSample);
    if (options.bitDepth == 0 && reader->usesFloatingPointData)
        bits = 32;
    if (! format->getPossibleBitDepths().contains (bits))
        return outputError (output, juce::String (bits) + "-bit " + format->getFormatName() + " cannot be written");

    prepareFor (processor, channels, keyChannels, reader->sampleRate);
    auto trace = startTrace (processor, *reader);
    trace.keyed = keyChannels > 0;

    // The output drops the first `skip` samples the gate sends, so that it
    // lines up with the input, and the input is followed by as much silence.
    const juce::int64 skip = options.keepLatency ? 0 : trace.latency;
    // With 1000 samples and a latency of 100, total is 1100 and the rounded-up division gives
    // (1100 + 255) / 256 = 5 blocks. That matches the pushes below exactly, because ioSize is a
    // multiple of blockSize and only the final block can be short.
    const auto total = trace.length + skip;
    const auto blocks = static_cast<std::size_t> ((total + blockSize - 1) / blockSize);
    trace.inputPeakDb.reserve (blocks);
    trace.gainDb.reserve (blocks);

    // Declared before the writer so that it is destroyed after it: on an early return the file is
    // closed first and then deleted, and the target stays as it was.
    juce::TemporaryFile temporary (output, juce::TemporaryFile::useHiddenFile);
    auto opened = openWriter (*format, temporary.getFile(), output, reader->sampleRate, channels, bits);
    if (auto* failure = std::get_if<RenderFailure> (&opened))
        return *failure;
    auto writer = std::move (std::get<Writer> (opened).writer);
    // Moving the writer out leaves this plain pointer intact; the stream now lives as long as the
    // local writer.
    auto* const stream = std::get<Writer> (opened).stream;

    // The key's channels follow the input's, as the processor expects them.
    juce::AudioBuffer<float> buffer (channels + keyChannels, ioSize);
    // A view of the input channels in `buffer`, not a copy. What the processor does to a block is
    // therefore what gets written from here.
    juce::AudioBuffer<float> audio (buffer.getArrayOfWritePointers(), channels, ioSize);
    juce::MidiBuffer midi;
    // The values are dropped, so that peaks and gains gathered before this render do not count
    // towards its first block.
    processor.gateGain.read();
    for (int c = 0; c < 2; ++c)
        processor.inputMeter.read (c);

    for (juce::int64 position = 0; position < total; position += ioSize)
    {
        const auto count = static_cast<int> (juce::jmin<juce::int64> (ioSize, total - position));
        // Beyond the input's end this read yields silence too, which pushes the delayed last
        // samples out of the processor.
        if (! reader->read (&audio, 0, count, position, true, channels == 2))
            return inputError (input, "read error at sample " + juce::String (position));
        if (keyChannels > 0)
        {
            // Past its end the reader gives silence.
            juce::AudioBuffer<float> key (buffer.getArrayOfWritePointers() + channels, keyChannels, ioSize);
            if (! options.key->reader->read (&key, 0, count, position, true, keyChannels == 2))
                return inputError ("--key " + options.key->file.getFullPathName(), "read error at sample " + juce::String (position));
        }

        for (int start = 0; start < count; start += blockSize)
        {
            const auto size = juce::jmin (blockSize, count - start);
            // Another view, `size` samples from `start`. In the key measurement below, a mono key
            // makes both channel indices the same, and a stereo key makes them its two channels.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels + keyChannels, start, size);

            // The level the detector listens to as it arrives, and the gate's
            // lowest gain. The processor measures its input, not its key.
            const auto keyPeak = keyChannels > 0 ? juce::jmax (block.getMagnitude (channels, 0, size),
                                                               block.getMagnitude (channels + keyChannels - 1, 0, size))
                                                 : 0.0f;
            // Works in place on the block, so the key's peak has to be taken before this call.
            processor.processBlock (block, midi);
            const auto inputPeak = juce::jmax (processor.inputMeter.read (0).peak, processor.inputMeter.read (1).peak);
            const auto peak = keyChannels > 0 ? keyPeak : inputPeak;
            // Silence has no finite level in decibels and is stored as -200; a peak of 0.5 is
            // stored as about -6.
            trace.inputPeakDb.push_back (juce::Decibels::gainToDecibels (peak, -200.0f));
            // If the telemetry has nothing for the block, 0 dB stands in, the gain of an open
            // gate. Both vectors thus grow by one entry per block, which the plot relies on.
            trace.gainDb.push_back (processor.gateGain.read().value_or (GainTelemetry::Span { 0.0f, 0.0f, 0.0f }).lowestDb);
        }

        // Only the part that lands inside the output's length is written.
        const auto first = juce::jmax<juce::int64> (position, skip);
        // Positions here count what the gate has sent, latency included. With length 1000 and skip
        // 100, a single chunk of 1100 gives first 100 and last 1100, so 1000 samples are written
        // from offset 100. A chunk that lies wholly inside the skipped part has last <= first and
        // writes nothing.
        const auto last = juce::jmin<juce::int64> (position + count, skip + trace.length);
        if (last > first
            && ! writer->writeFromAudioSampleBuffer (audio, static_cast<int> (first - position), static_cast<int> (last - first)))
            return outputError (output, "write error (disk full?)");

        // Reported after the chunk is written, on the calling thread; the final call gives exactly
        // 1.
        if (progress)
            progress (static_cast<double> (position + count) / static_cast<double> (total));
    }

    processor.releaseResources();

    // On a full disk a write can stop short without an error, and the last
    // one only happens as the writer closes the file: what reached the disk
    // must be all that was written.
    const auto written = stream->getPosition();
    // This deletes the stream as well, so the position had to be taken before and the pointer is
    // dead from here on. Closing may still add bytes, hence only a smaller file counts as a
    // failure.
    writer.reset(); // flushes and closes the file before it is moved
    if (temporary.getFile().getSize() < written)
        return outputError (output, "write error (disk full?)");

    if (! temporary.overwriteTargetFileWithTemporary())
        return outputError (output, "cannot be replaced");

    return trace;
}

} // namespace qo::plugins::quellor
