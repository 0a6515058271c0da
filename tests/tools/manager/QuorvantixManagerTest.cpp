/*
 * Runs the manager as a child process and checks its output, exit status and effect on running
 * instances; two tests call QuorvantixManager directly instead. Install lays out a folder with the
 * manager and, on request, the fake under the name Quorvantix. The fake then writes down how it
 * was started, and Report reads that back. Programs started by the manager are not held by a
 * Process object here, so the tests follow and end them through the registry.
 */
#include "tests/tools/manager/ManagerTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/manager/QuorvantixManager.h"

extern char** environ;

namespace fs = std::filesystem;
using qx::test::RunManager;

namespace {

// Compared whole, tabs and blank lines included, so a change to the manager's help text has to be
// made here too.
const std::string kUsage =
    "USAGE:\n\t QuorvantixManager [start] [stop] [help]\n\nOPTIONS:\n\t (without parameters) - if at least one instance "
    "of Quorvantix already started, do nothing or start Quorvantix otherwise\n\n\t stop  - terminate all Quorvantix "
    "instances.\n\n\t start - start new instance of Quorvantix located in the same directory.\n\n\t help  - this "
    "help.\n";

// Ends whatever instances a test left (they may not be our children).
void KillAllInstances()
{
    // kill treats 0 and negative pids as process groups, and 1 is init, so neither may reach it.
    // Leaving out our own pid keeps the test run alive.
    for (const auto& e : qx::platform::FindInstances())
        if (e.pid > 1 && e.pid != getpid())
            kill(e.pid, SIGKILL);
}

class Manager : public qx::test::RegistryFixture {
protected:
    // Runs before the fixture's members are destroyed, while the environment still points at the
    // private registry.
    void TearDown() override { KillAllInstances(); }

    // The manager copied (not linked) into a folder with a fake main program beside it.
    std::string Install(bool withProgram, bool executable = true)
    {
        fs::create_directories(dir.file("bin"));
        fs::copy_file(qx::test::BuiltProgram(QX_MANAGER_PROGRAM), dir.file("bin/QuorvantixManager"),
                      fs::copy_options::overwrite_existing);
        if (withProgram) {
            fs::copy_file(qx::test::BuiltProgram(QX_FAKE_PROGRAM), dir.file("bin/Quorvantix"),
                          fs::copy_options::overwrite_existing);
            // Mode 0600 leaves the file in place but makes executing it fail with EACCES.
            if (!executable)
                fs::permissions(dir.file("bin/Quorvantix"), fs::perms::owner_read | fs::perms::owner_write);
        }
        fs::create_directories(dir.file("work"));
        // SetUp cleared this variable; the manager hands it on to the fake it starts.
        env.Set("QX_FAKE_REPORT", dir.file("report"));
        return dir.file("bin/QuorvantixManager");
    }
    std::vector<std::string> Report()
    {
        // The fake writes under a .part name and renames it when done, so a report that exists is
        // complete.
        WaitFor([&] { return fs::exists(dir.file("report")); });
        std::vector<std::string> lines;
        std::string text = qx::test::ReadAll(dir.file("report"));
        size_t start = 0;
        // Blank lines are kept as empty strings, because they separate the groups.
        // "Quorvantix\n\n/w\n\nA=1\n" gives five items, with the folder at index 2 and the
        // environment from index 4.
        for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(text.substr(start, nl - start));
        return lines;
    }
};

}  // namespace

TEST(QuorvantixManagerText, ProcessIdentifiers)
{
    // Six digits are a minimum width: shorter numbers are padded with zeros, and the seven digits
    // of 4194303 are printed in full.
    EXPECT_EQ(QuorvantixManager::FormatPid(4711), "004711");
    EXPECT_EQ(QuorvantixManager::FormatPid(4194303), "4194303");
    EXPECT_EQ(QuorvantixManager::FormatPid(0), "000000");
}

