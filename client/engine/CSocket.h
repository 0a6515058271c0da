#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "client/engine/ClientApi.h"
#include "client/engine/TelegramReader.h"

namespace qx::client {

class NotifyLoop;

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

// The client's non-blocking TCP socket. It cuts the received byte stream into telegrams (see
// TelegramReader) and tells its owner of each one by an event; it sends text as UTF-8, keeping
// what the platform has not taken yet for the next write notification. All calls and all events
// happen on the thread that created the socket; its notifications arrive while that thread
// pumps its notification loop (MSocketSupport), which the waits here do themselves.
class QXC_API CSocket {
public:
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
    int32_t Protocol() const { return sckTCPProtocol; }
    void Protocol(int32_t) {}  // stream sockets only
    int32_t LocalPort() const { return m_localPort; }
    void LocalPort(int32_t port) { m_localPort = port; }
    const std::string& LocalIP() const { return m_localIP; }
    const std::string& LocalHostName() const { return m_localHostName; }
    int32_t BytesReceived() const { return m_reader.BytesReceived(); }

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
    bool HasUnsentData() const { return m_sendOffset < m_sendBuffer.size(); }

private:
    bool EnsureSocket();
    int vbSocket();
    void DestroySocket();
    void SendBufferedData();
    int32_t RecvDataToBuffer();
    void RaiseError(int32_t number, const std::string& source);
    void FramingError(const std::string& description);
    void StartConnect(uint32_t address, bool keepAlive, const std::string& source);
    void CheckThread(const char* source) const;
    template <typename Done>
    int16_t Wait(Done done);

    std::shared_ptr<NotifyLoop> m_loop;
    std::thread::id m_owner;
    TelegramReader m_reader;
    int32_t m_state = 0;
    int32_t m_socketHandle = -1;
    int32_t m_connectTimeout = 30;
    int32_t m_remotePort = 0;
    int32_t m_localPort = 0;
    std::string m_remoteHost;
    std::string m_remoteHostIP;
    std::string m_localIP;
    std::string m_localHostName;
    uint32_t m_pendingLookup = 0;
    bool m_connectPending = false;
    bool m_streamOpen = false;
    bool m_sending = false;
    bool m_timing = false;
    bool m_doEvents = false;
    std::string m_sendBuffer;  // UTF-8 bytes, written from m_sendOffset on
    std::size_t m_sendOffset = 0;
    std::filesystem::path m_dumpFolder;
};

}  // namespace qx::client
