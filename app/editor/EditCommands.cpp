// The layout editor's command factories: every edit of the model is an undoable command,
// refused as a whole when its result would leave the edited cell. Also undo and redo,
// grouping, stacking, marking order, centring, the dialogs that end in a command and the
// insertion of new and pasted components.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "app/editor/EditCommands.h"

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphEditorCommands.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/DisplaySwitches.h"
#include "app/editor/IEditorCommandFactory.h"
#include "app/editor/IEditorWindows.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/ActualIndexCount.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/MarkingField.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "platform/diagram/KitCommands.h"
#include "platform/sys/Utf16.h"

using qx::diagram::Command;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::PointF;

namespace {

// Builds a command for an edit and passes it to the controller, where a null result means that
// nothing was done. Moves, turns, scalings and insertions are first tested against the edited
// cell, if there is one; text, matrix and projection commands come from the command factory and
// need it to be set. Edits that add, group or relayer components then renumber the z-order and, on
// success, often set a new selection. Undo and redo step through the model's history and also keep
// the edited cell's own node list in step with deletions.
constexpr std::size_t kMaxNameBytes = 30;

// A null node gives false, because dynamic_cast of a null pointer yields null, and so does a node
// that is no template component.
bool IsMatrix(const Node* node)
{
    auto* component = dynamic_cast<const CGraphTemplateComponent*>(node);
    return component != nullptr && component->IsMatrix();
}

// The "MaxUsedIndex" of the parameter set the actual job names; 1 without a database, job,
// set name or count.
int MaxUsedParameterIndex(const CDatabaseClient& client)
{
    const qx::dbclient::ActualIndexCount read = qx::dbclient::ReadActualIndexCount(&client);
    // The fallback of 1 still satisfies a layer of index level 1 in AssignActiveLayer, while a
    // layer of level 2 or higher leaves the component's index alone.
    return read.named && read.count ? *read.count : 1;
}

}  // namespace

CEditCommands::CEditCommands(CGraphController& controller) : m_controller(controller), m_model(controller.GetModel()) {}

CMatrixCellEdit& CEditCommands::Cells() const { return m_controller.Cells(); }

Command* CEditCommands::CreateMoveCommand(const NodeList& components, double dx, double dy)
{
    if (components.empty())
        return nullptr;
    // One component that would leave the cell refuses the move for the whole list, before any
    // command exists. The moved edges are cut to whole units for the test: a left edge of 100 with
    // dx -0.5 gives 99.5 and is tested as 99.
    for (const Node* node : components) {
        const IntRect b = node->GetBounds();
        const IntRect moved{std::int32_t(b.left + dx), std::int32_t(b.top + dy), std::int32_t(b.right + dx),
                            std::int32_t(b.bottom + dy)};
        if (!Cells().Allows(moved))
            return nullptr;
    }
    auto command = std::make_unique<qx::diagram::MoveCmd>(m_model, dx, dy);
    command->AddNodes(components);
    return m_controller.Execute(std::move(command));
}

Command* CEditCommands::CreateRotateCommand(const NodeList& components, int tenths, PointF centre)
{
    if (components.empty())
        return nullptr;
    // Angles are tenths of a degree, so a turn by 270 degrees is issued as one by -90, which ends
    // in the same position. Other values pass through as given.
    if (tenths == 2700)
        tenths = -900;
    if (Cells().HasConfinementRect()) {
        // Each component is turned on trial and put back.
        for (Node* node : components) {
            const auto saved = node->GetTransform();
            node->Rotate(tenths, centre);
            const IntRect trial = node->GetBounds();
            // The transform is restored and the region recomputed before the verdict is looked at,
            // so a refusal leaves this node and those tested before it unturned.
            node->SetTransform(saved);
            node->RecomputeRegion(false);
            if (!Cells().Allows(trial))
                return nullptr;
        }
    }
    auto command = std::make_unique<qx::diagram::RotateCmd>(m_model, tenths, centre);
    command->AddNodes(components);
    return m_controller.Execute(std::move(command));
}

