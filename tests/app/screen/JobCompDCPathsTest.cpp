// The preview device's path markers, jump lines and group outlines. The extent
// (0,0)–(2000,2000) fills the area (0,0,201,201): scale 0.1, marker size 1, model y 500 is
// row 150.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/screen/CQuorvantixJobCompDC.h"
#include "app/screen/DeviceColours.h"
#include "platform/sys/MemoryProfile.h"
#include "tests/app/screen/ScreenDeviceFixtures.h"
#include "tests/support/ui/RecordingDeviceContext.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::ui;
using qx::test::MakeParameter;
using qx::test::PixelAt;
using qx::test::RecordingDeviceContext;
using qx::test::Rgb;

namespace {

constexpr Rect kArea{0, 0, 201, 201};

// All off by default, so a test names just the ones it needs; the order is that of the device's
// constructor arguments.
struct Flags {
    bool markers = false, jumps = false, boxes = false;
};

class JobCompDCPathsTest : public ::testing::Test {
protected:
    // The profile is set before a test builds its device, because the colours come from it, and
    // taken away afterwards so that no pointer to the fixture's member is left behind.
    void SetUp() override { SetAppProfile(&m_profile); }
    void TearDown() override { SetAppProfile(nullptr); }

    static std::unique_ptr<CQuorvantixJobCompDC> Device(DeviceContext& dc, Flags flags)
    {
        auto device =
            std::make_unique<CQuorvantixJobCompDC>(dc, kArea, 0, 0, 2000, 2000, flags.markers, flags.jumps, flags.boxes);
        // Checked for each device, because the pixel positions expected in the tests are worked
        // out from these two values.
        EXPECT_FLOAT_EQ(0.1f, device->GetScale());
        EXPECT_EQ(1, device->GetMarkerSize());
        return device;
    }

    // A path of four points around the square (500,500)–(1500,1500).
    static void Square(CQuorvantixJobCompDC& device)
    {
        // The count includes the starting point: 4 leaves 3 after the move, and the third line
        // brings it to 0, which makes (500,1500) the end of the path.
        device.MoveTo(500, 500, 4);
        device.LineTo(1500, 500);
        device.LineTo(1500, 1500);
        device.LineTo(500, 1500);
    }

    // Three single-point paths along row 150.
    static void ThreeDots(CQuorvantixJobCompDC& device)
    {
        // A count of 1 makes the path end where it starts, and the device draws it as a dot.
        for (int x : {500, 1000, 1500})
            device.MoveTo(x, 500, 1);
    }

    qx::platform::MemoryProfile m_profile;
};

}  // namespace

TEST_F(JobCompDCPathsTest, PathMarkersAndTheArrowHeadOfTheLastSegment)
{
    QImage image = qx::test::WhiteImage(201, 201);
    {
        DeviceContext dc(image);
        auto device = Device(dc, {.markers = true});
        Square(*device);
    }
    // The squares are not filled, so the pixels are taken on their edges: this one covers 48 to 51
    // around (50,150), and x = 48 is its left edge.
    EXPECT_EQ((Rgb{0, 255, 0}), PixelAt(image, 48, 150));   // start
    EXPECT_EQ((Rgb{0, 0, 255}), PixelAt(image, 148, 150));  // vertices
    EXPECT_EQ((Rgb{0, 0, 255}), PixelAt(image, 150, 48));
    EXPECT_EQ((Rgb{255, 0, 0}), PixelAt(image, 48, 50));   // end
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(image, 53, 50));      // the arrow head, filled

    // Painted again on the recording context, which shows the exact calls, their order and the pen
    // and brush in use, where the picture shows just the result.
    RecordingDeviceContext dc(kArea);
    {
        auto device = Device(dc, {.markers = true});
        Square(*device);
    }
    // Recorded colours have blue in the high byte and red in the low one: FF0000 is the blue of a
    // vertex and 0000FF the red of the end.
    EXPECT_EQ((std::vector<std::string>{
                  "Rectangle(48,148,52,152) pen=0,1,00FF00 brush=null",
                  "Rectangle(148,148,152,152) pen=0,1,FF0000 brush=null",
                  "Rectangle(148,48,152,52) pen=0,1,FF0000 brush=null",
                  "Rectangle(48,48,52,52) pen=0,1,0000FF brush=null",
              }),
              dc.Calls("Rectangle"));
    // The last segment runs left from (150,50) to (50,50), so the tip is on the end point and the
    // base lies 5 pixels back along the line, 2 to each side.
    EXPECT_EQ((std::vector<std::string>{"Polygon(50,50 55,52 55,48) pen=0,1,000000 brush=000000"}),
              dc.Calls("Polygon"));
}

