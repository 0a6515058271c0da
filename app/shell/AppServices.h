#pragma once
#include <memory>

class CDatabaseClient;
class CDirtyFlagRegistry;
class CQuorvantixCommands;
class CLaserStatus;
class CQxConfig;
namespace qx {
struct UiHooks;
}
namespace qx::ui {
class MessageHub;
}

namespace qx::shell {

struct ShellServices;

// The services the panels share: the program makes one set (app/program) and hands it to
// the main window, which hands it to each panel it makes; a panel hands it, or the one
// service a dialog or helper needs, to what it makes. Nothing in the panels fetches these
// through a class's own instance function, so a test builds its own set (AppServiceSet)
// and two tests never share a database client or a change flag.
//
// References, not owners: whoever made the set keeps the objects alive longer than
// every panel that holds it. User-interface thread only, as each service is.
struct AppServices {
    // The one way into the selected database (file or controller side).
    CDatabaseClient& database;
    // The change-flag words of every owner; a change of the database marks them all.
    CDirtyFlagRegistry& dirtyFlags;
    // The controller link as last seen: actual job, its parameter set, laser state flags.
    CLaserStatus& laserStatus;
    // The product configuration ("qxconfig.xml"); only the service mode changes at run time.
    CQxConfig& config;
    // Window messages between threads (one per process: it is bound to the event loop).
    qx::ui::MessageHub& messages;
    // What the dialog layer reaches above it (the editor's model and viewport, access rights).
    qx::UiHooks& uiHooks;

    // Set once the program has made them (the executor needs the set first); read through
    // the accessors, which name a service not set rather than let a panel do nothing.
    // What the shell's layer needs of the layers above it (ShellPanels.h): direct marking,
    // the database client's state, the text buffer, the XML command runner.
    ShellServices* shell = nullptr;
    // The remote command executor: its request record, the laser-state event.
    CQuorvantixCommands* commands = nullptr;
    // The program was started with "maintenance": the layout editor's service keys, the
    // correction files among the imports and the components painted through the lens
    // table. Set from the command words before the main window is made.
    bool maintenance = false;

    // Throw std::logic_error when not set.
    ShellServices& Shell() const;
    CQuorvantixCommands& Commands() const;
};

// A complete set of services owned in one place: fresh, empty ones (a database client
// without a database, no registered change flags, the default configuration, no hooks,
// empty shell services, an executor that answers every command with its error) for a test or a tool that runs panels on their own. The message hub is the
// process's one. The laser status registers its change flags with this set's registry;
// the database client calls this set's hooks.
class AppServiceSet {
public:
    AppServiceSet();
    ~AppServiceSet();
    AppServiceSet(const AppServiceSet&) = delete;
    AppServiceSet& operator=(const AppServiceSet&) = delete;

    const AppServices& Get() const { return *m_pServices; }
    CDatabaseClient& Database() { return *m_pDatabase; }
    CDirtyFlagRegistry& DirtyFlags() { return *m_pDirtyFlags; }
    CLaserStatus& LaserStatus() { return *m_pLaserStatus; }
    CQxConfig& Config() { return *m_pConfig; }
    qx::UiHooks& Hooks() { return *m_pUiHooks; }
    ShellServices& Shell() { return *m_pShell; }
    CQuorvantixCommands& Commands() { return *m_pCommands; }

private:
    // In order of construction; the laser status goes before the registry it is listed in,
    // the hooks come before the database client that calls them.
    std::unique_ptr<qx::UiHooks> m_pUiHooks;
    std::unique_ptr<CDirtyFlagRegistry> m_pDirtyFlags;
    std::unique_ptr<CDatabaseClient> m_pDatabase;
    std::unique_ptr<CLaserStatus> m_pLaserStatus;
    std::unique_ptr<CQxConfig> m_pConfig;
    std::unique_ptr<ShellServices> m_pShell;
    std::unique_ptr<CQuorvantixCommands> m_pCommands;
    std::unique_ptr<AppServices> m_pServices;
};

}  // namespace qx::shell
