#include "core/barcode/CBarcode.h"

#include "core/barcode/Symbology.h"
#include "core/barcode/linear/CBC128.h"
#include "tests/core/barcode/BarcodeTestKit.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using qx::BarElement;
using qx::test::ItemOf;
using qx::test::MakeParameterSet;
using qx::test::Owning;
using qx::test::Records;
using qx::test::StrokesOf;

namespace {

// A symbology of fixed width whose symbol is one bar per data character, each
// `bar` µm wide, separated by one module. Data "bad" fails the check.
class CFixedBarcode : public CBarcode {
public:
    float width = 2000.0f;  // µm
    float bar = 250.0f;     // µm

    float GetWidth(bool) override { return width; }
    bool CheckData(bool) const override { return GetDataText() == nullptr || std::strcmp(GetDataText(), "bad") != 0; }
    std::unique_ptr<CBarcode> Clone() const override { return std::make_unique<CFixedBarcode>(*this); }
    std::unique_ptr<CBarcode> CopyByClass() const override
    {
        auto copy = std::make_unique<CFixedBarcode>();
        copy->Assign(*this);
        return copy;
    }
    void Generate(bool useParameter) override
    {
        if (GetDataText() == nullptr || !CheckData(true))
            return;
        m_iSegmentCounter = 0;
        ComputeLineLayout(useParameter);
        float x = DrawLeadingQuietZone();
        for (const char* p = GetDataText(); *p != '\0'; ++p) {
            x = DrawBar(CPointF(x, 0.0f), bar * m_fScale, m_fHeight, true);
            x += m_fModuleWidth * m_fScale;
        }
        DrawTrailingQuietZone(x);
    }
};

using FixedBarcode = Owning<CFixedBarcode>;

struct FrameCase {
    float width, height;
    int x, y, w, h, result;
};

TEST(BarcodeFrame, FollowsTheAspectOfWidthAndHeight)
{
    const FrameCase cases[] = {
        {2000, 1000, -32768, -16383, 65535, 32767, 32767},  // 2:1
        {1000, 2000, -16383, -32768, 32767, 65535, 32767},  // 1:2
        {1000, 1000, -32767, -32768, 65535, 65535, 65535},  // square: the second branch
        {4000, 1000, -32768, -8191, 65535, 16383, 16383},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        FixedBarcode barcode;
        barcode.width = c.width;
        barcode.SetBarHeight(c.height);
        EXPECT_EQ(barcode.ComputeFrame(), c.result);
        int x, y, w, h;
        barcode.GetFrame(x, y, w, h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(BarcodeSettings, SizesBelowOneMicrometreBecomeOne)
{
    FixedBarcode barcode;
    barcode.SetSize(0.5f, 0.0f);
    EXPECT_EQ(barcode.GetModuleWidth(), 1.0f);
    EXPECT_EQ(barcode.GetHeight(), 1.0f);
    barcode.SetModuleWidth(std::nanf(""));
    EXPECT_EQ(barcode.GetModuleWidth(), 1.0f);
    barcode.SetModuleWidth(2.5f);
    EXPECT_EQ(barcode.GetModuleWidth(), 2.5f);
}

struct LayoutCase {
    const char* name;
    int lineWidth;     // parameter LineWidth; 0: no owner
    int overlap;       // per mille
    float module;      // W, µm
    int narrowCount;
    float narrowGapUm; // before scaling
    float expectedLw;  // µm used for the layout
    float expectedOv;
};

TEST(StrokeLayoutRule, CasesOfWidthAndLine)
{
    const struct {
        float width, lineWidth, pitch;
        int count;
        float gap;  // pitch + gap: the distance of neighbouring centres
    } cases[] = {
        {500, 180, 180, 3, 160 - 180},  // 2.8 lines: three strokes 160 apart
        {500, 50, 50, 10, 0},           // a whole number of lines: abutting strokes
        {500, 450, 450, 2, 50 - 450},   // a hair wider than the line: two strokes
        {180, 180, 180, 1, 0},          // as wide as the line: one stroke
        {90, 100, 100, 1, -10},         // narrower: one stroke on its centre line
        {250, 100, 50, 4, 0},           // overlap 0.5: centres 50 apart, edges on the bar's
        {0, 100, 100, 0, -100},         // no width, no stroke
        {300, 0, 0, 0, 300},            // no line, no stroke
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " / " + std::to_string(c.lineWidth));
        const qx::StrokeLayout layout = qx::LayoutStrokes(c.width, c.lineWidth, c.pitch);
        EXPECT_EQ(layout.count, c.count);
        EXPECT_NEAR(layout.gap, c.gap, 1e-3);
    }
}

TEST(StrokeLayoutRule, OuterEdgesOnTheElementsEdgesAndNoGap)
{
    for (const float width : {37.0f, 100.0f, 250.0f, 333.0f, 500.0f, 1000.0f, 2500.0f}) {
        for (const float lineWidth : {10.0f, 50.0f, 100.0f, 180.0f, 250.0f, 300.0f, 450.0f}) {
            for (const float overlap : {1.0f, 0.8f}) {
                SCOPED_TRACE(std::to_string(width) + " / " + std::to_string(lineWidth) + " / " +
                             std::to_string(overlap));
                const float pitch = lineWidth * overlap;
                const qx::StrokeLayout layout = qx::LayoutStrokes(width, lineWidth, pitch);
                const float step = pitch + layout.gap;
                if (width <= lineWidth) {
                    EXPECT_EQ(layout.count, 1);
                    EXPECT_NEAR(step, width, 1e-3);  // the stroke's centre: half of it
                    continue;
                }
                ASSERT_GE(layout.count, 2);
                EXPECT_NEAR(lineWidth + static_cast<float>(layout.count - 1) * step, width, 1e-2);
                EXPECT_LE(step, pitch * 1.001f);
                // One stroke fewer would leave a gap.
                if (layout.count > 2) {
                    EXPECT_GT((width - lineWidth) / static_cast<float>(layout.count - 2), pitch);
                }
            }
        }
    }
}

TEST(BarcodeLayout, StrokeCountsAndGapsFollowTheParameter)
{
    const LayoutCase cases[] = {
        {"lw 100, 250 bar: three strokes overlapping by 25", 100, 1000, 250, 3, -25, 100, 1},
        {"lw 100, 90 bar still one stroke", 100, 0, 90, 1, -10, 100, 1},
        {"LineWidth 5 laid out for 10", 5, 0, 40, 4, 0, 10, 1},
        {"no owner", 0, 0, 250, 25, 0, 10, 1},
        {"overlap 0.5: the last stroke's edge on the bar's edge", 100, 500, 250, 4, 0, 100, 0.5f},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = MakeParameterSet(c.lineWidth == 0 ? 77 : c.lineWidth, c.overlap);
        FixedBarcode barcode;
        barcode.SetBarHeight(1000);  // 2:1, frame width 65535
        barcode.SetModuleWidth(c.module);
        if (c.lineWidth != 0)
            barcode.SetOwnerObject(set.get());
        barcode.SetParameter(ParamRef::Index(1));
        barcode.SetData("A", 1);
        barcode.ComputeLineLayout(true);
        const float k = barcode.GetScale();
        EXPECT_FLOAT_EQ(k, 65535.0f / 2000.0f);
        const qx::StrokeLayout& narrow = barcode.GetStrokeLayout(BarElement::NarrowBar);
        EXPECT_EQ(narrow.count, c.narrowCount);
        EXPECT_NEAR(narrow.gap, c.narrowGapUm * k, 1e-3);
        EXPECT_FLOAT_EQ(barcode.GetLineWidth(), c.expectedLw * k);
        EXPECT_FLOAT_EQ(barcode.GetOverlap(), c.expectedOv);
        EXPECT_FLOAT_EQ(barcode.GetPitch(), c.expectedLw * c.expectedOv * k);
    }
}

TEST(BarcodeLayout, EveryElementKindHasItsWidth)
{
    // lw 100, ov 1: W 250, R 3, S 1.5, G 2, Q 10, E 4. An element of width b
    // takes ceil((b - 100) / 100) + 1 strokes, (b - 100) / (n - 1) apart.
    auto set = MakeParameterSet(100);
    FixedBarcode barcode;
    barcode.SetBarHeight(1000);
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(250);
    barcode.SetWideRatio(3);
    barcode.SetSpaceFactor(1.5f);
    barcode.SetCharGap(2);
    barcode.SetExtraElement(4);
    barcode.SetData("A", 1);
    barcode.ComputeLineLayout(true);
    const float k = barcode.GetScale();
    struct {
        BarElement kind;
        int count;
        float gapUm;
    } const expected[] = {
        {BarElement::WideBar, 8, 650.0f / 7 - 100},      // 750
        {BarElement::QuietZone, 25, 0},                  // 2500
        {BarElement::Extra, 10, 0},                      // 1000
        {BarElement::NarrowSpace, 4, 275.0f / 3 - 100},  // 375
        {BarElement::WideSpace, 12, 1025.0f / 11 - 100}, // 1125
        {BarElement::CharGap, 5, 0},                     // 500
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(static_cast<int>(e.kind));
        EXPECT_EQ(barcode.GetStrokeLayout(e.kind).count, e.count);
        EXPECT_NEAR(barcode.GetStrokeLayout(e.kind).gap, e.gapUm * k, 1e-3);
    }
    EXPECT_FLOAT_EQ(barcode.GetParameterLineWidth(), 100.0f);
    barcode.SetParameter(ParamRef::Index(2));
    EXPECT_FLOAT_EQ(barcode.GetParameterLineWidth(), -1.0f);
}

namespace {

struct SymbolCase {
    const char* word;
    const char* data;
    float moduleUm;
    int lineWidth;
};

// Calls `look(const CBarcode&)` with a new barcode of the case, generated with its parameter.
template <class Look>
void Generated(const SymbolCase& c, Look&& look)
{
    std::unique_ptr<CBarcode> barcode = qx::FindSymbology(c.word)->make();
    qx::test::DestroySegmentsOf destroy{barcode.get()};
    auto set = MakeParameterSet(c.lineWidth);
    barcode->SetSize(c.moduleUm, 10000.0f);
    barcode->SetOwnerObject(set.get());
    barcode->SetParameter(ParamRef::Index(1));
    qx::test::SetText(*barcode, c.data);
    barcode->Generate(true);
    look(static_cast<const CBarcode&>(*barcode));
}

// Every segment's strokes of the symbol, generated with its parameter.
std::vector<std::vector<std::array<int, 4>>> DrawnStrokes(const SymbolCase& c)
{
    std::vector<std::vector<std::array<int, 4>>> segments;
    Generated(c, [&segments](const CBarcode& barcode) {
        for (const PPath* record : Records(barcode)) {
            segments.emplace_back();
            for (const auto& s : StrokesOf(ItemOf(record)))
                segments.back().push_back({s.x1, s.y1, s.x2, s.y2});
        }
    });
    return segments;
}

}  // namespace

// A new symbol's segments are each given room for just the strokes they draw, so
// that none needs a block of its own: the strokes of every segment lie in its room.
TEST(BarcodeLayout, ANewSymbolsSegmentsHoldTheirStrokesInTheirRooms)
{
    const SymbolCase cases[] = {
        {"EAN13", "590123412345", 330.0f, 30}, {"EAN8", "9638507", 500.0f, 50},
        {"BC128", "AB12", 330.0f, 30},         {"BC128", "x~9", 250.0f, 20},
        {"BC39", "A17", 300.0f, 45},           {"BC93", "CODE 93", 330.0f, 30},
        {"BC25I", "123456", 330.0f, 30},       {"BC25", "4711", 400.0f, 30},
    };
    for (const SymbolCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.data);
        int strokes = 0;
        Generated(c, [&strokes](const CBarcode& barcode) {
            for (const PPath* record : Records(barcode)) {
                const auto* item = dynamic_cast<const CBarcodeStrokes*>(ItemOf(record));
                ASSERT_NE(item, nullptr);
                strokes += item->GetStrokeCount();
                EXPECT_TRUE(item->IsInRoom())
                    << item->GetStrokeCount() << " strokes, " << item->GetStoredBytes() << " bytes";
            }
        });
        EXPECT_GT(strokes, 0);
    }
}

// Generation keeps the layouts it repeats; symbols of other settings, drawn in
// turn or on two threads at once, draw exactly as each does alone.
TEST(BarcodeLayout, SymbolsOfOtherSettingsInTurnDrawAsEachAlone)
{
    const SymbolCase cases[] = {
        {"EAN13", "590123412345", 330.0f, 30}, {"EAN13", "590123412345", 500.0f, 30},
        {"EAN13", "400638133393", 330.0f, 50}, {"EAN8", "9638507", 330.0f, 30},
        {"BC128", "AB12", 330.0f, 30},         {"BC128", "AB12", 250.0f, 20},
        {"BC39", "A17", 300.0f, 30},           {"BC39", "A17", 300.0f, 45},
    };
    constexpr std::size_t n = std::size(cases);
    // Alone: each on a thread of its own, which has kept nothing yet.
    std::vector<std::vector<std::vector<std::array<int, 4>>>> alone(n);
    for (std::size_t i = 0; i < n; ++i)
        std::thread([&, i] { alone[i] = DrawnStrokes(cases[i]); }).join();
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_FALSE(alone[i].empty()) << cases[i].word;

    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_TRUE(DrawnStrokes(cases[i]) == alone[i]) << "in turn: " << cases[i].word << " " << i;

    // Two threads, in opposite orders.
    std::vector<int> wrong(2, 0);
    auto run = [&](int thread) {
        for (int round = 0; round < 20; ++round)
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t i = thread == 0 ? k : n - 1 - k;
                if (DrawnStrokes(cases[i]) != alone[i])
                    ++wrong[static_cast<std::size_t>(thread)];
            }
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

// A symbol drawn again for other data or settings, some of its digits' segments as
// the last time, draws exactly as the same symbol does when each drawing is on a
// thread of its own, which has kept nothing of the drawings before.
TEST(BarcodeLayout, ASymbolDrawnAgainDrawsAsOnAThreadThatKeptNothing)
{
    struct Step {
        const char* data;
        float heightUm;
        bool inverse;
        float moduleUm;
    };
    const Step steps[] = {
        {"400638100000", 10000.0f, false, 330.0f}, {"400638100001", 10000.0f, false, 330.0f},
        {"400638100019", 10000.0f, false, 330.0f}, {"400638100019", 12000.0f, false, 330.0f},
        {"400638100020", 12000.0f, true, 330.0f},  {"400638100021", 12000.0f, true, 330.0f},
        {"400638100021", 12000.0f, false, 500.0f}, {"400638100000", 10000.0f, false, 330.0f},
        {"401638100000", 10000.0f, false, 330.0f}, {"402638100000", 10000.0f, false, 330.0f},
        {"409638100000", 10000.0f, false, 330.0f}, {"409638100000", 10000.0f, true, 330.0f},
    };
    struct Drawn {
        std::vector<std::vector<std::array<int, 4>>> strokes;
        std::vector<CTransMatrix> placements;
        bool operator==(const Drawn&) const = default;
    };
    for (const char* word : {"EAN13", "UPC_A"}) {
        auto set = MakeParameterSet(30);
        const std::size_t digits = std::string_view(word) == "EAN13" ? 12 : 11;
        auto draw = [&](CBarcode& barcode, const Step& step) {
            barcode.SetSize(step.moduleUm, step.heightUm);
            barcode.SetInverse(step.inverse);
            barcode.SetOwnerObject(set.get());
            barcode.SetParameter(ParamRef::Index(1));
            qx::test::SetText(barcode, std::string(step.data).substr(12 - digits));
            barcode.Generate(true);
            Drawn drawn;
            for (const PPath* record : Records(barcode)) {
                drawn.placements.push_back(*record->GetMatrix());
                drawn.strokes.emplace_back();
                for (const auto& s : StrokesOf(ItemOf(record)))
                    drawn.strokes.back().push_back({s.x1, s.y1, s.x2, s.y2});
            }
            return drawn;
        };
        std::unique_ptr<CBarcode> again = qx::FindSymbology(word)->make();
        qx::test::DestroySegmentsOf destroy{again.get()};
        std::unique_ptr<CBarcode> alone = qx::FindSymbology(word)->make();
        qx::test::DestroySegmentsOf destroyAlone{alone.get()};
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(word) + " " + step.data);
            const Drawn got = draw(*again, step);
            Drawn expected;
            std::thread([&] { expected = draw(*alone, step); }).join();
            ASSERT_FALSE(expected.strokes.empty());
            EXPECT_TRUE(got == expected);
        }
    }
}

TEST(BarcodeSegments, AStrokeBlockDrawsAndCopiesAsAPolygroupOfTheSameStrokes)
{
    CBarcodeStrokes block;
    CBarcodeStrokes::Appender fill(block);
    CPolygroup group(nullptr, 5);
    const int strokes[][4] = {{10, 500, 10, -500}, {30, -500, 30, 500}, {70000, 2, -70000, 3}};
    for (const auto& s : strokes) {
        fill.AddStroke(s[0], s[1], s[2], s[3]);
        group.BeginContour(s[0], s[1], 2);
        group.AddPoint(s[2], s[3]);
    }
    CTransMatrix placed(2.0f, 0.5f, -0.5f, 3.0f, 100.0f, -7.0f);
    qx::test::CCallLogDC fromBlock, fromGroup;
    block.Draw(&fromBlock, &placed, 0.0f, ParamRef(), ParamRef());
    group.Draw(&fromGroup, &placed, 0.0f, ParamRef(), ParamRef());
    EXPECT_EQ(fromBlock.Lines(), fromGroup.Lines());
    EXPECT_EQ(fromBlock.CallsNamed("MoveTo").size(), 3u);

    // Copies of a record's item (marking orders) keep the strokes.
    const std::unique_ptr<PPolygroup> copy = block.CopyByKind();
    EXPECT_EQ(StrokesOf(copy.get()).size(), 3u);
    EXPECT_EQ(dynamic_cast<const CBarcodeStrokes&>(*copy).GetStrokes(), block.GetStrokes());
    EXPECT_TRUE(block.NewOfKind()->IsEmpty());
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
}

// A block keeps a bar's strokes as runs; whatever breaks a run (a longer or
// backward step, a stroke not running back along the last, a slanted one, a
// value cut to 16 bits) must still give back every stroke as it was added.
TEST(BarcodeSegments, AStrokeBlockGivesBackEveryStrokeAsAdded)
{
    using Stroke = CBarcodeStrokes::Stroke;
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> strokes;
    };
    std::vector<Case> cases = {
        {"one", {{5, -9, 5, 9}}},
        {"run with steps 0 and 255", {{0, 0, 0, 100}, {0, 100, 0, 0}, {255, 0, 255, 100}, {510, 100, 510, 0}}},
        {"step 256 and a step back", {{0, 0, 0, 100}, {256, 100, 256, 0}, {250, 0, 250, 100}, {251, 100, 251, 0}}},
        {"same direction twice", {{0, 0, 0, 100}, {3, 0, 3, 100}, {6, 100, 6, 0}}},
        {"other heights", {{0, 0, 0, 100}, {3, 100, 3, 1}, {6, 1, 6, 100}}},
        {"slanted between vertical", {{0, 0, 0, 100}, {3, 100, 4, 0}, {6, 0, 6, 100}, {9, 100, 9, 0}}},
        {"horizontal lines", {{32767, 0, 0, 0}, {0, 0, 32767, 0}}},
        {"cut to 16 bits", {{70000, 2, 70000, -3}, {70002, -3, 70002, 2}, {-32768, 5, -32768, 6}, {32767, 6, 32767, 5}}},
    };
    // More strokes in a row than a run's 16-bit length holds.
    Case longRun{"70000 in a row", {}};
    for (int i = 0; i < 70000; ++i)
        longRun.strokes.push_back({i / 3, i % 2 ? 50 : -50, i / 3, i % 2 ? -50 : 50});
    cases.push_back(longRun);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarcodeStrokes block;
        CBarcodeStrokes::Appender fill(block);
        std::vector<Stroke> expected;
        for (const auto& s : c.strokes) {
            fill.AddStroke(s[0], s[1], s[2], s[3]);
            expected.push_back({static_cast<int16_t>(s[0]), static_cast<int16_t>(s[1]), static_cast<int16_t>(s[2]),
                                static_cast<int16_t>(s[3])});
        }
        EXPECT_EQ(block.GetStrokeCount(), static_cast<int>(expected.size()));
        EXPECT_EQ(block.GetStrokes(), expected);
        EXPECT_EQ(dynamic_cast<const CBarcodeStrokes&>(*block.CopyByKind()).GetStrokes(), expected);
        // Refilled after Clear, the block holds only the new strokes.
        block.Clear();
        CBarcodeStrokes::Appender(block).AddStroke(1, 2, 3, 4);
        EXPECT_EQ(block.GetStrokes(), (std::vector<Stroke>{{1, 2, 3, 4}}));
    }
}

