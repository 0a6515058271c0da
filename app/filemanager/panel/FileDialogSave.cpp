// Saving and reloading the panes' databases.
#include <sys/stat.h>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/PanelCalls.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/UiHooks.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using Dlg = CQuorvantixFileDialog;

namespace {

// The read-only attribute of a file is its owner's write bit (read from the mode, so the
// question comes under root too). Unknown when the file cannot be read.
enum class ReadOnly { Unknown, No, Yes };

// Writes changed databases back, asks before changes are lost and reopens the database file.
// SaveDatabase chooses the pane by m_bFilePaneActive; AutoSave reaches it through
// AutoSaveDatabase, which lets it run only with autosave on. CanClose takes that path or asks
// through AskSaveChanges. m_bSaveNeeded is shared by the saving and reloading methods and decides
// whether a reload asks first.
ReadOnly ReadOnlyState(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return ReadOnly::Unknown;
    return (info.st_mode & S_IWUSR) ? ReadOnly::No : ReadOnly::Yes;
}

// Adds the owner's write bit and leaves the others alone: mode 0444 becomes 0644. Fails when the
// file is missing or its mode may not be changed.
bool ClearReadOnly(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && ::chmod(path.c_str(), info.st_mode | S_IWUSR) == 0;
}

// Asks 11392 for a read-only file; false when the user declines (nothing written then).
bool AgreeToWrite(const std::string& path)
{
    // Unknown counts as agreement, so an empty path or a file that does not exist raises no
    // question.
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

void Dlg::SaveShowingWait(qx::shell::CActiveDatabaseControl& control)
{
    qx::ui::WaitCursor wait;
    if (!SaveQuietly(control))
        UniMessageBoxId(16036, qx::ui::MB_OK);
}

// Saves the active pane without first asking whether it has changed, unlike SaveDatabase.
void Dlg::OnSave()
{
    qx::ui::WaitCursor wait;
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    // The question concerns the database file, so it is left out while the client is online.
    if (!(client && client->IsOnline()) && !AgreeToWrite(m_strFilePath))
        return;
    m_bSaveNeeded = 0;
    if (m_pActiveDatabaseControl && !SaveQuietly(*m_pActiveDatabaseControl))
        UniMessageBoxId(16036, qx::ui::MB_OK);
    RefreshDatabaseTree(m_bFilePaneActive != 0);
}

// Answers 1 only when a save fails; nothing to save counts as 0. The refresh argument matters for
// the file pane alone, as the controller tree is refreshed after each successful save.
int Dlg::SaveDatabase(bool refresh)
{
    if (m_bFilePaneActive) {
        if (!HasChangedQuietly(m_LeftDatabase))
            return 0;
        if (!SaveQuietly(m_LeftDatabase)) {
            UniMessageBoxId(16036, qx::ui::MB_OK);
            return 1;
        }
        m_bSaveNeeded = 0;
        if (refresh)
            RefreshDatabaseTree(true);
        return 0;
    }
    // A controller pane without a live connection has nothing to save, so its database is not even
    // asked for changes.
    if (!m_pConnection2 || !m_pConnection2->IsConnectedToLaser() || !HasChangedQuietly(m_RightDatabase))
        return 0;
    if (!SaveQuietly(m_RightDatabase)) {
        UniMessageBoxId(16036, qx::ui::MB_OK);
        return 1;
    }
    m_bSaveNeeded = 0;
    RefreshDatabaseTree(false);
    return 0;
}

// The unnamed pane argument has no effect: SaveDatabase reads the active pane itself.
int Dlg::AutoSaveDatabase(int, bool refresh)
{
    return m_pHost->IsAutosaveEnabled() ? SaveDatabase(refresh) : 0;
}

int Dlg::AutoSave(bool refresh)
{
    return AutoSaveDatabase(m_bFilePaneActive ? 1 : 0, refresh);
}

void Dlg::ReloadFileDatabase()
{
    // With autosave on, the flag is dropped here and the question below never comes up.
    if (m_pHost->IsAutosaveEnabled())
        m_bSaveNeeded = 0;
    if (m_bSaveNeeded) {
        if (UniMessageBoxId(11393, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
            return;
        m_bSaveNeeded = 0;
    }
    // The file pane becomes the active one and its file is read anew.
    SetActivePane(true);
    DisableActionButtons();
    if (!m_strFilePath.empty())
        OpenFileDatabase(m_strFilePath);
}

// Connects through m_pActiveConnection, so the file pane has to be active already;
// ReloadFileDatabase sees to that before its call.
void Dlg::OpenFileDatabase(const std::string& path)
{
    PruneDatabaseFileList();
    SelectDatabaseFile(path);
    bool connected = false;
    if (m_pActiveConnection)
        connected = m_pActiveConnection->ConnectW("Database", path);
    // The template name belongs to the previous file and is cleared before the status text is
    // built again.
    m_strFileTemplate.clear();
    UpdateStatusText();
    // When the connection fails, the tree and m_bHasFileDatabase stay as they were, while the
    // dirty flags and the tooltip are still set for the new path.
    if (connected) {
        m_bHasFileDatabase = 1;
        GetTree(true).EnableTree(true);
        RefreshDatabaseTree(m_bFilePaneActive != 0);
    }
    qx::MarkAllDirtyFlags(1);
    m_strToolTip = path;
    if (QWidget* reload = GetDlgItem(IDC_RELOAD))
        reload->setToolTip(QString::fromStdString(path));
}

bool Dlg::CanClose()
{
    if (m_pHost->IsAutosaveEnabled()) {
        AutoSave(false);
        return true;
    }
    return AskSaveChanges(true);
}

// False tells the caller not to go on. The file database comes first, so a Yes given there is
// already written when the user cancels at the controller's question.
bool Dlg::AskSaveChanges(bool cancelAllowed)
{
    const unsigned buttons = (cancelAllowed ? qx::ui::MB_YESNOCANCEL : qx::ui::MB_YESNO) | qx::ui::MB_ICONQUESTION;
    auto& catalog = qx::platform::TextCatalog::Instance();
    // Follows the name of the database, as in "a.db :  " and then text 16037.
    const std::string question = " :  " + catalog.GetText(16037);
    if (HasChangedQuietly(m_LeftDatabase)) {
        // Declining to write a read-only file ends here with false, before the save question
        // appears.
        if (!AgreeToWrite(m_strFilePath))
            return false;
        const int answer = UniMessageBox(Utf8ToCStringW(m_strFilePath + question), buttons);
        if (answer == qx::ui::IDCANCEL)
            return false;
        if (answer == qx::ui::IDYES)
            SaveShowingWait(m_LeftDatabase);
    }
    // This database has no file path to show, so text 16045 takes its place in the question.
    if (m_pConnection2 && m_pConnection2->IsConnectedToLaser() && HasChangedQuietly(m_RightDatabase)) {
        const int answer = UniMessageBox(Utf8ToCStringW(catalog.GetText(16045) + question), buttons);
        if (answer == qx::ui::IDCANCEL)
            return false;
        if (answer == qx::ui::IDYES)
            SaveShowingWait(m_RightDatabase);
    }
    return true;
}
