/*
 * Encodes texts with CIDMatrix as QR, Micro QR, Data Matrix, plain modules, DotCode, Aztec and
 * PDF417, then reads the symbols back with zxing-cpp or compares them module by module with an
 * expected pattern. Item::Set turns a text into signed values and calls SetData, which encodes at
 * once; Picture, Image and Size then look at the module bitmap and at the one framed by the quiet
 * zone. A refused input must leave earlier bitmaps alone, so several tests encode "KEEP" first.
 * Hooks for memory and for the DotCode encoder apply to the whole process, so each test that swaps
 * one puts the previous one back.
 */
#include "core/barcode/matrix/CIDMatrix.h"

#include "core/barcode/matrix/DotCodeEncode.h"
#include "core/barcode/matrix/internal/IDMatrixGrid.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/VectorAlloc.h"
#include "platform/datamatrix/DmEncoder.h"
#include "tests/support/CallLogDC.h"
#include "tests/support/barcode/Decoders.h"

#include <ReadBarcode.h>
#include <gtest/gtest.h>

#include <atomic>
#include <zint.h>

#include <cstdint>

#include <string>
#include <vector>

using qx::test::DecodeZXing;
using qx::test::GreyImage;

namespace {

// ---- helpers -------------------------------------------------------------

std::vector<int32_t> Bytes(const std::string& text)
{
    // Each byte is read as unsigned and then narrowed to int8_t, which gives the same signed value
    // whether or not plain char is signed: 0xE9 becomes -23.
    std::vector<int32_t> data;
    for (unsigned char c : text)
        data.push_back(static_cast<int8_t>(c));  // as the code path hands them over
    return data;
}

// Appends whole units until the text is long enough and cuts the rest. "QUORVANTIX " has 11
// characters, so a length of 199 takes 19 units, 209 characters, and drops 10. The unit must not
// be empty, or the loop would not end.
std::string Repeat(const std::string& unit, size_t length)
{
    std::string text;
    while (text.size() < length)
        text += unit;
    text.resize(length);
    return text;
}

// An item as the template reader makes it, with the given type.
struct Item {
    CIDMatrix code;
    // Rows and columns of 0 leave the size to the encoder for the types that can choose one, and a
    // quiet zone of -1 asks for the type's own default.
    explicit Item(int type, int rows = 0, int columns = 0, int quietZone = -1)
        : code(nullptr, type, 0, rows, columns, quietZone, false, nullptr, true)
    {
    }
    // True only if the data was taken and encoded, since SetData reports the outcome of the
    // encoding it starts.
    bool Set(const std::string& text) { return code.SetData(Bytes(text)) != 0; }
};

// Every pixel of a bitmap, as rows from the top ("#" set, "." clear).
std::vector<std::string> Picture(const CScaleBitmap& bitmap)
{
    int w = 0, h = 0;
    bitmap.GetSize(w, h);
    std::vector<std::string> rows;
    // Row 0 of the bitmap is the bottom one, so the loop runs downwards to put the top row first,
    // as the expected pictures are written.
    for (int y = h - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < w; ++x)
            row += bitmap.GetPixel(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// The bitmap as a grey image, `scale` pixels a module, inside a white margin.
GreyImage Image(const CScaleBitmap& bitmap, int scale = 4, int margin = 16)
{
    int w = 0, h = 0;
    bitmap.GetSize(w, h);
    // A symbol of 21 modules gives 21 * 4 + 2 * 16 = 116 pixels a side. The vertical flip below
    // puts module row 20, the top one, at pixel row 16, right under the margin.
    GreyImage image(w * scale + 2 * margin, h * scale + 2 * margin);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bitmap.GetPixel(x, y))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.At(margin + x * scale + dx, margin + (h - 1 - y) * scale + dy) = 0;
    return image;
}

// What zxing-cpp reads from the item's module bitmap: format and text, or "".
std::string ReadBack(const CIDMatrix& code, const std::string& formats)
{
    // A missing bitmap gives the same empty string as a failed read. Two symbols found in one
    // image count as a failure as well, because only a single result is accepted.
    if (!code.GetModuleBitmap())
        return "";
    auto found = DecodeZXing(Image(*code.GetModuleBitmap()), formats);
    return found.size() == 1 ? found[0].text : "";
}

// The error-correction level zxing-cpp reports for a QR symbol.
std::string ReadLevel(const CIDMatrix& code)
{
    // The bitmap is used without a check, so the item must have been encoded before. The image
    // needs a name of its own because the view below only points at its pixels.
    const GreyImage image = Image(*code.GetModuleBitmap());
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? result.ecLevel() : "";
}

void Size(const CScaleBitmap* bitmap, int& w, int& h)
{
    // Sizes of -1 mark a missing bitmap, so a null pointer can't pass for an empty symbol of size
    // 0.
    w = h = -1;
    if (bitmap)
        bitmap->GetSize(w, h);
}

// ---- STLpIntVector::Assign ----------------------------------------------------

TEST(IntVectorAssign, CopiesTheItemsIntoAFreshBlockOfAtLeastEight)
{
    // The new block is as large as the count but at least 8: three items give a capacity of 8,
    // twenty give 20. The target starts with room for 64 and one stray item, so a kept block or
    // leftover content would show.
    for (int count : {0, 3, 8, 20}) {
        SCOPED_TRACE(count);
        STLpIntVector source(2);
        for (int i = 0; i < count; ++i)
            source.Add(intptr_t{100 + i});
        STLpIntVector target(64);
        target.Add(intptr_t{-1});
        ASSERT_TRUE(target.Assign(source));
        EXPECT_EQ(target.Count(), count);
        EXPECT_EQ(target.GetCapacity(), std::max(count, 8));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(*target.GetAt(i), 100 + i);
        source.Add(intptr_t{7});  // the copy has its own block
        EXPECT_EQ(target.Count(), count);
    }
}

TEST(IntVectorAssign, ItselfOrWithoutMemoryLeavesTheVectorAsItWas)
{
    STLpIntVector v;
    v.Add(intptr_t{5});
    v.Add(intptr_t{6});
    EXPECT_TRUE(v.Assign(v));
    EXPECT_EQ(v.Count(), 2);
    EXPECT_EQ(*v.GetAt(1), 6);

    STLpIntVector other;
    other.Add(intptr_t{1});
    // Makes every vector allocation fail while Assign runs. The previous function returns before
    // the results are checked, so nothing else in the process meets the failing one.
    auto previous = qx::SetVectorRealloc([](void*, std::size_t) -> void* { return nullptr; });
    const bool assigned = v.Assign(other);
    qx::SetVectorRealloc(previous);
    EXPECT_FALSE(assigned);
    // The old item survives, so Assign has to get its new block before it lets go of the old one.
    EXPECT_EQ(v.Count(), 2);
    EXPECT_EQ(*v.GetAt(0), 5);
}

// ---- construction, words ---------------------------------------------------

TEST(IDMatrixItem, PlainConstructorHasTheDefaultsAndNoBitmaps)
{
    CIDMatrix code;
    EXPECT_EQ(code.GetType(), CIDMatrix::kEcc200);
    EXPECT_EQ(code.GetQuietZone(), -1);
    EXPECT_EQ(code.GetQrVersion(), 1);
    EXPECT_EQ(code.GetQrMode(), -2);
    EXPECT_TRUE(code.IsAllowGrowth());
    EXPECT_FALSE(code.IsFixedSize());
    EXPECT_FALSE(code.IsRawFnc1());
    EXPECT_FALSE(code.IsBinary());
    EXPECT_EQ(code.GetDataCount(), 0);
    EXPECT_TRUE(code.IsEmpty());
    // Starting at 1 proves that the calls really write 0 for an item without bitmaps instead of
    // leaving the arguments untouched.
    int w = 1, h = 1;
    code.GetModuleCount(w, h);
    EXPECT_EQ(w + h, 0);
    float fw = 1, fh = 1;
    code.GetBitmapSize(fw, fh, true);
    EXPECT_EQ(fw + fh, 0.0f);
}

TEST(IDMatrixItem, ReaderConstructorMakesEmptyBitmapsAndTheSizeHeader)
{
    STLpIntVector data;
    data.Add(intptr_t{'A'});
    data.Add(intptr_t{'B'});
    // This constructor stores the data without encoding it: both bitmaps exist but are empty until
    // SetData or Encode runs. Until then the size header holds the two size arguments, 12 and 36.
    CIDMatrix code(nullptr, CIDMatrix::kQr, 2, 12, 36, 3, true, &data, false);
    EXPECT_FALSE(code.IsEmpty());
    ASSERT_NE(code.GetModuleBitmap(), nullptr);
    ASSERT_NE(code.GetQuietZoneBitmap(), nullptr);
    EXPECT_TRUE(code.GetModuleBitmap()->IsEmpty());
    EXPECT_EQ(code.GetData(), (std::vector<int32_t>{'A', 'B'}));
    EXPECT_EQ(code.GetRefX(), 0);
    EXPECT_EQ(code.GetWidth(), 12);
    EXPECT_EQ(code.GetHeight(), 36);
    EXPECT_EQ(code.GetType(), CIDMatrix::kQr);
    EXPECT_EQ(code.GetDataFormat(), 2);
    EXPECT_EQ(code.GetQuietZone(), 3);
    EXPECT_TRUE(code.IsFixedSize());
    EXPECT_FALSE(code.IsAllowGrowth());
}

// Words and numbers must convert both ways, since templates hold the words. Numbers out of range
// fall back to a default word, "ASCII" for format 9 and "NONE" for compaction 7, while an unknown
// type word gives -1.
TEST(IDMatrixItem, TemplateWordsRoundTrip)
{
    for (int type = 0; type < CIDMatrix::kTypeCount; ++type)
        EXPECT_EQ(CIDMatrix::TypeFromWord(CIDMatrix::GetTypeWord(type)), type);
    EXPECT_STREQ(CIDMatrix::GetTypeWord(7), "QR");
    EXPECT_STREQ(CIDMatrix::GetTypeWord(8), "microQR");
    EXPECT_EQ(CIDMatrix::TypeFromWord("qr"), -1);  // case matters
    for (int format = 0; format < 6; ++format)
        EXPECT_EQ(CIDMatrix::DataFormatFromWord(CIDMatrix::GetDataFormatWord(format)), format);
    EXPECT_STREQ(CIDMatrix::GetDataFormatWord(9), "ASCII");
    EXPECT_STREQ(CIDMatrix::GetCompactionWord(3), "BYTE");
    EXPECT_STREQ(CIDMatrix::GetCompactionWord(0), "NONE");
    EXPECT_STREQ(CIDMatrix::GetCompactionWord(7), "NONE");
}

TEST(IDMatrixItem, DefaultQuietZonePerType)
{
    const struct {
        int type, quiet;
    } rows[] = {{CIDMatrix::kQr, 2},     {CIDMatrix::kMicroQr, 2}, {CIDMatrix::kDotCode, 3},
                {CIDMatrix::kPdf417, 2}, {CIDMatrix::kEcc200, 1},  {CIDMatrix::kEccPlain, 1},
                {CIDMatrix::kAztec, 0}};
    // Items start with the stored value -1, which stands for the default of the type. A value set
    // by hand, here 5, wins for every type in the table.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        Item item(row.type);
        EXPECT_EQ(item.code.GetEffectiveQuietZone(), row.quiet);
        item.code.SetQuietZone(5);
        EXPECT_EQ(item.code.GetEffectiveQuietZone(), 5);
    }
}

// ---- QR -------------------------------------------------------------------

TEST(IDMatrixQr, VersionGrowthNeedsAllowGrowthAndAllowLarger)
{
    // 199 characters don't fit into QR version 1. A fixed version may therefore give way to a
    // larger one only if both the item's setting and the argument of Encode permit it; version 0
    // leaves the choice to the encoder and needs neither.
    const std::string text = Repeat("QUORVANTIX ", 199);
    const struct {
        int version;
        bool growth;
        int allowLarger;
        bool encodes;
    } rows[] = {{1, false, 0, false}, {1, true, 0, false}, {1, false, 1, false},
                {1, true, 1, true},   {0, false, 0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << row.growth << row.allowLarger);
        Item item(CIDMatrix::kQr);
        item.code.SetQrVersion(row.version);
        item.code.SetAllowGrowth(row.growth);
        STLpIntVector data;
        for (char c : text)
            data.Add(intptr_t{c});
        // This call has already encoded once by the time it returns, so the Encode below is what
        // tests the allowLarger value of the row.
        item.code.SetData(&data);  // encodes with allowLarger 1
        EXPECT_EQ(item.code.Encode(row.allowLarger) != 0, row.encodes);
        if (row.encodes) {
            EXPECT_EQ(ReadBack(item.code, "QRCode"), text);
        }
    }
}

TEST(IDMatrixQr, EightThousandBytesAreRefusedWithTheMessage)
{
    // 8000 bytes exceed the largest QR symbol, so even a free choice of version can't help. The
    // item has never held a symbol, which is why its bitmap must still be empty afterwards.
    Item item(CIDMatrix::kQr);
    item.code.SetQrVersion(0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(item.Set(std::string(8000, 'x')));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Encoding of QR code was not possible"), std::string::npos);
    EXPECT_TRUE(item.code.GetModuleBitmap()->IsEmpty());
}

TEST(IDMatrixQr, QuietZoneFramesTheSymbol)
{
    // "HELLO" fits into version 1 with 21 modules a side; a quiet zone of 4 on both sides makes
    // the framed bitmap 21 + 2 * 4 = 29.
    Item item(CIDMatrix::kQr, 0, 0, 4);
    ASSERT_TRUE(item.Set("HELLO"));
    int w, h;
    Size(item.code.GetModuleBitmap(), w, h);
    EXPECT_EQ(w, 21);
    EXPECT_EQ(h, 21);
    Size(item.code.GetQuietZoneBitmap(), w, h);
    EXPECT_EQ(w, 29);
    EXPECT_EQ(h, 29);
    // The finder's top-left corner module.
    const CScaleBitmap& framed = *item.code.GetQuietZoneBitmap();
    // Rows count from the bottom, so the top left module is (0, 20) in the plain bitmap and (4,
    // 24) in the framed one. Its neighbours to the left and above already belong to the quiet
    // zone.
    EXPECT_TRUE(framed.GetPixel(4, 24));
    EXPECT_FALSE(framed.GetPixel(3, 24));
    EXPECT_FALSE(framed.GetPixel(4, 25));
    EXPECT_TRUE(item.code.GetModuleBitmap()->GetPixel(0, 20));
    // Both bitmaps hold the same modules.
    const auto inner = Picture(*item.code.GetModuleBitmap());
    const auto outer = Picture(framed);
    // Rows 0 to 3 and 25 to 28 are quiet zone; each row between them is the symbol's row r - 4
    // with four light modules on either side.
    for (int r = 0; r < 29; ++r)
        EXPECT_EQ(outer[r], r < 4 || r >= 25 ? std::string(29, '.') : "...." + inner[r - 4] + "....");
    EXPECT_EQ(ReadBack(item.code, "QRCode"), "HELLO");
}

TEST(IDMatrixQr, LevelsReadBackAsLMQH)
{
    const char* levels[] = {"L", "M", "Q", "H"};
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        Item item(CIDMatrix::kQr);
        item.code.SetQrVersion(0);
        item.code.SetLevel(level);
        ASSERT_TRUE(item.Set("LEVEL TEST 0123456789"));
        EXPECT_EQ(ReadLevel(item.code), levels[level]);
    }
    // Level 4 is one past the last valid level and must be refused, not mapped to a neighbouring
    // one. Standard error is captured to keep the expected message out of the test log.
    Item bad(CIDMatrix::kQr);
    bad.code.SetLevel(4);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bad.Set("A"));
    testing::internal::GetCapturedStderr();
}

