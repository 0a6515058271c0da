#include "app/ui/dbclient/internal/LocalEntries.h"

#include "app/ui/dbclient/ServerDrivers.h"
#include "core/orders/POrder.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"

namespace qx::dbclient {

PPersistent* LocalEntry(const CPerDatabase* database, std::string_view category, std::string_view name)
{
    if (!database || name.empty())
        return nullptr;
    const CDbMap* map = database->GetCategory(category);
    return map ? map->Lookup(name) : nullptr;
}

void PrepareOrder(POrder* order)
{
    if (!order)
        return;
    try {
        order->Assign(false, false, 0, true);
    } catch (const PPersistent::Exception&) {
        // The template or a set it names does not read; the order keeps its last error.
    }
}

bool IsEntryName(std::string_view name)
{
    std::u16string wide;
    return !name.empty() && ToWide(name, wide);
}

}  // namespace qx::dbclient
