#include "app/configbase/pset/PSetFieldRules.h"

#include <gtest/gtest.h>

#include "core/model/CXmlValidator.h"

namespace qx::pset {
namespace {

TEST(PSetFieldRules, DisplayAndReadBackConversions)
{
    struct OverlapCase {
        int stored;
        std::string shown;
    } overlaps[] = {{1000, "0"}, {1500, "-50"}, {400, "0"}, {875, "12"}};
    for (const auto& c : overlaps) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(OverlapText(OverlapFromStored(c.stored)), c.shown);
    }
    // The working overlap keeps its tenth, so showing and storing again loses nothing.
    EXPECT_DOUBLE_EQ(OverlapFromStored(875), 12.5);
    EXPECT_EQ(OverlapToStored(12.5), 875);

    EXPECT_EQ(SpeedText(2540, true), "100.000");
    EXPECT_EQ(SpeedText(2540, false), "2540");
    EXPECT_EQ(SpeedFromField(100.0, true), 2540);
    EXPECT_EQ(LineWidthFromField(0.009, false), 9);
    // A fraction of a micrometre counts as one more.
    EXPECT_EQ(LineWidthFromField(0.0125, false), 13);
    EXPECT_EQ(LineWidthText(9, false, 3), "0.009");
    EXPECT_EQ(VectorFromField(0.02, false), 20u);
    EXPECT_EQ(VectorText(20, false, 3), "0.020");
    EXPECT_EQ(VectorText(999999, false, 3), "999.999");
    EXPECT_EQ(VectorText(25400, true, 5), "1.00000");
}

TEST(PSetFieldRules, GreyValueSurvivesStoringAndReading)
{
    for (int v = 1; v <= 100; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(GreyFromStored(GreyToStored(v)), v);
    }
    EXPECT_EQ(GreyToStored(29), "0.29");
    EXPECT_EQ(GreyText(7), " 7");
    EXPECT_EQ(GreyFromStored("abc"), 0);
}

TEST(PSetFieldRules, LimitsOfConfigurationAndHead)
{
    struct Case {
        const char* name;
        LimitedValues in;
        long long headJump;
        LimitedValues out;
    } cases[] = {
        {"vectors equal", {1000, 10000, 10, 20, 20}, -1, {1000, 10000, 10, 10, 20}},
        {"line width low", {1000, 10000, 3, 10, 999999}, -1, {1000, 10000, 5, 10, 999999}},
        {"line width high", {1000, 10000, 2000, 10, 999999}, -1, {1000, 10000, 1600, 10, 999999}},
        {"head 5000", {1000, 8000, 10, 10, 999999}, 5000, {1000, 5000, 10, 10, 999999}},
        {"unknown head", {1000, 50000, 10, 10, 999999}, -1, {1000, 40000, 10, 10, 999999}},
        {"both at the minimum", {1000, 10000, 10, 10, 10}, -1, {1000, 10000, 10, 10, 11}},
        {"jump too slow", {0, 100, 10, 10, 999999}, -1, {1, 500, 10, 10, 999999}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyLimits(c.in, MakeLimits(5, 10, 999999, c.headJump, -1));
        EXPECT_EQ(c.in.vMark, c.out.vMark);
        EXPECT_EQ(c.in.vJump, c.out.vJump);
        EXPECT_EQ(c.in.lineWidth, c.out.lineWidth);
        EXPECT_EQ(c.in.minVector, c.out.minVector);
        EXPECT_EQ(c.in.maxVector, c.out.maxVector);
    }
}

TEST(PSetFieldRules, LaserOnDelayMinimum)
{
    LaserKind pulsed;
    pulsed.pulsedFiber = true;
    pulsed.boardFlag = false;
    LaserKind pulsedBoard = pulsed;
    pulsedBoard.boardFlag = true;
    LaserKind cw;
    cw.cwFiberOrCo2 = true;
    const LaserKind other;
    struct Case {
        const char* name;
        LaserKind kind;
        int jumpDelay, frequency, minimum;
    } cases[] = {
        {"pulsed, flag off", pulsed, 300, 20000, -250},
        {"pulsed, flag off, long delay", pulsed, 2000, 20000, -1000},
        {"pulsed, flag on", pulsedBoard, 300, 20000, -300},
        {"cw or co2", cw, 300, 20000, -300},
        {"cw or co2, long delay", cw, 2000, 20000, -1000},
        {"other", other, 300, 20000, 0},
        // A frequency of 0 is raised to the minimum frequency before the division.
        {"pulsed, no frequency", pulsed, 300, 0, -300 + 1000000 / 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LaserOnDelayMinimum(c.kind, c.jumpDelay, c.frequency, 10), c.minimum);
    }
}

TEST(PSetFieldRules, PulseTimingNeverDividesByZero)
{
    EXPECT_EQ(LargestFrequency(20.0), 47500);
    EXPECT_EQ(static_cast<int>(LargestQSwitchTime(50000, 10)), 19);
    EXPECT_DOUBLE_EQ(LargestQSwitchTime(0, 10), 95000.0);
    EXPECT_DOUBLE_EQ(LargestQSwitchTime(0, 0), 950000.0);
    EXPECT_EQ(LargestFrequency(0.0), 0);
    EXPECT_EQ(CutDecimals(950000.0 / 50000, 3), "19.000");
}

TEST(PSetFieldRules, LaserKindFromTheDatabase)
{
    using O = std::optional<std::string>;
    const std::string boardModel = CXmlValidator::kModels[30];  // a model of the third board
    ASSERT_EQ(CXmlValidator::GetControllerBoard(boardModel.c_str()), CXmlValidator::kBoards[kOnDelayBoard]);
    struct Case {
        const char* name;
        O type, laserName, pulse, element;
        bool qSwitched, pulsedFiber, cwOrCo2, boardFlag, pulseWidth;
    } cases[] = {
        {"no entries", {}, {}, {}, O("CNdYAGParameter"), true, false, false, true, false},
        {"co2", O("CO2"), {}, {}, O("CNdYAGParameter"), false, false, true, true, false},
        {"co2 other case", O("co2"), {}, {}, {}, false, false, false, true, false},
        {"pulsed fiber", O("Pulsed Fiber Laser"), O("QVX-Y05"), {}, {}, false, true, false, false, false},
        {"board of the flag", O("Pulsed Fiber Laser"), O(boardModel), {}, {}, false, true, false, true, false},
        {"other element type", O("Nd:YAG"), {}, O("200"), O("CCO2Parameter"), false, false, false, true, true},
        {"pulse width 0", {}, {}, O("0"), {}, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaserKind kind = ReadLaserKind(c.type, c.laserName, c.pulse, c.element);
        EXPECT_EQ(kind.qSwitched, c.qSwitched);
        EXPECT_EQ(kind.pulsedFiber, c.pulsedFiber);
        EXPECT_EQ(kind.cwFiberOrCo2, c.cwOrCo2);
        EXPECT_EQ(kind.boardFlag, c.boardFlag);
        EXPECT_EQ(kind.pulseWidth, c.pulseWidth);
    }
    // Without a TYPE the fiber flags stay as they were.
    LaserKind previous;
    previous.pulsedFiber = true;
    EXPECT_TRUE(ReadLaserKind({}, {}, {}, {}, previous).pulsedFiber);
}

TEST(PSetFieldRules, RowsShownByLaserKind)
{
    const auto all = [](int) { return true; };
    LaserKind noName;
    FieldVisibility v = VisibleFields(noName, all);
    EXPECT_TRUE(v.qSwitch);
    EXPECT_FALSE(v.fps || v.grey || v.cwBox);
    LaserKind named;
    named.hasName = true;
    v = VisibleFields(named, [](int kind) { return kind != 1; });
    EXPECT_TRUE(v.fps && v.cwBox);
    EXPECT_FALSE(v.grey);
    LaserKind co2;
    co2.qSwitched = false;
    co2.hasName = true;
    co2.pulseWidth = true;
    v = VisibleFields(co2, all);
    EXPECT_FALSE(v.qSwitch || v.fps || v.grey || v.cwBox);
    EXPECT_TRUE(v.pulseWidth);
}

TEST(PSetFieldRules, CommentWrapsInsideTheBox)
{
    // Every character 10 units wide, the box 1000: 99 characters a line.
    const auto measure = [](std::u16string_view text) { return static_cast<int>(text.size()) * 10; };
    const std::u16string longText(600, u'x');
    const auto lines = WrapLines(longText, 1000, measure);
    ASSERT_EQ(lines.size(), 7u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 99u);
    EXPECT_EQ(lines.back().size(), 6u);

    const auto fed = WrapLines(u"ab\ncd", 1000, measure);
    ASSERT_EQ(fed.size(), 2u);
    EXPECT_EQ(fed[0], u"ab");
    EXPECT_EQ(fed[1], u"cd");
    EXPECT_EQ(WrapLines(u"", 1000, measure), std::vector<std::u16string>{u""});
    // A character wider than the box still moves on.
    EXPECT_EQ(WrapLines(u"abc", 5, measure).size(), 3u);
}

}  // namespace
}  // namespace qx::pset
