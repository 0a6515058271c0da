// The console tools on their largest inputs: an MCL file just under the converter's 32 MiB
// limit turned into AI, and the pre-processor's line-end conversion of a 50 MB text.
#include <benchmark/benchmark.h>

#include "tools/converter/Vecturn.h"
#include "tools/preprocessor/Form1.h"
#include "tools/preprocessor/ProcessRunner.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ToolsFolder()
{
    static const std::string folder = [] {
        // mkdtemp replaces the X characters in place, so the name must be a writable array and not
        // a pointer to a literal. If no folder can be made, /tmp itself is used.
        char name[] = "/tmp/qxbench-tools-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// Binary mode writes the bytes unchanged, and a file already at the path is replaced.
void Write(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void BM_MclToAi32MiB(benchmark::State& state)
{
    // A move, then lines zigzagging across, up to 33554430 bytes.
    std::string mcl("\x01\x00\x00\x00\x00", 5);
    // The data contains zero bytes, so its length is given as 10 wherever it is appended; that
    // also leaves out the literal's closing zero.
    const char zig[] = "\x04\x10\x00\x01\x00\x04\xF0\xFF\x01\x00";
    // 5 bytes plus 3355442 groups of 10 make 33554425, which is 7 bytes below 32 MiB (33554432).
    while (mcl.size() + 10 <= 33554430)
        mcl.append(zig, 10);
    const std::string in = ToolsFolder() + "/big.mcl";
    Write(in, mcl);
    // Takes both output streams of the converter, so no terminal output slows the run.
    std::FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        Vecturn converter(stdin, sink, sink);
        int rc = converter.Run({"Vecturn", "-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i", in, "-o", ToolsFolder() + "/big.ai"});
        benchmark::DoNotOptimize(rc);
    }
    std::fclose(sink);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(mcl.size()));
}
BENCHMARK(BM_MclToAi32MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Stands in for the process runner: it starts nothing and answers -1 to every request, so no
// outside program can enter the timing.
class NoPrograms : public IProcessRunner {
public:
    int Run(const std::vector<std::string>&, const std::string&, const std::string&) override { return -1; }
};

void BM_ConvertToDosLineEnds50MB(benchmark::State& state)
{
    std::string text;
    text.reserve(50000000);
    const std::string line = "0.0000 0.0000 m 1.0000 2.0000 L S %% a PostScript-like line of text\n";
    // The line has 68 bytes, so 735294 of them fit, 49999992 bytes in all.
    while (text.size() + line.size() <= 50000000)
        text += line;
    const std::string file = ToolsFolder() + "/big.eps";
    EposculpSetup setup;
    setup.logPath = "/dev/null";
    NoPrograms runner;
    for (auto _ : state) {
        state.PauseTiming();
        // Written again before each run, with the clock stopped, so that each conversion starts
        // from the same bare line feeds whatever the last one left behind.
        Write(file, text);
        Form1 form(setup, runner);
        form.m_sOutput = ToolsFolder() + "/out";
        state.ResumeTiming();
        form.ConvertToDosLineEnds(file);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ConvertToDosLineEnds50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
