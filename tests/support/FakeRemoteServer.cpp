/*
 * Plays a list of socket steps against a client on a worker thread and records what the client
 * sends. The builder calls fill m_steps, Start() launches Run(), and Run() works through the
 * steps, sets m_done and then keeps reading requests until the client leaves or m_stop is set.
 * Requests, failures and m_done are shared under m_mutex. The steps and the answer function are
 * read without it, so the script must be complete before Start().
 */
#include "tests/support/FakeRemoteServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

namespace qx::test {

namespace {

// Pads with zeros on the left: 42 at width 10 becomes "0000000042". A number longer than the width
// is kept whole, not cut.
std::string Digits(std::size_t value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

}  // namespace

FakeRemoteServer::FakeRemoteServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    ::listen(m_listen, 4);
    // The zeroed address asked for port 0, so the system chose a free port at bind; getsockname
    // tells which.
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
}

FakeRemoteServer::~FakeRemoteServer() {
    // The thread must be joined before the sockets are closed, because it uses both descriptors
    // until it ends.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_conn >= 0) ::close(m_conn);
    if (m_listen >= 0) ::close(m_listen);
}

std::string FakeRemoteServer::Frame(const std::string& body) { return Digits(body.size(), 10) + body; }
std::string FakeRemoteServer::RequestFrame(const std::string& body) { return Digits(body.size(), 9) + body; }

FakeRemoteServer& FakeRemoteServer::Expect(const std::string& frame) {
    m_steps.push_back({Step::kExpect, frame, {}, Ms(0)});
    return *this;
}
FakeRemoteServer& FakeRemoteServer::ExpectBody(const std::string& body) { return Expect(RequestFrame(body)); }
FakeRemoteServer& FakeRemoteServer::Reply(const std::string& body) { return Send(Frame(body)); }
FakeRemoteServer& FakeRemoteServer::Send(const std::string& bytes, std::vector<std::size_t> splitAt, Ms pause) {
    m_steps.push_back({Step::kSend, bytes, std::move(splitAt), pause});
    return *this;
}
FakeRemoteServer& FakeRemoteServer::Pause(Ms time) {
    m_steps.push_back({Step::kPause, {}, {}, time});
    return *this;
}
FakeRemoteServer& FakeRemoteServer::Close() {
    m_steps.push_back({Step::kClose, {}, {}, Ms(0)});
    return *this;
}
FakeRemoteServer& FakeRemoteServer::AnswerAll(std::function<std::string(const std::string&)> answer) {
    m_answer = std::move(answer);
    return *this;
}

void FakeRemoteServer::Start() { m_thread = std::thread([this] { Run(); }); }

// The predicate covers a script that finished before this call. m_done is also set when a failed
// step breaks the script off, so true means it is over, not that it passed.
bool FakeRemoteServer::WaitDone(Ms within) {
    std::unique_lock lock(m_mutex);
    return m_doneChanged.wait_for(lock, within, [this] { return m_done; });
}

std::vector<std::string> FakeRemoteServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> FakeRemoteServer::Failures() const {
    std::lock_guard lock(m_mutex);
    return m_failures;
}

void FakeRemoteServer::Fail(const std::string& message) {
    {
        std::lock_guard lock(m_mutex);
        m_failures.push_back(message);
    }
    ADD_FAILURE() << "FakeRemoteServer: " << message;
}

// Waits in short slices so that the destructor can stop the thread.
static bool WaitReadable(int fd, std::chrono::steady_clock::time_point end, const std::atomic<bool>& stop) {
    while (!stop && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // A closed connection also counts as readable; the recv that follows then reports the end.
        if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
}

// The client is accepted by the first step that needs it, and later steps reuse that connection.
// False means a timeout, a stop or a failed accept.
bool FakeRemoteServer::AcceptClient() {
    if (m_conn >= 0) return true;
    if (!WaitReadable(m_listen, std::chrono::steady_clock::now() + stepTimeout, m_stop)) return false;
    m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    return m_conn >= 0;
}

// TCP may deliver part of a frame or several at once, so bytes collect in m_pending across calls.
// The deadline covers the whole frame, not each recv.
bool FakeRemoteServer::ReadFrame(std::string& frame, Ms within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        // A whole frame in what has come: digits, then ':' and the body.
        const std::size_t colon = m_pending.find(':');
        if (colon != std::string::npos) {
            std::size_t length = 0;
            // The limit of twelve digits keeps the length below 10^12.
            bool digits = colon > 0 && colon <= 12;
            for (std::size_t i = 0; digits && i < colon; ++i) {
                if (m_pending[i] < '0' || m_pending[i] > '9') digits = false;
                length = length * 10 + static_cast<std::size_t>(m_pending[i] - '0');
            }
            if (!digits) {  // not a frame: hand over what is there
                frame = std::exchange(m_pending, {});
                return true;
            }
            // The colon counts as the first byte of the body. For "000000004:abc" colon is 9 and
            // length is 4, so the frame is 13 bytes; anything after them stays for the next call.
            if (m_pending.size() >= colon + length) {
                frame = m_pending.substr(0, colon + length);
                m_pending.erase(0, colon + length);
                return true;
            }
        }
        if (m_conn < 0 || !WaitReadable(m_conn, end, m_stop)) return false;
        char buffer[65536];
        const ssize_t n = ::recv(m_conn, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

bool FakeRemoteServer::WriteAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished
        // client into an error instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(m_conn, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void FakeRemoteServer::Run() {
    bool ok = true;
    for (std::size_t i = 0; ok && i < m_steps.size() && !m_stop; ++i) {
        const Step& step = m_steps[i];
        switch (step.kind) {
        case Step::kExpect: {
            std::string frame;
            if (!AcceptClient() || !ReadFrame(frame, stepTimeout)) {
                if (!m_stop) Fail("expected the request " + step.bytes + ", none came");
                // The break leaves only the switch; clearing ok is what ends the script.
                ok = false;
                break;
            }
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(frame);
            }
            // A wrong request fails the test, but the script goes on, so the client still gets its
            // reply.
            if (frame != step.bytes) Fail("expected the request " + step.bytes + ", got " + frame);
            break;
        }
        case Step::kSend: {
            if (!AcceptClient()) {
                Fail("no client connected");
                ok = false;
                break;
            }
            std::size_t from = 0;
            for (std::size_t at : step.splitAt) {
                // Offsets that don't advance or lie beyond the data are skipped. Ten bytes with
                // offsets 3, 3 and 12 go out as bytes 0 to 2, a pause, then bytes 3 to 9.
                if (at <= from || at >= step.bytes.size()) continue;
                WriteAll(step.bytes.substr(from, at - from));
                from = at;
                std::this_thread::sleep_for(step.pause);
            }
            WriteAll(step.bytes.substr(from));
            break;
        }
        case Step::kPause: {
            const auto end = std::chrono::steady_clock::now() + step.pause;
            while (!m_stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(Ms(5));
            break;
        }
        case Step::kClose:
            if (m_conn >= 0) ::close(m_conn);
            m_conn = -1;
            break;
        }
    }
    {
        // Setting the flag under the mutex keeps WaitDone from missing the notification between
        // its check and its wait.
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_doneChanged.notify_all();
    // Whatever comes after the script is recorded; without an answering function it is a failure.
    if (m_steps.empty()) {  // nothing scripted: wait for the client here
        while (!m_stop && m_conn < 0) {
            if (WaitReadable(m_listen, std::chrono::steady_clock::now() + Ms(50), m_stop))
                m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        }
    }
    while (!m_stop && m_conn >= 0) {
        std::string frame;
        if (!ReadFrame(frame, Ms(50))) {
            if (m_conn >= 0) {
                pollfd p{m_conn, POLLIN, 0};
                char probe;
                // ReadFrame returns false for silence as well as for a closed connection. Peeking
                // a length of 0 identifies the close, and a byte that is there stays unread for
                // the next pass.
                if (::poll(&p, 1, 0) > 0 && ::recv(m_conn, &probe, 1, MSG_PEEK) == 0) break;  // client gone
            }
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(frame);
        }
        if (m_answer)
            WriteAll(m_answer(frame));
        else
            Fail("unexpected request " + frame);
    }
}

}  // namespace qx::test
