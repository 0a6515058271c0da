#pragma once
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editor/IEditorPanel.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "platform/diagram/Region.h"

class CBanner;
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

// The floating windows of the layout editor (property pages, toolbox, second toolbar,
// matrix dialog) as the panel drives them. Each window is made by its own layer and
// handed to the panel through the factory (SetToolWindowsFactory); without one the panel
// runs with no tool windows and every member does nothing.
class IEditorToolWindows {
public:
    virtual ~IEditorToolWindows() = default;
    virtual QWidget* GetPropertyContainer() { return nullptr; }
    virtual QWidget* GetToolbox() { return nullptr; }
    virtual QWidget* GetSecondToolbar() { return nullptr; }
    virtual QWidget* GetMatrixDialog() { return nullptr; }
    // The toolbox goes back to the selection tool.
    virtual void ResetToolbox() {}
    // The second toolbar's controls into its data.
    virtual void ReadSecondToolbar() {}
    // The property container's pages show their data again; the active one only.
    virtual void RefreshPages() {}
    virtual void RefreshActivePage() {}
    virtual bool IsZoomPageActive() { return false; }
    virtual void ShowPage(int page) { (void)page; }
    virtual void EnablePages(bool on) { (void)on; }
    // The template property sheet's changed flag.
    virtual bool IsTemplateSheetChanged() { return false; }
    virtual void SetTemplateSheetChanged(bool changed) { (void)changed; }
    // The property container as the editor drives it through the panel: the edited
    // component, the model and viewport its pages work on, the active page's number
    // (-1 none), its resize answers, its control texts and the refresh after a layer
    // change (message 1334).
    virtual void SetPageComponent(qx::diagram::Node* component) { (void)component; }
    virtual qx::diagram::Node* GetPageComponent() const { return nullptr; }
    virtual void SetPageModel(CGraphModel* model) { (void)model; }
    virtual void SetPageViewport(CGraphViewport* viewport) { (void)viewport; }
    virtual int GetActivePageIndex() const { return -1; }
    virtual bool IsFreeResize() const { return true; }
    virtual bool IsKeepRatio() const { return false; }
    virtual void SetPageText(int controlId, const std::u16string& text) { (void)controlId, (void)text; }
    virtual void UpdateSelection() {}
    // The active page opens its text for editing in place (the text page), with the whole
    // text selected or the caret behind it.
    virtual void EditText(bool selectAll) { (void)selectAll; }
    // An edit in place ends (the panel goes away): its text taken as when it loses the focus.
    virtual void EndTextEdit() {}
    // A double-click on a code: its page opens the content in the text-edit window.
    virtual void EditContent(bool idMatrix) { (void)idMatrix; }
    // The selection page (slot 2): a command to it (its measuring switch, 48516); false
    // when there is no such page. Its grid switch set from outside.
    virtual bool SendToSelectionPage(int command) { (void)command; return false; }
    virtual void SetGridCheck(bool on) { (void)on; }
    // The matrix dialog as the editor drives it: shown or hidden, the matrix it edits
    // (null: none) with its mode (1 the matrix, 0 an open cell of it or none: the pages
    // are disabled), its pages shown again, the editor's unit taken again.
    virtual bool IsMatrixDialogVisible()
    {
        QWidget* dialog = GetMatrixDialog();
        return dialog != nullptr && dialog->isVisible();
    }
    virtual void ShowMatrixDialog(bool show)
    {
        if (QWidget* dialog = GetMatrixDialog())
            dialog->setVisible(show);
    }
    virtual void SetMatrixDialogComponent(qx::diagram::Node* matrix, int mode) { (void)matrix, (void)mode; }
    virtual void RefreshMatrixDialog() {}
    virtual void UpdateMatrixDialogUnits() {}
    // The zoom page as the controller drives it while it is the active page (device points
    // of the view), and its history, emptied when the template is loaded again.
    virtual void ZoomInAt(QPoint point) { (void)point; }
    virtual void ZoomOutAt(QPoint point) { (void)point; }
    virtual void NoteMouseZoom() {}
    virtual void EnableSelectionZoom(bool on) { (void)on; }
    virtual void ClearZoomHistory() {}
    // The template property sheet, run modally: true when it ended with OK and changed the
    // sort values.
    virtual bool RunTemplateProperties() { return false; }
};

