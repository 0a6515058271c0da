/*
 * Keeps a single connection object for the program and remembers its last laser and connection
 * file between runs. Instance creates the control and loads the settings, Connect uses them, and
 * the destructor writes them back, so they are saved when ReleaseInstance deletes the object.
 */
#include "app/shell/CQuorvantixConnectionControl.h"

#include "app/screen/DeviceColours.h"
#include "core/persist/PathHelpers.h"
#include "platform/sys/ProfileStore.h"

namespace {
CQuorvantixConnectionControl* g_pConnectionSingleton = nullptr;
constexpr const char* kSection = "Connection";
}  // namespace

// The parent argument is ignored: the object belongs to the global pointer and lives until
// ReleaseInstance.
CQuorvantixConnectionControl* CQuorvantixConnectionControl::Instance(QWidget*)
{
    if (!g_pConnectionSingleton) {
        g_pConnectionSingleton = new CQuorvantixConnectionControl;
        g_pConnectionSingleton->Create(kControlId);
        g_pConnectionSingleton->LoadSettings();
    }
    return g_pConnectionSingleton;
}

CQuorvantixConnectionControl* CQuorvantixConnectionControl::Peek()
{
    return g_pConnectionSingleton;
}

void CQuorvantixConnectionControl::ReleaseInstance()
{
    delete g_pConnectionSingleton;
    // Clearing the pointer lets a later Instance call build a new object and makes a repeated
    // release harmless.
    g_pConnectionSingleton = nullptr;
}

CQuorvantixConnectionControl::CQuorvantixConnectionControl() = default;

CQuorvantixConnectionControl::~CQuorvantixConnectionControl()
{
    SaveSettings();
}

std::string CQuorvantixConnectionControl::DefaultConnectionFile()
{
    return qx::GetConfigRoot() + "/" + kConnectionFileName;
}

void CQuorvantixConnectionControl::LoadSettings()
{
    const auto& profile = GetAppProfile();
    m_strLastLaser = profile.GetProfileString(kSection, "LastLaser", "LoopBack");
    m_strConnectionFile = profile.GetProfileString(kSection, "ConnectionFile", "");
    // The default fills in for an empty entry and is then saved like a chosen path, so the next
    // start reads it from the profile.
    if (m_strConnectionFile.empty())
        m_strConnectionFile = DefaultConnectionFile();
}

void CQuorvantixConnectionControl::SaveSettings()
{
    auto& profile = GetAppProfile();
    profile.WriteProfileString(kSection, "LastLaser", m_strLastLaser);
    profile.WriteProfileString(kSection, "ConnectionFile", m_strConnectionFile);
}

bool CQuorvantixConnectionControl::Connect()
{
    // The file has to be set before connecting; if that fails, ConnectW is not tried and the
    // connected name is cleared.
    if (SetPropertyW("ConfigFile", m_strConnectionFile) && ConnectW("Ethernet", m_strLastLaser)) {
        m_strConnectedLaser = m_strLastLaser;
        return true;
    }
    m_strConnectedLaser.clear();
    return false;
}

bool CQuorvantixConnectionControl::Disconnect()
{
    return CActiveConnectionControl::Disconnect();
}

void CQuorvantixConnectionControl::DisconnectIfConnected()
{
    if (IsConnectedToLaser())
        Disconnect();
}
