#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/diagram/Region.h"

class CDynamicFieldRef;
namespace qx::diagram {
class Command;
class Node;
class Property;
}  // namespace qx::diagram

// The editor's commands that live in the commands layer above the editor (property,
// scale, ungroup, text and matrix commands): the controller and the model ask this
// factory for them. The commands layer hands its factory to the controller and the model
// when the editor is made; without it the controller falls back to the kit's commands
// where the kit has one and makes none of the others.
//
// Each Make... returns a command filled and ready for the model's Do; none when the
// request cannot give one. A limit rectangle, when given, is the area the result must
// stay within (the matrix cell being edited).

// What a text command changes (the text, ring and field pages and the code pages).
struct TextCommandRequest {
    enum Mode : int { kNone = 0, kContent = 1, kRing = 2, kField = 3 };
    int mode = kNone;
    // The content acts on codes (runs and text settings of a barcode), else on text fields.
    bool barcode = false;
    // Content: the new runs (copied by the command).
    const std::vector<std::unique_ptr<CDynamicFieldRef>>* runs = nullptr;
    // Code content: the text settings to apply with it (copied); may be none.
    const qx::diagram::Property* textProperties = nullptr;
    // Where changed shared fields are carried: every top-level component, or the given
    // components (a matrix cell's), or nowhere.
    bool wholeModel = false;
    const std::vector<qx::diagram::Node*>* scope = nullptr;
    // Ring: on or off, radius, start and end angle, type (0 inside, 1 outside), centre (mm).
    int ring = 0;
    float radius = 0, startAngle = 0, endAngle = 0;
    int ringType = 0;
    float centreX = 0, centreY = 0;
    // Field: fixed width on and the visible width (mm), the reference point (1..3 each).
    int fixedWidth = 0;
    float fieldWidth = 0;
    int referenceX = 0, referenceY = 0;
};

class IEditorCommandFactory {
public:
    // An empty command of that kind (the command's type number) on the editor's model, for
    // the caller to fill; null when the kind is not known.
    virtual std::unique_ptr<qx::diagram::Command> MakeCommand(int kind) = 0;

    // The resize of components by (sx, sy) about the anchor handle (0..8).
    virtual std::unique_ptr<qx::diagram::Command> MakeScaleCommand(const std::vector<qx::diagram::Node*>& components,
                                                                   double sx, double sy, int anchor,
                                                                   const qx::diagram::IntRect* limit) = 0;
    // The ungroup of the components named "Group"; a matrix cell's component list is
    // kept in step when given.
    virtual std::unique_ptr<qx::diagram::Command> MakeUngroupCommand(const std::vector<qx::diagram::Node*>& components,
                                                                     std::vector<qx::diagram::Node*>* cellList) = 0;
    // The property change (values named by mask) of the components, or of the template
    // components inside groups with expandGroups.
    virtual std::unique_ptr<qx::diagram::Command> MakePropertyCommand(const std::vector<qx::diagram::Node*>& components,
                                                                      const qx::diagram::Property& property,
                                                                      std::uint32_t mask, bool expandGroups,
                                                                      const qx::diagram::IntRect* limit) = 0;
    virtual std::unique_ptr<qx::diagram::Command> MakeTextCommand(const std::vector<qx::diagram::Node*>& components,
                                                                  const TextCommandRequest& request,
                                                                  const qx::diagram::IntRect* limit) = 0;
    // The text id of the reason a text command failed (0 when none or another command).
    virtual int GetErrorId(const qx::diagram::Command& command) const = 0;
    // A matrix grid setting: type is the setting's flag, value its new value (whole
    // numbers for the counts, groups, turns, reference point and marking order).
    virtual std::unique_ptr<qx::diagram::Command> MakeMatrixCommand(const std::vector<qx::diagram::Node*>& components,
                                                                    std::uint32_t type, double value) = 0;
    // A matrix content change (1 clear all, 2 copy the active cell to all, 3 the same
    // after clearing, 4 clear the active cell, 5 put edited content back); given cells
    // are copied.
    virtual std::unique_ptr<qx::diagram::Command> MakeMatrixContentCommand(
        const std::vector<qx::diagram::Node*>& components, int operation,
        const std::vector<std::vector<qx::diagram::Node*>>& givenCells) = 0;

protected:
    ~IEditorCommandFactory() = default;
};
