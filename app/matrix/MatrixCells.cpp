// What the cells of a matrix hold: copies in and out, clearing, taking a cell out into
// model space for editing and putting it back, the active and the open cell, and the
// reordering of the lists when the grid changes.
#include "app/matrix/MatrixCells.h"

#include <algorithm>

#include "app/matrix/CGraphMatrixComponent.h"

using qx::diagram::Node;
using qx::diagram::Xform;

namespace {

// The content of a cell lies before the matrix transform; model space is after it.
// The whole transform is composed (not only its scale and translation), so that the
// content of a turned or sheared matrix lands where the matrix shows it.
void ComposeInto(CMatrixCells::CellList& cell, const Xform& matrix)
{
    for (auto& node : cell)
        node->SetTransform(node->GetLocalXform().Then(matrix));
}

}  // namespace

CMatrixCells::CMatrixCells(CGraphMatrixComponent& matrix) : m_matrix(matrix) { m_Cells.reserve(4); }

int CMatrixCells::GetCellCount() const
{
    const CGraphMatrixProperties& s = m_matrix.Settings();
    return s.nColumns > 0 && s.nRows > 0 ? s.nColumns * s.nRows : 0;
}

void CMatrixCells::CreateEmptyCells()
{
    const int count = GetCellCount();
    for (int i = 0; i < count; ++i)
        m_Cells.emplace_back();
}

void CMatrixCells::Reset()
{
    m_Cells.clear();
    m_bCellOpen = false;
    m_rcOpenCell = {};
    m_nOpenCell = -1;
    m_nActiveCell = -1;
}

// ------------------------------------------------------------------ index arithmetic

void CMatrixCells::GetRowColumn(int index, int& row, int& column) const
{
    const int columns = m_matrix.Settings().nColumns;
    if (index < 0 || columns <= 0) {
        row = column = -1;
        return;
    }
    row = index / columns + 1;
    column = index % columns + 1;
}

int CMatrixCells::GetCellIndex(int row, int column, int columns) const
{
    if (columns == -1)
        columns = m_matrix.Settings().nColumns;
    return columns * (row - 1) + column - 1;
}

// ------------------------------------------------------------------ active and open cell

bool CMatrixCells::SetActiveCell(int index)
{
    if (index < 0 || index >= GetCellCount())
        return false;
    m_nActiveCell = index;
    return true;
}

bool CMatrixCells::SelectCellAt(qx::diagram::IntPoint point)
{
    m_nActiveCell = m_matrix.Layout().HitTest(point);
    return m_nActiveCell != -1;
}

bool CMatrixCells::ActiveCellHasContent() const
{
    return m_nActiveCell >= 0 && static_cast<std::size_t>(m_nActiveCell) < m_Cells.size() &&
           !m_Cells[static_cast<std::size_t>(m_nActiveCell)].empty();
}

bool CMatrixCells::AnyCellHasContent(bool skipActive) const
{
    for (std::size_t i = 0; i < m_Cells.size(); ++i) {
        if (skipActive && static_cast<int>(i) == m_nActiveCell)
            continue;
        if (!m_Cells[i].empty())
            return true;
    }
    return false;
}

std::array<int, 4> CMatrixCells::BeginCellEdit()
{
    m_bCellOpen = true;
    if (m_nActiveCell == -1)
        m_nActiveCell = 0;
    m_nOpenCell = m_nActiveCell;
    m_rcOpenCell = m_matrix.Layout().GetCellRect(m_nOpenCell);
    return m_rcOpenCell;
}

std::array<int, 4> CMatrixCells::EndCellEdit()
{
    const std::array<int, 4> rect = m_rcOpenCell;
    m_nActiveCell = m_nOpenCell;
    m_bCellOpen = false;
    m_nOpenCell = -1;
    return rect;
}

// ------------------------------------------------------------------ content

// A cell's copy is the same content: components keep their uids (the template text and
// undo name them by uid); only filling other cells from one makes new ones.
CMatrixCells::CellList CMatrixCells::CloneCell(const CellRefs& cell)
{
    CellList copy;
    copy.reserve(cell.size());
    for (const Node* node : cell)
        if (auto duplicate = CGraphTemplateComponent::CloneComponent(node))
            copy.push_back(std::move(duplicate));
    return copy;
}

CMatrixCells::CellList CMatrixCells::CloneCell(const CellList& cell) { return CloneCell(Refs(cell)); }

CMatrixCells::CellRefs CMatrixCells::Refs(const CellList& cell)
{
    CellRefs refs;
    refs.reserve(cell.size());
    for (const auto& node : cell)
        refs.push_back(node.get());
    return refs;
}

void CMatrixCells::SetAllCellContents(const std::vector<CellRefs>& cells)
{
    // The copies are made before the old cells go: the list may hold this matrix's
    // own components.
    std::vector<CellList> copies(static_cast<std::size_t>(GetCellCount()));
    for (std::size_t i = 0; i < copies.size() && i < cells.size(); ++i)
        copies[i] = CloneCell(cells[i]);
    m_Cells = std::move(copies);
    m_matrix.RebuildTemplate();
}