Command* CEditCommands::CreateScaleCommand(const NodeList& components, double sx, double sy, int anchor)
{
    if (components.empty())
        return nullptr;
    if (Cells().HasConfinementRect()) {
        for (const Node* node : components) {
            // Fresh copies for each node, so that the factors adjusted for a proportional
            // component do not carry over to the next one.
            double fx = sx, fy = sy;
            if (!CGraphTemplateComponent::ValidateAll(node, false)) {
                // Kept proportions: the larger factor on both axes, each with its sign.
                const double m = std::max(std::fabs(sx), std::fabs(sy));
                // With sx 1.5 and sy -0.8 the larger size is 1.5, which gives 1.5 and -1.5: the
                // mirroring on the second axis survives.
                fx = std::copysign(m, sx);
                fy = std::copysign(m, sy);
            }
            // The adjusted factors serve this test alone; the command below is given the original
            // sx and sy.
            if (!Cells().FitsScaledIntoConfinement(node->GetBounds(), fx, fy, anchor))
                return nullptr;
        }
    }
    std::unique_ptr<Command> command;
    // The factory's command is also told the cell's confinement, which the kit's own scale command
    // does not take.
    if (m_pCommandFactory != nullptr)
        command = m_pCommandFactory->MakeScaleCommand(components, sx, sy, anchor, Cells().GetConfinement());
    else {
        // Without the commands layer (a preview) the kit scales geometrically.
        command = std::make_unique<qx::diagram::ScaleCmd>(m_model, sx, sy, anchor);
        command->AddNodes(components);
    }
    return m_controller.Execute(std::move(command));
}

Command* CEditCommands::MoveComponents(const NodeList& components, double dx, double dy)
{
    return CreateMoveCommand(components, dx, dy);
}

Command* CEditCommands::RotateComponents(const NodeList& components, int tenths)
{
    if (components.empty())
        return nullptr;
    // The box starts from the first node, so the check for an empty list has to come before it.
    IntRect b = components.front()->GetBounds();
    for (const Node* node : components) {
        const IntRect r = node->GetBounds();
        b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right), std::max(b.bottom, r.bottom)};
    }
    // The sum is formed in double, which keeps half units and cannot overflow the integer range:
    // edges 0 and 5 give a centre of 2.5.
    const PointF centre{(double(b.left) + b.right) / 2.0, (double(b.top) + b.bottom) / 2.0};
    return CreateRotateCommand(components, tenths, centre);
}

Command* CEditCommands::ScaleComponents(const NodeList& components, double sx, double sy, int handle)
{
    return CreateScaleCommand(components, sx, sy, handle);
}

bool CEditCommands::IsEllipticField() const { return qx::IsEllipticMarkingField(); }

void CEditCommands::GetMarkingRect(IntRect& rect) const
{
    // The right edge lies left of the left one, which marks the rectangle as empty for a caller
    // when the viewport has no field corners.
    rect = {0, 0, -1, -1};
    std::array<IntPoint, 4> corners{};
    if (!m_controller.GetViewport().GetFieldCorners(corners))
        return;
    // Starts from a real corner, because growing the empty rectangle would draw the origin into
    // the result. The order of the corners does not matter.
    rect = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const IntPoint& p : corners)
        rect = {std::min(rect.left, p.x), std::min(rect.top, p.y), std::max(rect.right, p.x), std::max(rect.bottom, p.y)};
}

Command* CEditCommands::ExecuteText(const NodeList& components, const TextCommandRequest& request, int* error)
{
    // Cleared first, so that the early returns below report 0 and a null result with error 0 means
    // that no command was run.
    if (error != nullptr)
        *error = 0;
    if (components.empty() || m_pCommandFactory == nullptr)
        return nullptr;
    std::unique_ptr<Command> command =
        m_pCommandFactory->MakeTextCommand(components, request, Cells().GetConfinement());
    if (command == nullptr)
        return nullptr;
    // Taken before the move, since the unique pointer is empty afterwards and the command is still
    // needed for the controller and the return value.
    Command* raw = command.get();
    // Goes to the model directly instead of through Execute, because Do hands a refused command
    // back and GetErrorId needs that object to tell the reason. A null result here means success.
    std::unique_ptr<Command> refused = m_model.Do(std::move(command));
    if (refused != nullptr) {
        if (error != nullptr)
            *error = m_pCommandFactory->GetErrorId(*refused);
        return nullptr;
    }
    // The model was called without the controller, so the controller is told of the new command
    // here, and only after a success.
    m_controller.OnCommandExecuted(*raw);
    return raw;
}

