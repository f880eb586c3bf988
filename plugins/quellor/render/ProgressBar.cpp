/*
 * Redraws one text line by returning the cursor to its start, and only when the whole percentage
 * has changed, so frequent updates cost little output.
 */
#include "ProgressBar.h"

namespace qo::plugins::quellor
{

ProgressBar::ProgressBar (std::ostream& s, bool onTerminal, const juce::String& text)
    : stream (s), enabled (onTerminal), label (text)
{
}

ProgressBar::~ProgressBar()
{
    // Clears the line, so that the summary takes its place.
    if (enabled && shownPercent >= 0)
        stream << "\r\x1b[K" << std::flush;
}

void ProgressBar::update (double fraction)
{
    const auto percent = juce::jlimit (0, 100, static_cast<int> (fraction * 100.0));
    if (! enabled || percent == shownPercent)
        return;

    shownPercent = percent;
    constexpr int width = 30;
    // Integer division rounds down: 50 percent fills 15 of 30 cells, 7 percent fills 2.
    const auto filled = percent * width / 100;
    stream << "\r[" << juce::String::repeatedString ("#", filled) << juce::String::repeatedString (" ", width - filled) << "] "
           << juce::String (percent).paddedLeft (' ', 3) << " % " << label << std::flush;
}

} // namespace qo::plugins::quellor