void CMatrixCells::TakeCellContents(std::vector<CellList> cells)
{
    cells.resize(static_cast<std::size_t>(GetCellCount()));
    for (CellList& cell : cells)
        std::erase_if(cell, [](const auto& node) { return node == nullptr; });
    m_Cells = std::move(cells);
}

std::vector<CMatrixCells::CellList> CMatrixCells::GetCellComponentList() const
{
    std::vector<CellList> list;
    list.reserve(m_Cells.size());
    for (const CellList& cell : m_Cells)
        list.push_back(CloneCell(cell));
    return list;
}

void CMatrixCells::ClearActiveCell()
{
    if (m_nActiveCell >= 0 && static_cast<std::size_t>(m_nActiveCell) < m_Cells.size())
        m_Cells[static_cast<std::size_t>(m_nActiveCell)].clear();
}

void CMatrixCells::ClearAllCells()
{
    for (CellList& cell : m_Cells)
        cell.clear();
}

void CMatrixCells::ClearCell(int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_Cells.size())
        m_Cells[static_cast<std::size_t>(index)].clear();
}

void CMatrixCells::Append(int index, std::unique_ptr<Node> component)
{
    if (component != nullptr && index >= 0 && static_cast<std::size_t>(index) < m_Cells.size())
        m_Cells[static_cast<std::size_t>(index)].push_back(std::move(component));
}

std::optional<CMatrixCells::CellList> CMatrixCells::GetCellContentInModelSpace(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_Cells.size())
        return std::nullopt;
    CellList copy = CloneCell(m_Cells[static_cast<std::size_t>(index)]);
    if (const auto& own = m_matrix.GetTransform())
        ComposeInto(copy, *own);
    return copy;
}

std::optional<CMatrixCells::CellList> CMatrixCells::GetOpenCellContent() const
{
    if (!m_bCellOpen)
        return std::nullopt;
    return GetCellContentInModelSpace(m_nOpenCell);
}

void CMatrixCells::PutCellContent(int index, const CellRefs& content, bool convert)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_Cells.size())
        return;
    CellList copy = CloneCell(content);
    if (const auto& own = m_matrix.GetTransform(); convert && own) {
        Xform back = *own;
        // A transform without inverse leaves the content as given.
        if (back.Invert())
            ComposeInto(copy, back);
    }
    m_Cells[static_cast<std::size_t>(index)] = std::move(copy);
}

void CMatrixCells::PutOpenCellContent(const CellRefs& content)
{
    if (m_bCellOpen)
        PutCellContent(m_nOpenCell, content, true);
}

// ------------------------------------------------------------------ reordering

void CMatrixCells::MirrorColumns()
{
    const int columns = m_matrix.Settings().nColumns;
    if (columns <= 0)
        return;
    for (std::size_t row = 0; row + static_cast<std::size_t>(columns) <= m_Cells.size(); row += columns)
        std::reverse(m_Cells.begin() + static_cast<std::ptrdiff_t>(row),
                     m_Cells.begin() + static_cast<std::ptrdiff_t>(row + columns));
    if (m_nActiveCell >= 0)
        m_nActiveCell = m_nActiveCell - m_nActiveCell % columns + (columns - 1 - m_nActiveCell % columns);
    m_matrix.RebuildTemplate();
}

void CMatrixCells::MirrorRows()
{
    const int columns = m_matrix.Settings().nColumns;
    if (columns <= 0)
        return;
    const int rows = static_cast<int>(m_Cells.size()) / columns;
    for (int r = 0; r < rows / 2; ++r)
        std::swap_ranges(m_Cells.begin() + r * columns, m_Cells.begin() + (r + 1) * columns,
                         m_Cells.begin() + (rows - 1 - r) * columns);
    if (m_nActiveCell >= 0 && m_nActiveCell < rows * columns)
        m_nActiveCell = (rows - 1 - m_nActiveCell / columns) * columns + m_nActiveCell % columns;
    m_matrix.RebuildTemplate();
}

void CMatrixCells::ResizeRows(int columns, int rows)
{
    // Cells are stored row by row: rows come and go at the end.
    m_Cells.resize(static_cast<std::size_t>(std::max(columns, 0) * rows));
}

void CMatrixCells::ResizeColumns(int oldColumns, int newColumns, int rows)
{
    rows = std::max(rows, 0);
    std::vector<CellList> cells(static_cast<std::size_t>(newColumns * rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < std::min(oldColumns, newColumns); ++c) {
            const std::size_t from = static_cast<std::size_t>(r * oldColumns + c);
            if (from < m_Cells.size())
                cells[static_cast<std::size_t>(r * newColumns + c)] = std::move(m_Cells[from]);
        }
    m_Cells = std::move(cells);
}
