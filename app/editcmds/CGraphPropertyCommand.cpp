/*
 * Applies one or more properties to the command's nodes and can put back what each node had
 * before. The properties come from the constructor's slot or from the list AddProperty builds, and
 * Applied turns either into one ordered set. Execute saves the subtree of each target, applies the
 * set through the document, then tests template validity and the limit rect, calling Restore if
 * either fails. Restore matches saved entries to Applied by index, so the set must not change
 * between Execute and Revert.
 */
#include "app/editcmds/CGraphPropertyCommand.h"

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editcmds/internal/CommandSupport.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/ui/controls/MessageBoxById.h"
#include "platform/diagram/Document.h"
#include "platform/sys/TextFormat.h"

using qx::diagram::Node;
using qx::diagram::Property;
namespace cmd = qx::editcmds;

namespace {


// Looks at the given nodes only, not below them; a code inside a group turns up only if the
// caller's list names it, as the list of saved nodes in Restore can.
std::vector<Node*> Barcodes(const std::vector<Node*>& nodes)
{
    std::vector<Node*> codes;
    for (Node* node : nodes)
        if (dynamic_cast<CGraphBarcodeComponent*>(node) != nullptr)
            codes.push_back(node);
    return codes;
}

}  // namespace

CGraphPropertyCommand::CGraphPropertyCommand(qx::diagram::Document& model) : PropertyCmd(model, nullptr, 0xffff) {}

// The base is initialised before m_pSlot, so it is given the pointer before the move empties the
// parameter.
CGraphPropertyCommand::CGraphPropertyCommand(qx::diagram::Document& model, std::shared_ptr<Property> property,
                                             std::uint32_t mask)
    : PropertyCmd(model, property, mask), m_pSlot(std::move(property)), m_slotMask(mask)
{
}

CGraphPropertyCommand::~CGraphPropertyCommand() = default;

void CGraphPropertyCommand::SetRect(int left, int top, int right, int bottom)
{
    // Arms the limit check in Execute, for a redo as well; Clone hands it on.
    m_rcLimit = {left, top, right, bottom};
    m_bLimitValid = true;
}

void CGraphPropertyCommand::AddProperty(std::shared_ptr<Property> property, std::uint32_t mask)
{
    // A null property is dropped together with its mask, so Applied and Clone can use the listed
    // entries without a test.
    if (property == nullptr)
        return;
    // Both lists grow together; a failed allocation throws out of here with neither
    // changed, so undo never silently misses an entry.
    m_masks.reserve(m_masks.size() + 1);
    m_properties.push_back(std::move(property));
    m_masks.push_back(mask);
}

std::string CGraphPropertyCommand::GetDescription() const
{
    // Only the slot is asked: with two listed properties and no slot the text ends in 0. A single
    // listed property shows its id once Execute has moved it to the slot.
    const std::uint32_t id = m_pSlot != nullptr ? m_pSlot->GetId() : 0;
    return qx::platform::FormatText("Property command -> property type = %d", {static_cast<std::int64_t>(id)});
}

std::vector<std::pair<Property*, std::uint32_t>> CGraphPropertyCommand::Applied() const
{
    std::vector<std::pair<Property*, std::uint32_t>> applied;
    // The list takes precedence and the slot counts only while the list is empty, so the two are
    // not mixed. The pointers are borrowed from the members and need them to stay alive.
    if (m_properties.empty()) {
        if (m_pSlot != nullptr)
            applied.emplace_back(m_pSlot.get(), m_slotMask);
        return applied;
    }
    for (std::size_t i = 0; i < m_properties.size(); ++i)
        applied.emplace_back(m_properties[i].get(), m_masks[i]);
    return applied;
}

std::vector<Node*> CGraphPropertyCommand::Targets() const
{
    if (!m_bExpandGroups)
        return GetNodes();
    // Template components stay; a group gives the template components inside it.
    std::vector<Node*> targets;
    for (Node* node : GetNodes())
        cmd::CollectTemplateComponents(node, targets);
    return targets;
}

