/*
 * Drives the three DataBar barcode classes through text, drawing and copying, and checks the
 * outcome against outside references. RenderDataBar attaches an object to a parameter set, draws
 * it and turns the strokes into a grey image, which is then measured against libzint's module runs
 * or read by the ZXing and zbar decoders. The layout tests skip the pixels: they call Generate
 * directly and look at the strokes as horizontal bands. The remaining ones read getters, some of
 * them before anything was generated. Each test builds its own objects, so the tests can run in
 * any order.
 */
#include "core/barcode/databar/CRSS14.h"
#include "tests/core/barcode/BarcodeTestKit.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/barcode/ZintOracle.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using qx::test::SetText;
using qx::test::Band;
using qx::test::StrokeBands;
using qx::test::GreyImage;
using qx::test::MakeParameterSet;
using Line = qx::test::Owning<CRSS14Line>;
using Stacked = qx::test::Owning<CRSS14Stacked>;
using Omni = qx::test::Owning<CRSS14StackedOmni>;

// 300 µm modules of six 50 µm strokes, rendered at 10 µm per pixel; an
// inverse symbol is inverted back to dark bars.
GreyImage RenderDataBar(CBarcode& barcode, const std::string& data, float w = 300.0f)
{
    auto set = MakeParameterSet(50);
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(w);
    barcode.SetBarHeight(10000.0f);
    SetText(barcode, data);
    GreyImage image = qx::test::PlaceAndRender(barcode, set.get());
    // The parameter set is local to this function, so the barcode must let go of it before the
    // return, or it would keep a pointer to a destroyed object.
    barcode.SetOwnerObject(nullptr);
    if (barcode.IsInverse())
        image = qx::test::Inverted(image);
    return qx::test::WithMargins(image, 300, 30, 255);
}

// Builds the 14 digits a reader should report: zeros in front up to 13 digits, a cut after the
// 13th, then the check digit. "123456789012" becomes "0123456789012" and ends in 8.
std::string Gtin14(const std::string& data)
{
    // The std::min keeps the unsigned subtraction from wrapping when the data has 14 digits.
    std::string d = std::string(13 - std::min<std::size_t>(13, data.size()), '0') + data.substr(0, 13);
    return d + CRSSBase::ComputeCheckDigit(d.c_str(), 13);
}

TEST(DataBar, Rss14ModuleRunsMatchLibzint)
{
    for (const std::string data : {"0000000000000", "9999999999999", "0950110153000"}) {
        SCOPED_TRACE(data);
        Line barcode;
        const GreyImage image = RenderDataBar(barcode, data);
        const auto zint = qx::test::ZintEncode(BARCODE_DBAR_OMN, data);
        ASSERT_LT(zint.error, ZINT_ERROR) << zint.errorText;
        // A module is 30 pixels wide here (300 µm at 10 µm per pixel), which is the divisor that
        // turns pixel runs into modules. The middle row of the image is enough, since the bars run
        // its full height.
        EXPECT_EQ(qx::test::RowModuleRuns(image, image.height / 2, 30.0), qx::test::ZintRowRuns(zint, 0));
        // Four symbol characters of eight elements and two finder patterns of five give 42; the
        // guards are not in this count.
        ASSERT_EQ(barcode.GetElementWidths().size(), 42u);
    }
}

TEST(DataBar, Rss14DecodesInBothMarkings)
{
    struct Case {
        std::string data;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"0950110153000", Gtin14("0950110153000")},
        {"123456789012", Gtin14("123456789012")},   // 12 digits: a '0' in front
        {"09501101530009", Gtin14("0950110153000")}, // the given check digit is recomputed
    };
    for (const Case& c : cases) {
        for (const bool inverse : {false, true}) {
            SCOPED_TRACE(c.data + (inverse ? " inverse" : " normal"));
            Line barcode;
            barcode.SetInverse(inverse);
            const GreyImage image = RenderDataBar(barcode, c.data);
            const auto zx = qx::test::DecodeZXing(image, "DataBar");
            ASSERT_EQ(zx.size(), 1u);
            // A substring search, because a decoder may put more than the 14 digits into its text.
            EXPECT_NE(zx[0].text.find(c.expected), std::string::npos) << zx[0].text;
            const auto zb = qx::test::DecodeZbar(image);
            ASSERT_FALSE(zb.empty());
            EXPECT_NE(zb[0].text.find(c.expected), std::string::npos) << zb[0].text;
        }
    }
}

