#include "RenderApp.h"

#include <juce_events/juce_events.h>

#include <iostream>

#if defined(_WIN32)
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace
{
bool stderrIsTerminal()
{
#if defined(_WIN32)
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (STDERR_FILENO) != 0;
#endif
}

int run (const juce::StringArray& args)
{
    // The processor's parameter state wants JUCE's message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    return qo::plugins::quellor::RenderApp::run (args, std::cout, std::cerr, stderrIsTerminal());
}
} // namespace

#if defined(_WIN32)
// Wide arguments: the ANSI code page cannot spell every file name.
int wmain (int argc, wchar_t** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String (argv[i]));

    return run (args);
}
#else
int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
#endif
