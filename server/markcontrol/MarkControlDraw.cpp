// Template text jobs and database entries drawn by the mark control.
#include "server/markcontrol/CMarkControl.h"

#include <charconv>
#include <cstdio>

#include "core/graphics/fields/CDateOffset.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/PHead.h"
#include "core/orders/COrder.h"
#include "core/orders/CVarList.h"
#include "core/orders/POrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "core/templatetext/CParser.h"
#include "core/templatetext/CTemplate.h"
#include "server/connection/CActiveConnection.h"
#include "server/dbobject/CDbObjectHolder.h"
#include "server/lists/CPropertyMapList.h"
#include "server/markcontrol/internal/MarkControlText.h"
#include "server/variablecontrol/CVariableControl.h"

namespace {

constexpr char kQuote = 34;

std::string LogoText(const std::string& name) { return std::string("Logo(") + kQuote + name + kQuote + ")"; }

// A name of the category that no entry uses: the name itself when free.
std::string UnusedName(const CPerDatabase& database, const std::string& category, const std::string& name)
{
    // Numbers are put after the plain name, not after the last candidate. With Logo and Logo~1
    // taken, the loop tries Logo, then Logo~1, and returns Logo~2, not Logo~1~2.
    std::string candidate = name;
    for (long n = 1; database.GetEntry(category.c_str(), candidate.c_str()); ++n)
        candidate = name + "~" + qx::FormatInt(n);
    return candidate;
}

}  // namespace

// Turns a head's transform into the matrix the draw calls take. The rotation is held in degrees
// and passed on in radians, so 90 becomes about 1.571. Moving, rotating and scaling do not
// commute: another order of these calls gives another matrix.
CTransMatrix HeadMatrix(const PHead& head)
{
    const HeadTransform t = head.GetTransform();
    CTransMatrix matrix;
    matrix.Translate(t.tx, t.ty);
    matrix.Rotate(t.rotation * 3.14159265358979323846 / 180.0);
    matrix.Scale(t.sx, t.sy);
    return matrix;
}

std::string CMarkControl::ParseErrorText(const CTemplate& tpl) const
{
    CActiveConnection* connection = GetConnection();
    if (!connection || !m_pContext)
        return {};
    // The build reports only that it failed: read the text once more for the error.
    CParseContext scratch(m_pContext->m_pDatabase);
    // The second read works on a copy of the running context, so whatever it changes before it
    // stops does not reach the jobs that follow.
    scratch.Assign(*m_pContext);
    CParser reader(tpl.GetDatabase(), tpl.GetTemplateString(), tpl.GetTemplateLength(), 1);
    reader.SetOwnerObject(tpl.GetOwnerObject());
    reader.LoadContext(scratch);
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        const std::string where = "line " + qx::FormatInt(e.line) + ", column " + qx::FormatInt(e.column);
        return connection->GetMessageText(e.code, CTemplate::kClassName, where);
    } catch (...) {
    }
    // Reached when the second read succeeds or throws something other than a parser exception. The
    // caller then stores an empty text as the last error, which replaces an older reason.
    return {};
}

// The common path of text jobs, logos and handed-over templates: parse with the running context,
// measure, send to the outputs, then commit. Both failure exits come before the commit, so a
// failed job leaves the running context and the job number as they were. The caller keeps
// ownership of the template and releases it afterwards.
long CMarkControl::DrawTemplateJob(CTemplate& tpl, const CTransMatrix& headTransform)
{
    tpl.SetOwnerObject(m_pParameterSet);
    if (!tpl.Assign(*m_pContext, true, 1)) {
        m_lastError = ParseErrorText(tpl);
        return -1;
    }
    // The state after the text, taken before drawing; the running context moves on
    // only when the job succeeds.
    CParseContext finalState(tpl.GetContext()->m_pDatabase);
    finalState.Assign(*tpl.GetContext());
    // A new device has seen no other job, so its marking time is that of this template alone. The
    // member device outlives the job and is drawn on separately.
    CInfoDC fresh(true);
    fresh.SetParameterSet(m_pParameterSet);
    tpl.Draw(&fresh, headTransform, false, false);
    tpl.Draw(&m_Info, headTransform, false, false);
    if (!Output(&tpl, fresh.GetMarkingTime()))
        return -1;
    // The context's database is saved and put back around the copy, because the final state was
    // built with the template's database. Callers that point the context at another database for
    // one job rely on finding their pointer unchanged.
    CPerDatabase* database = m_pContext->m_pDatabase;
    m_pContext->Assign(finalState);
    m_pContext->m_pDatabase = database;
    // The layer record belonged to the reader and the line-path chain to the template:
    // neither outlives this job.
    m_pContext->m_pLayerRecord = nullptr;
    m_pContext->m_pFirstLinePath = nullptr;
    m_pContext->m_pLastLinePath = nullptr;
    // The counter steps before it is returned: after job 4 this job gets 5, and the first job on a
    // zero counter gets 1, since 0 is kept for "nothing done".
    return ++m_iSequence;
}

