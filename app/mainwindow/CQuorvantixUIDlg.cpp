#include "app/mainwindow/CQuorvantixUIDlg.h"

#include "core/devices/CLensCompensation.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/CQuorvantixConnectionControl.h"
#include "app/shell/CSplashWnd.h"
#include "app/shell/CStockButton.h"
#include "app/remote/ControlModeInterface.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/ProgramInstance.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/mainwindow/WindowIcon.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/Faults.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/ScaleLayout.h"

using namespace qx::shell;

namespace {

CQuorvantixUIDlg* g_pMainWindow = nullptr;
std::string g_strStartDirectory;
std::string g_strCommandLine;

// Template 7600: the tab row over the panel area, 500 × 338 dialog units (750 × 550).
constexpr int kDialogCx = 500;
constexpr int kDialogCy = 338;
constexpr int kTabY = 3;
constexpr int kTabCx = 121;
constexpr int kTabCy = 18;
constexpr int kPanelY = 24;

constexpr int kFileTemplate = 11600;
constexpr int kFileTemplateMode1 = 11613;
constexpr int kFileTemplateMode2 = 11614;
// "The rights in %s could not be read (%s). The built-in rights hold."
constexpr int kRightsFileUnread = 7369;

std::u16string ProductName(const CQxConfig& config)
{
    std::u16string name;
    config.GetProductName(name);
    return name;
}

}  // namespace

CQuorvantixUIDlg* CQuorvantixUIDlg::GetMainWindow()
{
    return g_pMainWindow;
}

bool CQuorvantixUIDlg::IsFileTabEnabled() const
{
    return m_FileTab && m_FileTab->isEnabled();
}

void CQuorvantixUIDlg::SetStartDirectory(std::string directory)
{
    g_strStartDirectory = std::move(directory);
}

const std::string& CQuorvantixUIDlg::GetStartDirectory()
{
    return g_strStartDirectory;
}

void CQuorvantixUIDlg::SetCommandLine(std::string commandLine)
{
    g_strCommandLine = std::move(commandLine);
}

