/*
 * Runs commands and passes their ownership between two lists, newest at the back.
 */
#include "platform/diagram/History.h"

#include "platform/diagram/Command.h"

namespace qx::diagram {

History::History() = default;
History::~History() = default;

std::unique_ptr<Command> History::Do(std::unique_ptr<Command> command)
{
    if (!command)
        return nullptr;
    if (!command->Execute())
        return command;
    // A command that is not undoable is destroyed once it has run, and the redo list stays.
    if (command->IsUndoable()) {
        m_undo.push_back(std::move(command));
        m_redo.clear();
    }
    return nullptr;
}

bool History::Undo()
{
    if (m_undo.empty())
        return false;
    std::unique_ptr<Command> command = std::move(m_undo.back());
    m_undo.pop_back();
    bool ok = command->Revert();
    // Moved over even when Revert failed, so the caller learns of the failure from the result
    // alone. Redo does the same.
    m_redo.push_back(std::move(command));
    return ok;
}

bool History::Redo()
{
    if (m_redo.empty())
        return false;
    std::unique_ptr<Command> command = std::move(m_redo.back());
    m_redo.pop_back();
    bool ok = command->Execute();
    m_undo.push_back(std::move(command));
    return ok;
}

void History::Clear()
{
    // Redo first: its commands may hold nodes the undo list's commands refer to.
    m_redo.clear();
    m_undo.clear();
}

}  // namespace qx::diagram
