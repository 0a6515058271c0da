// What the cells of a matrix hold: copies in and out, clearing, taking a cell out into
// model space for editing and putting it back, and the layer of the content.
#include "app/editorbase/IEditorSession.h"
#include "app/matrix/CGraphMatrixComponent.h"

using qx::diagram::Node;
using qx::diagram::Xform;

namespace {

// The content of a cell lies before the matrix transform; model space is after it.
// The whole transform is composed (not only its scale and translation), so that the
// content of a turned or sheared matrix lands where the matrix shows it.
void ComposeInto(CGraphMatrixComponent::CellList& cell, const Xform& matrix)
{
    for (auto& node : cell)
        node->SetTransform(node->GetLocalXform().Then(matrix));
}

}  // namespace

// A cell's copy is the same content: components keep their uids (the template text and
// undo name them by uid); only filling other cells from one makes new ones.
CGraphMatrixComponent::CellList CGraphMatrixComponent::CloneCell(const CellRefs& cell)
{
    CellList copy;
    copy.reserve(cell.size());
    for (const Node* node : cell)
        if (auto duplicate = CloneComponent(node))
            copy.push_back(std::move(duplicate));
    return copy;
}

CGraphMatrixComponent::CellList CGraphMatrixComponent::CloneCell(const CellList& cell) { return CloneCell(Refs(cell)); }

CGraphMatrixComponent::CellRefs CGraphMatrixComponent::Refs(const CellList& cell)
{
    CellRefs refs;
    refs.reserve(cell.size());
    for (const auto& node : cell)
        refs.push_back(node.get());
    return refs;
}

void CGraphMatrixComponent::SetAllCellContents(const std::vector<CellRefs>& cells)
{
    // The copies are made before the old cells go: the list may hold this matrix's
    // own components.
    std::vector<CellList> copies(static_cast<std::size_t>(GetCellCount()));
    for (std::size_t i = 0; i < copies.size() && i < cells.size(); ++i)
        copies[i] = CloneCell(cells[i]);
    m_Cells = std::move(copies);
    RebuildTemplate();
}

std::vector<CGraphMatrixComponent::CellList> CGraphMatrixComponent::GetCellComponentList() const
{
    std::vector<CellList> list;
    list.reserve(m_Cells.size());
    for (const CellList& cell : m_Cells)
        list.push_back(CloneCell(cell));
    return list;
}

void CGraphMatrixComponent::ClearActiveCell()
{
    if (m_nActiveCell >= 0 && static_cast<std::size_t>(m_nActiveCell) < m_Cells.size())
        m_Cells[static_cast<std::size_t>(m_nActiveCell)].clear();
}

void CGraphMatrixComponent::ClearAllCells()
{
    for (CellList& cell : m_Cells)
        cell.clear();
}

std::optional<CGraphMatrixComponent::CellList> CGraphMatrixComponent::GetCellContentInModelSpace(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_Cells.size())
        return std::nullopt;
    CellList copy = CloneCell(m_Cells[static_cast<std::size_t>(index)]);
    if (const auto& own = GetTransform())
        ComposeInto(copy, *own);
    return copy;
}

std::optional<CGraphMatrixComponent::CellList> CGraphMatrixComponent::GetOpenCellContent() const
{
    if (!m_bCellOpen)
        return std::nullopt;
    return GetCellContentInModelSpace(m_nOpenCell);
}

void CGraphMatrixComponent::PutCellContent(int index, const CellRefs& content, bool convert)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_Cells.size())
        return;
    CellList copy = CloneCell(content);
    if (const auto& own = GetTransform(); convert && own) {
        Xform back = *own;
        // A transform without inverse leaves the content as given.
        if (back.Invert())
            ComposeInto(copy, back);
    }
    m_Cells[static_cast<std::size_t>(index)] = std::move(copy);
}

void CGraphMatrixComponent::PutOpenCellContent(const CellRefs& content)
{
    if (m_bCellOpen)
        PutCellContent(m_nOpenCell, content, true);
}

void CGraphMatrixComponent::SetLayer(int id, bool announce)
{
    for (const CellList& cell : m_Cells)
        for (const auto& node : cell)
            SetLayerRecursive(node.get(), id);
    if (!announce)
        return;
    if (IEditorSession* session = qx::editor::GetEditorSession())
        session->Repaint(this);
}
