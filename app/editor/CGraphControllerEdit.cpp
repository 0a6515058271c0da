// The controller's command factories: every edit of the model is an undoable command,
// refused as a whole when its result would leave the edited cell. Also undo and redo,
// deletion, grouping, stacking, marking order, centring and the insertion of new and
// pasted components.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphEditorCommands.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/IEditorCommandFactory.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/ActualIndexCount.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/MarkingField.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "platform/diagram/KitCommands.h"

using qx::diagram::Command;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::PointF;

namespace {

// A limit in bytes, not characters, so names with multi-byte characters hold fewer of them.
constexpr std::size_t kMaxNameBytes = 30;

// Accepts null, since the cast then yields null and the answer is false. Also serves as the
// predicate that strips matrices from a selection before grouping.
bool IsMatrix(const Node* node)
{
    auto* component = dynamic_cast<const CGraphTemplateComponent*>(node);
    return component != nullptr && component->IsMatrix();
}

// The edges are inclusive, so a component that touches the border of the cell still counts as
// inside.
bool Inside(const IntRect& outer, const IntRect& inner)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The "MaxUsedIndex" of the parameter set the actual job names; 1 without a database, job,
// set name or count.
int MaxUsedParameterIndex()
{
    const qx::dbclient::ActualIndexCount read = qx::dbclient::ReadActualIndexCount(CDatabaseClient::GetInstance());
    return read.named && read.count ? *read.count : 1;
}

// One axis of a scaled rectangle: the side kept (0 low, 1 centre, 2 high), size × |f|,
// a negative factor extending to the other side of the kept edge.
void ScaledAxis(double low, double high, double f, int kept, double& outLow, double& outHigh)
{
    // For an axis from 0 to 10 and a factor of -0.5 the size is 5. Keeping the low side gives -5
    // to 0 and keeping the high side gives 10 to 15. Around the centre the sign has no effect, so
    // a factor of 2 gives -5 to 15.
    const double size = (high - low) * std::fabs(f);
    switch (kept) {
    case 0:
        outLow = f < 0 ? low - size : low;
        outHigh = f < 0 ? low : low + size;
        break;
    case 2:
        outLow = f < 0 ? high : high - size;
        outHigh = f < 0 ? high + size : high;
        break;
    default: {
        const double c = (low + high) / 2;
        outLow = c - size / 2;
        outHigh = c + size / 2;
        break;
    }
    }
}

}  // namespace

// Every command apart from the text commands goes through here. A non-null result means the
// command succeeded and is kept in the history. A command that cannot be undone returns null even
// when it succeeded, so callers must not read null as failure for those.
Command* CGraphController::Execute(std::unique_ptr<Command> command)
{
    if (command == nullptr)
        return nullptr;
    // Taken before ownership moves into the model. It may be used only after Do has reported
    // success, as a refused command is destroyed together with the returned pointer.
    Command* raw = command.get();
    if (!raw->IsUndoable()) {
        if (!raw->Execute())
            return nullptr;
        OnCommandExecuted(*raw);
        return nullptr;  // not kept: nothing to hand back
    }
    if (m_model.Do(std::move(command)) != nullptr)
        return nullptr;  // failed: the returned command is freed here
    OnCommandExecuted(*raw);
    return raw;
}

// Tests each component separately, and a single one that would leave the cell refuses the move for
// all. Without confinement nothing is refused.
bool CGraphController::RefusedByConfinement(const NodeList& components, double dx, double dy) const
{
    if (!m_bConfined)
        return false;
    for (const Node* node : components) {
        IntRect b = node->GetBounds();
        IntRect moved{std::int32_t(b.left + dx), std::int32_t(b.top + dy), std::int32_t(b.right + dx),
                      std::int32_t(b.bottom + dy)};
        if (!Inside(m_rcConfine, moved))
            return true;
    }
    return false;
}

// Returns null for an empty list, a refused move or a failed command, and in each case no
// component has moved.
Command* CGraphController::CreateMoveCommand(const NodeList& components, double dx, double dy)
{
    if (components.empty() || RefusedByConfinement(components, dx, dy))
        return nullptr;
    auto command = std::make_unique<qx::diagram::MoveCmd>(m_model, dx, dy);
    command->AddNodes(components);
    return Execute(std::move(command));
}

bool CGraphController::CreateMoveCommand(double dx, double dy)
{
    return CreateMoveCommand(GetView().GetSelection(), dx, dy) != nullptr;
}

