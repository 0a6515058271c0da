// The main window's messages, the direct-marking gate, command routing and caption status.
#include <QApplication>
#include <QString>

#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/CQuorvantixConnectionControl.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/Faults.h"
#include "uikit/QtText.h"
#include "uikit/WaitCursor.h"

using namespace qx::shell;

namespace {

// "Zugangsebene"
constexpr int kLevelLabel = 7158;

}  // namespace

// --- messages -------------------------------------------------------------------------------------------

std::intptr_t CQuorvantixUIDlg::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // A return of 0 stands for handled in most branches. The stop request can also return 3, the
    // XML command returns what its runner gives, and unknown messages go to the base dialog.
    switch (msg) {
    case WM_QX_REFRESH_ACTIVE_PANEL:
        // An open parameter dialog takes the refresh alone; the panel in front is not reloaded as
        // well.
        if (m_pActiveParameterDialog) {
            m_pActiveParameterDialog->ReloadValues();
            return 0;
        }
        switch (m_pCurrentPanel) {
        case Panel::Layout:
            // The panel layout is saved ahead of the reload, so what is saved is the arrangement
            // from before ReloadTemplate() runs.
            m_LayoutPanel->SavePanelLayout();
            m_LayoutPanel->ReloadTemplate();
            break;
        case Panel::Config:
            m_ConfigPanel->OnShellMessage(WM_QX_REFRESH_CONFIGURATION, 0, 0);
            break;
        case Panel::Operator:
            m_OperatorPanel->OnShellMessage(WM_QX_REFRESH_JOB_VIEW, 0, 0);
            break;
        default:
            break;
        }
        return 0;
    case WM_QX_STOP_LASER:
        return OnStopLaser();
    case WM_QX_SHOW_LAYOUT_PANEL:
        OnLayoutTab();
        return 0;
    case WM_QX_SHOW_MARKING_PANEL:
        OnOperatorTab();
        return 0;
    case WM_QX_SHOW_LASER_PREVIEW:
        if (ILaserPreview* preview = GetLaserPreview()) {
            preview->Show(wParam != 0);
            m_bLaserPreviewShown = wParam != 0;
            if (wParam != 0)
                preview->UpdatePreview(0);
        }
        return 0;
    case WM_QX_UPDATE_LASER_PREVIEW:
        // Tests the member and not GetLaserPreview(), which would create the window: an update for
        // a preview that was never made is dropped.
        if (m_pLaserPreview)
            m_pLaserPreview->UpdatePreview(static_cast<int>(wParam));
        return 0;
    case WM_QX_START_DIRECT_MARKING:
        // The production panel keeps the run's state: made now if it is not yet.
        if (IOperatorPanel* panel = GetOperatorPanel()) {
            // A ready laser goes to the prepare state only when no direct run is marked as
            // started, so a second start message during a run leaves the laser state alone.
            if (!panel->IsDirectStarted() && panel->GetLaserState() == kLaserStateReady)
                panel->SetLaserState(kLaserStatePrepare);
            // Set before Start() is called, so that the failure branch below can take it back.
            panel->SetDirectStarted(true);
        }
        if (IDirectMarking* direct = m_Services.Shell().directMarking; !direct || direct->Start() != 0) {
            // Nothing started: no marking will release the request that waits for one.
            if (m_OperatorPanel)
                m_OperatorPanel->SetDirectStarted(false);
            SetGate();
        }
        return 0;
    case WM_QX_DIRECT_MARKING_STARTED:
        if (IDirectMarking* direct = m_Services.Shell().directMarking)
            direct->FinishRun(false);
        // The member is used here because GetOperatorPanel() would build a missing panel only to
        // clear its flag.
        if (m_OperatorPanel)
            m_OperatorPanel->SetDirectStarted(false);
        // The gate opens last: the waiting request goes on only after the run is finished and the
        // panel's flag is cleared.
        SetGate();
        return 0;
    case WM_QX_DIRECT_MARKING_STOPPED:
        if (m_OperatorPanel)
            m_OperatorPanel->SetDirectStarted(false);
        if (IDirectMarking* direct = m_Services.Shell().directMarking)
            direct->FinishRun(true);
        SetGate();
        return 0;
    case WM_QX_SET_PREVIEW_SOURCE:
        if (ILaserPreview* preview = GetLaserPreview())
            preview->SetPreviewSource(static_cast<int>(wParam));
        return 0;
    case WM_QX_XML_COMMAND_DONE: {
        // The document in the executor's request record is run and replaced by the reply.
        auto& run = m_Services.Shell().runXmlCommands;
        // Calling an empty std::function throws, so an unset runner is reported and answered with
        // an error code instead.
        if (!run) {
            qx::platform::ReportUnfilledSeam("qx::shell::ShellServices::runXmlCommands");
            return CQuorvantixCommands::qxcUndefinedError;
        }
        return run(m_Services.Commands().m_strXml);
    }
    case WM_QX_LASER_STATE_REACHED:
        if (m_OperatorPanel)
            m_OperatorPanel->SetDirectStarted(false);
        SetGate();
        return 0;
    default:
        return CUnicodeDialog::OnMessage(msg, wParam, lParam);
    }
}

