/*
 * Runs the operation page: three tab buttons above one area in which the production, job and
 * message panels take turns. Initialize builds and places the panels once, and the tab handlers
 * then show one, hide the others and record it in m_pShownPanel, which decides where commands and
 * refreshes go. Stop, laser state and direct-start calls bypass that choice and reach the
 * production panel on any tab. Shell messages from the remote executor arrive in OnMessage, take
 * their arguments from the shared CQuorvantixCommands object and leave their results there or in
 * the return value.
 */
#include "app/shell/COperationBaseDialog.h"

#include <QShowEvent>

#include "app/remote/CQuorvantixCommands.h"
#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "app/shell/COperationMessagesDialog.h"
#include "app/shell/CStockButton.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/controls/DialogTemplate.h"
#include "uikit/ScaleLayout.h"

using qx::appui::DialogItem;

namespace {

using Page = COperationBaseDialog;

// The tabs fill the template's width (99 + 98 + 98 = 295), and the placeholder starts at their
// lower edge and ends at the template's height (12 + 175 = 187).
constexpr DialogItem kPageItems[] = {
    {Page::IDC_TAB_MARK, qx::appui::MakeControl<CStockButton>, 0, 0, 99, 12, Page::IDC_TAB_MARK},
    {Page::IDC_TAB_SETUP, qx::appui::MakeControl<CStockButton>, 99, 0, 98, 12, Page::IDC_TAB_SETUP},
    {Page::IDC_TAB_MESSAGES, qx::appui::MakeControl<CStockButton>, 197, 0, 98, 12, Page::IDC_TAB_MESSAGES},
    {Page::IDC_PLACEHOLDER, qx::appui::kStatic, 0, 12, 295, 175, 0},
};
constexpr qx::appui::DialogTemplate kPageTemplate{0, 295, 187, kPageItems, "MS Shell Dlg", 8};

constexpr int kTabs[] = {Page::IDC_TAB_MARK, Page::IDC_TAB_SETUP, Page::IDC_TAB_MESSAGES};

// Disables the panel as well as hiding it. Null is accepted because JobPanelWindow returns null
// when there is no job panel.
void ShowPanel(QWidget* panel, bool show)
{
    if (!panel)
        return;
    panel->setEnabled(show);
    panel->setVisible(show);
}

}  // namespace

COperationBaseDialog::COperationBaseDialog(const qx::shell::AppServices& services, QWidget* parent,
                                           JobPanelFactory jobPanel)
    : CUnicodeDialog(kPageTemplate, parent, false), m_Services(services),
      m_ControlPanel(std::make_unique<COperationControlDialog>(services)),
      m_MessagesPanel(std::make_unique<COperationMessagesDialog>(services))
{
    setWindowFlags(Qt::Widget);
    setObjectName(QString::number(kTemplateId));
    SetEditorLock(false);
    Initialize(jobPanel);
}

COperationBaseDialog::~COperationBaseDialog()
{
    // The panels go before the page's window: messages, job, production.
    m_pShownPanel = nullptr;
    m_pCurrentPanel = nullptr;
    // The panels are Qt children of this page but owned by the unique_ptrs. Resetting them here
    // takes each one off the child list, so the QWidget destructor does not delete it a second
    // time.
    m_MessagesPanel.reset();
    m_JobPanel.reset();
    m_ControlPanel.reset();
}

QWidget* COperationBaseDialog::JobPanelWindow() const
{
    return m_JobPanel ? m_JobPanel->GetWindow() : nullptr;
}

