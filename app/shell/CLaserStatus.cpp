/*
 * Holds the last known state of the controller link for callers that would otherwise have to query
 * the hosted controls themselves. The getters first ask the connection control whether the laser
 * is connected and leave the caller's string untouched when it is not. TakeLaserState turns a
 * state text into the marking and operable flags. The object's change-flag word is listed in the
 * registry from construction to destruction, and that word decides when the parameter set is read
 * again.
 */
#include "app/shell/CLaserStatus.h"

#include "app/shell/ControlHost.h"
#include "app/ui/dbclient/ServerDrivers.h"
#include "platform/automation/DispatchDriver.h"

namespace {
CLaserStatus* g_pLaserStatus = nullptr;
constexpr qx::DispId kLaserStop = 3;
}  // namespace

CLaserStatus* CLaserStatus::Instance()
{
    if (!g_pLaserStatus)
        g_pLaserStatus = new CLaserStatus(*CDirtyFlagRegistry::Instance());
    return g_pLaserStatus;
}

void CLaserStatus::ReleaseInstance()
{
    delete g_pLaserStatus;
    g_pLaserStatus = nullptr;
}

CLaserStatus::CLaserStatus(CDirtyFlagRegistry& registry) : m_Registry(registry)
{
    m_Registry.Register(&m_Flags);
}

CLaserStatus::~CLaserStatus()
{
    m_Registry.Unregister(&m_Flags);
}

bool CLaserStatus::IsConnected()
{
    return m_pConnectionControl && m_pConnectionControl->IsConnectedToLaser();
}

bool CLaserStatus::GetActualJob(std::string& job)
{
    if (!IsConnected())
        return false;
    job = m_strActualJob;
    return true;
}

bool CLaserStatus::GetActualParameterSet(std::string& parameterSet)
{
    if (!IsConnected() || !m_pDatabaseControl)
        return false;
    // After MarkAll(0x20) the first call reads the job entry and clears the bit; later calls
    // return the cached name without touching the database. A failed or throwing read returns
    // before the clear, so the next call tries again.
    if (m_Flags.Test(kActualJobChanged)) {
        qx::dbclient::DbObjectDriver job(qx::dbclient::DbObjectDriver::kProgId);
        std::string name;
        try {
            if (!m_pDatabaseControl->GetEntryW("Job", m_strActualJob, job) || !job.GetPropertyW("Parameter", name))
                return false;
        } catch (const qx::DispatchException&) {
            return false;
        }
        m_strParameterSet = name;
        m_Flags.Clear(kActualJobChanged);
    }
    parameterSet = m_strParameterSet;
    return true;
}

void CLaserStatus::StopLaser()
{
    if (!m_pLaserControl)
        return;
    try {
        m_pLaserControl->CallBool(kLaserStop);
    } catch (const qx::DispatchException&) {
    }
}

bool CLaserStatus::IsMarkingState(std::string_view state)
{
    return state == "Marking" || state == "Prepare for marking" || state == "Wait for trigger";
}

bool CLaserStatus::IsFatalErrorState(std::string_view state)
{
    return state == "Fatal-error" || state == "Fatal-Error";
}

bool CLaserStatus::IsOperableState(std::string_view state)
{
    // Any text not listed here counts as operable, including one this code does not know.
    return !(state == "Key-switch open" || state == "Error1" || IsFatalErrorState(state) ||
             state == "Protected service mode");
}

void CLaserStatus::TakeLaserState(std::string_view state)
{
    SetMarkingActive(IsMarkingState(state));
    SetLaserOperable(IsOperableState(state));
}