TEST_F(JobCompDCPathsTest, MarkersOnlyWellInsideTheArea)
{
    // The rows come in pairs on either side of each limit. For example, x = 20 gives u = 2, which
    // is not above 2, and x = 30 gives u = 3, which is.
    struct Row {
        int x, y;
        bool square;
    };
    // Device (u, v) = (x / 10, 200 − y / 10); a square needs 2 < u < 198 and 2 < v < 198.
    const Row rows[] = {{0, 0, false},     {20, 1000, false}, {30, 1000, true},  {1970, 1000, true},
                        {1980, 1000, false}, {1000, 20, false}, {1000, 30, true}, {1000, 1980, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ',' << row.y);
        RecordingDeviceContext dc(kArea);
        auto device = Device(dc, {.markers = true});
        // With a count of 2 the path stays open, so the start marker is the one square that can
        // appear.
        device->MoveTo(row.x, row.y, 2);
        EXPECT_EQ(row.square ? 1u : 0u, dc.Calls("Rectangle").size());
    }
}

TEST_F(JobCompDCPathsTest, AnnouncedPointsDecideTheEndMarker)
{
    RecordingDeviceContext dc(kArea);
    auto device = Device(dc, {.markers = true});
    device->MoveTo(500, 500, 2);
    // The move leaves 1 of its 2 points and this adds one, giving 2. The first line brings that to
    // 1 and draws a vertex; the second brings it to 0 and draws the end.
    device->AddPoints(1);
    device->LineTo(1000, 500);
    EXPECT_EQ(1, device->GetPointsLeft());
    device->LineTo(1500, 500);
    const auto squares = dc.Calls("Rectangle");
    ASSERT_EQ(3u, squares.size());
    EXPECT_NE(std::string::npos, squares[1].find("pen=0,1,FF0000"));  // blue: one more to come
    EXPECT_NE(std::string::npos, squares[2].find("pen=0,1,0000FF"));  // red: the last
    // A single head, at the end point: the vertex at (100,150) gets none.
    EXPECT_EQ((std::vector<std::string>{"Polygon(150,150 145,148 145,152) pen=0,1,000000 brush=000000"}),
              dc.Calls("Polygon"));
}

TEST_F(JobCompDCPathsTest, ArrowHeadsGrowWithTheLineWidth)
{
    CParameterSet set;
    ASSERT_TRUE(set.SetParameter(MakeParameter(4), 1));   // K = round(10 × 4 × 0.1 / 2) = 2
    ASSERT_TRUE(set.SetParameter(MakeParameter(30), 2));  // K = 15
    RecordingDeviceContext dc(kArea);
    auto device = Device(dc, {.markers = true});
    device->SetParameterSet(&set);
    device->SetParameter(ParamRef::Index(1));
    device->MoveTo(1500, 500, 2);
    device->LineTo(500, 500);
    device->SetParameter(ParamRef::Index(2));
    device->MoveTo(1000, 500, 2);
    device->LineTo(1000, 1500);
    device->SetParameter(ParamRef::Index(7));  // no such parameter: K = 1
    device->MoveTo(500, 1000, 2);
    device->LineTo(1500, 1000);
    const auto heads = dc.Calls("Polygon");
    ASSERT_EQ(3u, heads.size());
    // A result of 0 means that the call starts with this text; the pen and brush after it are left
    // open. With K = 2 the head is 5 × 2 = 10 long and 2 × 2 = 4 wide to each side.
    EXPECT_EQ(0u, heads[0].find("Polygon(50,150 60,154 60,146)"));
    // K = 15 on a line that runs up to (100,50): the base lies 5 × 15 = 75 lower, at 125, and
    // reaches 2 × 15 = 30 to each side, from 70 to 130.
    EXPECT_EQ(0u, heads[1].find("Polygon(100,50 70,125 130,125)"));
    EXPECT_EQ(0u, heads[2].find("Polygon(150,100 145,98 145,102)"));
}

