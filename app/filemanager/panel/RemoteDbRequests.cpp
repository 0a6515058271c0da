// Remote database commands: connecting the controller pane, refreshing the panes, creating a
// database file, importing and exporting single objects and template files. Each answers with
// a result code the executor passes on; none shows a message.
#include <QSignalBlocker>
#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "app/filemanager/import/CFileNewDBDlg.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/RemoteRequests.h"
#include "app/filemanager/panel/ControllerPane.h"
#include "app/filemanager/panel/PaneSources.h"
#include "app/filemanager/panel/EntryExport.h"
#include "app/filemanager/panel/TreeCommands.h"
#include "app/filemanager/panel/EntryTransfer.h"
#include "app/filemanager/panel/PanelCalls.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/CQuorvantixFileTransferDialog.h"
#include "core/persist/CPerDatabase.h"
#include "platform/sys/BoundedFile.h"

using Dlg = CQuorvantixFileDialog;
namespace fs = std::filesystem;

namespace {

CPerDatabase* CurrentLocalDatabase(const CDatabaseClient& client)
{
    return client.GetDatabase();
}

std::string LocalCategory(const std::string& category)
{
    return category == "Template" ? "Order" : category;
}

}  // namespace

int CRemoteDbRequests::OnConnectOnlineDb()
{
    CQuorvantixCommands* request = &m_panel.GetServices().Commands();
    // A name the connection file does not hold must not connect whatever is selected.
    if (request && !request->m_strName.empty() && !m_panel.Sources().SelectMarkingSystem(request->m_strName))
        return CQuorvantixCommands::qxcInvalidLaserName;
    m_panel.Sources().OnReconnect();
    // The connection's own event marks the pane connected later, from the event loop; the
    // caller is answered now, so the pane takes the state the control already has.
    if (!m_panel.m_bConnected && m_panel.m_pConnection2 && m_panel.m_pConnection2->IsConnectedToLaser())
        m_panel.Controller().OnControllerConnected();
    return m_panel.m_bConnected ? 0 : 1;
}

int CRemoteDbRequests::OnRefreshFileLists()
{
    m_panel.ReloadPane(m_panel.m_bFilePaneActive != 0, true);
    m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
    return 0;
}

namespace {

// The entries of a folder (none when it cannot be read).
std::set<fs::path> FolderEntries(const fs::path& folder)
{
    std::set<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.insert(it->path());
    return entries;
}

// A name beside the path that nothing holds yet.
std::string FreeNameBeside(const std::string& path)
{
    std::error_code error;
    std::string candidate = path + ".new";
    for (int n = 1; fs::exists(fs::path(candidate), error) && n < 1000; ++n)
        candidate = path + ".new" + std::to_string(n);
    return candidate;
}

}  // namespace

bool CRemoteDbRequests::ReopenFileDatabase(const std::string& path)
{
    if (!m_panel.m_pConnection1)
        return false;
    bool opened = false, filling = false, matrix = false;
    try {
        opened = !path.empty() && m_panel.m_pConnection1->ConnectExW("Database", path, filling, matrix);
        if (!opened)
            m_panel.m_pConnection1->Disconnect();
    } catch (const qx::DispatchException&) {
    }
    return opened;
}