namespace {
// The stroke x1, y1, x2, y2 (when given) into both blocks.
void AddToBoth(const std::vector<int>& stroke, CBarcodeStrokes::Appender& a, CBarcodeStrokes::Appender& b)
{
    if (stroke.empty())
        return;
    a.AddStroke(stroke[0], stroke[1], stroke[2], stroke[3]);
    b.AddStroke(stroke[0], stroke[1], stroke[2], stroke[3]);
}
}  // namespace

// A bar's strokes handed over at once whose steps do not pack are stored as the
// same strokes one by one would be, whatever breaks their runs; a stroke before
// them may be continued.
TEST(BarcodeSegments, VerticalsAtOnceAreStoredAsOneByOne)
{
    struct Case {
        const char* name;
        std::vector<int> before;  // a stroke added first: x, y1, x, y2
        std::vector<int> xs;
        int yFrom, yTo;
        int firstCall;  // when not 0, the strokes handed over in a first call, the rest in a second
    };
    std::vector<Case> cases = {
        {"plain bar", {}, {10, 16, 22, 28, 34}, 0, 900, 0},
        {"continues the stroke before", {4, 900, 4, 0}, {10, 16, 22}, 0, 900, 0},
        {"does not continue it", {4, 0, 4, 900}, {10, 16, 22}, 0, 900, 0},
        {"steps 0, 255, 256 and back", {}, {0, 0, 255, 511, 500, 501}, -40, 40, 0},
        {"cut to 16 bits", {}, {65530, 65536, 65540, 131072}, 70000, -70000, 0},
        {"one stroke", {}, {7}, 3, 4, 0},
        {"none", {5, 1, 5, 2}, {}, 1, 2, 0},
    };
    // Steps of three sizes (0, 1 and 2), which do not pack.
    Case longRun{"70000 in a row", {}, {}, -50, 50, 0};
    for (int i = 0, x = 0; i < 70000; ++i) {
        x += i % 7 == 3 ? 1 : i % 7 == 6 ? 2 : 0;
        longRun.xs.push_back(x);
    }
    cases.push_back(longRun);
    // Handed over in two calls: the second finds the run full, or one stroke short of it.
    for (int first : {65535, 65534}) {
        Case split = longRun;
        split.name = first == 65535 ? "a full run, then the rest" : "a run one short of full, then the rest";
        split.firstCall = first;
        cases.push_back(split);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarcodeStrokes atOnce, oneByOne;
        CBarcodeStrokes::Appender fillAtOnce(atOnce), fillOneByOne(oneByOne);
        AddToBoth(c.before, fillAtOnce, fillOneByOne);
        std::size_t next = 0;
        const int count = static_cast<int>(c.xs.size());
        const int first = c.firstCall > 0 ? c.firstCall : count;
        fillAtOnce.AddVerticals(first, c.yFrom, c.yTo, [&] { return c.xs[next++]; });
        if (first < count) {
            const bool odd = first % 2 != 0;
            fillAtOnce.AddVerticals(count - first, odd ? c.yTo : c.yFrom, odd ? c.yFrom : c.yTo,
                                [&] { return c.xs[next++]; });
        }
        for (std::size_t k = 0; k < c.xs.size(); ++k)
            fillOneByOne.AddStroke(c.xs[k], k % 2 ? c.yTo : c.yFrom, c.xs[k], k % 2 ? c.yFrom : c.yTo);
        EXPECT_EQ(next, c.xs.size());
        EXPECT_EQ(atOnce.GetStrokes(), oneByOne.GetStrokes());
        EXPECT_EQ(atOnce.GetStrokeCount(), oneByOne.GetStrokeCount());
        EXPECT_EQ(atOnce.GetStoredBytes(), oneByOne.GetStoredBytes());
        // And what comes after goes on from the same last stroke, also in a copy
        // filled anew, whose tail is read back from its strokes.
        const auto copy = atOnce.CopyByKind();
        auto& copied = dynamic_cast<CBarcodeStrokes&>(*copy);
        const int after = c.xs.empty() ? 9 : c.xs.back() + 3;
        fillAtOnce.AddStroke(after, 0, 0, 0);
        fillOneByOne.AddStroke(after, 0, 0, 0);
        CBarcodeStrokes::Appender(copied).AddStroke(after, 0, 0, 0);
        EXPECT_EQ(atOnce.GetStrokes(), oneByOne.GetStrokes());
        EXPECT_EQ(copied.GetStrokes(), oneByOne.GetStrokes());
        EXPECT_EQ(copied.GetStoredBytes(), atOnce.GetStoredBytes());
    }
}

