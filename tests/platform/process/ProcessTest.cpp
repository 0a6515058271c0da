#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"

using qx::platform::Process;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// True once no process of that id is left, zombies of other parents included.
bool Gone(pid_t pid)
{
    for (int i = 0; i < 200; ++i) {
        if (kill(pid, 0) != 0)
            return true;
        std::string stat = qx::test::ReadAll("/proc/" + std::to_string(pid) + "/stat");
        size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(Process, ExitCodes)
{
    struct Row {
        std::vector<std::string> argv;
        int code;
    };
    const Row rows[] = {
        {{"/bin/true"}, 0},
        {{"/bin/false"}, 1},
        {{"true"}, 0},  // bare name from PATH
        {{"/bin/sh", "-c", "exit 42"}, 42},
        {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.argv.back());
        auto p = Process::Start(r.argv);
        ASSERT_TRUE(p);
        int code = -99;
        EXPECT_EQ(p->Wait(10s, &code), Process::WaitResult::Exited);
        EXPECT_EQ(code, r.code);
        EXPECT_FALSE(p->IsRunning());
    }
}

TEST(Process, StartFailures)
{
    const std::vector<std::vector<std::string>> rows = {
        {}, {""}, {"/no/such/program"}, {"no-such-program-qx"},
    };
    for (const auto& argv : rows) {
        SCOPED_TRACE(argv.empty() ? "<none>" : argv[0]);
        std::string error;
        EXPECT_FALSE(Process::Start(argv, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Process, EveryArgumentArrivesWhole)
{
    qx::test::TempDir dir;
    const std::string log = dir.file("args");
    const std::vector<std::string> args = {"a b", "\"q\"", "; rm -rf x", "$(id)", "", "*"};
    std::vector<std::string> argv = {"/bin/sh", "-c", "printf '%s\\0' \"$@\" > \"$0\"", log};
    argv.insert(argv.end(), args.begin(), args.end());
    auto p = Process::Start(argv);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Wait(10s), Process::WaitResult::Exited);
    std::string expected;
    for (const auto& a : args)
        expected += a + '\0';
    EXPECT_EQ(qx::test::ReadAll(log), expected);
}

TEST(Process, StandardInputIsEmpty)
{
    auto p = Process::Start({"/bin/sh", "-c", "read line"});
    ASSERT_TRUE(p);
    int code = 0;
    EXPECT_EQ(p->Wait(10s, &code), Process::WaitResult::Exited);
    EXPECT_EQ(code, 1);  // end of input at once, no waiting for a terminal
}

TEST(Process, TimeOutThenKillEndsTheWholeGroup)
{
    qx::test::TempDir dir;
    const std::string pidFile = dir.file("child");
    auto p = Process::Start({"/bin/sh", "-c", "sleep 30 & echo $! > \"$0\"; wait", pidFile});
    ASSERT_TRUE(p);
    for (int i = 0; i < 500 && qx::test::ReadAll(pidFile).empty(); ++i)
        std::this_thread::sleep_for(10ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(p->Wait(200ms), Process::WaitResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_TRUE(p->IsRunning());
    const pid_t shell = p->GetPid();
    p->Kill();
    EXPECT_FALSE(p->IsRunning());
    EXPECT_TRUE(Gone(shell));
    const std::string child = qx::test::ReadAll(pidFile);
    ASSERT_FALSE(child.empty());
    EXPECT_TRUE(Gone(std::stoi(child)));
}

TEST(Process, DestructorEndsARunningProgram)
{
    pid_t pid;
    {
        auto p = Process::Start({"/bin/sleep", "30"});
        ASSERT_TRUE(p);
        pid = p->GetPid();
    }
    EXPECT_TRUE(Gone(pid));
}

TEST(Process, RunAndWait)
{
    auto ok = qx::platform::RunAndWait({"/bin/sh", "-c", "exit 3"}, 10s);
    EXPECT_TRUE(ok.started);
    EXPECT_FALSE(ok.timedOut);
    EXPECT_EQ(ok.exitCode, 3);

    auto slow = qx::platform::RunAndWait({"/bin/sleep", "30"}, 100ms);
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.exitCode, -1);

    auto none = qx::platform::RunAndWait({"/no/such/program"}, 100ms);
    EXPECT_FALSE(none.started);
}

TEST(Process, ExecutablePathAndPathLookup)
{
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(qx::platform::GetExecutablePath(), exe.string());
    EXPECT_EQ(qx::platform::GetExecutableDirectory(), exe.parent_path().string());
    const std::string sh = qx::platform::FindInPath("sh");
    EXPECT_FALSE(sh.empty());
    EXPECT_EQ(fs::path(sh).filename(), "sh");
    EXPECT_EQ(qx::platform::FindInPath("no-such-program-qx"), "");
    EXPECT_EQ(qx::platform::FindInPath("bin/sh"), "");
    EXPECT_EQ(qx::platform::FindInPath(""), "");
}

}  // namespace