int CRemoteDbRequests::OnConnectOfflineDb()
{
    CQuorvantixCommands* request = &m_panel.GetServices().Commands();
    const std::string path = request ? request->m_strPath : std::string();
    // Only a regular file is read, checked without opening it for a read that could block:
    // a FIFO or a device could hold the program for good. The database reader bounds the
    // read by the file's size. (The remote command layer's path check runs before this on
    // the server thread; the file may have been swapped since.)
    if (path.empty() || qx::CheckOutsideFile(path) != qx::OutsideFileError::None || !m_panel.m_pConnection1)
        return 1;
    const std::string previous = m_panel.HasFileDatabase() ? m_panel.m_strFilePath : std::string();
    // The open file's changes are kept: saved before another file takes its place.
    if (!previous.empty() && qx::filemanager::HasChangedQuietly(m_panel.m_LeftDatabase))
        qx::filemanager::SaveQuietly(m_panel.m_LeftDatabase);
    bool opened = false, filling = false, matrix = false;
    try {
        opened = m_panel.m_pConnection1->ConnectExW("Database", path, filling, matrix);
    } catch (const qx::DispatchException&) {
    }
    if (!opened) {
        // The file that was open comes back and the selected side stays: the server keeps
        // the database it had.
        if (!previous.empty())
            ReopenFileDatabase(previous);
        return 1;
    }
    m_panel.Sources().SelectDatabaseFile(path);
    m_panel.m_bHasFileDatabase = 1;
    m_panel.SetActivePane(true);
    m_panel.m_LeftTree.EnableTree(true);
    m_panel.m_strFileTemplate.clear();
    m_panel.UpdateStatusText();
    m_panel.ReloadPane(true, true);
    m_panel.m_strToolTip = path;
    if (QWidget* reload = m_panel.GetDlgItem(Dlg::IDC_RELOAD))
        reload->setToolTip(QString::fromStdString(path));
    m_panel.Sources().CommonEnding(path);
    return 0;
}

int CRemoteDbRequests::OnCreateDatabase()
{
    CQuorvantixCommands* request = &m_panel.GetServices().Commands();
    const std::string path = request->m_strPath;
    if (!m_panel.m_pConnection1)
        return 52;
    // What a failure gives back: the file that was open, the side that was selected and the
    // folder as it was (the new file and the own files written beside it go).
    const std::string previous = m_panel.HasFileDatabase() ? m_panel.m_strFilePath : std::string();
    const bool previousLeft = m_panel.m_bFilePaneActive != 0;
    const fs::path folder = fs::path(path).parent_path();
    const std::set<fs::path> before = FolderEntries(folder);
    if (!previous.empty() && qx::filemanager::HasChangedQuietly(m_panel.m_LeftDatabase))
        qx::filemanager::SaveQuietly(m_panel.m_LeftDatabase);
    const auto fail = [&](int code) {
        try {
            m_panel.m_pConnection1->Disconnect();
        } catch (const qx::DispatchException&) {
        }
        std::error_code error;
        for (const fs::path& entry : FolderEntries(folder))
            if (!before.contains(entry))
                fs::remove_all(entry, error);
        if (!previous.empty())
            ReopenFileDatabase(previous);
        m_panel.m_bFilePaneActive = previousLeft ? 0 : 1;
        m_panel.SetActivePane(previousLeft);
        return code;
    };
    // A file already there is replaced only once the new one is complete: the new database
    // is made beside it and renamed over it.
    std::error_code error;
    const bool replacing = fs::exists(fs::path(path), error);
    const std::string made = replacing ? FreeNameBeside(path) : path;
    bool connected = false;
    try {
        connected = m_panel.m_pConnection1->ConnectW("NewDatabase", made);
    } catch (const qx::DispatchException&) {
    }
    if (!connected)
        return fail(52);
    int errorText = 0;
    CFileNewDBDlg dialog(m_panel.m_LeftDatabase, m_panel.m_RightDatabase, m_panel.m_pConnection1, m_panel.m_pConnection2, &m_panel);
    if (!dialog.CreateDefaultComponents(request->m_strLaserName, request->m_strHeadName, request->m_strLensName,
                                        request->m_bInteractive != 0, errorText))
        return fail(1);
    if (!qx::filemanager::SaveQuietly(m_panel.m_LeftDatabase))
        return fail(52);
    if (replacing) {
        try {
            m_panel.m_pConnection1->Disconnect();
        } catch (const qx::DispatchException&) {
        }
        fs::rename(fs::path(made), fs::path(path), error);
        if (error)
            return fail(52);
    }
    bool opened = false;
    try {
        opened = m_panel.m_pConnection1->ConnectW("Database", path);
    } catch (const qx::DispatchException&) {
    }
    if (!opened)
        return fail(52);
    m_panel.m_strFilePath = path;
    m_panel.m_bHasFileDatabase = 1;
    m_panel.m_bFilePaneActive = 0;
    m_panel.SetActivePane(true);
    if (CUnicodeComboboxEx* files = m_panel.List(true)) {
        if (files->FindStringUtf8(-1, path) < 0)
            m_panel.Sources().AppendFileItem(path);
        const int index = files->FindStringUtf8(-1, path);
        if (index >= 0) {
            const QSignalBlocker block(files);
            files->setCurrentIndex(index);
        }
    }
    // The pane's local copy is read from the new file: the database commands that follow
    // work on it.
    m_panel.ReloadPane(true, true);
    m_panel.RefreshDatabaseTree(true);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 1);
    return 0;
}