// Angles are in tenths of a degree. The confinement test has to turn the components themselves,
// because the bounds after a rotation cannot be derived from the bounds before it.
Command* CGraphController::CreateRotateCommand(const NodeList& components, int tenths, PointF centre)
{
    if (components.empty())
        return nullptr;
    // A turn of 270 degrees ends in the same position as one of -90 degrees, so it is recorded as
    // the shorter turn.
    if (tenths == 2700)
        tenths = -900;
    if (m_bConfined) {
        // Each component is turned on trial and put back.
        for (Node* node : components) {
            // The trial bounds are read before the transform is put back. The component is
            // restored before any return, so a refused rotation leaves nothing turned. The region
            // is recomputed because it would otherwise still belong to the trial position.
            const auto saved = node->GetTransform();
            node->Rotate(tenths, centre);
            const IntRect trial = node->GetBounds();
            node->SetTransform(saved);
            node->RecomputeRegion(false);
            if (!Inside(m_rcConfine, trial))
                return nullptr;
        }
    }
    auto command = std::make_unique<qx::diagram::RotateCmd>(m_model, tenths, centre);
    command->AddNodes(components);
    return Execute(std::move(command));
}

bool CGraphController::CreateRotateCommand(int tenths, PointF centre)
{
    return CreateRotateCommand(GetView().GetSelection(), tenths, centre) != nullptr;
}

// Predicts the scaled box by arithmetic alone, without touching the component. The caller has to
// make sure a confinement is set.
bool CGraphController::FitsScaledIntoConfinement(const IntRect& b, double fx, double fy, int anchor) const
{
    // Indexed by anchor, with 0, 1 and 2 meaning low, centre and high as in ScaledAxis. Anchors 0
    // to 7 run round the border starting at low x and low y, and 8 is the centre. Anchor 3, for
    // example, keeps the high x side and the centre in y. Any value outside the range is treated
    // as the centre.
    static constexpr int kX[] = {0, 1, 2, 2, 2, 1, 0, 0, 1};
    static constexpr int kY[] = {0, 0, 0, 1, 2, 2, 2, 1, 1};
    if (anchor < 0 || anchor > 8)
        anchor = 8;
    double l = 0, r = 0, t = 0, bottom = 0;
    ScaledAxis(b.left, b.right, fx, kX[anchor], l, r);
    ScaledAxis(b.top, b.bottom, fy, kY[anchor], t, bottom);
    return l >= m_rcConfine.left && r <= m_rcConfine.right && t >= m_rcConfine.top && bottom <= m_rcConfine.bottom;
}

// Under confinement the result is predicted for each component, and one that would not fit refuses
// the whole scaling before a command is made.
Command* CGraphController::CreateScaleCommand(const NodeList& components, double sx, double sy, int anchor)
{
    if (components.empty())
        return nullptr;
    if (m_bConfined) {
        for (const Node* node : components) {
            double fx = sx, fy = sy;
            // Such a component will not take two different factors, so the prediction has to use
            // the one it will really get. With sx = -0.5 and sy = 2 the larger size is 2, giving
            // -2 and 2.
            if (!CGraphTemplateComponent::ValidateAll(node, false)) {
                // Kept proportions: the larger factor on both axes, each with its sign.
                const double m = std::max(std::fabs(sx), std::fabs(sy));
                fx = std::copysign(m, sx);
                fy = std::copysign(m, sy);
            }
            if (!FitsScaledIntoConfinement(node->GetBounds(), fx, fy, anchor))
                return nullptr;
        }
    }
    std::unique_ptr<Command> command;
    // The confinement is passed along only while it is active, and null tells the commands layer
    // that there is none.
    if (m_pCommandFactory != nullptr)
        command = m_pCommandFactory->MakeScaleCommand(components, sx, sy, anchor, m_bConfined ? &m_rcConfine : nullptr);
    else {
        // Without the commands layer (a preview) the kit scales geometrically.
        command = std::make_unique<qx::diagram::ScaleCmd>(m_model, sx, sy, anchor);
        command->AddNodes(components);
    }
    return Execute(std::move(command));
}

bool CGraphController::CreateScaleCommand(double sx, double sy, int anchor)
{
    return CreateScaleCommand(GetView().GetSelection(), sx, sy, anchor) != nullptr;
}

Command* CGraphController::MoveComponents(const NodeList& components, double dx, double dy)
{
    return CreateMoveCommand(components, dx, dy);
}

