/*
 * Tests the life of a child process: start, wait with a time-out, exit code, kill, and the
 * clean-up done by the destructor. Small shell scripts act as the children and report through exit
 * codes or files what they were given. The tests at the end measure the CPU time of this process,
 * to show that waiting blocks instead of polling, and drive both kinds of ChildExitWaiter directly
 * on a child spawned without Process.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "platform/process/Process.h"
#include "platform/process/internal/ChildExitWaiter.h"
#include "tests/support/TestSupport.h"

// Handed to posix_spawn below, so that the child gets this process's environment.
extern char** environ;

using qx::platform::Process;
using qx::platform::internal::ChildExitWaiter;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// True once no process of that id is left, zombies of other parents included.
bool Gone(pid_t pid)
{
    // 200 rounds of 10 ms allow about two seconds for the process to go.
    for (int i = 0; i < 200; ++i) {
        // Signal 0 sends nothing and only asks whether the id exists.
        if (kill(pid, 0) != 0)
            return true;
        // A grandchild whose parent was killed passes to another process, which may reap it late
        // or not at all; a zombie therefore counts as gone. The state letter stands two characters
        // after the last closing bracket, as the name before it may contain brackets too.
        std::string stat = qx::test::ReadAll("/proc/" + std::to_string(pid) + "/stat");
        size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Counts the CPU time of all threads in this process, so a helper thread that polls is caught as
// well. Time used by children is not included.
std::chrono::nanoseconds ProcessCpuTime()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// CPU time this process spends in f against the wall time f takes.
template <typename F>
double CpuShareOf(F f)
{
    // The share is CPU time over wall time: 100 ms of CPU during a two-second call gives 0.05.
    // Calls that use several threads at once can exceed 1.
    const auto wall0 = std::chrono::steady_clock::now();
    const auto cpu0 = ProcessCpuTime();
    f();
    const auto cpu = ProcessCpuTime() - cpu0;
    const auto wall = std::chrono::steady_clock::now() - wall0;
    return static_cast<double>(cpu.count()) / static_cast<double>(wall.count());
}

TEST(Process, ExitCodes)
{
    struct Row {
        std::vector<std::string> argv;
        int code;
    };
    // A program ended by a signal reports 128 plus the signal's number, as shells do: SIGTERM is
    // 15, so the last row expects 143.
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
        // No row expects this value, so a Wait that leaves the code unset is noticed.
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
    // The shell takes the log path as $0 and the rest as "$@", and writes a zero byte after each
    // argument. That byte cannot occur inside an argument, so blanks, quotes and even the empty
    // argument stay distinguishable; the empty one shows as a zero byte on its own.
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

TEST(Process, OutputToFilesAndProcessGroup)
{
    qx::test::TempDir dir;
    qx::platform::StartOptions options;
    options.stdoutFile = dir.file("out");
    options.stderrFile = dir.file("err");
    // Longer than the new output, so a file opened without truncating would keep a tail of the old
    // text.
    qx::test::WriteAll(options.stdoutFile, "old text that must go");
    for (bool own : {true, false}) {
        SCOPED_TRACE(own);
        options.ownProcessGroup = own;
        // Field 5 of the stat line is the process group. Cutting at blanks works here because the
        // shell's name contains none.
        auto p = Process::Start({"/bin/sh", "-c", "cut -d' ' -f5 /proc/$$/stat; echo e >&2"}, options, nullptr);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->Wait(10s), Process::WaitResult::Exited);
        const int group = std::stoi(qx::test::ReadAll(options.stdoutFile));
        // With its own group the child must differ from this process's group; without, it must
        // share it.
        EXPECT_EQ(group == getpgrp(), !own);
        EXPECT_EQ(qx::test::ReadAll(options.stderrFile), "e\n");
    }
    // A file to run apart from the name the program gets as argv[0].
    options.program = "/bin/sh";
    auto named = Process::Start({"given-name", "-c", "echo $0"}, options, nullptr);
    ASSERT_TRUE(named);
    ASSERT_EQ(named->Wait(10s), Process::WaitResult::Exited);
    EXPECT_EQ(qx::test::ReadAll(options.stdoutFile), "given-name\n");
    // Cleared so that the starts below run the file named in argv[0] again.
    options.program.clear();

    options.stdoutFile = dir.file("missing/out");
    std::string error;
    // An output file that cannot be opened makes the whole start fail, and the message names the
    // path.
    EXPECT_FALSE(Process::Start({"/bin/true"}, options, &error));
    EXPECT_NE(error.find("missing/out"), std::string::npos);
    EXPECT_EQ(qx::platform::RunAndWait({"/bin/true"}, options, 10s).started, false);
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
    // The shell starts a sleep in the background, writes its id to the file and stays alive in
    // wait, which makes a group of two processes.
    auto p = Process::Start({"/bin/sh", "-c", "sleep 30 & echo $! > \"$0\"; wait", pidFile});
    ASSERT_TRUE(p);
    // Waits up to five seconds for the id; without this a slow start could lead to the kill before
    // the file is written.
    for (int i = 0; i < 500 && qx::test::ReadAll(pidFile).empty(); ++i)
        std::this_thread::sleep_for(10ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(p->Wait(200ms), Process::WaitResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    // A time-out only reports; the program runs on until Kill is called.
    EXPECT_TRUE(p->IsRunning());
    const pid_t shell = p->GetPid();
    p->Kill();
    EXPECT_FALSE(p->IsRunning());
    EXPECT_TRUE(Gone(shell));
    const std::string child = qx::test::ReadAll(pidFile);
    ASSERT_FALSE(child.empty());
    // Killing the shell alone would leave the sleep running for its 30 seconds, so this shows that
    // the signal reached the whole group.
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
    // A name with a slash is a path and is not looked up, although bin/sh would exist below the
    // root directory.
    EXPECT_EQ(qx::platform::FindInPath("bin/sh"), "");
    EXPECT_EQ(qx::platform::FindInPath(""), "");
}

TEST(Process, LongTimeOutsAndNoTimeOut)
{
    // Time-outs far beyond the clock's range mean "wait until it ends".
    const std::chrono::milliseconds longOnes[] = {std::chrono::milliseconds::max(),
                                                  std::chrono::hours(24 * 365 * 1000)};
    // A steady clock counting 64-bit nanoseconds spans about 292 years, so adding either value to
    // the current time would overflow and could give a deadline in the past. The 0.2 s sleep keeps
    // the program running when Wait begins, so a wrong deadline shows as a time-out.
    for (auto timeout : longOnes) {
        SCOPED_TRACE(timeout.count());
        auto p = Process::Start({"/bin/sh", "-c", "sleep 0.2; exit 5"});
        ASSERT_TRUE(p);
        int code = 0;
        EXPECT_EQ(p->Wait(timeout, &code), Process::WaitResult::Exited);
        EXPECT_EQ(code, 5);
        auto r = qx::platform::RunAndWait({"/bin/sh", "-c", "exit 4"}, timeout);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 4);
    }
    // A zero or negative time-out looks once and does not wait.
    auto p = Process::Start({"/bin/sleep", "30"});
    ASSERT_TRUE(p);
    // The smallest value is included because it, too, could overflow when added to the current
    // time.
    for (auto timeout : {0ms, -1ms, std::chrono::milliseconds::min()}) {
        SCOPED_TRACE(timeout.count());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(p->Wait(timeout), Process::WaitResult::TimedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
    // An ended program is noticed at once, not at the end of a long time-out.
    p->Kill();
    int code = 0;
    // Kill has already ended the program, yet a later Wait still gives its status: 128 + 9 = 137.
    EXPECT_EQ(p->Wait(std::chrono::milliseconds::max(), &code), Process::WaitResult::Exited);
    EXPECT_EQ(code, 128 + SIGKILL);
}

// The waiting process sleeps while the program runs: a loop that polls shows up as
// CPU time. The bound is loose; a blocking wait measures about nothing.
TEST(Process, WaitingCostsNoProcessorTime)
{
    qx::platform::RunResult r;
    // Two seconds of sleep make the 5 % bound worth 100 ms of CPU time, far more than start and
    // clean-up need.
    const double share = CpuShareOf([&] { r = qx::platform::RunAndWait({"/bin/sleep", "2"}, 60s); });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_LT(share, 0.05);
    RecordProperty("cpu_share_per_mille", static_cast<int>(share * 1000));
}

// Both ways of waiting: they sleep, honour the deadline, wake when the child ends,
// and leave it to be reaped.
TEST(ChildExitWaiter, BlocksUntilTheEndOrTheDeadline)
{
    struct Row {
        const char* name;
        std::unique_ptr<ChildExitWaiter> (*create)(pid_t);
    };
    const Row rows[] = {{"pidfd", &ChildExitWaiter::CreatePidFd},
                        {"thread", &ChildExitWaiter::CreateThread}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // posix_spawn takes pointers to non-const characters, so the arguments are arrays and not
        // string literals.
        char prog[] = "/bin/sleep";
        char secs[] = "30";
        char* argv[] = {prog, secs, nullptr};
        pid_t pid = -1;
        // Spawned directly, so that no Process object reaps the child before the waitpid below.
        ASSERT_EQ(posix_spawn(&pid, prog, nullptr, nullptr, argv, environ), 0);
        auto w = row.create(pid);
        ASSERT_TRUE(w);

        const auto start = std::chrono::steady_clock::now();
        bool ended = true;
        // The deadline is a point in time, not a duration, so time spent before the call counts
        // towards it.
        const double share = CpuShareOf([&] { ended = w->WaitUntil(start + 1s); });
        EXPECT_FALSE(ended);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
        EXPECT_LT(share, 0.05);

        // Killed without reaping: the waiter sees the end, and the child is still there
        // for waitpid.
        kill(pid, SIGKILL);
        // The largest time point stands for no deadline, and the waiter must cope with it without
        // overflow.
        EXPECT_TRUE(w->WaitUntil(std::chrono::steady_clock::time_point::max()));
        int status = 0;
        // With WNOHANG the call returns the id only if the child has ended and is not yet reaped;
        // had the waiter collected it, the result would be -1. The call also reaps the child, so
        // no zombie is left for the next row.
        EXPECT_EQ(waitpid(pid, &status, WNOHANG), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
}

}  // namespace
