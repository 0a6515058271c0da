/*
 * Keeps the library's single module object, its started flag and the choice of profile store.
 * EnsureStarted calls InitInstance until it succeeds; ExitInstance clears the flag, so a later
 * creation starts the library again.
 */
#include "controls/treectrl/CArbolixApp.h"

#include "platform/sys/IniProfile.h"
#include "platform/sys/XdgFolders.h"

CArbolixApp& CArbolixApp::Instance()
{
    // Never destroyed: the library's objects may be released by statics of its host.
    static CArbolixApp* app = new CArbolixApp;
    return *app;
}

CArbolixApp::CArbolixApp() = default;
CArbolixApp::~CArbolixApp() = default;

bool CArbolixApp::EnsureStarted()
{
    if (!m_bStarted)
        m_bStarted = InitInstance();
    return m_bStarted;
}

bool CArbolixApp::InitInstance()
{
    return true;
}

int CArbolixApp::ExitInstance()
{
    m_bStarted = false;
    return 0;
}

qx::platform::ProfileStore& CArbolixApp::GetProfile()
{
    if (m_pProfile)
        return *m_pProfile;
    if (!m_pOwnProfile)
        m_pOwnProfile = std::make_unique<qx::platform::IniProfile>(
            qx::platform::XdgFolder("XDG_CONFIG_HOME", ".config") + "/quorvantix/Arbolix.ini");
    return *m_pOwnProfile;
}

void CArbolixApp::SetProfile(qx::platform::ProfileStore* profile)
{
    // Borrowed and not deleted here: the caller keeps the store alive until it sets another one or
    // null.
    m_pProfile = profile;
}