bool CGraphPropertyCommand::Execute()
{
    if (GetNodes().empty())
        return false;
    // One listed property becomes the base slot: later runs take the single path.
    if (m_properties.size() == 1) {
        // A slot held before is replaced. Applied reads the slot once the list is empty, so it
        // still gives this one pair, and its saved value stays at index 0.
        m_pSlot = std::move(m_properties.front());
        m_slotMask = m_masks.front();
        m_properties.clear();
        m_masks.clear();
    }
    const auto applied = Applied();
    if (applied.empty())
        return false;
    const std::vector<Node*> targets = Targets();

    // Everything is saved before anything is applied.
    m_saved.clear();
    // Nodes below a target are saved too, so that a change reaching further down can be put back.
    // With two properties each node gets two entries, in the order of applied.
    for (Node* target : targets) {
        std::vector<Node*> subtree;
        cmd::CollectSubtree(target, subtree);
        for (Node* node : subtree) {
            Saved saved;
            saved.reserve(applied.size());
            for (const auto& [property, mask] : applied) {
                const Property* own = node->GetProperties().Find(property->GetId());
                // Null records that the node had no property of that id, which Restore answers by
                // removing it. The clone keeps the old value apart from the live one that
                // ApplyProperty may change.
                saved.push_back(own != nullptr ? std::shared_ptr<Property>(own->Clone()) : nullptr);
            }
            m_saved.emplace_back(node, std::move(saved));
        }
    }
    for (const auto& [property, mask] : applied)
        GetDocument().ApplyProperty(targets, *property, mask);

    // One invalid template takes the change back on all targets; nodes that are no template
    // components are not tested. This refusal shows no message, unlike the limit below.
    for (Node* node : targets) {
        const auto* component = dynamic_cast<const CGraphTemplateComponent*>(node);
        if (component != nullptr && !component->IsTemplateValid()) {
            Restore();
            cmd::Announce(GetDocument(), GetNodes(), 0, this);
            return false;
        }
    }
    if (const auto codes = Barcodes(targets); !codes.empty())
        cmd::Announce(GetDocument(), codes, cmd::kUpdateChanged, this);
    if (m_bLimitValid && !FitsLimitRect()) {
        // The old values go back before the message box opens, so nothing that runs while it is
        // open meets the rejected ones.
        Restore();
        UniMessageBox(u"Changes can not be applied because of limited cell size.", qx::ui::MB_OK);
        cmd::Announce(GetDocument(), GetNodes(), 0, this);
        return false;
    }
    cmd::Announce(GetDocument(), GetNodes(), 0, this);
    return true;
}

void CGraphPropertyCommand::Restore()
{
    const auto applied = Applied();
    std::vector<Node*> restored;
    for (const auto& [node, saved] : m_saved) {
        for (std::size_t i = 0; i < saved.size() && i < applied.size(); ++i) {
            const std::uint32_t id = applied[i].first->GetId();
            // The node gets a clone, so it shares no object with the saved entry and m_saved stays
            // good for another Restore.
            if (saved[i] != nullptr)
                node->GetProperties().Set(std::shared_ptr<Property>(saved[i]->Clone()));
            else
                node->GetProperties().Remove(id);
            // Reported after a removal as well as after a set, since both go straight to the
            // node's properties and not through ApplyProperty.
            node->OnPropertyChanged(id);
        }
        restored.push_back(node);
    }
    if (const auto codes = Barcodes(restored); !codes.empty())
        cmd::Announce(GetDocument(), codes, cmd::kUpdateRestored, this);
}

bool CGraphPropertyCommand::Revert()
{
    // m_saved stays filled; a redo through Execute clears it and saves anew.
    Restore();
    cmd::Announce(GetDocument(), GetNodes(), 0, this);
    return true;
}

bool CGraphPropertyCommand::FitsLimitRect() const
{
    // Measures the command's own nodes, not the expanded targets; a null answer means that none
    // lies outside.
    return cmd::FirstOutside(GetNodes(), m_rcLimit) == nullptr;
}

std::unique_ptr<qx::diagram::Command> CGraphPropertyCommand::Clone() const
{
    // Slot, list and saved values are cloned, so running one command leaves the other's values
    // alone, while the nodes are the same for both. With m_saved copied, the new command can be
    // reverted without an Execute of its own.
    auto copy = std::make_unique<CGraphPropertyCommand>(GetDocument());
    if (m_pSlot != nullptr)
        copy->m_pSlot = std::shared_ptr<Property>(m_pSlot->Clone());
    copy->m_slotMask = m_slotMask;
    for (std::size_t i = 0; i < m_properties.size(); ++i)
        copy->AddProperty(std::shared_ptr<Property>(m_properties[i]->Clone()), m_masks[i]);
    copy->AddNodes(GetNodes());
    for (const auto& [node, saved] : m_saved) {
        Saved copies;
        for (const auto& property : saved)
            copies.push_back(property != nullptr ? std::shared_ptr<Property>(property->Clone()) : nullptr);
        copy->m_saved.emplace_back(node, std::move(copies));
    }
    copy->m_rcLimit = m_rcLimit;
    copy->m_bLimitValid = m_bLimitValid;
    copy->m_bExpandGroups = m_bExpandGroups;
    copy->SetUndoable(IsUndoable());
    copy->SetUpdateCode(GetUpdateCode());
    return copy;
}

std::vector<Property*> CGraphPropertyCommand::GetHeldProperties() const
{
    // The order is slot, listed properties, then the saved values node by node without the nulls.
    // The command keeps ownership: the next Execute clears m_saved, so pointers to saved values
    // must not be kept across it.
    std::vector<Property*> held;
    if (m_pSlot != nullptr)
        held.push_back(m_pSlot.get());
    for (const auto& property : m_properties)
        held.push_back(property.get());
    for (const auto& [node, saved] : m_saved)
        for (const auto& property : saved)
            if (property != nullptr)
                held.push_back(property.get());
    return held;
}
