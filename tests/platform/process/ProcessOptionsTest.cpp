/*
 * Tests starting programs with options: a time-out that leaves the program running or kills it, a
 * working directory, a detached start, and the search for a running program by name. Real system
 * programs are started, and the outcome is read from outside the library, through /proc and
 * through files that the child writes. Two helpers tell a live process from a zombie and from one
 * already reaped, because a child that nobody waits for keeps its /proc entry after it has ended.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"

using qx::platform::IsProgramRunning;
using qx::platform::RunAndWait;
using qx::platform::RunOptions;
using qx::platform::StartDetached;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// True once /proc has no entry for the process: ended and reaped, not a zombie.
bool Reaped(pid_t pid, std::chrono::milliseconds within = 5000ms)
{
    // The steady clock keeps the limit right even when the system time is changed during the wait.
    auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!fs::exists("/proc/" + std::to_string(pid)))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

bool AliveNotZombie(pid_t pid)
{
    // The line reads "pid (name) state ...", and the name may itself hold blanks or brackets, so
    // the search is for the last bracket. In "12 (sh) S" it is at index 6 and the state at 8. Text
    // too short for a state counts as not alive.
    std::string stat = qx::test::ReadAll("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// A copy of sleep under a name no other process on the machine has.
std::string UniqueSleep(const qx::test::TempDir& dir, std::string& name)
{
    name = "qxsleep" + std::to_string(getpid());
    std::string path = dir.file(name);
    fs::copy_file(qx::platform::FindInPath("sleep"), path);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TEST(RunAndWait, ExitCodeArrives)
{
    auto result = RunAndWait({"sh", "-c", "exit 3"}, 10000ms);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3);
}

TEST(RunAndWait, TimeOutLeavesTheProgramRunningAndItIsReapedLater)
{
    RunOptions options;
    options.leaveRunningOnTimeout = true;
    auto start = std::chrono::steady_clock::now();
    auto result = RunAndWait({"sleep", "30"}, 1000ms, options);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_GE(took, 1000ms);
    EXPECT_LT(took, 1500ms);
    ASSERT_GT(result.pid, 0);
    EXPECT_TRUE(AliveNotZombie(result.pid));
    // The test itself never waits for this child, so its entry can vanish only if the library
    // still reaps it after RunAndWait has returned.
    kill(result.pid, SIGTERM);
    EXPECT_TRUE(Reaped(result.pid)) << "left as a zombie";
}

TEST(RunAndWait, TimeOutWithoutLeavingKills)
{
    auto result = RunAndWait({"sleep", "30"}, 200ms);
    EXPECT_TRUE(result.timedOut);
    // The short limit shows that the kill and the reaping are over, or nearly so, when RunAndWait
    // returns.
    EXPECT_TRUE(Reaped(result.pid, 100ms));
}

TEST(RunAndWait, WorkingDirectoryArrives)
{
    qx::test::TempDir dir;
    RunOptions options;
    options.workingDirectory = dir.path().string();
    // The file name is relative, so finding the file in the temporary directory already shows
    // where the shell ran.
    auto result = RunAndWait({"sh", "-c", "pwd > here.txt"}, 10000ms, options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(qx::test::ReadAll(dir.file("here.txt")), fs::canonical(dir.path()).string() + "\n");

    options.workingDirectory = dir.file("missing");
    result = RunAndWait({"sh", "-c", "exit 0"}, 10000ms, options);
    // A missing directory counts as a failed start with its errno, not as an exit code of the
    // program.
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.errorNumber, ENOENT);
}

TEST(StartDetached, RunsInItsOwnSessionAndReportsErrnoOnFailure)
{
    qx::test::TempDir dir;
    pid_t pid = 0;
    // With sh -c the argument after the script becomes $0, so "ignored" only fills that place. $$
    // is the shell's own id, for which ps prints the session.
    ASSERT_EQ(StartDetached({"sh", "-c", "echo $PWD > cwd.txt; ps -o sid= -p $$ > sid.txt", "ignored"},
                            dir.path().string(), &pid),
              0);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Reaped(pid)) << "left as a zombie";
    EXPECT_EQ(qx::test::ReadAll(dir.file("cwd.txt")), dir.path().string() + "\n");
    std::string sid = qx::test::ReadAll(dir.file("sid.txt"));
    // The file stays empty where ps is not installed; the session check is then left out.
    if (!sid.empty()) {
        EXPECT_EQ(std::stoi(sid), pid);  // session leader
    }
    EXPECT_EQ(StartDetached({dir.file("no-such-program")}), ENOENT);
    EXPECT_EQ(StartDetached({"no-such-program-anywhere"}), ENOENT);
    qx::test::WriteAll(dir.file("not-executable"), "#!/bin/sh\n");
    EXPECT_EQ(StartDetached({dir.file("not-executable")}), EACCES);
    EXPECT_EQ(StartDetached({}), EINVAL);
}

TEST(IsProgramRunning, ByExecutableNameInAnyCase)
{
    qx::test::TempDir dir;
    std::string name;
    std::string path = UniqueSleep(dir, name);
    std::string upper = name;
    for (char& c : upper)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    // Checked before the start, so that the later matches can come only from the copy started
    // here.
    EXPECT_FALSE(IsProgramRunning(name));
    auto sleeper = qx::platform::Process::Start({path, "30"});
    ASSERT_TRUE(sleeper);
    auto plain = qx::platform::Process::Start({"sleep", "30"});
    ASSERT_TRUE(plain);
    EXPECT_TRUE(IsProgramRunning("SLEEP"));
    EXPECT_TRUE(IsProgramRunning(upper));
    // An ending of ".EXE" is dropped before comparing, in any case like the name; the next check
    // shows that a mere part of the name does not match.
    EXPECT_TRUE(IsProgramRunning(upper + ".EXE"));
    EXPECT_FALSE(IsProgramRunning(name.substr(1)));
    EXPECT_FALSE(IsProgramRunning(""));
    sleeper->Kill();
    plain->Kill();
    EXPECT_FALSE(IsProgramRunning(upper));
}

}  // namespace