// A bar handed over at once is packed to a bit a stroke where its steps take two
// neighbouring values; whatever else comes (too few strokes, a third step, a step
// back or beyond a byte, x cut to 16 bits, more than a part) is kept as before.
// Either way the strokes, their drawing and what follows are those of one by one.
TEST(BarcodeSegments, ABarAtOnceIsPackedAndDrawsAsOneByOne)
{
    struct Case {
        const char* name;
        std::vector<int> xs;
        bool packed;  // the whole bar in one packed run
        std::vector<int> before = {};
    };
    // x of the k-th stroke at a pitch, rounded as a barcode rounds it.
    const auto pitch = [](int n, float first, float step) {
        std::vector<int> xs;
        for (int k = 0; k < n; ++k)
            xs.push_back(static_cast<int>(std::floor(first + static_cast<float>(k) * step + 0.5f)));
        return xs;
    };
    // n strokes from 0 whose steps run through `cycle` again and again.
    const auto stepping = [](int n, std::vector<int> cycle) {
        std::vector<int> xs{0};
        for (int k = 1; k < n; ++k)
            xs.push_back(xs.back() + cycle[static_cast<std::size_t>(k - 1) % cycle.size()]);
        return xs;
    };
    std::vector<Case> cases = {
        {"113 at a pitch of 15.37", pitch(113, 3.0f, 15.37f), true},
        {"32 at one step", pitch(32, 0.0f, 7.0f), true},
        {"31: too few", pitch(31, 0.0f, 7.0f), false},
        {"steps 0 and 1", pitch(40, -20.0f, 0.5f), true},
        {"steps 254 and 255", pitch(40, -5000.0f, 254.5f), true},
        {"steps 255 and 256", pitch(40, -5000.0f, 255.5f), false},
        {"three steps", stepping(40, {3, 4, 5}), false},
        {"a step back", stepping(40, {5, 5, 5, 5, 5, -1}), false},
        {"cut to 16 bits", pitch(40, 32700.0f, 3.0f), false},
        {"2,500: three packed parts", pitch(2500, 0.0f, 2.4f), false},
        {"after a stroke it would continue", pitch(40, 100.0f, 12.5f), true, {90, 900, 90, 0}},
        {"70,000 in packed parts", pitch(70000, 0.0f, 0.4f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarcodeStrokes atOnce, oneByOne;
        CBarcodeStrokes::Appender fillAtOnce(atOnce), fillOneByOne(oneByOne);
        AddToBoth(c.before, fillAtOnce, fillOneByOne);
        const std::size_t bytesBefore = atOnce.GetStoredBytes();
        std::size_t next = 0;
        fillAtOnce.AddVerticals(static_cast<int>(c.xs.size()), 0, 900, [&] { return c.xs[next++]; });
        for (std::size_t k = 0; k < c.xs.size(); ++k)
            fillOneByOne.AddStroke(c.xs[k], k % 2 ? 900 : 0, c.xs[k], k % 2 ? 0 : 900);
        EXPECT_EQ(next, c.xs.size());
        if (c.packed) {
            EXPECT_EQ(atOnce.GetStoredBytes() - bytesBefore,
                      CBarcodeStrokes::BytesOfVerticals(static_cast<int>(c.xs.size())));
        }
        EXPECT_LE(atOnce.GetStoredBytes(), oneByOne.GetStoredBytes());
        EXPECT_EQ(atOnce.GetStrokeCount(), oneByOne.GetStrokeCount());
        EXPECT_EQ(atOnce.GetStrokes(), oneByOne.GetStrokes());
        EXPECT_EQ(dynamic_cast<const CBarcodeStrokes&>(*atOnce.CopyByKind()).GetStrokes(), oneByOne.GetStrokes());
        CTransMatrix placed(0.5f, 0.0f, 0.0f, 2.0f, 10.0f, -3.0f);
        qx::test::CCallLogDC fromPacked, fromPlain;
        atOnce.Draw(&fromPacked, &placed, 0.0f, ParamRef(), ParamRef());
        oneByOne.Draw(&fromPlain, &placed, 0.0f, ParamRef(), ParamRef());
        EXPECT_EQ(fromPacked.Lines(), fromPlain.Lines());
        // A stroke after it, running back along the last, goes on from the same place,
        // also in a copy filled anew.
        const auto copy = atOnce.CopyByKind();
        auto& copied = dynamic_cast<CBarcodeStrokes&>(*copy);
        const int last = c.xs.back();
        const bool odd = c.xs.size() % 2 != 0;
        fillAtOnce.AddStroke(last + 4, odd ? 900 : 0, last + 4, odd ? 0 : 900);
        fillOneByOne.AddStroke(last + 4, odd ? 900 : 0, last + 4, odd ? 0 : 900);
        CBarcodeStrokes::Appender(copied).AddStroke(last + 4, odd ? 900 : 0, last + 4, odd ? 0 : 900);
        EXPECT_EQ(atOnce.GetStrokes(), oneByOne.GetStrokes());
        EXPECT_EQ(copied.GetStrokes(), oneByOne.GetStrokes());
        EXPECT_EQ(copied.GetStoredBytes(), atOnce.GetStoredBytes());
    }
}

// A segment's item holds its strokes in a room behind it; strokes beyond the room
// go to a block of their own, and the strokes, copies and refills stay the same.
TEST(BarcodeSegments, AnItemsRoomHoldsWhatFitsAndTheRestGoesElsewhere)
{
    std::vector<int> xs;
    for (int k = 0; k < 113; ++k)
        xs.push_back(static_cast<int>(std::floor(3.0f + static_cast<float>(k) * 15.37f + 0.5f)));
    CBarcodeStrokes plain;
    CBarcodeStrokes::Appender fillPlain(plain);
    for (std::size_t k = 0; k < xs.size(); ++k)
        fillPlain.AddStroke(xs[k], k % 2 ? 900 : 0, xs[k], k % 2 ? 0 : 900);
    fillPlain.AddStroke(7, 1, 9, 2);
    const std::size_t bar = CBarcodeStrokes::BytesOfVerticals(static_cast<int>(xs.size()));
    for (std::size_t room : {std::size_t{0}, std::size_t{12}, bar, bar + 10, std::size_t{1000}}) {
        SCOPED_TRACE(room);
        const std::unique_ptr<CBarcodeStrokes> item = CBarcodeStrokes::Make(room);
        for (int pass = 0; pass < 2; ++pass) {
            item->Clear();
            CBarcodeStrokes::Appender fill(*item);
            std::size_t next = 0;
            fill.AddVerticals(static_cast<int>(xs.size()), 0, 900, [&] { return xs[next++]; });
            fill.AddStroke(7, 1, 9, 2);
            EXPECT_EQ(item->GetStrokes(), plain.GetStrokes());
        }
        const std::unique_ptr<PPolygroup> copy = item->CopyByKind();
        EXPECT_EQ(dynamic_cast<const CBarcodeStrokes&>(*copy).GetStrokes(), plain.GetStrokes());
        EXPECT_TRUE(item->NewOfKind()->IsEmpty());
    }
}

// What the runs are for: a bar of 60 strokes takes a byte per stroke, not eight.
TEST(BarcodeSegments, ABarsStrokesTakeAboutAByteEach)
{
    CBarcodeStrokes block;
    CBarcodeStrokes::Appender fill(block);
    for (int i = 0; i < 60; ++i)
        fill.AddStroke(i * 9, i % 2 ? 4000 : 0, i * 9, i % 2 ? 0 : 4000);
    EXPECT_LE(block.GetStoredBytes(), 80u);
}

TEST(BarcodeSegments, RegeneratedDataRefillsTheRecordsInPlace)
{
    FixedBarcode barcode;
    barcode.SetData("AB", 2);
    barcode.Generate(false);
    const std::vector<PPath*> records = Records(barcode);
    std::vector<const PPolygroup*> items;
    std::vector<std::size_t> counts;
    for (PPath* record : records) {
        items.push_back(record->GetItem());
        counts.push_back(StrokesOf(ItemOf(record)).size());
    }
    for (int i = 0; i < 2; ++i) {
        barcode.SetData("CD", 2);
        barcode.Generate(false);
    }
    ASSERT_EQ(Records(barcode), records);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i]->GetItem(), items[i]);
        EXPECT_EQ(StrokesOf(ItemOf(records[i])).size(), counts[i]);
        EXPECT_TRUE(records[i]->IsChanged());
    }
}

