// The test launcher and the fork server behind it, driven as CTest drives them: a probe program
// (LauncherProbe.cpp) whose cases pass, fail, crash and hang. Each test has servers of its own
// (XDG_RUNTIME_DIR in a fresh folder).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/server/ServerWire.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct Ended {
    int status = -1;
    std::string output;
    pid_t launcher = 0;
};

// This process's environment with the given entries in place of those of the same name.
std::vector<std::string> Environment(const std::vector<std::string>& env)
{
    std::vector<std::string> entries = env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view name(*entry, std::strcspn(*entry, "="));
        bool replaced = false;
        for (const std::string& given : env)
            replaced = replaced || given.compare(0, name.size() + 1, std::string(name) + "=") == 0;
        if (!replaced)
            entries.emplace_back(*entry);
    }
    return entries;
}

// Starts the launcher on the probe with the case, in the folder, with extra environment
// entries and the text as standard input; output and error are read together.
class Launch {
public:
    Launch(const std::string& program, const std::string& filter, const std::vector<std::string>& env = {},
           const std::string& folder = ".", const std::string& input = "")
    {
        int out[2];
        int in[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        std::vector<std::string> entries = Environment(env);
        const std::string launcher = qx::test::BuiltProgram(QX_LAUNCHER_PROGRAM);
        const std::string gtestFilter = "--gtest_filter=" + filter;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            std::vector<char*> envp;
            for (std::string& entry : entries)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
            char* const argv[] = {const_cast<char*>(launcher.c_str()), const_cast<char*>(program.c_str()),
                                  const_cast<char*>(gtestFilter.c_str()), nullptr};
            execve(launcher.c_str(), argv, envp.data());
            _exit(127);
        }
        close(out[1]);
        close(in[0]);
        if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
            ADD_FAILURE() << "cannot write the input";
        close(in[1]);
        m_output = out[0];
    }
    ~Launch()
    {
        if (m_pid > 0 && !m_waited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_output);
    }
    pid_t pid() const { return m_pid; }

    // Output until the last holder of the pipe closes it, then the launcher's wait status. A
    // server that kept the test's output open would fail here, as it would hang CTest.
    Ended Wait(std::chrono::seconds limit = 30s)
    {
        Ended ended;
        ended.launcher = m_pid;
        const auto until = std::chrono::steady_clock::now() + limit;
        char buffer[4096];
        for (;;) {
            pollfd readable{m_output, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || poll(&readable, 1, int(left.count())) <= 0) {
                ADD_FAILURE() << "the output stayed open: " << ended.output;
                return ended;
            }
            const ssize_t got = read(m_output, buffer, sizeof buffer);
            if (got <= 0)
                break;
            ended.output.append(buffer, std::size_t(got));
        }
        waitpid(m_pid, &ended.status, 0);
        m_waited = true;
        return ended;
    }

private:
    pid_t m_pid = 0;
    int m_output = -1;
    bool m_waited = false;
};

// A value the probe printed ("name=value ").
std::string Printed(const std::string& output, const std::string& name)
{
    const std::size_t at = output.find(" " + name + "=");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + name.size() + 2;
    return output.substr(from, output.find_first_of(" \n", from) - from);
}

