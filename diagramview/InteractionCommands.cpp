// Commands of the kit's controller: the edit menu's ids, the command factories the
// gestures call, and the clipboard and drag transport.
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <cmath>

#include "platform/diagram/KitCommands.h"
#include "diagramview/Interaction.h"
#include "diagramview/KitClipboard.h"
#include "platform/sys/ArchiveError.h"

namespace qx::diagram::view {

// Takes one of two routes by IsUndoable: a command that cannot be undone is executed here and
// destroyed with the parameter, the other kind is handed to the document's history.
// OnCommandExecuted is called only after success.
bool Interaction::RunCommand(std::unique_ptr<Command> command)
{
    if (command == nullptr)
        return false;
    // Kept because command is empty after the move below, while OnCommandExecuted still needs the
    // object.
    Command* raw = command.get();
    if (!raw->IsUndoable()) {
        if (!raw->Execute())
            return false;
        OnCommandExecuted(*raw);
        return true;
    }
    if (GetDocument().GetHistory().Do(std::move(command)) != nullptr)
        return false;
    OnCommandExecuted(*raw);
    return true;
}

bool Interaction::OnCommand(int id)
{
    // The cases below rely on this test, for example on more than one selected node for grouping.
    if (!IsCommandEnabled(id))
        return false;
    switch (id) {
    case kIdUndo:
        return GetDocument().GetHistory().Undo();
    case kIdRedo:
        return GetDocument().GetHistory().Redo();
    case kIdCopy:
        return CopySelection();
    case kIdCut:
        return CutSelection();
    case kIdClear:
        return ClearSelectionNodes();
    case kIdPaste:
        return Paste();
    case kIdGroup:
        return CreateGroupCommand();
    case kIdUngroup:
        return CreateUngroupCommand();
    default:
        return false;
    }
}

bool Interaction::IsCommandEnabled(int id) const
{
    const auto& selection = m_view.GetSelection();
    switch (id) {
    case kIdUndo:
        return GetDocument().GetHistory().CanUndo();
    case kIdRedo:
        return GetDocument().GetHistory().CanRedo();
    case kIdCopy:
    case kIdCut:
    case kIdClear:
        return !selection.empty();
    case kIdPaste: {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // Text counts only with m_bTextOption set, the same condition that ReadClipboard uses, so
        // the enabled state and the paste agree.
        return HoldsKitData(data) || (m_bTextOption && data != nullptr && data->hasText());
    }
    case kIdGroup:
        return selection.size() > 1;
    case kIdUngroup:
        // One such group is enough: CreateUngroupCommand accepts a mixed selection and keeps the
        // other nodes selected.
        for (const Node* node : selection)
            if (node->IsGroup() && node->GetName() == GroupNode::kGroupName)
                return true;
        return false;
    default:
        return false;
    }
}

bool Interaction::InsertComponent(std::unique_ptr<Node> node)
{
    std::vector<std::unique_ptr<Node>> nodes;
    nodes.push_back(std::move(node));
    return InsertComponents(std::move(nodes), 0);
}

bool Interaction::InsertComponents(std::vector<std::unique_ptr<Node>> nodes, int mode)
{
    if (nodes.empty())
        return false;
    auto command = std::make_unique<InsertCmd>(GetDocument());
    std::vector<Node*> inserted;
    // AddNew takes the nodes over, so its returned pointers are collected here for the Select call
    // after the command has run.
    for (auto& node : nodes)
        inserted.push_back(command->AddNew(std::move(node)));
    if (!RunCommand(std::move(command)))
        return false;
    Select(inserted);
    return true;
}

bool Interaction::CreateGroupCommand()
{
    auto command = std::make_unique<GroupCmd>(GetDocument());
    command->AddNodes(m_view.GetSelection());
    GroupCmd* raw = command.get();
    // Read before the move: a command that is not undoable is destroyed inside RunCommand, and raw
    // would then point to freed memory. Only when this is true may raw be used afterwards.
    bool undoable = command->IsUndoable();
    if (!RunCommand(std::move(command)))
        return false;
    if (undoable && raw->GetGroup() != nullptr)
        Select({raw->GetGroup()});
    return true;
}

bool Interaction::CreateUngroupCommand()
{
    // Collected before the command runs, while the groups still hold their children. A group of A
    // and B selected together with C gives A, B and C as the new selection.
    std::vector<Node*> members;
    for (Node* node : m_view.GetSelection()) {
        if (node->IsGroup() && node->GetName() == GroupNode::kGroupName)
            for (const auto& child : node->GetChildren())
                members.push_back(child.get());
        else
            members.push_back(node);
    }
    auto command = std::make_unique<UngroupCmd>(GetDocument());
    command->AddNodes(m_view.GetSelection());
    if (!RunCommand(std::move(command)))
        return false;
    Select(members);
    return true;
}

bool Interaction::CreateMoveCommand(double dx, double dy)
{
    auto command = std::make_unique<MoveCmd>(GetDocument(), dx, dy);
    command->AddNodes(m_view.GetSelection());
    return RunCommand(std::move(command));
}

bool Interaction::CreateRotateCommand(int tenths, PointF centre)
{
    auto command = std::make_unique<RotateCmd>(GetDocument(), tenths, centre);
    command->AddNodes(m_view.GetSelection());
    return RunCommand(std::move(command));
}

bool Interaction::CreateScaleCommand(double sx, double sy, int referencePoint)
{
    auto command = std::make_unique<ScaleCmd>(GetDocument(), sx, sy, referencePoint);
    command->AddNodes(m_view.GetSelection());
    return RunCommand(std::move(command));
}

bool Interaction::CopySelection()
{
    const auto& selection = m_view.GetSelection();
    if (selection.empty())
        return false;
    // The clipboard takes ownership, hence release(). No drag origin is written, which is what
    // ReadClipboard expects.
    QGuiApplication::clipboard()->setMimeData(MakeKitMimeData(selection, std::nullopt, m_factory).release());
    IntRect box = m_view.GetSelectionBounds();
    // The next paste goes one grid step away from the copied box: with its left at 100 and a
    // spacing of 50, x becomes 150. A negative spacing counts as 0.
    m_pastePosition = {box.left + std::max(0, m_view.GetGridSpacingX()), box.top + std::max(0, m_view.GetGridSpacingY())};
    return true;
}

bool Interaction::CutSelection()
{
    // Copying comes first, so that nothing is deleted when there was nothing to copy.
    if (!CopySelection())
        return false;
    m_pastePosition = {};
    return ClearSelectionNodes();
}

bool Interaction::ClearSelectionNodes()
{
    // A copy, since Select({}) below empties the selection before the command runs. That way the
    // selection holds no pointer to a node being deleted.
    std::vector<Node*> nodes = m_view.GetSelection();
    if (nodes.empty())
        return false;
    auto command = std::make_unique<DeleteCmd>(GetDocument());
    command->AddNodes(nodes);
    Select({});
    return RunCommand(std::move(command));
}

bool Interaction::HoldsOwnData() const { return HoldsKitData(QGuiApplication::clipboard()->mimeData()); }

// Kit data wins over text, and a kit block without nodes gives false instead of falling back to
// text. Damaged data leaves here as an ArchiveError, which Paste catches.
bool Interaction::ReadClipboard(ClipboardContent& content)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr)
        return false;
    if (HoldsKitData(data)) {
        KitData kit = ReadKitData(data->data(kKitMimeType), false, m_factory);
        for (auto& node : kit.nodes)
            content.nodes.push_back(std::move(node));
        return !content.nodes.empty();
    }
    if (m_bTextOption && data->hasText()) {
        content.text = data->text().toStdString();
        return true;
    }
    return false;
}

