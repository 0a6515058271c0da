// Jobs: made, stored, renamed and changed alike in the local database and on the server.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <climits>
#include <memory>

#include "app/ui/UiHooks.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/IFileManager.h"
#include "app/ui/dbclient/internal/LocalEntries.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CTemplate.h"

using qx::dbclient::DbObjectDriver;
using qx::dbclient::IsEntryName;
using qx::dbclient::LocalEntry;
using qx::dbclient::LocalEntryAs;

namespace {

constexpr std::string_view kJob = "Job";  // the server's name of the local "Order"
constexpr const char* kOrder = "Order";
// Templates go by the same category name in the local database and on the server. The methods that
// create or store a job keep its template under the job's own name, so the two entries are made,
// renamed and erased as a pair.
constexpr const char* kTemplate = "Template";

// "%s %s existiert bereits.\n Überschreiben ?"
constexpr int kAlreadyExistsText = 16047;

// A new job's place: "x=%d,y=%d,r=%g" of 0, 0 and 0.0.
std::string NewJobPosition()
{
    // With the formats above this gives "x=0,y=0,r=0".
    return "x=" + qx::FormatInt(0) + ",y=" + qx::FormatInt(0) + ",r=" + qx::FormatG(0.0);
}

// Puts the object into the local database under (category, name); the database owns it
// then. Null (the object gone) when the database refuses it.
template <class T>
T* PutLocal(CPerDatabase& database, std::unique_ptr<T> object, const char* category, const std::string& name)
{
    // The raw pointer is taken first because it is what the caller gets back once the unique_ptr
    // has let go.
    T* placed = object.get();
    if (!database.InsertEntry(placed, category, name.c_str()))
        return nullptr;
    // Ownership is given up only after the insert succeeded. On a refusal the unique_ptr still
    // holds the object and deletes it on return; without the release after a success, both it and
    // the database would own it.
    object.release();
    return placed;
}

bool SetText(CTemplate& templ, const std::string& text)
{
    // The template takes its length as an int, so a longer text would be narrowed to a wrong
    // length. It is refused before the template is touched.
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    templ.SetTemplateString(text.c_str(), static_cast<int>(text.size()));
    return true;
}

}  // namespace

// --- new jobs -------------------------------------------------------------------------------------

bool CDatabaseClient::CreateJob(const std::string& job, const std::string& parameterSet, const std::string& config,
                                const std::string& templateText)
{
    // Each part is built twice, as a local object and as a server object, and both get the same
    // values. Every check that can return false comes before the first insert, so after a false
    // result this method has put no entry into either side.
    if (!m_pDatabase || !IsEntryName(job))
        return false;
    auto order = std::make_unique<COrder>(m_pDatabase);
    DbObjectDriver jobObject(DbObjectDriver::kProgId);
    if (!jobObject.CreateDbObject("CJob"))
        return false;
    // Offline the job is drawn with the editor's fonts; the controller has its own.
    if (!m_bOnline)
        if (qx::IGraphModel* model = qx::GetGraphModel(m_hooks))
            order->SetFontPool(model->GetFontPool());
    order->SetConfigName(config.c_str());
    order->SetParameterName(parameterSet.c_str());
    jobObject.SetPropertyW("Config", config);
    jobObject.SetPropertyW("Parameter", parameterSet);
    // The order refers to its template by name, and that name is the job's own. The template must
    // therefore be inserted under the same name further down.
    order->SetTemplateName(job.c_str());
    jobObject.SetPropertyW("Template", job);

    DbObjectDriver templateObject(DbObjectDriver::kProgId);
    if (!templateObject.CreateDbObject("CTemplate"))
        return false;
    auto templ = std::make_unique<CTemplate>(m_pDatabase);
    if (!SetText(*templ, templateText))
        return false;
    templateObject.SetPropertyFromPtr("TemplateString", templateText);

    // On both sides the template goes in before the job, so no job is stored that names a template
    // still to come.
    PutLocal(*m_pDatabase, std::move(templ), kTemplate, job);
    m_databaseControl.InsertDbObjectW(templateObject, kTemplate, job);
    // The move empties the unique_ptr, so the returned pointer is the only way left to reach the
    // order for preparing it.
    COrder* placed = PutLocal(*m_pDatabase, std::move(order), kOrder, job);
    m_databaseControl.InsertDbObjectW(jobObject, kJob, job);
    qx::dbclient::PrepareOrder(placed);
    // This opens the server's entry of the job by name, so it has to come after the job object was
    // inserted there.
    SetJobPosition(job, NewJobPosition());
    return true;
}

