// Remote database commands: connecting the controller pane, refreshing the panes, creating a
// database file, importing and exporting single objects and template files. Each answers with
// a result code the executor passes on; none shows a message.
#include <filesystem>

#include "app/filemanager/import/CFileNewDBDlg.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/PanelCalls.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/UiHooks.h"
#include "core/persist/CPerDatabase.h"

using Dlg = CQuorvantixFileDialog;
namespace fs = std::filesystem;

namespace {

// Executes requests whose names, paths and flags lie in the shared CQuorvantixCommands object. The
// import and export handlers check the client's local database, which is null without a client,
// before they touch the active pane's database control. Templates arrive through a file:
// OpenTemplateFile connects it, FirstJobOfThirdDatabase finds its job, and
// CopyEntryWithDependencies moves that job over, in this order. Handlers that change a database
// then refresh the tree and mark dirty flags.
CPerDatabase* CurrentLocalDatabase()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client ? client->GetDatabase() : nullptr;
}

// The existence checks look for a template under "Order"; other categories pass unchanged, so
// "Logo" stays "Logo".
std::string LocalCategory(const std::string& category)
{
    return category == "Template" ? "Order" : category;
}

}  // namespace

// Answers 0 when connected, 1 when not, and qxcInvalidLaserName for a name that cannot be
// selected. Without a request, or with an empty name, it reconnects with the present selection.
int Dlg::OnConnectOnlineDb()
{
    CQuorvantixCommands* request = CQuorvantixCommands::GetInstance();
    // A name the connection file does not hold must not connect whatever is selected.
    if (request && !request->m_strName.empty() && !SelectMarkingSystem(request->m_strName))
        return CQuorvantixCommands::qxcInvalidLaserName;
    OnReconnect();
    // The connection's own event marks the pane connected later, from the event loop; the
    // caller is answered now, so the pane takes the state the control already has.
    if (!m_bConnected && m_pConnection2 && m_pConnection2->IsConnectedToLaser())
        OnControllerConnected();
    return m_bConnected ? 0 : 1;
}

// Works on the active pane only and answers 0 whatever the reload brings.
int Dlg::OnRefreshFileLists()
{
    ReloadPane(m_bFilePaneActive != 0, true);
    RefreshDatabaseTree(m_bFilePaneActive != 0);
    qx::MarkAllDirtyFlags(2);
    return 0;
}

// Answers 52 when there is no connection or the new database cannot be opened, 1 when its default
// components cannot be created, and 0 after that.
int Dlg::OnCreateDatabase()
{
    CQuorvantixCommands* request = CQuorvantixCommands::GetInstance();
    // The file pane must be active first, because the new database is made through
    // m_pActiveConnection.
    SetActivePane(true);
    const std::string path = request->m_strPath;
    m_strFilePath = path;
    if (!m_pActiveConnection)
        return 52;
    // A file already there is replaced only once the new one is complete: the new database
    // is made beside it and renamed over it.
    std::error_code error;
    // With "a.db" already there, the work goes to "a.db.new"; otherwise it goes straight to
    // "a.db".
    const bool replacing = fs::exists(fs::path(path), error);
    const std::string made = replacing ? path + ".new" : path;
    // Clears away a ".new" file left by an earlier attempt, so creation starts from nothing. A
    // file that is not there is no error for this call.
    if (replacing)
        fs::remove(fs::path(made), error);
    bool connected = false;
    try {
        // An exception counts like a plain refusal: connected stays false and the answer is 52.
        connected = m_pActiveConnection->ConnectW("NewDatabase", made);
    } catch (const qx::DispatchException&) {
    }
    if (!connected)
        return 52;
    int errorText = 0;
    CFileNewDBDlg dialog(m_LeftDatabase, m_RightDatabase, m_pConnection1, m_pConnection2, this);
    if (!dialog.CreateDefaultComponents(request->m_strLaserName, request->m_strHeadName, request->m_strLensName,
                                        request->m_bInteractive != 0, errorText)) {
        // Only the temporary file is removed; the database it was to replace is still in its
        // place.
        if (replacing)
            fs::remove(fs::path(made), error);
        return 1;
    }
    // Saving comes before the disconnect and the rename, so the file that is moved already holds
    // the default components.
    qx::filemanager::SaveQuietly(m_LeftDatabase);
    if (replacing) {
        try {
            // The connection still points at the ".new" name, so it is closed before the file is
            // moved and opened again below under the final path.
            m_pActiveConnection->Disconnect();
        } catch (const qx::DispatchException&) {
        }
        fs::rename(fs::path(made), fs::path(path), error);
    }
    try {
        // Runs in both cases: a database made directly at its path is also opened again, now as
        // "Database" instead of "NewDatabase".
        m_pConnection1->ConnectW("Database", path);
    } catch (const qx::DispatchException&) {
    }
    // The flag is already 1 from the call at the top, and SetActivePane(true) would skip its
    // switch. Clearing it forces the full pass, which gives the client the new database.
    m_bFilePaneActive = 0;
    SetActivePane(true);
    if (CUnicodeComboboxEx* files = List(true)) {
        // The path is added only if the list lacks it, then searched again, since the position of
        // a new item is not known before.
        if (files->FindStringUtf8(-1, path) < 0)
            AppendFileItem(path);
        const int index = files->FindStringUtf8(-1, path);
        if (index >= 0) {
            // Blocks the box's signals, so this selection does not set off handlers for a file
            // that is already open.
            const QSignalBlocker block(files);
            files->setCurrentIndex(index);
        }
    }
    ReloadPane(true, false);
    RefreshDatabaseTree(true);
    qx::MarkAllDirtyFlags(1);
    return 0;
}

