/*
 * Turns a gate trace into a picture of level, gain and threshold over time, and saves pictures as
 * PNG. A layout is worked out once from the trace and the image size, and axes and curves both
 * convert through it, which keeps them on the same scale. The curves are reduced to one peak and
 * one gain span per pixel column. Drawing order is layering: panel, grid, level, threshold and
 * gain, each over the one before.
 */
#include "GatePlot.h"

#include "gui/qo_Typography.h"

namespace qo::plugins::quellor
{

const juce::Colour GatePlot::background (0xff17191d);
const juce::Colour GatePlot::inputColour (0xff55606d);
const juce::Colour GatePlot::gainColour (0xffa8d84a);
const juce::Colour GatePlot::thresholdColour (0xffe8a33c);

namespace
{
    const juce::Colour panel (0xff1f2227), grid (0xff30343b), text (0xffc9ccd1), faintText (0xff8a9099);

    // Returns the first step that spans at least minPixels, so the list must be ascending and not
    // empty. With 90 dB over 298 pixels and a minimum of 26, 6 dB gives 19.9 pixels and fails, 10
    // dB gives 33.1 and is taken. If none is wide enough, the last one is used regardless.
    double tickStep (double span, double pixels, double minPixels, std::initializer_list<double> steps)
    {
        for (const auto step : steps)
            if (step / span * pixels >= minPixels)
                return step;
        return *(steps.end() - 1);
    }

