/*
 * Gives client programs one object through which they connect to the server, send it commands and
 * read back cached state. Calls go to an engine that owns the connection; its codes come back
 * directly or, for commands, through MapResponse. A full connect opens the connection, exchanges
 * versions and reads the actual database, in that order. What is known of each database sits in
 * m_db, indexed by m_iOnOfflineDB from 0 to 2, with -1 for none selected. The cached lists start
 * at index 1 and keep their count in a separate field. Engine events pass through two handlers
 * before they reach the caller's callbacks.
 */
#include "client/api/CQuorvantix.h"

#include <charconv>
#include <vector>

#include "client/api/internal/MapResponse.h"
#include "client/api/internal/NewID.h"
#include "client/engine/AutomationError.h"
#include "client/engine/CEngine.h"
#include "client/engine/CLog.h"
#include "client/engine/Unicode.h"

namespace qx::client {

namespace {

std::string Decimal(int64_t value) {
    // The longest value, -9223372036854775808, has 20 characters, so 24 always suffice. to_chars
    // writes no closing zero, hence the string is built from its end pointer.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, end);
}

}  // namespace

CQuorvantix::CQuorvantix() {
    for (DBType& db : m_db) {
        db.ID = NewID();
        db.iActualTemplate = -1;
    }
    // The engine must exist before the put_ switches below, because they write through it.
    m_engine = std::make_unique<CEngine>();
    // The callbacks hold this, so they are valid only while this object stays at its address.
    m_engine->OnConnectionLost = [this] { HandleConnectionLost(); };
    m_engine->OnXMLArrival = [this] { HandleXMLArrival(); };
    // Tracing is switched on just for the greeting and off again after it. The greeting needs a
    // named string because Trace takes a non-const reference.
    put_m_bDoTrace(true);
    std::string greeting = "Creating QuorvantixCOM object";
    Trace(greeting);
    put_m_bDoTrace(false);
    qx::client::Trace::TraceInit();
    m_bDisconnectRequested = false;
    // Plain field writes: the engine hears of a time-out only when one of the put_ methods takes a
    // value.
    m_iCommandTimeout = 10;
    m_iConnectTimeout = 30;
    m_iLaserConnectTimeout = 60;
    m_iLaserStatus = qxcLaserStatusUnknown;
    // Differs from both 0 and 1, so the first choice made through put_m_iOnOfflineDB is always
    // passed on to SelectDatabase.
    m_iOnOfflineDB = -1;
    m_memo = TemplateMemo{};
    put_m_bDoEvents(true);
}

CQuorvantix::~CQuorvantix() = default;

// The pump belongs to the CEngine class and not to this object's engine, so setting it here
// affects other objects too; the notice sink below is set per engine.
void CQuorvantix::setEventPump(std::function<void()> pump) { CEngine::SetEventPump(std::move(pump)); }

void CQuorvantix::setNoticeSink(std::function<void(const std::string&)> sink) {
    m_engine->SetNoticeSink(std::move(sink));
}

int32_t CQuorvantix::Command(const std::string& command, std::initializer_list<std::string> arguments) {
    // The engine gets the number of arguments as well as the list; taking it from the list keeps
    // the two in step.
    const int16_t result = m_engine->ExecuteCommand(true, static_cast<int16_t>(arguments.size()), command,
                                                    std::vector<std::string>(arguments));
    return MapResponse(*m_engine, result);
}

// -- switches and properties

bool CQuorvantix::get_m_bTiming() { return m_bTiming; }
void CQuorvantix::put_m_bTiming(bool value) {
    m_bTiming = value;
    m_engine->SetTimingFlag(value);
}
bool CQuorvantix::get_m_bDoEvents() { return m_bDoEvents; }
void CQuorvantix::put_m_bDoEvents(bool value) {
    m_bDoEvents = value;
    m_engine->SetDoEvents(value);
}
bool CQuorvantix::get_m_bDoTrace() { return m_bDoTrace; }
void CQuorvantix::put_m_bDoTrace(bool value) {
    m_bDoTrace = value;
    m_engine->m_bDoTrace = value;
}
bool CQuorvantix::get_m_bDoLog() { return m_engine->get_m_cl().get_m_bDoLog(); }
void CQuorvantix::put_m_bDoLog(bool value) { m_engine->get_m_cl().put_m_bDoLog(value); }
void CQuorvantix::put_m_iNbLogFiles(int32_t value) { m_engine->get_m_cl().put_m_iNbLogFiles(value); }
int32_t CQuorvantix::get_m_iNbLogFiles() { return m_engine->get_m_cl().get_m_iNbLogFiles(); }

// A time-out of 0 or below is ignored; a taken one goes to the engine and to the log as
// "stored=value" on the channel "i".
void CQuorvantix::PutTimeout(int32_t& field, int32_t value, const std::function<void(int32_t)>& apply) {
    if (value <= 0) return;
    // The field is stored before the log line is made, so both sides show the new value: 45 is
    // logged as "45=45".
    field = value;
    apply(value);
    CLog& log = m_engine->get_m_cl();
    if (log.get_m_bDoLog()) log.Log2("i", Decimal(field) + "=" + Decimal(value));
}

void CQuorvantix::put_m_iCommandTimeout(int32_t value) {
    // ResponseTimeout with an argument sets the value; without one it reads it, as ConnectCommon
    // does for its message.
    PutTimeout(m_iCommandTimeout, value, [this](int32_t v) { m_engine->ResponseTimeout(v); });
}
int32_t CQuorvantix::get_m_iCommandTimeout() { return m_iCommandTimeout; }
void CQuorvantix::put_m_sName(const std::string& value) { m_engine->SetClientName(value); }
int32_t CQuorvantix::get_m_iLaserStatus() { return m_iLaserStatus; }
void CQuorvantix::put_m_iLaserConnectTimeout(int32_t value) {
    PutTimeout(m_iLaserConnectTimeout, value, [this](int32_t v) { m_engine->OnlineConnectTimeout(v); });
}
int32_t CQuorvantix::get_m_iLaserConnectTimeout() { return m_iLaserConnectTimeout; }
void CQuorvantix::put_m_iConnectTimeout(int32_t value) {
    PutTimeout(m_iConnectTimeout, value, [this](int32_t v) { m_engine->SetSocketTimeout(v); });
}
int32_t CQuorvantix::get_m_iConnectTimeout() { return m_iConnectTimeout; }

// Only the online and the offline database can be chosen this way; the result is not reported.
void CQuorvantix::put_m_iOnOfflineDB(int32_t value) {
    // The range is checked before the cast to 16 bits, so a large value cannot wrap round to 0 or
    // 1. Choosing the database already selected sends nothing.
    if ((value == 0 || value == 1) && value != m_iOnOfflineDB) SelectDatabase(static_cast<int16_t>(value));
}
int32_t CQuorvantix::get_m_iOnOfflineDB() { return m_iOnOfflineDB; }

std::string CQuorvantix::get_m_strDBName() {
    if (m_iOnOfflineDB < 0 || m_iOnOfflineDB > 2) return {};
    return m_db[static_cast<std::size_t>(m_iOnOfflineDB)].strDBName;
}

std::string CQuorvantix::get_m_strTemplateName() {
    if (m_iOnOfflineDB < 0 || m_iOnOfflineDB > 2) return {};
    const DBType& db = m_db[static_cast<std::size_t>(m_iOnOfflineDB)];
    // Index 0 is not a template and -1 is the starting value, so both give an empty name. The
    // count and the vector are checked separately: with iTemplates 5 but only 4 entries, index 4
    // passes the first test and is stopped by the second. Negative values are out before the cast
    // to size_t.
    if (db.iActualTemplate <= 0 || db.iActualTemplate > db.iTemplates ||
        static_cast<std::size_t>(db.iActualTemplate) >= db.Templates.size())
        return {};
    return db.Templates[static_cast<std::size_t>(db.iActualTemplate)].strName;
}

// -- connection

int32_t CQuorvantix::Connect(const std::string& strConnectionType, const std::string& strRemoteHostName,
                             const std::string& strRemotePort) {
    return ConnectCommon(strConnectionType, strRemoteHostName, strRemotePort, false);
}

int32_t CQuorvantix::ConnectLight(const std::string& strConnectionType, const std::string& strRemoteHostName,
                                  const std::string& strRemotePort) {
    // The flag only reaches ReadActualDatabase; connecting and the version exchange are the same
    // as in Connect.
    return ConnectCommon(strConnectionType, strRemoteHostName, strRemotePort, true);
}

int32_t CQuorvantix::ConnectXML(const std::string& strConnectionType, const std::string& strRemoteHostName,
                                const std::string& strRemotePort) {
    // Opens the connection and stops there: no version exchange and no database read, so the cache
    // and the selection stay as they were. Empty arguments take the same defaults as in
    // ConnectCommon.
    const int16_t result = m_engine->Connect(strConnectionType.empty() ? "TCP" : strConnectionType,
                                             strRemoteHostName.empty() ? "127.0.0.1" : strRemoteHostName,
                                             strRemotePort.empty() ? "10888" : strRemotePort);
    // A Disconnect without an open connection left the flag on; it must not swallow the loss
    // of this new connection.
    if (result == protOK) m_bDisconnectRequested = false;
    return result;
}

int32_t CQuorvantix::ConnectCommon(const std::string& type, const std::string& host, const std::string& port,
                                   bool light) {
    qx::client::Trace::TraceText("Hallo");
    const std::string hostText = host.empty() ? "127.0.0.1" : host;
    const int16_t connected =
        m_engine->Connect(type.empty() ? "TCP" : type, hostText, port.empty() ? "10888" : port);
    // On failure the flag from an earlier Disconnect is kept; it is cleared only once a new
    // connection stands.
    if (connected != protOK) return connected;
    m_bDisconnectRequested = false;
    const int32_t version = VERSION(3);
    // The server serves one client at a time and answers the handshake of the next one when
    // the session before it ends. A client that waited longer than its time-out leaves the
    // queue: its connection is closed, so the server does not serve it later.
    if (version == protTimeout) {
        m_engine->EndSession("Quorvantix did not answer within " + Decimal(m_engine->ResponseTimeout()) +
                                 " s: it serves another client, or a command that takes longer. The connection is "
                                 "closed.",
                             false);
        return protTimeout;
    }
    if (version == sckConnectionReset) return version;  // the server closed the connection
    std::string database;
    // Version codes other than the two handled above do not stop the connect. They are returned at
    // the end, provided the read succeeds, so the result can still be something other than
    // success.
    const int32_t read = ReadActualDatabase(database, light);
    if (read != qxcOK) return read;
    // Uses the selection as it stands after the read. The host is stored with its default filled
    // in, so an empty argument is kept as 127.0.0.1.
    if (m_iOnOfflineDB >= 0 && m_iOnOfflineDB <= 2) m_db[static_cast<std::size_t>(m_iOnOfflineDB)].strHost = hostText;
    return version;
}

int32_t CQuorvantix::Disconnect() {
    // Set before the engine is called, so that a loss reported during the call already counts as
    // wanted.
    m_bDisconnectRequested = true;
    return m_engine->Disconnect();
}

void CQuorvantix::HandleConnectionLost() {
    if (m_bDisconnectRequested) {
        // The flag covers one loss only; the next one is reported to the caller again.
        m_bDisconnectRequested = false;
        return;
    }
    if (OnConnectionLost) OnConnectionLost();
}

void CQuorvantix::HandleXMLArrival() {
    // Copied before the callback runs, so that the caller's handler finds the new data in this
    // object.
    m_XmlData = m_engine->m_XmlData;
    if (OnXMLArrival) OnXMLArrival();
}

// The caller supplies the whole frame; the reply comes back as its length + 1, ":" and the text.
int32_t CQuorvantix::ProtocolHub(const std::string& strCommand, std::string& strResponse) {
    const int16_t sent = m_engine->SendTelegram(strCommand);
    // When sending fails, strResponse keeps its old content. After that point it is filled
    // whatever the wait returns.
    if (sent != protOK) return sent;
    std::string reply;
    const int16_t result = m_engine->WaitForResponse(reply, m_engine->m_lResponseTimeout);
    // The length comes from Utf16Length, not from the byte count of the string. "abc" gives
    // "4:abc" and an empty reply gives "1:".
    strResponse = Decimal(static_cast<int64_t>(Unicode::Utf16Length(reply)) + 1) + ":" + reply;
    return result;
}

// -- versions, closing, trace

int32_t CQuorvantix::GetVersion(int16_t iComponent, std::string& strVersion) {
    // Answered here without asking the server. For the components in the range below, strVersion
    // is left untouched; for unknown ones it is emptied.
    if (iComponent == qxcQuorvantixCOM) {
        strVersion = "2.12.7";
        return qxcOK;
    }
    if (iComponent >= qxcQuorvantix && iComponent <= qxcControllerScanHead) return qxcNotImplementedYet;
    strVersion.clear();
    return qxcUnknownComponent;
}

int32_t CQuorvantix::VERSION(int16_t iVersion) { return Command("Version", {Decimal(iVersion)}); }

int32_t CQuorvantix::Closing() {
    m_engine->CancelCommand();
    return 0;
}

void CQuorvantix::Trace(std::string& strg) {
    // The switch guards only this method; ConnectCommon calls TraceText directly and so does not
    // depend on it.
    if (m_bDoTrace) qx::client::Trace::TraceText(strg);
}

void CQuorvantix::TraceWindow(bool&) { qx::client::Trace::TraceInit(); }

// -- helpers the command members share

// With no database selected the server has imported the object already: the cache is left
// alone and the import still reports its success.
int32_t CQuorvantix::AddCachedLogo(int16_t selector, const std::string& name) {
    if (selector < 0 || selector > 2) return qxcOK;
    DBType& db = m_db[static_cast<std::size_t>(selector)];
    ++db.iLogos;
    // One element more than the count, because slot 0 stays unused: with iLogos going from 2 to 3,
    // the vector gets 4 elements and the new logo sits at index 3. The reference is taken only
    // after this, since resizing may move the elements.
    db.Logos.resize(static_cast<std::size_t>(db.iLogos) + 1);
    LogoType& logo = db.Logos[static_cast<std::size_t>(db.iLogos)];
    // If the vector was already longer than the count, this slot still holds an older entry, so it
    // is reset before the name is set.
    logo = LogoType{};
    logo.strName = name;
    return qxcOK;
}

// Follows AddCachedLogo step by step on the font list, with the same unused slot 0; a change to
// the index rule must be made in both.
int32_t CQuorvantix::AddCachedFont(int16_t selector, const std::string& name) {
    if (selector < 0 || selector > 2) return qxcOK;
    DBType& db = m_db[static_cast<std::size_t>(selector)];
    ++db.iFonts;
    db.Fonts.resize(static_cast<std::size_t>(db.iFonts) + 1);
    FontType& font = db.Fonts[static_cast<std::size_t>(db.iFonts)];
    font = FontType{};
    font.strName = name;
    return qxcOK;
}

int32_t CQuorvantix::CheckParameterID(int16_t id) {
    // Both ends belong to the range, so an id added outside these two constants is refused until
    // the bounds are moved.
    return id >= qxcVMark && id <= qxcGreyScale ? qxcOK : qxcUnknownPropertyError;
}

}  // namespace qx::client