Command* CEditCommands::CreateTextCommand(const NodeList& components, const Runs& items, int* error)
{
    TextCommandRequest request;
    request.mode = TextCommandRequest::kContent;
    // The request just points at the caller's runs, which must therefore stay alive at least until
    // ExecuteText returns.
    request.runs = &items;
    // In a cell the shared fields are carried within the cell, else through the layout.
    if (Cells().IsCellEditing() && Cells().GetActiveCell() != nullptr)
        request.scope = Cells().GetActiveCell();
    else
        request.wholeModel = true;
    return ExecuteText(components, request, error);
}

Command* CEditCommands::CreateTextPropertyCommand(const NodeList& components, const Runs& items,
                                                     const qx::diagram::Property& textProperties, int* error)
{
    TextCommandRequest request;
    request.mode = TextCommandRequest::kContent;
    request.barcode = true;
    request.runs = &items;
    request.textProperties = &textProperties;
    // Differs from CreateTextCommand: during a cell edit the scope is left at its default instead
    // of being set to the active cell.
    request.wholeModel = !Cells().IsCellEditing();
    return ExecuteText(components, request, error);
}

Command* CEditCommands::CreateTextFormatCommand(const NodeList& components, int ring, float radius, float startAngle,
                                                   float endAngle, int ringType, float centreX, float centreY)
{
    TextCommandRequest request;
    request.mode = TextCommandRequest::kRing;
    request.ring = ring;
    request.radius = radius;
    request.startAngle = startAngle;
    request.endAngle = endAngle;
    request.ringType = ringType;
    request.centreX = centreX;
    request.centreY = centreY;
    // No error pointer is passed, so a refusal shows to the caller only as a null result.
    return ExecuteText(components, request, nullptr);
}

Command* CEditCommands::CreateTextPairCommand(const NodeList& components, int fixedWidth, float fieldWidth,
                                                 int referenceX, int referenceY)
{
    TextCommandRequest request;
    request.mode = TextCommandRequest::kField;
    request.fixedWidth = fixedWidth;
    request.fieldWidth = fieldWidth;
    request.referenceX = referenceX;
    request.referenceY = referenceY;
    return ExecuteText(components, request, nullptr);
}

namespace {

constexpr std::uint32_t kMatrixMarkingOrder = 0x40000;
constexpr std::uint32_t kMatrixReferencePoint = 1024;

}  // namespace

Command* CEditCommands::CreateMatrixPropertyCommand(const NodeList& components, float value, std::uint32_t type)
{
    if (components.empty() || m_pCommandFactory == nullptr)
        return nullptr;
    // The marking order and the reference point have their own factory; here they set
    // nothing and the command still runs.
    if (type == kMatrixMarkingOrder || type == kMatrixReferencePoint)
        type = 0;
    return m_controller.Execute(m_pCommandFactory->MakeMatrixCommand(components, type, value));
}

Command* CEditCommands::CreateMatrixCommand(const NodeList& components, float value, std::uint32_t type)
{
    if (components.empty() || m_pCommandFactory == nullptr)
        return nullptr;
    // The counterpart of CreateMatrixPropertyCommand: here the marking order and the reference
    // point pass and other types become 0. Type 1024 stays 1024 here but turns into 0 there, so
    // the caller has to pick the method that fits the type.
    if (type != kMatrixMarkingOrder && type != kMatrixReferencePoint)
        type = 0;
    return m_controller.Execute(m_pCommandFactory->MakeMatrixCommand(components, type, value));
}