// Answers 57 when the entry exists and m_bFlag0 does not permit that, 3 when the template file
// cannot be opened, 1 for other failures and 0 on success.
int Dlg::OnImportDbObject()
{
    CQuorvantixCommands* request = CQuorvantixCommands::GetInstance();
    CPerDatabase* local = CurrentLocalDatabase();
    if (!local || !m_pActiveDatabaseControl)
        return 1;
    const std::string& name = request->m_strObjectName;
    const std::string& category = request->m_strObjectCategory;
    const std::string localCategory = LocalCategory(category);
    if (!request->m_bFlag0 && local->GetEntry(localCategory.c_str(), name.c_str()))
        return 57;
    try {
        if (category == "Template") {
            if (!OpenTemplateFile(request->m_strPath))
                return 3;
            // The file's first job is taken whatever it is called; the requested name goes along
            // as its new name.
            std::string job;
            if (!FirstJobOfThirdDatabase(job))
                return 1;
            std::string newName = name;
            ResetTransferFlags();
            CopyEntryWithDependencies("Job", job, m_ThirdDatabase, *m_pActiveDatabaseControl, true, false, newName);
            RememberExpandedGroup("Job");
        } else {
            if (!m_DbObject.GetDispatch())
                return 1;
            // The category selects the import format, for example "PSet" gives "par". Any other
            // category ends with 1 before the file is read.
            const char* format = category == "PSet"      ? "par"
                                 : category == "Product" ? "prd"
                                 : category == "Logo"    ? "lgo"
                                                         : nullptr;
            if (!format)
                return 1;
            m_DbObject.ImportW(format, request->m_strPath);
            m_pActiveDatabaseControl->InsertDbObjectEx(m_DbObject, category, name, true, false, true);
            RememberExpandedGroup(category);
        }
    } catch (const qx::DispatchException&) {
        return 1;
    }
    ReloadPane(m_bFilePaneActive != 0, true);
    RefreshDatabaseTree(m_bFilePaneActive != 0);
    qx::MarkAllDirtyFlags(2);
    return 0;
}

