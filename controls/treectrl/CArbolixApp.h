#pragma once
#include <memory>

namespace qx::platform {
class ProfileStore;
}

// The tree control library's module object: started by the first creation of one of
// its objects, ended by the host. Beside the start and end it keeps the library's own
// profile (the search history); with no key of its own that is the file
// "quorvantix/Arbolix.ini" in the user's configuration folder.
class CArbolixApp {
public:
    static CArbolixApp& Instance();

    // Starts the library once; true once started.
    bool EnsureStarted();
    bool InitInstance();
    int ExitInstance();
    bool IsStarted() const { return m_bStarted; }

    qx::platform::ProfileStore& GetProfile();
    // Another profile (tests, a program that keeps one file); null returns to the file.
    void SetProfile(qx::platform::ProfileStore* profile);

private:
    CArbolixApp();
    ~CArbolixApp();

    bool m_bStarted = false;
    qx::platform::ProfileStore* m_pProfile = nullptr;
    std::unique_ptr<qx::platform::ProfileStore> m_pOwnProfile;
};
