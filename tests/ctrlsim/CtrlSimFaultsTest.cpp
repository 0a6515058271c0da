// The simulator against hosts that misbehave: hosts that vanish while a reply is half
// written, hosts that never read, and a recorder fed without end. None may take the
// simulator's CPU, memory or service from the others.
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/support/SanitizerScale.h"

#include <sys/socket.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace qx::test {
namespace {

using Clock = std::chrono::steady_clock;
using Dir = sim::SimRecord::Dir;

int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

std::chrono::nanoseconds ProcessCpuTime()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Waits until the condition holds, at most the time-out.
template <class F>
bool Eventually(F condition, std::chrono::milliseconds timeout = kSanitizerScale * 5s)
{
    const auto end = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class CtrlSimFaultsTest : public SimFixture {
protected:
    // A host whose receive window is small, so that a large reply stays half written.
    void OpenSlowHost(RawHost& host, const std::string& name)
    {
        OpenHost(host, name);
        const int small = 4096;
        ::setsockopt(host.cmd.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
};

TEST_F(CtrlSimFaultsTest, HostsThatVanishWithRepliesHalfWrittenAreReaped)
{
    StartSim();
    const int descriptors = OpenDescriptors();
    ASSERT_EQ(sim->ClientCount(), 0);
    const std::string twoLensTables = Frame("GetMorphMatrix:") + Frame("GetMorphMatrix:");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        RawHost host;
        const std::string name = "Vanishing" + std::to_string(i);
        OpenSlowHost(host, name);
        ASSERT_TRUE(host.cmd.Send(twoLensTables));
        // The first table is on its way (2 MiB: more than the connection holds) when the
        // host goes.
        ASSERT_TRUE(WaitForText("cmd", Dir::In, "GetMorphMatrix:", kSanitizerScale * 3s));
        ASSERT_EQ(host.cmd.ReadExactly(10, kSanitizerScale * 2s).size(), 10u);
        host.cmd.Close();
        host.evt.Close();
        sim->Recorder().Clear();
    }
    ASSERT_TRUE(Eventually([&] { return sim->ClientCount() == 0; })) << sim->ClientCount() << " clients left";
    EXPECT_TRUE(Eventually([&] { return OpenDescriptors() == descriptors; }))
        << OpenDescriptors() << " descriptors, " << descriptors << " before";
    // Idle again: the serving thread sleeps in poll.
    const auto cpu = ProcessCpuTime();
    std::this_thread::sleep_for(1s);
    // (A sanitizer's own threads take their share; a busy loop would take all of it.)
    EXPECT_LT(ProcessCpuTime() - cpu, kSanitizerScale * 50ms) << "more than 5 % of a second";
    // Every slot is free: eight hosts at once are served, the ninth refused as before.
    std::vector<std::unique_ptr<RawHost>> hosts;
    for (int i = 0; i < 8; ++i) {
        hosts.push_back(std::make_unique<RawHost>());
        OpenHost(*hosts.back(), "Host" + std::to_string(i));
        EXPECT_EQ(hosts.back()->Command("GetState:"), "State:Stand-by");
    }
    RawSocket ninth;
    ASSERT_TRUE(ninth.Connect(sim->Address(), sim->Port()));
    EXPECT_EQ(ninth.ReadFor(200ms), "CF:127.0.0.1:8");
}

TEST_F(CtrlSimFaultsTest, AHostThatNeverReadsIsClosedWhenItsRepliesPassTheLimit)
{
    StartSim([](sim::SimSettings& s) { s.maxQueued = 8u << 20; });
    RawHost idle;
    OpenSlowHost(idle, "Idle");
    std::string requests;
    for (int i = 0; i < 300; ++i)
        requests += Frame("GetMorphMatrix:");
    ASSERT_TRUE(idle.cmd.Send(requests));
    ASSERT_TRUE(WaitForText("cmd", Dir::Error, "host reads nothing", kSanitizerScale * 3s));
    EXPECT_TRUE(Eventually([&] { return sim->ClientCount() == 0; }));
    // Others are served as before.
    RawHost other;
    OpenHost(other, "Other");
    EXPECT_EQ(other.Command("GetState:"), "State:Stand-by");
    EXPECT_EQ(sim::SimSettings().maxQueued, std::size_t{64} << 20);
}

TEST_F(CtrlSimFaultsTest, TheRecorderKeepsABoundedWindow)
{
    sim::SimRecorder recorder;
    EXPECT_EQ(sim::SimSettings().recordWindow, sim::SimRecorder::kDefaultWindow);
    recorder.SetWindow(3000);
    for (int i = 0; i < 10; ++i)
        recorder.Add("2012", 1, Dir::In, std::to_string(i) + std::string(999, '.'));
    const auto records = recorder.Snapshot();
    ASSERT_FALSE(records.empty());
    EXPECT_LT(records.size(), 3u);
    EXPECT_EQ(records.back().bytes.substr(0, 1), "9");
    EXPECT_EQ(recorder.Dropped() + records.size(), 10u);
    EXPECT_TRUE(recorder.WaitForText("2012", Dir::In, "9...", 0ms));
    recorder.SetWindow(0);
    EXPECT_TRUE(recorder.Snapshot().empty());
}

TEST_F(CtrlSimFaultsTest, BytesIntoTheRecordPortLeaveOnlyTheWindowInMemory)
{
    StartSim([](sim::SimSettings& s) { s.recordWindow = 1u << 20; });
    RawSocket record;
    ASSERT_TRUE(record.Connect(sim->Address(), 2012));
    const std::string chunk(1u << 20, 'r');
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(record.Send(chunk));
    record.Close();
    ASSERT_TRUE(WaitForText("2012", Dir::Note, "closed", kSanitizerScale * 3s));
    std::size_t held = 0;
    for (const auto& r : sim->Recorder().Snapshot())
        held += r.bytes.size();
    EXPECT_LE(held, 1u << 20);
    EXPECT_GT(sim->Recorder().Dropped(), 0u);
}

TEST_F(CtrlSimFaultsTest, ARecordFileGetsEveryRecordAndMemoryNone)
{
    const std::string file = std::filesystem::temp_directory_path() / ("qx-ctrlsim-record-" + std::to_string(::getpid()));
    std::filesystem::remove(file);
    StartSim([&](sim::SimSettings& s) {
        s.recordFile = file;
        s.recordWindow = 0;
    });
    RawHost host;
    ASSERT_TRUE(host.Open(sim->Address(), sim->Port(), "Streamed"));
    ASSERT_TRUE(Eventually([&] { return sim->ClientNames() == std::vector<std::string>{"Streamed"}; }));
    EXPECT_EQ(host.Command("GetState:"), "State:Stand-by");
    const auto lines = [&] {
        std::ifstream in(file);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    // The reply's record follows its write, which the host may read first.
    EXPECT_TRUE(Eventually([&] { return lines().find("State:Stand-by") != std::string::npos; }));
    EXPECT_NE(lines().find("client Streamed"), std::string::npos);
    EXPECT_NE(lines().find("10:GetState:"), std::string::npos);
    EXPECT_TRUE(sim->Recorder().Snapshot().empty());
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace qx::test
