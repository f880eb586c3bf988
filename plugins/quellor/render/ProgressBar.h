#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace qo::plugins::quellor
{

// One line that fills up while a file renders, redrawn in place; draws
// nothing when the stream is not a terminal (a log or a pipe).
class ProgressBar final
{
public:
    ProgressBar (std::ostream& stream, bool onTerminal, const juce::String& label);
    ~ProgressBar();

    void update (double fraction);

private:
    std::ostream& stream;
    const bool enabled;
    const juce::String label;
    int shownPercent = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressBar)
};

} // namespace qo::plugins::quellor
