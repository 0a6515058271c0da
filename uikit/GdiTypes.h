#pragma once
#include <cstdint>
#include <string>

// The drawing vocabulary of the old graphics interface, as plain values: colours in its
// 0x00BBGGRR layout, pens, brushes, fonts and rectangles whose right and bottom edges
// lie outside them.

namespace qx::ui {

using COLORREF = std::uint32_t;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

// Pen styles.
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
                     PS_INSIDEFRAME = 6;
// Brush styles.
inline constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2;
// Hatch styles.
inline constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
                     HS_DIAGCROSS = 5;
// Stock objects.
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
                     NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8;
// Font weights.
inline constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
                     FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900;
// Background modes.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Text alignment of TextOut.
inline constexpr unsigned TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;
// DrawText formats.
inline constexpr unsigned DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8,
                          DT_SINGLELINE = 0x20, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
                          DT_END_ELLIPSIS = 0x8000;
// Mapping modes.
inline constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
// Polygon fill modes.
inline constexpr int ALTERNATE = 1, WINDING = 2;
// Region combination and clip results.
inline constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
inline constexpr int RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;

struct Pen {
    int style = PS_SOLID;
    int width = 0;  // logical units; 0 is one pixel whatever the mapping
    COLORREF color = 0;
    int alpha = 255;  // opacity 0..255; 255 paints opaque
    bool operator==(const Pen&) const = default;
};

struct Brush {
    int style = BS_SOLID;
    COLORREF color = RGB(255, 255, 255);
    int hatch = HS_HORIZONTAL;
    int alpha = 255;  // opacity 0..255; 255 paints opaque
    bool operator==(const Brush&) const = default;
};

struct Font {
    std::string face;      // UTF-8; the old interface's faces map to installed ones
    int height = 0;        // logical units; < 0 character height, > 0 cell height, 0 default
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    int escapement = 0;    // tenths of a degree, counter-clockwise
    bool operator==(const Font&) const = default;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

Pen StockPen(int object);
Brush StockBrush(int object);
// The face a font name of the old interface stands for here ("MS Shell Dlg" →
// "DejaVu Sans"); other names unchanged.
std::string MapFontFace(const std::string& face);

}  // namespace qx::ui
