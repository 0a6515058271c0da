#pragma once
#include "core/devices/PDC.h"
#include "tests/support/barcode/GreyImage.h"

#include <cstdint>
#include <vector>

struct CTransMatrix;
class STLpIntVector;

namespace qx::test {

// A drawing device that paints every marked segment as a stroke of the current
// parameter's line width (10 µm without a parameter) with round ends; jumps
// paint nothing. Render turns the strokes into a black-and-white image at a
// chosen size of a pixel, covering everything marked: a pixel is black when at
// least half of it is marked.
class RasterDC : public PDC {
public:
    static constexpr double kDefaultLineWidth = 10.0;  // µm

    explicit RasterDC(double micrometresPerPixel = 10.0) : m_umPerPixel(micrometresPerPixel) {}

    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void Begin() override {}
    void End() override {}
    void AddPoints(int32_t) override {}

    // Black strokes on white, `margin` white pixels around the marked area.
    GreyImage Render(int margin = 0) const;
    int GetStrokeCount() const { return static_cast<int>(m_strokes.size()); }
    void Clear() { m_strokes.clear(); }

private:
    struct Stroke {
        double x0, y0, x1, y1;  // device units (0.1 µm)
        double width;           // device units
    };

    double m_umPerPixel;
    double m_x = 0.0;
    double m_y = 0.0;
    std::vector<Stroke> m_strokes;
};

// Draws every record of the list that has an item (PPath::Draw), mapping
// template millimetres to device units.
void DrawRecords(PDC& device, const STLpIntVector* records);

}  // namespace qx::test
