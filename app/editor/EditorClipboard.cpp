// Copy, cut and paste of the editor's components in the kit's format ("Objective
// Views"), and plain text pasted from other programs. Data from outside is read through
// the bounded archive with the editor's classes only; any error abandons the paste with
// nothing inserted and every object read freed.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <algorithm>

#include "app/editor/EditorClipboard.h"
#include "app/editor/ComponentKinds.h"

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/DisplaySwitches.h"
#include "app/editor/IEditorWindows.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/Guid.h"
#include "diagramview/KitClipboard.h"
#include "platform/diagram/KitCommands.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
namespace view = qx::diagram::view;

namespace {

// Plain text brings no size of its own, so MakeTextComponent hands this height to SetText along
// with it.
constexpr float kPastedTextHeight = 2.0f;

// The union of the nodes' bounds. Nodes with empty bounds are left out, so the result stays empty
// when no node has any extent; PasteNodes checks for that before it uses the edges.
IntRect BoundsOf(const std::vector<std::unique_ptr<Node>>& nodes)
{
    // Right and bottom start below left and top, which marks the box as empty. The first real
    // bounds then replace it whole; otherwise the point 0,0 would be drawn into every union.
    IntRect box{0, 0, -1, -1};
    for (const auto& node : nodes) {
        IntRect b = node->GetBounds();
        if (b.IsEmpty())
            continue;
        box = box.IsEmpty() ? b
                            : IntRect{std::min(box.left, b.left), std::min(box.top, b.top),
                                      std::max(box.right, b.right), std::max(box.bottom, b.bottom)};
    }
    return box;
}

}  // namespace

// Both references are kept, not copied, so the controller and the class factory have to outlive
// this object.
CEditorClipboard::CEditorClipboard(CGraphController& controller, const qx::platform::ClassFactory& classes)
    : m_controller(controller), m_classes(classes)
{
}

// The answer is worked out from the controller's state and last key at the moment of the call, so
// it has to be asked for again once either has changed.
void CEditorClipboard::UpdateUidRule()
{
    const int state = m_controller.State();
    m_controller.GetModel().SetMayRenewUids(
        state == view::kStateSelect ||
        (state == view::kStateMove && m_controller.GetLastKey() == CGraphController::kCtrlKey));
}

void CEditorClipboard::OnCopy()
{
    if (!m_controller.IsEditingEnabled())
        return;
    view::View& v = m_controller.GetView();
    const CGraphController::NodeList& selection = v.GetSelection();
    if (!selection.empty()) {
        // The clipboard takes ownership of the mime data, hence the release.
        QGuiApplication::clipboard()->setMimeData(view::MakeKitMimeData(selection, std::nullopt, m_classes).release());
        const IntRect box = v.GetSelectionBounds();
        // The grid step is added to the left and top edges, with a negative spacing counted as 0.
        // Components at 1000,2000 with a spacing of 100 give a paste point of 1100,2100.
        m_ptPaste = {box.left + std::max(0, v.GetGridSpacingX()), box.top + std::max(0, v.GetGridSpacingY())};
    }
    m_controller.UpdateEditorState();
}

void CEditorClipboard::OnCut()
{
    if (!m_controller.IsEditingEnabled())
        return;
    // A copy of the list, not a reference as in OnCopy: the selection is cleared below while the
    // delete command still needs the nodes.
    const CGraphController::NodeList selection = m_controller.GetView().GetSelection();
    if (!selection.empty()) {
        // The active cell keeps its own list of node pointers. While a cell is edited, the cut
        // nodes are taken out of it before the command deletes them.
        CMatrixCellEdit& cells = m_controller.Cells();
        if (cells.IsCellEditing() && cells.GetEditedMatrix() != nullptr && cells.GetActiveCell() != nullptr)
            for (Node* node : selection)
                std::erase(*cells.GetActiveCell(), node);
        // The clipboard data is made while the nodes are still in the model, before the delete
        // command runs.
        QGuiApplication::clipboard()->setMimeData(view::MakeKitMimeData(selection, std::nullopt, m_classes).release());
        m_controller.Select({});
        auto command = std::make_unique<qx::diagram::DeleteCmd>(m_controller.GetModel());
        command->AddNodes(selection);
        m_controller.Execute(std::move(command));
        m_ptPaste = {0, 0};
    }
    m_controller.UpdateEditorState();
}

