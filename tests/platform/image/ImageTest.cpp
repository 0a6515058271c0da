/*
 * Checks that BMP and JPEG bytes decode to RGB pixels with the right size, colours and resolution,
 * and that damaged or oversized input is refused. The pictures are built in memory by test
 * helpers, then patched at fixed header offsets to reach the case wanted. A last test goes through
 * files and tells a failure to read apart from a failure to decode.
 */
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include "tests/platform/image/JpegWriter.h"
#include "tests/support/BmpFiles.h"
#include "tests/support/TestSupport.h"

namespace qx::platform {
namespace {

// A view without a copy. A temporary string passed here lives until the end of the full
// expression, long enough for the DecodeImage call around it.
std::span<const std::uint8_t> Span(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Dark top-left corner, light elsewhere: pins the row order.
int Corner(int x, int y)
{
    return x == 0 && y == 0 ? 0 : 255;
}

TEST(ImageTest, EveryBmpDepthDecodesUprightWithItsColours)
{
    for (int bits : {1, 4, 8, 24}) {
        // At 1 bit the widths fill part of a byte, exactly one byte, and one byte plus five bits,
        // so row ends and padding are covered.
        for (int width : {5, 8, 13}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width));
            RgbImage image;
            ASSERT_TRUE(DecodeImage(Span(test::MakeBmp(width, 3, bits, Corner)), ImageFormat::Bmp, image));
            ASSERT_EQ(image.width, width);
            ASSERT_EQ(image.height, 3);
            // Three rows of three bytes per pixel: the padding of BMP rows must not reach the
            // output.
            ASSERT_EQ(image.rgb.size(), std::size_t(width) * 3 * 3);
            // This is the depth of the source, although the decoded pixels always take 24 bits.
            EXPECT_EQ(image.bitsPerPixel, bits);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(image.Pixel(x, y)[1], Corner(x, y)) << x << "," << y;
        }
    }
}

TEST(ImageTest, TheResolutionComesFromTheHeader)
{
    std::string bmp = test::MakeBmp(4, 2, 24, Corner);
    test::SetBmpResolution(bmp, 11811, 1575);
    RgbImage image;
    ASSERT_TRUE(DecodeImage(Span(bmp), ImageFormat::Bmp, image));
    EXPECT_EQ(image.pelsPerMeterX, 11811);
    EXPECT_EQ(image.pelsPerMeterY, 1575);

    // JFIF density: units 0 (an aspect ratio only) gives none, 1 dots per inch, 2 per cm.
    std::string jpeg = test::EncodeJpeg(4, 2, std::vector<std::uint8_t>(4 * 2 * 3, 128));
    // The patches below rely on this header lying at offset 6, which puts the units at 13 and the
    // two densities at 14 and 16.
    ASSERT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
    ASSERT_TRUE(DecodeImage(Span(jpeg), ImageFormat::Jpeg, image));
    EXPECT_EQ(image.pelsPerMeterX, 0);
    // The expected values are dots per metre: 300 / 0.0254 is about 11811, 72 / 0.0254 rounds to
    // 2835, and 40 per cm is 4000.
    const struct {
        char units;
        int density;
        int expected;
    } cases[] = {{1, 300, 11811}, {1, 72, 2835}, {2, 40, 4000}};
    for (const auto& c : cases) {
        jpeg[13] = c.units;
        // Densities are stored high byte first: 300 is 0x012C, so 1 and then 0x2C.
        jpeg[14] = char(c.density >> 8), jpeg[15] = char(c.density & 0xFF);
        jpeg[16] = char(c.density >> 8), jpeg[17] = char(c.density & 0xFF);
        ASSERT_TRUE(DecodeImage(Span(jpeg), ImageFormat::Jpeg, image));
        EXPECT_EQ(image.pelsPerMeterX, c.expected) << int(c.units) << " " << c.density;
        EXPECT_EQ(image.pelsPerMeterY, c.expected);
    }
}

TEST(ImageTest, AJpegDecodesCloseToItsPicture)
{
    const int w = 32, h = 16;
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(y * w + x) * 3 + c] = x < w / 2 ? 0 : 255;
    RgbImage image;
    ASSERT_TRUE(DecodeImage(Span(test::EncodeJpeg(w, h, rgb)), ImageFormat::Jpeg, image));
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    // JPEG is lossy, so the samples sit well away from the edge at x = 16 and are compared with a
    // margin.
    EXPECT_LT(image.Pixel(2, 5)[0], 40);
    EXPECT_GT(image.Pixel(w - 3, 5)[0], 215);
}