// Turns the components as one body about the centre of their common bounding box, so their
// positions relative to each other are kept.
Command* CGraphController::RotateComponents(const NodeList& components, int tenths)
{
    if (components.empty())
        return nullptr;
    // Starts from the first component's box instead of an empty one, which would wrongly pull the
    // origin into the union.
    IntRect b = components.front()->GetBounds();
    for (const Node* node : components) {
        const IntRect r = node->GetBounds();
        b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right), std::max(b.bottom, r.bottom)};
    }
    // Converted to double before adding, which avoids integer overflow and keeps a half unit in
    // the centre.
    const PointF centre{(double(b.left) + b.right) / 2.0, (double(b.top) + b.bottom) / 2.0};
    return CreateRotateCommand(components, tenths, centre);
}

Command* CGraphController::ScaleComponents(const NodeList& components, double sx, double sy, int handle)
{
    return CreateScaleCommand(components, sx, sy, handle);
}

bool CGraphController::IsEllipticField() const { return qx::IsEllipticMarkingField(); }

// Gives the smallest upright rectangle around the four field corners. If the corners are not
// available, the result stays the inverted rectangle 0, 0, -1, -1, which callers can recognise as
// empty.
void CGraphController::GetMarkingRect(IntRect& rect) const
{
    rect = {0, 0, -1, -1};
    std::array<IntPoint, 4> corners{};
    if (!m_viewport.GetFieldCorners(corners))
        return;
    rect = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const IntPoint& p : corners)
        rect = {std::min(rect.left, p.x), std::min(rect.top, p.y), std::max(rect.right, p.x), std::max(rect.bottom, p.y)};
}

// The common path of the text commands. It does not use Execute because that frees a refused
// command, while here the reason for the refusal still has to be read from it. The error is set to
// 0 first, so a null result with error 0 means that no command could be made.
Command* CGraphController::ExecuteText(const NodeList& components, const TextCommandRequest& request, int* error)
{
    if (error != nullptr)
        *error = 0;
    if (components.empty() || m_pCommandFactory == nullptr)
        return nullptr;
    std::unique_ptr<Command> command =
        m_pCommandFactory->MakeTextCommand(components, request, m_bConfined ? &m_rcConfine : nullptr);
    if (command == nullptr)
        return nullptr;
    Command* raw = command.get();
    // Do hands the command back when it fails. Holding it in refused keeps it alive for
    // GetErrorId, and raw may be used only when nothing came back.
    std::unique_ptr<Command> refused = m_model.Do(std::move(command));
    if (refused != nullptr) {
        if (error != nullptr)
            *error = m_pCommandFactory->GetErrorId(*refused);
        return nullptr;
    }
    OnCommandExecuted(*raw);
    return raw;
}

// The runs are passed by address, so they have to outlive the call.
Command* CGraphController::CreateTextCommand(const NodeList& components, const Runs& items, int* error)
{
    TextCommandRequest request;
    request.mode = TextCommandRequest::kContent;
    request.runs = &items;
    // In a cell the shared fields are carried within the cell, else through the layout.
    if (m_bCellEdit && m_pActiveCell != nullptr)
        request.scope = m_pActiveCell;
    else
        request.wholeModel = true;
    return ExecuteText(components, request, error);
}

// Carries the text and its property set in one command, so both are undone together. Outside a
// cell edit it applies to the whole layout, but inside one no scope is set.
Command* CGraphController::CreateTextPropertyCommand(const NodeList& components, const Runs& items,
                                                     const qx::diagram::Property& textProperties, int* error)
{
    TextCommandRequest request;
    request.mode = TextCommandRequest::kContent;
    request.barcode = true;
    request.runs = &items;
    request.textProperties = &textProperties;
    request.wholeModel = !m_bCellEdit;
    return ExecuteText(components, request, error);
}

// Passes no error pointer on, so a caller sees a refusal only as null.
Command* CGraphController::CreateTextFormatCommand(const NodeList& components, int ring, float radius, float startAngle,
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
    return ExecuteText(components, request, nullptr);
}

Command* CGraphController::CreateTextPairCommand(const NodeList& components, int fixedWidth, float fieldWidth,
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

// These two types are split between the two matrix factories below: CreateMatrixPropertyCommand
// blanks them and CreateMatrixCommand accepts nothing else. A new type of this kind has to be
// added to both tests.
constexpr std::uint32_t kMatrixMarkingOrder = 0x40000;
constexpr std::uint32_t kMatrixReferencePoint = 1024;

}  // namespace

