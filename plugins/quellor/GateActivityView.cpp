/*
 * Polls the gate's gain on a timer, smooths it into an envelope and writes that into a ring of 200
 * values at a fixed 20 ms per step, however irregular the ticks are. The timer callback asks for a
 * repaint while the curve or the threshold changes, and lets the picture rest once a steady value
 * fills it. paint() only draws what the callback left behind: the ring from its oldest entry on,
 * and the threshold last shown rather than the live one.
 */
#include "GateActivityView.h"

#include "GateParameters.h"
#include "gui/PanelDrawing.h"
#include "gui/qo_Typography.h"

#include <cmath>
#include <limits>

namespace qo::plugins::quellor
{

namespace
{
    constexpr int tickPeriodMs = 33;
    // One entry of the history: 200 entries of 0.02 s make the 4 s across the plot.
    constexpr float historyStepSeconds = 0.02f;
    // Bounds on the time one tick may stand for: a tick that comes 2 s late counts as 0.1 s and
    // writes about five steps, not a hundred.
    constexpr double minTickMs = 1.0, maxTickMs = 100.0;
    // Speed of the climb to 0 dB after the transport stops: the full 80 dB take 0.25 s.
    constexpr float riseDbPerSecond = 320.0f;
    constexpr float floorDb = -80.0f;
    constexpr float thresholdResolutionDb = 0.05f;
    // On the 0 to 1 scale of the curve, so 0.004 is 0.32 dB.
    constexpr float valueResolution = 0.004f;
    // Longer than any host buffer, shorter than a stop anybody would notice.
    constexpr double transportStoppedAfterMs = 500.0;
    // How close a level label may come to the threshold line before "thr" hides it.
    constexpr float labelClearance = 11.0f;

    // Stands in when the parameter is not found; static, so the pointer the view keeps stays
    // valid.
    const std::atomic<float> noThreshold { 0.0f };

    const std::atomic<float>* findThreshold (core::StateManager& stateManager)
    {
        const auto* value = stateManager.getValueTreeState().getRawParameterValue (GateParameters::threshold.id);
        return value != nullptr ? value : &noThreshold;
    }

    // 0 dB at the top, the floor and below 2 pixels above the bottom.
    float levelToY (float levelDb, const juce::Rectangle<float>& plot) noexcept
    {
        // floorDb is negative, so the quotient grows downwards: -20 dB gives 0.25, a quarter of
        // the way down, and levels above 0 dB clamp to the top.
        return plot.getY() + (plot.getHeight() - 2.0f) * juce::jlimit (0.0f, 1.0f, levelDb / floorDb);
    }
} // namespace

// Members initialise in the order the class declares them, which this list relies on:
// thresholdSource before shownThreshold, and clock before the two times read from it.
GateActivityView::GateActivityView (GainTelemetry& gainSourceToUse, core::StateManager& stateManager, const gui::Theme& themeToUse,
                                    Clock clockToUse)
    : gainSource (gainSourceToUse),
      theme (themeToUse),
      shadow (theme.panelShadow),
      thresholdSource (findThreshold (stateManager)),
      shownThreshold (thresholdSource->load()),
      clock (std::move (clockToUse)),
      lastTickMs (clock()),
      lastBlockMs (lastTickMs)
{
    startTimer (tickPeriodMs);
}

GateActivityView::~GateActivityView()
{
    // No tick may arrive once the members it uses are being destroyed.
    stopTimer();
}

juce::String GateActivityView::getBadgeText() const
{
    return juce::String (shownThreshold, 1) + " dB";
}

void GateActivityView::timerCallback()
{
    const auto threshold = thresholdSource->load();
    // Measured against the value on screen, so a slow drift adds up: after 0.03 dB nothing
    // happens, after 0.06 dB the line and badge follow. The repaint is asked for here because the
    // curve's own test below may return early.
    if (std::abs (threshold - shownThreshold) > thresholdResolutionDb)
    {
        shownThreshold = threshold;
        repaint();
    }

    const auto now = clock();
    const auto dt = static_cast<float> (juce::jlimit (minTickMs, maxTickMs, now - lastTickMs) * 0.001);
    // Takes the real time, not the clamped one, so the excess of a late tick is dropped instead of
    // carried into the next.
    lastTickMs = now;

    // Stays below every envelope value when no block ran, so such a tick cannot trigger the jump
    // upwards.
    auto highest = -std::numeric_limits<float>::infinity();
    if (const auto reading = gainSource.read())
    {
        lastReadGainDb = reading->lowestDb;
        highest = reading->highestDb;
        lastBlockMs = now;
    }
    else if (now - lastBlockMs > transportStoppedAfterMs)
    {
        // With no gain to show, the curve heads for 0 dB, and the limited rise below makes that a
        // slope instead of a jump.
        lastReadGainDb = 0.0f;
    }

    // An opening shorter than a tick lies between two readings of the lowest
    // gain: the curve rises at once to the highest gain reached, and falls as
    // the lowest does.
    if (highest > gainEnvelopeDb)
        gainEnvelopeDb = highest;
    else
        gainEnvelopeDb = std::min (gainEnvelopeDb + riseDbPerSecond * dt, lastReadGainDb);
    // 1 is 0 dB and 0 is the floor: an envelope of -20 dB gives 0.75.
    const auto value = juce::jlimit (0.0f, 1.0f, 1.0f - gainEnvelopeDb / floorDb);

    auto stepsWritten = 0;
    stepAccumulator += dt;
    // A 33 ms tick writes one or two steps: the first leaves 13 ms over, and the next has 46 ms,
    // writes two and leaves 6 ms. Steps of the same tick share one value.
    while (stepAccumulator >= historyStepSeconds)
    {
        stepAccumulator -= historyStepSeconds;
        history[(size_t) writeIndex] = value;
        // Afterwards writeIndex is the oldest entry, the next to be overwritten and the one
        // paint() starts from.
        writeIndex = (writeIndex + 1) % historyLength;
        ++stepsWritten;
    }

    // After a change, keep scrolling until the steady value fills the picture:
    // counting ticks instead of steps would scroll on for 6.6 s instead of 4.
    if (std::abs (value - lastShownValue) > valueResolution)
        idleSteps = 0;
    else if (stepsWritten == 0 || idleSteps >= historyLength)
        return;
    else
        idleSteps += stepsWritten;

    // Not reached by the early return, so at rest small changes add up against the last value
    // shown until they pass the resolution and restart the scrolling.
    lastShownValue = value;
    repaint();
}

void GateActivityView::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    gui::drawPanel (g, { 0.0f, 0.0f, width, height }, theme, &shadow);

