// The main program started and stopped through QuorvantixManager, as a plant's start-up
// script does it: the stack's home, simulator and files, but no main program of the fixture's
// own. The manager leaves the program it starts running in a session of its own, so the
// program is found through the instance registry and /proc, never as a child of this test.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/api/CQuorvantix.h"
#include "platform/instance/InstanceRegistry.h"
#include "tests/e2e/E2eStack.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using client::CQuorvantix;
using sim::SimRecord;

struct ManagerRun {
    bool ended = false;
    int exitCode = -1;
    std::string out;
    std::string err;
};

class E2eManager : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_stack = std::make_unique<E2eStack>();
        s_error.clear();
        std::string error;
        if (!s_stack->Prepare(error))
            s_error = "the stack did not start: " + error;
    }
    static void TearDownTestSuite() { s_stack.reset(); }

protected:
    void SetUp() override { ASSERT_TRUE(s_error.empty()) << s_error; }
    void TearDown() override
    {
        // The manager's runs hand their output files on to the program they start.
        for (const std::string& file : m_outputs)
            for (const std::string& line : UnexpectedUnattended(ReadAll(file)))
                ADD_FAILURE() << "the main program answered a question by itself: " << line;
        if (HasFailure()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::string folder =
                s_stack->KeepArtefacts(std::string(info->test_suite_name()) + "." + info->name());
            for (const std::string& file : m_outputs)
                WriteAll(folder + "/" + fs::path(file).filename().string(), ReadAll(file));
            std::cerr << "artefacts kept in " << folder << "\n";
        }
        // Whatever the scenario left running goes by its pid.
        for (const pid_t pid : MainProcesses())
            ::kill(pid, SIGKILL);
    }

    static E2eStack& Stack() { return *s_stack; }

    // build/bin/QuorvantixManager with the arguments, in the stack's working folder; its
    // output in files of the stack's home (the program it starts writes there too).
    ManagerRun RunManager(const std::vector<std::string>& arguments)
    {
        const std::string name = Stack().Home() + "/manager-" + std::to_string(++m_runs);
        platform::StartOptions options;
        options.workingDirectory = Stack().Work();
        options.stdoutFile = name + ".stdout";
        options.stderrFile = name + ".stderr";
        m_outputs.push_back(options.stdoutFile);
        m_outputs.push_back(options.stderrFile);
        std::vector<std::string> argv{BinFolder() + "/QuorvantixManager"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string error;
        ManagerRun run;
        auto manager = platform::Process::Start(argv, options, &error);
        if (!manager) {
            run.err = error;
            return run;
        }
        run.ended = manager->Wait(30s, &run.exitCode) == platform::Process::WaitResult::Exited;
        manager.reset();
        run.out = ReadAll(options.stdoutFile);
        run.err = ReadAll(options.stderrFile);
        return run;
    }

    // The live processes of build/bin/Quorvantix with this stack's home (other stacks may run
    // the same program at the same time).
    static std::vector<pid_t> MainProcesses()
    {
        std::vector<pid_t> found;
        std::error_code error;
        const fs::path program = fs::canonical(BinFolder() + "/Quorvantix", error);
        const std::string home = std::string(1, '\0') + "HOME=" + Stack().Home() + '\0';
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::error_code ignored;
            if (fs::read_symlink(entry.path() / "exe", ignored) != program)
                continue;
            if ((std::string(1, '\0') + ReadAll((entry.path() / "environ").string())).find(home) != std::string::npos)
                found.push_back(static_cast<pid_t>(std::stol(name)));
        }
        return found;
    }

    static std::vector<pid_t> Instances()
    {
        std::vector<pid_t> pids;
        for (const platform::InstanceEntry& entry : platform::FindInstances())
            pids.push_back(entry.pid);
        return pids;
    }

    // Waits until the condition holds; false when the limit passed first.
    template <typename Condition>
    static bool WaitUntil(Condition condition, std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    static std::string PidText(pid_t pid)
    {
        char text[24];
        std::snprintf(text, sizeof text, "%.6i", static_cast<int>(pid));
        return text;
    }

    // The connection the main program made to the simulator last: its client number on the
    // event channel; 0 when there is none.
    static int ControllerClient()
    {
        int client = 0;
        for (const SimRecord& r : Stack().Sim().Recorder().Snapshot())
            if (r.channel == "evt" && r.dir == SimRecord::Dir::In && r.bytes.find("11:Tag_KEM:33:") != std::string::npos)
                client = r.client;
        return client;
    }

    static std::vector<std::string> UnexpectedUnattended(const std::string& text)
    {
        // The first start without a database asks once for a database file.
        const std::string expected =
            "file chooser \"\": \"name \\\"\\\", default extension \\\"\\\", filters \\\"Database Files";
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            if (line.find("unattended:") != std::string::npos && line.find(expected) == std::string::npos)
                lines.push_back(line);
        return lines;
    }

private:
    static std::unique_ptr<E2eStack> s_stack;
    static std::string s_error;
    int m_runs = 0;
    std::vector<std::string> m_outputs;
};

