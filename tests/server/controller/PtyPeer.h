#pragma once
// The far end of a pseudo terminal, scripted by a test: the product opens the terminal's
// slave path as its serial port.
#include "server/controller/CSerialInterface.h"
#include "tests/server/controller/RecordingConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace qx::test {

class PtyPeer {
public:
    PtyPeer()
    {
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0 && ::grantpt(m_fd) == 0 && ::unlockpt(m_fd) == 0)
            m_path = ::ptsname(m_fd);
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPeer() { ::close(m_fd); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& Path() const { return m_path; }
    void Write(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else {
                pollfd p{m_fd, POLLOUT, 0};
                ::poll(&p, 1, 50);
            }
        }
    }
    // Exactly n bytes, or what came before the time-out.
    std::string Read(std::size_t n, int timeoutMs = 3000)
    {
        std::string out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char c;
            if (::read(m_fd, &c, 1) == 1)
                out.push_back(c);
        }
        return out;
    }
    // Everything until nothing came for quietMs.
    std::string ReadQuiet(int quietMs)
    {
        std::string out;
        for (;;) {
            const std::string b = Read(1, quietMs);
            if (b.empty())
                return out;
            out += b;
        }
    }

    // One block from the server, taken and acknowledged; its data ("<none>" when it fails).
    std::string TakeBlock(int timeoutMs = 3000)
    {
        if (Read(1, timeoutMs) != "\x02")
            return "<none>";
        Write("\x10");
        std::string data;
        for (;;) {
            const std::string b = Read(1, timeoutMs);
            if (b.empty())
                return "<none>";
            if (b[0] == 0x10) {
                const std::string next = Read(1, timeoutMs);
                if (next == "\x03")
                    break;
                if (next != "\x10")
                    return "<none>";
            }
            data += b;
        }
        Read(1, timeoutMs);  // the check character
        Write("\x10");
        return data;
    }
    // One block to the server; true when it was taken.
    bool GiveBlock(const std::string& data);

private:
    int m_fd = -1;
    std::string m_path;
};

// The serial interface with every message it handles written down.
class RecordingSerial : public CSerialInterface {
public:
    using CSerialInterface::CSerialInterface;
    ~RecordingSerial() override { Thread().Stop(2000); }
    void HandleMessage(std::size_t length, std::string_view text) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_handled.emplace_back(text.substr(0, length));
        }
        m_cv.notify_all();
        CSerialInterface::HandleMessage(length, text);
    }
    std::vector<std::string> Handled()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handled;
    }
    bool WaitHandled(std::size_t n, int timeoutMs = 3000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_handled.size() >= n; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_handled;
};

// A 3964R block as it goes on the wire: DLEs doubled, DLE ETX, the check character.
inline std::string WireBlock(const std::string& data)
{
    std::string out;
    unsigned char bcc = 0;
    for (const char c : data) {
        out.push_back(c);
        bcc ^= static_cast<unsigned char>(c);
        if (c == 0x10) {
            out.push_back(c);
            bcc ^= 0x10;
        }
    }
    out += "\x10\x03";
    out.push_back(static_cast<char>(bcc ^ 0x13));
    return out;
}

inline bool PtyPeer::GiveBlock(const std::string& data)
{
    Write("\x02");
    if (Read(1) != "\x10")
        return false;
    Write(WireBlock(data));
    return Read(1) == "\x10";
}

}  // namespace qx::test
