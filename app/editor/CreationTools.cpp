// The drawing tools' ends: each builds the new component, gives it the defaults of its
// kind and inserts it on the active layer (into the edited cell during a cell edit)
// as one undoable step. Then the tool stays ready (sticky) or the tool bar goes back
// to the selection tool.
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/components/CGraphLogoComponent.h"
#include "app/editor/ComponentKinds.h"
#include "app/editor/CreationTools.h"

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/IEditorSession.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CTestPatternBuilder.h"
#include "app/editor/DisplaySwitches.h"
#include "app/editor/EditCommands.h"
#include "app/editor/IEditorWindows.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editor/MeasureTool.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/TemplateDrawing.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/devices/CInfoDC.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Database.h"
#include "core/persist/Guid.h"
#include "core/persist/Rounding.h"
#include "core/templatetext/CParseContext.h"
#include "diagramview/View.h"
#include "platform/diagram/EditSwitches.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
namespace view = qx::diagram::view;

namespace {

constexpr unsigned kMsgRenderFailed = 16224;
constexpr int kDataMatrix = 5;
constexpr int kLastIdMatrixType = 11;
// The last 2-D code kind whose text type is chosen; the others take ASCII (5).
constexpr int kLastTextTypedMatrix = 4;
constexpr int kAsciiText = 5;
constexpr unsigned kMsgNoLogo = 16051;
constexpr unsigned kMsgLogoOutside = 16167;
// Half the page, whole millimetres.
constexpr int kHalfPageWidthMm = CGraphModel::kPageWidth / 20000;
constexpr int kHalfPageHeightMm = CGraphModel::kPageHeight / 20000;
// Curve flattening step (µm) when a logo's size is measured.
constexpr float kExtentCurveStep = 10.0f;
// A logo placed without an actual job.
constexpr int kDefaultLogoSizeMm = 20;

// One text run: a constant text at the height, in the default font, left aligned.
std::unique_ptr<CDynamicFieldRef> ConstantRun(const char* text, float height)
{
    auto run = std::make_unique<CDynamicFieldRef>();
    run->SetField(CPrompt::MakeConstant(text));
    run->m_fHeight = height;
    run->m_strFontName = CDatabaseClient::GetDefaultFontName();
    run->m_strAlignment = "Left";
    return run;
}

void Repaint(qx::diagram::view::View& view, const IntRect& rect)
{
    // The rectangle and a millimetre around it.
    view.InvalidateLogical({rect.left - 10000, rect.top - 10000, rect.right + 10000, rect.bottom + 10000});
}

// The placement translation of a component, added to what it has.
void Translate(Node& node, double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return;
    qx::diagram::Xform t = node.GetTransform() ? *node.GetTransform() : qx::diagram::Xform{};
    t.dx += dx;
    t.dy += dy;
    node.SetTransform(t);
}

}  // namespace

CCreationTools::CCreationTools(CGraphController& controller) : m_controller(controller) {}

void CCreationTools::SetToolMode(int mode)
{
    if (m_nToolMode == CGraphController::kToolMeasure)
        m_controller.Measure().ToggleMeasurement();
    m_nToolMode = mode;
}

bool CCreationTools::StartTool(int command)
{
    const qx::editor::ComponentKind* kind = qx::editor::KindOfToolCommand(command);
    if (kind == nullptr || kind->tool.gesture < 0)
        return false;
    // A tool without a mode of its own keeps the mode, but it too ends a measurement.
    if (kind->tool.mode >= 0)
        SetToolMode(kind->tool.mode);
    else if (m_nToolMode == CGraphController::kToolMeasure)
        m_controller.Measure().ToggleMeasurement();
    m_controller.SetTool(kind->tool.gesture);
    if (kind->tool.cursor != 0)
        m_controller.LoadCursor(kind->tool.cursor);
    return true;
}

void CCreationTools::FinishNewComponent(CGraphTemplateComponent& component, qx::editor::ComponentKindId kind) const
{
    m_controller.Display().ApplyToNew(component);
    qx::editor::SetKindName(component, kind);
    component.SetUid(NewGuidId().c_str());
    // A text built before the component had its uid would be saved without it, and the
    // template opened again (where every component gets one) saved otherwise.
    if (!component.GetTemplateText().empty())
        component.UpdateTemplate();
}

