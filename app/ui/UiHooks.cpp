#include "app/ui/UiHooks.h"

namespace qx {

UiHooks& UiHooks::Instance()
{
    static UiHooks hooks;
    return hooks;
}

IGraphModel* GetGraphModel()
{
    const UiHooks& hooks = UiHooks::Instance();
    return hooks.graphModel ? hooks.graphModel() : nullptr;
}

void MarkAllDirtyFlags(std::uint32_t bits)
{
    const UiHooks& hooks = UiHooks::Instance();
    if (hooks.markAllDirty)
        hooks.markAllDirty(bits);
}

}  // namespace qx
