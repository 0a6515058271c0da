/*
 * Tests four bar symbologies by drawing them and reading the result back. RenderTwoOfFive sets up
 * a barcode, draws it and returns a grey image, which goes to ZXing and ZBar or is measured
 * against libzint. The strokes stay in the barcode's records after the drawing, so other tests
 * count or measure them there without an image. The remaining tests cover check digits, padding,
 * width estimates, clones and the exchange of records. A rule shared by the whole family is that
 * refused data leaves the strokes of the last good generation in place.
 */
#include "core/barcode/linear/CBC25Industry.h"
#include "core/barcode/linear/CBC25Interleave.h"
#include "core/barcode/linear/CBCPostnet.h"
#include "core/barcode/linear/CBCSCC14.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/paths/CLinePath.h"

#include "tests/core/barcode/BarcodeTestKit.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/barcode/ZintOracle.h"

#include <ReadBarcode.h>
#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using qx::test::GreyImage;
using qx::test::ItemOf;
using qx::test::MakeParameterSet;
using qx::test::Records;
using qx::test::StrokesOf;

namespace {

using qx::test::SetText;

// The text barcodes own text records besides their segments.
template <class Barcode>
struct OwningText : Barcode {
    using Barcode::Barcode;
    // The base is a template parameter, so this-> is needed for the compiler to look the inherited
    // name up at instantiation.
    ~OwningText() override { this->DestroyRecords(); }
};
using Industry = qx::test::Owning<CBC25Industry>;
using Postnet = qx::test::Owning<CBCPostnet>;
using Interleave = OwningText<CBC25Interleave>;
using Scc14 = OwningText<CBCSCC14>;

// Renders at 10 µm per pixel with module width `w` and line width `lw`; an
// inverse symbol is inverted back to dark bars; white margins of 10 modules.
GreyImage RenderTwoOfFive(CBarcode& barcode, const std::string& data, float w = 300.0f, int lw = 50)
{
    // The parameter set lives just as long as this call, which is why the barcode is detached from
    // it below. Later Generate calls in the tests therefore run without a parameter.
    auto set = MakeParameterSet(lw);
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(w);
    SetText(barcode, data);
    GreyImage image = qx::test::PlaceAndRender(barcode, set.get());
    barcode.SetOwnerObject(nullptr);
    // Inverting comes before the margins are added, since white margins would otherwise turn black
    // and the decoders would lose their quiet zone.
    if (barcode.IsInverse())
        image = qx::test::Inverted(image);
    // Module width in µm over 10 µm per pixel: a 300 µm module gives 10 x 300 / 10 = 300 pixels on
    // each side.
    const int margin = static_cast<int>(10 * w / 10.0f);
    return qx::test::WithMargins(image, margin, 30, 255);
}

// zxing-cpp on ITF with its checksum validation on.
std::vector<std::string> DecodeItfChecked(const GreyImage& image)
{
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setMaxNumberOfSymbols(1);
    hints.setFormats(ZXing::BarcodeFormat::ITF);
    hints.setValidateITFCheckSum(true);
    // The view refers to the pixels without copying them, so the image has to stay alive until
    // ReadBarcodes returns.
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    std::vector<std::string> texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        // With validation on, a symbol with a wrong check digit does not come through as valid, so
        // it is missing from the returned texts.
        if (result.isValid())
            texts.push_back(result.text());
    }
    return texts;
}

std::vector<std::string> ZbarTexts(const GreyImage& image)
{
    std::vector<std::string> texts;
    for (const auto& s : qx::test::DecodeZbar(image))
        texts.push_back(s.text);
    return texts;
}

// Serves as a cheap sign of redrawing: tests take the count before and after a refused generation
// and expect the same number.
std::size_t StrokeCount(const CBarcode& barcode)
{
    std::size_t n = 0;
    for (const PPath* record : Records(barcode))
        n += StrokesOf(ItemOf(record)).size();
    return n;
}

}  // namespace

// --- 2 of 5 -------------------------------------------------------------------

