#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "app/matrix/IMatrixInsertModeChooser.h"
#include "app/matrix/MatrixCells.h"

class CGraphMatrixComponent;
class CGraphTemplateComponent;

// Filling every cell of a matrix from one cell (MatrixFill.cpp): the copies are made
// for all cells first, so that a cancel in a variable-copy dialog changes nothing;
// their dynamic fields are made per cell as the user chose (names and serial starts
// by cell), then they are moved into their cells. It holds the copy mode and its
// parameter chosen once "for all" fields while one fill runs.
//
// The matrix owns one; the matrix content command runs it.
class CMatrixFill {
public:
    using CellList = CMatrixCells::CellList;

    explicit CMatrixFill(CGraphMatrixComponent& matrix) : m_matrix(matrix) {}
    CMatrixFill(const CMatrixFill&) = delete;
    CMatrixFill& operator=(const CMatrixFill&) = delete;

    // Every cell from one (-1: the active cell), each copy moved to its cell and its
    // dynamic fields made per cell as chosen. 0 done, -1 cancelled (nothing changed).
    int CopyCellToAll(int source, bool clear);
    // Copy i of the component into target collection i (appended when missing), or
    // into group i; 0, or -1 when the user cancelled.
    int DistributeComponent(const CGraphTemplateComponent& component, std::vector<CellList>& targets, bool& first);
    int DistributeComponent(const CGraphTemplateComponent& component, CellList& groups, bool& first);
    int DistributeGroup(const qx::diagram::Node& group, CellList& groups, bool& first);
    int GetInsertModeAll() const { return m_nInsertModeAll; }
    int GetInsertParamAll() const { return m_nInsertParamAll; }
    // No choice for all fields.
    void Reset() { m_nInsertModeAll = m_nInsertParamAll = 0; }

private:
    using Place = std::function<void(int cell, std::unique_ptr<CGraphTemplateComponent> copy)>;

    // The copies of one component for every cell, handed to place one by one.
    int Distribute(const CGraphTemplateComponent& component, bool& first, const Place& place);
    // One dialog per field that can differ per cell, until "for all" is ticked.
    bool Ask(const CGraphTemplateComponent& component, bool& first, std::vector<MatrixInsertChoice>& choices);
    // Names and serial starts of cell i; whether anything changed.
    bool MakePerCell(CGraphTemplateComponent& copy, int cell, const std::vector<MatrixInsertChoice>& choices) const;

    CGraphMatrixComponent& m_matrix;
    int m_nInsertModeAll = 0;
    int m_nInsertParamAll = 0;
};
