// The datagram side of CSocket (sending, receiving, broadcast) and PeekData.
#include <netinet/in.h>
#include <sys/socket.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "client/engine/AutomationError.h"
#include "client/engine/CSocket.h"
#include "client/engine/MSocketSupport.h"
#include "client/engine/SocketAddress.h"
#include "client/engine/Unicode.h"

namespace qx::client {

namespace {

// Room for the largest datagram IPv4 can carry.
constexpr std::size_t kDatagramRoom = 65536;

// The first `count` characters (UTF-16 code units) of well-formed UTF-8 text; a character that
// would be cut in half is left out.
std::string FirstCharacters(const std::string& text, int32_t count) {
    std::size_t at = 0;
    int32_t units = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const int32_t width = bytes == 4 ? 2 : 1;
        if (units + width > count) break;
        units += width;
        at += bytes;
    }
    return text.substr(0, at);
}

// The little-endian value of the first `size` bytes.
uint64_t LittleEndian(const std::string& bytes, std::size_t size) {
    if (bytes.size() < size) throw AutomationError(9, "CSocket.PeekData", "Subscript out of range");
    uint64_t value = 0;
    for (std::size_t k = size; k-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[k]);
    return value;
}

}  // namespace

std::size_t CSocket::QueuedBytes() const {
    std::size_t bytes = 0;
    for (const std::string& d : m_datagrams) bytes += d.size();
    return bytes;
}

void CSocket::SwitchBroadcast(bool on) {
    const int value = on ? 1 : 0;
    if (::setsockopt(m_socketHandle, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) != 0)
        RaiseError(MSocketSupport::ErrorFromErrno(errno), "CSocket.RemoteHost");
    m_broadcast = on;
}

// The oldest queued datagram goes to RemoteHostIP, or to RemoteHost once its look-up has
// answered; the next ones follow on write notifications.
void CSocket::SendDatagram() {
    static const std::string kSource = "CSocket.SendData";
    m_sending = true;
    if (m_datagrams.empty()) return;
    if (m_remoteHostIP.empty()) {
        if (m_pendingLookup != 0) return;  // the look-up sends them when it answers
        if (m_remoteHost.empty()) {
            m_datagrams.clear();
            throw AutomationError(sckAddressNotAvailable, kSource, MSocketSupport::GetErrorDescription(10049));
        }
        m_lookupPurpose = kLookupSend;
        try {
            m_pendingLookup = m_loop->ResolveHost(m_remoteHost, this);
        } catch (...) {
            m_datagrams.clear();
            throw;
        }
        // Nothing written yet.
        if (OnSendProgress) OnSendProgress(0, static_cast<int32_t>(QueuedBytes()));
        return;
    }
    uint32_t address = 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // A datagram that cannot go is dropped, or it would be tried at every write notification.
    if (!ParseDotted(m_remoteHostIP, address)) {
        m_datagrams.pop_front();
        throw AutomationError(10049, kSource, MSocketSupport::GetErrorDescription(10049));
    }
    if (m_remotePort < 0 || m_remotePort > 65535) {
        m_datagrams.pop_front();
        throw AutomationError(kErrOverflow, kSource, "Overflow");
    }
    to.sin_addr.s_addr = address;
    to.sin_port = htons(static_cast<uint16_t>(m_remotePort));
    const std::string& datagram = m_datagrams.front();
    const ssize_t n = ::sendto(m_socketHandle, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;  // the write notification goes on
        const int error = errno;
        m_datagrams.pop_front();
        RaiseError(MSocketSupport::ErrorFromErrno(error), kSource);
    }
    m_datagrams.pop_front();
    const std::size_t left = QueuedBytes();
    if (m_datagrams.empty()) m_loop->PostNotification(m_socketHandle, kNotifyWrite, 0);
    if (OnSendProgress) OnSendProgress(static_cast<int32_t>(n), static_cast<int32_t>(left));
}

