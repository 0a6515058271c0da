#include "core/barcode/databar/CRSS14.h"
#include "core/barcode/databar/CRSSExpanded.h"
#include "core/barcode/databar/CRSSLimited.h"
#include "core/barcode/databar/RssEncoders.h"
#include "tests/core/barcode/BarcodeTestKit.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/barcode/ZintOracle.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using qx::test::SetText;
using qx::test::Band;
using qx::test::StrokeBands;
using qx::test::GreyImage;
using qx::test::MakeParameterSet;
using Limited = qx::test::Owning<CRSSLimited>;
using Expanded = qx::test::Owning<CRSSExpanded>;
using Stacked = qx::test::Owning<CRSS14Stacked>;
using Omni = qx::test::Owning<CRSS14StackedOmni>;

constexpr int kMargin = 30;        // pixels added above and below
constexpr double kModulePx = 30.0;  // 300 µm modules at 10 µm per pixel

// 300 µm modules of six 50 µm strokes, 10 µm per pixel; an inverse symbol is
// inverted back to dark bars unless `keepInverse`.
GreyImage RenderLimitedExpanded(CBarcode& barcode, const std::string& data, float height = 10000.0f,
                                bool keepInverse = false)
{
    auto set = MakeParameterSet(50);
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(300.0f);
    barcode.SetBarHeight(height);
    SetText(barcode, data);
    // As the barcode path places it: the frame's height is the bar height
    // (a composite stands above it).
    int fx, fy, fw, fh;
    barcode.GetFrame(fx, fy, fw, fh);
    const float d = height / 1000.0f / static_cast<float>(fh);
    CTransMatrix placement;
    placement.Scale(d, d);
    barcode.SetMatrix(placement);
    qx::test::RasterDC dc(10.0);
    dc.SetParameterSet(set.get());
    qx::test::DrawRecords(dc, barcode.GetSegments());
    GreyImage image = dc.Render();
    barcode.SetOwnerObject(nullptr);
    if (barcode.IsInverse() && !keepInverse)
        image = qx::test::Inverted(image);
    return qx::test::WithMargins(image, 300, kMargin, 255);
}

// Image row at `y` µm above the bottom of a symbol whose marked area reaches `top` µm.
int RowAt(float y, float top)
{
    return kMargin + static_cast<int>(std::lround((top - y) / 10.0f));
}

// GS1 data with "#" for FNC1 in libzint's bracketed form, given the AIs.
struct Gs1Case {
    std::string data;  // ours
    std::string zint;  // "[AI]..." form
    bool zbar = true;  // zbar reads it right
};

const std::vector<Gs1Case>& ExpandedCases()
{
    static const std::vector<Gs1Case> cases = {
        {"01900123456789083103012233", "[01]90012345678908[3103]012233"},  // compressed kilogram method
        {"019001234567890810ABC123", "[01]90012345678908[10]ABC123"},
        // zbar 0.23 reads the "1" after this FNC1 as "Q"; libzint draws the
        // same modules and zxing-cpp reads them right.
        {"10ABC#21xyz-12", "[10]ABC[21]xyz-12", false},
        {"2112345#10A/B.C", "[21]12345[10]A/B.C"},
        {"0190012345678908392212345", "[01]90012345678908[3922]12345"},
        // A date after the item number without a weight, then a serial number.
        {"010950110153000311261215210041", "[01]09501101530003[11]261215[21]0041"},
    };
    return cases;
}

TEST(DataBarLimited, ModuleRunsMatchLibzint)
{
    for (const std::string data : {"0000000000000", "1999999999999", "0950110153000"}) {
        SCOPED_TRACE(data);
        Limited barcode;
        const GreyImage image = RenderLimitedExpanded(barcode, data);
        const auto zint = qx::test::ZintEncode(BARCODE_DBAR_LTD, data);
        ASSERT_LT(zint.error, ZINT_ERROR) << zint.errorText;
        EXPECT_EQ(qx::test::RowModuleRuns(image, image.height / 2, kModulePx), qx::test::ZintRowRuns(zint, 0));
    }
}

