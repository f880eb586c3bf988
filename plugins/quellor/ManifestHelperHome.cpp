// Compiled into JUCE's VST3 and LV2 manifest helpers, which load the freshly
// built plug-in: the plug-in would open its diagnostic log in the builder's
// real config folder. This points the helper's home at a folder in the build
// tree before its main runs, and so before it loads the plug-in.
#include <cstdlib>
#include <sys/stat.h>

namespace
{
struct ThrowAwayHome
{
    ThrowAwayHome()
    {
        // The log creates the config folder, but not the home above it.
        mkdir (QO_HELPER_HOME, 0700);
        setenv ("HOME", QO_HELPER_HOME, 1);
        setenv ("XDG_CONFIG_HOME", QO_HELPER_HOME "/.config", 1);
    }
};

const ThrowAwayHome throwAwayHome;
} // namespace