void CCreationTools::EndOfTool()
{
    if (m_bStickyTool)
        return;  // the kit keeps the tool ready
    if (m_controller.GetPanel() != nullptr)
        m_controller.GetPanel()->ShowTextToolbar();
    else
        m_controller.OnCommand(CGraphController::kIdSelectTool);
}

IntRect CCreationTools::ClickRect(int toolMode, IntPoint at) const
{
    // The kind's click size: a text the template text's default height (its width is
    // its own), codes and shapes of a size that shows them readably.
    const qx::editor::ComponentKind* kind = qx::editor::KindOfToolMode(toolMode);
    if (kind == nullptr || kind->tool.clickWidthMm <= 0 || kind->tool.clickHeightMm <= 0)
        return {0, 0, 0, 0};
    const double width = kind->tool.clickWidthMm, height = kind->tool.clickHeightMm;
    auto clamp = [](double v) {
        return std::int32_t(std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                                       double(std::numeric_limits<std::int32_t>::max())));
    };
    IntRect rect{at.x, clamp(at.y - height * view::kUnitsPerMm), clamp(at.x + width * view::kUnitsPerMm), at.y};
    const CMatrixCellEdit& cells = m_controller.Cells();
    if (cells.HasConfinementRect()) {
        const IntRect& confine = cells.GetConfinementRect();
        rect.left = std::max(rect.left, confine.left);
        rect.top = std::max(rect.top, confine.top);
        rect.right = std::min(rect.right, confine.right);
        rect.bottom = std::min(rect.bottom, confine.bottom);
    }
    return rect;
}

void CCreationTools::OnRectangleClick(IntPoint at)
{
    CreateInRect(ClickRect(m_nToolMode, at));
}

void CCreationTools::OnEllipseClick(IntPoint at)
{
    CreateEllipse(ClickRect(CGraphController::kToolEllipse, at));
}

void CCreationTools::CreateInRect(const IntRect& rect)
{
    bool text = false;
    if (rect.right > rect.left && rect.bottom > rect.top) {
        switch (m_nToolMode) {
        case CGraphController::kToolText:
            text = CreateTextComponent(rect);
            break;
        case CGraphController::kToolRectangle:
            CreateRectComponent(rect);
            break;
        case CGraphController::kToolBarcode:
        case CGraphController::kToolIdMatrix:
            CreateBarcodeComponent(rect);
            break;
        case CGraphController::kToolMatrix:
            CreateMatrixComponent(rect);
            break;
        default:
            break;
        }
    }
    EndOfTool();
    // The new text's default is selected: what the user types replaces it.
    if (text && m_controller.GetPanel() != nullptr)
        m_controller.GetPanel()->EditText(true);
}

bool CCreationTools::CreateTextComponent(const IntRect& rect)
{
    CParseContext context(&Database::GetDefault());
    const float height = float((double(rect.bottom) - rect.top) / view::kUnitsPerMm);
    context.m_fHeight = height;
    std::vector<std::unique_ptr<CDynamicFieldRef>> items;
    items.push_back(ConstantRun("Text", height));
    auto component = std::make_unique<CGraphTextFieldComponent>();
    m_controller.Commands().AssignActiveLayer(component.get(), false);
    FinishNewComponent(*component, qx::editor::ComponentKindId::Text);
    Translate(*component, rect.left, rect.top);
    component->InitFromContext(context, items);
    if (!component->IsTemplateValid()) {
        UniMessageBoxId(kMsgRenderFailed, 0);
        Repaint(m_controller.GetView(), rect);
        return false;
    }
    return m_controller.InsertComponent(std::move(component));
}

bool CCreationTools::CreateRectComponent(const IntRect& rect)
{
    auto component = std::make_unique<CGraphRectComponent>();
    m_controller.Commands().AssignActiveLayer(component.get(), false);
    component->SetPoints({{rect.left, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom}, {rect.right, rect.top}});
    component->UpdateTemplate();
    FinishNewComponent(*component, qx::editor::ComponentKindId::Rectangle);
    return m_controller.InsertComponent(std::move(component));
}

