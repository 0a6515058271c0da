#pragma once
// A scripted CAN gateway on 127.0.0.N:2244: each step reads a number of bytes from the
// client, then answers with pieces (a short gap between them) or closes.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qx::test {

struct GatewayStep {
    std::size_t expect = 0;            // bytes to read before answering
    std::vector<std::string> answer;   // written one by one, 50 ms apart
    bool close = false;                // closes the connection after the answer
};

class FakeGateway {
public:
    ~FakeGateway();
    // Listens on the first free 127.0.0.N (N from 150) and serves one client.
    bool Start(std::vector<GatewayStep> steps);
    std::string Address() const { return m_address; }
    // Everything the client sent so far.
    std::string Received() const;
    // True when the client connected at all.
    bool Accepted() const { return m_bAccepted; }
    // Writes bytes to the client at once (outside the script).
    void Push(const std::string& bytes);
    void Stop();

private:
    void Serve(std::vector<GatewayStep> steps);
    bool ReadBytes(std::size_t n);

    std::string m_address;
    int m_listen = -1;
    int m_conn = -1;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bAccepted{false};
    mutable std::mutex m_lock;
    std::string m_received;
    std::thread m_thread;
};

// A free loopback address with nothing listening on 2244.
std::string UnusedLoopbackAddress();

}  // namespace qx::test
