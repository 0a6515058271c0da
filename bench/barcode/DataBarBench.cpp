// GS1 DataBar symbols whose data change at every marking, regenerated into
// the segment records of the previous generation: RSS-14 Stacked with a
// composite text, and a 22-character RSS Expanded stacked in rows of four.
#include "core/barcode/databar/CRSS14.h"
#include "core/barcode/databar/CRSSExpanded.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/STLpIntVector.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <memory>
#include <string>

// A running count; only the difference between two readings is used.
long AllocationsSoFar();

namespace {

// The parameter sits at index 1, which the barcodes select with ParamRef::Index(1). They receive
// the set as a raw pointer, so the caller declares the set before the barcode and it is destroyed
// after it.
std::unique_ptr<CParameterSet> LineWidth50()
{
    auto set = std::make_unique<CParameterSet>();
    auto parameter = set->NewParameter();
    parameter->SetAttribute("LineWidth", "50");
    set->SetParameter(std::move(parameter), 1);
    return set;
}

// Writes `serial` into the last `digits` characters of `text`, zero-padded.
void PutSerial(std::string& text, std::size_t digits, long serial)
{
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), serial);
    (void)ec;
    const auto n = static_cast<std::size_t>(end - buffer);
    // The text must hold at least `digits` characters, or this subtraction wraps round.
    const std::size_t at = text.size() - digits;
    // With 4 digits and serial 57, n is 2: places 0 and 1 get '0', places 2 and 3 get '5' and '7',
    // giving 0057. A serial longer than the field keeps its low digits: 1234567 in 6 places gives
    // 234567.
    for (std::size_t i = 0; i < digits; ++i)
        text[at + i] = i + n < digits ? '0' : buffer[i + n - digits];
}

template <class Next>
void Run(benchmark::State& state, CBarcode& barcode, Next next)
{
    for (int i = 0; i < 4; ++i)
        next();  // warm-up: every record exists
    // Read after the warm-up, so what the first generations allocate is left out; the counter
    // below divides the rest by the number of iterations.
    const long before = AllocationsSoFar();
    for (auto _ : state)
        next();
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(AllocationsSoFar() - before), benchmark::Counter::kAvgIterations);
    state.counters["records"] = barcode.GetSegments() ? barcode.GetSegments()->Count() : 0;
}

void BM_RSS14StackedComposite(benchmark::State& state)
{
    auto set = LineWidth50();
    CRSS14Stacked barcode;
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetSize(330.0f, 13000.0f);
    barcode.SetSeparatorRatio(0.1f);
    barcode.SetComposite(true);
    barcode.SetCompositeSeparatorHeight(1.0f);
    barcode.SetCompositeHeight(8.0f);
    std::string data = "0950110150000";
    std::string composite = "1099123456#21000000";
    long serial = 0;
    Run(state, barcode, [&] {
        // Runs from 0000 to 9999 and starts again, leaving the nine leading digits alone. The
        // composite serial needs no modulo, since PutSerial drops the high digits.
        PutSerial(data, 4, serial % 10000);
        PutSerial(composite, 6, serial);
        ++serial;
        barcode.SetData(data.data(), static_cast<int>(data.size()));
        barcode.SetCompositeData(composite.c_str());
        barcode.Generate(true);
    });
    // Has to follow Run, which reads the record count from these segments.
    barcode.DestroySegments();
}
BENCHMARK(BM_RSS14StackedComposite);

void BM_RSSExpandedStacked22(benchmark::State& state)
{
    auto set = LineWidth50();
    CRSSExpanded barcode;
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetSize(330.0f, 20000.0f);
    barcode.SetSeparatorRatio(0.2f);
    barcode.SetSegmentsPerRow(4);
    // GTIN, batch and a serial that counts up: 22 symbol characters.
    std::string data = "0195012345678903" "10ABCDEFGHIJKLMNOPQRST" "#21ABCDEF12345";
    long serial = 0;
    Run(state, barcode, [&] {
        // Only the closing 12345 is replaced, so the length, and with it the shape of the data,
        // stays the same from one symbol to the next.
        PutSerial(data, 5, serial++ % 100000);
        barcode.SetData(data.data(), static_cast<int>(data.size()));
        barcode.Generate(true);
    });
    state.counters["characters"] = barcode.GetCharacterCount();
    barcode.DestroySegments();
}
BENCHMARK(BM_RSSExpandedStacked22);

}  // namespace