TEST(TwoOfFive, InterleavedPairsPadAndCheck)
{
    // The check digit is added first and the padding follows, so the total is even. For 12 the sum
    // is 2x3 + 1x1 = 7, the check digit is 3, and 123 becomes 0123. For 1234567 the sum is 60, the
    // check digit is 0, and eight digits need no padding.
    const struct {
        // A std::string because one case holds zero bytes, where a plain C string would end. Its
        // literal is split before the 3, as \0 followed by 3 would be read as one octal escape.
        std::string data;
        bool check;
        std::string encoded;
    } cases[] = {
        {"123", true, "1236"},        // 3x3 + 2x1 + 1x3 = 14 -> 6; four digits, no zero
        {"12", true, "0123"},         // three become four with a leading zero
        {"1234567", true, "12345670"},
        {"123", false, "0123"},
        {"", true, ""},               // nothing to check
        {std::string("12\0\0" "3", 5), true, "1236"},  // zero bytes in the buffer are skipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        Interleave barcode;
        barcode.SetCheckDigit(c.check);
        SetText(barcode, c.data);
        barcode.Generate(false);
        EXPECT_EQ(barcode.GetEncodedDigits(), c.encoded);
    }
}

TEST(TwoOfFive, IndustrialCheckDigitAndModuleRunsMatchLibzint)
{
    Industry barcode;
    barcode.SetCheckDigit(true);
    // A whole ratio makes a wide bar exactly 90 pixels at 30 pixels per module, so the measured
    // runs come out as whole modules.
    barcode.SetWideRatio(3.0f);
    SetText(barcode, "1");
    EXPECT_EQ(barcode.CheckDigit(), '7');
    const GreyImage image = RenderTwoOfFive(barcode, "1", 300.0f, 50);
    // Start, 1, check 7, stop: one segment each (no leading quiet-zone segment).
    EXPECT_EQ(barcode.GetSegmentCounter(), 4);

    const qx::test::ZintSymbol zint = qx::test::ZintEncode(BARCODE_C25IND, "1", false, -1, 1);
    // Results below ZINT_ERROR are warnings, which still come with a usable symbol.
    ASSERT_LT(zint.error, ZINT_ERROR) << zint.errorText;
    const std::vector<int> runs = qx::test::RowModuleRuns(image, image.height / 2, 30.0);
    EXPECT_EQ(runs, qx::test::ZintRowRuns(zint, 0));
    // The first six runs are the start pattern, with bars wide, wide, narrow. The next ten are the
    // digit 1, with bars wide, narrow, narrow, narrow, wide, and a one-module space after each
    // bar.
    const std::vector<int> head = {3, 1, 3, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 3, 1};
    // The three-iterator std::equal reads as many runs as head has, so a shorter list would be
    // read past its end.
    ASSERT_GE(runs.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), runs.begin()));
}

TEST(TwoOfFive, InterleavedDecodesWithItsCheckDigitNormalAndInverse)
{
    for (bool inverse : {false, true}) {
        SCOPED_TRACE(inverse ? "inverse" : "normal");
        Interleave barcode;
        barcode.SetCheckDigit(true);
        barcode.SetInverse(inverse);
        const GreyImage image = RenderTwoOfFive(barcode, "1234567");
        // Seven digits plus the check digit 0 make four pairs, so no leading zero appears in the
        // text.
        EXPECT_EQ(DecodeItfChecked(image), std::vector<std::string>{"12345670"});
        EXPECT_EQ(ZbarTexts(image), std::vector<std::string>{"12345670"});
    }
}

// --- SCC-14 -------------------------------------------------------------------

TEST(Scc14, ShortDataIsPaddedAndChecked)
{
    Scc14 barcode;
    barcode.SetCheckDigit(true);
    const GreyImage image = RenderTwoOfFive(barcode, "123");
    // Padding goes on the right up to 13 digits and is written back into the barcode's own data,
    // unlike the interleaved code, which puts a zero in front. The check sum is 1x3 + 2x1 + 3x3 =
    // 14, hence 6.
    EXPECT_STREQ(barcode.GetDataText(), "1230000000000");
    EXPECT_EQ(barcode.GetDataLength(), 13);
    EXPECT_EQ(barcode.CheckDigit(), '6');
    EXPECT_EQ(DecodeItfChecked(image), std::vector<std::string>{"12300000000006"});
    EXPECT_EQ(ZbarTexts(image), std::vector<std::string>{"12300000000006"});
}

TEST(Scc14, FourteenDigitsOrLettersAreRefusedAndTheStrokesStay)
{
    Scc14 barcode;
    barcode.SetCheckDigit(true);
    RenderTwoOfFive(barcode, "1234567890123");
    const std::size_t strokes = StrokeCount(barcode);
    // A count of 0 would make the comparison below pass without proving that strokes were kept.
    ASSERT_GT(strokes, 0u);
    // The first value has one digit more than the 13 that fit beside the check digit; the second
    // contains a letter.
    for (const char* data : {"12345678901234", "12A"}) {
        SCOPED_TRACE(data);
        SetText(barcode, data);
        EXPECT_FALSE(barcode.CheckData(true));
        barcode.Generate(false);
        EXPECT_EQ(StrokeCount(barcode), strokes);
    }
}

