// The panes' choice: database files of the left pane (recent files, browsing, new files,
// the old ".ydb" form converted), marking systems of the right pane, the profile that keeps
// both, and the panes' local copies.
#include <QComboBox>
#include <QSignalBlocker>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/config/pages/CConfigConnectionsDlg.h"
#include "app/filemanager/import/CFileNewDBDlg.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/ControllerPane.h"
#include "app/filemanager/panel/PaneSaving.h"
#include "app/filemanager/panel/PaneSources.h"
#include "app/filemanager/panel/PaneTrees.h"
#include "app/filemanager/panel/PanelCalls.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/screen/DeviceColours.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/CUnicodeFileDialog.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/BoundedFile.h"
#include "platform/sys/ProfileStore.h"
#include "server/connection/IActiveConnectionControl.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using qx::appui::LoadText;
using Dlg = CQuorvantixFileDialog;
namespace fs = std::filesystem;

namespace {

// Image index given to each database file entry that AppendFileItem puts into the left list, for
// both the normal and the selected state.
constexpr int kFileImage = 4;
constexpr unsigned OFN_HIDEREADONLY = 0x00000004;
constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000;

// Process-wide: a new file was made and confirmed (the common ending stores the default
// names and opens it); a nested selection handler asks no save question.
bool g_newFileCreated = false;
bool g_suppressSaveQuestion = false;
// While this is set, IsServedController accepts a controller database before looking at its model
// name or the refused list. SetAllMode changes it for the whole process, not for one panel.
bool g_allMode = false;

// Sets the suppress flag for one nested call.
struct SuppressSaveQuestion {
    // Lives on the stack around a nested OnFileSelectionChanged, so the flag is also cleared when
    // that call returns early or throws. The outer handler has already dealt with unsaved changes;
    // without the guard the user could be asked twice for one choice.
    SuppressSaveQuestion() { g_suppressSaveQuestion = true; }
    ~SuppressSaveQuestion() { g_suppressSaveQuestion = false; }
};

// Gives the absolute, normalised form, so that two spellings of one path compare equal in the
// list: with "/data" as working directory, "jobs/../a.gz" becomes "/data/a.gz". Only the text is
// worked on, so the file need not exist. On an error the value comes back unchanged.
std::string FullPath(const std::string& value)
{
    std::error_code error;
    const fs::path full = fs::absolute(fs::path(value), error);
    return error ? value : full.lexically_normal().string();
}

// A new or converted database lives in a folder of its own: the chosen path without its
// extension, holding "<folder's last component>.gz".
void DatabaseLayout(const std::string& chosen, std::string& folder, std::string& file)
{
    // The stem drops only the last extension. "/data/jobs.gz" gives the folder "/data/jobs" and
    // the file "/data/jobs/jobs.gz"; "/data/a.b.gz" gives "/data/a.b" and "/data/a.b/a.b.gz".
    // Nothing is created on disk here.
    const fs::path path(chosen);
    const fs::path dir = path.parent_path() / path.stem();
    folder = dir.string();
    file = (dir / (path.stem().string() + ".gz")).string();
}

// Changes the choice with the list's signals blocked, so no selection handler runs. A caller that
// wants the source opened as well must call the handler itself, as InitPaneSelections does. An
// index of -1 leaves nothing chosen.
void SelectQuietly(QComboBox* list, int index)
{
    if (!list)
        return;
    const QSignalBlocker block(list);
    list->setCurrentIndex(index);
}

// A null list gives an empty text, so callers need not check the list first.
std::string ItemText(const CUnicodeComboboxEx* list, int index)
{
    std::string text;
    if (list)
        list->GetItemTextUtf8(index, text);
    return text;
}

}  // namespace

void Dlg::SetAllMode(bool all)
{
    g_allMode = all;
}

bool Dlg::IsAllMode()
{
    return g_allMode;
}

CPaneSources::CPaneSources(CQuorvantixFileDialog& panel) : m_panel(panel) {}

// Asks the active connection, not m_pConnection2, and counts a missing one as not connected.
// Callers may therefore use m_pActiveConnection without a null check once this has returned true.
bool CPaneSources::ConnectionConnected() const
{
    return m_panel.m_pActiveConnection && m_panel.m_pActiveConnection->IsConnectedToLaser();
}

// Makes the path the chosen entry and adds it only if the list does not hold it yet, so a file
// never gets a second entry through here. It does not open the file: callers follow it with
// OnFileSelectionChanged, CommonEnding or an open of their own.
void CPaneSources::AppendFileItem(const std::string& path)
{
    CUnicodeComboboxEx* list = m_panel.List(true);
    if (!list)
        return;
    int index = list->FindStringUtf8(-1, path);
    if (index < 0) {
        qx::appui::ComboBoxExItemUtf8 item;
        item.mask = qx::appui::CBEIF_TEXT | qx::appui::CBEIF_IMAGE | qx::appui::CBEIF_SELECTEDIMAGE;
        // An index of -1 appends at the end. SaveProfileState relies on this order, since it takes
        // the entries from the end as the ones worth keeping.
        item.iItem = -1;
        item.text = path;
        item.iImage = kFileImage;
        item.iSelectedImage = kFileImage;
        // Qt can change the current item by itself when an entry is inserted, for instance into an
        // empty list. The block keeps that from starting the selection handler.
        const QSignalBlocker block(list);
        index = list->InsertItemUtf8(item);
    }
    SelectQuietly(list, index);
}