std::unique_ptr<Node> CEditorClipboard::MakeTextComponent(const std::string& text) const
{
    auto component = std::make_unique<CGraphTextFieldComponent>();
    // The qualified call runs the base class's SetName, whatever the text field class declares
    // under that name.
    component->Node::SetName(std::string(qx::editor::Kind(qx::editor::ComponentKindId::Text).typeName));
    m_controller.Display().ApplyToNew(*component);
    component->SetUid(NewGuidId().c_str());
    component->SetText(QString::fromStdString(text).toStdU16String(), kPastedTextHeight);
    return component;
}

void CEditorClipboard::OnPaste()
{
    if (!m_controller.IsEditingEnabled() || m_controller.GetModel().GetServices()->database.GetActualOrder() == nullptr)
        return;
    view::ClipboardContent content;
    try {
        // With nothing read, the paste ends here and the paste point stays where it is.
        if (!m_controller.ReadClipboard(content))
            return;
        // Plain text counts only when the clipboard held no components, so data offered in both
        // forms is not pasted twice.
        if (content.nodes.empty() && content.text)
            if (auto node = m_controller.CreateTextComponent(*content.text))
                content.nodes.push_back(std::move(node));
    } catch (...) {
        // Damaged or foreign data (an archive error, a component text that does not
        // read): nothing is pasted; what was read dies with the content.
        return;
    }
    // The paste point advances only after a successful insertion. With a spacing of 100, pastes
    // aimed at 1100 go on to 1200 and 1300.
    if (PasteNodes(std::move(content.nodes))) {
        view::View& v = m_controller.GetView();
        m_ptPaste = {m_ptPaste.x + std::max(0, v.GetGridSpacingX()), m_ptPaste.y + std::max(0, v.GetGridSpacingY())};
    }
    m_controller.UpdateEditorState();
}

// Moves the nodes as one block so that their common box starts at the snapped paste point, scrolls
// the view if needed, and hands them over for insertion. False when there is nothing to paste or
// the insertion fails.
bool CEditorClipboard::PasteNodes(std::vector<std::unique_ptr<Node>> nodes)
{
    if (nodes.empty())
        return false;
    view::View& v = m_controller.GetView();
    IntRect box = BoundsOf(nodes);
    const IntPoint target = v.Snap(m_ptPaste);
    // The subtraction is done in 64 bits because the difference of two 32-bit coordinates can
    // overflow. One offset serves all nodes, which keeps their arrangement.
    std::int64_t dx = box.IsEmpty() ? 0 : std::int64_t(target.x) - box.left;
    std::int64_t dy = box.IsEmpty() ? 0 : std::int64_t(target.y) - box.top;
    // A paste almost on top of where it came from is moved off it.
    if (dx > -5 && dx < 5 && dy > -5 && dy < 5)
        dx = dy = 5;
    for (auto& node : nodes) {
        node->MoveBy(double(dx), double(dy));
        node->RecomputeRegion(false);
    }
    // Measured again, since the scrolling below needs the box at its new place.
    box = BoundsOf(nodes);
    if (!box.IsEmpty()) {
        const CMatrixCellEdit& cells = m_controller.Cells();
        // In cell editing only the part of the box inside the confinement rectangle has to be
        // visible. This narrows the box for scrolling; the nodes are not moved by it.
        if (cells.IsCellEditing() && cells.HasConfinementRect()) {
            const IntRect& confine = cells.GetConfinementRect();
            box = {std::max(box.left, confine.left), std::max(box.top, confine.top), std::min(box.right, confine.right),
                   std::min(box.bottom, confine.bottom)};
        }
        // The pasted box's right and lower edges come into sight.
        const IntRect visible = v.GetVisibleRect();
        qx::diagram::PointF origin = v.GetOrigin();
        bool scroll = false;
        // The view shifts by just the overshoot: a right edge at 5200 against a visible 5000 moves
        // the origin by 200.
        if (box.right > visible.right)
            origin.x += double(box.right) - visible.right, scroll = true;
        if (box.top < visible.top)
            origin.y -= double(visible.top) - box.top, scroll = true;
        if (scroll) {
            v.SetOrigin(origin);
            v.InvalidateAll();
        }
    }
    // Ownership of the nodes passes on here, so they must not be touched afterwards.
    return m_controller.InsertComponents(std::move(nodes), 1);
}
