// The layout editor panel's frame: its windows, the tool windows' places, showing and
// hiding, the maintenance keys and the panel as the editor and the main window see it.
#include "app/editorpanel/CLayoutEditGraphDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/configbase/correction/CCorrectionMatrixSet.h"
#include "app/editcmds/CGraphEditorCommandFactory.h"
#include "app/editcmds/ILayoutEditor.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editcmds/layout/CGraphLayersDlg.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CGraphWnd.h"
#include "app/editor/DisplaySwitches.h"
#include "app/editor/EditCommands.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorpanel/CEditorRequests.h"
#include "app/editorpanel/CEditorToolWindows.h"
#include "app/editorpanel/CLayoutProductListDlg.h"
#include "app/editorpanel/CLayoutTestDlg.h"
#include "app/editorpanel/internal/PanelHelpers.h"
#include "app/screen/DeviceColours.h"
#include "app/screen/ScreenPreview.h"
#include "app/shell/IMainWindow.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CPerDatabase.h"
#include "platform/automation/DispatchDriver.h"
#include "diagramview/KitClipboard.h"
#include "platform/sys/Faults.h"
#include "platform/sys/Utf16.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/ScaleLayout.h"
#include "server/connection/IActiveConnectionControl.h"

using Dlg = CLayoutEditGraphDialog;

namespace {

constexpr unsigned kNoDatabaseText = 16083;
constexpr unsigned kNoHeadText = 16082;
constexpr int kShowState = 5;  // the controller's page state while the panel shows

std::u16string U16(const std::string& utf8) { return QString::fromStdString(utf8).toStdU16String(); }

}  // namespace

// The panel as the commands layer's dialogs, palette and second toolbar reach it, and the
// editor lock of the dialogs.
class CLayoutEditGraphDialog::EditorSide final : public qx::editcmds::ILayoutEditor {
public:
    // The editor lock of the dialogs: the hooks' viewport and its controller.
    class Lock final : public qx::IEditorViewport, public qx::IEditorController {
    public:
        explicit Lock(Dlg& panel) : m_panel(panel) {}
        qx::IEditorController* GetEditorController() override { return this; }
        void EnableEditing(bool enable) override
        {
            if (CGraphController* controller = m_panel.GetController())
                controller->EnableEditing(enable);
        }

    private:
        Dlg& m_panel;
    };

    explicit EditorSide(Dlg& panel) : m_panel(panel), m_lock(panel) {}
    Lock* GetLock() { return &m_lock; }

    QWidget* GetEditorWindow() override { return &m_panel; }
    void ReloadTemplate() override { m_panel.ReloadTemplate(); }
    CGraphController* GetController() override { return m_panel.GetController(); }
    void GetTemplateText(std::string& text) override { m_panel.BuildTemplateText(text); }
    void ShowEditorWindow(int showCommand) override { m_panel.ShowToolbar(showCommand != 0); }
    void RedrawEditor() override
    {
        if (QWidget* window = m_panel.GetGraphWnd())
            window->update();
    }
    void EnableSaveButton() override
    {
        if (QWidget* toolbar = m_panel.GetToolWindows().GetSecondToolbar())
            if (QWidget* save = toolbar->findChild<QWidget*>(QString::number(CGraphLayersDlg::IDC_SAVE_BUTTON)))
                save->setEnabled(true);
    }
    void RefreshActivePage() override { m_panel.GetToolWindows().RefreshActivePage(); }
    std::unique_ptr<qx::ui::IdDialog> CreateProductDialog() override
    {
        return std::make_unique<CLayoutProductListDlg>(m_panel.GetServices().database);
    }
    std::unique_ptr<qx::ui::IdDialog> CreateTestDialog() override
    {
        return std::make_unique<CLayoutTestDlg>(m_panel.GetServices());
    }
    // The test dialog stores the edited layout itself before it marks (the panel's
    // StoreTemplate), so nothing is handed over here.
    void WriteTemplateText(qx::ui::IdDialog&) override {}
    // The second toolbar's template flows.
    bool IsLaserConnected() override { return m_panel.IsLaserConnected(); }
    bool IsNewTemplate() const override { return m_panel.IsNewTemplate(); }
    void SetNewTemplate(bool on) override { m_panel.SetNewTemplate(on); }
    bool IsTemplateChanged() const override { return m_panel.IsTemplateChanged(); }
    bool StoreTemplate(bool& autoSaved, bool quiet) override
    {
        autoSaved = false;
        return m_panel.StoreTemplate(autoSaved, quiet);
    }
    void GetParsedTemplateText(CGraphComponentParser& parser, std::string& text) override
    {
        m_panel.BuildTextFromParse(parser, text);
    }
    void SetLayerList() override { m_panel.SnapshotHistory(); }

private:
    Dlg& m_panel;
    Lock m_lock;
};