bool CCreationTools::CreateMatrixComponent(const IntRect& rect)
{
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    m_controller.Commands().AssignActiveLayer(matrix.get(), false);
    // The matrix keeps y up: its bottom is the kit rectangle's smaller y.
    matrix->InitFromRectangle(rect.left, rect.top, rect.right, rect.bottom);
    matrix->UpdateTemplate();
    FinishNewComponent(*matrix, qx::editor::ComponentKindId::Matrix);
    return m_controller.InsertComponent(std::move(matrix));
}

bool CCreationTools::CreateBarcodeComponent(const IntRect& rect)
{
    const bool linear = m_nToolMode == CGraphController::kToolBarcode;
    double h = (double(rect.bottom) - rect.top) / view::kUnitsPerMm;
    const double w = (double(rect.right) - rect.left) / view::kUnitsPerMm;
    auto code = std::make_unique<CGraphBarcodeComponent>();
    m_controller.Commands().AssignActiveLayer(code.get(), false);
    code->m_fPosition[0] = float(rect.left / view::kUnitsPerMm);
    code->m_fPosition[1] = float(rect.top / view::kUnitsPerMm);
    code->m_fPosition[4] = 0.0f;
    m_controller.Display().ApplyToNew(*code);
    qx::diagram::Xform transform;
    CGraphBarcodeProperties* set = code->GetSymbology();
    std::vector<std::unique_ptr<CDynamicFieldRef>> content;
    if (linear) {
        code->m_fPosition[1] = float(-h);
        h = std::max(h, 1.0);
        const double module = std::max({w / 129.0, 0.1, double(code->GetLineWidth()) / 1000.0});
        if (set != nullptr) {
            set->SetCodeType(10);
            set->SetModuleWidth(float(module));
            set->SetHeight(float(0.65 * h));
            set->SetQuietZone(10.0f);
            set->SetInverted(0);
            set->SetTextPosition(2);
            set->SetCheckDigit(1);
            set->SetModuleGapRatio(1.0f);
            set->SetWideNarrowRatio(2.0f);
            set->SetSeparatorRatio(1.7f);
        }
        content.push_back(ConstantRun("3071234500001", float(0.225 * h)));
        if (auto* text = dynamic_cast<CGraphTextProperties*>(
                code->GetProperties().Find(CGraphBarcodeComponent::kTextProperty)))
            text->m_fHeight = float(0.225 * h);
        code->SetBarcodeText(content, false, false);
        transform.dx = rect.left;
        transform.dy = rect.top + 0.35 * h * view::kUnitsPerMm;
    } else {
        if (set != nullptr) {
            set->SetCodeType(20);
            // The record's default kind names no 2-D code (no statement could be
            // written): a new ID matrix is a Data Matrix (ECC200).
            if (set->GetIdMatrixType() < 0 || set->GetIdMatrixType() > kLastIdMatrixType)
                set->SetIdMatrixType(kDataMatrix);
            // The text type chooses a character set for the old Data Matrix kinds (ECC000 to
            // ECC140) alone; every other 2-D code takes ASCII, as its page shows and as the
            // template reader reads it. The record's default (digits) refused every letter.
            if (set->GetIdMatrixType() > kLastTextTypedMatrix)
                set->SetTextType(kAsciiText);
            // The quiet zone a Data Matrix gets on its page (the record's 10 is a linear code's).
            set->SetQuietZone(1.0f);
            set->SetModuleWidth(1.0f);
            set->SetRows(5);
            set->SetColumns(5);
        }
        content.push_back(ConstantRun("123", float(h)));
        code->SetBarcodeText(content, false, false);
        code->UpdateTemplate();
        // A 2-D code is square: the kit resizes it in proportion.
        qx::diagram::SetEditSwitch(code->GetProperties(), qx::diagram::kEditStretch, false);
        transform.dx = rect.left;
        transform.dy = rect.top;
    }
    code->SetTransform(transform);
    code->UpdateTemplate();
    code->UpdateDynamicPaths();
    FinishNewComponent(*code, linear ? qx::editor::ComponentKindId::Barcode : qx::editor::ComponentKindId::IdMatrix);
    if (!code->IsTemplateValid()) {
        UniMessageBoxId(kMsgRenderFailed, 0);
        Repaint(m_controller.GetView(), rect);
        return false;
    }
    if (!m_controller.Cells().FitIntoConfinement(code.get(), true, linear)) {
        UniMessageBoxId(CGraphController::kMsgCellTooSmall, 0);
        Repaint(m_controller.GetView(), rect);
        return false;
    }
    return m_controller.InsertComponent(std::move(code));
}

