// A stop signal ends the main program within its budget whatever the program does then: an
// exit sequence that ends in time is left alone, work that holds the end past the budget is
// cut short there and says where it was.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

#include "app/program/StopSignal.h"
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

}  // namespace
