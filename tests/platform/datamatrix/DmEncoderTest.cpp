/*
 * Encodes byte strings as Data Matrix symbols, draws them as images and compares what ZXing reads
 * with the input converted to UTF-8. A table of refused requests pins which error code each kind
 * of bad request gets. The last test goes through the older call shape, where DmInit comes first
 * and DmEncode fills a record owned by the caller, which DmModule then reads module by module.
 */
#include "platform/datamatrix/DmEncoder.h"
#include "tests/support/barcode/Decoders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qx;

// The symbol as an image: 4 pixels per module inside a 2-module quiet zone.
test::GreyImage Image(const DmSymbol& symbol)
{
    const int scale = 4, quiet = 2;
    test::GreyImage image((symbol.columns + 2 * quiet) * scale, (symbol.rows + 2 * quiet) * scale);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Dark counts rows and columns from 1, hence the + 1: x 8 gives 2 - 2 + 1 = 1, the
            // first column. Quiet zone pixels ask for -1, 0 or up to two past the last module, and
            // rely on Dark being false there.
            int row = y / scale - quiet + 1, column = x / scale - quiet + 1;
            if (symbol.Dark(row, column))
                image.At(x, y) = 0;
        }
    return image;
}

std::string ReadBack(const DmSymbol& symbol)
{
    auto found = test::DecodeZXing(Image(symbol), "DataMatrix");
    // Anything but exactly one symbol gives a marker that matches none of the test data.
    return found.size() == 1 ? found[0].text : "<unread>";
}

// zxing-cpp reads the bytes as ISO 8859-1 and hands them out as UTF-8.
std::string Utf8(const std::string& latin1)
{
    std::string text;
    // The byte must be unsigned: as a negative char, 0xE9 would pass the test for less than 0x80
    // and be copied unconverted.
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            // Two bytes hold the eight bits: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// Runs through the alphabet and starts again, so 30 letters end in "ABCD" and a misplaced block
// shows up in the comparison.
std::string Text(size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

TEST(DmEncoderTest, SymbolsReadBack)
{
    struct Row {
        std::string data;
        // Zero for both leaves the size to the encoder; other pairs must be met exactly.
        int rows, columns;
    } rows[] = {
        {"Quorvantix 2026", 0, 0}, {"ABC", 16, 16},    {"Serial 0042", 12, 36},   {"Rect", 8, 18},
        {Text(30), 0, 0},          {Text(300), 0, 0}, {Text(1000), 144, 144}, {"1234567890", 0, 0},
        {"caf\xE9 \x80\xFF", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.data.substr(0, 20) + " " + std::to_string(row.rows) + "x" + std::to_string(row.columns));
        DmEncoding encoding = EncodeDataMatrix(6, kDmEcc200, row.rows, row.columns, row.data);
        ASSERT_EQ(encoding.error, kDmOk);
        if (row.rows == 0) {
            EXPECT_EQ(encoding.symbol.rows, encoding.symbol.columns);  // automatic sizes are square
        } else {
            EXPECT_EQ(encoding.symbol.rows, row.rows);
            EXPECT_EQ(encoding.symbol.columns, row.columns);
        }
        EXPECT_EQ(ReadBack(encoding.symbol), Utf8(row.data));
    }
}

TEST(DmEncoderTest, RefusalsHaveTheirOwnCodes)
{
    // Four kinds of refusal: data too long for the size asked for or for any size, sizes that are
    // not offered or only half given, input that is empty, over the length limit or has an unknown
    // charset or level, and the older levels, which are refused even for data that suits their
    // charset. 3200 letters are still valid input that fits no symbol, while 7786 are already bad
    // input.
    struct Row {
        int charset, ecc, rows, columns;
        std::string data;
        int error;
    } rows[] = {
        {6, kDmEcc200, 10, 10, Text(40), kDmDoesNotFit},
        {6, kDmEcc200, 0, 0, Text(3200), kDmDoesNotFit},
        {6, kDmEcc200, 11, 11, "A", kDmBadSize},
        {6, kDmEcc200, 10, 0, "A", kDmBadSize},
        {6, kDmEcc200, 8, 48, "A", kDmBadSize},  // a DMRE size
        {6, kDmEcc200, 0, 0, "", kDmBadInput},
        {6, kDmEcc200, 0, 0, Text(7786), kDmBadInput},
        {7, kDmEcc200, 0, 0, "A", kDmBadInput},
        {6, 27, 0, 0, "A", kDmBadInput},
        {1, kDmEcc000, 0, 0, "123", kDmNotEncodable},
        {2, kDmEcc050, 0, 0, "ABC", kDmNotEncodable},
        {3, kDmEcc080, 0, 0, "ABC", kDmNotEncodable},
        {4, kDmEcc100, 0, 0, "ABC", kDmNotEncodable},
        {6, kDmEcc140, 0, 0, "abc", kDmNotEncodable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.ecc) + " " + std::to_string(row.rows) + "x" + std::to_string(row.columns) +
                     " length " + std::to_string(row.data.size()));
        EXPECT_EQ(EncodeDataMatrix(row.charset, row.ecc, row.rows, row.columns, row.data).error, row.error);
    }
    EXPECT_NE(kDmNotEncodable, kDmDoesNotFit);
}

TEST(DmEncoderTest, OldCallShapeFillsTheCallersRecord)
{
    ASSERT_EQ(DmInit(), 0);
    // The caller's fixed input buffer: the data followed by zeros.
    char input[kDmMaxInput] = {};
    const std::string data = "DM 16x16";
    // copy adds no terminator; the zeros after the data come from the initializer.
    data.copy(input, data.size());
    DmResult first, second;
    ASSERT_EQ(DmEncode(6, kDmEcc200, 16, 16, 0, 1, input, static_cast<int>(data.size()), &first), 0);
    // A second symbol of another size is made before the first record is looked at, so anything
    // the records shared would show in the checks below.
    ASSERT_EQ(DmEncode(6, kDmEcc200, 12, 26, 0, 1, input, static_cast<int>(data.size()), &second), 0);
    EXPECT_EQ(first.rows, 16);
    EXPECT_EQ(first.columns, 16);
    EXPECT_EQ(second.rows, 12);
    EXPECT_EQ(second.columns, 26);
    // The first record still answers for its own symbol: left column and bottom row dark.
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(DmModule(first, i, 1), 1) << i;
        EXPECT_EQ(DmModule(first, 16, i), 1) << i;
    }
    // The top row alternates from a dark corner, so its second module is light.
    EXPECT_EQ(DmModule(first, 1, 2), 0);
    // Row 0 and row 17 lie just outside the 16 rows and must read as light.
    EXPECT_EQ(DmModule(first, 0, 1), 0);
    EXPECT_EQ(DmModule(first, 17, 1), 0);
    EXPECT_EQ(ReadBack(first.symbol), data);
    // The length counts, not the zeros: the full buffer is accepted as input and fails only on
    // size, while one byte more is bad input.
    EXPECT_EQ(DmEncode(6, kDmEcc200, 10, 10, 0, 1, input, kDmMaxInput, &first), kDmDoesNotFit);
    EXPECT_EQ(DmEncode(6, kDmEcc200, 0, 0, 0, 1, input, kDmMaxInput + 1, &first), kDmBadInput);
    EXPECT_EQ(DmEncode(6, kDmEcc200, 0, 0, 0, 1, input, 4, nullptr), kDmBadInput);
}

}  // namespace
