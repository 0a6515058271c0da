#include "server/markchannel/CDirectMarkChannel.h"

#include "core/graphics/fonts/CFontPool.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/CDirectOrder.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "server/connection/CActiveConnection.h"
#include "server/connection/PControl.h"
#include "server/controller/ControllerWords.h"
#include "server/lasercontrol/CLaserControl.h"
#include "server/markchannel/CMarkDirectDC.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace ctrl = qx::ctrl;

namespace {

// Set by the first successful open of any channel, cleared when a channel goes.
std::atomic<bool> s_bOpened{false};

bool EqualNoCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> list)
{
    return std::any_of(list.begin(), list.end(), [&](std::string_view s) { return EqualNoCase(text, s); });
}

// States in which a job is under way. "Wait for trigger" counts only while the channel is
// not in one-shot mode.
bool IsBusyState(std::string_view state, bool oneShot)
{
    using ctrl::StateName;
    if (!oneShot && EqualNoCase(state, StateName(ctrl::kWaitForTrigger)))
        return true;
    return IsOneOf(state, {StateName(ctrl::kPrepareForMarking), StateName(ctrl::kWaitForTriggerDelay),
                           StateName(ctrl::kMarking), StateName(ctrl::kWaitForPause), StateName(ctrl::kPaused)});
}

// The replies that end a wait for the controller at once.
bool IsErrorReply(std::string_view reply)
{
    return IsOneOf(reply, {ctrl::kKeySwitchOpen, ctrl::kLaserStartUp, ctrl::kShutterlockOpen, ctrl::kInterlockOpen,
                           ctrl::kInterlockRelease, ctrl::kError1, ctrl::kError2, ctrl::kFatalError});
}

bool IsBusyReply(std::string_view reply)
{
    return IsOneOf(reply, {ctrl::kPrepareForMarking, ctrl::kWaitForTrigger, ctrl::kWaitForTriggerDelay,
                           ctrl::kWaitForPause, ctrl::kPaused, ctrl::kMarking});
}

