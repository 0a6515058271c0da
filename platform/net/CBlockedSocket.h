#pragma once
#include <atomic>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>

// A thin blocking TCP socket over the POSIX calls: the remote-control server's transport and
// the direct connections to the controller's ports 2211 and 2230. Interrupted calls are
// resumed.
//
// Time-outs are whole seconds: a positive one bounds the wait, 0 only looks, a negative one
// (kNoTimeLimit) waits without limit. Connect waits as long as the socket's SO_SNDTIMEO lets
// it (the callers set it). Move-only; the destructor closes a socket still open.
//
// Close may come from another thread while a Send, Receive, WaitReadable or Accept waits:
// that call returns at once (as after the peer's close, or with an error), and the
// descriptor is released only after it has let go of it.
class CBlockedSocket {
public:
    // "No socket" (file descriptor 0 is a valid socket here).
    static constexpr int kNoSocket = -1;
    static constexpr int kBacklog = 5;
    static constexpr int kSendBufferSize = 262144;
    static constexpr int kNoTimeLimit = -1;
    // Results of Send, SendAll and Receive. Without a socket they give kTimedOut at once.
    static constexpr int kTimedOut = -1;
    static constexpr int kSocketError = -2;

    CBlockedSocket() = default;
    // Takes over an open handle (a socket pair in tests).
    explicit CBlockedSocket(int handle) : m_hSocket(handle) {}
    CBlockedSocket(CBlockedSocket&& other) noexcept;
    CBlockedSocket& operator=(CBlockedSocket&& other) noexcept;
    CBlockedSocket(const CBlockedSocket&) = delete;
    CBlockedSocket& operator=(const CBlockedSocket&) = delete;
    ~CBlockedSocket();

    // An AF_INET socket of the type, in place of one still open; false when none could be
    // made. A stream socket sends without Nagle's delay (TCP_NODELAY): writes are whole
    // requests, replies or buffers, and the last short one must not wait for a delayed ACK.
    bool Create(int type = SOCK_STREAM);
    // Connects to a dotted IPv4 address, making the socket first when there is none. False
    // at once for an address that does not parse. A socket whose connect failed cannot be
    // used again: Close, then Create or Connect anew.
    bool Connect(const std::string& address, int port);
    // Binds to the address; the address may be taken again at once after a close
    // (SO_REUSEADDR), so a served client's TIME_WAIT does not move the port.
    bool Bind(const sockaddr_in& address);
    bool Listen(int backlog = kBacklog);
    // Waits for one connection, without time limit unless `stop` turns true (checked
    // every `pollMilliseconds`). The connection gets SO_SNDBUF 262144 and TCP_NODELAY
    // (their outcomes ignored).
    bool Accept(CBlockedSocket& client, sockaddr_in& address, const std::atomic<bool>* stop = nullptr,
                int pollMilliseconds = 100);
    // False when closing the handle fails (the handle is gone all the same); true without a
    // socket. Shuts the socket down first, so that a call waiting on another thread ends.
    bool Close();
    // Ends both directions without releasing the descriptor, so a blocked Receive or
    // Send on another thread returns; Close still has to follow.
    void Shutdown();

    // Sends what the socket takes at once; when it takes nothing, waits for it to take
    // data, then one send: bytes sent, kTimedOut, kSocketError.
    int Send(const char* data, int length, int timeoutSeconds);
    // Send until all is out, each send with the time-out: length, or the first result of
    // Send that is 0 or less.
    int SendAll(const char* data, int length, int timeoutSeconds);
    // Waits for data, then one receive: bytes, 0 when the peer closed, kTimedOut,
    // kSocketError. A positive time-out becomes the socket's receive time-out
    // (SO_RCVTIMEO, set again only when it changes), so that the receive waits itself.
    int Receive(char* buffer, int size, int timeoutSeconds);
    // Data or the peer's close is there within the milliseconds (negative: no limit).
    bool WaitReadable(int milliseconds);
    // The peer has closed its side (or the connection failed): whatever it sent before
    // may still be read, but it waits for nothing more.
    bool PeerHungUp() const;

    bool IsOpen() const { return m_hSocket != kNoSocket; }
    int GetHandle() const { return m_hSocket; }
    // The errno of the last failed operation.
    int GetLastError() const { return m_iLastError; }
    // The local address, for a bound socket.
    bool GetLocalAddress(sockaddr_in& address) const;
    int GetSendBufferRequest() const { return m_iSendBufferRequest; }

private:
    class InUse;
    // poll for the events; 1 ready, 0 time-out, -1 error.
    static int Wait(int handle, short events, int timeoutSeconds);

    std::atomic<int> m_hSocket{kNoSocket};
    // Calls that use the handle now; Close waits for them after the shutdown.
    mutable std::atomic<int> m_iUsers{0};
    std::atomic<int> m_iLastError{0};
    int m_iSendBufferRequest = 0;
    int m_iReceiveTimeout = 0;  // as last set on the socket; 0 none
};
