/*
 * Checks how font contours are written as binary outline records, and what the font library
 * reports for DejaVu Sans. Describe turns the written bytes back into readable text, so each
 * contour case is a list of points next to the text it should give. It also checks that the sizes
 * stored in the data match the records found.
 */
#include "platform/fonts/FontLibrary.h"
#include "platform/fonts/internal/NativeOutline.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using qx::internal::OutlinePoint;
using qx::internal::PointKind;

// Reads four bytes, lowest first. The top byte is widened to unsigned before the shift so that it
// can fill the sign bit. The caller must make sure that at + 3 lies within the data.
std::int32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24));
}

// The data as text: "start x,y" then "type: x,y x,y" per record; coordinates in
// whole units. Also checks the polygon sizes add up.
std::string Describe(const std::vector<std::uint8_t>& data)
{
    std::ostringstream text;
    std::size_t pos = 0;
    auto point = [&](std::size_t at) {
        // Coordinates are 16.16 fixed point, so dividing by 65536 gives whole units and drops any
        // fraction.
        text << Le32(data, at) / 65536 << ',' << Le32(data, at + 4) / 65536;
    };
    while (pos < data.size()) {
        // The size counts the polygon's own 16-byte header. A triangle with one line record of two
        // points takes 16 + 4 + 2 * 8 = 36 bytes.
        const auto size = static_cast<std::size_t>(Le32(data, pos));
        EXPECT_EQ(Le32(data, pos + 4), 24);
        text << "start ";
        point(pos + 8);
        std::size_t at = pos + 16;
        while (at < pos + size) {
            const int type = data[at] | (data[at + 1] << 8);
            const int count = data[at + 2] | (data[at + 3] << 8);
            text << " | " << type << ':';
            for (int k = 0; k < count; ++k) {
                text << ' ';
                point(at + 4 + 8 * std::size_t(k));
            }
            // A record is a type and a count of two bytes each, followed by 8 bytes per point.
            at += 4 + 8 * std::size_t(count);
        }
        // The records must end exactly where the stored size says; otherwise the next polygon
        // would be read from the wrong offset.
        EXPECT_EQ(at, pos + size);
        pos += size;
        text << ';';
    }
    return text.str();
}

constexpr PointKind On = PointKind::On;
constexpr PointKind Q = PointKind::Conic;
constexpr PointKind C = PointKind::Cubic;

}  // namespace

TEST(NativeOutlineWriter, ContoursBecomeRecords)
{
    // In the expected text, record type 1 is lines, 2 conic and 3 cubic curves. A closing line is
    // left implied, but a curve that closes the contour writes its end point. With conic points
    // only, the start is halfway between the last point 0,20 and the first 0,0, which is 0,10.
    struct Case {
        const char* name;
        std::vector<OutlinePoint> points;
        const char* expected;
    } cases[] = {
        {"lines, closing line implied", {{0, 0, On}, {10, 0, On}, {10, 10, On}}, "start 0,0 | 1: 10,0 10,10;"},
        {"starts at the first on-curve point", {{10, 0, Q}, {10, 10, On}, {0, 10, On}},
         "start 10,10 | 1: 0,10 | 2: 10,0 10,10;"},
        {"conic run ending on the start", {{0, 0, On}, {10, 0, Q}, {10, 10, Q}, {0, 10, On}},
         "start 0,0 | 2: 10,0 10,10 0,10;"},
        {"only conic points: start at the last-first midpoint", {{0, 0, Q}, {20, 0, Q}, {20, 20, Q}, {0, 20, Q}},
         "start 0,10 | 2: 0,0 20,0 20,20 0,20 0,10;"},
        {"cubic curve", {{0, 0, On}, {5, 0, C}, {10, 5, C}, {10, 10, On}}, "start 0,0 | 3: 5,0 10,5 10,10;"},
        {"a single point is left out", {{3, 3, On}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> data;
        qx::internal::AppendNativeContour(c.points, data);
        EXPECT_EQ(Describe(data), c.expected);
    }
}

TEST(NativeOutlineWriter, FixedNumbersSaturate)
{
    // 1.5 * 65536 = 98304, which is 0x18000.
    EXPECT_EQ(qx::internal::ToFixed(1.5), 0x18000);
    EXPECT_EQ(qx::internal::ToFixed(-1.0), -65536);
    // 16.16 in 32 bits ends just below 32768, so larger values stop at the limits instead of
    // wrapping round.
    EXPECT_EQ(qx::internal::ToFixed(1e9), INT32_MAX);
    EXPECT_EQ(qx::internal::ToFixed(-1e9), INT32_MIN);
}

TEST(FontLibrary, DejaVuFaceMetricsAndRanges)
{
    qx::FontLibrary library;
    qx::FontFace* face = library.Open("DejaVu Sans");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(library.Open("DejaVu Sans"), face);  // cached
    qx::FontMetrics metrics;
    ASSERT_TRUE(face->GetMetrics(metrics));
    EXPECT_EQ(metrics.ascent, 7974);
    EXPECT_EQ(metrics.height, 10000);
    EXPECT_EQ(metrics.emHeight, 8591);
    // Internal leading is the height less the em height, here 1409.
    EXPECT_EQ(metrics.internalLeading, 10000 - 8591);
    EXPECT_EQ(metrics.unitsPerEm, 2048);
    const auto ranges = face->GetUnicodeRanges();
    ASSERT_FALSE(ranges.empty());
    bool basicLatin = false;
    // first + count is one past the end of a range, so a single range must cover 0x20 to 0x7E.
    for (const auto& r : ranges)
        basicLatin = basicLatin || (r.first <= 0x20 && r.first + r.count > 0x7E);
    EXPECT_TRUE(basicLatin);
    EXPECT_EQ(library.OpenFile("/nonexistent.ttf"), nullptr);
    std::vector<std::uint8_t> table;
    EXPECT_FALSE(face->GetTable(0x7878787A, table));  // no such table
}
