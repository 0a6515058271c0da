// Importing a whole outline font (DejaVu Sans, every code it maps: about 5,400
// glyphs) and the record round trip of the result.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PathHelpers.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A data root without a code table file, so that every code is imported.
struct EmptyDataRoot {
    EmptyDataRoot()
        : path(std::filesystem::temp_directory_path() / ("qx-fontbench-" + std::to_string(getpid())))
    {
        qx::SetDataRoot(path.string());
    }
    ~EmptyDataRoot()
    {
        qx::SetDataRoot("");
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

void BM_ImportAllCodes(benchmark::State& state)
{
    EmptyDataRoot root;
    int glyphs = 0;
    for (auto _ : state) {
        auto font = ImportFontFile(kDejaVu, nullptr);
        if (!font) {
            state.SkipWithError("DejaVuSans.ttf cannot be imported");
            return;
        }
        glyphs = font->GetGlyphCount();
        benchmark::DoNotOptimize(font.get());
    }
    state.counters["glyphs"] = glyphs;
}

// The imported font's record: writing it, and reading it back into a new font.
void BM_StoreImported(benchmark::State& state)
{
    EmptyDataRoot root;
    CPerDatabase database;  // the class registry for the glyph records
    auto font = ImportFontFile(kDejaVu, &database);
    if (!font) {
        state.SkipWithError("DejaVuSans.ttf cannot be imported");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        COStream out;
        font->Store(out);
        bytes = out.GetString().size();
    }
    state.counters["record_bytes"] = static_cast<double>(bytes);
}

void BM_RestoreImported(benchmark::State& state)
{
    EmptyDataRoot root;
    CPerDatabase database;
    auto font = ImportFontFile(kDejaVu, &database);
    if (!font) {
        state.SkipWithError("DejaVuSans.ttf cannot be imported");
        return;
    }
    COStream out;
    font->Store(out);
    const std::string record = out.GetString();
    int glyphs = 0;
    for (auto _ : state) {
        CCFont copy(&database);
        CIStream in(record);
        copy.Restore(in);
        glyphs = copy.GetGlyphCount();
    }
    if (glyphs != font->GetGlyphCount())
        state.SkipWithError("the record did not read back whole");
    state.counters["glyphs"] = glyphs;
}

}  // namespace

BENCHMARK(BM_ImportAllCodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreImported)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreImported)->Unit(benchmark::kMillisecond);