int CRemoteDbRequests::OnImportDbObject()
{
    CQuorvantixCommands* request = &m_panel.GetServices().Commands();
    CPerDatabase* local = CurrentLocalDatabase(m_panel.GetServices().database);
    if (!local || !m_panel.m_pActiveDatabaseControl)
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
            std::string job;
            if (!FirstJobOfThirdDatabase(job))
                return 1;
            std::string newName = name;
            m_panel.Transfer().ResetTransferFlags();
            m_panel.Transfer().CopyEntryWithDependencies("Job", job, m_panel.m_ThirdDatabase, *m_panel.m_pActiveDatabaseControl, true, false, newName);
            m_panel.RememberExpandedGroup("Job");
        } else {
            if (!m_panel.m_DbObject.GetDispatch())
                return 1;
            const char* format = category == "PSet"      ? "par"
                                 : category == "Product" ? "prd"
                                 : category == "Logo"    ? "lgo"
                                 : category == "Font"    ? "fn"
                                                         : nullptr;
            if (!format)
                return 1;
            // A file of another kind (a parameter set given as a font) is refused: it would
            // be filed under the wrong category.
            std::string read;
            if (!m_panel.m_DbObject.ImportW(format, request->m_strPath) || !m_panel.m_DbObject.GetPropertyW("Category", read) ||
                read != category)
                return CQuorvantixCommands::qxcTypeError;
            m_panel.m_pActiveDatabaseControl->InsertDbObjectEx(m_panel.m_DbObject, category, name, true, false, true);
            m_panel.RememberExpandedGroup(category);
        }
    } catch (const qx::DispatchException&) {
        return 1;
    }
    m_panel.ReloadPane(m_panel.m_bFilePaneActive != 0, true);
    m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
    return 0;
}

int CRemoteDbRequests::OnExportDbObject()
{
    CQuorvantixCommands* request = &m_panel.GetServices().Commands();
    CPerDatabase* local = CurrentLocalDatabase(m_panel.GetServices().database);
    if (!local || !m_panel.m_pActiveDatabaseControl)
        return 1;
    const std::string& name = request->m_strObjectName;
    const std::string& category = request->m_strObjectCategory;
    if (!local->GetEntry(LocalCategory(category).c_str(), name.c_str()))
        return 56;
    if (category == "Template")
        return m_panel.Export().WriteTemplateFile(name, request->m_strPath, name) ? 0 : 1;
    if (!m_panel.m_DbObject.GetDispatch())
        return 1;
    try {
        if (m_panel.m_pActiveDatabaseControl->GetEntryW(category, name, m_panel.m_DbObject))
            m_panel.m_DbObject.ExportW(request->m_strPath);
    } catch (const qx::DispatchException&) {
    }
    return 0;
}

