/*
 * Writes a synthetic file of five-byte records and times its import from disk, with a new CMorcel
 * for each pass.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "tools/mclreader/CMorcel.h"

namespace {

// 32 MiB of records (6.7 million): runs of relative lines between moves.
std::string MakeFile()
{
    const std::string path = "/tmp/qx_bench_morcel." + std::to_string(getpid()) + ".mcl";
    std::string bytes;
    // Integer division gives 6,710,886 whole records, 33,554,430 bytes.
    const std::size_t records = (32u << 20) / 5;
    bytes.reserve(records * 5);
    for (std::size_t i = 0; i < records; ++i) {
        const unsigned char op = i % 50 == 0 ? 2 : 4;
        // The casts keep the low byte, so the values wrap: record 37 gives 259, stored as 3.
        const unsigned char rec[5] = {op, static_cast<unsigned char>(i * 7), 0, static_cast<unsigned char>(i * 3), 0};
        bytes.append(reinterpret_cast<const char*>(rec), 5);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

void BM_MorcelImport(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the file is written on the first call only.
    static const std::string path = MakeFile();
    for (auto _ : state) {
        CMorcel morcel;
        benchmark::DoNotOptimize(morcel.Import(path.c_str()));
        benchmark::DoNotOptimize(morcel.m_nPolygons);
    }
    state.SetBytesProcessed(state.iterations() * (32 << 20));
}
BENCHMARK(BM_MorcelImport)->Unit(benchmark::kMillisecond);

}  // namespace
