/*
 * Checks how CAtlDC turns model coordinates, parameters and display switches into painter calls.
 * Most tests give the device a LogPainter, which records each call as text, and compare the calls
 * in order; mapping and pen width need no painter and pass null. Scale and offset map points to
 * pixels, the selected parameter sets colour and width, and the number of points given to MoveTo
 * decides how a stroke is drawn. A device keeps its state between calls, so the recorded calls are
 * cleared before each step that is checked alone.
 */
#include "server/markview/CAtlDC.h"

#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/CPerDatabase.h"
#include "tests/server/markview/MarkViewFakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qx::test::LogPainter;

// For checks where only the presence of a call matters, not its place among the others.
bool Has(const LogPainter& p, const std::string& call)
{
    return std::find(p.calls.begin(), p.calls.end(), call) != p.calls.end();
}

TEST(AtlDCTest, EachParameterIndexGetsItsGreyLevel)
{
    struct Case {
        int index;
        CViewColor color;
    };
    // From index 1 on, the level is (index - 1) * 25 modulo 256: 11 gives 250, 12 gives 275 - 256
    // = 19, and 1024 gives 25575 modulo 256 = 231. Zero and below are red.
    const Case cases[] = {{-1, {255, 0, 0}},  {0, {255, 0, 0}},     {1, {0, 0, 0}},     {3, {50, 50, 50}},
                          {11, {250, 250, 250}}, {12, {19, 19, 19}}, {1024, {231, 231, 231}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(CAtlDC::ColorOfIndex(c.index), c.color);
    }
    // Through the device: pen and brush follow the selected parameter.
    LogPainter painter;
    CAtlDC dc(&painter);
    dc.SetParameter(ParamRef::Index(11));
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"SetPen 250,250,250 1", "SetBrush 250,250,250"}));
    dc.SetParameter(ParamRef());
    EXPECT_EQ(dc.GetPenColor(), (CViewColor{255, 0, 0}));
}

TEST(AtlDCTest, ModelPointsMapToCanvasPixels)
{
    struct Case {
        double zoom;
        int32_t x, y;
        int sx, sy;
    };
    // A pixel is 10000 units at zoom 1, y runs downwards, and fractions are cut off. At 4.75, x =
    // 10000 gives 251 * 4.75 = 1192.25, so 1192, and y = 10000 gives 249 * 4.75 = 1182.75, so
    // 1182.
    const Case cases[] = {
        {1.0, 0, 0, 250, 250},               {1.0, -2500000, 2500000, 0, 0},
        {1.0, 2500000, -2500000, 500, 500},  {4.75, 0, 0, 1187, 1187},
        {4.75, 10000, 10000, 1192, 1182},    {1.0, 123456, -9999, 262, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom * 1000 + c.x);
        CAtlDC dc(nullptr);
        dc.SetScale(c.zoom, c.zoom);
        dc.SetOffset(2500000, 2500000);
        EXPECT_EQ(dc.ScreenX(c.x), c.sx);
        EXPECT_EQ(dc.ScreenY(c.y), c.sy);
    }
}

TEST(AtlDCTest, PenWidthFollowsTheParameterLineWidthAndZoom)
{
    CPerDatabase db;
    CParameterSet set(&db);
    auto thick = set.NewParameter();
    ASSERT_TRUE(thick->SetAttribute("LineWidth", "1000"));  // µm: 10000 units
    ASSERT_TRUE(set.SetParameter(std::move(thick), 1));
    ASSERT_TRUE(set.SetParameter(set.NewParameter(), 2));
    struct Case {
        double zoom;
        int index;
        int width;
    };
    // 10000 units are one pixel at zoom 1, so 4.75 gives 4 after cutting. Parameter 2 has no line
    // width set and index 3 is not in the set; both get the least width of 1.
    const Case cases[] = {{1.0, 1, 1}, {4.75, 1, 4}, {10.0, 1, 10}, {10.0, 2, 1}, {10.0, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom * 10 + c.index);
        CAtlDC dc(nullptr);
        dc.SetScale(c.zoom, c.zoom);
        dc.SetParameterSet(&set);
        dc.SetParameter(ParamRef::Index(c.index));
        EXPECT_EQ(dc.GetPenWidth(), c.width);
    }
    // An entry object counts as its position plus one.
    CAtlDC dc(nullptr);
    dc.SetParameter(ParamRef::Object(set.GetParameter(2)));
    EXPECT_EQ(dc.GetPenColor(), (CViewColor{25, 25, 25}));
}

