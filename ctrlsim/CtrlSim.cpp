/*
 * Serves the simulator's sockets, serial line and clock from one poll loop, while other threads
 * steer it through short calls that take the same mutex. A turn of Run reads what is ready,
 * advances the clock, distributes events, writes output that is due and then removes closing
 * connections. The calls queue bytes, set fault switches or mark connections as closing; many then
 * wake the loop through a pipe. Stop joins the thread before CloseAll frees the descriptors,
 * because CloseAll takes no lock.
 */
#include "ctrlsim/CtrlSim.h"

#include "ctrlsim/SimText.h"
#include "ctrlsim/internal/SimLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace qx::sim {

namespace {

// Returns a listening socket the caller must close, or -1 with error set and nothing left open.
// The address must be a numeric IPv4 one, since inet_pton resolves no names.
int Listen(const std::string& address, int port, std::string& error)
{
    // Non-blocking, so that an accept whose client has already gone cannot hold up the one serving
    // thread.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // Lets a new run bind the port while connections of an earlier one are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        error = "bad address " + address;
        ::close(fd);
        return -1;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 16) != 0) {
        // The text is built before close, which may change errno.
        error = address + ":" + NumberText(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// m_recorder is declared before m_p, so it exists when Impl receives it and is destroyed after
// Impl.
CtrlSim::CtrlSim(SimSettings settings) : m_p(std::make_unique<Impl>(std::move(settings), m_recorder))
{
    // Read from m_p, because the settings parameter has been moved from.
    m_recorder.SetWindow(m_p->settings.recordWindow);
}

CtrlSim::~CtrlSim()
{
    // A std::thread that is still joinable when destroyed ends the program, so the loop has to be
    // stopped first.
    Stop();
}

bool CtrlSim::Start(std::string& error)
{
    if (!m_p->settings.recordFile.empty() && !m_recorder.SetFile(m_p->settings.recordFile)) {
        error = "cannot open the record file " + m_p->settings.recordFile;
        return false;
    }
    if (!m_p->ctl.Load(error) || !m_p->Open(error))
        return false;
    // Set before the thread starts, because Run leaves its loop as soon as it finds this false.
    m_p->running = true;
    // Taken after loading, so the time spent on loading and opening does not count as controller
    // time.
    m_p->lastTick = Clock::now();
    m_p->thread = std::thread([this] { m_p->Run(); });
    return true;
}

void CtrlSim::Stop()
{
    // The exchange lets one call do the join; a later Stop skips it. The mutex must not be held
    // here, since the loop needs it to finish its turn.
    if (m_p->running.exchange(false)) {
        m_p->Wake();
        m_p->thread.join();
    }
    // Also runs when no thread was started, which closes the pipe and sockets left by a Start that
    // failed half way.
    m_p->CloseAll();
}

std::string CtrlSim::Address() const { return m_p->address; }
int CtrlSim::Port() const { return m_p->settings.port; }
std::string CtrlSim::SerialPath() const { return m_p->ptyPath; }

// The mutex is held while change runs and is not recursive, so change must not call back into
// CtrlSim methods that lock it. Events are distributed before the wake-up, so the loop finds them
// already handled when it looks for output.
void CtrlSim::WithController(const std::function<void(SimController&)>& change)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    change(m_p->ctl);
    m_p->DistributeEvents();
    m_p->Wake();
}

void CtrlSim::Inject(const std::string& message)
{
    WithController([&](SimController& c) { c.Post(message); });
}

// Reaches only event connections that are already in the Frames phase; others get nothing, and the
// bytes are not kept for them.
void CtrlSim::InjectRaw(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    for (auto& [fd, conn] : m_p->conns)
        if (conn->kind == Kind::Evt && conn->phase == Conn::Phase::Frames)
            m_p->Queue(*conn, bytes, std::chrono::milliseconds(0), false);
    m_p->Wake();
}

// Goes to every CAN connection that has logged in. Identifier 5 with the bytes "ab" gives the body
// "102:5:2:ab", where 2 is the byte count, which MakeFrame then wraps.
void CtrlSim::InjectPdo(int identifier, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    const std::string frame =
        MakeFrame("102:" + NumberText(identifier) + ":" + NumberText(static_cast<std::int64_t>(bytes.size())) + ":" + bytes);
    for (auto& [fd, conn] : m_p->conns)
        if (conn->kind == Kind::Can && conn->canLoggedIn)
            m_p->Queue(*conn, frame, std::chrono::milliseconds(0), false);
    m_p->Wake();
}

// Without manualClock this comes on top of the real time that TickClock keeps adding.
void CtrlSim::AdvanceClock(std::chrono::milliseconds by)
{
    WithController([&](SimController& c) { c.Advance(by.count()); });
}

void CtrlSim::SetState(const std::string& state)
{
    WithController([&](SimController& c) { c.SetState(state); });
}

// Adds one entry per use behind those already waiting; with times at 0 or below it adds none.
void CtrlSim::Script(const std::string& commandPrefix, ScriptedReply reply, int times)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    for (int i = 0; i < times; ++i)
        m_p->scripted.emplace_back(commandPrefix, reply);
}