Command* CGraphController::CreateMatrixPropertyCommand(const NodeList& components, float value, std::uint32_t type)
{
    if (components.empty() || m_pCommandFactory == nullptr)
        return nullptr;
    // The marking order and the reference point have their own factory; here they set
    // nothing and the command still runs.
    if (type == kMatrixMarkingOrder || type == kMatrixReferencePoint)
        type = 0;
    return Execute(m_pCommandFactory->MakeMatrixCommand(components, type, value));
}

// The counterpart of CreateMatrixPropertyCommand. Any type other than the two above becomes 0, and
// the command still runs.
Command* CGraphController::CreateMatrixCommand(const NodeList& components, float value, std::uint32_t type)
{
    if (components.empty() || m_pCommandFactory == nullptr)
        return nullptr;
    if (type != kMatrixMarkingOrder && type != kMatrixReferencePoint)
        type = 0;
    return Execute(m_pCommandFactory->MakeMatrixCommand(components, type, value));
}

Command* CGraphController::CreateMatrixContentCommand(const NodeList& components, int operation,
                                                      const std::vector<std::vector<Node*>>& given)
{
    if (components.empty() || m_pCommandFactory == nullptr)
        return nullptr;
    return Execute(m_pCommandFactory->MakeMatrixContentCommand(components, operation, given));
}

// Moves the component into the cell first and then shrinks whatever still sticks out. With
// allowChange false it is a pure test that returns false as soon as a change would be needed.
// Without confinement everything fits, and a component with empty bounds never does.
bool CGraphController::FitIntoConfinement(Node* component, bool allowChange, bool keepProportion)
{
    if (!m_bConfined)
        return true;
    IntRect b = component->GetBounds();
    if (b.IsEmpty())
        return false;
    const IntRect& c = m_rcConfine;
    double dx = 0, dy = 0;
    // Moves only a component lying wholly beyond the high side, until its far edge meets the
    // border. With a cell from 0 to 100 and a component from 130 to 150, dx is 100 - 130 - 20 =
    // -50, which gives 80 to 100. One that merely overlaps the edge is left for the scaling below.
    if (c.right < b.left)
        dx = double(c.right) - b.left - (double(b.right) - b.left);
    if (b.left < c.left)
        dx += double(c.left) - b.left;
    if (c.bottom < b.top)
        dy = double(c.bottom) - b.top - (double(b.bottom) - b.top);
    if (b.top < c.top)
        dy += double(c.top) - b.top;
    if (dx != 0 || dy != 0) {
        if (!allowChange)
            return false;
        component->MoveBy(dx, dy);
        component->RecomputeRegion(false);
        b = component->GetBounds();
    }
    double sx = 1, sy = 1;
    // Scales the part beyond the edge away with the low side kept. A component from 80 to 120 in a
    // cell ending at 100 gets 20 / 40 = 0.5 and ends up from 80 to 100.
    if (b.right > c.right && b.right > b.left)
        sx = (double(c.right) - b.left) / (double(b.right) - b.left);
    if (b.bottom > c.bottom && b.bottom > b.top)
        sy = (double(c.bottom) - b.top) / (double(b.bottom) - b.top);
    if (sx == 1 && sy == 1)
        return true;
    if (!allowChange)
        return false;
    // The smaller factor is used for both axes, as the larger one would leave the other axis
    // outside.
    if (keepProportion)
        sx = sy = std::min(sx, sy);
    m_model.ScaleComponent(component, sx, sy, 0, nullptr);
    b = component->GetBounds();
    // Only the high sides need checking again, because the low sides were brought inside before
    // the scaling and are kept by it.
    return !b.IsEmpty() && b.right <= c.right && b.bottom <= c.bottom;
}

// Appends the suffix and cuts the result to the limit, so a long name loses part of the suffix. An
// ASCII name of 28 bytes grows to 33 and is cut to 30, ending in "_C". A name that already fills
// the limit comes back without any suffix.
std::string CGraphController::CopyName(const std::string& name)
{
    std::string copy = name + "_Copy";
    if (copy.size() <= kMaxNameBytes)
        return copy;
    // The byte at cut is the first one dropped. If it continues a character, the whole character
    // has to go, so the cut moves back to that character's first byte.
    std::size_t cut = kMaxNameBytes;
    // Never split a character: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(copy[cut]) & 0xC0) == 0x80)
        --cut;
    copy.resize(cut);
    return copy;
}