TEST(DataBarExpanded, OneRowMatchesLibzint)
{
    for (const Gs1Case& c : ExpandedCases()) {
        SCOPED_TRACE(c.data);
        Expanded barcode;
        barcode.SetSegmentsPerRow(22);
        const GreyImage image = RenderLimitedExpanded(barcode, c.data);
        ASSERT_EQ(barcode.GetRowCount(), 1);
        const auto zint = qx::test::ZintEncode(BARCODE_DBAR_EXP, c.zint, true);
        ASSERT_LT(zint.error, ZINT_ERROR) << zint.errorText;
        EXPECT_EQ(qx::test::RowModuleRuns(image, image.height / 2, kModulePx), qx::test::ZintRowRuns(zint, 0));
    }
}

// Reader texts without the brackets around AIs and without FNC1 marks.
std::string Plain(std::string text)
{
    std::erase_if(text, [](char c) { return c == '(' || c == ')' || c == '#' || c == '\x1d'; });
    return text;
}

TEST(DataBarExpanded, OneRowDecodesInBothMarkings)
{
    for (const Gs1Case& c : ExpandedCases()) {
        for (const bool inverse : {false, true}) {
            SCOPED_TRACE(c.data + (inverse ? " inverse" : " normal"));
            Expanded barcode;
            barcode.SetInverse(inverse);
            const GreyImage image = RenderLimitedExpanded(barcode, c.data);
            const auto zx = qx::test::DecodeZXing(image, "DataBarExpanded");
            ASSERT_EQ(zx.size(), 1u);
            EXPECT_EQ(Plain(zx[0].text), Plain(c.data));
            if (!c.zbar)
                continue;
            const auto zb = qx::test::DecodeZbar(image);
            ASSERT_FALSE(zb.empty());
            EXPECT_EQ(Plain(zb[0].text), Plain(c.data));
        }
    }
}

TEST(DataBarLimitedExpanded, DataChecks)
{
    struct Case {
        const char* data;
        const char* composite;  // null: none
        bool ok;
    };
    const Case limited[] = {
        {"1999999999999", nullptr, true},
        {"2000000000000", nullptr, false},
        {"01999999999999", nullptr, true},   // 14 digits of a small value
        {"10000000000000", nullptr, false},  // 14 digits beginning with 1
        {"123456789012a", nullptr, false},
        {"123456789012345", nullptr, false},
        {"1234", "123456789012345678901234567890", true},
        {"1234", "1234567890123456789012345678901", false},
    };
    for (const Case& c : limited) {
        SCOPED_TRACE(std::string("limited ") + c.data);
        Limited barcode;
        SetText(barcode, c.data);
        if (c.composite != nullptr)
            barcode.SetCompositeData(c.composite);
        EXPECT_EQ(barcode.CheckData(true), c.ok);
    }
    Limited none;
    EXPECT_FALSE(none.CheckData(true));

    const Case expanded[] = {
        {"", nullptr, true},
        {"0190012345678908", nullptr, true},
        {"10ab#21xyz", nullptr, true},
        {"^12", nullptr, false},
        {"1^2", nullptr, false},
        {"12^", nullptr, false},
        {"$1234", nullptr, false},
        {"1$234", nullptr, false},
    };
    for (const Case& c : expanded) {
        SCOPED_TRACE(std::string("expanded ") + c.data);
        Expanded barcode;
        SetText(barcode, c.data);
        EXPECT_EQ(barcode.CheckData(true), c.ok);
    }
}

