#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/diagram/Command.h"

class CDynamicFieldRef;
class CGraphMatrixComponent;
namespace qx::diagram {
class Node;
}

// A change of what lies in a matrix's cells, the grid staying as it is: clear all cells
// (1), copy the active cell into all cells keeping (2) or after clearing (3) theirs,
// clear the active cell (4), or put a cell edited in place back (5). Putting a cell back
// also carries its changed shared fields (serial, date, time, prompt) to every other
// component of the layout with a field of that name; one of the same name but another
// kind refuses the whole change with a message. Undo gives every cell, and every
// component the fields reached, its content of before.
class CGraphMatrixContentCommand : public qx::diagram::Command {
public:
    using Cells = std::vector<std::vector<std::unique_ptr<qx::diagram::Node>>>;
    using Runs = std::vector<std::unique_ptr<CDynamicFieldRef>>;
    static constexpr int kType = 1026;
    // "Die Änderung kann nicht für alle Komponenten übernommen werden!"
    static constexpr int kConflictMessage = 16200;
    enum Operation : int { kClearAll = 1, kCopyKeep = 2, kCopyClear = 3, kClearActive = 4, kPutBack = 5 };

    explicit CGraphMatrixContentCommand(qx::diagram::Document& model);
    ~CGraphMatrixContentCommand() override;

    void SetOperation(int operation) { m_iOperation = operation; }
    int GetOperation() const { return m_iOperation; }
    void SetCellIndex(int index) { m_iCellIndex = index; }
    int GetCellIndex() const { return m_iCellIndex; }
    // Copies of the given cells (for 5 the first holds the edited components, model space).
    void SetGivenCells(const std::vector<std::vector<qx::diagram::Node*>>& cells);
    // The components the last put-back changed besides the matrix, in the order found.
    const std::vector<qx::diagram::Node*>& GetAffected() const { return m_affected; }

    std::string GetDescription() const override { return "Matrix Content Command"; }
    bool Execute() override;
    bool Revert() override;
    std::unique_ptr<qx::diagram::Command> Clone() const override;

private:
    bool ValidOperation() const { return m_iOperation >= kClearAll && m_iOperation <= kPutBack; }
    // Copies of the matrix's cells, to restore on undo (each matrix its own).
    void SaveCells(const CGraphMatrixComponent& matrix);
    bool PropagateFieldChanges();
    void ApplyTemplates(qx::diagram::Node& component, const Runs& templates, const qx::diagram::Node* edited, bool& ok);

    int m_iOperation = 0;
    Cells m_given;
    std::map<const qx::diagram::Node*, Cells> m_saved;
    int m_iCellIndex = -1;
    std::vector<qx::diagram::Node*> m_affected;
    // Per affected component: its runs (text field, code) or its cells (matrix) before.
    std::vector<Runs> m_savedRuns;
    std::vector<Cells> m_savedMatrixCells;
};
