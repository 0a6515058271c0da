/*
 * Drives one non-blocking socket as a state machine whose calls start work that later
 * notifications finish. Connect either starts the connection at once or first asks the loop for an
 * address, which PostGetHostEvent receives. PostSocketEvent then turns read, write, connect and
 * close notifications into state changes and owner events. Outgoing bytes wait in a buffer that
 * SendData fills and SendBufferedData drains; incoming ones go through m_reader, which yields
 * whole telegrams. DestroySocket resets the connection's data but leaves m_state alone, so each
 * caller sets the state that fits its reason for closing.
 */
#include "client/engine/CSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>

#include "client/engine/AutomationError.h"
#include "client/engine/ClientClock.h"
#include "client/engine/LogFolder.h"
#include "client/engine/MSocketSupport.h"
#include "client/engine/NameLookup.h"
#include "client/engine/SocketAddress.h"
#include "client/engine/Unicode.h"

namespace qx::client {

namespace {

constexpr char kBadStateText[] = "Wrong protocol or connection state for the requested transaction or request.";

// A port given as text: optional sign and decimal digits, the whole text.
bool ParsePort(const std::string& text, int64_t& port) {
    // The sign is skipped by hand because from_chars accepts a minus but no plus. "+80" gives 80,
    // while "80x" fails since end stops before last, and "" or "+" fails for lack of digits. The
    // range is left to the caller: "70000" parses here.
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, port);
    return ec == std::errc() && end == last && first != last;
}

}  // namespace

// Ties the object to the constructing thread: both the notification loop and the id that
// CheckThread compares are taken here. No descriptor exists yet; EnsureSocket makes one on first
// need.
CSocket::CSocket()
    : m_loop(NotifyLoop::Current()),
      m_owner(std::this_thread::get_id()),
      m_maxDatagram(MSocketSupport::MaxDatagramSize()),
      m_dumpFolder(DefaultLogFolder()) {}

CSocket::~CSocket() {
    // DestroySocket returns early when there is no descriptor and then drops no look-up, so it is
    // done here first; otherwise the loop could answer to a destroyed object.
    m_loop->DropLookup(this);
    DestroyQuietly();
}

// The members have no lock, so calls that change the connection are confined to the owner thread
// and refused before they touch anything.
void CSocket::CheckThread(const char* source) const {
    if (std::this_thread::get_id() != m_owner)
        throw AutomationError(kErrWrongThread, source, "The socket belongs to another thread.");
}

void CSocket::RaiseError(int32_t number, const std::string& source) {
    throw AutomationError(number, source, MSocketSupport::GetErrorDescription(number));
}

// Creates and registers a descriptor for the current protocol, or returns -1. It is non-blocking,
// which is why connect, send and recv below have to treat "not yet" as a normal outcome.
int CSocket::vbSocket() {
    const bool datagram = m_protocol == sckUDPProtocol;
    const int fd = ::socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            datagram ? IPPROTO_UDP : IPPROTO_TCP);
    if (fd < 0) return -1;
    // A telegram is one write and its answer is awaited: Nagle would only add delay.
    const int on = 1;
    if (!datagram) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // An unregistered descriptor would never get a notification, so it is given back and the call
    // counts as failed.
    if (!m_loop->RegisterSocket(fd, this)) {
        ::close(fd);
        return -1;
    }
    // A new connection starts a new stream: nothing of an old telegram carries over.
    m_reader.Reset();
    return fd;
}

// Reuses an existing descriptor and creates one only when there is none. False means that creation
// failed; callers here then return without an error.
bool CSocket::EnsureSocket() {
    if (m_socketHandle == -1) m_socketHandle = vbSocket();
    return m_socketHandle != -1;
}

// Can be called repeatedly: without a descriptor only the reader, the feed and the stream flags
// are reset. Unsent bytes and queued datagrams are discarded, not flushed.
void CSocket::DestroySocket() {
    m_reader.ClearText();
    m_feed.Clear();
    m_connectPending = false;
    m_streamOpen = false;
    m_listening = false;
    if (m_socketHandle == -1) return;
    m_loop->DropLookup(this);
    m_pendingLookup = 0;
    // Unregistering comes before close because the system may hand the same number to the next
    // socket opened, and the loop's entry would then refer to a stranger.
    m_loop->UnregisterSocket(m_socketHandle);
    CloseOffers();
    const int closed = ::close(m_socketHandle);
    // Saved at once, since the clean-up that follows may overwrite errno.
    const int error = errno;
    m_socketHandle = -1;
    m_bound = false;
    m_broadcast = false;
    m_reuseAddress = false;
    m_localNameLookup.reset();
    m_sendBuffer.clear();
    m_sendOffset = 0;
    m_datagrams.clear();
    // The descriptor is gone whatever close says; the error is only told.
    if (closed != 0 && error != EINTR) RaiseError(MSocketSupport::ErrorFromErrno(error), "CSocket.DestroySocket");
}

