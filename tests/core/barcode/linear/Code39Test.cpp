/*
 * Checks the Code 39 family of barcodes, partly by calling the classes directly and partly by
 * drawing whole symbols and reading them back. Check characters, width estimates and record counts
 * are compared with values worked out by hand. For the picture tests RenderCode39 lends the
 * barcode a parameter set, rasterises it and turns inverse symbols back to dark bars; the image
 * then goes to zxing and zbar, or its module runs are compared with those of libzint. Other tests
 * look at the strokes that Generate leaves in the segment records. Where a test reserves or clones
 * records outside an Owning wrapper, it releases them by hand.
 */
#include "core/barcode/linear/CBC39Standard.h"
#include "core/barcode/linear/CBarcode93.h"
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/linear/CPZN.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PPath.h"

#include "tests/core/barcode/BarcodeTestKit.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/barcode/ZintOracle.h"

#include <ReadBarcode.h>
#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using qx::test::GreyImage;
using qx::test::ItemOf;
using qx::test::MakeParameterSet;
using qx::test::Owning;
using qx::test::Records;
using qx::test::StrokesOf;

namespace {

using qx::test::SetText;

// zxing-cpp with the Code 39 options that the harness leaves at their
// defaults: the check character validated (and removed) and full ASCII.
std::vector<std::string> ReadZXing(const GreyImage& image, const char* formats, bool validateCheck = false,
                                   bool extended = false)
{
    // At most one symbol is returned, so callers can compare the result with a vector holding a
    // single text. With both options off, the check character stays in the text and shift pairs
    // stay unresolved: "a" drawn with its check character reads "+A8".
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setMaxNumberOfSymbols(1);
    hints.setFormats(ZXing::BarcodeFormatsFromString(formats));
    hints.setValidateCode39CheckSum(validateCheck);
    hints.setTryCode39ExtendedMode(extended);
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    std::vector<std::string> texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        // Only valid reads count. A symbol that is found but fails its checksum adds no text, and
        // the caller's comparison then fails on an empty vector.
        if (result.isValid())
            texts.push_back(result.text());
    }
    return texts;
}

std::vector<std::string> ReadZbar(const GreyImage& image)
{
    std::vector<std::string> texts;
    for (const auto& symbol : qx::test::DecodeZbar(image))
        texts.push_back(symbol.text);
    return texts;
}

// The outermost pixel columns of a render are only partly covered by the
// quiet-zone strokes; inverted they would read as a thin bar.
void WhitenEdgeColumns(GreyImage& image)
{
    // The bounds test matters for very narrow images: at width 1 the candidates are 0, 1, -1 and
    // 0, of which only column 0 exists.
    for (int y = 0; y < image.height; ++y) {
        for (int x : {0, 1, image.width - 2, image.width - 1})
            if (x >= 0 && x < image.width)
                image.At(x, y) = 255;
    }
}

// 300 µm at 10 µm a pixel makes 30 pixels a module. RenderCode39 repeats that 30 as a literal in
// its margins, so a new module width or resolution has to be carried over there as well.
constexpr double kCode39ModuleUm = 300.0;
constexpr double kUmPerPixel = 10.0;
constexpr double kPixelsPerModule = kCode39ModuleUm / kUmPerPixel;

// Renders the symbol at W = 300 µm (30 pixels a module) as the barcode path
// places it; an inverse symbol is inverted back to dark bars. White margins.
GreyImage RenderCode39(CBarcode& barcode, const std::string& data, int lineWidth = 100)
{
    // The parameter set lives only as long as this call, while the barcode is handed a bare
    // pointer to it. That is why the owner is set back to null after rendering: callers go on
    // using the barcode, for example to count its marked segments.
    auto set = MakeParameterSet(lineWidth);
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(static_cast<float>(kCode39ModuleUm));
    SetText(barcode, data);
    GreyImage image = qx::test::PlaceAndRender(barcode, set.get(), kUmPerPixel);
    barcode.SetOwnerObject(nullptr);
    // Whitening has to come after the inversion, which is what makes the edge columns dark, and
    // before the margins are added, because afterwards the outermost columns would be margin and
    // the stray bar would lie further in.
    if (barcode.IsInverse()) {
        image = qx::test::Inverted(image);
        WhitenEdgeColumns(image);
    }
    // The side margins are 12 modules of 30 pixels, 360 pixels each, which is more than the 10
    // modules of quiet zone that Code 39 asks for.
    return qx::test::WithMargins(image, 12 * 30, 30, 255);
}

