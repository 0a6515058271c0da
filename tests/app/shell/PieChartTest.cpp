/*
 * Checks the pie chart, its legend patch and the bounding box drawing in two ways. SaveGrab paints
 * the widget into an image whose pixels are compared, while Paint on a RecordingDeviceContext
 * yields the drawing calls as text, so that coordinates, colours, fonts and order can be compared
 * exactly. Each test sizes the widget and gives it its data before painting, and the expected
 * coordinates follow from that size. Shares or boxes without any extent have to leave the list of
 * calls empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/shell/CBoundingBoxInfoControl.h"
#include "app/shell/CPieChartControl.h"
#include "tests/support/ui/RecordingDeviceContext.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::PixelAt;
using qx::test::RecordingDeviceContext;
using qx::test::Rgb;
using qx::ui::RGB;

namespace {

constexpr qx::ui::COLORREF kA = RGB(200, 0, 0), kB = RGB(0, 150, 0), kC = RGB(0, 0, 200);
constexpr Rgb kRgbA{200, 0, 0}, kRgbB{0, 150, 0}, kRgbC{0, 0, 200};

}  // namespace

TEST(CPieChartControl, LargestFirstClockwiseFromTwelve)
{
    CPieChartControl pie;
    pie.resize(100, 100);
    EXPECT_TRUE(pie.AddPiece(50.0f, kA));
    EXPECT_TRUE(pie.AddSlice(30.0f, kB));
    EXPECT_TRUE(pie.AddPiece(20.0f, kC));
    const QImage grab = qx::test::SaveGrab(pie, "pie_chart");
    // On the clock face A covers 0° to 180°, B to 288° and C the rest. Seen from the centre
    // (50,50) the three points lie at about 7°, 236° and 326°, well inside their pieces.
    EXPECT_EQ(kRgbA, PixelAt(grab, 55, 10));
    EXPECT_EQ(kRgbB, PixelAt(grab, 20, 70));
    EXPECT_EQ(kRgbC, PixelAt(grab, 30, 20));

    // Edge points truncated from float arithmetic: cos 90° is a hair below 0, so 6 o'clock
    // is x 49.
    RecordingDeviceContext dc;
    pie.Paint(dc);
    // A pie is drawn counter-clockwise from its first edge point to its second, so the clockwise
    // end of a piece comes first. The end of B at 288° is x = 50 - 47.55 and y = 50 - 15.45,
    // truncated to 2,34. The colours print as blue, green, red: 0000C8 is A.
    EXPECT_EQ((std::vector<std::string>{
                  "Pie(0,0,100,100,49,100,50,0) pen=0,1,0000C8 brush=0000C8",
                  "Pie(0,0,100,100,2,34,49,100) pen=0,1,009600 brush=009600",
                  "Pie(0,0,100,100,50,0,2,34) pen=0,1,C80000 brush=C80000",
              }),
              dc.calls);
    // The context's own pen and brush again.
    EXPECT_EQ(qx::ui::StockPen(qx::ui::BLACK_PEN), dc.GetPen());
}

TEST(CPieChartControl, TheSmallestPieceClosesTheCircle)
{
    CPieChartControl pie;
    pie.resize(160, 100);  // the square (30,0)–(130,100)
    // The shares add up to 60 only. A, the larger, takes 0° to 144°, and C runs on to twelve
    // instead of stopping at 216°; the point (60,20) at about 326° shows it.
    pie.AddPiece(20.0f, kC);
    pie.AddPiece(40.0f, kA);
    const QImage grab = qx::test::SaveGrab(pie, "pie_chart_not_full");
    EXPECT_EQ(kRgbC, PixelAt(grab, 60, 20));
    EXPECT_EQ(kRgbA, PixelAt(grab, 110, 40));
    RecordingDeviceContext dc;
    pie.Paint(dc);
    ASSERT_EQ(2u, dc.calls.size());
    EXPECT_EQ(0u, dc.calls[1].find("Pie(30,0,130,100,80,0,"));
}

TEST(CPieChartControl, ZeroSharesAreNotStoredOnePieceIsAWholeDisk)
{
    CPieChartControl pie;
    pie.resize(100, 100);
    EXPECT_FALSE(pie.AddPiece(0.0f, kA));
    EXPECT_FALSE(pie.AddPiece(std::numeric_limits<float>::quiet_NaN(), kA));
    EXPECT_EQ(0, pie.GetPieceCount());
    RecordingDeviceContext dc;
    pie.Paint(dc);
    EXPECT_TRUE(dc.calls.empty());

    EXPECT_TRUE(pie.AddPiece(100.0f, kB));
    EXPECT_EQ(1, pie.GetPieceCount());
    EXPECT_FLOAT_EQ(100.0f, pie.GetPiece(0)->m_fPercent);
    EXPECT_EQ((qx::ui::Pen{qx::ui::PS_SOLID, 1, kB}), *pie.GetPiece(0)->m_pPen);
    const QImage grab = qx::test::SaveGrab(pie, "pie_chart_one_piece");
    // A single piece starts and ends at twelve, so its two edge points coincide. The centre and a
    // point near the rim on each side show that this gives a full disk and not an empty sliver.
    for (const QPoint p : {QPoint(50, 50), QPoint(50, 3), QPoint(3, 50), QPoint(96, 50), QPoint(50, 96)}) {
        SCOPED_TRACE(testing::Message() << p.x() << ',' << p.y());
        EXPECT_EQ(kRgbB, PixelAt(grab, p.x(), p.y()));
    }
}

TEST(CPieLegendControl, ItsClientIsItsColour)
{
    CPieLegendControl legend;
    legend.resize(12, 12);
    legend.SetColor(kC);
    EXPECT_EQ(kC, legend.GetColor());
    const QImage grab = qx::test::SaveGrab(legend, "pie_legend");
    EXPECT_EQ(144, qx::test::CountPixels(grab, grab.rect(), kRgbC));
}

TEST(CBoundingBoxInfoControl, TheBoxItsDimensionsAndCorners)
{
    CBoundingBoxInfoControl info;
    info.resize(300, 200);
    info.SetBox(0.0f, 0.0f, 100.0f, 50.0f, "mm");
    // The width of 280 leaves 20 at the right, and the height keeps the proportion: 280 * 50 / 100
    // = 140. The right edge is exclusive, so the frame's last column is 279.
    EXPECT_EQ((qx::ui::Rect{0, 40, 280, 180}), info.BoxRect());
    const QImage grab = qx::test::SaveGrab(info, "bounding_box_info");
    EXPECT_EQ((Rgb{0, 176, 240}), PixelAt(grab, 0, 100));
    EXPECT_EQ((Rgb{0, 176, 240}), PixelAt(grab, 279, 100));

    RecordingDeviceContext dc;
    info.Paint(dc);
    EXPECT_EQ((std::vector<std::string>{"FrameRect(0,40,280,180) brush=F0B000"}), dc.Calls("FrameRect"));
    EXPECT_EQ((std::vector<std::string>{
                  "TextOut(140,34,\"100.00 mm\") font=DejaVu Sans Mono,15,esc=0",
                  "TextOut(286,110,\"50.00 mm\") font=DejaVu Sans Mono,13,esc=900",
                  "TextOut(15,150,\"0.00; 0.00 mm\") font=DejaVu Sans Mono,15,esc=0",
                  "TextOut(265,56,\"100.00; 50.00 mm\") font=DejaVu Sans Mono,15,esc=0",
              }),
              dc.Calls("TextOut"));
    // The font the context held before.
    EXPECT_EQ(qx::ui::Font{}, dc.GetFont());
}

TEST(CBoundingBoxInfoControl, AFlatBoxHasItsLabelsBelow)
{
    CBoundingBoxInfoControl info;
    info.resize(300, 200);
    info.SetBox(0.0f, 0.0f, 100.0f, 5.0f, "mm");
    const qx::ui::Rect box = info.BoxRect();
    // 280 * 5 / 100 = 14, too low for the corner texts inside, so they move below the box, the
    // second one 16 further down than the first.
    EXPECT_EQ(14, box.Height());
    RecordingDeviceContext dc;
    info.Paint(dc);
    const auto texts = dc.Calls("TextOut");
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ("TextOut(15," + std::to_string(box.bottom) + ",\"0.00; 0.00 mm\") font=DejaVu Sans Mono,15,esc=0",
              texts[2]);
    EXPECT_EQ("TextOut(265," + std::to_string(box.bottom + 16) + ",\"100.00; 5.00 mm\") font=DejaVu Sans Mono,15,esc=0",
              texts[3]);
    qx::test::SaveGrab(info, "bounding_box_info_flat");
}

TEST(CBoundingBoxInfoControl, NothingWithoutWidthOrHeight)
{
    struct Row {
        float x1, y1, x2, y2;
    };
    // The last row has a NaN width, which is neither zero nor positive; a test for equality with
    // zero would let it through.
    const Row rows[] = {{0, 0, 0, 50}, {0, 0, 100, 0}, {5, 5, 5, 5}, {0, 0, std::nanf(""), 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x1 << ',' << row.y1 << ' ' << row.x2 << ',' << row.y2);
        CBoundingBoxInfoControl info;
        info.resize(300, 200);
        info.SetBox(row.x1, row.y1, row.x2, row.y2, "mm");
        RecordingDeviceContext dc;
        info.Paint(dc);
        EXPECT_TRUE(dc.calls.empty());
    }
}