TEST(DataBarLimitedExpanded, FailingDataKeepsThePreviousSegments)
{
    Limited limited;
    Expanded expanded;
    struct Case {
        CBarcode* barcode;
        std::string good, bad;
    };
    for (const Case& c : {Case{&limited, "1234567890123", "2000000000000"}, Case{&expanded, "10ABC", "10A^BC"}}) {
        SCOPED_TRACE(c.good);
        RenderLimitedExpanded(*c.barcode, c.good);
        const int before = c.barcode->GetSegmentCounter();
        const auto records = qx::test::Records(*c.barcode);
        ASSERT_GT(before, 0);
        SetText(*c.barcode, c.bad);
        c.barcode->Generate(false);
        EXPECT_EQ(c.barcode->GetSegmentCounter(), before);
        EXPECT_EQ(qx::test::Records(*c.barcode), records);
        EXPECT_FALSE(qx::test::StrokesOf(qx::test::ItemOf(records[1])).empty());
    }
}

// Data of 8 data characters (9 symbol characters with the check character).
const std::string kNineCharacters = "0190012345678908" "10ABCDEF";

TEST(DataBarExpanded, StackedRowsAndHeights)
{
    RssExpandedWidths widths{};
    ASSERT_EQ(EncodeRssExpanded(kNineCharacters, widths, false, 22), 9);

    Expanded barcode;
    barcode.SetSegmentsPerRow(4);
    barcode.SetSeparatorRatio(0.3f);
    barcode.SetModuleWidth(250.0f);
    barcode.SetBarHeight(10000.0f);
    SetText(barcode, kNineCharacters);
    barcode.Generate(false);
    // The encoder avoids a last row of one character.
    ASSERT_EQ(barcode.GetCharacterCount(), 10);
    ASSERT_EQ(barcode.GetRowCount(), 3);
    EXPECT_EQ(barcode.GetRowCharacters(0), 4);
    EXPECT_EQ(barcode.GetRowCharacters(1), 4);
    EXPECT_EQ(barcode.GetRowCharacters(2), 2);
    EXPECT_EQ(CRSSExpanded::RowModules(4), 102);

    // Rows of (H - sH) / 3, and 2 x 3 separator rows of sH / 6.
    const float lw = 10.0f;
    const float row = 7000.0f / 3.0f;
    const float sep = 500.0f;
    std::vector<Band> expected;
    float y = 0.0f;
    for (int r = 0; r < 3; ++r) {
        expected.push_back({y + lw / 2, y + row - lw / 2});
        y += row;
        for (int s = 0; s < 3 && r < 2; ++s, y += sep)
            expected.push_back({y + lw / 2, y + sep - lw / 2});
    }
    const std::vector<Band> bands = StrokeBands(barcode);
    ASSERT_EQ(bands.size(), expected.size());
    for (std::size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bands[i].low, expected[i].low, 3.0f);
        EXPECT_NEAR(bands[i].high, expected[i].high, 3.0f);
    }

    // The top row: light guard module, then dark from module 1 to module 101.
    Expanded fresh;  // records made with the parameter
    fresh.SetSegmentsPerRow(4);
    fresh.SetSeparatorRatio(0.3f);
    const GreyImage image = RenderLimitedExpanded(fresh, kNineCharacters);
    const auto runs = qx::test::RowModuleRuns(image, RowAt(10000.0f - row / 2, 10000.0f), kModulePx);
    int modules = 0;
    for (int r : runs)
        modules += r;
    EXPECT_EQ(modules, 101);
}

// Modules of image row `row` from `originPx`, sampled at their centres (1 = dark).
std::vector<int> ModulesAt(const GreyImage& image, int row, double originPx, int count)
{
    std::vector<int> modules;
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(originPx + (i + 0.5) * kModulePx);
        modules.push_back(x >= 0 && x < image.width && image.At(x, row) < 128 ? 1 : 0);
    }
    return modules;
}

