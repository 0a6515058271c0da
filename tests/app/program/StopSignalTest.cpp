// A stop signal ends the main program within its budget whatever the program does then: an
// exit sequence that ends in time is left alone, work that holds the end past the budget is
// cut short there and says where it was.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/program/StopSignal.h"
#include "platform/sys/IniProfile.h"
#include "tests/support/TestSupport.h"
#include "uikit/WaitCursor.h"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

TEST(StopSignalDeathTest, WhatHoldsTheEndPastTheBudgetIsCutShort)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        bool longWork;              // the signal comes in long work that cannot stop at a step
        std::chrono::seconds held;  // how long the rest of the work and the exit sequence take
        int code;
        const char* said;           // on the standard error output; null: nothing of the watch
    } rows[] = {
        {false, 0s, 0, nullptr},
        {false, 30s, 128 + SIGTERM, "Quorvantix: stopped in the middle of its exit sequence"},
        {true, 30s, 128 + SIGTERM, "Quorvantix: stopped in the middle of long work"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "long work " << row.longWork << ", held " << row.held.count() << " s");
        const auto run = [&row] {
            if (!qx::program::InstallStopSignal(200ms))
                std::_Exit(2);
            std::optional<qx::ui::LongWork> work;
            if (row.longWork)
                work.emplace("Vorlage wird gespeichert ...");
            std::raise(SIGTERM);
            std::this_thread::sleep_for(row.held);
            std::fflush(stderr);
            std::_Exit(0);
        };
        if (row.said)
            EXPECT_EXIT(run(), testing::ExitedWithCode(row.code), HasSubstr(row.said));
        else
            EXPECT_EXIT(run(), testing::ExitedWithCode(row.code), Not(HasSubstr("Quorvantix: stopped")));
    }
}

// A stop signal while the settings are written, the write held past the budget (a slow disk):
// the program ends there, the settings file keeps its old text whole and no temporary file of
// the write is left beside it.
TEST(StopSignalDeathTest, AWriteOfTheSettingsCutShortLeavesTheOldFileAndNoTemporary)
{
    // Forked, not started again: the child writes into the folder the parent looks at.
    GTEST_FLAG_SET(death_test_style, "fast");
    class SlowDisk : public qx::platform::IniProfile {
    public:
        using IniProfile::IniProfile;

    protected:
        bool WriteAll(int fd, std::string_view bytes) override
        {
            IniProfile::WriteAll(fd, bytes.substr(0, bytes.size() / 2));
            std::raise(SIGTERM);
            std::this_thread::sleep_for(30s);
            return IniProfile::WriteAll(fd, bytes.substr(bytes.size() / 2));
        }
    };
    qx::test::TempDir dir;
    const std::string path = dir.file("Quorvantix.ini");
    ASSERT_TRUE(qx::platform::IniProfile(path).WriteProfileString("Layout", "Unit", "0"));
    const std::string before = qx::test::ReadAll(path);
    EXPECT_EXIT(
        {
            if (!qx::program::InstallStopSignal(200ms))
                std::_Exit(2);
            SlowDisk(path).WriteProfileString("Layout", "Unit", "1 with a longer text");
            std::_Exit(0);
        },
        testing::ExitedWithCode(128 + SIGTERM), HasSubstr("Quorvantix: stopped in the middle of"));
    EXPECT_EQ(qx::test::ReadAll(path), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Quorvantix.ini"});
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

}  // namespace