int CRemoteDbRequests::OnImportTemplate()
{
    CQuorvantixCommands* request = &m_panel.GetServices().Commands();
    CPerDatabase* local = CurrentLocalDatabase(m_panel.GetServices().database);
    if (!local || !m_panel.m_pActiveDatabaseControl)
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
    } reset{m_panel.Transfer().m_nTransferAnswer};
    try {
        std::string job;
        if (!FirstJobOfThirdDatabase(job))
            return 1;
        const auto choice = [](std::uint8_t overwrite) { return overwrite ? 11 : 13; };
        m_panel.Transfer().m_nTransferAnswer = {11, choice(request->m_bFlag1), choice(request->m_bFlag2), choice(request->m_bFlag3),
                             choice(request->m_bFlag4)};
        std::string newName = name;
        m_panel.Transfer().ResetTransferFlags();
        m_panel.Transfer().CopyEntryWithDependencies("Job", job, m_panel.m_ThirdDatabase, *m_panel.m_pActiveDatabaseControl, true, true, newName);
        m_panel.Transfer().m_nTransferAnswer.fill(-1);
        m_panel.RememberExpandedGroup("Job");
        m_panel.Transfer().FetchEntryIntoLocalDatabase("Job", name, name, false, {}, m_panel.m_pActiveDatabaseControl);
        m_panel.Transfer().FetchEntryIntoLocalDatabase("Template", name, name, false, {}, m_panel.m_pActiveDatabaseControl);
    } catch (const qx::DispatchException&) {
        return 1;
    }
    m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
    m_panel.AutoSave(true);
    return 0;
}

bool CRemoteDbRequests::OpenTemplateFile(const std::string& path)
{
    // Opening a template file that is not there would make a new, empty one.
    if (qx::CheckOutsideFile(path) != qx::OutsideFileError::None)
        return false;
    try {
        return m_panel.m_OwnConnection.ConnectW("Template", path);
    } catch (const qx::DispatchException&) {
        return false;
    }
}

bool CRemoteDbRequests::FirstJobOfThirdDatabase(std::string& job)
{
    qx::shell::CActiveList jobs(qx::dbclient::ListDriver::kProgId);
    if (!jobs.IsValid() || !m_panel.m_ThirdDatabase.GetEntries("Job", jobs) || !jobs.StepFirst())
        return false;
    return jobs.GetPropertyW("name", job) && !job.empty();
}

// --- objects renamed, copied to the other side, and who uses them ------------------------------

int CRemoteDbRequests::WithSide(const std::string& side, const std::function<int()>& work)
{
    const bool wasLeft = m_panel.m_bFilePaneActive != 0;
    const bool left = side == "actual" ? wasLeft : side == "offline";
    const bool held = left ? m_panel.HasFileDatabase() && !m_panel.m_strFilePath.empty() : m_panel.m_bConnected != 0;
    if (!held || (side != "actual" && side != "online" && side != "offline"))
        return CQuorvantixCommands::qxcConnectionError;
    if (left != wasLeft)
        m_panel.SetActivePane(left);
    const int result = work();
    if (left != wasLeft)
        m_panel.SetActivePane(wasLeft);
    return result;
}

int CRemoteDbRequests::OnRenameObject()
{
    CQuorvantixCommands* request = &m_panel.GetServices().Commands();
    const std::string category = request->m_strCategory, name = request->m_strName, newName = request->m_strValue;
    return WithSide(request->m_strSide, [&] {
        if (newName == name)
            return 0;
        const int result = m_panel.TreeCommands().RenameEntryNamed(category, name, newName);
        if (result == 0) {
            m_panel.RememberExpandedGroup(category);
            m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
            m_panel.AutoSave(true);
        }
        return result;
    });
}

