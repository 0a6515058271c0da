/*
 * Keeps the client's record of the current database in step with the server's and sends laser
 * commands. m_iOnOfflineDB is the selector whose cached objects the client uses; m_serverDB is the
 * one the server is known to have selected, or -1 when that is not known. A switch sends its
 * command first, records both selectors once the server accepts, then reloads the cached objects
 * of that database. The laser calls hand back the command's result, and WaitForLaserReady repeats
 * the status request until it succeeds or times out.
 */
#include <chrono>
#include <thread>

#include "client/api/CQuorvantix.h"
#include "client/api/internal/KeywordTables.h"
#include "client/api/internal/ReplyNumbers.h"
#include "client/engine/CEngine.h"
#include "client/engine/CLog.h"
#include "client/engine/ClientClock.h"

namespace qx::client {

// Asks the server which database it has and reloads the cache only when the selector or the name
// differs from the cached one. strDatabaseName is written last, so it keeps its old value when the
// request or the reload fails.
int32_t CQuorvantix::ReadActualDatabase(std::string& strDatabaseName, bool light) {
    const int32_t result = Command("GetDBName", {});
    if (result != qxcOK) return result;
    const std::string keyword = m_engine->GetResponseArg(1);
    const std::string name = m_engine->GetResponseArg(2);
    const int16_t selector = ConnectionTypeIndex(keyword);
    if (selector < 0) return qxcDatabaseNotFound;
    m_serverDB = selector;
    if (selector != m_iOnOfflineDB || name != get_m_strDBName()) {
        m_iOnOfflineDB = selector;
        m_db[static_cast<std::size_t>(selector)].strDBName = name;
        const int32_t reload = light ? ReadDatabaseObjectsShallow(selector) : ReadDatabaseObjects(selector);
        if (reload != qxcOK) return reload;
    }
    strDatabaseName = name;
    return qxcOK;
}

int32_t CQuorvantix::GetActualDatabase(std::string& strDatabaseName) { return ReadActualDatabase(strDatabaseName, false); }

int32_t CQuorvantix::ConnectOnlineDB(const std::string& strLaserName) {
    const int32_t result =
        strLaserName.empty() ? Command("ConnectOnlineDB", {}) : Command("ConnectOnlineDB", {strLaserName});
    // The host is recorded before the result is looked at, so it holds the last name tried even
    // when the connection failed.
    m_db[0].strHost = strLaserName;
    if (result != qxcOK) {
        // Refused or unanswered: whether the server switched is not known.
        m_serverDB = -1;
        return result;
    }
    m_serverDB = 0;
    m_db[0].iOnOffline = 0;
    m_db[0].strDBName = "standard.ydb";
    m_iOnOfflineDB = 0;
    return ReadDatabaseObjects(0);
}

int32_t CQuorvantix::ConnectOfflineDB(const std::string& strDatabaseName) {
    const int32_t result = Command("ConnectOfflineDB", {strDatabaseName});
    if (result != qxcOK) {
        // With -1 here, the next SelectDatabaseCommon cannot take its shortcut for selector 0, 1
        // or 2 and has to ask the server.
        m_serverDB = -1;
        return result;
    }
    m_serverDB = 1;
    m_db[1].strDBName = strDatabaseName;
    m_iOnOfflineDB = 1;
    return ReadDatabaseObjects(1);
}

int32_t CQuorvantix::SaveDatabase(int16_t iOnOffline) {
    const std::string keyword = ConnectionTypeName(iOnOffline);
    // An unknown selector has no keyword and is refused here without a request.
    if (keyword.empty()) return qxcDatabaseNotFound;
    return Command("SaveDatabase", {keyword});
}

int32_t CQuorvantix::SelectOnServer(int16_t selector) {
    const int32_t result = Command("SelectDatabase", {ConnectionTypeName(selector)});
    if (result == qxcOK)
        m_serverDB = selector;
    else if (result != qxcCommandError && result != qxcDatabaseNotFound)
        m_serverDB = -1;  // no answer or a failure midway: the server's state is not known
    return result;
}

// The request is skipped only when client and server are known to agree.
int32_t CQuorvantix::SelectDatabaseCommon(int16_t selector, bool light) {
    if (selector == m_iOnOfflineDB && selector == m_serverDB) return qxcOK;
    if (ConnectionTypeName(selector).empty()) return qxcDatabaseNotFound;
    const int32_t result = SelectOnServer(selector);
    if (result != qxcOK) return result;
    // Changed only after the server accepted, so a refused selection leaves the client on its
    // former database.
    m_iOnOfflineDB = selector;
    return light ? ReadDatabaseObjectsShallow(selector) : ReadDatabaseObjects(selector);
}

int32_t CQuorvantix::SelectDatabase(int16_t iOnOffline) { return SelectDatabaseCommon(iOnOffline, false); }

int32_t CQuorvantix::SelectDatabaseLight(int16_t iOnOffline) { return SelectDatabaseCommon(iOnOffline, true); }

int32_t CQuorvantix::CreateDatabase(const std::string& strDatabaseName, bool bOverwrite, const std::string& strLaserName,
                                    const std::string& strHeadName, const std::string& strLensName) {
    // A component name that is empty or all spaces goes out as one space; any other name is sent
    // unchanged, outer spaces included.
    const auto component = [](const std::string& name) {
        return name.find_first_not_of(' ') == std::string::npos ? std::string(" ") : name;
    };
    return Command("CreateDatabase", {bOverwrite ? "1" : "0", component(strLaserName), component(strHeadName),
                                      component(strLensName), strDatabaseName});
}

int32_t CQuorvantix::StartLaser() { return Command("StartLaser", {}); }

int32_t CQuorvantix::StopLaser() { return Command("StopLaser", {}); }

int16_t CQuorvantix::DirectMark() { return ToInt16(Command("DirectMarking", {}), "CQuorvantix.DirectMark"); }

int32_t CQuorvantix::GetLaserStatus() {
    qx::client::Trace::TraceText("IN  GetLaserstatus");
    const int32_t result = Command("GetLaserStatus", {});
    // The command's return value is itself the status, so the cached field and the caller get the
    // same number.
    m_iLaserStatus = result;
    qx::client::Trace::TraceText("OUT GetLaserstatus");
    return result;
}

// Polls every 50 ms (host events run only inside the commands) until the laser is ready or on
// stand-by, or m_iCommandTimeout whole seconds have passed.
bool CQuorvantix::WaitForLaserReady() {
    const int64_t start = SteadySeconds();
    for (;;) {
        // The pause comes before the first request, so even an already ready laser costs 50 ms.
        // The state is tested before the time, so a laser that turns ready on the last poll still
        // counts, and a timeout of 0 still allows one poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int16_t state = ToInt16(GetLaserStatus(), "CQuorvantix.WaitForLaserReady");
        if (state == qxcLaserStatusReady || state == qxcLaserStatusStandby) return true;
        if (SteadySeconds() - start >= m_iCommandTimeout) return false;
    }
}

}  // namespace qx::client
