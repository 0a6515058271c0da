#include "app/shell/CQuorvantixConnectionControl.h"

#include "app/screen/DeviceColours.h"
#include "core/persist/PathHelpers.h"
#include "platform/sys/ProfileStore.h"

namespace {
CQuorvantixConnectionControl* g_pInstance = nullptr;
constexpr const char* kSection = "Connection";
}  // namespace

CQuorvantixConnectionControl* CQuorvantixConnectionControl::Instance(QWidget*)
{
    if (!g_pInstance) {
        g_pInstance = new CQuorvantixConnectionControl;
        g_pInstance->Create(kControlId);
        g_pInstance->LoadSettings();
    }
    return g_pInstance;
}

CQuorvantixConnectionControl* CQuorvantixConnectionControl::Peek()
{
    return g_pInstance;
}

void CQuorvantixConnectionControl::ReleaseInstance()
{
    delete g_pInstance;
    g_pInstance = nullptr;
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
