#pragma once
#include <atomic>

#include <netinet/in.h>
#include <sys/socket.h>

// A thin blocking socket over the POSIX calls. Every wait is bounded by a time-out
// in seconds; interrupted calls are resumed. The destructor does not close the
// socket: closing is always explicit (Close).
class CBlockedSocket {
public:
    // "No socket" (file descriptor 0 is a valid socket here).
    static constexpr int kNoSocket = -1;
    static constexpr int kBacklog = 5;
    static constexpr int kSendBufferSize = 262144;
    // Results of Send and Receive.
    static constexpr int kTimedOut = -1;
    static constexpr int kSocketError = -2;

    CBlockedSocket() = default;
    CBlockedSocket(const CBlockedSocket&) = delete;
    CBlockedSocket& operator=(const CBlockedSocket&) = delete;
    virtual ~CBlockedSocket() = default;

    // An AF_INET socket of the type; false when none could be made.
    bool Create(int type = SOCK_STREAM);
    // Binds to the address; the address may be taken again at once after a close
    // (SO_REUSEADDR), so a served client's TIME_WAIT does not move the port.
    bool Bind(const sockaddr_in& address);
    bool Listen();
    // Waits for one connection, without time limit unless `stop` turns true (checked
    // every `pollMilliseconds`). The connection gets SO_SNDBUF 262144 and TCP_NODELAY
    // (their outcomes ignored).
    bool Accept(CBlockedSocket& client, sockaddr_in& address, const std::atomic<bool>* stop = nullptr,
                int pollMilliseconds = 100);
    void Close();
    // Ends both directions without releasing the descriptor, so a blocked Receive or
    // Send on another thread returns; Close still has to follow.
    void Shutdown();

    // Sends what the socket takes at once; when it takes nothing, waits at most
    // timeoutSeconds for it to take data, then one send. Bytes sent; kTimedOut;
    // kSocketError.
    int Send(const char* data, int length, int timeoutSeconds);
    // Send until all is out: length, or the first result of Send that is 0 or less.
    int SendAll(const char* data, int length, int timeoutSeconds);
    // Waits at most timeoutSeconds for data, then one receive: bytes, 0 when the peer
    // closed, kTimedOut, kSocketError. A positive time-out becomes the socket's receive
    // time-out (SO_RCVTIMEO), set again only when it changes.
    int Receive(char* buffer, int size, int timeoutSeconds);

    // The errno of the last failed operation.
    int GetLastError() const { return m_iLastError; }
    // The local address, for a bound socket.
    bool GetLocalAddress(sockaddr_in& address) const;
    int GetSendBufferRequest() const { return m_iSendBufferRequest; }

    int m_hSocket = kNoSocket;

private:
    // poll for the events; 1 ready, 0 time-out, -1 error.
    int Wait(short events, int timeoutSeconds);

    int m_iLastError = 0;
    int m_iSendBufferRequest = 0;
    int m_iReceiveTimeout = 0;  // as last set on the socket; 0 none
};