bool Gone(pid_t pid, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        std::string stat;
        try {
            stat = qx::test::ReadAll("/proc/" + std::to_string(pid) + "/stat");
        } catch (const std::exception&) {
            // The process went between the file's open and its read (ESRCH).
        }
        // A zombie is gone as well: whoever is its parent now may never reap it.
        const std::size_t state = stat.rfind(')');
        if (stat.empty() || (state != std::string::npos && stat.compare(state, 4, ") Z ") == 0))
            return true;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

class TestLauncher : public ::testing::Test {
protected:
    qx::test::TempDir m_home;
    std::string m_probe = qx::test::BuiltProgram(QX_PROBE_PROGRAM);
    std::vector<std::string> m_env{"XDG_RUNTIME_DIR=" + m_home.path().string(), "QX_TEST_SERVER=on",
                                   "QX_TEST_SERVER_IDLE=5"};

    // The test's environment with these entries in place of those of the same name.
    std::vector<std::string> With(std::initializer_list<std::string> more) const
    {
        std::vector<std::string> env = more;
        for (const std::string& entry : m_env) {
            bool replaced = false;
            for (const std::string& given : more)
                replaced = replaced || given.substr(0, given.find('=')) == entry.substr(0, entry.find('='));
            if (!replaced)
                env.push_back(entry);
        }
        return env;
    }
};

// Exit code, signal and output reach CTest as from the program run directly.
TEST_F(TestLauncher, EndsAsTheCaseEndedWithItsOutput)
{
    struct Row {
        const char* filter;
        int exitCode;  // -1: ended by the signal
        int signal;
        const char* printed;
    };
    const Row rows[] = {
        {"Probe.Passes", 0, 0, "[  PASSED  ] 1 test"},
        {"Probe.Fails", 1, 0, "the probe failed on purpose"},
        {"Probe.Crashes", -1, SIGSEGV, "[ RUN      ] Probe.Crashes"},
    };
    for (const char* mode : {"on", "off"})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.filter) + ", server " + mode);
            const Ended ended = Launch(m_probe, row.filter, With({std::string("QX_TEST_SERVER=") + mode})).Wait();
            if (row.exitCode >= 0) {
                ASSERT_TRUE(WIFEXITED(ended.status)) << ended.output;
                EXPECT_EQ(WEXITSTATUS(ended.status), row.exitCode) << ended.output;
            } else {
                ASSERT_TRUE(WIFSIGNALED(ended.status)) << ended.output;
                EXPECT_EQ(WTERMSIG(ended.status), row.signal) << ended.output;
            }
            EXPECT_NE(ended.output.find(row.printed), std::string::npos) << ended.output;
        }
}

// The case runs in a child of the server, reused from one case to the next, and gets the
// launcher's arguments, environment, folder, standard input and umask.
TEST_F(TestLauncher, HandsTheCaseItsEnvironmentFolderAndInput)
{
    qx::test::TempDir folder;
    const mode_t before = umask(027);
    Launch first(m_probe, "Probe.Passes", With({"QX_PROBE=Grüße aus dem Test"}), folder.path().string(), "hello\n");
    umask(before);
    const Ended one = first.Wait();
    ASSERT_TRUE(WIFEXITED(one.status) && WEXITSTATUS(one.status) == 0) << one.output;
    EXPECT_NE(one.output.find("QX_PROBE=Grüße aus dem Test static=set folder="), std::string::npos) << one.output;
    EXPECT_EQ(Printed(one.output, "folder"), folder.path().string());
    EXPECT_EQ(Printed(one.output, "input"), "hello");
    EXPECT_EQ(Printed(one.output, "umask"), "27");
    const std::string server = Printed(one.output, "parent");
    EXPECT_NE(Printed(one.output, "pid"), std::to_string(one.launcher)) << "ran in the launcher, not served";
    EXPECT_NE(server, std::to_string(one.launcher));

    // A server serves one environment (its static initialisers ran in it); the next case in
    // that environment gets the same server and its own folder and input.
    const Ended two =
        Launch(m_probe, "Probe.Passes", With({"QX_PROBE=Grüße aus dem Test"}), m_home.path().string()).Wait();
    EXPECT_EQ(Printed(two.output, "parent"), server) << "a second server started";
    EXPECT_EQ(Printed(two.output, "folder"), m_home.path().string());
    EXPECT_EQ(Printed(two.output, "input"), "");
    const Ended other = Launch(m_probe, "Probe.Passes", m_env).Wait();
    EXPECT_EQ(Printed(other.output, "QX_PROBE"), "(none)");
    EXPECT_NE(Printed(other.output, "parent"), server);

    // Turned off, the launcher becomes the program.
    const Ended direct = Launch(m_probe, "Probe.Passes", With({"QX_TEST_SERVER=off"})).Wait();
    EXPECT_EQ(Printed(direct.output, "pid"), std::to_string(direct.launcher));
}

// A served case ends once its result is out, without the destructors at exit (they only free
// what goes with the process); what it wrote through C streams is complete all the same. Run
// by itself, the program ends as any does.
TEST_F(TestLauncher, AServedCaseEndsWithoutDestructorsButWithItsFiles)
{
    const std::string file = (m_home.path() / "left-open.txt").string();
    for (const char* mode : {"on", "off"}) {
        SCOPED_TRACE(std::string("server ") + mode);
        std::filesystem::remove(file);
        const Ended ended = Launch(m_probe, "Probe.LeavesWorkForTheEnd",
                                   With({std::string("QX_TEST_SERVER=") + mode, "QX_PROBE_FILE=" + file}))
                                .Wait();
        ASSERT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0) << ended.output;
        EXPECT_NE(ended.output.find("[  PASSED  ] 1 test"), std::string::npos) << ended.output;
        EXPECT_EQ(qx::test::ReadAll(file), "written, not closed");
        EXPECT_EQ(ended.output.find("probe destructor ran") != std::string::npos, std::string(mode) == "off")
            << ended.output;
    }
}

