#pragma once
#include <memory>
#include <vector>

#include "platform/diagram/KitCommands.h"
#include "platform/diagram/Region.h"

// The property change of the editor's components (property pages, the editor strip):
// the kit's property command, applied to the template components inside groups when
// asked, and refused when a component's template no longer builds or, inside a matrix
// cell, no longer fits the cell. A refused change is taken back before Do reports it.
class CGraphPropertyCommand : public qx::diagram::PropertyCmd {
public:
    CGraphPropertyCommand(qx::diagram::Document& model, std::shared_ptr<qx::diagram::Property> property,
                          std::uint32_t mask = 0xffff);
    // The area the components must stay within (the matrix cell being edited).
    void SetRect(int left, int top, int right, int bottom);
    // Apply to the template components inside groups instead of the groups.
    void SetExpandGroups(bool on) { m_bExpandGroups = on; }
    // Adds components; with expand groups a group adds the template components in it.
    void AddComponents(const std::vector<qx::diagram::Node*>& nodes);
    bool Execute() override;
    std::unique_ptr<qx::diagram::Command> Clone() const override;
    // Every component's bounds lie within the limit (touching it passes).
    bool FitsLimitRect() const;

private:
    qx::diagram::IntRect m_rcLimit{0, 0, 0, 0};
    bool m_bLimitValid = false;
    bool m_bExpandGroups = false;
};