TEST(IDMatrixQr, ModesAndCaseReadBack)
{
    // The third text holds a zero byte, so it is built with an explicit length of 3: as a plain C
    // string it would end after "A". It reads back whole only because the item is marked as
    // binary.
    const struct {
        int mode;
        bool caseSensitive, binary;
        std::string text, expected;
    } rows[] = {
        {-2, false, false, "Mixed Case", "MIXED CASE"},  // the encoder upper-cases
        {-2, true, false, "Mixed Case", "Mixed Case"},
        {2, false, false, "Mixed Case", "Mixed Case"},    // all 8-bit: taken as it is
        {-2, false, true, std::string("A\0B", 3), std::string("A\0B", 3)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text + std::to_string(row.mode));
        Item item(CIDMatrix::kQr);
        item.code.SetQrVersion(0);
        item.code.SetQrMode(row.mode);
        item.code.SetCaseSensitive(row.caseSensitive);
        item.code.SetBinaryData(row.binary);
        ASSERT_TRUE(item.Set(row.text));
        EXPECT_EQ(ReadBack(item.code, "QRCode"), row.expected);
    }
}

// The result is 0 if the text fits the wanted version and -1 if not. A symbol that came out in a
// larger version also gives -1 but prints nothing: 199 characters for version 1 fail silently,
// while 8000 bytes yield no symbol and print the message.
TEST(IDMatrixQr, TestEncoderClampsTheVersion)
{
    const struct {
        int version;
        bool micro;
        std::string text;
        int result;
        bool message;
    } rows[] = {
        {-5, false, "HELLO", 0, false},                      // becomes 0: libqrencode's choice
        {99, false, "HELLO", 0, false},                      // becomes 40, which holds it
        {1, false, Repeat("QUORVANTIX ", 199), -1, false},  // grows to another version
        {2, false, "HELLO", 0, false},                       // exactly version 2
        {0, false, std::string(8000, 'x'), -1, true},        // no symbol
        {99, true, "12345", 0, false},                       // becomes M4
        {-5, true, "12345", 0, false},                       // becomes 0: the smallest Micro QR
        {1, true, "123456", 0, false},                       // Micro QR versions are not compared
        {1, true, std::string(100, '1'), -1, true},          // no symbol
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << row.micro << row.text.size());
        // Capturing in every row also proves that the successful and the silently failing calls
        // print nothing at all.
        testing::internal::CaptureStderr();
        EXPECT_EQ(CIDMatrix::TestEncodeQr(row.text.c_str(), row.version, 1, -2, false, row.micro), row.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.message ? "Could not encode microQR/QR code\n" : "");
    }
}