TEST(DataBar, Rss14DataChecks)
{
    struct Case {
        const char* data;
        bool flag;
        bool ok;
    };
    // The flag decides whether a 14th digit is accepted. That digit's value is not checked:
    // 1234567890123 has check digit 1, yet "12345678901234" passes. Empty data passes as well.
    const Case cases[] = {
        {"12345678901a", true, false}, {"12345678901234", true, true}, {"12345678901234", false, false},
        {"1234567890123", false, true}, {"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Line barcode;
        SetText(barcode, c.data);
        EXPECT_EQ(barcode.CheckData(c.flag), c.ok);
    }
}

TEST(DataBar, FailingDataKeepsThePreviousSegments)
{
    Line barcode;
    RenderDataBar(barcode, "0950110153000");
    const int before = barcode.GetSegmentCounter();
    // Taken after the first successful drawing, so that the failed Generate below has a state to
    // be compared with.
    const auto records = qx::test::Records(barcode);
    ASSERT_GT(before, 0);
    SetText(barcode, "12a");
    barcode.Generate(false);
    EXPECT_EQ(barcode.GetSegmentCounter(), before);
    EXPECT_EQ(qx::test::Records(barcode), records);
    // Equal records alone could both point to an emptied item, so the stroke item itself must
    // still hold strokes.
    EXPECT_FALSE(qx::test::StrokesOf(qx::test::ItemOf(records[1])).empty());
}

TEST(DataBar, CheckDigitDisplayTextAndWidthsBeforeGeneration)
{
    // Weights 3 and 1 alternate: 3 × 11 + 14 = 47, and 3 more reach the next ten.
    EXPECT_EQ(CRSSBase::ComputeCheckDigit("0950110153000", 13), '3');
    // Weights count from the right end, so dropping the leading zero changes nothing.
    EXPECT_EQ(CRSSBase::ComputeCheckDigit("950110153000", 12), '3');

    Stacked stacked;
    stacked.SetComposite(true);
    stacked.SetShowCheckDigit(true);
    SetText(stacked, "0950110153000");
    stacked.SetCompositeData("ABC");
    // The order is data, check digit, composite text: "0950110153000", "3", "ABC".
    EXPECT_STREQ(stacked.GetData(), "09501101530003ABC");
    stacked.SetShowCheckDigit(false);
    EXPECT_STREQ(stacked.GetData(), "0950110153000ABC");
    // Switching the composite off hides its text from GetData even though SetCompositeData was
    // called.
    stacked.SetComposite(false);
    EXPECT_STREQ(stacked.GetData(), "0950110153000");

    Line line;
    Stacked fresh;
    Omni omni;
    for (CBarcode* b : std::initializer_list<CBarcode*>{&line, &fresh, &omni}) {
        b->SetModuleWidth(250.0f);
        b->SetQuietZone(10.0f);
    }
    // In modules of 250 these are 106 and 60: the 96 modules of the linear symbol and the 50 of a
    // stacked one, plus 10. No text is set, so the width must not depend on data.
    EXPECT_FLOAT_EQ(line.GetWidth(false), 26500.0f);
    EXPECT_FLOAT_EQ(fresh.GetWidth(false), 15000.0f);
    EXPECT_FLOAT_EQ(omni.GetWidth(false), 15000.0f);
}

TEST(DataBar, QuietZonesIncludeTheLeadingLightWidth)
{
    Line barcode;
    barcode.SetQuietZone(10.0f);
    RenderDataBar(barcode, "0950110153000", 250.0f);
    float left = 0.0f, right = 0.0f;
    barcode.GetQuietZones(left, right);
    // The quiet zone is set in modules: 10 × 250 = 2500.
    EXPECT_FLOAT_EQ(right, 2500.0f);
    // The left guard's light module.
    EXPECT_FLOAT_EQ(left, 2500.0f + 250.0f);
}

TEST(DataBar, StackedRowHeights)
{
    Stacked barcode;
    barcode.SetSeparatorRatio(0.1f);
    barcode.SetModuleWidth(250.0f);
    barcode.SetBarHeight(13000.0f);
    SetText(barcode, "0950110153000");
    barcode.Generate(false);
    const float lw = 10.0f;
    // The separator takes 0.1 × 13000 = 1300, which leaves 11700 for the two rows.
    const float rest = 11700.0f;
    const std::vector<Band> bands = StrokeBands(barcode);
    ASSERT_EQ(bands.size(), 3u);
    // The rows share the rest 7 to 5 with the taller one at the bottom: 6825 below and 4875 above.
    // Half a stroke width is taken off where bands meet, so the bottom row ends at 6820 and the
    // separator starts at 6830. The tolerance of 3 is smaller than that half stroke of 5, so a
    // missing trim would show.
    const float bottom = rest * 7.0f / 12.0f;
    EXPECT_NEAR(bands[0].low, 0.0f, 3.0f);
    EXPECT_NEAR(bands[0].high, bottom - lw / 2.0f, 3.0f);
    EXPECT_NEAR(bands[1].low, bottom + lw / 2.0f, 3.0f);
    EXPECT_NEAR(bands[1].high, bottom + 1300.0f - lw / 2.0f, 3.0f);
    EXPECT_NEAR(bands[2].low, bottom + 1300.0f + lw / 2.0f, 3.0f);
    EXPECT_NEAR(bands[2].high, 13000.0f - lw / 2.0f, 3.0f);
}

TEST(DataBar, StackedOmniRowHeightsAndRatioLimit)
{
    Omni barcode;
    barcode.SetSeparatorRatio(0.1f);
    barcode.SetModuleWidth(250.0f);
    barcode.SetBarHeight(10000.0f);
    SetText(barcode, "0950110153000");
    barcode.Generate(false);
    const std::vector<Band> bands = StrokeBands(barcode);
    ASSERT_EQ(bands.size(), 5u);
    const float lw = 10.0f;
    // Three separator rows of 0.1 × 10000 = 1000 leave 7000, split evenly into 3500 for each data
    // row. The separators therefore start at 3500, 4500 and 5500, and the upper row at 6500.
    EXPECT_NEAR(bands[0].high, 3500.0f - lw / 2.0f, 3.0f);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(bands[i].low, 3500.0f + 1000.0f * (i - 1) + lw / 2.0f, 3.0f);
        EXPECT_NEAR(bands[i].high - bands[i].low, 1000.0f - lw, 3.0f);
    }
    EXPECT_NEAR(bands[4].low, 6500.0f + lw / 2.0f, 3.0f);

    // From a third on the rows would have no height: nothing new is drawn.
    const int before = barcode.GetSegmentCounter();
    Omni steep;
    // Three separators of 0.5 would need 1.5 times the height. The object is new, so null segments
    // mean that this call made none.
    steep.SetSeparatorRatio(0.5f);
    SetText(steep, "0950110153000");
    steep.Generate(false);
    EXPECT_EQ(steep.GetSegments(), nullptr);
    EXPECT_GT(before, 0);
}