Command* CEditCommands::CreateMatrixContentCommand(const NodeList& components, int operation,
                                                      const std::vector<std::vector<Node*>>& given)
{
    if (components.empty() || m_pCommandFactory == nullptr)
        return nullptr;
    return m_controller.Execute(m_pCommandFactory->MakeMatrixContentCommand(components, operation, given));
}

std::string CEditCommands::CopyName(const std::string& name)
{
    // The limit counts bytes, not characters. A name of 25 bytes gets the full suffix and fills
    // the 30 exactly; one of 28 bytes grows to 33 and is cut to end in "_C"; one of 30 bytes comes
    // back unchanged.
    std::string copy = name + "_Copy";
    if (copy.size() <= kMaxNameBytes)
        return copy;
    std::size_t cut = kMaxNameBytes;
    // Never split a character: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(copy[cut]) & 0xC0) == 0x80)
        --cut;
    copy.resize(cut);
    return copy;
}

void CEditCommands::RenameAsCopy(Node* component)
{
    if (auto* templ = dynamic_cast<CGraphTemplateComponent*>(component)) {
        // An unnamed component stays unnamed instead of being called "_Copy".
        if (!templ->GetComponentName().empty())
            templ->SetName(CopyName(templ->GetComponentName()));
        return;
    }
    // Reached for a node that is no template component, such as a plain container; the search goes
    // down until it meets template components and does not go below those.
    for (const auto& child : component->GetChildren())
        RenameAsCopy(child.get());
}

void CEditCommands::AssignActiveLayer(Node* component, bool withIndex)
{
    CLayerList* layers = m_model.GetLayerList();
    CLayer* layer = layers != nullptr ? layers->GetActiveLayer() : nullptr;
    // Without an active layer, or for a matrix, the component keeps the layer it has.
    if (layer == nullptr || IsMatrix(component))
        return;
    CGraphTemplateComponent::SetLayerRecursive(component, layer->m_iNumber);
    auto* templ = dynamic_cast<CGraphTemplateComponent*>(component);
    // The layer reaches the members as well, but the parameter index is set on the component
    // itself and only when the layer has an index level above 0.
    if (!withIndex || templ == nullptr || layer->m_iIndexLevel <= 0)
        return;
    // The parameter set must offer at least as many indexes as the layer asks for: level 3 is
    // taken with a count of 3 or more, otherwise the component's index stays. The second index is
    // passed back unchanged. The model's services must exist here, as the pointer is not tested.
    if (MaxUsedParameterIndex(m_model.GetServices()->database) >= layer->m_iIndexLevel)
        templ->SetParameterIndex(layer->m_iIndexLevel, templ->GetSecondParameterIndex());
}

bool CEditCommands::InsertComponent(std::unique_ptr<Node> component)
{
    if (component == nullptr)
        return false;
    if (dynamic_cast<CGraphTemplateComponent*>(component.get()) != nullptr)
        AssignActiveLayer(component.get(), true);
    // Both conditions are needed for the cell path; otherwise the component goes to the top level
    // of the layout.
    const bool cell = Cells().IsCellEditing() && Cells().GetEditedMatrix() != nullptr;
    if (cell) {
        // A matrix cannot be put into a cell. The component was passed by value, so it is
        // destroyed on this return.
        if (IsMatrix(component.get()))
            return false;
        Cells().FitIntoConfinement(component.get(), true, true);
    }
    auto command = std::make_unique<CGraphInsertCommand>(m_model);
    // Ownership goes to the command and the parameter is empty from here on; the returned pointer
    // is what the selection below uses.
    Node* inserted = command->AddNew(std::move(component));
    if (cell)
        command->SetTargetList(Cells().GetActiveCell());
    else
        command->SetTopLevel(true);
    const bool done = m_controller.Execute(std::move(command)) != nullptr;
    m_model.RenumberZOrderByLayers();
    // Selects only after a success, because the command that received the node has been handed
    // over and a refused one need not keep the node alive.
    if (done)
        m_controller.Select({inserted});
    return done;
}

