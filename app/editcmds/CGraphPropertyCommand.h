#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/diagram/KitCommands.h"
#include "platform/diagram/Region.h"

// The property change of the editor's components (property pages, the editor strip,
// the projection dialog): one or several properties in one undo step, applied to the
// template components inside groups when asked, and refused when a component's template
// no longer builds or, inside a matrix cell, no longer fits the cell. A refused change
// is taken back before Do reports it.
//
// Every property object of every changed component (and of the members of a group) is
// copied before the first property is applied; undo gives the copies back in the order
// the properties were listed.
class CGraphPropertyCommand : public qx::diagram::PropertyCmd {
public:
    explicit CGraphPropertyCommand(qx::diagram::Document& model);
    // The single-property use: the property and its mask in the base slot.
    CGraphPropertyCommand(qx::diagram::Document& model, std::shared_ptr<qx::diagram::Property> property,
                          std::uint32_t mask = 0xffff);
    ~CGraphPropertyCommand() override;

    // The area the components must stay within (the matrix cell being edited).
    void SetRect(int left, int top, int right, int bottom);
    // Apply to the template components inside groups instead of the groups.
    void SetExpandGroups(bool on) { m_bExpandGroups = on; }
    // Appends a property to apply (in the order added) with its change mask.
    void AddProperty(std::shared_ptr<qx::diagram::Property> property, std::uint32_t mask);
    void AddComponents(const std::vector<qx::diagram::Node*>& nodes) { AddNodes(nodes); }

    std::string GetDescription() const override;
    bool Execute() override;
    bool Revert() override;
    std::unique_ptr<qx::diagram::Command> Clone() const override;
    std::vector<qx::diagram::Property*> GetHeldProperties() const override;
    // Every component's bounds lie within the limit (touching it passes).
    bool FitsLimitRect() const;

    std::size_t GetPropertyCount() const { return m_properties.size(); }

private:
    using Saved = std::vector<std::shared_ptr<qx::diagram::Property>>;
    // What one execution applies: the listed properties, or the base slot.
    std::vector<std::pair<qx::diagram::Property*, std::uint32_t>> Applied() const;
    std::vector<qx::diagram::Node*> Targets() const;
    void Restore();

    qx::diagram::IntRect m_rcLimit{0, 0, 0, 0};
    bool m_bLimitValid = false;
    bool m_bExpandGroups = false;
    std::shared_ptr<qx::diagram::Property> m_pSlot;
    std::uint32_t m_slotMask = 0xffff;
    std::vector<std::shared_ptr<qx::diagram::Property>> m_properties;
    std::vector<std::uint32_t> m_masks;
    // Per changed node, in the order saved: per applied property its object before the
    // change (none when the node had none).
    std::vector<std::pair<qx::diagram::Node*, Saved>> m_saved;
};
