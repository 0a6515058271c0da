/*
 * Pins the numeric edges of the rounding and angle helpers with tables of inputs and expected
 * results. Exact comparison is used where the helpers promise exact values, and a tolerance where
 * they approximate the library functions.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/persist/Angles.h"
#include "core/persist/Rounding.h"

namespace {

TEST(Rounding, HalvesGoAwayFromZero)
{
    struct Row {
        double in;
        double halfAway;
        double tolerant;
    };
    // The tolerance shows near whole numbers: 2.995 lies 0.005 below 3 and counts as 3, while 2.98
    // lies 0.02 below and is cut to 2. Values beyond the int range come back unchanged.
    const Row rows[] = {
        {2.5, 3, 2},        {-2.5, -3, -2},     {2.4, 2, 2},         {-0.5, -1, 0},
        {2.995, 3, 3},      {2.98, 3, 2},       {-2.995, -3, -3},    {-2.98, -3, -2},
        {3.0, 3, 3},        {0.0, 0, 0},        {0.995, 1, 1},       {3e9, 3e9, 3e9},
        {-3e9, -3e9, -3e9}, {2147483648.5, 2147483648.5, 2147483648.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(RoundHalfAway(r.in), r.halfAway);
        EXPECT_EQ(TruncateTolerant(r.in), r.tolerant);
    }
    EXPECT_TRUE(std::isnan(RoundHalfAway(std::nan(""))));
}

TEST(Rounding, RoundToIntHalvesAwayAndClampsAtTheIntLimits)
{
    const std::pair<double, int> rows[] = {
        {-2.5, -3}, {2.5, 3}, {1.49, 1}, {-1.49, -1}, {3e9, INT_MAX}, {-3e9, INT_MIN}, {0.0, 0},
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(RoundToInt(in), out);
    }
    // NaN has no nearest int and gives 0.
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
}

TEST(Angles, DegreesAreExactAtQuarterTurns)
{
    struct Row {
        double deg;
        double sin;
        double cos;
    };
    // The comparison is exact, which plain conversion to radians would miss, as std::sin of a
    // rounded pi is not 0. 450 is one turn plus 90.
    const Row rows[] = {
        {-90, -1, 0}, {0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {360, 0, 1}, {-180, 0, -1},
        {450, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.deg);
        EXPECT_EQ(SinDeg(r.deg), r.sin);
        EXPECT_EQ(CosDeg(r.deg), r.cos);
    }
    EXPECT_NEAR(SinDeg(30), 0.5, 1e-12);
    EXPECT_NEAR(CosDeg(60), 0.5, 1e-12);
    EXPECT_NEAR(SinDeg(-30), -0.5, 1e-12);
}

TEST(Angles, FastSinAndCosFollowTheLibraryOverSeveralTurns)
{
    EXPECT_EQ(FastSin(0), 0.0);
    EXPECT_EQ(FastCos(0), 1.0);
    double worst = 0;
    // Samples -7 to 14 in steps of 0.01, a little over three turns.
    for (int i = 0; i <= 2100; ++i) {
        const double a = -7.0 + 21.0 * i / 2100;
        worst = std::max({worst, std::fabs(FastSin(a) - std::sin(a)),
                          std::fabs(FastCos(a) - std::cos(a))});
    }
    EXPECT_LT(worst, 0.01);
    // Negative angles keep their sign (folding by half a turn would flip it).
    EXPECT_NEAR(FastSin(-0.5), std::sin(-0.5), 1e-4);
    EXPECT_NEAR(FastSin(-4.0), std::sin(-4.0), 1e-4);
    // An infinite angle cannot be folded into one turn and gives NaN.
    EXPECT_TRUE(std::isnan(FastSin(INFINITY)));
}

}  // namespace