void CtrlSim::SetReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    m_p->replyDelay = delay;
}

void CtrlSim::SetEventDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    m_p->eventDelay = delay;
}

void CtrlSim::SetSplit(std::size_t firstBytes, std::chrono::milliseconds gap)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    m_p->splitAt = firstBytes;
    m_p->splitGap = gap;
}

void CtrlSim::SetCoalesceEvents(bool on)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    m_p->coalesce = on;
}

void CtrlSim::RefuseBulkHeaders(int times)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    m_p->bulkRefusals = times;
}

void CtrlSim::RefuseBulkBlocks(int times)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    m_p->blockRefusals = times;
}

void CtrlSim::SetReadyAnswer(const std::string& answer)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    m_p->readyAnswer = answer;
}

void CtrlSim::SendWrongBlockNumbers(int times)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    m_p->wrongBlocks = times;
}

// Only marks the connections; Reap closes them on the serving thread. Listening, data and record
// sockets are left alone.
void CtrlSim::CloseAllClients()
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    for (auto& [fd, conn] : m_p->conns)
        if (conn->kind == Kind::Cmd || conn->kind == Kind::Evt || conn->kind == Kind::Can)
            conn->closing = true;
    m_p->Wake();
}

// This and the next two calls have no effect when there is no serial link. The count replaces an
// earlier one instead of adding to it.
void CtrlSim::SerialNakNext(int blocks)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    if (m_p->link)
        m_p->link->nakNext = blocks;
}

void CtrlSim::SerialBadCheckNext(int blocks)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    if (m_p->link)
        m_p->link->badCheckNext = blocks;
}

void CtrlSim::SerialCollideNext()
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    if (m_p->link)
        m_p->link->collideNext = true;
}

int CtrlSim::ClientCount() const
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    return static_cast<int>(m_p->clients.size());
}

// Clients without a name are left out, so the list can be shorter than ClientCount.
std::vector<std::string> CtrlSim::ClientNames() const
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    std::vector<std::string> out;
    for (const auto& [id, c] : m_p->clients)
        if (!c.name.empty())
            out.push_back(c.name);
    return out;
}

// --- Impl ---------------------------------------------------------------------------

bool CtrlSim::Impl::Open(std::string& error)
{
    // Both ends are non-blocking: the loop can read until the pipe is empty, and a Wake on a full
    // pipe does not block its caller, who may hold the mutex.
    if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (settings.address == "auto") {
        // The fixed ports cannot move, so each instance takes its own loopback address. The
        // search starts at a random one: an address another process has just given up is not
        // taken again at once, so whoever stopped a simulator there finds nobody answering.
        const int first = static_cast<int>(std::random_device{}() % 253);
        for (int i = 0; i < 253; ++i)
            if (BindAll("127.0.0." + NumberText(2 + (first + i) % 253), error))
                break;
        if (address.empty())
            return false;
    } else if (!BindAll(settings.address, error)) {
        return false;
    }
    return !settings.serial || OpenSerial(error);
}