TEST_F(JobCompDCPathsTest, AZeroLengthLastSegmentHasNoArrowHead)
{
    RecordingDeviceContext dc(kArea);
    // Jump lines are on as well, so the test also covers the first jump, which has no length and
    // no direction for a head.
    auto device = Device(dc, {.markers = true, .jumps = true});
    device->MoveTo(1000, 1000, 2);
    device->LineTo(1000, 1000);
    EXPECT_TRUE(dc.Calls("Polygon").empty());
    // The start and end squares are still drawn, one over the other.
    EXPECT_EQ(2u, dc.Calls("Rectangle").size());
}

TEST_F(JobCompDCPathsTest, JumpLinesWithArrowHeadsBetweenSinglePoints)
{
    QImage image = qx::test::WhiteImage(201, 201);
    {
        DeviceContext dc(image);
        auto device = Device(dc, {.jumps = true});
        ThreeDots(*device);
    }
    // Halfway between two dots, where nothing but the jump line can have coloured the pixel.
    EXPECT_EQ((Rgb{0, 0, 255}), PixelAt(image, 75, 150));
    EXPECT_EQ((Rgb{0, 0, 255}), PixelAt(image, 125, 150));
    // The dots cover (x − 1 … x, 149 … 150), over their arrow heads; the next jump line
    // starts on their lower right pixel.
    for (int x : {50, 100, 150}) {
        SCOPED_TRACE(x);
        EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(image, x - 1, 149));
        EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(image, x - 1, 150));
    }
    // No jump leaves the last dot, so its lower right pixel keeps the dot's colour.
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(image, 150, 150));

    RecordingDeviceContext dc(kArea);
    {
        auto device = Device(dc, {.jumps = true});
        ThreeDots(*device);
    }
    // The right and bottom edges are not part of the shape, so 49 to 51 covers the two pixels 49
    // and 50.
    EXPECT_EQ((std::vector<std::string>{
                  "Ellipse(49,149,51,151) pen=0,1,000000 brush=000000",
                  "Ellipse(99,149,101,151) pen=0,1,000000 brush=000000",
                  "Ellipse(149,149,151,151) pen=0,1,000000 brush=000000",
              }),
              dc.Calls("Ellipse"));
    // None for the first jump, which starts where it ends.
    EXPECT_EQ((std::vector<std::string>{
                  "Polygon(100,150 95,148 95,152) pen=0,1,FF0000 brush=FF0000",
                  "Polygon(150,150 145,148 145,152) pen=0,1,FF0000 brush=FF0000",
              }),
              dc.Calls("Polygon"));
    // Three lines against two heads: the first jump still issues its line, though it ends where it
    // starts.
    EXPECT_EQ((std::vector<std::string>{
                  "LineTo(50,150) pen=0,1,FF0000 brush=FF0000",
                  "LineTo(100,150) pen=0,1,FF0000 brush=FF0000",
                  "LineTo(150,150) pen=0,1,FF0000 brush=FF0000",
              }),
              dc.Calls("LineTo"));
}

