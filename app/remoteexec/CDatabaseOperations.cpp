/*
 * Carries out remote requests on databases, jobs, templates and stored objects. A method usually
 * checks its preconditions inside HandOver, copies its arguments into the executor's request
 * fields, sends a message to the panel that does the work and turns the answer into a qxc code.
 * Those fields are shared between requests, so they have to be filled before the SendTo that uses
 * them, and answer fields are cleared before and read after it. An empty SendTo result counts as
 * failure, zero as success; other answers are passed on or folded into one code. Refresh messages
 * come last, so that the views show the finished change.
 */
#include "app/remoteexec/CDatabaseOperations.h"

#include <charconv>

#include "app/shell/CLaserStatus.h"
#include "app/shell/COperationJoblistDlg.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ShellMessages.h"
#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/POrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"

using namespace qx::shell;

namespace {

// Parameter of WM_QX_UPDATE_LASER_PREVIEW when the actual job was created or got new text;
// SetActualTemplate passes 0 instead.
constexpr std::uintptr_t kPreviewActualJob = 1;
// Parameter of the same message when SetTemplateText changed a job other than the actual one.
constexpr std::uintptr_t kPreviewEditor = 2;

// Narrows a message answer to the int the commands return. Answers have to fit an int, since
// intptr_t is wider on 64-bit platforms and the upper bits would be lost.
int ToInt(std::intptr_t value) { return static_cast<int>(value); }

// The "Order" category holds job lists as well as plain jobs, so the cast decides what is
// accepted. A missing entry and an entry of another type both give null, and the callers report
// both as qxcTemplateNotFound.
POrder* FindJob(CPerDatabase& database, const std::string& name)
{
    return dynamic_cast<POrder*>(database.GetEntry("Order", name.c_str()));
}

// Follows the job's template name into the "Template" category. A null or empty name, a missing
// entry and an entry of another type all end as null.
CTemplate* FindTemplate(CPerDatabase& database, const POrder& job)
{
    const char* name = job.GetTemplateName();
    return name && *name ? dynamic_cast<CTemplate*>(database.GetEntry("Template", name)) : nullptr;
}

}  // namespace

// --- databases ----------------------------------------------------------------------------------------

int CDatabaseOperations::ConnectOnlineDB(const std::string& connection)
{
    // The lambda holds the arguments by reference, so HandOver has to finish it before this method
    // returns. The static_casts give all return paths the type int, which the deduced return type
    // of a lambda needs.
    return m_Executor.HandOver([&] {
        // An empty argument means the connection used last. If there is none either, the call ends
        // before the selection changes.
        std::string name = connection.empty() ? m_Executor.GetLastConnectionName() : connection;
        if (name.empty())
            return static_cast<int>(qxcConnectionError);
        // A name refused here leaves m_strName and the file manager untouched.
        if (!m_Executor.SelectConnection(name))
            return static_cast<int>(qxcInvalidLaserName);
        m_Executor.m_strName = name;
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_CONNECT_ONLINE_DB);
        // The file manager answers qxcInvalidLaserName for a name its connection file lacks.
        if (result && *result == qxcInvalidLaserName)
            return static_cast<int>(qxcInvalidLaserName);
        // Also sent after a failed attempt, since the connection state may have changed; only the
        // unknown name above returns without it.
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return result && *result == 0 ? static_cast<int>(qxcOk) : static_cast<int>(qxcConnectionError);
    });
}

// The refresh goes out whatever the answer was. A missing answer and a non-zero one both become
// qxcConnectionError, so the caller cannot tell them apart.
int CDatabaseOperations::ConnectOfflineDB(const std::string& path)
{
    return m_Executor.HandOver([&] {
        m_Executor.m_strPath = path;
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_CONNECT_OFFLINE_DB);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return result && *result == 0 ? static_cast<int>(qxcOk) : static_cast<int>(qxcConnectionError);
    });
}

