// A subject watched by many observers (a font that every template of a large job uses):
// attaching them all, one notification to all of them, and moving them all to the entry
// that replaces it.
#include "core/persist/CSubject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class Subject : public CSubject {
public:
    const char* GetClassName() const override { return "Subject"; }
};

class Observer : public PObserver {
public:
    ~Observer() override { DetachFromAll(); }
    void Update(CSubject*) override { ++updates; }
    int updates = 0;
};

std::vector<std::unique_ptr<Observer>> MakeObservers(std::int64_t n)
{
    std::vector<std::unique_ptr<Observer>> observers;
    for (std::int64_t i = 0; i < n; ++i)
        observers.push_back(std::make_unique<Observer>());
    return observers;
}

void BM_AttachMany(benchmark::State& state)
{
    const auto observers = MakeObservers(state.range(0));
    for (auto _ : state) {
        Subject subject;
        for (const auto& o : observers)
            subject.Attach(o.get());
        benchmark::DoNotOptimize(subject.GetObserverCount());
        state.PauseTiming();
        for (const auto& o : observers)
            o->DetachFromAll();  // outside the timing: detaching is not what is measured
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AttachMany)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

void BM_NotifyMany(benchmark::State& state)
{
    const auto observers = MakeObservers(state.range(0));
    Subject subject;
    for (const auto& o : observers)
        subject.Attach(o.get());
    for (auto _ : state)
        subject.Notify();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NotifyMany)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

void BM_MoveMany(benchmark::State& state)
{
    const auto observers = MakeObservers(state.range(0));
    Subject from, to;
    for (const auto& o : observers)
        from.Attach(o.get());
    for (auto _ : state) {
        from.MoveObserversTo(to);
        to.MoveObserversTo(from);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MoveMany)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
