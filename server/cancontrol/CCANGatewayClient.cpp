/*
 * Talks to the CAN gateway over one socket, which requests and a background watcher share under
 * m_lock. A request holds the lock from sending until its reply has come, so the watcher cannot
 * take the reply away. PDO reports that arrive in between are passed to the event callback on the
 * spot. Between requests the watcher polls the socket and lets it handle waiting data or a close.
 */
#include "server/cancontrol/CCANGatewayClient.h"

#include <chrono>
#include <charconv>
#include <vector>

using qx::can::FrameResult;

namespace {

std::string Decimal(int64_t value)
{
    // Room enough for any int64_t, whose longest decimal form has 20 characters.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, end);
}

// ":a:b:...": the numbers, each after a ':'.
std::string RequestText(std::initializer_list<int64_t> numbers)
{
    // The numbers 2, 5 and 3 give ":2:5:3". The leading ':' also ends the length field that
    // SendRequest puts in front.
    std::string text;
    for (const int64_t n : numbers)
        text += ':' + Decimal(n);
    return text;
}

// "%d:%d:" at the front of a reply: type and second number; rest gets what follows.
bool TakeTwo(std::string_view payload, int64_t& type, int64_t& second, std::string_view& rest)
{
    const auto a = qx::can::TakeNumber(payload);
    // The second number is tried only after the first was read. The outputs are set only when both
    // are there, each with its ':'.
    const auto b = a ? qx::can::TakeNumber(payload) : std::nullopt;
    if (!b)
        return false;
    type = *a;
    second = *b;
    rest = payload;
    return true;
}

}  // namespace

CCANGatewayClient::CCANGatewayClient(Events events) : m_events(std::move(events)), m_socket(this)
{
    // Started in the body, when all members are initialized, since Watch uses the lock and the
    // socket at once.
    m_watcher = std::thread([this] { Watch(); });
}

CCANGatewayClient::~CCANGatewayClient()
{
    // The watcher has to be joined before the socket is closed and the members go away. It sees
    // the flag at its next round, after a pause of about 10 ms or the handling in progress.
    m_bStop = true;
    m_watcher.join();
    Disconnect();
}

