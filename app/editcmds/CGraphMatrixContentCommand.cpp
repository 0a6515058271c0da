/*
 * Changes the cells of the matrices among the command's nodes and records enough to reverse it.
 * Execute saves each matrix's cells, runs one operation on it, then rebuilds its template and
 * region. A put-back also gathers the shared fields of the edited cell and walks the whole
 * document with them, logging each other component they changed in m_affected and two parallel
 * lists. Revert plays both records back. Execute calls it too when a field conflicts or a copy is
 * cancelled, so SaveCells has to come before the operation.
 */
#include "app/editcmds/CGraphMatrixContentCommand.h"

#include <cstring>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editcmds/internal/CommandSupport.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"
#include "platform/diagram/Document.h"

using qx::diagram::Node;
namespace cmd = qx::editcmds;

namespace {

bool IsShared(const PDynamic* field)
{
    // strchr also finds the terminating zero of its string, so a type of '\0' would count as a
    // match; it is ruled out before the search.
    return field != nullptr && field->GetType() != '\0' && std::strchr("SDTP", field->GetType()) != nullptr;
}

// The shared fields of the components, one copy per name and kind, the first found.
void CollectTemplates(const Node& node, CGraphMatrixContentCommand::Runs& out)
{
    auto take = [&out](const CDynamicFieldRef* run) {
        const PDynamic* field = run != nullptr ? run->GetField() : nullptr;
        if (!IsShared(field) || field->GetName() == nullptr)
            return;
        // Type and name both have to match for a repeat: an 'S' field "A" followed by a 'D' field
        // "A" gives two templates, a second 'S' field "A" adds none.
        for (const auto& kept : out)
            if (kept->GetField()->GetType() == field->GetType() &&
                std::strcmp(kept->GetField()->GetName(), field->GetName()) == 0)
                return;
        out.push_back(run->Clone(false));
    };
    if (const auto* text = dynamic_cast<const CGraphTextFieldComponent*>(&node)) {
        for (const auto& run : text->GetItems())
            take(run.get());
    } else if (const auto* code = dynamic_cast<const CGraphBarcodeComponent*>(&node)) {
        for (const auto& run : code->GetDynamicElements())
            take(run.get());
    } else if (const auto* matrix = dynamic_cast<const CGraphMatrixComponent*>(&node)) {
        for (const CDynamicFieldRef* run : matrix->GetDynamicElements())
            take(run);
    }
    // Children are searched whatever the node itself is, so fields in nested groups are found too,
    // the parent's before the child's.
    for (const auto& child : node.GetChildren())
        CollectTemplates(*child, out);
}

}  // namespace

CGraphMatrixContentCommand::CGraphMatrixContentCommand(qx::diagram::Document& model) : Command(model, kType)
{
    SetUpdateCode(2);
}

CGraphMatrixContentCommand::~CGraphMatrixContentCommand() = default;

