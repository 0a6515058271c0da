// Remote requests to the panel: listing, deleting and selecting database contents, and the
// deletion of a job with its template and of a font's or logo's own file.
#include <cstdio>
#include <filesystem>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/RemoteRequests.h"
#include "app/filemanager/panel/OfflineFiles.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrderMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"

using Dlg = CQuorvantixFileDialog;

namespace {

// Carries out remote database requests on the file manager panel's two panes. OnRemoteRequest
// reads the parameters from the shared command object, passes them to one of four handlers and
// returns an integer code, 0 for success; the name list goes back through that object's
// m_strValue. Deletions go through the active pane's database control first and then through the
// local database, so that both drop the entry. The refusing checks run before the first erase,
// because nothing here restores an entry once it is erased.
CPerDatabase* LocalDatabase(const CDatabaseClient& client)
{
    return client.GetDatabase();
}

// GetObjectNames uses this to keep jobs whose order kind is 6, 7 or 8 out of the "Job" names.
bool IsOrderMapOrSequence(CDatabaseClient& client, const std::string& job)
{
    const int kind = client.GetOrderKind(job);
    return kind == 6 || kind == 7 || kind == 8;
}

}  // namespace

CRemoteDbRequests::CRemoteDbRequests(CQuorvantixFileDialog& panel) : m_panel(panel) {}

