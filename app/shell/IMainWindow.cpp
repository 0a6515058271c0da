/*
 * Keeps the current main window in one pointer that does not own it.
 */
#include "app/shell/IMainWindow.h"

namespace qx::shell {

namespace {
IMainWindow* g_pCurrent = nullptr;
}

IMainWindow* IMainWindow::Current()
{
    return g_pCurrent;
}

void IMainWindow::SetCurrent(IMainWindow* window)
{
    g_pCurrent = window;
}

void IMainWindow::ClearCurrent(IMainWindow* window)
{
    // An older window going late leaves a newer one registered.
    if (g_pCurrent == window)
        g_pCurrent = nullptr;
}

}  // namespace qx::shell
