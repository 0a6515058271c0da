/*
 * Checks how pictures are decoded from memory and from files, and how frames are written as BMP.
 * Decode collects the frames that DecodeImageFrames hands to its sink, so an empty vector stands
 * for refused input. The GIFs come from MakeGif and the PCX files are put together byte by byte,
 * so the expected pixels are known exactly. The rest is mostly about refusal: cut data, other
 * kinds of file, a named pipe, and headers that declare far more pixels than the data holds.
 */
#include "app/ui/dialogs/ImageFrames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QImage>

#include <utility>
#include <vector>

#include "platform/image/Image.h"
#include "platform/process/Process.h"
#include "tests/app/ui/dialogs/DialogsTestSupport.h"
#include "tests/app/ui/dialogs/GifWriter.h"
#include "tests/support/BmpFiles.h"
#include "tests/support/ResourceBounds.h"
#include "tests/support/TestSupport.h"

namespace {

// The span only points into the string, which has to outlive it; a temporary passed to Decode
// lasts until that call is over.
std::span<const std::uint8_t> Span(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Gathers the frames in call order. Each index is compared with the number of frames already
// stored, so a skipped or repeated one fails, and the returned count has to match the frames
// received, which for refused data means 0.
std::vector<QImage> Decode(const std::string& bytes, std::string_view format)
{
    std::vector<QImage> frames;
    const int count = qx::appui::DecodeImageFrames(Span(bytes), format, [&](int index, const QImage& frame) {
        EXPECT_EQ(index, int(frames.size()));
        frames.push_back(frame);
        return true;
    });
    EXPECT_EQ(count, int(frames.size()));
    return frames;
}

// 4 × 2: index `fill` everywhere but a red top-left pixel.
std::vector<std::uint8_t> Frame(std::uint8_t fill)
{
    std::vector<std::uint8_t> pixels(8, fill);
    pixels[0] = 3;
    return pixels;
}

TEST(ImageFrames, EveryFrameOfAGifComesInOrder)
{
    const std::vector<QImage> frames = Decode(qx::test::MakeGif(4, 2, {Frame(0), Frame(1), Frame(2)}), "gif");
    ASSERT_EQ(3u, frames.size());
    const QRgb fills[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(127, 127, 127)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QSize(4, 2), frames[std::size_t(i)].size());
        EXPECT_EQ(fills[i], frames[std::size_t(i)].pixel(3, 1)) << i;
        EXPECT_EQ(qRgb(255, 0, 0), frames[std::size_t(i)].pixel(0, 0)) << "row 0 is the top row";
    }
    EXPECT_EQ(1u, Decode(qx::test::MakeGif(4, 2, {Frame(1)}), "gif").size());
    EXPECT_EQ(1u, Decode(qx::test::MakeGif(4, 2, {Frame(1)}), "").size()) << "the content names the format";
}

TEST(ImageFrames, OtherDataCutFilesAndPicturesBeyondTheCapAreRefused)
{
    EXPECT_TRUE(Decode("not a picture at all", "gif").empty());
    EXPECT_TRUE(Decode("", "").empty());
    const std::string gif = qx::test::MakeGif(4, 2, {Frame(0)});
    // Signature, screen size and three more bytes make 6 + 4 + 3 = 13, so the cut falls right
    // before the colour table.
    EXPECT_TRUE(Decode(gif.substr(0, 13), "gif").empty()) << "only the header";
    // A screen of 65535 × 65535 pixels announces more than the cap before any pixel memory.
    std::string huge = gif;
    // Bytes 6 to 9 hold width and height, two bytes each, right after the six-byte signature.
    huge[6] = huge[7] = huge[8] = huge[9] = char(0xFF);
    // The product is 4294836225, too large for a 32-bit int, hence the 64-bit factor.
    EXPECT_GT(std::int64_t{65535} * 65535, qx::platform::kMaxImagePixels);
    EXPECT_TRUE(Decode(huge, "gif").empty());
}

TEST(ImageFrames, TheSinkMayStopAfterTheFirstFrame)
{
    int calls = 0;
    const std::string gif = qx::test::MakeGif(4, 2, {Frame(0), Frame(1)});
    // The first call raises calls to 1, and 1 > 5 is false, so the sink asks to stop at once; the
    // frame it was given still counts in the result.
    EXPECT_EQ(1, qx::appui::DecodeImageFrames(Span(gif), "gif", [&](int, const QImage&) { return ++calls > 5; }));
    EXPECT_EQ(1, calls);
}

TEST(ImageFrames, FilesQtLacksGoThroughImageMagick)
{
    if (qx::platform::FindInPath("convert").empty())
        GTEST_SKIP() << "no ImageMagick";
    qx::test::ScopedDataRoot root;
    // A PCX file: 4 × 2, 8 bits, one plane, run-length coded, a palette of 256 at the end.
    std::string pcx(128, '\0');
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    pcx[8] = 3, pcx[10] = 1;  // x max 3, y max 1
    pcx[65] = 1, pcx[66] = 4;  // one plane, 4 bytes per line
    const unsigned char rows[2][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}};
    // 0xC1 is a run of length one and the index follows it, so the 8 pixels take 16 bytes.
    for (const auto& row : rows)
        for (unsigned char index : row)
            pcx += char(0xC1), pcx += char(index);
    // The byte 12 announces the palette, whose 256 × 3 = 768 bytes end the file.
    pcx += char(12);
    for (int i = 0; i < 256; ++i) {
        const int v = i == 1 ? 0 : 255;  // index 1 black, the rest white
        pcx += char(v), pcx += char(v), pcx += char(v);
    }
    const std::string path = root.File("Bild.pcx");
    qx::test::WriteAll(path, pcx);
    const QImage image = qx::appui::ReadImageFile(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QSize(4, 2), image.size());
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(0, 0));
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(1, 0));
    EXPECT_TRUE(qx::appui::KnownToImageMagick("pcx"));
    EXPECT_FALSE(qx::appui::KnownToImageMagick("txt"));
    // A file of another kind is no picture: nothing is converted.
    qx::test::WriteAll(root.File("Notiz.txt"), "text");
    EXPECT_TRUE(qx::appui::ReadImageFile(root.File("Notiz.txt")).isNull());
    EXPECT_TRUE(qx::appui::ReadImageFile(root.File("fehlt.pcx")).isNull());
}