// --- start-up and profile -------------------------------------------------------------------------------

void CPaneSources::InitPaneSelections()
{
    // Start-up order matters. The marking systems are listed first with none chosen, then the left
    // pane opens its file, and only then is the right choice read from the profile. Opening the
    // left file ends in SaveProfileState, which must not replace the stored right choice before it
    // has been read.
    m_panel.m_bFilePaneActive = 0;
    m_panel.SetActivePane(true);
    FillConnectionList();
    CUnicodeComboboxEx* files = m_panel.List(true);
    if (files) {
        const QSignalBlocker block(files);
        files->clear();
        // The two fixed entries come first: browsing at index 0, a new file at index 1. Other code
        // falls back to index 0, and SaveProfileState stops at the new-file entry when it walks
        // back from the end.
        files->AddTextUtf8(LoadText(16032));
        files->AddTextUtf8(LoadText(16033));
    }
    qx::platform::ProfileStore& profile = GetAppProfile();
    const int count = profile.GetProfileInt("LastRecentFiles", "Count", 4);
    // Slots are read from 1 upwards, the order in which SaveProfileState numbers them, so the list
    // keeps its order from one run to the next. Empty slots and paths already listed are skipped.
    for (int n = 1; n <= count; ++n) {
        const std::string value = profile.GetProfileString("LastRecentFiles", "FileLeft" + std::to_string(n), "");
        if (!value.empty() && files && files->FindStringUtf8(-1, FullPath(value)) < 0)
            AppendFileItem(FullPath(value));
    }
    m_panel.Sources().PruneDatabaseFileList();
    const std::string left = profile.GetProfileString("LastSelection", "ConnectionLeft", "");
    // The stored choice goes through FullPath like the recent files above, otherwise a relative
    // path would not match its own entry. With no stored choice, or one no longer listed, entry 0
    // is taken.
    const int leftIndex = left.empty() || !files ? -1 : files->FindStringUtf8(-1, FullPath(left));
    SelectQuietly(files, leftIndex < 0 ? 0 : leftIndex);
    // The choice above was made with signals blocked, so the handler has to be called by hand to
    // open the file.
    OnFileSelectionChanged();

    CUnicodeComboboxEx* systems = m_panel.List(false);
    const std::string right = profile.GetProfileString("LastSelection", "ConnectionRight", "");
    const int rightIndex = right.empty() || !systems ? -1 : systems->FindStringUtf8(-1, right);
    // A stored marking system counts only if it is still in the list. Otherwise the disconnect
    // entry at index 0 is chosen, and the handler below then has no system to connect to.
    if (rightIndex >= 0) {
        SelectQuietly(systems, rightIndex);
        m_panel.SetActivePane(false);
        if (m_panel.m_pConnection2 && m_panel.m_pConnection2->IsConnectedToLaser())
            m_panel.Controller().OnControllerConnected();
        else
            m_panel.Controller().OnControllerDisconnected();
    } else {
        SelectQuietly(systems, 0);
    }
    OnConnectionSelectionChanged();
}

// Stores the choice of both panes and the last database files of the left list. A list with
// nothing chosen leaves its stored choice as it was, which protects the right pane's entry while
// the left one opens at start-up.
void CPaneSources::SaveProfileState()
{
    qx::platform::ProfileStore& profile = GetAppProfile();
    CUnicodeComboboxEx* files = m_panel.List(true);
    CUnicodeComboboxEx* systems = m_panel.List(false);
    if (files && files->currentIndex() >= 0)
        profile.WriteProfileString("LastSelection", "ConnectionLeft", ItemText(files, files->currentIndex()));
    if (systems && systems->currentIndex() >= 0)
        profile.WriteProfileString("LastSelection", "ConnectionRight", ItemText(systems, systems->currentIndex()));
    if (!files)
        return;
    const int count = profile.GetProfileInt("LastRecentFiles", "Count", 4);
    const std::string newEntry = LoadText(16033);
    int k = 1;
    // Walks back from the last entry and fills the slots from the highest down. With a count of 4
    // and the entries browse, new, A, B, C, D, the loop writes D to FileLeft4, C to FileLeft3, B
    // to FileLeft2 and A to FileLeft1. With more files than slots, the ones nearest the top of the
    // list are left out.
    for (int i = files->count() - 1; i >= 0 && k <= count; --i, ++k) {
        const std::string text = ItemText(files, i);
        if (text == newEntry)
            break;
        if (!text.empty())
            profile.WriteProfileString("LastRecentFiles", "FileLeft" + std::to_string(count - k + 1), text);
    }
}