// Takes the next telegram of the datagram in hand, receiving a new datagram when that one is
// used up. Like the stream's: the length of a completed telegram, negative for XML, else 0.
int32_t CSocket::ReceiveDatagram() {
    if (m_feed.Empty()) {
        if (m_datagram.size() < kDatagramRoom) m_datagram.resize(kDatagramRoom);
        const ssize_t n = ::recv(m_socketHandle, m_datagram.data(), m_datagram.size(), 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
            RaiseError(MSocketSupport::ErrorFromErrno(errno), "CSocket.RecvDataToBuffer");
        }
        m_feed.Load(std::string_view(m_datagram.data(), static_cast<std::size_t>(n)));
    }
    const TelegramReader::Status status = m_feed.Next();
    m_lngByteRecvBufferLen = m_reader.Announced();
    switch (status) {
    case TelegramReader::Status::Data: return m_reader.BytesReceived();
    case TelegramReader::Status::Xml: return -m_reader.BytesReceived();
    case TelegramReader::Status::FramingError:
        throw AutomationError(sckTelegramHeaderError, "CSocket.RecvDataToBuffer", m_feed.description());
    case TelegramReader::Status::ReadFailed:
    case TelegramReader::Status::Pending: break;
    }
    return 0;
}

// Every telegram of one datagram, each with its event. A broken datagram is reported and dropped;
// it says nothing about the next one, so the socket stays open.
void CSocket::ReadDatagrams() {
    do {
        int32_t r = 0;
        try {
            r = ReceiveDatagram();
        } catch (const AutomationError& e) {
            if (e.number != sckTelegramHeaderError) throw;
            std::string description = e.description;
            bool cancel = false;
            if (OnError)
                OnError(static_cast<int16_t>(sckTelegramHeaderError), description, 0, std::string(), std::string(), 0,
                        cancel);
            return;
        }
        if (r > 0 && OnDataArrival) OnDataArrival(Unicode::Utf16Length(m_reader.Text()));
        if (r < 0 && OnXMLArrival) OnXMLArrival(Unicode::Utf16Length(m_reader.Text()));
    } while (m_socketHandle != -1 && !m_feed.Empty());
}

void CSocket::PeekData(SocketValue& data, std::optional<int32_t> type, int32_t maxLen) {
    CheckThread("CSocket.PeekData");
    try {
        RecvData(data, type, maxLen);
    } catch (AutomationError& e) {
        e.source = "CSocket.PeekData";
        throw;
    }
}

// The received text stays as it is, and so does the count of the telegram in progress.
void CSocket::RecvData(SocketValue& data, std::optional<int32_t> type, int32_t maxLen) const {
    const std::string& text = m_reader.Text();
    if (text.empty()) return;
    const std::string part =
        maxLen > 0 && maxLen <= Unicode::Utf16Length(text) ? FirstCharacters(text, maxLen) : text;
    switch (type.value_or(PeekText)) {
    case PeekText: data = part; break;
    case PeekBytes: data = std::vector<uint8_t>(part.begin(), part.end()); break;
    case PeekInteger: data = static_cast<int16_t>(LittleEndian(part, 2)); break;
    case PeekLong: data = static_cast<int32_t>(LittleEndian(part, 4)); break;
    case PeekSingle: data = std::bit_cast<float>(static_cast<uint32_t>(LittleEndian(part, 4))); break;
    case PeekDouble:
    case PeekDate: data = std::bit_cast<double>(LittleEndian(part, 8)); break;
    case PeekCurrency: data = static_cast<int64_t>(LittleEndian(part, 8)); break;
    case PeekBoolean: data = LittleEndian(part, 2) != 0; break;
    case PeekByte: data = static_cast<uint8_t>(LittleEndian(part, 1)); break;
    default: throw AutomationError(13, "CSocket.PeekData", "Type mismatch");
    }
}

}  // namespace qx::client
