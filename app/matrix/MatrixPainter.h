#pragma once

class CGraphMatrixComponent;
class CGraphTemplateComponent;
class CLayerList;

namespace qx::ui {
class DeviceContext;
struct Brush;
}  // namespace qx::ui

// How a matrix paints itself in the editor (MatrixPainter.cpp): the grey frame, the
// white cells with their outlines (black for marked cells, white for skipped ones),
// the active cell in blue or the open one in red on top, then the content of every
// cell under the matrix transform and the matrix's own template. It holds whether the
// matrix is being painted as a drag image, when only the template is drawn.
//
// The matrix owns one; its Draw hands over to it.
class CMatrixPainter {
public:
    // Fills are split into tiles of at most this many layout units per side.
    static constexpr int kFillTile = 1000000;

    explicit CMatrixPainter(CGraphMatrixComponent& matrix) : m_matrix(matrix) {}
    CMatrixPainter(const CMatrixPainter&) = delete;
    CMatrixPainter& operator=(const CMatrixPainter&) = delete;

    void Draw(qx::ui::DeviceContext& dc);
    // While the kit paints the matrix as a drag image only the template is drawn.
    void SetDrawnAsDragImage(bool on) { m_bDragImage = on; }
    // Fills the rectangle hanging from the origin along the axes turned by degrees;
    // areas over kFillTile units are filled in tiles. With exclude the open cell stays out.
    void FillRotatedRect(qx::ui::DeviceContext& dc, const qx::ui::Brush& brush, int x0, int y0, double width,
                         double height, double degrees, bool exclude) const;
    // Paints one cell component under the matrix transform; not on a hidden layer.
    void DrawCellComponent(qx::ui::DeviceContext& dc, CGraphTemplateComponent& component,
                           const CLayerList* layers) const;

private:
    CGraphMatrixComponent& m_matrix;
    bool m_bDragImage = false;
};