// ---- Micro QR -------------------------------------------------------------

TEST(IDMatrixMicroQr, VersionZeroIsM1AndAGrownResultIsRefused)
{
    Item item(CIDMatrix::kMicroQr);
    // Version 0 acts like version 1 here: M1 has 11 modules a side, and the default quiet zone of
    // 2 makes the framed bitmap 11 + 2 * 2 = 15.
    item.code.SetQrVersion(0);
    ASSERT_TRUE(item.Set("12345"));
    int w, h;
    Size(item.code.GetModuleBitmap(), w, h);
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 11);
    Size(item.code.GetQuietZoneBitmap(), w, h);
    EXPECT_EQ(w, 15);

    // M1 holds five digits at most, so six digits come back from the encoder as a larger symbol.
    // The item refuses that, whereas TestEncodeQr accepts the same text for Micro QR.
    Item grown(CIDMatrix::kMicroQr);
    grown.code.SetQrVersion(1);
    EXPECT_FALSE(grown.Set("123456"));  // libqrencode gives M2
}

// Each version adds two modules a side, 9 + 2 * version, from 11 for M1 to 17 for M4. The texts
// also widen the character set, since M1 takes digits only.
TEST(IDMatrixMicroQr, EveryVersionReadsBack)
{
    const struct {
        int version;
        std::string text;
        int size;
    } rows[] = {{1, "12345", 11}, {2, "HELLO1", 13}, {3, "HELLO WORLD 1", 15}, {4, "HELLO WORLD 12345678", 17}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        Item item(CIDMatrix::kMicroQr);
        item.code.SetQrVersion(row.version);
        ASSERT_TRUE(item.Set(row.text));
        int w, h;
        Size(item.code.GetModuleBitmap(), w, h);
        EXPECT_EQ(w, row.size);
        EXPECT_EQ(ReadBack(item.code, "MicroQRCode"), row.text);
    }
    Item failing(CIDMatrix::kMicroQr);
    failing.code.SetQrVersion(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(failing.Set(std::string(100, '1')));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Encoding of micrQR code not possible."), std::string::npos);
}

// ---- Data Matrix ----------------------------------------------------------

TEST(IDMatrixDataMatrix, SizesAndLengthsReadBack)
{
    // Rows and columns of 0 ask for an automatic size. An expected size of 0 then means that only
    // a square shape is checked, because the exact size is the encoder's choice.
    const struct {
        int rows, columns;
        std::string text;
        int expectRows, expectColumns;
    } rows[] = {
        {0, 0, "QUORVANTIX", 0, 0},
        {16, 16, "16 by 16", 16, 16},
        {12, 36, "twelve by 36", 12, 36},
        {144, 144, "the largest", 144, 144},
        {0, 0, Repeat("abcdefghij", 30), 0, 0},
        {0, 0, Repeat("Quorvantix laser marking ", 300), 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.size());
        Item item(CIDMatrix::kEcc200, row.rows, row.columns);
        ASSERT_TRUE(item.Set(row.text));
        int w, h;
        Size(item.code.GetModuleBitmap(), w, h);
        if (row.expectRows > 0) {
            EXPECT_EQ(h, row.expectRows);
            EXPECT_EQ(w, row.expectColumns);
        } else {
            EXPECT_EQ(w, h);  // automatic sizes are squares
        }
        int qw, qh;
        Size(item.code.GetQuietZoneBitmap(), qw, qh);
        // The default quiet zone of Data Matrix is one module on each side, which adds 2 to both
        // sizes.
        EXPECT_EQ(qw, w + 2);
        EXPECT_EQ(qh, h + 2);
        EXPECT_EQ(ReadBack(item.code, "DataMatrix"), row.text);
    }
}

TEST(IDMatrixDataMatrix, RefusalsKeepTheBitmaps)
{
    const std::string longText = Repeat("0123456789", 100);
    // Asks the encoder directly first, because the item just answers false: this pins down that
    // the first row below is refused for lack of room and not for another reason.
    EXPECT_EQ(qx::EncodeDataMatrix(6, qx::kDmEcc200, 16, 16, longText).error, qx::kDmDoesNotFit);
    // The last text is one character beyond the limit of 7785 that the test of the plain type
    // shows. The 1000 digits of the first row are within that limit but far too many for 16 by 16
    // modules.
    const struct {
        int rows, columns;
        std::string text;
    } rows[] = {
        {16, 16, longText},                    // does not fit
        {15, 15, "A"},                         // none of the 30 sizes
        {-16, 0, "A"},
        {70000, 16, "A"},                      // beyond 16 bits
        {0, 0, std::string(7786, '1')},        // longer than the input buffer
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rows << "x" << row.columns);
        Item item(CIDMatrix::kEcc200);
        // A fresh item gets a valid symbol in every row, so a refusal that cleared or half filled
        // the bitmap would show up in the comparison below.
        ASSERT_TRUE(item.Set("KEEP"));
        const auto before = Picture(*item.code.GetModuleBitmap());
        item.code.SetRowsColumns(row.rows, row.columns);
        EXPECT_FALSE(item.Set(row.text));
        EXPECT_EQ(Picture(*item.code.GetModuleBitmap()), before);
    }
}