// For the destructor and for paths that already report another outcome: an exception from close
// must not replace that outcome or escape a destructor.
void CSocket::DestroyQuietly() noexcept {
    try {
        DestroySocket();
    } catch (...) {
    }
}

void CSocket::RemoteHost(const std::string& host) {
    const bool renamed = host != m_remoteHost;
    m_remoteHost = host;
    if (host.empty()) return;
    uint32_t address = 0;
    if (ParseDotted(host, address))
        m_remoteHostIP = host;
    else if (renamed)
        m_remoteHostIP.clear();  // the old host's address is not this one's: look it up again
    if (m_protocol != sckUDPProtocol) return;
    CheckThread("CSocket.RemoteHost");
    if (!EnsureSocket()) return;
    const bool broadcast = host.ends_with(".255");
    if (broadcast != m_broadcast) SwitchBroadcast(broadcast);
}

// Expects address in network byte order, as it goes into sin_addr unchanged, and m_remotePort
// within 0 to 65535, as the cast would cut a larger value.
void CSocket::StartConnect(uint32_t address, bool keepAlive, const std::string& source) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(m_remotePort));
    to.sin_addr.s_addr = address;
    if (keepAlive) {
        const int on = 1;
        ::setsockopt(m_socketHandle, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    }
    if (::connect(m_socketHandle, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        // Done at once; the state follows with the connect notification as for any other.
        m_connectPending = true;
        return;
    }
    // The usual result on a non-blocking socket: the attempt goes on in the background and
    // kNotifyConnect or an error code reports how it ended.
    if (errno == EINPROGRESS || errno == EAGAIN) {
        m_state = sckConnecting;
        m_connectPending = true;
        return;
    }
    RaiseError(MSocketSupport::ErrorFromErrno(errno), source);
}

void CSocket::Connect(const std::string& remoteHost, const std::string& remotePort) {
    CheckThread("CSocket.CSocket.Connect");
    static const std::string kSource = "CSocket.CSocket.Connect";
    try {
        if (!EnsureSocket()) return;
        if (!remoteHost.empty()) RemoteHost(remoteHost);
        int64_t port = 0;
        // Empty or non-numeric port text is no error; the port set earlier through RemotePort
        // stays in force.
        const bool portGiven = !remotePort.empty() && ParsePort(remotePort, port);
        if (m_remoteHost.empty())
            throw AutomationError(sckAddressNotAvailable, kSource, MSocketSupport::GetErrorDescription(10049));
        uint32_t address = 0;
        if (!ParseDotted(m_remoteHost, address)) {
            if (portGiven) {
                if (port < 0 || port > 65535) throw AutomationError(kErrOverflow, kSource, "Overflow");
                // Stored before the look-up starts, because StartConnect runs only after the
                // answer and reads the port from the member.
                m_remotePort = static_cast<int32_t>(port);
            }
            m_state = sckResolvingHost;
            m_lookupPurpose = kLookupConnect;
            try {
                m_pendingLookup = m_loop->ResolveHost(m_remoteHost, this);
            } catch (...) {
                DestroyQuietly();
                throw;
            }
            return;
        }
        if (portGiven) {
            if (port < 0 || port > 65535) throw AutomationError(kErrOverflow, kSource, "Overflow");
            m_remotePort = static_cast<int32_t>(port);
        }
        if (m_remotePort < 0 || m_remotePort > 65535) throw AutomationError(kErrOverflow, kSource, "Overflow");
        StartConnect(address, true, kSource);
    } catch (AutomationError& e) {
        // Changes the exception in flight, so the plain throw passes on the same object with the
        // public method as its source.
        e.source = kSource;
        throw;
    }
}

void CSocket::PostGetHostEvent(uint32_t lookupHandle, uint32_t address, const std::string& hostName,
                               int32_t errorCode) {
    static const std::string kSource = "CSocket.PostGetHostEvent";
    if (errorCode > 0) {
        m_pendingLookup = 0;
        m_state = sckError;
        m_datagrams.clear();  // they have nowhere to go
        std::string description = MSocketSupport::GetErrorDescription(errorCode);
        bool cancel = false;
        if (OnError) OnError(static_cast<int16_t>(errorCode), description, 0, std::string(), std::string(), 0, cancel);
        return;
    }
    // Only the answer to the look-up still awaited counts. DestroySocket sets m_pendingLookup to
    // 0, so an answer that comes after a close is ignored.
    if (lookupHandle == 0 || lookupHandle != m_pendingLookup) return;
    m_pendingLookup = 0;
    m_state = sckHostResolved;
    m_remoteHost = hostName;
    m_remoteHostIP = Dotted(address);
    try {
        if (m_socketHandle == -1) RaiseError(10038, kSource);
        if (m_lookupPurpose == kLookupSend)
            SendBufferedData();
        else
            StartConnect(address, false, kSource);
    } catch (const AutomationError& e) {
        // The loop made this call, so no caller of Connect or SendData is left to catch the
        // exception; the owner hears of it through OnError.
        std::string description = e.description;
        bool cancel = false;
        if (OnError) OnError(static_cast<int16_t>(e.number), description, 0, kSource, std::string(), 0, cancel);
    }
}

// Runs the loop until done() holds or m_connectTimeout seconds have passed; done() is tested
// first, so a state already reached costs no pumping. Running out of time raises nothing: the
// result is simply the state at that moment, for example sckConnecting, and callers must compare
// it with the one they wanted.
template <typename Done>
int16_t CSocket::Wait(Done done) {
    const int64_t start = SteadySeconds();
    while (!done() && SteadySeconds() - start < m_connectTimeout) {
        // The socket's own notifications always come in; the host's events only when asked.
        m_loop->Pump(5);
        if (m_doEvents) m_loop->RunEventPump();
    }
    return static_cast<int16_t>(m_state);
}

int16_t CSocket::ConnectAndWait(const std::string& remoteHost, const std::string& remotePort) {
    Connect(remoteHost, remotePort);
    return Wait([this] { return m_state == sckError || m_state == sckConnected; });
}

void CSocket::CloseSocket() {
    CheckThread("CSocket.CloseSocket");
    if (m_socketHandle == -1) {
        m_state = sckClosed;
        return;
    }
    // A connected stream closes in two steps: only the sending half is shut, and the descriptor
    // stays so that telegrams still arriving can be delivered. The kNotifyClose branch of
    // PostSocketEvent finishes the job and raises OnClose. In other states there is nothing to
    // wait for.
    if (m_state == sckConnected && m_protocol == sckTCPProtocol) {
        m_state = sckClosing;
        ::shutdown(m_socketHandle, SHUT_WR);  // a failure ends the close silently
        return;
    }
    DestroyQuietly();
    m_state = sckClosed;
}

void CSocket::Abort() {
    CheckThread("CSocket.Abort");
    DestroyQuietly();
    m_state = sckClosed;
}

int16_t CSocket::CloseAndWait() {
    CloseSocket();
    return Wait([this] { return m_state == sckError || m_state == sckClosed; });
}

void CSocket::SendData(const std::string& data) {
    CheckThread("CSocket.SendData");
    static const std::string kSource = "CSocket.SendData";
    const bool datagram = m_protocol == sckUDPProtocol;
    if (datagram) {
        if (!EnsureSocket()) return;
    } else if (m_socketHandle == -1) {
        throw AutomationError(sckBadState, kSource, kBadStateText);
    }
    const std::vector<uint8_t> bytes = Unicode::StringToUtf8(data);
    if (datagram) {
        // Each text is one datagram, queued behind those that could not go yet.
        if (bytes.size() > static_cast<std::size_t>(m_maxDatagram))
            throw AutomationError(10040, kSource, MSocketSupport::GetErrorDescription(10040));
        m_datagrams.emplace_back(bytes.begin(), bytes.end());
    } else {
        // Bytes an earlier call could not write yet stay ahead of the new ones.
        if (m_sendOffset > 0 && m_sendOffset == m_sendBuffer.size()) {
            m_sendBuffer.clear();
            m_sendOffset = 0;
        }
        m_sendBuffer.append(bytes.begin(), bytes.end());
    }
    // Remembers that a completion is owed: the write notification that finds nothing left to send
    // raises OnSendComplete only while this is set.
    m_sending = true;
    try {
        SendBufferedData();
    } catch (AutomationError& e) {
        if (e.number == 10038) throw AutomationError(sckBadState, kSource, kBadStateText);
        e.source = kSource;
        throw;
    }
}

// Makes one send attempt per call and leaves the rest to the next write notification. With 1000
// bytes waiting and 600 taken, m_sendOffset becomes 600 and OnSendProgress gets (600, 400).
void CSocket::SendBufferedData() {
    if (m_protocol == sckUDPProtocol) {
        SendDatagram();
        return;
    }
    m_sending = true;
    const std::size_t remaining = m_sendBuffer.size() - m_sendOffset;
    if (remaining == 0) return;
    const ssize_t n = ::send(m_socketHandle, m_sendBuffer.data() + m_sendOffset, remaining, MSG_NOSIGNAL);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;  // the write notification goes on
        RaiseError(MSocketSupport::ErrorFromErrno(errno), "CSocket.SendData");
    }
    m_sendOffset += static_cast<std::size_t>(n);
    const std::size_t left = m_sendBuffer.size() - m_sendOffset;
    if (left == 0) {
        // Swapping with an empty string releases the memory of a large telegram, which clear()
        // need not do.
        std::string().swap(m_sendBuffer);
        m_sendOffset = 0;
        // Posted so that OnSendComplete comes from the loop through PostSocketEvent, not from
        // inside SendData.
        m_loop->PostNotification(m_socketHandle, kNotifyWrite, 0);
    }
    if (OnSendProgress) OnSendProgress(static_cast<int32_t>(n), static_cast<int32_t>(left));
}

