/*
 * Checks how profile texts become preview colours, and how CQuorvantixJobCompDC fits a logical
 * extent into a target, chooses its pen and draws. The fixture registers an in-memory profile, and
 * tests write their entries before building a device. Geometry is read back through Map, the scale
 * and the origins; logical y runs upwards while target y runs downwards. Drawing is verified as
 * pixels of an image or as the call log of a recording context.
 */
#include <gtest/gtest.h>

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

class JobCompDCTest : public ::testing::Test {
protected:
    void SetUp() override { SetAppProfile(&m_profile); }
    // The registered pointer must be withdrawn while m_profile still exists, since the member dies
    // with the fixture after TearDown.
    void TearDown() override { SetAppProfile(nullptr); }
    qx::platform::MemoryProfile m_profile;
};

}  // namespace

TEST_F(JobCompDCTest, ColourTexts)
{
    // Each part as atoi reads it, a missing part 0, the low 8 bits of each value.
    struct Row {
        const char* text;
        COLORREF colour;
    };
    // 300 is 256 + 44, so 44 remains; -1 has its low bits all set and gives 255; "12x" and "3.9"
    // stop at the first character that is no digit. A fourth part is ignored.
    const Row rows[] = {{"1,2,3", RGB(1, 2, 3)},        {"0,255,0", RGB(0, 255, 0)},
                        {" 10 , 20 , 30 ", RGB(10, 20, 30)}, {"256,0,0", RGB(0, 0, 0)},
                        {"300,20", RGB(44, 20, 0)},     {"1,2,3,4", RGB(1, 2, 3)},
                        {"a,b,c", 0},                   {"-1,0,+7", RGB(255, 0, 7)},
                        {"12x,3.9,", RGB(12, 3, 0)},    {"", 0},
                        {"99999999999999999999,0,0", RGB(255, 0, 0)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.colour, ReadColourText(row.text));
    }
    m_profile.WriteProfileString("View", "Index1", "1,2,3");
    m_profile.WriteProfileString("View", "Index2", "0,255,0");
    m_profile.WriteProfileString("View", "Index4", "300,0,0");
    m_profile.WriteProfileString("View", "Jump", "10,20,30");
    const PreviewColours colours = ReadPreviewColours(m_profile);
    EXPECT_EQ(RGB(1, 2, 3), colours.index[1]);
    EXPECT_EQ(RGB(0, 255, 0), colours.index[2]);
    EXPECT_EQ(0u, colours.index[3]);
    EXPECT_EQ(RGB(44, 0, 0), colours.index[4]);
    EXPECT_EQ(RGB(10, 20, 30), colours.jump);
    // Missing entries: the defaults.
    EXPECT_EQ(RGB(255, 0, 0), colours.end);
    EXPECT_EQ(RGB(0, 255, 0), colours.start);
    EXPECT_EQ(RGB(255, 255, 255), colours.index[0]);
    // An empty profile must give the same colours as a default-constructed PreviewColours, so the
    // two sets of defaults have to stay in step.
    EXPECT_EQ(PreviewColours{}, ReadPreviewColours(qx::platform::MemoryProfile{}));
}

