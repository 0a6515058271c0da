// Codes on the editor's screen device: a 2-D code is drawn from its symbol every time instead
// of from a recording of its strokes (its dots made as they are drawn), a segment that covers
// the device pixels of one the device drew before with the same opaque pen is left out, the
// lines of a module row that fall into one pixel row are drawn once, and a dot inside one
// pixel is drawn as its first and last point. Both must leave every pixel as it
// was: each case is painted twice (the first paint, then a repaint) by the device as it is
// and by one that records and draws every segment, through the mapping the editor's view
// sets, and the pictures compared pixel by pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/screen/CWindowsDC.h"
#include "app/screen/ScreenPreview.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/app/screen/ScreenDeviceFixtures.h"
#include "tests/support/TestFonts.h"
#include "tests/support/ui/UiTestSupport.h"
#include "uikit/DeviceContext.h"

using namespace qx::ui;

namespace {

// The device as it was: every 2-D code recorded, every segment drawn.
class CEverySegmentDC : public CWindowsDC {
public:
    using CWindowsDC::CWindowsDC;
    bool DrawsRastersAgain() const override { return false; }
};

struct Case {
    const char* name;
    std::string text;
    double pixelsPerMm;  // the view's zoom
    int alpha;           // the layer colour's opacity
    bool markers;
    bool frame;
    int lineWidth;  // µm
    float deviceRotation = 0.0f;  // a turned device runs a code's lines the other way
};

// The editor view's logical mapping (1/10000 mm a unit, y up) with the origin at (ox, oy) mm.
void ApplyViewMapping(DeviceContext& dc, double pixelsPerMm, double ox, double oy)
{
    constexpr int kPixelScale = 1000000;
    const double unitsPerPixel = 10000.0 / pixelsPerMm;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(int(ox * 10000), int(oy * 10000));
    dc.SetWindowExt(kPixelScale, kPixelScale);
    dc.SetViewportOrg(0, 0);
    dc.SetViewportExt(int(std::lround(kPixelScale / unitsPerPixel)), -int(std::lround(kPixelScale / unitsPerPixel)));
}

// Paints the template twice (as a component paints: a device for each paint) into two
// pictures; the segments handed to the context, summed.
template <class Device>
std::vector<QImage> PaintTwice(CTemplate& layout, const CParameterSet& set, const Case& c, std::int64_t& drawn)
{
    std::vector<QImage> pictures;
    for (int paint = 0; paint < 2; ++paint) {
        QImage image = qx::test::WhiteImage(420, 300);
        {
            DeviceContext dc(image);
            ApplyViewMapping(dc, c.pixelsPerMm, -1.0, -1.0 + 300.0 / c.pixelsPerMm);
            Device device(dc, Rect{0, 0, 1000, 1000}, c.markers, false, c.frame);
            device.SetCustomColour(0x204080, c.alpha);
            device.SetLayerTransparency(c.alpha != 255);
            device.SetParameterSet(&set);
            device.SetParameter(ParamRef::Index(1));
            device.SetRotation(c.deviceRotation);
            CTransMatrix matrix;
            layout.Draw(&device, matrix, false, false);
            drawn += device.GetDrawnSegments();
        }
        pictures.push_back(std::move(image));
    }
    return pictures;
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

int InkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    return n;
}

}  // namespace

