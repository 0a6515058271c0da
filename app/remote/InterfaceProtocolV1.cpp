// Framing of the remote-control messages and the replies.
#include "app/remote/InterfaceProtocolV1.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

#include <sys/mman.h>

#include "app/remote/CQuorvantixCommands.h"
#include "platform/net/CBlockedSocket.h"

namespace {

constexpr std::size_t kReadStep = 64 * 1024;
// Buffers from this size on are backed by large pages where the system grants them.
constexpr std::size_t kLargePageBuffer = std::size_t{4} << 20;
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

// Moves the first `count` bytes into a buffer of exactly `size` bytes' room. Touching
// fresh memory costs a page fault a page, which for a message of tens of megabytes
// is most of its reception: a large buffer asks for large pages before it is touched.
void GrowInto(std::vector<char>& buffer, std::size_t count, std::size_t size)
{
    std::vector<char> grown;
    grown.reserve(size);  // exactly: resize alone would double
    if (size >= kLargePageBuffer) {
        const auto from = (reinterpret_cast<std::uintptr_t>(grown.data()) + kLargePage - 1) & ~(kLargePage - 1);
        const auto to = (reinterpret_cast<std::uintptr_t>(grown.data()) + size) & ~(kLargePage - 1);
        if (to > from)
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // a hint only
    }
    grown.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    buffer.swap(grown);
}

void AppendNumber(std::string& out, long long value)
{
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// ':' name ':' then each number and ':'.
std::string NumbersBody(const char* name, std::initializer_list<long long> values)
{
    std::string body = ":";
    body += name;
    body += ':';
    for (long long value : values) {
        AppendNumber(body, value);
        body += ':';
    }
    return body;
}

// The ten-digit length of a body of `size` bytes, appended to `out`; false when the length
// does not fit the prefix.
bool AppendPrefix(std::string& out, std::size_t size)
{
    if (size > static_cast<std::size_t>(INT_MAX - 10))
        return false;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%.10d", static_cast<int>(size));
    out.append(prefix, 10);
    return true;
}

// The ten-digit length of the body, then the body made of the parts; empty when the
// length does not fit the prefix.
std::string Telegram(std::initializer_list<std::string_view> parts)
{
    std::size_t size = 0;
    for (std::string_view part : parts)
        size += part.size();
    std::string telegram;
    if (!AppendPrefix(telegram, size))
        return {};
    telegram.reserve(10 + size);
    for (std::string_view part : parts)
        telegram.append(part);
    return telegram;
}

bool IsPrefixBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

InterfaceProtocolV1::InterfaceProtocolV1(const qx::remote::RemoteSettings& settings, CQuorvantixCommands* executor,
                                         CXmlQxConnectionList* clients)
    : m_Settings(settings), m_pExecutor(executor), m_pClients(clients)
{
}

InterfaceProtocolV1::~InterfaceProtocolV1()
{
    // A listed connection is kept alive by the list, so this runs after Detach or
    // for one that was never listed.
    StopWriter();
}

int InterfaceProtocolV1::Attach(CBlockedSocket* socket)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::lock_guard<std::mutex> socketLock(m_SocketLock);
        m_pSocket = socket;
    }
    if (!m_bListed && m_pClients)
        m_bListed = m_pClients->Add(weak_from_this().lock());
    return 1;
}

void InterfaceProtocolV1::Detach()
{
    if (m_bListed)
        m_pClients->Remove(this);
    m_bListed = false;
    StopWriter();
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::lock_guard<std::mutex> socketLock(m_SocketLock);
    m_pSocket = nullptr;
}

void InterfaceProtocolV1::StopWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_OutboxMutex);
        m_bWriterStop = true;
        m_Outbox.clear();
    }
    m_OutboxChanged.notify_all();
    if (m_Writer.joinable())
        m_Writer.join();
}

// --- framing ----------------------------------------------------------------------

int InterfaceProtocolV1::Send(std::string_view body) { return Send({body}); }

