#pragma once
#include <memory>
#include <span>
#include <string_view>

class CGraphTemplateComponent;
namespace qx::diagram {
class Node;
}

// The layout editor's component kinds, one row each: what the reader, the creation tools,
// the controller's page choice and tool commands know of a kind is read here rather
// than spelt out in each of them. A component is of a kind by its kit type name (the
// catalogue text the reader and the tools give it); the barcode class serves two kinds,
// told apart by its code type. Groups are no kind: they take the general page.
//
// A new kind adds its id and its row (ComponentKinds.cpp); a row missing for an id stops
// the build, and ComponentKindsTest checks each row against the parser, the class factory,
// the property container's pages and the tool palette.
namespace qx::editor {

enum class ComponentKindId : int {
    Text,
    Polyline,
    Rectangle,
    Ellipse,
    Spline,
    Barcode,
    IdMatrix,
    Logo,
    Matrix,
};
inline constexpr int kComponentKindCount = 9;

// How a creation tool is picked and used: its tool bar command, the tool mode it sets
// (CGraphController::ToolMode; -1: none of its own, the mode stays), the kit's drawing
// gesture it starts (view::kState*; -1: the kind has no working tool) and the cursor it
// shows (0: the gesture's own), and the size in millimetres of the component a single
// click places (0 by 0: a click places none).
struct ComponentTool {
    int command = 0;
    int mode = -1;
    int gesture = -1;
    int cursor = 0;
    double clickWidthMm = 0;
    double clickHeightMm = 0;
};

struct ComponentKind {
    ComponentKindId id;
    // The kit type name the component carries: its catalogue text and that text.
    int typeText;
    std::string_view typeName;
    // The record's class name (the class factory's key for clipboard and drops) and an
    // empty component of the kind (for the IdMatrix kind a barcode set to 2-D code).
    std::string_view archiveClass;
    std::unique_ptr<CGraphTemplateComponent> (*make)();
    // The template statements the reader makes it from; its own class writes it back
    // (UpdateTemplate).
    std::string_view statements;
    // Its page of the property bar (IEditorWindows::kPage*) and that page's class, which
    // the property container makes for the slot (CGraphPropertyContainer::MakePage, or
    // the factory a higher layer registers for it).
    int page;
    std::string_view pageClass;
    ComponentTool tool;
    // For kinds that share a type name: whether the component is of this one.
    bool (*matches)(const qx::diagram::Node&) = nullptr;
};

// Every row, in the order of ComponentKindId.
std::span<const ComponentKind> ComponentKinds();
// The row of an id; std::logic_error for an id without one.
const ComponentKind& Kind(ComponentKindId id);
// The kind of a component by its type name (and code type); null for groups and nodes
// of no kind.
const ComponentKind* KindOf(const qx::diagram::Node& node);
// The kind whose creation tool has that tool bar command, or that tool mode; null when
// none (the selection, zoom and measure tools).
const ComponentKind* KindOfToolCommand(int command);
const ComponentKind* KindOfToolMode(int mode);
// Gives the node its kind's type name.
void SetKindName(qx::diagram::Node& node, ComponentKindId id);

}  // namespace qx::editor
