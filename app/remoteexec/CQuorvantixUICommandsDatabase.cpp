// The executor's database, job and database-object operations: checks on the
// user-interface thread, the request record filled, the file manager, layout editor and
// operator panel asked by message, and the refreshes that follow a change.
#include "app/remoteexec/CQuorvantixUICommands.h"

#include <charconv>

#include "app/filemanager/import/CFileImporter.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/COperationJoblistDlg.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ShellMessages.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/POrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "platform/sys/ProfileStore.h"

using namespace qx::shell;

namespace {

// The kPreview values here are the wParam of WM_QX_UPDATE_LASER_PREVIEW, a different numbering
// from the preview sources in the class: 1 means the actual job here, while kPreviewSourceEditor
// is also 1. Mixing the two up compiles without a complaint.
constexpr std::uintptr_t kPreviewActualJob = 1;
constexpr std::uintptr_t kPreviewEditor = 2;

// Narrows a message result to the int an operation returns. Each return in the lambdas below is an
// int, by cast or by this helper, because a deduced return type has to be the same in every
// return.
int ToInt(std::intptr_t value) { return static_cast<int>(value); }

// Null for a missing entry and also for an "Order" entry that is no POrder, so callers answer both
// with the same not-found code.
POrder* FindJob(CPerDatabase& database, const std::string& name)
{
    return dynamic_cast<POrder*>(database.GetEntry("Order", name.c_str()));
}

// Goes through the template name stored in the job, which need not be the job's own name. A job
// without a template name, a missing entry and an entry of another type all give null.
CTemplate* FindTemplate(CPerDatabase& database, const POrder& job)
{
    const char* name = job.GetTemplateName();
    return name && *name ? dynamic_cast<CTemplate*>(database.GetEntry("Template", name)) : nullptr;
}

}  // namespace

// --- the file manager's services --------------------------------------------------------------------

bool CQuorvantixUICommands::IsFileDatabase()
{
    // The selected database: a file that is open while the controller's pane is not the
    // active one (both can be open; the commands work on the active one).
    IFilePanel* panel = GetMainWindowDlg() ? GetMainWindowDlg()->GetFilePanel() : nullptr;
    // Without a panel the answer rests on IsDatabaseOnline alone. GetDBName and
    // GetActualTemplateName choose between their two answers by this test, so a change here
    // changes what clients read from both.
    return (!panel || panel->GetLayoutFlag()) && !IsDatabaseOnline();
}

// Empty without a database client; GetDBName then answers a bare "offline:".
std::string CQuorvantixUICommands::GetDatabaseDisplayName()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client ? client->GetDatabaseName() : std::string();
}

// Empty when the profile has no such entry, which ConnectOnlineDB turns into qxcConnectionError.
std::string CQuorvantixUICommands::GetLastConnectionName()
{
    return GetAppProfile().GetProfileString("LastSelection", "ConnectionRight", "");
}

// The file manager's handler of ConnectOnlineDB selects the connection m_strName names.
bool CQuorvantixUICommands::SelectConnection(const std::string&) { return m_pFilePanel != 0; }

namespace {

// The file manager panel of the main window; null before it is made.
CQuorvantixFileDialog* FileManagerPanel(qx::shell::IMainWindow* mainWindow)
{
    // The cast gives null for a missing panel and for one that is not a CQuorvantixFileDialog, so
    // each Store function has to test the result before it makes an importer from it.
    return dynamic_cast<CQuorvantixFileDialog*>(mainWindow ? mainWindow->GetFilePanel() : nullptr);
}

}  // namespace