TEST(IDMatrixDataMatrix, OlderLevelsAreNotEncodable)
{
    // Walks the older types by number, so they must stay consecutive from kEcc000 to kEcc140. The
    // whole message is compared, which ties it to the type's template word.
    for (int type = CIDMatrix::kEcc000; type <= CIDMatrix::kEcc140; ++type) {
        SCOPED_TRACE(type);
        Item item(type);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(item.Set("123"));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string("Data Matrix ") + CIDMatrix::GetTypeWord(type) + " is not encodable\n");
    }
}

// ---- plain ----------------------------------------------------------------

TEST(IDMatrixPlain, HexDigitsGiveTheModulesRowByRow)
{
    // Each digit gives four modules, highest bit first, filling the rows from the top. "FF00" sets
    // the first eight modules and leaves the second row light; "a5" is 1010 and 0101; in "G9" the
    // G gives 0000 and the 9 gives 1001. Modules the data doesn't reach stay light.
    const struct {
        int rows, columns;
        std::string data;
        std::vector<std::string> picture;
    } cases[] = {
        {8, 8, "FF00", {"########", "........", "........", "........", "........", "........", "........",
                        "........"}},
        {2, 4, "a5", {"#.#.", ".#.#"}},          // lower case counts as hexadecimal
        {2, 4, "G9", {"....", "#..#"}},          // a non-digit is 0
        {1, 6, "8", {"#....."}},                 // light after the data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        Item item(CIDMatrix::kEccPlain, c.rows, c.columns);
        ASSERT_TRUE(item.Set(c.data));
        EXPECT_EQ(Picture(*item.code.GetModuleBitmap()), c.picture);
    }
}

TEST(IDMatrixPlain, QuietZoneMovesTheModulesByOne)
{
    Item item(CIDMatrix::kEccPlain, 8, 8);
    ASSERT_TRUE(item.Set("FF00"));
    int w, h;
    Size(item.code.GetQuietZoneBitmap(), w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    const auto framed = Picture(*item.code.GetQuietZoneBitmap());
    EXPECT_EQ(framed[0], "..........");
    // With the default quiet zone of 1 the dark row is second from the top and starts in column 1,
    // while the plain bitmap has it at its very top, y = 7.
    EXPECT_EQ(framed[1], ".########.");
    for (int r = 2; r < 10; ++r)
        EXPECT_EQ(framed[r], "..........");
    EXPECT_TRUE(item.code.GetModuleBitmap()->GetPixel(0, 7));
}

TEST(IDMatrixPlain, InputLimitAndSizes)
{
    Item item(CIDMatrix::kEccPlain, 1, 4);
    // The symbol has only four modules, enough for one digit, yet 7785 digits are accepted:
    // surplus data is ignored and the length limit alone decides.
    EXPECT_TRUE(item.Set(std::string(7785, 'F')));
    EXPECT_FALSE(item.Set(std::string(7786, 'F')));
    // Sizes of zero or below are refused, and so is 100000 by 100000, whose ten thousand million
    // modules exceed a 32-bit count.
    for (auto [r, c] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {100000, 100000}}) {
        SCOPED_TRACE(testing::Message() << r << "x" << c);
        item.code.SetRowsColumns(r, c);
        EXPECT_FALSE(item.Set("F"));
    }
}

// ---- drawing, assignment, size header ------------------------------------

TEST(IDMatrixDraw, InvertDrawsTheQuietZoneBitmap)
{
    Item item(CIDMatrix::kQr, 0, 0, 4);
    ASSERT_TRUE(item.Set("HELLO"));
    // Missing options and options without inversion must both draw the 21 modules of the symbol.
    // Inversion needs the light frame as well and therefore takes the bitmap with 21 + 2 * 4 = 29
    // modules.
    CDrawOptions inverted;
    inverted.m_bInverted = 1;
    CDrawOptions plain;
    const struct {
        const CDrawOptions* options;
        int64_t size;
    } rows[] = {{nullptr, 21}, {&plain, 21}, {&inverted, 29}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        qx::test::CCallLogDC dc;
        dc.SetDrawOptions(row.options);
        // Empties the log after the setup, so that the checks below see only what Draw calls.
        dc.Clear();
        item.code.Draw(&dc, nullptr, 0.0f, ParamRef(), ParamRef());
        const auto sizes = dc.CallsNamed("SetObjectSize");
        ASSERT_EQ(sizes.size(), 1u);
        // The log holds lengths multiplied by 10000, so one unit per module gives 210000 for the
        // plain bitmap and 290000 for the framed one.
        EXPECT_EQ(sizes[0].values, (std::vector<int64_t>{row.size * 10000, row.size * 10000}));
        ASSERT_FALSE(dc.CallsNamed("LineTo").empty());
        // Without a parameter the bitmap draws its diagonal.
        EXPECT_EQ(dc.CallsNamed("LineTo").back().values, (std::vector<int64_t>{row.size, row.size}));
    }
}