TEST_F(JobCompDCPathsTest, ColoursFromTheProfile)
{
    m_profile.WriteProfileString("View", "Jump", "10,20,30");
    // A value outside a byte and a missing one: 300 keeps its low byte, 300 − 256 = 44, and the
    // absent third number counts as 0, so the colour is (44, 20, 0).
    m_profile.WriteProfileString("View", "Index1", "300,20");
    QImage image = qx::test::WhiteImage(201, 201);
    QImage dots = qx::test::WhiteImage(201, 201);
    {
        DeviceContext dc(dots);
        auto device = Device(dc, {});
        ThreeDots(*device);
    }
    // With jump lines off nothing is drawn over the dot, so its lower right pixel can be used; the
    // check with jump lines below takes x = 99 instead.
    EXPECT_EQ((Rgb{44, 20, 0}), PixelAt(dots, 100, 150));
    {
        DeviceContext dc(image);
        auto device = Device(dc, {.jumps = true});
        EXPECT_EQ(RGB(10, 20, 30), device->GetColours().jump);
        // Colours without an entry in the profile keep their defaults.
        EXPECT_EQ(RGB(255, 0, 0), device->GetColours().end);
        EXPECT_EQ(RGB(0, 255, 0), device->GetColours().start);
        // The Index1 entry does not touch element 0 of the index colours.
        EXPECT_EQ(RGB(255, 255, 255), device->GetColours().index[0]);
        ThreeDots(*device);
    }
    EXPECT_EQ((Rgb{10, 20, 30}), PixelAt(image, 75, 150));
    EXPECT_EQ((Rgb{44, 20, 0}), PixelAt(image, 99, 150));
}

TEST_F(JobCompDCPathsTest, JumpsWithoutPathBookkeeping)
{
    RecordingDeviceContext dc(kArea);
    auto device = Device(dc, {.jumps = true});
    // Truncated: 0.1 × 1009 = 100.9 → 100, and 200 − trunc(50.9) = 150.
    device->JumpTo(509, 509);
    EXPECT_EQ((Point{50, 150}), device->GetCurrentPoint());
    device->JumpTo(1009, 509);
    EXPECT_EQ((Point{100, 150}), device->GetCurrentPoint());
    EXPECT_EQ((std::vector<std::string>{"LineTo(50,150) pen=0,1,FF0000 brush=000000",
                                        "LineTo(100,150) pen=0,1,FF0000 brush=000000"}),
              dc.Calls("LineTo"));
    // A bare JumpTo() draws its line without a head, even where the line has a length.
    EXPECT_TRUE(dc.Calls("Polygon").empty());
    // After Begin the next jump starts at its own point again.
    dc.calls.clear();
    device->Begin();
    device->MoveTo(1500, 1500, 2);
    // Both moves name (150,50). Had Begin() not forgotten the old position, the first would start
    // the jump at (100,150).
    EXPECT_EQ((std::vector<std::string>{"MoveTo(150,50)", "MoveTo(150,50)"}), dc.Calls("MoveTo"));
    EXPECT_TRUE(dc.Calls("Polygon").empty());
    EXPECT_EQ(1, device->GetPointsLeft());
}

