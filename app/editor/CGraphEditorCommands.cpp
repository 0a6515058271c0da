/*
 * Carries out and takes back edits of the model: a step in the z-order, grouping, inserting,
 * replacing the layer list and assigning a layer. What an undo needs is kept in the command object
 * itself, gathered at construction or during Execute, so Revert belongs to the same object that
 * was executed. Grouping and inserting build on the kit's commands and mirror their result in an
 * optional component list, m_pTarget. Inserting also brings named fields of the existing
 * components into line with the inserted ones, and undoes the whole insertion if they conflict.
 */
#include "app/editor/CGraphEditorCommands.h"

#include <algorithm>
#include <cstring>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CLayerList.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"

using qx::diagram::Node;

namespace {

constexpr unsigned kInsertConflictText = 16200;

// Removes every occurrence and keeps the order of the rest. The list holds plain pointers, so the
// node itself is not deleted.
void Erase(std::vector<Node*>& list, const Node* node)
{
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
}

// Descends until the first template component on each branch and stops there, so that component's
// own children are not collected.
void CollectLeaves(Node* node, std::vector<CGraphTemplateComponent*>& out)
{
    if (auto* t = dynamic_cast<CGraphTemplateComponent*>(node)) {
        out.push_back(t);
        return;
    }
    for (const auto& child : node->GetChildren())
        CollectLeaves(child.get(), out);
}

// Serial, date, time and prompt fields are shared by name across the template.
bool IsSharedKind(char kind) { return kind != '\0' && std::strchr("SDTP", kind) != nullptr; }

}  // namespace

// ---- order up/down ----

CGraphOrderUpDownCommand::CGraphOrderUpDownCommand(CGraphModel& model) : Command(model, kType), m_model(model) {}

// Forward means towards index 0. Of five components, the one at index 3 goes to 2 when stepped
// forward and to 4 when stepped back. At the end of the order, or when the component is not in the
// model, the result is false and nothing moves.
bool CGraphOrderUpDownCommand::Step(bool forward)
{
    const int n = static_cast<int>(m_model.GetNodes().size());
    const int i = m_model.IndexOf(m_pComponent);
    if (i < 0)
        return false;
    if (forward && i > 0 && i < n) {
        m_model.MoveToZIndex(m_pComponent, i - 1);
        return true;
    }
    if (!forward && i >= 0 && i < n - 1) {
        m_model.MoveToZIndex(m_pComponent, i + 1);
        return true;
    }
    return false;
}

// One counter, starting at 1, is handed through the nodes in z-order, so the numbers have to be
// assigned anew after each change of order.
void CGraphOrderUpDownCommand::Renumber()
{
    int counter = 1;
    for (const auto& node : m_model.GetNodes())
        CGraphTemplateComponent::CountComponents(node.get(), counter);
}

bool CGraphOrderUpDownCommand::Execute()
{
    // The first run takes the selected component; a redo moves the same one again.
    if (m_pComponent == nullptr) {
        // Without exactly one selected component the command succeeds and does nothing.
        // m_pComponent then stays null, and Revert moves nothing either.
        if (m_pSelection == nullptr || m_pSelection->size() != 1)
            return true;
        m_pComponent = m_pSelection->front();
    }
    m_bMoved = Step(m_iDirection != 0);
    Renumber();
    return true;
}

bool CGraphOrderUpDownCommand::Revert()
{
    // A step that moved nothing (first forward, last back) has nothing to take back.
    if (m_pComponent != nullptr && m_bMoved)
        Step(m_iDirection == 0);
    // Cleared so that a second Revert without an Execute in between does not move the component
    // again.
    m_bMoved = false;
    Renumber();
    return true;
}

// ---- group ----

CGraphGroupCommand::CGraphGroupCommand(CGraphModel& model) : GroupCmd(model), m_model(model) {}

bool CGraphGroupCommand::Execute()
{
    if (!GroupCmd::Execute())
        return false;
    // The list is touched only after the base command has succeeded. Grouping b and c in {a, b, c,
    // d} leaves {a, d, group}.
    if (m_pTarget != nullptr) {
        for (Node* node : GetNodes())
            Erase(*m_pTarget, node);
        m_pTarget->push_back(GetGroup());
    }
    return true;
}

