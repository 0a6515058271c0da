// A click into a large matrix (300 x 300 cells with groups and interleave: the hit test
// the editor runs per click) and writing the block of a 100 x 100 matrix with one
// rectangle per cell (what storing the layout does).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/editor/base/CGraphShapeComponents.h"
#include "app/matrix/CGraphMatrixComponent.h"

namespace {

std::unique_ptr<CGraphMatrixComponent> Grid(int columns, int rows)
{
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(0, 0, 19000000, 19000000);
    CGraphMatrixProperties& s = *matrix->GetMatrixProperties();
    s.SetInt(CGraphMatrixProperties::kColumns, columns);
    s.SetInt(CGraphMatrixProperties::kRows, rows);
    s.fCellWidth = 0.3f;
    s.fCellHeight = 0.25f;
    s.fOffsetCellToCellX = 0.1f;
    s.fOffsetCellToCellY = 0.05f;
    s.nGroupX = 7;
    s.nGroupY = 4;
    s.fOffsetGroupX = 0.7f;
    s.fOffsetGroupY = 0.3f;
    s.fInterleaveX = -0.2f;
    s.fInterleaveY = 0.15f;
    matrix->TakeCellContents({});
    matrix->RecomputeRegion(false);
    return matrix;
}

void BM_MatrixHitTest(benchmark::State& state)
{
    auto matrix = Grid(300, 300);
    // The last cell: the walk passes over every row before it.
    const auto [left, bottom, right, top] = matrix->GetCellRect(300 * 300 - 1);
    const qx::diagram::IntPoint at{(left + right) / 2, (bottom + top) / 2};
    for (auto _ : state)
        benchmark::DoNotOptimize(matrix->HitTest(at));
}
BENCHMARK(BM_MatrixHitTest)->Unit(benchmark::kMicrosecond);

void BM_MatrixBlock(benchmark::State& state)
{
    auto matrix = Grid(100, 100);
    std::vector<CGraphMatrixComponent::CellList> cells(100 * 100);
    for (auto& cell : cells) {
        auto rect = std::make_unique<CGraphRectComponent>();
        rect->SetRect(0, 0, 2000, 1000);
        rect->UpdateTemplate();
        cell.push_back(std::move(rect));
    }
    matrix->TakeCellContents(std::move(cells));
    for (auto _ : state)
        benchmark::DoNotOptimize(matrix->GetTransMatrixText(matrix->GetLocalXform()));
}
BENCHMARK(BM_MatrixBlock)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
