#include "GateActivityView.h"

#include "GateParameters.h"
#include "gui/PanelDrawing.h"
#include "gui/TooltipLayer.h"
#include "gui/qo_Typography.h"

#include <cmath>
#include <limits>

namespace qo::plugins::quellor
{

namespace
{
    constexpr int tickPeriodMs = 33;
    constexpr float historyStepSeconds = 0.02f;
    constexpr double minTickMs = 1.0, maxTickMs = 100.0;
    constexpr float riseDbPerSecond = 320.0f;
    constexpr float floorDb = -80.0f;
    constexpr float thresholdResolutionDb = 0.05f;
    constexpr float valueResolution = 0.004f;
    // Longer than any host buffer, shorter than a stop anybody would notice.
    constexpr double transportStoppedAfterMs = 500.0;
    // How close a level label may come to the threshold line before "thr" hides it.
    constexpr float labelClearance = 11.0f;
    // How far from the threshold line a press still takes it.
    constexpr float grabDistance = 4.0f;
    // Shift drags the threshold ten times finer, as it turns a knob.
    constexpr float fineDragFactor = 0.1f;
    // Below the detector's own floor learning has heard nothing at all.
    constexpr float silenceDb = -120.0f;
    constexpr double noSignalNoticeMs = 2500.0;
    // Learning listens this long and sets the threshold this far above the noise's peak.
    constexpr double learnSeconds = 3.0;
    constexpr float learnMarginDb = 6.0f;
    // How far the gain curve's stroke reaches past the plot.
    constexpr float curveReach = 2.0f;

    // Stands in when the parameter is not found; static, so the pointer the view keeps stays
    // valid.
    const std::atomic<float> noThreshold { 0.0f };

    const std::atomic<float>* findThreshold (core::StateManager& stateManager)
    {
        const auto* value = stateManager.getValueTreeState().getRawParameterValue (GateParameters::threshold.id);
        return value != nullptr ? value : &noThreshold;
    }

    juce::RangedAudioParameter* findThresholdParameter (core::StateManager& stateManager)
    {
        return stateManager.getValueTreeState().getParameter (GateParameters::threshold.id);
    }

    // 0 dB at the top, the floor and below 2 pixels above the bottom.
    float levelToY (float levelDb, const juce::Rectangle<float>& plot) noexcept
    {
        // floorDb is negative, so the quotient grows downwards: -20 dB gives 0.25, a quarter of
        // the way down, and levels above 0 dB clamp to the top.
        return plot.getY() + (plot.getHeight() - 2.0f) * juce::jlimit (0.0f, 1.0f, levelDb / floorDb);
    }

