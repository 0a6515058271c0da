/*
 * Checks the editor's viewport from coordinates and zoom to painting, picking and the window
 * around it. The fixture puts a viewport of 800 x 600 pixels on a model; tests then either paint
 * it into an image and look up pixels through LPtoDP, or let it draw into a recording device
 * context and compare the calls. The marking field comes from a callback that each test can
 * replace, so no real head is needed. Settings changed in the model's units are followed by
 * ApplyUnitSettings before the viewport's ruler and grid values are read.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CGraphWnd.h"
#include "app/editorbase/CUnitSettings.h"
#include "platform/diagram/EditSwitches.h"
#include "diagramview/Interaction.h"
#include "uikit/DeviceContext.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/support/ui/RecordingDeviceContext.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::view::RulerUnit;
using qx::diagram::view::Tracking;
using qx::test::Layer;

namespace {

// Logical units in a millimetre: a field value of 45.7 becomes 457000.
constexpr double kMm = 10000.0;

// Makes PaintGridDots callable from a test, which can then hand it a device context that claims to
// be printing.
class TestViewport : public CGraphViewport {
public:
    using CGraphViewport::CGraphViewport;
    using CGraphViewport::PaintGridDots;
};

// COLORREF keeps red in the lowest byte and QRgb keeps blue there, so the channels are taken apart
// and put together again. The value 14466710, for example, is red 150, green 190, blue 220.
QRgb Pixel(qx::ui::COLORREF c) { return qRgb(qx::ui::GetRValue(c), qx::ui::GetGValue(c), qx::ui::GetBValue(c)); }

// Whether the colour is within one pixel of the point.
bool NearColour(const QImage& image, QPoint p, QRgb colour)
{
    // The nine pixels around the point allow for rounding in LPtoDP and for thin lines. The bounds
    // test comes first in the condition, so pixel() is not called outside the image, and the mask
    // drops the alpha byte.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (image.rect().contains(p + QPoint(dx, dy)) && (image.pixel(p + QPoint(dx, dy)) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

// Holds a viewport on the base fixture's model. InitialUpdate is left to the tests, because some
// of them check values that do not need it.
class Viewport : public qx::test::EditorModel {
protected:
    void SetUp() override
    {
        EditorModel::SetUp();
        view = std::make_unique<TestViewport>(*model);
        view->SetClientSize({800, 600});
    }
    QImage Paint()
    {
        // The size equals the client size set in SetUp, so a point from LPtoDP is directly a pixel
        // of this image. QImage does not clear its memory; the checked pixels have to come from
        // PaintAll.
        QImage image(800, 600, QImage::Format_RGB32);
        view->PaintAll(image);
        return image;
    }
    // A head of the given field (millimetres), rotation in degrees.
    void UseField(double e, double f, double x, double y, double rotation = 0, bool elliptic = false)
    {
        // The values are captured by copy, since the viewport calls the function after UseField
        // has returned. Each length is written to the plain and the Db member alike, and true
        // reports that a head exists.
        view->SetFieldSource([=](MarkingFieldInput& in) {
            in.e = in.eDb = e * kMm;
            in.f = in.fDb = f * kMm;
            in.x = in.xDb = x * kMm;
            in.y = in.yDb = y * kMm;
            in.rotation = rotation;
            in.bElliptic = elliptic;
            return true;
        });
    }
    std::unique_ptr<TestViewport> view;
};

TEST_F(Viewport, InitialUpdateSetsLimitsRulerAndCentresThePage)
{
    view->InitialUpdate();
    EXPECT_EQ(view->GetMinZoom(), 8);
    EXPECT_EQ(view->GetMaxZoom(), 10001);
    EXPECT_EQ(view->GetRulerSize(), 20);
    const IntRect visible = view->GetVisibleRect();
    // The centre may miss zero by up to one pixel, as the origin has to fit the pixel raster.
    EXPECT_NEAR((double(visible.left) + visible.right) / 2, 0, view->UnitsPerPixelX());
    EXPECT_NEAR((double(visible.top) + visible.bottom) / 2, 0, view->UnitsPerPixelY());
}

TEST_F(Viewport, UnitSettingsGiveRulerUnitScaleAndGrid)
{
    model->GetUnits().m_iUnit = 1;
    view->ApplyUnitSettings();
    EXPECT_EQ(view->GetUnitScale(), 25.4);
    EXPECT_EQ(view->GetRulerUnit(), RulerUnit::Inch);
    // The measure is converted while the stored spacing stays in logical units: 20000 units are 2
    // mm, or 2 / 25.4 = 0.0787 inch.
    EXPECT_NEAR(view->GetGridSpacingMeasure(true), 2 / 25.4, 1e-6);
    EXPECT_EQ(view->GetGridSpacingX(), 20000);
    model->GetUnits().m_iUnit = 0;
    model->GetUnits().m_bGrid = 0;
    view->ApplyUnitSettings();
    EXPECT_EQ(view->GetUnitScale(), 1.0);
    EXPECT_EQ(view->GetRulerUnit(), RulerUnit::Millimetre);
    EXPECT_FALSE(view->IsGridVisible());
}

TEST_F(Viewport, GridDotsAtTheCrossingsOnlyWhenCellsAreLargeEnoughAndNotPrinting)
{
    view->InitialUpdate();
    view->SetZoomPercent(100);
    ASSERT_TRUE(view->IsGridVisible());
    QImage image = Paint();
    const QRgb grid = Pixel(view->GetGridColour());
    // The spacing is 20000 units, so these three points are multiples of it on both axes,
    // including a negative one.
    for (IntPoint p : {IntPoint{0, 0}, IntPoint{20000, 0}, IntPoint{-40000, 60000}})
        EXPECT_EQ(image.pixel(view->LPtoDP(p)) & 0xFFFFFF, grid & 0xFFFFFF) << p.x << "," << p.y;
    // Half way between crossings there is none.
    EXPECT_NE(image.pixel(view->LPtoDP(IntPoint{10000, 10000})) & 0xFFFFFF, grid & 0xFFFFFF);

    // A pixel covers about 2650 units at 100 %, which puts the dots some 7.5 pixels apart. At 8 %
    // it covers about 33000 units, more than a whole cell, and the dots would merge into a solid
    // area.
    view->SetZoomPercent(8);
    image = Paint();
    int dots = 0;
    // Starting at 30 keeps the count clear of the ruler bands, which are 20 pixels wide.
    for (int y = 30; y < 600; ++y)
        for (int x = 30; x < 800; ++x)
            dots += (image.pixel(x, y) & 0xFFFFFF) == (grid & 0xFFFFFF);
    EXPECT_EQ(dots, 0);

    qx::test::RecordingDeviceContext printer;
    printer.SetPrinting(true);
    // The zoom goes back to 100 % first, so that the missing dots are due to printing and not to
    // small cells.
    view->SetZoomPercent(100);
    view->PaintGridDots(printer);
    EXPECT_TRUE(printer.Calls("SetPixel").empty());
}

TEST_F(Viewport, MeasurementArrow)
{
    qx::test::RecordingDeviceContext dc;
    // The client area is 800 pixels wide: an end at -1 or at 801 lies outside, and the arrow is
    // refused before anything reaches the device context.
    EXPECT_FALSE(view->DrawMeasurementArrow(dc, -1, 10, 100, 100));
    EXPECT_FALSE(view->DrawMeasurementArrow(dc, 10, 10, 801, 100));
    EXPECT_TRUE(dc.calls.empty());
    EXPECT_TRUE(view->DrawMeasurementArrow(dc, 10, 10, 100, 10));
    EXPECT_EQ(dc.Calls("LineTo").size(), 3u);  // the line and two heads
    dc.calls.clear();
    // This arrow is 5 pixels long, against 90 for the one above.
    EXPECT_TRUE(view->DrawMeasurementArrow(dc, 10, 10, 15, 10));
    EXPECT_EQ(dc.Calls("LineTo").size(), 1u);  // too short for heads
}

TEST_F(Viewport, SnapResizePointStaysOutsideThePointer)
{
    view->SetGridSpacing(20000, 20000);
    struct Case {
        int handle;
        int x, y;
    } cases[] = {{0, 12000, 12000}, {0, 19000, 1000}, {2, 12000, 12000}, {2, 21000, 39000},
                 {4, 12000, 12000}, {4, 1000, 29000}, {6, 8000, 31000}, {6, 39000, 1000}};
    for (const Case& k : cases) {
        IntPoint p;
        view->SnapResizePoint(p, k.x, k.y, k.handle);
        // Even handles from 0 to 6 are the corners: 0 and 6 move the left side, 2 and 4 the right,
        // 0 and 2 the smaller y, 4 and 6 the larger. The snapped point may not fall inside the
        // pointer. With handle 0 at 12000 the nearest grid line, 20000, is therefore wrong and 0
        // is accepted; with handle 4 at 1000 it has to be 20000 or more.
        const bool left = k.handle == 0 || k.handle == 6, right = k.handle == 2 || k.handle == 4;
        const bool low = k.handle <= 2, high = k.handle >= 4;
        if (left) {
            EXPECT_LE(p.x, k.x) << k.handle;
        }
        if (right) {
            EXPECT_GE(p.x, k.x) << k.handle;
        }
        if (low) {
            EXPECT_LE(p.y, k.y) << k.handle;
        }
        if (high) {
            EXPECT_GE(p.y, k.y) << k.handle;
        }
        EXPECT_EQ(p.x % 20000, 0);
        EXPECT_EQ(p.y % 20000, 0);
    }
}

TEST_F(Viewport, ZoomToRectOfALineAndAtThePageCorner)
{
    view->InitialUpdate();
    // The rectangle has no width, so the zoom has to follow from the height alone instead of a
    // division by zero.
    view->ZoomToRect({0, 0, 0, 100000});
    EXPECT_GT(view->GetZoomPercent(), 100);
    const IntRect page = model->GetExtent();
    // The target touches the page's corner. Centring on it with some margin could show space
    // beyond the page, which the four limits below rule out.
    view->ZoomToRect({page.left, page.top, page.left + 500000, page.top + 500000});
    const IntRect visible = view->GetVisibleRect();
    EXPECT_GE(visible.left, page.left);
    EXPECT_GE(visible.top, page.top);
    EXPECT_LE(visible.right, page.right);
    EXPECT_LE(visible.bottom, page.bottom);
}

TEST_F(Viewport, RulerBandsMarkTheDraggedBounds)
{
    view->InitialUpdate();
    view->SetZoomPercent(100);
    view->SetTracking({Tracking::Kind::Outline, {{0, 0}, {300000, 200000}}});
    const QImage image = Paint();
    const QRgb mark = Pixel(CGraphViewport::kRulerTrackColour);
    // Only one coordinate of each point matters: x = 300000 is the right bound looked up in the
    // horizontal band, y = 200000 the bound looked up in the vertical one. The 5 in the checks
    // lies within the 20 pixels of the bands.
    const int x = view->LPtoDP(IntPoint{300000, 0}).x();
    const int y = view->LPtoDP(IntPoint{0, 200000}).y();
    EXPECT_TRUE(NearColour(image, {x, 5}, mark));
    EXPECT_TRUE(NearColour(image, {5, y}, mark));
    // An empty tracking state has to remove the mark again with the next painting.
    view->SetTracking({});
    EXPECT_FALSE(NearColour(Paint(), {x, 5}, mark));
}

TEST_F(Viewport, NoHeadNoFieldNoCross)
{
    view->SetFieldSource([](MarkingFieldInput&) { return false; });
    view->InitialUpdate();
    // Recognisable values show that a failed query leaves the caller's rectangle as it was.
    IntRect untouched{1, 2, 3, 4};
    EXPECT_FALSE(view->GetFieldExtent(untouched));
    EXPECT_EQ(untouched, (IntRect{1, 2, 3, 4}));
    std::array<IntPoint, 4> corners;
    EXPECT_FALSE(view->GetFieldCorners(corners));
    const QImage image = Paint();
    EXPECT_FALSE(NearColour(image, view->LPtoDP(IntPoint{0, 100000}), Pixel(CGraphViewport::kCrossColour)));
}

TEST_F(Viewport, FieldOutlineShapes)
{
    // The corner (300000, 300000) is about 424000 from the centre, within the limit of 500000, so
    // the plain rectangle with four corners remains.
    EXPECT_EQ(CGraphViewport::FieldOutline(500000, 500000, 300000, 300000, 0).size(), 4u);
    // Here the corner is about 636000 away, beyond 500000, so the corners are cut off along the
    // curve and the outline needs many points. The extra unit in the distance check absorbs
    // rounding to integers.
    const auto round = CGraphViewport::FieldOutline(500000, 500000, 450000, 450000, 0);
    ASSERT_EQ(round.size(), 48u);
    for (const IntPoint& p : round)
        EXPECT_LE(std::hypot(double(p.x), double(p.y)), 500001.0);
    // A zero in either of the first two arguments leaves no area, and an empty outline is the
    // answer.
    EXPECT_TRUE(CGraphViewport::FieldOutline(0, 500000, 300000, 300000, 0).empty());
    EXPECT_TRUE(CGraphViewport::FieldArea(500000, 0, {-1, -1, 1, 1}, 0).empty());
    // Rotated by 90 degrees the corner (x, y) goes to (-y, x).
    const auto turned = CGraphViewport::FieldOutline(500000, 500000, 300000, 100000, 90);
    EXPECT_EQ(turned[0], (IntPoint{-100000, 300000}));
}

TEST_F(Viewport, FieldSizesAndRotation)
{
    // Twice 457000 would be 914000, but 900000 is expected, so the size is not simply the doubled
    // input. The rotation of 400 degrees gives 0 and not the 40 that would remain after a full
    // turn.
    UseField(45.7, 45.7, 60, 60, 400, true);
    view->UpdateFieldSizeElliptic();
    int w = 0, h = 0;
    view->GetFieldSize(w, h);
    EXPECT_EQ(w, 900000);
    EXPECT_EQ(h, 900000);
    EXPECT_EQ(view->GetFieldRotation(), 0.0f);
    UseField(50, 50, 30, 30, 30);
    view->UpdateFieldSizeElliptic();
    // A rotation in range comes back with its sign reversed.
    EXPECT_EQ(view->GetFieldRotation(), -30.0f);
}

TEST_F(Viewport, UserRectangleWithoutWidthPaintsTheScannerRectangle)
{
    // With empty set, x1 equals x2 and the user rectangle has no width, so the one polygon painted
    // has to be the scanner rectangle. Otherwise the user rectangle takes its place.
    for (bool empty : {true, false}) {
        view->SetFieldSource([empty](MarkingFieldInput& in) {
            in.e = in.f = 500000;
            in.x = in.y = 400000;
            in.x1 = -100000, in.x2 = empty ? -100000 : 100000, in.y1 = -100000, in.y2 = 100000;
            return true;
        });
        qx::test::RecordingDeviceContext dc;
        view->PaintFieldArea(dc);
        const auto polygons = dc.Calls("Polygon");
        ASSERT_EQ(polygons.size(), 1u);
        // The scanner rectangle reaches x = 400000, the user rectangle only 100000.
        EXPECT_EQ(polygons[0].find("400000") != std::string::npos, empty) << polygons[0];
    }
}

// A property page with the controls of the table, as the pages will have them.
std::unique_ptr<QWidget> Page(const char* className)
{
    auto page = std::make_unique<QWidget>();
    // The object name stands in for the page's class: the viewport tells the kinds of page apart
    // by it, and finds a control by its number as object name.
    page->setObjectName(className);
    for (int id : {14114, 14116, 14119, 14120, 14439, 14440, 14328, 14393, 15058, 15060, 15062, 15063}) {
        auto* edit = new QLineEdit(page.get());
        edit->setObjectName(QString::number(id));
        // The marker text shows later which controls were left alone.
        edit->setText("old");
    }
    return page;
}

// The id has to be one of those created by Page; for another one findChild returns null, which is
// dereferenced here.
QString Text(QWidget& page, int id) { return page.findChild<QLineEdit*>(QString::number(id))->text(); }

TEST_F(Viewport, LiveValues)
{
    EXPECT_EQ(CGraphViewport::FormatValue(12.5), "12.5");
    EXPECT_EQ(CGraphViewport::FormatValue(3.0), "3.0");

    auto rectPage = Page("CGraphRectPP");
    view->SetFeedbackControls(rectPage.get());
    // The second factor doubles the height: 50000 x 2.0 = 100000 units, shown as 10.0 mm in
    // control 14120. The width does not change in this resize, so 14119 keeps its old text.
    view->ShowResizeFeedback(rectPage.get(), {0, 0, 100000, 50000}, 1.0, 2.0, 1);
    EXPECT_EQ(Text(*rectPage, 14114), "old");
    EXPECT_EQ(Text(*rectPage, 14119), "old");
    EXPECT_NE(Text(*rectPage, 14116), "old");
    EXPECT_EQ(Text(*rectPage, 14120), "10.0");

    model->GetUnits().m_iUnit = 1;
    view->ApplyUnitSettings();
    // In inches 254000 units are 25.4 mm, hence 1.0. The unit is set back afterwards because the
    // pages below expect millimetres.
    view->ShowResizeFeedback(rectPage.get(), {0, 0, 254000, 50000}, 1.0, 1.0, 0);
    EXPECT_EQ(Text(*rectPage, 14119), "1.0");
    model->GetUnits().m_iUnit = 0;
    view->ApplyUnitSettings();

    auto idPage = Page("CGraphIDMatrixPP");
    view->SetFeedbackControls(idPage.get());
    view->ShowResizeFeedback(idPage.get(), {0, 0, 100000, 100000}, 1.0, 1.5, 1);
    EXPECT_EQ(Text(*idPage, 14328), "15.0");  // width follows |H1|

    auto matrixPage = Page("CGraphMatrixPP");
    // Reference point 4 is the centre. For the rectangle below it is (50000, 20000); moved by
    // (10000, 20000) it becomes (60000, 40000), shown as 6.0 and 4.0.
    matrixPage->setProperty("referencePoint", 4);
    view->SetFeedbackControls(matrixPage.get());
    view->ShowMoveFeedback(matrixPage.get(), {0, 0, 100000, 40000}, 10000, 20000);
    EXPECT_EQ(Text(*matrixPage, 15058), "6.0");
    EXPECT_EQ(Text(*matrixPage, 15060), "4.0");

    // No page, or a page of another kind: nothing is written.
    auto other = Page("SomethingElse");
    view->SetFeedbackControls(other.get());
    view->ShowResizeFeedback(other.get(), {0, 0, 100000, 50000}, 2, 2, 0);
    EXPECT_EQ(Text(*other, 14114), "old");
    // Without a page the feedback call still returns 1 and must not touch the null pointer.
    view->SetPageSource([] { return nullptr; });
    EXPECT_EQ(view->OnMoveFeedback({5, 5}), 1);
}

// Notes commands and keys on their way through. Commands end here, reported as handled, so no edit
// takes place; keys go on to the base class, whose result is returned.
class RecordingController : public qx::diagram::view::Interaction {
public:
    using Interaction::Interaction;
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override
    {
        keys.push_back(key);
        return Interaction::OnKeyDown(key, modifiers);
    }
    std::vector<int> commands;
    std::vector<int> keys;
};

TEST_F(Viewport, WindowKeysBecomeEditCommands)
{
    RecordingController controller(*view);
    CGraphWnd wnd(*view, controller);
    wnd.resize(400, 300);
    QTest::keyClick(&wnd, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&wnd, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&wnd, Qt::Key_V, Qt::ControlModifier);
    // The ids follow the order of the three key strokes: copy, cut, paste.
    EXPECT_EQ(controller.commands, (std::vector<int>{57634, 57635, 57637}));
    controller.commands.clear();
    // Delete must give one command for press and release together. Key_Period has the value 0x2E,
    // which is also the Windows virtual key code of Delete, so confusing the two would add a
    // second 57632. V without Ctrl is no command either.
    QTest::keyPress(&wnd, Qt::Key_Delete);
    QTest::keyRelease(&wnd, Qt::Key_Delete);
    QTest::keyClick(&wnd, Qt::Key_Period);
    QTest::keyClick(&wnd, Qt::Key_V);
    EXPECT_EQ(controller.commands, (std::vector<int>{57632}));

    // The line edit gives the dialog another widget that can take the focus; the arrow keys still
    // have to reach the controller. The second window shares view and controller with the first
    // and belongs to the dialog.
    QDialog dialog;
    auto* inDialog = new CGraphWnd(*view, controller, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(inDialog);
    dialog.show();
    inDialog->setFocus();
    controller.keys.clear();
    QTest::keyClick(inDialog, Qt::Key_Left);
    QTest::keyClick(inDialog, Qt::Key_Down);
    EXPECT_EQ(controller.keys, (std::vector<int>{Qt::Key_Left, Qt::Key_Down}));
    // Qt sends this event before it looks for shortcuts. Accepting it makes the key arrive as an
    // ordinary key press.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(inDialog, &override);
    EXPECT_TRUE(override.isAccepted());
}

TEST_F(Viewport, ResizeSetsTheLineStep)
{
    qx::diagram::view::Interaction controller(*view);
    CGraphWnd wnd(*view, controller);
    wnd.resize(400, 300);
    wnd.Resize();
    // InitialUpdate is not called by this test; the values are expected after Resize alone.
    EXPECT_EQ(view->GetLineStep(), 5000);
    EXPECT_EQ(view->GetMinZoom(), 8);
}

TEST_F(Viewport, ScreenshotWithFieldGridAndRectangle)
{
    UseField(50, 50, 50, 50, 0, true);
    model->GetLayerList()->AddDefaultLayer();
    model->Append(qx::test::Rect(0, -200000, -100000, 100000, 150000));
    qx::diagram::view::Interaction controller(*view);
    CGraphWnd wnd(*view, controller);
    wnd.resize(800, 600);
    wnd.show();
    wnd.Resize();
    IntRect extent;
    ASSERT_TRUE(view->GetFieldExtent(extent));
    EXPECT_EQ(extent, (IntRect{-500000, -500000, 500000, 500000}));
    wnd.UpdateFromView();
    const QImage image = qx::test::SaveGrab(wnd, "editor-viewport-field");
    // The grab covers the whole window with its rulers or frame, while LPtoDP counts from the
    // inner viewport, so that widget's position is added.
    auto at = [&](int x, int y) { return view->LPtoDP(IntPoint{x, y}) + wnd.viewport()->pos(); };
    EXPECT_TRUE(NearColour(image, at(500000, 0), Pixel(CGraphViewport::kFieldOutlineColour)));
    // The point is about 467000 from the centre and thus inside the round field of radius 500000.
    // The two points below are about 639000 away: within the field's bounding square but outside
    // the curve, where the background shows. These coordinates are odd multiples of 10000, half
    // way between grid dots.
    EXPECT_EQ(image.pixel(at(330000, 330000)) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
    EXPECT_EQ(image.pixel(at(490000, -410000)) & 0xFFFFFF, Pixel(view->GetBackgroundColour()) & 0xFFFFFF);
    EXPECT_EQ(image.pixel(at(-490000, -410000)) & 0xFFFFFF, Pixel(view->GetBackgroundColour()) & 0xFFFFFF);
    // At y = 250500 the cross is clear of the rectangle, which ends at 150000. The colour is the
    // one that the decimal constant below stands for.
    EXPECT_TRUE(NearColour(image, at(0, 250500), qRgb(150, 190, 220)));
    EXPECT_EQ(CGraphViewport::kCrossColour, 14466710u);
    // The rectangle's left edge is drawn in something other than the field's colour.
    const QPoint edge = at(-200000, 0);
    EXPECT_NE(image.pixel(edge) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
}

TEST_F(Viewport, PickForEditingSkipsHiddenLayersAndTakesTheTopmost)
{
    model->GetLayerList()->AddLayer(Layer(1, 1));
    model->GetLayerList()->AddLayer(Layer(2, 2));
    view->InitialUpdate();
    qx::diagram::Node* low = model->Append(qx::test::Rect(1, 0, 0, 100000, 100000));
    qx::diagram::Node* high = model->Append(qx::test::Rect(2, 0, 0, 100000, 100000));
    // Both rectangles have the same bounds and the point lies on their common edge, so the choice
    // depends on order, visibility and edit switch alone.
    EXPECT_EQ(view->PickForEditing({50000, 0}), high);
    model->GetLayerList()->GetLayer(2)->m_bVisible = false;
    EXPECT_EQ(view->PickForEditing({50000, 0}), low);
    EXPECT_EQ(view->PickForEditing({500000, 500000}), nullptr);
    // A component whose edit switch refuses selection is passed over.
    model->GetLayerList()->GetLayer(2)->m_bVisible = true;
    qx::diagram::SetEditSwitch(high->GetProperties(), qx::diagram::kEditSelect, false);
    EXPECT_EQ(view->PickForEditing({50000, 0}), low);
}

TEST_F(Viewport, PicturesHaveNoPointMarkersAndKeepTheSwitch)
{
    model->GetLayerList()->AddDefaultLayer();
    auto* marked = static_cast<CGraphTemplateComponent*>(model->Append(qx::test::Rect(0, 0, 0, 100000, 100000)));
    qx::test::RecordingDeviceContext plain;
    // Recorded before the markers are switched on, this serves as the reference.
    view->DrawComponentsTo(plain, nullptr);
    marked->SetPointMarkers(1);
    qx::test::RecordingDeviceContext picture;
    view->DrawComponentsTo(picture, nullptr);
    // Equal calls prove that the markers were left out; the next check proves that drawing did not
    // switch them off for good.
    EXPECT_EQ(picture.calls, plain.calls);
    EXPECT_EQ(marked->GetPointMarkers(), 1);
}

TEST_F(Viewport, PageOriginAlignsToTheGrid)
{
    view->InitialUpdate();
    // Both coordinates are half a cell off the grid: 11250000 / 20000 = 562.5 and 7510000 / 20000
    // = 375.5.
    model->SetPage({-11250000, 7510000}, model->GetPageSize());
    view->AlignPageToGrid();
    const IntPoint origin = model->GetPageOrigin();
    EXPECT_EQ(origin.x % 20000, 0);
    EXPECT_EQ(origin.y % 20000, 0);
    // Aligning an aligned page must not move it further.
    view->AlignPageToGrid();
    EXPECT_EQ(model->GetPageOrigin(), origin);
}

TEST_F(Viewport, RepaintOfAComponentReachesTheOuterHalfOfItsLine)
{
    view->InitialUpdate();
    // At this zoom a pixel covers about 26 units. At 100 % half the line would be a fraction of a
    // pixel and could not be told from the bounds.
    view->SetZoomPercent(10001);
    view->CentreOn({0, 0});
    view->Render();
    model->GetLayerList()->AddDefaultLayer();
    qx::diagram::Node* rect = model->Append(qx::test::Rect(0, 0, 0, 100000, 100000));
    // Rendering empties the dirty region, so what is found in it afterwards comes from the
    // announcement alone. The same holds for the Render before the second announcement.
    view->Render();
    model->AnnounceUpdate(qx::diagram::UpdateKind::Changed, {rect});
    // Without a parameter set the line is 100 wide: 500 units (about 19 pixels here) on
    // each side of the bounds are repainted.
    const QPoint corner = view->LPtoDP(IntPoint{0, 0});
    EXPECT_TRUE(view->GetDirtyRegion().contains(corner + QPoint(-15, 0)));
    // In this mode the line does not reach beyond the bounds, so 15 pixels outside is no longer
    // repainted.
    model->GetUnits().m_iBoundMode = 1;
    view->Render();
    model->AnnounceUpdate(qx::diagram::UpdateKind::Changed, {rect});
    EXPECT_FALSE(view->GetDirtyRegion().contains(corner + QPoint(-15, 0)));
}

}  // namespace
