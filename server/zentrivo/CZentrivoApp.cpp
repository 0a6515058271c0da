/*
 * Starts the library's process-wide state on demand and takes it down again. EnsureStarted runs
 * InitInstance on the first call and remembers the outcome, so a refused start is not tried again
 * until EndLibrary has reset the state. EndLibrary runs ExitInstance only once DllCanUnloadNow
 * agrees, after which a new start is possible. m_mutex guards the state and the start counter; the
 * replaceable socket check has a lock of its own.
 */
#include "server/zentrivo/CZentrivoApp.h"

#include <cstdio>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "core/devices/CLensCompensation.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrderSettings.h"
#include "core/orders/CVectorChannelOrder.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/Database.h"
#include "core/persist/MessageSink.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "server/zentrivo/ZentrivoModule.h"

namespace {

// The classes the library's hosts create by name, once each at start-up, so a
// class whose registration is missing shows at once.
constexpr const char* kStartupClasses[] = {
    "COrder",         "CTemplate",     "CFont" /* CCFont */,      "CLogo",          "CConveyor",        "CTrigger",
    "CProductConf",   "CInternalTime", "CScaleBitmap", "COrderMap",     "CSequentialOrder", "CParameterSet",
    "CNdYAGParameter", "CHead",        "CParallelHead", "CTextString",  "CScanner",         "CFocusShifter",
    "CCO2Parameter",  "CSimpleParameter"};

std::mutex g_checkMutex;
std::function<bool()> g_socketCheck;

bool SocketsWork()
{
    std::function<bool()> check;
    {
        std::lock_guard lock(g_checkMutex);
        // Copied so that the check runs without g_checkMutex held; it may then call SetSocketCheck
        // itself without blocking.
        check = g_socketCheck;
    }
    if (check)
        return check();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

CZentrivoApp& CZentrivoApp::Instance()
{
    // Never destroyed: objects released by other statics may still ask for it.
    static CZentrivoApp* app = new CZentrivoApp;
    return *app;
}

void CZentrivoApp::SetSocketCheck(std::function<bool()> check)
{
    // An empty function brings back the real socket probe. A new check counts from the next
    // InitInstance on; a start already made is not examined again.
    std::lock_guard lock(g_checkMutex);
    g_socketCheck = std::move(check);
}

bool CZentrivoApp::InitInstance()
{
    Database& database = Database::GetDefault();

    // Static libraries drop registrations made by static initialisers, so the
    // classes are registered here, then each is created once.
    qx::RegisterTemplateTextClasses();
    qx::RegisterOrderClasses();
    if (!qx::InstallMessageCatalogue(database))
        return false;
    for (const char* name : kStartupClasses) {
        if (!database.CreateObject(name)) {
            std::fprintf(stderr, "Zentrivo: class %s is not registered\n", name);
            return false;
        }
    }
    { CVectorChannelOrder tunnel(&database, CVectorChannelOrder::kTemplateName); }
    std::make_unique<CNdYAGParameter>().reset();

    if (!SocketsWork()) {
        qx::ShowMessage("Fehler beim Initialisieren der Windows-Sockets.", qx::kMsgOk | qx::kMsgIconError);
        return false;
    }
    return true;
}

int CZentrivoApp::ExitInstance()
{
    Database::ClearDefault(true);
    CLensCompensation::ReleaseInstance();
    COrderSettings::ReleaseInstance();
    return 0;
}

bool CZentrivoApp::EnsureStarted()
{
    std::lock_guard lock(m_mutex);
    if (m_state == State::NotStarted) {
        // Counts attempts, refused ones included, and EndLibrary does not reset it. The lock is
        // held throughout InitInstance, so a second caller waits for the outcome instead of
        // starting too.
        ++m_nStarts;
        m_state = InitInstance() ? State::Started : State::Refused;
    }
    return m_state == State::Started;
}

bool CZentrivoApp::EndLibrary()
{
    std::lock_guard lock(m_mutex);
    if (!DllCanUnloadNow()) {
        const qx::Module& module = ZentrivoModule();
        std::fprintf(stderr, "Zentrivo: not ended, %ld objects alive and %ld locks held\n", module.GetObjectCount(),
                     module.GetLockCount());
        return false;
    }
    // A refused start is cleaned up as well, since InitInstance may have registered classes and
    // created objects before it gave up. ExitInstance must therefore cope with a start that
    // stopped partway.
    if (m_state != State::NotStarted)
        ExitInstance();
    m_state = State::NotStarted;
    return true;
}

bool CZentrivoApp::IsStarted() const
{
    // False after a refused start as well as before the first one.
    std::lock_guard lock(m_mutex);
    return m_state == State::Started;
}

int CZentrivoApp::GetStartCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nStarts;
}
