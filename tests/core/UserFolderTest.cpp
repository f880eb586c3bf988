/*
 * Checks that the plugin's user folder and the preset folder follow XDG_CONFIG_HOME when it is
 * absolute, unset or relative. Each row gets a new temporary home, changes the variable, then
 * compares both folders with one path expected below that home.
 */
#include "StandInProcessor.h"
#include "TemporaryUserFolder.h"

#include "core/UserFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Presets, the window size and the log share one folder logic, so a user
// with XDG_CONFIG_HOME set never gets a second "Zo Radid" folder.
TEST (UserFolder, FollowsTheConfigFolderTheLogUses)
{
    // Paths are kept relative because the home's name is new for each row.
    struct Row
    {
        const char* name;
        const char* xdgBelowHome; // nullptr: unset
        const char* expectedBelowHome;
    };

    const Row rows[] {
        { "XDG_CONFIG_HOME set", "elsewhere/config", "elsewhere/config/Zo Radid/Quellor" },
        { "XDG_CONFIG_HOME unset", nullptr, ".config/Zo Radid/Quellor" },
        { "XDG_CONFIG_HOME relative: ignored", "", ".config/Zo Radid/Quellor" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        qo::test::TemporaryUserFolder user;
        const auto& home = user.getHome();

        // Must follow the construction of `user`, which sets the variable itself; its destructor
        // puts the earlier value back.
        if (row.xdgBelowHome == nullptr)
            ::unsetenv ("XDG_CONFIG_HOME");
        else if (row.xdgBelowHome[0] == '\0')
            ::setenv ("XDG_CONFIG_HOME", "relative/config", 1);
        else
            ::setenv ("XDG_CONFIG_HOME", home.getChildFile (row.xdgBelowHome).getFullPathName().toRawUTF8(), 1);

        const auto expected = home.getChildFile (row.expectedBelowHome);
        EXPECT_EQ (qo::core::getPluginUserFolder ("Quellor"), expected);

        // Declared after `user`, so it is destroyed before the temporary home is deleted.
        qo::test::StandInProcessor processor;
        EXPECT_EQ (processor.getPresetManager().getPresetFolder(), expected.getChildFile ("Presets"));
    }
}