CQuorvantixUIDlg::CQuorvantixUIDlg(const AppServices& services, PanelMakers panels, QWidget* parent)
    : CUnicodeDialog(parent),
      m_Services(services),
      m_CorrectionMatrices(CLensCompensation::Instance()),
      m_Makers(std::move(panels))
{
    if (!m_Makers.file || !m_Makers.operatorPanel || !m_Makers.editor || !m_Makers.config || !m_Makers.laserPreview) {
        PanelMakers program = ProgramPanels();
        if (!m_Makers.file)
            m_Makers.file = std::move(program.file);
        if (!m_Makers.operatorPanel)
            m_Makers.operatorPanel = std::move(program.operatorPanel);
        if (!m_Makers.editor)
            m_Makers.editor = std::move(program.editor);
        if (!m_Makers.config)
            m_Makers.config = std::move(program.config);
        if (!m_Makers.laserPreview)
            m_Makers.laserPreview = std::move(program.laserPreview);
    }
    g_pMainWindow = this;
    SetCurrent(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    MakeControls();
    // The gate is open from construction on.
    m_DirectMarkingGate.Set();
}

CQuorvantixUIDlg::~CQuorvantixUIDlg()
{
    // What goes from here on asks for no layout editor to be made.
    m_bClosing = true;
    // Direct marking lets its worker end while the connection controls still exist.
    if (IDirectMarking* direct = m_Services.shell ? m_Services.shell->directMarking : nullptr)
        direct->AttachMainWindow(nullptr);
    m_pLaserPreview.reset();
    // The laser status outlives the window; its connection control does not.
    m_Services.laserStatus.SetConnectionControl(nullptr);
    m_ConnectionControl2.Destroy();
    m_ConnectionControl1.Destroy();
    // The panels are child windows: their interfaces go before the windows do.
    m_OperatorPanel.reset();
    m_ConfigPanel.reset();
    m_LayoutPanel.reset();
    m_FilePanel.reset();
    if (g_pMainWindow == this)
        g_pMainWindow = nullptr;
    ClearCurrent(this);
}

void CQuorvantixUIDlg::MakeControls()
{
    resize(DluX(kDialogCx), DluY(kDialogCy));
    auto makeTab = [this](int id, int index) {
        auto* tab = new CStockButton(this);
        Place(tab, id, 3 + index * (kTabCx + 3), kTabY, kTabCx, kTabCy);
        return tab;
    };
    m_FileTab = makeTab(ID_TAB_FILE, 0);
    m_OperatorTab = makeTab(ID_TAB_OPERATOR, 1);
    m_LayoutTab = makeTab(ID_TAB_LAYOUT, 2);
    m_ConfigTab = makeTab(ID_TAB_CONFIG, 3);
    m_PanelArea = new QLabel(this);
    Place(m_PanelArea, ID_PANEL_AREA, 0, kPanelY, kDialogCx, kDialogCy - kPanelY);
    m_PanelArea->hide();
    // Every panel's place at the window's design size, down to the window's bottom.
    m_PanelDesign = m_PanelArea->geometry();
    m_PanelDesign.moveLeft(0);
    m_PanelDesign.moveBottom(height() - 1);
}

bool CQuorvantixUIDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    qx::appui::RegisterProgramInstance();
    SetUnicodeTitle(ProductName(m_Services.config));

    // Caption status: no template, offline (the job shown).
    m_bCaptionShowTemplate = false;
    m_bCaptionOnline = false;
    m_bCaptionDirty = true;
    UpdateCaption();

    CSplashWnd::ShowSplash(this);

    // The edition's icon file of the program folder, else the program's own.
    const auto iconFrom = [](const std::string& file) {
        return qx::mainwindow::IconFromIcoFile(QString::fromStdString(file));
    };
    m_hIconMain = iconFrom(GetModuleDirectory() + "/" + CStringWToUtf8(ProductName(m_Services.config)) + ".ico");
    if (m_hIconMain.isNull() || m_hIconMain.availableSizes().isEmpty())
        m_hIconMain = iconFrom(GetModuleDirectory() + "/quorvantix.ico");
    setWindowIcon(m_hIconMain);

    // Each tab's accent strip in its own colour; the operator tab starts as the active one.
    m_FileTab->SetAccentColor(kTabFile);
    m_OperatorTab->SetAccentColor(kTabOperator);
    m_LayoutTab->SetAccentColor(kTabLayout);
    m_ConfigTab->SetAccentColor(kTabConfig);
    SetTabColours(ID_TAB_OPERATOR);

    m_pConnection = CQuorvantixConnectionControl::Instance(this);
    m_pConnection->AdviseEvents(m_Services.messages, [](qx::DispId, const std::vector<qx::Variant>&) {});

    auto& profile = GetAppProfile();
    std::string connectionFile = profile.GetProfileString("Connection", "ConnectionFile", "");
    if (connectionFile.empty()) {
        profile.WriteProfileString("Connection", "ConnectionFile", CQuorvantixConnectionControl::DefaultConnectionFile());
        connectionFile = profile.GetProfileString("Connection", "ConnectionFile",
                                                  CQuorvantixConnectionControl::DefaultConnectionFile());
    }

    m_ConnectionControl1.Create(ID_CONNECTION_1);
    m_ConnectionControl2.Create(ID_CONNECTION_2);
    m_ConnectionControl1.AdviseEvents(m_Services.messages,
        [this](qx::DispId id, const std::vector<qx::Variant>&) { OnConnectionEvent(ID_CONNECTION_1, id); });
    m_ConnectionControl2.AdviseEvents(m_Services.messages,
        [this](qx::DispId id, const std::vector<qx::Variant>&) { OnConnectionEvent(ID_CONNECTION_2, id); });
    // Every connection control reads the controller's files (comps/) below this folder.
    m_ConnectionControl1.SetPropertyW("WorkingDirectory", g_strStartDirectory);
    m_ConnectionControl2.SetPropertyW("WorkingDirectory", g_strStartDirectory);
    m_pConnection->SetPropertyW("WorkingDirectory", g_strStartDirectory);
    m_ConnectionControl1.SetPropertyW("ConfigFile", connectionFile);
    m_ConnectionControl2.SetPropertyW("ConfigFile", connectionFile);
    m_ConnectionControl1.SetPropertyW("CommandLine", g_strCommandLine);
    m_ConnectionControl2.SetPropertyW("CommandLine", g_strCommandLine);
    m_Services.laserStatus.SetConnectionControl(&m_ConnectionControl2);
    if (IDirectMarking* direct = m_Services.Shell().directMarking)
        direct->AttachMainWindow(this);

    // The file manager (it tells whether a database is open); the other panels are made
    // when first shown or asked for (GetOperatorPanel).
    CreatePanel(Panel::File, false);
    m_bPanelsCreated = true;

    m_pScaleNode = new qx::ui::ScaleLayout(this, QSize(750, 550), QSize(1600, 1200));
    m_pScaleNode->AddAll();
    m_pScaleNode->Recalc();
    update();

    ApplyAccessRights();

    auto& services = m_Services.Shell();
    if (services.mainWindowReady)
        services.mainWindowReady(this);

    // From now on remote clients are served.
    SignalRemoteServerStart();
    m_bRemoteServed = true;

    // The file manager's start-up: the controller used last and the file used last, at every
    // level (at level 0 its tab is closed and it would never be shown), before the panel in
    // front is chosen by the database it gives.
    if (m_FilePanel)
        m_FilePanel->EnsureInitialised();
    ApplyAccessRights();

    // With a database the operator panel is in front, else the configuration (level 0)
    // or the file manager.
    if (!(m_FilePanel && m_FilePanel->GetLayoutFlag()) && !(services.databaseOnline && services.databaseOnline())) {
        if (qx::appui::GetAccessRights(m_Services.uiHooks).GetLevel() == 0)
            OnConfigTab();
        else
            OnFileTab();
    } else {
        ActivatePanel(Panel::Operator);
    }
    ReportRightsFileProblem();
    return true;
}

