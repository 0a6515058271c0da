#pragma once
#include <memory>
#include <vector>

// Undo and redo of commands. Do runs a command: on success it goes on the undo list and
// the redo list is released; on failure it is not recorded and comes back to the caller.
// Undo reverts the last command and moves it to the redo list; Redo executes that same
// object again and moves it back.

namespace qx::diagram {

class Command;

class History {
public:
    History();
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // None when the command ran (recorded if undoable); the command when it failed.
    std::unique_ptr<Command> Do(std::unique_ptr<Command> command);
    // False when there is nothing to undo or redo, or the command's own result.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // Oldest first.
    const std::vector<std::unique_ptr<Command>>& GetUndoList() const { return m_undo; }
    const std::vector<std::unique_ptr<Command>>& GetRedoList() const { return m_redo; }
    void Clear();

private:
    std::vector<std::unique_ptr<Command>> m_undo;
    std::vector<std::unique_ptr<Command>> m_redo;
};

}  // namespace qx::diagram