    // A linear peak as a history value: 0 at the floor and below (silence too), 1 at 0 dB.
    float peakToValue (float peak) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, 1.0f - juce::Decibels::gainToDecibels (peak, floorDb) / floorDb);
    }

    // Where a line of the given half width through the points ys, spread
    // evenly across plot, crosses the vertical at x: across each segment as
    // its stroke does, round past their ends. Taken at a column's centre it
    // puts as much ink in the column as the stroke would.
    template <size_t n>
    juce::Range<float> lineSpan (const std::array<float, n>& ys, const juce::Rectangle<float>& plot, float x, float halfWidth)
    {
        const auto step = plot.getWidth() / (float) (n - 1);
        const auto first = std::max (0, (int) std::floor ((x - halfWidth - plot.getX()) / step));
        const auto last = std::min ((int) n - 2, (int) ((x + halfWidth - plot.getX()) / step));
        auto top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
        for (auto k = first; k <= last; ++k)
        {
            const auto x1 = plot.getX() + (float) k * step, x2 = x1 + step;
            const auto y1 = ys[(size_t) k], y2 = ys[(size_t) k + 1];
            if (x >= x1 && x <= x2)
            {
                // A slanted stroke is taller than it is wide, but ends with its segment.
                const auto slope = (y2 - y1) / step;
                const auto y = y1 + slope * (x - x1);
                const auto thickness = halfWidth * std::sqrt (1.0f + slope * slope);
                top = std::min (top, std::max (y - thickness, std::min (y1, y2) - halfWidth));
                bottom = std::max (bottom, std::min (y + thickness, std::max (y1, y2) + halfWidth));
            }
            else
            {
                const auto endX = x < x1 ? x1 : x2, endY = x < x1 ? y1 : y2;
                const auto reach = std::sqrt (std::max (0.0f, halfWidth * halfWidth - (x - endX) * (x - endX)));
                top = std::min (top, endY - reach);
                bottom = std::max (bottom, endY + reach);
            }
        }
        return { top, std::max (top, bottom) };
    }

    // The detector's level as a soft shade under a thin line, in the
    // secondary text colour: it reads over the panel and over the gain's
    // area alike, and stays below the white gain line. Drawn a device pixel
    // column at a time, from the trace at the column's centre: rectangles
    // fill without the edge tables that a path costs on every paint.
    template <size_t n>
    void drawLevelTrace (juce::Graphics& g, const std::array<float, n>& ys, const juce::Rectangle<float>& plot, const gui::Theme& theme)
    {
        constexpr auto halfWidth = 0.6f;
        const auto shade = theme.textSecondary.withAlpha (0.16f), line = theme.textSecondary.withAlpha (0.6f);
        const auto column = 1.0f / juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto step = plot.getWidth() / (float) (n - 1);
        const juce::Graphics::ScopedSaveState state (g);
        // Fewer rectangles of the clip to fill each column through.
        g.reduceClipRegion (plot.expanded (0.0f, halfWidth).getSmallestIntegerContainer());

        for (auto left = plot.getX(); left < plot.getRight(); left += column)
        {
            const auto right = std::min (left + column, plot.getRight());
            const auto x = (left + right) * 0.5f;
            const auto at = (x - plot.getX()) / step;
            const auto k = std::min ((size_t) at, n - 2);
            const auto y = ys[k] + (ys[k + 1] - ys[k]) * (at - (float) k);
            g.setColour (shade);
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, y, right, plot.getBottom()));

            const auto span = lineSpan (ys, plot, x, halfWidth);
            g.setColour (line);
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, span.getStart(), right, span.getEnd()));
        }
    }

    juce::String dbText (float db)
    {
        return juce::String (db, 1) + " dB";
    }
} // namespace

GateActivityView::GateActivityView (GainTelemetry& gainSourceToUse, core::StateManager& stateManagerToUse, const gui::Theme& themeToUse,
                                    Clock clockToUse)
    : gainSource (gainSourceToUse),
      stateManager (stateManagerToUse),
      theme (themeToUse),
      shadow (theme.panelShadow),
      thresholdSource (findThreshold (stateManagerToUse)),
      thresholdParameter (findThresholdParameter (stateManagerToUse)),
      shownThreshold (thresholdSource->load()),
      clock (std::move (clockToUse)),
      lastTickMs (clock()),
      lastBlockMs (lastTickMs)
{
    // The timer shows changes from elsewhere; the view's own are shown at once.
    if (thresholdParameter != nullptr)
        thresholdAttachment = std::make_unique<juce::ParameterAttachment> (*thresholdParameter, [] (float) {}, nullptr);

    learnButton.setEnabled (thresholdParameter != nullptr);
    learnButton.onClick = [this] { learning == Learning::listening ? stopLearning() : startLearning(); };
    // Out of the Tab order, as the rest of the view; the view takes the keys while it learns.
    learnButton.setWantsKeyboardFocus (false);
    addAndMakeVisible (learnButton);

    startTimer (tickPeriodMs);
}

GateActivityView::~GateActivityView()
{
    // No tick may arrive once the members it uses are being destroyed.
    stopTimer();
}

void GateActivityView::setTooltips (const juce::String& view, const juce::String& learn)
{
    gui::setTooltip (*this, view);
    gui::setTooltip (learnButton, learn);
}

