// Offsets of a table of outlines, held to fingerprints of their exact results: the
// crossing search may get faster, the outlines it leaves may not change by a bit.
// QX_PRINT_OFFSET_FINGERPRINTS=1 prints the table's rows as they are now.
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/PointList.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace results {

using Outline = std::vector<CPointF>;

// 100 teeth, clockwise in a y-up plane; the first point at `start`.
Outline Gear(int points, int start = 0)
{
    Outline pts;
    // Running k up to and including points makes the last point repeat the first, so the outline
    // comes closed. `start` only rotates the list: the same vertices appear in the same sense,
    // beginning elsewhere.
    for (int k = 0; k <= points; ++k) {
        const int i = (start + k) % points;
        const double a = -2 * M_PI * i / points;
        // Integer division sorts the points into 200 equal sectors, odd ones on the outer radius.
        // With 400 points, i = 0 and 1 give sector 0 at 90000, i = 2 and 3 give sector 1 at
        // 100000.
        const double r = (200 * i / points) % 2 ? 100000 : 90000;
        pts.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    return pts;
}

// A star-shaped blob with noise, as a tracer leaves it.
Outline Traced(int points, double noise, int start = 0)
{
    // All radii are drawn in index order before any point is made, so `start` changes where the
    // list begins and not the shape. Drawing them inside the second loop would give each start its
    // own noise.
    std::vector<double> r(points);
    unsigned seed = 12345;
    for (int i = 0; i < points; ++i) {
        // Unsigned arithmetic wraps by definition, and the seed is fixed, so each run gets the
        // same noise. The standard library's distributions may differ between implementations,
        // which stored hashes could not stand.
        seed = seed * 1103515245u + 12345u;
        const double a = -2 * M_PI * i / points;
        r[i] = 60000 + 15000 * std::sin(5 * a) + noise * ((seed >> 16) % 2001 / 1000.0 - 1.0);
    }
    Outline pts;
    for (int k = 0; k <= points; ++k) {
        const int i = (start + k) % points;
        const double a = -2 * M_PI * i / points;
        pts.emplace_back(static_cast<float>(r[i] * std::cos(a)), static_cast<float>(r[i] * std::sin(a)));
    }
    return pts;
}

// Points thrown about a circle with big jumps: loops inside loops, crossings far apart.
Outline Scribble(int points, unsigned seed)
{
    Outline pts;
    for (int i = 0; i < points; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The angle moves by up to 0.4 rad either way, while neighbours among 300 points are only
        // about 0.021 rad apart. Successive points therefore often run backwards around the
        // circle, which is what makes the edges cross.
        const double a = 2 * M_PI * i / points + 0.8 * ((seed >> 16) % 1000 / 1000.0 - 0.5);
        seed = seed * 1103515245u + 12345u;
        const double r = 20000 + 30000 * ((seed >> 16) % 1000 / 1000.0);
        pts.emplace_back(static_cast<float>(r * std::cos(-a)), static_cast<float>(r * std::sin(-a)));
    }
    // Closes the outline. The open scribble case below takes this point off again.
    pts.push_back(pts.front());
    return pts;
}

// Works on its own copy. A closed outline stays closed, since its equal first and last points
// merely swap places.
Outline Reversed(Outline v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

Outline Regular(int n, double radius)
{
    Outline pts;
    for (int i = 0; i <= n; ++i) {
        // i % n computes the closing point from the same angle as the first, so the two are equal
        // to the bit and leave no tiny extra edge.
        const double a = -2 * M_PI * (i % n) / n + M_PI / 4;
        pts.emplace_back(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)));
    }
    return pts;
}

std::unique_ptr<STLpIntVector> MakeList(const Outline& pts)
{
    auto l = std::make_unique<STLpIntVector>(8);
    for (const auto& p : pts)
        qx::AddPoint(*l, p.x, p.y);
    return l;
}

// Loop count, point count, summed shoelace area and a hash of every point's bits.
struct Fingerprint {
    int loops = 0;
    int points = 0;
    double area = 0;
    // Start value and multiplier are part of the stored rows: changing either one makes every
    // expected hash wrong.
    std::uint64_t hash = 1469598103934665603ull;

    void Add(const STLpIntVector& list)
    {
        ++loops;
        const int n = qx::PointCount(list);
        points += n;
        for (int i = 0; i < n; ++i) {
            const CPointF p = qx::PointAt(list, i);
            // The wrap to point 0 closes the shoelace sum. If the list already repeats its first
            // point, that last step joins equal points and adds nothing. The sum is signed: the
            // 10000 square, listed clockwise, gives -100000000, and loops turning opposite ways
            // cancel.
            const CPointF q = qx::PointAt(list, (i + 1) % n);
            area += (static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y) / 2;
            for (float v : {p.x, p.y}) {
                // Hashes the bit pattern, so even 0.0 and -0.0 count as different. Multiplying
                // after each xor makes the hash depend on the order of the points, and a loop
                // starting at another vertex is therefore a change too.
                hash ^= std::bit_cast<std::uint32_t>(v);
                hash *= 1099511628211ull;
            }
        }
    }
};

Fingerprint OffsetFingerprint(const Outline& pts, float d)
{
    CGraphPolygon poly;
    const auto src = MakeList(pts);
    bool polygons = false;
    // The flag set by this call decides how the list is read: as points when false, as pointers to
    // CGraphPolygon when true. A null result leaves the fingerprint at zero loops.
    std::unique_ptr<STLpIntVector> out(poly.OffsetPointList(src.get(), d, polygons));
    Fingerprint f;
    if (!out)
        return f;
    if (!polygons) {
        f.Add(*out);
        return f;
    }
    for (int i = 0; i < out->Count(); ++i) {
        CGraphPolygon* loop = out->GetPtrAt<CGraphPolygon>(i);
        const STLpIntVector* list = loop->GetPoints();
        if (list)
            f.Add(*list);
    }
    // Has to follow the last use of the loops. The unique_ptr frees the list itself, not the
    // polygons its entries point to.
    out->DeleteAll<CGraphPolygon>();
    return f;
}

Fingerprint SplitFingerprint(const Outline& pts, bool keepPositive)
{
    STLpIntVector result(4);
    // The source list is released into the call, so it is not freed here. The loops that come back
    // are separate lists, deleted one by one after hashing.
    SplitLoops(MakeList(pts).release(), result, keepPositive);
    Fingerprint f;
    for (int i = 0; i < result.Count(); ++i) {
        auto* loop = result.GetPtrAt<STLpIntVector>(i);
        f.Add(*loop);
        delete loop;
    }
    return f;
}

// Serves both tables: Rows() fills in name and run and leaves the numbers at 0, the expected rows
// carry the numbers and an empty run. The area is kept as bits so that it compares exactly.
struct Row {
    const char* name;
    std::function<Fingerprint()> run;
    int loops;
    int points;
    std::uint64_t areaBits;
    std::uint64_t hash;
};

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    auto offset = [&](const char* name, Outline pts, float d) {
        // Captures by value because the lambda runs long after pts and d have gone out of scope.
        rows.push_back({name, [pts, d] { return OffsetFingerprint(pts, d); }, 0, 0, 0, 0});
    };
    auto split = [&](const char* name, Outline pts, bool keepPositive) {
        rows.push_back({name, [pts, keepPositive] { return SplitFingerprint(pts, keepPositive); }, 0, 0, 0, 0});
    };
    for (float d : {1000.0f, -1000.0f}) {
        const bool in = d > 0;
        offset(in ? "gear 400 in" : "gear 400 out", Gear(400), d);
        offset(in ? "gear 700 in" : "gear 700 out", Gear(700), d);
        offset(in ? "gear 1300 in" : "gear 1300 out", Gear(1300), d);
        offset(in ? "gear 1600 in" : "gear 1600 out", Gear(1600), d);
        // Point 801 is the second of the eight points 800 to 807 in one sector, so the list begins
        // in the middle of a tooth gap and not at its edge.
        offset(in ? "gear 1600 from 801 in" : "gear 1600 from 801 out", Gear(1600, 801), d);
        offset(in ? "gear 1900 in" : "gear 1900 out", Gear(1900), d);
        offset(in ? "gear 2100 in" : "gear 2100 out", Gear(2100), d);
        offset(in ? "gear 5000 in" : "gear 5000 out", Gear(5000), d);
        offset(in ? "traced 1000/300 in" : "traced 1000/300 out", Traced(1000, 300), d);
        offset(in ? "traced 1000/3000 in" : "traced 1000/3000 out", Traced(1000, 3000), d);
        offset(in ? "traced 2000/300 from 7 in" : "traced 2000/300 from 7 out", Traced(2000, 300, 7), d);
        offset(in ? "regular 6 in" : "regular 6 out", Regular(6, 10000), d);
        offset(in ? "regular 12 in" : "regular 12 out", Regular(12, 10000), d);
        offset(in ? "square in" : "square out", {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}}, d);
        offset(in ? "chamfer in" : "chamfer out",
               {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 200}, {9800, 0}, {0, 0}}, d);
        // "in" and "out" follow the sign of d alone. For this reversed outline a positive d moves
        // the boundary outwards.
        offset(in ? "anticlockwise gear 1600 in" : "anticlockwise gear 1600 out", Reversed(Gear(1600)), d);
        offset(in ? "scribble 300 in" : "scribble 300 out", Scribble(300, 99), d);
    }
    offset("traced 1000/300 in by 3000", Traced(1000, 300), 3000);
    offset("gear 1600 in by 250", Gear(1600), 250);
    for (bool keep : {true, false}) {
        // The two slanted edges cross at (1000, 500), leaving two loops that turn opposite ways.
        // Each value of keep selects one of them.
        split(keep ? "eight +" : "eight -", {{0, 0}, {0, 1000}, {2000, 0}, {2000, 1000}, {0, 0}}, keep);
        split(keep ? "scribble 200 +" : "scribble 200 -", Scribble(200, 7), keep);
        split(keep ? "scribble 1000 +" : "scribble 1000 -", Scribble(1000, 5), keep);
        split(keep ? "open scribble +" : "open scribble -",
              [] {
                  Outline o = Scribble(60, 3);
                  o.pop_back();
                  return o;
              }(),
              keep);
    }
    return rows;
}

