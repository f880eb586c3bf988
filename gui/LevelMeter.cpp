/*
 * Shows a telemetry source's peak and RMS levels as falling bars and lines. A timer reads each
 * channel, turns the readings into decibels, limits how fast they may drop and keeps the result in
 * channels. It asks for a repaint only when a value has moved visibly. Painting reads nothing but
 * the clip flag from the source: the levels come from channels and the positions from what resized
 * worked out.
 */
#include "LevelMeter.h"

#include "qo_Typography.h"

#include <cmath>

namespace qo::gui
{

namespace
{
    constexpr auto floorDb = -60.0f; // the bottom of the scale, whose top is 0 dB
    constexpr auto barGap = 3.0f;
    constexpr auto holdMs = 1500.0;
    constexpr auto visibleChange = 0.05f;

    // The logarithm has no finite value at zero, so zero, negative and NaN input all become the
    // floor. 1.0 gives 0 dB and 0.5 about -6 dB, while 0.0001 would give -80 dB and is raised to
    // -60.
    float toDb (float linear) noexcept
    {
        return linear > 0.0f ? juce::jmax (20.0f * std::log10 (linear), floorDb) : floorDb;
    }
} // namespace

// The channel count is held to 1 or 2 because channels has two entries and the bar width is
// divided by the count. The start time comes from the clock member, which the class must go on
// declaring before lastTickMs, as members are initialised in that order.
LevelMeter::LevelMeter (core::MeterTelemetry& telemetry, const Theme& themeToUse, int channelCount,
                        const juce::String& caption, Clock clockToUse)
    : source (telemetry),
      theme (themeToUse),
      numChannels (juce::jlimit (1, 2, channelCount)),
      label (caption),
      clock (std::move (clockToUse)),
      lastTickMs (clock()),
      captionFont (displayFont (10.0f)),
      scaleFont (bodyFont (8.5f))
{
    // What the audio thread measured while no meter read it, since the editor
    // last closed, is long past: the meter starts from the level of now.
    for (int c = 0; c < numChannels; ++c)
        source.read (c);

    startTimer (33);
}

LevelMeter::~LevelMeter()
{
    stopTimer();
}

void LevelMeter::timerCallback()
{
    const auto now = clock();
    // After a stall of the message thread the lines fall by at most 100 ms' worth, 3 dB for the
    // peak, instead of dropping at once. A clock that stands still or steps back counts as 1 ms.
    const auto dt = juce::jlimit (1.0, 100.0, now - lastTickMs);
    lastTickMs = now;

    // The fall rates are 30 dB a second for the peak and 24 for the RMS, so a 33 ms tick takes off
    // about 0.99 and 0.79 dB.
    const auto peakFall = (float) (dt * 0.001 * 30.0);
    const auto rmsFall = (float) (dt * 0.001 * 24.0);
    auto needsRepaint = false;

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        auto& channel = channels[c];
        const auto levels = source.read ((int) c);
        const auto p = toDb (levels.peak);
        const auto r = toDb (levels.rms);

        // A louder reading shows at once, a quieter one only as fast as the fall allows: from -10
        // dB, a reading of -40 gives -10.99 after 33 ms. As the reading is never under the floor,
        // neither is the result.
        const auto newPeak = juce::jmax (channel.peakDb - peakFall, p);
        auto newHold = channel.holdDb;

        // Only a new maximum restarts the hold time. Once 1500 ms have passed, holdSinceMs stays
        // as it is, so the line goes on falling at every tick until a peak rises above it.
        if (newPeak > channel.holdDb)
        {
            newHold = newPeak;
            channel.holdSinceMs = now;
        }
        else if (now - channel.holdSinceMs > holdMs)
        {
            // Falling no lower than the peak keeps a steady signal's hold
            // still, so a steady meter never repaints.
            newHold = juce::jmax (channel.holdDb - peakFall, newPeak);
        }

        const auto newRms = juce::jmax (channel.rmsDb - rmsFall, r);

        // The hold counts too: after a transient it goes on falling long
        // after the peak and RMS have settled.
        needsRepaint = needsRepaint
                       || std::abs (newPeak - channel.peakDb) > visibleChange
                       || std::abs (newRms - channel.rmsDb) > visibleChange
                       || std::abs (newHold - channel.holdDb) > visibleChange;

        // Stored after the comparison above, which needs the values of the previous tick.
        channel.peakDb = newPeak;
        channel.rmsDb = newRms;
        channel.holdDb = newHold;
    }

    if (needsRepaint)
        repaint();
}

void LevelMeter::mouseDown (const juce::MouseEvent&)
{
    source.clearClip();

    // From the floor, the next peak above it counts as a new maximum, so the hold line comes back
    // at the present level with a fresh hold time.
    for (auto& channel : channels)
        channel.holdDb = floorDb;

    repaint();
}

void LevelMeter::setCaption (const juce::String& text, bool marked)
{
    if (text == label && marked == labelMarked)
        return;

    // The caption's place depends only on there being one.
    jassert (text.isNotEmpty() == label.isNotEmpty());
    label = text;
    labelMarked = marked;
    repaint();
}

