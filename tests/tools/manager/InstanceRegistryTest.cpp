/*
 * Checks which entries and folders the instance registry in qx::platform accepts, using real
 * processes and entries written by hand. An entry is listed when its text matches a live process
 * and its file is write-locked. FindInstances deletes the entries it turns down, so a call changes
 * the folder as well as reading it, and several checks depend on that. The last test feeds text
 * straight to ParseInstanceEntry, without files or processes.
 */
#include "tests/tools/manager/ManagerTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using qx::platform::FindInstances;

using InstanceRegistry = qx::test::RegistryFixture;

TEST_F(InstanceRegistry, AnInstanceCountsWhileItLives)
{
    {
        // The handle has to stay in scope for the checks below; its destruction at the closing
        // brace is what ends the registration.
        auto self = qx::platform::RegisterSelf();
        ASSERT_TRUE(self);
        EXPECT_TRUE(Registered(getpid()));
        // The mask keeps the nine rwx bits, so the mode must be exactly 0700.
        EXPECT_EQ(fs::status(Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_FALSE(Registered(getpid()));  // a normal end removes the file
    EXPECT_TRUE(fs::is_empty(Folder()));

    auto fake = StartFake();
    ASSERT_TRUE(fake);
    const pid_t pid = fake->GetPid();
    EXPECT_TRUE(Registered(pid));
    fake->Kill();  // SIGKILL: the lock goes with the process, the file stays behind
    // Registered calls FindInstances, and that call does the clearing, so it must come before the
    // check for an empty folder.
    EXPECT_FALSE(Registered(pid));
    EXPECT_TRUE(fs::is_empty(Folder()));  // the stale entry was removed

    // With this variable set the fake returns from main right after registering. No FindInstances
    // call follows, so the empty folder shows that the process removed its own entry.
    env.Set("QX_FAKE_EXIT", "1");
    auto ending = qx::platform::Process::Start({qx::test::BuiltProgram(QX_FAKE_PROGRAM)});
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->Wait(std::chrono::seconds(10)), qx::platform::Process::WaitResult::Exited);
    EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(InstanceRegistry, EntriesThatDoNotMatchDoNotCount)
{
    // A live process that never registers supplies a real pid and start time for the hand-written
    // entries.
    auto sleeper = qx::platform::Process::Start({"/bin/sleep", "30"});
    ASSERT_TRUE(sleeper);
    const pid_t pid = sleeper->GetPid();
    const std::string start = std::to_string(qx::platform::ProcessStartTime(pid));
    ASSERT_NE(start, "0");
    auto dead = qx::platform::Process::Start({"/bin/true"});
    ASSERT_TRUE(dead);
    const pid_t deadPid = dead->GetPid();
    // The child must have ended before its pid can serve as the dead one.
    dead->Wait(std::chrono::seconds(10));
    struct Row {
        const char* what;
        std::string text;
        bool locked;
    };
    const std::string p = std::to_string(pid);
    // The first row is right in every part and lacks just the lock; the end of the test reuses its
    // text, so it must stay first. The other rows are locked, so their text is what turns them
    // down. A start time of 5000, for example, becomes 50001 in the third row. The row with raw
    // bytes passes its length, 6, because a string built from the bare literal would end at the
    // leading zero byte.
    const Row rows[] = {
        {"lock free", "QXMG\n" + p + "\nQuorvantix\n" + start + "\n", false},
        {"dead pid", "QXMG\n" + std::to_string(deadPid) + "\nQuorvantix\n" + start + "\n", true},
        {"start time differs", "QXMG\n" + p + "\nQuorvantix\n" + start + "1\n", true},
        {"no marker", "QXMX\n" + p + "\nQuorvantix\n" + start + "\n", true},
        {"no title", "QXMG\n" + p + "\nOther\n" + start + "\n", true},
        {"pid 1", "QXMG\n1\nQuorvantix\n" + std::to_string(qx::platform::ProcessStartTime(1)) + "\n", true},
        {"extra line", "QXMG\n" + p + "\nQuorvantix\n" + start + "\nmore\n", true},
        {"no line end", "QXMG\n" + p + "\nQuorvantix\n" + start, true},
        {"bytes", std::string("\0\xff\n\n\n\n", 6), true},
        {"large", std::string(100000, 'Q'), true},
    };
    // Called for its effect: SetUp makes only the parent, and WriteAll needs the registry folder
    // inside it.
    qx::platform::InstanceFolder();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string file = Folder() + "/entry";
        qx::test::WriteAll(file, r.text);
        int fd = open(file.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        // Zeroed fields mean offset 0 from the start and length 0, which locks the whole file;
        // l_pid must be 0 for this kind of lock.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        if (r.locked) {
            // FindInstances runs in this same process. A lock tied to the open file description
            // conflicts with its separate open, whereas a classic F_SETLK lock would not be seen
            // from within its own process.
            ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
        }
        EXPECT_TRUE(FindInstances().empty());
        EXPECT_FALSE(fs::exists(file));
        close(fd);
    }
    // Turning an entry down must not touch the process it names.
    EXPECT_TRUE(sleeper->IsRunning());
    // The same entry with its lock held is an instance.
    qx::test::WriteAll(Folder() + "/entry", rows[0].text);
    // The loop's last lookup deleted the file, so it was written anew and needs a fresh descriptor
    // and lock.
    int fd = open((Folder() + "/entry").c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
    ASSERT_EQ(FindInstances().size(), 1u);
    EXPECT_EQ(FindInstances()[0].pid, pid);
    close(fd);
}

TEST_F(InstanceRegistry, FoldersThatAreNotOursAreRefused)
{
    struct Row {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const std::string elsewhere = dir.file("elsewhere");
    // The first folder has mode 0750. The link points at a 0700 folder, so the link itself is the
    // reason for refusal and not the mode of its target.
    const Row rows[] = {
        {"open to others", [](const std::string& f) { fs::create_directory(f); fs::permissions(f, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec); }},
        {"symbolic link", [&](const std::string& f) { fs::create_directory(elsewhere); fs::permissions(elsewhere, fs::perms::owner_all); fs::create_directory_symlink(elsewhere, f); }},
        {"a file", [](const std::string& f) { qx::test::WriteAll(f, "x"); }},
        {"another owner", [](const std::string& f) { fs::create_directory(f); fs::permissions(f, fs::perms::owner_all); if (chown(f.c_str(), getuid() + 1, getgid()) != 0) GTEST_SKIP(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove_all(Folder());
        // Removing the link leaves its target in place, so the target is cleared separately.
        fs::remove_all(elsewhere);
        r.make(Folder());
        // Starts as true so that the false expected below must come from the call.
        bool ok = true;
        std::string error;
        EXPECT_TRUE(FindInstances(&ok, &error).empty());
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(qx::platform::RegisterSelf());
        const qx::test::ManagerResult m =
            qx::test::RunManager(qx::test::BuiltProgram(QX_MANAGER_PROGRAM), {"stop"}, dir);
        EXPECT_EQ(m.code, 1);
        EXPECT_EQ(m.out, "Stopping Quorvantix instances...\n");
        // A refused folder gives one line on stderr and status 1, and the closing success line is
        // absent from the output.
        EXPECT_EQ(std::count(m.err.begin(), m.err.end(), '\n'), 1) << m.err;
        fs::remove_all(Folder());
    }
}

TEST(InstanceEntryText, OnlyTheExactFourLinesAreRead)
{
    struct Row {
        std::string text;
        bool ok;
        pid_t pid;
    };
    // Pid 1 and negative numbers are refused, as is a blank after the digits. 2147483648 is one
    // more than a 32-bit signed pid can hold, so it must fail rather than wrap. Carriage returns
    // count as part of a line and spoil the match.
    const Row rows[] = {
        {"QXMG\n4711\nQuorvantix\n99\n", true, 4711},
        {"QXMG\n1\nQuorvantix\n99\n", false, 0},
        {"QXMG\n-4711\nQuorvantix\n99\n", false, 0},
        {"QXMG\n4711 \nQuorvantix\n99\n", false, 0},
        {"QXMG\n2147483648\nQuorvantix\n99\n", false, 0},
        {"QXMG\r\n4711\r\nQuorvantix\r\n99\r\n", false, 0},
        {"", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        qx::platform::InstanceEntry e;
        EXPECT_EQ(qx::platform::ParseInstanceEntry(r.text, e), r.ok);
        if (r.ok) {
            EXPECT_EQ(e.pid, r.pid);
            EXPECT_EQ(e.startTime, 99u);
        }
    }
}
