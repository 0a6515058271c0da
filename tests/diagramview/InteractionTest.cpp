/*
 * Sends mouse and key events to a test canvas and checks what Interaction makes of them:
 * selections, commands with undo, cursors, rubber shapes and scrolling. Recorder sits in place of
 * the plain Interaction, notes the hook calls and passes the command hooks on to the base, so that
 * the document really changes. The view holds the selection and the tracking shape, the document
 * its nodes and history. Positions cross between device pixels, with y down, and logical units,
 * with y up: s.Dp goes one way and the view's DPtoLP the other.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "platform/diagram/EditSwitches.h"
#include "platform/diagram/KitCommands.h"
#include "uikit/Cursors.h"
#include "tests/diagramview/ViewTestSupport.h"

using namespace qx::diagram;
using namespace qx::diagram::view;
using qx::test::CanvasSetup;
using qx::test::Px;

namespace {

// Records the hooks; each may be told to refuse.
class Recorder : public Interaction {
public:
    using Interaction::Interaction;
    // Holds only the names of the move hooks, in call order.
    std::vector<std::string> log;
    std::vector<std::vector<Node*>> selections;
    // The state is sampled inside the hook, because it has already gone back to select when the
    // drag returns to the test.
    std::vector<int> statesInMoveDrag;
    std::vector<IntPoint> moves;
    struct Scale {
        double sx, sy;
        int reference;
    };
    // The resizeDrags are the feedback steps while the button is down; scales holds the factors of
    // the commands made at the end.
    std::vector<Scale> scales, resizeDrags;
    std::vector<int> rotations;
    std::vector<IntRect> bands, rectDrags, rectsDrawn, ellipsesDrawn, zoomRects;
    std::vector<std::vector<IntPoint>> polylines, curves;
    // These are device points, unlike the zoom points below, which arrive in logical units.
    std::vector<QPoint> places;
    std::vector<IntPoint> zoomClicks, zoomRightClicks;
    // Makes OnRectangleDrag return false, which swallows the drag step.
    bool refuseRectDrags = false;
    bool proportionalMode = false;

    void OnSelectionChanged(const std::vector<Node*>& selection) override { selections.push_back(selection); }
    bool OnMoveStart() override
    {
        log.push_back("MoveStart");
        return true;
    }
    bool OnMoveDrag(IntPoint offset) override
    {
        log.push_back("MoveDrag");
        statesInMoveDrag.push_back(State());
        return true;
    }
    bool CreateMoveCommand(double dx, double dy) override
    {
        log.push_back("CreateMove");
        // The cast drops any fraction, so the log holds whole logical units.
        moves.push_back({std::int32_t(dx), std::int32_t(dy)});
        // The base call creates the command that moves the node; without it the bounds and undo
        // checks would fail.
        return Interaction::CreateMoveCommand(dx, dy);
    }
    bool OnResizeDrag(double sx, double sy, int anchor) override
    {
        resizeDrags.push_back({sx, sy, anchor});
        return true;
    }
    bool CreateScaleCommand(double sx, double sy, int reference) override
    {
        scales.push_back({sx, sy, reference});
        return Interaction::CreateScaleCommand(sx, sy, reference);
    }
    bool CreateRotateCommand(int tenths, PointF centre) override
    {
        rotations.push_back(tenths);
        return Interaction::CreateRotateCommand(tenths, centre);
    }
    void OnRubberBandEnd(const IntRect& rect) override
    {
        bands.push_back(rect);
        // The base turns the finished band into a selection, so it must still run after the
        // rectangle is noted.
        Interaction::OnRubberBandEnd(rect);
    }
    bool OnRectangleDrag(const IntRect& rect) override
    {
        rectDrags.push_back(rect);
        return !refuseRectDrags;
    }
    // Accepts the step without recording it, so only rectangle drags can be checked step by step.
    bool OnEllipseDrag(const IntRect& rect) override { return true; }
    void OnRectangleDrawn(const IntRect& rect) override { rectsDrawn.push_back(rect); }
    void OnEllipseDrawn(const IntRect& rect) override { ellipsesDrawn.push_back(rect); }
    void OnPolylineDoubleClick(const std::vector<IntPoint>& points) override { polylines.push_back(points); }
    void OnCurveDoubleClick(const std::vector<IntPoint>& points) override { curves.push_back(points); }
    void OnPlaceClick(QPoint point) override { places.push_back(point); }
    void OnZoomDragEnd(IntPoint point) override { zoomClicks.push_back(point); }
    void OnZoomRightClick(IntPoint point) override { zoomRightClicks.push_back(point); }
    void OnZoomRectangle(const IntRect& rect) override { zoomRects.push_back(rect); }
};

class RefusingView : public View {
public:
    using View::View;
    // Returning 0 refuses the move, which the view can do independently of the interaction's own
    // hooks.
    int OnMoveFeedback(IntPoint) override { return 0; }
};

class InteractionTest : public ::testing::Test {
protected:
    void SetUp() override { s.Make<Recorder>(); }
    // The downcast holds only because SetUp made a Recorder. Tests that build their own
    // CanvasSetup have to cast that one's interaction themselves.
    Recorder& R() { return static_cast<Recorder&>(*s.interaction); }
    CanvasSetup s;
};

TEST_F(InteractionTest, ClickSelectsTheUpperNodeAndEmptySpaceClears)
{
    // Squares are given by centre and side in pixels. These two span x from -50 to 50 and from -20
    // to 80, so the click at 10 hits both and the one added later wins.
    s.AddSquare({0, 0}, 100);
    Node* upper = s.AddSquare({Px(30), 0}, 100);
    s.Click(s.Dp({Px(10), 0}));
    EXPECT_EQ(s.view->GetSelection(), std::vector<Node*>{upper});
    ASSERT_FALSE(R().selections.empty());
    EXPECT_EQ(R().selections.back(), std::vector<Node*>{upper});
    s.Click(s.Dp({Px(250), Px(150)}));
    EXPECT_TRUE(s.view->GetSelection().empty());
    EXPECT_EQ(s.interaction->State(), kStateSelect);
}

TEST_F(InteractionTest, RubberBandAddsByTheSelectionMode)
{
    Node* inside = s.AddSquare({0, 0}, 40);
    Node* crossed = s.AddSquare({Px(60), 0}, 40);
    Node* earlier = s.AddSquare({-Px(200), 0}, 20);
    // Mode 0 takes nodes that lie wholly in the band, mode 1 also those it crosses. In both, the
    // nodes selected earlier stay selected.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Replaces the selection left by the previous pass; the bands are cleared for the same
        // reason, as exactly one is expected per pass.
        s.interaction->Select({earlier});
        s.interaction->SetSelectionMode(mode);
        R().bands.clear();
        // From lower right to upper left: around the first, across the second.
        s.Drag(s.Dp({Px(60), -Px(40)}), s.Dp({-Px(40), Px(40)}));
        ASSERT_EQ(R().bands.size(), 1u);
        IntRect band = R().bands.front();
        // The drag ran towards the upper left, yet the corners must arrive in ascending order.
        EXPECT_LT(band.left, band.right);
        EXPECT_LT(band.top, band.bottom);
        // The comparison includes the order: the earlier selection first, then the newly caught
        // nodes.
        std::vector<Node*> expected{earlier, inside};
        if (mode == 1)
            expected.push_back(crossed);
        EXPECT_EQ(s.view->GetSelection(), expected);
    }
}

TEST_F(InteractionTest, MoveDragMakesOneMoveCommandAndUndoRestores)
{
    Node* node = s.AddSquare({0, 0}, 100);
    IntRect before = node->GetBounds();
    s.interaction->Select({node});
    QPoint from = s.Dp({0, 0});
    // Twenty pixels up on the screen is -20 in device units but a positive y in logical units,
    // which the sign check below depends on.
    s.Drag(from, from + QPoint(40, -20));
    // Three entries are the least possible: the start, one drag step and the final command.
    ASSERT_GE(R().log.size(), 3u);
    EXPECT_EQ(R().log.front(), "MoveStart");
    EXPECT_EQ(R().log.back(), "CreateMove");
    EXPECT_EQ(std::count(R().log.begin(), R().log.end(), "CreateMove"), 1);
    for (int state : R().statesInMoveDrag)
        EXPECT_EQ(state, kStateMove);
    ASSERT_EQ(R().moves.size(), 1u);
    EXPECT_NEAR(R().moves[0].x, Px(40), 3000);
    EXPECT_NEAR(R().moves[0].y, Px(20), 3000);
    EXPECT_GT(R().moves[0].y, 0);
    EXPECT_EQ(s.interaction->State(), kStateSelect);
    // The node has to move by exactly the offset given to the command, while the comparison with
    // the pointer distance allows a tolerance.
    EXPECT_EQ(node->GetBounds().left - before.left, R().moves[0].x);
    ASSERT_TRUE(s.interaction->OnCommand(kIdUndo));
    EXPECT_EQ(node->GetBounds(), before);
}

TEST_F(InteractionTest, RefusedMoveFeedbackMovesNothing)
{
    // The view class is chosen in Make, so this test needs its own canvas; the fixture's s is not
    // used.
    CanvasSetup r;
    r.Make<Recorder, RefusingView>();
    Node* node = r.AddSquare({0, 0}, 100);
    IntRect before = node->GetBounds();
    r.interaction->Select({node});
    r.Drag(r.Dp({0, 0}), r.Dp({0, 0}) + QPoint(40, -20));
    // A refused move must stop before the command hook, leaving neither a shifted node nor an undo
    // entry.
    EXPECT_TRUE(static_cast<Recorder&>(*r.interaction).moves.empty());
    EXPECT_EQ(node->GetBounds(), before);
    EXPECT_FALSE(r.document.GetHistory().CanUndo());
}

TEST_F(InteractionTest, ResizeByTheUpperRightHandleScalesAboutTheOppositeOne)
{
    Node* node = s.AddSquare({0, 0}, 100);
    s.interaction->Select({node});
    // Handles are numbered around the box from 0 at the lower left, so 4 is diagonally opposite 0.
    QPoint handle = s.view->GetHandlePoint(4);
    EXPECT_LT(handle.y(), s.view->GetHandlePoint(0).y());  // 4 is the upper right
    // The box is 100 pixels wide and high, so pulling the corner out by 50 each way gives (100 +
    // 50) / 100 = 1.5.
    s.Drag(handle, handle + QPoint(50, -50));
    ASSERT_EQ(R().scales.size(), 1u);
    // The reference is the handle that stays fixed during scaling.
    EXPECT_EQ(R().scales[0].reference, 0);
    EXPECT_NEAR(R().scales[0].sx, 1.5, 0.01);
    EXPECT_NEAR(R().scales[0].sy, 1.5, 0.01);
    EXPECT_NEAR(node->GetBounds().right - node->GetBounds().left, Px(150), Px(1));
}

TEST_F(InteractionTest, ProportionalResizeGivesEqualFactors)
{
    Node* node = s.AddSquare({0, 0}, 100);
    s.interaction->Select({node});
    s.interaction->SetProportionalLock(true);
    QPoint handle = s.view->GetHandlePoint(4);
    // Unlocked, this drag would give factors 1.5 and 1.1. Under the lock both become 1.5,
    // following the larger change.
    s.Drag(handle, handle + QPoint(50, -10));
    ASSERT_EQ(R().scales.size(), 1u);
    EXPECT_NEAR(R().scales[0].sx, 1.5, 0.01);
    EXPECT_DOUBLE_EQ(R().scales[0].sx, R().scales[0].sy);

    // Free drag; the first Shift press re-runs the step with equal factors.
    s.interaction->SetProportionalLock(false);
    // Brings the box back to 100 pixels so the same numbers apply again. The scales list is not
    // cleared, so the next command is at index 1.
    s.interaction->OnCommand(kIdUndo);
    handle = s.view->GetHandlePoint(4);
    // The events are sent one by one, because Shift has to go down between the last move and the
    // release.
    s.Mouse(QEvent::MouseButtonPress, handle);
    s.Mouse(QEvent::MouseMove, handle + QPoint(25, -5));
    s.Mouse(QEvent::MouseMove, handle + QPoint(50, -10));
    ASSERT_FALSE(R().resizeDrags.empty());
    // The free factors are about 1.5 and 1.1, a difference of 0.4.
    EXPECT_GT(std::fabs(R().resizeDrags.back().sx - R().resizeDrags.back().sy), 0.2);
    std::size_t before = R().resizeDrags.size();
    QTest::keyPress(s.canvas.get(), Qt::Key_Shift);
    // The key press alone must cause exactly one more step, with no mouse movement.
    ASSERT_EQ(R().resizeDrags.size(), before + 1);
    EXPECT_DOUBLE_EQ(R().resizeDrags.back().sx, R().resizeDrags.back().sy);
    // The release still reports Shift as held, and the command that follows must have equal
    // factors like the last feedback step.
    s.Mouse(QEvent::MouseButtonRelease, handle + QPoint(50, -10), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(R().scales.size(), 2u);
    EXPECT_DOUBLE_EQ(R().scales[1].sx, R().scales[1].sy);
}

TEST_F(InteractionTest, ANodeThatMustKeepItsAspectResizesTheSelectionInProportion)
{
    Node* free = s.AddSquare({0, 0}, 100);
    Node* square = s.AddSquare({Px(200), 0}, 100);
    // With this switch off the node may not be stretched in one direction only.
    SetEditSwitch(square->GetProperties(), kEditStretch, false);
    struct Case {
        std::vector<Node*> selection;
        bool equal;
    };
    // The last case mixes both nodes: a single node that keeps its aspect binds the whole
    // selection.
    for (const Case& c : {Case{{free}, false}, Case{{square}, true}, Case{{free, square}, true}}) {
        SCOPED_TRACE(c.selection.size());
        R().scales.clear();
        s.interaction->Select(c.selection);
        const QPoint handle = s.view->GetHandlePoint(4);
        s.Drag(handle, handle + QPoint(50, -10));
        ASSERT_EQ(R().scales.size(), 1u);
        EXPECT_EQ(R().scales[0].sx == R().scales[0].sy, c.equal);
        // Each case starts from the original boxes, so the handle position and the factors stay
        // comparable.
        s.interaction->OnCommand(kIdUndo);
    }
}

TEST(EditSwitches, AbsentOnOffAndBitsProperties)
{
    // A missing property means that every switch tested here is on.
    PropertyList none;
    EXPECT_TRUE(GetEditSwitch(none, kEditSelect));
    EXPECT_TRUE(GetEditSwitch(none, kEditStretch));
    // The page's plain flag is the first switch only.
    PropertyList page;
    page.Set(std::make_shared<BoolProperty>(kPropEdit, false));
    EXPECT_FALSE(GetEditSwitch(page, kEditSelect));
    EXPECT_TRUE(GetEditSwitch(page, kEditStretch));
    // Writing one switch over a plain flag must carry the flag's false along as the first switch,
    // not reset it to the default.
    SetEditSwitch(page, kEditStretch, false);
    EXPECT_FALSE(GetEditSwitch(page, kEditSelect));
    EXPECT_FALSE(GetEditSwitch(page, kEditStretch));
    // Clearing one switch of a node leaves the other on; setting it again restores it.
    PropertyList node;
    SetEditSwitch(node, kEditStretch, false);
    EXPECT_TRUE(GetEditSwitch(node, kEditSelect));
    EXPECT_FALSE(GetEditSwitch(node, kEditStretch));
    // Setting a switch creates the property when the list had none.
    ASSERT_NE(node.Find(kPropEdit), nullptr);
    PropertyList copy = node.Copy();
    EXPECT_FALSE(GetEditSwitch(copy, kEditStretch));
    SetEditSwitch(node, kEditStretch, true);
    EXPECT_TRUE(GetEditSwitch(node, kEditStretch));
}

TEST_F(InteractionTest, CursorFollowsTheToolAndTheHandlesUnderThePointer)
{
    const std::pair<int, int> tools[] = {
        {kStateZoomReady, kCursorZoom},        {kStateLine, kCursorLine},
        {kStateRectangle, qx::ui::kCursorCross}, {kStateEllipse, qx::ui::kCursorCross},
        {kStatePolyline, qx::ui::kCursorCross},  {kStateCurve, qx::ui::kCursorCross},
        {kStatePlace, qx::ui::kCursorCross},     {kStateRotateReady, qx::ui::kCursorArrow},
        {kStateSelect, qx::ui::kCursorArrow},
    };
    // SetTool alone must change the cursor, without waiting for a mouse move. The select tool
    // comes last in the table because the handle checks below need it active.
    for (auto [tool, cursor] : tools) {
        s.interaction->SetTool(tool);
        EXPECT_EQ(s.interaction->GetCursor(), cursor) << tool;
    }
    Node* node = s.AddSquare({0, 0}, 100);
    s.interaction->Select({node});
    // y up: handle 0 is the lower left corner on the screen.
    const std::pair<int, Qt::CursorShape> handles[] = {
        {0, Qt::SizeBDiagCursor}, {1, Qt::SizeVerCursor}, {2, Qt::SizeFDiagCursor}, {3, Qt::SizeHorCursor},
        {4, Qt::SizeBDiagCursor}, {5, Qt::SizeVerCursor}, {6, Qt::SizeFDiagCursor}, {7, Qt::SizeHorCursor},
    };
    // Opposite handles share a shape: corners have diagonal arrows, the odd numbers are edge
    // middles with straight ones.
    for (auto [handle, shape] : handles) {
        s.Mouse(QEvent::MouseMove, s.view->GetHandlePoint(handle));
        EXPECT_EQ(s.canvas->viewport()->cursor().shape(), shape) << handle;
    }
    // This point is inside the selected node and away from its handles, so it offers a move.
    s.Mouse(QEvent::MouseMove, s.Dp({Px(10), Px(10)}));
    EXPECT_EQ(s.interaction->GetCursor(), qx::ui::kCursorSizeAll);
    EXPECT_EQ(s.canvas->viewport()->cursor().shape(), Qt::SizeAllCursor);
    s.Mouse(QEvent::MouseMove, s.Dp({Px(250), Px(150)}));
    EXPECT_EQ(s.canvas->viewport()->cursor().shape(), Qt::ArrowCursor);
    // A tool's cursor stays while the pointer moves.
    s.interaction->SetTool(kStateRectangle);
    // With the select tool this handle would show a diagonal arrow; the drawing tool's cross must
    // win.
    s.Mouse(QEvent::MouseMove, s.view->GetHandlePoint(0));
    EXPECT_EQ(s.canvas->viewport()->cursor().shape(), Qt::CrossCursor);
}

TEST(Cursors, RegisteredPicturesComeFirstUnknownNumbersGiveTheArrow)
{
    EXPECT_EQ(qx::ui::LoadCursor(qx::ui::kCursorCross).shape(), Qt::CrossCursor);
    EXPECT_EQ(qx::ui::LoadCursor(4711).shape(), Qt::ArrowCursor);
    // The two checks of the unknown number have to come before the registration, which changes
    // what 4711 loads.
    EXPECT_FALSE(qx::ui::IsCursorRegistered(4711));
    QPixmap picture(16, 16);
    picture.fill(Qt::black);
    qx::ui::RegisterCursor(4711, QCursor(picture, 3, 4));
    const QCursor loaded = qx::ui::LoadCursor(4711);
    // Qt reports this shape for a cursor made from a pixmap, so it shows that the registered
    // picture was used.
    EXPECT_EQ(loaded.shape(), Qt::BitmapCursor);
    EXPECT_EQ(loaded.hotSpot(), QPoint(3, 4));
}

TEST_F(InteractionTest, RotateToolTurnsAboutTheSelectionCentre)
{
    Node* node = s.AddSquare({0, 0}, 100);
    s.interaction->Select({node});
    s.interaction->SetTool(kStateRotateReady);
    // From right of the centre to above it: a quarter turn counter-clockwise.
    s.Drag(s.Dp({Px(100), 0}), s.Dp({0, Px(100)}));
    ASSERT_EQ(R().rotations.size(), 1u);
    // Angles are in tenths of a degree, counter-clockwise positive: 900 is 90 degrees.
    EXPECT_EQ(R().rotations[0], 900);
    EXPECT_EQ(s.interaction->State(), kStateRotateReady);
}

TEST_F(InteractionTest, RectangleAndEllipseToolsGiveNormalisedRectangles)
{
    for (int tool : {kStateRectangle, kStateEllipse}) {
        SCOPED_TRACE(tool);
        s.interaction->SetTool(tool);
        // The drag runs from the lower right to the upper left of the screen, so the unsorted
        // corners would give a rectangle with negative sides.
        QPoint from = s.Dp({Px(50), -Px(30)}), to = s.Dp({-Px(50), Px(30)});
        s.Drag(from, to);
        const auto& drawn = tool == kStateRectangle ? R().rectsDrawn : R().ellipsesDrawn;
        ASSERT_EQ(drawn.size(), 1u);
        // The end point is the upper left corner on the screen, so naming it first gives a QRect
        // that is already in order.
        IntRect expected = s.view->DPtoLP(QRect(to, from));
        EXPECT_EQ(drawn[0], expected);
        // A finished shape does not end the tool; the next drag draws another.
        EXPECT_EQ(s.interaction->State(), tool);
    }
    EXPECT_FALSE(R().rectDrags.empty());
}

TEST_F(InteractionTest, SwallowedDragLeavesTheRubberShape)
{
    s.interaction->SetTool(kStateRectangle);
    QPoint from(100, 100);
    s.Mouse(QEvent::MouseButtonPress, from);
    s.Mouse(QEvent::MouseMove, from + QPoint(30, 30));
    // A copy is needed here: a reference would follow later changes and the comparison below would
    // prove nothing.
    Tracking kept = s.view->GetTracking();
    ASSERT_EQ(kept.kind, Tracking::Kind::Rectangle);
    R().refuseRectDrags = true;
    s.Mouse(QEvent::MouseMove, from + QPoint(60, 50));
    // The refused step must leave the shape at the last accepted position, 30 pixels from the
    // start.
    EXPECT_EQ(s.view->GetTracking().points, kept.points);
}

TEST_F(InteractionTest, PolylineAndCurveEndOnADoubleClick)
{
    const QPoint clicks[] = {{100, 100}, {200, 120}, {250, 200}};
    const QPoint last(300, 250);
    for (int tool : {kStatePolyline, kStateCurve}) {
        SCOPED_TRACE(tool);
        s.interaction->SetTool(tool);
        for (QPoint p : clicks) {
            // Each click fixes a vertex; the move after it only trails the rubber line and must
            // not add one.
            s.Click(p);
            s.Mouse(QEvent::MouseMove, p + QPoint(5, 5));
        }
        // A double click reaches a Qt widget as press, release, double click, release. The first
        // press already adds the last point, so the double click must end the shape without a
        // second copy: 3 + 1 = 4 points.
        s.Mouse(QEvent::MouseButtonPress, last);
        s.Mouse(QEvent::MouseButtonRelease, last);
        s.Mouse(QEvent::MouseButtonDblClick, last);
        s.Mouse(QEvent::MouseButtonRelease, last);
        const auto& got = tool == kStatePolyline ? R().polylines : R().curves;
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].size(), 4u);
        EXPECT_EQ(got[0][3], s.view->DPtoLP(last));
        EXPECT_EQ(got[0][0], s.view->DPtoLP(clicks[0]));
    }
}

TEST_F(InteractionTest, PlacementAndZoomToolsReportTheirPoints)
{
    s.interaction->SetTool(kStatePlace);
    s.Click({123, 45});
    EXPECT_EQ(R().places, std::vector<QPoint>{QPoint(123, 45)});

    s.interaction->SetTool(kStateZoomReady);
    s.Click({200, 150});
    ASSERT_EQ(R().zoomClicks.size(), 1u);
    EXPECT_EQ(R().zoomClicks[0], s.view->DPtoLP(QPoint(200, 150)));
    // The right button has its own hook and must not add to the left-click points.
    s.Mouse(QEvent::MouseButtonPress, {210, 160}, Qt::RightButton);
    s.Mouse(QEvent::MouseButtonRelease, {210, 160}, Qt::RightButton);
    ASSERT_EQ(R().zoomRightClicks.size(), 1u);
    // The same tool and button report a rectangle instead of a point once the pointer has moved
    // far enough.
    s.Drag({100, 100}, {200, 180});
    ASSERT_EQ(R().zoomRects.size(), 1u);
    EXPECT_EQ(R().zoomRects[0], s.view->DPtoLP(QRect(QPoint(100, 100), QPoint(200, 180))));
    EXPECT_EQ(s.interaction->State(), kStateZoomReady);
}

TEST_F(InteractionTest, CommandEnablingFollowsSelectionAndHistory)
{
    Node* a = s.AddSquare({0, 0}, 40);
    Node* b = s.AddSquare({Px(100), 0}, 40);
    s.interaction->Select({a});
    EXPECT_FALSE(s.interaction->IsCommandEnabled(kIdUngroup));
    // Adding the squares leaves no undo entry, so the history is still empty here.
    EXPECT_FALSE(s.interaction->IsCommandEnabled(kIdUndo));
    s.interaction->Select({a, b});
    ASSERT_TRUE(s.interaction->OnCommand(kIdGroup));
    // Grouping replaces the two selected nodes by the group, which is what enables ungrouping
    // next.
    ASSERT_EQ(s.view->GetSelection().size(), 1u);
    EXPECT_TRUE(s.view->GetSelection()[0]->IsGroup());
    EXPECT_TRUE(s.interaction->IsCommandEnabled(kIdUngroup));
    EXPECT_TRUE(s.interaction->IsCommandEnabled(kIdUndo));
    EXPECT_FALSE(s.interaction->IsCommandEnabled(kIdRedo));
    ASSERT_TRUE(s.interaction->OnCommand(kIdUngroup));
    EXPECT_EQ(s.document.GetNodes().size(), 2u);
    // Takes back the ungrouping only, so the document holds the single group again and redo
    // becomes possible.
    ASSERT_TRUE(s.interaction->OnCommand(kIdUndo));
    EXPECT_EQ(s.document.GetNodes().size(), 1u);
    EXPECT_TRUE(s.interaction->IsCommandEnabled(kIdRedo));
    // Undoing the grouping takes the group out: it leaves the selection before the
    // command that keeps it goes away with the redo list.
    ASSERT_TRUE(s.interaction->OnCommand(kIdUndo));
    EXPECT_EQ(s.document.GetNodes().size(), 2u);
    // Selected nodes are plain pointers, so each must still be found in the document after the
    // undo.
    for (Node* node : s.view->GetSelection())
        EXPECT_GE(s.document.IndexOf(node), 0);
    s.interaction->Select({a});
    ASSERT_TRUE(s.interaction->CreateMoveCommand(10, 10));  // releases the redo list
    EXPECT_EQ(s.view->GetSelection(), std::vector<Node*>{a});
}

TEST_F(InteractionTest, TabChangesNothingAndPageKeysScroll)
{
    Node* node = s.AddSquare({0, 0}, 40);
    s.interaction->Select({node});
    IntRect visible = s.view->GetVisibleRect();
    QTest::keyClick(s.canvas.get(), Qt::Key_Tab);
    EXPECT_EQ(s.view->GetVisibleRect(), visible);
    EXPECT_EQ(s.view->GetSelection(), std::vector<Node*>{node});
    EXPECT_EQ(s.interaction->State(), kStateSelect);
    QTest::keyClick(s.canvas.get(), Qt::Key_PageDown);
    // Logical y grows upwards, so scrolling down makes the top coordinate smaller.
    EXPECT_LT(s.view->GetVisibleRect().top, visible.top);
}

TEST_F(InteractionTest, DragNearTheBorderScrollsAndFollows)
{
    IntRect visible = s.view->GetVisibleRect();
    // The steps show what scrolling needs: a pressed button alone is not enough, nor is a drag in
    // the middle. Only a drag close to the border scrolls.
    s.Mouse(QEvent::MouseButtonPress, {300, 200});
    EXPECT_FALSE(s.interaction->AutoScrollStep());  // not dragging yet
    s.Mouse(QEvent::MouseMove, {450, 200});
    EXPECT_FALSE(s.interaction->AutoScrollStep());  // far from the border
    s.Mouse(QEvent::MouseMove, {595, 200});
    ASSERT_TRUE(s.interaction->AutoScrollStep());
    EXPECT_GT(s.view->GetVisibleRect().left, visible.left);
    // Only the axis whose border is near scrolls; y = 200 is far from the upper and lower edges.
    EXPECT_EQ(s.view->GetVisibleRect().top, visible.top);
    // The band follows the scrolled view: its far corner is under the pointer again.
    const Tracking& band = s.view->GetTracking();
    ASSERT_EQ(band.kind, Tracking::Kind::Band);
    // The pointer keeps its device position, but the scroll has put another logical point under
    // it, so the band's end must be computed anew. Two units are left for rounding.
    EXPECT_NEAR(band.points[1].x, s.view->DPtoLP(QPoint(595, 200)).x, 2);
    s.Mouse(QEvent::MouseButtonRelease, {595, 200});
    EXPECT_FALSE(s.interaction->AutoScrollStep());
}

TEST_F(InteractionTest, ArrowKeysReachTheCanvasInsideADialog)
{
    QDialog dialog;
    // Inside a dialog with a button, arrow keys can serve to move the focus. The canvas has to
    // keep both the key and the focus.
    auto* button = new QPushButton("OK", &dialog);
    button->setDefault(true);
    s.canvas->setParent(&dialog);
    s.canvas->move(0, 30);
    dialog.resize(600, 440);
    dialog.show();
    s.canvas->setFocus();
    // Lets the pending show and focus events take effect before the key is sent.
    QApplication::processEvents();
    IntRect visible = s.view->GetVisibleRect();
    QTest::keyClick(s.canvas.get(), Qt::Key_Right);
    EXPECT_GT(s.view->GetVisibleRect().left, visible.left);
    EXPECT_TRUE(s.canvas->hasFocus());
    // The dialog is destroyed before the fixture and deletes its child widgets. The canvas belongs
    // to s, so it must be detached first or it would be deleted twice.
    s.canvas->setParent(nullptr);
}

TEST_F(InteractionTest, KeyHookSeesKeysFirst)
{
    int seen = 0;
    // Returning true consumes the key. Page Down would otherwise scroll, as an earlier test shows,
    // so an unchanged visible rectangle proves that the hook came first.
    s.canvas->SetKeyHook([&](QKeyEvent& e) {
        ++seen;
        return e.key() == Qt::Key_PageDown;
    });
    IntRect visible = s.view->GetVisibleRect();
    QTest::keyClick(s.canvas.get(), Qt::Key_PageDown);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(s.view->GetVisibleRect(), visible);
}

TEST_F(InteractionTest, VertexDragMovesOneVertexUndoably)
{
    class VertexEditing : public Interaction {
    public:
        using Interaction::Interaction;
        // Lets a drag that starts on a vertex move this vertex instead of the whole node.
        bool CanEditVertices() const override { return true; }
    };
    CanvasSetup r;
    r.Make<VertexEditing>();
    // The cast relies on AddSquare making a PointNode, whose reference points are its vertices.
    auto* node = static_cast<PointNode*>(r.AddSquare({0, 0}, 100));
    r.interaction->Select({node});
    auto before = node->GetReferencePoints();
    // The press lands exactly on vertex 2, so the vertex ends under the pointer and can be
    // compared without a tolerance.
    QPoint from = r.Dp(before[2]);
    r.Drag(from, from + QPoint(20, -10));
    auto after = node->GetReferencePoints();
    // An unmoved vertex 0 tells this drag apart from a move of the whole node.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], r.view->DPtoLP(from + QPoint(20, -10)));
    ASSERT_TRUE(r.interaction->OnCommand(kIdUndo));
    EXPECT_EQ(node->GetReferencePoints(), before);
}

}  // namespace