// Segments of the last generation that hold strokes.
int MarkedSegments(const CBarcode& barcode)
{
    // Counting records alone would not do, since a barcode may hold more records than its text
    // needs; the surplus ones have no strokes and add 0.
    int n = 0;
    for (PPath* record : Records(barcode))
        n += StrokesOf(ItemOf(record)).empty() ? 0 : 1;
    return n;
}

}  // namespace

// --- Data checks and check characters ---------------------------------------

TEST(Code39Family, DataChecks)
{
    const struct {
        const char* name;
        // Each barcode is built from a C string so that a null pointer and an empty string stay
        // separate cases. They differ: the standard Code 39 and Code 93 refuse null but accept "",
        // while the extended Code 39 accepts both.
        std::function<std::unique_ptr<CBarcode>(const char*)> make;
        const char* text;  // null: no text
        bool accepted;
    } cases[] = {
        {"39", [](const char* t) { return std::make_unique<CBC39Standard>(t); }, "AB-1 ./$+%", true},
        {"39", [](const char* t) { return std::make_unique<CBC39Standard>(t); }, "", true},
        {"39", [](const char* t) { return std::make_unique<CBC39Standard>(t); }, nullptr, false},
        {"39", [](const char* t) { return std::make_unique<CBC39Standard>(t); }, "a", false},
        {"39", [](const char* t) { return std::make_unique<CBC39Standard>(t); }, "AB*", false},
        {"39", [](const char* t) { return std::make_unique<CBC39Standard>(t); }, "A,B", false},
        {"39E", [](const char* t) { return std::make_unique<CBC39Extended>(t); }, "a*,\x7f\x01", true},
        {"39E", [](const char* t) { return std::make_unique<CBC39Extended>(t); }, "", true},
        {"39E", [](const char* t) { return std::make_unique<CBC39Extended>(t); }, nullptr, true},
        {"39E", [](const char* t) { return std::make_unique<CBC39Extended>(t); }, "A\x80", false},
        {"93", [](const char* t) { return std::make_unique<CBarcode93>(t); }, "a*,\x7f\x01", true},
        {"93", [](const char* t) { return std::make_unique<CBarcode93>(t); }, "", true},
        {"93", [](const char* t) { return std::make_unique<CBarcode93>(t); }, nullptr, false},
        {"93", [](const char* t) { return std::make_unique<CBarcode93>(t); }, "\xC3\xA4", false},
        {"PZN", [](const char* t) { return std::make_unique<CPZN>(t); }, "1234567", true},
        {"PZN", [](const char* t) { return std::make_unique<CPZN>(t); }, "12a", false},
    };
    for (const auto& c : cases) {
        // PrintToString escapes control bytes such as \x01, which would otherwise land raw in the
        // failure message.
        SCOPED_TRACE(std::string(c.name) + " " + testing::PrintToString(c.text ? c.text : "(none)"));
        EXPECT_EQ(c.make(c.text)->CheckData(true), c.accepted);
    }
}