// --- the left pane: database files ---------------------------------------------------------------------

int CPaneSources::OnFileSelectionChanged()
{
    // Acts on the current entry of the left list: unsaved changes of the open file are settled
    // first, then the text decides between browsing, making a new file and opening the named one.
    // The order matters, because each of the three can replace the database that the changes
    // belong to.
    CUnicodeComboboxEx* files = m_panel.List(true);
    const int index = files ? files->currentIndex() : -1;
    if (index < 0)
        return -1;
    if (m_panel.GetHost().GetMode() == 2) {
        m_panel.m_bHasFileDatabase = 0;
        return 2;
    }
    m_panel.DisableActionButtons();
    m_panel.m_bHasFileDatabase = 1;
    // An empty m_strFilePath means no file is open, so there is nothing to save. With autosave on,
    // the panel saves without asking; otherwise the user decides, and any answer but Yes goes on
    // without saving.
    if (!g_suppressSaveQuestion && !m_panel.m_strFilePath.empty() && qx::filemanager::HasChangedQuietly(m_panel.m_LeftDatabase)) {
        if (m_panel.GetHost().IsAutosaveEnabled()) {
            m_panel.AutoSave(true);
        } else {
            const std::string question = m_panel.m_strFilePath + " :  " + LoadText(16037);
            if (UniMessageBox(Utf8ToCStringW(question), qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES)
                qx::filemanager::SaveQuietly(m_panel.m_LeftDatabase);
        }
    }
    const std::string text = ItemText(files, index);
    if (text == LoadText(16032))
        BrowseDatabaseFile();
    else if (text == LoadText(16033))
        NewDatabaseFile();
    else
        OpenSelectedFile(index, text);
    return 0;
}

// Lets the user pick an existing file, makes it the chosen entry and runs the selection handler
// again, which this time reaches OpenSelectedFile. On cancel the entry of the file open before is
// chosen again, without opening it anew.
void CPaneSources::BrowseDatabaseFile()
{
    CUnicodeComboboxEx* files = m_panel.List(true);
    const std::string filter = "Database Files " + CStringWToUtf8(m_panel.m_astrFilter[0]);
    // No default extension: a name typed without one is tried with ".gz" below.
    CUnicodeFileDialog dialog(true, "", m_panel.m_strFilePath, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, &m_panel,
                              Utf8ToCStringW(filter));
    if (dialog.DoModal() != qx::ui::IDOK) {
        m_panel.m_bHasFileDatabase = 0;
        const int current = files->FindStringUtf8(-1, m_panel.m_strFilePath);
        if (!m_panel.m_strFilePath.empty() && current >= 0)
            SelectQuietly(files, current);
        return;
    }
    std::string path = dialog.GetPathName();
    std::error_code error;
    // A chosen "/data/jobs" that does not exist becomes "/data/jobs.gz". Whether that file can be
    // used is decided later in OpenSelectedFile.
    if (!fs::exists(fs::path(path), error))
        path += ".gz";
    m_nPreviousFileSelection = files->currentIndex();
    AppendFileItem(path);
    const SuppressSaveQuestion suppress;
    OnFileSelectionChanged();
}

// Makes a database in three steps: the folder, the file through the connection, then the
// new-database dialog. Only a confirmed dialog makes the file the panel's own, and CommonEnding
// then stores the default names and opens it. A declined dialog undoes the file and returns to the
// previous one.
void CPaneSources::NewDatabaseFile()
{
    CUnicodeComboboxEx* files = m_panel.List(true);
    const std::string startText = ItemText(files, files->currentIndex());
    const std::string filter = "Database Files (*.gz)|*.gz|";
    CUnicodeFileDialog dialog(false, "gz", "", OFN_HIDEREADONLY | CUnicodeFileDialog::OFN_OVERWRITEPROMPT, filter,
                              &m_panel, Utf8ToCStringW(filter));
    dialog.SetTitle(LoadText(11389));
    if (dialog.DoModal() != qx::ui::IDOK) {
        const int found = files->FindStringUtf8(-1, m_panel.m_strFilePath);
        if (m_panel.m_strFilePath.empty()) {
            if (ConnectionConnected())
                m_panel.SetActivePane(false);
            return;
        }
        if (found >= 0) {
            SelectQuietly(files, found);
            m_panel.Saving().ReloadFileDatabase();
        }
        CommonEnding(startText);
        return;
    }
    std::string folder, file;
    DatabaseLayout(dialog.GetPathName(), folder, file);
    std::error_code error;
    // This must be asked before CreateFolderOfFile, since afterwards the folder is there in either
    // case. The answer decides whether declining may delete the whole folder or only the new file;
    // a folder that was there before may hold other files.
    const bool folderIsNew = !fs::exists(fs::path(folder), error);
    if (!CreateFolderOfFile(file)) {
        m_panel.Controller().ShowMessageOrVersionConflict(16035);
        return;
    }
    bool made = false;
    try {
        // A missing connection and a DispatchException both leave made at false, so they end in
        // the same message as a plain refusal.
        made = m_panel.m_pConnection1 && m_panel.m_pConnection1->ConnectW("NewDatabase", file);
    } catch (const qx::DispatchException&) {
    }
    if (!made) {
        m_panel.Controller().ShowMessageOrVersionConflict(16035);
        CommonEnding(startText);
        return;
    }
    if (CreateFileDatabase()) {
        // CommonEnding reads and clears this flag. The path and the list entry have to be set
        // before that call, because its nested selection handler opens whatever entry is then
        // chosen.
        g_newFileCreated = true;
        m_panel.m_strFilePath = file;
        AppendFileItem(file);
        CommonEnding(startText);
        return;
    }
    // Declined: the new file goes (with the folder made for it and the own files written
    // beside it), the previous database file comes back.
    fs::remove(fs::path(file), error);
    if (folderIsNew)
        DeleteGzFolder(folder);
    const std::string previous = m_panel.m_strFilePath;
    const int found = files->FindStringUtf8(-1, previous);
    if (found >= 0)
        SelectQuietly(files, found);
    // If the user chose the path of the file already open, its contents were just replaced, so the
    // panel's reload is used. Any other previous file is only connected again, since NewDatabase
    // had taken over the connection.
    if (file == previous)
        m_panel.Saving().ReloadFileDatabase();
    else if (m_panel.m_pConnection1 && !previous.empty())
        m_panel.m_pConnection1->ConnectW("Database", previous);
    if (m_panel.m_strFilePath.empty())
        m_panel.SetActivePane(false);
    m_panel.UpdateButtons();
}

// Opens the file behind a list entry, converting the old form first. The index must be that of the
// current entry, as OnFileSelectionChanged passes it. Success ends in CommonEnding, failure in
// FailOpen, and an unusable entry is dropped from the list.
void CPaneSources::OpenSelectedFile(int index, const std::string& text)
{
    CUnicodeComboboxEx* files = m_panel.List(true);
    const std::string extension = CDBFile::ExtensionOf(text);
    std::error_code error;
    // An entry without an extension, or one that fails the outside-file check, never reaches the
    // connection. It leaves the list and the handler runs again on entry 0, the browse entry, so
    // the user can pick another file.
    if (extension.empty() || qx::CheckOutsideFile(text) != qx::OutsideFileError::None) {
        {
            const QSignalBlocker block(files);
            files->removeItem(index);
        }
        SelectQuietly(files, 0);
        OnFileSelectionChanged();
        return;
    }
    bool converted = true;
    // "/data/jobs.ydb" is converted into the folder "/data/jobs", and the panel's file becomes
    // "/data/jobs/jobs.gz". The old entry is replaced by the new path, and after a successful
    // conversion the source is renamed to "/data/jobs.ydb.old". The rename reports through the
    // error code, so a failure there does not stop the opening.
    if (extension == "ydb") {
        std::string folder, file;
        DatabaseLayout(text, folder, file);
        UniMessageBox(Utf8ToCStringW(qx::appui::FormatText(11396, folder)), qx::ui::MB_OK);
        converted = CDBFile::ConvertYdbFile(text, folder);
        m_panel.m_strFilePath = file;
        m_nPreviousFileSelection = files->currentIndex();
        {
            const QSignalBlocker block(files);
            files->removeItem(index);
        }
        AppendFileItem(file);
        // The old file is put aside only when its converted copy exists; otherwise it keeps
        // its name, so that it can be chosen again.
        if (converted)
            fs::rename(fs::path(text), fs::path(text + ".old"), error);
    } else {
        m_panel.m_strFilePath = text;
    }
    // The last two are handed to ConnectExW and only choose the message on failure: with either
    // one set FailOpen shows 17643, otherwise 16034 or a version conflict. After a failed
    // conversion no connection is tried and both stay false.
    bool opened = false, filling = false, matrix = false;
    if (converted && m_panel.m_pConnection1) {
        try {
            opened = m_panel.m_pConnection1->ConnectExW("Database", m_panel.m_strFilePath, filling, matrix);
        } catch (const qx::DispatchException&) {
        }
    }
    if (!opened) {
        FailOpen(filling || matrix);
        return;
    }
    m_panel.SetActivePane(true);
    m_panel.m_LeftTree.EnableTree(true);
    m_panel.m_strFileTemplate.clear();
    m_panel.UpdateStatusText();
    m_panel.ReloadPane(true, true);
    // PruneDatabaseFileList compares list entries with this text to recognise the open file, so it
    // has to be the exact path and not just something to display.
    m_panel.m_strToolTip = m_panel.m_strFilePath;
    if (QWidget* reload = m_panel.GetDlgItem(CQuorvantixFileDialog::IDC_RELOAD))
        reload->setToolTip(QString::fromStdString(m_panel.m_strFilePath));
    CommonEnding(text);
}

// Brings the left pane into the state of no open file: the failed entry leaves the list, the tree
// is emptied and disabled, and the right pane takes over if its tree is enabled.
void CPaneSources::FailOpen(bool flagged)
{
    if (flagged)
        UniMessageBoxId(17643, qx::ui::MB_OK);
    else
        m_panel.Controller().ShowMessageOrVersionConflict(16034);
    CUnicodeComboboxEx* files = m_panel.List(true);
    {
        const QSignalBlocker block(files);
        files->removeItem(files->currentIndex());
    }
    SelectQuietly(files, m_nPreviousFileSelection);
    m_panel.m_LeftTree.DeleteAllItems();
    m_panel.m_LeftTree.EnableTree(false);
    if (QWidget* right = m_panel.GetDlgItem(CQuorvantixFileDialog::IDC_RIGHT_TREE); right && right->isEnabled())
        m_panel.SetActivePane(false);
    // With an empty path the next selection skips the save question, which would otherwise concern
    // a file that is no longer open.
    m_panel.m_strFilePath.clear();
    SelectQuietly(files, 0);
    // The file open before was closed for the attempt: none is open now.
    m_panel.CloseFileDatabase();
    m_panel.UpdateStatusText();
    m_panel.Trees().UpdatePaneHeader(true);
    m_panel.UpdateButtons();
}

// The shared last step after a file was opened, created or its creation cancelled: it refreshes
// the tree and buttons, saves the profile and lets the panel autosave. For a new file it also
// opens the file, which leads back here through OpenSelectedFile.
void CPaneSources::CommonEnding(const std::string& startText)
{
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 1);
    if (g_newFileCreated) {
        // Cleared before the nested handler runs. That handler reaches CommonEnding again when the
        // file opens, and a flag still set would make it store the defaults and open the file
        // without end.
        g_newFileCreated = false;
        m_panel.GetServices().database.StoreDefaults();
        // The names are written before the file is read again, which would drop them.
        qx::filemanager::SaveQuietly(m_panel.m_LeftDatabase);
        const SuppressSaveQuestion suppress;
        OnFileSelectionChanged();
    }
    m_strLastOpened = startText;
    m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
    m_panel.UpdateButtons();
    SaveProfileState();
    m_panel.AutoSave(false);
}