// Makes a job with an empty template and the default product configuration, locally first and then
// on the server. If the local database already has an order of that name, the user is asked before
// anything changes, and any answer but OK leaves both sides as they were.
bool CDatabaseClient::NewJob(const std::string& job, const std::string& parameterSet)
{
    if (!m_pDatabase || !IsEntryName(job))
        return false;
    if (LocalEntry(m_pDatabase, kOrder, job)) {
        const std::string question = qx::appui::FormatText(kAlreadyExistsText, std::string_view(kJob), job);
        if (UniMessageBox(Utf8ToCStringW(question), qx::ui::MB_OKCANCEL) != qx::ui::IDOK)
            return false;
    }
    PutLocal(*m_pDatabase, std::make_unique<CTemplate>(m_pDatabase), kTemplate, job);
    auto order = std::make_unique<COrder>(m_pDatabase);
    order->SetParameterName(parameterSet.c_str());
    order->SetTemplateName(job.c_str());
    order->SetConfigName(kDefaultProductConfig);
    PutLocal(*m_pDatabase, std::move(order), kOrder, job);

    DbObjectDriver object(DbObjectDriver::kProgId);
    if (!object.CreateDbObject("CTemplate"))
        return false;
    object.SetPropertyW("TemplateString", "");
    if (!m_databaseControl.InsertDbObjectW(object, kTemplate, job))
        return false;
    // The same driver is used again, now for a job object. The template has to be inserted before
    // this, since the driver stops standing for it here.
    if (!object.CreateDbObject("CJob"))
        return false;
    object.SetPropertyW("Config", kDefaultProductConfig);
    object.SetPropertyW("Parameter", parameterSet);
    object.SetPropertyW("Template", job);
    const bool stored = m_databaseControl.InsertDbObjectW(object, kJob, job);
    // The new job becomes the actual one only once the server has taken it, so methods that work
    // on the actual job are not pointed at a name that was refused.
    if (stored)
        m_strActualJobName = job;
    return stored;
}

// --- storing a whole job ----------------------------------------------------------------------------

