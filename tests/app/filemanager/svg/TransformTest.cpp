/*
 * Checks how transform texts and lengths turn into logo coordinates. MappingLogo sends single
 * points through the converter's transform steps without importing a file, while the group test
 * runs a whole import. Expected points are in micrometres with y up, so an SVG result of (10, 21)
 * appears as (10000, -21000). Lengths are checked directly on the converter's static functions, in
 * millimetres.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/filemanager/svg/CSVG2QXDBItem.h"
#include "tests/app/filemanager/svg/SvgTestSupport.h"

namespace qx::test {
namespace {

// The logo's mapping of one point under an element transform.
class MappingLogo : public RecordingLogo {
public:
    // Replaces x and y by the mapped point and returns whether the whole text was understood; on
    // false, the functions before the error still apply. The transform is reset before parsing and
    // popped after use, so calls on the same logo do not add up.
    bool Map(const char* transform, float& x, float& y)
    {
        ResetElementTransform();
        const bool whole = ParseTransformText(transform, m_elementTransform);
        PushTransform();
        TransformPoint(x, y);
        PopTransform();
        return whole;
    }
};

struct TransformRow {
    const char* transform;
    float x, y;
    float expectedX, expectedY;  // µm
    bool whole;
};

TEST(TransformTest, FunctionsMapIntoTheYUpFrameInMicrometres)
{
    // Angles count in tenths of a degree: rotate(-0.15) must act as -0.1, and rotate(0.04) as no
    // turn at all. The sine is positive because the negative turn meets the flipped y axis.
    const double s = std::sin(0.1 * M_PI / 180.0) * 1000.0;
    const double c = std::cos(0.1 * M_PI / 180.0) * 1000.0;
    // In the first row, rotate(90) takes (1, 0) to (0, 1) and translate(10,20) takes that to (10,
    // 21). With a skipped comma, translate(5,0),scale(9) gives 1 · 9 + 5 = 14 mm; with two commas
    // the scale is dropped and 1 + 5 = 6 mm remains.
    const TransformRow rows[] = {
        // Later functions apply first: rotated, then translated by (10, -20).
        {"translate(10,20) rotate(90)", 1, 0, 10000, -21000, true},
        {"rotate(0.04)", 1, 0, 1000, 0, true},
        {"rotate(-0.15)", 1, 0, static_cast<float>(c), static_cast<float>(s), true},
        {"rotate(90, 50, 50)", 1, 0, 0, -1000, true},  // the centre is ignored
        // Arguments are cut at commas only.
        {"translate(10 20)", 0, 0, 10000, 0, true},
        {"translate(10)", 0, 0, 10000, 0, true},
        {"scale(2,)", 1, 1, 2000, -2000, true},
        {"scale(2)", 1, 1, 2000, -2000, true},
        {"scale(2,3)", 1, 1, 2000, -3000, true},
        // An unknown function keeps what came before it and drops the rest.
        {"translate(5,0) skewX(30) scale(9)", 1, 1, 6000, -1000, false},
        // One comma may part two functions, as the converted drawing's wrapper writes them.
        {"translate(5,0),scale(9)", 1, 1, 14000, -9000, true},
        {"scale(0.5000000,0.5000000), translate(10.0000000,20.0000000)", 0, 0, 5000, -10000, true},
        {"translate(5,0),,scale(9)", 1, 1, 6000, -1000, false},
        {"matrix(0,1,-1,0,0,0)", 1, 0, 0, -1000, true},
        {"matrix(1,0,0.5,1,0,0)", 0, 10, 5000, -10000, true},
        {"matrix(1 0 0 1 3 4)", 0, 0, 3000, -4000, true},
        {"matrix(2)", 1, 1, 2000, -1000, true},  // missing numbers keep the identity's
        {"", 2, 3, 2000, -3000, true},
        {"  translate(1,1)   ", 0, 0, 1000, -1000, true},
    };
    for (const TransformRow& row : rows) {
        SCOPED_TRACE(row.transform);
        MappingLogo logo;
        float x = row.x;
        float y = row.y;
        EXPECT_EQ(logo.Map(row.transform, x, y), row.whole);
        EXPECT_NEAR(x, row.expectedX, 0.01);
        EXPECT_NEAR(y, row.expectedY, 0.01);
    }
}

TEST(TransformTest, MatrixEqualsTheFunctionsItStandsFor)
{
    // In the second pair the point (3, -7) becomes 2 · 3 + 4 = 10 and 3 · -7 + 5 = -16, so both
    // sides should give (10000, 16000).
    for (const auto& [matrix, functions] : {std::pair{"matrix(0,1,-1,0,0,0)", "rotate(90)"},
                                            std::pair{"matrix(2,0,0,3,4,5)", "translate(4,5) scale(2,3)"},
                                            std::pair{"matrix(0,-2,1,0,0,0)", "rotate(-90) scale(2,1)"}}) {
        SCOPED_TRACE(matrix);
        for (const auto& [px, py] : {std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{3.0f, -7.0f}}) {
            MappingLogo logo;
            float ax = px, ay = py, bx = px, by = py;
            logo.Map(matrix, ax, ay);
            logo.Map(functions, bx, by);
            EXPECT_NEAR(ax, bx, 0.01);
            EXPECT_NEAR(ay, by, 0.01);
        }
    }
}

TEST(TransformTest, GroupsComposeWithTheElementsInside)
{
    // A group translate(1,0) around an element scale(2): the element's own applies first.
    RecordingLogo logo;
    // The ends go 1 to 2 to 3 and 2 to 4 to 5. With the group's move applied first they would land
    // at 4000 and 6000.
    const auto outcome = ImportSvg(
        Svg("<g transform=\"translate(1,0)\"><line x1=\"1\" y1=\"0\" x2=\"2\" y2=\"0\" transform=\"scale(2)\"/></g>"),
        logo);
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(DescribeLogo(logo), (std::vector<std::string>{"open V(3000,0,5000,0)"}));
}

TEST(TransformTest, LengthsTakeTheirUnits)
{
    // A number without a unit and one in px both count as millimetres. In the last row cm is found
    // before pt although it stands later in the text, so the leading 1 is read as 1 cm.
    const std::pair<const char*, double> rows[] = {
        {"2cm", 20.0},
        {"1in", 25.4},
        {"12pt", 4.2333},
        {"1pc", 4.233333},
        {"12px", 12.0},
        {"12mm", 12.0},
        {"", 0.0},
        {"abc", 0.0},
        {" 3.5", 3.5},
        {"-2cm", -20.0},
        {"1e1", 10.0},
        {"5", 5.0},
        // The first unit of the list found anywhere decides.
        {"1pt2cm", 10.0},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        EXPECT_NEAR(CSVG2QXDBItem::ConvertLength(text), expected, 1e-4);
    }
    const CSVG2QXDBItem::AttributeMap attributes{{"x", "2cm"}, {"y", ""}};
    // The last argument is a factor, here -1 to turn the sign: 2cm gives 20 · -1. An empty and a
    // missing attribute both give zero.
    EXPECT_DOUBLE_EQ(CSVG2QXDBItem::ConvertLength(attributes, "x", -1.0), -20.0);
    EXPECT_DOUBLE_EQ(CSVG2QXDBItem::ConvertLength(attributes, "y", -1.0), 0.0);
    EXPECT_DOUBLE_EQ(CSVG2QXDBItem::ConvertLength(attributes, "z"), 0.0);
}

}  // namespace
}  // namespace qx::test