TEST(BarcodeSegments, StrokesAlternateAndTheFirstRunsFromTheFarEnd)
{
    FixedBarcode barcode;
    barcode.SetData("AB", 2);
    barcode.Generate(false);
    std::vector<qx::test::StrokePoints> strokes;
    for (PPath* record : Records(barcode))
        for (const auto& s : StrokesOf(ItemOf(record)))
            strokes.push_back(s);
    ASSERT_GE(strokes.size(), 3u);
    EXPECT_GT(strokes[0].y1, strokes[0].y2) << "first stroke runs from the top down";
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strokes[i].x1, strokes[i].x2);
        EXPECT_EQ(strokes[i].y1 > strokes[i].y2, i % 2 == 0);
    }
}

TEST(BarcodeSegments, EnsuredRecordsStayAndUnusedOnesLoseTheirItems)
{
    FixedBarcode barcode;
    barcode.EnsureSegments(5);
    std::vector<PPath*> records = Records(barcode);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(barcode.GetSegmentCounter(), 0);
    for (PPath* record : records)
        EXPECT_TRUE(record->GetItem() == nullptr || record->GetItem()->IsEmpty());

    barcode.SetData("ABC", 3);  // three bars, no quiet zone segments
    barcode.Generate(false);
    EXPECT_EQ(Records(barcode), records) << "the same record objects, the list does not shrink";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(records[i]->GetItem()->IsEmpty()) << i;
    EXPECT_EQ(records[3]->GetItem(), nullptr);
    EXPECT_EQ(records[4]->GetItem(), nullptr);
    EXPECT_EQ(records[3]->GetTexts()[0], "");

    // New data regenerate into the same records.
    barcode.SetData("ABCDEF", 6);
    barcode.Generate(false);
    std::vector<PPath*> grown = Records(barcode);
    ASSERT_EQ(grown.size(), 6u);
    EXPECT_TRUE(std::equal(records.begin(), records.end(), grown.begin()));
    barcode.SetData("A", 1);
    barcode.Generate(false);
    EXPECT_EQ(Records(barcode), grown);
}