void CGraphMatrixContentCommand::SetGivenCells(const std::vector<std::vector<Node*>>& cells)
{
    // Null entries are skipped, so a row may get shorter while the number of rows stays. The
    // copies are built aside and moved in at the end, so an exception on the way leaves m_given as
    // it was.
    Cells copies(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (const Node* node : cells[i])
            if (node != nullptr)
                copies[i].push_back(cmd::CopyComponent(*node));
    m_given = std::move(copies);
}

void CGraphMatrixContentCommand::SaveCells(const CGraphMatrixComponent& matrix)
{
    m_saved[&matrix] = cmd::CopyCells(matrix.GetCells());
}

bool CGraphMatrixContentCommand::Execute()
{
    if (!ValidOperation())
        return false;
    // The three lists share one index and are therefore cleared together. m_saved is not cleared
    // here; SaveCells overwrites the entry of each matrix.
    m_affected.clear();
    m_savedRuns.clear();
    m_savedMatrixCells.clear();
    bool cancelled = false;
    bool conflict = false;
    for (Node* node : GetNodes()) {
        auto* matrix = dynamic_cast<CGraphMatrixComponent*>(node);
        if (matrix == nullptr)
            continue;
        SaveCells(*matrix);
        switch (m_iOperation) {
        case kClearActive:
            matrix->Cells().ClearActiveCell();
            break;
        case kClearAll:
            matrix->Cells().ClearAllCells();
            break;
        case kPutBack:
            // Without given cells a put-back leaves the contents alone, and the run still counts
            // as done.
            if (!m_given.empty()) {
                // The cell the user edited: the editor's deselection on opening it has
                // left the matrix without an active cell meanwhile.
                if (m_iCellIndex == -1)
                    m_iCellIndex = matrix->IsCellOpen() ? matrix->GetOpenCell() : matrix->GetActiveCell();
                // The index found above stays in m_iCellIndex, so a redo fills the same cell even
                // if another one is active by then. Only the first given row is used.
                matrix->Cells().PutCellContent(m_iCellIndex, CMatrixCells::Refs(m_given.front()), true);
                conflict = !PropagateFieldChanges();
            }
            break;
        default:
            if (m_iCellIndex == -1)
                m_iCellIndex = matrix->GetActiveCell();
            // The call stands left of the || so that it runs whatever cancelled holds; -1 from it
            // means a cancel and ends the loop.
            cancelled = matrix->Fill().CopyCellToAll(m_iCellIndex, m_iOperation == kCopyClear) == -1 || cancelled;
            break;
        }
        matrix->RebuildTemplate();
        matrix->RecomputeRegion(true);
        if (conflict || cancelled)
            break;
    }
    if (!conflict && !cancelled) {
        cmd::Announce(GetDocument(), GetNodes(), cmd::kUpdateRestored, this);
        return true;
    }
    // A cancel in the copy chooser is the user's own: nothing to tell.
    if (conflict)
        UniMessageBoxId(kConflictMessage, 0);
    // Matrices handled before the stop were saved too, so the whole set goes back: a cancel at the
    // third matrix also undoes the first two.
    Revert();
    cmd::Announce(GetDocument(), GetNodes(), 0, this);
    return false;
}

// Gives false once a component refuses the templates; those changed up to then are in m_affected,
// ready for the Revert in Execute. An edited cell without shared fields has nothing to carry over
// and gives true.
bool CGraphMatrixContentCommand::PropagateFieldChanges()
{
    Runs templates;
    for (const auto& node : m_given.front())
        CollectTemplates(*node, templates);
    if (templates.empty())
        return true;
    // The first node of the command counts as the edited matrix. It gets the templates as well but
    // is not logged, since m_saved already holds its cells.
    const Node* edited = GetNodes().front();
    bool ok = true;
    std::vector<Node*> all;
    for (const auto& node : GetDocument().GetNodes()) {
        all.push_back(node.get());
        if (ok)
            ApplyTemplates(*node, templates, edited, ok);
    }
    if (!ok)
        return false;
    cmd::Announce(GetDocument(), all, cmd::kUpdateRestored, this);
    return true;
}

void CGraphMatrixContentCommand::ApplyTemplates(Node& component, const Runs& templates, const Node* edited, bool& ok)
{
    // A component with children is only a way down to them: the templates go to the leaves, and ok
    // stops the walk at each level once it is false.
    if (!component.GetChildren().empty()) {
        for (const auto& child : component.GetChildren()) {
            if (!ok)
                return;
            ApplyTemplates(*child, templates, edited, ok);
        }
        return;
    }
    auto* templ = dynamic_cast<CGraphTemplateComponent*>(&component);
    if (templ == nullptr)
        return;
    // The old state has to be copied before ApplyDynamicFields changes it. At most one of the two
    // is filled, by kind; both are pushed later, so that one index fits all three lists.
    Runs runs;
    Cells cells;
    if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(templ)) {
        if (&component != edited)
            cells = cmd::CopyCells(matrix->GetCells());
    } else if (auto* text = dynamic_cast<CGraphTextFieldComponent*>(templ)) {
        runs = cmd::CopyRuns(text->GetItems());
    } else if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(templ)) {
        runs = cmd::CopyRuns(code->GetDynamicElements());
    }
    if (templ->ApplyDynamicFields(templates, ok) && &component != edited) {
        m_affected.push_back(&component);
        m_savedRuns.push_back(std::move(runs));
        m_savedMatrixCells.push_back(std::move(cells));
    }
}

bool CGraphMatrixContentCommand::Revert()
{
    if (!ValidOperation())
        return false;
    const auto& nodes = GetNodes();
    // Matrices are undone in the reverse order of Execute; a node that is no matrix or has no
    // saved cells is passed over.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        auto* matrix = dynamic_cast<CGraphMatrixComponent*>(*it);
        const auto saved = m_saved.find(*it);
        if (matrix == nullptr || saved == m_saved.end())
            continue;
        // The saved cells themselves go back (a redo saves anew): no copy of every
        // component on each undo.
        matrix->TakeCellContents(std::move(saved->second));
        // The cells were moved out, so the entry goes: a second Revert without an Execute between
        // finds nothing here and cannot put emptied cells into the matrix.
        m_saved.erase(saved);
        matrix->RebuildTemplate();
        matrix->RecomputeRegion(true);
    }
    cmd::Announce(GetDocument(), GetNodes(), cmd::kUpdateRestored, this);
    if (!m_affected.empty()) {
        for (std::size_t i = 0; i < m_affected.size(); ++i) {
            Node* node = m_affected[i];
            if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(node))
                cmd::RestoreCells(*matrix, m_savedMatrixCells[i]);
            else if (auto* text = dynamic_cast<CGraphTextFieldComponent*>(node))
                text->SetCharacterData(m_savedRuns[i], true, false);
            else if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(node))
                code->SetBarcodeText(m_savedRuns[i], true, false);
            node->RecomputeRegion(true);
        }
        cmd::Announce(GetDocument(), m_affected, cmd::kUpdateChanged, this);
    }
    return true;
}

std::unique_ptr<qx::diagram::Command> CGraphMatrixContentCommand::Clone() const
{
    // Cells and runs are copied in depth because their lists own them. The nodes, the keys of
    // m_saved and the entries of m_affected are plain pointers to the same document components, so
    // the copy can be reverted without an Execute of its own.
    auto copy = std::make_unique<CGraphMatrixContentCommand>(GetDocument());
    copy->m_iOperation = m_iOperation;
    copy->m_iCellIndex = m_iCellIndex;
    copy->m_given = cmd::CopyCells(m_given);
    for (const auto& [node, cells] : m_saved)
        copy->m_saved[node] = cmd::CopyCells(cells);
    copy->m_affected = m_affected;
    for (const Runs& runs : m_savedRuns)
        copy->m_savedRuns.push_back(cmd::CopyRuns(runs));
    for (const Cells& cells : m_savedMatrixCells)
        copy->m_savedMatrixCells.push_back(cmd::CopyCells(cells));
    for (Node* node : GetNodes())
        copy->AddNode(node);
    copy->SetUndoable(IsUndoable());
    return copy;
}