// Needs the controls of the template to exist already, and does its work once; a repeated call
// returns at the flag.
void COperationBaseDialog::Initialize(const JobPanelFactory& jobPanel)
{
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    m_Placeholder = GetDlgItem(IDC_PLACEHOLDER);
    m_BtnMark = Item<CStockButton>(IDC_TAB_MARK);
    m_BtnSetup = Item<CStockButton>(IDC_TAB_SETUP);
    m_BtnMessages = Item<CStockButton>(IDC_TAB_MESSAGES);
    for (const int id : kTabs) {
        if (auto* tab = Item<CStockButton>(id)) {
            tab->SetBackgroundColor(id == IDC_TAB_MARK ? kSelectedTabColor : kTabColor);
            tab->SetAccentColor(kSelectedTabColor);
        }
    }
    // A supplied factory may return null, so later uses of m_JobPanel test it first. The default
    // job dialog is made only when no factory was passed.
    if (jobPanel)
        m_JobPanel = jobPanel(this, m_Services);
    else
        m_JobPanel = std::make_unique<COperationJobDialog>(m_Services, this);

    // The production panel and the job panel lay themselves out at their own sizes; then
    // the panels cover the placeholder's rectangle below the tabs and scale into it. (The
    // job requests of the remote commands reach the job panel before the operator ever
    // opens its tab.)
    m_ControlPanel->Initialize();
    if (m_JobPanel)
        m_JobPanel->EnsureInitialised();
    m_ControlPanel->SetJobPanel(m_JobPanel.get());
    QWidget* placeholder = m_Placeholder;
    // Without a placeholder the panels cover the whole page, tabs included.
    const QRect area = placeholder ? placeholder->geometry() : rect();
    if (placeholder)
        placeholder->hide();
    for (QWidget* panel : {static_cast<QWidget*>(m_ControlPanel.get()), JobPanelWindow(),
                           static_cast<QWidget*>(m_MessagesPanel.get())}) {
        if (!panel)
            continue;
        // Qt hides a widget when it moves to another parent, so the visible panel is chosen only
        // after this loop. Qt::Widget makes a panel that was built as a top-level dialog an
        // embedded child.
        panel->setParent(this);
        panel->setWindowFlags(Qt::Widget);
        panel->setGeometry(area);
    }
    ShowPanel(JobPanelWindow(), false);
    ShowPanel(m_MessagesPanel.get(), false);
    ShowPanel(m_ControlPanel.get(), true);
    // Connection changes are delivered through m_pCurrentPanel, which the tab handlers leave
    // alone, so the production panel hears of them even while another tab is open. m_pShownPanel
    // is the pointer that follows the tabs.
    m_pCurrentPanel = m_ControlPanel.get();
    m_pShownPanel = m_ControlPanel.get();

    // Made last, when the panels are already children of the page and have their rectangles.
    m_pLayout = std::make_unique<qx::ui::ScaleLayout>(this, size(), size());
    m_pLayout->AddAll();
}

bool COperationBaseDialog::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    return true;
}

// --- tabs ---------------------------------------------------------------------------------------

void COperationBaseDialog::SelectTab(int id)
{
    // All tabs are first painted as unselected, then the chosen one is coloured. repaint draws at
    // once, whereas update waits for the event loop.
    for (const int tabId : kTabs) {
        if (auto* tab = Item<CStockButton>(tabId)) {
            tab->SetBackgroundColor(kTabColor);
            tab->repaint();
        }
    }
    if (auto* tab = Item<CStockButton>(id)) {
        tab->SetBackgroundColor(kSelectedTabColor);
        tab->update();
    }
}

void COperationBaseDialog::OnTabMark()
{
    SelectTab(IDC_TAB_MARK);
    ShowPanel(JobPanelWindow(), false);
    ShowPanel(m_MessagesPanel.get(), false);
    ShowPanel(m_ControlPanel.get(), true);
    m_pShownPanel = m_ControlPanel.get();
}

void COperationBaseDialog::OnTabSetup()
{
    SelectTab(IDC_TAB_SETUP);
    ShowPanel(m_ControlPanel.get(), false);
    ShowPanel(m_MessagesPanel.get(), false);
    ShowPanel(JobPanelWindow(), true);
    // Null when there is no job panel; commands and refreshes then go nowhere until another tab is
    // chosen.
    m_pShownPanel = JobPanelWindow();
}

void COperationBaseDialog::OnTabMessages()
{
    SelectTab(IDC_TAB_MESSAGES);
    ShowPanel(m_ControlPanel.get(), false);
    ShowPanel(JobPanelWindow(), false);
    ShowPanel(m_MessagesPanel.get(), true);
    m_MessagesPanel->setFocus(Qt::OtherFocusReason);
    // The messages panel is not recorded as shown, so SendToControlPanel and RefreshControlPanel
    // do nothing while this tab is open.
    m_pShownPanel = nullptr;
}

