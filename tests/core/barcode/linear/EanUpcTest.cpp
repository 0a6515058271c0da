/*
 * Checks the EAN and UPC barcodes on three levels: the data rules and check digits, the strokes
 * and transforms of the generated records, and rendered images. RenderEanUpc draws a symbol with a
 * temporary parameter set and hands back dark bars on white, which zxing and zbar decode or which
 * are compared run by run with libzint. The digit tests use a small made-up font, so that expected
 * positions and scales can be worked out from round numbers. Barcodes that generate records are
 * mostly wrapped in EanUpcOwning, which releases them on destruction; a clone has to be released
 * by hand.
 */
#include "core/barcode/linear/CBCEAN13.h"
#include "core/barcode/linear/CBC_UPC_A.h"
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/linear/CPZN.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PPath.h"

#include "tests/core/barcode/BarcodeTestKit.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/barcode/ZintOracle.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using qx::test::GreyImage;
using qx::test::ItemOf;
using qx::test::MakeParameterSet;
using qx::test::Records;
using qx::test::StrokesOf;

namespace {

using qx::test::SetText;

// The test is the last holder of the segment and text records.
template <class Barcode>
struct EanUpcOwning : Barcode {
    using Barcode::Barcode;
    // The base class is a template parameter, so this-> is needed for the compiler to look the
    // method up in it. The release happens while the barcode part of the object still exists.
    ~EanUpcOwning() override { this->DestroyRecords(); }
};

using EAN13 = EanUpcOwning<CBCEAN13>;
using EAN8 = EanUpcOwning<CBCEAN8>;
using UPCA = EanUpcOwning<CBC_UPC_A>;
using UPCE = EanUpcOwning<CBC_UPC_E>;

// Digits 0-9 as one-stroke glyphs 50 wide and 100 high.
std::unique_ptr<CCFont> DigitFont()
{
    // The width of 50 and height of 100 are the divisors in the scales that the digit tests
    // expect, such as pitch / 50. Only the ten digits get a glyph.
    auto font = std::make_unique<CCFont>();
    font->SetMetrics(100, 20, 50);
    for (int c = '0'; c <= '9'; ++c) {
        auto glyph = std::make_unique<CPolygroup>(nullptr, 5);
        glyph->BeginContour(0, 0, 2);
        glyph->AddPoint(0, 100);
        glyph->SetWidth(50);
        glyph->SetHeight(100);
        font->SetElement(c, std::move(glyph), 50);
    }
    font->SetLoaded(true);
    return font;
}

// 0.33 mm modules, 10 mm high, 2 mm digits of `font`.
void SizeWithDigits(CBarcodeTextExt& barcode, CCFont* font)
{
    // The barcode receives a bare font pointer, so callers create the font before the barcode and
    // it is destroyed after it. Module width, height and text size are in µm.
    barcode.SetSize(330.0f, 10000.0f);
    barcode.SetTextSize(2000.0f);
    barcode.SetFont(font);
}

CTransMatrix TextTransform(const CBarcodeTextExt& barcode, int i)
{
    // Returns a copy, which stays usable after the barcode and its records are gone. The index has
    // to be below GetTextCounter, as it is not checked here.
    return *barcode.GetTextRecords()->GetPtrAt<PPath>(i)->GetMatrix();
}

CTransMatrix SegmentTransform(const CBarcode& barcode, int i)
{
    // The index counts records from the left. In an inverse symbol the quiet zones have records of
    // their own, which shifts the guards and digits by one.
    return *Records(barcode)[static_cast<std::size_t>(i)]->GetMatrix();
}

std::vector<std::size_t> StrokeCounts(const CBarcode& barcode)
{
    // Records without strokes are kept as 0, so the position in the vector stays the segment
    // number.
    std::vector<std::size_t> counts;
    for (PPath* record : Records(barcode))
        counts.push_back(StrokesOf(ItemOf(record)).size());
    return counts;
}

// Every stroke of every segment as (x1, y1, x2, y2).
std::vector<std::vector<std::array<int, 4>>> AllStrokes(const CBarcode& barcode)
{
    // Compares coordinates, where StrokeCounts would miss a bar that moved or changed its length.
    // A record without strokes leaves an empty entry, which keeps the segments of two symbols
    // aligned.
    std::vector<std::vector<std::array<int, 4>>> all;
    for (PPath* record : Records(barcode)) {
        all.emplace_back();
        for (const auto& s : StrokesOf(ItemOf(record)))
            all.back().push_back({s.x1, s.y1, s.x2, s.y2});
    }
    return all;
}

// The outermost pixel columns of a render are only partly covered by the
// quiet-zone strokes; inverted they would read as a thin bar.
void WhitenEanUpcEdgeColumns(GreyImage& image)
{
    // Has to run on the inverted image before margins are added; later the outermost columns would
    // belong to the margin. The bounds test covers images narrower than two pixels.
    for (int y = 0; y < image.height; ++y) {
        for (int x : {0, 1, image.width - 2, image.width - 1})
            if (x >= 0 && x < image.width)
                image.At(x, y) = 255;
    }
}

// 330 µm at 10 µm a pixel makes 33 pixels a module, the number that RenderEanUpc repeats in its
// margins.
constexpr double kEanUpcModuleUm = 330.0;
constexpr double kEanUpcUmPerPixel = 10.0;

GreyImage RenderEanUpc(CBarcode& barcode, const std::string& data, int lineWidth = 110)
{
    // The set is destroyed when this function returns, so the barcode's bare pointer to it is
    // cleared once the image exists. The side margins of 12 modules, 396 pixels, exceed the 11
    // modules of quiet zone that EAN-13 needs on its left.
    auto set = MakeParameterSet(lineWidth);
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(static_cast<float>(kEanUpcModuleUm));
    barcode.SetBarHeight(15000.0f);
    SetText(barcode, data);
    GreyImage image = qx::test::PlaceAndRender(barcode, set.get(), kEanUpcUmPerPixel);
    barcode.SetOwnerObject(nullptr);
    if (barcode.IsInverse()) {
        image = qx::test::Inverted(image);
        WhitenEanUpcEdgeColumns(image);
    }
    return qx::test::WithMargins(image, 12 * 33, 40, 255);
}

// Lets the tables name a class by text and share one loop. A kind that matches none of the three
// names yields an EAN-13, so a misspelt one goes unnoticed here.
std::function<std::unique_ptr<CBCEAN13>()> Maker(const std::string& kind)
{
    if (kind == "EAN-8")
        return [] { return std::make_unique<EAN8>(); };
    if (kind == "UPC-A")
        return [] { return std::make_unique<UPCA>(); };
    if (kind == "UPC-E")
        return [] { return std::make_unique<UPCE>(); };
    return [] { return std::make_unique<EAN13>(); };
}

}  // namespace

