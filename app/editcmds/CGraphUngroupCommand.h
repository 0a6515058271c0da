#pragma once
#include <utility>
#include <vector>

#include "platform/diagram/KitCommands.h"

// Dissolves the command's groups (components named "Group"; a renamed group stays
// whole), as the kit's ungroup does. While a matrix cell is edited its component list
// is kept in step: a dissolved group is replaced in it by its members, in member order,
// and undo puts the group back in their place.
class CGraphUngroupCommand : public qx::diagram::UngroupCmd {
public:
    explicit CGraphUngroupCommand(qx::diagram::Document& model);
    // The component list of the cell being edited; not owned, it must outlive the use.
    void SetCellList(std::vector<qx::diagram::Node*>* list) { m_pCellList = list; }
    bool Execute() override;
    bool Revert() override;

private:
    std::vector<qx::diagram::Node*>* m_pCellList = nullptr;
    // Per dissolved group its members, as they were when it was dissolved.
    std::vector<std::pair<qx::diagram::Node*, std::vector<qx::diagram::Node*>>> m_members;
};
