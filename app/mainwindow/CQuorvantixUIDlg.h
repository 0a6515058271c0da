#pragma once
#include <QIcon>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/configbase/correction/CCorrectionMatrixSet.h"
#include "app/shell/AppServices.h"
#include "app/shell/ControlHost.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "platform/sys/SyncEvent.h"

class CStockButton;
class CQuorvantixConnectionControl;
namespace qx::platform {
class ProfileStore;
}
namespace qx::ui {
class ScaleLayout;
}

// The program's main window: four tab buttons over one panel area, the four panels as
// child windows made on first activation (one shown at a time), the two hosted
// connection controls 7150 and 7152, a status text in the caption, its size and position
// in the profile, and a close procedure that lets every panel refuse. Other parts reach
// it by messages sent to its target id (GetTargetId()), from any thread.
class CQuorvantixUIDlg : public CUnicodeDialog, public qx::shell::IMainWindow {
public:
    enum class Panel { None, File, Operator, Layout, Config };

    // Tab background colours (0x00BBGGRR).
    static constexpr qx::ui::COLORREF kTabGrey = 0xE3E3E3;
    static constexpr qx::ui::COLORREF kTabFile = 0x60B4F2;
    static constexpr qx::ui::COLORREF kTabOperator = 0x6464FF;
    static constexpr qx::ui::COLORREF kTabLayout = 0xDCBE96;
    static constexpr qx::ui::COLORREF kTabConfig = 0xA0D2A0;
    // The window's size when the profile holds none.
    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 600;

    // What makes each panel, given the main window (and, for the file manager, the template
    // of the operating mode, 11600, 11613 or 11614). The main window makes the program's own
    // panels (ProgramPanels(), app/mainwindow/MainWindowPanels.cpp), handing each the
    // window's services (GetServices()); a test hands in recording ones, and what it leaves
    // empty is the program's.
    struct PanelMakers {
        std::function<std::unique_ptr<qx::shell::IFilePanel>(CQuorvantixUIDlg&, int templateId)> file;
        std::function<std::unique_ptr<qx::shell::IOperatorPanel>(CQuorvantixUIDlg&)> operatorPanel;
        std::function<std::unique_ptr<qx::shell::IEditorPanel>(CQuorvantixUIDlg&)> editor;
        std::function<std::unique_ptr<qx::shell::IConfigPanel>(CQuorvantixUIDlg&)> config;
        std::function<std::unique_ptr<qx::shell::ILaserPreview>(CQuorvantixUIDlg&)> laserPreview;
    };
    static PanelMakers ProgramPanels();

    // The services are the program's (a test's own set); they outlive the window.
    explicit CQuorvantixUIDlg(const qx::shell::AppServices& services, PanelMakers panels = {}, QWidget* parent = nullptr);
    CQuorvantixUIDlg(qx::shell::AppServices&&, PanelMakers = {}, QWidget* = nullptr) = delete;
    ~CQuorvantixUIDlg() override;

    // The main window of this thread (the one made last and still alive); null if none.
    static CQuorvantixUIDlg* GetMainWindow();
    QWidget* GetWindow() override { return this; }
    // What the window hands to each panel it makes.
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    qx::ui::TargetId GetTargetId() const override { return CUnicodeDialog::GetTargetId(); }

    // --- panels and tabs -------------------------------------------------------------
    Panel GetCurrentPanel() const { return m_pCurrentPanel; }
    bool IsPanelCreated(Panel panel) const;
    qx::shell::IFilePanel* GetFilePanel() const override { return m_FilePanel.get(); }
    // The panels but the file manager are made when they are first shown or asked for: the
    // start-up builds only the file manager and the panel in front. One asked for while
    // another is in front is made as at start-up and kept hidden; its tab shows it. Made
    // this way, the layout editor (its tab, a remote command, an import or the job panel),
    // the operator panel (remote job commands, direct marking, the job list's refresh) and
    // the configuration (the remote commands, a product opened in the file manager) are
    // what they were when every panel was built at start-up. Null before the window's
    // initialisation and while it closes.
    qx::shell::IOperatorPanel* GetOperatorPanel() override;
    qx::shell::IEditorPanel* GetLayoutPanel() override;
    qx::shell::IConfigPanel* GetConfigPanel() override;
    qx::ui::COLORREF GetTabColour(int tabId) const;
    QWidget* GetPanelArea() const { return m_PanelArea; }