// Bounds a blocking connect (and send); 0 waits without limit.
void SetSendTimeout(int handle, std::chrono::milliseconds limit)
{
    timeval t{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

}  // namespace

DirectMarkClock DirectMarkClock::System()
{
    return {[] { return std::chrono::steady_clock::now(); },
            [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
}

CDirectMarkChannel::CDirectMarkChannel(PControl* owner)
    : m_pOwner(owner), m_Output(1024, 1024, true), m_Clock(DirectMarkClock::System())
{
}

CDirectMarkChannel::~CDirectMarkChannel()
{
    // The marking words stop with the channel; the controller sees the connection end.
    m_Output.Attach(nullptr);
    m_pDevice.reset();
    if (m_pSocket)
        m_pSocket->Close();
    s_bOpened = false;
}

bool CDirectMarkChannel::IsDataConnected() const
{
    return m_bDataConnected && m_pSocket && m_pSocket->IsOpen() && !m_Output.IsBroken();
}

bool CDirectMarkChannel::WasOpened()
{
    return s_bOpened;
}

void CDirectMarkChannel::SetVariableUpdater(std::function<bool(const std::string&)> updater)
{
    m_VariableUpdater = std::move(updater);
}

void CDirectMarkChannel::SetClock(DirectMarkClock clock)
{
    m_Clock = std::move(clock);
}

CActiveConnection* CDirectMarkChannel::Connection() const
{
    return m_pOwner ? m_pOwner->GetConnection() : nullptr;
}

bool CDirectMarkChannel::ReadState(std::string& state)
{
    CActiveConnection* connection = Connection();
    std::string reply;
    std::size_t length = 0;
    if (!connection || !connection->SendAndWaitForAnswer(std::string(ctrl::kGetState), reply, length))
        return false;
    const auto at = reply.find(ctrl::kState);
    if (at == std::string::npos)
        return false;
    state = reply.substr(at + ctrl::kState.text.size());
    m_lastState = state;
    return true;
}

bool CDirectMarkChannel::WaitForState(bool busyWanted)
{
    CActiveConnection* connection = Connection();
    if (!connection || !connection->IsConnected())
        return false;
    // Only a state read ends the wait with success; a failed request keeps the last one.
    bool busy = !busyWanted;
    for (int poll = 0; poll < kStatePolls; ++poll) {
        std::string reply;
        std::size_t length = 0;
        if (connection->SendAndWaitForAnswer(std::string(ctrl::kGetState), reply, length)) {
            busy = IsBusyReply(reply);
            if (reply.starts_with(ctrl::kState))
                m_lastState = reply.substr(ctrl::kState.text.size());
        }
        if (busy == busyWanted)
            return true;
        if (IsErrorReply(reply))
            return false;
        m_Clock.sleep(kStatePollGap);
    }
    return false;
}

bool CDirectMarkChannel::Open(const std::string& productConfigurationName, const std::string& parameterSetName)
{
    // 1. A fresh socket for the data connection. The old device is of no use without it.
    m_Output.Attach(nullptr);
    m_bDataConnected = false;
    m_pDevice.reset();
    m_pParameterSet = nullptr;
    if (m_pSocket) {
        const bool closed = m_pSocket->Close();
        m_pSocket.reset();
        if (!closed)
            return false;
    }
    m_pSocket = std::make_unique<CBlockedSocket>();
    if (!m_pSocket->Create())
        return false;
    CActiveConnection* connection = Connection();
    if (!connection || !connection->IsConnected() || !connection->GetDatabase())
        return false;
    CPerDatabase* database = connection->GetDatabase();

    // 2. The direct job for the selected configuration and parameter set.
    auto order = std::make_unique<CDirectOrder>(database);
    order->SetConfigName(productConfigurationName.c_str());
    order->SetParameterName(parameterSetName.c_str());

    // 3. For stopping a running job.
    CLaserControl laser;
    laser.SetConnection(connection);

    // 4. A running job is stopped first. After a one-shot job the controller is left as it is.
    const bool skip = s_bOpened && m_bOneShot;
    std::string state;
    if (!skip) {
        const bool read = ReadState(state);
        if (!read || IsBusyState(state, m_bOneShot)) {
            if (!laser.Stop() || !WaitForState(false) || !ReadState(state))
                return false;
        }
    }

    // 5.
    if (!skip && !WaitForState(false))
        return false;

    // 6. The controller's direct job is selected.
    COrder* stored = order.get();
    if (!database->InsertEntry(order.get(), POrder::kCategory, kDirectJobName))
        return false;
    order.release();
    if (!skip) {
        if (!connection->StoreObject(stored, POrder::kCategory, kDirectJobName))
            return false;
        std::string reply;
        std::size_t length = 0;
        if (!connection->SendAndWaitForAnswer(std::string(ctrl::kSyncOrderSelect) + kDirectJobName + ":", reply,
                                              length) ||
            !EqualNoCase(reply, "1"))
            return false;
    }

    // 7. A laser that is only ready is started.
    if (EqualNoCase(state, ctrl::StateName(ctrl::kLaserReady)) || EqualNoCase(state, ctrl::StateName(ctrl::kStandBy))) {
        std::string reply;
        std::size_t length = 0;
        if (!connection->SendAndWaitForAnswer(std::string(ctrl::kStart), reply, length) || reply.empty() ||
            reply[0] != '1')
            return false;
    }

    // 8. The controller takes data once it is busy.
    std::string name, type, address;
    int port = 0;
    if (!connection->GetConnectionInfo(name, type, address, port))
        return false;
    if (!skip && !WaitForState(true))
        return false;

    // 9.
    if (!ConnectData(address))
        return false;

    m_bDataConnected = true;

    // 10. A new marking device over the data connection.
    m_Output.Attach(m_pSocket.get());
    m_Output.Reset(1);
    m_pDevice = std::make_unique<CMarkDirectDC>(&m_Output);
    m_pDevice->SetRotation(0.0f);
    m_pParameterSet = dynamic_cast<CParameterSet*>(database->GetEntry("PSet", parameterSetName.c_str()));
    if (m_pParameterSet)
        m_pDevice->SetParameterSet(m_pParameterSet);
    m_pDevice->Begin();
    s_bOpened = true;
    return true;
}

bool CDirectMarkChannel::ConnectData(const std::string& address)
{
    const auto start = m_Clock.now();
    for (;;) {
        // A controller that does not answer at all must not hold the connect beyond the limit.
        const auto left = std::max<std::chrono::milliseconds>(
            std::chrono::duration_cast<std::chrono::milliseconds>(kConnectLimit - (m_Clock.now() - start)),
            kConnectRetryGap);
        SetSendTimeout(m_pSocket->GetHandle(), left);
        if (m_pSocket->Connect(address, kDataPort)) {
            SetSendTimeout(m_pSocket->GetHandle(), std::chrono::milliseconds(0));
            return true;
        }
        // A socket whose connect failed cannot be used again.
        m_pSocket->Close();
        if (m_Clock.now() - start > kConnectLimit || !m_pSocket->Create())
            return false;
        m_Clock.sleep(kConnectRetryGap);
    }
}

void CDirectMarkChannel::StopLaser()
{
    CLaserControl laser;
    laser.SetConnection(Connection());
    laser.Stop();
}

bool CDirectMarkChannel::Mark(PPersistent* object, long /*markingTime*/, int /*sequenceCounter*/,
                              CProductConf* productConfiguration)
{
    if (!m_pDevice || !object)
        return false;
    bool marked = false;
    if (dynamic_cast<POrder*>(object))
        marked = MarkOrder(object);
    else if (dynamic_cast<CTemplate*>(object))
        marked = MarkTemplate(object, productConfiguration);
    // The job is marked now, not when the buffer happens to fill.
    if (m_pDevice)
        m_pDevice->Flush();
    if (m_pDevice && m_Output.IsBroken()) {
        StopLaser();
        return false;
    }
    return marked;
}

bool CDirectMarkChannel::MarkOrder(PPersistent* object)
{
    auto* order = static_cast<POrder*>(object);
    order->Assign(false, false, 0, true);
    auto* ordinary = dynamic_cast<COrder*>(order);
    if (ordinary) {
        std::string mode;
        if (CProductConf* conf = ordinary->GetProductConf(); conf && conf->GetAttribute("BMode", mode) && mode != "2")
            m_bOneShot = true;
    }
    if (!order->GetName().empty() && m_VariableUpdater)
        m_VariableUpdater(order->GetName());
    if (ordinary) {
        ordinary->SetPrepareMode(1);
        m_pDevice->SetRotation(ordinary->GetRotation());
    }
    order->SetupDevice(m_pDevice.get());
    return order->Draw(m_pDevice.get());
}

bool CDirectMarkChannel::MarkTemplate(PPersistent* object, CProductConf* productConfiguration)
{
    auto* tpl = static_cast<CTemplate*>(object);
    CActiveConnection* connection = Connection();
    CSysFontPool* pool = connection ? connection->GetFontPool(true) : nullptr;
    if (pool) {
        pool->SuspendPurge();
        tpl->SetFontPool(pool);
    }
    // A template the caller parsed already keeps what its running context gave it; a
    // fresh build would drop that.
    bool drawn = tpl->IsBuilt() || tpl->Build();
    if (drawn && productConfiguration && productConfiguration->GetHead())
        tpl->Draw(m_pDevice.get(), CTransMatrix(), false, false);
    else
        drawn = false;
    if (pool)
        pool->PurgeUnused();
    return drawn;
}

void CDirectMarkChannel::SetHeadTransform(const CTransMatrix& transform)
{
    if (m_pDevice)
        m_pDevice->SetHeadTransform(transform);
}

void CDirectMarkChannel::Close()
{
    if (m_pDevice)
        m_pDevice->End();
    m_Output.Attach(nullptr);
    m_bDataConnected = false;
    if (m_pSocket) {
        m_pSocket->Close();
        m_pSocket.reset();
    }
    m_pDevice.reset();
}