void CCreationTools::CreateEllipse(const IntRect& rect)
{
    if (rect.right > rect.left && rect.bottom > rect.top) {
        m_controller.GetView().SetTracking({});
        auto ellipse = std::make_unique<CGraphEllipseComponent>();
        m_controller.Commands().AssignActiveLayer(ellipse.get(), false);
        ellipse->ResetPoints(8);
        ellipse->ResetPoints(4);
        for (IntPoint p : {IntPoint{rect.left, rect.top}, IntPoint{rect.left, rect.bottom},
                           IntPoint{rect.right, rect.bottom}, IntPoint{rect.right, rect.top}})
            ellipse->AddPoint(p);
        ellipse->UpdateTemplate();
        FinishNewComponent(*ellipse, qx::editor::ComponentKindId::Ellipse);
        m_controller.InsertComponent(std::move(ellipse));
    }
    EndOfTool();
}

void CCreationTools::OnPolylineDoubleClick(const std::vector<IntPoint>& points)
{
    if (points.size() <= 1) {
        m_controller.SetTool(view::kStatePolyline);  // the kit's cancel: the tool stays ready
        return;
    }
    m_controller.GetView().SetTracking({});
    auto polygon = std::make_unique<CGraphPolygonComponent>();
    m_controller.Commands().AssignActiveLayer(polygon.get(), false);
    polygon->SetPoints(points);
    polygon->UpdateTemplate();
    FinishNewComponent(*polygon, qx::editor::ComponentKindId::Polyline);
    m_controller.InsertComponent(std::move(polygon));
    EndOfTool();
}

void CCreationTools::OnCurveDoubleClick(const std::vector<IntPoint>& points)
{
    if (points.size() <= 3) {
        m_controller.SetTool(view::kStateCurve);
        return;
    }
    m_controller.GetView().SetTracking({});
    // Whole cubic segments only: 4, 7, 10, ... points.
    const std::size_t count = points.size() - (points.size() - 1) % 3;
    auto spline = std::make_unique<CGraphBBSplineComponent>();
    m_controller.Commands().AssignActiveLayer(spline.get(), false);
    spline->SetPoints(std::vector<IntPoint>(points.begin(), points.begin() + std::ptrdiff_t(count)));
    spline->UpdateTemplate();
    FinishNewComponent(*spline, qx::editor::ComponentKindId::Spline);
    m_controller.InsertComponent(std::move(spline));
    EndOfTool();
}

bool CCreationTools::GetLogoExtent(const std::string& name, int& x, int& y, int& width, int& height)
{
    // Registered process-wide for the parser, so the open editor's database.
    CPerDatabase* database = qx::editor::GetEditorDatabase();
    if (database == nullptr || name.empty())
        return false;
    auto* logo = dynamic_cast<CGraphObject*>(database->GetEntry("Logo", name.c_str()));
    if (logo == nullptr)
        return false;
    std::int32_t ox = 0, oy = 0;
    logo->GetOrigin(ox, oy);
    // The size of the outlines as drawn, untransformed; the computed points are
    // dropped again afterwards.
    CPointF low, high;
    if (!logo->CalcShapes(nullptr, kExtentCurveStep, 0.0f, 0.0f) || !logo->GetShapesBounds(low, high))
        low = high = CPointF{};
    logo->ResetShapes();
    // The object keeps micrometres.
    x = ox / 1000;
    y = oy / 1000;
    width = int((double(high.x) - low.x) / 1000.0);
    height = int((double(high.y) - low.y) / 1000.0);
    return true;
}

