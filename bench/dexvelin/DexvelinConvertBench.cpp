// Speed and memory of a whole conversion of a large drawing (about 30 MB: 200,000 LINEs,
// 200 POLYLINEs of 1,000 vertices, 20,000 INSERTs), beside an independent DXF reader
// (Debian's ezdxf reading the same file and resolving its blocks). Reported, not asserted.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dexvelin/cDXF2SVG.h"
#include "dexvelin/internal/DxfConversion.h"
#include "dexvelin/internal/RuntimeError.h"

// Passed to posix_spawn below, so the Python process gets the same environment as this one.
extern char** environ;

namespace {

// to_chars writes the shortest text that reads back as the same double, independent of the locale:
// 3.0 becomes "3" and 0.875 stays "0.875". It adds no terminating zero, so the string is built
// from the start and the returned end; 32 characters are enough for any double.
std::string Number(double v) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// A DXF group is two lines, the code and then the value: Group(d, 8, "PARTS") appends "8", a line
// break, "PARTS" and a line break.
void Group(std::string& out, int code, const std::string& value) {
    out += std::to_string(code);
    out += '\n';
    out += value;
    out += '\n';
}

// A name with a number (built by appending: GCC 12 warns falsely about "B" + to_string).
std::string Named(const char* prefix, int i) {
    std::string name = prefix;
    name += std::to_string(i);
    return name;
}

std::string LargeDrawing() {
    std::string d;
    // Reserves 32 MiB at once, so the text is not copied again and again while it grows.
    d.reserve(32u << 20);
    // The comma operator runs the calls from left to right, which matters because the order of
    // groups carries the meaning: code 0 opens a new item and the groups after it belong to that
    // item.
    Group(d, 0, "SECTION"), Group(d, 2, "BLOCKS");
    for (int b = 0; b < 10; ++b) {
        Group(d, 0, "BLOCK"), Group(d, 8, "0"), Group(d, 2, Named("PART", b));
        Group(d, 10, "0"), Group(d, 20, "0");
        // Four lines run from (k, 0) to (k + 1, b + 1), so each block has a different slope. With
        // the circle, a block holds five entities.
        for (int k = 0; k < 4; ++k) {
            Group(d, 0, "LINE"), Group(d, 8, "PARTS"), Group(d, 10, Number(k)), Group(d, 20, "0");
            Group(d, 11, Number(k + 1)), Group(d, 21, Number(b + 1));
        }
        Group(d, 0, "CIRCLE"), Group(d, 8, "PARTS"), Group(d, 10, "2"), Group(d, 20, "2"), Group(d, 40, "1.5");
        Group(d, 0, "ENDBLK");
    }
    Group(d, 0, "ENDSEC"), Group(d, 0, "SECTION"), Group(d, 2, "ENTITIES");
    for (int i = 0; i < 200000; ++i) {
        // A grid 1000 wide; the integer division is intended. For i = 1234, x is 234 * 1.25 =
        // 292.5 and y is 1 * 2.5 = 2.5.
        const double x = (i % 1000) * 1.25, y = (i / 1000) * 2.5;
        Group(d, 0, "LINE"), Group(d, 8, "CONTOUR"), Group(d, 62, std::to_string(1 + i % 7));
        Group(d, 10, Number(x)), Group(d, 20, Number(y)), Group(d, 30, "0.0");
        Group(d, 11, Number(x + 0.875)), Group(d, 21, Number(y + 1.125)), Group(d, 31, "0.0");
    }
    for (int p = 0; p < 200; ++p) {
        // Code 66 announces that vertices follow and the 1 under code 70 marks the outline as
        // closed. The vertices are separate items, so SEQEND has to end the list.
        Group(d, 0, "POLYLINE"), Group(d, 8, "OUTLINE"), Group(d, 66, "1"), Group(d, 70, "1");
        for (int v = 0; v < 1000; ++v) {
            Group(d, 0, "VERTEX"), Group(d, 8, "OUTLINE");
            Group(d, 10, Number(p * 3.0 + v * 0.01)), Group(d, 20, Number(v * 0.25)), Group(d, 30, "0.0");
        }
        Group(d, 0, "SEQEND"), Group(d, 8, "OUTLINE");
    }
    // Each block is inserted 2000 times, scaled by 1.5 and turned by 0 to 359 degrees. With five
    // entities per block, the 20,000 inserts stand for 100,000 entities once resolved.
    for (int i = 0; i < 20000; ++i) {
        Group(d, 0, "INSERT"), Group(d, 8, "PARTS"), Group(d, 2, Named("PART", i % 10));
        Group(d, 10, Number((i % 200) * 7.0)), Group(d, 20, Number((i / 200) * 7.0));
        Group(d, 41, "1.5"), Group(d, 42, "1.5"), Group(d, 50, Number(i % 360));
    }
    Group(d, 0, "ENDSEC"), Group(d, 0, "EOF");
    return d;
}

struct Files {
    std::filesystem::path dir;
    std::string dxf, svg, script;
    std::size_t dxfBytes = 0;
    Files() {
        // The process number in the folder name keeps runs at the same time from overwriting each
        // other's files.
        dir = std::filesystem::temp_directory_path() / ("dexvelin-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        dxf = (dir / "large.dxf").string();
        svg = (dir / "large.svg").string();
        script = (dir / "reference.py").string();
        // Held only during construction, so this text is released before a conversion resets and
        // measures the peak.
        const std::string text = LargeDrawing();
        dxfBytes = text.size();
        std::ofstream(dxf, std::ios::binary) << text;
        // The script counts the entities left after resolving the blocks, which forces the reader
        // to go through the whole drawing. The temporary stream closes with the statement, so the
        // script is complete before it is run.
        std::ofstream(script) << "import sys, ezdxf\n"
                                 "from ezdxf.disassemble import recursive_decompose\n"
                                 "doc = ezdxf.readfile(sys.argv[1])\n"
                                 "print(sum(1 for _ in recursive_decompose(doc.modelspace())))\n";
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& TheFiles() {
    // The drawing is generated on the first call, before any measured loop, and shared by the
    // benchmarks; the folder is removed when the program ends.
    static Files files;
    return files;
}

// Peak resident memory of this process since the last reset, in MiB.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Looks for the VmHWM line, whose value is in KiB: 204800 gives 200 MiB. from_chars does not skip
// blanks, so the first digit is searched for, and it stops by itself at the unit. Returns 0 if
// there is no such line.
double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            long kib = 0;
            const auto start = line.find_first_of("0123456789");
            std::from_chars(line.data() + start, line.data() + line.size(), kib);
            return kib / 1024.0;
        }
    }
    return 0;
}

void BM_ConvertLargeDrawing(benchmark::State& state) {
    Files& files = TheFiles();
    double peak = 0;
    for (auto _ : state) {
        // The reset comes before the converter is constructed and the peak is read while it is
        // still alive, so each pass is measured on its own; the largest is reported.
        ResetPeakMemory();
        cDXF2SVG converter;
        if (!converter.ConvertDXF2SVG(files.dxf, files.svg)) state.SkipWithError(converter.lastError().c_str());
        peak = std::max(peak, PeakMemoryMiB());
    }
    state.counters["dxf_MB"] = files.dxfBytes / 1e6;
    // Size of the file left by the last pass, read after the loop. The file sizes are in units of
    // 10^6 bytes, whereas the peak is in MiB.
    state.counters["svg_MB"] = std::filesystem::file_size(files.svg) / 1e6;
    state.counters["peak_RSS_MiB"] = peak;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.dxfBytes));
}
// Only the statistics over three repetitions of five passes are reported, not the single
// repetitions.
BENCHMARK(BM_ConvertLargeDrawing)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_ReadLargeDrawing(benchmark::State& state) {
    Files& files = TheFiles();
    for (auto _ : state) {
        // A fresh object for every pass, so entities do not pile up. Comparing this time with that
        // of the whole conversion shows how much of it is spent on reading.
        qx::dexvelin::DxfConversion conversion;
        conversion.ReadDxfFile(files.dxf);
        benchmark::DoNotOptimize(conversion.Entities.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.dxfBytes));
}
BENCHMARK(BM_ReadLargeDrawing)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference reader in its own process: wall time and that process's peak memory.
void BM_ReferenceReader(benchmark::State& state) {
    Files& files = TheFiles();
    double peak = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> args = {"/usr/bin/python3", files.script, files.dxf};
        std::vector<char*> argv;
        // argv points into the strings of args, so these must stay unchanged until the process has
        // been started. The null pointer added below ends the list, as posix_spawn requires; the
        // program is given by its full path because this call does not search PATH.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // Without a started process there is nothing to wait for, so the loop is left.
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("python3 with ezdxf missing");
            break;
        }
        int status = 0;
        // wait4 fills in the usage of this one child, which keeps its peak apart from the memory
        // of the benchmark itself. On Linux ru_maxrss is in KiB, hence the division by 1024.
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // A Python without the ezdxf module also ends up here, since the failed import gives a
        // nonzero exit status.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("reference reader failed");
        peak = std::max(peak, usage.ru_maxrss / 1024.0);
    }
    state.counters["peak_RSS_MiB"] = peak;
}
// Manual time takes the wall time set in the loop; the work is done in another process, so this
// one's processor time would show almost nothing.
BENCHMARK(BM_ReferenceReader)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// How quickly 30 blocks that each insert the next twice are refused.
void BM_RunawayBlocksRefused(benchmark::State& state) {
    // Each level doubles the number of inserts, so the single insert of B0 would stand for 2^29 =
    // 536,870,912 copies of the line in B29, although the text itself is tiny.
    std::string d;
    Group(d, 0, "SECTION"), Group(d, 2, "BLOCKS");
    for (int i = 0; i < 30; ++i) {
        Group(d, 0, "BLOCK"), Group(d, 2, Named("B", i)), Group(d, 10, "0"), Group(d, 20, "0");
        // The condition on i leaves the last block without inserts, so no block refers to a B30
        // that does not exist.
        for (int k = 0; k < 2 && i < 29; ++k) {
            Group(d, 0, "INSERT"), Group(d, 2, Named("B", i + 1));
            Group(d, 10, Number(k)), Group(d, 20, "0");
        }
        // The commas make all five groups one statement, so the condition governs the whole line
        // and not just the first call.
        if (i == 29) Group(d, 0, "LINE"), Group(d, 10, "0"), Group(d, 20, "0"), Group(d, 11, "1"), Group(d, 21, "1");
        Group(d, 0, "ENDBLK");
    }
    Group(d, 0, "ENDSEC"), Group(d, 0, "SECTION"), Group(d, 2, "ENTITIES");
    Group(d, 0, "INSERT"), Group(d, 2, "B0"), Group(d, 10, "0"), Group(d, 20, "0");
    Group(d, 0, "ENDSEC"), Group(d, 0, "EOF");
    for (auto _ : state) {
        qx::dexvelin::DxfConversion conversion;
        // The exception is the expected result and may come from reading or from measuring.
        // Getting past both calls is what counts as a failure.
        try {
            conversion.ReadDxfText(d);
            conversion.MeasureDrawing();
            state.SkipWithError("not refused");
        } catch (const qx::dexvelin::RuntimeError&) {
        }
    }
}
BENCHMARK(BM_RunawayBlocksRefused)->Unit(benchmark::kMillisecond);

}  // namespace
