#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/AppServices.h"
#include "app/shell/CQuorvantixOleDataSource.h"
#include "app/shell/ControlHost.h"
#include "app/shell/FileManagerHost.h"
#include "app/shell/HostedControls.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/dbclient/IFileManager.h"

class CBanner;
class CConfigurationBaseDialog;
class CCorrectionMatrixSet;
class CBmpButton;
class CPerDatabase;
class PPersistent;
class CUnicodeComboboxEx;
class CEntryTransfer;
class CRemoteDbRequests;
class CTreeCommands;
class CEntryExport;
class CPaneSources;
class CPaneTrees;
class CControllerPane;
class CPaneSaving;
namespace qx::ui {
class ScaleLayout;
}

// The file manager panel: two database panes side by side, the left one on a database
// file of the PC (through the main window's first connection control), the right one on
// the connected controller (the second). One pane is active: its controls and local copy
// are the database client's, and the buttons act on its tree. The panel is the file
// manager the lower layers reach through qx::IFileManager.
class CQuorvantixFileDialog : public CUnicodeDialog, public qx::shell::IFilePanel, public qx::IFileManager {
public:
    // Templates by operating mode: both panes, the file pane only, the controller pane only.
    static constexpr int kTemplateBoth = 11600;
    static constexpr int kTemplateFile = 11613;
    static constexpr int kTemplateController = 11614;

    enum : int {
        IDC_DELETE = 11100,
        IDC_RIGHT_LIST = 11101,
        IDC_LEFT_LIST = 11102,
        IDC_BOTTOM_STRIP = 11103,
        IDC_SAVE = 11104,
        IDC_RECONNECT = 11105,
        IDC_IMPORT = 11106,
        IDC_COPY = 11107,
        IDC_EXPORT = 11108,
        IDC_RELOAD = 11109,
        IDC_LEFT_HEADER = 11119,
        IDC_RIGHT_HEADER = 11120,
        IDC_LEFT_TREE = 11122,
        IDC_RIGHT_TREE = 11123,
        ID_SAVE_COMMAND = 48512,
    };

    // User messages of the remote executor handled here.
    static constexpr unsigned WM_CONNECT_OFFLINE_DB = 1282;
    static constexpr unsigned WM_SAVE_DATABASE = 1316;
    static constexpr unsigned WM_DELETE_TEMPLATE = 1292;
    static constexpr unsigned WM_DELETE_DB_OBJECT = 1293;
    static constexpr unsigned WM_GET_OBJECT_NAMES = 1314;
    static constexpr unsigned WM_SELECT_DATABASE = 1317;

    // The controller software: the name of the version property of the connection control,
    // and the marker in its error text ("Tag_KEM: 32 expected."); the software's name.
    static constexpr const char* kVersionTag = "Tag_KEM";
    static constexpr const char* kControllerSoftware = "KEM";
    // The automation server's name in the version conflict text.
    static constexpr const char* kServerSoftware = "Zentrivo";
    // Profile entry of the controller models the panel does not serve (names separated by
    // ";"; empty by default).
    static constexpr const char* kRefusedModelsSection = "FileManager";
    static constexpr const char* kRefusedModelsKey = "RefusedControllers";

    // Started with the word "all": the controller-model check passes every database.
    static void SetAllMode(bool all);
    static bool IsAllMode();

    static constexpr qx::ui::COLORREF kBackground = 0xEAEAEA;
    static constexpr qx::ui::COLORREF kActiveHeader = 0x60B4F2;

    // The database side of the remote request now handled ("online", "offline", "actual").
    void SetRequestSide(std::string side);

    // What the main window hands over of its other panels, which it makes when first
    // needed. A panel made alone (tests) has none: drawings then take the usual 100 mm field
    // and a product opened shows on no configuration panel.
    struct OtherPanels {
        // The layout editor's marking field in 1/10000 mm; false while the editor has none.
        std::function<bool(long& width, long& height)> editorField;
        // The configuration panel, whose product page shows a product opened here.
        std::function<CConfigurationBaseDialog*()> configuration;
    };