// Checks the modulo 43 character of Code 39, the substitution pairs of full ASCII and the two
// modulo 47 values of Code 93. In the second case "*" and "b" have no value, so only A and 1
// count: 10 + 1 = 11, which is "B".
TEST(Code39Family, CheckCharacters)
{
    // 10 + 11 + 36 + 1 = 58, 58 mod 43 = 15.
    EXPECT_EQ(CBC39Standard("AB-1").CheckCharacter(), 'F');
    // Characters without a value are skipped.
    EXPECT_EQ(CBC39Standard("A*b1").CheckCharacter(), 'B');
    // With nothing to add up the sum is 0, and the character of value 0 is the digit "0".
    EXPECT_EQ(CBC39Standard("").CheckCharacter(), '0');
    // "a" is "+A": 41 + 10 = 51, 51 mod 43 = 8.
    EXPECT_EQ(CBC39Extended("a").CheckCharacter(), '8');
    EXPECT_STREQ(CBC39Extended::Substitution('a'), "+A");
    EXPECT_STREQ(CBC39Extended::Substitution(0), "%U");
    EXPECT_STREQ(CBC39Extended::Substitution('@'), "%V");
    EXPECT_STREQ(CBC39Extended::Substitution(127), "%T");
    // A code above 127 gives an empty string rather than a null pointer, so the result can be
    // compared as text.
    EXPECT_STREQ(CBC39Extended::Substitution(200), "");
    EXPECT_EQ(CBC39Extended(nullptr).CheckCharacter(), '0');

    // Code 93: C weights 1 ... 20 from the right, K 1 ... 15 with C at 1.
    CBarcode93 test93("TEST93");
    // From the right, 3, 9, T, S, E, T weigh 1 to 6: 3 + 18 + 87 + 112 + 70 + 174 = 464, and 464
    // mod 47 = 41. For K, C itself takes weight 1 and the others move up by one: 41 + 6 + 27 + 116
    // + 140 + 84 + 203 = 617, and 617 mod 47 = 6.
    EXPECT_EQ(test93.CheckValueC(), 41);  // "+"
    EXPECT_EQ(test93.CheckValueK(), 6);
    // Past the maximum weight the weights start again at 1: 21 "A"s.
    CBarcode93 longText(std::string(21, 'A').c_str());
    // The first 20 weights add up to 210 and the 21st character weighs 1 again, so 2110 mod 47 =
    // 42. Had the weight gone on to 21, the sum 2310 would give 7, so the two rules cannot be
    // confused.
    EXPECT_EQ(longText.CheckValueC(), (10 * (210 + 1)) % 47);
}

