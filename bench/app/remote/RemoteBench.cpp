// The remote-control server in process over 127.0.0.1: round trips of a small
// request (p50 and p99 as counters) and requests of 1, 10 and 50 MB whose raw
// tail a handler receives; broadcasts to clients of which one reads nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/datatree/CXmlQxConnectionList.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/CommandV1.h"
#include "app/remote/ControlModeInterface.h"
#include "app/remote/IDatabaseCommands.h"
#include "app/remote/InterfaceProtocolV1.h"
#include "platform/sys/SyncEvent.h"
#include "tests/app/remote/BroadcastClients.h"

namespace {

int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// A server thread and one client past the handshake; without an executor of the caller's
// a bare one of its own runs the commands.
class Session {
public:
    explicit Session(CQuorvantixCommands* executor = nullptr)
    {
        RemoteServerOptions options;
        options.settings.basePort = FreePort();
        // The largest text measured is 50 MB, past the default limit; a site raises it so.
        options.settings.maxTemplateTextSize = std::int64_t{64} << 20;
        options.executor = executor ? executor : &m_executor;
        options.clients = &m_clients;
        options.startEvent = &m_start;
        m_start.Set();
        m_server.Start(options);
        for (int attempt = 0; attempt < 500; ++attempt) {
            m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(options.settings.basePort));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                break;
            ::close(m_fd);
            m_fd = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_ok = Exchange(":Version:3:") == "0000000005:ACK:";
    }
    ~Session()
    {
        ::close(m_fd);
        m_server.Stop();
    }
    bool ok() const { return m_ok; }

    // One request (nine-digit prefix) and its reply.
    std::string Exchange(const std::string& body)
    {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%.9d", static_cast<int>(body.size()));
        // Prefix and body as they are: a copy of a body of tens of megabytes into fresh
        // memory would cost this side more than the server's whole reception.
        if (!SendAll(prefix, MSG_MORE) || !SendAll(body, 0))
            return {};
        std::string reply;
        char buffer[4096];
        while (reply.size() < 10 || reply.size() < 10 + std::stoul(reply.substr(0, 10))) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return {};
            reply.append(buffer, static_cast<std::size_t>(n));
        }
        return reply;
    }

private:
    bool SendAll(std::string_view bytes, int flags)
    {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | flags);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    qx::platform::SyncEvent m_start{qx::platform::SyncEvent::Mode::ManualReset};
    CQuorvantixCommands m_executor;
    CXmlQxConnectionList m_clients;
    RemoteControlServerThread m_server;
    int m_fd = -1;
    bool m_ok = false;
};

void BM_RoundTrips(benchmark::State& state)
{
    Session session;
    if (!session.ok()) {
        state.SkipWithError("no session");
        return;
    }
    std::vector<double> micros;
    micros.reserve(10000);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (session.Exchange(":GetVersion:").empty()) {
                state.SkipWithError("no reply");
                return;
            }
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                                 .count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(BM_RoundTrips)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LargeRequest(benchmark::State& state)
{
    std::size_t received = 0;
    CommandV1::RegisterHandler("SetTemplateText", [&](CommandV1& command, InterfaceProtocolV1& connection) {
        received = command.RawTail().size();
        connection.SendAck();
        return true;
    });
    Session session;
    const std::string request = ":SetTemplateText:" + std::string(static_cast<std::size_t>(state.range(0)) << 20, 't') + ":";
    for (auto _ : state) {
        if (session.Exchange(request) != "0000000005:ACK:") {
            state.SkipWithError("no reply");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(request.size()));
    state.counters["tail_bytes"] = static_cast<double>(received);
    CommandV1::RegisterHandler("SetTemplateText", nullptr);
}
BENCHMARK(BM_LargeRequest)->Arg(1)->Arg(10)->Arg(30)->Arg(50)->Unit(benchmark::kMillisecond);

// 1000 broadcasts of a 4 KiB document to three reading clients, without (0) and with (1) a
// fourth client that reads nothing; the time includes the readers' reception of all.
void BM_Broadcasts(benchmark::State& state)
{
    const bool idle = state.range(0) != 0;
    const std::string document = "<doc>" + std::string(4096 - 11, 'n') + "</doc>";
    for (auto _ : state) {
        state.PauseTiming();
        auto clients = std::make_unique<qx::test::BroadcastClients>(3, idle);
        if (!clients->IsReady()) {
            state.SkipWithError("no clients");
            break;
        }
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            clients->List().Send(document.c_str());
        if (!clients->WaitReceived(1000, std::chrono::seconds(60))) {
            state.SkipWithError("not all received");
            break;
        }
        state.PauseTiming();
        clients.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Broadcasts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "SetTemplateText" of 1, 10 and 50 MB through its handler to an executor that takes the
// text (linear in the size).
void BM_SetTemplateText(benchmark::State& state)
{
    class Taker : public CQuorvantixCommands, public qx::remote::IDatabaseCommands {
    public:
        Taker() { SetTopics({.database = this}); }
        int SetTemplateText(const std::string&, std::string_view text, int, int) override
        {
            received = text.size();
            return qxcOk;
        }
        std::size_t received = 0;
    } executor;
    RegisterDatabaseCommands();
    Session session(&executor);
    const std::string request =
        ":SetTemplateText:Job:" + std::string(static_cast<std::size_t>(state.range(0)) << 20, 't') + ":";
    for (auto _ : state) {
        if (session.Exchange(request) != "0000000005:ACK:") {
            state.SkipWithError("no reply");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(request.size()));
    state.counters["text_bytes"] = static_cast<double>(executor.received);
}
BENCHMARK(BM_SetTemplateText)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
