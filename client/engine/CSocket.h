#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "client/engine/ClientApi.h"
#include "client/engine/DatagramFeed.h"
#include "client/engine/TelegramReader.h"

namespace qx::client {

class NotifyLoop;
class NameLookup;

enum TcpSocket_States : int32_t {
    sckClosed = -12000,
    sckOpen = -12001,
    sckListening = -12002,
    sckConnectionPending = -12003,
    sckResolvingHost = -12004,
    sckHostResolved = -12005,
    sckConnecting = -12006,
    sckConnected = -12007,
    sckClosing = -12008,
    sckError = -12009,
};

enum ProtocolConstants : int32_t {
    sckTCPProtocol = 0,
    sckUDPProtocol = 1,
};

enum TcpSocket_ReturnCodes : int32_t {
    sckAddressInUse = -10048,
    sckAddressNotAvailable = -10049,
    sckAlreadyComplete = -10037,
    sckAlreadyConnected = -10056,
    sckBadState = -10006,
    sckConnectAborted = -10053,
    sckConnectionRefused = -10061,
    sckConnectionReset = -10054,
    sckGetNotSupported = -394,
    sckHostNotFound = -11001,
    sckHostNotFoundTryAgain = -11002,
    sckInProgress = -10036,
    sckInvalidArg = -10014,
    sckInvalidArgument = -10014,
    sckInvalidOp = -10020,
    sckInvalidPropertyValue = -380,
    sckMsgTooBig = -10040,
    sckNetReset = -10052,
    sckNetworkSubsystemFailed = -10050,
    sckNetworkUnreachable = -10051,
    sckNoBufferSpace = -10055,
    sckNoData = -11004,
    sckNonRecoverableError = -11003,
    sckNotConnected = -10057,
    sckNotInitialized = -10093,
    sckNotSocket = -10038,
    sckOpCanceled = -10004,
    sckOutOfMemory = -10007,
    sckOutOfRange = -40021,
    sckPortNotSupported = -10043,
    sckSetNotSupported = -383,
    sckSocketShutdown = -10058,
    sckSuccess = -10017,
    sckTimedout = -10060,
    sckUnsupported = -10018,
    sckWouldBlock = -10035,
    sckWrongProtocol = -10026,
    sckTelegramHeaderError = -10027,
};

// What PeekData hands back by the requested type: nothing, the text, its bytes, or the value
// that its first bytes form (a 16-bit or 32-bit integer, single, double or date, the currency's
// count of ten-thousandths, boolean, byte).
using SocketValue =
    std::variant<std::monostate, std::string, std::vector<uint8_t>, int16_t, int32_t, float, double, int64_t, bool, uint8_t>;

// The client's non-blocking socket, TCP by default. It cuts the received byte stream (or each
// received datagram) into telegrams (see TelegramReader) and tells its owner of each one by an
// event; it sends text as UTF-8, keeping what the platform has not taken yet for the next write
// notification. As a server it binds, listens and hands each incoming connection to the owner,
// whose socket of choice takes it over with Accept. All calls and all events happen on the thread
// that created the socket; its notifications arrive while that thread pumps its notification
// loop (MSocketSupport), which the waits here do themselves.
class QXC_API CSocket {
public:
    // The variant types PeekData can give.
    enum PeekType : int32_t {
        PeekInteger = 2,
        PeekLong = 3,
        PeekSingle = 4,
        PeekDouble = 5,
        PeekCurrency = 6,
        PeekDate = 7,
        PeekText = 8,
        PeekBoolean = 11,
        PeekByte = 17,
        PeekBytes = 8209,  // array of bytes
    };

    CSocket();
    ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Public interface.
    // Payload length announced by the header of the telegram in progress (or of the last one).
    int32_t m_lngByteRecvBufferLen = 9;
    // Diagnostic view of the receive buffer. With bb true the whole buffer goes into the file
    // "tcpdump-<read count>.dat" of the dump folder and the first 100 received bytes come back;
    // with bb false the last 100 received bytes, or "" when no more than 100 have come.
    std::string Showdata(bool bb);