std::unique_ptr<E2eStack> E2eManager::s_stack;
std::string E2eManager::s_error;

TEST_F(E2eManager, StartsAndStopsTheMainProgram)
{
    ASSERT_TRUE(Instances().empty());
    ManagerRun start = RunManager({"start"});
    ASSERT_TRUE(start.ended) << "QuorvantixManager start did not end within 30 s";
    EXPECT_EQ(start.exitCode, 0) << start.err;
    // The program it started writes to the same output; its lines may come between.
    const std::size_t starting = start.out.find("Starting Quorvantix...\n");
    EXPECT_EQ(starting, 0u) << start.out;
    EXPECT_NE(start.out.find("\nStarted successfully\n", starting), std::string::npos) << start.out;

    pid_t pid = 0;
    ASSERT_TRUE(WaitUntil([&] { return Instances().size() == 1; }, 30s)) << "no instance registered within 30 s";
    pid = Instances().front();
    EXPECT_EQ(MainProcesses(), std::vector<pid_t>{pid}) << "the instance is not build/bin/Quorvantix of this home";
    ASSERT_TRUE(Stack().WaitListening(30s)) << "the main program's remote server did not listen";

    CQuorvantix q;
    q.put_m_iCommandTimeout(10);
    ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
    const int controllerClient = ControllerClient();
    ASSERT_NE(controllerClient, 0) << "the main program did not connect to the simulator";
    int lost = 0;
    q.OnConnectionLost = [&] { ++lost; };

    // Without an argument: one instance is enough.
    const ManagerRun again = RunManager({});
    ASSERT_TRUE(again.ended);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "Quorvantix already started. (PROC_ID:" + PidText(pid) + ")\n");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Instances(), std::vector<pid_t>{pid});
    EXPECT_EQ(MainProcesses(), std::vector<pid_t>{pid}) << "a second main program was started";

    const ManagerRun stop = RunManager({"stop"});
    ASSERT_TRUE(stop.ended);
    EXPECT_EQ(stop.exitCode, 0) << stop.err;
    EXPECT_EQ(stop.out, "Stopping Quorvantix instances...\nFound instance: (PROC_ID:" + PidText(pid) +
                            ") - closing <OK>\nStopped succesfully...\n");

    // The client hears of it once, at the latest while its next command waits.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_LT(q.GetLaserStatus(), 0);
    EXPECT_LE(std::chrono::steady_clock::now() - before, 11s) << "longer than the command time-out and 1 s";
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(Instances().empty());
    EXPECT_TRUE(WaitUntil([] { return MainProcesses().empty(); }, 5s)) << "a Quorvantix process is left";
    EXPECT_TRUE(Stack().Sim().Recorder().WaitFor(
        [&](const sim::SimRecorder::Records& records) {
            for (const SimRecord& r : records)
                if (r.channel == "evt" && r.client == controllerClient && r.dir == SimRecord::Dir::Note &&
                    r.bytes == "closed")
                    return true;
            return false;
        },
        5s))
        << "the simulator did not see the main program's connection close";
    q.OnConnectionLost = nullptr;
    q.Disconnect();

    // A new start serves a new client.
    start = RunManager({"start"});
    ASSERT_TRUE(start.ended);
    EXPECT_EQ(start.exitCode, 0) << start.out << start.err;
    ASSERT_TRUE(WaitUntil([&] { return Instances().size() == 1; }, 30s));
    ASSERT_TRUE(Stack().WaitListening(30s));
    CQuorvantix next;
    next.put_m_iCommandTimeout(10);
    EXPECT_EQ(next.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    std::string version;
    EXPECT_EQ(next.GetVersion(0, version), 1);
    next.Disconnect();
    const ManagerRun last = RunManager({"stop"});
    EXPECT_EQ(last.exitCode, 0) << last.out << last.err;
    EXPECT_TRUE(WaitUntil([] { return MainProcesses().empty(); }, 5s));
}

}  // namespace
}  // namespace qx::test