    void OnFileTab() override;
    void OnOperatorTab();
    void OnLayoutTab() override;
    void OnConfigTab() override;
    bool IsFileTabEnabled() const override;
    // Locks (false) or unlocks the tabs and the panel-switch messages.
    void EnablePanelSwitching(bool enable) override { m_bSwitchingLocked = !enable; }
    bool IsPanelSwitchingLocked() const { return m_bSwitchingLocked; }

    // --- database, access ----------------------------------------------------------------
    int GetMode() const override { return m_nMode; }
    bool HasDatabase() const;
    void SetNoDatabase(bool noDatabase) override;
    void EnableDatabasePanels(bool enable) { SetNoDatabase(!enable); }
    void ApplyAccessRights() override;
    // A rights file that could not be read, shown once the window stands.
    void ReportRightsFileProblem();
    void ClearEditorClipboard();
    void ResetEditorState() override;
    void ResetEditorForDatabase();
    qx::IGraphModel* GetGraphModel() const override;

    // --- controls ----------------------------------------------------------------------
    qx::shell::CActiveConnectionControl* GetConnectionControl1() override { return &m_ConnectionControl1; }
    qx::shell::CActiveConnectionControl* GetConnectionControl2() override { return &m_ConnectionControl2; }
    CQuorvantixConnectionControl* GetConnection() const { return m_pConnection; }
    // The start directory given to control 7150 as "WorkingDirectory".
    static void SetStartDirectory(std::string directory);
    static const std::string& GetStartDirectory();
    // The command line given to both connection controls as "CommandLine".
    static void SetCommandLine(std::string commandLine);

    // --- caption status --------------------------------------------------------------------
    void SetStatusText(std::u16string text) override;
    void SetStatusJob(std::u16string job) override;
    void SetStatusLaser(std::u16string laser) override;
    void SetStatusOnline(bool online) override;
    void ShowStatusTemplate(bool show) override;
    // The status text, built anew when something changed.
    std::u16string BuildCaptionStatus();
    std::u16string GetStatusCaption() { return BuildCaptionStatus(); }

    // --- messages, routing ----------------------------------------------------------------
    void SetActiveParameterDialog(qx::shell::IParameterDialog* dialog) override { m_pActiveParameterDialog = dialog; }
    qx::shell::IParameterDialog* GetActiveParameterDialog() const override { return m_pActiveParameterDialog; }
    qx::shell::ILaserPreview* GetLaserPreview() override;
    bool HasLaserPreview() const override { return m_pLaserPreview != nullptr; }
    void EnableCommandForwarding(bool enable) { m_bForwardCommands = enable; }
    void EnableEditorCommands(bool enable) override { EnableCommandForwarding(enable); }
    // Routes an edit or editor command to the panel in front.
    void RouteCommand(int id);
    // The gate a remote direct-marking request passes (auto-reset, one waiter per signal).
    qx::platform::SyncEvent& GetDirectMarkingGate() override { return m_DirectMarkingGate; }