// The checks run from the laser's current job through the marking list to the dependants, and the
// first one that fails ends the request with false. Only then are the job and its template erased.
bool CRemoteDbRequests::DeleteTemplateJob(const std::string& category, const std::string& name)
{
    // The laser's current job blocks the deletion only while the file pane is not the active one.
    // If the property cannot be read, this check does not refuse and the later ones decide.
    if (!m_panel.m_bFilePaneActive) {
        std::string actual;
        if (m_panel.m_LaserControl.GetPropertyW("ActualJob", actual) && actual == name) {
            UniMessageBoxId(11340, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
            return false;
        }
    }
    CPerDatabase* local = LocalDatabase(m_panel.GetServices().database);
    // Without a local database the request is refused; the panel stays open.
    if (!local) {
        UniMessageBoxId(16068, qx::ui::MB_OK);
        return false;
    }
    if (local->GetCategory("Order")) {
        // The cast yields null for a missing entry as well as for one of another type, and the
        // marking list check is then skipped.
        if (const auto* list = dynamic_cast<const COrderMap*>(local->GetEntry("Config", "OrderMap"))) {
            for (const std::int32_t index : list->GetIndexList()) {
                const char* job = list->GetJobName(index);
                // The null test must come first, since comparing a std::string with a null pointer
                // is undefined.
                if (job && name == job) {
                    char text[512];
                    // The size limit cuts the text at 511 characters plus the terminator, so a
                    // very long job name shortens the message instead of overrunning the buffer.
                    std::snprintf(text, sizeof text,
                                  "The template \"%s\"cannot be deleted, as it is in actual \nmarking list.First, "
                                  "please, remove it from list.",
                                  name.c_str());
                    UniMessageBox(Utf8ToCStringW(text), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
                    return false;
                }
            }
        }
    }
    if (CDatabaseClient* client = &m_panel.GetServices().database; client && name == client->GetActualJobName())
        m_panel.GetHost().ResetEditorState();
    if (!m_panel.m_pActiveDatabaseControl)
        return false;
    try {
        qx::shell::CActiveList dependants(qx::dbclient::ListDriver::kProgId);
        if (!dependants.IsValid())
            return false;
        m_panel.m_pActiveDatabaseControl->GetObjectsDependOnW(category, name, dependants);
        // A count of 0 or 1 lets the deletion go on; from 2 upwards it is refused.
        if (dependants.GetCount() >= 2)
            return false;
        qx::shell::CActiveDbObject job(qx::dbclient::DbObjectDriver::kProgId);
        if (!job.IsValid() || !m_panel.m_pActiveDatabaseControl->GetEntryW(category, name, job))
            return false;
        std::string templateName, className;
        // The template's name is stored in the job entry, so it has to be read before that entry
        // is erased below.
        const bool hasTemplate = job.GetPropertyW("Template", templateName) && !templateName.empty();
        // An entry whose class name cannot be read counts as a job. Only a class name that was
        // read and differs from CJob keeps the template from being erased.
        const bool isJob = !job.GetPropertyW("Classname", className) || className == "CJob";
        m_panel.m_pActiveDatabaseControl->EraseEntryW("Job", name);
        // The same job is filed under "Order" in the local database but under "Job" in the
        // control, so the two erases need different categories.
        local->EraseEntry("Order", name.c_str());
        if (hasTemplate && isJob) {
            m_panel.m_pActiveDatabaseControl->EraseEntryW("Template", templateName);
            // The copy mirrors the server: the template the job named goes.
            local->EraseEntry("Template", templateName.c_str());
        }
    } catch (const qx::DispatchException&) {
        return false;
    }
    return true;
}

// The control's erase decides the result. The local database and the offline file are touched only
// after it has succeeded, and neither of them changes the returned 0.
int CRemoteDbRequests::DeleteDbObject(const std::string& category, const std::string& name)
{
    if (!m_panel.m_pActiveDatabaseControl)
        return 1;
    try {
        qx::shell::CActiveList dependants(qx::dbclient::ListDriver::kProgId);
        if (!dependants.IsValid())
            return 1;
        m_panel.m_pActiveDatabaseControl->GetObjectsDependOnW(category, name, dependants);
        // Two fonts' worth of difference matters here: a font with one dependant is still erased,
        // with two the answer is 18. Categories without a code of their own answer 41.
        if (dependants.GetCount() >= 2)
            return category == "Font" ? 18 : category == "Logo" ? 19 : category == "PSet" ? 27 : 41;
        if (!m_panel.m_pActiveDatabaseControl->EraseEntryW(category, name))
            return 1;
    } catch (const qx::DispatchException&) {
        return 1;
    }
    // Without a local database this step is left out and the deletion still counts, whereas
    // DeleteTemplateJob refuses in that case.
    if (CPerDatabase* local = LocalDatabase(m_panel.GetServices().database))
        local->EraseEntry(category.c_str(), name.c_str());
    DeleteOfflineFile(category, name);
    return 0;
}

// A selector other than "actual" or "online" means the left pane, so "offline" needs no branch and
// an unknown word ends up there too.
int CRemoteDbRequests::GetObjectNames(const std::string& selector, const std::string& category, std::string& reply)
{
    qx::shell::CActiveDatabaseControl* control = &m_panel.m_LeftDatabase;
    qx::shell::CActiveList* list = &m_panel.m_LeftList;
    if (selector == "actual") {
        control = m_panel.m_pActiveDatabaseControl;
        list = m_panel.m_pActiveList;
    } else if (selector == "online") {
        control = &m_panel.m_RightDatabase;
        list = &m_panel.m_RightList;
    }
    // The pointers can be null only for "actual", where they come from the panel's active pane;
    // the other sides use the addresses of members.
    if (!control || !list || !list->FetchDispatch())
        return 1;
    const char* leftOut = category == "Job"       ? "DirectTemplate"
                          : category == "PSet"    ? "DirectPSet"
                          : category == "Product" ? "DirectConfig"
                                                  : "";
    std::string names;
    int count = 0;
    try {
        if (control->GetEntries(category, *list)) {
            // The list is walked from its end, so entries A, B, C give the reply "3:C:B:A". A
            // skipped entry still moves on, because continue runs the loop's Prev step.
            for (bool more = list->StepLast(); more; more = list->Prev()) {
                std::string name;
                if (!list->GetPropertyW("name", name) || name.empty() || name == leftOut)
                    continue;
                if (category == "Job" && IsOrderMapOrSequence(m_panel.GetServices().database, name))
                    continue;
                names += ":" + name;
                ++count;
            }
        }
    } catch (const qx::DispatchException&) {
    }
    // The count rises only together with an appended name, so both agree even when an exception
    // ended the walk early. With no names the reply is "0" without a colon.
    reply = std::to_string(count) + names;
    return 0;
}

// Splits the reply of GetObjectNames into count and names: "2:B:A" returns 2 and sets names to
// ":B:A", leading colon included. A failed request and an empty list both return 0 with names
// empty.
int Dlg::GetEntryNames(const std::string& side, const std::string& category, std::string& names)
{
    std::string reply;
    names.clear();
    if (m_pRemote->GetObjectNames(side, category, reply) != 0)
        return 0;
    const std::size_t first = reply.find(':');
    if (first == std::string::npos)
        return 0;
    names = reply.substr(first);
    // The text before the first colon comes from std::to_string, so the conversion always finds a
    // number.
    return std::stoi(reply.substr(0, first));
}

// The active pane changes only after its side has passed the check. Any other selector, "actual"
// included, answers 1 and leaves the pane as it is.
int CRemoteDbRequests::SelectDatabase(const std::string& selector)
{
    // A side without a database is refused: selecting it would leave every database
    // command without one.
    if (selector == "online") {
        if (!m_panel.m_bConnected)
            return CQuorvantixCommands::qxcConnectionError;
        m_panel.SetActivePane(false);
        return 0;
    }
    if (selector == "offline") {
        if (!m_panel.HasFileDatabase() || m_panel.m_strFilePath.empty())
            return CQuorvantixCommands::qxcConnectionError;
        m_panel.SetActivePane(true);
        return 0;
    }
    return 1;
}

// True only when something was really removed; a file that does not exist gives false.
bool CRemoteDbRequests::DeleteOfflineFile(const std::string& category, const std::string& name)
{
    if (!m_panel.m_pConnection1)
        return false;
    std::string folder;
    if (!m_panel.m_pConnection1->GetPropertyW("OfflineDBPath", folder))
        return false;
    const std::string path = qx::filemanager::OfflineFilePath(folder, category, name);
    if (path.empty())
        return false;
    // With the error code overload a file system failure, such as a locked file, comes back as
    // false instead of an exception.
    std::error_code error;
    return std::filesystem::remove(std::filesystem::path(path), error);
}

std::intptr_t CRemoteDbRequests::OnRemoteRequest(unsigned msg)
{
    CQuorvantixCommands* request = &m_panel.GetServices().Commands();
    switch (msg) {
    case Dlg::WM_DELETE_TEMPLATE:
        // The handler's bool is turned round here, as 0 stands for success in the remote codes.
        return DeleteTemplateJob("Job", request->m_strName) ? 0 : 1;
    case Dlg::WM_DELETE_DB_OBJECT:
        return DeleteDbObject(request->m_strCategory, request->m_strName);
    case Dlg::WM_GET_OBJECT_NAMES: {
        std::string reply;
        // For this request the category travels in m_strName. The reply is built in a local
        // string, so m_strValue keeps its old content when the call fails.
        const int result = GetObjectNames(request->m_strSide, request->m_strName, reply);
        if (result == 0)
            request->m_strValue = reply;
        return result;
    }
    case Dlg::WM_SELECT_DATABASE:
        return SelectDatabase(request->m_strSide);
    default:
        return 1;
    }
}

// An unknown side is answered with the character code of '*', which is 42 in ASCII. Once the side
// is known the answer is 0, also when there is no control or the save throws.
std::intptr_t CRemoteDbRequests::OnSaveDatabaseRequest()
{
    const std::string& side = m_panel.GetServices().Commands().m_strSide;
    qx::shell::CActiveDatabaseControl* control = nullptr;
    if (side == "online")
        control = &m_panel.m_RightDatabase;
    else if (side == "offline")
        control = &m_panel.m_LeftDatabase;
    else if (side == "actual")
        control = m_panel.m_pActiveDatabaseControl;
    else
        return '*';
    // The wait cursor lasts until the function returns, so it covers the whole save.
    qx::ui::WaitCursor wait;
    if (control) {
        try {
            control->SaveDatabase(true);
        } catch (const qx::DispatchException&) {
        }
    }
    return 0;
}
