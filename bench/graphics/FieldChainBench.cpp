// A marking of a template whose text block holds one serial number a line, the lines one
// chain: each marking counts every serial on and lays its line out again, as a job does for
// each product. The time per field at 1,000, 4,000 and 10,000 fields: a layout that reads
// the whole chain for every line it updates shows as a per-field cost growing with the
// chain.
#include "core/devices/CInfoDC.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestFonts.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The block anchored low, its lines left-aligned: each line is laid out alone.
void BM_MarkFieldChain(benchmark::State& state)
{
    const int fields = static_cast<int>(state.range(0));
    CPerDatabase db;
    qx::test::AddTickFont(db);
    std::string text = "ABS(0,0) BEG_TEXTCOMP(HL,VB)";
    for (int i = 0; i < fields; ++i) {
        if (i != 0)
            text += " EOL";
        text += " Serial(\"1\",\"99999999\",1,1,zero,1,8)";
    }
    text += " END_TEXTCOMP\n";
    CTemplate layout(&db, text.c_str(), static_cast<int>(text.size()));
    if (!layout.Build(false, 1) || layout.GetDynamicList() == nullptr ||
        static_cast<int>(layout.GetDynamicList()->size()) != fields) {
        state.SkipWithError("the template did not build its fields");
        return;
    }
    const CTransMatrix identity;
    for (auto _ : state) {
        CInfoDC device;
        layout.Draw(&device, identity, true, false);
        benchmark::DoNotOptimize(device.GetMarkCount());
    }
    state.SetItemsProcessed(state.iterations() * fields);
    state.counters["per_field"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * fields,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_MarkFieldChain)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
