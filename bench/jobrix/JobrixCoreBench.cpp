// The job-control program's core: the job check of a full grid against an automation object
// that takes 5 ms per command (the round trip to the main program), and the resynchronisation
// and cell defaults on a database of 1000 templates with 10 layers each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "jobrix/Jobrix.h"
#include "tests/support/jobrix/FakeAutomation.h"
#include "tests/support/jobrix/FakeJobrixHost.h"

namespace {

using namespace qx::jobrix;
using qx::test::FakeAutomation;
using qx::test::FakeJobrixHost;

// A connected program on a fake with `templates` templates of `layers` layers each.
struct Program {
    // The host and the measurer are passed to Jobrix by reference, so they stand before it and are
    // destroyed after it.
    FakeJobrixHost host;
    FixedWidthMeasurer measurer{10};
    // Borrowed pointer for adjusting the fake after its ownership has moved into the program.
    FakeAutomation* fake = nullptr;
    std::unique_ptr<Jobrix> jobrix;

    Program(int templates, int layers) {
        auto automation = std::make_unique<FakeAutomation>();
        fake = automation.get();
        FakeAutomation::Database& db = fake->databases[1];
        db.name = "bench.ydb";
        for (int p = 1; p <= 20; ++p) db.parameterSets.push_back({"p" + std::to_string(p), "P" + std::to_string(p), 3});
        for (int c = 1; c <= 20; ++c) db.configurations.push_back({"c" + std::to_string(c), "C" + std::to_string(c)});
        for (int t = 1; t <= templates; ++t) {
            // Sets and configurations are spread in a cycle of 20: T1 refers to p2 and c2, T19 to
            // p20 and c20, T20 to p1 and c1. Each reference therefore names an entry created
            // above.
            FakeAutomation::Template tpl{"T" + std::to_string(t), "p" + std::to_string(t % 20 + 1),
                                         "c" + std::to_string(t % 20 + 1), {}};
            for (int l = 1; l <= layers; ++l) tpl.layers.push_back({"L" + std::to_string(l), " 1", " 0"});
            db.templates.push_back(std::move(tpl));
        }
        // The same key under which the database was filled.
        fake->selector = 1;
        // The factory captures the local pointer by reference and moves it out, so it can deliver
        // the fake once, and only while this constructor runs. That is why the connection is made
        // here.
        jobrix = std::make_unique<Jobrix>(host, measurer, [&automation]() -> std::unique_ptr<IAutomation> {
            return std::move(automation);
        });
        if (!jobrix->ConnectAutomation()) throw std::runtime_error("no connection");
    }
};

void BM_CheckJob255Lines(benchmark::State& state) {
    Program program(50, 3);
    FlexGrid& grid = program.jobrix->Grid();
    for (int row = 1; row <= 255; ++row) {
        grid.SetTextMatrix(row, kColAction, "Mark");
        program.jobrix->ApplyCellDefaults(kColAction, row);
    }
    // Set after connecting and filling the grid, so that the setup does not wait. A single command
    // per line would already take 255 × 5 ms = 1.275 s a pass, hence the small fixed iteration
    // count.
    program.fake->commandDelay = std::chrono::milliseconds(5);
    for (auto _ : state) {
        program.jobrix->CheckJob();
        benchmark::DoNotOptimize(program.jobrix->State().jobHasErrors);
    }
}
BENCHMARK(BM_CheckJob255Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Resync1000x10(benchmark::State& state) {
    Program program(1000, 10);
    // The same connected program is used again, so passes after the first resynchronise a
    // description that is already loaded.
    for (auto _ : state) benchmark::DoNotOptimize(program.jobrix->Resync());
}
BENCHMARK(BM_Resync1000x10)->Unit(benchmark::kMillisecond);

void BM_TemplateDefaults1000x10(benchmark::State& state) {
    Program program(1000, 10);
    Jobrix& jobrix = *program.jobrix;
    int t = 0;
    for (auto _ : state) {
        // Walks through T1 to T1000 and starts over, so successive passes ask for different
        // templates. The grid row stays the same, and building the name is part of the time.
        jobrix.Grid().SetTextMatrix(1, kColTemplate, "T" + std::to_string(t++ % 1000 + 1));
        jobrix.ApplyCellDefaults(kColTemplate, 1);
        benchmark::DoNotOptimize(jobrix.Grid().TextMatrix(1, kColConfiguration));
    }
}
BENCHMARK(BM_TemplateDefaults1000x10)->Unit(benchmark::kMicrosecond);

// Looks up one layer by template and layer name. L7 exists in every template because each has the
// layers L1 to L10, so the query is always for a layer that is present.
void BM_LayerRepeatLookup1000x10(benchmark::State& state) {
    Program program(1000, 10);
    DatabaseDescription& description = program.jobrix->Description();
    int t = 0;
    for (auto _ : state) {
        const std::string name = "T" + std::to_string(t++ % 1000 + 1);
        benchmark::DoNotOptimize(
            description.Select(DatabaseDescription::Query::LayerRepeat, {"offline", name, "L7", {}}));
    }
}
BENCHMARK(BM_LayerRepeatLookup1000x10)->Unit(benchmark::kMicrosecond);

}  // namespace