// Shares out the height from the top. At 200 px the strip takes 6 and the gap 2, the caption gets
// the lowest 13, and 178 are left for the bars after the pixel between them. Each part takes no
// more than what remains, so a very low meter gets empty parts, not negative heights.
void LevelMeter::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    const auto capH = juce::jmin (h, 6.0f);
    clipStrip = { 1.0f, 0.5f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (capH - 1.0f, 0.0f) };

    const auto gap = juce::jmin (h - capH, 2.0f);
    top = capH + gap;
    barsHeight = h - capH - gap;
    captionArea = {};

    if (label.isNotEmpty())
    {
        const auto labelH = juce::jmin (barsHeight, 13.0f);
        barsHeight -= labelH;
        captionArea = { 0.0f, top + barsHeight, w, labelH };
        barsHeight -= juce::jmin (barsHeight, 1.0f); // one pixel between bars and caption
    }

    barWidth = (w - (float) (numChannels - 1) * barGap) / (float) numChannels;

    // Each label sits just above its tick; one that would touch the label
    // above it is left out (short meters).
    scaleLabels.clear();
    // This label is placed unconditionally, so the loop below has a last label to compare with.
    scaleLabels.push_back ({ "0", { 0, juce::roundToInt (top + 1.0f), getWidth(), 10 } });

    for (const auto level : { -12, -36 })
    {
        const juce::Rectangle<int> area (0, juce::roundToInt (levelToY ((float) level) - 11.0f), getWidth(), 10);

        // With top at 8 and bars 60 px high, the -12 label would start at 9, on top of the 0
        // label, and is dropped; the -36 label starts at 33 and stays.
        if (! area.intersects (scaleLabels.back().area.expanded (0, 1)))
            scaleLabels.push_back ({ juce::String (level), area });
    }
}

// Maps the floor to the bottom of the bars and 0 dB to their top, with anything beyond held at the
// ends. -12 dB lies 48/60, or 80 %, of the way up.
float LevelMeter::levelToY (float db) const noexcept
{
    return top + barsHeight - juce::jlimit (0.0f, 1.0f, (db - floorDb) / -floorDb) * barsHeight;
}

void LevelMeter::paint (juce::Graphics& g)
{
    g.setColour (source.hasClipped() ? theme.clip : theme.stroke.withAlpha (0.55f));
    g.fillRoundedRectangle (clipStrip, 2.5f);

    if (! captionArea.isEmpty())
    {
        g.setColour (labelMarked ? theme.accent : theme.textSecondary);
        g.setFont (captionFont);
        g.drawText (label, captionArea, juce::Justification::centred, true);
    }

    const auto bottom = top + barsHeight;
    // The zone borders are shares of the height; on the 60 dB scale, 70 % is -18 dB and 90 % is -6
    // dB.
    const auto y70 = bottom - 0.7f * barsHeight;
    const auto y90 = bottom - 0.9f * barsHeight;

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        const auto& channel = channels[c];
        const auto x = (float) c * (barWidth + barGap);

        g.setColour (theme.raisedPanel);
        g.fillRoundedRectangle ({ x, top, barWidth, barsHeight }, 3.0f);
        g.setColour (theme.stroke.withAlpha (0.70f));
        g.drawRoundedRectangle ({ x + 0.5f, top + 0.5f, juce::jmax (barWidth - 1.0f, 0.0f), juce::jmax (barsHeight - 1.0f, 0.0f) }, 3.0f, 1.0f);

        const auto yF = levelToY (channel.rmsDb);
        // Paints the part of a zone that lies below the RMS level. At -12 dB the low zone is full,
        // the middle one is filled from 80 % down to 70 %, and the hot one stays empty because its
        // clipped top lies below its bottom.
        const auto fillZone = [&] (float zoneTop, float zoneBottom, juce::Colour colour)
        {
            const auto t = juce::jmax (zoneTop, yF);

            if (t < zoneBottom)
            {
                g.setColour (colour);
                g.fillRect (juce::Rectangle<float> (x + 1.5f, t, barWidth - 3.0f, zoneBottom - t));
            }
        };

        fillZone (y70, bottom, theme.meterLow);
        fillZone (y90, y70, theme.meterMid);
        fillZone (top, y90, theme.meterHot);

        g.setColour (theme.stroke);
        for (const auto level : { -12.0f, -36.0f })
            g.fillRect (juce::Rectangle<float> (x + 1.0f, levelToY (level), barWidth - 2.0f, 1.0f));

        g.setColour (theme.textPrimary.withAlpha (0.85f));
        g.fillRect (juce::Rectangle<float> (x + 1.0f, levelToY (channel.peakDb), barWidth - 2.0f, 1.5f));

        // Within a decibel of the floor the held line is left out, so a silent meter does not show
        // one.
        if (channel.holdDb > -59.0f)
        {
            g.setColour (theme.textSecondary.withAlpha (0.80f));
            g.fillRect (juce::Rectangle<float> (x + 1.0f, levelToY (channel.holdDb), barWidth - 2.0f, 1.0f));
        }
    }

    g.setColour (theme.textSecondary);
    g.setFont (scaleFont);

    for (const auto& scaleLabel : scaleLabels)
        g.drawText (scaleLabel.text, scaleLabel.area, juce::Justification::centred, true);
}

} // namespace qo::gui