// What a server makes before it serves is made once and inherited by each case; a wake-up
// descriptor among it is each case's own (a case must not take another's wake-up), and the
// loader's setting for the server alone does not reach the cases.
TEST_F(TestLauncher, CasesInheritWhatTheServerMadeButOwnTheirWakeUps)
{
    const Ended first = Launch(m_probe, "Probe.Inherits", m_env).Wait();
    const Ended second = Launch(m_probe, "Probe.Inherits", m_env).Wait();
    for (const Ended& served : {first, second}) {
        ASSERT_TRUE(WIFEXITED(served.status) && WEXITSTATUS(served.status) == 0) << served.output;
        EXPECT_EQ(Printed(served.output, "hooks"), "1") << served.output;
        EXPECT_EQ(Printed(served.output, "wakeups"), "0") << served.output;
        EXPECT_EQ(Printed(served.output, "bindnow"), "(none)") << served.output;
    }
    EXPECT_EQ(Printed(second.output, "parent"), Printed(first.output, "parent")) << "not one server";

    const Ended chosen = Launch(m_probe, "Probe.Inherits", With({"LD_BIND_NOW=1"})).Wait();
    EXPECT_EQ(Printed(chosen.output, "bindnow"), "1") << chosen.output;
    const Ended direct = Launch(m_probe, "Probe.Inherits", With({"QX_TEST_SERVER=off"})).Wait();
    EXPECT_EQ(Printed(direct.output, "hooks"), "0") << direct.output;
    EXPECT_EQ(Printed(direct.output, "wakeups"), "(none)") << direct.output;
}

// Launchers that start together share the one server the first of them starts.
TEST_F(TestLauncher, LaunchersStartedTogetherShareOneServer)
{
    std::vector<std::unique_ptr<Launch>> launches;
    for (int i = 0; i < 6; ++i)
        launches.push_back(std::make_unique<Launch>(m_probe, "Probe.Passes", m_env));
    std::vector<std::string> servers;
    for (auto& launch : launches) {
        const Ended ended = launch->Wait();
        EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0) << ended.output;
        servers.push_back(Printed(ended.output, "parent"));
    }
    for (const std::string& server : servers)
        EXPECT_EQ(server, servers.front());
}

// CTest's time-out kills the launcher: the case it ran goes with it, the server stays.
TEST_F(TestLauncher, ACaseWhoseLauncherIsKilledIsKilledToo)
{
    const std::string pidFile = m_home.file("probe.pid");
    Launch hanging(m_probe, "Probe.Hangs", With({"QX_PROBE_PID_FILE=" + pidFile}));
    const auto until = std::chrono::steady_clock::now() + 20s;
    std::string pid;
    while (pid.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
        const std::string text = qx::test::ReadAll(pidFile);
        if (text.find('\n') != std::string::npos)
            pid = text.substr(0, text.find('\n'));
    }
    ASSERT_FALSE(pid.empty()) << "the hanging case never started";
    EXPECT_FALSE(Gone(std::stoi(pid), 0s));
    kill(hanging.pid(), SIGKILL);
    const Ended killed = hanging.Wait();
    EXPECT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL);
    EXPECT_TRUE(Gone(std::stoi(pid), 10s)) << "the case outlived its launcher";

    const Ended next = Launch(m_probe, "Probe.Passes", m_env).Wait();
    EXPECT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.output;
}

