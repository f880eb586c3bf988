#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

// Editors read and write files under the user's folder (window size, log),
// so the benchmarks get an empty home of their own.
static juce::File useTemporaryHome()
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("qo-bench-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    return home;
}

int main (int argc, char** argv)
{
    const auto home = useTemporaryHome();

    {
        // Parameter trees, components and timers want a message manager.
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return 0;
}