bool Interaction::Paste()
{
    ClipboardContent content;
    try {
        if (!ReadClipboard(content))
            return false;
    } catch (const platform::ArchiveError&) {
        // Damaged or foreign data: nothing is pasted.
        return false;
    }
    if (content.nodes.empty() && content.text)
        if (auto node = CreateTextComponent(*content.text))
            content.nodes.push_back(std::move(node));
    if (content.nodes.empty())
        return false;
    // The inverted rectangle stands for empty: the first node with bounds replaces it instead of
    // being joined with the point 0, 0.
    IntRect box{0, 0, -1, -1};
    for (const auto& node : content.nodes) {
        IntRect b = node->GetBounds();
        if (b.IsEmpty())
            continue;
        box = box.IsEmpty() ? b
                            : IntRect{std::min(box.left, b.left), std::min(box.top, b.top),
                                      std::max(box.right, b.right), std::max(box.bottom, b.bottom)};
    }
    IntPoint target = m_view.Snap(m_pastePosition);
    // Widened to 64 bits because the difference of two 32-bit coordinates may not fit in 32. A
    // target of 150 and a box.left of 100 give 50. If no node has bounds the shift starts at 0 and
    // becomes 5 below.
    std::int64_t dx = box.IsEmpty() ? 0 : std::int64_t(target.x) - box.left;
    std::int64_t dy = box.IsEmpty() ? 0 : std::int64_t(target.y) - box.top;
    // A paste almost on top of what it came from is moved off it.
    if (dx > -5 && dx < 5 && dy > -5 && dy < 5)
        dx = dy = 5;
    for (auto& node : content.nodes)
        node->MoveBy(double(dx), double(dy));
    if (!InsertComponents(std::move(content.nodes), 1))
        return false;
    // Advanced only after a successful insert, so repeated pastes step onward: 150, then 200 with
    // a spacing of 50.
    m_pastePosition = {m_pastePosition.x + std::max(0, m_view.GetGridSpacingX()),
                       m_pastePosition.y + std::max(0, m_view.GetGridSpacingY())};
    return true;
}

