/*
 * Draws through DeviceContext onto images, a PDF writer, a printer and a widget, and checks the
 * outcome from pixels read back, from the bounding box of the ink, or from what the calls return.
 * Drawing colours go in as blue-green-red numbers, while pixels read back compare as red, green,
 * blue triples. Where an inner block holds the DeviceContext, its end finishes the painting before
 * the image or file is looked at. A DeviceContext starts with a black pen and a white brush, so
 * tests that select neither rely on those.
 */
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QPrinter>
#include <QWidget>

#include "uikit/DeviceContext.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::ui;
using qx::test::PixelAt;
using qx::test::Rgb;

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};

// The bounding box of every pixel that is not white.
QRect InkBox(const QImage& image)
{
    // Starts as a null rectangle, which a union ignores, so the first inked pixel sets the box. An
    // all-white image gives back the null rectangle, which the text tests catch with isEmpty().
    // QRect's right() and bottom() are the last pixel inside, not one past it.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelAt(image, x, y) != kWhite)
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

TEST(DeviceContext, ColoursAreBlueGreenRedValues)
{
    struct Row {
        COLORREF colour;
        Rgb expected;
    };
    // The low byte is red: 0x6464FF has 0xFF = 255 red and 0x64 = 100 for both green and blue.
    const Row rows[] = {{0xFF0000, {0, 0, 255}}, {0x6464FF, {255, 100, 100}}, {0xDCBD96, {150, 189, 220}},
                        {RGB(1, 2, 3), {1, 2, 3}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.colour);
        QImage image = qx::test::WhiteImage(100, 100);
        {
            DeviceContext dc(image);
            dc.FillSolidRect({10, 10, 20, 20}, row.colour);
        }
        EXPECT_EQ(row.expected, PixelAt(image, 15, 15));
        EXPECT_EQ(row.expected, PixelAt(image, 10, 10));
        EXPECT_EQ(kWhite, PixelAt(image, 20, 20));  // right and bottom edges are outside
    }
}

TEST(DeviceContext, SetPixelSetsExactlyThatPixel)
{
    QImage image = qx::test::WhiteImage(100, 100);
    {
        DeviceContext dc(image);
        EXPECT_EQ(0x0000FFu, dc.SetPixel(10, 10, 0x0000FF));
        EXPECT_EQ(0x0000FFu, dc.GetPixel(10, 10));
        // Columns run from 0 to 99, so x = 100 is the first one outside.
        EXPECT_EQ(CLR_INVALID, dc.GetPixel(100, 5));
    }
    EXPECT_EQ(kRed, PixelAt(image, 10, 10));
    EXPECT_EQ(QRect(10, 10, 1, 1), InkBox(image));
}

TEST(DeviceContext, LinesLeaveOutTheirEndPixel)
{
    struct Row {
        Point from, to;
        QRect ink;
    };
    // The start pixel is inked and the end pixel is not, so direction matters: from x = 0 to 10
    // the ink covers columns 0 to 9, from 10 to 0 it covers 1 to 10. In the last row the final
    // column drawn is 49, where y is 20 + 29 * 11 / 30, about 30.6, which rounds to 31: the box is
    // 12 rows high although the end pixel stays white.
    const Row rows[] = {
        {{0, 5}, {10, 5}, QRect(0, 5, 10, 1)},
        {{10, 5}, {0, 5}, QRect(1, 5, 10, 1)},
        {{5, 0}, {5, 10}, QRect(5, 0, 1, 10)},
        {{0, 0}, {10, 10}, QRect(0, 0, 10, 10)},
        {{10, 10}, {0, 0}, QRect(1, 1, 10, 10)},
        {{0, 10}, {7, 0}, QRect(0, 1, 7, 10)},
        {{3, 0}, {0, 9}, QRect(0, 0, 4, 9)},
        {{20, 20}, {50, 31}, QRect(20, 20, 30, 12)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from.x << ',' << row.from.y << " → " << row.to.x << ',' << row.to.y);
        QImage image = qx::test::WhiteImage(100, 100);
        {
            DeviceContext dc(image);
            dc.MoveTo(row.from.x, row.from.y);
            dc.LineTo(row.to.x, row.to.y);
            // The position moves onto the end point although that pixel is not drawn, so a
            // following LineTo would start there and ink it.
            EXPECT_EQ(row.to, dc.GetCurrentPosition());
        }
        EXPECT_EQ(kWhite, PixelAt(image, row.to.x, row.to.y));
        EXPECT_EQ(kBlack, PixelAt(image, row.from.x, row.from.y));
        EXPECT_EQ(row.ink, InkBox(image));
        // One pixel per step along the longer axis, the end left out.
        const int steps = std::max(std::abs(row.to.x - row.from.x), std::abs(row.to.y - row.from.y));
        // Finds gaps, thickened steps and blended edges that the bounding box would miss. From
        // (20, 20) to (50, 31) the longer axis gives max(30, 11) = 30 black pixels.
        EXPECT_EQ(steps, qx::test::CountPixels(image, image.rect(), kBlack));
    }
}

TEST(DeviceContext, RectanglesEllipsesAndPolygons)
{
    QImage image = qx::test::WhiteImage(100, 100);
    {
        DeviceContext dc(image);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(10, 10, 30, 20);  // hollow
        dc.SelectBrush({BS_SOLID, 0x0000FF});
        dc.Rectangle(40, 10, 60, 20);
        // The red brush stays selected, so the ellipse and the polygon are plain red areas without
        // a frame.
        dc.SelectStockObject(NULL_PEN);
        dc.Ellipse(10, 40, 30, 60);
        dc.Polygon({{40, 40}, {60, 40}, {60, 60}, {40, 60}});
    }
    // Hollow: frame only, inside white; right and bottom edges at 29 and 19.
    EXPECT_EQ(kBlack, PixelAt(image, 10, 10));
    EXPECT_EQ(kBlack, PixelAt(image, 29, 19));
    EXPECT_EQ(kWhite, PixelAt(image, 30, 15));
    EXPECT_EQ(kWhite, PixelAt(image, 20, 15));
    EXPECT_EQ(kWhite, PixelAt(image, 20, 20));
    // Filled with the brush, framed with the pen.
    EXPECT_EQ(kRed, PixelAt(image, 50, 15));
    EXPECT_EQ(kBlack, PixelAt(image, 40, 15));
    EXPECT_EQ(kWhite, PixelAt(image, 60, 15));
    EXPECT_EQ(kRed, PixelAt(image, 20, 50));
    EXPECT_EQ(kWhite, PixelAt(image, 11, 41));  // outside the ellipse's corner
    // The copy cuts out columns and rows 35 to 64, which keeps the other shapes out of the box;
    // translating by 35 turns the result back into image coordinates. Without a pen the polygon
    // covers 40 to 59 both ways.
    EXPECT_EQ(QRect(40, 40, 20, 20), InkBox(image.copy(35, 35, 30, 30)).translated(35, 35));
}

TEST(DeviceContext, SelectingReturnsTheObjectReplaced)
{
    QImage image = qx::test::WhiteImage(10, 10);
    DeviceContext dc(image);
    const Pen a{PS_SOLID, 1, 0x0000FF}, b{PS_DASH, 0, 0x00FF00};
    // Each select hands back what was selected before, so the first call for pen, brush and font
    // shows the initial object, and the later ones show that the object passed in comes back equal
    // in every compared field.
    EXPECT_EQ(StockPen(BLACK_PEN), dc.SelectPen(a));
    EXPECT_EQ(a, dc.SelectPen(b));
    EXPECT_EQ(b, dc.GetPen());
    const Brush hollow = StockBrush(HOLLOW_BRUSH);
    EXPECT_EQ(StockBrush(WHITE_BRUSH), dc.SelectBrush(hollow));
    EXPECT_EQ(hollow, dc.SelectBrush(StockBrush(BLACK_BRUSH)));
    const Font f{"Arial Unicode MS", -12, FW_BOLD, false, false, 900};
    EXPECT_EQ(Font{}, dc.SelectFont(f));
    EXPECT_EQ(f, dc.SelectFont(Font{}));
}

TEST(DeviceContext, PieFromSixToTwelveOClockFillsTheRightHalf)
{
    QImage image = qx::test::WhiteImage(100, 100);
    {
        DeviceContext dc(image);
        dc.SelectStockObject(NULL_PEN);
        dc.SelectBrush({BS_SOLID, 0x0000FF});
        // After the bounding box come the start point (50, 100) at the bottom centre and the end
        // point (50, 0) at the top centre. The arc runs counterclockwise between them, through
        // three o'clock; with the two points swapped the left half would be filled.
        dc.Pie(0, 0, 100, 100, 50, 100, 50, 0);
    }
    for (Point p : {Point{75, 50}, Point{60, 20}, Point{60, 80}, Point{95, 50}}) {
        SCOPED_TRACE(testing::Message() << p.x << ',' << p.y);
        EXPECT_EQ(kRed, PixelAt(image, p.x, p.y));
    }
    for (Point p : {Point{25, 50}, Point{40, 20}, Point{40, 80}, Point{5, 50}}) {
        SCOPED_TRACE(testing::Message() << p.x << ',' << p.y);
        EXPECT_EQ(kWhite, PixelAt(image, p.x, p.y));
    }
}

TEST(DeviceContext, TextAtEscapement900RunsUpward)
{
    QImage flat = qx::test::WhiteImage(200, 200), upright = qx::test::WhiteImage(200, 200);
    for (QImage* image : {&flat, &upright}) {
        DeviceContext dc(*image);
        dc.SetBkMode(TRANSPARENT);
        // Escapement counts tenths of a degree counterclockwise, so 900 turns the baseline by 90
        // degrees and the text climbs from its reference point.
        dc.SelectFont({"MS Shell Dlg", -16, FW_NORMAL, false, false, image == &upright ? 900 : 0});
        EXPECT_TRUE(dc.TextOut(100, 150, "Quorvantix"));
    }
    const QRect a = InkBox(flat), b = InkBox(upright);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_GT(a.width(), a.height());
    EXPECT_GT(b.height(), b.width());
    EXPECT_LT(b.bottom(), 150 + 2);  // from the reference point upward
    EXPECT_GE(a.left(), 100);
}

TEST(DeviceContext, DrawTextStaysInsideItsRectangle)
{
    QImage image = qx::test::WhiteImage(200, 60);
    int height = 0;
    {
        DeviceContext dc(image);
        dc.SetBkMode(TRANSPARENT);
        Rect r{10, 10, 80, 40};
        height = dc.DrawText("Eine sehr lange Zeile, die nicht passt", r,
                             DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        Rect calc{0, 0, 0, 0};
        dc.DrawText("&Datei", calc, DT_CALCRECT | DT_SINGLELINE);
        EXPECT_GT(calc.right, 0);
        // The two texts differ, but both are one line in the same font, so the height returned for
        // the first equals the measured bottom of the second, whose rectangle starts at 0.
        EXPECT_EQ(height, calc.bottom);
    }
    EXPECT_GT(height, 0);
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(10, 10, 70, 30).contains(ink)) << ink.x() << ',' << ink.y() << ' ' << ink.width() << 'x'
                                                     << ink.height();
    // Centred vertically: as much room above as below, within a pixel or two.
    EXPECT_NEAR(ink.top() - 10, 40 - (ink.bottom() + 1), 4);
}

// '&' marks the mnemonic (underlined, not shown), "&&" shows one '&'; DT_NOPREFIX shows the
// text as it is. Each row draws like its plain counterpart and measures like it.
TEST(DeviceContext, DrawTextMnemonics)
{
    struct Row {
        const char* text;
        unsigned format;
        const char* plain;  // drawn with DT_NOPREFIX
        bool underline;     // the mnemonic adds ink below the plain text
    } rows[] = {
        {"&Test", 0, "Test", true},
        {"a&&b", 0, "a&b", false},
        {"Kopf && Fu\xc3\x9f", 0, "Kopf & Fu\xc3\x9f", false},
        {"&Test", DT_NOPREFIX, "&Test", false},
        {"Test&", 0, "Test", false},  // a '&' at the end marks nothing
    };
    // Draws and measures with the same prefix handling, so a '&' that is dropped from the picture
    // but still counted in the width would show up as a difference from the plain row.
    auto draw = [](const char* text, unsigned format) {
        QImage image = qx::test::WhiteImage(160, 40);
        DeviceContext dc(image);
        dc.SetBkMode(TRANSPARENT);
        dc.SelectFont({"MS Shell Dlg", -16, FW_NORMAL, false, false, 0});
        Rect r{4, 4, 156, 36};
        dc.DrawText(text, r, format | DT_SINGLELINE | DT_VCENTER);
        Rect calc{0, 0, 0, 0};
        dc.DrawText(text, calc, format | DT_CALCRECT | DT_SINGLELINE);
        return std::pair{image, calc.right};
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto [shown, width] = draw(row.text, row.format);
        const auto [plain, plainWidth] = draw(row.plain, DT_NOPREFIX);
        EXPECT_EQ(width, plainWidth);
        if (!row.underline) {
            EXPECT_EQ(shown, plain);
            continue;
        }
        // The same letters, and ink of the underline below them.
        const QRect a = InkBox(shown), b = InkBox(plain);
        EXPECT_NE(shown, plain);
        EXPECT_EQ(a.left(), b.left());
        EXPECT_GE(a.bottom(), b.bottom());
    }
}

TEST(DeviceContext, MappingWithYUpAndClipping)
{
    QImage image = qx::test::WhiteImage(100, 100);
    {
        DeviceContext dc(image);
        // Device x is logical x / 10 and device y is 100 - logical y / 10, because the negative
        // extent flips the axis and the origin sits at the bottom edge. Logical (100, 100) is
        // therefore device (10, 90).
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1000, 1000);
        dc.SetViewportExt(100, -100);
        dc.SetViewportOrg(0, 100);
        EXPECT_EQ((Point{10, 90}), dc.LPtoDP(Point{100, 100}));
        EXPECT_EQ((Point{100, 100}), dc.DPtoLP(Point{10, 90}));
        const Rect box = dc.GetClipBox();
        EXPECT_EQ((Rect{0, 0, 1000, 1000}), box);
        dc.SetPixel(900, 900, 0x0000FF);  // upper right
        dc.IntersectClipRect(0, 0, 500, 500);  // logical: the lower left quarter
        EXPECT_EQ((Rect{0, 0, 500, 500}), dc.GetClipBox());
        // Aimed at the whole image, but the clip lets through only device columns 0 to 49 and rows
        // 50 to 99. The red pixel at device (90, 10) lies outside it and has to survive.
        dc.FillSolidRect({0, 0, 1000, 1000}, 0xFF0000);
        dc.SelectClipRgn(nullptr);
        EXPECT_EQ((Rect{0, 0, 1000, 1000}), dc.GetClipBox());
        EXPECT_FALSE(dc.IsPrinting());
        // The client rectangle stays in device pixels, unlike the clip box, which follows the
        // mapping.
        EXPECT_EQ((Rect{0, 0, 100, 100}), dc.GetClientRect());
    }
    EXPECT_EQ(kRed, PixelAt(image, 90, 10));
    EXPECT_EQ((Rgb{0, 0, 255}), PixelAt(image, 25, 75));  // clipped fill, lower left
    EXPECT_EQ(kWhite, PixelAt(image, 75, 25));
    EXPECT_EQ(kWhite, PixelAt(image, 75, 75));
}

