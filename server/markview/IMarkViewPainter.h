#pragma once
#include <cstdint>
#include <string_view>

// A colour of the mark view's painting.
struct CViewColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(const CViewColor&, const CViewColor&) = default;
};

// The drawing surface the mark view paints on, in pixels of the content canvas
// (y down). Lines leave out their end pixel; rectangles and ellipses leave out their
// right and bottom edges. A widget implements it over its painter; tests record.
class IMarkViewPainter {
public:
    virtual ~IMarkViewPainter() = default;

    // The canvas point painted at the surface's top-left corner.
    virtual void SetOrigin(int x, int y) = 0;
    virtual void FillRect(int left, int top, int right, int bottom, CViewColor color) = 0;
    // Width in pixels, at least 1.
    virtual void SetPen(CViewColor color, int width) = 0;
    virtual void SetBrush(CViewColor color) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // From the current position, which then moves to (x, y).
    virtual void LineTo(int x, int y) = 0;
    virtual void SetPixel(int x, int y, CViewColor color) = 0;
    // Outline in the pen, inside left unpainted.
    virtual void FrameRect(int left, int top, int right, int bottom) = 0;
    // Filled with the brush, outlined with the pen.
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    // One line of text (UTF-8) centred in the rectangle.
    virtual void DrawCenteredText(int left, int top, int right, int bottom, std::string_view text) = 0;
};