TEST(AtlDCTest, APolylineIsDrawnWithItsEndPixelsAndAPointAsADot)
{
    LogPainter painter;
    CAtlDC dc(&painter);
    dc.SetParameter(ParamRef::Index(3));
    painter.calls.clear();
    // The 3 announces a stroke of three points; MoveTo and LineTo use up one each, which leaves 1.
    dc.MoveTo(0, 0, 3);
    dc.LineTo(10000, 0);
    EXPECT_EQ(dc.GetPointsLeft(), 1);
    dc.AddPoints(2);
    EXPECT_EQ(dc.GetPointsLeft(), 3);
    dc.LineTo(10000, 10000);
    dc.MoveTo(-10000, 0, 1);
    // LineTo leaves out its end pixel, so each is set separately. A MoveTo announcing a single
    // point draws a dot around pixel 249,250 instead of starting a line.
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"MoveTo 250 250", "LineTo 251 250",
                                                       "SetPixel 50,50,50 251 250", "LineTo 251 249",
                                                       "SetPixel 50,50,50 251 249", "Ellipse 248 249 251 252"}));
}

TEST(AtlDCTest, DisplaySwitchesAddSquaresJumpLinesAndFrames)
{
    LogPainter painter;
    CAtlDC dc(&painter);
    dc.SetColors({1, 1, 1}, {2, 2, 2}, {3, 3, 3});
    dc.SetShowPoints(true);
    dc.SetShowJumps(true);
    dc.SetShowFrame(true);
    dc.SetParameter(ParamRef::Index(2));
    dc.MoveTo(0, 0, 3);  // the first point: no jump line
    EXPECT_FALSE(Has(painter, "SetPen 2,2,2 1"));
    EXPECT_TRUE(Has(painter, "SetPen 1,1,1 1"));
    EXPECT_TRUE(Has(painter, "FrameRect 248 248 253 253"));
    painter.calls.clear();
    dc.LineTo(10000, 0);
    EXPECT_TRUE(Has(painter, "SetPen 0,0,255 1"));  // points left: blue square
    dc.LineTo(20000, 0);
    EXPECT_TRUE(Has(painter, "SetPen 3,3,3 1"));  // the last point's colour
    painter.calls.clear();
    dc.JumpTo(20000, 20000);
    // The jump line uses its own colour, and the parameter's pen is put back afterwards, or the
    // next stroke would be drawn in the jump's colour.
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"SetPen 2,2,2 1", "MoveTo 252 250", "LineTo 252 248",
                                                       "SetPen 25,25,25 1"}));
    painter.calls.clear();
    dc.SetParameter(ParamRef::Index(4));  // frame of what parameter 2 drew
    EXPECT_EQ(painter.calls.front(), "SetPen 255,128,0 1");
    // The frame spans x 250 to 252 and y 248 to 250, with right and bottom one past. The 248 comes
    // from the jump, so its end counts too.
    EXPECT_EQ(painter.calls[1], "FrameRect 250 248 253 251");
    painter.calls.clear();
    dc.SetParameter(ParamRef::Index(5));  // nothing drawn since: no frame
    EXPECT_FALSE(Has(painter, "SetPen 255,128,0 1"));

    // With every switch off only the strokes are drawn.
    LogPainter plain;
    CAtlDC quiet(&plain);
    quiet.MoveTo(0, 0, 2);
    // Leaves no call at all while jump lines are off.
    quiet.JumpTo(5, 5);
    quiet.SetParameter(ParamRef::Index(1));
    EXPECT_EQ(plain.calls, (std::vector<std::string>{"MoveTo 250 250", "SetPen 0,0,0 1", "SetBrush 0,0,0"}));
}

}  // namespace
