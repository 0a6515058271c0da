#include "core/persist/internal/TouchHook.h"

// Stand-ins while the database is not built: the database's own definitions
// replace them at link time.
namespace qx {

__attribute__((weak)) std::int64_t NextChangeCountOf(CPerDatabase&)
{
    return 0;
}

__attribute__((weak)) void EntryTouched(CPerDatabase&, PPersistent&)
{
}

}  // namespace qx
