/*
 * Generator calls append samples to one vector and return the builder, so chained calls sound in
 * the order written. Durations in seconds become sample counts at the constructor's rate, and
 * toBuffer copies out whatever has gathered so far without ending the build.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace qo::test
{

// Builds test signals piece by piece, mono; toBuffer copies them to every channel.
class SignalBuilder final
{
public:
    explicit SignalBuilder (double rate) : sampleRate (rate) {}

    SignalBuilder& sine (double hz, float peakDb, double seconds)
    {
        const auto peak = juce::Decibels::decibelsToGain (peakDb, -1000.0f);
        const auto count = samplesFor (seconds);
        for (int i = 0; i < count; ++i)
            samples.push_back (peak * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate)));
        return *this;
    }

    SignalBuilder& constant (float db, double seconds)
    {
        samples.insert (samples.end(), static_cast<std::size_t> (samplesFor (seconds)), juce::Decibels::decibelsToGain (db, -1000.0f));
        return *this;
    }

    // Exactly zero rather than very quiet: the level equals the floor that constant hands to
    // decibelsToGain, which returns 0 at or below it.
    SignalBuilder& silence (double seconds) { return constant (-1000.0f, seconds); }

    // Uniform between -peak and +peak. The caller's generator advances by one draw per sample, so
    // a fixed seed repeats a signal only while the noise pieces before it keep their order and
    // length.
    SignalBuilder& noise (float peakDb, double seconds, juce::Random& random)
    {
        const auto peak = juce::Decibels::decibelsToGain (peakDb, -1000.0f);
        const auto count = samplesFor (seconds);
        for (int i = 0; i < count; ++i)
            samples.push_back (peak * (2.0f * random.nextFloat() - 1.0f));
        return *this;
    }

    // Index the next piece will start at.
    int position() const { return static_cast<int> (samples.size()); }

    juce::AudioBuffer<float> toBuffer (int channels = 2) const
    {
        juce::AudioBuffer<float> buffer (channels, position());
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, samples.data(), position());
        return buffer;
    }

    const std::vector<float>& getSamples() const { return samples; }

private:
    // Rounds each piece on its own: 0.0015 s at 44100 Hz is 66.15, so 66 samples.
    int samplesFor (double seconds) const { return static_cast<int> (std::lround (seconds * sampleRate)); }

    double sampleRate;
    std::vector<float> samples;
};

} // namespace qo::test
