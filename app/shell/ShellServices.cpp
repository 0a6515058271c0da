/*
 * Hands out one shared services object, built on first use.
 */
#include "app/shell/ShellPanels.h"

namespace qx::shell {

ShellServices& ShellServices::Instance()
{
    static ShellServices services;
    return services;
}

}  // namespace qx::shell