    juce::String secondsText (double t, double step)
    {
        return juce::String (t, step < 1.0 ? 1 : 0);
    }
} // namespace

// Pixel rows grow downwards, so maxDb maps to the top edge and minDb to the bottom. Values off the
// scale are held at its edges, which keeps the stored level of silence from stretching the curve
// out of the panel.
float GatePlot::Layout::yForDb (float db) const
{
    const auto clamped = juce::jlimit (minDb, maxDb, db);
    return static_cast<float> (area.getY()) + (maxDb - clamped) / (maxDb - minDb) * static_cast<float> (area.getHeight());
}

// Not clamped, unlike yForDb. The division relies on layoutFor never giving zero seconds.
float GatePlot::Layout::xForSeconds (double t) const
{
    return static_cast<float> (area.getX() + t / seconds * area.getWidth());
}

GatePlot::Layout GatePlot::layoutFor (const GateTrace& trace, int width, int height)
{
    Layout layout;
    // The margins hold the text that the other methods place by fixed offsets: dB labels on the
    // left, title and legend above, time labels and caption below. An 800 x 400 image leaves 720 x
    // 298 for the curves. Change a margin together with those offsets.
    layout.area = juce::Rectangle<int> (width, height).withTrimmedLeft (58).withTrimmedRight (22).withTrimmedTop (56).withTrimmedBottom (46);
    // Leaves room below both the closed gain and the threshold, then rounds down to a multiple of
    // 10. A range of -80 and a threshold of -50 give -86 and -62, so the scale ends at -90; it
    // never ends higher than -60.
    const auto lowest = juce::jmin (-60.0f, trace.rangeDb - 6.0f, trace.thresholdDb - 12.0f);
    layout.minDb = std::floor (lowest / 10.0f) * 10.0f;
    // An empty trace would otherwise make xForSeconds divide by zero.
    layout.seconds = juce::jmax (1.0e-3, trace.seconds());
    return layout;
}

juce::Image GatePlot::draw (const GateTrace& trace, int width, int height, const juce::String& title)
{
    const auto layout = layoutFor (trace, width, height);
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setColour (panel);
    g.fillRect (layout.area);

    drawAxes (g, layout);
    drawCurves (g, layout, trace);
    drawLegend (g, layout, trace, title);
    return image;
}

void GatePlot::drawAxes (juce::Graphics& g, const Layout& layout)
{
    const auto area = layout.area;
    g.setFont (gui::bodyFont (12.0f));

    const auto dbSpan = static_cast<double> (layout.maxDb - layout.minDb);
    // Labels are 16 pixels high, so lines at least 26 apart keep them from touching.
    const auto dbStep = static_cast<float> (tickStep (dbSpan, area.getHeight(), 26.0, { 6.0, 10.0, 20.0, 40.0 }));
    // Counts down from the top, so maxDb always has a line, while minDb has one only if the step
    // divides the span. The small tolerance keeps rounding from losing that last line.
    for (auto db = layout.maxDb; db >= layout.minDb - 0.01f; db -= dbStep)
    {
        const auto y = layout.yForDb (db);
        g.setColour (grid);
        g.drawHorizontalLine (juce::roundToInt (y), static_cast<float> (area.getX()), static_cast<float> (area.getRight()));
        g.setColour (faintText);
        g.drawText (juce::String (juce::roundToInt (db)), area.getX() - 46, juce::roundToInt (y) - 8, 40, 16, juce::Justification::centredRight);
    }

    // The 70 pixels leave a gap between labels that are 60 wide. For 8 s across 720 pixels, 0.5 s
    // gives 45 and is too narrow, 1 s gives 90 and is used.
    const auto step = tickStep (layout.seconds, area.getWidth(), 70.0,
                                { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1800.0, 3600.0 });
    // The tolerance is for the error that repeated addition builds up, which could drop the tick
    // at the very end.
    for (auto t = 0.0; t <= layout.seconds + 1.0e-9; t += step)
    {
        const auto x = layout.xForSeconds (t);
        g.setColour (grid);
        g.drawVerticalLine (juce::roundToInt (x), static_cast<float> (area.getY()), static_cast<float> (area.getBottom()));
        g.setColour (faintText);
        g.drawText (secondsText (t, step), juce::roundToInt (x) - 30, area.getBottom() + 4, 60, 16, juce::Justification::centred);
    }

    g.setColour (text);
    g.drawText ("time (s)", area.getX(), area.getBottom() + 22, area.getWidth(), 18, juce::Justification::centred);
    g.drawText ("dB", area.getX() - 46, area.getY() - 22, 40, 16, juce::Justification::centredRight);
    g.setColour (grid.brighter (0.3f));
    g.drawRect (area);
}

void GatePlot::drawCurves (juce::Graphics& g, const Layout& layout, const GateTrace& trace)
{
    // The code below takes the front element and clamps to `blocks - 1`, so it needs at least one
    // block. It also counts on inputPeakDb being as long as gainDb.
    if (trace.gainDb.empty())
        return;

    const auto area = layout.area;
    const auto samplesPerPixel = static_cast<double> (trace.length) / area.getWidth();
    const auto blocks = static_cast<juce::int64> (trace.gainDb.size());
    // Gives the blocks touched by a stretch of samples, end exclusive. With blocks of 256, samples
    // 533.3 to 1066.7 floor to 2 and ceil to 5, so blocks 2, 3 and 4. The clamps guarantee at
    // least one block, even where a column is narrower than a block or the latency shift runs past
    // the end, so the searches below never get an empty range.
    const auto blockRange = [&] (double firstSample, double endSample)
    {
        const auto first = juce::jlimit<juce::int64> (0, blocks - 1, static_cast<juce::int64> (std::floor (firstSample / trace.blockSize)));
        const auto end = juce::jlimit<juce::int64> (first + 1, blocks, static_cast<juce::int64> (std::ceil (endSample / trace.blockSize)));
        return std::make_pair (static_cast<std::size_t> (first), static_cast<std::size_t> (end));
    };

    // Each column shows every block that falls into it, so that no short
    // opening disappears between two pixels.
    juce::Path level;
    // The outline starts and ends on the bottom edge, so closing it gives an area that can be
    // filled.
    level.startNewSubPath (static_cast<float> (area.getX()), static_cast<float> (area.getBottom()));
    float previousGain = trace.gainDb.front();
    std::vector<std::pair<float, float>> gainSpans;
    for (int column = 0; column < area.getWidth(); ++column)
    {
        const auto from = column * samplesPerPixel, to = (column + 1) * samplesPerPixel;

        const auto [inFirst, inEnd] = blockRange (from, to);
        const auto peak = *std::max_element (trace.inputPeakDb.begin() + static_cast<std::ptrdiff_t> (inFirst),
                                             trace.inputPeakDb.begin() + static_cast<std::ptrdiff_t> (inEnd));
        level.lineTo (static_cast<float> (area.getX() + column) + 0.5f, layout.yForDb (peak));

        // A block's gain lands on the audio `latency` samples after its input.
        const auto [gainFirst, gainEnd] = blockRange (from + trace.latency, to + trace.latency);
        // The lowest and highest gain of the column are both kept, as the gate may open and close
        // within one pixel.
        const auto [low, high] = std::minmax_element (trace.gainDb.begin() + static_cast<std::ptrdiff_t> (gainFirst),
                                                      trace.gainDb.begin() + static_cast<std::ptrdiff_t> (gainEnd));
        // The span is stretched to where the previous column ended, which joins the columns into
        // one line. If the gain was -80 and this column holds only 0, it covers -80 to 0 and the
        // jump shows as a vertical stroke.
        gainSpans.emplace_back (juce::jmin (*low, previousGain), juce::jmax (*high, previousGain));
        previousGain = trace.gainDb[gainEnd - 1];
    }
    level.lineTo (static_cast<float> (area.getRight()), static_cast<float> (area.getBottom()));
    level.closeSubPath();

    g.saveState();
    // The line's thickness would otherwise spill over the panel's edges. The clip is lifted again
    // by restoreState, as the legend lies outside the area.
    g.reduceClipRegion (area);
    g.setColour (inputColour);
    g.fillPath (level);

    const auto thresholdY = layout.yForDb (trace.thresholdDb);
    const float dashes[] = { 8.0f, 5.0f };
    g.setColour (thresholdColour);
    g.drawDashedLine ({ static_cast<float> (area.getX()), thresholdY, static_cast<float> (area.getRight()), thresholdY }, dashes, 2, 1.5f);

    g.setColour (gainColour);
    for (std::size_t column = 0; column < gainSpans.size(); ++column)
    {
        // The higher gain gives the upper edge, since y grows downwards. One extra pixel each way
        // keeps a constant gain visible as a line two pixels thick instead of a rectangle of no
        // height.
        const auto top = layout.yForDb (gainSpans[column].second) - 1.0f;
        const auto bottom = layout.yForDb (gainSpans[column].first) + 1.0f;
        g.fillRect (static_cast<float> (area.getX()) + static_cast<float> (column), top, 1.0f, bottom - top);
    }
    g.restoreState();
}

void GatePlot::drawLegend (juce::Graphics& g, const Layout& layout, const GateTrace& trace, const juce::String& title)
{
    const auto area = layout.area;
    g.setColour (text);
    g.setFont (gui::displayFont (16.0f));
    g.drawText (title, area.getX(), 8, area.getWidth(), 20, juce::Justification::centredLeft);

    struct Entry
    {
        juce::Colour colour;
        juce::String label;
    };
    const Entry entries[] = {
        { inputColour.brighter (0.4f), trace.keyed ? "key peak level (dBFS)" : "input peak level (dBFS)" },
        { gainColour, "gate gain (dB)" },
        { thresholdColour, "threshold " + juce::String (trace.thresholdDb, 1) + " dB" },
    };

    g.setFont (gui::bodyFont (12.0f));
    auto x = area.getX();
    for (const auto& entry : entries)
    {
        g.setColour (entry.colour);
        g.fillRect (x, 37, 18, 4);
        g.setColour (text);
        // Measured with the font set above, so the font must be chosen before the loop. The 4
        // pixels are slack against rounding, which could cut the text short.
        const auto width = juce::roundToInt (juce::GlyphArrangement::getStringWidth (g.getCurrentFont(), entry.label)) + 4;
        g.drawText (entry.label, x + 24, 30, width, 18, juce::Justification::centredLeft);
        // 24 covers the 18-pixel swatch and its gap, and 22 separates one entry from the next.
        x += 24 + width + 22;
    }
}

bool GatePlot::writePng (const juce::Image& image, const juce::File& file)
{
    // Every early return leaves the target alone, and the destructor removes the temporary file.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    juce::int64 written = 0;
    {
        // The inner scope closes the file before its size is checked and it is moved over the
        // target.
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return false;
        // Flushing first brings an error from the buffered bytes into the status that is tested
        // next. Nothing is written after that, so the size on disk must equal the position
        // exactly.
        stream.flush();
        if (stream.getStatus().failed())
            return false;
        written = stream.getPosition();
    }

    // On a full disk the last write can stop short without an error.
    return temporary.getFile().getSize() == written && temporary.overwriteTargetFileWithTemporary();
}

} // namespace qo::plugins::quellor
