// The plain reader on a template text of about 1 MB: geometry, text blocks with
// quoted text and fields, and barcodes, in the mix a real template has.
#include "bench/support/BigTemplateText.h"
#include "bench/support/PeakMemory.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CParser.h"
#include "tests/support/TestFonts.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Repeats one group of statements until the text reaches the size asked for.
std::string MixedTemplate(std::size_t size)
{
    std::string text;
    int i = 0;
    while (text.size() < size) {
        const std::string n = std::to_string(i % 90);
        text += "ABS(" + n + ",5) LINE(0,0:10," + n + ":20,5) RECT(1,1:8:4) ARC(5,5,0,90,ARC_OPEN)\n";
        text += "POLYGON(0,0:5,0:5,5:) DOT(1,1)\n";
        text += "BEG_TEXTCOMP(HM,VM) HEIGHT(3) \"Line " + n + " of the block\" EOL ";
        text += "Date(dd.mm.yyyy) \" \" Time(hh:mm) EOL Prompt(8,\"Lot" + n + "\") ";
        text += "Serial(\"0001\",\"9999\",1,1,zero,0,9) END_TEXTCOMP\n";
        if (i % 4 == 0)
            text += "ABS(10,40) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"590123412345\"\n";
        if (i % 8 == 0)
            text += "ABS(10,60) BC(BC39,0.3,10,10,OFF,DOWN,OFF,1.5,2.5) \"A" + n + "\" Serial(\"1\",\"9\",1,1,zero,0,9)\n";
        ++i;
    }
    return text;
}

