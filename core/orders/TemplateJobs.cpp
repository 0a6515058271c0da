// The element reader's look-up of the job named like the template: the
// parameter sets behind the parameter index and the variable IDs of fields.
#include "core/orders/TemplateJobs.h"

#include "core/graphics/fields/PDynamic.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/DbNames.h"
#include "core/templatetext/xml/ITemplateJobs.h"

#include <cstring>
#include <typeinfo>
#include <vector>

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

class OrderJobs final : public qx::ITemplateJobs {
public:
    bool FindParameterIndex(CPerDatabase* database, const std::string& jobName, int index, int& level,
                            std::string& setId) const override
    {
        COrder* order = FindOrder(database, jobName);
        if (order == nullptr)
            return false;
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
            setId = UuidOf(dynamic_cast<const CParameterSet*>(database->GetEntry(qx::db::kPSet, name)));
        }
        return true;
    }

    void AdoptVariableId(CPerDatabase* database, const std::string& jobName, PDynamic& field) const override
    {
        const char* name = field.GetName();
        if (name == nullptr)
            return;
        COrder* order = FindOrder(database, jobName);
        if (order == nullptr)
            return;
        OrderLock lock(*order);
        const qx::OwnedList<PDynamic>* list = order->GetDynamicList();
        if (list == nullptr)
            return;
        const PDynamic* last = nullptr;
        const char* own = field.GetUuid();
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
            field.SetUuid(last->GetUuid());
    }

    void AdoptVariableIdAt(CPerDatabase* database, const std::string& jobName, std::size_t position,
                           PDynamic& field) const override
    {
        COrder* order = FindOrder(database, jobName);
        if (order == nullptr)
            return;
        OrderLock lock(*order);
        const qx::OwnedList<PDynamic>* list = order->GetDynamicList();
        if (list == nullptr || position >= list->size())
            return;
        const PDynamic* there = (*list)[position].get();
        // The job's fields are clones of the template's, in its order: the one
        // at that place is this field, unless the job read another text.
        if (there != nullptr && there->GetName() == nullptr && typeid(*there) == typeid(field) &&
            there->GetUuid() != nullptr)
            field.SetUuid(there->GetUuid());
    }
};

const OrderJobs g_OrderJobs;

}  // namespace

void qx::RegisterTemplateJobs() { SetTemplateJobs(&g_OrderJobs); }