TEST(DataBarExpanded, StackedRowsMatchLibzint)
{
    std::vector<Gs1Case> cases = ExpandedCases();
    // More rows, reversed rows and last rows of odd length drawn forward.
    cases.push_back({"90ABCDEF1234#91abcdef", "[90]ABCDEF1234[91]abcdef"});
    cases.push_back({"10A1B2C3D4E5F6G7H8", "[10]A1B2C3D4E5F6G7H8"});
    cases.push_back({"2112", "[21]12"});
    for (const Gs1Case& c : cases) {
        for (const int segments : {2, 4, 6, 8}) {
            SCOPED_TRACE(c.data + " segments " + std::to_string(segments));
            Expanded barcode;
            barcode.SetSegmentsPerRow(segments);
            barcode.SetSeparatorRatio(0.3f);
            const float H = 10000.0f;
            const GreyImage image = RenderLimitedExpanded(barcode, c.data, H);
            const int rows = barcode.GetRowCount();
            const auto zint = qx::test::ZintEncode(BARCODE_DBAR_EXPSTK, c.zint, true, -1, segments / 2);
            ASSERT_LT(zint.error, ZINT_ERROR) << zint.errorText;
            ASSERT_EQ(static_cast<int>(zint.rows.size()), 4 * rows - 3);
            const float rowHeight = (H - 0.3f * H) / static_cast<float>(rows);
            const float sep = rows > 1 ? 0.3f * H / (3.0f * static_cast<float>(rows - 1)) : 0.0f;
            // libzint's rows start at the top row's light guard module.
            ASSERT_EQ(zint.rows[0][0], 0);
            ASSERT_EQ(zint.rows[0][1], 1);
            const int topRow = RowAt(H - rowHeight / 2, H);
            int firstDark = 0;
            while (firstDark < image.width && image.At(firstDark, topRow) >= 128)
                ++firstDark;
            const double origin = firstDark - kModulePx;
            for (int r = 0; r < rows; ++r) {
                const float top = H - static_cast<float>(r) * (rowHeight + 3.0f * sep);
                SCOPED_TRACE(r);
                EXPECT_EQ(qx::test::RowModuleRuns(image, RowAt(top - rowHeight / 2, H), kModulePx),
                          qx::test::ZintRowRuns(zint, 4 * r));
                if (r + 1 == rows)
                    break;
                // The gap below: the row's separator, the middle separator and
                // the next row's separator, module by module.
                for (int band = 0; band < 3; ++band) {
                    SCOPED_TRACE("band " + std::to_string(band));
                    const int y = RowAt(top - rowHeight - (0.5f + static_cast<float>(band)) * sep, H);
                    EXPECT_EQ(ModulesAt(image, y, origin, zint.width), zint.rows[static_cast<std::size_t>(4 * r + 1 + band)]);
                }
            }
        }
    }
}

// Right end (normalised, from the frame's left edge) of the strokes of every
// band, by the band's lower edge.
std::map<int, float> BandEnds(const CBarcode& barcode)
{
    int fx, fy, fw, fh;
    barcode.GetFrame(fx, fy, fw, fh);
    std::map<int, float> ends;
    for (const PPath* record : qx::test::Records(barcode)) {
        const float origin = record->GetMatrix()->tx - static_cast<float>(fx);
        for (const auto& s : qx::test::StrokesOf(qx::test::ItemOf(record))) {
            const int low = std::min(s.y1, s.y2);
            const float end = origin + static_cast<float>(s.x1) + barcode.GetLineWidth() / 2.0f;
            auto [it, added] = ends.emplace(low, end);
            if (!added)
                it->second = std::max(it->second, end);
        }
    }
    return ends;
}

