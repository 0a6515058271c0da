// What the element writer takes from the job named like the template: the
// parameter sets behind the parameter index and the variable IDs of fields.
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include "core/graphics/fields/PDynamic.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/DbNames.h"
#include "core/templatetext/xml/internal/XmlReaderSupport.h"

#include <cstring>

namespace {

// The order lock for as long as the reader looks into the order.
class OrderLock {
public:
    explicit OrderLock(COrder& order) : m_order(order) { m_order.Lock(); }
    ~OrderLock() { m_order.Unlock(); }
    OrderLock(const OrderLock&) = delete;
    OrderLock& operator=(const OrderLock&) = delete;

private:
    COrder& m_order;
};

// The order of that name with its working order; looking never makes one.
COrder* FindOrder(CPerDatabase* database, const std::string& name)
{
    if (database == nullptr || name.empty())
        return nullptr;
    auto* order = dynamic_cast<COrder*>(database->GetEntry(qx::db::kOrder, name.c_str()));
    return order != nullptr && order->FindRealOrder() != nullptr ? order : nullptr;
}

std::string UuidOf(const CParameterSet* set)
{
    return set != nullptr ? set->GetUuid().substr(0, 38) : std::string();
}

}  // namespace

void CXmlTemplateTextParser::WriteParameterIndex(xmlNodePtr object)
{
    const ParamRef& parameter = m_pContext->m_Parameter;
    // A laser parameter object (YAG statements) is no index.
    if (parameter.IsObject())
        Error(kErrArgument);
    const int index = parameter.GetIndex();
    int level = index;
    std::string setId;
    if (COrder* order = FindOrder(m_pContext->m_pDatabase, m_TemplateName)) {
        OrderLock lock(*order);
        if (order->IsPrepared()) {
            // The index runs through the sets in turn.
            std::vector<CParameterSet*> sets;
            if (order->IsMultiParameterSetMode()) {
                const COrderReal* real = order->FindRealOrder();
                const int count = real != nullptr ? real->GetParameterSetCount() : 0;
                for (int pos = 0; pos < count; ++pos)
                    sets.push_back(order->GetParameterSetAt(pos));
            } else {
                sets.push_back(order->GetParameterSet());
            }
            int remaining = index;
            for (CParameterSet* set : sets) {
                const int size = set != nullptr ? set->GetCount() : 0;
                if (size >= remaining) {
                    level = remaining;
                    setId = UuidOf(set);
                    break;
                }
                remaining -= size;
            }
        } else if (const char* name = order->GetParameterName()) {
            // Not prepared: the set named by the order, without preparing it.
            setId = UuidOf(dynamic_cast<const CParameterSet*>(
                m_pContext->m_pDatabase->GetEntry(qx::db::kPSet, name)));
        }
    }
    // A whole number: the template writer copies it into its PARAMETER line.
    Child(object, "IndexLevel", qx::FormatInt(level));
    Child(object, "IndexParameterSetID", setId);
}

void CXmlTemplateTextParser::AdoptOrderVariableId(PDynamic* field)
{
    const char* name = field != nullptr ? field->GetName() : nullptr;
    if (name == nullptr)
        return;
    COrder* order = FindOrder(m_pContext->m_pDatabase, m_TemplateName);
    if (order == nullptr)
        return;
    OrderLock lock(*order);
    const qx::OwnedList<PDynamic>* list = order->GetDynamicList();
    if (list == nullptr)
        return;
    const PDynamic* last = nullptr;
    const char* own = field->GetUuid();
    for (const auto& candidate : *list) {
        const char* candidateName = candidate ? candidate->GetName() : nullptr;
        if (candidateName == nullptr || std::strcmp(candidateName, name) != 0)
            continue;
        const char* id = candidate->GetUuid();
        if (own != nullptr && id != nullptr && std::strcmp(own, id) == 0)
            return;  // already the order's variable
        last = candidate.get();
    }
    if (last != nullptr && last->GetUuid() != nullptr)
        field->SetUuid(last->GetUuid());
}