TEST(DataBar, CloneKeepsClassAndValues)
{
    Stacked stacked;
    stacked.SetSeparatorRatio(0.2f);
    stacked.SetComposite(true);
    stacked.SetCompositeHeight(3.0f);
    stacked.SetCompositeModuleFactor(1.5f);
    SetText(stacked, "0950110153000");
    stacked.SetCompositeData("99123");
    auto clone = stacked.Clone();
    auto* copy = dynamic_cast<CRSS14Stacked*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // Declared after the clone, so it is destroyed first, while the copied object still exists.
    qx::test::DestroySegmentsOf guard{copy};
    EXPECT_FLOAT_EQ(copy->GetSeparatorRatio(), 0.2f);
    EXPECT_TRUE(copy->GetComposite());
    EXPECT_FLOAT_EQ(copy->GetCompositeHeight(), stacked.GetCompositeHeight());
    EXPECT_FLOAT_EQ(copy->GetCompositeModuleFactor(), 1.5f);
    // Different pointers show that the copy holds its own text and does not share the source's
    // buffer.
    ASSERT_NE(copy->GetCompositeText(), stacked.GetCompositeText());
    EXPECT_STREQ(copy->GetCompositeText(), "99123");

    Omni omni;
    omni.SetSeparatorRatio(0.25f);
    SetText(omni, "1");
    auto o = omni.Clone();
    qx::test::DestroySegmentsOf guard2{o.get()};
    ASSERT_NE(dynamic_cast<CRSS14StackedOmni*>(o.get()), nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<CRSS14StackedOmni*>(o.get())->GetSeparatorRatio(), 0.25f);

    auto byClass = stacked.CopyByClass();
    ASSERT_NE(dynamic_cast<CRSS14Stacked*>(byClass.get()), nullptr);
    EXPECT_STREQ(dynamic_cast<CRSS14Stacked*>(byClass.get())->GetCompositeText(), "99123");
}

TEST(DataBar, LongCompositeTextIsKeptWithoutOverflow)
{
    Stacked stacked;
    stacked.SetComposite(true);
    SetText(stacked, "0950110153000");
    const std::string text(5000, '1');
    stacked.SetCompositeData(text.c_str());
    EXPECT_EQ(std::string(stacked.GetCompositeText()), text);
    stacked.Generate(false);
    // A text of 5000 digits is too long for any composite size, but the linear part must still be
    // drawn.
    EXPECT_GT(stacked.GetSegmentCounter(), 0);
}

}  // namespace