    // The host is required (std::invalid_argument without one).
    CQuorvantixFileDialog(const qx::shell::AppServices& services, QWidget* parent, int templateId,
                          std::unique_ptr<qx::shell::IFileManagerHost> host, OtherPanels others = {});
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    const OtherPanels& GetOtherPanels() const { return m_Others; }
    ~CQuorvantixFileDialog() override;

    // --- qx::shell::IFilePanel ----------------------------------------------------------
    QWidget* GetWindow() override { return this; }
    // What its first show makes: the main window makes it hidden behind the panel in front,
    // and its start-up opens the connection and the file used last (at level 0, whose file
    // tab is closed, it is never shown, and nothing was connected).
    void EnsureInitialised() override { OnInitDialog(); }
    std::intptr_t OnShellMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool CanLeave() override { return true; }
    bool GetLayoutFlag() override { return HasFileDatabase(); }
    void SaveConnectionFile() override;
    void AutoSave() override { AutoSave(false); }
    void OnShellCommand(int id) override;

    // --- qx::IFileManager ------------------------------------------------------------------
    void RefreshView() override { RefreshDatabaseTree(m_bFilePaneActive != 0); }
    void UpdateTemplateItem(const std::string& name) override;
    void UpdateParameterSetItem(const std::string& name) override;
    void UpdateProductItem(const std::string& name) override;
    qx::DispatchPtr GetControllerDatabaseControl() override { return m_RightDatabase.GetDispatch(); }
    void OnObjectChanged(const std::string& category, const std::string& name) override;
    void SetSaveNeeded(bool needed) override { m_bSaveNeeded = needed ? 1 : 0; }
    int AutoSave(bool refresh) override;
    int AutoSaveDatabase(int side, bool refresh) override;
    void UpdateStatusText() override;
    bool IsFilePaneActive() override { return m_bFilePaneActive != 0; }
    bool IsFileDatabase() override { return HasFileDatabase(); }
    void RefreshDatabaseTree(bool left) override;

    bool HasFileDatabase() const { return m_bHasFileDatabase != 0; }
    bool GetActualJob(std::string& job);

    // --- frame ---------------------------------------------------------------------------------
    void UpdateButtons();
    void DisableActionButtons();
    void RememberExpandedGroup(std::string text);
    void OpenTreeSearch();
    std::string BuildDependenciesText(const std::string& category, const std::string& name);
    void OnDragMouseMove(const QPoint& position);
    // The tooltip of a control: the selected database file for 11109.
    std::string GetToolTipText(int id) const;




    void ReloadPane(bool left, bool exportCopy);
    void LoadPaneCopy(bool left);
    // The file pane holds no database file any more: its connection is closed and its copy
    // dropped, so that nothing written later reaches the file that was open.
    void CloseFileDatabase();
    // The client's variable list of the side goes when it reads this panel's copy of the side.
    void ReleaseClientVarList(int side);

    // The main window's controller connection fired Connected or Disconnected. The events
    // come queued: a Disconnected of a link that was replaced meanwhile is no loss.
    void OnLaserConnected() override;
    void OnLaserDisconnected() override;

    int GetEntryNames(const std::string& side, const std::string& category, std::string& names) override;


    // --- context menu of the trees ---------------------------------------------------------------
    enum : int {
        kCmdOpen = 50500,
        kCmdRename = 50501,
        kCmdTransfer = 50502,
        kCmdDelete = 50503,
        kCmdDependencies = 50504,
        kCmdImport = 50505,
        kCmdImportTrueType = 50506,
        kCmdImportFile = 50507,
        kCmdExport = 50508,
        kCmdSearch = 50518,
        kCmdDuplicate = 50519,
        kCmdMakeDefault = 50521,
        kCmdLogoToGlyph = 50522,
    };