// Binds all the ports on one address or none of them, which is what lets Open go on to the next
// address after a failure.
bool CtrlSim::Impl::BindAll(const std::string& at, std::string& error)
{
    std::vector<std::pair<int, Kind>> ports = {{settings.port, Kind::ListenCmd},
                                               {settings.port + 1, Kind::ListenEvt},
                                               {settings.stopPort, Kind::ListenStop},
                                               {settings.dataPort, Kind::ListenData},
                                               {settings.recordPort, Kind::ListenRecord}};
    if (settings.can)
        ports.emplace_back(settings.canPort, Kind::ListenCan);
    std::vector<int> opened;
    for (const auto& [port, kind] : ports) {
        const int fd = Listen(at, port, error);
        if (fd < 0) {
            // The entries leave conns together with their sockets; otherwise the loop would poll
            // closed descriptors, or numbers since given to something else.
            for (int o : opened) {
                ::close(o);
                conns.erase(o);
            }
            return false;
        }
        opened.push_back(fd);
        auto conn = std::make_unique<Conn>();
        conn->fd = fd;
        conn->kind = kind;
        conns[fd] = std::move(conn);
    }
    address = at;
    return true;
}

// The result of the write can be ignored: if the pipe is full, poll returns anyway. Several calls
// before the loop looks lead to a single turn.
void CtrlSim::Impl::Wake()
{
    if (wake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const auto n = ::write(wake[1], &b, 1);
    }
}

// Call it only when the serving thread is not running. Descriptors are set to -1 and the maps
// emptied, so a second call closes nothing twice.
void CtrlSim::Impl::CloseAll()
{
    for (auto& [fd, conn] : conns)
        ::close(fd);
    conns.clear();
    clients.clear();
    for (int& fd : wake)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    for (int* fd : {&ptyMaster, &ptySlave})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

void CtrlSim::Impl::Run()
{
    std::vector<pollfd> fds;
    while (running) {
        fds.clear();
        fds.push_back({wake[0], POLLIN, 0});
        if (ptyMaster >= 0)
            fds.push_back({ptyMaster, POLLIN, 0});
        // The upper limit in milliseconds, so the clock and the serial time-outs move on even when
        // no descriptor has anything to report.
        int timeout = 20;
        {
            // The lock covers only the building of the list; poll runs without it, so other
            // threads can get in while the loop waits.
            std::lock_guard<std::mutex> lock(mutex);
            const auto now = Clock::now();
            for (auto& [fd, conn] : conns) {
                // POLLOUT is asked for only when the front output is due. Asked for earlier, a
                // writable socket would make poll return at once, over and over. Otherwise the
                // wait is shortened: due in 5.7 ms is cut to 5, and the added 1 makes it 6, so
                // poll does not return too early.
                short events = POLLIN;
                if (!conn->out.empty()) {
                    if (conn->out.front().due <= now)
                        events |= POLLOUT;
                    else
                        timeout = std::min<int>(timeout, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                              conn->out.front().due - now)
                                                                              .count()) + 1);
                }
                fds.push_back({fd, events, 0});
            }
        }
        ::poll(fds.data(), fds.size(), timeout);
        std::lock_guard<std::mutex> lock(mutex);
        // Stop may have been called during poll.
        if (!running)
            break;
        for (const pollfd& p : fds) {
            if (!p.revents)
                continue;
            if (p.fd == wake[0]) {
                char buffer[64];
                while (::read(wake[0], buffer, sizeof buffer) > 0) {
                }
            } else if (p.fd == ptyMaster) {
                // Looked up by descriptor again below, since the lock was released during poll.
                // Errors and hang-ups take the same way as input; POLLOUT alone needs nothing
                // here, as FlushWrites does the writing.
                ReadSerial();
            } else if (auto it = conns.find(p.fd); it != conns.end() && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
                Conn& conn = *it->second;
                // Compares by order: kinds up to ListenCan are accepted on, later ones are read. A
                // new Kind has to be placed accordingly.
                if (conn.kind <= Kind::ListenCan)
                    Accept(conn);
                else if (!conn.closing)
                    Read(conn);
            }
        }
        // The order matters: events that the clock brings up are distributed and, if due, written
        // in the same turn, and connections marked while writing are removed right after.
        TickClock();
        DistributeEvents();
        FlushWrites();
        Reap();
        // A job started in this turn is drawn now that its start is written; its steps are
        // recorded in the next turn, and the time it took counts as marking time.
        if (ctl.DrawStartedJob())
            Wake();
    }
}

