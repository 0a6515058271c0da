#pragma once
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/AppServices.h"
#include "app/shell/CDirtyFlags.h"
#include "app/editorpanel/StoreCheck.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "platform/diagram/Region.h"

class CBanner;
class CCorrectionMatrixSet;
class CEditorRequests;
class CEditorToolWindows;
class CGraphComponentParser;
class CGraphController;
class CGraphModel;
class CGraphEditorCommandFactory;
class CGraphViewport;
class CGraphWnd;
class CHead;
class CLayerList;
class COrder;
class CUnitSettings;
namespace qx::diagram {
class Command;
class History;
class Node;
}  // namespace qx::diagram
namespace qx::ui {
class ScaleLayout;
}
namespace qx::editcmds {
class ILayoutEditor;
}

// The layout editor panel: the editor window over the model, viewport and controller of
// the actual job's template, the banner below it, and the tool windows beside it. It loads
// the template when it is shown, asks whether to store changes when it is left, keeps
// where the tool windows were, and answers the remote executor's requests (1285-1339).
// The panel frame is this class's .cpp, the template text and its storing
// CLayoutEditGraphDialogText.cpp; the floating tool windows (CEditorToolWindows) and the
// remote requests (CEditorRequests) are collaborators it owns.
class CLayoutEditGraphDialog : public CUnicodeDialog, public qx::shell::IEditorPanel {
public:
    using Node = qx::diagram::Node;
    using NodeList = std::vector<Node*>;

    static constexpr int kTemplateId = 17103;
    static constexpr int IDC_BANNER = 14620;
    static constexpr int IDC_GRAPHWND = 14619;
    static constexpr std::uint32_t kBannerColour = 14725207;  // RGB(87, 176, 224)

    // Change-flag bits the panel acts on.
    static constexpr std::int32_t kFlagDatabase = 1;
    static constexpr std::int32_t kFlagContent = 2;
    static constexpr std::int32_t kFlagTemplateCreated = 4;
    static constexpr std::int32_t kFlagActualJob = 8;
    static constexpr std::int32_t kFlagHeads = 16;
    static constexpr std::int32_t kFlagRenamed = 128;

    // Results of the template writes and the remote requests.
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;
    static constexpr int kNoParameterSet = 5;
    static constexpr int kBadText = 22;
    static constexpr int kBadSelection = 35;
    // The text would be longer than the readers take: nothing could open it again.
    static constexpr int kTooLong = 36;
    static constexpr int kNoLayer = 54;

    // Where the tool windows' places are kept.
    static constexpr const char* kPropertyPageSection = "Layout\\PropertyPage";
    static constexpr const char* kToolbarSection = "Layout\\Toolbar";
    static constexpr const char* kToolboxSection = "Layout\\Toolbox";

    // The panel and its editor work on the services the main window hands it; the check
    // keys of maintenance mode load the matrices of the given correction files (the main
    // window's; without them the keys name what is missing).
    explicit CLayoutEditGraphDialog(const qx::shell::AppServices& services, QWidget* parent = nullptr,
                                    CCorrectionMatrixSet* correctionMatrices = nullptr);
    ~CLayoutEditGraphDialog() override;

    const qx::shell::AppServices& GetServices() const { return m_Services; }

    // --- the editor and its windows ---------------------------------------------------------
    CGraphViewport* GetViewport() const { return m_pViewport.get(); }
    CGraphWnd* GetGraphWnd() const { return m_pGraphWnd; }
    CGraphModel& GetModel() const { return *m_pModel; }
    CGraphController* GetController() const { return m_pController.get(); }
    // The floating tool windows (made at the first initialisation) and what the controller
    // drives of them.
    CEditorToolWindows& GetToolWindows() const { return *m_pToolWindows; }
    QWidget* GetToolbarDialog() const;
    // The panel as the commands layer's dialogs, palette and second toolbar reach it.
    qx::editcmds::ILayoutEditor& GetLayoutEditor() const;
    CBanner* GetBanner() const { return m_pBanner; }
    void ShowToolbar(bool show);
    // Refreshes the second toolbar once the present change is done.
    void ScheduleToolbarRefresh();
    void SetToolbarShown() override { m_bToolbarShown = true; }
    bool IsToolbarShown() const { return m_bToolbarShown; }
    void ClearReloadPending() { m_bReloadPending = false; }
    bool IsReloadPending() const { return m_bReloadPending; }
    bool IsLaserConnected();
    void HideToolWindows();
    void EnableTools(bool enable);
    void ClearClipboardIfOwn() override;
    CHead* GetDefaultHead() const;
    bool ShowEditor(bool show);
    bool IsEditorShown() const { return m_bEditorShown; }
    bool IsPanelVisible() const { return m_bVisible; }
    bool IsInitialised() const { return m_bInitialised; }
    CDirtyFlags& GetDirtyFlags() { return m_DirtyFlags; }
    double GetZoomFactor() const { return m_fZoomFactor; }