long CMarkControl::Draw(const std::string& command, const std::string& param)
{
    CPerDatabase* database = Database();
    if (!m_bBegun || !GetConnection() || !database || !m_pContext)
        return 0;
    // Reset and Param only change the running context for later jobs. They draw nothing and return
    // the current number without stepping it. Their words are compared without regard to case,
    // while the drawing commands below must match exactly.
    if (EqualsNoCase(command, "Reset") && EqualsNoCase(param, "Template")) {
        ResetContext();
        return m_iSequence;
    }
    if (EqualsNoCase(command, "Param")) {
        // The parameter text is a set name, a comma and an index counted from 1: "Main,3" selects
        // entry 3 of the set Main. The first comma splits, so a set whose name contains one cannot
        // be reached this way.
        const std::size_t comma = param.find(',');
        if (comma == std::string::npos)
            return -1;
        const std::string name = param.substr(0, comma);
        int index = 0;
        if (!ParseInt(std::string_view(param).substr(comma + 1), index) || index < 1 ||
            index > ParamRef::kMaxParameterIndex)
            return -1;
        auto* set = dynamic_cast<CParameterSet*>(database->GetEntry("PSet", name.c_str()));
        if (!set || !SelectParameter(*set, index))
            return -1;
        return m_iSequence;
    }
    bool notConnected = false;
    PHead* head = FindHead(false, notConnected);
    if (!head)
        return 0;
    std::unique_ptr<PPersistent> object = database->CreateObject(CTemplate::kClassName);
    auto* tpl = dynamic_cast<CTemplate*>(object.get());
    if (!tpl)
        return -1;
    // These stay empty unless an import has really put an entry into the database; the cleanup at
    // the end goes by the name.
    std::string importedCategory, importedName;
    if (command == "Template") {
        tpl->SetTemplateString(param.c_str(), static_cast<int>(param.size()));
    } else if (command == "AI" || command == "MCL") {
        CDbObjectHolder holder;
        if (holder.Import(command, param) && holder.GetObject()) {
            std::string category, name;
            holder.GetProperty("Category", category);
            holder.GetProperty("DbName", name);
            if (category.empty())
                category = "Logo";
            if (name.empty())
                name = "Logo";
            // A name no entry uses: an entry of the file's title stays as it is.
            name = UnusedName(*database, category, name);
            // The holder keeps its own object and the database gets a clone. Once the insert
            // succeeds the database owns the clone, hence the release; if it fails, the smart
            // pointer frees it.
            std::unique_ptr<PPersistent> copy = database->CloneEntry(holder.GetObject());
            if (copy && database->InsertEntry(copy.get(), category.c_str(), name.c_str())) {
                copy.release();
                importedCategory = category;
                importedName = name;
                // The imported drawing is marked through a one-line template: an entry stored as
                // Logo~1 gives the text Logo("Logo~1").
                const std::string text = LogoText(name);
                tpl->SetTemplateString(text.c_str(), static_cast<int>(text.size()));
            }
        }
    } else {
        m_lastError = command + " is not a valid draw command.";
        return -1;
    }
    const long result = DrawTemplateJob(*tpl, HeadMatrix(*head));
    // The result is held back so that this cleanup also runs for a failed job. The template goes
    // first, because its text refers to the temporary entry erased after it.
    tpl->Release();
    object.reset();
    if (!importedName.empty())
        database->EraseEntry(importedCategory.c_str(), importedName.c_str());
    return result;
}

