#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <set>

#include "app/program/Seams.h"
#include "app/remote/ControlModeInterface.h"
#include "app/ui/access/CAccessRights.h"
#include "app/shell/ShellPanels.h"

class CQuorvantixUIDlg;
class CXmlDomTreeHolder;
class CXmlQxConnectionList;
class QWidget;
namespace qx::platform {
class IniProfile;
class ProfileStore;
}
namespace qx::ui {
class CommandKeys;
}
namespace qx::shell {
class CDirectMarkingService;
struct AppServices;
class CDatabaseClientSide;
}

// The application object: the start-up sequence (start-up batch file, defaults, class and
// control registrations, profile, language, start-up password, server thread, command-line
// words, main window), the exit sequence that ends the program-wide singletons, and the
// small program-wide services (profile switches, command-line switches, the text buffer
// of cut, copy and paste, the caption status of the main window).
class CQuorvantixUIApp {
public:
    // Where the program's files are and where the profile lives; tests point them into
    // temporary folders.
    struct Options {
        std::string programFolder;  // empty: the running program's folder
        std::string profilePath;    // empty: the profile folder of the product's key
        std::chrono::milliseconds batchLimit{10000};
        // Arguments after the program's path.
        std::vector<std::string> arguments;
        // Seams a test composition leaves unfilled on purpose (names of the Seams table).
        std::set<std::string> leaveUnfilled;
    };

    CQuorvantixUIApp();
    explicit CQuorvantixUIApp(Options options);
    ~CQuorvantixUIApp();
    CQuorvantixUIApp(const CQuorvantixUIApp&) = delete;
    CQuorvantixUIApp& operator=(const CQuorvantixUIApp&) = delete;

    // The application object that lives; null before and after.
    static CQuorvantixUIApp* GetApp();

    // Start-up; true when the main window is shown and Run may follow, false when the
    // program is to end (control library refused, start-up password not given).
    bool InitInstance();
    // Serves the main window until it ends.
    int Run();
    // The exit sequence; every step tolerates what was never made.
    int ExitInstance();
    // Ends the main window without questions (SIGTERM); the exit sequence follows.
    void EndWithoutQuestions();

    CAccessRights& GetAccessRights() { return m_AccessRights; }
    static bool IsAutosaveEnabled();
    static bool IsSoftkeyEnabled();
    bool IsMaintenanceMode() const { return m_bMaintenance; }
    bool IsAllLasersMode() const { return m_bAllLasers; }
    bool IsAllMode() const { return m_bAllLasers; }
    const std::string& GetStartDirectory() const { return m_strStartDirectory; }
    const std::string& GetProgramFolder() const { return m_strProgramFolder; }
    CQuorvantixUIDlg* GetMainWindow() const { return m_pMainDlg.get(); }
    // The shared services handed to the main window; null before the start-up made them.
    const qx::shell::AppServices* GetServices() const { return m_pServices.get(); }
    qx::platform::ProfileStore& GetProfile();
    bool IsServerRunning() const { return m_ServerThread.IsRunning(); }
    // What the start-up filled, seam by seam.
    const qx::program::SeamBook& GetSeams() const { return m_Seams; }

    // Cut, copy and paste of the focused window's text through the program's own buffer;
    // a null owner does nothing.
    void CopyFocusText(QWidget* owner);
    void CopyFocusTextNoClear(QWidget* owner);
    void PasteFocusText(QWidget* owner);
    const std::string& GetTextBuffer() const { return m_strTextBuffer; }

    // The main window's caption status; nothing without a main window.
    static void SetStatusText(const std::u16string& text);
    static void SetStatusTextUtf8(const std::string& text);
    static void SetStatusJob(const std::u16string& job);
    static void SetStatusLaser(const std::u16string& laser);
    static void SetStatusOnline(bool online);
    static void ShowStatusTemplate(bool show);
    static std::u16string GetStatusCaption();
    static std::string GetStatusCaptionUtf8();

    // The command-line words over the arguments (not the program's path): case-sensitive
    // substrings, so "install" counts as "all".
    static void ReadCommandWords(const std::vector<std::string>& arguments, bool& maintenance, bool& allLasers);
    // A "Language"/"ResourceDLL" value that may be loaded: a plain file name.
    static bool IsPlainFileName(const std::string& name);
    // The accelerator table 7502.
    static std::unique_ptr<qx::ui::CommandKeys> MakeAccelerators();

private:
    void RegisterClasses();
    void InstallExecutor(const qx::shell::AppServices& services, const qx::remote::RemoteSettings& settings);
    void FillHooks();
    void FillShellServices(qx::shell::ShellServices& services);

    Options m_Options;
    qx::program::SeamBook m_Seams;
    CAccessRights m_AccessRights;
    std::string m_strTextBuffer;
    bool m_bMaintenance = false;
    bool m_bAllLasers = false;
    std::string m_strStartDirectory;
    std::string m_strProgramFolder;
    std::unique_ptr<qx::platform::IniProfile> m_pProfile;
    std::unique_ptr<qx::ui::CommandKeys> m_pAccelerators;
    // The remote clients' list and the data trees, which send their changes to it: made
    // before the executor and the server, which are handed them, and gone after both.
    std::unique_ptr<CXmlQxConnectionList> m_pRemoteClients;
    std::unique_ptr<CXmlDomTreeHolder> m_pDataTrees;
    RemoteControlServerThread m_ServerThread;
    // What the shell's layer needs of the layers above it, filled at start-up and handed
    // down in the services' set.
    qx::shell::ShellServices m_ShellServices;
    std::unique_ptr<qx::shell::AppServices> m_pServices;
    // Direct marking's view of the database, over the services' client.
    std::unique_ptr<qx::shell::CDatabaseClientSide> m_pMarkingSide;
    // Direct marking (its run controller and worker), handed down in the shell's services;
    // it reads through the side above, so it goes first.
    std::unique_ptr<qx::shell::CDirectMarkingService> m_pDirectMarking;
    std::unique_ptr<CQuorvantixUIDlg> m_pMainDlg;
    bool m_bExited = false;
};

// Full path of a name (relative to the working folder), or the name when that fails.
std::string MakeFullPath(const std::string& name);