TEST(IDMatrixDraw, NothingWithoutBitmap)
{
    // A default item has no bitmaps, so Draw must return before its first call on the device; it
    // has to accept a null device as well.
    CIDMatrix code;
    qx::test::CCallLogDC dc;
    code.Draw(&dc, nullptr, 0.0f, ParamRef(), ParamRef());
    EXPECT_TRUE(dc.Calls().empty());
    EXPECT_TRUE(code.IsEmpty());
    code.Draw(nullptr, nullptr, 0.0f, ParamRef(), ParamRef());
}

TEST(IDMatrixAssign, CopiesSettingsDataAndBothBitmaps)
{
    // The settings are chosen to differ from the defaults wherever possible, so a member forgotten
    // in Assign shows up. Rows, columns and the Aztec values don't influence a QR symbol and are
    // there to be copied only.
    Item source(CIDMatrix::kQr, 3, 4, 4);
    source.code.SetQrVersion(2);
    source.code.SetLevel(3);
    source.code.SetQrMode(2);
    source.code.SetCaseSensitive(true);
    source.code.SetAztec(2, 3);
    source.code.SetErrorCorrection(40);
    source.code.SetCompaction(3);
    source.code.SetDotSize(0.5f);
    source.code.SetRawFnc1(true);
    source.code.SetFixedSize(true);
    source.code.SetAllowGrowth(false);
    source.code.SetBinaryData(true);
    source.code.SetDataFormat(4);
    ASSERT_TRUE(source.Set("COPY"));
    // Encoding leaves the size header one step behind, so it is refreshed here. QR version 2 has
    // 17 + 4 * 2 = 25 modules a side, the width expected of the target.
    source.code.UpdateSize();

    CIDMatrix target;
    target.Assign(source.code);
    EXPECT_EQ(target.GetType(), CIDMatrix::kQr);
    EXPECT_EQ(target.GetRows(), 3);
    EXPECT_EQ(target.GetColumns(), 4);
    EXPECT_EQ(target.GetQuietZone(), 4);
    EXPECT_EQ(target.GetQrVersion(), 2);
    EXPECT_EQ(target.GetLevel(), 3);
    EXPECT_EQ(target.GetQrMode(), 2);
    EXPECT_TRUE(target.IsCaseSensitive());
    EXPECT_EQ(target.GetAztecKind(), 2);
    EXPECT_EQ(target.GetAztecLayers(), 3);
    EXPECT_EQ(target.GetErrorCorrection(), 40);
    EXPECT_EQ(target.GetCompaction(), 3);
    EXPECT_EQ(target.GetDotSize(), 0.5f);
    EXPECT_TRUE(target.IsRawFnc1());
    EXPECT_TRUE(target.IsFixedSize());
    EXPECT_FALSE(target.IsAllowGrowth());
    EXPECT_TRUE(target.IsBinary());
    EXPECT_EQ(target.GetDataFormat(), 4);
    EXPECT_EQ(target.GetData(), source.code.GetData());
    EXPECT_EQ(target.GetWidth(), 25);
    ASSERT_NE(target.GetModuleBitmap(), nullptr);
    ASSERT_NE(target.GetQuietZoneBitmap(), nullptr);
    // The target needs a bitmap object of its own with the same pixels; a shared one would be
    // changed by the next encoding of the source.
    EXPECT_NE(target.GetModuleBitmap(), source.code.GetModuleBitmap());
    EXPECT_EQ(Picture(*target.GetModuleBitmap()), Picture(*source.code.GetModuleBitmap()));
    EXPECT_EQ(Picture(*target.GetQuietZoneBitmap()), Picture(*source.code.GetQuietZoneBitmap()));
    EXPECT_EQ(target.GetDatabase(), nullptr);

    // A source without bitmaps takes ours away; self-assignment changes nothing.
    CIDMatrix bare;
    // Version 7 differs from what the target has taken from source, which shows that the settings
    // still come over when there are no bitmaps to copy.
    bare.SetQrVersion(7);
    target.Assign(target);
    EXPECT_NE(target.GetModuleBitmap(), nullptr);
    target.Assign(bare);
    EXPECT_EQ(target.GetModuleBitmap(), nullptr);
    EXPECT_EQ(target.GetQuietZoneBitmap(), nullptr);
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.GetQrVersion(), 7);

    auto copy = source.code.CopyByKind();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), qx::ItemKind::IDMatrix);
    EXPECT_EQ(static_cast<CIDMatrix&>(*copy).GetData(), source.code.GetData());
}

TEST(IDMatrixItem, SizeHeaderLagsOneEncoding)
{
    Item item(CIDMatrix::kQr);
    item.code.SetQrVersion(0);
    ASSERT_TRUE(item.Set("A"));
    // SetData records the size of the bitmap it finds and then encodes. The width of 21 therefore
    // appears one call late, after the 40 letters, and their larger size only after "C".
    // GetModuleCount reads the current bitmap and is back at 21 by then.
    EXPECT_EQ(item.code.GetWidth(), CScaleBitmap().GetWidth());  // the empty bitmap before
    ASSERT_TRUE(item.Set(Repeat("B", 40)));
    EXPECT_EQ(item.code.GetWidth(), 21);
    EXPECT_EQ(item.code.GetHeight(), 21);
    ASSERT_TRUE(item.Set("C"));
    EXPECT_GT(item.code.GetWidth(), 21);
    int w, h;
    item.code.GetModuleCount(w, h);
    EXPECT_EQ(w, 21);
}

TEST(IDMatrixItem, PlainConstructedItemGetsBitmapsWhenItEncodes)
{
    CIDMatrix code;
    // Empty data is refused before any bitmap is made, so the item still counts as empty. The
    // first encoding that succeeds creates the missing bitmaps, as Data Matrix, the default type.
    EXPECT_FALSE(code.SetData(std::vector<int32_t>{}));  // nothing to encode
    EXPECT_TRUE(code.IsEmpty());
    EXPECT_TRUE(code.SetData(Bytes("ECC200")));
    EXPECT_FALSE(code.IsEmpty());
    EXPECT_EQ(ReadBack(code, "DataMatrix"), "ECC200");
}

// ---- DotCode --------------------------------------------------------------