// Descends through groups until it meets a template component, whose own children are not visited.
// A component without a name stays without one.
void CGraphController::RenameAsCopy(Node* component)
{
    if (auto* templ = dynamic_cast<CGraphTemplateComponent*>(component)) {
        if (!templ->GetComponentName().empty())
            templ->SetName(CopyName(templ->GetComponentName()));
        return;
    }
    for (const auto& child : component->GetChildren())
        RenameAsCopy(child.get());
}

// Matrices are left alone, as is everything when there is no active layer. The layer number goes
// to the component and all its children, while the parameter index goes only to the component
// itself, and only on request.
void CGraphController::AssignActiveLayer(Node* component, bool withIndex)
{
    CLayerList* layers = m_model.GetLayerList();
    CLayer* layer = layers != nullptr ? layers->GetActiveLayer() : nullptr;
    if (layer == nullptr || IsMatrix(component))
        return;
    CGraphTemplateComponent::SetLayerRecursive(component, layer->m_iNumber);
    auto* templ = dynamic_cast<CGraphTemplateComponent*>(component);
    if (!withIndex || templ == nullptr || layer->m_iIndexLevel <= 0)
        return;
    // A layer's index level is taken over only if the job's parameter set reaches that far. With
    // level 3 and a highest used index of 1 the component keeps its own index.
    if (MaxUsedParameterIndex() >= layer->m_iIndexLevel)
        templ->SetParameterIndex(layer->m_iIndexLevel, templ->GetSecondParameterIndex());
}

// Inserts one new component. Unlike InsertComponents it keeps the name and may take over the
// layer's parameter index. A matrix cannot go into a cell, so it is refused there.
bool CGraphController::InsertComponent(std::unique_ptr<Node> component)
{
    if (component == nullptr)
        return false;
    if (dynamic_cast<CGraphTemplateComponent*>(component.get()) != nullptr)
        AssignActiveLayer(component.get(), true);
    const bool cell = m_bCellEdit && m_pEditedMatrix != nullptr;
    if (cell) {
        if (IsMatrix(component.get()))
            return false;
        FitIntoConfinement(component.get(), true, true);
    }
    auto command = std::make_unique<CGraphInsertCommand>(m_model);
    // The command owns the component from here on. The pointer is used again only after success,
    // since a failed command may take the component with it.
    Node* inserted = command->AddNew(std::move(component));
    // The command is given the cell's list because EndCellEdit collects only listed components.
    // One missing from it would stay behind in the layout when the cell closes.
    if (cell)
        command->SetTargetList(m_pActiveCell);
    else
        command->SetTopLevel(true);
    const bool done = Execute(std::move(command)) != nullptr;
    m_model.RenumberZOrderByLayers();
    if (done)
        Select({inserted});
    return done;
}

// Inserts a whole set as one undoable step. In a confined cell each component is shrunk and
// shifted on its own. Those that still do not fit are dropped with a message and the others go in.
bool CGraphController::InsertComponents(std::vector<std::unique_ptr<Node>> components, int mode)
{
    (void)mode;
    for (auto& node : components)
        RenameAsCopy(node.get());
    const bool cell = m_bCellEdit && m_pEditedMatrix != nullptr;
    if (cell && m_bConfined) {
        // Checked before anything is resized, so a single matrix in the set refuses all of it.
        for (const auto& node : components)
            if (IsMatrix(node.get()))
                return false;
        const IntRect& c = m_rcConfine;
        const double cw = double(c.right) - c.left, ch = double(c.bottom) - c.top;
        for (auto it = components.begin(); it != components.end();) {
            Node* node = it->get();
            IntRect b = node->GetBounds();
            const double w = double(b.right) - b.left, h = double(b.bottom) - b.top;
            // The factor leaves a margin of one percent and is shared by both axes to keep the
            // proportions. In a cell 100 wide, a component 200 wide gets 0.99 * 100 / 200 = 0.495
            // and becomes 99 wide. One exactly as wide as the cell is shrunk too.
            double f = 1;
            if (w > 0 && w >= cw)
                f = std::min(f, 0.99 * cw / w);
            if (h > 0 && h >= ch)
                f = std::min(f, 0.99 * ch / h);
            if (f != 1) {
                double fx = f, fy = f;
                m_model.ScaleComponent(node, fx, fy, 6, nullptr);
                // The shift below has to start from the scaled bounds, not from the old ones.
                b = node->GetBounds();
            }
            double dx = 0, dy = 0;
            // The high side is tested with the shift already found for the low side. In a cell
            // from 0 to 100, a component from -10 to 80 gets dx = 10 and ends at 90, so no second
            // correction is needed.
            if (b.left < c.left)
                dx = double(c.left) - b.left;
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
            // Used here purely as a test. Editing is switched off while the message is on screen.
            // Erasing frees the component and returns the next position, which is why the loop
            // advances by hand.
            if (!FitIntoConfinement(node, false, true)) {
                EnableEditing(false);
                UniMessageBoxId(kMsgCellTooSmall, 0);
                EnableEditing(true);
                it = components.erase(it);
                continue;
            }
            ++it;
        }
    }
    // Reached with an empty set either because none was given or because none fitted. No empty
    // step goes into the history.
    if (components.empty())
        return false;
    auto command = std::make_unique<CGraphInsertCommand>(m_model);
    NodeList inserted;
    for (auto& node : components) {
        // The index is not taken from the layer, so pasted components keep the parameter index
        // they came with.
        AssignActiveLayer(node.get(), false);
        inserted.push_back(command->AddNew(std::move(node)));
    }
    if (cell)
        command->SetTargetList(m_pActiveCell);
    else
        command->SetTopLevel(true);
    const bool done = Execute(std::move(command)) != nullptr;
    m_model.RenumberZOrderByLayers();
    if (done)
        Select(inserted);
    return done;
}