// Two ways to a logo: without options the importer takes the source file as it is given; with
// options RunTraceConverter runs first and the importer gets its output. No panel, no import
// folder or a failed converter run answers false before anything is stored.
bool CQuorvantixUICommands::StoreLogo(const std::string& name, const std::string& path, const std::string& options)
{
    CQuorvantixFileDialog* panel = FileManagerPanel(GetMainWindowDlg());
    if (!panel)
        return false;
    CFileImporter importer(*panel);
    if (options.empty())
        return importer.StoreLogo(name, path);
    // Converted with the caller's options into the import's own folder first.
    if (importer.Folder().empty())
        return false;
    // A copy, because RunTraceConverter replaces the path by that of its output on success, and
    // the caller's path is const.
    std::string converted = path;
    const std::string folder = importer.Folder();
    // RunTraceConverter wants a name below the temporary folder, so only the last part of the
    // import folder is kept: "/tmp/imp7" gives "imp7/__aitmp.ai". This relies on the import folder
    // lying directly in the temporary folder and its path not ending in a slash. A path without
    // any slash is kept whole, as npos + 1 is 0.
    const std::string outName = folder.substr(folder.rfind('/') + 1) + "/__aitmp.ai";
    if (RunTraceConverter(converted, outName, options) != 0)
        return false;
    // The same importer as above, since the converted file lies in that importer's folder.
    return importer.StoreLogo(name, converted);
}

// Returns 0 on success and otherwise a number that is not 0; -1 stands for the missing file
// manager panel, where no import was tried.
int CQuorvantixUICommands::StoreSvgLogo(const std::string& name, const std::string& path)
{
    CQuorvantixFileDialog* panel = FileManagerPanel(GetMainWindowDlg());
    if (!panel)
        return -1;
    // Where the file puts it: a remote import asks nothing.
    int error = 0;
    const int result = CFileImporter(*panel).ImportSvgAsLogo(path, name, error, false);
    // The result decides whether it failed, the error number only says why. Result 0 gives 0
    // whatever error holds; result 1 with error 40 gives 40; result 1 with error 0 gives 1, so a
    // failure without a reason is still not taken for success.
    return result != 0 ? (error != 0 ? error : result) : 0;
}

// The importer takes the intensity as text, so 50 is passed as "50"; no range is checked here.
// Without the panel the && stops before the importer is made.
bool CQuorvantixUICommands::StoreScaledBitmap(const std::string& name, const std::string& path, int intensity,
                                              const std::string& mode)
{
    CQuorvantixFileDialog* panel = FileManagerPanel(GetMainWindowDlg());
    return panel && CFileImporter(*panel).StoreScaledBitmap(name, path, std::to_string(intensity), mode);
}

// Takes the importer's general bitmap import, not the scaled one StoreScaledBitmap uses; the
// arguments are passed in the same form.
bool CQuorvantixUICommands::StoreGif(const std::string& name, const std::string& path, int intensity,
                                     const std::string& mode)
{
    // The first frame, without any dialog.
    CQuorvantixFileDialog* panel = FileManagerPanel(GetMainWindowDlg());
    return panel && CFileImporter(*panel).ImportBitmapFile(name, path, std::to_string(intensity), mode);
}

// Depends on an earlier step: the glyph codes must already have been written when this runs, as it
// only passes on the set's name.
bool CQuorvantixUICommands::StoreTrueTypeFont(const std::string& name, const std::string& path,
                                              const std::string& style, const std::string& glyphSet)
{
    // The file path stands where the file manager puts a face name; the codes are those
    // ImportTTF wrote into "_system.ccl".
    CQuorvantixFileDialog* panel = FileManagerPanel(GetMainWindowDlg());
    return panel && CFileImporter(*panel).StoreTrueTypeFont(name, path, style, glyphSet);
}

// Sets the name in the database client only and does nothing without a client. The controller's
// side is SetOperatorActualJob; SetActualTemplate needs both.
void CQuorvantixUICommands::SetActualJobName(const std::string& name)
{
    if (CDatabaseClient* client = CDatabaseClient::GetInstance())
        client->SetActualJobName(name);
}

// Goes to the controller's side, so the operations here call it only after IsDatabaseOnline or
// IsActualJob has held. Calling it with a file database selected would change the controller's job
// from a job of another database.
void CQuorvantixUICommands::SetOperatorActualJob(const std::string& name) { CLaserStatus::Instance()->SetActualJob(name); }

// --- databases ----------------------------------------------------------------------------------------