TEST(IDMatrixDotCode, ModuleBitmapHoldsTheDotsInsideTheQuietZone)
{
    const std::string text = "DotCode 123";
    Item item(CIDMatrix::kDotCode);
    ASSERT_TRUE(item.Set(text));

    DotCodeInput input{reinterpret_cast<const unsigned char*>(text.data()), static_cast<int32_t>(text.size()), 0, 0};
    DotCodeOutput output;
    // The first call only measures: with render 0 it sets width and height and returns the number
    // of bytes needed. The second call, with render 1, writes the dots into the buffer supplied
    // between the two and must report the same size.
    const int32_t size = DotCodeEncode(input, output, false, false, -1, 0, false);
    std::vector<unsigned char> bits(static_cast<size_t>(size));
    output.bits = bits.data();
    ASSERT_EQ(DotCodeEncode(input, output, false, false, -1, 1, false), size);

    int w, h;
    Size(item.code.GetModuleBitmap(), w, h);
    // The DotCode quiet zone of 3 lies inside the module bitmap, so both sizes are the encoder's
    // plus 2 * 3.
    ASSERT_EQ(w, output.width + 6);
    ASSERT_EQ(h, output.height + 6);
    const auto picture = Picture(*item.code.GetModuleBitmap());
    const int rowBytes = (output.width + 7) / 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Shifts a pixel back by the quiet zone to the encoder's coordinates. The encoder
            // packs dots from the highest bit down, eight to a byte: column 10 is bit 7 - 2 = 5 of
            // the row's second byte. Positions in the quiet zone must be light.
            const int c = x - 3, r = y - 3;
            const bool dot = c >= 0 && r >= 0 && c < output.width && r < output.height &&
                             ((bits[r * rowBytes + c / 8] >> (7 - c % 8)) & 1);
            ASSERT_EQ(picture[y][x] == '#', dot) << x << "," << y;
        }
    EXPECT_TRUE(item.code.GetQuietZoneBitmap()->IsEmpty());  // never filled

    // Inverted, the module bitmap with its quiet zone is drawn.
    CDrawOptions inverted;
    inverted.m_bInverted = 1;
    qx::test::CCallLogDC dc;
    dc.SetDrawOptions(&inverted);
    item.code.Draw(&dc, nullptr, 0.0f, ParamRef(), ParamRef());
    // The other types switch to the framed bitmap when inverted. That one is empty for DotCode, so
    // the size must come from the module bitmap.
    ASSERT_EQ(dc.CallsNamed("SetObjectSize").size(), 1u);
    EXPECT_EQ(dc.CallsNamed("SetObjectSize")[0].values[0], int64_t{w} * 10000);
}

TEST(IDMatrixDotCode, RefusedInputPrintsTheMessageAndKeepsTheBitmaps)
{
    Item item(CIDMatrix::kDotCode);
    ASSERT_TRUE(item.Set("KEEP"));
    const auto before = Picture(*item.code.GetModuleBitmap());
    // The rows with a message reach the encoder and are refused there. The others fail silently:
    // they are empty or can't be turned from UTF-8 into single bytes.
    const struct {
        std::string text;
        int rows, columns;
        bool message;
    } rows[] = {
        {"AB#", 0, 0, true},           // "#" last
        {"A", -9, 0, true},            // negative rows with columns 0
        {"A", -9, -13, true},          // exact size with an even sum
        {"\xE2\x82\xAC", 0, 0, false}, // U+20AC: not one byte
        {"\xC3\x28", 0, 0, false},     // invalid UTF-8
        {"", 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // The sizes stay set on the shared item from row to row, which is why they go back to 0 by
        // 0 before the last text, the one that has to succeed.
        item.code.SetRowsColumns(row.rows, row.columns);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(item.Set(row.text));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, row.message ? "\nEncoding failure! - Check input parameters\n" : "");
        EXPECT_EQ(Picture(*item.code.GetModuleBitmap()), before);
    }
    item.code.SetRowsColumns(0, 0);
    EXPECT_TRUE(item.Set("\xC3\xA9"));  // U+00E9 is one byte
}

// Out of memory is told apart from a refused text (the reader makes it its
// out-of-memory error, not a content error), in the size pass, the bitmap and
// the render pass alike.
TEST(IDMatrixDotCode, NoMemoryIsAFailureNotABlankSymbol)
{
    Item item(CIDMatrix::kDotCode);
    ASSERT_TRUE(item.Set("KEEP"));
    const auto before = Picture(*item.code.GetModuleBitmap());

    // A return value of 0 from the encoder means it ran out of memory, here as early as the size
    // pass. The text differs from "KEEP" because a repeated input would be answered without
    // calling the encoder at all.
    auto encoder = qx::SetIdMatrixDotCodeEncoder(
        [](const DotCodeInput&, DotCodeOutput&, bool, bool, int, int, bool) -> int32_t { return 0; });
    EXPECT_FALSE(item.Set("ABC"));
    EXPECT_TRUE(item.code.RanOutOfMemory());
    qx::SetIdMatrixDotCodeEncoder(encoder);
    EXPECT_EQ(Picture(*item.code.GetModuleBitmap()), before);

    // Only the render pass (a bitmap given) lacks memory.
    encoder = qx::SetIdMatrixDotCodeEncoder(
        [](const DotCodeInput& in, DotCodeOutput& out, bool fixed, bool raw, int mask, int render, bool verbose) {
            // The size pass runs for real and just the render pass reports 0, so the failure comes
            // once the symbol's size is known. The old bitmap must survive this late failure too.
            return render != 0 ? 0 : DotCodeEncode(in, out, fixed, raw, mask, render, verbose);
        });
    EXPECT_FALSE(item.Set("ABC"));
    EXPECT_TRUE(item.code.RanOutOfMemory());
    qx::SetIdMatrixDotCodeEncoder(encoder);
    EXPECT_EQ(Picture(*item.code.GetModuleBitmap()), before);

    // Here the encoder works but the buffer for its output can't be had. It is a separate hook
    // with the same outcome: a refusal, the memory flag set and the bitmaps kept.
    auto buffer = qx::SetIdMatrixRenderBuffer([](std::vector<unsigned char>&, std::size_t) { return false; });
    EXPECT_FALSE(item.Set("ABC"));
    EXPECT_TRUE(item.code.RanOutOfMemory());
    qx::SetIdMatrixRenderBuffer(buffer);
    EXPECT_EQ(Picture(*item.code.GetModuleBitmap()), before);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(item.Set("AB#"));  // refused text: no memory problem
    testing::internal::GetCapturedStdout();
    // The flag describes the latest encoding only, so a refused text has to clear what the memory
    // failures before it left behind.
    EXPECT_FALSE(item.code.RanOutOfMemory());

    // The same text that failed three times must encode now, so a failed attempt may not be
    // remembered as a result for its input.
    EXPECT_TRUE(item.Set("ABC"));
    EXPECT_FALSE(item.code.RanOutOfMemory());
    EXPECT_NE(Picture(*item.code.GetModuleBitmap()), before);
}

namespace {
// Kept at namespace scope because the hook is a plain function, which has no state of its own to
// count in.
std::atomic<int> g_dotCodeRuns{0};
int32_t CountedDotCode(const DotCodeInput& in, DotCodeOutput& out, bool fixed, bool raw, int mask, int render,
                       bool verbose)
{
    // One encoding calls the encoder twice, first to measure and then to render. Counting only the
    // render pass makes the number equal to the symbols really encoded.
    if (render != 0)
        ++g_dotCodeRuns;
    return DotCodeEncode(in, out, fixed, raw, mask, render, verbose);
}
}  // namespace

