// Objects a host hands over as ActiveDbObjects: orders, templates and logos.
#include "server/markcontrol/CMarkControl.h"

#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CPromptCheckResult.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/graphics/logos/CLogo.h"
#include "core/model/PHead.h"
#include "core/orders/COrder.h"
#include "core/orders/CVarList.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "core/templatetext/CTemplate.h"
#include "platform/automation/Dispatch.h"
#include "server/connection/CActiveConnection.h"
#include "server/controller/ControllerWords.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CDbObjectHolder.h"
#include "server/lists/CPropertyMapList.h"
#include "server/markchannel/CDirectMarkChannel.h"
#include "server/markcontrol/internal/MarkControlText.h"
#include "server/variablecontrol/CVariableControl.h"

#include <algorithm>
#include <utility>
#include <vector>

// Draws an object the host holds, by its type. An order is prepared and copied, and the copy is
// sent out; a template is parsed with the running context; a logo is wrapped in a template inside
// a temporary database. Templates and logos end in DrawTemplateJob, while orders have their own
// path because direct marking also moves their fields on. Other types give -1.
long CMarkControl::DrawDbObject(qx::Dispatch* object)
{
    CActiveConnection* connection = GetConnection();
    if (!m_bBegun || !connection || !object || !m_pContext)
        return 0;
    // The holder and its object are plain pointers reached through this reference, so it has to
    // live until the drawing is done.
    const qx::DispatchPtr dbObject = object->QueryInterface(CActiveDbObject::GetInterfaceId());
    auto* active = dynamic_cast<CActiveDbObject*>(dbObject.Get());
    CDbObjectHolder* holder = active ? active->GetHolder() : nullptr;
    PPersistent* persistent = holder ? holder->GetObject() : nullptr;
    if (!persistent || !Database() || !m_pProductConf)
        return -1;
    bool notConnected = false;
    // With the fallback allowed, the head of the selected configuration can stand in when the
    // controller supplies none, which is why a configuration is required above.
    PHead* head = FindHead(true, notConnected);
    if (!head)
        return -1;
    const CTransMatrix transform = HeadMatrix(*head);
    m_pChannel->SetHeadTransform(transform);
    m_Info.SetParameter(m_pContext->m_Parameter);

    if (auto* order = dynamic_cast<COrder*>(persistent))
        return DrawOrderObject(*order, *holder);
    if (auto* tpl = dynamic_cast<CTemplate*>(persistent)) {
        // Parsed against the template's own database; the running context keeps the
        // connection's.
        CPerDatabase* running = m_pContext->m_pDatabase;
        // DrawTemplateJob keeps whatever database pointer it finds in the context, here the
        // template's. The connection's pointer therefore has to be put back after it, whether the
        // job succeeded or not.
        m_pContext->m_pDatabase = tpl->GetDatabase();
        const long result = DrawTemplateJob(*tpl, transform);
        m_pContext->m_pDatabase = running;
        tpl->Release();
        return result;
    }
    if (dynamic_cast<CLogo*>(persistent))
        return DrawLogoObject(*persistent, transform);
    return -1;
}

long CMarkControl::DrawLogoObject(PPersistent& logo, const CTransMatrix& headTransform)
{
    // A database of its own: the connection's database stays as it is.
    CPerDatabase scratch;
    // The scratch database is empty, so the fixed name Logo cannot clash. It is declared before
    // the template made from it and is thus destroyed after it.
    std::unique_ptr<PPersistent> copy = scratch.CloneEntry(&logo);
    if (!copy || !scratch.InsertEntry(copy.get(), "Logo", "Logo"))
        return -1;
    copy.release();
    std::unique_ptr<PPersistent> created = scratch.CreateObject(CTemplate::kClassName);
    auto* tpl = dynamic_cast<CTemplate*>(created.get());
    if (!tpl)
        return -1;
    const std::string text = "Logo(\"Logo\")";
    tpl->SetTemplateString(text.c_str(), static_cast<int>(text.size()));
    CPerDatabase* running = m_pContext->m_pDatabase;
    m_pContext->m_pDatabase = &scratch;
    const long result = DrawTemplateJob(*tpl, headTransform);
    // Without this the running context would point at a database that is destroyed on return.
    m_pContext->m_pDatabase = running;
    tpl->Release();
    return result;
}