TEST(CodePaint, CodesLookTheSameDrawnFromTheirSymbolWithRepeatedSegmentsLeftOut)
{
    qx::screen::ResetScreenState();
    const std::string codes =
        "TRANSMATRIX(0.3,0,0,0.3,10000,10000)\nABS(0,0) IDMATRIX(QR,V0,L1,M2,1) \"LOT4711-00042\"\nTRANSMATRIX()\n"
        "TRANSMATRIX(0.25,0,0,0.25,120000,10000)\nABS(0,0) IDMATRIX(ECC200,ASCII) \"LOT4711-00043\"\nTRANSMATRIX()\n"
        "FillParam(SQUARE,NORMAL,YES,NO,100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES)\n"
        "TRANSMATRIX(0.17,0.1,-0.1,0.17,190000,30000)\nABS(0,0) IDMATRIX(Aztec,2,4,23) \"Aztec 0123\"\nTRANSMATRIX()\n"
        "FillParam(MEANDER,NORMAL,YES,NO,100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES)\n"
        "TRANSMATRIX(0.3,0,0,0.3,10000,100000)\nABS(0,0) IDMATRIX(ECC200,ASCII) \"MEANDER\"\nTRANSMATRIX()\n"
        "FillParam(SWIPE,NORMAL,YES,NO,100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES,0.2,0.1)\n"
        "TRANSMATRIX(0.3,0,0,0.3,100000,100000)\nABS(0,0) IDMATRIX(QR,V2,L1,M2,1) \"SWIPE\"\nTRANSMATRIX()\n"
        "FillParam(SQUARE,NORMAL,YES,NO,100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES)\n"
        "ABS(20,2) BC(BC128,0.05,3,1,OFF,NONE,OFF,1.5,2,1) \"LOT4711\"\n"
        "TRANSMATRIX(0.2,0,0,0.2,20000,150000)\nABS(0,0) IDMATRIX(PDF417,AUTO,2) \"PDF417 symbol\"\nTRANSMATRIX()\n"
        "FillParam(DOT,NORMAL,YES,NO,100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES)\n"
        "TRANSMATRIX(0.3,0,0,0.3,160000,100000)\nABS(0,0) IDMATRIX(ECC200,ASCII) \"DOTS\"\nTRANSMATRIX()\n";
    const Case cases[] = {
        {"overview", codes, 8.0, 255, false, false, 10},
        {"overview translucent", codes, 8.0, 128, false, false, 20},
        {"close", codes, 40.0, 255, false, false, 20},
        {"close thick lines", codes, 40.0, 255, false, false, 50},
        {"wide pen", codes, 120.0, 255, false, false, 30},
        {"markers", codes, 12.0, 255, true, false, 40},
        {"extent frame", codes, 12.0, 255, false, true, 20},
        {"odd zoom", codes, 7.3, 255, false, false, 13},
        {"far away", codes, 2.0, 255, false, false, 10},
        {"lines along", codes, 8.0, 255, false, false, 10, 90.0f},
        {"lines along, close", codes, 40.0, 255, false, false, 20, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParameterSet set;
        ASSERT_TRUE(set.SetParameter(qx::test::MakeParameter(c.lineWidth), 1));
        CPerDatabase db;
        ASSERT_NE(qx::test::AddTickFont(db), nullptr);
        CTemplate before(&db, c.text.c_str(), int(c.text.size()));
        CTemplate after(&db, c.text.c_str(), int(c.text.size()));
        ASSERT_TRUE(before.Build(false, 1));
        ASSERT_TRUE(after.Build(false, 1));
        std::int64_t every = 0, drawn = 0;
        std::vector<QImage> expected;
        {
            // Every segment drawn: the device as it was.
            struct Device : CEverySegmentDC {
                Device(DeviceContext& dc, const Rect& r, bool m, bool j, bool f) : CEverySegmentDC(dc, r, m, j, f)
                {
                    SetSkipRepeats(false);
                }
            };
            expected = PaintTwice<Device>(before, set, c, every);
        }
        const std::vector<QImage> now = PaintTwice<CWindowsDC>(after, set, c, drawn);
        EXPECT_GT(InkPixels(expected[0]), 1000) << "the codes are drawn";
        EXPECT_EQ(DifferentPixels(expected[0], expected[1]), 0) << "a repaint from the recordings";
        EXPECT_EQ(DifferentPixels(expected[0], now[0]), 0) << "the first paint";
        EXPECT_EQ(DifferentPixels(expected[1], now[1]), 0) << "a repaint from the symbols";
        if (c.alpha != 255 || c.markers)
            EXPECT_EQ(drawn, every) << "only an opaque pen without markers leaves segments out";
        else if (c.pixelsPerMm < 10.0)
            EXPECT_LT(drawn * 4, every) << "a pixel row holds many of a code's lines";
        else
            EXPECT_LE(drawn, every);
    }
    qx::screen::ResetScreenState();
}