TEST(BarcodeSegments, RefusedDataLeaveThePreviousStrokes)
{
    FixedBarcode barcode;
    barcode.SetData("AB", 2);
    barcode.Generate(false);
    std::vector<PPath*> records = Records(barcode);
    const PPolygroup* first = records[0]->GetItem();
    barcode.SetData("bad", 3);
    barcode.Generate(false);
    EXPECT_FALSE(barcode.IsValid());
    EXPECT_EQ(Records(barcode), records);
    EXPECT_EQ(records[0]->GetItem(), first);
    EXPECT_EQ(records[1]->GetItem()->IsEmpty(), false);
}

TEST(BarcodeSegments, ARecordLabelledByTheUuidCarriesTheBarcodeParameterAndLayer)
{
    FixedBarcode barcode;
    const std::string uuid = "{0123456789ABCDEF0123456789ABCDEF01}XYZ";  // 40 characters
    barcode.SetUuid(uuid.c_str());
    barcode.SetUuid(nullptr);
    EXPECT_EQ(barcode.GetUuid(), uuid.substr(0, 38));
    barcode.SetParameter(ParamRef::Index(3));
    barcode.SetRepeatCount(2);
    barcode.SetLayer(7);
    barcode.SetData("A", 1);
    barcode.Generate(false);
    PPath* record = Records(barcode).at(0);
    EXPECT_EQ(record->GetTexts()[0], uuid.substr(0, 38));
    EXPECT_EQ(record->GetTexts()[1], "");
    EXPECT_EQ(record->GetParameter(), ParamRef::Index(3));
    EXPECT_EQ(record->GetRepeatCount(), 2);
    EXPECT_EQ(record->GetLayerSequence(), 7);
}