TEST(DataBarInverse, StackedRowsEndTogether)
{
    Stacked stacked;
    Omni omni;
    for (CBarcode* b : std::initializer_list<CBarcode*>{&stacked, &omni}) {
        b->SetInverse(true);
        b->SetQuietZone(0.0f);
        // Wider light elements make the rows differ in length.
        b->SetSpaceFactor(1.5f);
        b->SetModuleWidth(250.0f);
        b->SetBarHeight(10000.0f);
        for (const std::string data : {"0950110153000", "0000000000000", "9999999999999"}) {
            SCOPED_TRACE(data);
            // The frame fits the widths of the last generation: twice.
            for (int pass = 0; pass < 2; ++pass) {
                SetText(*b, data);
                b->Generate(false);
            }
            const auto ends = BandEnds(*b);
            ASSERT_GE(ends.size(), 3u);
            float hi = -1e9f;
            for (const auto& [low, end] : ends)
                hi = std::max(hi, end);
            // Every band reaches the common end, or stops one module short of
            // it where its row closes with a dark (unmarked) guard module:
            // within one unit, plus the rounding of stroke positions.
            const float module = 250.0f * b->GetScale();
            for (const auto& [low, end] : ends) {
                SCOPED_TRACE(low);
                const float gap = hi - end;
                EXPECT_TRUE(gap <= 1.5f || std::fabs(gap - module) <= 1.5f) << gap;
            }
        }
    }
}

// The composite separator band of RSS Limited is the row's complement, with
// the guards and their neighbours light, in both markings.
TEST(DataBarInverse, LimitedSeparatorBandIsTheRowsComplement)
{
    for (const bool inverse : {false, true}) {
        SCOPED_TRACE(inverse ? "inverse" : "normal");
        Limited barcode;
        barcode.SetInverse(inverse);
        barcode.SetComposite(true);
        barcode.SetModuleWidth(300.0f);
        barcode.SetCompositeSeparatorHeight(2.0f);  // 600 µm
        const float H = 10000.0f;
        const GreyImage image = RenderLimitedExpanded(barcode, "1234567890123", H);
        const std::vector<int>& e = barcode.GetElementWidths();
        ASSERT_EQ(e.size(), 42u);
        std::vector<int> widths = {1, 1};
        widths.insert(widths.end(), e.begin(), e.end());
        widths.push_back(1);
        widths.push_back(1);
        // Module 1 (the guard's dark module) is the row's first dark pixel.
        const int rowY = RowAt(H / 2, H + 600.0f);
        const int bandY = RowAt(H + 300.0f, H + 600.0f);
        int first = 0;
        while (first < image.width && image.At(first, rowY) > 127)
            ++first;
        const double origin = first - kModulePx;
        int module = 0;
        int mismatches = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const bool rowDark = i % 2 == 1;
            const bool bandDark = i >= 4 && i < widths.size() - 3 && !rowDark;
            for (int m = 0; m < widths[i]; ++m, ++module) {
                const int x = static_cast<int>(origin + (module + 0.5) * kModulePx);
                mismatches += (image.At(x, rowY) < 128) != rowDark;
                mismatches += (image.At(x, bandY) < 128) != bandDark;
            }
        }
        EXPECT_EQ(module, 74);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(DataBarLimited, WidthTextAndQuietZones)
{
    Limited fresh;
    fresh.SetModuleWidth(250.0f);
    fresh.SetQuietZone(10.0f);
    EXPECT_FLOAT_EQ(fresh.GetWidth(false), 21000.0f);

    Limited text;
    text.SetComposite(true);
    text.SetShowCheckDigit(true);
    SetText(text, "1234567890123");
    text.SetCompositeData("ABC");
    EXPECT_STREQ(text.GetData(), "1234567890123ABC");

    // In inverse marking the quiet zones are marked: the first marked run is
    // the leading quiet zone and the guard's light module, the last one the
    // trailing quiet zone.
    struct Case {
        bool separate;
        int leading, trailing;
    };
    for (const Case& c : {Case{false, 11, 10}, Case{true, 10, 5}}) {
        SCOPED_TRACE(c.separate);
        Limited barcode;
        barcode.SetInverse(true);
        barcode.SetQuietZone(10.0f);
        barcode.SetExtraElement(5.0f);
        barcode.SetSeparateQuietZones(c.separate);
        const GreyImage image = RenderLimitedExpanded(barcode, "1234567890123", 10000.0f, true);
        const auto runs = qx::test::RowModuleRuns(image, image.height / 2, kModulePx);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front(), c.leading);
        EXPECT_EQ(runs.back(), c.trailing);
        float left = 0.0f, right = 0.0f;
        barcode.GetQuietZones(left, right);
        EXPECT_FLOAT_EQ(left, 3000.0f);
        EXPECT_FLOAT_EQ(right, 3000.0f);
    }
}