// A template's code is given its data several times as it is read, and the editor's
// component encodes the same code again in a template of its own: the same data with the
// same settings leave the bitmaps of the item's last encoding, and an input one of the last
// few encodings of the process had is taken from there. Other data, another setting or
// another encoder encode.
TEST(IDMatrixDotCode, AnInputEncodedJustBeforeIsNotEncodedAgain)
{
    const auto previous = qx::SetIdMatrixDotCodeEncoder(&CountedDotCode);
    Item item(CIDMatrix::kDotCode);
    g_dotCodeRuns = 0;
    ASSERT_TRUE(item.Set("SAME"));
    const auto first = Picture(*item.code.GetModuleBitmap());
    ASSERT_TRUE(item.Set("SAME"));
    EXPECT_EQ(item.code.Encode(1), 1);
    // Three requests, two through SetData and one through Encode, have cost a single run, since
    // neither the data nor a setting changed between them.
    EXPECT_EQ(g_dotCodeRuns, 1);
    EXPECT_EQ(Picture(*item.code.GetModuleBitmap()), first);

    ASSERT_TRUE(item.Set("OTHER"));
    EXPECT_EQ(g_dotCodeRuns, 2);
    EXPECT_NE(Picture(*item.code.GetModuleBitmap()), first);
    // The item itself now holds the symbol of "OTHER", so this picture can only come from the kept
    // encodings; the count stays at 2.
    ASSERT_TRUE(item.Set("SAME"));  // one of the last encodings
    EXPECT_EQ(g_dotCodeRuns, 2);
    EXPECT_EQ(Picture(*item.code.GetModuleBitmap()), first);

    // The text is unchanged, but the size is part of what identifies an input: with 40 columns the
    // kept symbol no longer answers and a third run is needed.
    item.code.SetRowsColumns(0, 40);  // a setting the encoder reads
    ASSERT_TRUE(item.Set("SAME"));
    EXPECT_EQ(g_dotCodeRuns, 3);
    EXPECT_NE(Picture(*item.code.GetModuleBitmap()), first);
    item.code.SetRowsColumns(0, 0);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(item.Set("AB#"));  // refused: the bitmaps keep what they held
    testing::internal::GetCapturedStdout();
    // The bitmaps still hold the 40-column symbol here, because the refusal left them alone. The
    // item must notice that its settings are back at 0 by 0 and bring back the first picture.
    ASSERT_TRUE(item.Set("SAME"));
    EXPECT_EQ(Picture(*item.code.GetModuleBitmap()), first);

    // The editor's copy of the code: the same bitmaps without an encoding of its own.
    const int runs = g_dotCodeRuns;
    Item copy(CIDMatrix::kDotCode);
    ASSERT_TRUE(copy.Set("SAME"));
    EXPECT_EQ(g_dotCodeRuns, runs);
    EXPECT_EQ(Picture(*copy.code.GetModuleBitmap()), first);

    // Another encoder is another input.
    qx::SetIdMatrixDotCodeEncoder(previous);
    // The encoder in use belongs to the input as well, so what the counting one produced doesn't
    // answer for this one. Both lead to the same encoder in the end, hence the same picture.
    Item plain(CIDMatrix::kDotCode);
    ASSERT_TRUE(plain.Set("SAME"));
    EXPECT_EQ(Picture(*plain.code.GetModuleBitmap()), first);
    qx::SetIdMatrixDotCodeEncoder(&CountedDotCode);

    // Only the last few are kept.
    for (int k = 0; k < 12; ++k)
        ASSERT_TRUE(Item(CIDMatrix::kDotCode).Set("T" + std::to_string(k)));
    // The twelve new texts have pushed "SAME" out of the kept encodings, so the late item has to
    // run the encoder once more and still gets the same picture.
    const int before = g_dotCodeRuns;
    Item late(CIDMatrix::kDotCode);
    ASSERT_TRUE(late.Set("SAME"));
    EXPECT_EQ(g_dotCodeRuns, before + 1);
    EXPECT_EQ(Picture(*late.code.GetModuleBitmap()), first);
    qx::SetIdMatrixDotCodeEncoder(previous);
}

// ---- Aztec and PDF417 ------------------------------------------------------

TEST(IDMatrixAztec, KindsLayersAndLevelsReadBack)
{
    // zxing-cpp 1.4 reads the padding bits of some texts in 12-bit codewords
    // (24 layers and more) as a binary shift, so the texts avoid that ending.
    const std::string longText = "Quorvantix Aztec 0123456789 abc";
    // The rows list the layers of each kind in rising order, so every symbol must be wider than
    // the one before it of the same kind. Kind 2 is the compact form, kind 1 the full one; kind 0
    // leaves the size open and varies the error correction instead.
    int previousCompact = 0, previousFull = 0;
    const struct {
        int kind, layers, percent;
    } rows[] = {{2, 1, 0},  {2, 2, 0},  {2, 3, 0},  {2, 4, 0},  {1, 1, 0},   {1, 16, 0},
                {1, 32, 0}, {0, 0, 5},  {0, 0, 23}, {0, 0, 50}, {0, 0, 100}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.kind << "/" << row.layers << "/" << row.percent);
        const std::string text = row.layers == 1 ? "AZ12" : longText;  // one layer holds little
        Item item(CIDMatrix::kAztec);
        item.code.SetAztec(row.kind, row.layers);
        item.code.SetErrorCorrection(row.percent);
        ASSERT_TRUE(item.Set(text));
        EXPECT_EQ(ReadBack(item.code, "Aztec"), text);
        int w, h;
        Size(item.code.GetModuleBitmap(), w, h);
        EXPECT_EQ(w, h);
        int qw, qh;
        Size(item.code.GetQuietZoneBitmap(), qw, qh);
        EXPECT_EQ(qw, w);  // no quiet zone by default
        if (row.kind == 2) {
            EXPECT_GT(w, previousCompact);
            previousCompact = w;
        } else if (row.kind == 1) {
            EXPECT_GT(w, previousFull);
            previousFull = w;
        }
    }
}

// Runs the five compactions with a low, a middle and the highest error-correction level, 15
// symbols in all. Whatever the compaction, the text must read back unchanged and the default quiet
// zone of 2 adds 4 to both sizes.
TEST(IDMatrixPdf417, CompactionsAndLevelsReadBack)
{
    const std::string text = "PDF417 Quorvantix 0123456789";
    for (int compaction = 0; compaction <= 4; ++compaction)
        for (int level : {0, 4, 8}) {
            SCOPED_TRACE(testing::Message() << compaction << "/" << level);
            Item item(CIDMatrix::kPdf417);
            item.code.SetCompaction(compaction);
            item.code.SetErrorCorrection(level);
            ASSERT_TRUE(item.Set(text));
            EXPECT_EQ(ReadBack(item.code, "PDF417"), text);
            int w, h, qw, qh;
            Size(item.code.GetModuleBitmap(), w, h);
            Size(item.code.GetQuietZoneBitmap(), qw, qh);
            EXPECT_EQ(qw, w + 4);
            EXPECT_EQ(qh, h + 4);
        }
}