// Takes ownership of the new list. The current one is cloned for undo, since the model's own list
// may be replaced when the command runs.
Command* CGraphController::CreateLayerCommand(std::unique_ptr<CLayerList> layers)
{
    if (layers == nullptr)
        return nullptr;
    auto command = std::make_unique<CGraphLayerCommand>(m_model);
    if (m_model.GetLayerList() != nullptr)
        command->SetBeforeList(m_model.GetLayerList()->Clone());
    command->SetAfterList(std::move(layers));
    return Execute(std::move(command));
}

Command* CGraphController::CreateSetLayerCommand(const NodeList& components, int layerId, bool flag)
{
    if (components.empty())
        return nullptr;
    CLayerList* layers = m_model.GetLayerList();
    CLayer* layer = layers != nullptr ? layers->GetLayer(layerId) : nullptr;
    // Done before the command runs, so no component is moved to such a layer while still selected.
    // Other selected components remain so.
    if (layer != nullptr && (!layer->m_bVisible || !layer->m_bUnlocked)) {
        // Components on a hidden or locked layer cannot stay selected.
        NodeList selection = GetView().GetSelection();
        std::erase_if(selection, [&](Node* n) { return std::find(components.begin(), components.end(), n) != components.end(); });
        Select(selection);
        if (components.size() == 1)
            UpdateEditorState();
    }
    Command* done = Execute(std::make_unique<CSetLayerCommand>(m_model, components, layerId, flag));
    if (done != nullptr) {
        // Stacking is ordered by layer, so moving components to another layer makes the z numbers
        // out of date.
        m_model.RenumberZOrderByLayers();
        GetView().InvalidateAll();
    }
    return done;
}

// Matrices are dropped from the selection with a message and the rest is grouped if at least two
// remain. A matrix with one text gives the message, no group, and the text left selected.
bool CGraphController::CreateGroupCommand()
{
    NodeList list = GetView().GetSelection();
    const std::size_t before = list.size();
    std::erase_if(list, IsMatrix);
    if (list.size() != before) {
        Select(list);
        UniMessageBox(u"Matrix can't be included in group.", 0);
    }
    if (list.size() < 2)
        return false;
    auto command = std::make_unique<CGraphGroupCommand>(m_model);
    command->AddNodes(list);
    // Gives the command the cell's list, so that it can record the group there in place of its
    // members.
    if (m_bCellEdit)
        command->SetTargetList(m_pActiveCell);
    CGraphGroupCommand* raw = command.get();
    // No return may be added before drawing is resumed below, or the view would stay frozen.
    m_model.SetDrawingSuspended(true);
    const bool done = Execute(std::move(command)) != nullptr;
    m_model.RenumberZOrderByLayers();
    // The success test has to come first, because raw points to a freed command when Execute
    // fails.
    if (done && raw->GetGroup() != nullptr)
        Select({raw->GetGroup()});
    m_model.SetDrawingSuspended(false);
    return done;
}