// Stops whatever is being marked. The second connection control names the active job: if that is
// the direct template, the direct run is stopped, its flag cleared and the gate opened, so that a
// request waiting for the run's end is released. Any other answer, an empty one included, is taken
// as production marking, which needs a database that is open and online; without both the result
// is 3 and nothing is stopped.
std::intptr_t CQuorvantixUIDlg::OnStopLaser()
{
    std::string answer;
    m_ConnectionControl2.SendAndWaitForAnswer("GetActJob:", answer);
    if (answer == kDirectTemplateAnswer) {
        if (IDirectMarking* direct = m_Services.Shell().directMarking)
            direct->Stop();
        if (m_OperatorPanel)
            m_OperatorPanel->SetDirectStarted(false);
        SetGate();
        return 0;
    }
    auto& services = m_Services.Shell();
    // Both queries are optional functions. One that is not set counts as "no", so a window without
    // them answers 3.
    const bool hasDatabase = services.databaseOpen && services.databaseOpen();
    const bool online = services.databaseOnline && services.databaseOnline();
    if (!hasDatabase || !online)
        return 3;
    // Without an operator panel there is no production run to stop here, and the result is still
    // 0.
    if (m_OperatorPanel)
        m_OperatorPanel->StopMarking();
    return 0;
}

// Makes the preview on the first call and keeps it in the window. If the maker returns null, the
// member stays null and the next call tries again, so callers must check the result.
ILaserPreview* CQuorvantixUIDlg::GetLaserPreview()
{
    if (!m_pLaserPreview)
        m_pLaserPreview = m_Makers.laserPreview(*this);
    return m_pLaserPreview.get();
}

// --- commands -----------------------------------------------------------------------------------------