void CtrlSim::Impl::TickClock()
{
    const auto now = Clock::now();
    if (!settings.manualClock) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick).count();
        if (ms > 0) {
            ctl.Advance(ms);
            // Moves on by the whole milliseconds used, not to now: after 2.7 ms the controller
            // gets 2 and the remaining 0.7 counts next time. Otherwise short turns would lose
            // time.
            lastTick += std::chrono::milliseconds(ms);
        }
    }
    // The serial link follows real time even with manualClock.
    if (link)
        link->Tick(now);
}

// Output leaves strictly in queue order: an entry that is not yet due holds back those behind it,
// even if they are due.
void CtrlSim::Impl::FlushWrites()
{
    const auto now = Clock::now();
    for (auto& [fd, connPtr] : conns) {
        Conn& conn = *connPtr;
        while (!conn.out.empty() && conn.out.front().due <= now && !conn.closing) {
            Out& o = conn.out.front();
            // MSG_NOSIGNAL turns a write to a vanished peer into an error instead of a SIGPIPE
            // that would end the process.
            const ssize_t n = ::send(fd, o.bytes.data() + o.sent, o.bytes.size() - o.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    Close(conn);
                break;
            }
            o.sent += static_cast<std::size_t>(n);
            conn.queued -= std::min(conn.queued, static_cast<std::size_t>(n));
            // Of 100 bytes with 60 taken, sent stays at 60 and the next turn goes on with the
            // other 40.
            if (o.sent < o.bytes.size())
                break;
            // Recorded once, when the whole entry is out. The bytes are moved away and o dies with
            // pop_front, so closeAfter is copied first.
            rec.Add(Channel(conn), RecordClient(conn), SimRecord::Dir::Out, std::move(o.bytes));
            const bool closeAfter = o.closeAfter;
            conn.out.pop_front();
            if (closeAfter)
                Close(conn);
        }
    }
}

void CtrlSim::Impl::Reap()
{
    // A closing connection goes at once with whatever it still had to send, also a reply
    // half written: its host may have vanished, and nothing else would ever take it.
    for (auto it = conns.begin(); it != conns.end();) {
        Conn& conn = *it->second;
        if (conn.closing) {
            rec.Add(Channel(conn), RecordClient(conn), SimRecord::Dir::Note, "closed");
            ::close(it->first);
            if (conn.client) {
                auto c = clients.find(conn.client);
                if (c != clients.end()) {
                    // The two sockets of a client go together. If command socket 7 closes, event
                    // socket 8 is marked and cmdFd becomes -1; when 8 is reaped too, both are -1
                    // and the client is erased.
                    const int other = conn.kind == Kind::Cmd ? c->second.evtFd : c->second.cmdFd;
                    if (auto o = conns.find(other); o != conns.end())
                        o->second->closing = true;
                    (conn.kind == Kind::Cmd ? c->second.cmdFd : c->second.evtFd) = -1;
                    if (c->second.cmdFd < 0 && c->second.evtFd < 0)
                        clients.erase(c);
                }
            }
            it = conns.erase(it);
            it = conns.begin();  // a partner may have been marked; start over
        } else {
            ++it;
        }
    }
}

// With refuseNew the listening socket is marked as well, and Reap closes it like any connection.
void CtrlSim::CloseDataConnections(bool refuseNew)
{
    std::lock_guard<std::mutex> lock(m_p->mutex);
    for (auto& [fd, conn] : m_p->conns)
        if (conn->kind == Kind::Data || (refuseNew && conn->kind == Kind::ListenData))
            conn->closing = true;
    m_p->Wake();
}

}  // namespace qx::sim
