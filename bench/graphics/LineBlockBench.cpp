// Closing each line of an anchored text block lays the whole block out again
// (the lines share the width of the widest): the reader's cost grows with the
// square of the line count. Measured on an HM/VT block of 10-glyph lines, the
// way the reader closes them: each new line joins the chain and is updated.
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/paths/PPath.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BuildAndCloseBlock(benchmark::State& state)
{
    const int lineCount = static_cast<int>(state.range(0));
    constexpr int kGlyphs = 10;
    CPolygroup glyph(nullptr, 4);
    glyph.BeginContour(100, 0);
    glyph.AddPoint(900, 700);
    glyph.SetWidth(1000);
    glyph.SetHeight(1000);
    for (auto _ : state) {
        std::vector<std::unique_ptr<PPath>> records;
        std::vector<std::unique_ptr<CLinePath>> lines;
        CLinePath* first = nullptr;
        for (int i = 0; i < lineCount; ++i) {
            lines.push_back(std::make_unique<CLinePath>(0.0f, false, 10.0f, 0.0f,
                                                        CPointF(0.0f, -15.0f * static_cast<float>(i)),
                                                        CLinePath::kLeft, CIntPair{2, 3}, CTransMatrix(), 0.0f,
                                                        first));
            CLinePath* line = lines.back().get();
            if (first == nullptr)
                first = line;
            else
                lines[lines.size() - 2]->SetNext(line);
            for (int g = 0; g < kGlyphs; ++g) {
                records.push_back(std::make_unique<PPath>());
                records.back()->Init(CTransMatrix(), &glyph, ParamRef::Index(1), 1, 0, 1, false, false, nullptr, 0,
                                     ParamRef());
                line->AddPathWithHeight(records.back().get(), 10.0f);
            }
            line->Update(1, 0.0f, nullptr);
        }
        benchmark::DoNotOptimize(first->GetWidthLimit());
    }
    state.counters["lines"] = lineCount;
}
BENCHMARK(BuildAndCloseBlock)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
