// The layer dialog's sort of a 200-layer grid by each column, and the layout information's
// dry run and figures over a template of 200 rectangles.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/editcmds/layout/LayerGrid.h"
#include "app/editcmds/layout/LayoutInfo.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/TemplateDrawing.h"
#include "core/devices/CInfoDC.h"
#include "core/geometry/CTransMatrix.h"

namespace {

// Fills the layers with pseudo-random values from a fixed seed, so that every column is sorted
// from the same data in every run.
std::vector<CLayer> MakeLayers(int count)
{
    std::vector<CLayer> layers(static_cast<std::size_t>(count));
    unsigned seed = 12345;
    // The unsigned product wraps around by definition, which the generator relies on. Each call
    // advances the captured seed, so adding or moving a call changes all values drawn after it.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < count; ++i) {
        CLayer& l = layers[static_cast<std::size_t>(i)];
        l.m_iNumber = i;
        l.m_strName = "Layer " + std::to_string(next() % 1000);
        // The remainder plus 1 lies between 1 and `count`. Values can occur more than once, so the
        // sort also meets equal keys.
        l.m_iMSeq = static_cast<int>(next() % count) + 1;
        l.m_iVSeq = static_cast<int>(next() % count) + 1;
        l.m_iIndexLevel = static_cast<int>(next() % 8) + 1;
        l.m_iDelay = static_cast<int>(next() % 500);
        l.m_iRepeat = static_cast<int>(next() % 5) + 1;
        l.m_bVisible = next() % 2 == 0;
        l.m_bPrint = next() % 2 == 0;
        l.m_bUnlocked = next() % 2 == 0;
        // The mask keeps the lower 24 bits of the drawn number.
        l.m_uColour = next() & 0xFFFFFF;
        // Roughly one layer in three gets a script; the others keep an empty text.
        if (next() % 3 == 0)
            l.m_strStartScript = "x";
    }
    return layers;
}

void BM_LayerGridSortByColumn(benchmark::State& state)
{
    const int column = static_cast<int>(state.range(0));
    const std::vector<CLayer> layers = MakeLayers(200);
    for (auto _ : state) {
        // The rows are made anew in each iteration, because the sort works in place and would
        // otherwise be given sorted rows from the second time on. Making the keys is therefore
        // part of the time.
        std::vector<qx::editcmds::LayerGridRow> rows;
        rows.reserve(layers.size());
        for (const CLayer& l : layers)
            rows.push_back({l.m_iNumber, l.m_strName, qx::editcmds::LayerSortKey(l, column, l.m_iNumber % 7)});
        qx::editcmds::SortLayerRows(rows, column, true);
        benchmark::DoNotOptimize(rows.data());
    }
}
// Registers one run per column, from index 0 to kLayerColumnCount - 1.
BENCHMARK(BM_LayerGridSortByColumn)->DenseRange(0, qx::editcmds::kLayerColumnCount - 1);

void BM_LayoutInfoDryRun(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 200; ++i) {
        CGraphRectComponent rect;
        // Twenty rectangles to a row in steps of 50000: number 45 lies at x = 250000, y = 100000.
        // With a size of 40000 by 30000 they do not overlap.
        rect.SetRect((i % 20) * 50000, (i / 20) * 50000, 40000, 30000);
        rect.SetLayerId(0, false);
        // The statement is brought up to date before its text is read, so that it holds the
        // rectangle and layer set above.
        rect.UpdateTemplate();
        text += rect.GetTemplateText() + "\n";
    }
    const CTransMatrix identity;
    const qx::editcmds::InfoUnit unit{"mm", 1.0f};
    for (auto _ : state) {
        // A new device for each iteration keeps the counters of one dry run from adding to those
        // of the next.
        CInfoDC device(true);
        // If the template cannot be drawn, the run ends with an error and no figures are computed
        // from a partial result.
        if (!DrawTemplateToStream(&device, identity, text.c_str(), static_cast<int>(text.size()), nullptr, 1, 0,
                                  nullptr)) {
            state.SkipWithError("the template does not build");
            break;
        }
        const auto figures = qx::editcmds::ComputeInfoFigures(qx::editcmds::ReadInfoCounters(device, 0), unit);
        benchmark::DoNotOptimize(figures.total);
    }
}
BENCHMARK(BM_LayoutInfoDryRun);

}  // namespace
