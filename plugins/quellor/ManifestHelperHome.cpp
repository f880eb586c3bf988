// Compiled into JUCE's VST3 and LV2 manifest helpers, which load the freshly
// built plug-in: the plug-in would open its diagnostic log in the builder's
// real config folder. This points the helper's home at a folder in the build
// tree before its main runs, and so before it loads the plug-in.
#include <cstdlib>

namespace
{
struct ThrowAwayHome
{
    ThrowAwayHome()
    {
        setenv ("HOME", QO_HELPER_HOME, 1);
        setenv ("XDG_CONFIG_HOME", QO_HELPER_HOME "/.config", 1);
    }
};

const ThrowAwayHome throwAwayHome;
} // namespace