Dlg::CLayoutEditGraphDialog(const qx::shell::AppServices& services, QWidget* parent,
                             CCorrectionMatrixSet* correctionMatrices)
    : CUnicodeDialog(parent),
      m_Services(services),
      m_pCorrectionMatrices(correctionMatrices),
      m_pModel(std::make_unique<CGraphModel>(services)), m_pEditorSide(std::make_unique<EditorSide>(*this)),
      m_pToolWindows(std::make_unique<CEditorToolWindows>(*this)),
      m_pRequests(std::make_unique<CEditorRequests>(*this))
{
    setWindowFlags(Qt::Widget);
    setObjectName(QString::number(kTemplateId));
    resize(DluX(295), DluY(174));
    m_pBanner = new CBanner(this);
    Place(m_pBanner, IDC_BANNER, 0, 166, 295, 8);
    m_pViewport = std::make_unique<CGraphViewport>(*m_pModel);
    m_pController = std::make_unique<CGraphController>(*m_pViewport);
    m_pController->SetPanel(m_pToolWindows.get());
    m_pCommandFactory = std::make_unique<CGraphEditorCommandFactory>(*m_pModel);
    m_pController->Commands().SetCommandFactory(m_pCommandFactory.get());
    m_pGraphWnd = new CGraphWnd(*m_pViewport, *m_pController, this);
    Place(m_pGraphWnd, IDC_GRAPHWND, 0, 0, 295, 166);
    // From the start, not from the first show: remote requests reload the actual template
    // into a panel the operator has not opened yet, and it must hear of every change.
    m_Services.dirtyFlags.Register(&m_DirtyFlags);
    // Undo and redo follow the log of changes, however a change was made (canvas, keys,
    // pages, remote requests).
    m_pModel->AddObserver([this](const qx::diagram::UpdateNotice&) { ScheduleToolbarRefresh(); });
}

void Dlg::ScheduleToolbarRefresh()
{
    // After the change: a command announces itself before the log takes it.
    if (m_bToolbarRefreshPending)
        return;
    m_bToolbarRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_bToolbarRefreshPending = false;
        if (m_pToolWindows)
            m_pToolWindows->ReadSecondToolbar();
    });
}

Dlg::~CLayoutEditGraphDialog()
{
    m_Services.dirtyFlags.Unregister(&m_DirtyFlags);
    qx::UiHooks& hooks = m_Services.uiHooks;
    if (hooks.editorViewport && hooks.editorViewport() == m_pEditorSide->GetLock())
        hooks.editorViewport = nullptr;
    // The window and the tool windows refer to the viewport and controller; they go first.
    delete m_pGraphWnd;
    m_pGraphWnd = nullptr;
    m_pToolWindows.reset();
    m_pController.reset();
    m_pCommandFactory.reset();
    m_pViewport.reset();
    m_HistorySnapshot.clear();
    m_pModel.reset();
}

void Dlg::EnsureInitialised()
{
    if (!m_bInitialised)
        OnInitDialog();
}

