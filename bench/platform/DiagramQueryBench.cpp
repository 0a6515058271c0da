// Point and rectangle queries over a document of 10 000 rectangles on a 100 x 100
// grid, and the rebuild of the spatial index after one node moved.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/diagram/Document.h"

namespace {

using qx::diagram::Document;
using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::PointNode;

// Times lookups in a diagram document filled with a regular grid of rectangles. Each benchmark
// builds its own document with MakeDocument(), then queries it by point, by rectangle, or by point
// after shifting a node, so that the last one includes whatever the document must refresh after a
// change.
constexpr int kSide = 100;
constexpr int kStep = 1000;

std::unique_ptr<Document> MakeDocument()
{
    auto doc = std::make_unique<Document>();
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col) {
            // Each rectangle is 800 by 600 in a cell of 1000 by 1000, which leaves gaps of 200
            // across and 400 down.
            int x = col * kStep, y = row * kStep;
            doc->Append(std::make_unique<PointNode>(
                std::vector<IntPoint>{{x, y}, {x + 800, y}, {x + 800, y + 600}, {x, y + 600}}));
        }
    }
    return doc;
}

void BM_PointQuery(benchmark::State& state)
{
    auto doc = MakeDocument();
    int i = 0;
    for (auto _ : state) {
        IntPoint p{(i * 7919) % (kSide * kStep), (i * 104729) % (kSide * kStep)};
        benchmark::DoNotOptimize(doc->PointQuery(p, 50));
        ++i;
    }
}
BENCHMARK(BM_PointQuery);

void BM_RectQuery(benchmark::State& state)
{
    auto doc = MakeDocument();
    int i = 0;
    for (auto _ : state) {
        int x = (i * 7919) % (kSide * kStep - 10000), y = (i * 104729) % (kSide * kStep - 10000);
        benchmark::DoNotOptimize(doc->RectQuery(IntRect{x, y, x + 10000, y + 10000}, static_cast<int>(state.range(0))));
        ++i;
    }
}
// Runs the query once with 0 and once with 1 as its second argument.
BENCHMARK(BM_RectQuery)->Arg(0)->Arg(1);

void BM_QueryAfterMove(benchmark::State& state)
{
    auto doc = MakeDocument();
    auto* node = doc->GetNodes()[0].get();
    for (auto _ : state) {
        // The shifts add up over the passes, so the node keeps drifting to the right.
        node->MoveBy(1, 0);
        benchmark::DoNotOptimize(doc->PointQuery({500, 500}, 0));
    }
}
BENCHMARK(BM_QueryAfterMove);

}  // namespace