bool COperationBaseDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_TAB_MARK:
        OnTabMark();
        return true;
    case IDC_TAB_SETUP:
        OnTabSetup();
        return true;
    case IDC_TAB_MESSAGES:
        OnTabMessages();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

void COperationBaseDialog::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored, and keeps the operator's tab. A show made by the program returns to the production
    // tab.
    if (!event->spontaneous())
        OnTabMark();
}

void COperationBaseDialog::hideEvent(QHideEvent* event)
{
    CUnicodeDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    // Only a hide made by the program gets here. The next show runs OnTabMark, which sets the
    // visibility of all three panels again.
    if (QWidget* job = JobPanelWindow())
        job->hide();
    m_ControlPanel->hide();
}

// --- what the main window asks ------------------------------------------------------------------

void COperationBaseDialog::SendToControlPanel(int id)
{
    // Despite the name, the command goes to whichever panel is shown. The cast yields null for a
    // null pointer or a panel that is not an IdDialog, and the command is then dropped.
    if (m_pShownPanel == m_ControlPanel.get())
        m_ControlPanel->DispatchCommand(id);
    else if (auto* dialog = dynamic_cast<qx::ui::IdDialog*>(m_pShownPanel))
        dialog->DispatchCommand(id);
}

void COperationBaseDialog::RefreshControlPanel()
{
    if (m_pShownPanel == m_ControlPanel.get())
        m_ControlPanel->Refresh();
    else if (m_pShownPanel && m_JobPanel)
        m_JobPanel->RefreshJobView();
}

void COperationBaseDialog::OnLaserConnected()
{
    if (m_pCurrentPanel)
        m_pCurrentPanel->OnConnected();
    if (m_JobPanel)
        m_JobPanel->EnableJobSelection();
    m_MessagesPanel->OnConnectionChange();
}

void COperationBaseDialog::OnLaserDisconnected()
{
    if (m_pCurrentPanel)
        m_pCurrentPanel->OnDisconnected();
    m_MessagesPanel->OnConnectionChange(false);
}

void COperationBaseDialog::StopMarking()
{
    // Goes straight to the production panel, so a stop works from any tab.
    m_ControlPanel->OnStop();
}

int COperationBaseDialog::GetLaserState()
{
    return m_ControlPanel->GetLaserState();
}

void COperationBaseDialog::SetLaserState(int state)
{
    m_ControlPanel->SetLaserState(state);
}

bool COperationBaseDialog::IsDirectStarted()
{
    return m_ControlPanel->IsDirectStarted();
}

void COperationBaseDialog::SetDirectStarted(bool started)
{
    m_ControlPanel->SetDirectStarted(started);
}

bool COperationBaseDialog::EthernetStartAllowed()
{
    return m_ControlPanel->IsEthernetStartAllowed();
}

void COperationBaseDialog::SetActualJob(const std::string& job)
{
    if (m_JobPanel)
        m_JobPanel->SetActualJob(job);
}

void COperationBaseDialog::RefreshJobList()
{
    if (m_JobPanel)
        m_JobPanel->RefreshJobSelection();
}

void COperationBaseDialog::GetJobPanelJobName(std::string& name)
{
    // Cleared first, so the caller gets an empty name rather than its old text when there is no
    // job panel.
    name.clear();
    if (m_JobPanel)
        m_JobPanel->GetShownJobName(name);
}

// --- the remote executor's requests -------------------------------------------------------------

std::intptr_t COperationBaseDialog::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Both ends of the range belong to the shell messages; everything else goes to the base
    // dialog.
    if (msg >= qx::shell::WM_QX_FIRST && msg <= qx::shell::WM_QX_LAST)
        return OnShellMessage(msg, wParam, lParam);
    return CUnicodeDialog::OnMessage(msg, wParam, lParam);
}