bool CDatabaseClient::StoreJob(const std::string& job, const std::string& previousName, bool update,
                               const std::string& config, const std::string& parameterSet,
                               const std::string& templateText, const std::string& position,
                               const std::string& templateUuid)
{
    if (!m_pDatabase || !IsEntryName(job))
        return false;
    // Three cases come out of these two flags. With update set, "A" stored as "B" is a rename and
    // "A" stored as "A" is a change in place. Without update both flags are false and the job is
    // stored as a new one, whatever previousName says.
    const bool renamed = update && previousName != job;
    const bool sameName = update && !renamed;
    DbObjectDriver jobObject(DbObjectDriver::kProgId);
    DbObjectDriver templateObject(DbObjectDriver::kProgId);
    // These own the new objects until the local database takes them, so an early return deletes
    // them. They stay empty for a change in place, where order and templ point at entries the
    // database already owns.
    std::unique_ptr<COrder> newOrder;
    std::unique_ptr<CTemplate> newTemplate;
    COrder* order = nullptr;
    CTemplate* templ = nullptr;

    // The job to rename must be there; it goes only once the new one is stored.
    if (renamed && (!IsEntryName(previousName) || !m_databaseControl.GetEntryW(kJob, previousName, jobObject) ||
                    !m_databaseControl.GetEntryW(kTemplate, previousName, templateObject)))
        return false;
    // A change in place needs all four entries, the order and template locally and the job and
    // template on the server. They are opened rather than created, so that what is not set below
    // is carried over.
    if (sameName) {
        order = LocalEntryAs<COrder>(m_pDatabase, kOrder, job);
        templ = LocalEntryAs<CTemplate>(m_pDatabase, kTemplate, job);
        if (!order || !templ || !m_databaseControl.GetEntryW(kJob, job, jobObject) ||
            !m_databaseControl.GetEntryW(kTemplate, job, templateObject))
            return false;
    } else {
        // For a rename the drivers still hold the old job from the check above; creating fresh
        // objects replaces that content.
        if (!jobObject.CreateDbObject("CJob") || !templateObject.CreateDbObject("CTemplate"))
            return false;
        newOrder = std::make_unique<COrder>(m_pDatabase);
        newTemplate = std::make_unique<CTemplate>(m_pDatabase);
        order = newOrder.get();
        templ = newTemplate.get();
        // The UUID is set only for newly made templates, on both sides alike. For a change in
        // place the templateUuid argument is not used.
        templateObject.SetPropertyW("UUID", templateUuid);
        templ->SetAttribute("UUID", templateUuid.c_str());
    }

    order->SetConfigName(config.c_str());
    order->SetParameterName(parameterSet.c_str());
    jobObject.SetPropertyW("Config", config);
    jobObject.SetPropertyW("Parameter", parameterSet);
    order->SetTemplateName(job.c_str());
    jobObject.SetPropertyW("Template", job);
    order->SetAttribute("JobPosition", position.c_str());
    jobObject.SetPropertyW("JobPosition", position);
    templateObject.SetPropertyW("TemplateString", templateText);
    if (!SetText(*templ, templateText))
        return false;

    // A store the server refuses leaves the old job as it was.
    if (!m_databaseControl.InsertDbObjectW(templateObject, kTemplate, job) ||
        !m_databaseControl.InsertDbObjectW(jobObject, kJob, job))
        return false;
    // For a change in place there is nothing to insert, as the edited objects are the database's
    // own entries.
    if (!sameName) {
        PutLocal(*m_pDatabase, std::move(newTemplate), kTemplate, job);
        PutLocal(*m_pDatabase, std::move(newOrder), kOrder, job);
    }
    // The job first: its order may watch its template.
    const bool oldGone = !renamed || (m_databaseControl.EraseEntryW(kJob, previousName) &&
                                      m_databaseControl.EraseEntryW(kTemplate, previousName) &&
                                      m_pDatabase->EraseEntry(kOrder, previousName.c_str()) == 1 &&
                                      m_pDatabase->EraseEntry(kTemplate, previousName.c_str()) == 1);
    // The view is refreshed even when erasing the old job failed, because the new entries are
    // there by now.
    if (!sameName && m_pFileManager)
        m_pFileManager->RefreshView();
    // False at this point means a rename whose new job is stored but whose old entries were not
    // all erased. The erasing stops at the first failure, so the entries after it are still there.
    return oldGone;
}

// --- renames ------------------------------------------------------------------------------------------

int CDatabaseClient::RenameEntry(std::string_view category, const std::string& oldName, const std::string& newName)
{
    if (!m_pDatabase)
        return kRenameFailed;
    PPersistent* entry = LocalEntry(m_pDatabase, category, oldName);
    // One result covers three cases: the old entry is missing, the new name is not allowed, or the
    // new name is taken. Renaming "A" to "A" ends here too, because the entry finds itself under
    // the new name.
    if (!entry || !IsEntryName(newName) || LocalEntry(m_pDatabase, category, newName))
        return kRenameBadName;
    qx::dbclient::ListDriver dependants(qx::dbclient::ListDriver::kProgId);
    if (!dependants.IsValid())
        return kRenameFailed;
    // The entry itself is among them.
    m_databaseControl.GetObjectsDependOnW(category, oldName, dependants);
    // A count of 1 is just the entry itself. From 2 on, something else refers to it by its old
    // name and would lose it, so the rename is refused.
    if (dependants.GetCount() > 1)
        return kRenameShared;
    // A job is more than one entry: its template has to be renamed with it, and its Template
    // property must follow.
    if (category == kOrder && dynamic_cast<COrder*>(entry))
        return RenameJob(category, oldName, newName) ? kRenameDone : kRenameFailed;
    if (!m_databaseControl.RenameW(category, oldName, newName)) {
        // By hand: the old entry goes only once the new one is stored.
        if (!m_databaseControl.GetEntryW(category, oldName, m_renameDriver) ||
            !m_databaseControl.InsertDbObjectW(m_renameDriver, category, newName) ||
            !m_databaseControl.EraseEntryW(category, oldName))
            return kRenameFailed;
    }
    // A string_view need not end in a null character, but the local database takes C strings,
    // hence the copy.
    const std::string categoryText(category);
    m_pDatabase->RenameEntry(categoryText.c_str(), oldName.c_str(), newName.c_str());
    return kRenameDone;
}