// Runs the new-database dialog, or the runner set in its place, on the database that
// NewDatabaseFile has just connected. False means the user declined and nothing was saved here;
// the caller then removes the file.
bool CPaneSources::CreateFileDatabase()
{
    bool confirmed = false;
    if (m_newDatabaseRunner) {
        confirmed = m_newDatabaseRunner(*&m_panel);
    } else {
        CFileNewDBDlg dialog(m_panel.m_LeftDatabase, m_panel.m_RightDatabase, m_panel.m_pConnection1, m_panel.m_pConnection2, &m_panel);
        confirmed = dialog.DoModal() == qx::ui::IDOK;
    }
    if (!confirmed)
        return false;
    qx::filemanager::SaveQuietly(m_panel.m_LeftDatabase);
    // The tree is refreshed for the pane that was active until now, so this has to come before the
    // flag is reset below.
    m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
    m_panel.m_bFilePaneActive = 0;
    m_panel.SetActivePane(true);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 1);
    return true;
}

// --- the right pane: marking systems ---------------------------------------------------------------------

void CPaneSources::FillConnectionList()
{
    // Rebuilds the right list: disconnect at index 0, edit at index 1, then the systems the
    // connection reports, leaving out nameless ones. The list ends with nothing chosen, so each
    // caller has to select an entry afterwards.
    CUnicodeComboboxEx* systems = m_panel.List(false);
    if (!systems)
        return;
    {
        const QSignalBlocker block(systems);
        systems->clear();
        systems->AddTextUtf8(LoadText(11328));
        systems->AddTextUtf8(LoadText(11327));
        if (m_panel.m_pConnection2 && m_panel.m_SystemsList.IsValid()) {
            qx::DispatchPtr list = m_panel.m_SystemsList.FetchDispatch();
            if (m_panel.m_pConnection2->CallBool(IActiveConnectionControl::GetAllConnections, {qx::Variant::Ref(&list)})) {
                for (bool more = m_panel.m_SystemsList.StepFirst(); more; more = m_panel.m_SystemsList.Next()) {
                    std::string name;
                    if (m_panel.m_SystemsList.GetPropertyW("Name", name) && !name.empty())
                        systems->AddTextUtf8(name);
                }
            }
        }
        // Nothing is chosen until the caller chooses: a profile saved meanwhile (the left
        // pane opening its file at start-up) must not take the first item for the choice.
        systems->setCurrentIndex(-1);
    }
    // More than the two fixed entries means at least one marking system is known. With none, an
    // existing connection is closed, or the right tree is disabled and the left pane becomes
    // active.
    if (systems->count() > 2)
        return;
    if (m_panel.m_bConnected) {
        if (m_panel.m_pActiveConnection)
            m_panel.m_pActiveConnection->Disconnect();
    } else {
        m_panel.m_RightTree.EnableTree(false);
        m_panel.UpdateStatusText();
        m_panel.SetActivePane(true);
    }
}

