#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test process gets its own empty home, so nothing a test writes
// (logs, presets) can reach the user's real folders, nor another test process
// that ctest runs beside it.
static juce::File useTemporaryHome()
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("qo-test-home-" + juce::Uuid().toString());
    home.createDirectory();
#if JUCE_WINDOWS
    _putenv_s ("APPDATA", home.getFullPathName().toRawUTF8());
#else
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
#endif
    return home;
}

// Value trees, timers and change broadcasters need JUCE's message manager.
int main (int argc, char** argv)
{
    const auto home = useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}