juce::String GateActivityView::getBadgeText() const
{
    return dbText (shownThreshold);
}

juce::String GateActivityView::getNoticeText() const
{
    switch (learning)
    {
        case Learning::listening:
            return juce::String (Texts::listening) + " " + (learntPeak > 0.0f ? dbText (juce::Decibels::gainToDecibels (learntPeak)) : "...");
        case Learning::foundNothing: return Texts::noSignal;
        case Learning::idle: break;
    }
    return {};
}

void GateActivityView::timerCallback()
{
    const auto threshold = thresholdSource->load();
    if (! draggingThreshold && std::abs (threshold - shownThreshold) > thresholdResolutionDb)
    {
        shownThreshold = threshold;
        repaint();
    }

    const auto now = clock();
    const auto dt = static_cast<float> (juce::jlimit (minTickMs, maxTickMs, now - lastTickMs) * 0.001);
    lastTickMs = now;

    auto highest = -std::numeric_limits<float>::infinity();
    if (const auto reading = gainSource.read())
    {
        lastReadGainDb = reading->lowestDb;
        highest = reading->highestDb;
        lastBlockMs = now;
        lastHeard = reading->detectorPeak;
        heardSinceStep = std::max (heardSinceStep, reading->detectorPeak);
        if (learning == Learning::listening)
            learntPeak = std::max (learntPeak, reading->detectorPeak);
    }
    else if (now - lastBlockMs > transportStoppedAfterMs)
    {
        lastReadGainDb = 0.0f;
        lastHeard = 0.0f; // the detector hears nothing
    }

    if (learning != Learning::idle && now >= learningEndsMs)
        learning == Learning::listening ? finishLearning() : stopLearning();
    updateNotice();

    // An opening shorter than a tick lies between two readings of the lowest
    // gain: the curve rises at once to the highest gain reached, and falls as
    // the lowest does.
    if (highest > gainEnvelopeDb)
        gainEnvelopeDb = highest;
    else
        gainEnvelopeDb = std::min (gainEnvelopeDb + riseDbPerSecond * dt, lastReadGainDb);
    const auto value = juce::jlimit (0.0f, 1.0f, 1.0f - gainEnvelopeDb / floorDb);

    // Each step shows the loudest the detector heard since the step before;
    // a step without a block in between keeps the last block's.
    const auto level = peakToValue (heardSinceStep >= 0.0f ? heardSinceStep : lastHeard);

    auto stepsWritten = 0;
    stepAccumulator += dt;
    while (stepAccumulator >= historyStepSeconds)
    {
        stepAccumulator -= historyStepSeconds;
        history[(size_t) writeIndex] = value;
        levelHistory[(size_t) writeIndex] = level;
        writeIndex = (writeIndex + 1) % historyLength;
        ++stepsWritten;
    }
    if (stepsWritten > 0)
        heardSinceStep = -1.0f;

    // After a change, keep scrolling until the steady value fills the picture:
    // counting ticks instead of steps would scroll on for 6.6 s instead of 4.
    if (std::abs (value - lastShownValue) > valueResolution || std::abs (level - lastShownLevel) > valueResolution)
        idleSteps = 0;
    else if (stepsWritten == 0 || idleSteps >= historyLength)
        return;
    else
        idleSteps += stepsWritten;

    lastShownValue = value;
    lastShownLevel = level;
    // Scrolling moves only the curves: the panel, its shadow and the level
    // labels around the plot stay as they are.
    repaint (plotArea().expanded (curveReach).getSmallestIntegerContainer());
}

juce::Rectangle<float> GateActivityView::plotArea() const
{
    const auto inner = getLocalBounds().toFloat().reduced (12.0f);
    return { 38.0f, 12.0f, std::max (0.0f, inner.getWidth() + 12.0f - 38.0f), std::max (0.0f, inner.getHeight()) };
}