std::unique_ptr<QMimeData> Interaction::MakeDragData(IntPoint origin) const
{
    return MakeKitMimeData(m_view.GetSelection(), origin, m_factory);
}

void Interaction::StartDragDrop(QPoint point)
{
    if (m_view.GetSelection().empty())
        return;
    auto* drag = new QDrag(QGuiApplication::instance());
    // The drag origin is where the drag began: a drop puts that point under the pointer.
    drag->setMimeData(MakeDragData(m_bCapture ? m_pressLogical : ToLogical(point)).release());
    Qt::DropAction action = ExecDrag(*drag, Qt::CopyAction | Qt::MoveAction);
    EndGesture();
    if (action == Qt::MoveAction)
        ClearSelectionNodes();
    drag->deleteLater();
}

Qt::DropAction Interaction::ExecDrag(QDrag& drag, Qt::DropActions actions) { return drag.exec(actions); }

bool Interaction::Drop(const QMimeData& data, QPoint point)
{
    if (!HoldsKitData(&data))
        return false;
    KitData kit;
    try {
        kit = ReadKitData(data.data(kKitMimeType), true, m_factory);
    } catch (const platform::ArchiveError&) {
        return false;
    }
    IntPoint here = m_view.Snap(ToLogical(point));
    // dragOrigin is set because ReadKitData was asked for it. One shift for the whole set keeps
    // the nodes' relative places: an origin of (100, 100) dropped at a snapped (250, 130) moves
    // each node by (150, 30).
    double dx = double(here.x) - kit.dragOrigin->x, dy = double(here.y) - kit.dragOrigin->y;
    for (auto& node : kit.nodes)
        node->MoveBy(dx, dy);
    return InsertComponents(std::move(kit.nodes), 1);
}

}  // namespace qx::diagram::view
