// The job-control program's run engine and grid editor: what a 50-line run costs beyond the
// automation calls it makes (each 5 ms, the round trip to the main program), and how long a
// commit of a cell takes (AutoFit of 256 × 14 cells in the window's font, the line's check).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jobrix/JobEngine.h"
#include "jobrix/Jobrix.h"
#include "jobrix/ProgEditor.h"
#include "jobrix/ui/QtTextMeasurer.h"
#include "tests/support/jobrix/FakeAutomation.h"
#include "tests/support/jobrix/FakeJobrixHost.h"

namespace {

using namespace qx::jobrix;
using qx::test::FakeAutomation;
using qx::test::FakeJobrixHost;
using Clock = std::chrono::steady_clock;

// A connected program on a database of 50 templates with 3 layers, `lines` Mark lines.
struct Program {
    FakeJobrixHost host;
    std::unique_ptr<ITextMeasurer> measurer;
    FakeAutomation* fake = nullptr;
    std::unique_ptr<Jobrix> jobrix;
    std::unique_ptr<ProgEditor> editor;
    std::unique_ptr<JobEngine> engine;

    Program(int lines, std::unique_ptr<ITextMeasurer> textMeasurer) : measurer(std::move(textMeasurer)) {
        auto automation = std::make_unique<FakeAutomation>();
        fake = automation.get();
        FakeAutomation::Database& db = fake->databases[1];
        db.name = "bench.ydb";
        for (int p = 1; p <= 20; ++p) db.parameterSets.push_back({"p" + std::to_string(p), "P" + std::to_string(p), 3});
        for (int c = 1; c <= 20; ++c) db.configurations.push_back({"c" + std::to_string(c), "C" + std::to_string(c)});
        for (int t = 1; t <= 50; ++t) {
            FakeAutomation::Template tpl{"Template " + std::to_string(t), "p" + std::to_string(t % 20 + 1),
                                         "c" + std::to_string(t % 20 + 1), {}};
            for (int l = 1; l <= 3; ++l) tpl.layers.push_back({"Layer " + std::to_string(l), " 1", " 0"});
            db.templates.push_back(std::move(tpl));
        }
        fake->selector = 1;
        jobrix = std::make_unique<Jobrix>(host, *measurer, [&automation]() -> std::unique_ptr<IAutomation> {
            return std::move(automation);
        });
        if (!jobrix->ConnectAutomation()) throw std::runtime_error("no connection");
        editor = std::make_unique<ProgEditor>(*jobrix);
        editor->AttachToGrid();
        engine = std::make_unique<JobEngine>(*jobrix);
        FlexGrid& grid = jobrix->Grid();
        for (int row = 1; row <= lines; ++row) {
            grid.SetTextMatrix(row, kColAction, "Mark");
            grid.SetTextMatrix(row, kColTemplate, "Template " + std::to_string(row % 50 + 1));
            jobrix->ApplyCellDefaults(kColTemplate, row);
        }
        JobSettings& settings = jobrix->Settings();
        settings.ContRun = false;
        settings.Runs = 1;
        settings.Log = false;
    }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One run of 50 lines, with and without the 5 ms of each command; the difference is what the
// calls cost when made directly, the rest is the engine's own overhead.
void BM_Run50Lines(benchmark::State& state) {
    Program program(50, std::make_unique<FixedWidthMeasurer>(90));
    double withDelay = 0, withoutDelay = 0;
    std::size_t commands = 0;
    for (auto _ : state) {
        program.fake->commandDelay = std::chrono::milliseconds(0);
        auto start = Clock::now();
        program.engine->RunJob();
        withoutDelay = Seconds(Clock::now() - start);
        program.fake->calls.clear();
        program.fake->commandDelay = std::chrono::milliseconds(5);
        start = Clock::now();
        program.engine->RunJob();
        withDelay = Seconds(Clock::now() - start);
        commands = program.fake->calls.size();
    }
    state.counters["run_ms"] = withDelay * 1000;
    state.counters["direct_calls_ms"] = (withDelay - withoutDelay) * 1000;
    state.counters["overhead_per_line_ms"] = withoutDelay * 1000 / 50;
    state.counters["calls_per_line"] = static_cast<double>(commands) / 50;
}
BENCHMARK(BM_Run50Lines)->Unit(benchmark::kMillisecond)->Iterations(2);

// Leaving a Repeat cell with a new number: the commit, AutoFit of the whole grid in the
// window's font, the line's check; the 95th percentile of 200 commits.
void BM_CommitLatency(benchmark::State& state) {
    Program program(50, std::make_unique<ui::QtTextMeasurer>(QApplication::font(), 96));
    FlexGrid& grid = program.jobrix->Grid();
    DropList& repeats = program.jobrix->Lists().RepeatList;
    std::vector<double> commits;
    int n = 0;
    for (auto _ : state) {
        const int row = n % 50 + 1;
        grid.SetMouseCell(row, kColRepeat);
        grid.SetRowCol(row, kColRepeat);
        repeats.SetText(std::to_string(++n % 90 + 1));
        const auto start = Clock::now();
        program.editor->DoLeaveCell();
        commits.push_back(Seconds(Clock::now() - start));
        state.PauseTiming();
        grid.SetRowCol(row, kColHidden);  // a cell that opens nothing
        state.ResumeTiming();
    }
    std::sort(commits.begin(), commits.end());
    state.counters["commit_p95_ms"] = commits[commits.size() * 95 / 100] * 1000;
    state.counters["commit_median_ms"] = commits[commits.size() / 2] * 1000;
}
BENCHMARK(BM_CommitLatency)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