    // Events, raised on the owner thread.
    std::function<void()> OnClose;
    std::function<void()> OnConnect;
    // A listening socket accepted a connection: hand requestID to Accept of the socket that is to
    // serve it.
    std::function<void(int32_t requestID)> OnConnectionRequest;
    std::function<void(int32_t bytesTotal)> OnDataArrival;
    std::function<void(int32_t bytesTotal)> OnXMLArrival;
    std::function<void(int16_t Number, std::string& Description, int32_t Scode, const std::string& Source,
                       const std::string& HelpFile, int32_t HelpContext, bool& CancelDisplay)>
        OnError;
    std::function<void()> OnSendComplete;
    std::function<void(int32_t bytesSent, int32_t bytesRemaining)> OnSendProgress;

    // Members the engine uses.
    void Connect(const std::string& remoteHost = {}, const std::string& remotePort = {});
    int16_t ConnectAndWait(const std::string& remoteHost, const std::string& remotePort);
    void CloseSocket();
    int16_t CloseAndWait();
    // Ends the connection at once, without the close handshake and without events: nothing
    // that is still on its way is delivered.
    QXC_INTERNAL void Abort();
    void SendData(const std::string& data);
    void GetData(std::string& text) const;

    bool Timing() const { return m_timing; }
    void Timing(bool on) { m_timing = on; }
    bool DoEvents() const { return m_doEvents; }
    void DoEvents(bool on) { m_doEvents = on; }
    int32_t ConnectTimeout() const { return m_connectTimeout; }
    void ConnectTimeout(int32_t seconds) { m_connectTimeout = seconds; }
    int32_t State() const { return m_state; }
    int32_t SocketHandle() const { return m_socketHandle; }
    int32_t RemotePort() const { return m_remotePort; }
    void RemotePort(int32_t port) { m_remotePort = port; }
    const std::string& RemoteHostIP() const { return m_remoteHostIP; }
    const std::string& RemoteHost() const { return m_remoteHost; }
    void RemoteHost(const std::string& host);
    int32_t Protocol() const { return m_protocol; }
    // sckTCPProtocol or sckUDPProtocol; ignored while a platform socket exists.
    QXC_INTERNAL void Protocol(int32_t protocol);
    int32_t LocalPort() const { return m_localPort; }
    void LocalPort(int32_t port) { m_localPort = port; }
    const std::string& LocalIP() const { return m_localIP; }
    // The name of LocalIP once its look-up has answered; LocalIP until then and when it has none.
    QXC_INTERNAL const std::string& LocalHostName() const;
    int32_t BytesReceived() const { return m_reader.BytesReceived(); }

    // Members the engine does not use: the server side, datagrams, a look at the received text.
    // Binds to ip (127.0.0.1 when none is given or set) and port (one the system chooses when 0);
    // LocalIP and LocalPort then tell the address.
    QXC_INTERNAL void Bind(int32_t port = 0, const std::string& ip = {});
    QXC_INTERNAL void Listen();
    // Takes over a connection that OnConnectionRequest offered on this thread.
    QXC_INTERNAL void Accept(int32_t requestID);
    // The received text, or its first maxLen characters, as the type asks (text when none is
    // given); the text stays for GetData.
    QXC_INTERNAL void PeekData(SocketValue& data, std::optional<int32_t> type = std::nullopt, int32_t maxLen = 0);
    int32_t MaxDatagramSize() const { return m_maxDatagram; }
    int32_t SendBufferSize() const { return m_sendBufferSize; }
    int32_t ReceiveBufferSize() const { return m_recvBufferSize; }
    bool Bound() const { return m_bound; }
    bool ReuseAddress() const { return m_reuseAddress; }
    bool Broadcast() const { return m_broadcast; }

