/*
 * Runs a chain of checks when the dialog opens, then lets the laser state decide which of the two
 * buttons can be pressed. A failed check shows a message, ends the dialog as cancelled and skips
 * the remaining steps. The state read at opening and the state events that follow both go through
 * ShowState, which looks the text up in one table. Start goes to the direct marking service; Stop
 * goes either there or straight to the hosted laser control. Closing a visible dialog stops first
 * and releases the connection afterwards.
 */
#include "app/editorpanel/CLayoutTestDlg.h"

#include <QCloseEvent>
#include <array>

#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/editorpanel/internal/PanelHelpers.h"
#include "app/shell/CDirectMarkingController.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CColorStatic.h"
#include "app/ui/controls/CFontCache.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/TextHelpers.h"
#include "server/lasercontrol/CActiveLaserControl.h"

using qx::appui::DialogItem;

namespace {

constexpr unsigned kDisconnectedText = 7360;
constexpr unsigned kNoDatabaseControlText = 16068;
constexpr unsigned kNoDirectMarkingText = 16163;
constexpr unsigned kStartText = 7363;
constexpr unsigned kStopText = 7364;
constexpr qx::appui::COLORREF kStartFace = 0xE3E3E3;
constexpr qx::appui::COLORREF kStopFace = 0x4E4E4E;
constexpr qx::appui::COLORREF kStateBackground = 0xEAEAEA;
// Event number received from the laser control; its first argument carries the new state text.
constexpr qx::DispId kStateChanged = 1;
// Method number called on the laser control, separate from the event number above.
constexpr qx::DispId kLaserStop = 3;

QWidget* MakeControlHost(QWidget* dialog) { return new QWidget(dialog); }

constexpr DialogItem kTestDlgItems[] = {
    {CLayoutTestDlg::IDC_LASER_GROUP, qx::appui::kGroupBox, 6, 1, 299, 66, 0},
    {CLayoutTestDlg::IDC_STATUS_GROUP, qx::appui::kGroupBox, 6, 67, 301, 32, 0},
    {CLayoutTestDlg::IDC_START, qx::appui::MakeControl<CBmpButton>, 25, 15, 92, 41, 0},
    {CLayoutTestDlg::IDC_STOP, qx::appui::MakeControl<CBmpButton>, 203, 15, 92, 41, 0},
    {CLayoutTestDlg::IDC_LASER_CONTROL, MakeControlHost, 141, 39, 155, 25, 0},
};
constexpr qx::appui::DialogTemplate kTestDlgTemplate{CLayoutTestDlg::kTemplateId, 313, 110, kTestDlgItems, "MS Shell Dlg", 8};

// What each laser state shows and does to the buttons: 1 enabled, 0 disabled, -1 left as
// it was, 2 enabled when starting over the network is allowed.
struct StateRow {
    const char* state;
    unsigned text;
    int start;
    int stop;
};
// Rows are tried from the top and the first match decides. "Laser ready" with 2, 0 enables Start
// if the network permission is there and disables Stop; "Marking" with 0, 1 does the reverse;
// "Service mode" with -1, -1 changes the text and leaves both buttons alone.
constexpr std::array<StateRow, 19> kStates{{
    {"Key-switch open", 9305, 0, 0},
    {"Laser start-up", 9306, 0, 0},
    {"Laser ready", 9307, 2, 0},
    {"Stand-by", 9317, 2, 0},
    {"Marking", 9304, 0, 1},
    {"Wait for trigger delay", 9304, 0, 1},
    {"Wait for trigger", 9312, 0, 1},
    {"Prepare for marking", 9339, 0, 1},
    {"Error", 9308, 0, 0},  // the first five characters only
    {"Fatal-error", 9313, 0, 0},
    {"Protected service mode", 9309, 0, 0},
    {"Service laser start-up", 9315, -1, -1},
    {"Service mode", 9314, -1, -1},
    {"Bleeding", 9311, 0, 0},
    {"Interlock open", 9316, 0, 0},
    {"Shutterlock open", 9297, 0, 0},
    {"Shutdown", 9903, 0, 0},
    {"Config", 9904, 0, 0},
    {"Disconnected", 7360, 0, 0},
}};

bool Matches(const StateRow& row, const std::string& state)
{
    // A prefix test, so "Error 12" finds this row as well as plain "Error", while "Err" does not.
    if (std::string_view(row.state) == "Error")
        return state.compare(0, 5, "Error") == 0;
    // The controller spells it either way.
    if (std::string_view(row.state) == "Fatal-error")
        return CLaserStatus::IsFatalErrorState(state);
    return state == row.state;
}

// Gives null when there is no main window or its layout panel is of another type, so callers have
// to test the result.
CLayoutEditGraphDialog* EditorPanel()
{
    qx::shell::IMainWindow* mainWindow = qx::shell::IMainWindow::Current();
    return mainWindow ? dynamic_cast<CLayoutEditGraphDialog*>(mainWindow->GetLayoutPanel()) : nullptr;
}

}  // namespace