bool CGraphGroupCommand::Revert()
{
    // Fetched before the base revert, so the pointer is still at hand for taking the group out of
    // the list afterwards.
    Node* group = GetGroup();
    if (!GroupCmd::Revert())
        return false;
    if (m_pTarget != nullptr) {
        Erase(*m_pTarget, group);
        for (Node* node : GetNodes())
            m_pTarget->push_back(node);
    }
    return true;
}

std::unique_ptr<qx::diagram::Command> CGraphGroupCommand::Clone() const
{
    auto copy = std::make_unique<CGraphGroupCommand>(m_model);
    copy->AddNodes(GetNodes());
    copy->SetUndoable(IsUndoable());
    copy->SetUpdateCode(GetUpdateCode());
    return copy;
}

// ---- insert ----

CGraphInsertCommand::CGraphInsertCommand(CGraphModel& model) : InsertCmd(model), m_model(model) {}

CGraphInsertCommand::~CGraphInsertCommand() = default;

// m_changed and m_saved belong together by index and must be cleared together.
void CGraphInsertCommand::DiscardSaved()
{
    m_changed.clear();
    m_saved.clear();
}

// Leftovers of an earlier run go first, so a redo records afresh. The fields are reconciled once
// the nodes are in the model; a conflict is reported, then Revert removes the nodes and restores
// the components already altered, and the command fails.
bool CGraphInsertCommand::Execute()
{
    DiscardSaved();
    if (!InsertCmd::Execute())
        return false;
    if (m_pTarget != nullptr)
        for (Node* node : GetNodes())
            m_pTarget->push_back(node);
    if (Reconcile())
        return true;
    UniMessageBoxId(kInsertConflictText, qx::ui::MB_OK);
    Revert();
    m_model.UpdateAllComponents();
    return false;
}

namespace {

// The runs whose named fields the insert command keeps consistent: those of text
// fields and of codes; null for other components.
const std::vector<std::unique_ptr<CDynamicFieldRef>>* RunsOf(const CGraphTemplateComponent* leaf)
{
    // The returned pointer refers to the component's own list and not to a copy, so callers must
    // clone the items before changing the component.
    if (const auto* text = dynamic_cast<const CGraphTextFieldComponent*>(leaf))
        return &text->GetItems();
    if (const auto* code = dynamic_cast<const CGraphBarcodeComponent*>(leaf))
        return &code->GetDynamicElements();
    return nullptr;
}

}  // namespace

// Returns false only on a field conflict. Having no components to compare with, or no shared
// fields among the inserted ones, counts as success.
bool CGraphInsertCommand::Reconcile()
{
    // The components to keep consistent with the inserted ones.
    std::vector<Node*> references;
    if (m_bTopLevel) {
        for (const auto& node : m_model.GetNodes())
            references.push_back(node.get());
    } else if (m_pTarget != nullptr) {
        references = *m_pTarget;
    }
    const auto& inserted = GetNodes();
    // The inserted nodes are already in the model or the target list by now and would otherwise be
    // matched against themselves.
    references.erase(std::remove_if(references.begin(), references.end(),
                                    [&](Node* n) { return std::find(inserted.begin(), inserted.end(), n) != inserted.end(); }),
                     references.end());
    if (references.empty())
        return true;

    // One field per name and kind from the inserted components.
    Fields collected;
    std::vector<CGraphTemplateComponent*> insertedLeaves;
    for (Node* node : inserted)
        CollectLeaves(node, insertedLeaves);
    for (CGraphTemplateComponent* leaf : insertedLeaves) {
        const Fields* runs = RunsOf(leaf);
        if (runs == nullptr)
            continue;
        for (const auto& item : *runs) {
            const PDynamic* field = item ? item->GetField() : nullptr;
            // Fields without a name are left out here, so the strcmp below never gets a null
            // pointer, neither from this field nor from one collected earlier.
            if (field == nullptr || !IsSharedKind(field->GetType()) || field->GetName() == nullptr)
                continue;
            // Type and name together identify a field, and the first one found wins. Two fields of
            // type 'S' named "No" are collected once, while a 'D' field named "No" gets its own
            // entry.
            const bool known = std::any_of(collected.begin(), collected.end(), [&](const auto& c) {
                const PDynamic* f = c->GetField();
                return f->GetType() == field->GetType() && std::strcmp(f->GetName(), field->GetName()) == 0;
            });
            if (!known)
                collected.push_back(item->Clone(false));
        }
    }
    if (collected.empty())
        return true;

    std::vector<CGraphTemplateComponent*> targets;
    for (Node* node : references)
        CollectLeaves(node, targets);
    for (CGraphTemplateComponent* leaf : targets) {
        const Fields* runs = RunsOf(leaf);
        if (runs == nullptr)
            continue;
        // Copied before the component is altered. Empty items are kept as null so that the
        // positions stay the same.
        Fields saved;
        for (const auto& item : *runs)
            saved.push_back(item ? item->Clone(false) : nullptr);
        // Every component gets its own clones, so whatever it does with the offer cannot affect
        // the next one.
        Fields offer;
        for (const auto& field : collected)
            offer.push_back(field->Clone(false));
        bool noConflict = true;
        bool changed = false;
        if (auto* text = dynamic_cast<CGraphTextFieldComponent*>(leaf))
            changed = text->AdoptDynamicFields(offer, noConflict);
        else if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(leaf))
            changed = code->ReplaceDynamicFields(offer, noConflict);
        // Recorded before the conflict test, so that a component which both changed and reported a
        // conflict is restored too.
        if (changed) {
            m_changed.push_back(leaf);
            m_saved.push_back(std::move(saved));
        }
        if (!noConflict)
            return false;
    }
    m_model.UpdateAllComponents();
    return true;
}

