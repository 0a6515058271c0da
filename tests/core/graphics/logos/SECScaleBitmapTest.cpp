/*
 * Turns small RGB pictures into one-bit scale bitmaps and checks which bits get set. Pictures are
 * built in memory by Pixels or decoded from BMP and JPEG bytes by Decode, then wrapped in a
 * SECScaleBitmap. ToScaleBitmap makes a new bitmap from a threshold colour, while ToBitmap fills
 * an existing one using its intensity. In both, a pixel sets its bit when its lightness, the mean
 * of its largest and smallest channel, lies below the threshold.
 */
#include "core/graphics/logos/SECScaleBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/graphics/logos/CScaleBitmap.h"
#include "core/persist/CPerDatabase.h"
#include "tests/platform/image/JpegWriter.h"
#include "tests/support/BmpFiles.h"

namespace {

using qx::platform::RgbImage;

RgbImage Decode(const std::string& bytes, qx::platform::ImageFormat format)
{
    RgbImage image;
    // The decoder gets a view of the caller's bytes. A failure is only recorded, and the image is
    // returned as it stands.
    EXPECT_TRUE(qx::platform::DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                          format, image));
    return image;
}

// One row tall, with a colour's place in the list as its x, so the order of rows plays no part.
RgbImage Pixels(std::initializer_list<std::array<std::uint8_t, 3>> colours)
{
    RgbImage image;
    image.width = int(colours.size());
    image.height = 1;
    for (const auto& c : colours)
        image.rgb.insert(image.rgb.end(), c.begin(), c.end());
    return image;
}

std::vector<std::uint8_t> Bytes(const CScaleBitmap& bitmap)
{
    int w = 0, h = 0;
    bitmap.GetSize(w, h);
    // Takes whole rows, so the unused bits at the end of each row are compared too: 11 × 3 gives 2
    // bytes per row and 6 in all.
    return {bitmap.GetPixels(), bitmap.GetPixels() + std::size_t(bitmap.GetBytesPerRow()) * h};
}

TEST(SECScaleBitmap, LightnessBelowTheThresholdColourSetsTheBit)
{
    CPerDatabase database;
    const SECScaleBitmap picture(
        Pixels({{127, 127, 127}, {126, 126, 126}, {200, 50, 100}, {255, 0, 255}, {0, 0, 0}, {255, 255, 255}}));
    const auto bitmap = picture.ToScaleBitmap(127, 127, 127, false, &database);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetDatabase(), &database);
    EXPECT_FALSE(bitmap->GetPixel(0, 0)) << "lightness 127 is not below 127";
    EXPECT_TRUE(bitmap->GetPixel(1, 0));
    EXPECT_TRUE(bitmap->GetPixel(2, 0)) << "lightness (50 + 200) / 2 = 125";
    EXPECT_FALSE(bitmap->GetPixel(3, 0)) << "lightness (0 + 255) / 2 = 127";
    EXPECT_TRUE(bitmap->GetPixel(4, 0));
    EXPECT_FALSE(bitmap->GetPixel(5, 0));
    EXPECT_FALSE(bitmap->IsInverted());
    // The threshold colour counts by its own lightness: (100 + 160) / 2 = 130.
    EXPECT_TRUE(picture.ToScaleBitmap(100, 160, 130, true, &database)->GetPixel(0, 0));
    // Inversion is kept as a flag beside the pixels: the bit checked just above is set although
    // the flag is on.
    EXPECT_TRUE(picture.ToScaleBitmap(100, 160, 130, true, &database)->IsInverted());
    EXPECT_EQ(SECScaleBitmap().ToScaleBitmap(127, 127, 127, false, &database), nullptr) << "no picture";
}

TEST(SECScaleBitmap, EveryBmpDepthGivesTheSameBitsAndThePictureDrawsUpright)
{
    // 11 × 3, dark only in the top-left pixel and in a column at x 9.
    auto grey = [](int x, int y) { return (x == 0 && y == 0) || x == 9 ? 0 : 255; };
    std::vector<std::uint8_t> first;
    // The grey function yields just 0 and 255, so even one bit per pixel holds the picture without
    // loss. The first depth's bytes become the measure for the others.
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        const SECScaleBitmap picture(Decode(qx::test::MakeBmp(11, 3, bits, grey), qx::platform::ImageFormat::Bmp));
        CPerDatabase database;
        const auto bitmap = picture.ToScaleBitmap(127, 127, 127, false, &database);
        ASSERT_NE(bitmap, nullptr);
        // Bitmap row 0 is the picture's bottom row (y counts upwards on every device): the
        // top-left pixel is bit 0 of the first byte of the last row.
        EXPECT_TRUE(bitmap->GetPixel(0, 2));
        EXPECT_EQ(bitmap->GetPixels()[2 * bitmap->GetBytesPerRow()] & 0x01, 0x01);
        for (int y = 0; y < 3; ++y)
            EXPECT_TRUE(bitmap->GetPixel(9, y)) << "bit 1 of byte 1";
        // The whole byte is compared: x 9 is bit 1, and the bits past the width must be 0.
        EXPECT_EQ(bitmap->GetPixels()[1], 0x02);
        int set = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x)
                set += bitmap->GetPixel(x, y);
        // One corner pixel and three in the column, so no other pixel is set.
        EXPECT_EQ(set, 4);
        if (first.empty())
            first = Bytes(*bitmap);
        EXPECT_EQ(Bytes(*bitmap), first);
    }
}

TEST(SECScaleBitmap, AJpegOfABlackAndAWhiteHalfSetsTheBlackHalf)
{
    const int w = 32, h = 16;
    std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
    // i % w is the column: x 0 to 15 is black and 16 to 31 white, with all three channels equal.
    for (int i = 0; i < w * h; ++i)
        rgb[std::size_t(i) * 3] = rgb[std::size_t(i) * 3 + 1] = rgb[std::size_t(i) * 3 + 2] = i % w < w / 2 ? 0 : 255;
    const SECScaleBitmap picture(Decode(qx::test::EncodeJpeg(w, h, rgb), qx::platform::ImageFormat::Jpeg));
    CPerDatabase database;
    const auto bitmap = picture.ToScaleBitmap(127, 127, 127, false, &database);
    ASSERT_NE(bitmap, nullptr);
    // JPEG is lossy, so the columns next to the edge at 16 are left out; the nearest ones checked
    // are 13 and 19.
    for (int y = 0; y < h; ++y)
        for (int x : {0, 5, w / 2 - 3, w / 2 + 3, w - 1})
            EXPECT_EQ(bitmap->GetPixel(x, y), x < w / 2) << x << "," << y;
}

TEST(SECScaleBitmap, ToBitmapTakesTheTargetsIntensity)
{
    const SECScaleBitmap picture(Pixels({{100, 100, 100}, {150, 150, 150}}));
    CScaleBitmap target;
    target.SetIntensity(128);
    ASSERT_TRUE(picture.ToBitmap(target));
    EXPECT_TRUE(target.GetPixel(0, 0));
    EXPECT_FALSE(target.GetPixel(1, 0));
    // At 128 only 100 lies below the threshold; at 200 so does 150. The same target is filled
    // again, so the second conversion replaces the first.
    target.SetIntensity(200);
    ASSERT_TRUE(picture.ToBitmap(target));
    EXPECT_TRUE(target.GetPixel(1, 0));
}

}  // namespace