juce::Rectangle<float> GateActivityView::badgeArea() const
{
    const auto plot = plotArea();
    return { plot.getRight() - 68.0f, plot.getBottom() - 24.0f, 64.0f, 20.0f };
}

void GateActivityView::resized()
{
    // Left of the badge's caption.
    const auto badge = badgeArea();
    learnButton.setBounds (juce::roundToInt (badge.getX()) - 66 - 54, juce::roundToInt (badge.getY()), 48, 20);
}

bool GateActivityView::grabsThreshold (juce::Point<float> position) const
{
    if (thresholdParameter == nullptr)
        return false;

    const auto plot = plotArea();
    const auto thresholdY = levelToY (juce::jlimit (floorDb, 0.0f, shownThreshold), plot);
    const auto onLine = position.x >= plot.getX() && position.x <= plot.getRight() && std::abs (position.y - thresholdY) <= grabDistance;
    return onLine || badgeArea().contains (position);
}

void GateActivityView::dragThresholdTo (float db)
{
    const auto legal = thresholdParameter->getNormalisableRange().snapToLegalValue (db);
    thresholdAttachment->setValueAsPartOfGesture (legal);
    shownThreshold = thresholdSource->load();
    repaint();
}

void GateActivityView::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (grabsThreshold (e.position) ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

void GateActivityView::mouseDown (const juce::MouseEvent& e)
{
    // The gesture starts with the first move, so a double-click makes none of its own.
    draggingThreshold = false;
    pressedOnThreshold = grabsThreshold (e.position) && ! e.mods.isPopupMenu();
    if (! pressedOnThreshold)
        return;

    dragFine = e.mods.isShiftDown();
    dragAnchorDb = thresholdSource->load();
    dragAnchorY = lastDragY = e.position.y;
}

void GateActivityView::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressedOnThreshold)
        return;

    if (! draggingThreshold)
    {
        if (juce::approximatelyEqual (e.position.y, dragAnchorY))
            return;

        stopLearning(); // the user sets it by hand after all
        draggingThreshold = true;
        stateManager.beginUndoTransaction();
        thresholdAttachment->beginGesture();
    }

    // A new scale measured from the press would jump, so the drag starts
    // afresh from the last event when Shift changes.
    if (e.mods.isShiftDown() != dragFine)
    {
        dragFine = e.mods.isShiftDown();
        dragAnchorDb = thresholdSource->load();
        dragAnchorY = lastDragY;
    }

    lastDragY = e.position.y;
    const auto dbPerPixel = -floorDb / (plotArea().getHeight() - 2.0f) * (dragFine ? fineDragFactor : 1.0f);
    dragThresholdTo (juce::jlimit (floorDb, 0.0f, dragAnchorDb - (e.position.y - dragAnchorY) * dbPerPixel));
}

void GateActivityView::mouseUp (const juce::MouseEvent&)
{
    if (! draggingThreshold)
        return;

    draggingThreshold = false;
    thresholdAttachment->endGesture();
}

void GateActivityView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! grabsThreshold (e.position))
        return;

    stopLearning();
    stateManager.beginUndoTransaction();
    thresholdAttachment->setValueAsCompleteGesture (thresholdParameter->convertFrom0to1 (thresholdParameter->getDefaultValue()));
    shownThreshold = thresholdSource->load();
    repaint();
}

bool GateActivityView::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey || learning != Learning::listening)
        return false;

    stopLearning();
    return true;
}

void GateActivityView::startLearning()
{
    learning = Learning::listening;
    learningEndsMs = clock() + learnSeconds * 1000.0;
    learntPeak = 0.0f;
    learnButton.setToggleState (true, juce::dontSendNotification);
    // For Escape.
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    updateNotice();
}

void GateActivityView::stopLearning()
{
    learning = Learning::idle;
    learnButton.setToggleState (false, juce::dontSendNotification);
    letGoOfTheKeys();
    updateNotice();
}

void GateActivityView::letGoOfTheKeys()
{
    setWantsKeyboardFocus (false);
    if (hasKeyboardFocus (false))
        giveAwayKeyboardFocus();
}