namespace {

// Digit glyphs of 600 x 600 font units.
std::unique_ptr<CCFont> DigitFont()
{
    // The glyph width equals the advance of 600, so the expected horizontal scale is simply one
    // pitch divided by 600.
    auto font = std::make_unique<CCFont>();
    font->SetMetrics(1000, 200, 600);
    for (int c = '0'; c <= '9'; ++c) {
        auto glyph = std::make_unique<CPolygroup>(nullptr, 5);
        glyph->BeginContour(0, 0, 2);
        glyph->AddPoint(0, 500);
        glyph->SetWidth(600);
        glyph->SetHeight(600);
        font->SetElement(c, std::move(glyph), 600);
    }
    font->SetLoaded(true);
    return font;
}

}  // namespace

TEST(Scc14, TextPlacesFourteenDigitsInEighteenPositions)
{
    auto font = DigitFont();
    Scc14 barcode;
    barcode.SetCheckDigit(true);
    barcode.SetFont(font.get());
    barcode.SetTextSize(2000.0f);
    RenderTwoOfFive(barcode, "123");
    ASSERT_NE(barcode.GetTextRecords(), nullptr);
    ASSERT_EQ(barcode.GetTextCounter(), 14);

    const CTransMatrix& m = barcode.GetMatrix();
    const float pitch = barcode.GetTextPitch();
    int fx, fy, fw, fh;
    barcode.GetFrame(fx, fy, fw, fh);
    const float loweredY = static_cast<float>(fy - static_cast<int>(barcode.GetLineWidth()));
    // The digits form groups of 1, 2, 5, 5 and 1 with one empty position between groups. Positions
    // 1, 4, 10 and 16 stay free, and 14 digits plus 4 gaps make 18.
    const int positions[] = {0, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 17};
    const STLpIntVector& texts = *barcode.GetTextRecords();
    // Dividing by the barcode's horizontal scale gives positions before its transform. Measured
    // from the first glyph, the fourth digit must lie 5 pitches to the right.
    const float x0 = texts.GetPtrAt<PPath>(0)->GetMatrix()->tx / m.a11;
    const std::string digits = "12300000000006";
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        const PPath* record = texts.GetPtrAt<PPath>(i);
        EXPECT_EQ(record->GetItem(), font->FindElement(digits[static_cast<std::size_t>(i)]));
        const CTransMatrix& t = *record->GetMatrix();
        EXPECT_NEAR((t.tx / m.a11 - x0) / pitch, positions[i], 1e-3);
        // y = -1.2 T, scaled by 8.77 / sy through the barcode transform.
        EXPECT_NEAR(t.ty, m.a22 * loweredY + 8.77f * (-1.2f * 2000.0f), 0.5f);
        EXPECT_NEAR(t.a11, m.a11 * pitch / 600.0f, 1e-6);
    }
}

TEST(Scc14, BearerBarsKeepTheSymbolReadable)
{
    const struct {
        bool horizontalOnly;
    } cases[] = {{false}, {true}};
    // Drawn without bearers, this symbol supplies the stroke count that the bearer strokes are
    // added to.
    Scc14 plain;
    plain.SetCheckDigit(true);
    RenderTwoOfFive(plain, "1234567890123");
    const std::size_t plainStrokes = StrokeCount(plain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.horizontalOnly ? "horizontal only" : "frame");
        Scc14 barcode;
        barcode.SetCheckDigit(true);
        barcode.SetBearerBars(true);
        barcode.SetHorizontalBearersOnly(c.horizontalOnly);
        const GreyImage image = RenderTwoOfFive(barcode, "1234567890123");
        const int b = barcode.GetBearerStrokes();
        // With no bearer strokes both counts below would match a symbol that has no bearers at
        // all.
        ASSERT_GT(b, 0);
        int horizontal = 0;
        for (const PPath* record : Records(barcode)) {
            for (const auto& s : StrokesOf(ItemOf(record)))
                horizontal += s.y1 == s.y2 && s.x1 != s.x2 ? 1 : 0;
        }
        // Top and bottom bearers take b strokes each. A full frame adds another b vertical strokes
        // on the left and on the right, while the horizontal variant leaves the vertical count as
        // in the plain symbol.
        EXPECT_EQ(horizontal, 2 * b);
        const std::size_t vertical = StrokeCount(barcode) - static_cast<std::size_t>(horizontal);
        EXPECT_EQ(vertical, plainStrokes + (c.horizontalOnly ? 0u : 2u * static_cast<std::size_t>(b)));
        // The sum is 29x3 + 22 = 109, which gives the check digit 1.
        EXPECT_EQ(DecodeItfChecked(image), std::vector<std::string>{"12345678901231"});
    }
}

