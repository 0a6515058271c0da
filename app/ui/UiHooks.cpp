/*
 * Holds the one process-wide hook set and wraps two of its members so that an empty one is
 * harmless.
 */
#include "app/ui/UiHooks.h"

namespace qx {

UiHooks& UiHooks::Instance()
{
    static UiHooks hooks;
    return hooks;
}

IGraphModel* GetGraphModel(const UiHooks& hooks)
{
    return hooks.graphModel ? hooks.graphModel() : nullptr;
}

void MarkAllDirtyFlags(const UiHooks& hooks, std::uint32_t bits)
{
    if (hooks.markAllDirty)
        hooks.markAllDirty(bits);
}

}  // namespace qx
