/*
 * Ties descriptors and host look-ups to CSocket objects through one loop per thread. Pump polls
 * the registered descriptors, turns what poll reports into notification codes and hands them to
 * the socket's PostSocketEvent. Look-ups run on detached threads and come back through a locked
 * queue whose eventfd wakes the poll. Handlers may close or open sockets while a pass is still
 * going on, so a delivery is checked against the token given at registration. Handlers run inside
 * Pump, so a thread that does not pump hears nothing.
 */
#include "client/engine/MSocketSupport.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "client/engine/AutomationError.h"
#include "client/engine/CSocket.h"

namespace qx::client {

namespace {

// Blocks until the system answers, which is why it runs on a look-up thread. The first IPv4
// address of the list is taken, in network byte order.
HostLookup SystemResolve(const std::string& host) {
    HostLookup result;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0 || !list) {
        result.error = rc != 0 ? MSocketSupport::ErrorFromLookup(rc) : 11004;
        return result;
    }
    // Both values are copied out before the list they point into is freed.
    result.officialName = list->ai_canonname ? list->ai_canonname : host;
    result.address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(list);
    return result;
}

std::mutex g_resolverMutex;
HostResolver g_resolver;

// Hands out a copy, so that a look-up already started keeps its resolver when another one is set,
// and no lock is held while it runs.
HostResolver CurrentResolver() {
    std::lock_guard lock(g_resolverMutex);
    return g_resolver ? g_resolver : HostResolver(SystemResolve);
}

}  // namespace

// Look-up answers travel from the look-up threads to the owner thread through this queue;
// the threads keep it alive, so a loop that goes first leaves them nothing dangling.
struct NotifyLoop::Completions {
    struct Item {
        uint32_t handle;
        HostLookup lookup;
    };
    std::mutex mutex;
    std::vector<Item> items;
    int wakeFd = -1;

    Completions() : wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Completions() {
        if (wakeFd >= 0) ::close(wakeFd);
    }
    void Push(uint32_t handle, HostLookup lookup) {
        {
            // The item is queued before the wake-up is written, so that a poll woken by it finds
            // the answer.
            std::lock_guard lock(mutex);
            items.push_back({handle, std::move(lookup)});
        }
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
    // The answers so far; the wake-up counter is read only when poll found it set, so
    // that a pump with nothing to take makes no call for it.
    std::vector<Item> Take(bool woken) {
        // One read resets the counter, however many answers it stands for. It comes before the
        // items are taken: a push in between leaves the counter set, which costs an empty wake-up
        // at worst, while the opposite order could lose the wake-up for a queued answer.
        if (woken) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
        }
        std::lock_guard lock(mutex);
        return std::exchange(items, {});
    }
};

std::shared_ptr<NotifyLoop> NotifyLoop::Current() {
    thread_local std::shared_ptr<NotifyLoop> loop = std::make_shared<NotifyLoop>();
    return loop;
}

NotifyLoop::NotifyLoop() : m_completions(std::make_shared<Completions>()) {}
NotifyLoop::~NotifyLoop() = default;

// A descriptor already registered keeps its entry and the call returns false. The growing token
// tells apart two sockets that are given the same descriptor number one after the other.
bool NotifyLoop::RegisterSocket(int fd, CSocket* socket) {
    if (fd < 0 || !socket) return false;
    return m_registry.emplace(fd, Entry{socket, m_nextToken++}).second;
}

bool NotifyLoop::UnregisterSocket(int fd) {
    // Queued notifications of the descriptor die with its token.
    return m_registry.erase(fd) != 0;
}

// Queues for a later pass instead of calling the socket from here. For a descriptor that is not
// registered nothing is queued.
void NotifyLoop::PostNotification(int fd, int32_t code, int32_t error) {
    const auto it = m_registry.find(fd);
    if (it != m_registry.end()) m_posted.push_back({fd, it->second.token, code, error});
}

// A socket has one look-up at most: a new one drops the former, whose answer then finds no entry
// and is discarded. The thread gets the queue and the handle but not the socket, so the socket may
// go first.
uint32_t NotifyLoop::ResolveHost(const std::string& host, CSocket* socket) {
    DropLookup(socket);
    uint32_t handle = m_nextLookup++;
    // After the counter wraps, 0 is skipped, because CSocket takes a pending handle of 0 to mean
    // no look-up.
    if (handle == 0) handle = m_nextLookup++;
    try {
        std::thread([completions = m_completions, resolver = CurrentResolver(), host, handle] {
            completions->Push(handle, resolver(host));
        }).detach();
    } catch (const std::system_error& e) {
        const int32_t code = MSocketSupport::ErrorFromErrno(e.code().value());
        throw AutomationError(code, "MSocketSupport.ResolveHost", MSocketSupport::GetErrorDescription(code));
    }
    // The answer may be queued already, but it is matched by a pump on the owner thread, which
    // cannot run before this returns.
    m_lookups.emplace(handle, socket);
    return handle;
}

