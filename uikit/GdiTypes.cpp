/*
 * Turns stock object numbers into plain pen and brush values, and old font names into faces to use
 * here. Lookups cannot fail: unlisted numbers give a black pen or a white brush, unlisted faces
 * pass through.
 */
#include "uikit/GdiTypes.h"

namespace qx::ui {

Pen StockPen(int object)
{
    switch (object) {
    case WHITE_PEN:
        return {PS_SOLID, 0, RGB(255, 255, 255)};
    case NULL_PEN:
        return {PS_NULL, 0, 0};
    default:
        return {PS_SOLID, 0, 0};
    }
}

Brush StockBrush(int object)
{
    switch (object) {
    case LTGRAY_BRUSH:
        return {BS_SOLID, RGB(192, 192, 192)};
    case GRAY_BRUSH:
        return {BS_SOLID, RGB(128, 128, 128)};
    case DKGRAY_BRUSH:
        return {BS_SOLID, RGB(64, 64, 64)};
    case BLACK_BRUSH:
        return {BS_SOLID, 0};
    case NULL_BRUSH:
        return {BS_NULL, 0};
    default:
        return {BS_SOLID, RGB(255, 255, 255)};
    }
}

std::string MapFontFace(const std::string& face)
{
    // The comparison is exact, case included, so "system" is returned unchanged while "System" is
    // mapped.
    if (face.empty() || face == "Arial Unicode MS" || face == "MS Shell Dlg" || face == "MS Shell Dlg 2" ||
        face == "MS Sans Serif" || face == "System")
        return "DejaVu Sans";
    if (face == "SYSTEM_FIXED_FONT")
        return "DejaVu Sans Mono";
    return face;
}

}  // namespace qx::ui