TEST_F(JobCompDCTest, FitsTheExtent)
{
    {
        RecordingDeviceContext dc;
        // Width decides the scale: 199 / 10000 = 0.0199, with 199 as the last pixel. The height
        // then has room for 10000 units, so the spare 5000 are split and the origin drops to
        // -2500. Map(0, 0).y is 199 - 2500 × 0.0199 = 149.25, hence 149.
        CQuorvantixJobCompDC device(dc, Rect{0, 0, 200, 200}, 0, 0, 10000, 5000);
        EXPECT_FLOAT_EQ(0.0199f, device.GetScale());
        EXPECT_EQ(-2500, device.GetOriginY());
        EXPECT_EQ(0, device.GetOriginX());
        EXPECT_EQ(149, device.Map(0, 0).y);
        EXPECT_EQ(50, device.Map(0, 5000).y);
    }
    {
        RecordingDeviceContext dc;
        CQuorvantixJobCompDC device(dc, Rect{0, 0, 101, 101}, 0, 0, 500, 500);
        EXPECT_EQ(0, device.GetOriginX());
        EXPECT_EQ(0, device.GetOriginY());
        EXPECT_FLOAT_EQ(0.2f, device.GetScale());
    }
    {
        RecordingDeviceContext dc(Rect{0, 0, 406, 306});
        // Without a Rect the target comes from the context, and the drawing sits at the bottom
        // instead of being centred: 304 - 2000 × 0.1 = 104.
        CQuorvantixJobCompDC device(dc, 0, 0, 4000, 2000);
        EXPECT_FLOAT_EQ(0.1f, device.GetScale());
        EXPECT_EQ(304, device.GetOutput().bottom);
        EXPECT_EQ((Point{400, 104}), device.Map(4000, 2000));
        EXPECT_EQ(1, device.GetDotRadius());
    }
    {
        RecordingDeviceContext dc(Rect{0, 0, 4000, 4000});
        dc.SetPrinting(true);
        // While printing, the clip box and not the 4000 × 4000 surface sets the size; otherwise
        // the scale would not be 1 for this extent.
        dc.IntersectClipRect(0, 0, 1006, 506);
        CQuorvantixJobCompDC device(dc, 0, 0, 1000, 500);
        EXPECT_FLOAT_EQ(1.0f, device.GetScale());
        EXPECT_EQ(504, device.GetOutput().bottom);
    }
}

TEST_F(JobCompDCTest, DotRadiusIsOnePixelInLogicalUnits)
{
    QImage image = qx::test::WhiteImage(100, 100);
    DeviceContext dc(image);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    // 1000 logical units on 100 pixels make ten units per pixel, so a radius of one pixel is 10.
    dc.SetViewportExt(100, 100);
    {
        CQuorvantixJobCompDC device(dc, Rect{0, 0, 1000, 1000}, 0, 0, 100, 100);
        EXPECT_EQ(10, device.GetDotRadius());
    }
    CQuorvantixJobCompDC device(dc, 0, 0, 100, 100);
    EXPECT_EQ(1, device.GetDotRadius());
}

TEST_F(JobCompDCTest, DegenerateExtentsStayInsideTheTarget)
{
    struct Row {
        int x0, y0, x1, y1;
    };
    // A zero width, a zero height and two single points: dividing the target by such an extent
    // would give an infinite scale.
    const Row rows[] = {{0, 0, 0, 5000}, {0, 0, 8000, 0}, {300, 300, 300, 300}, {-5, 7, -5, 7}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x0 << ',' << row.y0 << ' ' << row.x1 << ',' << row.y1);
        for (bool window : {false, true}) {
            SCOPED_TRACE(window);
            RecordingDeviceContext dc(Rect{0, 0, 201, 101});
            std::unique_ptr<CQuorvantixJobCompDC> device =
                window ? std::make_unique<CQuorvantixJobCompDC>(dc, row.x0, row.y0, row.x1, row.y1)
                       : std::make_unique<CQuorvantixJobCompDC>(dc, Rect{0, 0, 201, 101}, row.x0, row.y0, row.x1,
                                                                row.y1);
            EXPECT_TRUE(std::isfinite(device->GetScale()));
            EXPECT_GT(device->GetScale(), 0.0f);
            for (Point p : {Point{row.x0, row.y0}, Point{row.x1, row.y1}}) {
                const Point d = device->Map(p.x, p.y);
                EXPECT_GE(d.x, 0);
                EXPECT_LE(d.x, 200);
                EXPECT_GE(d.y, 0);
                EXPECT_LE(d.y, 100);
            }
            // A single point has no size to fit, so the scale is 1 and the point lands in the
            // middle: 200 / 2 = 100 and 100 / 2 = 50.
            if (row.x0 == row.x1 && row.y0 == row.y1 && !window) {
                EXPECT_FLOAT_EQ(1.0f, device->GetScale());
                EXPECT_EQ((Point{100, 50}), device->Map(row.x0, row.y0));
            }
        }
    }
}

