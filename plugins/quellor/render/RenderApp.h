#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace qo::plugins::quellor
{

// quellor-render as a whole: reads the command line, renders every input and
// reports. Summaries go to `out`; errors, one line each, and the progress bar
// go to `err`. Returns the exit code (OptionsParser::usage lists them).
struct RenderApp final
{
    static int run (const juce::StringArray& args, std::ostream& out, std::ostream& err, bool errIsTerminal);
};

} // namespace qo::plugins::quellor