// The message parameters are ignored, because the request object carries the arguments. The return
// value is the answer to the sender: a state, a time, the job panel's result code, or 0.
std::intptr_t COperationBaseDialog::OnShellMessage(unsigned msg, std::uintptr_t, std::intptr_t)
{
    CQuorvantixCommands& request = m_Services.Commands();
    // Without a job panel the job requests fail as the automation server would.
    constexpr int kNoJobPanel = CQuorvantixCommands::qxcUndefinedError;
    qx::shell::IOperationJobPanel* job = m_JobPanel.get();
    switch (msg) {
    case qx::shell::WM_QX_REFRESH_JOB_VIEW:
        if (job) {
            job->RefreshJobSelection();
            job->RefreshJobView();
        }
        m_ControlPanel->Refresh();
        return 0;
    case qx::shell::WM_QX_GET_LASER_STATUS:
        return m_ControlPanel->GetLaserState();
    case qx::shell::WM_QX_START_LASER:
        // Answers 0 once OnStart returns, whatever came of the start.
        m_ControlPanel->OnStart();
        return 0;
    case qx::shell::WM_QX_SET_DATE:
    case qx::shell::WM_QX_SET_TIME: {
        // The fields are copied before the job panel is called, so the call does not depend on the
        // shared request staying unchanged meanwhile. The other job requests do the same.
        const std::string name = request.m_strField, value = request.m_strValue, unit = request.m_strFormat;
        if (!job)
            return kNoJobPanel;
        return msg == qx::shell::WM_QX_SET_DATE ? job->SetDateVariable(name, value, unit) : job->SetTimeVariable(name, value, unit);
    }
    case qx::shell::WM_QX_SET_SERIAL:
    case qx::shell::WM_QX_SET_EXTERN_TEXT: {
        const std::string name = request.m_strField, value = request.m_strValue;
        if (!job)
            return kNoJobPanel;
        return msg == qx::shell::WM_QX_SET_SERIAL ? job->SetSerialVariable(name, value) : job->SetPromptVariable(name, value);
    }
    case qx::shell::WM_QX_SET_VAR_LIST: {
        const std::string online = request.m_strSide, name = request.m_strOrderName, list = request.m_strVarList;
        return job ? job->SetVariableList(online, name, list) : kNoJobPanel;
    }
    case qx::shell::WM_QX_GET_VAR_LIST: {
        const std::string online = request.m_strSide, name = request.m_strOrderName;
        if (!job)
            return kNoJobPanel;
        std::string list;
        const int result = job->GetVariableList(online, name, list);
        // Written back whatever the result code is, so the sender has to check the code before
        // using the list.
        request.m_strVarList = list;
        return result;
    }
    case qx::shell::WM_QX_SET_TEMPLATE_ADJUST: {
        std::string name;
        int x = 0, y = 0, angle = 0;
        request.GetTemplateAdjustRequest(name, x, y, angle);
        // The request carries only offsets and an angle, so both scale factors are passed as 1.0.
        return job ? job->SetTemplateAdjust(name, x, y, angle, 1.0, 1.0) : kNoJobPanel;
    }
    case qx::shell::WM_QX_GET_TEMPLATE_ADJUST: {
        const std::string name = request.m_strName;
        if (!job)
            return kNoJobPanel;
        int x = 0, y = 0, angle = 0;
        double scaleX = 1.0, scaleY = 1.0;
        const int result = job->GetTemplateAdjust(name, x, y, angle, scaleX, scaleY);
        // The scale factors read from the job panel are dropped, as the request takes back only x,
        // y and angle.
        request.SetTemplateAdjustResult(x, y, angle);
        return result;
    }
    case qx::shell::WM_QX_GET_MARKING_TIME_LASER:
        return m_ControlPanel->GetMarkingTimeMs();
    case qx::shell::WM_QX_SET_MARKABLE_MATRIX_CELLS: {
        const std::string name = request.m_strOrderName, cells = request.m_strCellFlags;
        return job ? job->SetMarkableMatrixCells(name, cells) : kNoJobPanel;
    }
    case qx::shell::WM_QX_GET_ACTUAL_TEMPLATE_NAME: {
        std::string name;
        m_ControlPanel->GetActualTemplateName(name);
        // The name travels back in the request; the return value is 0 even when the name is empty.
        request.m_strActualTemplate = name;
        return 0;
    }
    // An unhandled number within the shell range is answered with 0 and does not reach the base
    // dialog.
    default:
        return 0;
    }
}