void GateActivityView::finishLearning()
{
    const auto peakDb = juce::Decibels::gainToDecibels (learntPeak, silenceDb - 1.0f);
    if (peakDb < silenceDb)
    {
        learning = Learning::foundNothing;
        learningEndsMs = clock() + noSignalNoticeMs;
        learnButton.setToggleState (false, juce::dontSendNotification);
        letGoOfTheKeys();
        return;
    }

    stopLearning();
    const auto& range = thresholdParameter->getNormalisableRange();
    stateManager.beginUndoTransaction();
    thresholdAttachment->setValueAsCompleteGesture (range.snapToLegalValue (range.getRange().clipValue (peakDb + learnMarginDb)));
}

void GateActivityView::updateNotice()
{
    const auto notice = getNoticeText();
    if (notice == shownNotice)
        return;

    shownNotice = notice;
    repaint();
}

void GateActivityView::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    gui::drawPanel (g, { 0.0f, 0.0f, width, height }, theme, &shadow);

    const juce::Rectangle<float> inner (12.0f, 12.0f, std::max (0.0f, width - 24.0f), std::max (0.0f, height - 24.0f));
    const auto plot = plotArea();
    const auto thresholdY = levelToY (juce::jlimit (floorDb, 0.0f, shownThreshold), plot);

    // The history's values at their heights, the oldest at the left.
    const auto heightsOf = [&] (const std::array<float, historyLength>& values)
    {
        std::array<float, historyLength> ys;
        for (int i = 0; i < historyLength; ++i)
            ys[(size_t) i] = levelToY ((1.0f - values[(size_t) ((writeIndex + i) % historyLength)]) * floorDb, plot);
        return ys;
    };

    const auto gainYs = heightsOf (history);
    juce::Path gainCurve;
    gainCurve.preallocateSpace (3 * historyLength);
    gainCurve.startNewSubPath (plot.getX(), gainYs[0]);
    for (int i = 1; i < historyLength; ++i)
        gainCurve.lineTo (plot.getX() + (float) i * plot.getWidth() / (float) (historyLength - 1), gainYs[(size_t) i]);

    // The detector's level lies over the gain's area and under its line,
    // quieter than both.
    gui::fillCurveArea (g, gainCurve, plot, theme);
    drawLevelTrace (g, heightsOf (levelHistory), plot, theme);
    gui::strokeCurve (g, gainCurve, theme);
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
    g.drawRoundedRectangle (bx + 0.5f, by + 0.5f, 63.0f, 19.0f, 10.0f, 1.0f);

    g.setColour (theme.textPrimary);
    g.setFont (gui::bodyFont (10.5f));
    g.drawText (getBadgeText(), juce::Rectangle<int> (juce::roundToInt (bx), juce::roundToInt (by), 64, 20),
                juce::Justification::centred, true);

    g.setColour (theme.textSecondary);
    g.setFont (gui::bodyFont (9.5f));
    g.drawText ("threshold", juce::Rectangle<int> ((int) bx - 66, (int) by, 60, 20), juce::Justification::centredRight, true);

    // What learning found, in a badge of its own at the plot's upper left.
    if (shownNotice.isNotEmpty())
    {
        g.setFont (gui::bodyFont (10.5f));
        const auto textWidth = juce::GlyphArrangement::getStringWidth (g.getCurrentFont(), shownNotice);
        const juce::Rectangle<float> notice (plot.getX() + 6.0f, plot.getY() + 6.0f, std::ceil (textWidth) + 20.0f, 20.0f);
        g.setColour (theme.surface);
        g.fillRoundedRectangle (notice, 10.0f);
        g.setColour (theme.accent);
        g.drawRoundedRectangle (notice.reduced (0.5f), 10.0f, 1.0f);
        g.setColour (theme.textPrimary);
        g.drawText (shownNotice, notice, juce::Justification::centred, true);
    }
}

} // namespace qo::plugins::quellor