// Works by copying: job and template are first stored on the server under the new name, then the
// old pair is erased, and the local database follows last. A failure while copying therefore
// leaves the old job in place on both sides.
bool CDatabaseClient::RenameJob(std::string_view category, const std::string& oldName, const std::string& newName)
{
    if (!m_pDatabase || !IsEntryName(oldName) || !IsEntryName(newName))
        return false;
    // One shared driver carries both entries in turn. Each opening replaces its content, so the
    // job must be stored before the template is fetched.
    DbObjectDriver& object = m_renameDriver;
    if (!m_databaseControl.GetEntryW(category, oldName, object) || !object.SetPropertyW("Template", newName) ||
        !m_databaseControl.InsertDbObjectW(object, category, newName))
        return false;
    if (!m_databaseControl.GetEntryW(kTemplate, oldName, object) ||
        !m_databaseControl.InsertDbObjectW(object, kTemplate, newName)) {
        // A job under the new name without its template would be no job; the old one stays.
        m_databaseControl.EraseEntryW(category, newName);
        return false;
    }
    if (!m_databaseControl.EraseEntryW(category, oldName) || !m_databaseControl.EraseEntryW(kTemplate, oldName))
        return false;
    if (!m_pDatabase->RenameJob(oldName.c_str(), newName.c_str()))
        return false;
    // The order is looked up again under its new name and prepared anew, since its template has a
    // new name as well.
    qx::dbclient::PrepareOrder(LocalEntryAs<POrder>(m_pDatabase, kOrder, newName));
    return true;
}

// --- properties of a job ------------------------------------------------------------------------------

bool CDatabaseClient::SetJobConfig(const std::string& job, const std::string& config)
{
    auto* order = LocalEntryAs<COrder>(m_pDatabase, kOrder, job);
    if (!order)
        return false;
    order->SetConfigName(config.c_str());
    // The server's entry is changed by reading it, setting the one property and storing it back
    // under the same name. Its other properties travel along in the driver.
    return m_databaseControl.GetEntryW(kJob, job, m_renameDriver) && m_renameDriver.SetPropertyW("Config", config) &&
           m_databaseControl.InsertDbObjectW(m_renameDriver, kJob, job);
}

bool CDatabaseClient::SetActualJobConfig(const std::string& config)
{
    return !m_strActualJobName.empty() && SetJobConfig(m_strActualJobName, config);
}

bool CDatabaseClient::SetJobParameterSet(const std::string& job, const std::string& parameterSet)
{
    auto* order = LocalEntryAs<COrder>(m_pDatabase, kOrder, job);
    if (!order)
        return false;
    // An empty name is stored like any other, but it does not end the combination below.
    order->SetParameterName(parameterSet.c_str());
    // One named set replaces the combination: every reference goes to its first index.
    if (order->IsMultiParameterSetMode() && !parameterSet.empty()) {
        ResetParameterReferences(job, order);
        order->SetMultiParameterSetMode(false);
        // Prepared last, when the references are reset and the mode is already off.
        qx::dbclient::PrepareOrder(order);
    }
    // This refills the driver that OpenActualJob hands out, so a reference obtained there shows
    // this job afterwards.
    return m_databaseControl.GetEntryW(kJob, job, m_jobDriver) && m_jobDriver.SetPropertyW("Parameter", parameterSet) &&
           m_databaseControl.InsertDbObjectW(m_jobDriver, kJob, job);
}

std::string CDatabaseClient::GetJobConfig(const std::string& job)
{
    if (!m_databaseControl.IsValid())
        return {};
    if (m_strActualJobName.empty())
        return GetDefaultConfigName();
    DbObjectDriver object(DbObjectDriver::kProgId);
    std::string config;
    // A job that is not there, one without the property and one with an empty configuration all
    // give the default name.
    if (!m_databaseControl.GetEntryW(kJob, job, object) || !object.GetPropertyW("Config", config) || config.empty())
        return GetDefaultConfigName();
    return config;
}

std::string CDatabaseClient::GetJobParameterSet(const std::string& job)
{
    if (!m_databaseControl.IsValid())
        return {};
    DbObjectDriver object(DbObjectDriver::kProgId);
    std::string parameterSet;
    // There is no default here, unlike for the configuration: an empty result can mean a missing
    // job as well as a job without a parameter set.
    if (!m_databaseControl.GetEntryW(kJob, job, object) || !object.GetPropertyW("Parameter", parameterSet))
        return {};
    return parameterSet;
}