// Whatever form a UUID has (a GUID id, kept as its bytes, or any other text), its
// copies, assignments and records read it back as it was given.
TEST(BarcodeSegments, EveryUuidFormReadsBackAsGivenThroughCopiesAndRecords)
{
    const char* const uuids[] = {
        "a0123abcd-ef01-4234-8567-89abcdef0123",   // a GUID id
        "a00000000-0000-0000-0000-000000000000",   // one of zeros
        "A0123ABCD-EF01-4234-8567-89ABCDEF0123",   // upper case: not a GUID id's form
        "a0123abcd-ef01-4234-8567-89abcdef012",    // one short
        "a0123abcd-ef01-4234-8567-89abcdef01234",  // one over
        "{0123abcd-ef01-4234-8567-89abcdef0123}",  // braces
        "u1",
        "",
    };
    for (const char* uuid : uuids) {
        SCOPED_TRACE(uuid);
        FixedBarcode barcode;
        barcode.SetUuid(uuid);
        barcode.SetData("A", 1);
        barcode.Generate(false);
        EXPECT_EQ(barcode.GetUuid(), uuid);
        EXPECT_EQ(Records(barcode).at(0)->GetTexts()[0], uuid);
        const CFixedBarcode copy(barcode);
        EXPECT_EQ(copy.GetUuid(), uuid);
        FixedBarcode assigned;
        assigned.SetUuid("a11111111-2222-4333-8444-555555555555");
        assigned.Assign(barcode);
        EXPECT_EQ(assigned.GetUuid(), uuid);
    }
    FixedBarcode none;
    EXPECT_EQ(none.GetUuid(), "");
}