    const juce::Rectangle<float> inner (12.0f, 12.0f, std::max (0.0f, width - 24.0f), std::max (0.0f, height - 24.0f));
    // The plot starts at 38 to leave room for the labels and ends where inner does: at a width of
    // 300 both end at 288. The lower limit of 0 keeps a tiny component from yielding negative
    // sizes.
    const juce::Rectangle<float> plot (38.0f, 12.0f, std::max (0.0f, inner.getWidth() + 12.0f - 38.0f), inner.getHeight());
    const auto thresholdY = levelToY (juce::jlimit (floorDb, 0.0f, shownThreshold), plot);

    juce::Path curve;
    for (int i = 0; i < historyLength; ++i)
    {
        const auto value = history[(size_t) ((writeIndex + i) % historyLength)];
        // The oldest value lies on the left edge and the newest on the right, hence 199 gaps for
        // 200 points. The stored value is turned back into dB: 0.75 becomes -20.
        const juce::Point<float> point (plot.getX() + (float) i * plot.getWidth() / (float) (historyLength - 1),
                                        levelToY ((1.0f - value) * floorDb, plot));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    gui::drawCurveArea (g, curve, plot, theme);

    // Labels sit in the gap left of the plot.
    const auto drawLabel = [&] (const juce::String& text, float y)
    {
        g.setColour (theme.textSecondary);
        g.setFont (gui::bodyFont (9.5f));
        g.drawText (text, juce::Rectangle<int> ((int) inner.getX(), (int) y - 5, (int) (plot.getX() - inner.getX()) - 5, 10),
                    juce::Justification::centredRight, true);
    };

    for (const auto level : { 0, -20, -40, -60 })
    {
        const auto y = levelToY ((float) level, plot);
        gui::drawMarkerLine (g, plot, y, theme, {});
        // Only the text gives way: at a threshold of -40 dB the "-40" is left out, but its line is
        // still drawn.
        if (std::abs (y - thresholdY) > labelClearance)
            drawLabel (juce::String (level), y);
    }

    gui::drawMarkerLine (g, plot, thresholdY, theme, {});
    drawLabel ("thr", thresholdY);

    const auto bx = plot.getRight() - 68.0f;
    const auto by = plot.getBottom() - 24.0f;
    g.setColour (theme.surface);
    g.fillRoundedRectangle (bx, by, 64.0f, 20.0f, 10.0f);
    g.setColour (theme.surfaceStroke);
    // Half a pixel inwards, so that the 1 pixel stroke stays within the filled badge.
    g.drawRoundedRectangle (bx + 0.5f, by + 0.5f, 63.0f, 19.0f, 10.0f, 1.0f);

    g.setColour (theme.textPrimary);
    g.setFont (gui::bodyFont (10.5f));
    g.drawText (getBadgeText(), juce::Rectangle<int> (juce::roundToInt (bx), juce::roundToInt (by), 64, 20),
                juce::Justification::centred, true);

    g.setColour (theme.textSecondary);
    g.setFont (gui::bodyFont (9.5f));
    g.drawText ("threshold", juce::Rectangle<int> ((int) bx - 66, (int) by, 60, 20), juce::Justification::centredRight, true);
}

} // namespace qo::plugins::quellor