TEST(Code39Family, Code93FullAsciiMapping)
{
    // The values 43 to 46 are the shift characters, and the second value is that of the letter
    // after them, counted from A = 10. A second value of -1 means that one symbol character is
    // enough; -1 in both means that the character cannot be encoded.
    const struct {
        int character;
        int first;
        int second;
    } cases[] = {
        {0, 44, 30},     // (%)U
        {1, 43, 10},     // ($)A
        {'a', 46, 10},   // (+)A
        {',', 45, 21},   // (/)L
        {'$', 39, -1},
        {'%', 42, -1},
        {' ', 38, -1},
        {'Z', 35, -1},
        {127, 44, 29},   // (%)T
        {128, -1, -1},
    };
    CBarcode93 barcode;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        // No row expects 0, so an output that MapCharacter leaves unwritten shows up as a failure.
        int first = 0;
        int second = 0;
        barcode.MapCharacter(c.character, first, second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

// --- Widths and reservation ----------------------------------------------------

TEST(Code39Family, WidthEstimates)
{
    // W 250, R 2.5, S 1, G 1, Q 10 at the 10 µm pitch: a character is
    // 2 x 625 + 3 x 250 + 625 + 3 x 250 = 3375 wide, a gap 250, the quiet zone 2500.
    const struct {
        const char* name;
        std::unique_ptr<CBC39Standard> barcode;
        bool check;
        // Each width is n characters, n - 1 gaps and the quiet zone, where n counts the data,
        // start, stop and one more if the check option is on. For "AB-1", n = 4 + 2 = 6: 20250 +
        // 1250 + 2500 = 24000. The seven digits of the PZN give n = 9, so its displayed prefix
        // does not count.
        float width;
    } cases[] = {
        {"39 AB-1", std::make_unique<CBC39Standard>("AB-1"), false, 6 * 3375.0f + 5 * 250.0f + 2500.0f},
        {"39 AB-1 check", std::make_unique<CBC39Standard>("AB-1"), true, 7 * 3375.0f + 6 * 250.0f + 2500.0f},
        // The extension counts data characters, not substitutions.
        {"39E a", std::make_unique<CBC39Extended>("a"), false, 3 * 3375.0f + 2 * 250.0f + 2500.0f},
        {"93 TEST93", std::make_unique<CBarcode93>("TEST93"), true, 9 * 3375.0f + 8 * 250.0f + 2500.0f},
        {"PZN", std::make_unique<CPZN>("1234567"), false, 9 * 3375.0f + 8 * 250.0f + 2500.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.barcode->SetSize(250.0f, 10000.0f);
        c.barcode->SetWideRatio(2.5f);
        c.barcode->SetCheckDigit(c.check);
        EXPECT_FLOAT_EQ(c.barcode->GetWidth(false), c.width);
    }
}

TEST(Code39Family, ReservationFollowsTheLongestData)
{
    const struct {
        bool code93;
        bool check;
        int length;
        // The expected count allows two records for each data character, since any of them may
        // need a shift pair, then start and stop, then the check characters: one for Code 39, two
        // for Code 93. Length 5 gives 10 + 2 + 1 = 13 and 10 + 2 + 2 = 14.
        int records;
    } cases[] = {
        {false, true, 5, 13}, {false, false, 5, 12}, {true, true, 5, 14}, {true, false, 5, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code93 ? "93" : "39E") + (c.check ? " check" : ""));
        std::unique_ptr<CBarcode> barcode;
        if (c.code93)
            barcode = std::make_unique<CBarcode93>();
        else
            barcode = std::make_unique<CBC39Extended>();
        barcode->SetCheckDigit(c.check);
        barcode->ReserveSegments(c.length);
        EXPECT_EQ(static_cast<int>(Records(*barcode).size()), c.records);
        // The barcode is a plain class here, not an Owning wrapper, so the records just reserved
        // have to be released before it goes away.
        barcode->DestroySegments();
    }
}

TEST(Code39Family, ClonesReserveWhatTheSourceRecordsImply)
{
    // The source's records outnumber what its short data use: the clone
    // reserves by the record count, then generates.
    const struct {
        bool code93;
        bool check;
        int sourceRecords;
        // The figures follow from turning the records back into a text length, rounding down, and
        // reserving for that length. Without a check character 9 records give (9 - 2) / 2 = 3, and
        // 2 x 3 + 2 = 8; likewise 11 give 4 and then 10. Where nothing is lost in rounding, the
        // clone ends up with as many records as its source.
        int cloneRecords;
    } cases[] = {
        {false, true, 9, 9}, {false, false, 9, 8}, {true, true, 12, 12}, {true, false, 12, 12},
        {true, false, 11, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code93 ? "93 " : "39E ") + std::to_string(c.sourceRecords) +
                     (c.check ? " check" : ""));
        std::unique_ptr<CBarcode> source;
        if (c.code93)
            source = std::make_unique<CBarcode93>();
        else
            source = std::make_unique<CBC39Extended>();
        source->SetCheckDigit(c.check);
        // The surplus records are made before the text is set and drawn. The assertion after
        // Generate makes sure that drawing the short "A" has neither removed nor added records, as
        // the clone's count depends on them.
        source->EnsureSegments(c.sourceRecords);
        SetText(*source, "A");
        source->Generate(false);
        ASSERT_EQ(static_cast<int>(Records(*source).size()), c.sourceRecords);
        std::unique_ptr<CBarcode> clone = source->Clone();
        EXPECT_EQ(static_cast<int>(Records(*clone).size()), c.cloneRecords);
        // The clone has not been told to generate, yet it already carries as many drawn segments
        // as the source. Source and clone hold records of their own, so each is released
        // separately.
        EXPECT_EQ(MarkedSegments(*clone), MarkedSegments(*source));
        clone->DestroySegments();
        source->DestroySegments();
    }
}

// --- Generation -----------------------------------------------------------------

TEST(Code39Family, ExtendedCheckValuesAbove38AreOneCharacter)
{
    // "Z" + digit d: 35 + d, so d = 4 ... 7 gives the values 39 ... 42.
    const struct {
        const char* data;
        char check;
    } cases[] = {{"Z4", '$'}, {"Z5", '/'}, {"Z6", '+'}, {"Z7", '%'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        Owning<CBC39Extended> barcode;
        barcode.SetCheckDigit(true);
        // The comma operator guarantees that the text is set before the check character is asked
        // for.
        EXPECT_EQ((SetText(barcode, c.data), barcode.CheckCharacter()), c.check);
        const GreyImage image = RenderCode39(barcode, c.data);
        // Start, Z, digit, check, stop: one symbol character for the check.
        EXPECT_EQ(MarkedSegments(barcode), 5);
        // Read plainly, the check character is part of the text, as in "Z4$". With validation and
        // full ASCII switched on it is verified and removed, which leaves "Z4".
        EXPECT_EQ(ReadZXing(image, "Code39"), std::vector<std::string>{std::string(c.data) + c.check});
        EXPECT_EQ(ReadZXing(image, "Code39", true, true), std::vector<std::string>{c.data});
    }
}

// Each symbol is read three times: by zxing with the options that suit it, by zxing without
// options, and by zbar. The last two must agree on the raw characters, where "," shows as "/L",
// "!" as "/A" and a lower-case letter as "+" with its capital.
TEST(Code39Family, SymbolsDecodeNormalAndInverse)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<CBarcode>()> make;
        bool check;
        std::string data;
        // zxing with check validation and full ASCII as the symbol needs;
        // the raw text of zxing without options and of zbar.
        bool validate;
        bool extended;
        std::string decoded;
        std::string raw;
    } cases[] = {
        {"39", [] { return std::make_unique<Owning<CBC39Standard>>(); }, true, "AB-1", true, false, "AB-1", "AB-1F"},
        {"39", [] { return std::make_unique<Owning<CBC39Standard>>(); }, false, "CODE 39 $/+%.", false, false,
         "CODE 39 $/+%.", "CODE 39 $/+%."},
        {"39E", [] { return std::make_unique<Owning<CBC39Extended>>(); }, true, "a", true, true, "a", "+A8"},
        {"39E", [] { return std::make_unique<Owning<CBC39Extended>>(); }, false, "Hello, World!", false, true,
         "Hello, World!", "H+E+L+L+O/L W+O+R+L+D/A"},
        {"PZN", [] { return std::make_unique<Owning<CPZN>>(); }, false, "-1234567", false, false, "-1234567",
         "-1234567"},
    };
    for (const auto& c : cases) {
        // RenderCode39 turns inverse symbols back to dark bars, so both passes expect the same
        // texts.
        for (bool inverse : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + " " + c.data + (inverse ? " inverse" : ""));
            std::unique_ptr<CBarcode> barcode = c.make();
            barcode->SetCheckDigit(c.check);
            barcode->SetInverse(inverse);
            const GreyImage image = RenderCode39(*barcode, c.data);
            EXPECT_EQ(ReadZXing(image, "Code39", c.validate, c.extended), std::vector<std::string>{c.decoded});
            EXPECT_EQ(ReadZXing(image, "Code39"), std::vector<std::string>{c.raw});
            EXPECT_EQ(ReadZbar(image), std::vector<std::string>{c.raw});
        }
    }
}