bool CQuorvantixUIDlg::OnCommand(int id)
{
    switch (id) {
    case ID_TAB_FILE:
        OnFileTab();
        return true;
    case ID_TAB_OPERATOR:
        OnOperatorTab();
        return true;
    case ID_TAB_LAYOUT:
        OnLayoutTab();
        return true;
    case ID_TAB_CONFIG:
        OnConfigTab();
        return true;
    // The delete key is turned into the clear command, so key and menu command take the same way
    // through RouteCommand().
    case ID_ACCEL_DELETE:
        RouteCommand(ID_EDIT_CLEAR);
        return true;
    case ID_ACCEL_STORE:
        StoreTemplate(false);
        return true;
    case ID_ACCEL_SAVE_ALL:
        StoreTemplate(true);
        return true;
    case ID_ACCEL_TOOLBOX:
        // The key counts as handled in every panel, but only the layout editor in front receives
        // it.
        if (m_pCurrentPanel == Panel::Layout && m_LayoutPanel)
            m_LayoutPanel->SendToToolbox(ID_ACCEL_TOOLBOX);
        return true;
    case ID_EDIT_CLEAR:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_GROUP:
    case ID_UNGROUP:
    case ID_BRING_TO_FRONT:
    case ID_BRING_FORWARD:
    case ID_SEND_TO_BACK:
    case ID_SEND_BACKWARD:
    case ID_ACCEL_COPY_SPECIAL:
    case ID_ACCEL_SELECT_ALL:
    case ID_ACCEL_MEASURE:
        RouteCommand(id);
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

// Passes a command to the one panel in front that can take it; with forwarding switched off it is
// dropped. Panels are reached through the members, so routing does not create one.
void CQuorvantixUIDlg::RouteCommand(int id)
{
    if (!m_bForwardCommands)
        return;
    // The second argument is true for undo and redo only, which tells the editor's controller
    // those two from the other commands.
    if (m_pCurrentPanel == Panel::Layout && m_LayoutPanel)
        m_LayoutPanel->SendToController(id, id == ID_EDIT_UNDO || id == ID_EDIT_REDO);
    // These commands are for the layout editor alone. The range test relies on the accelerator ids
    // from ID_ACCEL_COPY_SPECIAL to ID_ACCEL_MEASURE being contiguous. ID_EDIT_COPY, for example,
    // passes on to the operator or configuration panel, while ID_EDIT_UNDO ends here.
    if ((id >= ID_ACCEL_COPY_SPECIAL && id <= ID_ACCEL_MEASURE) || id == ID_EDIT_UNDO || id == ID_EDIT_REDO)
        return;
    if (m_pCurrentPanel == Panel::Operator && m_OperatorPanel && m_OperatorPanel->HasControlPanel())
        m_OperatorPanel->SendToControlPanel(id);
    if (m_pCurrentPanel == Panel::Config && m_ConfigPanel && m_ConfigPanel->HasSubPage())
        m_ConfigPanel->SendToSubPage(id);
}

// Stores the layout editor's template, and does nothing while another panel is in front.
void CQuorvantixUIDlg::StoreTemplate(bool saveAll)
{
    if (m_pCurrentPanel != Panel::Layout || !m_LayoutPanel)
        return;
    {
        // The inner block ends the wait cursor before the save-all command runs.
        qx::ui::WaitCursor wait;
        const bool saved = m_LayoutPanel->StoreTemplate();
        // The file manager's automatic save steps in only when the editor reports that it did not
        // store. Save-all below follows in either case.
        if (!saved && m_FilePanel)
            m_FilePanel->AutoSave();
    }
    if (saveAll && m_FilePanel)
        m_FilePanel->OnShellCommand(ID_ACCEL_SAVE_ALL);
}

// --- caption status -----------------------------------------------------------------------------------

void CQuorvantixUIDlg::SetStatusText(std::u16string text)
{
    m_strCaptionTemplate = std::move(text);
    UpdateCaption();
}

void CQuorvantixUIDlg::SetStatusJob(std::u16string job)
{
    m_strCaptionJob = std::move(job);
    UpdateCaption();
}

void CQuorvantixUIDlg::SetStatusLaser(std::u16string laser)
{
    m_strCaptionLaser = std::move(laser);
    UpdateCaption();
}

void CQuorvantixUIDlg::SetStatusOnline(bool online)
{
    m_bCaptionOnline = online;
    UpdateCaption();
}

void CQuorvantixUIDlg::ShowStatusTemplate(bool show)
{
    m_bCaptionShowTemplate = show;
    UpdateCaption();
}

std::u16string CQuorvantixUIDlg::BuildCaptionStatus()
{
    // An empty cache never counts as valid, so the first call builds the text although the dirty
    // flag starts as false.
    if (!m_bCaptionDirty && !m_strCaptionCache.empty())
        return m_strCaptionCache;
    auto text = [](int id) { return qx::appui::LoadTextW(id); };
    std::u16string name;
    m_Services.config.GetProductName(name);
    std::u16string caption = name + u" " + u"      [";
    // Online shows the laser text, offline the job text; the other one is kept for the next
    // switch. With product name "P", offline and job "J", the caption is "P", seven blanks, then
    // "[", text 16043, ":J]".
    if (m_bCaptionOnline)
        caption += text(16045) + u":" + m_strCaptionLaser;
    else
        caption += text(16043) + u":" + m_strCaptionJob;
    caption += u"]";
    if (m_bCaptionShowTemplate)
        caption += u"  [" + text(16231) + u"  " + m_strCaptionTemplate + u"  ]";
    // Under password protection the level worked at ("Zugangsebene 0"): what the log-in
    // showed for a moment stays in sight, and so does a level changed on the program page.
    const CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    if (rights.IsAccessControl())
        caption += u"  [" + text(kLevelLabel) + u" " + qx::ui::ToU16(QString::number(rights.GetLevel())) + u"]";
    m_strCaptionCache = caption;
    m_bCaptionDirty = false;
    return caption;
}

// Shared last step of the status setters. The flag has to be set before the build, or
// BuildCaptionStatus() would return the cached text.
void CQuorvantixUIDlg::UpdateCaption()
{
    m_bCaptionDirty = true;
    // The window system draws the caption: the product name, then the status.
    SetUnicodeTitle(BuildCaptionStatus());
}
