/*
 * Times the walking of splines in short segments and the offsetting of closed outlines. The
 * outlines are generated as flat point lists, either a regular gear or a noisy blob, before the
 * timed loop starts. Each offset pass then computes a new result and frees it, so allocation and
 * release are part of the measured time. The gear also goes through Boost's buffer at the same
 * point counts, so that the two can be read side by side. Both generators run clockwise, and the
 * sign of the distance depends on that: a negative one grows the outline.
 */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // gcc only, inside Boost.Geometry
#endif

#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/shapes/PointList.h"

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// 100k splines at step 1000; reports time per walked segment.
void BM_FlattenSplines(benchmark::State& state)
{
    // A fixed seed keeps the curves, and with them the segment count, the same from run to run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> c(-200000, 200000);
    std::vector<std::unique_ptr<CGraphSpline>> splines;
    splines.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        splines.push_back(std::make_unique<CGraphSpline>(CPointF(c(rng), c(rng)), CPointF(c(rng), c(rng)), CPointF(c(rng), c(rng)),
                             CPointF(c(rng), c(rng))));
    const CTransMatrix m;
    std::int64_t segments = 0;
    for (auto _ : state) {
        for (auto& s : splines) {
            CPointF p;
            // First starts the walk and takes the step; Next gets no step, so it relies on what
            // First left in the spline. Each true return counts as one segment.
            for (bool more = s->First(p, m, 1000); more; more = s->Next(p, m))
                ++segments;
            benchmark::DoNotOptimize(p);
        }
    }
    // Rate and invert together give elapsed seconds divided by segments: 2 s for 100 million
    // segments is 2e-8, which the console prints as 20n.
    state.counters["ns/segment"] = benchmark::Counter(
        static_cast<double>(segments), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlattenSplines)->Unit(benchmark::kMillisecond);

// 100 teeth whatever the number of points (25 points a half tooth at 5,000).
STLpIntVector MakeGear(int points)
{
    // Two entries a point, plus two for the closing point: 10,002 for 5,000 points.
    STLpIntVector l(2 * points + 2);
    for (int i = 0; i < points; ++i) {
        // The negative angle makes the outline clockwise with y pointing up.
        const double a = -2 * M_PI * i / points;
        // The integer division numbers the half teeth from 0 to 199, and odd ones lie on the outer
        // radius. With 5,000 points, i = 0 to 24 gives 0 and radius 90000, i = 25 to 49 gives 1
        // and radius 100000.
        const double r = (200 * i / points) % 2 ? 100000 : 90000;
        qx::AddPoint(l, static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    // Repeating the stored first point closes the outline exactly, with no rounding gap.
    qx::AddPoint(l, qx::PointAt(l, 0).x, qx::PointAt(l, 0).y);
    return l;
}

STLpIntVector MakeTraced(int points)
{
    // A wobbly outline as a tracer leaves it: small noisy steps around a blob.
    std::mt19937 rng(3);
    // At 2,000 points the steps along a radius of 60000 are about 188 long, so noise of up to 300
    // either way bends the outline sharply from point to point.
    std::uniform_real_distribution<double> noise(-300, 300);
    STLpIntVector l(2 * points + 2);
    for (int i = 0; i < points; ++i) {
        const double a = -2 * M_PI * i / points;
        const double r = 60000 + 15000 * std::sin(5 * a) + noise(rng);
        qx::AddPoint(l, static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    qx::AddPoint(l, qx::PointAt(l, 0).x, qx::PointAt(l, 0).y);
    return l;
}

void RunOffset(benchmark::State& state, const STLpIntVector& list)
{
    const float d = static_cast<float>(state.range(0));
    CGraphPolygon poly;
    for (auto _ : state) {
        bool polygons = false;
        STLpIntVector* r = poly.OffsetPointList(&list, d, polygons);
        benchmark::DoNotOptimize(r);
        // The caller owns the result. When the flag is set, the list holds polygon pointers that
        // must be deleted before the list itself; otherwise its entries are not objects to delete.
        if (r && polygons)
            r->DeleteAll<CGraphPolygon>();
        delete r;
    }
}

void BM_OffsetGear(benchmark::State& state) { RunOffset(state, MakeGear(5000)); }
BENCHMARK(BM_OffsetGear)->Arg(1000)->Arg(-1000)->Unit(benchmark::kMillisecond);

// The grown gear (d = -1000 on a clockwise outline) by point count, to see the
// growth with n; the same polygon through boost::geometry::buffer beside it.
void BM_OffsetGearPoints(benchmark::State& state)
{
    const float d = -1000;
    // The range is the number of points here, not the distance as in RunOffset.
    const STLpIntVector list = MakeGear(static_cast<int>(state.range(0)));
    CGraphPolygon poly;
    for (auto _ : state) {
        bool polygons = false;
        STLpIntVector* r = poly.OffsetPointList(&list, d, polygons);
        benchmark::DoNotOptimize(r);
        if (r && polygons)
            r->DeleteAll<CGraphPolygon>();
        delete r;
    }
}
BENCHMARK(BM_OffsetGearPoints)->Arg(400)->Arg(800)->Arg(1600)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BoostBufferGearPoints(benchmark::State& state)
{
    namespace bg = boost::geometry;
    using BPoint = bg::model::d2::point_xy<double>;
    using BPolygon = bg::model::polygon<BPoint>;  // clockwise, closed: as the gear
    const STLpIntVector list = MakeGear(static_cast<int>(state.range(0)));
    BPolygon gear;
    // PointCount includes the closing point, so the ring arrives closed, as BPolygon expects.
    for (int i = 0; i < qx::PointCount(list); ++i)
        bg::append(gear.outer(), BPoint(qx::PointAt(list, i).x, qx::PointAt(list, i).y));
    // Our negative distance grows a clockwise outline; miter joins as ours.
    const bg::strategy::buffer::distance_symmetric<double> distance(1000);
    // The limit is a multiple of the distance: at 1000 a mitred corner may reach at most 10000
    // from its vertex.
    const bg::strategy::buffer::join_miter join(10);
    for (auto _ : state) {
        bg::model::multi_polygon<BPolygon> out;
        bg::buffer(gear, out, distance, bg::strategy::buffer::side_straight(), join,
                   bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_square());
        benchmark::DoNotOptimize(out);
    }
}
// Keep these arguments equal to those of BM_OffsetGearPoints, or the rows no longer pair up.
BENCHMARK(BM_BoostBufferGearPoints)->Arg(400)->Arg(800)->Arg(1600)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_OffsetTraced(benchmark::State& state) { RunOffset(state, MakeTraced(2000)); }
BENCHMARK(BM_OffsetTraced)->Arg(1000)->Arg(-1000)->Unit(benchmark::kMillisecond);

}  // namespace