TEST(DataBarLimitedExpanded, ClonesAndCopiesKeepClassValuesAndTexts)
{
    Limited limited;
    limited.SetComposite(true);
    limited.SetCompositeHeight(3.0f);
    limited.SetCompositeSeparatorHeight(2.0f);
    limited.SetCompositeModuleFactor(1.5f);
    limited.SetSeparateQuietZones(true);
    limited.SetLinearHidden(true);
    SetText(limited, "1234567890123");
    limited.SetCompositeData("99123");
    std::vector<std::unique_ptr<CBarcode>> limitedCopies;
    limitedCopies.push_back(limited.Clone());
    limitedCopies.push_back(limited.CopyByClass());
    for (auto& copy : limitedCopies) {
        auto* c = dynamic_cast<CRSSLimited*>(copy.get());
        ASSERT_NE(c, nullptr);
        qx::test::DestroySegmentsOf guard{c};
        EXPECT_TRUE(c->GetComposite());
        EXPECT_FLOAT_EQ(c->GetCompositeHeight(), limited.GetCompositeHeight());
        EXPECT_FLOAT_EQ(c->GetCompositeSeparatorHeight(), limited.GetCompositeSeparatorHeight());
        EXPECT_FLOAT_EQ(c->GetCompositeModuleFactor(), 1.5f);
        EXPECT_TRUE(c->GetSeparateQuietZones());
        EXPECT_TRUE(c->GetLinearHidden());
        ASSERT_NE(c->GetCompositeText(), limited.GetCompositeText());
        EXPECT_STREQ(c->GetCompositeText(), "99123");
        EXPECT_STREQ(c->GetDataText(), "1234567890123");
    }
    {
        Limited copy(limited);
        ASSERT_NE(copy.GetCompositeText(), limited.GetCompositeText());
        EXPECT_STREQ(copy.GetCompositeText(), "99123");
    }

    Expanded expanded;
    expanded.SetSeparatorRatio(0.25f);
    expanded.SetSegmentsPerRow(6);
    SetText(expanded, "10ABC");
    std::vector<std::unique_ptr<CBarcode>> expandedCopies;
    expandedCopies.push_back(expanded.Clone());
    expandedCopies.push_back(expanded.CopyByClass());
    for (auto& copy : expandedCopies) {
        auto* c = dynamic_cast<CRSSExpanded*>(copy.get());
        ASSERT_NE(c, nullptr);
        qx::test::DestroySegmentsOf guard{c};
        EXPECT_FLOAT_EQ(c->GetSeparatorRatio(), 0.25f);
        EXPECT_EQ(c->GetSegmentsPerRow(), 6);
    }
}

TEST(DataBarLimited, LongCompositeTextFailsCleanly)
{
    Limited barcode;
    barcode.SetComposite(true);
    SetText(barcode, "1234567890123");
    const std::string text(5000, '1');
    barcode.SetCompositeData(text.c_str());
    EXPECT_EQ(std::string(barcode.GetCompositeText()), text);
    EXPECT_FALSE(barcode.CheckData(true));
    barcode.Generate(false);
    EXPECT_EQ(barcode.GetSegments(), nullptr);

    // The composite encoders refuse it too.
    CompositeRows rows{};
    EXPECT_EQ(EncodeComposite3(text, rows), 0);
    EXPECT_EQ(EncodeComposite2(text, rows), 0);
}