bool Dlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    if (m_bInitialised)
        return true;
    m_pBanner->SetBkColor(kBannerColour);
    // The children stand where the template puts them for its own size.
    const QSize design(DluX(295), DluY(174));
    m_pLayout = new qx::ui::ScaleLayout(this, design, design);
    m_pLayout->AddAll();
    m_pLayout->Recalc();
    m_pModel->Reset();
    m_pGraphWnd->Resize();
    m_pToolWindows->Create();
    if (QWidget* container = m_pToolWindows->GetPropertyContainer())
        container->hide();
    if (QWidget* matrix = m_pToolWindows->GetMatrixDialog()) {
        matrix->hide();
        m_pController->Cells().SetMatrixPropDlg(matrix);
    }
    m_pController->SetToolbar(m_pToolWindows->GetSecondToolbar());
    if (CGraphSecondToolbar* toolbar = m_pToolWindows->GetToolbar())
        toolbar->SetLayoutEditor(m_pEditorSide.get());
    if (CGraphBitmapButtonToolbarDialog* palette = m_pToolWindows->GetPalette()) {
        palette->SetGraphWnd(m_pGraphWnd);
        palette->SetLayoutEditor(m_pEditorSide.get());
    }
    if (QWidget* toolbox = m_pToolWindows->GetToolbox())
        toolbox->hide();
    ShowEditor(false);
    m_Services.uiHooks.editorViewport = [lock = m_pEditorSide->GetLock()]() -> qx::IEditorViewport* { return lock; };
    m_bInitialised = true;
    return true;
}

void Dlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    OnShowWindow(true);
}

void Dlg::hideEvent(QHideEvent* event)
{
    CUnicodeDialog::hideEvent(event);
    OnShowWindow(false);
}

void Dlg::resizeEvent(QResizeEvent* event)
{
    CUnicodeDialog::resizeEvent(event);
    if (m_pLayout)
        m_pLayout->Recalc();
    // The main window lays out its hidden panels too: a size given to this one while another
    // tab is shown does not make it shown.
    if (isVisible())
        OnWindowPosChanged(kSwpNoZOrder, width(), height());
}

void Dlg::keyPressEvent(QKeyEvent* event)
{
    // Return and Escape never close the panel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (OnMaintenanceKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    CUnicodeDialog::keyPressEvent(event);
}

// --- accessors -----------------------------------------------------------------------------

QWidget* Dlg::GetToolbarDialog() const { return m_pToolWindows->GetToolbox(); }

qx::editcmds::ILayoutEditor& Dlg::GetLayoutEditor() const { return *m_pEditorSide; }

void Dlg::ShowToolbar(bool show)
{
    m_bToolbarShown = show;
    ShowToolWindow(m_pToolWindows->GetSecondToolbar(), show);
}

void Dlg::ShowToolWindow(QWidget* window, bool show)
{
    if (window)
        window->setVisible(show);
}

bool Dlg::IsLaserConnected()
{
    if (!m_bOnlineAtShow)
        return true;
    CDatabaseClient* client = &m_Services.database;
    if (!client)
        return false;
    qx::DispatchDriver connection;
    connection.AttachDispatch(client->GetConnectionControl());
    try {
        return connection.CallBool(IActiveConnectionControl::IsConnectedToLaser);
    } catch (const qx::DispatchException&) {
        return false;
    }
}

void Dlg::HideToolWindows()
{
    ShowToolWindow(m_pToolWindows->GetPropertyContainer(), false);
    ShowToolWindow(m_pToolWindows->GetToolbox(), false);
    ShowToolWindow(m_pToolWindows->GetSecondToolbar(), false);
}

void Dlg::EnableTools(bool enable)
{
    for (QWidget* window : {m_pToolWindows->GetToolbox(), m_pToolWindows->GetSecondToolbar()}) {
        if (window)
            window->setEnabled(enable);
    }
    m_pToolWindows->EnablePages(enable);
    if (QWidget* container = m_pToolWindows->GetPropertyContainer())
        container->setEnabled(enable);
}

void Dlg::ClearClipboardIfOwn()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (data && data->hasFormat(qx::diagram::view::kKitMimeType))
        clipboard->clear();
}

CHead* Dlg::GetDefaultHead() const { return m_pModel->GetDefaultHead(); }

qx::IGraphModel* Dlg::GetGraphModel() { return m_pModel.get(); }

std::intptr_t Dlg::OnShellMessage(unsigned msg, std::uintptr_t, std::intptr_t lParam) { return m_pRequests->OnMessage(msg, lParam); }

void Dlg::SendToController(int id, bool saveProperties)
{
    if (saveProperties)
        m_pToolWindows->RefreshActivePage();
    m_pController->OnCommand(id);
}

