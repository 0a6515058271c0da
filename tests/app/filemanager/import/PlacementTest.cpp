/*
 * Checks how a drawing's box is fitted into the marking field by PlaceLogo and PlaceTemplate.
 * Logos give their box in whole micrometres and templates in float millimetres, while the field is
 * in units of 0.1 micrometre for both. The result holds a scale, an offset in whole millimetres
 * and the flags tooLarge and outside. Size decides tooLarge and position decides outside, so a
 * small drawing far away is outside without being too large.
 */
#include "app/filemanager/import/SvgPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qx::filemanager {
namespace {

constexpr std::int64_t kField = 1000000;  // 100 mm

// The offset is the negated centre, truncated: 10 to 31 mm has its centre at 20.5 and gives -20.
// It is measured before scaling, so 120 mm gives -60 and not -50.
TEST(PlacementTest, LogosAreScaledWhenLargerAndCentredByWholeMillimetres)
{
    const struct {
        const char* what;
        std::int32_t minX, minY, maxX, maxY;
        bool tooLarge;
        float scale;
        std::int32_t offsetX, offsetY;
    } rows[] = {
        {"120 x 50 mm", 0, 0, 120000, 50000, true, 100.0f / 120.0f, -60, -25},
        {"x 10..31 mm fits", 10000, 0, 31000, 20000, false, 1.0f, -20, -10},
        {"exactly the field", 0, 0, 100000, 100000, false, 1.0f, -50, -50},
        {"100.9 mm truncates to 100", 0, 0, 100900, 10, false, 1.0f, -50, 0},
        {"too high only", -5000, 0, 5000, 200000, true, 0.5f, 0, -100},
        {"an empty box", INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, false, 1.0f, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // In the empty box the minimum exceeds the maximum, and a plain 32-bit difference would
        // overflow; the expected result is neutral, with scale 1 and no offset.
        const SvgPlacement p = PlaceLogo(row.minX, row.minY, row.maxX, row.maxY, kField, kField);
        EXPECT_EQ(p.tooLarge, row.tooLarge);
        EXPECT_FLOAT_EQ(p.scale, row.scale);
        EXPECT_EQ(p.offsetX, row.offsetX);
        EXPECT_EQ(p.offsetY, row.offsetY);
    }
    // No field to speak of: a scale of 0 would make the logo vanish; 1 is kept.
    EXPECT_FLOAT_EQ(PlaceLogo(0, 0, 5000, 5000, 0, 0).scale, 1.0f);
}

// Only a drawing with some part beyond the field about the centre is offered the
// centre: one inside it, up to its very edge, stays where it was drawn.
TEST(PlacementTest, OutsideOnlyWhenSomePartLiesBeyondTheField)
{
    const struct {
        const char* what;
        float minX, minY, maxX, maxY;  // millimetres
        bool outside;
    } rows[] = {
        {"in the field", 10, 0, 31, 20, false},
        {"up to the edges", -50, -50, 50, 50, false},
        {"beyond the right side", 40, 0, 61, 20, true},
        {"below the field", -5, -60, 5, -40, true},
        {"far away and small", 1000, 1000, 1001, 1001, true},
        {"an empty box", 3e38f, 3e38f, -3e38f, -3e38f, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(PlaceTemplate(row.minX, row.minY, row.maxX, row.maxY, kField, kField).outside, row.outside);
        // A logo's box in micrometres.
        const auto um = [](float mm) { return static_cast<std::int32_t>(std::clamp(mm * 1000.0, -2e9, 2e9)); };
        // The clamp to 2e9 keeps the empty box's 3e38 within 32 bits, where the cast would
        // otherwise be undefined.
        EXPECT_EQ(PlaceLogo(um(row.minX), um(row.minY), um(row.maxX), um(row.maxY), kField, kField).outside,
                  row.outside);
    }
}

// 300 by 400 mm allows 100/300 and 100/400; the smaller, 0.25, makes both sides fit. Truncation
// goes towards zero: a centre of -20.5 gives 20, where rounding down would give 21.
TEST(PlacementTest, TemplatesTakeTheSmallerScaleAndTruncatedCentres)
{
    const struct {
        const char* what;
        float minX, minY, maxX, maxY;
        bool tooLarge;
        float scale;
        std::int32_t offsetX, offsetY;
    } rows[] = {
        {"120 x 50 mm", 0, 0, 120, 50, true, 100.0f / 120.0f, -60, -25},
        {"x 10..31 mm", 10, 0, 31, 20, false, 1.0f, -20, -10},
        {"negative centre", -31, -3, -10, 0, false, 1.0f, 20, 1},
        {"300 x 400 mm", 0, 0, 300, 400, true, 0.25f, -150, -200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const SvgPlacement p = PlaceTemplate(row.minX, row.minY, row.maxX, row.maxY, kField, kField);
        EXPECT_EQ(p.tooLarge, row.tooLarge);
        EXPECT_FLOAT_EQ(p.scale, row.scale);
        EXPECT_EQ(p.offsetX, row.offsetX);
        EXPECT_EQ(p.offsetY, row.offsetY);
    }
}

}  // namespace
}  // namespace qx::filemanager
