/*
 * Checks the screen device CWindowsDC: markers, jumps with arrowheads, vector limits, parameter
 * frames, lens preview and resolution. Most tests draw on a recording context and compare its log,
 * in which a shape carries its pen as style, width and hexadecimal COLORREF, followed by its
 * brush. A few draw on an image to confirm the final pixels. Devices share the last point and the
 * high-resolution switch beyond their own lifetime, so the order of devices and toggles matters.
 * Several checks wait until the device is destroyed, because it still draws or restores things at
 * that moment.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/screen/CWindowsDC.h"
#include "app/screen/DeviceColours.h"
#include "app/screen/ScreenPreview.h"
#include "core/devices/CLensCompensation.h"
#include "tests/app/screen/ScreenDeviceFixtures.h"
#include "tests/support/ui/RecordingDeviceContext.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::ui;
using qx::test::MakeParameter;
using qx::test::PixelAt;
using qx::test::RecordingDeviceContext;
using qx::test::Rgb;
using Calls = std::vector<std::string>;

namespace {

const Rect kOutput{0, 0, 1000, 1000};

class WindowsDCTest : public ::testing::Test {
protected:
    // The shared screen state outlives a device, so it is reset on both sides of a test to keep
    // one test's last point out of the next.
    void SetUp() override { qx::screen::ResetScreenState(); }
    void TearDown() override { qx::screen::ResetScreenState(); }
};

}  // namespace

TEST_F(WindowsDCTest, RoundDeviceCoordRoundsHalvesAwayFromZero)
{
    // 0.49999997 is the trap: adding 0.5 in float arithmetic rounds up to 1.0, so a plain floor(x
    // + 0.5) would return 1 instead of 0. At 1e9 a float has no fraction left and must come back
    // unchanged.
    const std::pair<float, float> rows[] = {{2.5f, 3.0f}, {-2.5f, -3.0f}, {0.49999997f, 0.0f}, {-0.5f, -1.0f},
                                            {1e9f, 1e9f}, {-1.4f, -1.0f}};
    for (auto [in, out] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(out, RoundDeviceCoord(in));
    }
}

TEST_F(WindowsDCTest, MarkerSizesFollowZoomAndLineWidth)
{
    RecordingDeviceContext dc;
    CWindowsDC device(dc, kOutput, true, false, false);
    struct Row {
        float zoom;
        int lineWidth;
        int half;
    };
    // The first two rows agree with line width × 50 / zoom: 100 × 50 / 200 = 25 and 100 × 50 / 100
    // = 50. At zoom 2000 that would be 2.5, yet 5 is expected, so small markers are held up. 500 ×
    // 50 / 800 gives 31, but at zoom 600 the same sum gives 41 and the expected 8 matches 5000 /
    // 600 instead.
    const Row rows[] = {{200, 100, 25}, {100, 100, 50}, {2000, 100, 5}, {800, 500, 31}, {600, 500, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zoom);
        auto parameter = MakeParameter(row.lineWidth);
        parameter->SetIndex(0);
        device.zoom = row.zoom;
        device.SetParameter(ParamRef::Object(parameter.get()));  // its own values
        EXPECT_EQ(row.half, device.GetMarkerHalfSize());
    }
    device.SetParameter(ParamRef::Object(MakeParameter(100).get()));
    EXPECT_EQ(1000, device.GetMarkPen().width);  // max(1, round(100 µm × 10))
    EXPECT_EQ(500, device.GetMarkerPenWidth());
}

TEST_F(WindowsDCTest, MarkersAtStartNextAndLastPoint)
{
    RecordingDeviceContext dc;
    {
        CWindowsDC device(dc, kOutput, true, false, false);
        device.zoom = 200;
        // The announced count of 3 covers this point and the two lines after it, which is how the
        // device knows that (300,400) is the last one.
        device.MoveTo(100, 200, 3);
        device.LineTo(300, 200);
        device.LineTo(300, 400);
    }
    const int w = 500;  // marker pen: 100 µm × 10 × 0.5
    const std::string width = std::to_string(w);
    // Half size 25 at zoom 200 gives the box 75..125 around x = 100. Colours are logged as blue,
    // green, red: the start is green, the next point FF0000 is blue and the last point 0000FF is
    // red.
    EXPECT_EQ((Calls{"Rectangle(75,175,125,225) pen=0," + width + ",00FF00 brush=null",
                     "Rectangle(275,175,325,225) pen=0," + width + ",FF0000 brush=null",
                     "Rectangle(275,375,325,425) pen=0," + width + ",0000FF brush=null"}),
              dc.Calls("Rectangle"));
    EXPECT_EQ((Calls{"LineTo(300,200) pen=0,1,000000 brush=000000", "LineTo(300,400) pen=0,1,000000 brush=000000"}),
              dc.Calls("LineTo"));
    // GDI's LineTo leaves out its end pixel, so the device sets that pixel itself after each line.
    EXPECT_EQ((Calls{"SetPixel(300,200,000000)", "SetPixel(300,400,000000)"}), dc.Calls("SetPixel"));
}

TEST_F(WindowsDCTest, ASinglePointIsACircle)
{
    // The radii agree with a tenth of the line width and a lower bound of 15: 100 would give 10
    // and is raised, 150 gives 15, 200 gives 20.
    const std::pair<int, int> rows[] = {{100, 15}, {150, 15}, {200, 20}};
    for (auto [lineWidth, radius] : rows) {
        SCOPED_TRACE(lineWidth);
        RecordingDeviceContext dc;
        auto parameter = MakeParameter(lineWidth);
        {
            CWindowsDC device(dc, kOutput, false, false, false);
            device.SetParameter(ParamRef::Object(parameter.get()));
            device.MoveTo(500, 500, 1);
        }
        const std::string w = std::to_string(std::max(1, lineWidth * 10 / 2));
        const std::string r = std::to_string(radius);
        EXPECT_EQ((Calls{"Ellipse(" + std::to_string(500 - radius) + ',' + std::to_string(500 - radius) + ',' +
                         std::to_string(500 + radius) + ',' + std::to_string(500 + radius) + ") pen=0," + w +
                         ",000000 brush=null"}),
                  dc.Calls("Ellipse"));
    }
}

TEST_F(WindowsDCTest, JumpsWithArrowheads)
{
    struct Row {
        float zoom;
        Point from, to;
        std::string triangle;
    };
    // The first point is the tip, at the jump's target. At zoom 100 the base lies 150 back and 60
    // to either side, so a level jump to (1100,100) has corners at x = 950 and y = 40 and 160. On
    // the diagonal the base centre is 1000 - 106.07 = 893.93, and ± 42.43 gives 936 and 852.
    const Row rows[] = {
        {100, {100, 100}, {1100, 100}, "Polygon(1100,100 950,40 950,160)"},
        {100, {0, 0}, {1000, 1000}, "Polygon(1000,1000 936,852 852,936)"},
        {2000, {100, 100}, {1100, 100}, "Polygon(1100,100 1085,94 1085,106)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.triangle);
        qx::screen::ResetScreenState();
        RecordingDeviceContext dc;
        {
            CWindowsDC device(dc, kOutput, false, true, false);
            device.zoom = row.zoom;
            device.MoveTo(row.from.x, row.from.y, 1);
            // The first move already draws a jump from the reset last point; its calls are dropped
            // so that only the jump under test is counted.
            dc.calls.clear();
            device.MoveTo(row.to.x, row.to.y, 2);
            device.LineTo(row.to.x + 500, row.to.y);  // no marked vector in jump mode
        }
        ASSERT_EQ(1u, dc.Calls("Polygon").size());
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(0u, dc.Calls("Polygon")[0].rfind(row.triangle + " pen=0,", 0)) << dc.Calls("Polygon")[0];
        EXPECT_NE(std::string::npos, dc.Calls("Polygon")[0].find(",FF0000 brush=FF0000"));
        ASSERT_EQ(1u, dc.Calls("LineTo").size());
        EXPECT_EQ(0u, dc.Calls("LineTo")[0].find("LineTo(" + std::to_string(row.to.x) + ',' + std::to_string(row.to.y) + ")"));
        EXPECT_TRUE(dc.Calls("SetPixel").empty());
        EXPECT_TRUE(dc.Calls("Ellipse").empty());
    }
}

TEST_F(WindowsDCTest, JumpToDrawsNoArrowheadAndDrawModeOneStartsFresh)
{
    RecordingDeviceContext dc;
    {
        CWindowsDC device(dc, kOutput, false, true, false);
        device.MoveTo(100, 100, 1);
        device.JumpTo(600, 100);
    }
    // The one arrowhead belongs to the MoveTo, which jumps from the reset last point. JumpTo adds
    // the second line but no polygon.
    EXPECT_EQ(1u, dc.Calls("Polygon").size());
    ASSERT_EQ(2u, dc.Calls("LineTo").size());
    EXPECT_EQ(0u, dc.Calls("LineTo")[1].find("LineTo(600,100) pen=0,500,FF0000"));

    // The last point is shared: a new device in draw mode 0 jumps from (600,100).
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        RecordingDeviceContext next;
        {
            CWindowsDC device(next, kOutput, false, true, false);
            device.SetDrawMode(mode);
            device.Begin();
            device.MoveTo(800, 800, 2);
        }
        const Calls moves = next.Calls("MoveTo");
        ASSERT_EQ(1u, moves.size());
        // In mode 0 the jump starts at the point the earlier device left behind; in mode 1 that
        // point is ignored and the pen goes straight to the new one.
        EXPECT_EQ(mode == 0 ? "MoveTo(600,100)" : "MoveTo(800,800)", moves[0]);
        // The device has moved the shared point, so it is put back for the next mode to start from
        // the same place.
        qx::screen::SharedLastPoint() = {600, 100};
    }
}

TEST_F(WindowsDCTest, VectorLimitsFromTheParameter)
{
    CParameterSet set;
    ASSERT_TRUE(set.SetParameter(MakeParameter(100, "50", "999999"), 1));
    ASSERT_TRUE(set.SetParameter(MakeParameter(100, "0", "100"), 2));
    ASSERT_TRUE(set.SetParameter(MakeParameter(300, "6000", "5"), 3));
    ASSERT_TRUE(set.SetParameter(MakeParameter(400, std::nullopt, ""), 4));
    RecordingDeviceContext dc;
    CWindowsDC device(dc, kOutput, false, false, false);
    device.SetParameterSet(&set);

    // "MinVector" 50: 100 units is below 499, dropped unless last announced.
    device.SetParameter(ParamRef::Index(1));
    // Neither line reaches 499, but the second is the last of the three announced points and is
    // drawn, straight from (0,0) to (200,0).
    device.MoveTo(0, 0, 3);
    device.LineTo(100, 0);
    device.LineTo(200, 0);
    EXPECT_EQ((Calls{"LineTo(200,0) pen=0,1000,000000 brush=000000"}), dc.Calls("LineTo"));

    // "MaxVector" 100: pieces of 1000 device units.
    dc.calls.clear();
    device.SetParameter(ParamRef::Index(2));
    // 100 µm × 10 is 1000 device units, so 2500 splits into 1000, 1000 and a rest of 500.
    device.MoveTo(0, 0, 2);
    device.LineTo(2500, 0);
    const Calls lines = dc.Calls("LineTo");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(0u, lines[0].find("LineTo(1000,0)"));
    EXPECT_EQ(0u, lines[1].find("LineTo(2000,0)"));
    EXPECT_EQ(0u, lines[2].find("LineTo(2500,0)"));

    // Out of range: 0 and 999999; missing or empty: the previous values stay.
    device.SetParameter(ParamRef::Index(3));
    EXPECT_EQ(0, device.GetMinVectorLength());
    EXPECT_EQ(999999, device.GetMaxVectorLength());
    EXPECT_EQ(300, device.GetLineWidth());
    // Index 2 is selected first to put 0 and 100 in place. Index 4 then fails to give a minimum
    // and gives an empty maximum, so those two stay while its line width of 400 is still taken.
    device.SetParameter(ParamRef::Index(2));
    device.SetParameter(ParamRef::Index(4));
    EXPECT_EQ(0, device.GetMinVectorLength());
    EXPECT_EQ(100, device.GetMaxVectorLength());
    EXPECT_EQ(400, device.GetLineWidth());

    // An index without parameter: values kept, black (or custom) pen.
    device.SetParameter(ParamRef::Index(9));
    EXPECT_EQ(400, device.GetLineWidth());
    EXPECT_EQ((Pen{PS_SOLID, 4000, 0}), device.GetMarkPen());
    // A custom colour replaces the pen at once with one of width 1. Selecting a parameter
    // afterwards brings the width back, 400 × 10 = 4000, and keeps the custom colour.
    device.SetCustomColour(0xFF6F6F, 255);
    EXPECT_EQ((Pen{PS_SOLID, 1, 0xFF6F6F}), device.GetMarkPen());
    device.SetParameter(ParamRef::Index(9));
    EXPECT_EQ((Pen{PS_SOLID, 4000, 0xFF6F6F}), device.GetMarkPen());

    // An object at position 0 brings its own values and paints red.
    auto own = MakeParameter(20, "7", "300");
    own->SetIndex(0);
    // Red wins here even though the custom colour is still set.
    device.SetParameter(ParamRef::Object(own.get()));
    EXPECT_EQ(7, device.GetMinVectorLength());
    EXPECT_EQ(300, device.GetMaxVectorLength());
    EXPECT_EQ((Pen{PS_SOLID, 200, 0x0000FF}), device.GetMarkPen());
}

TEST_F(WindowsDCTest, FramesAroundEachParametersOutput)
{
    RecordingDeviceContext dc;
    const Pen windowPen{PS_DOT, 0, 0x123456};
    const Brush windowBrush{BS_SOLID, 0x654321};
    dc.SelectPen(windowPen);
    dc.SelectBrush(windowBrush);
    {
        CWindowsDC device(dc, kOutput, false, false, true);
        device.MoveTo(100, 100, 2);
        device.LineTo(400, 300);
        device.SetParameter(ParamRef::Index(2));
        // A frame is drawn when the parameter changes, around what was drawn until then. Rectangle
        // leaves out its right and bottom edges, so 400 and 300 become 401 and 301.
        EXPECT_EQ((Calls{"Rectangle(100,100,401,301) pen=0,1,0080FF brush=null"}), dc.Calls("Rectangle"));
        device.SetParameter(ParamRef::Index(3));  // empty bounds: no frame
        EXPECT_EQ(1u, dc.Calls("Rectangle").size());
        device.MoveTo(10, 20, 2);
        device.LineTo(30, 40);
    }
    // The second frame comes from the device's destruction. It starts at (10,20), which shows that
    // the bounds were emptied after the first frame.
    EXPECT_EQ((Calls{"Rectangle(100,100,401,301) pen=0,1,0080FF brush=null",
                     "Rectangle(10,20,31,41) pen=0,1,0080FF brush=null"}),
              dc.Calls("Rectangle"));
    EXPECT_EQ(windowPen, dc.GetPen());
    EXPECT_EQ(windowBrush, dc.GetBrush());
}

TEST_F(WindowsDCTest, PixelsOnAnImage)
{
    CParameterSet set;
    ASSERT_TRUE(set.SetParameter(MakeParameter(0), 1));
    auto paint = [&](bool custom) {
        QImage image = qx::test::WhiteImage(1200, 1200);
        DeviceContext dc(image);
        {
            CWindowsDC device(dc, Rect{0, 0, 1200, 1200}, false, false, false);
            device.SetParameterSet(&set);
            device.SetParameter(ParamRef::Index(1));  // line width 0: 1 pixel
            if (custom)
                device.SetCustomColour(0xFF6F6F, 255);
            device.MoveTo(100, 100, 2);
            device.LineTo(400, 100);
        }
        return image;
    };
    for (bool custom : {false, true}) {
        SCOPED_TRACE(custom);
        const QImage image = paint(custom);
        // 0xFF6F6F is a COLORREF with blue in the high byte, so it reads back as red 111, green
        // 111, blue 255.
        const Rgb ink = custom ? Rgb{111, 111, 255} : Rgb{0, 0, 0};
        // x = 100 to 400 is 301 pixels, counting both ends.
        EXPECT_EQ(301, qx::test::CountPixels(image, QRect(100, 100, 301, 1), ink));
        for (QPoint white : {QPoint(99, 100), QPoint(401, 100), QPoint(250, 99), QPoint(250, 101)})
            EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(image, white.x(), white.y()));
    }

    QImage framed = qx::test::WhiteImage(1200, 1200);
    {
        DeviceContext dc(framed);
        CWindowsDC device(dc, Rect{0, 0, 1200, 1200}, false, false, true);
        device.MoveTo(100, 100, 2);
        device.LineTo(400, 300);
        device.SetParameter(ParamRef::Index(2));
    }
    EXPECT_EQ((Rgb{255, 128, 0}), PixelAt(framed, 100, 200));
    EXPECT_EQ((Rgb{255, 128, 0}), PixelAt(framed, 250, 100));
    // A point inside the frame and off the line stays white, because the frame is drawn without a
    // fill.
    EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(framed, 150, 250));

    QImage jumps = qx::test::WhiteImage(1200, 1200);
    {
        DeviceContext dc(jumps);
        CWindowsDC device(dc, Rect{0, 0, 1200, 1200}, false, true, false);
        device.MoveTo(100, 100, 1);
        device.MoveTo(1100, 100, 2);
    }
    // This pixel lies 20 units beside the jump line, so a thin line alone would not turn it blue.
    EXPECT_EQ((Rgb{0, 0, 255}), PixelAt(jumps, 1000, 120));
}

TEST_F(WindowsDCTest, LensPreviewDrawsCompensatedPoints)
{
    auto draw = [](CLensCompensation::TablePtr table, bool identity) {
        RecordingDeviceContext dc;
        CWindowsDC device(dc, kOutput, false, false, false);
        device.SetLensTable(std::move(table), identity);
        device.MoveTo(100, 100, 2);
        device.LineTo(5000, 3000);
        // The log is copied before device is destroyed, so calls made by its destructor are not
        // part of the comparison.
        return dc.calls;
    };
    const Calls off = draw(nullptr, true);
    ToggleHiResDisplay();
    EXPECT_TRUE(IsHiResDisplay());
    // Without a table the high-resolution switch must change nothing in the output.
    EXPECT_EQ(off, draw(nullptr, true));

    // A table that moves every point along x (32768 is no correction).
    auto table = std::make_shared<CLensCompensation::Table>(CLensCompensation::kEntryCount, 32768);
    // Entries come in pairs, and the step of 2 shifts only the x half of each pair.
    for (std::size_t i = 0; i < table->size(); i += 2)
        (*table)[i] = 32768 + 4000;
    RecordingDeviceContext probe;
    CWindowsDC reference(probe, kOutput, false, false, false);
    reference.SetLensTable(table, false);
    int32_t x = 5000, y = 3000;
    // The expected point is computed by a second device with the same table; CompensatePoint
    // changes x and y in place. The assertion below makes sure there is a shift to detect.
    reference.CompensatePoint(x, y);
    ASSERT_TRUE(x != 5000 || y != 3000);
    const Calls on = draw(table, false);
    EXPECT_EQ(0u, on[1].find("LineTo(" + std::to_string(x) + ',' + std::to_string(y) + ")")) << on[1];
    // The switch is global and must be turned back. With it off, even a real table must leave the
    // drawing as it was without one.
    ToggleHiResDisplay();
    EXPECT_FALSE(IsHiResDisplay());
    EXPECT_EQ(off, draw(table, false));
}

TEST_F(WindowsDCTest, ResolutionFollowsTheMapping)
{
    QImage image = qx::test::WhiteImage(100, 100);
    DeviceContext dc(image);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    // The negative height flips the y axis, yet the resolutions stay positive. One pixel is 1000 /
    // 100 = 10 units, and the expected 8 and 20 are 0.8 and 2 pixels.
    dc.SetViewportExt(100, -100);
    CWindowsDC device(dc, kOutput, false, false, false);
    EXPECT_FLOAT_EQ(8.0f, device.GetMinResolution());
    EXPECT_FLOAT_EQ(20.0f, device.GetMinCurveResolution());
}
