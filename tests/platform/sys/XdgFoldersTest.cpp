/*
 * Checks how a base folder is found from the environment: an absolute path in the XDG variable
 * wins, otherwise the given subfolder is put below the home folder. The home folder comes from
 * HOME, or from the user's passwd entry when HOME is unset or empty.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/sys/XdgFolders.h"
#include "tests/support/TestSupport.h"

using qx::platform::HomeFolder;
using qx::platform::XdgFolder;

TEST(XdgFolders, VariableWhenAbsoluteElseBelowHome)
{
    const passwd* pw = getpwuid(getuid());
    // Worked out from the account running the test, because the last two rows depend on it.
    const std::string entryHome = pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/tmp";
    const struct {
        std::optional<std::string> home;
        std::optional<std::string> state;
        std::string expected;
    } rows[] = {
        {"/home/u", "/var/state", "/var/state"},
        {"/home/u", std::nullopt, "/home/u/.local/state"},
        {"/home/u", "", "/home/u/.local/state"},
        {"/home/u", "relative/state", "/home/u/.local/state"},
        {std::nullopt, std::nullopt, entryHome + "/.local/state"},
        {"", std::nullopt, entryHome + "/.local/state"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.home.value_or("(unset)") + " " + row.state.value_or("(unset)"));
        qx::test::ScopedEnv env;
        env.Set("HOME", row.home);
        env.Set("XDG_STATE_HOME", row.state);
        EXPECT_EQ(XdgFolder("XDG_STATE_HOME", ".local/state"), row.expected);
    }
}

TEST(XdgFolders, HomeFolderIsHomeWhenSet)
{
    qx::test::ScopedEnv env("HOME", "/somewhere/else");
    EXPECT_EQ(HomeFolder(), "/somewhere/else");
}
