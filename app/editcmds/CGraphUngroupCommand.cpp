/*
 * Keeps an optional component list in step with the kit's ungroup. Execute notes each group's
 * children before the base call dissolves it, and both directions change the list only after the
 * base call has succeeded.
 */
#include "app/editcmds/CGraphUngroupCommand.h"

#include <algorithm>

#include "platform/diagram/Node.h"

using qx::diagram::Node;

CGraphUngroupCommand::CGraphUngroupCommand(qx::diagram::Document& model) : UngroupCmd(model) {}

bool CGraphUngroupCommand::Execute()
{
    m_members.clear();
    for (Node* node : GetNodes())
        if (node->IsGroup() && node->GetName() == qx::diagram::GroupNode::kGroupName) {
            std::vector<Node*> members;
            for (const auto& child : node->GetChildren())
                members.push_back(child.get());
            m_members.emplace_back(node, std::move(members));
        }
    if (!UngroupCmd::Execute())
        return false;
    if (m_pCellList != nullptr)
        for (const auto& [group, members] : m_members)
            if (std::erase(*m_pCellList, group) > 0)
                m_pCellList->insert(m_pCellList->end(), members.begin(), members.end());
    return true;
}

bool CGraphUngroupCommand::Revert()
{
    if (!UngroupCmd::Revert())
        return false;
    if (m_pCellList != nullptr)
        for (const auto& [group, members] : m_members) {
            bool held = false;
            // The erase stands left of the || so that it runs for every member; the other way
            // round it would stop after the first one found.
            for (Node* member : members)
                held = std::erase(*m_pCellList, member) > 0 || held;
            if (held)
                m_pCellList->push_back(group);
        }
    return true;
}