    // Places the tool windows (once per panel, at its first show): each window's place
    // from its profile section, a place beyond the screen (w, h) replaced by the default
    // around the layout's rectangle on the screen.
    void PlaceToolWindows(const QRect& layout, int screenWidth, int screenHeight);
    void SavePanelLayout() override;
    // A move or size of the panel's window (its flags as the window system gives them).
    void OnWindowPosChanged(unsigned flags, int width, int height);
    static constexpr unsigned kSwpNoZOrder = 0x0004;
    // The maintenance keys (Shift+F7, F8, F9); true when the key was one of them.
    bool OnMaintenanceKey(int key, Qt::KeyboardModifiers modifiers);
    // The panel was shown or hidden (the old WM_SHOWWINDOW).
    void OnShowWindow(bool show);

    // --- the template: loading, text, storing ----------------------------------------------
    void ReloadTemplate() override;
    // Appends the template text of the layers, components and unit settings (each the
    // model's when not given).
    void BuildTemplateText(std::string& text, CLayerList* layers = nullptr, const NodeList* components = nullptr,
                           const CUnitSettings* units = nullptr) const;
    static void AppendComponentText(const Node& component, std::string& text);
    // The text of what a reader read (its settings, layers and components); nothing when
    // it has no settings or no layer list.
    void BuildTextFromParse(CGraphComponentParser& parser, std::string& text) const;
    void GetSelectionText(std::string& text) const;
    // Keeps the components of the text; kBadText when it does not parse, or when what the
    // editor would write of it does not.
    // keepLayers: a whole template's text also keeps its unit settings and Layer statements
    // (without them its components' layers are lost); text appended to a template keeps
    // only its components.
    static int NormalizeTemplateText(const std::string& in, std::string& out, bool keepLayers = false);
    // Reads the text with the parser given and appends it as the editor writes it; the
    // parser keeps what it read. kBadText as NormalizeTemplateText.
    static int NormalizeRead(CGraphComponentParser& parser, std::string& out, bool keepLayers);
    // keepRead: the editor shows the text next, and takes the normalising read for that.
    // source: the text the editor made the given one of; a text normalised is made of the
    // text given. The editor's text is refused (kBadText) where the controller's reader stops
    // in it and not in its source.
    int WriteTemplateText(COrder* order, std::string text, bool normalise, bool resetVariables, bool keepRead = false,
                          const std::string* source = nullptr);
    // The longest text WriteTemplateText stores, in bytes; 0: the configuration's template text
    // limit, which every reader applies.
    void SetTextLimit(int bytes) { m_iTextLimit = bytes; }
    // A text no reader would read is refused (kBadText), the component that wrote the line
    // the reader stops in named and selected; the old text stays in both databases.
    int StoreEditorTemplate(bool resetVariables);
    // Why the last write was refused; the user's store tells it, a client's request only
    // gets the result.
    const qx::editorpanel::StoreRefusal& GetStoreRefusal() const { return m_StoreRefusal; }
    bool StoreTemplate(bool& stored, bool noQuestions);
    // Without questions; true when the database was saved with it.
    bool StoreTemplate() override;
    void DiscardNewTemplate();
    // The number of components removed (or the undoable delete's result).
    int RemoveComponents(bool undoable);
    void SnapshotHistory(const qx::diagram::History* history);
    void SnapshotHistory() override;
    bool IsHistoryChanged(const qx::diagram::History* history) const;
    // The template differs from its stored state: a step in its undo history since, or its
    // properties (unit, centring point, grid, sorting) applied in the property sheet.
    bool IsTemplateChanged() const;
    bool HasTextCommandsSinceSnapshot(const qx::diagram::History* history) const;
    bool AskSaveBeforeLeave() override;
    void ClearHistory() override;
    // The leave step when the panel is hidden.
    void LeaveEditor();
    void SetNewTemplate(bool on) { m_bNewTemplate = on; }
    bool IsNewTemplate() const { return m_bNewTemplate; }
    const std::string& GetPreviousTemplateName() const { return m_strPreviousTemplate; }