TEST(BarcodeSegments, SegmentTransformShiftsByFramePlusOriginThroughTheBarcodeTransform)
{
    FixedBarcode barcode;
    barcode.SetData("AB", 2);
    CTransMatrix placement(0.0f, -2.0f, 2.0f, 0.0f, 5.0f, 7.0f);  // turned by 90°, scaled 2
    barcode.SetMatrix(placement);
    int fx, fy, fw, fh;
    barcode.GetFrame(fx, fy, fw, fh);
    const float k = barcode.GetScale();
    // Second bar segment starts after the quiet zone, one bar and one module.
    const float origin = 10 * 1000 * k + 250 * k + 1000 * k;
    const auto m = Records(barcode).at(1)->GetMatrix();
    EXPECT_FLOAT_EQ(m->a11, 0.0f);
    EXPECT_FLOAT_EQ(m->a12, -2.0f);
    EXPECT_NEAR(m->tx, 5.0f, 1e-2);
    EXPECT_NEAR(m->ty, 7.0f + 2.0f * (fx + origin), 1.0);
}

TEST(BarcodeSegments, HorizontalLineSpansFromTheFrameEdgeLessOneLineWidth)
{
    FixedBarcode barcode;
    barcode.SetData("A", 1);
    barcode.ComputeLineLayout(false);
    const float lw = barcode.GetLineWidth();
    barcode.AddHorizontalLine(CPointF(1000.0f, 500.0f), 9000.0f);
    barcode.AddHorizontalLine(CPointF(1000.0f, 600.0f), 9000.0f);
    std::vector<PPath*> records = Records(barcode);
    ASSERT_EQ(records.size(), 2u);
    int fx, fy, fw, fh;
    barcode.GetFrame(fx, fy, fw, fh);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto strokes = StrokesOf(ItemOf(records[i]));
        ASSERT_EQ(strokes.size(), 1u);
        float ax = strokes[0].x1, ay = strokes[0].y1, bx = strokes[0].x2, by = strokes[0].y2;
        records[i]->GetMatrix()->TransformXY(ax, ay);
        records[i]->GetMatrix()->TransformXY(bx, by);
        EXPECT_NEAR(std::min(ax, bx), fx + lw / 2, 1e-2);
        EXPECT_NEAR(std::max(ax, bx) - std::min(ax, bx), 9000.0f - 1000.0f - lw, 1e-1);
        EXPECT_FLOAT_EQ(ay, i == 0 ? 500.0f : 600.0f);
        EXPECT_EQ(strokes[0].x1 > strokes[0].x2, i == 0) << "direction alternates, far end first";
    }
}

TEST(BarcodeSegments, StrokesOutsideTheShortRangeAreClampedBothEndsTogether)
{
    FixedBarcode barcode;
    barcode.SetBarHeight(1000);
    barcode.SetData("A", 1);  // 2000 x 1000: k 32.77, frame y -16383
    barcode.ComputeLineLayout(false);
    barcode.NewSegment(0.0f);
    barcode.AddStroke(CPointF(10.4f, 0.0f), 2000.0f);  // top beyond 32767
    barcode.AddStroke(CPointF(10.5f, 100.0f), 10.0f);   // inside: no clamp
    auto strokes = StrokesOf(ItemOf(Records(barcode).at(0)));
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].x1, 10);
    EXPECT_EQ(strokes[0].y1, 32767);
    EXPECT_EQ(strokes[0].y2, -16383);
    EXPECT_EQ(strokes[1].x1, 11) << "a half goes up";
    const float k = barcode.GetScale();
    EXPECT_EQ(strokes[1].y1, static_cast<int>(std::floor(100 * k - 16383 + 0.5f)));
}

TEST(BarcodeData, KeepsExactlyTheGivenBytesZerosIncluded)
{
    FixedBarcode barcode;
    const char data[] = {'A', '\0', 'B', 'C'};
    barcode.SetData(data, 3);
    EXPECT_EQ(barcode.GetDataLength(), 3);
    EXPECT_EQ(std::memcmp(barcode.GetDataText(), "A\0B\0", 4), 0);
    barcode.SetData("XYZ", 1);
    EXPECT_STREQ(barcode.GetDataText(), "X");
}

