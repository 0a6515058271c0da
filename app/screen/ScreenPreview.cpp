/*
 * Keeps the lens switch in a file-local flag and hands out the last point by reference, so callers
 * change it in place.
 */
#include "app/screen/ScreenPreview.h"

namespace {

bool g_bHiRes = false;

}  // namespace

void ToggleHiResDisplay()
{
    g_bHiRes = !g_bHiRes;
}

bool IsHiResDisplay()
{
    return g_bHiRes;
}

namespace qx::screen {

SharedPoint& SharedLastPoint()
{
    static SharedPoint point;
    return point;
}

void ResetScreenState()
{
    g_bHiRes = false;
    SharedLastPoint() = {};
}

}  // namespace qx::screen
