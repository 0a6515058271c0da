// A serial number advancing at every marking: new 40-character data go into a
// Code 128 symbol whose segment records are reused.
#include "core/barcode/linear/CBC128.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/STLpIntVector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <string>

long AllocationsSoFar();

namespace {

void BM_Code128Regenerate(benchmark::State& state)
{
    CParameterSet set;
    auto parameter = set.NewParameter();
    parameter->SetAttribute("LineWidth", "50");
    set.SetParameter(std::move(parameter), 1);

    CBC128 barcode;
    barcode.SetOwnerObject(&set);
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(300);
    barcode.ReserveSegments(40);

    std::string data = "LOT-A7/2024-SERIAL-000000000000000000000";
    long serial = 0;
    auto next = [&] {
        // The last 12 characters count up, as a serial field would.
        char digits[12];
        std::fill(digits, digits + 12, '0');
        char text[12];
        const auto end = std::to_chars(text, text + 12, serial++ % 1000000000000L).ptr;
        std::copy(text, end, digits + 12 - (end - text));
        data.replace(data.size() - 12, 12, digits, 12);
        barcode.SetData(data.data(), static_cast<int>(data.size()));
        barcode.Generate(true);
    };
    for (int i = 0; i < 8; ++i)
        next();  // warm-up: every record exists

    const long before = AllocationsSoFar();
    for (auto _ : state)
        next();
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(AllocationsSoFar() - before), benchmark::Counter::kAvgIterations);
    state.counters["records"] = barcode.GetSegments() ? barcode.GetSegments()->Count() : 0;
    barcode.DestroySegments();
}
BENCHMARK(BM_Code128Regenerate);

}  // namespace
