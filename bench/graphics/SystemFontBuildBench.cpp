// Building a font from an installed face as the TrueType import page does (every DejaVu
// Sans glyph of the codes 0..255), and the page's glyph table with its per-range counts
// over the whole face.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/SystemFontBuild.h"
#include "core/persist/CPerDatabase.h"
#include "platform/fonts/FontLibrary.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_BuildFirst256Codes(benchmark::State& state)
{
    qx::FontLibrary library;
    qx::FontFace* face = library.Open("DejaVu Sans", 400, false);
    if (!face) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    qx::GetFaceGlyphTable(face, table.data());
    CPerDatabase database;
    int glyphs = 0;
    for (auto _ : state) {
        CCFont font(&database);
        qx::BuildFontFromFace(face, table.data(), 255, font);
        glyphs = font.GetGlyphCount();
        benchmark::DoNotOptimize(glyphs);
    }
    state.counters["glyphs"] = glyphs;
}
BENCHMARK(BM_BuildFirst256Codes)->Unit(benchmark::kMillisecond);

void BM_GlyphTableAndRangeCounts(benchmark::State& state)
{
    qx::FontLibrary library;
    qx::FontFace* face = library.Open("DejaVu Sans", 400, false);
    if (!face) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    std::vector<std::int32_t> counts(qx::kCodeRangeCount, 0);
    for (auto _ : state) {
        qx::GetFaceGlyphTable(face, table.data());
        qx::CountGlyphTablePerRange(table.data(), counts.data());
        benchmark::DoNotOptimize(counts.data());
    }
    state.counters["all glyphs"] = counts[0];
}
BENCHMARK(BM_GlyphTableAndRangeCounts)->Unit(benchmark::kMillisecond);

}  // namespace