// --- Data, check digits, widths ---------------------------------------------------

TEST(EanUpc, DataChecks)
{
    // The longest accepted text leaves out the check digit: 12 digits for EAN-13, 7 for EAN-8, 11
    // for UPC-A and 7 for UPC-E with its number system. One digit more is refused, while short,
    // empty and missing text passes.
    const struct {
        std::string kind;
        const char* text;  // null: no text
        bool accepted;
    } cases[] = {
        {"EAN-13", "590123412345", true}, {"EAN-13", "5901234123457", false}, {"EAN-13", "12a", false},
        {"EAN-13", "", true},             {"EAN-13", nullptr, true},          {"EAN-8", "9638507", true},
        {"EAN-8", "96385074", false},     {"EAN-8", nullptr, true},           {"UPC-A", "03600029145", true},
        {"UPC-A", "036000291452", false}, {"UPC-A", "0360-0", false},         {"UPC-E", "1234567", true},
        {"UPC-E", "12345678", false},     {"UPC-E", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind + " " + (c.text ? c.text : "(none)"));
        std::unique_ptr<CBCEAN13> barcode = Maker(c.kind)();
        // Null rows skip the call, so the barcode is checked in the state its constructor left it
        // in.
        if (c.text != nullptr)
            SetText(*barcode, c.text);
        EXPECT_EQ(barcode->CheckData(true), c.accepted);
    }
}