// The bitmaps hold libzint's modules exactly: module (c, r) of the symbol (row 0 on
// top, each PDF417 row three rows high) is pixel (c, h - 1 - r), and moved by the
// quiet zone in the framed bitmap; nothing else is set. Quiet zones of 0 to 9 put
// the frame at every bit of a byte.
TEST(IDMatrixAztecPdf417, BitmapsHoldLibzintsModulesAtEveryQuietZone)
{
    // The item's error correction and libzint's option_1 for it.
    struct Case {
        // For PDF417 the level goes to libzint as it is, 5 as 5. For Aztec the item holds a
        // percentage and libzint wants a step: 23 corresponds to 2 and 10 to 1.
        int type, symbology, rowHeight;
        std::string text;
        int errorCorrection, option1;
    };
    const Case cases[] = {
        {CIDMatrix::kPdf417, BARCODE_PDF417, 3, "SERIAL 0000001234", 5, 5},
        {CIDMatrix::kPdf417, BARCODE_PDF417, 3, Repeat("Lot 42 Line 7 ", 300), 2, 2},
        {CIDMatrix::kAztec, BARCODE_AZTEC, 1, "Aztec 42", 23, 2},
        {CIDMatrix::kAztec, BARCODE_AZTEC, 1, Repeat("0123456789abc", 500), 10, 1},
    };
    for (const Case& c : cases) {
        // Encodes the same text with libzint directly, as the reference for all ten quiet zones.
        // Results below ZINT_ERROR, which include warnings, still leave a usable symbol.
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = c.symbology;
        symbol->input_mode = DATA_MODE;
        symbol->option_1 = c.option1;
        ASSERT_LT(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(c.text.data()),
                                  static_cast<int>(c.text.size())),
                  ZINT_ERROR);
        const int width = symbol->width, height = symbol->rows * c.rowHeight;
        // Tells whether a module of the reference is dark; positions outside it are light, so the
        // same function serves for the quiet zone. libzint packs from the lowest bit up: in
        // PDF417, column 10 of pixel row 7 is bit 2 of byte 1 in symbol row 7 / 3 = 2.
        const auto dark = [&](int col, int row) {
            return col >= 0 && row >= 0 && col < width && row < height &&
                   ((symbol->encoded_data[row / c.rowHeight][col >> 3] >> (col & 7)) & 1) != 0;
        };
        for (int q = 0; q <= 9; ++q) {
            SCOPED_TRACE(testing::Message() << c.text.size() << " bytes, type " << c.type << ", quiet zone " << q);
            Item item(c.type);
            item.code.SetQuietZone(q);
            item.code.SetErrorCorrection(c.errorCorrection);
            ASSERT_TRUE(item.Set(c.text));
            const CScaleBitmap& modules = *item.code.GetModuleBitmap();
            const CScaleBitmap& framed = *item.code.GetQuietZoneBitmap();
            int w, h, fw, fh;
            modules.GetSize(w, h);
            framed.GetSize(fw, fh);
            ASSERT_EQ(w, width);
            ASSERT_EQ(h, height);
            ASSERT_EQ(fw, width + 2 * q);
            ASSERT_EQ(fh, height + 2 * q);
            // Differences are counted and checked once at the end, so a shifted symbol gives one
            // number instead of thousands of failure messages.
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    wrong += modules.GetPixel(x, y) != dark(x, h - 1 - y);
            // Takes the quiet zone off both coordinates. With q = 2, pixel (2, fh - 3) becomes
            // column 2 - 2 = 0 and row fh - 1 - (fh - 3) - 2 = 0, the top left module.
            for (int y = 0; y < fh; ++y)
                for (int x = 0; x < fw; ++x)
                    wrong += framed.GetPixel(x, y) != dark(x - q, fh - 1 - y - q);
            // The padding bits of each row stay clear too.
            const std::uint8_t* bytes = framed.GetPixels();
            // GetPixel doesn't reach past the width, so the spare bits at the end of each row are
            // read from the bytes. A width of 101 in rows of 104 bits would leave bits 101 to 103
            // to check.
            for (int y = 0; y < fh; ++y)
                for (int x = fw; x < framed.GetBytesPerRow() * 8; ++x)
                    wrong += (bytes[static_cast<std::size_t>(y) * framed.GetBytesPerRow() + x / 8] >> (x % 8)) & 1;
            EXPECT_EQ(wrong, 0);
        }
        ZBarcode_Delete(symbol);
    }
}

TEST(IDMatrixAztecPdf417, TooLongEmptyAndWideTextFail)
{
    const std::string tooLong = Repeat("x", 4000);
    // The test encoders answer -1 if the text yields no symbol and -2 if the input is turned down,
    // be it a character that isn't one byte or a compact symbol with 9 layers.
    EXPECT_EQ(CIDMatrix::TestEncodeAztec(tooLong.c_str(), 0, 0, 23), -1);
    EXPECT_EQ(CIDMatrix::TestEncodePdf417(tooLong.c_str(), 1, 5), -1);
    EXPECT_EQ(CIDMatrix::TestEncodeAztec("\xE2\x82\xAC", 0, 0, 23), -2);
    EXPECT_EQ(CIDMatrix::TestEncodePdf417("\xE2\x82\xAC", 1, 5), -2);
    EXPECT_EQ(CIDMatrix::TestEncodeAztec("fine", 2, 2, 0), 0);
    EXPECT_EQ(CIDMatrix::TestEncodePdf417("fine", 4, 2), 0);
    EXPECT_EQ(CIDMatrix::TestEncodeAztec("fine", 2, 9, 0), -2);  // no such compact symbol

    for (int type : {CIDMatrix::kAztec, CIDMatrix::kPdf417}) {
        SCOPED_TRACE(type);
        Item item(type);
        ASSERT_TRUE(item.Set("KEEP"));
        const auto before = Picture(*item.code.GetModuleBitmap());
        // The four texts are too long, empty, outside the one-byte characters and invalid as
        // UTF-8. All run on one item, so the picture of "KEEP" has to outlast every one of these
        // refusals.
        for (const std::string& text : {tooLong, std::string(), std::string("\xE2\x82\xAC"), std::string("\xFF")}) {
            EXPECT_FALSE(item.Set(text));
            EXPECT_EQ(Picture(*item.code.GetModuleBitmap()), before);
        }
        // The accented letter takes two bytes in UTF-8 but fits into one byte of the code. The
        // reader returns it as UTF-8, so the text compares equal to the input.
        EXPECT_TRUE(item.Set("caf\xC3\xA9"));
        EXPECT_EQ(ReadBack(item.code, type == CIDMatrix::kAztec ? "Aztec" : "PDF417"), "caf\xC3\xA9");
    }
}

}  // namespace