TEST(DeviceContext, WidePensScaleWithTheMapping)
{
    QImage image = qx::test::WhiteImage(100, 100);
    {
        DeviceContext dc(image);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(10, 10);
        dc.SetViewportExt(100, 100);
        dc.SelectPen({PS_SOLID, 1, 0});  // one logical unit: ten pixels
        dc.MoveTo(1, 5);
        dc.LineTo(9, 5);
    }
    // Logical y = 5 is device y = 50, and a pen ten pixels wide reaches about five to each side,
    // so rows 46 and 53 lie just inside the line and row 40 clearly outside.
    EXPECT_EQ(kBlack, PixelAt(image, 50, 46));
    EXPECT_EQ(kBlack, PixelAt(image, 50, 53));
    EXPECT_EQ(kWhite, PixelAt(image, 50, 40));
}

TEST(DeviceContext, RegionsFillAndCombine)
{
    Region a = Region::FromRect({0, 0, 50, 50}), b = Region::FromRect({25, 25, 75, 75}), both;
    // The result code tells the shape: two overlapping squares joined are no rectangle, their
    // overlap is one, and a region minus itself is empty. Combine replaces what the target held
    // before, so overlap can be used twice.
    EXPECT_EQ(COMPLEXREGION, both.Combine(a, b, RGN_OR));
    EXPECT_EQ((Rect{0, 0, 75, 75}), both.GetBox());
    Region overlap;
    EXPECT_EQ(SIMPLEREGION, overlap.Combine(a, b, RGN_AND));
    EXPECT_EQ((Rect{25, 25, 50, 50}), overlap.GetBox());
    EXPECT_EQ(NULLREGION, overlap.Combine(a, a, RGN_DIFF));
    QImage image = qx::test::WhiteImage(100, 100);
    {
        DeviceContext dc(image);
        dc.FillRgn(Region::FromEllipse({0, 0, 100, 100}), {BS_SOLID, 0x00FF00});
    }
    EXPECT_EQ((Rgb{0, 255, 0}), PixelAt(image, 50, 50));
    // Inside the ellipse's bounding box but outside the curve: about 68 from the centre, with a
    // radius of 50.
    EXPECT_EQ(kWhite, PixelAt(image, 2, 2));
}

