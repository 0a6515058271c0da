// Big replies through the client socket on 127.0.0.1: a peer thread writes the telegram in
// 64 KB pieces; the socket cuts and decodes it. Reports throughput and the process's peak
// resident memory above what it held before the first reply.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "bench/support/PeakMemory.h"
#include "client/engine/CSocket.h"
#include "client/engine/MSocketSupport.h"

namespace {

using qx::client::CSocket;

// Resident and peak resident memory in KB, from /proc.
long StatusKb(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    // An unreadable status file counts as 0 KB.
    if (!f) return 0;
    char line[256];
    long value = 0;
    // The key carries its colon, so atol starts right behind it, skips the blanks and stops at the
    // unit.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, std::strlen(key)) == 0) value = std::atol(line + std::strlen(key));
    std::fclose(f);
    return value;
}

void BM_BigReply(benchmark::State& state) {
    // Decimal megabytes: an argument of 50 means 50,000,000 bytes.
    const std::size_t size = static_cast<std::size_t>(state.range(0)) * 1000 * 1000;
    std::string payload(size, 'x');
    payload.front() = payload.back() = ':';
    // Ten digits and the terminator, of which only the digits are sent. They give the payload's
    // length without the header: 0001000000 for one megabyte.
    char header[11];
    std::snprintf(header, sizeof header, "%010zu", size);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    // The port was left at 0, so the system picked a free one; it is read back here for the
    // client.
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);

    CSocket socket;
    int arrived = 0;
    socket.OnDataArrival = [&](int32_t) { ++arrived; };
    // The kernel completes the handshake from the listen backlog, so one thread can connect first
    // and accept afterwards.
    if (socket.ConnectAndWait("127.0.0.1", std::to_string(ntohs(a.sin_port))) != qx::client::sckConnected) {
        state.SkipWithError("no connection");
        return;
    }
    const int peer = ::accept(listener, nullptr, nullptr);
    // The payload is already in memory here, so it belongs to the baseline and not to the reported
    // extra.
    qx::bench::ResetPeakMemory();
    const long rssBefore = StatusKb("VmRSS:");

    for (auto _ : state) {
        const int before = arrived;
        // A thread of its own, because send blocks once the socket buffers are full and this
        // thread must be free to read.
        std::thread writer([&] {
            ::send(peer, header, 10, MSG_NOSIGNAL);
            // One megabyte goes out as 15 full pieces and a last one of 16,960 bytes.
            for (std::size_t at = 0; at < size; at += 65536)
                ::send(peer, payload.data() + at, std::min<std::size_t>(65536, size - at), MSG_NOSIGNAL);
        });
        while (arrived == before) qx::client::MSocketSupport::PumpNotifications(5);
        // Joined before the next turn, so two writers never mix their bytes on the connection.
        writer.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["peak_extra_MB"] = static_cast<double>(qx::bench::PeakMemoryKb() - rssBefore) / 1024.0;
    ::close(peer);
    ::close(listener);
}
BENCHMARK(BM_BigReply)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
