#pragma once
#include <array>

class CGraphMatrixProperties;

namespace qx::diagram {
class Node;
}

namespace qx::matrix {

// Moves a cell component: adds to the translation of its transform (an identity one
// when it has none).
void ShiftComponent(qx::diagram::Node& node, double dx, double dy);

// The cell arithmetic of a matrix over its settings and its layout bounds (left,
// bottom, right, top; layout units, y up). Groups are counted from the left (upper)
// edge for alignment 1 (3), else from the right (lower) edge, where the first group
// may be partial. Interleave moves alternate row groups in x and alternate column
// groups in y, the sign choosing which.
class MatrixGrid {
public:
    MatrixGrid(const CGraphMatrixProperties& settings, const std::array<int, 4>& bounds);

    int GetGroupColumn(int column) const;
    int GetGroupRow(int row) const;
    // Shifts and group gaps, mm.
    double GetShiftX(int row) const;
    double GetShiftY(int column) const;
    double GetGroupGapX(int column) const;
    double GetGroupGapY(int row) const;

    // Left, bottom, right, top of the cell at row and column.
    std::array<int, 4> GetCellRect(int row, int column) const;
    std::array<int, 4> GetCellRect(int index) const;
    // The first cell in index order holding the point (left and lower edges inside),
    // -1 for none. Rows the point cannot lie in are passed over whole.
    int HitTest(int x, int y) const;

    // The total size along x (y) as the limit checks count it, interleave always in.
    static float TotalX(const CGraphMatrixProperties& settings);
    static float TotalY(const CGraphMatrixProperties& settings);

private:
    int TopOf(int row, double shiftY) const;

    const CGraphMatrixProperties& m_settings;
    int m_left, m_top;
    int m_columns, m_rows;
    int m_groupX, m_groupY;  // 1 without grouping
};

}  // namespace qx::matrix