void Dlg::SendToToolbox(int id)
{
    // The toolbox's commands are the controller's tools.
    m_pController->OnCommand(id);
}

bool Dlg::ShowEditor(bool show)
{
    m_bEditorShown = m_pModel->ResetPage();
    if (!m_bEditorShown)
        return false;
    m_pGraphWnd->Resize();
    m_pGraphWnd->show();
    RebuildMarkingField();
    // The zoom page shows the view fitted to the field as 100 %: the factor is 100 over the
    // smaller zoom percentage. The kit's magnification is the inverse of its percentage
    // (units per pixel), so the factor is the larger magnification.
    const double z = std::min(100.0 / m_pViewport->GetMagnificationX(), 100.0 / m_pViewport->GetMagnificationY());
    m_fZoomFactor = z != 0 && std::isfinite(z) ? 100.0 / z : 1.0;
    CDatabaseClient* client = &m_Services.database;
    if (!client || client->IsActualTemplateEditable()) {
        ShowToolWindow(m_pToolWindows->GetSecondToolbar(), show);
    } else {
        ShowToolWindow(m_pToolWindows->GetToolbox(), false);
        m_bToolbarShown = m_bVisible;
        ShowToolWindow(m_pToolWindows->GetSecondToolbar(), m_bVisible);
    }
    m_bEditorShown = true;
    return true;
}

void Dlg::RebuildMarkingField()
{
    m_pGraphWnd->Resize();
    m_pViewport->UpdateFieldSizeElliptic();
    qx::diagram::IntRect field{};
    m_pViewport->GetFieldExtent(field);
    m_pViewport->InvalidateAll();
}

// --- tool-window places ----------------------------------------------------------------------

void Dlg::PlaceWindow(QWidget* window, const char* section, int defaultX, int defaultY, int screenWidth,
                      int screenHeight)
{
    if (!window)
        return;
    const qx::platform::ProfileStore& profile = GetAppProfile();
    int x = profile.GetProfileInt(section, "X", defaultX);
    int y = profile.GetProfileInt(section, "Y", defaultY);
    if (x > screenWidth)
        x = defaultX;
    if (y > screenHeight)
        y = defaultY;
    window->move(x, y);
    window->hide();
}

void Dlg::PlaceToolWindows(const QRect& layout, int screenWidth, int screenHeight)
{
    // Around the layout's field as the view fits it: the second toolbar over the layout's
    // upper edge, the property pages over its lower one, the palette at its right; sizes
    // as the windows will show.
    constexpr int kGap = 8;
    const int centreX = layout.left() + layout.width() / 2;
    auto sized = [](QWidget* window) {
        if (window && !window->testAttribute(Qt::WA_Resized))
            window->adjustSize();
        return window;
    };
    if (QWidget* container = sized(m_pToolWindows->GetPropertyContainer())) {
        PlaceWindow(container, kPropertyPageSection, centreX - container->width() / 2,
                    layout.top() + layout.height() - container->frameGeometry().height() - kGap, screenWidth,
                    screenHeight);
    }
    if (QWidget* toolbar = sized(m_pToolWindows->GetSecondToolbar())) {
        m_bToolbarShown = true;
        PlaceWindow(toolbar, kToolbarSection, centreX - toolbar->width() / 2, layout.top() + kGap, screenWidth,
                    screenHeight);
    }
    if (QWidget* toolbox = sized(m_pToolWindows->GetToolbox())) {
        PlaceWindow(toolbox, kToolboxSection, layout.left() + layout.width() - toolbox->frameGeometry().width() - 30,
                    layout.top() + layout.height() / 2 - toolbox->height() / 2, screenWidth, screenHeight);
    }
}

void Dlg::SaveWindowPlace(QWidget* window, const char* section, bool shown)
{
    if (!window)
        return;
    qx::platform::ProfileStore& profile = GetAppProfile();
    profile.WriteProfileInt(section, "X", window->x());
    profile.WriteProfileInt(section, "Y", window->y());
    profile.WriteProfileInt(section, "SHOW", shown ? 1 : 0);
}

