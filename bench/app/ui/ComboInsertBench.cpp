// 10000 names (object names of a large database: mixed case, some Greek) into the combo
// boxes as the dialogs fill them: sorted into CUniComboBox and CUnicodeCombobox, unique
// into CUnicodeComboboxEx (each insertion compares with every item before it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/CUnicodeCombobox.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"

namespace {

// Gives distinct names in a scattered but repeatable order. The number is i * 7919 modulo 100000,
// which does not repeat for counts up to 100000: i = 15 gives 118785, hence "vorlage_18785".
std::vector<std::string> Names(int count)
{
    static const char* const stems[] = {"Vorlage", "vorlage", "Job", "Ωμέγα", "Etikett", "Logo", "Σειρά"};
    std::vector<std::string> names;
    names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        names.push_back(std::string(stems[i % 7]) + "_" + std::to_string(i * 7919 % 100000));
    // The fixed seed gives all three benchmarks the same insertion order for a given count, so
    // their times can be compared.
    std::shuffle(names.begin(), names.end(), std::mt19937(42));
    return names;
}

void BM_UniComboBoxSorted(benchmark::State& state)
{
    const std::vector<std::string> names = Names(int(state.range(0)));
    for (auto _ : state) {
        CUniComboBox combo;
        // Set while the box is still empty, so that each name is placed in order as it is added.
        combo.SetSorted(true);
        for (const std::string& name : names)
            combo.AddText(name);
        benchmark::DoNotOptimize(combo.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UniComboBoxSorted)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UnicodeComboboxSorted(benchmark::State& state)
{
    const std::vector<std::string> names = Names(int(state.range(0)));
    for (auto _ : state) {
        CUnicodeCombobox combo;
        combo.SetSorted(true);
        for (const std::string& name : names)
            combo.AddStringUtf8(name);
        benchmark::DoNotOptimize(combo.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnicodeComboboxSorted)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UnicodeComboboxExUnique(benchmark::State& state)
{
    const std::vector<std::string> names = Names(int(state.range(0)));
    for (auto _ : state) {
        // A new box for each iteration: names left from the one before would all be found as
        // duplicates and nothing would be inserted.
        CUnicodeComboboxEx combo;
        for (const std::string& name : names) {
            qx::appui::ComboBoxExItemUtf8 item;
            // The mask says which fields of the item are filled in, here the text alone.
            item.mask = qx::appui::CBEIF_TEXT;
            item.text = name;
            // As no name occurs twice, no search ends early: 1000 names take 499500 comparisons
            // and 10000 take 49995000, about a hundred times as many.
            combo.AddUniqueTextUtf8(item);
        }
        benchmark::DoNotOptimize(combo.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnicodeComboboxExUnique)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
