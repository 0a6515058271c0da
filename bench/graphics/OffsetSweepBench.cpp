#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // gcc only, inside Boost.Geometry
#endif

// The outline offset of a 100-tooth gear at every 100 points from 400 to 5,000, both
// directions, beside boost::geometry::buffer of the same outline (miter joins, limit 10,
// as the offset tests compare). The two run in turns within each benchmark, each
// timed by the thread's CPU clock, so that waits for a core on a loaded machine count
// for neither; the counters are the medians of eleven turns and their ratio.
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/PointList.h"
#include "bench/support/ThreadClock.h"

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;  // clockwise, closed: as the gear

// 100 teeth whatever the number of points, clockwise in a y-up plane.
STLpIntVector MakeGear(int points)
{
    STLpIntVector l(2 * points + 2);
    for (int i = 0; i < points; ++i) {
        const double a = -2 * M_PI * i / points;
        const double r = (200 * i / points) % 2 ? 100000 : 90000;
        qx::AddPoint(l, static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    qx::AddPoint(l, qx::PointAt(l, 0).x, qx::PointAt(l, 0).y);
    return l;
}

double Median(std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// range(0): points; range(1): d (positive shrinks the clockwise gear).
void BM_GearOffsetBesideBoost(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const float d = static_cast<float>(state.range(1));
    const STLpIntVector list = MakeGear(points);
    BPolygon gear;
    for (int i = 0; i < qx::PointCount(list); ++i)
        bg::append(gear.outer(), BPoint(qx::PointAt(list, i).x, qx::PointAt(list, i).y));
    // boost grows for a positive distance.
    const bg::strategy::buffer::distance_symmetric<double> distance(-d);
    const bg::strategy::buffer::join_miter join(10);

    CGraphPolygon poly;
    std::vector<double> ours, theirs;
    using Clock = qx::bench::ThreadClock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bool polygons = false;
        STLpIntVector* r = poly.OffsetPointList(&list, d, polygons);
        benchmark::DoNotOptimize(r);
        if (r && polygons)
            r->DeleteAll<CGraphPolygon>();
        delete r;
        const auto t1 = Clock::now();
        bg::model::multi_polygon<BPolygon> out;
        bg::buffer(gear, out, distance, bg::strategy::buffer::side_straight(), join, bg::strategy::buffer::end_flat(),
                   bg::strategy::buffer::point_square());
        benchmark::DoNotOptimize(out);
        const auto t2 = Clock::now();
        ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double a = Median(ours), b = Median(theirs);
    state.counters["ours_us"] = a;
    state.counters["boost_us"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
}

void Sweep(benchmark::internal::Benchmark* b)
{
    for (int d : {1000, -1000})
        for (int points = 400; points <= 5000; points += 100)
            b->Args({points, d});
}
BENCHMARK(BM_GearOffsetBesideBoost)->Apply(Sweep)->UseManualTime()->Iterations(11)->Unit(benchmark::kMicrosecond);

}  // namespace
