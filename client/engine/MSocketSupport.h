#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

// The socket notification support behind CSocket: a notification loop per thread over poll()
// in place of a hidden notification window. A socket's notifications are delivered on the
// thread that registered it, one at a time and in order, each as CSocket::PostSocketEvent(code,
// error) with the codes 1 read, 2 write, 8 accept, 16 connect and 32 close; host look-ups run on a
// short-lived thread and complete on the owner thread as CSocket::PostGetHostEvent. Nothing is
// delivered to a socket that has been unregistered, also when its descriptor number is reused,
// nor for a look-up that was replaced or dropped.
namespace qx::client {

class CSocket;

// Notification codes.
constexpr int32_t kNotifyRead = 1;
constexpr int32_t kNotifyWrite = 2;
constexpr int32_t kNotifyAccept = 8;
constexpr int32_t kNotifyConnect = 16;
constexpr int32_t kNotifyClose = 32;

// The answer of a host look-up: 0 or a look-up error number (11001...), the official name and
// the first IPv4 address in network byte order.
struct HostLookup {
    int32_t error = 0;
    std::string officialName;
    uint32_t address = 0;
};
// Resolves a host name; runs on a look-up thread. Tests replace it (no DNS in tests).
using HostResolver = std::function<HostLookup(const std::string& host)>;

class NotifyLoop {
public:
    // The loop of the calling thread, created on first use.
    static std::shared_ptr<NotifyLoop> Current();

    NotifyLoop();
    ~NotifyLoop();
    NotifyLoop(const NotifyLoop&) = delete;
    NotifyLoop& operator=(const NotifyLoop&) = delete;

    bool RegisterSocket(int fd, CSocket* socket);
    bool UnregisterSocket(int fd);
    // Queues a notification for a registered socket (what posting a message to oneself was).
    void PostNotification(int fd, int32_t code, int32_t error);
    // Starts a look-up for the socket and returns its handle (never 0); a look-up the socket
    // had running is forgotten. Raises AutomationError when the look-up cannot start.
    uint32_t ResolveHost(const std::string& host, CSocket* socket);
    // Forgets the socket's look-up; its completion is dropped.
    void DropLookup(CSocket* socket);

    // Delivers queued notifications and completions; when there were none, waits up to
    // maxWaitMs for socket activity and delivers it. Returns the number of notifications
    // delivered.
    int Pump(int maxWaitMs);

    // The host's event hook, run by waits that let the host's events in.
    void SetEventPump(std::function<void()> pump) { m_eventPump = std::move(pump); }
    void RunEventPump();

private:
    struct Entry {
        CSocket* socket;
        uint64_t token;
    };
    struct Posted {
        int fd;
        uint64_t token;
        int32_t code;
        int32_t error;
    };
    struct Completions;

    bool Deliver(int fd, uint64_t token, int32_t code, int32_t error);
    int DeliverStreamless(int fd, uint64_t token, short revents);
    int DeliverCompletions(bool woken);

    std::map<int, Entry> m_registry;
    std::deque<Posted> m_posted;
    uint64_t m_nextToken = 1;
    std::map<uint32_t, CSocket*> m_lookups;
    uint32_t m_nextLookup = 1;
    std::shared_ptr<Completions> m_completions;
    std::function<void()> m_eventPump;
};

namespace MSocketSupport {

// The loop of the calling thread, for the free functions of the module.
bool RegisterSocket(int fd, CSocket* socket);
bool UnregisterSocket(int fd);
uint32_t ResolveHost(const std::string& host, CSocket* socket);
int PumpNotifications(int maxWaitMs);
void SetEventPump(std::function<void()> pump);

// The resolver every look-up uses (process-wide); an empty function restores getaddrinfo.
void SetHostResolver(HostResolver resolver);

// The largest datagram a socket can send: an IPv4 datagram's payload.
int32_t MaxDatagramSize();

// Text of a platform error code ("Unknown error." for a code the table does not list).
std::string GetErrorDescription(int32_t code);
// The platform error numbers of the protocol from errno values and from getaddrinfo results.
int32_t ErrorFromErrno(int error);
int32_t ErrorFromLookup(int eaiError);

// Port conversions between 0...65535 and a signed 16-bit value; out of range raises the
// overflow error (6).
int16_t UnsignedToInteger(int32_t value);
int32_t IntegerToUnsigned(int16_t value);
int32_t LoWord(int32_t value);
int32_t HiWord(int32_t value);

}  // namespace MSocketSupport

}  // namespace qx::client