    // --- closing ---------------------------------------------------------------------------------
    // The close box: every panel agrees, the rectangle is stored, then the close steps.
    // False when a panel refused.
    bool RequestClose();
    // Asks the configuration, the layout editor and the file manager, stopping at the first
    // refusal.
    bool CanClose();
    // The close steps (the old WM_CLOSE) and the end of the dialog; no questions.
    void CloseWithoutQuestions();
    // Stores "Resolution"/"DefaultResolution" and "Position" unless the window is minimised.
    void StoreWindowRect();
    // The stored place and size: "%i,%i" and "%ix%i"; 800 × 600 and 0,0 for what is
    // missing or malformed.
    static QRect ReadStoredGeometry(const qx::platform::ProfileStore& profile);
    // The stored rectangle, moved to the top left of the first screen when no screen shows
    // enough of it to take hold of (a monitor removed, a smaller desktop since).
    static QRect KeepOnScreen(QRect stored, const std::vector<QRect>& screens);
    // Places the window there.
    void ApplyStoredGeometry();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(int id) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MakeControls();
    void ActivatePanel(Panel panel);
    QWidget* PanelWindow(Panel panel) const;
    qx::shell::IShellPanel* PanelOf(Panel panel) const;
    // front: the panel is made to be shown (its tab), else it is made hidden.
    void CreatePanel(Panel panel, bool front);
    // The panel, made when it is not yet (see GetOperatorPanel).
    qx::shell::IShellPanel* PanelWhenAsked(Panel panel);
    void SetTabColours(int activeTab);
    void OnConnectionEvent(int controlId, qx::DispId id);
    void StoreTemplate(bool saveAll);
    void UpdateCaption();
    std::intptr_t OnStopLaser();
    void SetGate() { m_DirectMarkingGate.Set(); }

    const qx::shell::AppServices m_Services;
    // The correction files of the maintenance import, which the file panel picks and the
    // layout editor's check keys load: one set shared by the two panels, over the table
    // the devices draw with.
    CCorrectionMatrixSet m_CorrectionMatrices;
    PanelMakers m_Makers;
    QIcon m_hIconMain;
    QWidget* m_PanelArea = nullptr;
    QRect m_PanelDesign;
    CStockButton* m_FileTab = nullptr;
    CStockButton* m_OperatorTab = nullptr;
    CStockButton* m_LayoutTab = nullptr;
    CStockButton* m_ConfigTab = nullptr;
    std::array<qx::ui::COLORREF, 4> m_TabColours{kTabFile, kTabOperator, kTabLayout, kTabConfig};
    Panel m_pCurrentPanel = Panel::None;
    std::unique_ptr<qx::shell::IFilePanel> m_FilePanel;
    std::unique_ptr<qx::shell::IEditorPanel> m_LayoutPanel;
    std::unique_ptr<qx::shell::IConfigPanel> m_ConfigPanel;
    std::unique_ptr<qx::shell::IOperatorPanel> m_OperatorPanel;
    qx::ui::ScaleLayout* m_pScaleNode = nullptr;
    qx::shell::CActiveConnectionControl m_ConnectionControl1;
    qx::shell::CActiveConnectionControl m_ConnectionControl2;
    bool m_bSwitchingLocked = false;
    bool m_bFirstOperatorShow = true;
    bool m_bForwardCommands = true;
    qx::shell::IParameterDialog* m_pActiveParameterDialog = nullptr;
    std::unique_ptr<qx::shell::ILaserPreview> m_pLaserPreview;
    bool m_bLaserPreviewShown = false;
    bool m_bPanelsCreated = false;
    // Remote clients are served: the file manager's start-up may run (it may ask for a file).
    bool m_bRemoteServed = false;
    // The last SetNoDatabase, handed to a configuration panel made after it.
    std::optional<bool> m_NoDatabase;
    qx::platform::SyncEvent m_DirectMarkingGate{qx::platform::SyncEvent::Mode::AutoReset, false};
    std::u16string m_strCaptionCache, m_strCaptionJob, m_strCaptionLaser, m_strCaptionTemplate;
    bool m_bCaptionOnline = false;
    bool m_bCaptionShowTemplate = false;
    bool m_bCaptionDirty = false;
    bool m_bCloseClicked = false;
    bool m_bClosing = false;
    bool m_bFirstShown = false;
    int m_nMode = 0;
    CQuorvantixConnectionControl* m_pConnection = nullptr;
};
