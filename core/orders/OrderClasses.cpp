/*
 * Makes the order classes creatable by name and tells parameter sets how far the orders using them
 * reach. RegisterOrderClasses fills the class registry, then installs HighestUsedLevel as a hook
 * of CParameterSet. That function walks the observers of a set and takes the largest UsedLevel
 * among those that are orders.
 */
#include "core/orders/OrderClasses.h"

#include "core/templatetext/CTemplate.h"
#include "core/model/CParameterSet.h"
#include "core/orders/CDirectOrder.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/COrderReal.h"
#include "core/orders/CSequentialOrder.h"
#include "core/orders/CVectorChannelOrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/DbNames.h"

#include <algorithm>
#include <memory>

namespace {

// T needs a constructor callable with the database alone; CVectorChannelOrder then takes its
// default template name, as its own factory does.
template <class T>
std::unique_ptr<PPersistent> MakeVariant(CPerDatabase* database)
{
    return std::make_unique<T>(database);
}

// The level a job observing the set uses: 1 once it is prepared, else the
// highest parameter index its template uses.
int UsedLevel(COrder& order)
{
    if (order.IsPrepared())
        return 1;
    order.Lock();
    const CTemplate* held = nullptr;
    if (COrderReal* real = order.FindRealOrder()) {
        held = real->GetHeldTemplate();
        if (!held && order.GetDatabase() && real->GetTemplateName())
            held = dynamic_cast<const CTemplate*>(
                order.GetDatabase()->GetEntry(qx::db::kTemplate, real->GetTemplateName()));
    }
    // Read before Unlock, since the template is only borrowed. With no template found the order
    // counts as 0.
    const int level = held ? held->GetMaxParameterIndex() : 0;
    order.Unlock();
    return level;
}

int HighestUsedLevel(const CParameterSet& set)
{
    // 0 stands when no order observes the set; a prepared order beside an unprepared one reaching
    // index 3 gives 3.
    int highest = 0;
    for (PObserver* observer : set.GetObservers())
        if (auto* order = dynamic_cast<COrder*>(observer))
            highest = std::max(highest, UsedLevel(*order));
    return highest;
}

}  // namespace

void qx::RegisterOrderClasses()
{
    // The first registration of a name wins; this is the same factory.
    PPersistent::RegisterClass(COrder::kClassName, &MakeVariant<COrder>);
    PPersistent::RegisterClass(CDirectOrder::kClassName, &MakeVariant<CDirectOrder>);
    PPersistent::RegisterClass(COrderMap::kClassName, &MakeVariant<COrderMap>);
    PPersistent::RegisterClass(CSequentialOrder::kClassName, &MakeVariant<CSequentialOrder>);
    PPersistent::RegisterClass(CVectorChannelOrder::kClassName, &MakeVariant<CVectorChannelOrder>);
    CParameterSet::SetHighestUsedLevelHook(&HighestUsedLevel);
}