// Fingerprints of the results as the offset computed them before its crossing search
// was reworked.
const Row kExpected[] = {
#include "OffsetResultsExpected.inc"
};

TEST(OffsetResultsTest, OutlinesAreBitForBitAsBefore)
{
    const std::vector<Row> rows = Rows();
    // Print mode compares nothing and passes whatever the results are. The lines come out as Row
    // initialisers, with {} in the place of run, ready for the expected table.
    if (std::getenv("QX_PRINT_OFFSET_FINGERPRINTS")) {
        for (const Row& row : rows) {
            const Fingerprint f = row.run();
            std::printf("    {\"%s\", {}, %d, %d, 0x%016llxull, 0x%016llxull},\n", row.name, f.loops, f.points,
                        static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(f.area)),
                        static_cast<unsigned long long>(f.hash));
        }
        return;
    }
    // Must be fatal, as the loop indexes both tables with the same i.
    ASSERT_EQ(rows.size(), std::size(kExpected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Rows are matched by position, so one added or moved in Rows() needs the same change in
        // the expected table. Stopping here avoids a run of misleading differences against the
        // wrong row.
        ASSERT_EQ(std::string(rows[i].name), kExpected[i].name);
        const Fingerprint f = rows[i].run();
        EXPECT_EQ(f.loops, kExpected[i].loops);
        EXPECT_EQ(f.points, kExpected[i].points);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(f.area), kExpected[i].areaBits) << f.area;
        EXPECT_EQ(f.hash, kExpected[i].hash);
    }
}

}  // namespace results
}  // namespace