int InterfaceProtocolV1::Send(std::initializer_list<std::string_view> body)
{
    if (std::all_of(body.begin(), body.end(), [](std::string_view part) { return part.empty(); }))
        return 1;
    // A large part (a template's text, tens of megabytes) is sent from where it lies: copied
    // into the telegram it was held twice while it went out. The small parts around it are
    // joined, so a short reply is still one send.
    constexpr std::size_t kSentInPlace = 64 * 1024;
    std::size_t size = 0, joined = 0;
    for (std::string_view part : body) {
        size += part.size();
        joined += part.size() < kSentInPlace ? part.size() : 0;
    }
    std::string pending;
    if (!AppendPrefix(pending, size))
        return CBlockedSocket::kSocketError;
    pending.reserve(10 + joined);
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_iReplies;
    if (!m_pSocket)
        return CBlockedSocket::kSocketError;
    const auto sendAll = [&](std::string_view bytes) {
        return m_pSocket->SendAll(bytes.data(), static_cast<int>(bytes.size()), m_Settings.waitSeconds);
    };
    for (std::string_view part : body) {
        if (part.size() < kSentInPlace) {
            pending.append(part);
            continue;
        }
        if (!pending.empty())
            if (const int result = sendAll(pending); result <= 0)
                return result;
        pending.clear();
        if (const int result = sendAll(part); result <= 0)
            return result;
    }
    if (!pending.empty())
        if (const int result = sendAll(pending); result <= 0)
            return result;
    return static_cast<int>(10 + size);
}

std::int64_t InterfaceProtocolV1::ParseLengthPrefix(const char* data, std::size_t count)
{
    const char* colon = data ? static_cast<const char*>(std::memchr(data, ':', count)) : nullptr;
    if (!colon)
        return -1;
    const std::size_t p = static_cast<std::size_t>(colon - data);
    if (p + 1 >= count)
        return -1;
    // As atol would: blanks, an optional sign, digits up to the first other byte.
    std::size_t i = 0;
    while (i < p && IsPrefixBlank(data[i]))
        ++i;
    bool negative = false;
    if (i < p && (data[i] == '+' || data[i] == '-'))
        negative = data[i++] == '-';
    std::int64_t value = 0;
    for (; i < p && data[i] >= '0' && data[i] <= '9'; ++i) {
        value = value * 10 + (data[i] - '0');
        // Saturate far beyond the 32-bit range: such a total is malformed anyway.
        if (value > (std::int64_t{1} << 40))
            value = std::int64_t{1} << 40;
    }
    return static_cast<std::int64_t>(p) + (negative ? -value : value);
}

int InterfaceProtocolV1::IsMessageComplete(const char* data, std::size_t count, std::int64_t maxTotal)
{
    // The length may arrive in pieces; a long run without ':' is no length, however the
    // reads cut the bytes: only the first bytes that a prefix may take are searched.
    const std::size_t searched = std::min(count, kMaxPrefixLength + 1);
    const char* colon = data ? static_cast<const char*>(std::memchr(data, ':', searched)) : nullptr;
    if (!colon)
        return count > kMaxPrefixLength ? kMalformed : kIncomplete;
    if (static_cast<std::size_t>(colon - data) + 1 >= count)
        return kIncomplete;
    const std::int64_t total = ParseLengthPrefix(data, count);
    if (total < 0 || total > INT32_MAX)
        return kMalformed;
    if (total > maxTotal)
        return kTooLarge;
    return total > static_cast<std::int64_t>(count) ? kIncomplete : kComplete;
}

bool InterfaceProtocolV1::Receive(std::vector<char>& buffer) { return Receive(buffer, m_Settings.waitSeconds); }

