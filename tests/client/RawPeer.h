#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace qx::client::test {

// A plain TCP peer on 127.0.0.1 for the socket tests: listens on a free port, accepts one
// connection and writes or reads raw bytes, each step bounded in time.
class RawPeer {
public:
    explicit RawPeer(int backlog = 4);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    uint16_t port() const { return m_port; }
    std::string portText() const { return std::to_string(m_port); }
    int listenFd() const { return m_listen; }
    // Accepts the pending connection; false when none comes within the time.
    bool Accept(std::chrono::milliseconds within = std::chrono::seconds(5));
    bool Write(const std::string& bytes);
    // Reads until `count` bytes have come or the time is up.
    std::string Read(std::size_t count, std::chrono::milliseconds within = std::chrono::seconds(5));
    void Close();  // the accepted connection
    // Sets a small receive buffer on the accepted connection.
    void SetReceiveBuffer(int bytes);

private:
    int m_listen = -1;
    int m_conn = -1;
    uint16_t m_port = 0;
};

// Pumps the calling thread's notification loop until `done` or the time is up; returns done().
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds within = std::chrono::seconds(5));
// Pumps for a while, whatever happens.
void PumpFor(std::chrono::milliseconds time);

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A port on 127.0.0.1 nobody listens on.
uint16_t ClosedPort();

}  // namespace qx::client::test
