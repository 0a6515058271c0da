#pragma once
// Raw peers of the controller simulator and a simulator holding the jobs the tests know:
// J1 (template T1 with the date variable v, set P1, configuration C1), J2 (no variables),
// comps a.obj and b.obj, database stamp 2024-06-12 10:05:07. Product tests use it too.
#include "ctrlsim/CtrlSim.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace qx::test {

using namespace std::chrono_literals;

// A blocking TCP socket with time-outs, speaking bytes only.
class RawSocket {
public:
    RawSocket() = default;
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool Connect(const std::string& address, int port);
    bool Send(std::string_view bytes);
    // Everything that arrives until nothing came for `quiet` (at most `limit` in all).
    std::string ReadFor(std::chrono::milliseconds quiet, std::chrono::milliseconds limit = 3000ms);
    // Exactly n bytes, or what came before the time-out.
    std::string ReadExactly(std::size_t n, std::chrono::milliseconds timeout = 3000ms);
    // One frame "<n>:" + n - 1 bytes; its message, or "<none>".
    std::string ReadFrame(std::chrono::milliseconds timeout = 3000ms);
    // True when the peer closed within the time-out.
    bool WaitClosed(std::chrono::milliseconds timeout = 2000ms);
    void Close();
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
    std::string m_buffer;  // bytes read past a frame
};

// The host side of a TCP/IP connection as the server opens it.
class RawHost {
public:
    // Connects P, waits, connects P + 1, sends the handshake and the name. False when a step
    // fails; tagReply gets what the command socket answered.
    bool Open(const std::string& address, int port, const std::string& name = "Tester");
    std::string Command(const std::string& text, std::chrono::milliseconds timeout = 3000ms);
    RawSocket cmd, evt;
    std::string tagReply;
};

std::string Frame(std::string_view message);
std::string EventFrame(std::string_view message);  // the host's event frames: n = length

// A started simulator over a fresh root with the known jobs.
class SimFixture : public ::testing::Test {
protected:
    void TearDown() override;
    // Starts it; adjust may change the settings first.
    void StartSim(const std::function<void(sim::SimSettings&)>& adjust = {});
    // Opens the host and waits until the simulator knows its name (events reach it from then
    // on), and takes the counters it hears first.
    void OpenHost(RawHost& host, const std::string& name = "Tester");
    bool WaitForText(const std::string& channel, sim::SimRecord::Dir dir, const std::string& text,
                     std::chrono::milliseconds timeout = 3000ms);

    std::unique_ptr<TempDir> folder;  // the root: a killed case's is removed by a later program
    std::string root;
    std::unique_ptr<sim::CtrlSim> sim;
};

// Fills a controller database with the known jobs and stamps it.
void AddKnownJobs(sim::SimController& controller);

}  // namespace qx::test