void Dlg::SavePanelLayout()
{
    if (!m_bFirstShow)
        return;
    QWidget* container = m_pToolWindows->GetPropertyContainer();
    QWidget* toolbox = m_pToolWindows->GetToolbox();
    QWidget* toolbar = m_pToolWindows->GetSecondToolbar();
    SaveWindowPlace(container, kPropertyPageSection, container && container->isVisible());
    SaveWindowPlace(toolbox, kToolboxSection, toolbox && toolbox->isVisible());
    SaveWindowPlace(toolbar, kToolbarSection, m_bToolbarShown);
    m_pModel->GetUnits().m_bGrid = m_pViewport->IsGridVisible() ? 1 : 0;
    HideToolWindows();
    ShowToolWindow(m_pToolWindows->GetMatrixDialog(), false);
}

void Dlg::OnWindowPosChanged(unsigned flags, int width, int height)
{
    if (flags == kSwpNoZOrder)
        m_bVisible = width != 0 && height != 0;
}

bool Dlg::OnMaintenanceKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_Services.maintenance || key == Qt::Key_F2 || !(modifiers & Qt::ShiftModifier))
        return false;
    constexpr const char16_t* kLoaded = u"File loaded, please redraw template (for example zoom out or zoomm in)";
    switch (key) {
    case Qt::Key_F9:
        ToggleHiResDisplay();
        UniMessageBox(IsHiResDisplay() ? u"HiRes is active" : u"HiRes is deactive", qx::ui::MB_OK);
        return true;
    case Qt::Key_F7:
    case Qt::Key_F8:
        if (m_pCorrectionMatrices == nullptr) {
            qx::platform::ReportUnfilledSeam("CLayoutEditGraphDialog's correction matrices");
            return true;
        }
        if (key == Qt::Key_F7)
            m_pCorrectionMatrices->LoadFirstMatrix();
        else
            m_pCorrectionMatrices->LoadSecondMatrix();
        UniMessageBox(kLoaded, qx::ui::MB_OK);
        return true;
    default:
        return false;
    }
}

// --- showing and hiding -----------------------------------------------------------------------

void Dlg::OnShowWindow(bool show)
{
    qx::shell::IMainWindow* mainWindow = qx::shell::IMainWindow::Current();
    CDatabaseClient* client = &m_Services.database;
    if (!show) {
        // The text being edited in place goes with its panel: its floating windows would
        // stay over the next one.
        m_pToolWindows->EndTextEdit();
        HideToolWindows();
        if (m_bFirstShow) {
            LeaveEditor();
            SavePanelLayout();
            m_pController->SetPropertyContainerShow(0);
        }
        HideToolWindows();
        // After the leave step, which looks at the shown panel's changes: a reload while
        // another tab is shown (a client choosing a job) loads the template without showing
        // the tool windows over that tab.
        m_bVisible = false;
        return;
    }
    m_bVisible = true;
    m_bLeaveAnswered = false;
    if (mainWindow)
        mainWindow->ShowStatusTemplate(true);
    // Placed at this panel's first showing, whichever panel showed before: the layout has
    // its place on the screen only now.
    if (!m_bWindowsPlaced) {
        m_bWindowsPlaced = true;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
        PlaceToolWindows(QRect(m_pGraphWnd->mapToGlobal(QPoint(0, 0)), m_pGraphWnd->size()), area.width(),
                         area.height());
    }
    if (mainWindow && client)
        mainWindow->SetStatusJob(U16(client->GetActualJobName()));
    if (m_DirtyFlags.Test(kFlagRenamed)) {
        m_Services.dirtyFlags.MarkAll(kFlagActualJob);
        ReloadTemplate();
        m_DirtyFlags.Clear(kFlagRenamed);
    }
    const bool shownBefore = m_bFirstShow;
    if (!client || !client->GetDatabase() || !GetDefaultHead()) {
        UniMessageBoxId(!client || !client->GetDatabase() ? kNoDatabaseText : kNoHeadText, qx::ui::MB_OK);
        if (shownBefore)
            HideToolWindows();
        return;
    }
    m_bFirstShow = true;
    m_bOnlineAtShow = client->IsOnline();
    if (client->GetActualJobTemplateText().empty())
        m_pModel->SetUnit(GetAppProfile().GetProfileInt("Unit", "Unit", 0));
    if (m_bReloadPending) {
        m_Services.dirtyFlags.MarkAll(kFlagActualJob);
        m_bReloadPending = false;
    }
    ReloadTemplate();
    if (!shownBefore && m_bOnlineAtShow)
        ReloadTemplate();
    if (!shownBefore)
        RebuildMarkingField();
    ShowToolWindow(m_pToolWindows->GetSecondToolbar(), m_bToolbarShown);
    m_pController->SetPropertyContainerShow(kShowState);
    m_pToolWindows->SetTemplateSheetChanged(false);
    ShowJobGoneNotice();
}

