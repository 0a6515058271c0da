// Grabs of windows are test output: they go to the build folder (or QX_GRAB_DIR), never into
// the folder a test runs in, which may be the checkout.
#include <gtest/gtest.h>

#include <QWidget>

#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

TEST(SaveGrab, WritesIntoTheGrabFolderNeverTheWorkingFolder)
{
    qx::test::TempDir work, named;
    struct WorkingFolder {
        fs::path before = fs::current_path();
        ~WorkingFolder() { fs::current_path(before); }
    } restore;
    fs::current_path(work.path());
    QWidget widget;
    widget.resize(40, 30);
    {
        qx::test::ScopedEnv unset("QX_GRAB_DIR", std::nullopt);
        const fs::path folder = qx::test::GrabFolder();
        EXPECT_EQ(folder.filename(), "grabs");
        EXPECT_TRUE(fs::exists(folder.parent_path() / "CMakeCache.txt")) << folder << " is no build folder's";
        const fs::path file = folder / "SaveGrab_Probe.png";
        fs::remove(file);
        qx::test::SaveGrab(widget, "SaveGrab_Probe");
        EXPECT_TRUE(fs::exists(file));
        fs::remove(file);
    }
    {
        qx::test::ScopedEnv set("QX_GRAB_DIR", named.path().string());
        EXPECT_EQ(qx::test::GrabFolder(), named.path());
        qx::test::SaveGrab(widget, "SaveGrab_Probe");
        EXPECT_TRUE(fs::exists(named.path() / "SaveGrab_Probe.png"));
    }
    EXPECT_TRUE(fs::is_empty(work.path())) << "something was written into the working folder";
}

}  // namespace