int CRemoteDbRequests::OnCopyObject()
{
    CQuorvantixCommands* request = &m_panel.GetServices().Commands();
    const std::string category = request->m_strCategory, name = request->m_strName;
    const bool overwrite = request->m_bFlag0 != 0;
    const bool wasLeft = m_panel.m_bFilePaneActive != 0;
    const bool sourceLeft = request->m_strSide == "actual" ? wasLeft : request->m_strSide == "offline";
    if (!m_panel.HasFileDatabase() || m_panel.m_strFilePath.empty() || !m_panel.m_bConnected || !m_panel.m_DbObject.GetDispatch())
        return CQuorvantixCommands::qxcConnectionError;
    qx::shell::CActiveDatabaseControl& source = m_panel.GetDatabaseControl(sourceLeft);
    qx::shell::CActiveDatabaseControl& target = m_panel.GetDatabaseControl(!sourceLeft);
    const auto holds = [&](qx::shell::CActiveDatabaseControl& control) {
        try {
            return control.GetEntryW(category, name, m_panel.m_DbObject);
        } catch (const qx::DispatchException&) {
            return false;
        }
    };
    if (!holds(source))
        return m_panel.TreeCommands().NotFoundCode(category);
    if (!overwrite && holds(target))
        return CQuorvantixCommands::qxcDBObjectAlreadyExists;
    // No question is asked: the object itself is overwritten as told, what it needs and the
    // other side already holds stays as it is there. The presets go back on every way out.
    struct PresetReset {
        std::array<int, 5>& answers;
        ~PresetReset() { answers.fill(-1); }
    } reset{m_panel.Transfer().m_nTransferAnswer};
    m_panel.Transfer().m_nTransferAnswer.fill(CQuorvantixFileTransferDialog::kSkip);
    if (const int own = m_panel.Transfer().PresetAnswerIndex(category); own >= 0)
        m_panel.Transfer().m_nTransferAnswer[static_cast<std::size_t>(own)] =
            overwrite ? CQuorvantixFileTransferDialog::kOverwrite : CQuorvantixFileTransferDialog::kSkip;
    m_panel.Transfer().ResetTransferFlags();
    m_panel.Transfer().m_strHandledEntries.clear();
    m_panel.Transfer().m_uncheckedCategories.clear();
    m_panel.Transfer().m_uncheckedNames.clear();
    // The copy runs with the source pane active, as the transfer button's does.
    if (sourceLeft != wasLeft)
        m_panel.SetActivePane(sourceLeft);
    m_panel.Transfer().m_bCopyToOtherPane = 1;
    std::string newName;
    m_panel.Transfer().CopyEntryWithDependencies(category, name, source, target, true, true, newName);
    m_panel.Transfer().m_bCopyToOtherPane = 0;
    m_panel.Transfer().m_strHandledEntries.clear();
    m_panel.Transfer().m_uncheckedCategories.clear();
    m_panel.Transfer().m_uncheckedNames.clear();
    const bool copied = holds(target);
    m_panel.RememberExpandedGroup(category);
    m_panel.RefreshDatabaseTree(!sourceLeft);
    if (sourceLeft != wasLeft)
        m_panel.SetActivePane(wasLeft);
    if (!copied)
        return CQuorvantixCommands::qxcUndefinedError;
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, sourceLeft && category == "Job" ? 6 : 2);
    m_panel.AutoSave(true);
    return 0;
}

int CRemoteDbRequests::OnGetObjectDependency()
{
    CQuorvantixCommands* request = &m_panel.GetServices().Commands();
    const std::string category = request->m_strCategory, name = request->m_strName;
    return WithSide(request->m_strSide, [&] {
        if (!m_panel.m_pActiveDatabaseControl || !m_panel.m_DbObject.GetDispatch())
            return static_cast<int>(CQuorvantixCommands::qxcUndefinedError);
        try {
            if (!m_panel.m_pActiveDatabaseControl->GetEntryW(category, name, m_panel.m_DbObject))
                return m_panel.TreeCommands().NotFoundCode(category);
            qx::shell::CActiveList list(qx::dbclient::ListDriver::kProgId);
            if (!list.IsValid())
                return static_cast<int>(CQuorvantixCommands::qxcUndefinedError);
            m_panel.m_pActiveDatabaseControl->GetObjectsDependOnW(category, name, list);
            // The first entry of the list is the object itself.
            std::vector<std::string> names;
            bool ownSkipped = false;
            for (bool more = list.StepFirst(); more; more = list.Next()) {
                std::string entry;
                list.GetPropertyW("name", entry);
                if (entry.empty())
                    continue;
                if (!std::exchange(ownSkipped, true))
                    continue;
                if (std::find(names.begin(), names.end(), entry) == names.end())
                    names.push_back(entry);
            }
            std::string text = std::to_string(names.size());
            for (const std::string& entry : names)
                text += ":" + entry;
            request->m_strValue = text;
        } catch (const qx::DispatchException&) {
            return static_cast<int>(CQuorvantixCommands::qxcUndefinedError);
        }
        return 0;
    });
}
