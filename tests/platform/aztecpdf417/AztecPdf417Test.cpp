/*
 * Encodes texts as Aztec and PDF417 symbols, draws their modules as a grey image and has ZXing
 * decode it, so the encoders are checked by an independent reader. The failure tests expect an
 * Exception with a given reason from the C-style calls; for Aztec the result of EncodeAztec must
 * carry the same reason. A code returned by an encode call belongs to the test and goes back
 * through the matching free call.
 */
#include "platform/aztecpdf417/AztecPdf417.h"
#include "tests/support/barcode/Decoders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace test = qx::test;

// Columns of modules as an image: 4 pixels per module inside a 4-module quiet zone.
test::GreyImage ColumnsImage(const std::vector<std::vector<uint8_t>>& columns, int height)
{
    // Sizes are in modules until multiplied by scale: a symbol 15 modules wide gives an image of
    // (15 + 8) * 4 = 92 pixels.
    const int scale = 4, quiet = 4;
    const int width = static_cast<int>(columns.size());
    test::GreyImage image((width + 2 * quiet) * scale, (height + 2 * quiet) * scale);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Integer division finds the module under a pixel: x 16 to 19 gives column 0, and x 15
            // gives 3 - 4 = -1, which lies in the quiet zone. The range check below must come
            // before the lookup, since such values would index outside the vectors.
            int row = y / scale - quiet, column = x / scale - quiet;
            if (row >= 0 && column >= 0 && row < height && column < width &&
                columns[static_cast<size_t>(column)][static_cast<size_t>(row)])
                image.At(x, y) = 0;
        }
    return image;
}

std::string ReadBack(const test::GreyImage& image, const char* format)
{
    auto found = test::DecodeZXing(image, format);
    // Finding no symbol or several gives a marker that equals none of the test texts, so the
    // comparison in the caller fails.
    return found.size() == 1 ? found[0].text : "<unread>";
}

const std::string kText = "Quorvantix Aztec 0123456789 abc";

TEST(AztecCodeTest, LayersAndLevelsReadBack)
{
    struct Row {
        int layers, eccPercent;
    } rows[] = {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {1, 0}, {16, 0}, {32, 0},
                {0, 5},  {0, 23}, {0, 50}, {0, 100}, {0, 0}};
    // A set drops duplicates, so four entries at the end prove that the four negative layer counts
    // gave four different sizes.
    std::set<int> compactSizes;
    // Holds the size of the previous row with positive layers. Those rows stand in rising order
    // (1, 16, 32), so each size must exceed the one before; rows with 0 layers take part in
    // neither size check.
    int lastFullSize = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.layers) + " layers, " + std::to_string(row.eccPercent) + " %");
        // One layer of a full-range symbol holds only a few characters.
        const std::string text = row.layers == 1 || row.layers == -1 ? "AZ12" : kText;
        AztecCode* code = nullptr;
        ASSERT_NO_THROW(code = AztecCode_encode(text.c_str(), row.layers, row.eccPercent));
        ASSERT_NE(code, nullptr);
        // The outer vector holds columns, and the symbol is square, so size serves as both width
        // and height.
        ASSERT_EQ(static_cast<int>(code->columns.size()), code->size);
        EXPECT_EQ(ReadBack(ColumnsImage(code->columns, code->size), "Aztec"), text);
        if (row.layers < 0)
            compactSizes.insert(code->size);
        if (row.layers > 0) {
            EXPECT_GT(code->size, lastFullSize);
            lastFullSize = code->size;
        }
        AztecCode_free(code);
    }
    EXPECT_EQ(compactSizes.size(), 4u);
}

TEST(AztecCodeTest, FailuresThrowWithTheirReason)
{
    const std::string tooLong(4000, 'x');
    struct Row {
        std::string text;
        int layers;
        // Reason 1 stands for text that does not fit, in the automatic size or in the one layer
        // asked for; reason 2 for a layer count out of range (40, -5) or an empty text.
        int reason;
    } rows[] = {{tooLong, 0, 1}, {kText, -1, 1}, {kText, 40, 2}, {kText, -5, 2}, {"", 0, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.text.size()) + " bytes, " + std::to_string(row.layers) + " layers");
        try {
            // The free call runs only if encoding unexpectedly succeeds; the symbol is then
            // released before the failure is recorded.
            AztecCode_free(AztecCode_encode(row.text.c_str(), row.layers, 0));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_EQ(error.getReason(), row.reason) << error.what();
        }
        // EncodeAztec reports the same failure in its result instead of throwing.
        EXPECT_EQ(qx::EncodeAztec(row.text, row.layers, 0).reason, row.reason);
    }
}

TEST(PDF417CodeTest, CompactionsAndLevelsReadBack)
{
    for (int compaction = 0; compaction <= 4; ++compaction)
        for (int level : {0, 4, 8}) {
            SCOPED_TRACE("compaction " + std::to_string(compaction) + ", level " + std::to_string(level));
            PDF417Code* code = nullptr;
            ASSERT_NO_THROW(code = PDF417Code_encode(kText.c_str(), compaction, level, 0));
            ASSERT_EQ(static_cast<int>(code->columns.size()), code->width);
            // The height counts modules, and must divide by three, as it does when each row of the
            // symbol is three modules tall.
            EXPECT_EQ(code->height % 3, 0);
            EXPECT_EQ(ReadBack(ColumnsImage(code->columns, code->height), "PDF417"), kText);
            PDF417Code_free(code);
        }
}

TEST(PDF417CodeTest, HigherLevelsAddCodewords)
{
    qx::CodeEncoding low = qx::EncodePdf417(kText, PDF417_AUTO, 0);
    qx::CodeEncoding high = qx::EncodePdf417(kText, PDF417_AUTO, 5);
    ASSERT_EQ(low.reason, 0);
    ASSERT_EQ(high.reason, 0);
    // The areas are compared because extra codewords may add rows, columns or both. In PDF417
    // level 0 has 2 error correction codewords and level 5 has 64.
    EXPECT_GT(high.grid.width * high.grid.height, low.grid.width * low.grid.height);
}

TEST(PDF417CodeTest, FailuresThrowWithTheirReason)
{
    const std::string tooLong(4000, 'x');
    for (const auto& [text, reason] : {std::pair<std::string, int>{tooLong, 1}, {"", 2}}) {
        try {
            PDF417Code_free(PDF417Code_encode(text.c_str(), 0, 0, 0));
            ADD_FAILURE() << "no exception for " << text.size() << " bytes";
        } catch (const Exception& error) {
            EXPECT_EQ(error.getReason(), reason) << error.what();
        }
    }
}

}  // namespace
