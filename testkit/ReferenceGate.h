/*
 * Runs audio through a noise gate one sample at a time, with a key input, listen output and
 * bypass. The detector hears the input or the key, filtered by a high pass and then a low pass; a
 * peak follower turns that into a level in dB, which drives a five-state machine whose target gain
 * is smoothed in dB. That gain multiplies a delayed copy of the input, so the gate can begin to
 * open before the sound that triggered it comes out. prepare sizes the delay lines and sets the
 * starting state, so it must run before process. Filters, follower, gain and fades carry over from
 * one process call to the next.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

// The gate's signal path written out plainly, sample by sample, with the
// straightforward logarithm and power function. The hosting test compares the
// built plug-in against it.
struct ReferenceGate
{
    struct Settings
    {
        // threshold and range are in dB, attack, hold and release in milliseconds, scHpf and scLpf
        // in Hz.
        float threshold = -40.0f, attack = 1.0f, hold = 50.0f, release = 200.0f, range = -80.0f, scHpf = 20.0f, scLpf = 20000.0f;
        bool bypass = false;
        bool keyed = false; // "external" with a key given to process
        bool listen = false; // the output carries what the detector hears
    };

    // Starts with the key, filter and listen mixes already at the values s asks for, so nothing
    // fades in on the first block. The gate starts closed, with its gain at s.range.
    void prepare (double rate, int blockSize, const Settings& s)
    {
        sampleRate = rate;
        maxBlockSize = blockSize;
        for (auto* filter : { &highPass, &lowPass })
        {
            filter->ic1[0] = filter->ic1[1] = filter->ic2[0] = filter->ic2[1] = 0.0f;
            filter->wasOn = false;
        }
        highPass.setCutoff (s.scHpf, sampleRate);
        lowPass.setCutoff (s.scLpf, sampleRate);
        // These limits must match the ones process gives to switchTo, or a filter would start at
        // one mix and fade to the other.
        highPass.mix = s.scHpf > 20.05f ? 1.0f : 0.0f;
        lowPass.mix = s.scLpf < 19999.95f ? 1.0f : 0.0f;
        keyMix = s.keyed ? 1.0f : 0.0f;
        detectorAttack = coefficient (0.1f);
        detectorRelease = coefficient (2.0f);
        detector = 0.0f;
        gainAttack = coefficient (s.attack);
        gainRelease = coefficient (s.release);
        gain = s.range;
        state = closed;
        holdCounter = 0;
        // Far from any real gain, so the first sample computes gainLinear instead of using the 1.0
        // below.
        lastGainDb = 1.0e6f;
        gainLinear = 1.0f;
        // 1.5 ms of delay: 72 samples at 48000 Hz, 66 at 44100 Hz.
        lookahead = static_cast<int> (std::round (sampleRate * 0.0015));
        for (auto* line : { &audioDelay, &dryDelay })
            for (auto& channel : *line)
                channel.assign (static_cast<size_t> (std::max (1, lookahead)), 0.0f);
        audioPosition[0] = audioPosition[1] = dryPosition[0] = dryPosition[1] = heardPosition[0] = heardPosition[1] = 0;
        for (auto& channel : heardDelay)
            channel.assign (static_cast<size_t> (std::max (1, lookahead)), 0.0f);
        listenMix.reset (sampleRate, 0.01);
        listenMix.setCurrentAndTargetValue (s.listen ? 1.0f : 0.0f);
        wet.reset (static_cast<int> (std::floor (0.03 * sampleRate)));
        wet.setCurrentAndTargetValue (1.0f);
        // Blocks given to process may be no longer than blockSize, because dry holds just that
        // many samples.
        dry.setSize (2, maxBlockSize);
    }

    // A key of one or two channels, when given, is what the detector hears with
    // keyed set; a mono key feeds both detector channels.
    void process (juce::AudioBuffer<float>& buffer, const Settings& s, const juce::AudioBuffer<float>* key = nullptr)
    {
        const auto channels = std::min (buffer.getNumChannels(), 2);
        const auto samples = buffer.getNumSamples();
        const bool stereo = channels == 2;

        // Must come before the main loop, which overwrites the buffer. The dry copy has the same
        // delay as the gated one, so a bypass fade mixes aligned signals; it is fed during normal
        // running too, so its history is ready when bypass begins.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                dry.setSample (c, i, delay (dryDelay, dryPosition, c, buffer.getSample (c, i)));

        gainAttack = coefficient (s.attack);
        gainRelease = coefficient (s.release);
        const auto holdSamples = std::max (0, static_cast<int> (std::round (s.hold * 0.001 * sampleRate)));

        highPass.switchTo (s.scHpf > 20.05f, s.scHpf, sampleRate);
        lowPass.switchTo (s.scLpf < 19999.95f, s.scLpf, sampleRate);
        const auto keyTarget = s.keyed && key != nullptr && key->getNumChannels() > 0 ? 1.0f : 0.0f;
        // A full fade of the key or a filter takes 10 ms, so the step is 1/480 at 48000 Hz.
        const auto mixStep = static_cast<float> (1.0 / (sampleRate * 0.01));
        // When listening begins from a finished fade-out, older detector sound is dropped, so the
        // heard signal starts with silence for the length of the delay.
        if (s.listen && ! listenMix.isSmoothing() && listenMix.getCurrentValue() <= 0.0f)
            for (auto& channel : heardDelay)
                std::fill (channel.begin(), channel.end(), 0.0f);
        listenMix.setTargetValue (s.listen ? 1.0f : 0.0f);

        for (int i = 0; i < samples; ++i)
        {
            const auto left = buffer.getSample (0, i);
            const auto right = stereo ? buffer.getSample (1, i) : left;

            auto dl = left, dr = right;
            keyMix = keyMix < keyTarget ? std::min (keyTarget, keyMix + mixStep) : std::max (keyTarget, keyMix - mixStep);
            if (keyMix > 0.0f)
            {
                const auto kl = key->getSample (0, i), kr = key->getSample (key->getNumChannels() - 1, i);
                dl = left + (kl - left) * keyMix;
                dr = right + (kr - right) * keyMix;
            }

            for (auto* filter : { &highPass, &lowPass })
            {
                filter->mix = filter->mix < filter->target ? std::min (filter->target, filter->mix + mixStep)
                                                           : std::max (filter->target, filter->mix - mixStep);
                // A filter that has faded out is skipped and its memory stands still; switchTo
                // clears it before the next use.
                if (filter->mix > 0.0f)
                {
                    // A mono signal's two equal channels give equal results.
                    const auto fl = filter->step (0, dl), fr = filter->step (1, dr);
                    dl = dl + (fl - dl) * filter->mix;
                    dr = dr + (fr - dr) * filter->mix;
                }
            }

            // The louder channel sets one gain for both, which keeps the stereo image steady.
            const auto x = std::max (std::abs (dl), std::abs (dr));
            detector = follow (detector, x, x > detector ? detectorAttack : detectorRelease);
            const auto level = detector > 0.0f ? std::max (20.0f * std::log10 (detector), -120.0f) : -120.0f;

            // The gate opens above the threshold but starts to close 4 dB lower: with -40, above
            // -40 and below -44. Between the two neither flag is set, so a level hovering there
            // does not make it chatter.
            const auto target = step (level > s.threshold, level < s.threshold - 4.0f, s.range, holdSamples);
            gain = follow (gain, target, target > gain ? gainAttack : gainRelease);
            minGain = std::min (minGain, gain);

            // The comparison is with the gain last converted, not the previous sample's, so a slow
            // drift adds up until it passes 0.001 dB.
            if (std::abs (gain - lastGainDb) > 0.001f)
            {
                lastGainDb = gain;
                gainLinear = std::pow (10.0f, 0.05f * lastGainDb);
            }

            const auto heardLeft = delay (heardDelay, heardPosition, 0, dl), heardRight = delay (heardDelay, heardPosition, 1, dr);
            const auto gatedLeft = gainLinear * delay (audioDelay, audioPosition, 0, left);
            const auto gatedRight = stereo ? gainLinear * delay (audioDelay, audioPosition, 1, right) : 0.0f;
            const auto m = listenMix.getNextValue();
            // With a mono output the two detector channels are averaged, so both sides of a stereo
            // key are heard.
            const auto heardMono = stereo ? heardLeft : 0.5f * (heardLeft + heardRight);
            buffer.setSample (0, i, gatedLeft + (heardMono - gatedLeft) * m);
            if (stereo)
                buffer.setSample (1, i, gatedRight + (heardRight - gatedRight) * m);
        }

        // A new target starts the 30 ms ramp, so the early return is taken just when the output is
        // fully wet and staying so. The gate has already run by then, so its state stays current
        // during bypass.
        wet.setTargetValue (s.bypass ? 0.0f : 1.0f);
        if (! wet.isSmoothing() && juce::exactlyEqual (wet.getTargetValue(), 1.0f))
            return;

        for (int i = 0; i < std::min (samples, maxBlockSize); ++i)
        {
            const auto w = wet.getNextValue();
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, i, w * buffer.getSample (c, i) + (1.0f - w) * dry.getSample (c, i));
        }
    }

    // Lowest gain reached, in dB; prepare does not reset it.
    float minGain = 0.0f;

private:
    enum State { closed, attacking, open, holding, releasing };

    // Advances the state by one sample and returns the gain to aim for: 0 dB or range. It reads
    // gain as the previous sample left it, so it must run before gain is updated.
    float step (bool above, bool below, float range, int holdSamples)
    {
        switch (state)
        {
            case closed:
                if (above) { state = attacking; return 0.0f; }
                return range;
            case attacking:
                // The gain nears 0 dB exponentially, so 0.1 dB short counts as open. From -80 dB
                // that takes about 6.7 times the attack time.
                if (gain > -0.1f) { state = open; return 0.0f; }
                if (below) { state = holding; holdCounter = holdSamples; }
                return 0.0f;
            case open:
                if (below) { state = holding; holdCounter = holdSamples; }
                return 0.0f;
            case holding:
                if (above) { state = open; return 0.0f; }
                // A level between the two limits does not restart the count. A 50 ms hold at 48000
                // Hz sets 2400, and release starts on the 2400th sample after that; a hold of 0
                // releases on the next sample.
                if (--holdCounter <= 0) { state = releasing; return range; }
                return 0.0f;
            case releasing:
                if (above) { state = attacking; return 0.0f; }
                if (gain <= range + 0.5f) state = closed;
                return range;
        }
        return range;
    }

    // One smoothing step; a step too small to move the float lands on the input.
    static float follow (float state, float x, float coef)
    {
        const auto next = x + (state - x) * coef;
        return next == state ? x : next;
    }

    float coefficient (float ms) const
    {
        // After ms milliseconds about 37% of the distance is left; 1 ms at 48000 Hz gives
        // exp(-1/48), about 0.979. A time of zero gives 0, which makes follow jump straight to its
        // input.
        return ms <= 0.0f || sampleRate <= 0.0 ? 0.0f : static_cast<float> (std::exp (-1.0 / (ms * 0.001 * sampleRate)));
    }

    // The state-variable filter's step from its formula, g from the corner, k = 1 / q.
    struct Filter
    {
        bool lowPassOutput;
        float ic1[2] {}, ic2[2] {}, k = 1.0f / 0.707f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        bool wasOn = false;
        float mix = 0.0f, target = 0.0f;

        void setCutoff (float hz, double sampleRate)
        {
            // The tangent below grows without bound towards half the sample rate, so the corner
            // stops just short: at 32000 Hz, 20000 becomes 15680.
            const auto cutoff = std::min (hz, static_cast<float> (0.49 * sampleRate));
            const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
            a1 = 1.0f / (1.0f + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }

        // Switched on, it starts from rest and fades in; off, it fades out.
        void switchTo (bool on, float hz, double sampleRate)
        {
            // When switched off, the old coefficients stay, so the fade-out keeps its last corner.
            target = 0.0f;
            if (on)
            {
                if (! wasOn)
                    ic1[0] = ic1[1] = ic2[0] = ic2[1] = 0.0f;
                setCutoff (hz, sampleRate);
                target = 1.0f;
            }
            wasOn = on;
        }

        float step (int c, float x)
        {
            const auto d = x - ic2[c];
            const auto bp = a1 * ic1[c] + a2 * d;
            const auto lp = ic2[c] + a2 * ic1[c] + a3 * d;
            ic1[c] = 2.0f * bp - ic1[c];
            ic2[c] = 2.0f * lp - ic2[c];
            // The high-pass output is what remains of the input after the low-pass and scaled
            // band-pass parts are taken away.
            return lowPassOutput ? lp : x - k * bp - lp;
        }
    };

    // Reads the slot before overwriting it, which delays by exactly lookahead samples. Channels
    // have their own positions because the dry loop runs through one whole channel before the
    // next.
    float delay (std::vector<float> (&line)[2], int (&position)[2], int c, float x) const
    {
        if (lookahead == 0)
            return x;
        auto& slot = line[c][static_cast<size_t> (position[c])];
        const auto y = slot;
        slot = x;
        position[c] = (position[c] + 1) % lookahead;
        return y;
    }

    double sampleRate = 48000.0;
    int maxBlockSize = 512, lookahead = 0, holdCounter = 0;
    Filter highPass { false }, lowPass { true };
    float keyMix = 0.0f, detector = 0.0f, detectorAttack = 0.0f, detectorRelease = 0.0f;
    float gain = 0.0f, gainAttack = 0.0f, gainRelease = 0.0f, lastGainDb = 0.0f, gainLinear = 1.0f;
    State state = closed;
    std::vector<float> audioDelay[2], dryDelay[2], heardDelay[2];
    int audioPosition[2] {}, dryPosition[2] {}, heardPosition[2] {};
    juce::SmoothedValue<float> listenMix;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wet;
    juce::AudioBuffer<float> dry;
};
