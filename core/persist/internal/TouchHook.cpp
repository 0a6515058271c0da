#include "core/persist/internal/TouchHook.h"

namespace qx {

// Until the database is linked in, touching leaves the change count alone.
std::int64_t NextChangeCountOf(CPerDatabase&)
{
    return 0;
}

void EntryTouched(CPerDatabase&, PPersistent&)
{
}

}  // namespace qx