bool CEditCommands::InsertComponents(std::vector<std::unique_ptr<Node>> components, int mode)
{
    (void)mode;
    // The renaming comes first and applies whether the components go into a cell or to the top
    // level.
    for (auto& node : components)
        RenameAsCopy(node.get());
    const bool cell = Cells().IsCellEditing() && Cells().GetEditedMatrix() != nullptr;
    if (cell && Cells().HasConfinementRect()) {
        // One matrix in the list refuses the whole insertion, before any component has been scaled
        // or moved.
        for (const auto& node : components)
            if (IsMatrix(node.get()))
                return false;
        const IntRect& c = Cells().GetConfinementRect();
        const double cw = double(c.right) - c.left, ch = double(c.bottom) - c.top;
        for (auto it = components.begin(); it != components.end();) {
            Node* node = it->get();
            IntRect b = node->GetBounds();
            const double w = double(b.right) - b.left, h = double(b.bottom) - b.top;
            double f = 1;
            // A side as long as the cell's or longer is brought to 99 percent of it: a width of
            // 2000 in a cell 1000 wide gives 0.99 * 1000 / 2000 = 0.495. The smaller factor of the
            // two axes is used for both, which keeps the proportions.
            if (w > 0 && w >= cw)
                f = std::min(f, 0.99 * cw / w);
            if (h > 0 && h >= ch)
                f = std::min(f, 0.99 * ch / h);
            if (f != 1) {
                double fx = f, fy = f;
                m_model.ScaleComponent(node, fx, fy, 6, nullptr);
                // The bounds are read again, since the shift below must start from the scaled
                // size.
                b = node->GetBounds();
            }
            double dx = 0, dy = 0;
            if (b.left < c.left)
                dx = double(c.left) - b.left;
            // Tests the right edge as it would lie after the shift from the left. The new value
            // replaces dx, as it is the full shift from the present position: in a cell from 0 to
            // 1000 a component from 700 to 1200 gets -200 and ends at 500 to 1000.
            if (b.right + dx > c.right)
                dx = double(c.right) - b.right;
            if (b.top < c.top)
                dy = double(c.top) - b.top;
            if (b.bottom + dy > c.bottom)
                dy = double(c.bottom) - b.bottom;
            if (dx != 0 || dy != 0) {
                node->MoveBy(dx, dy);
                node->RecomputeRegion(false);
            }
            // The cell has the last word after scaling and shifting. A component it rejects is
            // reported and left out, while the others are still inserted.
            if (!Cells().FitIntoConfinement(node, false, true)) {
                m_controller.MessageBoxWhileDisabled(qx::appui::LoadTextW(CGraphController::kMsgCellTooSmall));
                // The erase destroys the node and returns the next position, so the loop must
                // continue without stepping on.
                it = components.erase(it);
                continue;
            }
            ++it;
        }
    }
    // Catches an empty list as well as one from which the cell check has removed every component.
    if (components.empty())
        return false;
    auto command = std::make_unique<CGraphInsertCommand>(m_model);
    NodeList inserted;
    for (auto& node : components) {
        // Must run before the node is moved into the command. With false, a pasted component takes
        // the active layer but keeps its own parameter index.
        AssignActiveLayer(node.get(), false);
        inserted.push_back(command->AddNew(std::move(node)));
    }
    if (cell)
        command->SetTargetList(Cells().GetActiveCell());
    else
        command->SetTopLevel(true);
    const bool done = m_controller.Execute(std::move(command)) != nullptr;
    m_model.RenumberZOrderByLayers();
    if (done)
        m_controller.Select(inserted);
    return done;
}

Command* CEditCommands::CreateLayerCommand(std::unique_ptr<CLayerList> layers)
{
    if (layers == nullptr)
        return nullptr;
    auto command = std::make_unique<CGraphLayerCommand>(m_model);
    // A clone, so that the state for undo does not follow later changes of the live layer list.
    if (m_model.GetLayerList() != nullptr)
        command->SetBeforeList(m_model.GetLayerList()->Clone());
    command->SetAfterList(std::move(layers));
    return m_controller.Execute(std::move(command));
}

