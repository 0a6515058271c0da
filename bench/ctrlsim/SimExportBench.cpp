// The simulator's bulk export of a 64 MiB database to a host over TCP/IP on 127.0.0.1:
// "TExport:", the header, then 8000-byte blocks each acknowledged by the host.
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimText.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Returns a connected descriptor that the caller has to close; a refused connection ends in an
// exception.
int Connect(const std::string& address, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        throw std::runtime_error("connect");
    return fd;
}

// send may accept only part of the bytes, so the view is shortened by what was taken until nothing
// is left.
void SendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), 0);
        if (n <= 0)
            throw std::runtime_error("send");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// TCP delivers a stream without message borders, so one recv may bring less than asked for. A
// result of 0 means the other side has closed, which is treated as an error because the wanted
// bytes can no longer come.
std::string ReadExactly(int fd, std::size_t n)
{
    std::string out(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, out.data() + got, n - got, 0);
        if (r <= 0)
            throw std::runtime_error("recv");
        got += static_cast<std::size_t>(r);
    }
    return out;
}

// A frame starts with its length in decimal, and that length includes the colon after it. For
// "9:TExport:" the loop collects "9", consumes the colon and then reads the remaining 8 bytes,
// "TExport:".
std::string ReadFrame(int fd)
{
    std::string length;
    for (char c = ReadExactly(fd, 1)[0]; c != ':'; c = ReadExactly(fd, 1)[0])
        length += c;
    return ReadExactly(fd, static_cast<std::size_t>(*qx::sim::ReadUnsigned(length) - 1));
}

void BM_SimExport(benchmark::State& state)
{
    // mkdtemp writes the final name into this array, so it must be writable; afterwards it names
    // both the simulator's root and the folder to delete.
    char pattern[] = "/tmp/qx-simbench-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp");
    qx::sim::SimSettings settings;
    settings.root = pattern;
    settings.address = "auto";
    qx::sim::CtrlSim sim(settings);
    std::string error;
    if (!sim.Start(error))
        throw std::runtime_error(error);
    // 64 entries of 2^20 characters make the 64 MiB. Each text repeats one letter, from 'a' to 'z'
    // and then from 'a' again at entry 26.
    sim.WithController([](qx::sim::SimController& c) {
        for (int i = 0; i < 64; ++i) {
            auto* text = new CTextString(&c.Database());
            text->SetText(std::string(std::size_t{1} << 20, static_cast<char>('a' + i % 26)));
            c.Database().InsertEntry(text, "Config", ("Big" + std::to_string(i)).c_str());
        }
    });
    // Two connections are used, the second on the next port. The exports below run on the first
    // alone, and all of this setup stays outside the measured loop.
    const int cmd = Connect(sim.Address(), sim.Port());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int evt = Connect(sim.Address(), sim.Port() + 1);
    SendAll(evt, "11:Tag_KEM:33:");
    // The simulator's frame is read here so that it is not left in the stream, where it would be
    // taken for the export header.
    ReadFrame(cmd);
    SendAll(evt, "Bench:");
    std::size_t total = 0;
    for (auto _ : state) {
        SendAll(cmd, "9:TExport:");
        const std::string header = ReadFrame(cmd) + ":";
        qx::sim::FieldReader f(header);
        f.Next();
        // After the skipped first field come the block size, the number of blocks and the total
        // number of bytes.
        const auto size = f.NextNumber(), count = f.NextNumber(), all = f.NextNumber();
        SendAll(cmd, "1");
        for (std::int64_t j = 1; j <= *count; ++j) {
            // The last block holds only the rest: 20000 bytes in blocks of 8000 give lengths of
            // 8000, 8000 and 20000 - 16000 = 4000.
            const std::size_t length = static_cast<std::size_t>(std::min<std::int64_t>(*size, *all - (j - 1) * *size));
            // Each block is preceded by its number in decimal and one more byte, so block 12 takes
            // 3 bytes beyond its data. A wrong count here would shift all later reads.
            ReadExactly(cmd, std::to_string(j).size() + 1 + length);
            SendAll(cmd, "1");
        }
        total = static_cast<std::size_t>(*all);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(total));
    ::close(cmd);
    ::close(evt);
    // The simulator stops before its root folder is deleted.
    sim.Stop();
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_SimExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