    // --- remote requests (CEditorRequests) ------------------------------------------------
    std::intptr_t OnShellMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    CEditorRequests& GetRequests() const { return *m_pRequests; }

    // --- shell panel ------------------------------------------------------------------------
    QWidget* GetWindow() override { return this; }
    void EnsureInitialised() override;
    void SendToController(int id, bool saveProperties) override;
    void SendToToolbox(int id) override;
    void RemoveAllComponents(bool undoable) override { RemoveComponents(undoable); }
    qx::IGraphModel* GetGraphModel() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class EditorSide;

    void PlaceWindow(QWidget* window, const char* section, int defaultX, int defaultY, int screenWidth,
                     int screenHeight);
    void SaveWindowPlace(QWidget* window, const char* section, bool shown);
    void ShowToolWindow(QWidget* window, bool show);
    // The marking field's outline anew, the view zoomed to it.
    void RebuildMarkingField();
    bool ReloadFailed();
    void FinishReload(bool show, bool reloaded);
    const std::vector<const qx::diagram::Command*> HistoryCommands(const qx::diagram::History* history) const;
    qx::diagram::History* ActiveHistory() const;
    bool IsChangedForLeave();
    // The component whose statement holds that line of the text the editor writes.
    const Node* ComponentWritingLine(int line) const;
    void TellStoreRefusal() const;
    int CheckReaderTakes(const std::string& text, const std::string& source);
    // The template shown when its database is replaced under it (the controller connected
    // again, another file opened): its job, and its text while it holds what was not stored.
    struct KeptTemplate {
        std::string job;
        std::string text;
        bool changed = false;
    };
    KeptTemplate KeepShownTemplate();
    // Before the new database's template loads: the editor's job stays the kept one where
    // the new database holds that job and names none of its own.
    void KeepJob(const KeptTemplate& kept);
    // After it loaded: what was not stored comes back (and counts as not stored).
    void RestoreUnsaved(const KeptTemplate& kept);
    // The message that the job shown is gone (and its changes with it), once, while the
    // editor is shown.
    void ShowJobGoneNotice();

    std::unique_ptr<qx::ui::ScaleLayout> m_pLayoutOwner;
    qx::ui::ScaleLayout* m_pLayout = nullptr;
    CBanner* m_pBanner = nullptr;
    qx::shell::AppServices m_Services;
    CCorrectionMatrixSet* m_pCorrectionMatrices = nullptr;
    std::unique_ptr<CGraphModel> m_pModel;
    // The commands layer's commands for the controller (scale, ungroup, text, matrix, ...).
    std::unique_ptr<CGraphEditorCommandFactory> m_pCommandFactory;
    std::unique_ptr<CGraphViewport> m_pViewport;
    std::unique_ptr<CGraphController> m_pController;
    CGraphWnd* m_pGraphWnd = nullptr;
    std::unique_ptr<EditorSide> m_pEditorSide;
    std::unique_ptr<CEditorToolWindows> m_pToolWindows;
    std::unique_ptr<CEditorRequests> m_pRequests;
    std::string m_strPreviousTemplate;
    bool m_bToolbarShown = true;
    bool m_bToolbarRefreshPending = false;
    bool m_bFirstShow = false;  // shown once
    bool m_bWindowsPlaced = false;  // the tool windows at their first places
    CDirtyFlags m_DirtyFlags;
    bool m_bEditorShown = false;
    bool m_bNewTemplate = false;
    int m_iTextLimit = 0;
    qx::editorpanel::StoreRefusal m_StoreRefusal;
    double m_fZoomFactor = 1.0;
    bool m_bOnlineAtShow = false;
    bool m_bVisible = false;
    bool m_bInitialised = false;
    bool m_bOnlineAtReload = false;
    // The undo stack at the last load or store: each command with its serial number, so
    // that a new command made where a freed one lay does not pass for it.
    std::vector<std::pair<const qx::diagram::Command*, std::uint64_t>> m_HistorySnapshot;
    bool m_bReloadPending = false;
    // AskSaveBeforeLeave asked and was answered; the leave step asks no more.
    bool m_bLeaveAnswered = false;
    // Changes brought back over a database replaced under the editor: not stored yet, though
    // the undo stack starts afresh.
    bool m_bRestoredUnsaved = false;
    // The job gone with a replaced database, told at the editor's next showing.
    std::string m_strJobGoneNotice;
};