Command* CEditCommands::CreateSetLayerCommand(const NodeList& components, int layerId, bool flag)
{
    if (components.empty())
        return nullptr;
    CLayerList* layers = m_model.GetLayerList();
    CLayer* layer = layers != nullptr ? layers->GetLayer(layerId) : nullptr;
    // An unknown layer id gives no layer; the selection is then left alone and the command is
    // still tried.
    if (layer != nullptr && (!layer->m_bVisible || !layer->m_bUnlocked)) {
        // Components on a hidden or locked layer cannot stay selected.
        NodeList selection = m_controller.GetView().GetSelection();
        // Drops just the components being moved and keeps the rest of the selection. This happens
        // before the command runs, so they stay deselected even if it is refused.
        std::erase_if(selection, [&](Node* n) { return std::find(components.begin(), components.end(), n) != components.end(); });
        m_controller.Select(selection);
        if (components.size() == 1)
            m_controller.UpdateEditorState();
    }
    Command* done = m_controller.Execute(std::make_unique<CSetLayerCommand>(m_model, components, layerId, flag));
    if (done != nullptr) {
        m_model.RenumberZOrderByLayers();
        m_controller.GetView().InvalidateAll();
    }
    return done;
}

bool CEditCommands::CreateGroupCommand()
{
    NodeList list = m_controller.GetView().GetSelection();
    const std::size_t before = list.size();
    std::erase_if(list, IsMatrix);
    if (list.size() != before) {
        // The view's selection is reduced before the message appears, so it already shows what
        // would be grouped.
        m_controller.Select(list);
        UniMessageBox(u"Matrix can't be included in group.", 0);
    }
    // Counted after the matrices are gone: a matrix and one other component leave a single node,
    // which makes no group.
    if (list.size() < 2)
        return false;
    auto command = std::make_unique<CGraphGroupCommand>(m_model);
    command->AddNodes(list);
    if (Cells().IsCellEditing())
        command->SetTargetList(Cells().GetActiveCell());
    // Kept to ask for the new group after the command has been moved away; it may be used only if
    // Execute succeeded.
    CGraphGroupCommand* raw = command.get();
    // Drawing stays suspended over execution, renumbering and selection. An early return added
    // between here and the release below would leave it suspended.
    m_model.SetDrawingSuspended(true);
    const bool done = m_controller.Execute(std::move(command)) != nullptr;
    m_model.RenumberZOrderByLayers();
    if (done && raw->GetGroup() != nullptr)
        m_controller.Select({raw->GetGroup()});
    m_model.SetDrawingSuspended(false);
    return done;
}

bool CEditCommands::CreateUngroupCommand()
{
    const NodeList selection = m_controller.GetView().GetSelection();
    // The members are collected before the command runs, while they can still be found under their
    // groups. Selected nodes that are no groups are kept, so they stay selected afterwards.
    NodeList members;
    for (Node* node : selection) {
        // Both the group flag and the kit's group name must match; a group node with another name
        // is treated as a single component.
        if (node->IsGroup() && node->GetName() == qx::diagram::GroupNode::kGroupName)
            for (const auto& child : node->GetChildren())
                members.push_back(child.get());
        else
            members.push_back(node);
    }
    std::unique_ptr<Command> command;
    if (m_pCommandFactory != nullptr)
        command =
            m_pCommandFactory->MakeUngroupCommand(selection, Cells().IsCellEditing() ? Cells().GetActiveCell() : nullptr);
    else if (!Cells().IsCellEditing()) {
        command = std::make_unique<qx::diagram::UngroupCmd>(m_model);
        command->AddNodes(selection);
    }
    // A cell's list cannot be kept in step without the commands layer: no ungroup.
    if (command == nullptr)
        return false;
    m_model.SetDrawingSuspended(true);
    const bool done = m_controller.Execute(std::move(command)) != nullptr;
    m_model.RenumberZOrderByLayers();
    if (done)
        m_controller.Select(members);
    m_model.SetDrawingSuspended(false);
    return done;
}