TEST(EanUpc, UpcEStoresItsNumberSystemAndValidatesIt)
{
    // Six digits get a 0 in front as the number system, and so does the empty text. Seven or eight
    // digits are stored as given. The two checks are separate: a leading 1 passes CheckData but
    // not IsValid.
    const struct {
        std::string given;
        std::string stored;
        bool checked;
        bool valid;
    } cases[] = {
        {"123456", "0123456", true, true},
        {"1234567", "1234567", true, false},  // passes the data check, not the validity test
        {"0654321", "0654321", true, true},
        {"", "0", true, true},
        {"12345678", "12345678", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        UPCE barcode;
        SetText(barcode, c.given);
        // The stored side is a std::string, so this compares the characters and not two pointers.
        EXPECT_EQ(barcode.GetDataText(), c.stored);
        EXPECT_EQ(barcode.GetDataLength(), static_cast<int>(c.stored.size()));
        EXPECT_EQ(barcode.CheckData(true), c.checked);
        EXPECT_EQ(barcode.IsValid(), c.valid);
    }
}

TEST(EanUpc, UpcEExpansion)
{
    // The last digit decides where the zeros go. After the number system, 0 to 2 give two digits,
    // that digit, four zeros and the other three: 0 12 1 0000 345. A 3 gives 123 00000 45, a 4
    // gives 1234 00000 5, and 5 to 9 give 12345 0000 and the digit itself. Missing digits count as
    // 0, so "01" becomes 01000000000.
    const struct {
        const char* digits;
        const char* expanded;
    } cases[] = {
        {"0123453", "01230000045"}, {"0123450", "01200000345"}, {"0123451", "01210000345"},
        {"0123452", "01220000345"}, {"0123454", "01234000005"}, {"0123456", "01234500006"},
        {"1654329", "16543200009"}, {"01", "01000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(CBC_UPC_E::ExpandToUpcA(c.digits), c.expanded);
    }
}

TEST(EanUpc, CheckDigitsCoverTheEncodedDigits)
{
    // From the left the EAN-13 digits weigh 1 and 3 in turn. Padded with zeros, "123" gives 1 + 6
    // + 3 = 10, so the check digit is 0; "12345" gives 1 + 6 + 3 + 12 + 5 = 27, so it is 3. The
    // text with zero bytes must give the same 3, because they are skipped.
    const struct {
        std::string kind;
        std::string data;
        char check;
    } cases[] = {
        {"EAN-13", "590123412345", '7'},
        // Padded to 123000000000: the check digit of what the symbol carries.
        {"EAN-13", "123", '0'},
        {"EAN-13", std::string("12\0\0" "345", 7), '3'},  // as 123450000000
        {"UPC-A", "03600029145", '2'},
        {"UPC-A", "", '0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.data);
        std::unique_ptr<CBCEAN13> barcode = Maker(c.kind)();
        SetText(*barcode, c.data);
        EXPECT_EQ(barcode->CheckDigit(), c.check);
    }
    EAN8 ean8;
    SetText(ean8, "9638507");
    EXPECT_EQ(ean8.CheckDigit(), '4');
    // UPC-E takes the check digit of its expanded form. With weights 3 and 1 in turn, 01234500006
    // gives 1 + 6 + 3 + 12 + 5 + 18 = 45, and 5 is missing to the next ten.
    UPCE upce;
    SetText(upce, "123456");  // 01234500006
    EXPECT_EQ(upce.CheckDigit(), '5');
}

// The estimate is a fixed 133 modules, here 33250 µm. No text is set, and neither the class nor
// the argument of GetWidth changes the result.
TEST(EanUpc, WidthEstimateIsTheSameForAll)
{
    for (const std::string kind : {"EAN-13", "EAN-8", "UPC-A", "UPC-E"}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CBCEAN13> barcode = Maker(kind)();
        barcode->SetSize(250.0f, 10000.0f);
        barcode->SetWideRatio(2.5f);
        EXPECT_FLOAT_EQ(barcode->GetWidth(false), 250.0f * 133.0f);
        EXPECT_FLOAT_EQ(barcode->GetWidth(true), 250.0f * 133.0f);
    }
}

TEST(EanUpc, GuardExtensionAndBaseline)
{
    // The extension is half the text size but at most a quarter of the bar height; without a
    // positive text size it is a fifth of the height. At 10000 high, text of 2000 gives 1000, text
    // of 12000 would give 6000 and is held at 2500, and text of 0 gives 2000.
    const struct {
        float text;
        float extension;
    } cases[] = {{0.0f, 2000.0f}, {-1.0f, 2000.0f}, {2000.0f, 1000.0f}, {12000.0f, 2500.0f}, {10000.0f, 2500.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EAN13 barcode;
        barcode.SetBarHeight(10000.0f);
        barcode.SetTextSize(c.text);
        EXPECT_FLOAT_EQ(barcode.GetGuardExtension(), c.extension);
        // With 2000 text this is 1000 - 2500 = -1500, a baseline below the foot of the guards.
        EXPECT_FLOAT_EQ(barcode.GetTextBaseline(), c.extension - 1.25f * c.text);
    }
}

// --- RenderEanUpc and decode ------------------------------------------------------------------

TEST(EanUpc, SymbolsDecodeNormalAndInverse)
{
    // The data comes without a check digit and the decoders return it with one. For the UPC-E rows
    // it is taken from the expansion: "0654321" stands for 06510000432, whose weighted sum is 43,
    // so 7 follows.
    const struct {
        std::string kind;
        std::string data;
        std::string decoded;
        std::string zbar;
    } cases[] = {
        {"EAN-13", "590123412345", "5901234123457", "5901234123457"},
        {"EAN-8", "9638507", "96385074", "96385074"},
        {"UPC-A", "03600029145", "036000291452", "036000291452"},
        {"UPC-E", "123456", "01234565", "01234565"},
        {"UPC-E", "0654321", "06543217", "06543217"},
        // Invalid as UPC-E data, drawn anyway with the inverted parity (zbar
        // reads number system 0 only).
        {"UPC-E", "1234567", "12345670", ""},
        // Short data: the zeros it is padded with enter the check digit.
        {"EAN-13", "123", "1230000000000", "1230000000000"},
        {"UPC-A", "", "000000000000", "000000000000"},
    };
    for (const auto& c : cases) {
        for (bool inverse : {false, true}) {
            SCOPED_TRACE(c.kind + " " + c.data + (inverse ? " inverse" : ""));
            std::unique_ptr<CBCEAN13> barcode = Maker(c.kind)();
            // Text size 0 turns the digits off, which leaves only bars in the picture.
            barcode->SetTextSize(0.0f);
            barcode->SetInverse(inverse);
            const GreyImage image = RenderEanUpc(*barcode, c.data);
            // All four formats are offered, so the decoder has to recognise the kind from the bars
            // alone.
            const auto zxing = qx::test::DecodeZXing(image, "EAN13|EAN8|UPCA|UPCE");
            ASSERT_EQ(zxing.size(), 1u);
            EXPECT_EQ(zxing[0].text, c.decoded);
            // An empty zbar column means that zbar is not asked, not that it should return an
            // empty text.
            if (c.zbar.empty())
                continue;
            const auto zbar = qx::test::DecodeZbar(image);
            ASSERT_EQ(zbar.size(), 1u);
            EXPECT_EQ(zbar[0].text, c.zbar);
        }
    }
}

// Decoding tolerates small errors in bar widths, so here the widths themselves are compared with
// libzint's. For BARCODE_EANX the length of the data selects the symbol: 12 digits make an EAN-13
// and 7 an EAN-8.
TEST(EanUpc, ModuleRunsEqualLibzint)
{
    const struct {
        std::string kind;
        std::string data;
        int symbology;
    } cases[] = {
        {"EAN-13", "590123412345", BARCODE_EANX},
        {"EAN-8", "9638507", BARCODE_EANX},
        {"UPC-A", "03600029145", BARCODE_UPCA},
        {"UPC-E", "123456", BARCODE_UPCE},
        {"UPC-E", "0123453", BARCODE_UPCE},
        // Number system 1: the parity inverted.
        {"UPC-E", "1234567", BARCODE_UPCE},
    };
    for (const auto& c : cases) {
        const qx::test::ZintSymbol zint = qx::test::ZintEncode(c.symbology, c.data);
        ASSERT_LT(zint.error, ZINT_ERROR) << zint.errorText;
        for (bool inverse : {false, true}) {
            SCOPED_TRACE(c.kind + " " + c.data + (inverse ? " inverse" : ""));
            std::unique_ptr<CBCEAN13> barcode = Maker(c.kind)();
            barcode->SetInverse(inverse);
            const GreyImage image = RenderEanUpc(*barcode, c.data);
            // A row at a third of the height crosses guards and digits alike. The guard extension
            // takes at most a quarter of the bar height, so the row avoids the part where only
            // guards are drawn.
            EXPECT_EQ(qx::test::RowModuleRuns(image, image.height / 3, kEanUpcModuleUm / kEanUpcUmPerPixel),
                      qx::test::ZintRowRuns(zint, 0));
        }
    }
}

// --- Drawing rules ----------------------------------------------------------------------

TEST(EanUpc, ZeroBytesAreSkippedAndMissingPositionsReadAsZero)
{
    EAN13 withGaps;
    EAN13 plain;
    // The literal is split because \0 followed by 345 would be read as the octal escape \034. The
    // explicit length of 7 is needed as well, since the string would otherwise end at the first
    // zero byte.
    SetText(withGaps, std::string("12\0\0" "345", 7));
    SetText(plain, "12345");
    withGaps.Generate(false);
    plain.Generate(false);
    EXPECT_EQ(AllStrokes(withGaps), AllStrokes(plain));
    // 15 records are the three guards and twelve digits. The first of the thirteen digits has no
    // bars of its own; it is carried by the parity of the left half.
    ASSERT_EQ(Records(plain).size(), 15u);
}

TEST(EanUpc, InverseQuietZonesStayAboveTheGuardExtension)
{
    // With 2000 text the guard extension is 1000, so the quiet-zone strokes should run from 1000
    // to 10000 above the frame's bottom. This leaves the strip beside the guards free for the
    // digits.
    EAN13 barcode;
    barcode.SetBarHeight(10000.0f);
    barcode.SetTextSize(2000.0f);
    barcode.SetInverse(true);
    SetText(barcode, "590123412345");
    barcode.Generate(false);
    const auto records = Records(barcode);
    ASSERT_EQ(records.size(), 17u);  // quiet zone, 15 elements, quiet zone
    int fx, fy, fw, fh;
    barcode.GetFrame(fx, fy, fw, fh);
    // GetScale converts µm to drawing units. Stroke ends are whole numbers, hence the tolerance of
    // one unit.
    const float k = barcode.GetScale();
    for (std::size_t i : {std::size_t{0}, records.size() - 1}) {
        SCOPED_TRACE(i);
        const auto strokes = StrokesOf(ItemOf(records[i]));
        ASSERT_FALSE(strokes.empty());
        for (const auto& s : strokes) {
            EXPECT_NEAR(std::min(s.y1, s.y2), fy + 1000.0f * k, 1.0f);
            EXPECT_NEAR(std::max(s.y1, s.y2), fy + 10000.0f * k, 1.0f);
        }
    }
    // The start guard's spaces reach down to the frame's bottom.
    const auto guard = StrokesOf(ItemOf(records[1]));
    ASSERT_FALSE(guard.empty());
    EXPECT_NEAR(std::min(guard[0].y1, guard[0].y2), fy, 1.0f);
}

TEST(EanUpc, ElementsNarrowerThanALineKeepTheirWidthWithOneCentredStroke)
{
    // 4 µm modules under the 10 µm line: every bar gets one stroke on its
    // centre line and every element keeps its width.
    EAN13 barcode;
    barcode.SetModuleWidth(4.0f);
    // A leading 0 selects set A for all six left digits, which is why the first digit segment can
    // be checked against the set A pattern below.
    SetText(barcode, "000000000000");
    barcode.Generate(false);
    const auto records = Records(barcode);
    ASSERT_EQ(records.size(), 15u);
    const float k = barcode.GetScale();
    const auto guard = StrokesOf(ItemOf(records[0]));  // start guard: 1 1 1
    ASSERT_EQ(guard.size(), 2u);
    // The guard's bars cover 0 to 4 and 8 to 12 µm, so their centres lie at 2 and 10. The next
    // segment starts at 12, three modules on, although the strokes drawn are wider than the bars.
    EXPECT_NEAR(guard[0].x1, 2.0f * k, 1.0f);
    EXPECT_NEAR(guard[1].x1, 10.0f * k, 1.0f);
    EXPECT_NEAR(SegmentTransform(barcode, 1).tx - SegmentTransform(barcode, 0).tx, 12.0f * k, 1.0f);
    // Digit 0 in set A: 3 2 1 1 -> bars of 2 modules (0.8 lines) and 1 module, one stroke each.
    EXPECT_EQ(StrokesOf(ItemOf(records[1])).size(), 2u);
}

// Each refused text is one character too long, and the one for EAN-8 also ends in a letter.
// Generate has to leave the strokes of the good symbol in place.
TEST(EanUpc, RefusedDataLeavesThePreviousStrokes)
{
    const struct {
        std::string kind;
        std::string good;
        std::string refused;
    } cases[] = {
        {"EAN-13", "590123412345", "5901234123457"},
        {"EAN-8", "9638507", "9638507x"},
        {"UPC-A", "03600029145", "036000291452"},
        {"UPC-E", "123456", "12345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CBCEAN13> barcode = Maker(c.kind)();
        SetText(*barcode, c.good);
        barcode->Generate(false);
        const auto before = StrokeCounts(*barcode);
        SetText(*barcode, c.refused);
        barcode->Generate(false);
        EXPECT_EQ(StrokeCounts(*barcode), before);
    }
}

// --- Digit glyphs -------------------------------------------------------------------------

TEST(EanUpc, Ean13PlacesThirteenDigitsAroundTheGuards)
{
    auto font = DigitFont();
    EAN13 barcode;
    SizeWithDigits(barcode, font.get());
    SetText(barcode, "590123412345");
    barcode.Generate(false);
    // Twelve data digits give thirteen glyphs, because the check digit is shown too. This is
    // asserted first, as the loops below read that many text records.
    ASSERT_EQ(barcode.GetTextCounter(), 13);
    // Segments: 0 start guard, 1-6 left digits, 7 centre guard, 8-13 right
    // digits, 14 end guard.
    const float left = SegmentTransform(barcode, 7).tx - SegmentTransform(barcode, 1).tx;
    const float right = SegmentTransform(barcode, 14).tx - SegmentTransform(barcode, 8).tx;
    // Both halves hold six digits of equal module width. Positions may differ slightly between the
    // halves, so the narrower one sets the pitch.
    const float pitch = std::min(left, right) / 6.0f;
    EXPECT_FLOAT_EQ(barcode.GetTextPitch(), pitch);
    // Digit 0 stands one pitch to the left of the start guard. Digits 1 to 6 start at the first
    // left segment and 7 to 12 at the first right one, each one pitch apart.
    EXPECT_NEAR(TextTransform(barcode, 0).tx, SegmentTransform(barcode, 0).tx - pitch, 0.01f);
    for (int i = 1; i <= 6; ++i)
        EXPECT_NEAR(TextTransform(barcode, i).tx, SegmentTransform(barcode, 1).tx + (i - 1) * pitch, 0.01f) << i;
    for (int i = 7; i <= 12; ++i)
        EXPECT_NEAR(TextTransform(barcode, i).tx, SegmentTransform(barcode, 8).tx + (i - 7) * pitch, 0.01f) << i;

    // On the baseline (guard extension 1 mm - 1.25 x 2 mm) below the frame
    // lowered by the line width, 8.77 units per µm in y; pitch wide, 1.14 T high.
    int fx, fy, fw, fh;
    barcode.GetFrame(fx, fy, fw, fh);
    const float lowered = static_cast<float>(fy - static_cast<int>(barcode.GetLineWidth()));
    for (int i = 0; i < 13; ++i) {
        const CTransMatrix& t = TextTransform(barcode, i);
        // The baseline of 1000 - 2500 = -1500 µm puts the digits 13155 units below the lowered
        // frame. Their height scale is 8.77 x 1.14 x 2000 / 100, about 199.96.
        EXPECT_NEAR(t.ty, lowered + 8.77f * -1500.0f, 0.5f) << i;
        EXPECT_NEAR(t.a11, pitch / 50.0f, 1e-4f) << i;
        EXPECT_NEAR(t.a22, 8.77f * 1.14f * 2000.0f / 100.0f, 0.01f) << i;
    }
    // A second generation reuses the records.
    // A second generation reuses the records and finds the frame as it was.
    const PPath* first = barcode.GetTextRecords()->GetPtrAt<PPath>(0);
    const auto strokes = AllStrokes(barcode);
    barcode.Generate(false);
    EXPECT_EQ(AllStrokes(barcode), strokes);
    EXPECT_EQ(barcode.GetTextCounter(), 13);
    EXPECT_EQ(barcode.GetTextRecords()->Count(), 13);
    // The same pointer and a count still at 13 show that the records were placed again and not
    // replaced or added to. Equal strokes show that lowering the frame for the text does not pile
    // up from one generation to the next.
    EXPECT_EQ(barcode.GetTextRecords()->GetPtrAt<PPath>(0), first);
}

// The digits follow the symbol's own transform: turned, mirrored or moved, each
// digit record is that transform applied to the digit's record in an upright
// symbol, also when a symbol with other digits places the records again.
TEST(EanUpc, DigitRecordsFollowTheSymbolsTransform)
{
    auto font = DigitFont();
    // Builds a fresh symbol for each call and returns copies of the matrices, since the records go
    // with the barcode. The transform is set between two texts, so the final digits have to follow
    // a transform that was there before them.
    const auto digitTransforms = [&](const CTransMatrix& symbol, const char* data) {
        EAN13 barcode;
        SizeWithDigits(barcode, font.get());
        SetText(barcode, "590123412345");
        barcode.SetMatrix(symbol);
        SetText(barcode, data);
        barcode.Generate(false);
        std::vector<CTransMatrix> placed;
        for (int i = 0; i < barcode.GetTextCounter(); ++i)
            placed.push_back(TextTransform(barcode, i));
        return placed;
    };
    // 0.5236 radians are 30 degrees.
    const float c = std::cos(0.5236f);
    const float s = std::sin(0.5236f);
    const struct {
        // The last case matters because -0.0f compares equal to 0.0f but has another sign bit. The
        // digits must come out as in the upright symbol.
        const char* name;
        CTransMatrix symbol;
    } cases[] = {
        {"turned a quarter", CTransMatrix(0.0f, -1.0f, 1.0f, 0.0f, 0.0f, 0.0f)},
        {"mirrored", CTransMatrix(-1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)},
        {"turned 30 degrees and moved", CTransMatrix(c, -s, s, c, 5000.0f, -3000.0f)},
        {"upright with a negative zero", CTransMatrix(1.0f, -0.0f, 0.0f, 1.0f, 0.0f, 0.0f)},
    };
    for (const char* data : {"590123412345", "400638133393"}) {
        const std::vector<CTransMatrix> upright = digitTransforms(CTransMatrix(), data);
        ASSERT_EQ(upright.size(), 13u);
        for (const auto& k : cases) {
            const std::vector<CTransMatrix> placed = digitTransforms(k.symbol, data);
            ASSERT_EQ(placed.size(), upright.size()) << k.name;
            for (std::size_t i = 0; i < placed.size(); ++i) {
                // The digit's upright placement is applied first and the symbol's transform after
                // it; swapping the factors would turn each digit about the wrong point.
                const CTransMatrix want = k.symbol.Multiply(upright[i]);
                // The tolerance grows with the value: 0.0001 around 0, but about 0.5 for a
                // coordinate of 5000, where float rounding is coarser.
                const auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-4f * (1.0f + std::fabs(b)); };
                EXPECT_TRUE(near(placed[i].a11, want.a11) && near(placed[i].a12, want.a12) &&
                            near(placed[i].a21, want.a21) && near(placed[i].a22, want.a22) &&
                            near(placed[i].tx, want.tx) && near(placed[i].ty, want.ty))
                    << k.name << " " << data << " digit " << i;
            }
        }
    }
}

TEST(EanUpc, GlyphCountsAndOuterDigitSizes)
{
    auto font = DigitFont();
    // The glyph count includes the check digit: 7 + 1 for EAN-8, 11 + 1 for UPC-A, and for UPC-E
    // the number system, six digits and the check digit. UPC-A sets its first and last digits
    // smaller, at 0.8 of the full scale, about 159.96 instead of 199.96.
    const struct {
        std::string kind;
        std::string data;
        int glyphs;
        std::vector<int> small;  // glyphs at 0.8 T
    } cases[] = {
        {"EAN-8", "9638507", 8, {}},
        {"UPC-A", "03600029145", 12, {0, 11}},
        {"UPC-E", "123456", 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CBCEAN13> barcode = Maker(c.kind)();
        barcode->SetSize(330.0f, 10000.0f);
        barcode->SetTextSize(2000.0f);
        barcode->SetFont(font.get());
        SetText(*barcode, c.data);
        barcode->Generate(false);
        ASSERT_EQ(barcode->GetTextCounter(), c.glyphs);
        const float full = 8.77f * 1.14f * 2000.0f / 100.0f;
        for (int i = 0; i < c.glyphs; ++i) {
            const bool small = std::find(c.small.begin(), c.small.end(), i) != c.small.end();
            EXPECT_NEAR(TextTransform(*barcode, i).a22, small ? 0.8f * full : full, 0.01f) << i;
        }
        // No text height, no glyphs.
        barcode->SetTextSize(0.0f);
        barcode->Generate(false);
        // The barcode has just shown its digits, so this also proves that the counter goes back to
        // 0 and does not keep the earlier number.
        EXPECT_EQ(barcode->GetTextCounter(), 0);
    }
}

// --- Copies ------------------------------------------------------------------------------

TEST(EanUpc, AssignmentCopiesTheParityTableNotTheTextSettings)
{
    // The fonts are declared before the barcodes that point to them, so they are destroyed last.
    // Two separate fonts make it visible which one the target holds after the assignment.
    auto fontA = DigitFont();
    auto fontB = DigitFont();
    EAN13 source;
    source.SetTextSize(2000.0f);
    source.SetFont(fontA.get());
    SetText(source, "590123412345");
    EAN13 target;
    target.SetTextSize(500.0f);
    target.SetFont(fontB.get());
    // Assign takes over the data and the parity table, while text size and font remain the
    // target's own. Clone further down behaves differently and brings the source's font along.
    target.Assign(source);
    EXPECT_EQ(target.GetParityTable(), source.GetParityTable());
    EXPECT_EQ(target.GetParityTable(), &CBCEAN13::kEan13Parity);
    EXPECT_EQ(target.GetTextSize(), 500.0f);
    EXPECT_EQ(target.GetFont(), fontB.get());
    EXPECT_STREQ(target.GetDataText(), "590123412345");

    // A clone takes the text settings and draws the same.
    source.Generate(false);
    // The source is generated first, so that the clone has a drawn symbol to match. The clone
    // shows 13 digits and the same stroke counts without a Generate call of its own here.
    std::unique_ptr<CBarcode> clone = source.Clone();
    auto* ean = dynamic_cast<CBCEAN13*>(clone.get());
    ASSERT_NE(ean, nullptr);
    EXPECT_EQ(ean->GetFont(), fontA.get());
    EXPECT_EQ(ean->GetTextCounter(), 13);
    EXPECT_EQ(StrokeCounts(*ean), StrokeCounts(source));
    // The clone is not an EanUpcOwning object, so its destructor does not release the records as
    // the wrapper's does.
    ean->DestroyRecords();
}

TEST(EanUpc, CopiesKeepTheirClass)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<CBarcode>()> make;
        // dynamic_cast also succeeds for derived classes, so a match alone does not prove the
        // exact class. The UPC-A row therefore rules out a UPC-E object as well.
        std::function<bool(const CBarcode*)> isClass;
    } cases[] = {
        {"EAN-8", [] { return std::make_unique<CBCEAN8>(); },
         [](const CBarcode* b) { return dynamic_cast<const CBCEAN8*>(b) != nullptr; }},
        {"UPC-E", [] { return std::make_unique<CBC_UPC_E>(); },
         [](const CBarcode* b) { return dynamic_cast<const CBC_UPC_E*>(b) != nullptr; }},
        {"UPC-A", [] { return std::make_unique<CBC_UPC_A>(); },
         [](const CBarcode* b) {
             return dynamic_cast<const CBC_UPC_A*>(b) != nullptr && dynamic_cast<const CBC_UPC_E*>(b) == nullptr;
         }},
        {"PZN", [] { return std::make_unique<CPZN>(); },
         [](const CBarcode* b) { return dynamic_cast<const CPZN*>(b) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CBarcode> code = c.make();
        SetText(*code, "123456");
        // Taken before the barcode is moved into the path, after which the local pointer is null.
        // The stored text is used rather than "123456" because UPC-E puts its number system in
        // front and holds "0123456".
        const std::string data = code->GetDataText();
        CBarcodePath source(10.0f, CTransMatrix(), CPointF(), 1.0f, std::move(code), nullptr);
        CBarcodePath copy;
        // The copy starts without a barcode of the source's class, so the class found afterwards
        // must come from Copy. CopyByClass is then tried directly on the source's barcode.
        copy.Copy(source);
        EXPECT_TRUE(c.isClass(copy.GetBarcode()));
        EXPECT_EQ(copy.GetBarcode()->GetDataText(), data);
        std::unique_ptr<CBarcode> byClass = source.GetBarcode()->CopyByClass();
        EXPECT_TRUE(c.isClass(byClass.get()));
    }
}
