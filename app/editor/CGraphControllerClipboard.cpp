// Copy, cut, paste and drag of the editor's components in the kit's format ("Objective
// Views"), and plain text pasted from other programs. Data from outside is read through
// the bounded archive with the editor's classes only; any error abandons the paste or
// drop with nothing inserted and every object read freed.
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <algorithm>

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/Guid.h"
#include "platform/diagram/KitCommands.h"
#include "diagramview/KitClipboard.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
namespace view = qx::diagram::view;

namespace {

constexpr float kPastedTextHeight = 2.0f;

IntRect BoundsOf(const std::vector<std::unique_ptr<Node>>& nodes)
{
    IntRect box{0, 0, -1, -1};
    for (const auto& node : nodes) {
        IntRect b = node->GetBounds();
        if (b.IsEmpty())
            continue;
        box = box.IsEmpty() ? b
                            : IntRect{std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
                                      std::max(box.bottom, b.bottom)};
    }
    return box;
}

}  // namespace

void CGraphController::UpdateUidRule()
{
    // Pasted components and those dragged with Ctrl (copies) get new uids; a plain move
    // keeps them.
    m_model.SetMayRenewUids(State() == view::kStateSelect || (State() == view::kStateMove && m_nLastKey == kCtrlKey));
}

void CGraphController::OnCopy()
{
    if (!IsEditingEnabled())
        return;
    const NodeList& selection = GetView().GetSelection();
    if (!selection.empty()) {
        QGuiApplication::clipboard()->setMimeData(view::MakeKitMimeData(selection, std::nullopt, m_classes).release());
        const IntRect box = GetView().GetSelectionBounds();
        m_ptPaste = {box.left + std::max(0, GetView().GetGridSpacingX()), box.top + std::max(0, GetView().GetGridSpacingY())};
    }
    UpdateEditorState();
}

void CGraphController::OnCut()
{
    if (!IsEditingEnabled())
        return;
    const NodeList selection = GetView().GetSelection();
    if (!selection.empty()) {
        if (m_bCellEdit && m_pEditedMatrix != nullptr && m_pActiveCell != nullptr)
            for (Node* node : selection)
                std::erase(*m_pActiveCell, node);
        QGuiApplication::clipboard()->setMimeData(view::MakeKitMimeData(selection, std::nullopt, m_classes).release());
        Select({});
        auto command = std::make_unique<qx::diagram::DeleteCmd>(m_model);
        command->AddNodes(selection);
        Execute(std::move(command));
        m_ptPaste = {0, 0};
    }
    UpdateEditorState();
}

bool CGraphController::ReadClipboard(view::ClipboardContent& content)
{
    UpdateUidRule();
    return Interaction::ReadClipboard(content);
}

std::unique_ptr<Node> CGraphController::CreateTextComponent(const std::string& text)
{
    auto component = std::make_unique<CGraphTextFieldComponent>();
    component->Node::SetName("TextComponent");
    component->SetPointMarkers(m_bNewDrawSwitch != 0 ? 1 : 0);
    component->SetMarkerScale(m_fNewMarkerScale);
    component->SetUid(NewGuidId().c_str());
    component->SetText(QString::fromStdString(text).toStdU16String(), kPastedTextHeight);
    return component;
}

void CGraphController::OnPaste()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    if (!IsEditingEnabled() || client == nullptr || client->GetActualOrder() == nullptr)
        return;
    view::ClipboardContent content;
    try {
        if (!ReadClipboard(content))
            return;
        if (content.nodes.empty() && content.text)
            if (auto node = CreateTextComponent(*content.text))
                content.nodes.push_back(std::move(node));
    } catch (...) {
        // Damaged or foreign data (an archive error, a component text that does not
        // read): nothing is pasted; what was read dies with the content.
        return;
    }
    if (PasteNodes(std::move(content.nodes))) {
        m_ptPaste = {m_ptPaste.x + std::max(0, GetView().GetGridSpacingX()),
                     m_ptPaste.y + std::max(0, GetView().GetGridSpacingY())};
    }
    UpdateEditorState();
}

bool CGraphController::PasteNodes(std::vector<std::unique_ptr<Node>> nodes)
{
    if (nodes.empty())
        return false;
    IntRect box = BoundsOf(nodes);
    const IntPoint target = GetView().Snap(m_ptPaste);
    std::int64_t dx = box.IsEmpty() ? 0 : std::int64_t(target.x) - box.left;
    std::int64_t dy = box.IsEmpty() ? 0 : std::int64_t(target.y) - box.top;
    // A paste almost on top of where it came from is moved off it.
    if (dx > -5 && dx < 5 && dy > -5 && dy < 5)
        dx = dy = 5;
    for (auto& node : nodes) {
        node->MoveBy(double(dx), double(dy));
        node->RecomputeRegion(false);
    }
    box = BoundsOf(nodes);
    if (!box.IsEmpty()) {
        if (m_bCellEdit && m_bConfined)
            box = {std::max(box.left, m_rcConfine.left), std::max(box.top, m_rcConfine.top),
                   std::min(box.right, m_rcConfine.right), std::min(box.bottom, m_rcConfine.bottom)};
        // The pasted box's right and lower edges come into sight.
        const IntRect visible = GetView().GetVisibleRect();
        qx::diagram::PointF origin = GetView().GetOrigin();
        bool scroll = false;
        if (box.right > visible.right)
            origin.x += double(box.right) - visible.right, scroll = true;
        if (box.top < visible.top)
            origin.y -= double(visible.top) - box.top, scroll = true;
        if (scroll) {
            GetView().SetOrigin(origin);
            GetView().InvalidateAll();
        }
    }
    return InsertComponents(std::move(nodes), 1);
}

void CGraphController::StartDragDrop(QPoint point)
{
    const NodeList dragged = GetView().GetSelection();
    if (dragged.empty())
        return;
    UpdateUidRule();
    auto* drag = new QDrag(QGuiApplication::instance());
    // The drag origin is where the drag began: a drop puts that point under the pointer.
    drag->setMimeData(MakeDragData(IsCaptured() ? GetPressPoint() : GetView().DPtoLP(point)).release());
    const Qt::DropAction action = ExecDrag(*drag, Qt::CopyAction | Qt::MoveAction);
    EndGesture();
    drag->deleteLater();
    if (action == Qt::MoveAction) {
        // Moved to another target: the dragged components go, in one undoable step.
        NodeList present;
        for (Node* node : dragged)
            if (m_model.IndexOf(node) >= 0)
                present.push_back(node);
        if (!present.empty()) {
            Select({});
            auto command = std::make_unique<qx::diagram::DeleteCmd>(m_model);
            command->AddNodes(present);
            Execute(std::move(command));
        }
    }
    UpdateEditorState();
    if (m_bShowNumbers)
        GetView().InvalidateAll();
}

bool CGraphController::Drop(const QMimeData& data, QPoint point)
{
    UpdateUidRule();
    try {
        return Interaction::Drop(data, point);
    } catch (...) {
        // A component text that does not read: nothing is inserted.
        return false;
    }
}