int CDatabaseOperations::SelectDatabase(const std::string& side)
{
    return m_Executor.HandOver([&] {
        // Only the online side depends on a connection. The code of CheckConnected goes back
        // unchanged, and m_strSide keeps its former value when the check fails.
        if (side == "online")
            if (const int connected = m_Executor.CheckConnected(); connected != qxcOk)
                return connected;
        m_Executor.m_strSide = side;
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_SELECT_DATABASE);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        // The file manager's own code reaches the caller; qxcUndefinedError stands for no answer
        // at all.
        return result ? ToInt(*result) : static_cast<int>(qxcUndefinedError);
    });
}

// Takes the same route as SelectDatabase, including the connection check for the online side, but
// sends no refresh afterwards.
int CDatabaseOperations::SaveDatabase(const std::string& side)
{
    return m_Executor.HandOver([&] {
        if (side == "online")
            if (const int connected = m_Executor.CheckConnected(); connected != qxcOk)
                return connected;
        m_Executor.m_strSide = side;
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_SAVE_DATABASE);
        return result ? ToInt(*result) : static_cast<int>(qxcUndefinedError);
    });
}

int CDatabaseOperations::CreateDatabase(const std::string& path, int, const std::string& laser,
                                        const std::string& head, const std::string& lens)
{
    return m_Executor.HandOver([&] {
        m_Executor.m_bInteractive = 1;
        // Three empty device names switch m_bInteractive to 0 and demand a connection. One name is
        // enough to skip both: laser "A" with empty head and lens keeps the 1 and goes on without
        // a connection.
        if (laser.empty() && head.empty() && lens.empty()) {
            if (const int connected = m_Executor.CheckConnected(); connected != qxcOk)
                return connected;
            m_Executor.m_bInteractive = 0;
        }
        m_Executor.m_strPath = path;
        m_Executor.m_strLaserName = laser;
        m_Executor.m_strHeadName = head;
        m_Executor.m_strLensName = lens;
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_CREATE_DATABASE);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return result ? ToInt(*result) : static_cast<int>(qxcUndefinedError);
    });
}

// Needs no message and has no failure path. A file database shown as "Shop" gives "offline:Shop";
// otherwise the text is a fixed string.
int CDatabaseOperations::GetDBName(std::string& text)
{
    return m_Executor.HandOver([&] {
        text = m_Executor.IsFileDatabase() ? "offline:" + m_Executor.GetDatabaseDisplayName()
                                           : std::string("online:Standard.ydb");
        return static_cast<int>(qxcOk);
    });
}

int CDatabaseOperations::GetObjectNames(const std::string& side, const std::string& category, std::string& text)
{
    return m_Executor.HandOver([&] {
        if (side == "online")
            if (const int connected = m_Executor.CheckConnected(); connected != qxcOk)
                return connected;
        m_Executor.m_strSide = side;
        // For this message the category travels in m_strName, not in m_strCategory as in
        // RenameObject or DeleteDbObject.
        m_Executor.m_strName = category;
        // The answer comes back in this field. Without the clearing, a value left by an earlier
        // request, such as the new name of RenameObject, could be taken for the list.
        m_Executor.m_strValue.clear();
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_GET_OBJECT_NAMES);
        if (!result || *result != 0)
            return static_cast<int>(qxcUndefinedError);
        // An empty list is reported as "0", so a successful call gives a text that is not empty.
        // On failure the caller's text stays as it was.
        text = m_Executor.m_strValue.empty() ? std::string("0") : m_Executor.m_strValue;
        return static_cast<int>(qxcOk);
    });
}

// --- jobs and template text -------------------------------------------------------------------------

