#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/datatree/CXmlQxConnectionList.h"
#include "app/remote/RemoteSettings.h"

class CBlockedSocket;
class CommandV1;
class CQuorvantixCommands;

// The program's side of one accepted remote-control connection: framed messages
// ("%.10d" body length, then ":name:field:...:"), the "Version" handshake, the
// command loop and the replies. Every write on the connection (replies and XML
// notifications from other threads) takes m_Mutex, so telegrams never interleave.
//
// XML notifications are queued and written by a thread of the connection, so that a
// broadcast never waits on a client that does not read: such a client is dropped (its
// socket shut down) once it takes nothing for notifyWaitSeconds or its queue stays full
// that long.
//
// Shared ownership: the client list holds a connection made by std::make_shared
// from Attach to Detach, so a broadcast that still runs after the session reaches a
// living object whose socket is gone (sends then fail) instead of freed memory.
class InterfaceProtocolV1 : public qx::XmlNotificationClient,
                            public std::enable_shared_from_this<InterfaceProtocolV1> {
public:
    // Results of IsMessageComplete.
    static constexpr int kComplete = 0;
    static constexpr int kIncomplete = 1;
    static constexpr int kMalformed = -1;
    static constexpr int kTooLarge = -2;
    // Bytes a reader takes before it must have seen the length's ':'.
    static constexpr std::size_t kMaxPrefixLength = 20;
    // How long the first message may take: the clients waiting behind this one wait as long.
    static constexpr int kHandshakeWaitSeconds = 10;
    // The version "SendVersion" answers.
    static constexpr char kProgramVersion[] = "3.0";

    // The executor runs the commands of a session; a connection that is only notified
    // (no session) may have none. The clients' list (not owned; it outlives the
    // connection) is the one the connection joins from Attach to Detach and passes a
    // client's XML document on to; without one the connection is notified by nobody and
    // its documents reach no other client.
    explicit InterfaceProtocolV1(const qx::remote::RemoteSettings& settings = {},
                                 CQuorvantixCommands* executor = nullptr, CXmlQxConnectionList* clients = nullptr);
    InterfaceProtocolV1(const InterfaceProtocolV1&) = delete;
    InterfaceProtocolV1& operator=(const InterfaceProtocolV1&) = delete;
    // Leaves the client list; does not touch the socket.
    ~InterfaceProtocolV1() override;

    // Stores the socket (not owned) and, when shared-owned, joins its clients' list; 1.
    int Attach(CBlockedSocket* socket);
    // Leaves the client list, ends the notification writer (queued notifications are
    // dropped) and forgets the socket, after any write in progress; later writes fail.
    // Call before the socket is closed.
    void Detach();
    bool Handshake();
    // Throws std::logic_error for a connection without an executor.
    bool RunSession();
    // 0 accepted, 11 no or more than one field, 12 not "Version" or out of range.
    int CheckVersion(const std::string& name, std::string_view arguments) const;
    bool Dispatch(CommandV1& command);

    // --- framing ------------------------------------------------------------
    // Prefix and body as one telegram (a reply; it is counted); SendAll's result; 1 for an
    // empty body.
    int Send(std::string_view body);
    // The same for a body made of parts: the small ones are joined into one send, a large
    // one (64 KiB or more) is sent where it lies, never copied.
    int Send(std::initializer_list<std::string_view> body);
    // One message into `buffer` (prefix included; surplus bytes of a read that
    // brought the message's end stay in it). False on close, time-out, socket error,
    // a malformed prefix or an announced total above the maximum message size (one
    // line on stderr).
    bool Receive(std::vector<char>& buffer);
    bool Receive(std::vector<char>& buffer, int waitSeconds);
    // The total length the prefix announces (characters before the first ':' read
    // as a signed decimal, plus their count); -1 without a ':' followed by a byte.
    static std::int64_t ParseLengthPrefix(const char* data, std::size_t count);
    // kIncomplete, kComplete, kMalformed (negative or beyond 32 bits; over 20 bytes
    // without ':'), or kTooLarge (total above maxTotal).
    static int IsMessageComplete(const char* data, std::size_t count, std::int64_t maxTotal = INT32_MAX);

    // --- replies ------------------------------------------------------------
    int SendAck();
    int SendError(int code);
    int SendLaserStatus(int status);
    int SendCompProps(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                      std::int32_t rotation);
    int SendLaserDateTime(int year, int month, int day, int hour, int minute, int second);
    int SendParameterValue(std::string_view text);
    int SendParameterSet(std::string_view text);
    int SendIndexLevels(std::string_view text);
    int SendProductConfiguration(std::string_view text);
    int SendProductConfigurationValue(std::string_view text);
    int SendObjectNames(std::string_view text);
    int SendGraphics(std::string_view text);
    int SendParameterSetValues(std::string_view text);
    int SendLayers(std::string_view text);
    int SendMarkingTimeLaser(std::string_view text);
    int SendMarkingTimeCalc(std::string_view text);
    int SendTemplateAdjust(std::string_view text);
    int SendVarList(std::string_view text);
    int SendDBName(std::string_view text);
    int SendLayerNames(std::string_view text);
    int SendActualTemplateName(std::string_view text);
    int SendTemplateText(std::string_view text);
    int SendVersion(std::string_view text);
    int SendXmlReply(std::string_view document);
    int SendObjectDependency(std::string_view text);
    int SendLayerAttributes(std::string_view text);
    int SendNumberOfLayers(std::string_view text);
    int SendLayerName(std::string_view text);
    int SendLayerScriptCode(std::string_view text);
    int SendTemplateList(std::string_view text);
    // Queues the document for the writer thread; waits only while the client's queue is
    // full, at most notifyWaitSeconds, then drops the client.
    void SendXmlNotification(const char* document) override;
    // The client was dropped for not taking its notifications.
    bool IsDropped();

    bool IsOpen() const { return m_bOpen; }
    CQuorvantixCommands* GetExecutor() const { return m_pExecutor; }
    // The clients' list it was given; null for none.
    CXmlQxConnectionList* GetClients() const { return m_pClients; }
    const qx::remote::RemoteSettings& GetSettings() const { return m_Settings; }

    float m_fMinVersion = 1.0f;
    float m_fMaxVersion = 3.0f;
    std::mutex m_Mutex;
    CBlockedSocket* m_pSocket = nullptr;
    bool m_bOpen = false;

private:
    int SendText(const char* name, std::string_view text);
    // The writer thread: queued notifications, one at a time, each under m_Mutex.
    void WriteNotifications();
    // Shuts the socket down, so that the session ends; the outbox lock is held.
    void DropClient(const char* why);
    void StopWriter();

    qx::remote::RemoteSettings m_Settings;
    CQuorvantixCommands* m_pExecutor = nullptr;
    CXmlQxConnectionList* m_pClients = nullptr;
    bool m_bListed = false;

    // Guards m_pSocket's value for a drop, which must not wait for m_Mutex (a reply to a
    // client that does not read may hold it for the whole wait).
    std::mutex m_SocketLock;
    // Notifications waiting for the writer; bytes count until written.
    std::mutex m_OutboxMutex;
    std::condition_variable m_OutboxChanged;
    std::deque<std::string> m_Outbox;
    std::size_t m_OutboxBytes = 0;
    bool m_bWriterStop = false;
    bool m_bDropped = false;
    std::thread m_Writer;
    std::unique_ptr<char[]> m_pIntake;  // the first reads of each message
    std::atomic<std::uint64_t> m_iReplies{0};
};
