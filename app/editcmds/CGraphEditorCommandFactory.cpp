#include "app/editcmds/CGraphEditorCommandFactory.h"

#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/CGraphScaleCommand.h"
#include "app/editcmds/CGraphUngroupCommand.h"
#include "platform/diagram/Property.h"

using qx::diagram::Command;
using qx::diagram::IntRect;
using qx::diagram::Node;

std::unique_ptr<Command> CGraphEditorCommandFactory::MakeCommand(int kind)
{
    switch (kind) {
    case qx::diagram::kCmdScale:
        return std::make_unique<CGraphScaleCommand>(m_model);
    case qx::diagram::kCmdProperty:
        return std::make_unique<CGraphPropertyCommand>(m_model);
    case qx::diagram::kCmdUngroup:
        return std::make_unique<CGraphUngroupCommand>(m_model);
    default:
        return nullptr;
    }
}

std::unique_ptr<Command> CGraphEditorCommandFactory::MakeScaleCommand(const std::vector<Node*>& components, double sx,
                                                                      double sy, int anchor, const IntRect* limit)
{
    if (components.empty())
        return nullptr;
    auto command = std::make_unique<CGraphScaleCommand>(m_model);
    command->SetFactors(sx, sy);
    command->SetReferencePoint(anchor);
    command->AddNodes(components);
    if (limit != nullptr)
        command->SetRect(limit->left, limit->top, limit->right, limit->bottom);
    return command;
}

std::unique_ptr<Command> CGraphEditorCommandFactory::MakeUngroupCommand(const std::vector<Node*>& components,
                                                                        std::vector<Node*>* cellList)
{
    auto command = std::make_unique<CGraphUngroupCommand>(m_model);
    command->AddNodes(components);
    command->SetCellList(cellList);
    return command;
}

std::unique_ptr<Command> CGraphEditorCommandFactory::MakePropertyCommand(const std::vector<Node*>& components,
                                                                         const qx::diagram::Property& property,
                                                                         std::uint32_t mask, bool expandGroups,
                                                                         const IntRect* limit)
{
    if (components.empty())
        return nullptr;
    auto command = std::make_unique<CGraphPropertyCommand>(m_model, std::shared_ptr<qx::diagram::Property>(property.Clone()),
                                                           mask);
    command->SetExpandGroups(expandGroups);
    command->AddComponents(components);
    if (limit != nullptr)
        command->SetRect(limit->left, limit->top, limit->right, limit->bottom);
    return command;
}

std::unique_ptr<Command> CGraphEditorCommandFactory::MakeTextCommand(const std::vector<Node*>& components,
                                                                     const TextCommandRequest& request,
                                                                     const IntRect* limit)
{
    (void)components, (void)request, (void)limit;
    return nullptr;
}

int CGraphEditorCommandFactory::GetErrorId(const Command& command) const
{
    (void)command;
    return 0;
}

std::unique_ptr<Command> CGraphEditorCommandFactory::MakeMatrixCommand(const std::vector<Node*>& components,
                                                                       std::uint32_t type, double value)
{
    (void)components, (void)type, (void)value;
    return nullptr;
}

std::unique_ptr<Command> CGraphEditorCommandFactory::MakeMatrixContentCommand(
    const std::vector<Node*>& components, int operation, const std::vector<std::vector<Node*>>& givenCells)
{
    (void)components, (void)operation, (void)givenCells;
    return nullptr;
}
