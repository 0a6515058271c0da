// Bulk data over the serial link: bytes on the wire per payload byte and time per 200-byte
// block, against a peer on a pty that paces every byte as a 19200-baud line (11 bits, 8E1).
#include "server/controller/CSerialInterface.h"
#include "server/controller/PConnectionEvents.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Measures what bulk data costs on a slow serial line. CSerialInterface opens the pty of a
// PacedPeer under the name COM1 and sends blocks; the peer's thread plays the controller, answers
// the handshake and counts the bytes of both directions. It sleeps this long for every byte,
// 11000000 / 19200 = 572 microseconds after truncation, which sets the pace. The benchmark then
// relates the counted bytes and the elapsed time to the payload.
constexpr auto kByteTime = std::chrono::microseconds(11 * 1000000 / 19200);

class QuietConnection : public PConnectionEvents {
public:
    void NotifyState(const std::string&) override {}
    void NotifyLaserProperty(const std::string&, const std::string&) override {}
    void NotifyJob(const std::string&) override {}
    void NotifyVariables(const std::string&) override {}
    void NotifyCounters(long, long, long, long, long) override {}
    void NotifyMessage(const std::string&) override {}
    void NotifyDbModified() override {}
    void UpdateChangesId(long) override {}
    void NotifyProgress(int, int) override {}
    void SetLastError(const std::string&) override {}
    std::string GetLastError() const override { return {}; }
    void OnLinkLost() override {}
};

// The controller's side: takes every block and answers it with the block 0x05.
class PacedPeer {
public:
    PacedPeer()
    {
        // O_NOCTTY keeps the pty from becoming the program's controlling terminal. The grant and
        // unlock must follow before anyone can open the other end by its path.
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(m_fd);
        ::unlockpt(m_fd);
        // ptsname may return a static buffer, so the path is copied.
        m_path = ::ptsname(m_fd);
        m_thread = std::thread([this] { Run(); });
    }
    ~PacedPeer()
    {
        // Get looks at the flag at least every 50 ms while idle, so the join ends; the descriptor
        // is closed only when the thread no longer uses it.
        m_bStop = true;
        m_thread.join();
        ::close(m_fd);
    }
    const std::string& Path() const { return m_path; }
    std::atomic<long> wireBytes{0};

private:
    // Gives up only when the peer is stopping; a silent line just means another poll.
    bool Get(char& c)
    {
        while (!m_bStop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1 && ::read(m_fd, &c, 1) == 1) {
                ++wireBytes;
                std::this_thread::sleep_for(kByteTime);
                return true;
            }
        }
        return false;
    }
    void Put(const std::string& bytes)
    {
        for (const char c : bytes) {
            // Sleeping before the write delivers the byte no earlier than the line would.
            std::this_thread::sleep_for(kByteTime);
            [[maybe_unused]] ssize_t n = ::write(m_fd, &c, 1);
            ++wireBytes;
        }
    }
    void Run()
    {
        char c;
        while (Get(c)) {
            if (c != 0x02)
                continue;
            Put("\x10");
            bool dle = false;
            while (Get(c)) {
                if (dle && c == 0x03)
                    break;
                // A 0x10 counts as a prefix only if the byte before it was not one. So 0x10 0x03
                // ends the block, while in 0x10 0x10 0x03 the second 0x10 clears the flag and
                // reading goes on.
                dle = !dle && c == 0x10;
            }
            Get(c);  // check character
            Put("\x10");
            Put("\x02");
            if (!Get(c))
                return;
            // The last byte is the XOR of the three before it: 0x05 ^ 0x10 is 0x15, and 0x15 ^
            // 0x03 is 0x16.
            Put(std::string("\x05\x10\x03\x16", 4));
            Get(c);
        }
    }

    int m_fd = -1;
    std::string m_path;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

void BM_SerialBulkToController(benchmark::State& state)
{
    // Declared before the link, so the peer still answers while the link is destroyed.
    PacedPeer peer;
    QuietConnection connection;
    CSerialInterface link(&connection, "COM1", SerialPortMap{{"COM1", peer.Path()}});
    if (!link.Open()) {
        state.SkipWithError("pty not opened");
        return;
    }
    const std::string data(static_cast<std::size_t>(state.range(0)), 'd');
    long blocks = 0;
    for (auto _ : state) {
        if (!link.TransferBlock(data.data(), data.size(), false, 5000, false)) {
            state.SkipWithError("transfer failed");
            return;
        }
        // Rounds up to whole blocks of 200: 2000 bytes give 10, 2001 would give 11.
        blocks += (state.range(0) + 199) / 200;
    }
    state.counters["wire_per_payload_byte"] =
        static_cast<double>(peer.wireBytes) / static_cast<double>(state.iterations() * state.range(0));
    // kInvert turns blocks per second into seconds per block.
    state.counters["s_per_block"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate |
                                                                                      benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The payload alone takes 2000 * 572 microseconds, over 1.1 s per iteration, so three are enough.
BENCHMARK(BM_SerialBulkToController)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