// The layout editor panel: the editor window over the model, viewport and controller of
// the actual job's template, the banner below it, and the tool windows beside it. It loads
// the template when it is shown, asks whether to store changes when it is left, keeps
// where the tool windows were, and answers the remote executor's requests (1285-1339).
// The operations are spread over three files: the panel frame (this class's .cpp), the
// template text and its storing (CLayoutEditGraphDialogText.cpp) and the requests
// (CLayoutEditGraphDialogRequests.cpp).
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

    using ToolWindowsFactory = std::function<std::unique_ptr<IEditorToolWindows>(CLayoutEditGraphDialog&)>;
    // Who makes the tool windows (the program at start-up); none: no tool windows.
    static void SetToolWindowsFactory(ToolWindowsFactory factory);
    // Whether a command of the undo history edited a text (the text command of the
    // commands layer); none: no command counts as one.
    static void SetTextCommandTest(std::function<bool(const qx::diagram::Command&)> test);

    explicit CLayoutEditGraphDialog(QWidget* parent = nullptr);
    ~CLayoutEditGraphDialog() override;

    // --- the editor and its windows ---------------------------------------------------------
    CGraphViewport* GetViewport() const { return m_pViewport.get(); }
    CGraphWnd* GetGraphWnd() const { return m_pGraphWnd; }
    CGraphModel& GetModel() const { return *m_pModel; }
    CGraphController* GetController() const { return m_pController.get(); }
    IEditorToolWindows& GetToolWindows() const { return *m_pToolWindows; }
    QWidget* GetToolbarDialog() const { return m_pToolWindows->GetToolbox(); }
    CBanner* GetBanner() const { return m_pBanner; }
    void ShowToolbar(bool show);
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
    // The unit settings' line and the Layer statements in marking order.
    static void AppendUnitsAndLayers(const CUnitSettings& units, CLayerList* layers, std::string& text);
    // The text of what a reader read (its settings, layers and components); nothing when
    // it has no settings or no layer list.
    void BuildTextFromParse(CGraphComponentParser& parser, std::string& text) const;
    void GetSelectionText(std::string& text) const;
    // Keeps the components of the text; kBadText when it does not parse.
    // keepLayers: a whole template's text also keeps its unit settings and Layer statements
    // (without them its components' layers are lost); text appended to a template keeps
    // only its components.
    static int NormalizeTemplateText(const std::string& in, std::string& out, bool keepLayers = false);
    // Reads the text with the parser given and appends it as the editor writes it; the
    // parser keeps what it read.
    static int NormalizeRead(CGraphComponentParser& parser, std::string& out, bool keepLayers);
    // keepRead: the editor shows the text next, and takes the normalising read for that.
    int WriteTemplateText(COrder* order, std::string text, bool normalise, bool resetVariables, bool keepRead = false);
    // The longest text WriteTemplateText stores, in bytes; 0: the configuration's template text
    // limit, which every reader applies.
    void SetTextLimit(int bytes) { m_iTextLimit = bytes; }
    int StoreEditorTemplate(bool resetVariables);
    bool StoreTemplate(bool& stored, bool noQuestions);
    // Without questions; true when the database was saved with it.
    bool StoreTemplate() override;
    void DiscardNewTemplate();
    // The number of components removed (or the undoable delete's result).
    int RemoveComponents(bool undoable);
    void SnapshotHistory(const qx::diagram::History* history);
    void SnapshotHistory() override;
    bool IsHistoryChanged(const qx::diagram::History* history) const;
    bool HasTextCommandsSinceSnapshot(const qx::diagram::History* history) const;
    bool AskSaveBeforeLeave() override;
    void ClearHistory() override;
    // The leave step when the panel is hidden.
    void LeaveEditor();
    void SetNewTemplate(bool on) { m_bNewTemplate = on; }
    bool IsNewTemplate() const { return m_bNewTemplate; }
    const std::string& GetPreviousTemplateName() const { return m_strPreviousTemplate; }

    // --- remote requests --------------------------------------------------------------------
    std::intptr_t OnShellMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void SetStoreAfterRemoteChange(bool on) { m_bStoreAfterRemoteChange = on; }
    bool IsStoreAfterRemoteChange() const { return m_bStoreAfterRemoteChange; }
    // The single selected component's bounds and rotation (tenths of a degree); 1 without a
    // controller, 35 unless exactly one suitable component is selected.
    int GetSelectedComponentProps(qx::diagram::IntRect& bounds, int& rotation) const;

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
    struct LayerTarget;

    // Refreshes the second toolbar once the present change is done.
    void ScheduleToolbarRefresh();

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

    // Requests (CLayoutEditGraphDialogRequests.cpp).
    std::intptr_t OnCreateTemplate();
    std::intptr_t OnReloadOrder();
    std::intptr_t OnSetActualTemplate();
    std::intptr_t OnLoadTemplateText();
    std::intptr_t OnCenterXY();
    std::intptr_t OnSingleComponent(unsigned msg, std::intptr_t lParam);
    std::intptr_t OnRefreshPropertyPage();
    std::intptr_t OnLayerQuery(unsigned msg);
    std::intptr_t OnLayerSetter(unsigned msg);
    int ReadLayerTarget(const std::string& templateName, bool setter, LayerTarget& target);
    int StoreLayerTarget(LayerTarget& target);
    int SetIndexLevel(LayerTarget& target, int layerId, int level);
    // Layers made, removed and renamed, their settings and scripts (1340-1347).
    std::intptr_t OnLayerEdit(unsigned msg);
    std::intptr_t OnLayerRead(unsigned msg);
    // The edit on the target's layers (in the editor through its undoable command), then
    // the store; the edit's code when it refuses.
    int ApplyLayerEdit(LayerTarget& target, const std::function<int(CLayerList&)>& edit);
    bool LayerHoldsComponents(LayerTarget& target, int layerId);
    // "key:value:..." pairs of the layer settings, all checked before any is set.
    int SetLayerAttributes(LayerTarget& target, int layerId, const std::string& pairs);
    Node* SingleSelected(int& result) const;

    std::unique_ptr<qx::ui::ScaleLayout> m_pLayoutOwner;
    qx::ui::ScaleLayout* m_pLayout = nullptr;
    CBanner* m_pBanner = nullptr;
    std::unique_ptr<CGraphModel> m_pModel;
    // The commands layer's commands for the controller (scale, ungroup, text, matrix, ...).
    std::unique_ptr<CGraphEditorCommandFactory> m_pCommandFactory;
    std::unique_ptr<CGraphViewport> m_pViewport;
    std::unique_ptr<CGraphController> m_pController;
    CGraphWnd* m_pGraphWnd = nullptr;
    std::unique_ptr<EditorSide> m_pEditorSide;
    std::unique_ptr<IEditorToolWindows> m_pToolWindows;
    std::string m_strPreviousTemplate;
    bool m_bToolbarShown = true;
    bool m_bToolbarRefreshPending = false;
    bool m_bFirstShow = false;  // shown once
    bool m_bWindowsPlaced = false;  // the tool windows at their first places
    CDirtyFlags m_DirtyFlags;
    bool m_bEditorShown = false;
    bool m_bNewTemplate = false;
    int m_iTextLimit = 0;
    double m_fZoomFactor = 1.0;
    bool m_bOnlineAtShow = false;
    bool m_bVisible = false;
    bool m_bInitialised = false;
    bool m_bStoreAfterRemoteChange = true;
    bool m_bOnlineAtReload = false;
    // The undo stack at the last load or store: each command with its serial number, so
    // that a new command made where a freed one lay does not pass for it.
    std::vector<std::pair<const qx::diagram::Command*, std::uint64_t>> m_HistorySnapshot;
    bool m_bReloadPending = false;
    // AskSaveBeforeLeave asked and was answered; the leave step asks no more.
    bool m_bLeaveAnswered = false;
};