TEST(ImageFrames, FramesAreWrittenAs24BitBmpFiles)
{
    qx::test::ScopedDataRoot root;
    // Five pixels take 15 bytes and a 24-bit BMP row is padded to 16, so this width covers the
    // padding as well.
    QImage frame(5, 3, QImage::Format_RGB32);
    frame.fill(qRgb(10, 200, 30));
    const std::string path = root.File("frame.bmp");
    ASSERT_TRUE(qx::appui::SaveBmpFile(frame, path));
    qx::platform::RgbImage image;
    ASSERT_TRUE(qx::platform::LoadImageFile(path, qx::platform::ImageFormat::Bmp, image));
    EXPECT_EQ(24, image.bitsPerPixel);
    EXPECT_EQ(5, image.width);
    // (4, 2) is the last pixel of the last row, and the middle channel is green whether red or
    // blue comes first.
    EXPECT_EQ(200, image.Pixel(4, 2)[1]);
    EXPECT_FALSE(qx::appui::SaveBmpFile(QImage(), path));
    EXPECT_FALSE(qx::appui::SaveBmpFile(frame, root.File("kein/Ordner/frame.bmp")));
}

}  // namespace

// A 1 KB picture whose header declares 20000 × 20000 pixels is refused by that size before
// any pixel memory is taken: from memory, from a file, through ImageMagick for a format Qt
// lacks, and by the BMP reader of platform/image. A named pipe is no picture.
TEST(ImageFrames, HugeDeclaredPicturesRefusedBeforeAllocation)
{
    qx::test::ScopedDataRoot root;
    const std::string bmp = qx::test::HugeBmpHeader(20000, 20000);
    const std::string rle = qx::test::HugeBmpHeader(20000, 20000, 8, 1);
    // A PCX header of 20000 × 20000, 8 bits, one plane: no Qt reader, so ImageMagick's.
    std::string pcx(128, '\0');
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    // The fields hold the largest coordinate, one less than the size: 19999 is 0x4E1F, stored low
    // byte first as 1F 4E.
    pcx[8] = char(19999 & 0xFF), pcx[9] = char(19999 >> 8), pcx[10] = pcx[8], pcx[11] = pcx[9];
    pcx[65] = 1, pcx[66] = char(20000 & 0xFF), pcx[67] = char(20000 >> 8);
    pcx += std::string(1024, char(0xC1));
    const std::pair<std::string, std::string> files[] = {{"gross.bmp", bmp}, {"rle.bmp", rle}, {"gross.pcx", pcx}};
    for (const auto& file : files) {
        const std::string& name = file.first;
        const std::string& bytes = file.second;  // clang 14 captures no structured binding
        SCOPED_TRACE(name);
        const std::string path = root.File(name);
        qx::test::WriteAll(path, bytes);
        // All three ways of reading run inside one measured step, so the bounds below hold for
        // them together.
        const qx::test::StepCost cost = qx::test::MeasureStep([&] {
            EXPECT_TRUE(Decode(bytes, "").empty());
            EXPECT_TRUE(qx::appui::ReadImageFile(path).isNull());
            qx::platform::RgbImage image;
            EXPECT_FALSE(qx::platform::LoadImageFile(path, qx::platform::ImageFormat::Bmp, image));
        });
        // Even at one byte a pixel, 20000 × 20000 needs 400 million bytes, about 381 MiB, so
        // taking the pixel memory would break this bound and the child's.
        EXPECT_LT(cost.peakGrowth, 50 * qx::test::kMiB);
        if (cost.childPeak >= 0) {
            EXPECT_LT(cost.childPeak, 300 * qx::test::kMiB) << "ImageMagick under its limits";
        }
    }
    const std::string fifo = root.File("pipe.bmp");
    // Nothing writes to this pipe, so a plain blocking open for reading would wait forever and
    // hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(qx::appui::ReadImageFile(fifo).isNull());
    qx::platform::RgbImage image;
    int cause = 0;
    EXPECT_FALSE(qx::platform::LoadImageFile(fifo, qx::platform::ImageFormat::Bmp, image, &cause));
    EXPECT_EQ(cause, qx::platform::kFileAccessDenied);
}
