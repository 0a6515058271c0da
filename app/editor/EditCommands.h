#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/diagram/Region.h"

class CDynamicFieldRef;
class CGraphController;
class CGraphModel;
class CMatrixCellEdit;
class CLayerList;
class IEditorCommandFactory;
struct TextCommandRequest;
namespace qx::diagram {
class Command;
class Node;
class Property;
struct PointF;
}  // namespace qx::diagram

// The layout editor's edits as undoable commands: the factories the kit's gestures and
// the property pages call (move, turn, scale, layers, texts, matrices), each refused as a
// whole when its result would leave the edited cell; insertion of new and pasted
// components, grouping, stacking and marking order, centring, undo and redo, and the
// dialogs that end in a command. The commands of the commands layer come through the
// factory the panel hands over; without one (a preview) the kit's own commands serve
// where they can. The controller owns one.
class CEditCommands {
public:
    using Node = qx::diagram::Node;
    using NodeList = std::vector<Node*>;
    using IntRect = qx::diagram::IntRect;
    using Command = qx::diagram::Command;
    using Runs = std::vector<std::unique_ptr<CDynamicFieldRef>>;

    explicit CEditCommands(CGraphController& controller);
    CEditCommands(const CEditCommands&) = delete;
    CEditCommands& operator=(const CEditCommands&) = delete;

    void SetCommandFactory(IEditorCommandFactory* factory) { m_pCommandFactory = factory; }
    IEditorCommandFactory* GetCommandFactory() const { return m_pCommandFactory; }

    // Each runs its command; the command, or null when refused or failed.
    Command* CreateMoveCommand(const NodeList& components, double dx, double dy);
    Command* CreateRotateCommand(const NodeList& components, int tenths, qx::diagram::PointF centre);
    Command* CreateScaleCommand(const NodeList& components, double sx, double sy, int anchor);
    // The property pages' geometric edits of a component set (each null when refused):
    // a move in 1/10000 mm, a turn in tenths of a degree about the set's centre, a scale
    // about a handle of the set's bounds (0-7, 8 the centre).
    Command* MoveComponents(const NodeList& components, double dx, double dy);
    Command* RotateComponents(const NodeList& components, int tenths);
    Command* ScaleComponents(const NodeList& components, double sx, double sy, int handle);
    // Whether the marking field is an ellipse (the editor's elliptic-field setting); the
    // pages then confine their property changes to the field's rectangle.
    bool IsEllipticField() const;
    // The marking field's rectangle (1/10000 mm, unrotated); empty without a head.
    void GetMarkingRect(IntRect& rect) const;
    Command* CreateLayerCommand(std::unique_ptr<CLayerList> layers);
    Command* CreateSetLayerCommand(const NodeList& components, int layerId, bool flag);
    // The text and code pages' changes: content of a text field, content and text
    // settings of a code (both carry changed shared fields on, within the edited cell or
    // the whole layout), ring marking, and fixed width with the reference point. On
    // failure the reason's text id goes to *error (0: a conflicting shared field).
    Command* CreateTextCommand(const NodeList& components, const Runs& items, int* error);
    Command* CreateTextPropertyCommand(const NodeList& components, const Runs& items,
                                       const qx::diagram::Property& textProperties, int* error);
    Command* CreateTextFormatCommand(const NodeList& components, int ring, float radius, float startAngle,
                                     float endAngle, int ringType, float centreX, float centreY);
    Command* CreateTextPairCommand(const NodeList& components, int fixedWidth, float fieldWidth, int referenceX,
                                   int referenceY);
    // The matrix pages' changes: one grid setting (its flag as type; the marking order
    // 0x40000 and the reference point 1024 through CreateMatrixCommand), and the content
    // operations 1 to 5 with the edited cell's components for 5.
    Command* CreateMatrixPropertyCommand(const NodeList& components, float value, std::uint32_t type);
    Command* CreateMatrixCommand(const NodeList& components, float value, std::uint32_t type);
    Command* CreateMatrixContentCommand(const NodeList& components, int operation,
                                        const std::vector<std::vector<Node*>>& given);

    // The kit's group, ungroup and insertions (the controller's overrides land here).
    bool CreateGroupCommand();
    bool CreateUngroupCommand();
    bool InsertComponent(std::unique_ptr<Node> component);
    bool InsertComponents(std::vector<std::unique_ptr<Node>> components, int mode);
    // Puts a new component on the active layer (a matrix keeps its own), with the
    // layer's parameter index when asked and the job's parameter set has it.
    void AssignActiveLayer(Node* component, bool withIndex);
    // "_Copy" appended to the name, cut to at most 30 bytes on a character boundary;
    // group members each.
    static void RenameAsCopy(Node* component);
    static std::string CopyName(const std::string& name);

    // The menus' and tool bars' edits.
    void OnUndo();
    void OnRedo();
    void OnGroup();
    void OnUngroup();
    void OnBringToFront();
    void OnSendToBack();
    void OnMarkingOrderForward();
    void OnMarkingOrderBack();
    void OnCenterSelection();
    void OnProjectionDialog();
    void OnLayersDialog();
    void OnTemplateProperties();

private:
    // The cell edit, whose rectangle confines every command's result.
    CMatrixCellEdit& Cells() const;
    Command* ExecuteText(const NodeList& components, const TextCommandRequest& request, int* error);
    void OrderStep(int direction);
    void MoveToLayerEnd(bool front);
    // After an undo or redo of a resize, each resized component's begin-scale hook.
    void AfterResize(const Command& command);

    CGraphController& m_controller;
    CGraphModel& m_model;
    IEditorCommandFactory* m_pCommandFactory = nullptr;
};