TEST(Code39Family, Code93DecodesWithAndWithoutTheCheckOption)
{
    // zxing verifies both check characters of a Code 93 symbol before it accepts it. A valid read
    // with the check option off therefore shows that C and K are drawn in either case.
    for (const std::string data : {"TEST93", "Code 93: a*b,c\x01"}) {
        for (bool check : {true, false}) {
            for (bool inverse : {false, true}) {
                SCOPED_TRACE(testing::PrintToString(data) + (check ? " check" : "") + (inverse ? " inverse" : ""));
                Owning<CBarcode93> barcode;
                barcode.SetCheckDigit(check);
                barcode.SetInverse(inverse);
                const GreyImage image = RenderCode39(barcode, data);
                EXPECT_EQ(ReadZXing(image, "Code93"), std::vector<std::string>{data});
                if (data == "TEST93")  // zbar leaves the full ASCII shifts as they are
                    EXPECT_EQ(ReadZbar(image), std::vector<std::string>{data});
                else
                    EXPECT_EQ(ReadZbar(image).size(), 1u);
            }
        }
    }
}

// The module runs equal libzint's (wide ratio 2, gap 1), normal and inverse;
// the inverse Code 93 ends in a blank termination bar before its quiet zone.
TEST(Code39Family, ModuleRunsEqualLibzint)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<CBarcode>()> make;
        bool check;
        std::string data;
        int symbology;
        // For Code 39 this is libzint's switch for the check character, so it has to match the
        // check column. It stays 0 for Code 93, where libzint adds C and K by itself. The PZN row
        // uses plain Code 39 because its data, with the leading minus, is drawn as ordinary
        // characters.
        int option2;
    } cases[] = {
        {"39", [] { return std::make_unique<Owning<CBC39Standard>>(); }, true, "AB-1", BARCODE_CODE39, 1},
        {"39", [] { return std::make_unique<Owning<CBC39Standard>>(); }, false, "Z $/+%.-9", BARCODE_CODE39, 0},
        {"39E", [] { return std::make_unique<Owning<CBC39Extended>>(); }, false, "a", BARCODE_EXCODE39, 0},
        {"39E", [] { return std::make_unique<Owning<CBC39Extended>>(); }, true, "x{~", BARCODE_EXCODE39, 1},
        {"93", [] { return std::make_unique<Owning<CBarcode93>>(); }, true, "TEST93", BARCODE_CODE93, 0},
        {"93", [] { return std::make_unique<Owning<CBarcode93>>(); }, true, "a\x7f\x1b%", BARCODE_CODE93, 0},
        {"PZN", [] { return std::make_unique<Owning<CPZN>>(); }, false, "-1234567", BARCODE_CODE39, 0},
    };
    for (const auto& c : cases) {
        // One reference serves both passes. libzint's warnings lie below ZINT_ERROR and are let
        // through; a real error ends the test, as there would be no rows to compare with.
        const qx::test::ZintSymbol zint = qx::test::ZintEncode(c.symbology, c.data, false, -1, c.option2);
        ASSERT_LT(zint.error, ZINT_ERROR) << zint.errorText;
        for (bool inverse : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + " " + testing::PrintToString(c.data) + (inverse ? " inverse" : ""));
            std::unique_ptr<CBarcode> barcode = c.make();
            barcode->SetCheckDigit(c.check);
            barcode->SetInverse(inverse);
            const GreyImage image = RenderCode39(*barcode, c.data);
            EXPECT_EQ(qx::test::RowModuleRuns(image, image.height / 2, kPixelsPerModule),
                      qx::test::ZintRowRuns(zint, 0));
        }
    }
}