void CSocket::GetData(std::string& text) const { text = m_reader.Text(); }

// Encodes the kind of telegram in the sign: 120 bytes of data give 120, 120 bytes of XML give
// -120, and 0 means that no telegram is complete yet.
int32_t CSocket::RecvDataToBuffer() {
    if (m_protocol == sckUDPProtocol) return ReceiveDatagram();
    const int fd = m_socketHandle;
    const TelegramReader::Status status =
        m_reader.ReadTelegram([fd](char* to, std::size_t max) { return ::recv(fd, to, max, 0); });
    m_lngByteRecvBufferLen = m_reader.Announced();
    // The socket will not tell of bytes already read: the next telegram's turn is posted.
    if (m_reader.HasBuffered() && status != TelegramReader::Status::FramingError)
        m_loop->PostNotification(fd, kNotifyRead, 0);
    switch (status) {
    case TelegramReader::Status::Data: return m_reader.BytesReceived();
    case TelegramReader::Status::Xml: return -m_reader.BytesReceived();
    case TelegramReader::Status::ReadFailed:
        RaiseError(MSocketSupport::ErrorFromErrno(m_reader.error()), "CSocket.RecvDataToBuffer");
        break;
    case TelegramReader::Status::FramingError:
        throw AutomationError(sckTelegramHeaderError, "CSocket.RecvDataToBuffer", m_reader.description());
    case TelegramReader::Status::Pending: break;
    }
    return 0;
}