// Writes the saved runs back, choosing the setter by the same two component types that RunsOf
// serves, and then announces the restored components together.
void CGraphInsertCommand::RestoreChanged()
{
    for (std::size_t i = 0; i < m_changed.size() && i < m_saved.size(); ++i)
        if (auto* text = dynamic_cast<CGraphTextFieldComponent*>(m_changed[i]))
            text->SetCharacterData(m_saved[i], true, false);
        else if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(m_changed[i]))
            code->SetBarcodeText(m_saved[i], true, false);
    std::vector<Node*> changed(m_changed.begin(), m_changed.end());
    if (!changed.empty())
        m_model.AnnounceUpdate(qx::diagram::UpdateKind::Changed, changed, this);
}

// Also called by Execute after a conflict. The saved runs may be discarded only after
// RestoreChanged has read them.
bool CGraphInsertCommand::Revert()
{
    const bool result = InsertCmd::Revert();
    if (m_pTarget != nullptr)
        for (Node* node : GetNodes())
            Erase(*m_pTarget, node);
    RestoreChanged();
    DiscardSaved();
    return result;
}

std::unique_ptr<qx::diagram::Command> CGraphInsertCommand::Clone() const
{
    auto copy = std::make_unique<CGraphInsertCommand>(m_model);
    // The copy gets clones of the nodes, so the two commands never insert the same objects. The
    // saved field runs are not carried over, as the copy records its own when executed.
    for (Node* node : GetNodes())
        copy->AddNew(node->Clone());
    copy->m_bTopLevel = m_bTopLevel;
    copy->m_pTarget = m_pTarget;
    copy->SetUndoable(IsUndoable());
    return copy;
}

// ---- layer list ----

CGraphLayerCommand::CGraphLayerCommand(CGraphModel& model) : Command(model, kType), m_model(model) {}

CGraphLayerCommand::~CGraphLayerCommand()
{
    if (m_pAfter)
        m_pAfter->RemoveAll();
    if (m_pBefore)
        m_pBefore->RemoveAll();
}

void CGraphLayerCommand::SetAfterList(std::unique_ptr<CLayerList> list) { m_pAfter = std::move(list); }
void CGraphLayerCommand::SetBeforeList(std::unique_ptr<CLayerList> list) { m_pBefore = std::move(list); }

// A missing list counts as success and leaves the model alone. The model receives a clone, so the
// command's own list remains available for further undo and redo. The renumbering has to follow
// the new list, since it goes by the layers.
bool CGraphLayerCommand::Apply(const CLayerList* list)
{
    if (list == nullptr)
        return true;
    m_model.SetLayerList(list->Clone());
    m_model.RenumberZOrderByLayers();
    m_model.UpdateAllComponents();
    return true;
}

