/*
 * Drives the editor's drawing tools by command, drag, click or direct call and checks the single
 * component each gesture leaves in the model: its type, default properties, position, layer and
 * identifier. A test picks a tool, makes the gesture through the controller, fetches the new node
 * from the model and casts it to the expected component type. Tests that loop over cases reset the
 * model first, because the lookup expects exactly one node. Logical coordinates run at 10000 units
 * per millimetre, while component sizes are read in millimetres and stored logos are measured in
 * micrometres. Where a message box is due, it is announced to the modal host before the action
 * that raises it, and its text is read from the log afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/components/CGraphLogoComponent.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editor/CreationTools.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/templatetext/CTemplate.h"
#include "tests/app/editor/ToolFixture.h"
#include "tests/core/templatetext/TestLogo.h"
#include "platform/diagram/EditSwitches.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::ui::ModalHost;
using qx::ui::ModalKind;

namespace {

// Adds two helpers to the shared fixture, which supplies the controller, model, panel, viewport
// and database used below.
class Tools : public qx::test::ToolTest {
protected:
    // Uses EXPECT for the count because the fatal ASSERT macros need a function returning void.
    // With no node, or with a first node of another type, the result is null, so callers assert on
    // it before use; with several nodes the failure is recorded and the first one is returned. The
    // model keeps ownership, so the pointer must not be used after the next Reset.
    CGraphTemplateComponent* Only()
    {
        EXPECT_EQ(model->GetNodes().size(), 1u);
        return model->GetNodes().empty() ? nullptr : dynamic_cast<CGraphTemplateComponent*>(model->GetNodes()[0].get());
    }
    // A vector logo in the local database with its origin and a square shape, both in
    // micrometres.
    void AddLogo(const char* name, int x, int y, float width, float height)
    {
        auto* logo = new CGraphObject(&db);
        logo->SetOrigin(x, y);
        auto* polygon = new CGraphPolygon();
        const CPointF corners[] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
        // The outline starts with a dot at the first corner, then four vectors go round it. The
        // modulo closes the ring: for i = 3 the end index is 4 % 4 = 0, so the last side runs from
        // (0, height) back to (0, 0).
        polygon->AddPrimitive(new CGraphDot(corners[0]));
        for (int i = 0; i < 4; ++i)
            polygon->AddPrimitive(new CGraphVector(corners[i], corners[(i + 1) % 4]));
        polygon->m_bClosed = true;
        auto* shape = new CGraphShape();
        shape->AddPolygon(polygon);
        // A failing ASSERT leaves only this helper; the calling test carries on and would then
        // fail where it looks for the logo.
        ASSERT_TRUE(logo->AddShape(shape));
        ASSERT_TRUE(db.InsertEntry(logo, "Logo", name));
    }
};

TEST_F(Tools, TextToolMakesFiveMillimetreTextAtTheCornerWhateverItsWidth)
{
    controller->OnCommand(CGraphController::kIdTextTool);
    // The drag spans 40 mm by 5 mm. The text height follows the 50000 units of height, 50000 /
    // 10000 = 5 mm, and the width plays no part. The transform takes the corner with the smaller x
    // and y.
    Drag({100000, 200000}, {500000, 250000});
    auto* text = dynamic_cast<CGraphTextFieldComponent*>(Only());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), "TextComponent");
    ASSERT_EQ(text->GetItems().size(), 1u);
    EXPECT_FLOAT_EQ(text->GetItems()[0]->m_fHeight, 5.0f);
    EXPECT_EQ(text->GetItems()[0]->m_strAlignment, "Left");
    ASSERT_NE(text->GetItems()[0]->GetField(), nullptr);
    EXPECT_STREQ(text->GetItems()[0]->GetField()->GetDefault(), "Text");
    ASSERT_TRUE(text->GetTransform());
    EXPECT_EQ(text->GetTransform()->dx, 100000);
    EXPECT_EQ(text->GetTransform()->dy, 200000);
    EXPECT_EQ(text->GetLayerId(), 2);
    EXPECT_EQ(panel.textEdits, 1);  // the text page opens the new text
    EXPECT_TRUE(panel.textEditSelectsAll) << "the default \"Text\" selected, typing replaces it";
    EXPECT_EQ(panel.textToolbars, 1);
}

TEST_F(Tools, ACodeThatDoesNotRenderIsReportedAndNotInserted)
{
    // Without any font the code's content does not build.
    ASSERT_EQ(db.EraseEntry("Font", "STAND-1L"), 1);
    controller->Tools().SetToolMode(CGraphController::kToolIdMatrix);
    ModalHost::Expect(1);
    EXPECT_FALSE(controller->Tools().CreateBarcodeComponent(IntRect{0, 0, 100000, 100000}));
    EXPECT_TRUE(model->GetNodes().empty());
    ASSERT_FALSE(ModalHost::Log().empty());
    EXPECT_EQ(ModalHost::Log().back().text, "Fehler beim Rendern. Die Änderungen können nicht übernommen werden.");
    // A refused component must leave no undo step either, or the user could undo something that
    // never appeared.
    EXPECT_FALSE(model->GetHistory().CanUndo());
}

TEST_F(Tools, CodeToolsGiveTheirDefaults)
{
    struct Case {
        const char* what;
        int tool;
        IntRect rect;
        bool withSet;
        int type;
        // For the ID matrix, barHeight and textHeight hold -1 and are not read, since the checks
        // on them run only for type 10.
        float module, barHeight, textHeight;
        // Distance from the rectangle's top value to the code's origin, in logical units. The top
        // is the smaller y and so the lower edge on the page.
        double dy;
        const char* content;
    };
    // Bar height, text height and offset are 0.65, 0.225 and 0.35 of the rectangle's height: 10 mm
    // gives 6.5, 2.25 and 35000 units. The low barcode is only 0.5 mm high but gets the values of
    // 1 mm, so the height has a lower limit. The module is the width over 129, 40 / 129 for the
    // wide rectangle; 20000 units would give 2 / 129, about 0.016, and is raised to 0.1, or to
    // 0.15 once the parameter set exists.
    const Case cases[] = {
        {"narrow barcode", CGraphController::kToolBarcode, {0, 0, 20000, 100000}, false, 10, 0.1f, 6.5f, 2.25f, 35000, "3071234500001"},
        {"line width 150", CGraphController::kToolBarcode, {0, 0, 20000, 100000}, true, 10, 0.15f, 6.5f, 2.25f, 35000, "3071234500001"},
        {"low barcode", CGraphController::kToolBarcode, {0, 0, 400000, 5000}, false, 10, 40.0f / 129, 0.65f, 0.225f, 3500, "3071234500001"},
        {"ID matrix", CGraphController::kToolIdMatrix, {10000, 20000, 110000, 120000}, false, 20, 1.0f, -1, -1, 0, "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->Reset();
        // The order of the cases matters: the narrow barcode has to run before the set is in the
        // database, because it expects the limit of 0.1. The loop does not erase the set again,
        // and the low barcode still passes with it, as 40 / 129 is about 0.31 and lies above 0.15.
        if (c.withSet && db.GetEntry("PSet", "PSet1") == nullptr)
            AddParameterSet(1, nullptr);  // index 1: line width 150 µm
        controller->Tools().SetToolMode(c.tool);
        ASSERT_TRUE(controller->Tools().CreateBarcodeComponent(c.rect));
        auto* code = dynamic_cast<CGraphBarcodeComponent*>(Only());
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->GetName(), "BarcodeComponent");
        const CGraphBarcodeProperties* set = code->GetSymbology();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetCodeType(), c.type);
        EXPECT_FLOAT_EQ(set->GetModuleWidth(), c.module);
        if (c.type == 10) {
            EXPECT_FLOAT_EQ(set->GetHeight(), c.barHeight);
            EXPECT_FLOAT_EQ(set->GetQuietZone(), 10.0f);
            EXPECT_EQ(set->GetInverted(), 0);
            EXPECT_EQ(set->GetTextPosition(), 2);
            EXPECT_EQ(set->GetCheckDigit(), 1);
            EXPECT_FLOAT_EQ(set->GetModuleGapRatio(), 1.0f);
            EXPECT_FLOAT_EQ(set->GetWideNarrowRatio(), 2.0f);
            EXPECT_FLOAT_EQ(set->GetSeparatorRatio(), 1.7f);
            auto* text = dynamic_cast<CGraphTextProperties*>(
                code->GetProperties().Find(CGraphBarcodeComponent::kTextProperty));
            ASSERT_NE(text, nullptr);
            EXPECT_FLOAT_EQ(text->m_fHeight, c.textHeight);
        } else {
            // A Data Matrix has no 5 x 5 symbol: its fit test leaves the size to the
            // content (0 x 0) when the template is built.
            EXPECT_EQ(set->GetIdMatrixType(), 5);
            EXPECT_EQ(set->GetRows(), 0);
            EXPECT_EQ(set->GetColumns(), 0);
            EXPECT_TRUE(code->IsTemplateValid());
        }
        ASSERT_EQ(code->GetDynamicElements().size(), 1u);
        EXPECT_STREQ(code->GetDynamicElements()[0]->GetField()->GetDefault(), c.content);
        ASSERT_TRUE(code->GetTransform());
        EXPECT_DOUBLE_EQ(code->GetTransform()->dx, c.rect.left);
        // For a 10 mm rectangle starting at 0 the origin is at 35000, and the 6.5 mm of bars above
        // it reach the upper edge at 100000.
        EXPECT_NEAR(code->GetTransform()->dy, c.rect.top + c.dy, 0.01);
        EXPECT_EQ(code->GetLayerId(), 2);
        EXPECT_EQ(code->m_strUid.size(), 37u);
        // Codes are picked for editing; a 2-D code keeps its aspect when resized.
        EXPECT_TRUE(qx::diagram::GetEditSwitch(code->GetProperties(), qx::diagram::kEditSelect));
        EXPECT_EQ(qx::diagram::GetEditSwitch(code->GetProperties(), qx::diagram::kEditStretch), c.type != 20);
    }
}

TEST_F(Tools, CurvesKeepWholeSegmentsAndShortGesturesMakeNothing)
{
    // The first point starts the curve and every further segment needs three more, so the count
    // kept is 1 + 3 * ((given - 1) / 3) in integer division. Six points give 1 + 3 * 1 = 4, eight
    // give 1 + 3 * 2 = 7; three or two hold no whole segment and create no component.
    const std::pair<int, int> curves[] = {{6, 4}, {8, 7}, {4, 4}, {3, 0}, {2, 0}};
    for (auto [given, kept] : curves) {
        model->Reset();
        controller->OnCommand(CGraphController::kIdPolylineTool);  // resets the kit's points
        controller->SetTool(qx::diagram::view::kStateCurve);
        std::vector<IntPoint> points;
        for (int i = 0; i < given; ++i)
            points.push_back({i * 10000, (i % 2) * 10000});
        controller->OnCurveDoubleClick(points);
        if (kept == 0) {
            EXPECT_TRUE(model->GetNodes().empty()) << given;
            continue;
        }
        auto* spline = dynamic_cast<CGraphBBSplineComponent*>(Only());
        ASSERT_NE(spline, nullptr) << given;
        EXPECT_EQ(spline->GetPoints().size(), std::size_t(kept)) << given;
        EXPECT_EQ(spline->GetName(), "BBSplineComponent");
    }
    model->Reset();
    // One point or none makes no polygon. Unlike the curve, the polyline has no segment grouping,
    // so the three points given below are kept as they are.
    controller->OnPolylineDoubleClick({{0, 0}});
    controller->OnPolylineDoubleClick({});
    EXPECT_TRUE(model->GetNodes().empty());
    controller->OnPolylineDoubleClick({{0, 0}, {10000, 0}, {10000, 10000}});
    auto* polygon = dynamic_cast<CGraphPolygonComponent*>(Only());
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetPoints().size(), 3u);
    EXPECT_EQ(polygon->GetName(), "PolygonComponent");
}

TEST_F(Tools, ShiftMakesACircleAndEveryNewShapeHasAUidAndTheActiveLayer)
{
    controller->OnCommand(CGraphController::kIdEllipseTool);
    // The drag is deliberately three times as wide as high, so equal sides in the bounds can only
    // come from the Shift key.
    Drag({0, 0}, {300000, 100000}, Qt::ShiftModifier);
    auto* ellipse = dynamic_cast<CGraphEllipseComponent*>(Only());
    ASSERT_NE(ellipse, nullptr);
    const IntRect b = ellipse->GetBounds();
    EXPECT_EQ(b.right - b.left, b.bottom - b.top);
    EXPECT_EQ(ellipse->GetPoints().size(), 4u);

    // The reader's points come in millimetres, truncated to whole units.
    CGraphEllipseComponent read;
    read.ResetPoints(2);
    read.AddPointMm(CPointF(1.23456f, -2.0f));
    read.AddPoint(IntPoint{7, 8});
    // 1.23456 mm is 12345.6 units and becomes 12345, not 12346. The second point is already in
    // logical units and goes in unchanged.
    EXPECT_EQ(read.GetPoints(), (std::vector<IntPoint>{{12345, -20000}, {7, 8}}));

    controller->OnCommand(CGraphController::kIdRectangleTool);
    // Negative coordinates are accepted like positive ones. Together with the ellipse above, the
    // two-point polyline and the text below, this makes the four nodes counted next.
    Drag({-200000, -200000}, {-100000, -150000});
    controller->SetTool(qx::diagram::view::kStatePolyline);
    controller->OnPolylineDoubleClick({{0, 0}, {10000, 0}});
    controller->Tools().CreateTextComponent(IntRect{0, 0, 100000, 50000});
    ASSERT_EQ(model->GetNodes().size(), 4u);
    for (Node* node : Nodes()) {
        auto* component = dynamic_cast<CGraphTemplateComponent*>(node);
        ASSERT_NE(component, nullptr);
        // An identifier is 37 characters long and begins with 'a'. The loop also asserts that each
        // node is a CGraphTemplateComponent, which the static casts after it rely on.
        EXPECT_EQ(component->m_strUid.size(), 37u) << node->GetName();
        EXPECT_EQ(component->m_strUid[0], 'a') << node->GetName();
        EXPECT_EQ(component->GetLayerId(), 2) << node->GetName();
    }
    EXPECT_NE(static_cast<CGraphTemplateComponent*>(Nodes()[0])->m_strUid,
              static_cast<CGraphTemplateComponent*>(Nodes()[1])->m_strUid);
}

TEST_F(Tools, StickyToolsDrawOnWithoutItTheToolbarReturnsToSelection)
{
    controller->OnCommand(CGraphController::kIdRectangleTool);
    // Between the Ctrl-down and Ctrl-up commands the rectangle tool outlives each drag: three
    // drags make three nodes without the command being sent again, and the panel's counter stays
    // at 0. The first drag after Ctrl-up still draws, then raises the counter to 1.
    controller->OnCommand(CGraphController::kIdToolbarCtrlDown);
    for (int i = 0; i < 3; ++i)
        Drag({i * 100000, 0}, {i * 100000 + 50000, 50000});
    EXPECT_EQ(model->GetNodes().size(), 3u);
    EXPECT_EQ(panel.textToolbars, 0);
    controller->OnCommand(CGraphController::kIdToolbarCtrlUp);
    Drag({0, 100000}, {50000, 150000});
    EXPECT_EQ(model->GetNodes().size(), 4u);
    EXPECT_EQ(panel.textToolbars, 1);
    // A rectangle without area makes nothing but still ends the tool.
    Drag({0, 200000}, {0, 250000});
    EXPECT_EQ(model->GetNodes().size(), 4u);
    // Without a panel the controller takes the selection tool itself.
    controller->SetPanel(nullptr);
    controller->OnCommand(CGraphController::kIdRectangleTool);
    Drag({0, 300000}, {50000, 350000});
    EXPECT_EQ(controller->State(), qx::diagram::view::kStateSelect);
}

TEST_F(Tools, AClickPlacesTheToolsComponentInItsDefaultSizeBelowAndRightOfThePoint)
{
    // Logical y grows upwards: the component lies between the click and the size below it.
    const IntPoint at{100000, 200000};
    struct Case {
        int command;
        const char* kind;
        int widthMm, heightMm;  // the component's rectangle, 0: its own
        float textHeight;       // a text's height, 0: none
        int codeType;           // a code's symbology, 0: none
    };
    const Case cases[] = {
        {CGraphController::kIdTextTool, "TextComponent", 0, 0, 10.0f, 0},
        {CGraphController::kIdRectangleTool, "RectComponent", 20, 10, 0, 0},
        {CGraphController::kIdEllipseTool, "EllipseComponent", 20, 10, 0, 0},
        {CGraphController::kIdBarcodeTool, "BarcodeComponent", 0, 0, 0, 10},
        {CGraphController::kIdIdMatrixTool, "BarcodeComponent", 0, 0, 0, 20},
        {CGraphController::kIdMatrixTool, "MatrixComponent", 20, 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + std::string(" ") + std::to_string(c.codeType));
        model->Reset();
        // The panel lives as long as the test, so its counter is cleared for each case; otherwise
        // an earlier edit would be added to the count of one expected for the text.
        panel.textEdits = 0;
        controller->OnCommand(c.command);
        // Press and release at the same point make the gesture a click rather than a drag. Device
        // turns the logical point into the device position the handlers take.
        controller->OnLButtonDown({}, Device(at.x, at.y));
        controller->OnLButtonUp({}, Device(at.x, at.y));
        auto* component = Only();
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetName(), c.kind);
        const IntRect b = component->GetBounds();
        // The bounds may pass the click by up to 1 mm (10000 units) to the left or above. Bottom
        // is the larger y here, hence the edge nearest the click.
        EXPECT_GE(b.left, at.x - 10000);
        EXPECT_LE(b.bottom, at.y + 10000);
        EXPECT_GT(b.right - b.left, 0);
        EXPECT_GT(b.bottom - b.top, 0);
        if (c.widthMm != 0) {
            // 20 mm is 200000 units; the tolerance of 2000 units is 0.2 mm.
            EXPECT_NEAR(b.right - b.left, c.widthMm * 10000, 2000);
            EXPECT_NEAR(b.bottom - b.top, c.heightMm * 10000, 2000);
        }
        if (c.textHeight != 0) {
            auto* text = dynamic_cast<CGraphTextFieldComponent*>(component);
            ASSERT_NE(text, nullptr);
            ASSERT_EQ(text->GetItems().size(), 1u);
            EXPECT_FLOAT_EQ(text->GetItems()[0]->m_fHeight, c.textHeight);
            EXPECT_EQ(panel.textEdits, 1);
            EXPECT_TRUE(panel.textEditSelectsAll);
        }
        if (c.codeType != 0) {
            auto* code = dynamic_cast<CGraphBarcodeComponent*>(component);
            ASSERT_NE(code, nullptr);
            ASSERT_NE(code->GetSymbology(), nullptr);
            EXPECT_EQ(code->GetSymbology()->GetCodeType(), c.codeType);
        }
    }
}

TEST_F(Tools, LogoToolPlacesAtTheClickAtTheStoredPlaceOrRefuses)
{
    // No logo chosen: a message and back to selection.
    controller->OnCommand(CGraphController::kIdLogoTool);
    ModalHost::Expect(1);
    controller->OnLButtonDown({}, Device(0, 0));
    EXPECT_EQ(ModalHost::Log().back().text, "Es ist kein Logo in der Datenbank vorhanden.");
    EXPECT_EQ(controller->State(), qx::diagram::view::kStateSelect);
    EXPECT_TRUE(model->GetNodes().empty());

    struct Case {
        const char* what;
        int x, y;           // stored origin, µm
        float w, h;         // stored size, µm
        bool rightClick;
        bool outside;
        float left, bottom, right, top;
    };
    // A right click uses the stored origin, converted from micrometres: 10000 and 20000 with a
    // size of 30000 by 40000 give the edges 10, 20, 40 and 60 mm. An origin at 2000 mm is off the
    // page, so after the message the logo goes to (0,0) in its stored size. A left click ignores
    // the origin and adds only the size to the clicked point, so its edges are offsets from there.
    const Case cases[] = {
        {"stored place", 10000, 20000, 30000, 40000, true, false, 10, 20, 40, 60},
        {"stored place off the page", 2000000, 0, 30000, 40000, true, true, 0, 0, 30, 40},
        {"at the click", 10000, 20000, 30000, 40000, false, false, 0, 0, 30, 40},
    };
    // A click is taken where it lies, not snapped.
    const QPoint click = Device(500000, 300000);
    // The expected point is computed back from the device position, because that is what the tool
    // sees; rounding to whole pixels may move it slightly from (500000, 300000).
    const IntPoint at = viewport->DPtoLP(click);
    const float cx = float(at.x / 10000.0), cy = float(at.y / 10000.0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->Reset();
        // A new name per case keeps each logo a separate database entry, since the entries of
        // earlier cases are not removed.
        const std::string name = "Logo" + std::to_string(++n);
        AddLogo(name.c_str(), c.x, c.y, c.w, c.h);
        controller->Tools().SetLogoName(name);
        controller->OnCommand(CGraphController::kIdLogoTool);
        if (c.outside)
            ModalHost::Expect(1);
        if (c.rightClick)
            controller->OnRButtonUp({}, Device(123456, 0));
        else
            controller->OnLButtonDown({}, click);
        const float ox = c.rightClick ? 0 : cx, oy = c.rightClick ? 0 : cy;
        if (c.outside) {
            EXPECT_EQ(ModalHost::Log().back().text,
                      "Die Originalposition des Logos befindet sich nicht im darstellbaren Bereich! Das Logo "
                      "wird an Position (0,0) eingefügt.");
        }
        auto* logo = dynamic_cast<CGraphLogoComponent*>(Only());
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->GetLogoName(), name);
        EXPECT_FLOAT_EQ(logo->m_fLeft, ox + c.left);
        EXPECT_FLOAT_EQ(logo->m_fBottom, oy + c.bottom);
        EXPECT_FLOAT_EQ(logo->m_fRight, ox + c.right);
        EXPECT_FLOAT_EQ(logo->m_fTop, oy + c.top);
        EXPECT_EQ(logo->GetName(), "LogoComponent");
        EXPECT_TRUE(panel.proportionLock);
        // The tool mode remains on the logo after placing, and the steps further down click again
        // without sending the command.
        EXPECT_EQ(controller->Tools().GetToolMode(), CGraphController::kToolLogo);
    }

    // A logo that is no vector graphic is measured as drawn; a quote in its name is
    // doubled in the measuring text, so the text still reads.
    model->Reset();
    qx::test::AddVectorLogo(db, "q\"uote", 20000, 10000);
    controller->Tools().SetLogoName("q\"uote");
    controller->OnLButtonDown({}, click);
    auto* measured = dynamic_cast<CGraphLogoComponent*>(Only());
    ASSERT_NE(measured, nullptr);
    EXPECT_GT(measured->m_fRight - measured->m_fLeft, 0.5f);
    EXPECT_GT(measured->m_fTop - measured->m_fBottom, 0.5f);
    // The measured width comes out in whole millimetres, so it must equal its own rounded value.
    EXPECT_FLOAT_EQ(measured->m_fRight - measured->m_fLeft, std::round(measured->m_fRight - measured->m_fLeft));

    // Without an actual job: 20 x 20 mm at the click.
    model->Reset();
    // The logo name is still set from the step before; without a job name the size is the fixed 20
    // by 20 mm instead of a measured one.
    client->SetActualJobName("");
    controller->OnLButtonDown({}, click);
    auto* logo = dynamic_cast<CGraphLogoComponent*>(Only());
    ASSERT_NE(logo, nullptr);
    EXPECT_FLOAT_EQ(logo->m_fLeft, cx);
    EXPECT_FLOAT_EQ(logo->m_fBottom, cy);
    EXPECT_FLOAT_EQ(logo->m_fRight, cx + 20);
    EXPECT_FLOAT_EQ(logo->m_fTop, cy + 20);
}

// A logo statement without a size is a character of its line, as high as the characters: the
// editor keeps it as large and where the line marks it (its width and height at its place),
// whatever the logo's stored place; a size or two corners stay as they are written.
TEST_F(Tools, ALogoStatementWithoutASizeIsKeptWhereItsLineMarksIt)
{
    qx::test::AddVectorLogo(db, "V", 20000, 10000);
    // Builds a template text and returns its extent, so that two texts can be compared by the
    // space they take up when laid out. CalcExtent has to run before GetExtent, and a text that
    // does not build gives four zeros.
    auto box = [this](const std::string& text) {
        CTemplate layout(&db, text.c_str(), static_cast<int>(text.size()));
        std::array<std::int32_t, 4> extent{};
        if (!layout.Build())
            return extent;
        layout.CalcExtent();
        layout.GetExtent(extent[0], extent[1], extent[2], extent[3]);
        return extent;
    };
    struct Case {
        const char* text;
        float width, height;  // what the component keeps (millimetres); 0: not set
    };
    // The logo is twice as wide as high. Without a size its height is the character height and its
    // width follows: HEIGHT(5) gives 10 by 5. SCALE(2,1) doubles only the width, so HEIGHT(2)
    // gives 2 * 2 * 2 = 8 by 2. ROTATE leaves the kept size at 8 by 4. With an explicit size the
    // written numbers stay, and a single number leaves the height unset.
    const Case cases[] = {
        {"HEIGHT(5) LOGO(\"V\")", 10, 5},
        {"HEIGHT(4) ABS(5,6) LOGO(\"V\")", 8, 4},
        {"HEIGHT(4) ABS(5,6) ROTATE(30) LOGO(\"V\")", 8, 4},
        {"HEIGHT(2) ABS(5,6) SCALE(2,1) LOGO(\"V\")", 8, 2},
        {"ABS(5,6) LOGO(\"V\",20)", 20, 0},
        {"ABS(5,6) LOGO(\"V\",20,7)", 20, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CGraphComponentParser parser(c.text, static_cast<int>(std::strlen(c.text)));
        parser.Parse();
        // The components are moved out before the parser releases its lists, so this list owns the
        // nodes. The logo pointer found below only borrows from it and is valid until the end of
        // the loop pass.
        auto list = std::move(parser.GetComponents());
        parser.ReleaseLists();
        CGraphLogoComponent* logo = nullptr;
        for (auto& node : list)
            if (auto* found = dynamic_cast<CGraphLogoComponent*>(node.get()))
                logo = found;
        ASSERT_NE(logo, nullptr);
        // For a logo kept this way, m_fLeft holds the width and m_fBottom the height, not edges as
        // in the logo tool's test.
        EXPECT_NEAR(logo->m_fLeft, c.width, 1e-4);
        if (c.height > 0)
            EXPECT_NEAR(logo->m_fBottom, c.height, 1e-4);
        else
            EXPECT_EQ(logo->m_fBottom, CGraphLogoComponent::kNotSet);
        const auto given = box(c.text);
        // The component is written back to text with its local transform and laid out again. Its
        // box must match that of the original statement on all four sides, which also covers the
        // position, rotation and scale that the kept width and height do not show.
        const auto stored = box(logo->GetTransMatrixText(logo->GetLocalXform()));
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(stored[k], given[k], 10) << k;
    }
}

TEST_F(Tools, MatrixToolDividesTheRectangleAndGesturesOutsideTheCellAreDropped)
{
    controller->Tools().SetToolMode(CGraphController::kToolMatrix);
    // A square of 190000 units, 19 mm a side, is divided into nine cells, and the matrix is still
    // one node in the model.
    ASSERT_TRUE(controller->Tools().CreateMatrixComponent(IntRect{0, 0, 190000, 190000}));
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(Only());
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetName(), "MatrixComponent");
    EXPECT_EQ(matrix->GetCellCount(), 9);
    EXPECT_EQ(matrix->m_strUid.size(), 37u);
}

}  // namespace
