#pragma once
#include <memory>
#include <vector>

namespace qx::diagram {
class Command;
class Node;
}  // namespace qx::diagram

// The editor's commands that live in the commands layer above the editor (property,
// layer, fill, alignment, ... commands): the controller and the model ask this factory
// for them by kind. The commands layer hands its factory to the controller and the model
// when the editor is made; without it no such command is made.

class IEditorCommandFactory {
public:
    // A command of that kind (the command's type number) made for the current
    // selection; null when the kind is not known or does not apply.
    virtual std::unique_ptr<qx::diagram::Command> MakeCommand(int kind) = 0;

    // A matrix content change (1 clear all, 2 copy the active cell to all, 3 the same
    // after clearing, 4 clear the active cell, 5 put edited content back); given cells
    // are copied.
    virtual std::unique_ptr<qx::diagram::Command> MakeMatrixContentCommand(
        const std::vector<qx::diagram::Node*>& components, int operation,
        const std::vector<std::vector<qx::diagram::Node*>>& givenCells) = 0;

protected:
    ~IEditorCommandFactory() = default;
};