// A stream that cannot be cut into telegrams cannot be trusted again: report and close.
void CSocket::FramingError(const std::string& description) {
    m_state = sckError;
    // Closed before OnError runs, so the handler already finds the socket without a descriptor and
    // in state sckError.
    DestroyQuietly();
    std::string text = description;
    bool cancel = false;
    if (OnError) OnError(static_cast<int16_t>(sckTelegramHeaderError), text, 0, std::string(), std::string(), 0, cancel);
}

void CSocket::PostSocketEvent(int32_t event, int32_t errorCode) {
    static const std::string kSource = "CSocket.PostSocketEvent";
    if (errorCode > 0) {
        m_state = sckError;
        DestroyQuietly();
        std::string description = MSocketSupport::GetErrorDescription(errorCode);
        bool cancel = false;
        if (OnError) OnError(static_cast<int16_t>(errorCode), description, 0, std::string(), std::string(), 0, cancel);
        return;
    }
    // One telegram: its event by the sign of the result; false when none completed.
    const auto deliver = [this]() {
        int32_t r = 0;
        try {
            r = RecvDataToBuffer();
        } catch (const AutomationError& e) {
            // Only a framing error is handled on the spot; other failures go to the outer catch,
            // which sets the source and passes them on.
            if (e.number != sckTelegramHeaderError) throw;
            FramingError(e.description);
            return false;
        }
        // The event carries the text's Utf16Length, not the byte count in r, so the two differ for
        // text outside ASCII.
        if (r > 0 && OnDataArrival) OnDataArrival(Unicode::Utf16Length(m_reader.Text()));
        if (r < 0 && OnXMLArrival) OnXMLArrival(Unicode::Utf16Length(m_reader.Text()));
        return r != 0;
    };
    try {
        switch (event) {
        case kNotifyRead:
            if (m_protocol == sckUDPProtocol)
                ReadDatagrams();
            else
                deliver();
            break;
        case kNotifyAccept:
            AcceptPending();
            break;
        case kNotifyWrite:
            if (HasUnsentData()) {
                SendBufferedData();
            } else if (m_sending) {
                // Cleared before the event, so that a handler calling SendData sets it again and
                // gets a completion of its own.
                m_sending = false;
                if (OnSendComplete) OnSendComplete();
            }
            break;
        case kNotifyConnect: {
            m_connectPending = false;
            sockaddr_in local{};
            socklen_t len = sizeof local;
            if (::getsockname(m_socketHandle, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
                m_localIP = Dotted(local.sin_addr.s_addr);
                m_localPort = ntohs(local.sin_port);
            }
            // The name follows from a look-up that nobody waits for.
            m_localHostName = m_localIP;
            StartNameLookup();
            m_streamOpen = true;
            m_state = sckConnected;
            if (OnConnect) OnConnect();
            break;
        }
        case kNotifyClose:
            // Telegrams that came in before the close are delivered first, one per pass. The
            // descriptor is tested each time because a handler may close the socket itself.
            while (m_socketHandle != -1 && deliver()) {
            }
            if (m_socketHandle == -1) break;  // a framing error closed it
            // In sckClosing the sending half was already shut by CloseSocket. Otherwise the close
            // came from elsewhere, and the waiting bytes get one last attempt whose result no
            // longer matters.
            if (m_state != sckClosing) {
                m_state = sckClosing;
                if (HasUnsentData()) {
                    [[maybe_unused]] ssize_t n = ::send(m_socketHandle, m_sendBuffer.data() + m_sendOffset,
                                                        m_sendBuffer.size() - m_sendOffset, MSG_NOSIGNAL);
                }
            }
            DestroyQuietly();
            m_state = sckClosed;
            if (OnClose) OnClose();
            break;
        default: break;
        }
    } catch (AutomationError& e) {
        e.source = kSource;
        throw;
    }
}

std::string CSocket::Showdata(bool bb) {
    const std::string_view buffer = m_reader.Buffer();
    // Limited to the buffer's size so that the substr calls below stay inside it.
    const std::size_t received = std::min<std::size_t>(static_cast<std::size_t>(m_reader.BytesReceived()), buffer.size());
    std::string text;
    if (bb) {
        std::error_code ec;
        std::filesystem::create_directories(m_dumpFolder, ec);
        const std::filesystem::path file = m_dumpFolder / ("tcpdump-" + std::to_string(m_reader.ReadCount()) + ".dat");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // Write failures are not reported; the returned text comes from memory and does not depend
        // on the file.
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::size_t n = std::min<std::size_t>(100, received);
        if (n > 0) Unicode::Utf8ToString(buffer.substr(0, n), static_cast<int32_t>(n), text);
    } else if (received > 100) {
        // With 250 bytes received this takes bytes 150 to 249; with exactly 100 the branch is not
        // entered and the text stays empty.
        Unicode::Utf8ToString(buffer.substr(received - 100, 100), 100, text);
    }
    return text;
}

void CSocket::StartNameLookup() {
    uint32_t address = 0;
    // Replaces any earlier look-up, with none at all when m_localIP is not a dotted address, so
    // LocalHostName cannot pick up a name belonging to a former address.
    m_localNameLookup = ParseDotted(m_localIP, address) ? NameLookup::Start(address) : nullptr;
}

// Polls without waiting, hence the mutable members in a const method. Once an answer is there the
// look-up is dropped, even if the name was empty, and later calls return the stored text directly.
const std::string& CSocket::LocalHostName() const {
    if (m_localNameLookup) {
        if (std::optional<std::string> name = m_localNameLookup->Answer()) {
            if (!name->empty()) m_localHostName = *name;
            m_localNameLookup.reset();
        }
    }
    return m_localHostName;
}

}  // namespace qx::client
