#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CGraphMatrixComponent;

// The marking order of a matrix (MatrixOrder.cpp): which position each cell takes in
// the order of its settings, the markable flags that move with their cells when the
// order changes, and the per-cell names and numbers of dynamic fields copied into
// every cell. The order itself is a setting; this holds the arithmetic over it.
//
// The matrix owns one; the template text, the drawing, the cell fill and the editor's
// cell marks ask it.
class CMatrixOrder {
public:
    explicit CMatrixOrder(CGraphMatrixComponent& matrix) : m_matrix(matrix) {}
    CMatrixOrder(const CMatrixOrder&) = delete;
    CMatrixOrder& operator=(const CMatrixOrder&) = delete;

    static int GetOrderPosition(int index, std::uint32_t order, int columns, int rows);
    int GetMarkingPosition(int index) const;
    // Entry p: the cell marked at position p.
    std::vector<int> BuildOrderTable() const;
    // Stores the order (0: the default); the flags move with their cells.
    void SetMarkingOrder(std::uint32_t order);
    // Start corner: 1 upper-left, 2 upper-right, 3 lower-right, 4 lower-left.
    std::optional<std::string> GetCopyName(std::uint32_t bits, int index, int corner) const;
    void GetCopyOffset(std::uint32_t bits, int index, int corner, int& value, int& count) const;

private:
    CGraphMatrixComponent& m_matrix;
};