TEST(DeviceContext, ThePdfWriterIsPrintingAndGetsOnePage)
{
    qx::test::TempDir dir;
    const std::string path = dir.file("probe.pdf");
    {
        QPdfWriter pdf(QString::fromStdString(path));
        DeviceContext dc(pdf);
        EXPECT_TRUE(dc.IsPrinting());
        const Rect client = dc.GetClientRect();
        EXPECT_GT(client.Width(), 1000);
        EXPECT_GT(client.Height(), 1000);
        // No pixels can be read back from the PDF, so these calls have to run through without
        // starting another page, which the count below checks.
        dc.FillSolidRect({10, 10, 20, 20}, 0xFF0000);
        dc.SetPixel(10, 10, 0x0000FF);
        dc.MoveTo(0, 5);
        dc.LineTo(10, 5);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(100, 100, 400, 300);
        dc.Pie(0, 0, 100, 100, 50, 100, 50, 0);
        dc.SelectFont({"Arial Unicode MS", -100, FW_NORMAL, false, false, 900});
        dc.TextOut(500, 500, "Quorvantix");
    }
    const std::string bytes = qx::test::ReadAll(path);
    ASSERT_EQ(0u, bytes.rfind("%PDF-", 0));
    int pages = 0;
    // The search text also matches the page tree's "/Type /Pages", which is one character longer;
    // comparing 12 characters leaves those nodes out of the count.
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(1, pages);
}