bool InterfaceProtocolV1::Receive(std::vector<char>& buffer, int waitSeconds)
{
    buffer.clear();
    if (!m_pSocket)
        return false;
    try {
        // Reads go into the connection's intake until the prefix tells the total; then
        // the rest is read into the message's buffer, which never grows past the total.
        // No message costs a buffer bigger than itself (and what came with its last read).
        if (!m_pIntake)
            m_pIntake = std::make_unique_for_overwrite<char[]>(kReadStep);
        std::size_t count = 0;
        for (;;) {
            const std::int64_t total = count > 0 ? ParseLengthPrefix(buffer.data(), count) : -1;
            int received = 0;
            if (total > static_cast<std::int64_t>(count)) {
                // Geometric growth up to the total: a large message costs a few copies,
                // and a peer that stops sending has not made us hold its whole total.
                if (buffer.size() == count) {
                    const auto size = static_cast<std::size_t>(
                        std::min<std::int64_t>(total, static_cast<std::int64_t>(std::max(2 * count, count + kReadStep))));
                    if (buffer.capacity() < size)
                        GrowInto(buffer, count, size);
                    buffer.resize(size);
                }
                const int chunk = static_cast<int>(std::min<std::size_t>(buffer.size() - count, INT_MAX));
                received = m_pSocket->Receive(buffer.data() + count, chunk, waitSeconds);
            } else {
                received = m_pSocket->Receive(m_pIntake.get(), static_cast<int>(kReadStep), waitSeconds);
                if (received > 0)
                    buffer.insert(buffer.begin() + static_cast<std::ptrdiff_t>(count), m_pIntake.get(),
                                  m_pIntake.get() + received);
            }
            if (received <= 0) {
                buffer.resize(count);
                return false;
            }
            count += static_cast<std::size_t>(received);
            const int state = IsMessageComplete(buffer.data(), count, m_Settings.maxMessageSize);
            if (state == kIncomplete)
                continue;
            if (state == kTooLarge) {
                std::fprintf(stderr, "Remote message refused: %lld bytes announced, at most %lld allowed\n",
                             static_cast<long long>(ParseLengthPrefix(buffer.data(), count)),
                             static_cast<long long>(m_Settings.maxMessageSize));
            }
            buffer.resize(count);
            return state == kComplete;
        }
    } catch (const std::bad_alloc&) {
        buffer.clear();
        return false;
    }
}

// --- replies ----------------------------------------------------------------------

int InterfaceProtocolV1::SendText(const char* name, std::string_view text)
{
    // A template's text can be tens of megabytes: Send sends it where it lies.
    return Send({":", name, ":", text, ":"});
}

int InterfaceProtocolV1::SendAck() { return Send(":ACK:"); }
int InterfaceProtocolV1::SendError(int code) { return Send(NumbersBody("Error", {code})); }
int InterfaceProtocolV1::SendLaserStatus(int status) { return Send(NumbersBody("LaserStatus", {status})); }

int InterfaceProtocolV1::SendCompProps(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                                       std::int32_t rotation)
{
    return Send(NumbersBody("CompProps", {left, top, width, height, rotation}));
}

int InterfaceProtocolV1::SendLaserDateTime(int year, int month, int day, int hour, int minute, int second)
{
    return Send(NumbersBody("SendLaserDateTime", {year, month, day, hour, minute, second}));
}

int InterfaceProtocolV1::SendParameterValue(std::string_view text) { return SendText("ParameterValue", text); }
int InterfaceProtocolV1::SendParameterSet(std::string_view text) { return SendText("ParameterSet", text); }
int InterfaceProtocolV1::SendIndexLevels(std::string_view text) { return SendText("IndexLevels", text); }
int InterfaceProtocolV1::SendProductConfiguration(std::string_view text)
{
    return SendText("ProductConfiguration", text);
}
int InterfaceProtocolV1::SendProductConfigurationValue(std::string_view text)
{
    return SendText("ProductConfigurationValue", text);
}
int InterfaceProtocolV1::SendObjectNames(std::string_view text) { return SendText("SendObjectNames", text); }
int InterfaceProtocolV1::SendGraphics(std::string_view text) { return SendText("SendGraphics", text); }
int InterfaceProtocolV1::SendParameterSetValues(std::string_view text) { return SendText("SendParameterSet", text); }
int InterfaceProtocolV1::SendLayers(std::string_view text) { return SendText("SendLayers", text); }
int InterfaceProtocolV1::SendMarkingTimeLaser(std::string_view text) { return SendText("SendMarkingTimeLaser", text); }
int InterfaceProtocolV1::SendMarkingTimeCalc(std::string_view text) { return SendText("SendMarkingTimeCalc", text); }
int InterfaceProtocolV1::SendTemplateAdjust(std::string_view text) { return SendText("SendTemplateAdjust", text); }
int InterfaceProtocolV1::SendVarList(std::string_view text) { return SendText("SendVarList", text); }
int InterfaceProtocolV1::SendDBName(std::string_view text) { return SendText("SendDBName", text); }
int InterfaceProtocolV1::SendLayerNames(std::string_view text) { return SendText("SendLayerNames", text); }
int InterfaceProtocolV1::SendActualTemplateName(std::string_view text) { return SendText("ActualTemplateName", text); }
int InterfaceProtocolV1::SendTemplateText(std::string_view text) { return SendText("TemplateText", text); }
int InterfaceProtocolV1::SendVersion(std::string_view text) { return SendText("SendVersion", text); }
int InterfaceProtocolV1::SendXmlReply(std::string_view document) { return SendText("XML", document); }
int InterfaceProtocolV1::SendObjectDependency(std::string_view text) { return SendText("SendObjectDependency", text); }
int InterfaceProtocolV1::SendLayerAttributes(std::string_view text) { return SendText("LayerAttributes", text); }
// The keyword as clients know it, with its lower-case "l".
int InterfaceProtocolV1::SendNumberOfLayers(std::string_view text) { return SendText("NumberOflayers", text); }
int InterfaceProtocolV1::SendLayerName(std::string_view text) { return SendText("LayerName", text); }
int InterfaceProtocolV1::SendLayerScriptCode(std::string_view text) { return SendText("LayerScriptCode", text); }
int InterfaceProtocolV1::SendTemplateList(std::string_view text) { return SendText("SendTemplateList", text); }