// Parses the text once per iteration; bytes per second are the reader's speed.
void ParseRepeatedly(benchmark::State& state, const std::string& text)
{
    CPerDatabase db;
    qx::test::AddSlashFont(db);
    for (auto _ : state) {
        CParser reader(&db, text.c_str(), static_cast<int>(text.size()));
        try {
            reader.Parse();
        } catch (const CParser::Exception&) {
            state.SkipWithError("the benchmark text does not parse");
            break;
        }
        benchmark::DoNotOptimize(reader.GetDrawingPathList());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_ParseMixedTemplate(benchmark::State& state)
{
    ParseRepeatedly(state, MixedTemplate(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ParseMixedTemplate)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// About 1 MB of 5,000 geometry statements (polygons of 40 points carry most of
// the bytes), 2,000 text lines in blocks of two and 500 fields.
std::string GeometryHeavyTemplate()
{
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        const std::string n = std::to_string(i % 90);
        text += "ABS(" + n + ",5) LINE(0,0:10," + n + ":20,5) RECT(1,1:8:4) ARC(5,5,0,90,ARC_OPEN) LINE(1,1:2,2)\n";
        text += "POLYGON(";
        for (int p = 0; p < 40; ++p)
            text += std::to_string((p * 37 + i) % 100) + "." + std::to_string(p % 10) + "," + std::to_string((p * 11) % 100) + ":";
        text += ")\n";
        text += "BEG_TEXTCOMP(HM,VM) HEIGHT(3) \"Line " + n + " of a block\" EOL \"second line\"";
        if (i % 2 == 0)
            text += " Prompt(8,\"Lot" + n + "\")";
        text += " END_TEXTCOMP\n";
    }
    return text;
}

void BM_ParseGeometryHeavyTemplate(benchmark::State& state)
{
    ParseRepeatedly(state, GeometryHeavyTemplate());
}
BENCHMARK(BM_ParseGeometryHeavyTemplate)->Unit(benchmark::kMillisecond);

// `count` one-word quoted texts after one font and height: free (one after the
// other on the same line) or in text blocks of ten lines each. The time per text
// should stay the same whatever the count.
std::string QuotedTexts(int count, bool inBlocks)
{
    std::string text = "HEIGHT(3)\n";
    for (int i = 0; i < count; ++i) {
        if (inBlocks && i % 10 == 0)
            text += "BEG_TEXTCOMP(HM,VM) ";
        text += "\"w" + std::to_string(i % 100) + "\"";
        text += inBlocks ? (i % 10 == 9 ? " END_TEXTCOMP\n" : " EOL ") : "\n";
    }
    if (inBlocks && count % 10 != 0)
        text += "END_TEXTCOMP\n";
    return text;
}

void BM_ParseQuotedTexts(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ParseRepeatedly(state, QuotedTexts(count, state.range(1) != 0));
    state.counters["per_text"] = benchmark::Counter(static_cast<double>(count),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseQuotedTexts)
    ->ArgsProduct({{2500, 5000, 10000, 20000}, {0, 1}})
    ->ArgNames({"texts", "blocks"})
    ->Unit(benchmark::kMillisecond);

// The same with SERIAL fields in place of the texts: the time per field should
// stay the same whatever the count, as it does for quoted texts.
std::string SerialFields(int count, bool inBlocks)
{
    std::string text = "HEIGHT(3)\n";
    for (int i = 0; i < count; ++i) {
        if (inBlocks && i % 10 == 0)
            text += "BEG_TEXTCOMP(HM,VM) ";
        text += "Serial(\"0001\",\"9999\",1,1,zero,0,9)";
        text += inBlocks ? (i % 10 == 9 ? " END_TEXTCOMP\n" : " EOL ") : "\n";
    }
    if (inBlocks && count % 10 != 0)
        text += "END_TEXTCOMP\n";
    return text;
}

void BM_ParseSerialFields(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ParseRepeatedly(state, SerialFields(count, state.range(1) != 0));
    state.counters["per_field"] = benchmark::Counter(static_cast<double>(count),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseSerialFields)
    ->ArgsProduct({{2500, 5000, 10000, 20000}, {0, 1}})
    ->ArgNames({"fields", "blocks"})
    ->Unit(benchmark::kMillisecond);

// One anchored block of `lines` one-word lines (HR or HM, VM): the time per
// line should stay the same whatever the number of lines.
std::string AnchoredBlock(int lines, bool middle)
{
    std::string text = middle ? "HEIGHT(3) BEG_TEXTCOMP(HM,VM)" : "HEIGHT(3) BEG_TEXTCOMP(HR,VM)";
    for (int i = 0; i < lines; ++i)
        text += (i == 0 ? " \"w" : " EOL \"w") + std::to_string(i % 1000) + "\"";
    return text + " END_TEXTCOMP\n";
}

void BM_ParseAnchoredBlock(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    ParseRepeatedly(state, AnchoredBlock(lines, state.range(1) != 0));
    state.counters["per_line"] = benchmark::Counter(static_cast<double>(lines),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseAnchoredBlock)
    ->ArgsProduct({{250, 1000, 4000}, {0, 1}})
    ->ArgNames({"lines", "middle"})
    ->Unit(benchmark::kMillisecond);

// The shape the end-to-end benchmark stores. The time per text byte should stay the
// same whatever the size.
void BM_ParseShapesWithTextBlocks(benchmark::State& state)
{
    ParseRepeatedly(state, qx::bench::BigTemplateText(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ParseShapesWithTextBlocks)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// `count` quoted texts of 200 characters back to back: one open line of 200 x
// `count` glyphs. The time per text should stay the same whatever the count.
void BM_ParseOneLongLine(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::string text = "HEIGHT(3)\n";
    for (int i = 0; i < count; ++i)
        text += "\"" + std::string(200, static_cast<char>('A' + i % 26)) + "\"\n";
    ParseRepeatedly(state, text);
    state.counters["per_text"] = benchmark::Counter(static_cast<double>(count),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseOneLongLine)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Peak memory of reading the mixed text at the reader's 16 MiB limit, per byte of
// text: measured in a child process, as its peak resident size after the read
// less that before it.
void BM_PeakMemoryPerTextByte(benchmark::State& state)
{
    const std::string text = MixedTemplate(static_cast<std::size_t>(state.range(0)) - 4096);
    double perByte = 0;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            CPerDatabase db;
            qx::test::AddSlashFont(db);
            // The parent's peak (earlier benchmarks of the program) is the child's too.
            qx::bench::ResetPeakMemory();
            const long before = qx::bench::PeakMemoryKb();
            long grown = -1;
            try {
                CParser reader(&db, text.c_str(), static_cast<int>(text.size()));
                reader.Parse();
                grown = qx::bench::PeakMemoryKb() - before;
            } catch (...) {
            }
            [[maybe_unused]] const ssize_t n = ::write(fds[1], &grown, sizeof grown);
            ::_exit(0);
        }
        ::close(fds[1]);
        long grown = -1;
        const ssize_t n = ::read(fds[0], &grown, sizeof grown);
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (n != sizeof grown || grown < 0) {
            state.SkipWithError("the child could not read the text");
            return;
        }
        perByte = static_cast<double>(grown) * 1024.0 / static_cast<double>(text.size());
    }
    state.counters["peak_bytes_per_text_byte"] = perByte;
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_PeakMemoryPerTextByte)->Arg(16 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
