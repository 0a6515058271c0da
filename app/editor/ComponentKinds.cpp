/*
 * Holds one constant table that ties each component kind to its type name, factory, property page
 * and creation tool, with lookups that scan it or index it by id. SetKindName gives a component
 * its type name and KindOf compares the node's name with the table, so the catalogue text behind
 * typeText and the typeName of the same row have to agree. Where two rows share a name, their
 * matches functions decide. The order of the rows is checked while compiling, because Kind uses
 * the id as the index.
 */
#include "app/editor/ComponentKinds.h"

#include <stdexcept>
#include <string>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/components/CGraphLogoComponent.h"
#include "app/editor/CGraphController.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/controls/ControlText.h"
#include "diagramview/Interaction.h"

namespace qx::editor {
namespace {

using C = CGraphController;
using W = IEditorWindows;
namespace view = qx::diagram::view;

// The code type of 2-D codes in the symbology set.
constexpr int kIdMatrixCodeType = 20;

// Each instantiation is a plain function whose address fits the make field, so the table can stay
// constexpr; the return converts to a pointer to the base class.
template <class T>
std::unique_ptr<CGraphTemplateComponent> Make()
{
    return std::make_unique<T>();
}

std::unique_ptr<CGraphTemplateComponent> MakeIdMatrix()
{
    auto code = std::make_unique<CGraphBarcodeComponent>();
    // This value is what IsIdMatrix looks for; without it the new code would be taken for a linear
    // one. ParseIdMatrix sets the same 20 as a literal, so the two change together.
    code->GetSymbology()->SetCodeType(kIdMatrixCodeType);
    return code;
}

bool IsIdMatrix(const qx::diagram::Node& node)
{
    auto* code = dynamic_cast<const CGraphBarcodeComponent*>(&node);
    const CGraphBarcodeProperties* set = code != nullptr ? code->GetSymbology() : nullptr;
    return set != nullptr && set->GetCodeType() == kIdMatrixCodeType;
}

// The exact opposite of IsIdMatrix, so one of the two barcode rows matches, and not both. It is
// also true for nodes that are no barcode, which is why KindOf compares the name first.
bool IsLinearCode(const qx::diagram::Node& node)
{
    return !IsIdMatrix(node);
}

using K = ComponentKindId;
// clang-format off
constexpr ComponentKind kKinds[] = {
    {K::Text, 7305, "TextComponent", "CGraphTextFieldComponent", Make<CGraphTextFieldComponent>,
     "BEG_TEXTCOMP ... END_TEXTCOMP, a line of plain text",
     W::kPageText, "CGraphTextPP",
     {C::kIdTextTool, C::kToolText, view::kStateRectangle, 0, 10, 10}},
    {K::Polyline, 7313, "PolygonComponent", "CGraphPolygonComponent", Make<CGraphPolygonComponent>,
     "LINE, RLINE, POLYGON",
     W::kPagePolygon, "CGraphLinePP",
     {C::kIdPolylineTool, -1, view::kStatePolyline, 0, 0, 0}},
    {K::Rectangle, 7316, "RectComponent", "CGraphRectComponent", Make<CGraphRectComponent>,
     "RECT",
     W::kPageRect, "CGraphRectPP",
     {C::kIdRectangleTool, C::kToolRectangle, view::kStateRectangle, 0, 20, 10}},
    {K::Ellipse, 7345, "EllipseComponent", "CGraphEllipseComponent", Make<CGraphEllipseComponent>,
     "ARC, ELLIPSE",
     W::kPageEllipse, "CGraphEllipsePP",
     {C::kIdEllipseTool, C::kToolEllipse, view::kStateEllipse, 0, 20, 10}},
    // The palette shows the spline tool greyed: splines come from templates only.
    {K::Spline, 7321, "BBSplineComponent", "CGraphBBSplineComponent", Make<CGraphBBSplineComponent>,
     "BBSPLINE",
     W::kPageSpline, "CGraphBBSplinePP",
     {C::kIdSplineTool, -1, -1, 0, 0, 0}},
    {K::Barcode, 7340, "BarcodeComponent", "CGraphBarcodeComponent", Make<CGraphBarcodeComponent>,
     "BC",
     W::kPageBarcode, "CGraphBarcodePP",
     {C::kIdBarcodeTool, C::kToolBarcode, view::kStateRectangle, 0, 40, 15}, IsLinearCode},
    {K::IdMatrix, 7340, "BarcodeComponent", "CGraphBarcodeComponent", MakeIdMatrix,
     "IDMATRIX",
     W::kPageIdMatrix, "CGraphIDMatrixPP",
     {C::kIdIdMatrixTool, C::kToolIdMatrix, view::kStateRectangle, 0, 10, 10}, IsIdMatrix},
    // The logo tool's right click places the logo where the database keeps it
    // (CGraphController::kToolLogoStored, for that one placement).
    {K::Logo, 7358, "LogoComponent", "CGraphLogoComponent", Make<CGraphLogoComponent>,
     "LOGO",
     W::kPageLogo, "CGraphLogoPP",
     {C::kIdLogoTool, C::kToolLogo, view::kStatePlace, C::kCursorLogoTool, 0, 0}},
    {K::Matrix, 7390, "MatrixComponent", "CGraphMatrixComponent", Make<CGraphMatrixComponent>,
     "MATRIX, MATRIXCELL ... ENDMATRIXCELL",
     W::kPageMatrix, "CGraphMatrixPP",
     {C::kIdMatrixTool, C::kToolMatrix, view::kStateRectangle, 0, 20, 20}},
};
// clang-format on

constexpr bool RowsFollowIds()
{
    // index is both the expected id and the row count. Without the Logo row, Matrix (8) would meet
    // index 7 and fail; without the last row the loop passes, but the count ends at 8 instead of
    // 9.
    int index = 0;
    for (const ComponentKind& kind : kKinds)
        if (static_cast<int>(kind.id) != index++)
            return false;
    return index == kComponentKindCount;
}
static_assert(RowsFollowIds(), "every component kind has one row, in the order of its id");

}  // namespace

std::span<const ComponentKind> ComponentKinds()
{
    return kKinds;
}

const ComponentKind& Kind(ComponentKindId id)
{
    const int index = static_cast<int>(id);
    // The range is tested before the table is read, so an id cast from -1 or 9 throws instead of
    // reading outside it.
    if (index < 0 || index >= kComponentKindCount || kKinds[index].id != id)
        throw std::logic_error("component kind " + std::to_string(index) + " has no row in the kind table");
    return kKinds[index];
}

const ComponentKind* KindOf(const qx::diagram::Node& node)
{
    const std::string name = node.GetName();
    // A barcode with code type 20 matches the name of the Barcode row, is refused by IsLinearCode
    // and goes on to the IdMatrix row.
    for (const ComponentKind& kind : kKinds)
        if (name == kind.typeName && (kind.matches == nullptr || kind.matches(node)))
            return &kind;
    return nullptr;
}

const ComponentKind* KindOfToolCommand(int command)
{
    // The spline row is found as well although its gesture is -1, so a result does not mean that
    // the tool can draw.
    for (const ComponentKind& kind : kKinds)
        if (kind.tool.command == command)
            return &kind;
    return nullptr;
}

const ComponentKind* KindOfToolMode(int mode)
{
    // -1 stands for no mode of its own and appears in the Polyline and Spline rows; without this
    // test, looking up -1 would return one of them.
    if (mode < 0)
        return nullptr;
    for (const ComponentKind& kind : kKinds)
        if (kind.tool.mode == mode)
            return &kind;
    return nullptr;
}

void SetKindName(qx::diagram::Node& node, ComponentKindId id)
{
    // The qualified call runs the base class's SetName even if the component's class overrides it.
    node.qx::diagram::Node::SetName(qx::appui::LoadText(Kind(id).typeText));
}

}  // namespace qx::editor
