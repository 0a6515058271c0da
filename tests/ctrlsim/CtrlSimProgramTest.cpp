/*
 * Runs the built ctrlsim program as a child process and checks its output, exit status and the
 * files it leaves. Program starts the child with a pipe on its standard output; ReadUntil follows
 * that output and Terminate ends the child and collects its status. One case runs the simulator
 * inside the test instead, because it has to put a failing entry into the database. All files lie
 * below a temporary folder that belongs to the fixture.
 */
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

// POSIX leaves it to the program to declare this variable; the child gets the test's environment
// through it.
extern char** environ;

namespace qx::test {
namespace {

// The program, started with an argument list; its standard output is read through a pipe.
class Program {
public:
    // Both pipe ends are close-on-exec, so the child keeps only the copy made on descriptor 1 and
    // the pipe ends when the child does. Standard error is not redirected, so what is written
    // there never shows up in ReadUntil.
    explicit Program(std::vector<std::string> args)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const std::string program = BuiltProgram(QX_CTRLSIM_PROGRAM);
        args.insert(args.begin(), program);
        // These pointers lead into the strings of args, so the program's name has to be inserted
        // before they are taken, and args must stay unchanged until the spawn.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The write end had to be closed here first: while the test held it open, reading would
        // never come to the end of the output.
        m_out = fds[0];
    }
    // Ends a child that a failed assertion left running, and reaps it. After a successful
    // Terminate m_pid is -1, so a number the system may have given to another process is not
    // signalled.
    ~Program()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    // Output up to and with the first line that contains the text.
    std::string ReadUntil(const std::string& text, std::chrono::milliseconds timeout = 10000ms)
    {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + timeout;
        // The text must not be empty, since the last character is looked at as soon as the text is
        // found. Reading one byte at a time leaves whatever follows the line in the pipe for the
        // next call.
        while (out.find(text) == std::string::npos || out.back() != '\n') {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            char c;
            // Time-out, a failed poll and the end of the output all stop the loop; the caller gets
            // what was read so far.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 || ::read(m_out, &c, 1) != 1)
                break;
            out += c;
        }
        return out;
    }
    // Exit status after SIGTERM, -1 when it did not end within the time-out.
    int Terminate(std::chrono::milliseconds timeout)
    {
        ::kill(m_pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            // A child that has already ended keeps its status until this wait, so the signal does
            // not change it: a wrong option still gives 2.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                // A child killed by the signal would give 128 + 15 = 143, so a 0 shows that the
                // program handled SIGTERM and exited by itself.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        // m_pid is kept, so the destructor still kills the child.
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

class CtrlSimProgramTest : public ::testing::Test {
protected:
    // Must stay before root, which is initialised from it.
    TempDir folder{"qx-ctrlsim-prog"};
    std::string root = folder.path().string();
};

TEST_F(CtrlSimProgramTest, SeedsAnEmptyRootRunsTwiceAndEndsOnSigterm)
{
    Program first({"--root", root + "/a", "--address", "auto", "--serial"});
    // The serial line comes after the listening line, so the output read up to it holds both.
    const std::string out = first.ReadUntil("serial");
    ASSERT_NE(out.find("ctrlsim: listening on 127.0.0."), std::string::npos) << out;
    EXPECT_NE(out.find("ctrlsim: serial /dev/pts/"), std::string::npos) << out;
    for (const char* file : {"/a/db/controller.gz", "/a/Vornalis/version.txt", "/a/Vornalis/lens.tab",
                             "/a/comps/simulator.las", "/a/comps/scan10.hd", "/a/comps/ftheta160.obj"})
        EXPECT_TRUE(std::filesystem::exists(root + file)) << file;

    Program second({"--root", root + "/b", "--address", "auto", "--record", root + "/record.txt"});
    const std::string out2 = second.ReadUntil("listening");
    ASSERT_NE(out2.find("listening on 127.0.0."), std::string::npos) << out2;
    EXPECT_NE(out.substr(out.find("on ")), out2.substr(out2.find("on "))) << "each on its own address";
    const std::string address = out2.substr(out2.find("on ") + 3, out2.rfind(':') - out2.find("on ") - 3);
    RawHost host;
    ASSERT_TRUE(host.Open(address, 2233));
    EXPECT_EQ(host.Command("GetState:"), "State:Stand-by");

    // Both programs have ended before the record file is read, so nothing is still being written
    // to it.
    EXPECT_EQ(first.Terminate(2000ms), 0);
    EXPECT_EQ(second.Terminate(2000ms), 0);
    std::ifstream record(root + "/record.txt");
    const std::string lines((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("cmd:1 < 10:GetState:"), std::string::npos) << lines;
    EXPECT_NE(lines.find("cmd:1 > 15:State:Stand-by"), std::string::npos) << lines;
}

// An entry whose record cannot be written makes every save fail.
class UnwritableEntry : public PPersistent {
public:
    const char* GetClassName() const override { return "QxUnwritable"; }
    void Store(COStream&) override { throw Exception(Exception::kNoNameOrUnreadable, "not writable"); }
};

TEST_F(CtrlSimProgramTest, AFailingSaveKeepsTheOldFile)
{
    sim::SimSettings settings;
    settings.root = root;
    settings.address = "auto";
    sim::CtrlSim sim(settings);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    sim.WithController([](sim::SimController& c) { AddKnownJobs(c); });
    RawHost host;
    ASSERT_TRUE(host.Open(sim.Address(), sim.Port()));
    EXPECT_EQ(host.Command("S:"), "1");
    // The size after a good save is what the failed one is measured against.
    const auto saved = std::filesystem::file_size(root + "/db/controller.gz");
    sim.WithController([](sim::SimController& c) { c.Database().InsertEntry(new UnwritableEntry, "Config", "Bad"); });
    EXPECT_EQ(host.Command("S:").substr(0, 2), "0 ");
    EXPECT_EQ(std::filesystem::file_size(root + "/db/controller.gz"), saved);
    sim.Stop();

    // An equal size alone does not show that the content is intact, so a second controller loads
    // the file and looks for a job of the first save.
    sim::SimController reread(settings);
    ASSERT_TRUE(reread.Load(error)) << error;
    EXPECT_NE(reread.Database().GetEntry("Order", "J1"), nullptr);
}

// "--comps DIR" writes the delivered component files for a program's start folder and ends;
// a file there stays as it is.
TEST_F(CtrlSimProgramTest, WritesTheComponentFilesIntoAFolder)
{
    std::filesystem::create_directories(root + "/start/comps");
    std::ofstream(root + "/start/comps/scan10.hd") << "NAME:Mine\n";
    Program comps({"--comps", root + "/start/comps"});
    // This text never comes, so the read runs to the end of the output; the empty result means
    // that nothing was printed.
    EXPECT_EQ(comps.ReadUntil("(to the end)"), "");
    EXPECT_EQ(comps.Terminate(5000ms), 0);
    for (const char* file : {"simulator.las", "ftheta160.obj"})
        EXPECT_TRUE(std::filesystem::is_regular_file(root + "/start/comps/" + file)) << file;
    std::ifstream head(root + "/start/comps/scan10.hd");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(head), std::istreambuf_iterator<char>()), "NAME:Mine\n");
    EXPECT_FALSE(std::filesystem::exists(root + "/db")) << "no root is made";

    // A plain file stands where a parent folder is needed, so the folder cannot be made and the
    // program has to end with 1.
    std::ofstream(root + "/file") << "x";
    Program refused({"--comps", root + "/file/comps"});
    EXPECT_EQ(refused.ReadUntil("(to the end)"), "");
    EXPECT_EQ(refused.Terminate(5000ms), 1);
}

// The usage asked for goes to standard output; a wrong option's to standard error.
TEST_F(CtrlSimProgramTest, HelpAndAWrongOption)
{
    // Read to the end of the output: the program has ended by then, before any signal.
    Program help({"--help"});
    const std::string usage = help.ReadUntil("(to the end)");
    // rfind with start position 0 can match only at the very beginning, so this checks how the
    // usage starts.
    EXPECT_EQ(usage.rfind("usage: ctrlsim [--root DIR]", 0), 0u) << usage;
    EXPECT_NE(usage.find("| quit\n"), std::string::npos) << usage;
    EXPECT_EQ(help.Terminate(5000ms), 0);

    Program wrong({"--bogus"});
    EXPECT_EQ(wrong.ReadUntil("(to the end)"), "");
    // Status 2 tells a wrong option from the 1 of a folder that could not be written.
    EXPECT_EQ(wrong.Terminate(5000ms), 2);
}

}  // namespace
}  // namespace qx::test