TEST(BarcodeCopies, CopyConstructorTakesSettingsButNoOwnerGapOrSegments)
{
    auto set = MakeParameterSet(100);
    FixedBarcode source;
    source.SetSize(300, 5000);
    source.SetWideRatio(2.5f);
    source.SetCharGap(1.5f);
    source.SetInverse(true);
    source.SetUuid("{U}");
    source.SetOwnerObject(set.get());
    source.SetParameter(ParamRef::Index(1));
    source.SetLayer(4);
    source.SetData("AB", 2);
    source.Generate(true);

    CFixedBarcode copy(source);
    EXPECT_STREQ(copy.GetDataText(), "AB");
    EXPECT_EQ(copy.GetUuid(), "{U}");
    EXPECT_EQ(copy.GetModuleWidth(), 300.0f);
    EXPECT_EQ(copy.GetHeight(), 5000.0f);
    EXPECT_EQ(copy.GetWideRatio(), 2.5f);
    EXPECT_TRUE(copy.IsInverse());
    EXPECT_EQ(copy.GetLayer(), 4);
    EXPECT_EQ(copy.GetLineWidth(), source.GetLineWidth());
    EXPECT_EQ(copy.GetCharGap(), 1.0f);
    EXPECT_EQ(copy.GetOwnerObject(), nullptr);
    EXPECT_TRUE(copy.GetParameter().IsNone());
    EXPECT_EQ(copy.GetSegments(), nullptr);

    FixedBarcode assigned;
    assigned.SetUuid("{KEEP}");
    FixedBarcode noUuid;
    noUuid.SetCharGap(2.0f);
    assigned.Assign(noUuid);
    EXPECT_EQ(assigned.GetUuid(), "{KEEP}") << "a source without UUID keeps the target's";
    EXPECT_EQ(assigned.GetDataText(), nullptr);
    assigned.Assign(source);
    EXPECT_EQ(assigned.GetUuid(), "{U}");
    EXPECT_EQ(assigned.GetCharGap(), 1.5f);
    EXPECT_EQ(assigned.GetParameter(), ParamRef::Index(1));
    EXPECT_EQ(assigned.GetOwnerObject(), nullptr);
    EXPECT_EQ(assigned.GetSegments(), nullptr);
    EXPECT_EQ(assigned.GetSegmentCounter(), source.GetSegmentCounter());
    EXPECT_EQ(assigned.GetStrokeLayout(BarElement::QuietZone).count,
              source.GetStrokeLayout(BarElement::QuietZone).count);
    int a[4], b[4];
    assigned.GetFrame(a[0], a[1], a[2], a[3]);
    source.GetFrame(b[0], b[1], b[2], b[3]);
    EXPECT_TRUE(std::equal(a, a + 4, b));
}

TEST(BarcodeRecords, SetPathsReplacesAndLabelsTheRecords)
{
    FixedBarcode barcode;
    barcode.SetUuid("{ID}");
    barcode.SetData("AB", 2);
    barcode.Generate(false);
    auto list = std::make_unique<STLpIntVector>(4);
    auto* record = new PPath();
    list->Add(record);
    barcode.SetPaths(std::move(list));  // old records and items go (ASan checks)
    ASSERT_EQ(Records(barcode).size(), 1u);
    EXPECT_EQ(Records(barcode)[0], record);
    EXPECT_EQ(record->GetTexts()[0], "{ID}");
    barcode.Generate(false);  // reuses the given record, appends the second
    EXPECT_EQ(Records(barcode).size(), 2u);
    EXPECT_EQ(Records(barcode)[0], record);
    EXPECT_FALSE(record->GetItem()->IsEmpty());
}

TEST(BarcodeRecords, ReleasePathsDeletesItemsAndLeavesTheRecords)
{
    FixedBarcode barcode;
    barcode.SetData("AB", 2);
    barcode.Generate(false);
    std::vector<PPath*> records = Records(barcode);
    barcode.ReleasePaths();
    EXPECT_EQ(barcode.GetSegments(), nullptr);
    for (PPath* record : records) {
        EXPECT_EQ(record->GetItem(), nullptr);
        delete record;  // their other holder
    }
}

TEST(BarcodeExtent, NormalSymbolStartsAtTheFrameAndEndsAfterTheTrailingQuietZone)
{
    for (bool inverse : {false, true}) {
        SCOPED_TRACE(inverse);
        FixedBarcode barcode;
        barcode.SetInverse(inverse);
        barcode.SetQuietZone(2);
        barcode.SetData("AB", 2);
        barcode.Generate(false);
        const float k = barcode.GetScale();
        int fx, fy, fw, fh;
        barcode.GetFrame(fx, fy, fw, fh);
        float l, b, r, t;
        barcode.GetExtent(l, b, r, t);
        // quiet 2000, bar 250, module 1000, bar 250, module 1000, quiet 2000.
        EXPECT_NEAR(r, fx + 6500 * k, 1.0);
        EXPECT_EQ(b, fy);
        EXPECT_EQ(t, 0.0f);
        if (!inverse) {
            EXPECT_EQ(l, fx);
        }
        EXPECT_EQ(static_cast<int>(Records(barcode).size()), inverse ? 4 : 2);
    }
}

TEST(BarcodeItem, IsABarcodeKindThatIsNeverCopiedByKind)
{
    FixedBarcode barcode;
    EXPECT_EQ(barcode.GetKind(), qx::ItemKind::Barcode);
    EXPECT_EQ(barcode.CopyByKind(), nullptr);
    EXPECT_EQ(barcode.NewOfKind(), nullptr);
    EXPECT_TRUE(barcode.IsEmpty());
    barcode.SetData("A", 1);
    barcode.Generate(false);
    EXPECT_FALSE(barcode.IsEmpty());
    float left, right;
    barcode.GetQuietZones(left, right);
    EXPECT_EQ(left, 10000.0f);
    EXPECT_EQ(right, 10000.0f);
    CParameterSet set;
    EXPECT_TRUE(barcode.SetOwnerObject(&set));
    EXPECT_FALSE(barcode.SetOwnerObject(&set));
    EXPECT_TRUE(barcode.SetOwnerObject(nullptr));
}

}  // namespace