    // Largest payload a peer may announce (default 256 MiB); a larger one closes the socket.
    void SetTelegramLimit(int32_t bytes) { m_reader.SetLimit(bytes); }
    // Folder of the dump files; the per-user log folder unless set.
    void SetDumpFolder(const std::filesystem::path& folder) { m_dumpFolder = folder; }
    const std::filesystem::path& DumpFolder() const { return m_dumpFolder; }

    // Called by the notification loop.
    void PostSocketEvent(int32_t event, int32_t errorCode);
    void PostGetHostEvent(uint32_t lookupHandle, uint32_t address, const std::string& hostName, int32_t errorCode);
    bool ConnectPending() const { return m_connectPending; }
    bool StreamOpen() const { return m_streamOpen; }
    bool Listening() const { return m_listening; }
    bool DatagramOpen() const { return m_protocol == sckUDPProtocol && m_socketHandle != -1; }
    bool HasUnsentData() const { return m_sendOffset < m_sendBuffer.size() || !m_datagrams.empty(); }

private:
    // What a host look-up is for.
    static constexpr int32_t kLookupConnect = 0;
    static constexpr int32_t kLookupSend = 1;

    bool EnsureSocket();
    int vbSocket();
    void DestroySocket();
    QXC_INTERNAL void DestroyQuietly() noexcept;
    void SendBufferedData();
    QXC_INTERNAL void SendDatagram();
    QXC_INTERNAL std::size_t QueuedBytes() const;
    int32_t RecvDataToBuffer();
    QXC_INTERNAL int32_t ReceiveDatagram();
    QXC_INTERNAL void ReadDatagrams();
    QXC_INTERNAL void AcceptPending();
    QXC_INTERNAL void ReadBufferSizes();
    QXC_INTERNAL void RecvData(SocketValue& data, std::optional<int32_t> type, int32_t maxLen) const;
    QXC_INTERNAL void SwitchBroadcast(bool on);
    QXC_INTERNAL void CloseOffers();
    QXC_INTERNAL void StartNameLookup();
    void RaiseError(int32_t number, const std::string& source);
    void FramingError(const std::string& description);
    void StartConnect(uint32_t address, bool keepAlive, const std::string& source);
    void CheckThread(const char* source) const;
    template <typename Done>
    int16_t Wait(Done done);

    std::shared_ptr<NotifyLoop> m_loop;
    std::thread::id m_owner;
    TelegramReader m_reader;
    DatagramFeed m_feed{m_reader};
    std::vector<char> m_datagram;  // the last datagram received, cut by m_feed
    int32_t m_protocol = sckTCPProtocol;
    int32_t m_maxDatagram = 0;
    int32_t m_state = 0;
    int32_t m_socketHandle = -1;
    int32_t m_connectTimeout = 30;
    int32_t m_remotePort = 0;
    int32_t m_localPort = 0;
    std::string m_remoteHost;
    std::string m_remoteHostIP;
    std::string m_localIP;
    mutable std::string m_localHostName;
    mutable std::shared_ptr<NameLookup> m_localNameLookup;
    uint32_t m_pendingLookup = 0;
    int32_t m_lookupPurpose = kLookupConnect;
    int32_t m_sendBufferSize = 0;
    int32_t m_recvBufferSize = 0;
    bool m_bound = false;
    bool m_reuseAddress = false;
    bool m_broadcast = false;
    bool m_listening = false;
    std::deque<int> m_offers;  // connections accepted while listening, not yet taken over
    int m_offering = -1;       // the one whose OnConnectionRequest runs
    bool m_connectPending = false;
    bool m_streamOpen = false;
    bool m_sending = false;
    bool m_timing = false;
    bool m_doEvents = false;
    std::string m_sendBuffer;  // UTF-8 bytes, written from m_sendOffset on
    std::size_t m_sendOffset = 0;
    std::deque<std::string> m_datagrams;  // UTF-8 datagrams not yet sent, oldest first
    std::filesystem::path m_dumpFolder;
};

}  // namespace qx::client
