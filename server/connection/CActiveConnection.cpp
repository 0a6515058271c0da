/*
 * Ties a controller link or an open database file to the controls that follow it. Commands and
 * value queries go down to the endpoint in m_pInterface and are refused while the link is down;
 * the endpoint's reports come back through the Notify methods, which hand them to each registered
 * control. Two threads meet here, the endpoint's reader and the keep-alive thread, so ending a
 * link follows a fixed order: ask the keep-alive to stop, close the endpoint, then join. The
 * control list, the variable list and the last error each have a lock of their own.
 */
#include "server/connection/CActiveConnection.h"
#include "server/connection/internal/Timeouts.h"

#include "core/devices/CLensCompensation.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/orders/CWinVarList.h"
#include "core/persist/CPerDatabase.h"
#include "server/connection/PConnectionOwner.h"
#include "server/connection/PControl.h"
#include "server/controller/CSerialInterface.h"
#include "server/controller/CTCPIPInterface.h"
#include "server/controller/ControllerWords.h"
#include "server/controller/PPCInterface.h"

#include <algorithm>
#include <charconv>
#include <mutex>

using namespace qx::connection;


namespace {

std::mutex g_defaultProtocolMutex;
ProtocolSettings g_defaultProtocol;

}  // namespace

void CActiveConnection::SetDefaultProtocolSettings(ProtocolSettings settings)
{
    const std::lock_guard lock(g_defaultProtocolMutex);
    g_defaultProtocol = std::move(settings);
}

ProtocolSettings CActiveConnection::DefaultProtocolSettings()
{
    const std::lock_guard lock(g_defaultProtocolMutex);
    // The copy for the caller is made before the lock is released, so a concurrent
    // SetDefaultProtocolSettings cannot change it halfway.
    return g_defaultProtocol;
}

// The default settings are copied here, so changing the defaults later does not reach a connection
// that already exists. The owner may be null; its events are then not fired.
CActiveConnection::CActiveConnection(PConnectionOwner* owner)
    : m_pOwner(owner),
      m_pKeepAlive(std::make_unique<KeepAliveParams>()),
      m_pDatabase(std::make_unique<CPerDatabase>()),
      m_protocol(DefaultProtocolSettings())
{
    m_pDatabase->ClearChanged();
}

CActiveConnection::~CActiveConnection()
{
    // A TCP/IP endpoint still open closes first and reports the lost link; its close also
    // ends an "Alive:" that waits for its answer, so the keep-alive thread is joined after
    // it, and the endpoint and the keep-alive's state go only then.
    RequestKeepAliveStop();
    // The cast gives null for a serial endpoint and for no endpoint at all, so both skip the early
    // close and are left to DropEndpoint.
    if (auto* tcp = dynamic_cast<CTCPIPInterface*>(m_pInterface.get()))
        tcp->Close();
    StopKeepAlive();
    DropEndpoint();
    m_pKeepAlive.reset();
    {
        std::lock_guard lock(m_mutex);
        for (PControl* control : m_controls)
            control->ClearConnection();
        m_controls.clear();
    }
    // Goes before the database, because the list may still be registered there and has to be taken
    // out first.
    DeleteVarList();
    m_pDatabase.reset();
    m_pFontPool.reset();
}

// --- controls -------------------------------------------------------------------------

void CActiveConnection::AddControl(PControl* control)
{
    if (!control)
        return;
    std::lock_guard lock(m_mutex);
    if (std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end())
        m_controls.push_back(control);
}

