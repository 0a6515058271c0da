/*
 * Holds the shared client, binds it to the selected side and answers lookups from that side's
 * local database. The lookups fetch the entry anew through LocalEntry on each call and cache
 * nothing, so their answers follow the last SetDatabase. Those about the actual job also depend on
 * the name set by SetActualJobName. Entry types are told apart by dynamic_cast, which also turns a
 * missing entry into null. Notifications are passed on to the file manager, the messages panel or
 * a hook, none of them owned here.
 */
#include "app/ui/dbclient/CDatabaseClient.h"

#include <new>

#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/IFileManager.h"
#include "app/ui/dbclient/internal/LocalEntries.h"
#include "platform/sys/Faults.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/orders/CWinVarList.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/templatetext/CTemplate.h"

using qx::dbclient::LocalEntry;

CDatabaseClient* CDatabaseClient::s_pInstance = nullptr;

CDatabaseClient* CDatabaseClient::GetInstance()
{
    // Creation is not guarded against a second thread, so calls must stay on the user-interface
    // thread.
    if (!s_pInstance) {
        try {
            s_pInstance = new CDatabaseClient(qx::UiHooks::Instance());
        } catch (const std::bad_alloc&) {
            // Only a failed allocation becomes a null result; any other exception from the
            // constructor reaches the caller.
            s_pInstance = nullptr;
        }
    }
    return s_pInstance;
}

void CDatabaseClient::DestroyInstance()
{
    delete s_pInstance;
    // Cleared so that the next GetInstance builds a new client instead of returning the deleted
    // one. Pointers fetched earlier dangle from here on.
    s_pInstance = nullptr;
}

CDatabaseClient::CDatabaseClient(qx::UiHooks& hooks)
    : m_hooks(hooks),
      m_jobDriver(qx::dbclient::DbObjectDriver::kProgId),
      m_parameterSetDriver(qx::dbclient::DbObjectDriver::kProgId),
      m_productDriver(qx::dbclient::DbObjectDriver::kProgId),
      m_renameDriver(qx::dbclient::DbObjectDriver::kProgId)
{
}

// The members release the drivers and controls, the name lists and the variable lists.
CDatabaseClient::~CDatabaseClient() = default;

// --- bindings ------------------------------------------------------------------------------------

void CDatabaseClient::SetDatabaseControl(qx::DispatchPtr control)
{
    // Another control (or none): fresh objects for the entry drivers first. An entry is a copy
    // made in the old control's database: a job observes that database's template, parameter
    // set and configuration and detaches from them as it goes.
    if (control.Get() != m_databaseControl.GetDispatch().Get()) {
        using qx::dbclient::DbObjectDriver;
        // Only drivers that hold an object get a fresh one; an empty driver stays empty. This has
        // to happen before the new control is attached below, while the old one is still bound and
        // its database can still be reached by the entries being dropped.
        for (DbObjectDriver* driver : {&m_jobDriver, &m_parameterSetDriver, &m_productDriver, &m_renameDriver})
            if (driver->IsValid())
                driver->CreateDispatch(DbObjectDriver::kProgId);
        // The product listing was also filled through the old control, so it is closed with the
        // entries.
        ReleaseDrivers();
    }
    m_databaseControl.AttachDispatch(std::move(control));
    // Runs even when the same control is set again, so cached job names never outlive a call to
    // this method.
    m_names[kJobs].clear();
}

void CDatabaseClient::SetConnectionControl(qx::DispatchPtr control)
{
    m_connectionControl.AttachDispatch(std::move(control));
}

void CDatabaseClient::SetDatabase(CPerDatabase* database)
{
    m_pDatabase = database;
    // Null is stored as the client's database but not handed to the model; the change flag is
    // marked in both cases.
    if (database)
        if (qx::IGraphModel* model = qx::GetGraphModel(m_hooks))
            model->SetDatabase(database);
    qx::MarkAllDirtyFlags(m_hooks, 1);
}

// --- local lookups -----------------------------------------------------------------------------------

CCFont* CDatabaseClient::FindFont(std::string_view name) const
{
    // Names are unique within a category: the one entry of that name is the only candidate.
    return dynamic_cast<CCFont*>(LocalEntry(m_pDatabase, "Font", name));
}

PPersistent* CDatabaseClient::FindLogo(std::string_view name) const
{
    return LocalEntry(m_pDatabase, "Logo", name);
}