// m_Client is bound to the database of the copied m_Services, which works because the header
// declares m_Services first.
CLayoutTestDlg::CLayoutTestDlg(const qx::shell::AppServices& services, QWidget* parent)
    : CUnicodeDialog(kTestDlgTemplate, parent), m_Services(services), m_Client(m_Services.database)
{
    m_pFont = GetFontCache()->GetFont("Arial Unicode MS", 24, 400);
    m_btnStart = Item<CBmpButton>(IDC_START);
    m_btnStop = Item<CBmpButton>(IDC_STOP);
}

CLayoutTestDlg::~CLayoutTestDlg()
{
    // The event handler captures this, so it is disconnected before the members it uses are
    // destroyed.
    m_LaserSink.Unadvise();
}

// A control set through SetConnectionControl takes precedence over the main window's; the result
// is null when neither exists.
qx::shell::CActiveConnectionControl* CLayoutTestDlg::ConnectionControl() const
{
    if (m_pOwnConnection)
        return m_pOwnConnection;
    qx::shell::IMainWindow* mainWindow = qx::shell::IMainWindow::Current();
    return mainWindow ? mainWindow->GetConnectionControl2() : nullptr;
}

// Returns false so that OnInitDialog can report, cancel and leave in a single statement.
bool CLayoutTestDlg::Refuse(unsigned textId)
{
    UniMessageBoxId(textId, qx::ui::MB_OK);
    EndDialog(qx::ui::IDCANCEL);
    return false;
}

bool CLayoutTestDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (int id : {IDC_LASER_GROUP, IDC_STATUS_GROUP})
        SetDlgItemTextFromId(this, id);
    // Without a cached font the controls fall back to the default QFont.
    const QFont font = m_pFont ? m_pFont->GetQFont() : QFont();
    m_btnStart->SetFaceColor(kStartFace);
    m_btnStop->SetFaceColor(kStopFace);
    m_btnStart->setFont(font);
    m_btnStop->setFont(font);
    m_btnStart->SetCaptionW(qx::appui::LoadTextW(kStartText));
    m_btnStop->SetCaptionW(qx::appui::LoadTextW(kStopText));
    // Stop begins disabled, which matters for the -1 rows: opening during "Service mode" leaves it
    // that way.
    m_btnStop->Enable(false);
    // Created at the first opening and reused later. QRect built from two points includes both
    // corners, so the line is 411 wide and 29 high.
    if (!m_stcState) {
        m_stcState = new CColorStatic(this);
        m_stcState->setObjectName(QString::number(IDC_STATE));
        m_stcState->setGeometry(QRect(QPoint(20, 126), QPoint(430, 154)));
        m_stcState->setFont(font);
        m_stcState->SetBkColor(kStateBackground);
        m_stcState->show();
    }

    // The controller must be reachable.
    m_pConnectionControl = ConnectionControl();
    bool connected = false;
    // A dispatch failure during the query counts as not connected and takes the same path as a
    // missing control.
    try {
        connected = m_pConnectionControl && m_pConnectionControl->IsConnectedToLaser();
    } catch (const qx::DispatchException&) {
    }
    if (!connected) {
        // The editor's tools are switched off while the message is open and switched on again
        // before the dialog ends.
        CLayoutEditGraphDialog* panel = EditorPanel();
        if (panel)
            panel->EnableTools(false);
        UniMessageBoxId(kDisconnectedText, qx::ui::MB_OK);
        if (panel)
            panel->EnableTools(true);
        EndDialog(qx::ui::IDCANCEL);
        return false;
    }
    // The reference from an earlier opening is released before a new one is fetched.
    m_pConnection = {};
    m_pConnection = m_pConnectionControl->FetchDispatch();
    // The hosted control is created once; later openings only give it the current connection.
    if (!m_LaserCtrl.GetDispatch())
        qx::shell::CreateHostedControl(m_LaserCtrl, qx::shell::CActiveLaserControl::kProgId);
    if (m_pConnection)
        m_LaserCtrl.SetConnection(m_pConnection);
    // Drops the subscription of an earlier opening before a new one is made.
    m_LaserSink.Unadvise();
    // Events are subscribed to only if the hosted object is of this class; otherwise this method
    // shows just the state it reads below.
    if (auto* laser = dynamic_cast<::CActiveLaserControl*>(m_LaserCtrl.GetDispatch().Get())) {
        m_LaserSink.Advise(m_Services.messages, laser->GetEvents(), [this](qx::DispId id, const std::vector<qx::Variant>& args) {
            if (id == kStateChanged && !args.empty())
                OnStateChanged(CStringWToUtf8(args[0].GetBStr()));
        });
    }

    m_pDatabaseControl = m_Client.GetDatabaseControl();
    if (!m_pDatabaseControl)
        return Refuse(kNoDatabaseControlText);

    // Read at every opening: a permission withdrawn since the last one is gone.
    m_bEthernetStartAllowed = false;
    std::string allowed;
    if (!m_pConnectionControl->GetPropertyW("EthernetStartAllowed", allowed))
        return Refuse(kNoDirectMarkingText);
    // Only the exact text "true" grants the permission; "True" or "1" leaves it withheld.
    m_bEthernetStartAllowed = allowed == "true";

    m_strJobConfig = m_Client.GetActualJobConfig();
    m_strJobParameterSet = m_Client.GetActualJobParameterSet();
    // Both names are needed, so a job lacking either one is refused.
    if (m_strJobConfig.empty() || m_strJobParameterSet.empty())
        return Refuse(kNoDirectMarkingText);
    std::string state;
    // An unreadable state is replaced by a text that has its own table row, which disables both
    // buttons.
    if (!m_LaserCtrl.GetPropertyW("State", state))
        state = "Disconnected";
    // Has to follow the permission check, because rows with rule 2 take the Start button from
    // m_bEthernetStartAllowed.
    ShowState(state);
    if (CLayoutEditGraphDialog* panel = EditorPanel()) {
        bool stored = false;
        panel->StoreTemplate(stored, true);  // the marking uses the layout as edited
    }
    return true;
}