bool CGraphController::CreateUngroupCommand()
{
    const NodeList selection = GetView().GetSelection();
    // Collected while the groups still hold their children, as they can no longer be asked
    // afterwards. Only groups with the standard group name are opened up. Other composites, and
    // components that are not groups, stay selected as they are.
    NodeList members;
    for (Node* node : selection) {
        if (node->IsGroup() && node->GetName() == qx::diagram::GroupNode::kGroupName)
            for (const auto& child : node->GetChildren())
                members.push_back(child.get());
        else
            members.push_back(node);
    }
    std::unique_ptr<Command> command;
    if (m_pCommandFactory != nullptr)
        command = m_pCommandFactory->MakeUngroupCommand(selection, m_bCellEdit ? m_pActiveCell : nullptr);
    else if (!m_bCellEdit) {
        command = std::make_unique<qx::diagram::UngroupCmd>(m_model);
        command->AddNodes(selection);
    }
    // A cell's list cannot be kept in step without the commands layer: no ungroup.
    if (command == nullptr)
        return false;
    m_model.SetDrawingSuspended(true);
    const bool done = Execute(std::move(command)) != nullptr;
    m_model.RenumberZOrderByLayers();
    if (done)
        Select(members);
    m_model.SetDrawingSuspended(false);
    return done;
}

void CGraphController::OnGroup()
{
    if (GetView().GetSelection().size() < 2)
        return;
    CreateGroupCommand();
    UpdateEditorState();
}

void CGraphController::OnUngroup()
{
    CreateUngroupCommand();
    UpdateEditorState();
}

// Deletes the selection as one undoable step and, with an open cell, takes the components off its
// list as well.
void CGraphController::DeleteSelection()
{
    // A copy is needed because Select({}) below changes the view's own list. The selection is
    // cleared before the deletion so that the view does not refer to components that have left the
    // layout.
    NodeList selection = GetView().GetSelection();
    if (m_bCellEdit && m_pActiveCell != nullptr)
        for (Node* node : selection)
            std::erase(*m_pActiveCell, node);
    if (!selection.empty()) {
        Select({});
        auto command = std::make_unique<qx::diagram::DeleteCmd>(m_model);
        command->AddNodes(selection);
        Execute(std::move(command));
    }
    UpdateEditorState();
}

void CGraphController::AfterResize(const Command& command)
{
    // A resize undone or redone: the next interactive scaling starts from the sizes the
    // components have now (a text field takes a new reference extent).
    if (command.GetType() != qx::diagram::kCmdScale)
        return;
    for (Node* node : command.GetNodes())
        if (auto* component = dynamic_cast<CGraphTemplateComponent*>(node))
            component->BeginScale();
}

// Undoes the last step of the current history, which during a cell edit is the temporary one.
void CGraphController::OnUndo()
{
    if (!IsEditingEnabled())
        return;
    qx::diagram::History& history = m_model.GetHistory();
    if (!history.CanUndo())
        return;
    // Fetched before Undo, because afterwards the command is no longer at the end of the undo
    // list. It is still needed for its type and its components.
    Command* command = history.GetUndoList().back().get();
    if (!history.Undo())
        return;
    // Undoing a delete in a cell puts the components back into the cell.
    if (m_bCellEdit && m_pActiveCell != nullptr && command->GetType() == qx::diagram::kCmdDelete)
        for (Node* node : command->GetNodes())
            if (std::find(m_pActiveCell->begin(), m_pActiveCell->end(), node) == m_pActiveCell->end())
                m_pActiveCell->push_back(node);
    AfterResize(*command);
    UpdateEditorState();
    if (m_bShowNumbers)
        GetView().InvalidateAll();
}

// Mirrors OnUndo: a deletion that is repeated takes its components off the cell's list again. The
// command is fetched from the redo list before it leaves it, and gets the same follow-up as after
// its first execution.
void CGraphController::OnRedo()
{
    if (!IsEditingEnabled())
        return;
    qx::diagram::History& history = m_model.GetHistory();
    if (!history.CanRedo())
        return;
    Command* command = history.GetRedoList().back().get();
    if (!history.Redo())
        return;
    // The kit's delete command knows nothing of the cell's list, so the list is corrected by hand.
    // Otherwise it would still name components that are not in the layout.
    if (m_bCellEdit && m_pActiveCell != nullptr && command->GetType() == qx::diagram::kCmdDelete)
        for (Node* node : command->GetNodes())
            std::erase(*m_pActiveCell, node);
    AfterResize(*command);
    OnCommandExecuted(*command);
    UpdateEditorState();
    if (m_bShowNumbers)
        GetView().InvalidateAll();
}