void CPaneSources::OnConnectionSelectionChanged()
{
    // While EditConnections is open the flag is 0, so a selection change arriving in the meantime
    // does not start a connection.
    if (!m_panel.m_bListHandlingEnabled)
        return;
    qx::ui::WaitCursor wait;
    m_panel.DisableActionButtons();
    if (CBmpButton* reconnect = m_panel.Button(CQuorvantixFileDialog::IDC_RECONNECT))
        reconnect->Enable(true);
    CUnicodeComboboxEx* systems = m_panel.List(false);
    const int index = systems ? systems->currentIndex() : -1;
    if (index < 0)
        return;
    const std::string text = ItemText(systems, index);
    const std::string disconnect = LoadText(11328);
    if (text == disconnect) {
        // Without a connection the disconnect entry only brings the left pane forward. With one,
        // m_bConnected is cleared and the code goes on into the branch below, where the entry's
        // own text is passed to ConnectToMarkingSystem to end the connection.
        if (!m_panel.m_bConnected) {
            m_panel.SetActivePane(true);
            m_panel.UpdateButtons();
            return;
        }
        m_panel.m_bConnected = 0;
        if (CBmpButton* reconnect = m_panel.Button(CQuorvantixFileDialog::IDC_RECONNECT))
            reconnect->Enable(false);
    }
    if (text != LoadText(11327)) {
        m_panel.SetActivePane(false);
        // Connecting reads the marking system's database: seconds for a large one. The window
        // comes only when the read shows progress: serving events before the connection stands
        // would run what a remote client's connect has posted in its middle.
        qx::ui::LongWork work(text == disconnect ? std::string("Verbindung wird getrennt ...") : "Verbinde mit " + text + " ...",
                              qx::ui::LongWork::kAfterAMoment);
        ConnectToMarkingSystem(text);
        // This runs whether or not connecting succeeded. It is the call that exports and loads the
        // pane's local copy; the ReloadPane inside ConnectToMarkingSystem leaves the export out.
        m_panel.ReloadPane(false, true);
        qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 1);
        if (text == disconnect) {
            m_panel.SetActivePane(true);
            if (CBanner* header = m_panel.Header(false)) {
                header->SetBkColor(CQuorvantixFileDialog::kBackground);
                header->update();
            }
        }
        m_panel.UpdateButtons();
        SaveProfileState();
        if (ConnectionConnected()) {
            m_panel.SetActivePane(false);
            m_panel.RefreshDatabaseTree(false);
            m_panel.AutoSave(true);
            std::string answer;
            m_panel.m_pActiveConnection->SendAndWaitForAnswerW("SetClientReady:1:", answer);
        }
        return;
    }
    // "<Markiersysteme bearbeiten>"
    m_panel.m_bListHandlingEnabled = 0;
    // The connected system's name is kept because editing may rebuild the list and lose the
    // choice. If the name is still listed it is chosen again and the connection stays; if it is
    // gone, the disconnect entry is chosen and the connection is closed.
    std::string current;
    if (ConnectionConnected()) {
        std::u16string name, type, address;
        int32_t port = 0;
        if (m_panel.m_pActiveConnection->CallBool(IActiveConnectionControl::GetConnectionInfoW,
                                          {qx::Variant::Ref(&name), qx::Variant::Ref(&type), qx::Variant::Ref(&address),
                                           qx::Variant::Ref(&port)}))
            current = CStringWToUtf8(name);
    }
    EditConnections();
    const int found = current.empty() ? -1 : systems->FindStringUtf8(-1, current);
    if (found >= 0) {
        SelectQuietly(systems, found);
    } else {
        SelectQuietly(systems, 0);
        if (!current.empty() && m_panel.m_bConnected && m_panel.m_pActiveConnection)
            m_panel.m_pActiveConnection->Disconnect();
    }
    m_panel.m_bListHandlingEnabled = 1;
    m_panel.UpdateButtons();
}

