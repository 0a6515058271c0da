#pragma once
// Remote-control connections over 127.0.0.1, registered with the client list as the server
// registers them: readers whose peers count the XML notifications they receive, and
// optionally one whose peer reads nothing. Free of gtest, for the tests and the benchmark.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/datatree/CXmlQxConnectionList.h"
#include "app/remote/InterfaceProtocolV1.h"
#include "platform/net/CBlockedSocket.h"

namespace qx::test {

class BroadcastClients {
public:
    struct Client {
        CBlockedSocket socket;  // the program's end
        int peer = -1;          // the remote client's end
        std::shared_ptr<InterfaceProtocolV1> connection;
        std::atomic<int> telegrams{0};
        std::atomic<bool> closed{false};
        std::thread reader;
    };

    BroadcastClients(int readers, bool withIdle, const qx::remote::RemoteSettings& settings = {})
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (!m_listener.Create() || !m_listener.Bind(address) || !m_listener.Listen() ||
            !m_listener.GetLocalAddress(address))
            return;
        for (int i = 0; i < readers + (withIdle ? 1 : 0); ++i) {
            auto client = std::make_unique<Client>();
            const bool isIdle = withIdle && i == readers;
            client->peer = ::socket(AF_INET, SOCK_STREAM, 0);
            if (isIdle) {
                // A small window: what the client does not read soon fills the connection.
                const int small = 4096;
                ::setsockopt(client->peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            }
            sockaddr_in peerAddress{};
            if (::connect(client->peer, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                !m_listener.Accept(client->socket, peerAddress))
                return;
            client->connection = std::make_shared<InterfaceProtocolV1>(settings, nullptr, &m_list);
            client->connection->Attach(&client->socket);
            if (!isIdle) {
                Client* c = client.get();
                client->reader = std::thread([c] { Read(*c); });
            }
            (isIdle ? m_idle : m_readers.emplace_back()) = std::move(client);
        }
        m_bReady = true;
    }
    BroadcastClients(const BroadcastClients&) = delete;
    BroadcastClients& operator=(const BroadcastClients&) = delete;
    ~BroadcastClients()
    {
        // As the server ends a session: shut down, leave the list, close.
        for (Client* client : All()) {
            client->socket.Shutdown();
            if (client->connection)
                client->connection->Detach();
            ::shutdown(client->peer, SHUT_RDWR);
            if (client->reader.joinable())
                client->reader.join();
            client->socket.Close();
            ::close(client->peer);
        }
        m_listener.Close();
    }

    bool IsReady() const { return m_bReady; }
    // The clients' list the connections joined.
    CXmlQxConnectionList& List() { return m_list; }
    Client* Idle() { return m_idle.get(); }
    const std::vector<std::unique_ptr<Client>>& Readers() const { return m_readers; }

    // Every reader has received `count` telegrams, within the time-out.
    bool WaitReceived(int count, std::chrono::milliseconds timeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (const auto& client : m_readers)
            while (client->telegrams.load() < count) {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        return true;
    }

    // The idle client's peer sees the connection end within the time-out (what was sent
    // before is read and dropped).
    bool IdleClosedWithin(std::chrono::milliseconds timeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        char buffer[65536];
        while (std::chrono::steady_clock::now() < end) {
            pollfd entry{m_idle->peer, POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0)
                continue;
            if (::recv(m_idle->peer, buffer, sizeof buffer, 0) <= 0)
                return true;
        }
        return false;
    }

private:
    static void Read(Client& client)
    {
        std::string pending;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(client.peer, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t used = 0;
            while (pending.size() - used >= 10) {
                const std::size_t body = std::strtoul(pending.substr(used, 10).c_str(), nullptr, 10);
                if (pending.size() - used < 10 + body)
                    break;
                used += 10 + body;
                ++client.telegrams;
            }
            pending.erase(0, used);
        }
        client.closed = true;
    }
    std::vector<Client*> All()
    {
        std::vector<Client*> all;
        for (auto& client : m_readers)
            all.push_back(client.get());
        if (m_idle)
            all.push_back(m_idle.get());
        return all;
    }

    // Outlives the connections, which leave it in the destructor.
    CXmlQxConnectionList m_list;
    CBlockedSocket m_listener;
    std::vector<std::unique_ptr<Client>> m_readers;
    std::unique_ptr<Client> m_idle;
    bool m_bReady = false;
};

}  // namespace qx::test
