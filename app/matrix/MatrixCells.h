#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/diagram/Node.h"

class CGraphMatrixComponent;

// What the cells of a matrix hold (MatrixCells.cpp): one list of components per cell,
// row by row, owned with its components; which cell is active (selected) and which one
// is open for editing in the editor, with the rectangle it had when it was opened.
// The content lies before the matrix transform; model space is after it.
//
// The matrix owns one. It sits apart from the grid arithmetic so that copying,
// replacing and reordering content have one place that keeps the lists as many as
// the settings' rows x columns say, none of them null.
class CMatrixCells {
public:
    using CellList = std::vector<std::unique_ptr<qx::diagram::Node>>;
    // A cell's components as the caller holds them (not owned).
    using CellRefs = std::vector<qx::diagram::Node*>;

    explicit CMatrixCells(CGraphMatrixComponent& matrix);
    CMatrixCells(const CMatrixCells&) = delete;
    CMatrixCells& operator=(const CMatrixCells&) = delete;

    const std::vector<CellList>& GetCells() const { return m_Cells; }
    // Rows x columns of the settings (0 when either is not positive).
    int GetCellCount() const;
    // Appends rows x columns empty cells.
    void CreateEmptyCells();
    // No cell lists at all (a load fills them again) and no active or open cell.
    void Reset();

    // Rows and columns from 1; -1, -1 for index -1.
    void GetRowColumn(int index, int& row, int& column) const;
    void GetActiveRowColumn(int& row, int& column) const { GetRowColumn(m_nActiveCell, row, column); }
    int GetCellIndex(int row, int column, int columns = -1) const;

    // The active cell: false (and no change) for an index outside the grid.
    bool SetActiveCell(int index);
    void ResetActiveCell() { m_nActiveCell = -1; }
    int GetActiveCell() const { return m_nActiveCell; }
    // The cell under the point (layout units) becomes active, -1 when none; false then.
    bool SelectCellAt(qx::diagram::IntPoint point);
    bool ActiveCellHasContent() const;
    bool AnyCellHasContent(bool skipActive) const;

    // Opens the active cell (cell 0 when none is) for editing: its rectangle.
    std::array<int, 4> BeginCellEdit();
    // The open cell becomes the active one again: the rectangle it was opened with.
    std::array<int, 4> EndCellEdit();
    bool IsCellOpen() const { return m_bCellOpen; }
    int GetOpenCell() const { return m_nOpenCell; }
    const std::array<int, 4>& GetOpenCellRect() const { return m_rcOpenCell; }

    // Copies of the given cells (rows x columns of them, missing ones empty); the
    // caller keeps its lists and components.
    void SetAllCellContents(const std::vector<CellRefs>& cells);
    // Takes the components into the cells, one list per cell index.
    void TakeCellContents(std::vector<CellList> cells);
    // New copies of every cell, in cell order.
    std::vector<CellList> GetCellComponentList() const;
    // Independent copies in source order; a component that cannot be copied is left out.
    static CellList CloneCell(const CellList& cell);
    static CellList CloneCell(const CellRefs& cell);
    static CellRefs Refs(const CellList& cell);
    void ClearActiveCell();
    void ClearAllCells();
    // Empties one cell, or adds a component to it; nothing for a bad index.
    void ClearCell(int index);
    void Append(int index, std::unique_ptr<qx::diagram::Node> component);
    // A copy of the cell moved into model space (scale and translation of the matrix
    // transform; a turned matrix's content keeps its own turn); none for a bad index.
    std::optional<CellList> GetCellContentInModelSpace(int index) const;
    std::optional<CellList> GetOpenCellContent() const;
    // Replaces the cell by a copy of the content, brought back from model space with
    // convert; nothing for a bad index.
    void PutCellContent(int index, const CellRefs& content, bool convert);
    void PutOpenCellContent(const CellRefs& content);

    // Reordering with the grid: the cells within each row, the rows, and the lists
    // when the counts change (rows come and go at the end; a column count keeps each
    // cell in its row and column). The active cell follows a mirror.
    void MirrorColumns();
    void MirrorRows();
    void ResizeRows(int columns, int rows);
    void ResizeColumns(int oldColumns, int newColumns, int rows);

private:
    CGraphMatrixComponent& m_matrix;
    std::vector<CellList> m_Cells;
    int m_nActiveCell = -1;
    bool m_bCellOpen = false;
    std::array<int, 4> m_rcOpenCell{};
    int m_nOpenCell = -1;
};
