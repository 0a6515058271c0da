// Reading a full lens-compensation file (512 rows of 512 points, about 3 MB) and computing
// a sampling grid of 101 × 101 points with it.
#include "app/configbase/correction/CCorrectionMatrixSet.h"
#include "core/devices/CLensCompensation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>
#include <string>

namespace {

namespace fs = std::filesystem;

// Writes a synthetic compensation table and a sampling grid into a temporary folder, then times
// loading the table and applying it to the grid. The folder is made on the first call and reused
// by both benchmarks, and the process number in its name keeps parallel runs apart. The table's
// stream closes when the lambda returns, so the file is complete before a caller sees the path.
fs::path Folder()
{
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / ("qx-correction-bench-" + std::to_string(::getpid()));
        fs::create_directories(path);
        std::ofstream out(path / "Matrix.xml");
        out << "<Morph><CLines>\n";
        for (int row = 0; row < 512; ++row) {
            // Row 6, for example, starts with 0 and 98304, and its column 8 holds 32769 32769.
            out << "<C>0 " << row * 16384;
            for (int column = 0; column < 512; ++column)
                out << ' ' << 32768 + (column % 7) << ' ' << 32768 + (row % 5);
            out << "</C>\n";
        }
        out << "</CLines></Morph>\n";
        std::ofstream(path / "samplingpoints.xml")
            << R"(<SamplingPoints><Grid rows="101" columns="101" xmax="50" ymax="50" headrotation="0.1"/></SamplingPoints>)";
        return path;
    }();
    return folder;
}

// The loader announces every load on the standard output; the measurement keeps it quiet.
struct QuietOutput {
    // `sink` must stay declared before `saved`: its buffer is used while `saved` is initialised
    // with the old one.
    QuietOutput() : saved(std::cout.rdbuf(sink.rdbuf())) {}
    ~QuietOutput() { std::cout.rdbuf(saved); }
    std::ostringstream sink;
    std::streambuf* saved;
};

void BM_LoadFullTable(benchmark::State& state)
{
    // Asking for the path first keeps writing the files out of the measurement.
    const std::string path = (Folder() / "Matrix.xml").string();
    QuietOutput quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(CLensCompensation::Instance().Load(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_LoadFullTable)->Unit(benchmark::kMillisecond);

void BM_ApplyGrid101(benchmark::State& state)
{
    // A local lens keeps this run independent of the shared instance loaded above.
    CLensCompensation lens;
    CCorrectionMatrixSet set(lens);
    set.LoadFile((Folder() / "Matrix.xml").string());
    set.LoadFile((Folder() / "samplingpoints.xml").string());
    QuietOutput quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(set.Apply());
}
BENCHMARK(BM_ApplyGrid101)->Unit(benchmark::kMillisecond);

}  // namespace