// --- a database replaced under the editor --------------------------------------------------------

namespace {

// "Die Vorlage „%s“ gibt es in der verbundenen Datenbank nicht mehr."
constexpr unsigned kJobGoneText = 16282;
// "Ihre nicht gespeicherten Änderungen daran sind verloren."
constexpr unsigned kUnsavedLostText = 16283;
// "Statt „%s“ ist in der verbundenen Datenbank „%s“ gewählt."
constexpr unsigned kJobReplacedText = 16284;

}  // namespace

Dlg::KeptTemplate Dlg::KeepShownTemplate()
{
    KeptTemplate kept;
    if (!m_bInitialised || m_strPreviousTemplate.empty() || m_strPreviousTemplate == CGraphLayoutOpenTemplateDlg::kDirectTemplate)
        return kept;
    kept.job = m_strPreviousTemplate;
    kept.changed = IsTemplateChanged() && !m_pModel->GetNodes().empty();
    if (kept.changed)
        BuildTemplateText(kept.text);
    return kept;
}

void Dlg::KeepJob(const KeptTemplate& kept)
{
    CDatabaseClient* client = &m_Services.database;
    CPerDatabase* database = client->GetDatabase();
    m_strJobGoneNotice.clear();
    if (kept.job.empty() || database == nullptr)
        return;
    const bool held =
        database->GetEntry("Order", kept.job.c_str()) != nullptr && database->GetEntry("Template", kept.job.c_str()) != nullptr;
    const std::string named = client->GetActualJobName();
    // The new database names no job (the controller connected again): the editor goes on
    // with its own where the database holds it and the editor is before the user or holds
    // changes. A job it names is never replaced: a remote client may have chosen it (the
    // editor put its own back over the client's choice).
    if (held && named.empty() && (kept.changed || m_bVisible)) {
        client->SetActualJobName(kept.job);
        return;
    }
    if (named == kept.job || (!kept.changed && !named.empty()))
        return;  // the same job (its changes come back), or another with nothing lost
    // The editor shows another job or none: it says why, and what is lost, where the user
    // looks at it. A database a remote client chose while another tab is shown is no
    // question to the operator then: the notice waits for the editor's next showing.
    std::string text = held ? qx::appui::LoadText(kJobReplacedText) : qx::appui::LoadText(kJobGoneText);
    for (const std::string* part : {&kept.job, &named})
        if (const std::size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, *part);
    if (kept.changed)
        text += "\n" + qx::appui::LoadText(kUnsavedLostText);
    if (held && !kept.changed)
        return;
    m_strJobGoneNotice = std::move(text);
    if (m_bVisible)
        ShowJobGoneNotice();
}

void Dlg::ShowJobGoneNotice()
{
    if (m_strJobGoneNotice.empty())
        return;
    const std::string text = std::exchange(m_strJobGoneNotice, {});
    UniMessageBox(qx::platform::Utf8ToUtf16(text), qx::ui::MB_OK | qx::ui::MB_ICONINFORMATION);
}

void Dlg::RestoreUnsaved(const KeptTemplate& kept)
{
    CDatabaseClient* client = &m_Services.database;
    if (!kept.changed || kept.text.empty() || client->GetActualJobName() != kept.job)
        return;
    if (!m_pModel->LoadFromText(kept.text, m_pController->Display().IsShowingNumbers()))
        return;
    SnapshotHistory(ActiveHistory());
    m_bRestoredUnsaved = true;
}
