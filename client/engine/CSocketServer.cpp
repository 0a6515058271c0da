// The server side of CSocket: binding, listening, the connections a listener accepts and their
// taking over by Accept.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "client/engine/AutomationError.h"
#include "client/engine/CSocket.h"
#include "client/engine/MSocketSupport.h"
#include "client/engine/SocketAddress.h"

namespace qx::client {

namespace {

constexpr int kBacklog = 5;

// The connections offered by the listeners of this thread and not yet taken over, by handle.
// Accept takes only these, never another descriptor of the process.
std::map<int, CSocket*>& Offers() {
    thread_local std::map<int, CSocket*> offers;
    return offers;
}

void SetOption(int fd, int option, bool on) {
    const int value = on ? 1 : 0;
    ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
}

}  // namespace

void CSocket::Protocol(int32_t protocol) {
    if (protocol != sckTCPProtocol && protocol != sckUDPProtocol)
        throw AutomationError(sckInvalidPropertyValue, "CSocket.Protocol", "Invalid property value.");
    if (m_socketHandle == -1) m_protocol = protocol;
}

void CSocket::Bind(int32_t port, const std::string& ip) {
    CheckThread("CSocket.Bind");
    static const std::string kSource = "CSocket.Bind";
    try {
        if (!EnsureSocket()) return;
        if (!ip.empty()) m_localIP = ip;
        if (port > 0) m_localPort = port;
        if (m_localPort < 0 || m_localPort > 65535) throw AutomationError(kErrOverflow, kSource, "Overflow");
        // Without an address given, only this machine can reach the socket.
        uint32_t address = htonl(INADDR_LOOPBACK);
        if (!m_localIP.empty() && !ParseDotted(m_localIP, address))
            throw AutomationError(10049, kSource, MSocketSupport::GetErrorDescription(10049));
        // For a stream, reuse only lets a port in its after-close wait be bound again; a datagram
        // socket would share its port with any other that asks, so it does without.
        if (m_protocol == sckTCPProtocol) {
            SetOption(m_socketHandle, SO_REUSEADDR, true);
            m_reuseAddress = true;
        }
        SetOption(m_socketHandle, SO_KEEPALIVE, true);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(m_localPort));
        at.sin_addr.s_addr = address;
        if (::bind(m_socketHandle, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
            RaiseError(MSocketSupport::ErrorFromErrno(errno), kSource);
        m_bound = true;
        // Port 0 asks the system for one; the caller learns which from LocalPort.
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        if (::getsockname(m_socketHandle, reinterpret_cast<sockaddr*>(&bound), &len) == 0) {
            m_localIP = Dotted(bound.sin_addr.s_addr);
            m_localPort = ntohs(bound.sin_port);
        }
    } catch (AutomationError& e) {
        e.source = kSource;
        throw;
    }
}

void CSocket::Listen() {
    CheckThread("CSocket.Listen");
    try {
        if (!EnsureSocket()) return;
        if (!m_bound) Bind(0, std::string());
        if (m_protocol == sckTCPProtocol) {
            SetOption(m_socketHandle, SO_REUSEADDR, true);
            m_reuseAddress = true;
        }
        if (::listen(m_socketHandle, kBacklog) != 0) RaiseError(MSocketSupport::ErrorFromErrno(errno), "CSocket.Listen");
    } catch (AutomationError& e) {
        m_state = sckError;
        e.source = "CSocket.Listen";
        throw;
    }
    m_listening = true;
    m_state = sckListening;
}

// One connection per accept notification; the listener is told again while more wait.
void CSocket::AcceptPending() {
    const int fd = ::accept4(m_socketHandle, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        // Gone before it was taken, or nothing there: nothing to offer.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) return;
        RaiseError(MSocketSupport::ErrorFromErrno(errno), "CSocket.PostSocketEvent");
    }
    // An owner that takes none of them holds no more than a full accept queue.
    m_offers.push_back(fd);
    Offers()[fd] = this;
    if (m_offers.size() > static_cast<std::size_t>(kBacklog)) {
        Offers().erase(m_offers.front());
        ::close(m_offers.front());
        m_offers.pop_front();
    }
    // The handler may close the listener before it takes the connection, even with the listener
    // itself; once it returns, a connection of a listener that has stopped is closed.
    struct Offering {
        CSocket& listener;
        int fd;
        ~Offering() {
            listener.m_offering = -1;
            const auto it = Offers().find(fd);
            if (it != Offers().end() && it->second == &listener && !listener.m_listening) {
                Offers().erase(it);
                ::close(fd);
            }
        }
    } offering{*this, fd};
    m_offering = fd;
    if (OnConnectionRequest) OnConnectionRequest(fd);
}

void CSocket::CloseOffers() {
    for (int fd : m_offers) {
        if (fd == m_offering) continue;  // its handler is still running
        Offers().erase(fd);
        ::close(fd);
    }
    m_offers.clear();
}

void CSocket::Accept(int32_t requestID) {
    CheckThread("CSocket.Accept");
    static const std::string kSource = "CSocket.Accept";
    const auto offer = Offers().find(requestID);
    if (offer == Offers().end())
        throw AutomationError(10022, kSource, MSocketSupport::GetErrorDescription(10022));
    CSocket* listener = offer->second;
    Offers().erase(offer);
    std::erase(listener->m_offers, requestID);
    const int fd = requestID;

    // The connection replaces whatever this socket held (a listener may take its own offer).
    DestroyQuietly();
    m_state = sckClosed;
    try {
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localLen = sizeof local;
        socklen_t peerLen = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            RaiseError(MSocketSupport::ErrorFromErrno(errno), kSource);
        int type = SOCK_STREAM;
        socklen_t typeLen = sizeof type;
        ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLen);
        m_protocol = type == SOCK_STREAM ? sckTCPProtocol : sckUDPProtocol;
        if (m_protocol == sckTCPProtocol) {
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        if (!m_loop->RegisterSocket(fd, this))
            throw AutomationError(sckOpCanceled, kSource, "The operation was canceled.");
        m_socketHandle = fd;
        m_localIP = Dotted(local.sin_addr.s_addr);
        m_localPort = ntohs(local.sin_port);
        m_localHostName = m_localIP;
        m_remoteHostIP = Dotted(peer.sin_addr.s_addr);
        m_remotePort = ntohs(peer.sin_port);
        m_remoteHost = m_remoteHostIP;
        ReadBufferSizes();
    } catch (AutomationError& e) {
        if (m_socketHandle != fd) ::close(fd);
        e.source = kSource;
        throw;
    }
    m_reader.Reset();
    m_streamOpen = true;
    m_state = sckConnected;
}

void CSocket::ReadBufferSizes() {
    if (m_protocol == sckUDPProtocol) {
        m_recvBufferSize = m_sendBufferSize = m_maxDatagram;
        return;
    }
    int size = 0;
    socklen_t len = sizeof size;
    if (::getsockopt(m_socketHandle, SOL_SOCKET, SO_RCVBUF, &size, &len) == 0) m_recvBufferSize = size;
    len = sizeof size;
    if (::getsockopt(m_socketHandle, SOL_SOCKET, SO_SNDBUF, &size, &len) == 0) m_sendBufferSize = size;
}

}  // namespace qx::client