TEST_F(JobCompDCPathsTest, OneOutlinePerParameterGroup)
{
    RecordingDeviceContext dc(kArea);
    // A pen and brush unlike those the device uses, so the checks at the end can tell whether they
    // were given back.
    const Pen windowPen{PS_DASH, 0, 0x010203};
    const Brush windowBrush{BS_SOLID, 0x0A0B0C};
    dc.SelectPen(windowPen);
    dc.SelectBrush(windowBrush);
    {
        auto device = Device(dc, {.boxes = true});
        device->SetParameter(ParamRef::Index(1));
        EXPECT_TRUE(dc.Calls("Rectangle").empty());  // nothing drawn yet
        device->MoveTo(500, 500, 2);
        device->LineTo(1500, 500);
        // The right and bottom edges lie one past the last pixel, so even a level line has a box
        // one pixel high: rows 150 to 151, columns 50 to 151.
        EXPECT_EQ((Rect{50, 150, 151, 151}), device->GetBox());
        // Changing the parameter closes the group before it, and that is when its outline is
        // drawn.
        device->SetParameter(ParamRef::Index(2));
        EXPECT_EQ((std::vector<std::string>{"Rectangle(50,150,151,151) pen=0,1,0080FF brush=null"}),
                  dc.Calls("Rectangle"));
        // The outline's pen is gone again, so the next group's lines are not drawn in its colour.
        EXPECT_EQ((Pen{PS_SOLID, 1, 0}), dc.GetPen());
        device->MoveTo(1000, 1000, 2);
        device->LineTo(1000, 1500);
        device->SetParameter(ParamRef::Index(3));
        device->SetParameter(ParamRef::Index(4));  // an empty group: no outline
        device->MoveTo(500, 1000, 1);
        // Cleared while the device still exists, so what is recorded from here on comes from its
        // destruction.
        dc.calls.clear();
    }
    // The whole record is compared: the last group has no later parameter change to close it, so
    // the destructor draws its outline, one pixel in size for the single point, and nothing else.
    EXPECT_EQ((std::vector<std::string>{"Rectangle(50,100,51,101) pen=0,1,0080FF brush=null"}), dc.calls);
    EXPECT_EQ(windowPen, dc.GetPen());
    EXPECT_EQ(windowBrush, dc.GetBrush());
}

TEST_F(JobCompDCPathsTest, OffAllThreeDrawOnlyThePaths)
{
    RecordingDeviceContext dc(kArea);
    {
        auto device = Device(dc, {});
        Square(*device);
        // This change, the jump and the dots after it would each draw an outline or a jump line if
        // its flag were on.
        device->SetParameter(ParamRef::Index(2));
        device->JumpTo(1000, 1000);
        ThreeDots(*device);
    }
    for (const std::string& call : dc.calls) {
        SCOPED_TRACE(call);
        EXPECT_EQ(std::string::npos, call.find("Rectangle"));
        EXPECT_EQ(std::string::npos, call.find("Polygon"));
    }
    // All three belong to the square, whose four points make three segments; a jump line would add
    // to the count.
    EXPECT_EQ(3u, dc.Calls("LineTo").size());
    EXPECT_EQ(3u, dc.Calls("Ellipse").size());
}

TEST_F(JobCompDCPathsTest, IndexesAboveTenStayIndexes)
{
    CParameterSet set;
    ASSERT_TRUE(set.SetParameter(MakeParameter(20), 11));
    // A colour other than black for index 1, so an 11 that was taken for a 1 would show in the
    // pen.
    m_profile.WriteProfileString("View", "Index1", "0,0,200");
    RecordingDeviceContext dc(kArea);
    auto device = Device(dc, {});
    device->SetParameterSet(&set);
    device->SetParameter(ParamRef::Index(11));
    EXPECT_EQ(11, device->GetCurrentParameter().GetIndex());
    EXPECT_EQ((Pen{PS_SOLID, 20, 0}), dc.GetPen());  // black, the width of parameter 11
    // Not in the set, so the pen falls back to a width of 1.
    device->SetParameter(ParamRef::Index(1024));
    EXPECT_EQ((Pen{PS_SOLID, 1, 0}), dc.GetPen());
}

TEST_F(JobCompDCPathsTest, CountsSaturate)
{
    RecordingDeviceContext dc(kArea);
    auto device = Device(dc, {.markers = true});
    // Taking the starting point off the smallest value would overflow, so the count stays where it
    // is; the line below must not move it either.
    device->MoveTo(500, 500, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), device->GetPointsLeft());
    device->LineTo(600, 500);
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), device->GetPointsLeft());
    device->AddPoints(std::numeric_limits<int32_t>::max());
    // The first addition gives −1, since the smallest value is one further from zero than the
    // largest; the second then ends one below the largest.
    device->AddPoints(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(std::numeric_limits<int32_t>::max() - 1, device->GetPointsLeft());
}