// Answers 56 when the local database has no such entry. A template is written by
// WriteTemplateFile, whose failure gives 1; other categories go through m_DbObject.
int Dlg::OnExportDbObject()
{
    CQuorvantixCommands* request = CQuorvantixCommands::GetInstance();
    CPerDatabase* local = CurrentLocalDatabase();
    if (!local || !m_pActiveDatabaseControl)
        return 1;
    const std::string& name = request->m_strObjectName;
    const std::string& category = request->m_strObjectCategory;
    if (!local->GetEntry(LocalCategory(category).c_str(), name.c_str()))
        return 56;
    if (category == "Template")
        return WriteTemplateFile(name, request->m_strPath, name) ? 0 : 1;
    if (!m_DbObject.GetDispatch())
        return 1;
    try {
        // m_DbObject is the carrier the import uses too: it is filled from the database first and
        // then writes itself to the path.
        if (m_pActiveDatabaseControl->GetEntryW(category, name, m_DbObject))
            m_DbObject.ExportW(request->m_strPath);
    } catch (const qx::DispatchException&) {
    }
    return 0;
}

// Uses the same codes as OnImportDbObject, but also presets the answers of the copy, fetches the
// result into the local database and saves if autosave is on.
int Dlg::OnImportTemplate()
{
    CQuorvantixCommands* request = CQuorvantixCommands::GetInstance();
    CPerDatabase* local = CurrentLocalDatabase();
    if (!local || !m_pActiveDatabaseControl)
        return 1;
    const std::string& name = request->m_strObjectName;
    if (!request->m_bFlag0 && local->GetEntry("Order", name.c_str()))
        return 57;
    if (!OpenTemplateFile(request->m_strPath))
        return 3;
    // The presets answer every question of the copy; they go back to "ask" on every way out.
    struct PresetReset {
        std::array<int, 5>& answers;
        ~PresetReset() { answers.fill(-1); }
    } reset{m_nTransferAnswer};
    try {
        std::string job;
        if (!FirstJobOfThirdDatabase(job))
            return 1;
        const auto choice = [](std::uint8_t overwrite) { return overwrite ? 11 : 13; };
        // The first answer is 11 whatever the flags; the other four follow m_bFlag1 to m_bFlag4.
        // With only m_bFlag1 set, the array is {11, 11, 13, 13, 13}.
        m_nTransferAnswer = {11, choice(request->m_bFlag1), choice(request->m_bFlag2), choice(request->m_bFlag3),
                             choice(request->m_bFlag4)};
        std::string newName = name;
        ResetTransferFlags();
        CopyEntryWithDependencies("Job", job, m_ThirdDatabase, *m_pActiveDatabaseControl, true, true, newName);
        // Resets the answers here and not just at the end of the scope, so the fetches below run
        // without presets.
        m_nTransferAnswer.fill(-1);
        RememberExpandedGroup("Job");
        // Job and template are fetched under the same name, before the tree is refreshed.
        FetchEntryIntoLocalDatabase("Job", name, name, false, {}, m_pActiveDatabaseControl);
        FetchEntryIntoLocalDatabase("Template", name, name, false, {}, m_pActiveDatabaseControl);
    } catch (const qx::DispatchException&) {
        return 1;
    }
    RefreshDatabaseTree(m_bFilePaneActive != 0);
    qx::MarkAllDirtyFlags(2);
    AutoSave(true);
    return 0;
}

// Must succeed before m_ThirdDatabase is read for a template. A directory is refused like a
// missing file, and an exception from the connection becomes false.
bool Dlg::OpenTemplateFile(const std::string& path)
{
    // Opening a template file that is not there would make a new, empty one.
    std::error_code error;
    if (!fs::is_regular_file(fs::path(path), error))
        return false;
    try {
        return m_OwnConnection.ConnectW("Template", path);
    } catch (const qx::DispatchException&) {
        return false;
    }
}

// Fails when the list cannot be made or read, when it is empty, and when its first job has no
// name.
bool Dlg::FirstJobOfThirdDatabase(std::string& job)
{
    qx::shell::CActiveList jobs(qx::dbclient::ListDriver::kProgId);
    if (!jobs.IsValid() || !m_ThirdDatabase.GetEntries("Job", jobs) || !jobs.StepFirst())
        return false;
    return jobs.GetPropertyW("name", job) && !job.empty();
}

// Needed before each copy, or an "overwrite all", "skip all" or cancel from an earlier transfer
// would carry over.
void Dlg::ResetTransferFlags()
{
    m_bOverwriteAll = m_bSkipAll = m_bTransferCancelled = 0;
}