std::string CDatabaseClient::GetText(std::string_view category, std::string_view name) const
{
    // An entry of another type gives the same empty text as a missing one, so callers cannot tell
    // these cases from an empty value.
    const auto* text = dynamic_cast<const CTextString*>(LocalEntry(m_pDatabase, category, name));
    return text ? std::string(text->GetView()) : std::string();
}

int CDatabaseClient::GetOrderKind(std::string_view job) const
{
    const PPersistent* entry = LocalEntry(m_pDatabase, "Order", job);
    if (!entry)
        return 0;
    // The job list and sequence tests come before the final return, which takes whatever entry is
    // left as kind 1, whether or not it is a COrder.
    if (dynamic_cast<const COrderMap*>(entry))
        return 7;
    if (const auto* sequence = dynamic_cast<const CSequentialOrder*>(entry))
        return sequence->GetMode() ? 6 : 8;
    return 1;
}

// Resolves one level only: the job named by a list or sequence is returned as found, even if it is
// itself a list or sequence.
POrder* CDatabaseClient::GetActualOrder() const
{
    PPersistent* entry = LocalEntry(m_pDatabase, "Order", m_strActualJobName);
    if (const auto* map = dynamic_cast<const COrderMap*>(entry)) {
        // Indices may have gaps, so the first one with a name decides: with 0 and 1 empty and 2
        // naming a job, index 2 is used. If that job is missing locally the result is null and
        // later indices are not tried.
        for (std::int32_t index = 0; index <= COrderMap::kMaxPreparedIndex; ++index)
            if (const char* job = map->GetJobName(index))
                return dynamic_cast<POrder*>(LocalEntry(m_pDatabase, "Order", job));
        return nullptr;
    }
    if (const auto* sequence = dynamic_cast<const CSequentialOrder*>(entry)) {
        if (sequence->GetOrderCount() <= 0)
            return nullptr;
        const char* first = sequence->GetOrderName(0);
        return first ? dynamic_cast<POrder*>(LocalEntry(m_pDatabase, "Order", first)) : nullptr;
    }
    return dynamic_cast<POrder*>(entry);
}

bool CDatabaseClient::IsActualTemplateEditable() const
{
    // An entry that is no template carries no lock.
    const auto* templ = dynamic_cast<const CTemplate*>(LocalEntry(m_pDatabase, "Template", m_strActualJobName));
    // A missing template counts as editable too, since the cast then gives null.
    return !templ || !templ->IsEditLocked();
}

bool CDatabaseClient::ActualJobCombinesParameterSets() const
{
    // For a job list or sequence this answers for its first job, because GetActualOrder has
    // already resolved it.
    const auto* order = dynamic_cast<const COrder*>(GetActualOrder());
    return order && order->IsMultiParameterSetMode();
}

// --- notifications ------------------------------------------------------------------------------------

void CDatabaseClient::NotifyTemplateChanged(const std::string& name)
{
    if (m_pFileManager)
        m_pFileManager->UpdateTemplateItem(name);
}

void CDatabaseClient::NotifyParameterSetChanged(const std::string& name)
{
    if (m_pFileManager)
        m_pFileManager->UpdateParameterSetItem(name);
}

void CDatabaseClient::NotifyProductChanged(const std::string& name)
{
    if (m_pFileManager)
        m_pFileManager->UpdateProductItem(name);
}

void CDatabaseClient::RefreshFileDialog()
{
    if (!m_pFileManager)
        return;
    // The side shown: a file open beside the controller's pane is not the one changed.
    m_pFileManager->RefreshDatabaseTree(m_pFileManager->IsFilePaneActive());
    m_pFileManager->UpdateStatusText();
}

void CDatabaseClient::RedrawPreview(int side)
{
    // Without a registered hook the call draws nothing and reports the unfilled hook instead.
    if (const auto& redraw = m_hooks.redrawPreview)
        redraw(side);
    else
        qx::platform::ReportUnfilledSeam("qx::UiHooks::redrawPreview");
}

void CDatabaseClient::SaveMessageList(const std::string& fileName)
{
    if (m_pMessagesPanel)
        m_pMessagesPanel->SaveMessages(fileName);
    else
        qx::platform::ReportUnfilledSeam("qx::IMessagesPanel (CDatabaseClient::SetMessagesDialog)");
}