void CCANGatewayClient::Watch()
{
    while (!m_bStop) {
        {
            // Held for one round only and released before the sleep, so that requests get their
            // turn.
            std::lock_guard lock(m_lock);
            switch (m_socket.Peek()) {
            case 1:
                m_socket.OnReceive(0);
                break;
            case 2:
                m_socket.OnClose(0);
                break;
            default:
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool CCANGatewayClient::Connect(const std::string& address, const std::string& password)
{
    std::lock_guard lock(m_lock);
    if (m_socket.Create(address)) {
        // The password "abc" goes out as "6:6:abc": the payload "6:abc" has 5 bytes, plus 1 for
        // the ':'.
        const std::string login = qx::can::MakeFrame("6:" + password);
        // On a socket that existed already the log-in is sent over it again.
        if (m_socket.Send(login, 200) == login.size()) {
            std::string reply;
            if (WaitForReply(6, reply) && reply == "6:valid")
                return true;
        }
    }
    // Every failure ends here, from creating the socket to a refused log-in. The event fires even
    // if no connection had existed before.
    m_socket.Close();
    FireDisconnected();
    return false;
}

void CCANGatewayClient::Disconnect()
{
    std::lock_guard lock(m_lock);
    // Fires no event itself, unlike a failed Connect.
    m_socket.Close();
}

bool CCANGatewayClient::IsConnected() const
{
    std::lock_guard lock(m_lock);
    return m_socket.IsCreated();
}

bool CCANGatewayClient::SendRequest(std::string_view text, std::size_t extra, std::string_view data, bool sendData)
{
    // The text starts with the ':' that the length counts. A PDO with id 5 and the data "ab" has
    // the text ":2:5:2:" of 7 characters, so the frame is "9:2:5:2:ab". The parameter extra is
    // counted even when sendData is false.
    const std::string length = Decimal(static_cast<int64_t>(text.size() + extra));
    if (m_socket.Send(length, 100) == 0 || m_socket.Send(text, 100) == 0)
        return false;
    return !sendData || m_socket.Send(data, 100) != 0;
}

// The caller must hold m_lock. Frames of other types are handled along the way and do not end the
// wait; a failed read or an empty payload does.
bool CCANGatewayClient::WaitForReply(int type, std::string& payload)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestDeadlineMs);
    // Checked between frames only, so a read already under way can run past the deadline.
    while (std::chrono::steady_clock::now() < deadline) {
        if (qx::can::ReadFrame(m_socket, kReplyFrameMs, payload) != FrameResult::Ok || payload.empty())
            return false;
        // A second view is advanced, so the caller gets the payload with its type still in front,
        // as the comparison with "6:valid" in Connect needs.
        std::string_view rest = payload;
        const auto got = qx::can::TakeNumber(rest);
        if (!got)
            continue;
        if (*got == type)
            return true;
        // Runs the event callback in the middle of a request; the time it takes counts against the
        // deadline.
        DispatchUnsolicited(payload);
    }
    return false;
}

bool CCANGatewayClient::Telegram(std::string_view data, std::string& reply)
{
    std::lock_guard lock(m_lock);
    reply.clear();
    if (!m_socket.IsCreated())
        return false;
    const std::string text = RequestText({5, static_cast<int64_t>(data.size())}) + ':';
    std::string payload;
    if (!SendRequest(text, data.size(), data, true) || !WaitForReply(5, payload))
        return false;
    int64_t type = 0, length = 0;
    std::string_view rest;
    // The stated length must match the bytes exactly: "5:3:abc" yields "abc", while "5:4:abc" is
    // refused.
    if (!TakeTwo(payload, type, length, rest) || type != 5 || length < 0 || static_cast<std::size_t>(length) != rest.size())
        return false;
    reply.assign(rest);
    return true;
}

bool CCANGatewayClient::SendSDO(int32_t node, uint16_t index, uint8_t subIndex, std::string_view data)
{
    std::lock_guard lock(m_lock);
    if (!m_socket.IsCreated())
        return false;
    const std::string text = RequestText({3, node, index, subIndex, static_cast<int64_t>(data.size())}) + ':';
    std::string payload;
    if (!SendRequest(text, data.size(), data, true) || !WaitForReply(3, payload))
        return false;
    int64_t type = 0, status = 0;
    std::string_view rest;
    // Success is a reply that begins with "3:1:"; any other status, or a missing ':' after it,
    // counts as failure.
    return TakeTwo(payload, type, status, rest) && type == 3 && status == 1;
}

bool CCANGatewayClient::ReceiveSDO(int32_t node, uint16_t index, uint8_t subIndex, char* buffer, uint32_t size)
{
    std::lock_guard lock(m_lock);
    if (!m_socket.IsCreated())
        return false;
    // The length counts the object's size although no object bytes follow: the gateway expects it so.
    const std::string text = RequestText({4, node, index, subIndex, static_cast<int64_t>(size)});
    // For node 1, index 2, subindex 0 and size 4 the text is ":4:1:2:0:4", 10 characters, and the
    // length sent is 14.
    std::string payload;
    if (!SendRequest(text, size, {}, false) || !WaitForReply(4, payload))
        return false;
    int64_t type = 0, status = 0;
    std::string_view rest;
    // The object must have exactly the requested size. The caller's buffer is written only after
    // all checks, so a failure leaves it unchanged.
    if (!TakeTwo(payload, type, status, rest) || type != 4 || status != 1 || rest.size() != size)
        return false;
    std::copy(rest.begin(), rest.end(), buffer);
    return true;
}

bool CCANGatewayClient::SendPDO(uint16_t id, std::string_view data)
{
    std::lock_guard lock(m_lock);
    if (!m_socket.IsCreated())
        return false;
    const std::string text = RequestText({2, id, static_cast<int64_t>(data.size())}) + ':';
    std::string payload;
    if (!SendRequest(text, data.size(), data, true) || !WaitForReply(2, payload))
        return false;
    int64_t type = 0, status = 0;
    std::string_view rest;
    // The reply has the same form as for SendSDO, with type 2 in front.
    return TakeTwo(payload, type, status, rest) && type == 2 && status == 1;
}

void CCANGatewayClient::ReadWaiting()
{
    std::string payload;
    FrameResult result;
    // Timeout 0 applies to a frame's first byte, so the loop ends when nothing is waiting; a frame
    // already begun may still take up to kFrameCompletionMs.
    while ((result = qx::can::ReadFrame(m_socket, 0, payload)) == FrameResult::Ok)
        DispatchUnsolicited(payload);
    if (result == FrameResult::Closed)
        m_socket.OnClose(0);
}

void CCANGatewayClient::DispatchUnsolicited(std::string_view payload)
{
    const auto pdo = qx::can::ParsePdo(payload);
    // Frames other than well-formed PDO reports are dropped here, as are all of them when no
    // callback is set.
    if (!pdo || !m_events.pdoReceived)
        return;
    // The copy lives only for the sinks' call.
    std::vector<uint8_t> copy(pdo->data.begin(), pdo->data.end());
    // The extra byte makes sure there is a first byte to refer to even for a PDO without data. The
    // size passed on does not count it.
    copy.push_back(0);
    m_events.pdoReceived(pdo->id, copy.data(), static_cast<uint32_t>(pdo->data.size()));
}

void CCANGatewayClient::FireDisconnected()
{
    // An empty std::function would throw when called, so an unset callback is skipped.
    if (m_events.disconnected)
        m_events.disconnected();
}
