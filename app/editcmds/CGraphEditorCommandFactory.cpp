/*
 * Builds the diagram editor's undoable commands and hands each one to the caller as a unique_ptr,
 * so the caller owns it and nothing is executed here. Every command is constructed on the
 * factory's own m_model. MakeCommand gives a bare command chosen by its kind number, while the
 * other Make methods also load the target components and the settings of one operation. Null is a
 * normal result: it stands for an unknown kind or, in all the loading methods but the ungroup one,
 * for an empty component list.
 */
#include "app/editcmds/CGraphEditorCommandFactory.h"

#include "app/editcmds/CGraphMatrixCommand.h"
#include "app/editcmds/CGraphMatrixContentCommand.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/CGraphScaleCommand.h"
#include "app/editcmds/CGraphTextCommand.h"
#include "app/editcmds/CGraphUngroupCommand.h"
#include "platform/diagram/Property.h"

using qx::diagram::Command;
using qx::diagram::IntRect;
using qx::diagram::Node;

// Only the model is set on the result, so components and parameters still have to be supplied by
// the caller. The kinds come from two places, the qx::diagram constants and the kType of some
// command classes; they share one switch, so two equal values would not compile.
std::unique_ptr<Command> CGraphEditorCommandFactory::MakeCommand(int kind)
{
    switch (kind) {
    case qx::diagram::kCmdScale:
        return std::make_unique<CGraphScaleCommand>(m_model);
    case qx::diagram::kCmdProperty:
        return std::make_unique<CGraphPropertyCommand>(m_model);
    case qx::diagram::kCmdUngroup:
        return std::make_unique<CGraphUngroupCommand>(m_model);
    case CGraphTextCommand::kType:
        return std::make_unique<CGraphTextCommand>(m_model);
    case CGraphMatrixCommand::kType:
        return std::make_unique<CGraphMatrixCommand>(m_model);
    case CGraphMatrixContentCommand::kType:
        return std::make_unique<CGraphMatrixContentCommand>(m_model);
    default:
        return nullptr;
    }
}

std::unique_ptr<Command> CGraphEditorCommandFactory::MakeScaleCommand(const std::vector<Node*>& components, double sx,
                                                                      double sy, int anchor, const IntRect* limit)
{
    // With nothing to scale there is no command, so callers must test the result before using it.
    if (components.empty())
        return nullptr;
    auto command = std::make_unique<CGraphScaleCommand>(m_model);
    command->SetFactors(sx, sy);
    command->SetReferencePoint(anchor);
    command->AddNodes(components);
    // A null limit means no rectangle is set; otherwise the four edges are passed by value and the
    // pointer itself is not handed on.
    if (limit != nullptr)
        command->SetRect(limit->left, limit->top, limit->right, limit->bottom);
    return command;
}

// Unlike its siblings, this one returns a command even for an empty list, so a non-null result
// does not prove there is something to ungroup. The cellList pointer is passed on as it is, null
// included.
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
    // The command shares ownership of a clone, not of the caller's property, which therefore need
    // not outlive this call.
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
    if (components.empty())
        return nullptr;
    auto command = std::make_unique<CGraphTextCommand>(m_model);
    command->AddNodes(components);
    command->SetBarcodeTarget(request.barcode);
    command->SetMode(request.mode);
    // The mode decides which request fields are read; fields belonging to another mode are
    // ignored. A ring request with fieldWidth filled in, for example, never passes that width on.
    switch (request.mode) {
    case TextCommandRequest::kContent:
        if (request.runs != nullptr)
            command->SetNewElements(*request.runs);
        // Text properties go along only for a barcode target; for plain text they are skipped even
        // when given.
        if (request.barcode && request.textProperties != nullptr)
            command->SetTextProperties(*request.textProperties);
        // An explicit scope wins: wholeModel counts only when scope is null.
        if (request.scope != nullptr)
            command->SetScope(*request.scope);
        else
            command->SetWholeModelScope(request.wholeModel);
        break;
    case TextCommandRequest::kRing:
        command->SetRing(request.ring, request.radius, request.startAngle, request.endAngle, request.ringType,
                         request.centreX, request.centreY);
        break;
    // Any mode other than kContent and kRing lands here and is treated as a field width change.
    default:
        command->SetFieldWidth(request.fixedWidth, request.fieldWidth);
        command->SetReferencePoint(request.referenceX, request.referenceY);
        break;
    }
    if (limit != nullptr)
        command->SetRect(limit->left, limit->top, limit->right, limit->bottom);
    return command;
}

int CGraphEditorCommandFactory::GetErrorId(const Command& command) const
{
    // The pointer form of dynamic_cast yields null for other command types instead of throwing, so
    // those report 0.
    const auto* text = dynamic_cast<const CGraphTextCommand*>(&command);
    return text != nullptr ? text->GetErrorId() : 0;
}

// Takes no limit rectangle, so this command can't be confined to a marked area here.
std::unique_ptr<Command> CGraphEditorCommandFactory::MakeMatrixCommand(const std::vector<Node*>& components,
                                                                       std::uint32_t type, double value)
{
    if (components.empty())
        return nullptr;
    auto command = std::make_unique<CGraphMatrixCommand>(m_model);
    command->AddNodes(components);
    command->Request(type, value);
    return command;
}

std::unique_ptr<Command> CGraphEditorCommandFactory::MakeMatrixContentCommand(
    const std::vector<Node*>& components, int operation, const std::vector<std::vector<Node*>>& givenCells)
{
    if (components.empty())
        return nullptr;
    auto command = std::make_unique<CGraphMatrixContentCommand>(m_model);
    command->AddNodes(components);
    command->SetOperation(operation);
    command->SetGivenCells(givenCells);
    return command;
}