// Closes the connection and runs the selection handler on the unchanged entry, so the same system
// is connected again. With m_bConnected at 0, the disconnect entry takes its short way and just
// activates the left pane.
void CPaneSources::OnReconnect()
{
    m_panel.SetActivePane(false);
    m_panel.m_bConnected = 0;
    if (m_panel.m_pActiveConnection)
        m_panel.m_pActiveConnection->Disconnect();
    OnConnectionSelectionChanged();
}

// Connects by name and refreshes the right pane. A failure is explained from the connection's
// LastError text and makes the left pane active. The disconnect entry's text also comes through
// here as a name, which is why the general message leaves it out.
void CPaneSources::ConnectToMarkingSystem(const std::string& name)
{
    bool connected = false, filling = false, matrix = false;
    if (m_panel.m_pActiveConnection) {
        try {
            connected = m_panel.m_pActiveConnection->ConnectExW("Ethernet", name, filling, matrix);
        } catch (const qx::DispatchException&) {
        }
    }
    if (connected) {
        m_panel.m_strMarkingSystem = name;
        m_panel.ReloadPane(false, false);
        m_panel.UpdateStatusText();
        m_panel.RefreshDatabaseTree(false);
        return;
    }
    std::string error;
    if (m_panel.m_pActiveConnection)
        m_panel.m_pActiveConnection->GetPropertyW("LastError", error);
    // An error of the form "CF:address:count" gets its own message. "CF:unit7:3" loses its first
    // three characters, and the first colon of "unit7:3" splits it into the address "unit7" and
    // the count "3". Without that second colon no message is shown.
    if (error.size() > 3 && error.compare(0, 3, "CF:") == 0) {
        const std::string fields = error.substr(3);
        const std::size_t colon = fields.find(':');
        if (colon != std::string::npos) {
            const std::string address = fields.substr(0, colon);
            const std::string count = fields.substr(colon + 1);
            UniMessageBox(Utf8ToCStringW(qx::appui::FormatText(7379, count, address)), qx::ui::MB_OK);
        }
    } else if (name != LoadText(11328) && m_panel.GetHost().IsMainWindowVisible()) {
        const std::string reason = LoadText(filling || matrix ? 11826 : 11818);
        UniMessageBox(Utf8ToCStringW(reason + ": " + error), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
    }
    m_panel.SetActivePane(true);
}

void CPaneSources::EditConnections()
{
    if (!m_panel.m_pConnection2)
        return;
    CConfigConnectionsDlg dialog(*m_panel.m_pConnection2, &m_panel);
    if (dialog.DoModal() != qx::ui::IDOK)
        return;
    const std::string file = dialog.GetConfigFile();
    // The connection gets the new file before the list is filled again, because FillConnectionList
    // asks this same connection for the systems.
    m_panel.m_pConnection2->SetPropertyW("ConfigFile", file);
    GetAppProfile().WriteProfileString("Connection", "ConnectionFile", file);
    FillConnectionList();
}

// --- the panes' local copies -------------------------------------------------------------------------------

void Dlg::ReloadPane(bool left, bool exportCopy)
{
    // Updates the job name for the pane and, with exportCopy, replaces its local copy: the
    // database is exported to a temporary folder and LoadPaneCopy reads it from there. The left
    // pane has no actual job, so its name is cleared; the right one is read from the connected
    // laser.
    m_pHost->RefreshEditorViews();
    CDatabaseClient* client = &m_Services.database;
    if (left) {
        if (client)
            client->SetActualJobName({});
    } else if (m_pConnection2 && m_pConnection2->IsConnectedToLaser()) {
        m_LaserControl.SetConnection(m_pDispatch2);
        std::string job;
        m_LaserControl.GetPropertyW("ActualJob", job);
        if (client)
            client->SetActualJobName(job);
        qx::MarkAllDirtyFlags(m_Services.uiHooks, 32);
    }
    if (exportCopy) {
        std::error_code error;
        // m_strTempFile is used as a folder. One left from an earlier export is removed first, so
        // that the copy is not read together with old files.
        if (fs::exists(fs::path(m_strTempFile), error))
            DeleteGzFolder(m_strTempFile);
        EnsureDirectoryExists(m_strTempFile);
        bool exported = false;
        try {
            // The file name is taken from m_strTempGzFile and put into the temporary folder.
            // LoadPaneCopy builds the same path again, so the two expressions must be changed
            // together.
            exported = GetDatabaseControl(left).ExportW(m_strTempFile + "/" + fs::path(m_strTempGzFile).filename().string(),
                                                        true);
        } catch (const qx::DispatchException&) {
        }
        if (exported)
            LoadPaneCopy(left);
        else
            DeleteGzFolder(m_strTempFile);
    }
    qx::MarkAllDirtyFlags(m_Services.uiHooks, 2);
}

// Reads the exported file into a database that m_ownCopy owns for the side; the other holders get
// a plain pointer. If reading fails, the side is left without a copy, since the old one is already
// gone. The temporary folder is deleted on each way out.
void Dlg::LoadPaneCopy(bool left)
{
    const int side = left ? 0 : 1;
    CDatabaseClient* client = &m_Services.database;
    // The client is told only of the active pane's copy: its controls are that pane's. Its
    // variable list of the side reads the old copy: it goes first.
    SetLocalDatabase(left, nullptr);
    ReleaseClientVarList(side);
    m_ownCopy[side].reset();
    const std::string copy = m_strTempFile + "/" + fs::path(m_strTempGzFile).filename().string();
    auto database = std::make_unique<CPerDatabase>();
    // The file layer reads the copy with its own files from the copy's folder; the
    // process's working directory stays as it is.
    const bool read = CDBFile::ReadDatabase(*database, copy);
    if (!read) {
        DeleteGzFolder(m_strTempFile);
        return;
    }
    m_ownCopy[side] = std::move(database);
    CPerDatabase* local = m_ownCopy[side].get();
    // A controller that is not served still has its copy kept in m_ownCopy, but the copy is not
    // passed to SetLocalDatabase or the client, and the pane is shown as disconnected.
    if (!left && !m_pSources->IsServedController(*local)) {
        DeleteGzFolder(m_strTempFile);
        (left ? m_pFileDatabase : m_pLaserDatabase) = local;
        m_pController->OnControllerDisconnected();
        return;
    }
    SetLocalDatabase(left, local);
    if (client) {
        client->CreateVarList(side, local);
        client->RedrawPreview(side);
    }
    DeleteGzFolder(m_strTempFile);
}

// Closes the left file and lets go of its copy. The pointer and the client's variable list go
// before m_ownCopy is reset, because they refer to that object. m_strFilePath is not touched, so a
// caller that wants no current file must clear it, as FailOpen does.
void Dlg::CloseFileDatabase()
{
    m_bHasFileDatabase = 0;
    if (m_pConnection1)
        m_pConnection1->Disconnect();
    SetLocalDatabase(true, nullptr);
    ReleaseClientVarList(0);
    m_ownCopy[0].reset();
    m_strFileTemplate.clear();
    m_strToolTip.clear();
    if (QWidget* reload = GetDlgItem(IDC_RELOAD))
        reload->setToolTip({});
}

// Decides by the model name in the entry Laser/NAME. A missing entry, one of another type or an
// empty text is not served, unless all mode is on.
bool CPaneSources::IsServedController(const CPerDatabase& database) const
{
    if (g_allMode)
        return true;
    const auto* text = dynamic_cast<const CTextString*>(database.GetEntry("Laser", "NAME"));
    if (!text)
        return false;
    const char* model = text->GetText();
    if (!model || !*model)
        return false;
    std::istringstream refused(
        GetAppProfile().GetProfileString(CQuorvantixFileDialog::kRefusedModelsSection, CQuorvantixFileDialog::kRefusedModelsKey, ""));
    // The profile holds the refused models separated by semicolons. "A1;B2;" refuses exactly "A1"
    // and "B2"; upper and lower case count, and "A10" is not refused. Empty parts are skipped, and
    // with no stored list no model is refused by name.
    for (std::string name; std::getline(refused, name, ';');) {
        if (!name.empty() && name == model)
            return false;
    }
    return true;
}

void CPaneSources::PruneDatabaseFileList()
{
    CUnicodeComboboxEx* list = m_panel.List(true);
    if (!list)
        return;
    const std::string newEntry = LoadText(16033);
    const std::string browseEntry = LoadText(16032);
    bool selectedMissing = false;
    // The index moves on only when an entry is kept. After a removal the next entry has moved to
    // the same index and must be looked at there.
    for (int i = 0; i < list->count();) {
        std::string text;
        list->GetItemTextUtf8(i, text);
        if (text == newEntry || text == browseEntry || FileExistsW(W(text))) {
            ++i;
            continue;
        }
        if (text == m_panel.m_strToolTip) {
            selectedMissing = true;
            ++i;
            continue;
        }
        list->removeItem(i);
    }
    // The selected file is written again rather than dropped.
    if (selectedMissing && !m_panel.m_LeftDatabase.SaveDatabase(true))
        UniMessageBoxId(16036, qx::ui::MB_OK);
}

// False means the name is not listed, and the previous choice then stays. No connection is made,
// because the blocked signal keeps the selection handler from running.
bool CPaneSources::SelectMarkingSystem(const std::string& name)
{
    CUnicodeComboboxEx* list = m_panel.List(false);
    const int index = list ? list->FindStringUtf8(-1, name) : -1;
    if (index < 0)
        return false;
    const QSignalBlocker block(list);
    list->setCurrentIndex(index);
    return true;
}

// The path becomes the panel's file even when there is no list to show it in. Nothing is opened or
// checked on disk here, and the file that was open before is neither saved nor closed.
bool CPaneSources::SelectDatabaseFile(const std::string& path)
{
    m_panel.m_strFilePath = path;
    CUnicodeComboboxEx* list = m_panel.List(true);
    if (!list)
        return true;
    int index = list->FindStringUtf8(-1, path);
    if (index < 0) {
        qx::appui::ComboBoxExItemUtf8 item;
        item.mask = qx::appui::CBEIF_TEXT | qx::appui::CBEIF_IMAGE | qx::appui::CBEIF_SELECTEDIMAGE;
        item.iItem = -1;
        item.text = path;
        item.iImage = 4;
        item.iSelectedImage = 4;
        index = list->InsertItemUtf8(item);
    }
    const QSignalBlocker block(list);
    list->setCurrentIndex(index);
    return true;
}

// Writes only when the connection could give its file, so a missing connection or a failed read
// leaves the stored setting as it is.
void CPaneSources::SaveConnectionFileSetting()
{
    std::string file;
    if (m_panel.m_pConnection2 && m_panel.m_pConnection2->GetPropertyW("ConfigFile", file))
        GetAppProfile().WriteProfileString("Connection", "ConnectionFile", file);
}

void Dlg::SaveConnectionFile()
{
    m_pSources->SaveConnectionFileSetting();
}
