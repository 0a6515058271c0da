// Filling the tree control with a large database through its interface, and sorting it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "controls/treectrl/ArbolixLib.h"
#include "controls/treectrl/CArbolixCtrl.h"
#include "platform/automation/Variant.h"

namespace {

constexpr int kItems = 10000;

using qx::Variant;

std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// A control with its tree; the window is never shown.
qx::RefPtr<CArbolixCtrl> NewTree()
{
    auto control = qx::MakeRef<CArbolixCtrl>();
    std::u16string modified = u"Geändert", vectors = u"Vektoren", time = u"Markierzeit";
    std::vector<Variant> args{Variant::Ref(&modified), Variant::Ref(&vectors), Variant::Ref(&time)};
    control->Invoke(IArbolix::CreateTreeW, qx::DISPATCH_METHOD, args, nullptr);
    return control;
}

// Items "Vorlage 00000" … in name order, in ten categories as a database delivers them,
// with dates, vector counts and marking times that are not in name order.
void Fill(CArbolixCtrl& control)
{
    char buffer[64];
    for (int i = 0; i < kItems; ++i) {
        std::snprintf(buffer, sizeof buffer, "Vorlage %05d", i);
        std::u16string parent = u"Kategorie " + Widen(std::to_string(i * 10 / kItems));
        std::u16string name = Widen(buffer);
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.20%02d %02d:%02d", 1 + i * 7 % 28, 1 + i % 12, i % 30,
                      i * 13 % 24, i * 17 % 60);
        std::u16string date = Widen(buffer);
        std::u16string vectors = Widen(std::to_string(i * 7919 % 10007));
        std::snprintf(buffer, sizeof buffer, "%d:%02d min", i * 31 % 60, i % 60);
        std::u16string markTime = Widen(buffer);
        std::vector<Variant> args{Variant::Ref(&parent), Variant::Ref(&name), int32_t{i * 10 / kItems}, int32_t{0},
                                  Variant::Ref(&date), Variant::Ref(&vectors), Variant::Ref(&markTime), int32_t{0},
                                  int32_t{0}, int32_t{2}};
        control.Invoke(IArbolix::InsertItemW, qx::DISPATCH_METHOD, args, nullptr);
    }
}

void BM_InsertSorted(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto control = NewTree();
        state.ResumeTiming();
        Fill(*control);
        state.PauseTiming();
        control.Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_InsertSorted)->Unit(benchmark::kMillisecond);

// Argument: the column (0 names, 1 dates, 2 vectors, 3 marking times).
void BM_SortByColumn(benchmark::State& state)
{
    auto control = NewTree();
    Fill(*control);
    for (auto _ : state) {
        std::vector<Variant> args{int32_t(state.range(0))};
        control->Invoke(IArbolix::TreeSortReverse, qx::DISPATCH_METHOD, args, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SortByColumn)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