int CQuorvantixUICommands::ConnectOnlineDB(const std::string& connection)
{
    // An empty connection means the last one used. The lambda captures the arguments by reference,
    // as all operations here do, which fits HandOver because it gives back the operation's own
    // result.
    return HandOver([&] {
        std::string name = connection.empty() ? GetLastConnectionName() : connection;
        if (name.empty())
            return static_cast<int>(qxcConnectionError);
        // Must come before the message, which acts on the connection selected in the file manager.
        // An unknown name ends here, with no message sent and no panel refreshed.
        if (!SelectConnection(name))
            return static_cast<int>(qxcInvalidLaserName);
        // Arguments travel in members that the addressed panel reads while it handles the message,
        // so they are filled before SendTo. The members are shared by the operations: one that is
        // not set here keeps the value of an earlier request.
        m_strName = name;
        const auto result = SendTo(m_pFilePanel, WM_QX_CONNECT_ONLINE_DB);
        // The file manager answers qxcInvalidLaserName for a name its connection file lacks.
        if (result && *result == qxcInvalidLaserName)
            return static_cast<int>(qxcInvalidLaserName);
        // Sent after a failed connection too, as the attempt may have changed what the panel
        // shows; its own result is ignored.
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return result && *result == 0 ? static_cast<int>(qxcOk) : static_cast<int>(qxcConnectionError);
    });
}

int CQuorvantixUICommands::ConnectOfflineDB(const std::string& path)
{
    // The path is not checked here. A missing panel and any failure the panel reports both become
    // qxcConnectionError, and the active panel is refreshed in either case.
    return HandOver([&] {
        m_strPath = path;
        const auto result = SendTo(m_pFilePanel, WM_QX_CONNECT_OFFLINE_DB);
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return result && *result == 0 ? static_cast<int>(qxcOk) : static_cast<int>(qxcConnectionError);
    });
}

int CQuorvantixUICommands::SelectDatabase(const std::string& side)
{
    return HandOver([&] {
        // Only the exact text "online" asks for the controller link; any other side goes to the
        // panel unchecked, and the panel's code is the answer.
        if (side == "online")
            if (const int connected = CheckConnected(); connected != qxcOk)
                return connected;
        m_strSide = side;
        const auto result = SendTo(m_pFilePanel, WM_QX_SELECT_DATABASE);
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return result ? ToInt(*result) : static_cast<int>(qxcUndefinedError);
    });
}

int CQuorvantixUICommands::SaveDatabase(const std::string& side)
{
    // Same link test and same passing on of the panel's code as in SelectDatabase, but no refresh
    // follows.
    return HandOver([&] {
        if (side == "online")
            if (const int connected = CheckConnected(); connected != qxcOk)
                return connected;
        m_strSide = side;
        const auto result = SendTo(m_pFilePanel, WM_QX_SAVE_DATABASE);
        return result ? ToInt(*result) : static_cast<int>(qxcUndefinedError);
    });
}

int CQuorvantixUICommands::CreateDatabase(const std::string& path, int, const std::string& laser,
                                          const std::string& head, const std::string& lens)
{
    return HandOver([&] {
        // Two kinds of request: with at least one of laser, head and lens named, the flag stays 1
        // and no controller is needed. With all three empty the link must be up and the flag
        // becomes 0. So head "H" alone passes without a connection, while three empty names
        // without one answer qxcConnectionError. The unnamed int argument has no effect.
        m_bInteractive = 1;
        if (laser.empty() && head.empty() && lens.empty()) {
            if (const int connected = CheckConnected(); connected != qxcOk)
                return connected;
            m_bInteractive = 0;
        }
        m_strPath = path;
        m_strLaserName = laser;
        m_strHeadName = head;
        m_strLensName = lens;
        const auto result = SendTo(m_pFilePanel, WM_QX_CREATE_DATABASE);
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return result ? ToInt(*result) : static_cast<int>(qxcUndefinedError);
    });
}

