// The remote-control server and a bare TCP echo on 127.0.0.1, both asked through one
// process: what the round-trip benchmark and the system-call count share.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "app/datatree/CXmlQxConnectionList.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/ControlModeInterface.h"
#include "bench/support/TcpEcho.h"
#include "client/engine/CEngine.h"
#include "platform/sys/SyncEvent.h"

namespace qx::bench {

inline int FreePort()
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

// The program's remote-control server on its own thread, with a bare executor: the
// requests measured here are answered by the protocol itself.
class RemoteServer {
public:
    explicit RemoteServer(int port)
    {
        RemoteServerOptions options;
        options.settings.basePort = port;
        options.executor = &m_executor;
        options.clients = &m_clients;
        options.startEvent = &m_start;
        m_start.Set();
        m_server.Start(options);
    }

private:
    qx::platform::SyncEvent m_start{qx::platform::SyncEvent::Mode::ManualReset};
    CQuorvantixCommands m_executor;
    CXmlQxConnectionList m_clients;
    RemoteControlServerThread m_server;
};

// The client's engine past the "Version" handshake; false when the server never answered.
inline bool ConnectEngine(qx::client::CEngine& engine, int port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (engine.Connect("TCP", "127.0.0.1", std::to_string(port)) == qx::client::protOK)
            return engine.ExecuteCommand(true, 1, "Version", "3") == qx::client::protOK &&
                   engine.GetResponseArg(0) == "ACK";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace qx::bench