// A composite that does not fit: the linear symbol and its separator band,
// nothing above them.
TEST(DataBarLimited, UnfitCompositeDrawsLinearPartAndBand)
{
    Limited barcode;
    barcode.SetComposite(true);
    barcode.SetModuleWidth(250.0f);
    barcode.SetBarHeight(10000.0f);
    barcode.SetCompositeSeparatorHeight(2.0f);
    SetText(barcode, "1234567890123");
    barcode.SetCompositeData(std::string(30, '~').c_str());  // no composite takes "~"
    barcode.Generate(false);
    const std::vector<Band> bands = StrokeBands(barcode);
    ASSERT_EQ(bands.size(), 2u);
    const float lw = 10.0f;
    EXPECT_NEAR(bands[0].low, 0.0f, 3.0f);
    EXPECT_NEAR(bands[0].high, 10000.0f - lw, 3.0f);
    EXPECT_NEAR(bands[1].low, 10000.0f - lw - lw / 16.0f, 3.0f);
    EXPECT_NEAR(bands[1].high, 10000.0f - lw + 500.0f + lw / 16.0f, 3.0f);
}

}  // namespace

namespace {

// The composite component above the linear part, compared module by module
// with libzint's DBAR_LTD_CC (3 columns) and DBAR_STK_CC (2 columns): the
// linear row's first bar fixes the module grid, and every composite row and
// the separator band must show libzint's modules at their places.
struct CompositeCase {
    std::string text, zint;
};

void ExpectCompositeLikeZint(bool limited, bool inverse, const CompositeCase& c)
{
    SCOPED_TRACE(std::string(limited ? "limited " : "stacked ") + (inverse ? "inverse " : "normal ") + c.text);
    const std::string digits = "1234567890123";
    const float H = 10000.0f, W = 300.0f, lw = 50.0f;
    std::unique_ptr<CBarcode> owner;
    float compositeBottom = 0.0f, rowHeight = 0.0f, separatorY = 0.0f, linearY = 0.0f;
    CompositeRows rows{};
    const int n = limited ? EncodeComposite3(c.text, rows) : EncodeComposite2(c.text, rows);
    ASSERT_GT(n, 0);
    if (limited) {
        auto b = std::make_unique<Limited>();
        b->SetModuleWidth(W);
        b->SetCompositeSeparatorHeight(2.0f);
        b->SetCompositeHeight(12.0f);
        b->SetComposite(true);
        compositeBottom = H + 2.0f * W + lw;
        rowHeight = std::max(100.0f, (12.0f * W - static_cast<float>(n) * lw / 2.0f) / static_cast<float>(n));
        separatorY = H - lw + W;
        linearY = (H - lw) / 2.0f;
        owner = std::move(b);
    } else {
        auto b = std::make_unique<Stacked>();
        b->SetModuleWidth(W);
        b->SetCompositeSeparatorHeight(2.0f);
        b->SetCompositeHeight(12.0f);
        b->SetComposite(true);
        compositeBottom = H + 2.0f * W;
        rowHeight = 12.0f * W / static_cast<float>(n);
        separatorY = H + W;
        linearY = 7.0f / 12.0f * (H - 0.1f * H) / 2.0f;
        owner = std::move(b);
    }
    owner->SetInverse(inverse);
    owner->SetCompositeData(c.text.c_str());
    const float top = compositeBottom + static_cast<float>(n) * rowHeight + lw / 2.0f;
    const GreyImage image = RenderLimitedExpanded(*owner, digits, H);
    const bool ccb = n > (limited ? 8 : 12);
    const auto z = qx::test::ZintEncode(limited ? BARCODE_DBAR_LTD_CC : BARCODE_DBAR_STK_CC, c.zint, true,
                                        ccb ? 2 : 1, 0, 0, digits);
    ASSERT_LT(z.error, ZINT_ERROR) << z.errorText;
    ASSERT_GE(static_cast<int>(z.rows.size()), n + 2);
    const std::vector<int>& linear = z.rows.back();
    const int firstBar = static_cast<int>(std::find(linear.begin(), linear.end(), 1) - linear.begin());
    const int linearRow = RowAt(linearY, top);
    int px = 0;
    while (px < image.width && image.At(px, linearRow) > 127)
        ++px;
    ASSERT_LT(px, image.width);
    auto expectRow = [&](int imageRow, const std::vector<int>& modules, int from, int to, const char* what) {
        int mismatches = 0;
        for (int m = from; m < to; ++m) {
            const int x = static_cast<int>(px + (m - firstBar + 0.5) * kModulePx);
            mismatches += (image.At(x, imageRow) < 128) != (modules[static_cast<std::size_t>(m)] != 0);
        }
        EXPECT_EQ(mismatches, 0) << what;
    };
    for (int r = 0; r < n; ++r) {
        SCOPED_TRACE(r);
        const float y = compositeBottom + (static_cast<float>(n - r) - 0.5f) * rowHeight;
        // The row from its first bar to its stop bar, and one light module
        // each side (the margin columns of inverse marking).
        const std::vector<int>& row = z.rows[static_cast<std::size_t>(r)];
        const auto from = std::find(row.begin(), row.end(), 1) - row.begin() - 1;
        const auto to = row.rend() - std::find(row.rbegin(), row.rend(), 1) + 1;
        expectRow(RowAt(y, top), row, static_cast<int>(std::max<std::ptrdiff_t>(from, 0)),
                  static_cast<int>(std::min<std::ptrdiff_t>(to, z.width)), "composite row");
    }
    // The separator band under the composite, over the linear symbol's width.
    const auto first = std::find(linear.begin(), linear.end(), 1) - linear.begin();
    const auto last = linear.rend() - std::find(linear.rbegin(), linear.rend(), 1);
    expectRow(RowAt(separatorY, top), z.rows[static_cast<std::size_t>(n)], static_cast<int>(first),
              static_cast<int>(last), "separator");
}

TEST(DataBarComposite, PlacedAboveTheLinearPartLikeLibzint)
{
    const CompositeCase cases[] = {
        {"1199123110ABC", "[11]991231[10]ABC"},
        {"21A1B2C3D4#99x%y&z(1)", "[21]A1B2C3D4[99]x%y&z(1)"},
        {"2401234567890123456789#91XYZ", "[240]1234567890123456789[91]XYZ"},
    };
    for (const CompositeCase& c : cases)
        for (const bool limited : {true, false})
            for (const bool inverse : {false, true})
                ExpectCompositeLikeZint(limited, inverse, c);
}

}  // namespace

namespace {

// Every segments-per-row value the reader accepts, odd ones included, on a
// symbol of about 18 characters: the rows the count asks for and three
// separator rows in every gap.
TEST(DataBarExpanded, EverySegmentsPerRowValue)
{
    const std::string data = "0195012345678903" "10ABCDEFGHIJKLMNOPQRST00000";
    for (int g = 2; g <= 22; ++g) {
        SCOPED_TRACE(g);
        Expanded barcode;
        barcode.SetSegmentsPerRow(g);
        barcode.SetSeparatorRatio(0.3f);
        barcode.SetModuleWidth(250.0f);
        barcode.SetBarHeight(20000.0f);
        SetText(barcode, data);
        barcode.Generate(false);
        const int c = barcode.GetCharacterCount();
        ASSERT_GE(c, 18);
        const int rows = (c + g - 1) / g;
        EXPECT_EQ(barcode.GetRowCount(), rows);
        int total = 0;
        for (int r = 0; r < rows; ++r)
            total += barcode.GetRowCharacters(r);
        EXPECT_EQ(total, c);
        EXPECT_EQ(StrokeBands(barcode).size(), static_cast<std::size_t>(rows + 3 * (rows - 1)));
    }
}

}  // namespace