void NotifyLoop::DropLookup(CSocket* socket) {
    for (auto it = m_lookups.begin(); it != m_lookups.end();)
        it = it->second == socket ? m_lookups.erase(it) : std::next(it);
}

// True when a socket registered under this token was called, even if its handler threw. If
// descriptor 7 is closed and opened again between poll and delivery, it has a new token and the
// old event is dropped.
bool NotifyLoop::Deliver(int fd, uint64_t token, int32_t code, int32_t error) {
    const auto it = m_registry.find(fd);
    if (it == m_registry.end() || it->second.token != token) return false;
    // A failure inside the handling of a notification ends it; nobody is told.
    try {
        // The handler may unregister the socket, so the iterator must not be used after this call.
        it->second.socket->PostSocketEvent(code, error);
    } catch (...) {
    }
    return true;
}

int NotifyLoop::DeliverCompletions(bool woken) {
    int delivered = 0;
    for (Completions::Item& item : m_completions->Take(woken)) {
        const auto it = m_lookups.find(item.handle);
        if (it == m_lookups.end()) continue;  // replaced, or its socket has gone
        CSocket* socket = it->second;
        // Erased before the call: the handler may start a new look-up for the same socket, and
        // that changes this map.
        m_lookups.erase(it);
        ++delivered;
        try {
            if (item.lookup.error != 0)
                socket->PostGetHostEvent(0, 0, std::string(), item.lookup.error);
            else
                socket->PostGetHostEvent(item.handle, item.lookup.address, item.lookup.officialName, 0);
        } catch (...) {
        }
    }
    return delivered;
}

// One pass on the owner thread. Returns how many notifications were delivered, 0 also when the
// wait ran out or poll failed. A negative maxWaitMs waits without limit.
int NotifyLoop::Pump(int maxWaitMs) {
    int delivered = 0;
    // Posted notifications first, only those queued before this pass.
    std::deque<Posted> posted;
    // Without the swap, a handler that posts again would grow the queue under the loop and could
    // keep it from ending.
    posted.swap(m_posted);
    for (const Posted& p : posted) delivered += Deliver(p.fd, p.token, p.code, p.error) ? 1 : 0;
    delivered += DeliverCompletions(false);
    // What was delivered may be what the caller waits for: it looks again before the
    // sockets are asked.
    if (delivered > 0) return delivered;

    // What is needed of a registry entry after the poll, copied because handlers may change the
    // registry while the results are walked.
    struct Watched {
        int fd;
        uint64_t token;
        bool connecting;
        bool streamless;  // a listener or a datagram socket
    };
    std::vector<pollfd> fds;
    std::vector<Watched> watched;
    // Slot 0 is the look-up wake-up, so watched[i] belongs to fds[i + 1]; the two lists must grow
    // in step.
    fds.push_back({m_completions->wakeFd, POLLIN, 0});
    for (const auto& [fd, entry] : m_registry) {
        const bool connecting = entry.socket->ConnectPending();
        if (!connecting && (entry.socket->Listening() || entry.socket->DatagramOpen())) {
            short events = POLLIN;
            // Datagrams waiting for their look-up cannot go out yet.
            if (entry.socket->HasUnsentData() && !entry.socket->RemoteHostIP().empty()) events |= POLLOUT;
            fds.push_back({fd, events, 0});
            watched.push_back({fd, entry.token, false, true});
            continue;
        }
        if (!connecting && !entry.socket->StreamOpen()) continue;  // nothing to hear yet
        short events = POLLIN | POLLRDHUP;
        // POLLOUT is asked for only with a reason: an idle socket is nearly always writable and
        // would end every poll at once.
        if (connecting || entry.socket->HasUnsentData()) events |= POLLOUT;
        fds.push_back({fd, events, 0});
        watched.push_back({fd, entry.token, connecting, false});
    }
    const int timeout = !m_posted.empty() ? 0 : maxWaitMs;
    int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready <= 0) return delivered;
    if (fds[0].revents) delivered += DeliverCompletions(true);

    for (std::size_t i = 0; i < watched.size(); ++i) {
        const short revents = fds[i + 1].revents;
        if (!revents) continue;
        const Watched& w = watched[i];
        // Reading SO_ERROR also clears it, so a second call for the same event would find nothing;
        // the POLLERR branch therefore keeps the result.
        const auto socketError = [&] {
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(w.fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
            return MSocketSupport::ErrorFromErrno(error);
        };
        if (w.streamless) {
            delivered += DeliverStreamless(w.fd, w.token, revents);
            continue;
        }
        if (w.connecting) {
            // A finished connect shows as one of these whether it succeeded or not; the socket's
            // error tells which.
            if (revents & (POLLOUT | POLLERR | POLLHUP))
                delivered += Deliver(w.fd, w.token, kNotifyConnect, socketError()) ? 1 : 0;
            continue;
        }
        if (revents & POLLERR) {
            const int32_t error = socketError();
            // Code 0 is how an orderly end is told below, so an error already cleared is replaced
            // by 10054.
            delivered += Deliver(w.fd, w.token, kNotifyClose, error != 0 ? error : 10054) ? 1 : 0;
            continue;
        }
        if ((revents & POLLIN) && !(revents & (POLLRDHUP | POLLHUP))) {
            // Data and no end: no need to look first.
            delivered += Deliver(w.fd, w.token, kNotifyRead, 0) ? 1 : 0;
        } else if (revents & (POLLIN | POLLRDHUP | POLLHUP)) {
            // Data before the end is read first; then the end is told.
            char probe;
            // The peeked byte stays for the real read. While data remains, a read is told; poll
            // goes on reporting the end, so a later pass peeks 0 and tells the close.
            const ssize_t n = ::recv(w.fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0)
                delivered += Deliver(w.fd, w.token, kNotifyRead, 0) ? 1 : 0;
            else if (n == 0)
                delivered += Deliver(w.fd, w.token, kNotifyClose, 0) ? 1 : 0;
            else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                delivered += Deliver(w.fd, w.token, kNotifyClose, MSocketSupport::ErrorFromErrno(errno)) ? 1 : 0;
        }
        if (revents & POLLOUT) {
            // The handler called above may have closed the socket or sent the rest, so both are
            // looked up again.
            const auto it = m_registry.find(w.fd);
            if (it != m_registry.end() && it->second.token == w.token && it->second.socket->HasUnsentData())
                delivered += Deliver(w.fd, w.token, kNotifyWrite, 0) ? 1 : 0;
        }
    }
    return delivered;
}

