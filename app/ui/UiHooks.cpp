#include "app/ui/UiHooks.h"

namespace qx {

UiHooks& UiHooks::Instance()
{
    static UiHooks hooks;
    return hooks;
}

}  // namespace qx
