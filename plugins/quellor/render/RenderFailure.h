#pragma once

#include <juce_core/juce_core.h>

namespace qo::plugins::quellor
{

// Why quellor-render stopped: the exit code and the one line it prints.
struct RenderFailure
{
    enum ExitCode
    {
        usage = 2,       // bad option, value out of range, unknown or damaged preset
        badInput = 3,    // missing, unreadable or non-audio input or key, or a key at another rate
        badOutput = 4,   // output exists, or cannot be written
    };

    int exitCode = usage;
    juce::String message;
};

} // namespace qo::plugins::quellor