// Generating with text that fails the data check must leave the drawn symbol alone. The stroke
// count of each record is taken before and after, so a symbol that was cleared or partly redrawn
// shows up.
TEST(Code39Family, RefusedDataLeavesThePreviousStrokes)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<CBarcode>()> make;
        std::string good;
        std::string refused;
    } cases[] = {
        {"39", [] { return std::make_unique<Owning<CBC39Standard>>(); }, "AB", "ab"},
        {"39E", [] { return std::make_unique<Owning<CBC39Extended>>(); }, "ab", "\xC3\xA4"},
        {"93", [] { return std::make_unique<Owning<CBarcode93>>(); }, "ab", "\xC3\xA4"},
        {"PZN", [] { return std::make_unique<Owning<CPZN>>(); }, "123", "12*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CBarcode> barcode = c.make();
        SetText(*barcode, c.good);
        barcode->Generate(false);
        std::vector<std::size_t> before;
        for (PPath* record : Records(*barcode))
            before.push_back(StrokesOf(ItemOf(record)).size());
        // More than two marked segments means that something besides start and stop was drawn.
        // Without this, two empty symbols would compare equal and prove nothing.
        ASSERT_GT(MarkedSegments(*barcode), 2);
        SetText(*barcode, c.refused);
        barcode->Generate(false);
        std::vector<std::size_t> after;
        for (PPath* record : Records(*barcode))
            after.push_back(StrokesOf(ItemOf(record)).size());
        EXPECT_EQ(after, before);
    }
}

