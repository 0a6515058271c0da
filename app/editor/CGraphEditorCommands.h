#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/diagram/Command.h"
#include "platform/diagram/KitCommands.h"

class CDynamicFieldRef;
class CGraphModel;
class CGraphTemplateComponent;
class CLayerList;

// The layout editor's own undoable commands. The controller makes and sets them up and
// runs them through the model (CGraphModel::Do).

// Moves the one selected component a step in the stacking order: forward to the place
// before it, back to the place after it; then every component is numbered again.
class CGraphOrderUpDownCommand : public qx::diagram::Command {
public:
    static constexpr int kType = 10;
    explicit CGraphOrderUpDownCommand(CGraphModel& model);
    std::string GetDescription() const override { return "OrderUpDown Command"; }
    // 1 forward (default), 0 back.
    void SetDirection(int direction) { m_iDirection = direction; }
    // The controller's live selection; the command looks at it when it first runs.
    void SetSelection(const std::vector<qx::diagram::Node*>* selection) { m_pSelection = selection; }
    // Always succeeds; with a selection of other than one component nothing moves.
    bool Execute() override;
    // Takes back the step, when one was made.
    bool Revert() override;

private:
    bool Step(bool forward);
    void Renumber();

    CGraphModel& m_model;
    const std::vector<qx::diagram::Node*>* m_pSelection = nullptr;
    int m_iDirection = 1;
    qx::diagram::Node* m_pComponent = nullptr;
    bool m_bMoved = false;
};

// Groups the command's components (the same group again on redo); with a target list
// (a matrix cell's components) the members and the group change places in it too.
class CGraphGroupCommand : public qx::diagram::GroupCmd {
public:
    explicit CGraphGroupCommand(CGraphModel& model);
    void SetTargetList(std::vector<qx::diagram::Node*>* list) { m_pTarget = list; }
    bool Execute() override;
    bool Revert() override;
    // A copy of the grouping without the target list.
    std::unique_ptr<qx::diagram::Command> Clone() const override;

private:
    CGraphModel& m_model;
    std::vector<qx::diagram::Node*>* m_pTarget = nullptr;
};

// Inserts components and keeps the template's dynamic fields consistent: a date, time,
// serial or prompt of the inserted components replaces the field of the same name and
// kind in the other components. A field of the same name but another kind refuses the
// insertion (message 16200); the model is then as before and nothing is recorded.
class CGraphInsertCommand : public qx::diagram::InsertCmd {
public:
    explicit CGraphInsertCommand(CGraphModel& model);
    ~CGraphInsertCommand() override;
    // The other components to reconcile are all of the model's.
    void SetTopLevel(bool on) { m_bTopLevel = on; }
    // A component list to append to (a matrix cell's); clears the top-level flag.
    void SetTargetList(std::vector<qx::diagram::Node*>* list)
    {
        m_pTarget = list;
        m_bTopLevel = false;
    }
    bool Execute() override;
    bool Revert() override;
    // A copy of a command not yet run: copies of the components to insert with the same
    // flag and target list.
    std::unique_ptr<qx::diagram::Command> Clone() const override;

private:
    using Fields = std::vector<std::unique_ptr<CDynamicFieldRef>>;
    bool Reconcile();
    void RestoreChanged();
    void DiscardSaved();

    CGraphModel& m_model;
    bool m_bTopLevel = false;
    std::vector<qx::diagram::Node*>* m_pTarget = nullptr;
    // Per changed component its former fields.
    std::vector<CGraphTemplateComponent*> m_changed;
    std::vector<Fields> m_saved;
};

// Replaces the model's layer list (the layer dialog's result); undo puts the former back.
class CGraphLayerCommand : public qx::diagram::Command {
public:
    static constexpr int kType = 1025;
    explicit CGraphLayerCommand(CGraphModel& model);
    ~CGraphLayerCommand() override;
    std::string GetDescription() const override { return "Layer Command"; }
    void SetAfterList(std::unique_ptr<CLayerList> list);
    void SetBeforeList(std::unique_ptr<CLayerList> list);
    bool Execute() override;
    bool Revert() override;
    std::unique_ptr<qx::diagram::Command> Clone() const override;

private:
    bool Apply(const CLayerList* list);

    CGraphModel& m_model;
    std::unique_ptr<CLayerList> m_pAfter;
    std::unique_ptr<CLayerList> m_pBefore;
};

// Puts components (and every template component inside groups) on a layer; undo gives
// each its former layer back.
class CSetLayerCommand : public qx::diagram::Command {
public:
    static constexpr int kType = 10;
    CSetLayerCommand(CGraphModel& model, qx::diagram::Node* component, int layerId, bool update);
    CSetLayerCommand(CGraphModel& model, const std::vector<qx::diagram::Node*>& components, int layerId, bool update);
    ~CSetLayerCommand() override;
    std::string GetDescription() const override { return "SetLayer Command"; }
    bool Execute() override;
    bool Revert() override;

private:
    void Record(qx::diagram::Node* node);
    void SetLayer(qx::diagram::Node* node);
    void RestoreLayer(qx::diagram::Node* node);

    CGraphModel& m_model;
    int m_iLayerId;
    bool m_bUpdate;
    std::vector<qx::diagram::Node*> m_components;
    // Former layer id by component id.
    std::map<std::uint32_t, int> m_formerLayers;
    // A matrix's cells as they were, by component id.
    std::map<std::uint32_t, std::vector<std::vector<std::unique_ptr<qx::diagram::Node>>>> m_savedCells;
};