TEST_F(Manager, StopWithoutAndWithInstances)
{
    qx::test::ManagerResult none = RunManager(qx::test::BuiltProgram(QX_MANAGER_PROGRAM), {"stop"}, dir);
    EXPECT_EQ(none.out, "Stopping Quorvantix instances...\nStopped succesfully...\n");
    EXPECT_EQ(none.code, 0);

    // StartFake waits for each registration before returning, so the first fake is also the first
    // to register. The expected output relies on that order.
    auto older = StartFake();
    auto younger = StartFake();
    ASSERT_TRUE(older && younger);
    qx::test::ManagerResult first = RunManager(qx::test::BuiltProgram(QX_MANAGER_PROGRAM), {}, dir);
    EXPECT_EQ(first.out, "Quorvantix already started. (PROC_ID:" + QuorvantixManager::FormatPid(older->GetPid()) + ")\n");
    EXPECT_EQ(first.code, 0);

    // The command is matched without regard to case, and the extra argument is ignored.
    qx::test::ManagerResult stop = RunManager(qx::test::BuiltProgram(QX_MANAGER_PROGRAM), {"Stop", "now"}, dir);
    EXPECT_EQ(stop.out, "Stopping Quorvantix instances...\nFound instance: (PROC_ID:" +
                            QuorvantixManager::FormatPid(older->GetPid()) + ") - closing <OK>\nFound instance: (PROC_ID:" +
                            QuorvantixManager::FormatPid(younger->GetPid()) +
                            ") - closing <OK>\nStopped succesfully...\n");
    EXPECT_EQ(stop.code, 0);
    int code = 0;
    EXPECT_EQ(older->Wait(std::chrono::seconds(10), &code), qx::platform::Process::WaitResult::Exited);
    // A death by signal is reported as 128 plus its number, here 128 + 9 = 137, which shows that
    // the fake was killed and did not end by itself.
    EXPECT_EQ(code, 128 + SIGKILL);
    EXPECT_EQ(younger->Wait(std::chrono::seconds(10), &code), qx::platform::Process::WaitResult::Exited);
    EXPECT_TRUE(qx::platform::FindInstances().empty());
    EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(Manager, Arguments)
{
    struct Row {
        std::vector<std::string> args;
        std::string out;
        int code;
    };
    const std::string notStarted = "Starting Quorvantix...\nNot started. Error <2> : No such file or directory\n";
    // The first argument decides, in any case of letters. Asking for help gives status 0, while an
    // unknown word prints the same text with status 1. Without arguments and without a running
    // instance the manager tries to start one, and fails with 2 (ENOENT) because no program lies
    // beside it.
    const Row rows[] = {
        {{"help"}, kUsage, 0},
        {{"HeLp", "stop"}, kUsage, 0},
        {{"--help"}, kUsage, 0},
        {{"-stop"}, kUsage, 1},
        {{"/stop"}, kUsage, 1},
        {{"x"}, kUsage, 1},
        {{"START"}, notStarted, 1},
        {{}, notStarted, 1},
    };
    const std::string manager = Install(false);
    env.Set("PATH", "/usr/bin:/bin");
    for (const Row& r : rows) {
        // An empty list has no first element to name the row by.
        SCOPED_TRACE(r.args.empty() ? "(none)" : r.args[0]);
        qx::test::ManagerResult m = RunManager(manager, r.args, dir);
        EXPECT_EQ(m.out, r.out);
        EXPECT_EQ(m.code, r.code);
    }
}

TEST_F(Manager, StartsTheProgramBesideIt)
{
    const std::string manager = Install(true);
    // The working folder differs from the manager's own, so the report can tell which of the two
    // the program was given.
    qx::test::ManagerResult m = RunManager(manager, {"start"}, dir, dir.file("work"));
    EXPECT_EQ(m.out, "Starting Quorvantix...\nStarted successfully\n");
    EXPECT_EQ(m.code, 0);
    const std::vector<std::string> report = Report();
    // Argument, blank, folder and blank make four lines; with fewer, report.begin() + 4 below
    // would pass the end.
    ASSERT_GE(report.size(), 4u);
    EXPECT_EQ(report[0], "Quorvantix");  // argv {"Quorvantix"}
    EXPECT_EQ(report[1], "");
    EXPECT_EQ(report[2], dir.file("work"));
    // Sets, because the order of the variables does not matter. The environment must pass through
    // the manager unchanged, so nothing may alter it here between the run and this comparison.
    std::set<std::string> expected, got(report.begin() + 4, report.end());
    for (char** e = environ; *e; ++e)
        expected.insert(*e);
    EXPECT_EQ(got, expected);
    // The next run has no argument and would start another program if this one were not registered
    // yet.
    ASSERT_TRUE(WaitFor([] { return qx::platform::FindInstances().size() == 1; }));

    // An instance runs: no argument starts nothing, "start" a second one.
    qx::test::ManagerResult again = RunManager(manager, {}, dir, dir.file("work"));
    // rfind with position 0 tests for a prefix. The pid after it is not compared.
    EXPECT_EQ(again.out.rfind("Quorvantix already started. (PROC_ID:", 0), 0u);
    qx::test::ManagerResult second = RunManager(manager, {"start"}, dir, dir.file("work"));
    EXPECT_EQ(second.out, "Starting Quorvantix...\nStarted successfully\n");
    // Both must be registered before KillAllInstances, which only finds registered processes.
    EXPECT_TRUE(WaitFor([] { return qx::platform::FindInstances().size() == 2; }));
    KillAllInstances();
    // A signal takes effect some time after kill returns, and an instance still listed would keep
    // the next run from starting one.
    EXPECT_TRUE(WaitFor([] { return qx::platform::FindInstances().empty(); }));
    // Otherwise Report would return the old file at once. The earlier fakes are gone by now, so
    // none can write it again.
    fs::remove(dir.file("report"));
    qx::test::ManagerResult fresh = RunManager(manager, {}, dir, dir.file("work"));
    EXPECT_EQ(fresh.out, "Starting Quorvantix...\nStarted successfully\n");
    EXPECT_EQ(Report().at(0), "Quorvantix");
}

TEST_F(Manager, StartFailuresAndTheCurrentFolder)
{
    struct Row {
        const char* what;
        bool beside;
        bool executable;
        std::string out;
    };
    // The numbers are errno values: 2 is ENOENT, and 13 is EACCES for a file that exists but may
    // not be executed.
    const Row rows[] = {
        {"nothing anywhere", false, true, "Not started. Error <2> : No such file or directory\n"},
        {"not executable", true, false, "Not started. Error <13> : Permission denied\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove_all(dir.file("bin"));
        const std::string manager = Install(r.beside, r.executable);
        env.Set("PATH", "/usr/bin:/bin");
        qx::test::ManagerResult m = RunManager(manager, {"start"}, dir, dir.file("work"));
        EXPECT_EQ(m.out, "Starting Quorvantix...\n" + r.out);
        EXPECT_EQ(m.code, 1);
    }
    // A program in the current folder is never run, whatever PATH says.
    fs::remove_all(dir.file("bin"));
    const std::string manager = Install(false);
    fs::copy_file(qx::test::BuiltProgram(QX_FAKE_PROGRAM), dir.file("work/Quorvantix"));
    // The empty first element and "." both stand for the working folder, where the fake now lies,
    // so an ordinary PATH search would find it.
    env.Set("PATH", ":.:work:/usr/bin");
    qx::test::ManagerResult m = RunManager(manager, {"start"}, dir, dir.file("work"));
    EXPECT_EQ(m.out, "Starting Quorvantix...\nNot started. Error <2> : No such file or directory\n");
    // Absence cannot be polled for, so a fake started by mistake gets 200 ms to write its report.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(dir.file("report")));
}

TEST_F(Manager, ForgedEntriesAreNotSignalled)
{
    auto sleeper = qx::platform::Process::Start({"/bin/sleep", "30"});
    ASSERT_TRUE(sleeper);
    qx::platform::InstanceFolder();
    // The text names a live process with its true start time. Only the lock is absent, and that
    // alone must keep the manager from signalling it.
    qx::test::WriteAll(Folder() + "/forged", "QXMG\n" + std::to_string(sleeper->GetPid()) + "\nQuorvantix\n" +
                                                 std::to_string(qx::platform::ProcessStartTime(sleeper->GetPid())) + "\n");
    // Names the test itself, so a manager that trusted the text would end the test run.
    qx::test::WriteAll(Folder() + "/self", "QXMG\n" + std::to_string(getpid()) + "\nQuorvantix\n" +
                                               std::to_string(qx::platform::ProcessStartTime(getpid())) + "\n");
    qx::test::ManagerResult m = RunManager(qx::test::BuiltProgram(QX_MANAGER_PROGRAM), {"stop"}, dir);
    EXPECT_EQ(m.out, "Stopping Quorvantix instances...\nStopped succesfully...\n");
    // Running out of time is the result wanted here: the sleeper is still alive.
    EXPECT_EQ(sleeper->Wait(std::chrono::milliseconds(100)), qx::platform::Process::WaitResult::TimedOut);
    EXPECT_FALSE(fs::exists(Folder() + "/forged"));
}

TEST_F(Manager, AFailingTerminationIsTriedThreeTimes)
{
    auto fake = StartFake();
    ASSERT_TRUE(fake);
    // Only kill and sleep are replaced, so the registered fake is still found through the real
    // registry.
    QuorvantixManager::Hooks hooks = QuorvantixManager::SystemHooks();
    std::vector<pid_t> signalled;
    // The hook returns the error number instead of setting errno. EPERM is 1, which gives the
    // "<ERROR: 1>" expected below.
    hooks.kill = [&](pid_t pid) {
        signalled.push_back(pid);
        return EPERM;
    };
    // Skips the pauses, so the repeated tries take no time.
    hooks.sleep = [](std::chrono::milliseconds) {};
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    const int code = QuorvantixManager(hooks, out, stderr).Run({"QuorvantixManager", "stop"});
    // buffer and size are only valid after a flush or close, so the stream is closed before the
    // text is read. The buffer then belongs to the caller and is freed below.
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);
    const std::string line = "Found instance: (PROC_ID:" + QuorvantixManager::FormatPid(fake->GetPid()) +
                             ") - closing <ERROR: 1>\n";
    // One line for each try, and no closing success line after the third.
    EXPECT_EQ(text, "Stopping Quorvantix instances...\n" + line + line + line);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(signalled, std::vector<pid_t>(3, fake->GetPid()));
    // The replaced hook sent no signal, so the fake must have survived all three tries.
    EXPECT_TRUE(fake->IsRunning());
}