int CDatabaseOperations::CreateTemplate(const std::string& name, const std::string& parameterSet,
                                        const std::string& configuration, int mode)
{
    return m_Executor.HandOver([&] {
        // The checks run from the database to the product, the parameter set and the job name, and
        // the first one that fails decides the code. Nothing is written to the request fields
        // until they have passed.
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        if (!database->GetEntry("Product", configuration.c_str()))
            return static_cast<int>(qxcConfigurationNotFound);
        if (!database->GetEntry("PSet", parameterSet.c_str()))
            return static_cast<int>(qxcParameterSetNotFound);
        const bool exists = FindJob(*database, name);
        // Mode 0 refuses a name that is taken; other modes let it through to the editor.
        if (mode == 0 && exists)
            return static_cast<int>(qxcTemplateAlreadyExists);
        m_Executor.m_strName = name;
        m_Executor.m_strParameterSetName = parameterSet;
        m_Executor.m_strConfigName = configuration;
        // The editor tells the file manager of a job that was not there before; the mode that
        // may overwrite makes a new job too when no job has the name.
        m_Executor.m_bFlag0 = exists ? 1 : 0;
        const auto result = m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_CREATE_TEMPLATE);
        if (!result || *result != 0)
            return static_cast<int>(qxcConnectionError);
        // With the online database the new job becomes the operator's actual job at once. It is
        // set before the two messages, because the job view and the preview are to show it. With a
        // file database the operator's side stays as it is.
        if (m_Executor.IsDatabaseOnline()) {
            m_Executor.SetOperatorActualJob(name);
            m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
            m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, kPreviewActualJob);
        }
        return static_cast<int>(qxcOk);
    });
}

// Takes one of three routes. Replacing sends the new text with WM_QX_RELOAD_ORDER. Appending to a
// job that is not the actual one joins stored and new text here and sends the whole the same way.
// Appending to the actual job sends the new part alone with WM_QX_LOAD_TEMPLATE_TEXT. With "A"
// stored and "B" appended, the second route sends "A", a line feed and "B", the third just "B".
int CDatabaseOperations::SetTemplateText(const std::string& name, std::string_view text, int append,
                                         int normalise)
{
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        POrder* job = FindJob(*database, name);
        if (!job)
            return static_cast<int>(qxcTemplateNotFound);
        // Determined once and used for the text, the message and the refreshes, so that the three
        // agree even if the message changes the program's state.
        const bool actual = m_Executor.IsActualJob(name);
        std::string newText;
        if (append && !actual) {
            CTemplate* layout = FindTemplate(*database, *job);
            if (!layout)
                return static_cast<int>(qxcTemplateNotFound);
            const char* old = layout->GetTemplateString();
            // The line feed is added only behind existing text: appending "B" to an empty layout
            // gives "B" without a blank first line.
            if (old && *old) {
                newText = old;
                newText += '\n';
            }
        }
        newText.append(text);
        m_Executor.m_strName = name;
        m_Executor.m_strTemplateText = std::move(newText);
        // This flag carries normalise here, not append. Whether text is appended shows in the
        // choice of message below.
        m_Executor.m_bAppendText = normalise ? 1 : 0;
        const unsigned msg = append && actual ? WM_QX_LOAD_TEMPLATE_TEXT : WM_QX_RELOAD_ORDER;
        const auto result = m_Executor.SendTo(m_Executor.m_pLayoutPanel, msg);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        // The editor's code is passed on, and no view is refreshed.
        if (*result != 0)
            return ToInt(*result);
        // The actual job is handed to the operator's side again before the job view and the
        // preview are told to redraw, so they work from the new text.
        if (actual) {
            m_Executor.SetOperatorActualJob(name);
            m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
            m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, kPreviewActualJob);
        } else {
            // A change to another job concerns the preview only if one exists and takes its
            // content from the editor; a preview with another source is left alone.
            if (m_Executor.HasLaserPreview() &&
                m_Executor.GetPreviewSource() == CQuorvantixUICommands::kPreviewSourceEditor)
                m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, kPreviewEditor);
            m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        }
        return static_cast<int>(qxcOk);
    });
}

// The job has to exist, but the answers to the three messages are not looked at: once the job is
// found the call succeeds. The new name is set before the messages, so the receivers find it in
// place.
int CDatabaseOperations::SetActualTemplate(const std::string& name)
{
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        m_Executor.m_strName = name;
        if (!FindJob(*database, name))
            return static_cast<int>(qxcTemplateNotFound);
        m_Executor.SetActualJobName(name);
        // The operator's side is tied to the online database, so a job of a file database changes
        // just the program's own actual job.
        if (m_Executor.IsDatabaseOnline())
            m_Executor.SetOperatorActualJob(name);
        m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 0);
        m_Executor.SendTo(m_Executor.m_pLayoutPanel, WM_QX_SET_ACTUAL_TEMPLATE);
        return static_cast<int>(qxcOk);
    });
}