void CActiveConnection::RemoveControl(PControl* control)
{
    std::lock_guard lock(m_mutex);
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

template <class F>
void CActiveConnection::ForEachControl(F&& f)
{
    // A handler may unregister itself or another control: walk a copy and skip the gone.
    std::lock_guard lock(m_mutex);
    // The lock stays held during the calls, so a removal from another thread waits until the round
    // is over, while a handler on this thread can re-enter because the mutex is recursive. With A,
    // B and C registered, A removing B leads to calls on A and C. A control added during the round
    // is first called in the next one.
    const std::vector<PControl*> controls = m_controls;
    for (PControl* control : controls)
        if (std::find(m_controls.begin(), m_controls.end(), control) != m_controls.end())
            f(*control);
}

void CActiveConnection::NotifyState(const std::string& state)
{
    ForEachControl([state](PControl& c) { c.OnStateChanged(state); });
}

void CActiveConnection::NotifyJob(const std::string& job)
{
    ForEachControl([job](PControl& c) { c.OnJobChanged(job); });
}

void CActiveConnection::NotifyMessage(const std::string& text)
{
    // Formatted once before the round, so that every control gets the same text with the same
    // time.
    const std::string message = FormatMessage(text);
    ForEachControl([message](PControl& c) { c.OnMessage(message); });
}

void CActiveConnection::NotifyCounters(long globalPrint, long print, long product, long lot, long lotSize)
{
    ForEachControl([=](PControl& c) { c.OnCounterChanged(globalPrint, print, product, lot, lotSize); });
}

void CActiveConnection::NotifyLaserProperty(const std::string& name, const std::string& value)
{
    ForEachControl([name, value](PControl& c) { c.OnLaserPropertyChanged(name, value); });
}

void CActiveConnection::NotifyProgress(int block, int count)
{
    ForEachControl([=](PControl& c) { c.OnProgressStep(block, count); });
}

void CActiveConnection::NotifyDbModified()
{
    ForEachControl([](PControl& c) { c.OnExternalDbModification(); });
}

void CActiveConnection::UpdateChangesId(long id)
{
    if (m_bChangeTracking)
        m_iChangesId = id;
}

void CActiveConnection::SetChangesId(long id)
{
    m_iChangesId = id;
    m_bChangeTracking = true;
}

long CActiveConnection::GetChangesId() const { return m_iChangesId; }

void CActiveConnection::SetLastError(const std::string& text)
{
    std::lock_guard lock(m_errorLock);
    m_lastError = text;
}

std::string CActiveConnection::GetLastError() const
{
    std::lock_guard lock(m_errorLock);
    return m_lastError;
}

std::string CActiveConnection::GetWorkingDirectory() const { return m_workingDirectory; }

// --- link -----------------------------------------------------------------------------

bool CActiveConnection::EndpointConnected() const { return m_bConnected && m_pInterface; }

void CActiveConnection::DropEndpoint()
{
    if (!m_pInterface)
        return;
    // On either path below m_pInterface ends up null, so EndpointConnected turns false. In the
    // release case the endpoint owns itself until its running report has returned.
    m_pInterface->StopReports();
    // A host that ends the link from a report's notice (the lost link's Disconnected, which
    // comes on the reader thread) runs inside the endpoint: it goes once that report returned.
    if (m_pInterface->OnReportThread())
        m_pInterface.release()->DeleteWhenReportsEnd();
    else
        m_pInterface.reset();
}

bool CActiveConnection::IsConnected() { return m_bConnected; }

// m_bConnected stands for a controller link alone, so an open database file shows as not connected
// with the type "Database".
bool CActiveConnection::IsDatabaseConnection() const { return !m_bConnected && m_type == "Database"; }

bool CActiveConnection::GetDatabaseName(std::string& name) const
{
    if (!IsDatabaseConnection())
        return false;
    name = m_name;
    return true;
}

int CActiveConnection::AnswerTimeout(const std::string& text)
{
    // The whole text is compared: a longer command that merely begins with the same characters
    // gets the usual time-out.
    return text == qx::ctrl::kSaveDatabase.text ? kLongAnswerTimeoutMs : kAnswerTimeoutMs;
}

bool CActiveConnection::Send(const std::string& text)
{
    if (!EndpointConnected())
        return false;
    return m_pInterface->Send(text, kSendTimeoutMs);
}

bool CActiveConnection::SendAndWaitForAnswer(const std::string& text, std::string& answer, std::size_t& length)
{
    if (!EndpointConnected())
        return false;
    // The reply is collected in locals, so the caller's answer and length stay as they were when
    // the request fails.
    std::string reply;
    std::size_t replyLength = 0;
    if (!m_pInterface->SendAndWait(text, AnswerTimeout(text), reply, replyLength))
        return false;
    // An answered keep-alive counts as success, but its reply is not handed over; answer and
    // length keep their old contents.
    if (text == qx::ctrl::kAlive.text)
        return true;
    answer = std::move(reply);
    length = replyLength;
    return true;
}

bool CActiveConnection::SelectJob(const std::string& job, std::string& reply)
{
    std::size_t length = 0;
    if (!SendAndWaitForAnswer(std::string(qx::ctrl::kSyncOrderSelect) + job + ":", reply, length))
        return false;
    // A serial line carries the record in order with the reply.
    if (reply == "1" && dynamic_cast<CTCPIPInterface*>(m_pInterface.get())) {
        // The outcome of this second request does not alter the result, since the controller has
        // already taken the job. The link is tested again because it can drop during the wait.
        std::string record;
        if (SendAndWaitForAnswer(std::string(qx::ctrl::kInit), record, length) && EndpointConnected())
            m_pInterface->ReadInit(record);
    }
    return true;
}

bool CActiveConnection::TransferBlock(const char* data, std::size_t length, bool importFlag, bool isObjectImport)
{
    if (!EndpointConnected())
        return false;
    return m_pInterface->TransferBlock(data, length, importFlag, kTransferTimeoutMs, isObjectImport);
}

void CActiveConnection::Disconnect()
{
    // An "Alive:" still waiting for its answer ends when the endpoint closes, so the
    // keep-alive thread is told to stop first and joined only after the close.
    RequestKeepAliveStop();
    // Cleared before the close, so that new commands are refused from here on. The closed endpoint
    // object itself stays owned, and GetConnectionInfo can still find it.
    m_bConnected = false;
    if (m_pInterface)
        m_pInterface->Close();
    StopKeepAlive();
    if (m_pDatabase)
        m_pDatabase->Clear(false);
    DeleteVarList();
}

void CActiveConnection::OnLinkLost()
{
    // Down before the notice: a host that takes it on its own thread asks IsConnected()
    // and drops the notice of a link still up (a late one from a link already replaced).
    m_bConnected = false;
    StopKeepAlive();
    ResetLensTable();
    DeleteVarList();
    // Comes last because the host may end the connection from within this event. The endpoint is
    // left in place here, as the lost link is reported from its own reader thread.
    FireDisconnected();
}

void CActiveConnection::ResetLensTable()
{
    // An identity table already in place is the same table: the 2 MiB are not made again.
    CLensCompensation& lens = CLensCompensation::Instance();
    if (!lens.IsValid())
        lens.CreateIdentity();
}

void CActiveConnection::FireConnected()
{
    if (m_pOwner)
        m_pOwner->Fire_Connected();
}

void CActiveConnection::FireDisconnected()
{
    if (m_pOwner)
        m_pOwner->Fire_Disconnected();
}

void CActiveConnection::DeleteVarList()
{
    // Held to the end of the function, so the reader thread cannot use the list between its
    // removal from the database and its deletion. The registration is cleared only if it points to
    // this list; another list registered there stays.
    const auto lock = LockVarList();
    if (m_pDatabase && m_pVarList && m_pDatabase->GetVarList() == m_pVarList.get())
        m_pDatabase->RegisterVarList(nullptr);
    m_pVarList.reset();
}

CSysFontPool* CActiveConnection::GetFontPool(bool force)
{
    // Without force the pool is made for database connections only, and a controller connection
    // gets null. Once made, the same pool is returned whatever force says.
    if (!m_pFontPool && (force || IsDatabaseConnection()))
        m_pFontPool = std::make_unique<CSysFontPool>(m_pDatabase.get());
    return m_pFontPool.get();
}

// --- pass-through of the endpoint's values ----------------------------------------------

#define QX_PASS(function)                                    \
    bool CActiveConnection::function(std::string& value)     \
    {                                                        \
        return EndpointConnected() && m_pInterface->function(value); \
    }
// The test of the link comes first in each generated function, so a missing endpoint is never
// dereferenced: without a link GetState, for example, returns false and leaves value alone.
QX_PASS(GetActualJob)
QX_PASS(GetActualTemplate)
QX_PASS(GetActualParameter)
QX_PASS(GetActualProductConf)
QX_PASS(GetState)
QX_PASS(GetLaserMask)
QX_PASS(GetGlobalPrintCounter)
QX_PASS(GetPrintCounter)
QX_PASS(GetProductCounter)
QX_PASS(GetLotCounter)
QX_PASS(GetLotSize)
#undef QX_PASS

#define QX_SET(function)                                          \
    bool CActiveConnection::function(const std::string& value)    \
    {                                                             \
        return EndpointConnected() && m_pInterface->function(value); \
    }
QX_SET(SetPrintCounter)
QX_SET(SetProductCounter)
QX_SET(SetLotCounter)
QX_SET(SetLotSize)
QX_SET(SetPrintOffset)
QX_SET(SetProductOffset)
QX_SET(SetLotOffset)
QX_SET(SetLaserMask)
#undef QX_SET

bool CActiveConnection::GetMarkingTime(double& value)
{
    if (!EndpointConnected())
        return false;
    // The endpoint returns the time directly, without a success flag, so true here says no more
    // than that the link is up.
    value = m_pInterface->GetMarkingTime();
    return true;
}

bool CActiveConnection::GetConnectionInfo(std::string& name, std::string& type, std::string& address, int& port)
{
    // The kind of endpoint decides, not m_bConnected, so the details can also be asked for after
    // the link went down.
    if (auto* tcp = dynamic_cast<CTCPIPInterface*>(m_pInterface.get())) {
        name = tcp->GetName();
        type = "Ethernet";
        address = tcp->GetAddress();
        port = tcp->GetPort();
        return true;
    }
    if (auto* serial = dynamic_cast<CSerialInterface*>(m_pInterface.get())) {
        name = serial->GetName();
        type = "COM";
        // The port number is the one the name ends with ("COM3" -> 3).
        std::size_t digits = name.size();
        while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
            --digits;
        // Stays 0 when the name ends in no digit or the number does not fit an int, since
        // from_chars then leaves port unchanged. For "COM12" the loop walks back from 5 to 3 and
        // "12" is parsed, giving 12.
        port = 0;
        std::from_chars(name.data() + digits, name.data() + name.size(), port);
        return true;
    }
    // Reached without an endpoint or with one of another kind; the four outputs are then
    // untouched.
    return false;
}