TEST(ImageTest, OtherDataAndHugeOrCutPicturesAreRefused)
{
    const std::string bmp = test::MakeBmp(4, 4, 24, Corner);
    std::string huge = bmp;
    // The width is a little-endian number at offset 18, the height at 22. Setting the third byte
    // to 1 gives 65536.
    huge[18] = 0, huge[19] = 0, huge[20] = 1;  // 65536 wide
    huge[22] = 0, huge[23] = 0, huge[24] = 1;  // 65536 high
    // The largest sizes a header can name: their product overflows 64 bits.
    std::string largest = bmp;
    // Each size becomes 0x7FFFFFFF. With the 32 bits per pixel set below, the picture would need
    // about 2 to the power 67 bits.
    for (const int at : {18, 22})
        largest[at] = largest[at + 1] = largest[at + 2] = '\xFF', largest[at + 3] = '\x7F';
    largest[28] = 32;
    struct Row {
        const char* what;
        std::string bytes;
        ImageFormat format;
    };
    // The cut row keeps the usual 54 header bytes and 6 of the 48 pixel bytes, so its header is
    // intact but the data runs out.
    const Row rows[] = {
        {"empty", "", ImageFormat::Bmp},
        {"a BMP read as JPEG", bmp, ImageFormat::Jpeg},
        {"text", "BM not really", ImageFormat::Bmp},
        {"cut", bmp.substr(0, 60), ImageFormat::Bmp},
        {"huge", huge, ImageFormat::Bmp},
        {"the largest a header names", largest, ImageFormat::Bmp},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RgbImage image;
        EXPECT_FALSE(DecodeImage(Span(row.bytes), row.format, image));
        // A refused picture leaves no size or pixels behind, so a caller finds an empty image.
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.rgb.empty());
    }
}

TEST(ImageTest, AJpegWithAnOverfullHuffmanTableIsRefusedBeforeDecoding)
{
    std::vector<std::uint8_t> rgb(8 * 8 * 3, 128);
    const std::string good = test::EncodeJpeg(8, 8, rgb);
    RgbImage image;
    // The unpatched file must decode first; otherwise the refusals below would not show that the
    // added table caused them.
    ASSERT_TRUE(DecodeImage(Span(good), ImageFormat::Jpeg, image));
    // One more table after the start marker: 16 lengths of 20 codes each (320 > 256).
    std::string table = "\xFF\xC4";
    // The segment length counts its own two bytes but not the marker: 2 + 1 + 16 + 320 = 339,
    // stored as 0x01 and 0x53.
    const std::size_t length = 2 + 1 + 16 + 320;
    table += char(length >> 8), table += char(length & 0xFF), table += char(0x10);
    table += std::string(16, char(20)) + std::string(320, char(1));
    const std::string bad = good.substr(0, 2) + table + good.substr(2);
    EXPECT_FALSE(DecodeImage(Span(bad), ImageFormat::Jpeg, image));
    // A table that claims more codes than its segment holds.
    std::string cut = "\xFF\xC4";
    // The length 23 leaves room for 4 symbols, while the last of the 16 counts claims 10.
    cut += char(0), cut += char(2 + 1 + 16 + 4), cut += char(0x10);
    cut += std::string(15, char(0)) + char(10) + std::string(4, char(1));
    EXPECT_FALSE(DecodeImage(Span(good.substr(0, 2) + cut + good.substr(2)), ImageFormat::Jpeg, image));
}

TEST(ImageTest, FilesThatCannotBeReadTellWhy)
{
    test::TempDir dir;
    RgbImage image;
    int cause = -1;
    EXPECT_FALSE(LoadImageFile(dir.file("missing.bmp"), ImageFormat::Bmp, image, &cause));
    EXPECT_EQ(cause, kFileNotFound);
    test::WriteAll(dir.file("good.bmp"), test::MakeBmp(3, 2, 8, Corner));
    // good.bmp is a file used here as a directory, so it must be written first. That gives another
    // cause than a missing file.
    EXPECT_FALSE(LoadImageFile(dir.file("good.bmp/x.bmp"), ImageFormat::Bmp, image, &cause));
    EXPECT_EQ(cause, kFileBadPath);

    EXPECT_TRUE(LoadImageFile(dir.file("good.bmp"), ImageFormat::Bmp, image, &cause));
    // The cause of the call before is overwritten on success too.
    EXPECT_EQ(cause, kFileOk);
    EXPECT_EQ(image.width, 3);
    test::WriteAll(dir.file("bad.bmp"), "BMxx");
    EXPECT_FALSE(LoadImageFile(dir.file("bad.bmp"), ImageFormat::Bmp, image, &cause));
    // The cause speaks only of reading the file. False together with kFileOk means that the bytes
    // were read but did not decode.
    EXPECT_EQ(cause, kFileOk) << "read, but no picture";
}

}  // namespace
}  // namespace qx::platform