long CMarkControl::DrawDbEntry(const std::string& category, const std::string& name, bool updateVariables)
{
    m_jobPositionOrder = name;
    CActiveConnection* connection = GetConnection();
    if (!m_bBegun || !connection || !m_pContext)
        return 0;
    if (name == kDirectJobName)
        return 0;
    // Callers may say Job, but the database files jobs under Order. The needed entries below are
    // translated in the same way.
    const std::string cat = category == "Job" ? "Order" : category;
    CPerDatabase* database = Database();
    if (!database)
        return -1;
    // On a controller connection the entries this one depends on are loaded first. Those already
    // in the database are not fetched again, and the list ends at the first row without a category
    // or name. A failed load is not reported here; if the entry itself is still absent, the lookup
    // below returns -1.
    if (connection->IsConnected() && !connection->IsDatabaseConnection()) {
        CPropertyMapList needed;
        connection->GetNeeded(cat, name, needed);
        for (bool more = needed.StepFirst(); more; more = needed.Next()) {
            std::string neededCategory, neededName;
            if (!needed.GetValue("category", neededCategory) || !needed.GetValue("name", neededName) ||
                neededCategory.empty() || neededName.empty())
                break;
            if (neededCategory == "Job")
                neededCategory = "Order";
            if (!database->GetEntry(neededCategory.c_str(), neededName.c_str()))
                connection->GetObject(neededCategory, neededName);
        }
    }
    PPersistent* object = database->GetEntry(cat.c_str(), name.c_str());
    if (!object)
        return -1;
    // A database entry starts from default parse state, unlike text jobs, which carry it on. The
    // reset follows the lookup, so an unknown name leaves the running context alone.
    ResetContext();
    m_Info.SetParameterSet(m_pParameterSet);

    if (auto* order = dynamic_cast<POrder*>(object))
        return DrawOrderEntry(order, updateVariables);

    if (auto* tpl = dynamic_cast<CTemplate*>(object)) {
        bool notConnected = false;
        PHead* head = FindHead(false, notConnected);
        if (!head)
            return -1;
        tpl->SetOwnerObject(m_pParameterSet);
        // A stored template builds itself without the running context, so its text does not
        // influence the jobs after it.
        if (!tpl->Build())
            return -1;
        CInfoDC fresh(true);
        fresh.SetParameterSet(m_pParameterSet);
        const CTransMatrix transform = HeadMatrix(*head);
        tpl->Draw(&fresh, transform, false, false);
        tpl->Draw(&m_Info, transform, false, false);
        const bool ok = Output(tpl, fresh.GetMarkingTime());
        tpl->Release();
        return ok ? ++m_iSequence : -1;
    }

    if (EqualsNoCase(cat, "Logo")) {
        bool notConnected = false;
        PHead* head = FindHead(false, notConnected);
        if (!head)
            return -1;
        std::unique_ptr<PPersistent> created = database->CreateObject(CTemplate::kClassName);
        auto* logoJob = dynamic_cast<CTemplate*>(created.get());
        if (!logoJob)
            return -1;
        const std::string text = LogoText(name);
        logoJob->SetTemplateString(text.c_str(), static_cast<int>(text.size()));
        m_Info.SetParameter(m_pContext->m_Parameter);
        const long result = DrawTemplateJob(*logoJob, HeadMatrix(*head));
        logoJob->Release();
        return result;
    }

    // Any other kind of object is sent out unmeasured, with a marking time of 0.
    return Output(object, 0) ? ++m_iSequence : -1;
}

long CMarkControl::DrawOrderEntry(PPersistent* object, bool updateVariables)
{
    // The cast is unchecked: the caller must already have established that the object is a POrder.
    auto* order = static_cast<POrder*>(object);
    CActiveConnection* connection = GetConnection();
    CSysFontPool* pool = connection->GetFontPool(false);
    if (pool)
        pool->SuspendPurge();
    // A job keeps itself prepared while its template, sets, configuration and the fonts and
    // logos it uses change (it watches them): it is prepared here when it is not, or afresh
    // when it was prepared with another pool. Preparing it again each time built and copied
    // the whole template at every store and template change.
    const bool otherPool = order->GetFontPool() != pool;
    order->SetFontPool(pool);
    if (order->Assign(otherPool, false, 0, true) == POrder::kFailed)
        return -1;
    // The job's name is looked up from the object, as only the object is passed in. If the
    // variables cannot be read, the job is still sent.
    std::string category, name;
    if (updateVariables && Database()->FindEntryName(order, category, name))
        UpdateVariables(name);
    auto* full = dynamic_cast<COrder*>(order);
    const std::int64_t time = full ? full->GetMarkingTime() : 0;
    return Output(order, time) ? ++m_iSequence : -1;
}

bool CMarkControl::UpdateVariables(const std::string& job)
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = Database();
    if (!connection || !database)
        return false;
    CPropertyMapList list;
    {
        CVariableControl variables;
        if (!variables.SetConnection(connection) || !variables.GetList(job, &list))
            return false;
    }
    // The list has been fetched completely by now, so the variable lock is held only while storing
    // and not during the controller's answer.
    auto lock = connection->LockVarList();
    CVarList* store = database->GetVarList();
    if (!store)
        return false;
    for (bool more = list.StepFirst(); more; more = list.Next()) {
        std::string name, value = " ", date;
        list.GetValue("Name", name);
        list.GetValue("Value", value);
        // The controller writes a time record day first (its text form); read in another
        // order, a date showed the day as its year.
        CTimeRecord time;
        const bool haveTime = list.GetValue("UserDate", date) && time.FromText(date.c_str());
        // A missing or unreadable date is passed as null. An empty list stores nothing and still
        // counts as read.
        store->SetVariable(job.c_str(), name.c_str(), value.c_str(), haveTime ? &time : nullptr);
    }
    return true;
}
