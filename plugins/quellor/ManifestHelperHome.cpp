// Compiled into JUCE's VST3 and LV2 manifest helpers, which load the freshly
// built plug-in: the plug-in would open its diagnostic log in the builder's
// real config folder. This points the helper's home at a folder in the build
// tree before its main runs, and so before it loads the plug-in.
#include <cstdlib>

#if defined(_WIN32)
 #include <direct.h>
#else
 #include <sys/stat.h>
#endif

namespace
{
struct ThrowAwayHome
{
    ThrowAwayHome()
    {
        // The log creates its own folders, but not the home above them.
#if defined(_WIN32)
        _mkdir (QO_HELPER_HOME);
        _putenv_s ("APPDATA", QO_HELPER_HOME);
#else
        mkdir (QO_HELPER_HOME, 0700);
        setenv ("HOME", QO_HELPER_HOME, 1);
        setenv ("XDG_CONFIG_HOME", QO_HELPER_HOME "/.config", 1);
#endif
    }
};

const ThrowAwayHome throwAwayHome;
} // namespace