// A launcher that goes while its request is handed over, before the server's answer that the
// case runs (CTest's time-out at that moment), leaves no case running: nobody would end it.
// The request goes as the launcher sends it, once from a launcher that reads the answer and
// then goes, once from one that has gone (its reading side shut) when the answer comes.
TEST_F(TestLauncher, ACaseWhoseLauncherWentBeforeTheAnswerIsKilledToo)
{
    namespace wire = qx::test::wire;
    const std::vector<std::string> env = With({"QX_PROBE_PID_FILE=" + m_home.file("probe.pid")});
    const Ended first = Launch(m_probe, "Probe.Passes", env).Wait();
    ASSERT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0) << first.output;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    for (const auto& entry : std::filesystem::directory_iterator(m_home.path() / "qx-test-servers"))
        if (entry.path().extension() == ".sock")
            std::strncpy(address.sun_path, entry.path().c_str(), sizeof address.sun_path - 1);
    ASSERT_NE(address.sun_path[0], '\0') << "no server socket";

    std::string message(sizeof(wire::Request), '\0');
    const std::vector<std::string> entries = Environment(env);
    for (const std::string& text : {m_probe, std::string("--gtest_filter=Probe.Hangs")})
        message.append(text).push_back('\0');
    for (const std::string& entry : entries)
        message.append(entry).push_back('\0');
    const wire::Request header{wire::kMagic, 2, std::uint32_t(entries.size()), 022};
    std::memcpy(message.data(), &header, sizeof header);

    for (const bool answerRead : {true, false}) {
        SCOPED_TRACE(answerRead ? "the answer read" : "gone before the answer");
        const int conn = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        ASSERT_EQ(connect(conn, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        if (!answerRead) {
            ASSERT_EQ(shutdown(conn, SHUT_RD), 0);
        }
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int folder = open(m_home.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int fds[wire::kFdCount] = {input, out[1], out[1], folder};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof fds)] = {};
        iovec part{message.data(), message.size()};
        msghdr request{};
        request.msg_iov = &part;
        request.msg_iovlen = 1;
        request.msg_control = control;
        request.msg_controllen = sizeof control;
        cmsghdr* rights = CMSG_FIRSTHDR(&request);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof fds);
        std::memcpy(CMSG_DATA(rights), fds, sizeof fds);
        EXPECT_EQ(sendmsg(conn, &request, MSG_NOSIGNAL), ssize_t(message.size()));
        for (int fd : {input, out[1], folder})
            close(fd);
        if (answerRead) {
            // The request as sent is served: the case runs.
            wire::Reply reply{};
            EXPECT_EQ(recv(conn, &reply, sizeof reply, 0), ssize_t(sizeof reply));
            EXPECT_EQ(reply.kind, wire::kStarted);
        }
        close(conn);

        // The case holds its output open while it runs.
        std::string output;
        bool closed = false;
        const auto until = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            pollfd readable{out[0], POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            char buffer[4096];
            if (left.count() <= 0 || poll(&readable, 1, int(left.count())) <= 0)
                break;
            const ssize_t got = read(out[0], buffer, sizeof buffer);
            closed = got == 0;
            if (got <= 0)
                break;
            output.append(buffer, std::size_t(got));
        }
        EXPECT_TRUE(closed) << "the case outlived its launcher: " << output;
        close(out[0]);
    }
    const Ended next = Launch(m_probe, "Probe.Passes", env).Wait();
    EXPECT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.output;
    EXPECT_EQ(Printed(next.output, "parent"), Printed(first.output, "parent")) << "the server did not stay";
}

// A server ends after its idle time, and when its program file is built again (the next
// launcher starts the new program).
TEST_F(TestLauncher, AServerEndsWhenIdleOrWhenItsProgramChanges)
{
    const std::string copy = m_home.file("probe");
    std::filesystem::copy_file(m_probe, copy);

    const Ended idle = Launch(copy, "Probe.Passes", With({"QX_TEST_SERVER_IDLE=1"})).Wait();
    const std::string idleServer = Printed(idle.output, "parent");
    ASSERT_FALSE(idleServer.empty()) << idle.output;
    EXPECT_TRUE(Gone(std::stoi(idleServer), 10s)) << "an idle server stayed";

    const Ended first = Launch(copy, "Probe.Passes", With({"QX_TEST_SERVER_IDLE=600"})).Wait();
    const std::string oldServer = Printed(first.output, "parent");
    ASSERT_FALSE(oldServer.empty()) << first.output;
    const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), later, 0), 0);
    const Ended second = Launch(copy, "Probe.Passes", With({"QX_TEST_SERVER_IDLE=600"})).Wait();
    EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0) << second.output;
    EXPECT_NE(Printed(second.output, "parent"), oldServer);
    EXPECT_TRUE(Gone(std::stoi(oldServer), 10s)) << "the server of the old program stayed";
}

}  // namespace
