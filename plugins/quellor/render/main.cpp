#include "RenderApp.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

int main (int argc, char** argv)
{
    // The processor's parameter state wants JUCE's message manager.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return qo::plugins::quellor::RenderApp::run (args, std::cout, std::cerr, isatty (STDERR_FILENO) != 0);
}