TEST_F(JobCompDCTest, IndexColoursFromTheProfile)
{
    m_profile.WriteProfileString("View", "Index1", "1,2,3");
    m_profile.WriteProfileString("View", "Index2", "0,255,0");
    struct Row {
        ParamRef parameter;
        Rgb ink;
    };
    const Row rows[] = {{ParamRef::Index(1), {1, 2, 3}},
                        {ParamRef::Index(2), {0, 255, 0}},
                        {ParamRef::Index(3), {0, 0, 0}},
                        {ParamRef(), {255, 0, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.parameter.GetIndex());
        QImage image = qx::test::WhiteImage(201, 101);
        DeviceContext dc(image);
        {
            CQuorvantixJobCompDC device(dc, Rect{0, 0, 201, 101}, 0, 0, 2000, 1000);
            ASSERT_FLOAT_EQ(0.1f, device.GetScale());
            device.SetParameter(row.parameter);
            // y = 500 maps to 100 - 500 × 0.1 = 50, so the line fills row 50 from x = 0 to 200. A
            // count of 201 means that the end pixel is painted too, and blank rows 49 and 51 mean
            // a width of one pixel.
            device.MoveTo(0, 500, 2);
            device.LineTo(2000, 500);
            EXPECT_EQ(1, dc.GetPen().width);
        }
        EXPECT_EQ(201, qx::test::CountPixels(image, QRect(0, 50, 201, 1), row.ink));
        EXPECT_EQ(0, qx::test::CountPixels(image, QRect(0, 49, 201, 1), row.ink));
        EXPECT_EQ(0, qx::test::CountPixels(image, QRect(0, 51, 201, 1), row.ink));
    }
}

TEST_F(JobCompDCTest, PenWidthsDotsAndSilentCalls)
{
    m_profile.WriteProfileString("View", "Index2", "0,255,0");
    CParameterSet set;
    ASSERT_TRUE(set.SetParameter(MakeParameter(100), 1));
    ASSERT_TRUE(set.SetParameter(MakeParameter(300), 2));
    RecordingDeviceContext dc(Rect{0, 0, 1000, 1000});
    // This pen and brush are easy to recognise at the end, when the destroyed device must have put
    // them back.
    const Pen windowPen{PS_DASH, 0, 0x010203};
    const Brush windowBrush{BS_SOLID, 0x0A0B0C};
    dc.SelectPen(windowPen);
    dc.SelectBrush(windowBrush);
    {
        CQuorvantixJobCompDC device(dc, Rect{0, 0, 201, 101}, 0, 0, 2000, 1000);
        EXPECT_EQ((Pen{PS_SOLID, 1, 0}), dc.GetPen());  // the first pen: 1 pixel
        device.SetParameter(ParamRef::Index(2));
        EXPECT_EQ((Pen{PS_SOLID, 1, RGB(0, 255, 0)}), dc.GetPen());  // no set: w = 1
        device.SetParameterSet(&set);
        device.SetParameter(ParamRef::Index(2));
        EXPECT_EQ((Pen{PS_SOLID, 300, RGB(0, 255, 0)}), dc.GetPen());  // 0.1 × 10 × 300
        device.SetParameter(ParamRef::Index(5));  // no such parameter: w = 1
        EXPECT_EQ(1, dc.GetPen().width);
        // Position 0 selects the object's own width, 0.1 × 10 × 50 = 50, and red, which COLORREF
        // keeps in its low byte.
        auto own = MakeParameter(50);
        own->SetIndex(0);
        device.SetParameter(ParamRef::Object(own.get()));
        EXPECT_EQ((Pen{PS_SOLID, 50, 0x0000FF}), dc.GetPen());
        device.SetParameter(ParamRef::Index(2));
        // A count of 1 turns the move into a dot. The point maps to (100, 50), and a radius of 1
        // gives the box 99..101 by 49..51.
        device.MoveTo(1000, 500, 1);
        EXPECT_EQ((std::vector<std::string>{"Ellipse(99,49,101,51) pen=0,300,00FF00 brush=00FF00"}),
                  dc.Calls("Ellipse"));
        dc.calls.clear();
        device.JumpTo(10, 10);
        device.Begin();
        device.AddPoints(3);
        device.End();
        EXPECT_TRUE(dc.calls.empty());
    }
    EXPECT_EQ(windowPen, dc.GetPen());
    EXPECT_EQ(windowBrush, dc.GetBrush());
}