void CEditCommands::OnGroup()
{
    if (m_controller.GetView().GetSelection().size() < 2)
        return;
    CreateGroupCommand();
    // Runs even when no group was made, since CreateGroupCommand may have taken matrices out of
    // the selection.
    m_controller.UpdateEditorState();
}

void CEditCommands::OnUngroup()
{
    CreateUngroupCommand();
    m_controller.UpdateEditorState();
}

void CEditCommands::AfterResize(const Command& command)
{
    // A resize undone or redone: the next interactive scaling starts from the sizes the
    // components have now (a text field takes a new reference extent).
    if (command.GetType() != qx::diagram::kCmdScale)
        return;
    for (Node* node : command.GetNodes())
        if (auto* component = dynamic_cast<CGraphTemplateComponent*>(node))
            component->BeginScale();
}

void CEditCommands::OnUndo()
{
    if (!m_controller.IsEditingEnabled())
        return;
    qx::diagram::History& history = m_model.GetHistory();
    if (!history.CanUndo())
        return;
    // Fetched while it is still the last entry of the undo list; after Undo the code needs it for
    // its type and nodes.
    Command* command = history.GetUndoList().back().get();
    if (!history.Undo())
        return;
    // Undoing a delete in a cell puts the components back into the cell.
    std::vector<Node*>* cell = Cells().IsCellEditing() ? Cells().GetActiveCell() : nullptr;
    // The cell keeps its own list of node pointers beside the model. The search before adding
    // prevents a node from being listed twice.
    if (cell != nullptr && command->GetType() == qx::diagram::kCmdDelete)
        for (Node* node : command->GetNodes())
            if (std::find(cell->begin(), cell->end(), node) == cell->end())
                cell->push_back(node);
    AfterResize(*command);
    m_controller.UpdateEditorState();
    // An undo can change the order or number of components, so the shown numbers may be out of
    // date anywhere in the view.
    if (m_controller.Display().IsShowingNumbers())
        m_controller.GetView().InvalidateAll();
}

void CEditCommands::OnRedo()
{
    if (!m_controller.IsEditingEnabled())
        return;
    qx::diagram::History& history = m_model.GetHistory();
    if (!history.CanRedo())
        return;
    Command* command = history.GetRedoList().back().get();
    if (!history.Redo())
        return;
    std::vector<Node*>* cell = Cells().IsCellEditing() ? Cells().GetActiveCell() : nullptr;
    // The reverse of OnUndo: a delete that is redone takes its nodes out of the cell's list again,
    // which would otherwise still point to them.
    if (cell != nullptr && command->GetType() == qx::diagram::kCmdDelete)
        for (Node* node : command->GetNodes())
            std::erase(*cell, node);
    AfterResize(*command);
    // The controller is told of a redone command as it is of a newly executed text command; OnUndo
    // makes no such call.
    m_controller.OnCommandExecuted(*command);
    m_controller.UpdateEditorState();
    if (m_controller.Display().IsShowingNumbers())
        m_controller.GetView().InvalidateAll();
}

void CEditCommands::MoveToLayerEnd(bool front)
{
    const NodeList selection = m_controller.GetView().GetSelection();
    for (Node* node : selection) {
        auto* templ = dynamic_cast<CGraphTemplateComponent*>(node);
        // Nodes that are no template components, or that have no index in the model, are passed
        // over while the others still move.
        if (templ == nullptr || m_model.IndexOf(node) < 0)
            continue;
        const int layer = templ->GetLayerId();
        // The end of the component's own layer is asked for anew at each step, as the previous
        // move may have shifted it. The component never leaves its layer's range, and the model is
        // called directly without a command.
        m_model.MoveToZIndex(node, front ? m_model.GetMaxZIndexOfLayer(layer) : m_model.GetMinZIndexOfLayer(layer));
    }
    m_controller.GetView().InvalidateLogical(m_controller.GetView().GetSelectionBounds());
}