TEST(DeviceContext, APrinterIsPrintingAndItsClipBoxIsThePage)
{
    qx::test::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.file("printout.pdf")));
    {
        DeviceContext dc(printer);
        ASSERT_NE(nullptr, dc.Painter());
        EXPECT_TRUE(dc.IsPrinting());
        const Rect client = dc.GetClientRect();
        EXPECT_EQ(client, dc.GetClipBox());
        EXPECT_GT(client.Width(), 3000);  // 1200 dpi
        dc.Rectangle(100, 100, 1000, 1000);
    }
    // The printer outlives the block, so it is the end of the DeviceContext that must have written
    // the file.
    EXPECT_EQ(0u, qx::test::ReadAll(dir.file("printout.pdf")).rfind("%PDF-", 0));
}

TEST(DeviceContext, AWidgetIsPaintedInItsPaintEvent)
{
    class Swatch : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override
        {
            // Qt lets a widget be painted only during its paint event, so the DeviceContext lives
            // and ends within this handler.
            DeviceContext dc(*this);
            const Rect client = dc.GetClientRect();
            dc.FillSolidRect(client, 0x00FFFF);
            dc.SelectStockObject(NULL_BRUSH);
            dc.Rectangle(client.left, client.top, client.right, client.bottom);
        }
    };
    Swatch swatch;
    swatch.resize(40, 30);
    const QImage grab = qx::test::SaveGrab(swatch, "DeviceContext_Swatch");
    EXPECT_EQ((Rgb{255, 255, 0}), PixelAt(grab, 20, 15));
    // The frame leaves out the right and bottom edges at 40 and 30, so its last pixel is (39, 29).
    EXPECT_EQ(kBlack, PixelAt(grab, 39, 29));
    EXPECT_EQ(kBlack, PixelAt(grab, 0, 0));
}
