// Saving and reloading the panes' databases.
#include <sys/stat.h>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/PaneSaving.h"
#include "app/filemanager/panel/PaneSources.h"
#include "app/filemanager/panel/PanelCalls.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using Dlg = CQuorvantixFileDialog;

namespace {

// The read-only attribute of a file is its owner's write bit (read from the mode, so the
// question comes under root too). Unknown when the file cannot be read.
enum class ReadOnly { Unknown, No, Yes };

// Saves and reopens databases on behalf of the dialog, whose members hold all the state used here.
// CPaneSaving works through m_panel, while AutoSave and AutoSaveDatabase stay with the dialog and
// forward to SaveDatabase. CanClose therefore goes out to the dialog and comes back when autosave
// is on, and asks through AskSaveChanges otherwise. OnSave, SaveDatabase and ReloadFileDatabase
// all clear m_bSaveNeeded, which decides whether a reload asks first.
ReadOnly ReadOnlyState(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return ReadOnly::Unknown;
    return (info.st_mode & S_IWUSR) ? ReadOnly::No : ReadOnly::Yes;
}

// Only the owner's write bit is added, so mode 0440 becomes 0640. The result is false if the mode
// cannot be read or changed.
bool ClearReadOnly(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && ::chmod(path.c_str(), info.st_mode | S_IWUSR) == 0;
}

// Asks 11392 for a read-only file; false when the user declines (nothing written then).
bool AgreeToWrite(const std::string& path)
{
    // Only a definite Yes leads to the question; a path that is empty or cannot be read passes as
    // agreed.
    if (ReadOnlyState(path) != ReadOnly::Yes)
        return true;
    if (UniMessageBoxId(11392, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
        return false;
    ClearReadOnly(path);
    return true;
}

using qx::filemanager::HasChangedQuietly;
using qx::filemanager::SaveQuietly;

}  // namespace

// Keeps a reference and no copy, so the dialog must outlive this object.
CPaneSaving::CPaneSaving(CQuorvantixFileDialog& panel) : m_panel(panel) {}

// A failure is shown as message 16036 and not returned, so AskSaveChanges goes on after it.
void CPaneSaving::SaveShowingWait(qx::shell::CActiveDatabaseControl& control)
{
    qx::ui::WaitCursor wait;
    if (!SaveQuietly(control))
        UniMessageBoxId(16036, qx::ui::MB_OK);
}

// An explicit save writes the active pane whether or not it reports changes.
void CPaneSaving::OnSave()
{
    qx::ui::WaitCursor wait;
    CDatabaseClient* client = &m_panel.GetServices().database;
    // An online client skips the read-only question, which is about the file's mode. Declining
    // leaves both the database and m_bSaveNeeded untouched.
    if (!(client && client->IsOnline()) && !AgreeToWrite(m_panel.m_strFilePath))
        return;
    m_panel.m_bSaveNeeded = 0;
    if (m_panel.m_pActiveDatabaseControl && !SaveQuietly(*m_panel.m_pActiveDatabaseControl))
        UniMessageBoxId(16036, qx::ui::MB_OK);
    m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
}

// Answers 0 for saved or unchanged and 1 for a failed save, which leaves m_bSaveNeeded as it was.
int CPaneSaving::SaveDatabase(bool refresh)
{
    if (m_panel.m_bFilePaneActive) {
        if (!HasChangedQuietly(m_panel.m_LeftDatabase))
            return 0;
        if (!SaveQuietly(m_panel.m_LeftDatabase)) {
            UniMessageBoxId(16036, qx::ui::MB_OK);
            return 1;
        }
        m_panel.m_bSaveNeeded = 0;
        // The caller can spare the file tree its refresh, as CanClose does; the controller branch
        // below refreshes without asking.
        if (refresh)
            m_panel.RefreshDatabaseTree(true);
        return 0;
    }
    // The connection is tested before the database, so a pane that is offline is never asked for
    // changes and counts as done.
    if (!m_panel.m_pConnection2 || !m_panel.m_pConnection2->IsConnectedToLaser() || !HasChangedQuietly(m_panel.m_RightDatabase))
        return 0;
    if (!SaveQuietly(m_panel.m_RightDatabase)) {
        UniMessageBoxId(16036, qx::ui::MB_OK);
        return 1;
    }
    m_panel.m_bSaveNeeded = 0;
    m_panel.RefreshDatabaseTree(false);
    return 0;
}

// With autosave off this answers 0 without looking at either database. The first argument is
// ignored, since the pane is read from m_bFilePaneActive.
int Dlg::AutoSaveDatabase(int, bool refresh)
{
    return m_pHost->IsAutosaveEnabled() ? m_pSaving->SaveDatabase(refresh) : 0;
}

int Dlg::AutoSave(bool refresh)
{
    return AutoSaveDatabase(m_bFilePaneActive ? 1 : 0, refresh);
}

// Answering No to 11393 leaves everything as it was: the flag stays set and the pane is not
// switched.
void CPaneSaving::ReloadFileDatabase()
{
    if (m_panel.GetHost().IsAutosaveEnabled())
        m_panel.m_bSaveNeeded = 0;
    if (m_panel.m_bSaveNeeded) {
        if (UniMessageBoxId(11393, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
            return;
        m_panel.m_bSaveNeeded = 0;
    }
    // The file pane becomes the active one and its file is read anew.
    m_panel.SetActivePane(true);
    m_panel.DisableActionButtons();
    // An empty path means no file was chosen; the pane is then active with its action buttons
    // disabled and nothing is opened.
    if (!m_panel.m_strFilePath.empty())
        OpenFileDatabase(m_panel.m_strFilePath);
}

// Expects the file pane to be active, as the connection used is the active one. The list entry is
// selected before the connection is tried.
void CPaneSaving::OpenFileDatabase(const std::string& path)
{
    m_panel.Sources().PruneDatabaseFileList();
    m_panel.Sources().SelectDatabaseFile(path);
    bool connected = false;
    if (m_panel.m_pActiveConnection)
        connected = m_panel.m_pActiveConnection->ConnectW("Database", path);
    m_panel.m_strFileTemplate.clear();
    m_panel.UpdateStatusText();
    // Only a successful connection enables the file tree and fills it; the steps after this block
    // run either way.
    if (connected) {
        m_panel.m_bHasFileDatabase = 1;
        m_panel.GetTree(true).EnableTree(true);
        m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
    }
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 1);
    m_panel.m_strToolTip = path;
    if (QWidget* reload = m_panel.GetDlgItem(CQuorvantixFileDialog::IDC_RELOAD))
        reload->setToolTip(QString::fromStdString(path));
}

// With autosave on, the active pane is saved without a question and its tree is not refreshed
// first.
bool CPaneSaving::CanClose()
{
    if (m_panel.GetHost().IsAutosaveEnabled()) {
        m_panel.AutoSave(false);
        return true;
    }
    return AskSaveChanges(true);
}

// Buttons follow cancelAllowed: without it the user can answer only Yes or No. No leaves a
// database unsaved and still lets the caller go on.
bool CPaneSaving::AskSaveChanges(bool cancelAllowed)
{
    const unsigned buttons = (cancelAllowed ? qx::ui::MB_YESNOCANCEL : qx::ui::MB_YESNO) | qx::ui::MB_ICONQUESTION;
    const std::string question = " :  " + qx::appui::LoadText(16037);
    if (HasChangedQuietly(m_panel.m_LeftDatabase)) {
        // Comes before the save question, so a user who keeps the file read-only is not asked to
        // save into it, and the caller gets false.
        if (!AgreeToWrite(m_panel.m_strFilePath))
            return false;
        const int answer = UniMessageBox(Utf8ToCStringW(m_panel.m_strFilePath + question), buttons);
        if (answer == qx::ui::IDCANCEL)
            return false;
        if (answer == qx::ui::IDYES)
            SaveShowingWait(m_panel.m_LeftDatabase);
    }
    // Reached only if the file database was unchanged or its question was not cancelled. A
    // controller that is not connected is passed over.
    if (m_panel.m_pConnection2 && m_panel.m_pConnection2->IsConnectedToLaser() && HasChangedQuietly(m_panel.m_RightDatabase)) {
        const int answer = UniMessageBox(Utf8ToCStringW(qx::appui::LoadText(16045) + question), buttons);
        if (answer == qx::ui::IDCANCEL)
            return false;
        if (answer == qx::ui::IDYES)
            SaveShowingWait(m_panel.m_RightDatabase);
    }
    return true;
}