void CQuorvantixUIDlg::ReportRightsFileProblem()
{
    const CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    if (rights.GetRightsFileProblem().empty())
        return;
    // The plant's rights are lost: whoever starts the program is told, not only stderr.
    const std::string text = qx::appui::FormatText(kRightsFileUnread, CAccessRights::GetRightsFilePath(),
                                                   rights.GetRightsFileProblem());
    UniMessageBox(Utf8ToCStringW(text), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
}

// --- panels ---------------------------------------------------------------------------------------

qx::shell::IShellPanel* CQuorvantixUIDlg::PanelOf(Panel panel) const
{
    switch (panel) {
    case Panel::File:
        return m_FilePanel.get();
    case Panel::Operator:
        return m_OperatorPanel.get();
    case Panel::Layout:
        return m_LayoutPanel.get();
    case Panel::Config:
        return m_ConfigPanel.get();
    case Panel::None:
        break;
    }
    return nullptr;
}

QWidget* CQuorvantixUIDlg::PanelWindow(Panel panel) const
{
    IShellPanel* p = PanelOf(panel);
    return p ? p->GetWindow() : nullptr;
}

qx::shell::IShellPanel* CQuorvantixUIDlg::PanelWhenAsked(Panel panel)
{
    // A panel is there whenever its users ask, only built late.
    if (!PanelOf(panel) && m_PanelArea != nullptr && !m_bClosing)
        CreatePanel(panel, false);
    return PanelOf(panel);
}

qx::shell::IEditorPanel* CQuorvantixUIDlg::GetLayoutPanel()
{
    PanelWhenAsked(Panel::Layout);
    return m_LayoutPanel.get();
}

qx::shell::IOperatorPanel* CQuorvantixUIDlg::GetOperatorPanel()
{
    // Before the window's initialisation the connection controls it reads are not there.
    if (m_bPanelsCreated)
        PanelWhenAsked(Panel::Operator);
    return m_OperatorPanel.get();
}

qx::shell::IConfigPanel* CQuorvantixUIDlg::GetConfigPanel()
{
    if (m_bPanelsCreated)
        PanelWhenAsked(Panel::Config);
    return m_ConfigPanel.get();
}

bool CQuorvantixUIDlg::IsPanelCreated(Panel panel) const
{
    return PanelOf(panel) != nullptr;
}

void CQuorvantixUIDlg::CreatePanel(Panel panel, bool front)
{
    switch (panel) {
    case Panel::File: {
        m_nMode = GetAppProfile().GetProfileInt("Mode", "Mode", 0);
        const int templateId = m_nMode == 1 ? kFileTemplateMode1 : m_nMode == 2 ? kFileTemplateMode2 : kFileTemplate;
        m_FilePanel = m_Makers.file(*this, templateId);
        break;
    }
    case Panel::Operator:
        m_OperatorPanel = m_Makers.operatorPanel(*this);
        break;
    case Panel::Layout:
        m_LayoutPanel = m_Makers.editor(*this);
        break;
    case Panel::Config:
        m_ConfigPanel = m_Makers.config(*this);
        break;
    case Panel::None:
        return;
    }
    QWidget* window = PanelWindow(panel);
    if (!window)
        return;
    if (window->parentWidget() != this)
        window->setParent(this);
    // The panel area's place at the design size, scaled as the window is now: a panel made
    // late covers what the panels made at start-up cover, at every size.
    window->setGeometry(m_PanelDesign);
    if (m_pScaleNode) {
        m_pScaleNode->Add(window);
        m_pScaleNode->Recalc();
    }
    if (panel == Panel::Operator)
        window->show();
    else if (panel == Panel::Layout)
        window->hide();
    // The file manager's start-up (connection, file used last, a first start's chooser)
    // runs once remote clients are served (OnInitDialog).
    if (IShellPanel* made = PanelOf(panel); made && (panel != Panel::File || m_bRemoteServed))
        made->EnsureInitialised();
    if (panel == Panel::Config && m_NoDatabase)
        m_ConfigPanel->SetOffline(*m_NoDatabase);
    // The operator panel shown once, as at start-up, then hidden behind the panel in front.
    if (!front && (panel == Panel::Operator || panel == Panel::Config))
        window->hide();
    // A connection made before the panel: what its event would have told the panel.
    if (panel == Panel::Operator && m_ConnectionControl2.IsValid() && m_ConnectionControl2.IsConnectedToLaser())
        m_OperatorPanel->OnLaserConnected();
}

void CQuorvantixUIDlg::ActivatePanel(Panel panel)
{
    if (m_pCurrentPanel == panel)
        return;
    if (QWidget* current = PanelWindow(m_pCurrentPanel))
        current->hide();
    const bool existed = IsPanelCreated(panel);
    if (existed) {
        if (panel == Panel::Config)
            m_ConfigPanel->SetOffline(!HasDatabase());
        if (QWidget* window = PanelWindow(panel))
            window->show();
    } else {
        CreatePanel(panel, true);
        // The configuration is told as when it is shown again.
        if (panel == Panel::Config && m_ConfigPanel)
            m_ConfigPanel->SetOffline(!HasDatabase());
        // The editor is made hidden, as for a remote command; its tab shows it.
        if (QWidget* window = PanelWindow(panel))
            window->show();
    }
    m_pCurrentPanel = panel;
    update();
}

void CQuorvantixUIDlg::SetTabColours(int activeTab)
{
    const std::array<std::pair<int, qx::ui::COLORREF>, 4> own{
        {{ID_TAB_FILE, kTabFile}, {ID_TAB_OPERATOR, kTabOperator}, {ID_TAB_LAYOUT, kTabLayout}, {ID_TAB_CONFIG, kTabConfig}}};
    const std::array<CStockButton*, 4> tabs{m_FileTab, m_OperatorTab, m_LayoutTab, m_ConfigTab};
    for (std::size_t i = 0; i < own.size(); ++i) {
        m_TabColours[i] = own[i].first == activeTab ? own[i].second : kTabGrey;
        tabs[i]->SetBackgroundColor(m_TabColours[i]);
        tabs[i]->update();
    }
}

qx::ui::COLORREF CQuorvantixUIDlg::GetTabColour(int tabId) const
{
    switch (tabId) {
    case ID_TAB_FILE:
        return m_TabColours[0];
    case ID_TAB_OPERATOR:
        return m_TabColours[1];
    case ID_TAB_LAYOUT:
        return m_TabColours[2];
    case ID_TAB_CONFIG:
        return m_TabColours[3];
    default:
        return 0;
    }
}

void CQuorvantixUIDlg::OnFileTab()
{
    if (m_bSwitchingLocked)
        return;
    ActivatePanel(Panel::File);
    if (QWidget* operatorWindow = PanelWindow(Panel::Operator))
        operatorWindow->hide();
    SetTabColours(ID_TAB_FILE);
    m_bFirstOperatorShow = false;
}

void CQuorvantixUIDlg::OnOperatorTab()
{
    if (m_bSwitchingLocked)
        return;
    auto& services = m_Services.Shell();
    if (services.databaseBusy && services.databaseBusy()) {
        OnFileTab();
        return;
    }
    ActivatePanel(Panel::Operator);
    SetTabColours(ID_TAB_OPERATOR);
    if (m_bFirstOperatorShow) {
        m_bFirstOperatorShow = false;
        if (m_pConnection)
            m_pConnection->Connect();
    }
}

void CQuorvantixUIDlg::OnLayoutTab()
{
    if (m_bSwitchingLocked)
        return;
    ActivatePanel(Panel::Layout);
    SetTabColours(ID_TAB_LAYOUT);
}

void CQuorvantixUIDlg::OnConfigTab()
{
    if (m_bSwitchingLocked)
        return;
    ActivatePanel(Panel::Config);
    SetTabColours(ID_TAB_CONFIG);
}

// --- database and access --------------------------------------------------------------------------------

bool CQuorvantixUIDlg::HasDatabase() const
{
    auto& services = m_Services.Shell();
    const bool fileOpen = m_FilePanel && m_FilePanel->GetLayoutFlag();
    const bool online = services.databaseOnline && services.databaseOnline();
    switch (m_nMode) {
    case 0:
        return fileOpen || online;
    case 1:
        return fileOpen;
    case 2:
        return online;
    default:
        return false;
    }
}

void CQuorvantixUIDlg::SetNoDatabase(bool noDatabase)
{
    m_NoDatabase = noDatabase;
    m_OperatorTab->setEnabled(!noDatabase);
    m_LayoutTab->setEnabled(!noDatabase && qx::appui::GetAccessRights(m_Services.uiHooks).CanEditTemplate());
    if (m_ConfigPanel)
        m_ConfigPanel->SetOffline(noDatabase);
}

void CQuorvantixUIDlg::ApplyAccessRights()
{
    const CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    rights.EnableDlgItem(this, ID_TAB_FILE);
    rights.EnableDlgItem(this, ID_TAB_CONFIG);
    const bool database = HasDatabase();
    m_OperatorTab->setEnabled(rights.GetControlLevel(ID_TAB_OPERATOR) <= rights.GetLevel() && database);
    m_LayoutTab->setEnabled(rights.CanEditTemplate() && database);
    // The caption names the level.
    UpdateCaption();
}

void CQuorvantixUIDlg::ClearEditorClipboard()
{
    if (m_bPanelsCreated && m_LayoutPanel)
        m_LayoutPanel->ClearClipboardIfOwn();
}

void CQuorvantixUIDlg::ResetEditorState()
{
    if (!m_bPanelsCreated || !m_LayoutPanel)
        return;
    m_LayoutPanel->ClearClipboardIfOwn();
    m_LayoutPanel->RemoveAllComponents(true);
    m_LayoutPanel->ClearHistory();
    m_LayoutPanel->SnapshotHistory();
}

void CQuorvantixUIDlg::ResetEditorForDatabase()
{
    ResetEditorState();
    if (m_LayoutPanel)
        m_LayoutPanel->SetToolbarShown();
}

qx::IGraphModel* CQuorvantixUIDlg::GetGraphModel() const
{
    return m_LayoutPanel ? m_LayoutPanel->GetGraphModel() : nullptr;
}

// --- controls' events ------------------------------------------------------------------------------------

void CQuorvantixUIDlg::OnConnectionEvent(int controlId, qx::DispId id)
{
    if (controlId != ID_CONNECTION_2)
        return;  // 7150's events are received and ignored
    if (id == qx::shell::CActiveConnectionControl::kDisconnected) {
        if (m_OperatorPanel)
            m_OperatorPanel->OnLaserDisconnected();
        if (m_FilePanel)
            m_FilePanel->OnLaserDisconnected();
        // A remote direct-marking request must not wait for a controller that is gone.
        SetGate();
    } else if (id == qx::shell::CActiveConnectionControl::kConnected) {
        if (m_FilePanel)
            m_FilePanel->OnLaserConnected();
        if (m_OperatorPanel)
            m_OperatorPanel->OnLaserConnected();
    }
}

// --- geometry and closing ---------------------------------------------------------------------------------

namespace {

bool ScanPair(const std::string& text, char separator, int& a, int& b)
{
    const std::size_t at = text.find(separator);
    if (at == std::string::npos)
        return false;
    auto number = [](std::string_view part, int& out) {
        std::size_t i = 0;
        while (i < part.size() && (part[i] == ' ' || part[i] == '\t'))
            ++i;
        const char* begin = part.data() + i;
        const char* end = part.data() + part.size();
        if (begin < end && *begin == '+')
            ++begin;
        const auto [ptr, ec] = std::from_chars(begin, end, out);
        return ec == std::errc() && ptr != begin;
    };
    return number(std::string_view(text).substr(0, at), a) && number(std::string_view(text).substr(at + 1), b);
}

}  // namespace

QRect CQuorvantixUIDlg::ReadStoredGeometry(const qx::platform::ProfileStore& profile)
{
    int cx = 0, cy = 0, x = 0, y = 0;
    if (!ScanPair(profile.GetProfileString("Resolution", "DefaultResolution", ""), 'x', cx, cy) || cx <= 0 || cy <= 0) {
        cx = kDefaultWidth;
        cy = kDefaultHeight;
    }
    if (!ScanPair(profile.GetProfileString("Resolution", "Position", ""), ',', x, y)) {
        x = 0;
        y = 0;
    }
    return QRect(x, y, cx, cy);
}

QRect CQuorvantixUIDlg::KeepOnScreen(QRect stored, const std::vector<QRect>& screens)
{
    // Enough to take hold of: a strip of the window's top as wide as a few buttons.
    const int needWidth = std::min(100, stored.width());
    const int needHeight = std::min(50, stored.height());
    for (const QRect& screen : screens) {
        const QRect seen = stored.intersected(screen);
        if (seen.width() >= needWidth && seen.height() >= needHeight)
            return stored;
    }
    if (!screens.empty())
        stored.moveTopLeft(screens.front().topLeft());
    return stored;
}

void CQuorvantixUIDlg::ApplyStoredGeometry()
{
    std::vector<QRect> screens;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screens.push_back(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    const QRect stored = KeepOnScreen(ReadStoredGeometry(GetAppProfile()), screens);
    move(stored.topLeft());
    resize(stored.size());
}

void CQuorvantixUIDlg::StoreWindowRect()
{
    if (isMinimized())
        return;
    const QRect frame = frameGeometry();
    if (frame.left() < 0 && frame.top() < 0 && frame.right() < 0 && frame.bottom() < 0)
        return;
    auto& profile = GetAppProfile();
    const QRect client = geometry();
    profile.WriteProfileString("Resolution", "DefaultResolution",
                               std::to_string(client.width()) + "x" + std::to_string(client.height()));
    profile.WriteProfileString("Resolution", "Position", std::to_string(frame.left()) + "," + std::to_string(frame.top()));
}

bool CQuorvantixUIDlg::CanClose()
{
    if (m_ConfigPanel && !m_ConfigPanel->CanLeave())
        return false;
    if (m_LayoutPanel && !m_LayoutPanel->AskSaveBeforeLeave())
        return false;
    if (m_FilePanel && !m_FilePanel->CanLeave())
        return false;
    return true;
}

bool CQuorvantixUIDlg::RequestClose()
{
    if (!CanClose())
        return false;
    StoreWindowRect();
    CloseWithoutQuestions();
    return true;
}

void CQuorvantixUIDlg::CloseWithoutQuestions()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    // The preview window is the main window's: it goes with the program's run.
    if (m_pLaserPreview) {
        m_pLaserPreview->Show(false);
        m_bLaserPreviewShown = false;
    }
    ResetEditorState();
    if (m_LayoutPanel)
        m_LayoutPanel->SavePanelLayout();
    if (m_FilePanel)
        m_FilePanel->SaveConnectionFile();
    if (m_pConnection)
        m_pConnection->DisconnectIfConnected();
    EndDialog(0);
}

void CQuorvantixUIDlg::closeEvent(QCloseEvent* event)
{
    // The close box: the panels are asked first.
    event->ignore();
    m_bCloseClicked = true;
    if (m_bCloseClicked && !m_bClosing) {
        m_bCloseClicked = false;
        RequestClose();
    }
}

void CQuorvantixUIDlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    if (m_bFirstShown)
        return;
    m_bFirstShown = true;
    ApplyStoredGeometry();
    ApplyAccessRights();
    auto& services = m_Services.Shell();
    if (!(m_FilePanel && m_FilePanel->GetLayoutFlag()) && !(services.databaseOnline && services.databaseOnline()))
        SetNoDatabase(true);
}

void CQuorvantixUIDlg::changeEvent(QEvent* event)
{
    CUnicodeDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (!isMinimized() && m_Services.config.IsUIServiceMode()) {
        // Service mode: the window cannot be restored.
        setWindowState(windowState() | Qt::WindowMinimized);
        return;
    }
    if (isMinimized() && m_bLaserPreviewShown && m_pLaserPreview)
        m_pLaserPreview->Show(true);
}

void CQuorvantixUIDlg::resizeEvent(QResizeEvent* event)
{
    CUnicodeDialog::resizeEvent(event);
    if (m_pCurrentPanel == Panel::Operator && m_OperatorPanel && !isMinimized())
        m_OperatorPanel->RefreshControlPanel();
}

void CQuorvantixUIDlg::keyPressEvent(QKeyEvent* event)
{
    // Keys reaching the main window itself are consumed: Enter and Escape end nothing.
    event->accept();
}