// A listener hears connections, a datagram socket datagrams; neither has a connection to lose.
int NotifyLoop::DeliverStreamless(int fd, uint64_t token, short revents) {
    // Asked again after a delivery, because the handler may have closed the socket and left the
    // earlier pointer stale.
    const auto current = [&] {
        const auto it = m_registry.find(fd);
        return it != m_registry.end() && it->second.token == token ? it->second.socket : nullptr;
    };
    CSocket* socket = current();
    if (!socket) return 0;
    int delivered = 0;
    if (revents & POLLERR) {
        // Taking the pending error clears it, so that poll does not report it again.
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    }
    // An accept or a read is told once per pass; what still waits makes the next poll report it
    // again.
    if (revents & POLLIN) delivered += Deliver(fd, token, socket->Listening() ? kNotifyAccept : kNotifyRead, 0) ? 1 : 0;
    socket = current();
    if ((revents & POLLOUT) && socket && socket->HasUnsentData())
        delivered += Deliver(fd, token, kNotifyWrite, 0) ? 1 : 0;
    return delivered;
}

void NotifyLoop::RunEventPump() {
    if (m_eventPump) m_eventPump();
}

namespace MSocketSupport {

// These wrappers act on the calling thread's loop, so a socket must be unregistered on the thread
// that registered it.
bool RegisterSocket(int fd, CSocket* socket) { return NotifyLoop::Current()->RegisterSocket(fd, socket); }
bool UnregisterSocket(int fd) { return NotifyLoop::Current()->UnregisterSocket(fd); }
uint32_t ResolveHost(const std::string& host, CSocket* socket) {
    return NotifyLoop::Current()->ResolveHost(host, socket);
}
int PumpNotifications(int maxWaitMs) { return NotifyLoop::Current()->Pump(maxWaitMs); }
void SetEventPump(std::function<void()> pump) { NotifyLoop::Current()->SetEventPump(std::move(pump)); }

// The 65535 bytes of an IPv4 packet less 20 for its header and 8 for the UDP header.
int32_t MaxDatagramSize() { return 65507; }

// Process-wide, unlike the loops. An empty function brings back the system's look-up.
void SetHostResolver(HostResolver resolver) {
    std::lock_guard lock(g_resolverMutex);
    g_resolver = std::move(resolver);
}

}  // namespace MSocketSupport

}  // namespace qx::client