bool CGraphLayerCommand::Execute() { return Apply(m_pAfter.get()); }
bool CGraphLayerCommand::Revert() { return Apply(m_pBefore.get()); }

// Both lists are cloned because each command empties its own lists in the destructor.
std::unique_ptr<qx::diagram::Command> CGraphLayerCommand::Clone() const
{
    auto copy = std::make_unique<CGraphLayerCommand>(m_model);
    if (m_pAfter)
        copy->SetAfterList(m_pAfter->Clone());
    if (m_pBefore)
        copy->SetBeforeList(m_pBefore->Clone());
    return copy;
}

// ---- set layer ----

CSetLayerCommand::CSetLayerCommand(CGraphModel& model, Node* component, int layerId, bool update)
    : CSetLayerCommand(model, std::vector<Node*>{component}, layerId, update)
{
}

// The former layers are recorded here and not in Execute, so the command must be created before
// the components change their layer. Null entries are skipped.
CSetLayerCommand::CSetLayerCommand(CGraphModel& model, const std::vector<Node*>& components, int layerId, bool update)
    : Command(model, kType), m_model(model), m_iLayerId(layerId), m_bUpdate(update)
{
    for (Node* node : components) {
        if (node == nullptr)
            continue;
        m_components.push_back(node);
        AddNode(node);
        Record(node);
    }
}

// Stores the layer by node id for the component and everything below it, the same tree that
// SetLayer and RestoreLayer walk.
void CSetLayerCommand::Record(Node* node)
{
    if (const auto* t = dynamic_cast<const CGraphTemplateComponent*>(node))
        m_formerLayers[node->GetId()] = t->GetLayerId();
    for (const auto& child : node->GetChildren())
        Record(child.get());
}

CSetLayerCommand::~CSetLayerCommand() = default;

void CSetLayerCommand::SetLayer(Node* node)
{
    // A matrix keeps copies of its cells for the undo.
    if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(node)) {
        auto& saved = m_savedCells[node->GetId()];
        // A redo replaces the copies of the previous run, so they show the cells as they were just
        // before this one.
        saved.clear();
        for (const auto& cell : matrix->GetCells()) {
            saved.emplace_back();
            for (const auto& member : cell)
                saved.back().push_back(member->Clone());
        }
    }
    // Must come after the cells have been copied, or the copies could already carry the new layer.
    if (auto* t = dynamic_cast<CGraphTemplateComponent*>(node)) {
        t->SetLayerId(m_iLayerId, false);
        t->UpdateTemplate();
    }
    for (const auto& child : node->GetChildren())
        SetLayer(child.get());
}

// Puts back a matrix's cell contents first, then the component's own layer, then goes on to its
// children.
void CSetLayerCommand::RestoreLayer(Node* node)
{
    if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(node)) {
        auto it = m_savedCells.find(node->GetId());
        if (it != m_savedCells.end()) {
            std::vector<std::vector<Node*>> cells;
            // The matrix is handed plain pointers; the clones stay owned by m_savedCells.
            for (const auto& cell : it->second) {
                cells.emplace_back();
                for (const auto& member : cell)
                    cells.back().push_back(member.get());
            }
            matrix->SetAllCellContents(cells);
        }
    }
    if (auto* t = dynamic_cast<CGraphTemplateComponent*>(node)) {
        auto it = m_formerLayers.find(node->GetId());
        // A component whose id was not recorded keeps its present layer.
        if (it != m_formerLayers.end()) {
            t->SetLayerId(it->second, false);
            t->UpdateTemplate();
        }
    }
    for (const auto& child : node->GetChildren())
        RestoreLayer(child.get());
}

bool CSetLayerCommand::Execute()
{
    for (Node* node : m_components)
        SetLayer(node);
    // Only the components given to the constructor are announced, not their descendants. With
    // m_bUpdate off, the layers change without an announcement.
    if (m_bUpdate)
        m_model.AnnounceUpdate(qx::diagram::UpdateKind::Changed, m_components, this);
    return true;
}

bool CSetLayerCommand::Revert()
{
    for (Node* node : m_components)
        RestoreLayer(node);
    if (m_bUpdate)
        m_model.AnnounceUpdate(qx::diagram::UpdateKind::Changed, m_components, this);
    return true;
}
