#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/engine/CLog.h"
#include "client/engine/CResponseTable.h"
#include "client/engine/CSocket.h"
#include "client/engine/ReplyOrder.h"

namespace qx::client {

enum ProtocolEngine_ReturnCodes : int32_t {
    protOK = 1,
    protUnknownError = -15000,
    protInvalidResponse = -15001,
    protNoResponse = -15002,
    protNoResponseCommand = -15003,
    protResponseTooShort = -15004,
    protInvalidNbArguments = -15005,
    protNoCommand = -15006,
    protZeroLenCommand = -15007,
    protNonNumericErrorCode = -15008,
    protMissingCharacters = -15009,
    protTrailingCharacters = -15010,
    protTimeout = -15011,
    protFrameError = -15012,
};

// The protocol engine: sends one remote command at a time over its socket, waits on the calling
// thread for the reply (pumping the thread's notification loop), checks the reply's keyword
// against the response table and splits it into at most 16 fields. All calls on the thread that
// created the engine; the engine is re-entered only from event handlers run by its waits.
class CEngine {
public:
    CEngine();
    ~CEngine();
    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    // Public fields.
    std::string m_InData;   // the last data telegram not yet taken
    std::string m_XmlData;  // the last XML telegram
    int32_t m_lResponseTimeout = 10;
    bool m_bDoTrace = false;

    // Events.
    std::function<void()> OnConnectionLost;
    std::function<void()> OnXMLArrival;

    // Result: 1 when connected, 0 for a type other than "TCP", else the socket's state. A port
    // that is not a number raises AutomationError 13.
    int16_t Connect(const std::string& type, const std::string& host, const std::string& port);
    int16_t Disconnect();
    // Sends ":" command ":" argument 1 ":" ... argument argCount ":" with its 9-digit UTF-8 byte
    // count in front and processes the reply. Without `wait` the request only goes out.
    int16_t ExecuteCommand(bool wait, int16_t argCount, const std::string& command, std::vector<std::string> arguments);
    template <typename... Args>
    int16_t ExecuteCommand(bool wait, int16_t argCount, const std::string& command, const Args&... arguments) {
        return ExecuteCommand(wait, argCount, command, std::vector<std::string>{std::string(arguments)...});
    }
    // Sends a framed request once the replies of earlier requests are in (see Settle, with the
    // reply time-out); the result of that wait when they did not come.
    int16_t SendTelegram(const std::string& frame);
    // Waits for the reply of the request last sent. It ends at once, with
    // sckConnectionReset, when the connection closes; a reply that does not come in time is
    // owed, and dropped when it comes.
    int16_t WaitForResponse(std::string& text, int32_t timeout);
    int16_t SendAndWait(std::string& frame, int32_t timeout);
    // Ends the session at once (the connection closed without its close handshake), with the
    // text for the notice sink; OnConnectionLost when `tell`. Returns sckConnectAborted.
    int16_t EndSession(const std::string& why, bool tell);
    void TakeInData(std::string& text, int32_t& length);
    void CancelCommand() { m_bCancelled = true; }
    std::string GetResponseArg(int16_t index) const;
    std::string GetResponseArgCount() const;

    void SetDoEvents(bool on);
    bool GetDoEvents() const { return m_bDoEvents; }
    void SetTimingFlag(bool on);
    bool GetTimingFlag() const { return m_bTiming; }
    void SetSocketTimeout(int32_t seconds);
    int32_t GetSocketTimeout() const { return m_lSocketTimeout; }
    int32_t ResponseTimeout() const { return m_lResponseTimeout; }
    void ResponseTimeout(int32_t seconds) { m_lResponseTimeout = seconds; }
    int32_t OnlineConnectTimeout() const { return m_onlineConnectTimeout; }
    void OnlineConnectTimeout(int32_t seconds) { m_onlineConnectTimeout = seconds; }
    // The length of one unit of the reply time-outs above, a second. Tests give a shorter one
    // so that a time-out of 1 is waited in a fraction of a second; what users set stays in
    // seconds. A unit under 1 ms is taken as 1 ms.
    void SetTimeUnit(std::chrono::milliseconds unit) { m_timeUnit = unit < std::chrono::milliseconds(1) ? std::chrono::milliseconds(1) : unit; }
    std::chrono::milliseconds GetTimeUnit() const { return m_timeUnit; }
    void SetClientName(const std::string& name) { m_sName = name; }
    void SetSeparator(const std::string& separator) { m_sSeparator = separator; }
    const std::string& GetSeparator() const { return m_sSeparator; }
    void Trace(const std::string& strg);

    // The response table.
    void AddResponse(const std::string& command, const std::string& keyword, int16_t count) {
        m_responses.AddResponse(command, keyword, count);
    }
    void AddGenericResponse(const std::string& keyword, int16_t count) { m_responses.AddGenericResponse(keyword, count); }
    int16_t LookupResponse(const std::string& kind, const std::string& key, const std::string& keyword) const {
        return m_responses.LookupResponse(kind, key, keyword);
    }
    const CResponseTable& Responses() const { return m_responses; }

    // The log (shared with the owning automation object).
    CLog& get_m_cl() { return *m_cl; }
    void putref_m_cl(std::shared_ptr<CLog> log);

    // Where notices go that the user must see (a nested command): the default writes them to
    // standard error and the log.
    void SetNoticeSink(std::function<void(const std::string&)> sink) { m_noticeSink = std::move(sink); }
    // The host's event hook, run by the reply wait and, with DoEvents on, by the wait for a free
    // engine (the hook of this thread's notification loop).
    static void SetEventPump(std::function<void()> pump);

    CSocket& Socket() { return *m_socket; }

private:
    static constexpr int kArgs = 17;

    int16_t ParseResponse(const std::string& command, const std::string& reply);
    void SafeLog(const std::string& channel, const std::string& text, bool lengthPrefix);
    void Notice(const std::string& text);
    void TakeTelegram();
    int16_t Send(const std::string& frame, int32_t settleTimeout);
    int16_t Settle(int32_t timeout);
    int16_t TakeOwedReplies(int32_t timeout);
    // Whole time units of the steady clock: a time-out of n has passed once the count moved
    // on by more than n since the wait began.
    int64_t Units() const;
    // A time-out as the notices say it: whole seconds, else milliseconds.
    std::string TimeoutText(int32_t timeout) const;

    bool m_bBusy = false;
    bool m_bInCommand = false;
    bool m_bCancelled = false;
    bool m_bDoEvents = false;
    bool m_bTiming = false;
    int32_t m_onlineConnectTimeout = 60;
    int32_t m_lSocketTimeout = 0;
    std::chrono::milliseconds m_timeUnit{1000};
    std::unique_ptr<CSocket> m_socket;
    std::shared_ptr<CLog> m_cl;
    CResponseTable m_responses;
    std::string m_sSeparator = ":";
    std::array<std::string, kArgs> m_sRequestArgs;
    std::array<std::string, kArgs> m_sResponseArgs;
    int16_t m_iResponseArgCount = 0;
    std::string m_sName;
    std::string m_sPendingCommand;
    std::function<void(const std::string&)> m_noticeSink;
    bool m_logFailureTold = false;
    ReplyOrder m_replies;  // which reply answers which request
};

}  // namespace qx::client