// Goes from the job to its template. A missing job and a job without a usable template give the
// same code, and the caller's text is left alone.
int CDatabaseOperations::GetTemplateText(const std::string& name, std::string& text)
{
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        POrder* job = FindJob(*database, name);
        CTemplate* layout = job ? FindTemplate(*database, *job) : nullptr;
        if (!layout)
            return static_cast<int>(qxcTemplateNotFound);
        const char* stored = layout->GetTemplateString();
        // A std::string must not be built from a null pointer, so a template without text is
        // returned as an empty string with qxcOk.
        text = stored ? stored : "";
        return static_cast<int>(qxcOk);
    });
}

int CDatabaseOperations::GetActualTemplateName(std::string& text)
{
    return m_Executor.HandOver([&] {
        const std::string job = m_Executor.GetActualJobName();
        // For a file database the executor's own name is the answer and the operator panel is not
        // asked.
        if (m_Executor.IsFileDatabase()) {
            text = job;
            return static_cast<int>(qxcOk);
        }
        // Cleared so that a name from an earlier request cannot pass for the panel's answer.
        m_Executor.m_strActualTemplate.clear();
        const auto result = m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_GET_ACTUAL_TEMPLATE_NAME);
        if (!result || *result != 0)
            return static_cast<int>(qxcUndefinedError);
        // The panel may still name the direct marking's helper job: that is the plant's job.
        const std::string shown =
            m_Executor.m_strActualTemplate == CTemplate::kDirectEntryName ? job : m_Executor.m_strActualTemplate;
        // The panel can show a job other than the one set, for instance one out of a job list. Set
        // "Shift" and shown "Part7" give "Shift:Part7"; when both are "Part7" the text is just
        // "Part7".
        text = job == shown ? job : job + ":" + shown;
        return static_cast<int>(qxcOk);
    });
}

int CDatabaseOperations::DeleteTemplate(const std::string& name)
{
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        m_Executor.m_strName = name;
        if (!FindJob(*database, name))
            return static_cast<int>(qxcTemplateNotFound);
        // Comes after the existence check, so an unknown name is reported as not found. The actual
        // job is refused because the operator's side still works with it.
        if (m_Executor.IsActualJob(name))
            return static_cast<int>(qxcCantDeleteActualTemplate);
        // A missing answer and a refusal by the file manager are both reported as
        // qxcConnectionError; the reason is not passed on.
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_DELETE_TEMPLATE);
        if (!result || *result != 0)
            return static_cast<int>(qxcConnectionError);
        // The file lists, the job view and the active panel can each show the deleted job, so all
        // three are refreshed.
        m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

// --- database objects ----------------------------------------------------------------------------------

int CDatabaseOperations::DeleteDbObject(const std::string& category, const std::string& name)
{
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        // Only a default someone chose is spared: the first object that stands in for a
        // missing one is deleted as any other (or refused while in use).
        if (category == "Font" && CDatabaseClient::IsChosenDefault("Font", name))
            return static_cast<int>(qxcCantDeleteDefaultFontError);
        if (category == "PSet" && CDatabaseClient::IsChosenDefault("PSet", name))
            return static_cast<int>(qxcCantDeleteDefaultParameterSetError);
        if (category == "Product" && CDatabaseClient::IsChosenDefault("Product", name))
            return static_cast<int>(qxcCantDeleteDefaultConfiguration);
        // Looked up here so that a missing object gets the code of its own category before the
        // file manager is asked.
        if (!database->GetEntry(category.c_str(), name.c_str())) {
            if (category == "Font")
                return static_cast<int>(qxcFontNotFound);
            if (category == "Logo")
                return static_cast<int>(qxcLogoNotFound);
            // The last code also covers a category that none of the comparisons names, not just
            // "Product".
            return static_cast<int>(category == "PSet" ? qxcParameterSetNotFound : qxcConfigurationNotFound);
        }
        m_Executor.m_strCategory = category;
        m_Executor.m_strName = name;
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_DELETE_DB_OBJECT);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        // The code goes through unchanged, so the caller learns why the file manager refused,
        // unlike in DeleteTemplate.
        if (*result != 0)
            return ToInt(*result);
        m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CDatabaseOperations::ImportDBObject(const std::string& name, const std::string& category, int overwrite,
                                        const std::string& path)
{
    return TransferObject(WM_QX_IMPORT_DB_OBJECT, name, category, overwrite, path);
}