void CLayoutTestDlg::ShowState(const std::string& state)
{
    // Blanked before the lookup, so a state without a row does not keep showing the previous text.
    if (m_stcState)
        m_stcState->SetTextW(std::u16string(50, u' '));
    for (const StateRow& row : kStates) {
        if (!Matches(row, state))
            continue;
        // Rule 2 yields the permission flag, 1 yields true and 0 yields false; a negative rule
        // never reaches Enable.
        auto apply = [this](CBmpButton* button, int rule) {
            if (rule >= 0)
                button->Enable(rule == 2 ? m_bEthernetStartAllowed : rule == 1);
        };
        apply(m_btnStart, row.start);
        apply(m_btnStop, row.stop);
        if (m_stcState)
            m_stcState->SetTextW(qx::appui::LoadTextW(row.text));
        return;
    }
    // Reached only for a text that matches no row: neither starting nor stopping is offered.
    m_btnStart->Enable(false);
    m_btnStop->Enable(false);
}

bool CLayoutTestDlg::OnCommand(int id)
{
    if (id == IDC_START) {
        OnStart();
        return true;
    }
    if (id == IDC_STOP) {
        OnStop();
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

void CLayoutTestDlg::OnStart()
{
    if (qx::shell::IDirectMarking* direct = m_Services.Shell().directMarking)
        direct->Start();
}

void CLayoutTestDlg::OnStop()
{
    // Without the connection control there is nothing to stop through.
    if (!m_pConnectionControl)
        return;
    qx::shell::IMainWindow* mainWindow = qx::shell::IMainWindow::Current();
    qx::shell::IDirectMarking* direct = m_Services.Shell().directMarking;
    // A marking run by the direct marking service is stopped there, and the return keeps the laser
    // control from being called as well. The direct call below serves the remaining cases.
    if ((mainWindow && mainWindow->GetMode() == 1) || (direct && direct->IsMarking())) {
        if (direct)
            direct->Stop();
        return;
    }
    // A dispatch failure is swallowed here, so callers such as OnClose carry on.
    try {
        m_LaserCtrl.CallBool(kLaserStop);
    } catch (const qx::DispatchException&) {
    }
}

void CLayoutTestDlg::OnClose()
{
    if (isVisible()) {
        // No exception from stopping may keep the connection from being released or the dialog
        // from ending.
        try {
            OnStop();
        } catch (...) {
        }
    }
    m_pConnection = {};
    // The flag starts out true and is cleared here, after the stop and the release.
    m_bCloseNeeded = false;
    // Called from outside a close request: an open dialog ends as cancelled.
    if (isVisible())
        EndDialog(qx::ui::IDCANCEL);
}

// A window close request takes the same path as a direct OnClose call and is then accepted.
void CLayoutTestDlg::closeEvent(QCloseEvent* event)
{
    OnClose();
    event->accept();
}
