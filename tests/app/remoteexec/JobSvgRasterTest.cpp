// The SVG drawings the program writes, as any viewer shows them: a template with a 0.1 mm
// line, a text and a Code 128, partly left of and below the origin, exported by the file
// manager and drawn by the remote "GetGraphics", rendered by rsvg-convert from the file as
// written, gives the same marks as the template's own raster (strokes of the laser's line
// width), within a pixel, with nothing cut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/remoteexec/JobSvg.h"
#include "core/orders/TemplateExport.h"
#include "tests/core/orders/OrderPrepTestKit.h"
#include "tests/support/barcode/RasterDC.h"
#include "tests/support/barcode/SvgRaster.h"

namespace qx::test {
namespace {

constexpr double kUmPerPixel = 25.0;
constexpr double kDpi = 25400.0 / kUmPerPixel;

class JobSvgRasterTest : public OrderPrepFixture {
protected:
    void SetUp() override
    {
        OrderPrepFixture::SetUp();
        auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS"));
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(set->GetParameter(1)->SetAttribute("LineWidth", "100"));
        // A line across the origin, a text above it and a Code 128 below it (1/10000 mm).
        AddTemplate("T", "FONT(\"STAND-1L\") LINE(-15,-2:15,-2) "
                         "HEIGHT(5) abs(-10,2) \"Abc 12\" "
                         "abs(-8,-15) BC(BC128,0.33,10,10,OFF,NONE,ON,1.5,2) \"QX-2026\"");
        order = AddOrder("T", "T");
        ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    }

    // The job's own raster: every stroke with the parameter's line width.
    GreyImage OwnRaster()
    {
        RasterDC raster(kUmPerPixel);
        int assigned = 0;
        std::unique_ptr<COrder> copy = order->CreateCopy(&db, assigned, nullptr, &raster, true);
        EXPECT_NE(copy, nullptr);
        if (copy) {
            raster.Begin();
            copy->Draw(&raster);
            raster.End();
        }
        EXPECT_GT(raster.GetStrokeCount(), 100);
        return raster.Render();
    }

    GreyImage Rendered(const std::string& svg)
    {
        const std::string file = dir.file("drawing.svg");
        WriteAll(file, svg);
        std::string error;
        std::optional<GreyImage> image = RenderSvgFile(file, error, kDpi);
        EXPECT_TRUE(image.has_value()) << error;
        return Thresholded(image.value_or(GreyImage()));
    }

    TempDir dir;
    COrder* order = nullptr;
};

// Each black pixel of one image has a black pixel of the other within one pixel; the
// images are the same size within a pixel (the box rounds up to whole pixels).
void ExpectSameMarks(const GreyImage& own, const GreyImage& svg)
{
    ASSERT_GT(own.width, 100);
    EXPECT_NEAR(svg.width, own.width, 1);
    EXPECT_NEAR(svg.height, own.height, 1);
    auto blackNear = [](const GreyImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < image.width && ny < image.height && image.At(nx, ny) < 128)
                    return true;
            }
        return false;
    };
    int black = 0, missing = 0, extra = 0;
    for (int y = 0; y < std::max(own.height, svg.height); ++y)
        for (int x = 0; x < std::max(own.width, svg.width); ++x) {
            const bool inOwn = x < own.width && y < own.height && own.At(x, y) < 128;
            const bool inSvg = x < svg.width && y < svg.height && svg.At(x, y) < 128;
            black += inOwn;
            missing += inOwn && !blackNear(svg, x, y);
            extra += inSvg && !blackNear(own, x, y);
        }
    EXPECT_GT(black, 1000);
    EXPECT_EQ(missing, 0) << "marks the SVG lacks, of " << black;
    EXPECT_EQ(extra, 0) << "marks the SVG adds";
    // Nothing cut off: the outermost columns and rows of marks are there in both.
    for (const GreyImage* image : {&own, &svg}) {
        int left = image->width, right = -1, top = image->height, bottom = -1;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if (image->At(x, y) < 128) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_LE(left, 1);
        EXPECT_GE(right, image->width - 2);
        EXPECT_LE(top, 1);
        EXPECT_GE(bottom, image->height - 2);
    }
}

TEST_F(JobSvgRasterTest, TheExportedFileShowsTheTemplatesMarks)
{
    const GreyImage own = OwnRaster();
    const std::string file = dir.file("export.svg");
    ASSERT_TRUE(qx::ExportTemplateToSvg(&db, "T", file));
    const GreyImage svg = Rendered(ReadAll(file));
    ExpectSameMarks(own, svg);
}

TEST_F(JobSvgRasterTest, GetGraphicsShowsTheJobsMarks)
{
    const GreyImage own = OwnRaster();
    std::string svg;
    ASSERT_TRUE(qx::remote::RenderJobSvg(*order, &db, nullptr, {0, 0, 0, 0}, nullptr, svg));
    ExpectSameMarks(own, Rendered(svg));

    // Fitted into a picture of 400 x 300: the whole drawing within it, its lines visible.
    std::string fitted;
    ASSERT_TRUE(qx::remote::RenderJobSvg(*order, &db, nullptr, {0, 0, 400, 300}, nullptr, fitted));
    const std::string path = dir.file("fitted.svg");
    WriteAll(path, fitted);
    std::string error;
    const std::optional<GreyImage> image = RenderSvgFile(path, error);
    ASSERT_TRUE(image.has_value()) << error;
    EXPECT_GE(image->width, 400);
    EXPECT_GE(image->height, 300);
    int dark = 0, left = image->width, right = -1;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            if (image->At(x, y) < 200) {
                ++dark;
                left = std::min(left, x), right = std::max(right, x);
            }
    EXPECT_GT(dark, 2000);
    EXPECT_LE(left, 2) << "the widest part fills the picture";
    EXPECT_GE(right, 397);
}

}  // namespace
}  // namespace qx::test