// --- PZN -------------------------------------------------------------------------

TEST(PZN, ShowsItsPrefixAndDrawsAsCode39)
{
    // Both barcodes get the same digits and the same check option. Equal record and stroke counts
    // then show that "PZN - " belongs to the displayed text only and is not encoded.
    Owning<CPZN> pzn;
    Owning<CBC39Standard> code39;
    for (CBarcode* barcode : {static_cast<CBarcode*>(&pzn), static_cast<CBarcode*>(&code39)}) {
        barcode->SetCheckDigit(true);
        SetText(*barcode, "1234567");
        barcode->Generate(false);
    }
    EXPECT_STREQ(pzn.GetData(), "PZN - 1234567");
    EXPECT_STREQ(pzn.GetDataText(), "1234567");
    EXPECT_EQ(CPZN().GetData(), nullptr);
    const auto a = Records(pzn);
    const auto b = Records(code39);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(StrokesOf(ItemOf(a[i])).size(), StrokesOf(ItemOf(b[i])).size()) << i;

    std::unique_ptr<CBarcode> copy = pzn.CopyByClass();
    ASSERT_NE(dynamic_cast<CPZN*>(copy.get()), nullptr);
    EXPECT_STREQ(copy->GetData(), "PZN - 1234567");
    std::unique_ptr<CBarcode> clone = pzn.Clone();
    ASSERT_NE(dynamic_cast<CPZN*>(clone.get()), nullptr);
    EXPECT_EQ(MarkedSegments(*clone), MarkedSegments(pzn));
    clone->DestroySegments();
}

TEST(PZN, BarcodePathReservesThePrefixUntilTheTextIsLaidOut)
{
    // Returns a new path for each call, because every CBarcodePath built with one takes it over as
    // a unique_ptr.
    const auto line = [] {
        return std::make_unique<CLinePath>(0.0f, false, 2.0f, 0.2f, CPointF(), 3, CIntPair(), CTransMatrix(), 0.0f,
                                           nullptr);
    };
    {
        // Declared ahead of the path that is given its address, so it is destroyed after that
        // path.
        PPath record;  // the template's
        CBarcodePath path(10.0f, CTransMatrix(), CPointF(), 1.0f, std::make_unique<CPZN>(), line());
        // 7 digits and the 6 characters of "PZN - " make 13. Once the text path holds a record,
        // the length comes back as passed in.
        EXPECT_EQ(static_cast<const PDrawingPath&>(path).GetTextLength(7), 13);
        path.GetTextPath()->AddPath(&record);
        EXPECT_EQ(static_cast<const PDrawingPath&>(path).GetTextLength(7), 7);
    }
    // The prefix needs both a text path and a PZN: without the text path, or with a plain Code 39
    // that has one, 7 stays 7.
    CBarcodePath withoutText(10.0f, CTransMatrix(), CPointF(), 1.0f, std::make_unique<CPZN>(), nullptr);
    EXPECT_EQ(static_cast<const PDrawingPath&>(withoutText).GetTextLength(7), 7);
    CBarcodePath code39(10.0f, CTransMatrix(), CPointF(), 1.0f, std::make_unique<CBC39Standard>(), line());
    EXPECT_EQ(static_cast<const PDrawingPath&>(code39).GetTextLength(7), 7);
}
