// The SVG import's speed: time per segment must stay flat as drawings grow (the polygons'
// primitive lists grow by doubling). Each run converts the file twice as the file manager
// does: once to measure, once placed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/filemanager/svg/CSVG2QXLang.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/filemanager/svg/CSVG2QXLogo.h"
#include "app/filemanager/svg/CSVGImporter.h"
#include "app/filemanager/svg/SvgErrorSink.h"
#include "tests/support/TestSupport.h"

namespace {

class Logo : public CSVG2QXLogo {
public:
    Logo() : CSVG2QXLogo(nullptr, "B") {}
    bool Finish() override { return true; }
};

// A client without a database: the converter never stores (Finish is replaced).
CDatabaseClient& NoDatabase()
{
    static qx::UiHooks hooks;
    static CDatabaseClient client(hooks);
    return client;
}

class Lang : public CSVG2QXLang {
public:
    Lang() : CSVG2QXLang(NoDatabase(), "B") {}
    bool Finish() override { return true; }
};

std::string TempFile(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("qx-svg-bench-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// A drawing of paths of 1000 segments each (lines and curves), in groups.
std::string SyntheticFile(int segments)
{
    const std::string path = TempFile(std::to_string(segments) + ".svg");
    if (std::filesystem::exists(path))
        return path;
    std::ofstream out(path);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\">\n<g transform=\"translate(5,5) scale(0.5)\">\n";
    for (int done = 0; done < segments;) {
        out << "  <path d=\"M0 0";
        for (int i = 0; i < 1000 && done < segments; ++i, ++done)
            out << (i % 4 == 3 ? " C1 2 3 4 " : " L") << (i % 97) << ' ' << (i % 89);
        out << "\"/>\n";
    }
    out << "</g>\n</svg>\n";
    return path;
}

template <class Converter>
void Convert(const std::string& path)
{
    CSVGImporter importer(path);
    int error = 0;
    Converter measure;
    benchmark::DoNotOptimize(importer.Import(measure, error));
    Converter placed;
    placed.SetPlacement(-1, 1, 0.5f);
    benchmark::DoNotOptimize(importer.Import(placed, error));
}

template <class Converter>
void BM_Synthetic(benchmark::State& state)
{
    const std::string path = SyntheticFile(static_cast<int>(state.range(0)));
    for (auto _ : state)
        Convert<Converter>(path);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
    state.SetComplexityN(state.range(0));
}
BENCHMARK_TEMPLATE(BM_Synthetic, Logo)
    ->RangeMultiplier(2)
    ->Range(25000, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_TEMPLATE(BM_Synthetic, Lang)
    ->RangeMultiplier(2)
    ->Range(25000, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The five largest files of the oracle's list, where the icon themes are installed.
std::vector<std::string> LargestOracleFiles()
{
    // QX_SOURCE_DIR, or else the checkout this program was built from.
    std::ifstream list(qx::test::SourcePath("tests/app/filemanager/svg/oracle/files.txt"));
    std::vector<std::pair<std::uintmax_t, std::string>> files;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(line, error);
        if (!error)
            files.emplace_back(size, line);
    }
    std::sort(files.rbegin(), files.rend());
    std::vector<std::string> largest;
    for (std::size_t i = 0; i < files.size() && i < 5; ++i)
        largest.push_back(files[i].second);
    return largest;
}

template <class Converter>
void BM_IconFiles(benchmark::State& state)
{
    const std::vector<std::string> files = LargestOracleFiles();
    if (files.empty()) {
        state.SkipWithError("no oracle files (the list in the checkout, the icon themes installed)");
        return;
    }
    for (auto _ : state) {
        for (const std::string& file : files)
            Convert<Converter>(file);
    }
}
BENCHMARK_TEMPLATE(BM_IconFiles, Logo)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_IconFiles, Lang)->Unit(benchmark::kMillisecond);

// The template text goes to the error sink; a benchmark keeps its output clean.
const bool kSilenced = [] {
    qx::svg::SetErrorSink([](std::string_view) {});
    return true;
}();

}  // namespace