int CDatabaseOperations::ExportDBObject(const std::string& name, const std::string& category, int overwrite,
                                        const std::string& path)
{
    return TransferObject(WM_QX_EXPORT_DB_OBJECT, name, category, overwrite, path);
}

// Import and export differ in the message alone. The object goes into m_strObjectName and
// m_strObjectCategory, not into the m_strName and m_strCategory used for renaming and deleting.
// The database is not checked here; the file manager's code tells what went wrong.
int CDatabaseOperations::TransferObject(unsigned msg, const std::string& name, const std::string& category,
                                        int overwrite, const std::string& path)
{
    return m_Executor.HandOver([&] {
        m_Executor.m_strObjectName = name;
        m_Executor.m_strObjectCategory = category;
        m_Executor.m_bFlag0 = overwrite ? 1 : 0;
        m_Executor.m_strPath = path;
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, msg);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CDatabaseOperations::ImportTemplate(const std::string& name, int replace, int option1, int option2,
                                        int option3, int option4, const std::string& path)
{
    return m_Executor.HandOver([&] {
        m_Executor.m_strObjectName = name;
        // The flags are shared with other requests and go by position: replace is flag 0 and the
        // options follow as 1 to 4. All five are written on every call so that no value is left
        // over, and a changed order would reach the receiver as different options. Non-zero
        // arguments become 1.
        m_Executor.m_bFlag0 = replace ? 1 : 0;
        m_Executor.m_bFlag1 = option1 ? 1 : 0;
        m_Executor.m_bFlag2 = option2 ? 1 : 0;
        m_Executor.m_bFlag3 = option3 ? 1 : 0;
        m_Executor.m_bFlag4 = option4 ? 1 : 0;
        m_Executor.m_strPath = path;
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_IMPORT_TEMPLATE);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

// --- objects renamed, copied and who uses them; job lists -------------------------------------------

int CDatabaseOperations::RenameObject(const std::string& side, const std::string& category,
                                      const std::string& oldName, const std::string& newName)
{
    return m_Executor.HandOver([&] {
        if (side == "online")
            if (const int connected = m_Executor.CheckConnected(); connected != qxcOk)
                return connected;
        m_Executor.m_strSide = side;
        m_Executor.m_strCategory = category;
        // The old name goes into m_strName and the new one into m_strValue, the field in which
        // other requests get their answer.
        m_Executor.m_strName = oldName;
        m_Executor.m_strValue = newName;
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_RENAME_OBJECT);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        // The renamed object may be a job, so the operator's job view is refreshed along with the
        // active panel.
        m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

// The connection is required whichever side is given, unlike in RenameObject, where it matters for
// "online" alone.
int CDatabaseOperations::CopyObject(const std::string& side, const std::string& category, const std::string& name,
                                    int overwrite)
{
    return m_Executor.HandOver([&] {
        // Both sides take part.
        if (const int connected = m_Executor.CheckConnected(); connected != qxcOk)
            return connected;
        m_Executor.m_strSide = side;
        m_Executor.m_strCategory = category;
        m_Executor.m_strName = name;
        m_Executor.m_bFlag0 = overwrite ? 1 : 0;
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_COPY_OBJECT);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

// Asks like GetObjectNames, with the answer in m_strValue, but an empty answer stays empty instead
// of becoming "0", and a non-zero code is passed on.
int CDatabaseOperations::GetObjectDependency(const std::string& side, const std::string& category,
                                             const std::string& name, std::string& text)
{
    return m_Executor.HandOver([&] {
        if (side == "online")
            if (const int connected = m_Executor.CheckConnected(); connected != qxcOk)
                return connected;
        m_Executor.m_strSide = side;
        m_Executor.m_strCategory = category;
        m_Executor.m_strName = name;
        m_Executor.m_strValue.clear();
        const auto result = m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_GET_OBJECT_DEPENDENCY);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        text = m_Executor.m_strValue;
        return static_cast<int>(qxcOk);
    });
}

// Writes the number of entries, then code and job of each, all parted by colons. Code 3 with job
// "A" and code 7 with job "B" give "2:3:A:7:B"; an empty list gives "0".
int CDatabaseOperations::GetTemplateList(const std::string& name, std::string& text)
{
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        PPersistent* entry = database->GetEntry("Order", name.c_str());
        if (!entry)
            return static_cast<int>(qxcTemplateNotFound);
        // A plain job under this name is an error of type, kept apart from a name that does not
        // exist.
        const auto* list = dynamic_cast<const COrderMap*>(entry);
        if (!list)
            return static_cast<int>(qxcTypeError);
        const std::vector<std::int32_t> codes = list->GetIndexList();
        text = std::to_string(codes.size());
        for (const std::int32_t code : codes) {
            // A code without a job name still gets its empty field, so code and job stay in pairs
            // for the reader.
            const char* job = list->GetJobName(code);
            text += ":" + std::to_string(code) + ":" + (job ? job : "");
        }
        return static_cast<int>(qxcOk);
    });
}

int CDatabaseOperations::SetTemplateList(const std::string& name, const std::string& entries)
{
    // "code:job:code:job...": codes 0..255 (what a job list prepares), each once; every job a
    // plain job of the database.
    std::vector<std::pair<int, std::string>> pairs;
    // A view that shrinks from the front. For "3:A:7:B" the first round takes 3 and "A" and leaves
    // "7:B", the second takes 7 and "B" and leaves nothing. Parsing is done before HandOver, so
    // malformed input does not reach the user-interface thread.
    std::string_view rest = entries;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        // A code without a colon behind it has no job, as in "3" or in the odd field of "3:A:7".
        if (colon == std::string_view::npos)
            return qxcCommandError;
        const std::string_view codeText = rest.substr(0, colon);
        rest.remove_prefix(colon + 1);
        const std::size_t end = rest.find(':');
        const std::string job(rest.substr(0, end));
        // The last job has no colon behind it. Without the case for npos, npos + 1 would wrap to
        // 0, the job would stay in the view and be read as the next code.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        int code = -1;
        const auto [last, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
        // The whole field has to be a number: from_chars stops at the "x" of "7x", so last falls
        // short of the end, and it fails on an empty field, a leading blank or a plus sign. "-1"
        // parses and is refused by the range.
        if (ec != std::errc() || last != codeText.data() + codeText.size() || code < 0 ||
            code > COrderMap::kMaxPreparedIndex)
            return qxcWrongValue;
        if (job.empty())
            return qxcCommandError;
        // Compares numbers, not text, so "7" and "07" count as the same code. The range limit
        // keeps the list short enough for a plain search.
        for (const auto& [other, ignored] : pairs)
            if (other == code)
                return qxcWrongValue;
        pairs.emplace_back(code, job);
    }
    // An empty argument skips the loop and is refused here, so this command cannot store an empty
    // list.
    if (pairs.empty())
        return qxcCommandError;
    return m_Executor.HandOver([&] {
        CPerDatabase* database = m_Executor.GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        // A plain job keeps its name: a list does not replace it.
        PPersistent* existing = database->GetEntry("Order", name.c_str());
        // An existing job list passes, so a list can be stored again under its own name.
        if (existing && !dynamic_cast<COrderMap*>(existing))
            return static_cast<int>(qxcTemplateAlreadyExists);
        // All jobs are looked up before the store, so one unknown job leaves the database
        // unchanged. The cast to COrder also turns down a job list as an entry.
        for (const auto& [code, job] : pairs)
            if (!dynamic_cast<COrder*>(database->GetEntry("Order", job.c_str())))
                return static_cast<int>(qxcTemplateNotFound);
        if (!m_Executor.StoreJobMap(name, pairs))
            return static_cast<int>(qxcConnectionError);
        m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        m_Executor.SendTo(m_Executor.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        return static_cast<int>(qxcOk);
    });
}