    // --- remote database commands (results for the executor) ---------------------------------
    static constexpr unsigned WM_CONNECT_ONLINE_DB = 1281;
    static constexpr unsigned WM_REFRESH_FILE_LISTS = 1284;
    static constexpr unsigned WM_CREATE_DATABASE = 1318;
    static constexpr unsigned WM_IMPORT_DB_OBJECT = 1326;
    static constexpr unsigned WM_EXPORT_DB_OBJECT = 1327;
    static constexpr unsigned WM_IMPORT_TEMPLATE = 1337;
    static constexpr unsigned WM_RENAME_OBJECT = 1348;
    static constexpr unsigned WM_COPY_OBJECT = 1349;
    static constexpr unsigned WM_GET_OBJECT_DEPENDENCY = 1350;

    // --- active pane and tree events --------------------------------------------------------------
    void SetActivePane(bool left);
    void EnsureDefaultHead();
    // A double-click: a template opens in the layout editor, a font or a logo in its viewer,
    // a parameter set in its editor, a product on the configuration panel's product page.
    void OpenSelectedEntry(bool leftTree);
    void OnTreeEvent(bool leftTree, qx::DispId id);

    // --- state (tests and the panels that build on it) ----------------------------------------------
    void SetConnected(bool connected) { m_bConnected = connected ? 1 : 0; }
    bool IsConnected() const { return m_bConnected != 0; }
    void SetFilePath(std::string path) { m_strFilePath = std::move(path); }
    const std::string& GetFilePath() const { return m_strFilePath; }
    void SetMarkingSystem(std::string name) { m_strMarkingSystem = std::move(name); }
    bool IsSaveNeeded() const { return m_bSaveNeeded != 0; }
    const std::string& GetTempFile() const { return m_strTempFile; }
    const std::string& GetTempGzFile() const { return m_strTempGzFile; }
    // The pane's controls: 11110/11113, 11111/11115, 11122/11123.
    qx::shell::CActiveDatabaseControl& GetDatabaseControl(bool left) { return left ? m_LeftDatabase : m_RightDatabase; }
    qx::shell::CActiveList& GetListControl(bool left) { return left ? m_LeftList : m_RightList; }
    qx::shell::CArbolix& GetTree(bool left) { return left ? m_LeftTree : m_RightTree; }
    qx::shell::CActiveLaserControl& GetLaserControl() { return m_LaserControl; }
    qx::shell::CActiveDbObject& GetDbObjectControl() { return m_DbObject; }
    CPerDatabase* GetLocalDatabase(bool left) const { return left ? m_pFileDatabase : m_pLaserDatabase; }
    void SetLocalDatabase(bool left, CPerDatabase* database);
    qx::shell::IFileManagerHost& GetHost() { return *m_pHost; }
    // The database file list above the left pane, or the marking systems above the right one.
    CUnicodeComboboxEx* List(bool left) const;
    CBmpButton* Button(int id) const;
    CBanner* Header(bool left) const;
    // Copying between the panes and dragging entries out.
    CEntryTransfer& Transfer() { return *m_pTransfer; }
    // The remote executor's database requests.
    CRemoteDbRequests& Remote() { return *m_pRemote; }
    // The commands on the active tree's entries (menu, delete, rename, duplicate).
    CTreeCommands& TreeCommands() { return *m_pTreeCommands; }
    // Entries written out as files of the PC.
    CEntryExport& Export() { return *m_pExport; }
    // The database files and marking systems the panes offer.
    CPaneSources& Sources() { return *m_pSources; }
    // The panes' trees: their build and their selection.
    CPaneTrees& Trees() { return *m_pTrees; }
    // The controller pane's connection and the component version check.
    CControllerPane& Controller() { return *m_pController; }
    // Saving, reloading and opening the panes' databases.
    CPaneSaving& Saving() { return *m_pSaving; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override {}
    void OnCancel() override {}
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool OnControlNotify(int id, int code) override;
    qx::ui::Brush OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const qx::shell::AppServices m_Services;
    const OtherPanels m_Others;
    void MakeHostedControls();
    void SetUpButtons();
    void BindPanes();
    void SetUpTrees();
    void ApplyTemplateVisibility();
    void SetHeaderLook(CBanner* header, bool active);
    qx::shell::CActiveConnectionControl* Connection(bool left) const { return left ? m_pConnection1 : m_pConnection2; }
    void OnDatabaseEvent(bool left, qx::DispId id);

public:
    // Fields named as the panel's own (tests read some of them).
    std::uint8_t m_bFilePaneActive = 1;
    std::uint8_t m_bConnected = 0;
    std::uint8_t m_bHasFileDatabase = 0;
    std::uint8_t m_bSaveNeeded = 0;
    std::uint8_t m_bListHandlingEnabled = 1;
    int m_bDragging = 0;
    std::string m_strFilePath;
    std::string m_strMarkingSystem;
    std::string m_strFileTemplate;
    std::string m_strLaserTemplate;
    std::string m_strTempFile;
    std::string m_strTempGzFile;
    std::string m_strToolTip;
    std::array<std::u16string, 7> m_astrFilter;
    int m_bToolTipActive = 0;

    // The panes' state: the main window's two connections, the active pane, the local copies
    // and the hosted controls. The panel's collaborators (the transfer, the importer, the
    // remote requests) work on it.
    qx::shell::CActiveConnectionControl* m_pConnection1 = nullptr;
    qx::shell::CActiveConnectionControl* m_pConnection2 = nullptr;
    qx::DispatchPtr m_pDispatch1, m_pDispatch2, m_pDispatch3;
    qx::shell::CActiveConnectionControl* m_pActiveConnection = nullptr;
    qx::shell::CActiveDatabaseControl* m_pActiveDatabaseControl = nullptr;
    qx::shell::CActiveList* m_pActiveList = nullptr;
    qx::shell::CArbolix* m_pActiveTree = nullptr;
    CPerDatabase* m_pFileDatabase = nullptr;
    CPerDatabase* m_pLaserDatabase = nullptr;
    CPerDatabase* m_pActiveDatabase = nullptr;

    // Hosted controls: databases 11110, 11113, 11116; lists 11111, 11115, 11114; the
    // database object 11112; the panel's connection 11117; the laser control 11118; trees.
    qx::shell::CActiveDatabaseControl m_LeftDatabase, m_RightDatabase, m_ThirdDatabase;
    qx::shell::CActiveList m_LeftList, m_RightList, m_SystemsList;
    qx::shell::CActiveDbObject m_DbObject;
    qx::shell::CActiveConnectionControl m_OwnConnection;
    qx::shell::CActiveLaserControl m_LaserControl;
    qx::shell::CArbolix m_LeftTree, m_RightTree;

private:
    int m_nTemplateId;
    std::unique_ptr<qx::shell::IFileManagerHost> m_pHost;
    bool m_bInitDone = false;

    qx::shell::ControlSink m_LeftTreeSink, m_RightTreeSink;
    // The tree controls whose events the sinks take, held while they are advised.
    qx::DispatchPtr m_pLeftTreeEvents, m_pRightTreeEvents;
    qx::ui::ScaleLayout* m_pLayout = nullptr;
    qx::shell::ControlSink m_LeftDatabaseSink, m_RightDatabaseSink;
    // The local copies LoadPaneCopy made (left, right).
    std::unique_ptr<CPerDatabase> m_ownCopy[2];
    std::unique_ptr<CEntryTransfer> m_pTransfer;
    std::unique_ptr<CRemoteDbRequests> m_pRemote;
    std::unique_ptr<CTreeCommands> m_pTreeCommands;
    std::unique_ptr<CEntryExport> m_pExport;
    std::unique_ptr<CPaneSources> m_pSources;
    std::unique_ptr<CPaneTrees> m_pTrees;
    std::unique_ptr<CControllerPane> m_pController;
    std::unique_ptr<CPaneSaving> m_pSaving;
};

// The panel as the main window makes it: over the main window's host and its other panels,
// its maintenance import filling the main window's correction files.
std::unique_ptr<qx::shell::IFilePanel> MakeFileManagerPanel(const qx::shell::AppServices& services, QWidget* parent,
                                                           int templateId,
                                                           std::unique_ptr<qx::shell::IFileManagerHost> host,
                                                           CCorrectionMatrixSet& correctionMatrices,
                                                           CQuorvantixFileDialog::OtherPanels others);