// Moves components only within their own layer, so the order between layers is kept. Children of a
// group and components without a layer are passed over.
void CGraphController::MoveToLayerEnd(bool front)
{
    const NodeList selection = GetView().GetSelection();
    for (Node* node : selection) {
        auto* templ = dynamic_cast<CGraphTemplateComponent*>(node);
        if (templ == nullptr || m_model.IndexOf(node) < 0)
            continue;
        const int layer = templ->GetLayerId();
        // The limit is asked for again for each component, since every move changes the order.
        m_model.MoveToZIndex(node, front ? m_model.GetMaxZIndexOfLayer(layer) : m_model.GetMinZIndexOfLayer(layer));
    }
    GetView().InvalidateLogical(GetView().GetSelectionBounds());
}

void CGraphController::OnBringToFront() { MoveToLayerEnd(true); }
void CGraphController::OnSendToBack() { MoveToLayerEnd(false); }

// Direction 1 steps forward and 0 steps back. It needs exactly one selected component but is given
// the whole layout, because a step changes the place of neighbours too.
void CGraphController::OrderStep(int direction)
{
    if (GetView().GetSelection().size() != 1)
        return;
    auto command = std::make_unique<CGraphOrderUpDownCommand>(m_model);
    NodeList all;
    for (const auto& node : m_model.GetNodes())
        all.push_back(node.get());
    command->AddNodes(all);
    command->SetDirection(direction);
    // This is the address of the view's own selection. A copy made here would be gone once the
    // function returns.
    command->SetSelection(&GetView().GetSelection());
    if (Execute(std::move(command)) != nullptr) {
        m_model.RenumberZOrderByLayers();
        m_model.UpdateAllComponents();
    }
}

void CGraphController::OnMarkingOrderForward() { OrderStep(1); }
void CGraphController::OnMarkingOrderBack() { OrderStep(0); }

// Moves the selection as a whole to the centre from the unit settings. With a cell open the move
// can still be refused by the confinement.
void CGraphController::OnCenterSelection()
{
    const NodeList selection = GetView().GetSelection();
    if (!selection.empty()) {
        const CUnitSettings& units = m_model.GetUnitSettings();
        // The centre is scaled by 10000 to layout units. A centre of 5.0 becomes 50000. With a box
        // from 10000 to 20001 the middle is 15000 in whole numbers, so dx is 35000.
        const double tx = double(units.m_fCentreX) * 10000.0, ty = double(units.m_fCentreY) * 10000.0;
        const IntRect box = GetView().GetSelectionBounds();
        const std::int64_t cx = (std::int64_t(box.left) + box.right) / 2, cy = (std::int64_t(box.top) + box.bottom) / 2;
        // Cut to whole units, so a remainder below one unit gives 0 and no empty move is recorded.
        const double dx = std::trunc(tx - double(cx)), dy = std::trunc(ty - double(cy));
        if (dx != 0 || dy != 0) {
            CreateMoveCommand(selection, dx, dy);
        }
    }
    UpdateEditorState();
}

// Edits the first selected component only, even when several are selected.
void CGraphController::OnProjectionDialog()
{
    const NodeList selection = GetView().GetSelection();
    if (selection.empty() || m_pPanel == nullptr)
        return;
    Node* component = selection.front();
    const qx::diagram::Property* own = component->GetProperties().Find(CGraphTemplateComponent::kComponentProperty);
    // Without the component's own settings or the commands layer there is nothing to edit.
    if (own == nullptr || m_pCommandFactory == nullptr)
        return;
    // The dialog works on a clone, so cancelling leaves the component unchanged and the command
    // can record the change from old to new settings.
    const std::unique_ptr<qx::diagram::Property> edited = own->Clone();
    if (!m_pPanel->EditProjection(*component, *edited))
        return;
    // The dialog's values replace the projection settings as a whole (mask 1).
    Execute(m_pCommandFactory->MakePropertyCommand({component}, *edited, 1, false,
                                                   m_bConfined ? &m_rcConfine : nullptr));
    GetView().InvalidateAll();
    m_model.UpdateAllComponents();
}

void CGraphController::OnLayersDialog()
{
    if (m_pPanel != nullptr && m_pPanel->RunLayersDialog())
        m_pPanel->UpdateSelection();
}

void CGraphController::OnTemplateProperties()
{
    if (m_pPanel != nullptr && m_pPanel->RunTemplateProperties())
        GetView().InvalidateAll();
}
