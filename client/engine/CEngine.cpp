/*
 * Runs the client side of a request and reply protocol over one socket. ExecuteCommand builds a
 * length-prefixed frame, Send first settles replies still owed from earlier requests, and
 * WaitForResponse pumps the notification loop until TakeTelegram has put a reply into m_InData;
 * ParseResponse then fills the response arguments. m_replies keeps the order of requests and
 * replies, so a late reply is not taken for the current one. Waits keep running socket
 * notifications and host events, so handlers can run in the middle of a command. Most failures
 * come back as result codes, and log failures never change them.
 */
#include "client/engine/CEngine.h"

#include <charconv>
#include <cstdio>

#include "client/engine/AutomationError.h"
#include "client/engine/ClientClock.h"
#include "client/engine/MSocketSupport.h"
#include "client/engine/ReplyParser.h"
#include "client/engine/Unicode.h"

namespace qx::client {

namespace {

std::string Decimal(int64_t value, int width = 0) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    std::string text(digits, end);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

// A wait for a reply wakes at once for the socket; the slice only bounds how long the host's
// events wait while nothing comes (a slice of 1 ms kept a waiting client at a tenth of a core).
constexpr int kWaitSliceMs = 10;

}  // namespace

CEngine::CEngine() : m_socket(std::make_unique<CSocket>()), m_cl(std::make_shared<CLog>()) {
    // The handlers run from the notification loop, so a reply arrives only while something pumps
    // it.
    m_socket->OnDataArrival = [this](int32_t) { TakeTelegram(); };
    m_socket->OnXMLArrival = [this](int32_t) {
        // The data is stored before the notification, so the handler can read m_XmlData at once.
        m_socket->GetData(m_XmlData);
        if (OnXMLArrival) OnXMLArrival();
    };
    m_socket->OnError = [this](int16_t, std::string&, int32_t, const std::string&, const std::string&, int32_t, bool&) {
        if (OnConnectionLost) OnConnectionLost();
    };
    m_socket->OnClose = [this] {
        if (OnConnectionLost) OnConnectionLost();
    };
    m_socket->ConnectTimeout(60);
    m_responses.Clear();
    m_responses.FillStandard();
}

CEngine::~CEngine() = default;

void CEngine::putref_m_cl(std::shared_ptr<CLog> log) {
    // A null log is ignored and the old one kept, because SafeLog and Notice use m_cl without
    // testing it.
    if (log) m_cl = std::move(log);
}

void CEngine::SetEventPump(std::function<void()> pump) { MSocketSupport::SetEventPump(std::move(pump)); }

void CEngine::SetDoEvents(bool on) {
    m_bDoEvents = on;
    m_socket->DoEvents(on);
}

void CEngine::SetTimingFlag(bool on) {
    m_bTiming = on;
    m_socket->Timing(on);
}

void CEngine::SetSocketTimeout(int32_t seconds) {
    m_lSocketTimeout = seconds;
    m_socket->ConnectTimeout(seconds);
}

void CEngine::Trace(const std::string& strg) { Trace::TraceText(strg); }

// Waits are measured in m_timeUnit steps on the steady clock, so setting the system time neither
// shortens nor prolongs them.
int64_t CEngine::Units() const {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return now.count() / m_timeUnit.count();
}

std::string CEngine::TimeoutText(int32_t timeout) const {
    const int64_t ms = static_cast<int64_t>(timeout) * m_timeUnit.count();
    // With a unit of 1000 ms, 30 reads "30 s"; with a unit of 10 ms, 25 reads "250 ms".
    return ms % 1000 == 0 ? Decimal(ms / 1000) + " s" : Decimal(ms) + " ms";
}

// A line the log cannot take never changes what a command reports; the notice sink hears of it
// once until the log works again.
void CEngine::SafeLog(const std::string& channel, const std::string& text, bool lengthPrefix) {
    try {
        if (lengthPrefix)
            m_cl->Log2(channel, text);
        else
            m_cl->Log(channel, text);
        // A successful write re-arms the notice, so a later failure is reported again.
        m_logFailureTold = false;
    } catch (const AutomationError& e) {
        if (!m_logFailureTold) {
            m_logFailureTold = true;
            Notice("Protocol log failed: " + e.description);
        }
    }
}

void CEngine::Notice(const std::string& text) {
    if (m_noticeSink) {
        m_noticeSink(text);
        return;
    }
    std::fputs((text + "\n").c_str(), stderr);
    try {
        // Writes to the log directly rather than through SafeLog, which would call back into
        // Notice when the log fails.
        m_cl->Log2(m_sName + " i ", text);
    } catch (const AutomationError&) {
    }
}

int16_t CEngine::Connect(const std::string& type, const std::string& host, const std::string& port) {
    if (type != "TCP") return 0;
    std::size_t first = port.find_first_not_of(' ');
    std::size_t last = port.find_last_not_of(' ');
    int64_t number = 0;
    bool numeric = false;
    // Surrounding spaces and one leading plus are accepted, so " +80 " is 80. A blank port or
    // trailing characters, as in "80a", raise 13.
    if (first != std::string::npos) {
        const char* begin = port.data() + first;
        const char* end = port.data() + last + 1;
        if (*begin == '+') ++begin;
        const auto [stop, ec] = std::from_chars(begin, end, number);
        numeric = ec == std::errc() && stop == end;
    }
    if (!numeric) throw AutomationError(13, "CEngine.Connect", "Type mismatch");
    if (number < INT32_MIN || number > INT32_MAX) throw AutomationError(kErrOverflow, "CEngine.Connect", "Overflow");
    // The port is checked before this point, so a bad one leaves the existing connection
    // untouched.
    m_socket->CloseSocket();
    // Replies owed on the old connection can no longer come, and counting them would misalign the
    // new session.
    m_replies.Forget();
    m_socket->LocalPort(0);
    m_socket->RemoteHost(host);
    m_socket->RemotePort(static_cast<int32_t>(number));
    const int16_t state = m_socket->ConnectAndWait(host, Decimal(number));
    // Only a connected state is mapped to protOK; any other state is returned unchanged as the
    // reason.
    return state == sckConnected ? static_cast<int16_t>(protOK) : state;
}

int16_t CEngine::Disconnect() {
    // Closing is best effort: an exception is swallowed and the result is protOK in either case.
    try {
        m_socket->CloseSocket();
    } catch (...) {
    }
    m_replies.Forget();
    return protOK;
}

void CEngine::TakeInData(std::string& text, int32_t& length) {
    text = std::move(m_InData);
    // A moved-from string has no guaranteed content, and a leftover would look like a new reply on
    // the next poll.
    m_InData.clear();
    length = Unicode::Utf16Length(text);
}

std::string CEngine::GetResponseArg(int16_t index) const {
    if (index < 0 || index >= kArgs) return "INVALID INDEX";
    return m_sResponseArgs[static_cast<std::size_t>(index)];
}

std::string CEngine::GetResponseArgCount() const { return Decimal(m_iResponseArgCount); }

namespace {

// The body of a frame: what follows its length digits.
bool IsXmlFrame(const std::string& frame) {
    const std::size_t colon = frame.find(':');
    // In "000000005:XML:" the first colon ends the length digits, so the marker must follow them
    // directly.
    return colon != std::string::npos && frame.compare(colon, 5, ":XML:") == 0;
}

}  // namespace

// A data telegram: the reply awaited, or one that answers a command that has ended.
void CEngine::TakeTelegram() {
    std::string text;
    m_socket->GetData(text);
    std::string why;
    if (m_replies.Take(text, why))
        m_InData = std::move(text);
    else
        SafeLog(m_sName + " i ", why, true);
}

// Before a request goes out, the replies still owed must have come (and been dropped), so that
// the next reply is this request's. They are waited for as long as a reply would be; a server
// that does not send them by then has lost count, and the session is ended. With nothing owed
// nothing is asked of the socket: the server answers every request once, in order.
int16_t CEngine::Settle(int32_t timeout) {
    // Owed replies are taken before m_InData is examined, since pumping for them can itself
    // deliver telegrams.
    if (!m_replies.Settled()) {
        const int16_t settled = TakeOwedReplies(timeout);
        if (settled != protOK) return settled;
    }
    if (!m_InData.empty()) {
        // A telegram no request asked for answers none.
        SafeLog(m_sName + " i ", "surplus reply dropped: " + m_InData, true);
        m_InData.clear();
    }
    return protOK;
}

int16_t CEngine::TakeOwedReplies(int32_t timeout) {
    const std::shared_ptr<NotifyLoop> loop = NotifyLoop::Current();
    if (m_replies.NeedsMarker()) {
        try {
            m_socket->SendData(ReplyOrder::kMarkerFrame);
        } catch (const AutomationError& e) {
            return static_cast<int16_t>(e.number);
        }
        // Recorded only after the send succeeded; a failed send returns above with the error
        // number.
        m_replies.MarkerSent();
        SafeLog(m_sName + " s ", ReplyOrder::kMarkerFrame, false);
    }
    const int64_t start = Units();
    // TakeTelegram runs inside Pump and updates m_replies, which is what ends this loop.
    // Cancellation ends it too, with protOK.
    while (m_replies.Waiting() && !m_bCancelled) {
        if (m_socket->State() != sckConnected) {
            m_replies.Forget();
            return sckConnectionReset;
        }
        // The message is built before EndSession runs, which forgets the owed request it names.
        if (Units() - start > timeout)
            return EndSession("No reply to " + m_replies.OwedRequest() + " within " + TimeoutText(timeout) +
                                  " after its time-out: the connection is closed.",
                              true);
        loop->Pump(kWaitSliceMs);
        loop->RunEventPump();
    }
    return protOK;
}

int16_t CEngine::EndSession(const std::string& why, bool tell) {
    Notice(why);
    m_socket->Abort();
    m_replies.Forget();
    m_InData.clear();
    // The callback comes last, when the socket is aborted and the reply state empty, so a handler
    // does not meet remains of the old session.
    if (tell && OnConnectionLost) OnConnectionLost();
    return sckConnectAborted;
}

// Sends without waiting for an answer; the time-out only limits settling earlier replies.
int16_t CEngine::SendTelegram(const std::string& frame) { return Send(frame, m_lResponseTimeout); }

int16_t CEngine::Send(const std::string& frame, int32_t settleTimeout) {
    if (m_socket->State() != sckConnected) return sckBadState;
    m_replies.Unanswered();  // a request sent before without a wait
    if (!m_bCancelled) {
        const int16_t settled = Settle(settleTimeout);
        if (settled != protOK) return settled;
    }
    try {
        m_socket->SendData(frame);
    } catch (const AutomationError& e) {
        return static_cast<int16_t>(e.number);
    }
    // Registered only after SendData succeeded, since a request that never left is owed no reply.
    // Outside a command, the first 64 bytes of the frame serve as its description.
    m_replies.Sent(IsXmlFrame(frame), m_bInCommand ? m_sPendingCommand : frame.substr(0, 64));
    SafeLog(m_sName + " s ", frame, false);
    Trace::TraceText("-> " + frame);
    return protOK;
}

// Returns -1 when a reply was received, protTimeout when none came in time, and otherwise a socket
// state or error number. Cancellation also ends the wait with -1.
int16_t CEngine::WaitForResponse(std::string& text, int32_t timeout) {
    const int64_t start = Units();
    const std::shared_ptr<NotifyLoop> loop = NotifyLoop::Current();
    try {
        while (!m_bCancelled) {
            // The socket's notifications and the host's events always run here; the pump
            // returns as soon as the socket has something.
            loop->Pump(kWaitSliceMs);
            loop->RunEventPump();
            int32_t length = 0;
            // Polled before the connection state, so a reply that arrived just before the server
            // closed is still delivered.
            TakeInData(text, length);
            if (!text.empty()) {
                m_replies.Answered();
                SafeLog(m_sName + " r ", text, true);
                return -1;
            }
            if (m_socket->State() != sckConnected) {
                // Nothing more can come: the wait ends now, not at its time-out.
                m_replies.Forget();
                SafeLog(m_sName + " i ", "connection closed while waiting", true);
                return sckConnectionReset;
            }
            // Units are whole steps, so the wait lasts at least the full time-out and up to one
            // unit longer.
            if (Units() - start <= timeout) continue;
            const int32_t received = m_socket->BytesReceived();
            const int32_t expected = m_socket->m_lngByteRecvBufferLen;
            const std::string head = m_socket->Showdata(true);
            const std::string tail = m_socket->Showdata(false);
            SafeLog(m_sName + " i ",
                    "TIMEOUT rcv:" + Decimal(received) + " exp:" + Decimal(expected) + ") head(100)" + head +
                        "tail(100)" + tail,
                    true);
            // The request stays on record as unanswered, so that its late reply can be recognised
            // and dropped.
            m_replies.Unanswered();
            return protTimeout;
        }
    } catch (const AutomationError& e) {
        m_replies.Unanswered();
        return static_cast<int16_t>(e.number);
    }
    m_replies.Unanswered();
    return -1;
}

// The frame is both input and output: it goes in as the request and holds the reply when the
// result is -1.
int16_t CEngine::SendAndWait(std::string& frame, int32_t timeout) {
    int16_t result = Send(frame, timeout);
    if (result != protOK) return result;
    result = WaitForResponse(frame, timeout);
    if (result == protTimeout) SafeLog(" *** ", "timeout", false);
    return result;
}

int16_t CEngine::ExecuteCommand(bool wait, int16_t argCount, const std::string& command,
                                std::vector<std::string> arguments) {
    // Pads missing arguments with empty strings and drops surplus ones, so the fixed indexing
    // below stays in range.
    arguments.resize(kArgs - 1);
    const std::string description =
        command + "+" + arguments[0] + "+" + arguments[1] + "+" + arguments[2] + "+" + arguments[3];
    if (m_bInCommand) {
        Notice("Protocol engine received nested commands !!!!\rPending command: " + m_sPendingCommand +
               "\rRecent command : " + description);
    }
    m_bInCommand = true;
    m_sPendingCommand = description;
    // This one command has its own time-out; it governs the busy wait, the settling and the reply
    // alike.
    const int32_t timeout = command == "ConnectOnlineDB" ? m_onlineConnectTimeout : m_lResponseTimeout;
    const int64_t start = Units();

    // Each return below goes through here. One that skipped it would leave m_bBusy set, and the
    // next command would wait for it until its time-out.
    const auto finish = [this](int16_t result) {
        m_bInCommand = false;
        m_bBusy = false;
        return result;
    };

    const std::shared_ptr<NotifyLoop> loop = NotifyLoop::Current();
    while (m_bBusy) {
        if (m_bCancelled) return finish(0);
        if (Units() - start > static_cast<int64_t>(timeout) + 1) return finish(protTimeout);
        loop->Pump(5);
        if (m_bDoEvents) loop->RunEventPump();
    }

    m_bBusy = true;
    // Cleared before anything is sent, so a command that fails does not show the previous
    // command's response.
    for (std::string& arg : m_sResponseArgs) arg.clear();
    m_iResponseArgCount = 0;

    if (command.empty()) {
        m_sResponseArgs[0] = "PROTOCOL_ERROR";
        m_sResponseArgs[1] = "No command specified";
        // Two slots are filled but the count is 1: slot 0 is not counted.
        m_iResponseArgCount = 1;
        m_InData.clear();
        return finish(protNoCommand);
    }

    m_sRequestArgs[0] = command;
    for (int i = 1; i < kArgs; ++i) m_sRequestArgs[static_cast<std::size_t>(i)] = arguments[static_cast<std::size_t>(i - 1)];
    // Clamped to 0 and kArgs - 1. The loop below includes its upper bound because slot 0 holds the
    // command itself.
    const int count = argCount < 0 ? 0 : argCount > kArgs - 1 ? kArgs - 1 : argCount;
    std::string body = m_sSeparator;
    for (int i = 0; i <= count; ++i) body += m_sRequestArgs[static_cast<std::size_t>(i)] + m_sSeparator;
    // The prefix counts UTF-8 bytes of the body, separators included, in nine digits. With ":" as
    // separator, "Ping" and one argument "a" give ":Ping:a:", 8 bytes, so the frame is
    // "000000008:Ping:a:".
    std::string frame = Decimal(Unicode::Utf8ByteLength(body), 9) + body;

    if (!wait) {
        // Nothing calls this mode: the request goes out, no reply is awaited or parsed (it is
        // dropped when it comes).
        const int16_t sent = Send(frame, timeout);
        m_replies.Unanswered();
        return finish(sent);
    }
    const int16_t result = SendAndWait(frame, timeout);
    // Here -1 is the code for going on to the parser; any other result ends the command unparsed.
    if (result != -1) return finish(result);
    return finish(ParseResponse(command, frame));
}

int16_t CEngine::ParseResponse(const std::string& command, const std::string& reply) {
    ParsedReply parsed;
    const int16_t result = ParseReply(m_responses, m_sSeparator, command, reply, parsed);
    // The parsed arguments replace the old ones whatever the result, so callers can read error
    // details from them too.
    m_sResponseArgs = std::move(parsed.args);
    m_iResponseArgCount = parsed.count;
    if (parsed.emptiesInData) m_InData.clear();
    return result;
}

}  // namespace qx::client
