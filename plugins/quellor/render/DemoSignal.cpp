#include "DemoSignal.h"

#include <cmath>

namespace qo::plugins::quellor
{

juce::AudioBuffer<float> DemoSignal::make (double sampleRate)
{
    const auto length = static_cast<int> (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, length);
    juce::Random random (20261213); // the same take every time
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;

    // The floor: hiss near -60 dBFS and a 50 Hz hum near -66 dBFS.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, 0.001f * (2.0f * random.nextFloat() - 1.0f)
                                        + static_cast<float> (0.0005 * std::sin (twoPi * 50.0 * i / sampleRate)));

    enum Drum { kick, snare, tom };
    struct Hit
    {
        double time;
        Drum drum;
        float level;
    };
    // Spaced so that the gate closes fully between most hits; the ghost note
    // at 5.3 s stays below the threshold of the drum presets.
    const Hit hits[] = {
        { 0.3, kick, 0.8f },  { 1.1, snare, 0.6f }, { 1.9, kick, 0.8f },  { 2.25, kick, 0.5f }, { 3.1, snare, 0.6f },
        { 3.9, tom, 0.7f },   { 4.4, tom, 0.5f },   { 5.3, snare, 0.004f }, { 6.1, kick, 0.8f }, { 6.9, snare, 0.6f },
    };

    for (const auto& hit : hits)
    {
        const auto start = static_cast<int> (hit.time * sampleRate);
        const auto decaySeconds = hit.drum == kick ? 0.05 : hit.drum == snare ? 0.045 : 0.09;
        const auto tail = juce::jmin (length - start, static_cast<int> (decaySeconds * 9.0 * sampleRate));
        auto phase = 0.0;
        for (int i = 0; i < tail; ++i)
        {
            const auto t = i / sampleRate;
            const auto envelope = hit.level * std::exp (-t / decaySeconds) * juce::jmin (1.0, t * 2000.0);
            // Pitch falling from a click towards the drum's note.
            const auto pitch = hit.drum == kick ? 50.0 + 120.0 * std::exp (-t * 30.0)
                             : hit.drum == snare ? 190.0
                                                 : 110.0 + 40.0 * std::exp (-t * 12.0);
            phase += twoPi * pitch / sampleRate;
            const auto body = std::sin (phase);
            const auto rattle = hit.drum == snare ? 0.8 * (2.0 * random.nextDouble() - 1.0) : 0.0;
            const auto sample = static_cast<float> (envelope * (hit.drum == snare ? 0.4 * body + rattle : body));
            buffer.addSample (0, start + i, sample);
            buffer.addSample (1, start + i, sample * (hit.drum == tom ? 0.8f : 1.0f));
        }
    }
    return buffer;
}

} // namespace qo::plugins::quellor