int CQuorvantixUICommands::GetDBName(std::string& text)
{
    return HandOver([&] {
        // Whatever IsFileDatabase does not accept is answered with the fixed online name; neither
        // the link nor the controller is asked.
        text = IsFileDatabase() ? "offline:" + GetDatabaseDisplayName() : std::string("online:Standard.ydb");
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::GetObjectNames(const std::string& side, const std::string& category, std::string& text)
{
    return HandOver([&] {
        if (side == "online")
            if (const int connected = CheckConnected(); connected != qxcOk)
                return connected;
        m_strSide = side;
        // For this message the category goes into m_strName, not into m_strCategory as for the
        // rename, copy and dependency requests.
        m_strName = category;
        // m_strValue brings the answer back. Cleared first, so that names left by an earlier
        // request cannot be returned as this one's.
        m_strValue.clear();
        const auto result = SendTo(m_pFilePanel, WM_QX_GET_OBJECT_NAMES);
        if (!result || *result != 0)
            return static_cast<int>(qxcUndefinedError);
        // An empty list is answered as "0", so the caller gets a text in every successful case. A
        // failure reported by the panel is not passed on but becomes qxcUndefinedError.
        text = m_strValue.empty() ? std::string("0") : m_strValue;
        return static_cast<int>(qxcOk);
    });
}

// --- jobs and template text -------------------------------------------------------------------------

int CQuorvantixUICommands::CreateTemplate(const std::string& name, const std::string& parameterSet,
                                          const std::string& configuration, int mode)
{
    // The tests run in a fixed order that decides the code: when both the configuration and the
    // parameter set are missing, the caller gets qxcConfigurationNotFound. All of them come before
    // the record is filled, so a refused request sends nothing.
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        if (!database->GetEntry("Product", configuration.c_str()))
            return static_cast<int>(qxcConfigurationNotFound);
        if (!database->GetEntry("PSet", parameterSet.c_str()))
            return static_cast<int>(qxcParameterSetNotFound);
        // Only mode 0 protects an existing job; a positive mode sets the flag below for the layout
        // editor instead.
        if (mode == 0 && FindJob(*database, name))
            return static_cast<int>(qxcTemplateAlreadyExists);
        m_strName = name;
        m_strParameterSetName = parameterSet;
        m_strConfigName = configuration;
        m_bFlag0 = mode > 0 ? 1 : 0;
        const auto result = SendTo(m_pLayoutPanel, WM_QX_CREATE_TEMPLATE);
        if (!result || *result != 0)
            return static_cast<int>(qxcConnectionError);
        // In the controller's database the new job becomes the actual job at once, and the
        // refreshes come after that so that they show it. In a file database the job is only
        // created.
        if (IsDatabaseOnline()) {
            SetOperatorActualJob(name);
            SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
            SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, kPreviewActualJob);
        }
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::SetTemplateText(const std::string& name, std::string_view text, int append,
                                           int normalise)
{
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        POrder* job = FindJob(*database, name);
        if (!job)
            return static_cast<int>(qxcTemplateNotFound);
        // Asked once, before any message goes out, because the text built, the message chosen and
        // the refreshes at the end must all follow the same answer.
        const bool actual = IsActualJob(name);
        std::string newText;
        // Appending to a job that is not the actual one is done here, by joining the texts: stored
        // "A" plus "B" is sent as "A\nB", and an empty stored text adds no line break. For the
        // actual job only "B" is sent and the layout editor does the appending; joining here as
        // well would double the old text.
        if (append && !actual) {
            CTemplate* layout = FindTemplate(*database, *job);
            if (!layout)
                return static_cast<int>(qxcTemplateNotFound);
            const char* old = layout->GetTemplateString();
            if (old && *old) {
                newText = old;
                newText += '\n';
            }
        }
        newText.append(text);
        m_strName = name;
        m_strTemplateText = std::move(newText);
        // m_bAppendText carries the normalise argument. Whether the text is appended is told by
        // the message and the text, not by this flag.
        m_bAppendText = normalise ? 1 : 0;
        // Three of the four cases send the complete new text with WM_QX_RELOAD_ORDER; only append
        // on the actual job sends the addition alone with WM_QX_LOAD_TEMPLATE_TEXT.
        const unsigned msg = append && actual ? WM_QX_LOAD_TEMPLATE_TEXT : WM_QX_RELOAD_ORDER;
        const auto result = SendTo(m_pLayoutPanel, msg);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        if (actual) {
            SetOperatorActualJob(name);
            SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
            SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, kPreviewActualJob);
        } else {
            // Another job's text matters to the laser preview only while the preview shows the
            // editor, so a preview of the laser is left alone.
            if (HasLaserPreview() && GetPreviewSource() == kPreviewSourceEditor)
                SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, kPreviewEditor);
            SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        }
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::SetActualTemplate(const std::string& name)
{
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        m_strName = name;
        if (!FindJob(*database, name))
            return static_cast<int>(qxcTemplateNotFound);
        // The client's name is set first and the controller follows only when its database is
        // selected; the refreshes come last, so that the panels read the new job. Their results
        // are ignored: a missing panel does not undo the change, and the answer is still qxcOk.
        SetActualJobName(name);
        if (IsDatabaseOnline())
            SetOperatorActualJob(name);
        SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 0);
        SendTo(m_pLayoutPanel, WM_QX_SET_ACTUAL_TEMPLATE);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::GetTemplateText(const std::string& name, std::string& text)
{
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        POrder* job = FindJob(*database, name);
        // Reads the database directly, without a message. A missing job and a job without a
        // template give the same code, while a template without text is a success with an empty
        // string.
        CTemplate* layout = job ? FindTemplate(*database, *job) : nullptr;
        if (!layout)
            return static_cast<int>(qxcTemplateNotFound);
        const char* stored = layout->GetTemplateString();
        text = stored ? stored : "";
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::GetActualTemplateName(std::string& text)
{
    return HandOver([&] {
        const std::string job = GetActualJobName();
        // In a file database the job name is the whole answer; the operator panel is asked only
        // otherwise.
        if (IsFileDatabase()) {
            text = job;
            return static_cast<int>(qxcOk);
        }
        // The panel fills this while it handles the message; cleared so that an earlier answer is
        // not used again.
        m_strActualTemplate.clear();
        const auto result = SendTo(m_pOperationPanel, WM_QX_GET_ACTUAL_TEMPLATE_NAME);
        if (!result || *result != 0)
            return static_cast<int>(qxcUndefinedError);
        // The template is added only when it differs from the job: job "J1" with template "J1"
        // gives "J1", with template "T1" it gives "J1:T1".
        text = job == m_strActualTemplate ? job : job + ":" + m_strActualTemplate;
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::DeleteTemplate(const std::string& name)
{
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        m_strName = name;
        if (!FindJob(*database, name))
            return static_cast<int>(qxcTemplateNotFound);
        // IsActualJob holds only for the controller's database, so in a file database a job with
        // the same name as the controller's job can be deleted.
        if (IsActualJob(name))
            return static_cast<int>(qxcCantDeleteActualTemplate);
        const auto result = SendTo(m_pFilePanel, WM_QX_DELETE_TEMPLATE);
        if (!result || *result != 0)
            return static_cast<int>(qxcConnectionError);
        // Sent only after a successful deletion, so that the lists and views stop showing the job;
        // a failure leaves the panels as they are.
        SendTo(m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

// --- database objects ----------------------------------------------------------------------------------

int CQuorvantixUICommands::DeleteDbObject(const std::string& category, const std::string& name)
{
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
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
        // Comes after the default tests, so a chosen default gets its refusal whether or not the
        // entry exists. A missing object of a category other than "Font", "Logo" and "PSet" is
        // answered as a missing configuration.
        if (!database->GetEntry(category.c_str(), name.c_str())) {
            if (category == "Font")
                return static_cast<int>(qxcFontNotFound);
            if (category == "Logo")
                return static_cast<int>(qxcLogoNotFound);
            return static_cast<int>(category == "PSet" ? qxcParameterSetNotFound : qxcConfigurationNotFound);
        }
        m_strCategory = category;
        m_strName = name;
        const auto result = SendTo(m_pFilePanel, WM_QX_DELETE_DB_OBJECT);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        // The file manager's own code, such as a refusal because the object is in use, reaches the
        // caller unchanged, and nothing is refreshed.
        if (*result != 0)
            return ToInt(*result);
        SendTo(m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::ImportDBObject(const std::string& name, const std::string& category, int overwrite,
                                          const std::string& path)
{
    // Import and export differ only in the message; TransferObject does the rest for both.
    return TransferObject(WM_QX_IMPORT_DB_OBJECT, name, category, overwrite, path);
}

int CQuorvantixUICommands::ExportDBObject(const std::string& name, const std::string& category, int overwrite,
                                          const std::string& path)
{
    return TransferObject(WM_QX_EXPORT_DB_OBJECT, name, category, overwrite, path);
}

int CQuorvantixUICommands::TransferObject(unsigned msg, const std::string& name, const std::string& category,
                                          int overwrite, const std::string& path)
{
    return HandOver([&] {
        // These messages read the name and category from the m_strObject members, not from
        // m_strName and m_strCategory. The file manager's code is passed on, and the active panel
        // is refreshed only on success.
        m_strObjectName = name;
        m_strObjectCategory = category;
        m_bFlag0 = overwrite ? 1 : 0;
        m_strPath = path;
        const auto result = SendTo(m_pFilePanel, msg);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::ImportTemplate(const std::string& name, int replace, int option1, int option2,
                                          int option3, int option4, const std::string& path)
{
    return HandOver([&] {
        m_strObjectName = name;
        // Any value other than 0 counts as set, so a 2 from a caller arrives as 1. All five flags
        // are written each time because m_bFlag0 is shared with other requests and could hold an
        // old value.
        m_bFlag0 = replace ? 1 : 0;
        m_bFlag1 = option1 ? 1 : 0;
        m_bFlag2 = option2 ? 1 : 0;
        m_bFlag3 = option3 ? 1 : 0;
        m_bFlag4 = option4 ? 1 : 0;
        m_strPath = path;
        const auto result = SendTo(m_pFilePanel, WM_QX_IMPORT_TEMPLATE);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

// --- objects renamed, copied and who uses them; job lists -------------------------------------------

int CQuorvantixUICommands::RenameObject(const std::string& side, const std::string& category,
                                        const std::string& oldName, const std::string& newName)
{
    return HandOver([&] {
        if (side == "online")
            if (const int connected = CheckConnected(); connected != qxcOk)
                return connected;
        m_strSide = side;
        m_strCategory = category;
        m_strName = oldName;
        // m_strValue is an input here and carries the new name; GetObjectNames and
        // GetObjectDependency use the same member for their answer. Whether the old name exists or
        // the new one is taken is left to the file manager, whose code is returned.
        m_strValue = newName;
        const auto result = SendTo(m_pFilePanel, WM_QX_RENAME_OBJECT);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::CopyObject(const std::string& side, const std::string& category, const std::string& name,
                                      int overwrite)
{
    return HandOver([&] {
        // Both sides take part.
        if (const int connected = CheckConnected(); connected != qxcOk)
            return connected;
        // The side is passed on as given; unlike in the other operations, it plays no part in the
        // connection test above.
        m_strSide = side;
        m_strCategory = category;
        m_strName = name;
        m_bFlag0 = overwrite ? 1 : 0;
        const auto result = SendTo(m_pFilePanel, WM_QX_COPY_OBJECT);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::GetObjectDependency(const std::string& side, const std::string& category,
                                               const std::string& name, std::string& text)
{
    return HandOver([&] {
        if (side == "online")
            if (const int connected = CheckConnected(); connected != qxcOk)
                return connected;
        m_strSide = side;
        m_strCategory = category;
        m_strName = name;
        // Cleared for the answer as in GetObjectNames, but here an empty answer stays empty, and a
        // code from the file manager is passed on.
        m_strValue.clear();
        const auto result = SendTo(m_pFilePanel, WM_QX_GET_OBJECT_DEPENDENCY);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        if (*result != 0)
            return ToInt(*result);
        text = m_strValue;
        return static_cast<int>(qxcOk);
    });
}

bool CQuorvantixUICommands::StoreJobMap(const std::string& name, const std::vector<std::pair<int, std::string>>& entries)
{
    // The result reaches clients through SetTemplateList, which answers qxcConnectionError for
    // false.
    return COperationJoblistDlg::StoreJobMap(name, entries);
}

int CQuorvantixUICommands::GetTemplateList(const std::string& name, std::string& text)
{
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        PPersistent* entry = database->GetEntry("Order", name.c_str());
        if (!entry)
            return static_cast<int>(qxcTemplateNotFound);
        // The entry exists but may be a plain job, which has no list to give; that is a type
        // error, not a missing job.
        const auto* list = dynamic_cast<const COrderMap*>(entry);
        if (!list)
            return static_cast<int>(qxcTypeError);
        const std::vector<std::int32_t> codes = list->GetIndexList();
        // The number of pairs comes first, then each code and job: 3 for "A" and 7 for "B" give
        // "2:3:A:7:B", an empty list gives "0". SetTemplateList takes the pairs without this
        // number: given the whole text, it would read 2 as a code for job "3" and then refuse "A"
        // as a code.
        text = std::to_string(codes.size());
        for (const std::int32_t code : codes) {
            const char* job = list->GetJobName(code);
            text += ":" + std::to_string(code) + ":" + (job ? job : "");
        }
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::SetTemplateList(const std::string& name, const std::string& entries)
{
    // "code:job:code:job...": codes 0..255 (what a job list prepares), each once; every job a
    // plain job of the database.
    std::vector<std::pair<int, std::string>> pairs;
    // The text is taken apart on the caller's thread, before the hand-over, so a malformed request
    // never reaches the user-interface thread. "5:A:7:B" gives (5, "A") and (7, "B"); "5:A:" is
    // the same as "5:A", since nothing is left after the last colon. A job name cannot contain a
    // colon.
    std::string_view rest = entries;
    while (!rest.empty()) {
        // A code without a colon after it, as in "5", is a format error and not a wrong value.
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            return qxcCommandError;
        const std::string_view codeText = rest.substr(0, colon);
        rest.remove_prefix(colon + 1);
        const std::size_t end = rest.find(':');
        const std::string job(rest.substr(0, end));
        // The last job has no colon after it, so the whole rest is removed; end + 1 would wrap to
        // 0 there and the loop would not end.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        int code = -1;
        const auto [last, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
        // The whole code text must be a number: from_chars stops at the first other character, so
        // "5x" is caught by the comparison with the end. An empty code, a leading blank or plus
        // sign and an overflow are caught by ec.
        if (ec != std::errc() || last != codeText.data() + codeText.size() || code < 0 ||
            code > COrderMap::kMaxPreparedIndex)
            return qxcWrongValue;
        if (job.empty())
            return qxcCommandError;
        // Compares the numbers, not the texts, so "5:A:05:B" is refused as a duplicate.
        for (const auto& [other, ignored] : pairs)
            if (other == code)
                return qxcWrongValue;
        pairs.emplace_back(code, job);
    }
    // Only an empty entries text gets here without a pair; an existing list cannot be emptied this
    // way.
    if (pairs.empty())
        return qxcCommandError;
    return HandOver([&] {
        CPerDatabase* database = GetDatabase();
        if (!database)
            return static_cast<int>(qxcConnectionError);
        // A plain job keeps its name: a list does not replace it.
        PPersistent* existing = database->GetEntry("Order", name.c_str());
        // An existing list passes and is stored anew under its name.
        if (existing && !dynamic_cast<COrderMap*>(existing))
            return static_cast<int>(qxcTemplateAlreadyExists);
        // All jobs are tested before anything is stored, so one missing job leaves the database
        // unchanged. An entry that is no COrder fails in the same way as a missing one.
        for (const auto& [code, job] : pairs)
            if (!dynamic_cast<COrder*>(database->GetEntry("Order", job.c_str())))
                return static_cast<int>(qxcTemplateNotFound);
        if (!StoreJobMap(name, pairs))
            return static_cast<int>(qxcConnectionError);
        // The new list appears both in the file manager's lists and in the operator's job view, so
        // both are refreshed; their results do not change the answer.
        SendTo(m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        SendTo(m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW);
        return static_cast<int>(qxcOk);
    });
}