void CCreationTools::MeasureLogo(const std::string& name, int& width, int& height) const
{
    // The drawn extent of a template holding only the logo; a quote in the name is
    // doubled so that the name stays one text.
    const std::string text = "Logo(\"" + CGraphTemplateTextGenerator::DoubleQuotes(name) + "\")";
    CInfoDC device;
    CTransMatrix identity;
    width = height = 0;
    if (!DrawTemplateToStream(&device, identity, text.c_str(), int(text.size()), nullptr, 0, 0,
                              m_controller.GetModel().GetFontPool()))
        return;
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    device.GetExtent(x0, y0, x1, y1);
    if (x1 < x0 || y1 < y0)
        return;
    width = int(RoundHalfAway((double(x1) - x0) / view::kUnitsPerMm));
    height = int(RoundHalfAway((double(y1) - y0) / view::kUnitsPerMm));
}

void CCreationTools::OnPlaceClick(QPoint point)
{
    if (m_controller.Cells().IsOutsideConfinement(point))
        return;
    const IntPoint at = m_controller.GetView().DPtoLP(point);
    const bool logoTool =
        m_nToolMode == CGraphController::kToolLogo || m_nToolMode == CGraphController::kToolLogoStored;
    if (logoTool && m_strLogoName.empty()) {
        UniMessageBoxId(kMsgNoLogo, 0);
        m_controller.SetTool(view::kStateSelect);
        m_nToolMode = CGraphController::kToolSelect;
        return;
    }
    const double cx = at.x / view::kUnitsPerMm, cy = at.y / view::kUnitsPerMm;
    double x0 = cx, y0 = cy, x1 = cx + kDefaultLogoSizeMm, y1 = cy + kDefaultLogoSizeMm;
    if (m_controller.GetModel().GetServices()->database.GetActualOrder() != nullptr) {
        const bool stored = m_nToolMode == CGraphController::kToolLogoStored;
        int x = 0, y = 0, w = 0, h = 0;
        if (!GetLogoExtent(m_strLogoName, x, y, w, h)) {
            MeasureLogo(m_strLogoName, w, h);
            x = stored ? 0 : int(cx);
            y = stored ? 0 : int(cy);
        }
        if (stored) {
            if (x < -kHalfPageWidthMm || x > kHalfPageWidthMm || y < -kHalfPageHeightMm || y > kHalfPageHeightMm) {
                UniMessageBoxId(kMsgLogoOutside, 0);
                x = y = 0;
            }
            x0 = x, y0 = y, x1 = double(x) + w, y1 = double(y) + h;
        } else {
            x1 = cx + w, y1 = cy + h;
        }
    }
    auto logo = std::make_unique<CGraphLogoComponent>();
    m_controller.Commands().AssignActiveLayer(logo.get(), false);
    m_controller.Display().ApplyToNew(*logo);
    logo->ClearLogo(4);
    logo->m_fLeft = float(x0);
    logo->m_fBottom = float(y0);
    logo->m_fRight = float(x1);
    logo->m_fTop = float(y1);
    logo->SetLogoName(m_strLogoName);
    logo->UpdateTemplate();
    FinishNewComponent(*logo, qx::editor::ComponentKindId::Logo);
    m_controller.InsertComponent(std::move(logo));
    if (m_nToolMode == CGraphController::kToolLogoStored)
        m_nToolMode = CGraphController::kToolLogo;
    EndOfTool();
    if (m_controller.GetPanel() != nullptr)
        m_controller.GetPanel()->SetProportionLock(true);
}

bool CCreationTools::CreateStandardGridPattern()
{
    MarkingFieldInput field;
    CTestPatternBuilder builder;
    if (!m_controller.GetViewport().GetFieldInput(field) || !builder.SetField(field))
        return false;
    builder.BuildStandardGrid();
    return m_controller.InsertComponents(builder.Take(), 1);
}

bool CCreationTools::CreateMarkingFieldPattern(double margin, bool withRulers)
{
    MarkingFieldInput field;
    CTestPatternBuilder builder;
    if (!m_controller.GetViewport().GetFieldInput(field) || !builder.SetField(field))
        return false;
    builder.BuildMarkingField(margin, withRulers);
    return m_controller.InsertComponents(builder.Take(), 1);
}