std::string CDatabaseClient::QueryActualJobConfig()
{
    if (!m_bOnline || !m_databaseControl.IsValid() || !m_connectionControl.IsValid())
        return {};
    std::string job;
    // The controller is asked which job is current, and its answer is used directly as the entry
    // name. The client's own m_strActualJobName is neither used nor changed.
    if (!m_connectionControl.SendAndWaitForAnswerW("ActualJob:", job))
        return {};
    DbObjectDriver object(DbObjectDriver::kProgId);
    std::string config;
    if (!m_databaseControl.GetEntryW(kJob, job, object) || !object.GetPropertyW("Config", config))
        return {};
    return config;
}

namespace {

// Sets one property on the server's own entry of the job (no store needed); whether the
// entry opened and took it.
bool SetOnJobEntry(qx::dbclient::DatabaseControlDriver& control, const std::string& job, std::string_view property,
                   const std::string& value)
{
    DbObjectDriver object(DbObjectDriver::kProgId);
    if (!object.IsValid() || !control.IsValid())
        return false;
    // Must be set before the entry is opened, as it decides that the object stands for the
    // server's own entry and not for a copy.
    object.SetPropertyW("DbPointer", "true");
    return control.GetEntryW(kJob, job, object) && object.SetPropertyW(property, value);
}

}  // namespace

bool CDatabaseClient::SetJobPosition(const std::string& job, const std::string& position)
{
    return m_pDatabase && SetOnJobEntry(m_databaseControl, job, "JobPosition", position);
}

bool CDatabaseClient::SetJobMarkableCells(const std::string& job, const std::string& cells)
{
    return SetOnJobEntry(m_databaseControl, job, "MarkableCells", cells);
}

// --- the template text of a job -----------------------------------------------------------------------

namespace {

// Opens the job's template into the object; its name, or none.
std::optional<std::string> OpenJobTemplate(qx::dbclient::DatabaseControlDriver& control, const std::string& job,
                                           DbObjectDriver& object)
{
    // The template's name is copied out before the template is opened, because the same object
    // then stops holding the job. On success the caller's object stands for the template.
    std::string templ;
    if (!control.GetEntryW(kJob, job, object) || !object.GetPropertyW("Template", templ) || templ.empty() ||
        !control.GetEntryW(kTemplate, templ, object))
        return std::nullopt;
    return templ;
}

}  // namespace

std::string CDatabaseClient::GetJobTemplateText(const std::string& job)
{
    if (!m_databaseControl.IsValid())
        return {};
    DbObjectDriver object(DbObjectDriver::kProgId);
    // Read from the entries themselves: a copy of a large template is its whole text once more,
    // beside the editor's model when the store loads what it wrote. The bytes come over as they
    // are: as UTF-16 and back the text was held three times over at the store's peak.
    object.SetPropertyW("DbPointer", "true");
    std::string text;
    if (!OpenJobTemplate(m_databaseControl, job, object) || !object.GetPropertyToPtr("TemplateString", text))
        return {};
    return text;
}

bool CDatabaseClient::SetJobTemplateText(const std::string& text, const std::string& job)
{
    if (!m_databaseControl.IsValid())
        return false;
    // DbPointer is not set here, so the object is a copy and the new text takes effect through the
    // insert below.
    DbObjectDriver object(DbObjectDriver::kProgId);
    const std::optional<std::string> templ =
        OpenJobTemplate(m_databaseControl, job.empty() ? m_strActualJobName : job, object);
    // Stored under the name the job gives for its template, which need not be the job's own name.
    return templ && object.SetPropertyFromPtr("TemplateString", text) &&
           m_databaseControl.InsertDbObjectW(object, kTemplate, *templ);
}

// Returns a shared member, not an object of the caller's own: the next call refills it. It is
// returned even if the entry could not be opened, so getting a reference does not show that the
// actual job was found.
qx::dbclient::DbObjectDriver& CDatabaseClient::OpenActualJob()
{
    if (m_databaseControl.IsValid())
        m_databaseControl.GetEntryW(kJob, m_strActualJobName, m_jobDriver);
    return m_jobDriver;
}