void CEditCommands::OnBringToFront() { MoveToLayerEnd(true); }
void CEditCommands::OnSendToBack() { MoveToLayerEnd(false); }

void CEditCommands::OrderStep(int direction)
{
    if (m_controller.GetView().GetSelection().size() != 1)
        return;
    auto command = std::make_unique<CGraphOrderUpDownCommand>(m_model);
    NodeList all;
    // The command receives the complete top-level list, because a step in the order involves the
    // neighbours as well; which node moves is told separately through the selection.
    for (const auto& node : m_model.GetNodes())
        all.push_back(node.get());
    command->AddNodes(all);
    command->SetDirection(direction);
    // Points at the view's own selection, not at a copy.
    command->SetSelection(&m_controller.GetView().GetSelection());
    if (m_controller.Execute(std::move(command)) != nullptr) {
        m_model.RenumberZOrderByLayers();
        m_model.UpdateAllComponents();
    }
}

// The direction is a switch, not a signed offset: 1 steps forward and 0 steps back.
void CEditCommands::OnMarkingOrderForward() { OrderStep(1); }
void CEditCommands::OnMarkingOrderBack() { OrderStep(0); }

void CEditCommands::OnCenterSelection()
{
    const NodeList selection = m_controller.GetView().GetSelection();
    if (!selection.empty()) {
        const CUnitSettings& units = m_model.GetUnitSettings();
        const double tx = double(units.m_fCentreX) * 10000.0, ty = double(units.m_fCentreY) * 10000.0;
        const IntRect box = m_controller.GetView().GetSelectionBounds();
        // The edges are added in 64 bits, so that large coordinates cannot overflow, and the
        // centre is a whole unit: edges 100 and 205 give 152.
        const std::int64_t cx = (std::int64_t(box.left) + box.right) / 2, cy = (std::int64_t(box.top) + box.bottom) / 2;
        // The shift is cut to whole units: a target of 500.7 and a centre of 152 give 348. A
        // selection less than one unit off gets 0 on that axis, and with 0 on both no command is
        // made, so repeated calls add no empty undo steps.
        const double dx = std::trunc(tx - double(cx)), dy = std::trunc(ty - double(cy));
        if (dx != 0 || dy != 0) {
            CreateMoveCommand(selection, dx, dy);
        }
    }
    m_controller.UpdateEditorState();
}

void CEditCommands::OnProjectionDialog()
{
    IEditorWindows* panel = m_controller.GetPanel();
    const NodeList selection = m_controller.GetView().GetSelection();
    if (selection.empty() || panel == nullptr)
        return;
    // With several components selected, the first one alone is shown and changed.
    Node* component = selection.front();
    const qx::diagram::Property* own = component->GetProperties().Find(CGraphTemplateComponent::kComponentProperty);
    // Without the component's own settings or the commands layer there is nothing to edit.
    if (own == nullptr || m_pCommandFactory == nullptr)
        return;
    // The dialog works on a clone, so cancelling leaves the component as it was and a confirmed
    // change reaches it through the command.
    const std::unique_ptr<qx::diagram::Property> edited = own->Clone();
    if (!panel->EditProjection(*component, *edited))
        return;
    // The dialog's values replace the projection settings as a whole (mask 1).
    m_controller.Execute(m_pCommandFactory->MakePropertyCommand({component}, *edited, 1, false,
                                                   Cells().GetConfinement()));
    m_controller.GetView().InvalidateAll();
    m_model.UpdateAllComponents();
}

void CEditCommands::OnLayersDialog()
{
    IEditorWindows* panel = m_controller.GetPanel();
    // The selection display is refreshed only when the dialog reports true.
    if (panel != nullptr && panel->RunLayersDialog())
        panel->UpdateSelection();
}

void CEditCommands::OnTemplateProperties()
{
    IEditorWindows* panel = m_controller.GetPanel();
    if (panel != nullptr && panel->RunTemplateProperties())
        m_controller.GetView().InvalidateAll();
}