void InterfaceProtocolV1::SendXmlNotification(const char* document)
{
    if (!document)
        return;
    std::string telegram = Telegram({":XML:", document, ":"});
    if (telegram.empty())
        return;
    std::unique_lock<std::mutex> lock(m_OutboxMutex);
    const auto room = [&] {
        return m_bDropped || m_bWriterStop || m_OutboxBytes == 0 ||
               m_OutboxBytes + telegram.size() <= static_cast<std::uint64_t>(m_Settings.notifyQueueSize);
    };
    if (!m_OutboxChanged.wait_for(lock, std::chrono::seconds(m_Settings.notifyWaitSeconds), room))
        DropClient("its notifications stayed queued");
    if (m_bDropped || m_bWriterStop)
        return;
    if (!m_Writer.joinable())
        m_Writer = std::thread(&InterfaceProtocolV1::WriteNotifications, this);
    m_OutboxBytes += telegram.size();
    m_Outbox.push_back(std::move(telegram));
    m_OutboxChanged.notify_all();
}

bool InterfaceProtocolV1::IsDropped()
{
    std::lock_guard<std::mutex> lock(m_OutboxMutex);
    return m_bDropped;
}

void InterfaceProtocolV1::WriteNotifications()
{
    std::unique_lock<std::mutex> lock(m_OutboxMutex);
    for (;;) {
        m_OutboxChanged.wait(lock, [&] { return m_bWriterStop || m_bDropped || !m_Outbox.empty(); });
        if (m_bWriterStop || m_bDropped)
            return;
        const std::string telegram = std::move(m_Outbox.front());
        m_Outbox.pop_front();
        lock.unlock();
        int result = CBlockedSocket::kSocketError;
        {
            std::lock_guard<std::mutex> write(m_Mutex);
            // Each wait for room in the socket is bounded: a client that takes nothing for
            // that long is not waited for again.
            if (m_pSocket)
                result = m_pSocket->SendAll(telegram.data(), static_cast<int>(telegram.size()),
                                            m_Settings.notifyWaitSeconds);
        }
        lock.lock();
        m_OutboxBytes -= std::min(m_OutboxBytes, telegram.size());
        if (result == CBlockedSocket::kTimedOut && !m_bWriterStop) {
            DropClient("it took no notification");
        } else if (result != static_cast<int>(telegram.size())) {
            // The connection is gone; the session ends on its own.
            m_bDropped = true;
            m_Outbox.clear();
            m_OutboxBytes = 0;
        }
        m_OutboxChanged.notify_all();
    }
}

void InterfaceProtocolV1::DropClient(const char* why)
{
    if (m_bDropped)
        return;
    m_bDropped = true;
    m_Outbox.clear();
    m_OutboxBytes = 0;
    std::fprintf(stderr, "Remote client dropped: %s for %d s\n", why, m_Settings.notifyWaitSeconds);
    std::lock_guard<std::mutex> socketLock(m_SocketLock);
    if (m_pSocket)
        m_pSocket->Shutdown();
    m_OutboxChanged.notify_all();
}