// --- POSTNET -----------------------------------------------------------------

TEST(Postnet, CheckTextSortsCharactersAndDigitCounts)
{
    const struct {
        const char* text;
        // 1 means a fitting digit count, -1 a wrong count without a wrong character, and 0 a wrong
        // character or no text. The hyphen is not counted: 12345-6789 has nine digits, and a lone
        // hyphen has none.
        int result;
    } cases[] = {
        {"12345-6789", 1}, {"12345", 1}, {"12345678901", 1}, {"1234", -1},
        {"", -1},          {"-", -1},    {"12a45", 0},       {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(none)");
        EXPECT_EQ(CBCPostnet::CheckText(c.text), c.result);
    }
}

namespace {

// Bar heights of a POSTNET symbol drawn with one stroke per bar: 1 full, 0 half.
std::vector<int> BarHeights(const CBarcode& barcode, float barHeight)
{
    std::vector<int> bars;
    for (const PPath* record : Records(barcode)) {
        for (const auto& s : StrokesOf(ItemOf(record))) {
            // Dividing by the scale brings the length back to the unit of barHeight. The limit of
            // 0.75 lies midway between half and full: at 3000 it is 2250, against lengths of 1500
            // and 3000.
            const float length = static_cast<float>(std::abs(s.y2 - s.y1)) / barcode.GetScale();
            bars.push_back(length > 0.75f * barHeight ? 1 : 0);
        }
    }
    return bars;
}

}  // namespace

TEST(Postnet, BarsFollowTheTableAndLibzint)
{
    Postnet barcode;
    barcode.SetBarHeight(3000.0f);
    // The line is as wide as the module, so a bar takes a single stroke, which BarHeights relies
    // on.
    RenderTwoOfFive(barcode, "12345-6789", 500.0f, 500);
    const std::vector<int> bars = BarHeights(barcode, 3000.0f);
    ASSERT_EQ(bars.size(), 52u);  // frame, 9 digits, check 5, frame
    // Indexed by digit, with two full bars among the five of each entry. The digits 1 to 9 add up
    // to 45, so the check digit is 5 and closes the string below.
    const char* table[] = {"11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100"};
    std::vector<int> expected = {1};
    for (char d : std::string("1234567895"))
        for (const char* p = table[d - '0']; *p != '\0'; ++p)
            expected.push_back(*p - '0');
    expected.push_back(1);
    EXPECT_EQ(bars, expected);

    const qx::test::ZintSymbol zint = qx::test::ZintEncode(BARCODE_POSTNET, "123456789");
    ASSERT_LT(zint.error, ZINT_ERROR) << zint.errorText;
    std::vector<int> zintBars;
    // The step of 2 skips the spaces between bars. In the first row just the full bars are dark,
    // so its values read directly as full or half.
    for (int col = 0; col < zint.width; col += 2)
        zintBars.push_back(zint.rows.front()[static_cast<std::size_t>(col)]);
    EXPECT_EQ(bars, zintBars);
}

TEST(Postnet, AWrongDigitCountIsDrawnAWrongCharacterIsNot)
{
    Postnet barcode;
    RenderTwoOfFive(barcode, "1234", 500.0f, 500);
    EXPECT_FALSE(barcode.IsValid());
    // Two frame bars plus five bars for each of four digits and the check digit make 27. Only the
    // number of bars matters here, not their heights.
    EXPECT_EQ(BarHeights(barcode, barcode.GetHeight()).size(), 2u + 5u * 5u);
    SetText(barcode, "12a45");
    barcode.Generate(false);
    EXPECT_EQ(BarHeights(barcode, barcode.GetHeight()).size(), 2u + 5u * 5u);
}

TEST(Postnet, InverseMarksAboveHalfBarsAndLeavesFullBarsBlank)
{
    Postnet barcode;
    barcode.SetInverse(true);
    RenderTwoOfFive(barcode, "0", 500.0f, 500);
    // '*', '0' (11000), check '0' (11000), '*': 6 half bars, 6 full bars, 12
    // spaces, and two quiet zones of 10 strokes at full height.
    int fy = 0, unused = 0;
    barcode.GetFrame(unused, fy, unused, unused);
    const float k = barcode.GetScale();
    int upperHalf = 0;
    int fullHeight = 0;
    for (const PPath* record : Records(barcode)) {
        for (const auto& s : StrokesOf(ItemOf(record))) {
            // Positions are taken relative to the frame's lower edge. The minimum and maximum are
            // needed because strokes may run in either direction.
            const int low = std::min(s.y1, s.y2) - fy;
            const int high = std::max(s.y1, s.y2) - fy;
            // Record coordinates are whole numbers, so a difference of one unit from rounding is
            // allowed.
            if (std::abs(low - std::lround(1500.0f * k)) <= 1 && std::abs(high - std::lround(3000.0f * k)) <= 1)
                ++upperHalf;
            else if (low == 0 && std::abs(high - std::lround(3000.0f * k)) <= 1)
                ++fullHeight;
        }
    }
    EXPECT_EQ(upperHalf, 6);
    EXPECT_EQ(fullHeight, 12 + 20);
    // The total of 38 shows that no stroke escaped both groups above.
    EXPECT_EQ(StrokeCount(barcode), 6u + 12u + 20u);
}

// --- Family rules ------------------------------------------------------------

TEST(TwoOfFiveFamily, RefusedDataAfterAGoodGenerationKeepsTheStrokes)
{
    Industry industry;
    Interleave interleave;
    Scc14 scc;
    Postnet postnet;
    const struct {
        CBarcode* barcode;
        const char* good;
        const char* refused;
    } cases[] = {
        {&industry, "123", "12A"},
        {&interleave, "1234", "1X"},
        {&scc, "123", "12345678901234"},
        {&postnet, "12345", "12a45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.good);
        RenderTwoOfFive(*c.barcode, c.good);
        const std::size_t strokes = StrokeCount(*c.barcode);
        ASSERT_GT(strokes, 0u);
        SetText(*c.barcode, c.refused);
        // The refused value is already set as data at this point; generation must turn it down
        // before it touches the existing records.
        c.barcode->Generate(true);
        EXPECT_EQ(StrokeCount(*c.barcode), strokes);
    }
}

TEST(TwoOfFiveFamily, WidthEstimatesFollowTheirFormulas)
{
    // W 250, R 2.5, S 1, G 1, Q 10; no parameter: pitch 10 µm.
    const float nb = 250, wb = 625, ns = 250, ws = 625, gap = 250, qz = 2500;
    Industry industry;
    Interleave interleave;
    Scc14 scc;
    Scc14 sccBearers;
    sccBearers.SetBearerBars(true);
    sccBearers.SetBearerWidth(400.0f);
    Postnet postnet;
    // The estimates are taken before a generation, on data as given. For 123 with a check digit
    // the two pairs take 2 x 4000, start 1000, stop 1125 and quiet zone 2500, in total 12625. The
    // value 12 gives the same width, since its check digit and leading zero also make two pairs.
    // The bearers add 2 x (250 + 400) = 1300.
    const struct {
        CBarcode* barcode;
        const char* data;
        bool check;
        float width;
    } cases[] = {
        {&industry, "12", true, 2 * (2 * wb + nb + 2 * ns) + qz + gap + 3 * (2 * wb + 3 * nb + 4 * ns + gap)},
        {&interleave, "123", true, 2 * (2 * wb + 2 * ws + 3 * nb + 3 * ns) + (2 * nb + 2 * ns) + (wb + ns + nb) + qz},
        {&interleave, "12", true, 2 * (2 * wb + 2 * ws + 3 * nb + 3 * ns) + (2 * nb + 2 * ns) + (wb + ns + nb) + qz},
        {&scc, "123", false, 2 * (2 * wb + 2 * ws + 3 * nb + 3 * ns) + (2 * nb + 2 * ns) + (wb + ns + nb) + qz},
        {&sccBearers, "123", false,
         2 * (2 * wb + 2 * ws + 3 * nb + 3 * ns) + (2 * nb + 2 * ns) + (wb + ns + nb) + qz + 2 * (ns + 400)},
        {&postnet, "12345-6789", false, 2 * qz + 2 * (nb + ns) + 9 * 5 * (nb + ns)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        c.barcode->SetModuleWidth(250);
        c.barcode->SetWideRatio(2.5f);
        c.barcode->SetCheckDigit(c.check);
        SetText(*c.barcode, c.data);
        EXPECT_FLOAT_EQ(c.barcode->GetWidth(false), c.width);
    }
}

TEST(TwoOfFiveFamily, ClonesDrawTheSameStrokes)
{
    Industry industry;
    Interleave interleave;
    Scc14 scc;
    scc.SetBearerBars(true);
    Postnet postnet;
    // The element type is spelled out because pointers to four different classes give the compiler
    // no common type to deduce.
    for (CBarcode* barcode : std::initializer_list<CBarcode*>{&industry, &interleave, &scc, &postnet}) {
        barcode->SetCheckDigit(true);
        RenderTwoOfFive(*barcode, "12345");
        // The clone arrives with its strokes already generated, so its records can be compared
        // without a Generate call on it.
        std::unique_ptr<CBarcode> clone = barcode->Clone();
        // A clone generates without the parameter; so does its source here.
        barcode->Generate(false);
        // Frees the clone's segments. Declared after the clone, the guard is destroyed first,
        // while the clone still exists.
        qx::test::DestroySegmentsOf guard{clone.get()};
        // Equal sizes are required first, because the loops below use one index for both sides.
        ASSERT_EQ(Records(*clone).size(), Records(*barcode).size());
        for (std::size_t i = 0; i < Records(*clone).size(); ++i) {
            SCOPED_TRACE(i);
            const auto a = StrokesOf(ItemOf(Records(*barcode)[i]));
            const auto b = StrokesOf(ItemOf(Records(*clone)[i]));
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t j = 0; j < a.size(); ++j)
                EXPECT_TRUE(a[j].x1 == b[j].x1 && a[j].y1 == b[j].y1 && a[j].y2 == b[j].y2);
        }
    }
}

TEST(TwoOfFiveFamily, InterleavedSetPathsTakesTheLastRecordForTheCheckDigit)
{
    // Font and line are declared before the barcode, so they outlive it while it holds pointers to
    // them.
    auto font = DigitFont();
    CLinePath line;
    Interleave barcode;
    barcode.SetCheckDigit(true);
    barcode.SetShowCheckDigit(true);
    barcode.SetFont(font.get());
    barcode.SetTextPath(&line);
    RenderTwoOfFive(barcode, "123");
    ASSERT_NE(barcode.GetTextRecords(), nullptr);
    PPath* checkRecord = barcode.GetTextRecords()->GetPtrAt<PPath>(0);
    EXPECT_EQ(checkRecord->GetItem(), font->FindElement('6'));
    ASSERT_EQ(line.GetPaths()->Count(), 1);

    // A copied order hands over copies of every segment record and the check record.
    const STLpIntVector* combined = barcode.GetPaths();
    ASSERT_NE(combined, nullptr);
    auto copies = std::make_unique<STLpIntVector>(combined->Count());
    // Read before SetPaths; it marks where the segment copies end and the check digit's copy
    // begins.
    const int segments = barcode.GetSegments()->Count();
    for (int i = 0; i < combined->Count(); ++i) {
        PPath* copy = combined->GetPtrAt<PPath>(i)->Clone().release();
        if (i < segments)
            copy->SetItem(nullptr);  // as the barcode path hands segment copies
        copies->Add(copy);
    }
    // The pointer is kept now because the list is moved away in the next step, while the record
    // itself lives on in the barcode.
    PPath* last = copies->GetPtrAt<PPath>(copies->Count() - 1);
    barcode.SetPaths(std::move(copies));
    ASSERT_NE(barcode.GetTextRecords(), nullptr);
    EXPECT_EQ(barcode.GetTextRecords()->GetPtrAt<PPath>(0), last);
    // The new record replaces the old one in the line. Appending it would leave the line pointing
    // at a record that SetPaths has deleted.
    EXPECT_EQ(line.GetPaths()->Count(), 1);
    EXPECT_EQ(line.GetPaths()->GetPtrAt<PPath>(0), last);

    // The next generation puts the glyph on it again.
    barcode.Generate(false);
    // The copy is reused by its index, so the line, which holds the same pointer, shows the 6
    // without being told.
    EXPECT_EQ(last->GetItem(), font->FindElement('6'));
    barcode.SetTextPath(nullptr);
}