long CMarkControl::DrawOrderObject(COrder& order, CDbObjectHolder& holder)
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = Database();
    // Serial numbers go on from the last direct marking, even if the host hands over an object
    // that still has the older values.
    if (!m_serialValues.empty())
        order.ApplySerialValues(m_serialValues);
    CSysFontPool* previous = order.GetFontPool();
    // Direct marking keeps the pool the order came with; output to the view alone uses the
    // connection's.
    CSysFontPool* pool = m_bDirectMark ? previous : connection->GetFontPool(false);
    if (pool)
        pool->SuspendPurge();
    if (!order.IsPrepared()) {
        order.SetFontPool(pool);
        order.Assign(false, false, 0, true);
    }
    int code = 0;
    // The outputs work on a copy, so the original's fields can step afterwards without changing
    // what was marked. The original gets its pool back before the copy is checked, so a failed
    // copy does not leave it with the connection's pool.
    m_pMarkingOrder = order.CreateCopy(database, code, pool, nullptr, true);
    if (order.GetFontPool() != previous)
        order.SetFontPool(previous);
    if (!m_pMarkingOrder)
        return -1;

    if (m_bDirectMark && (code == POrder::kPromptOnceError || code == POrder::kPromptOnceWarning)) {
        m_lastError = "Prompt once error";
        // The check results carry no names: the order's prompts do.
        bool stale = false;
        // Names are collected under the order's lock and sent after it is released, so the lock is
        // not held while waiting for the controller.
        std::vector<std::pair<std::string, bool>> reported;
        order.Lock();
        if (auto* fields = order.GetDynamicList())
            for (const auto& field : *fields) {
                auto* prompt = dynamic_cast<CPrompt*>(field.get());
                const CPromptCheckResult* check = prompt ? prompt->GetCheckResult() : nullptr;
                if (!check || check->GetState() == CPromptCheckResult::kNone || !prompt->GetName() ||
                    !*prompt->GetName())
                    continue;
                reported.emplace_back(prompt->GetName(), check->GetState() == CPromptCheckResult::kError);
            }
        order.Unlock();
        for (const auto& [name, error] : reported) {
            // One error among the prompts is enough to refuse the job, but every collected prompt
            // is reported first. Warnings alone let it go on.
            stale = stale || error;
            // The name is preceded by its length in bytes: for a prompt Lot the text after the
            // error code is ":s:3:Lot".
            const std::string message = std::string(qx::ctrl::kSetError) +
                                        qx::FormatInt(error ? POrder::kPromptOnceError : POrder::kPromptOnceWarning) +
                                        ":s:" + qx::FormatInt(static_cast<long long>(name.size())) + ":" + name;
            std::string reply;
            std::size_t length = 0;
            connection->SendAndWaitForAnswer(message, reply, length);
        }
        if (stale) {
            m_pMarkingOrder.reset();
            return -1;
        }
    }

    // Nothing has stepped yet, so a failed output uses up no serial number.
    if (!Output(m_pMarkingOrder.get(), m_pMarkingOrder->GetMarkingTime()))
        return -1;
    if (m_bDirectMark) {
        // The fields move on as after a marking; the copies keep what was marked.
        order.Lock();
        m_serialValues.clear();
        if (auto* fields = order.GetDynamicList())
            for (const auto& field : *fields) {
                if (!field)
                    continue;
                // Values are saved after the step: if a serial marked as 0007 moves to 0008, then
                // 0008 is kept for the next order. A null value is saved as empty text, so the
                // list still has one entry for each serial field.
                field->Update(2);
                if (dynamic_cast<CSerial*>(field.get()))
                    m_serialValues.emplace_back(field->GetValue() ? field->GetValue() : "");
            }
        order.Unlock();
        // The variable block learns the new values as after a marking on the controller: a
        // database change reads the block back into every job, and the count must go on.
        if (CPerDatabase* own = order.GetDatabase())
            if (CVarList* variables = own->GetVarList()) {
                auto lock = connection->LockVarList();
                variables->Store(nullptr);
            }
        m_pMarkingOrder->Lock();
        auto* marked = m_pMarkingOrder->GetDynamicList();
        if (marked)
            for (const auto& field : *marked)
                if (auto* prompt = dynamic_cast<CPrompt*>(field.get()); prompt && prompt->IsPromptOnce()) {
                    // Its value counts as entered: the next job is not refused for it.
                    const std::string value = prompt->GetValue() ? prompt->GetValue() : "";
                    prompt->SetValue(value.c_str());
                }
        m_pMarkingOrder->Unlock();
        if (marked && !marked->empty())
            holder.SetProperty("HasChanged", "true");
        // The marking is already out and the fields have stepped. A refusal by the controller
        // still makes the result -1, and the job number does not advance.
        if (!WriteSerialsThrough(order)) {
            m_pMarkingOrder.reset();
            return -1;
        }
    }
    return ++m_iSequence;
}

bool CMarkControl::WriteSerialsThrough(COrder& order)
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = Database();
    // An order that belongs to another database has no counterpart to update on the controller, so
    // it counts as done, as does a connection that is not connected.
    if (!connection || !database || order.GetDatabase() != database || !connection->IsConnected())
        return true;
    const CDbMap* jobs = database->GetCategory("Order");
    // The job's name is found by the object's address, not by a name stored in the order.
    const std::string* job = jobs ? jobs->FindKey(&order) : nullptr;
    if (!job)
        return true;
    // Only the serial numbers move with a marking. Offsets go out in another form than the
    // block holds them, and a once prompt written back would count as answered again.
    CPropertyMapList list;
    std::vector<std::string> names;
    order.Lock();
    if (auto* fields = order.GetDynamicList())
        for (const auto& field : *fields) {
            if (!dynamic_cast<CSerial*>(field.get()) || !field->GetName() || !*field->GetName())
                continue;
            const std::string name = field->GetName();
            // Fields sharing a name give one row, with the value of the first in list order.
            if (std::find(names.begin(), names.end(), name) != names.end())
                continue;
            names.push_back(name);
            list.AddMap();
            list.SetValue("Type", "Serial");
            list.SetValue("Name", name);
            list.SetValue("Value", field->GetValue() ? field->GetValue() : "");
        }
    order.Unlock();
    if (names.empty())
        return true;
    CVariableControl variables;
    if (!variables.SetConnection(connection))
        return false;
    if (variables.SetValueList(*job, &list))
        return true;
    std::string why;
    variables.GetProperty("LastError", why);
    m_lastError = why.empty() ? "The controller did not take the serial numbers" : why;
    return false;
}
