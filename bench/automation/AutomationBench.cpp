/*
 * Times two paths of the automation layer: a method call by numeric id through a dispatch table,
 * and an event fired to several sinks. The call path checks in a string, a number and an output
 * reference and returns a Bool. The event path delivers to four sinks, either directly or through
 * a queue that is emptied after each event, so the difference between its two runs is the price of
 * queuing.
 */
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/DispatchTable.h"

namespace {

using namespace qx;

class Target : public Dispatch {
public:
    HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        // Static, so the table is built on the first call only and later iterations time the
        // lookup and the call alone.
        static const DispatchTable<Target> table{
            {7, "SetProperty", {{VarKind::BStr}, {VarKind::Long}, {VarKind::BStr, true}}, VarKind::Bool,
             [](Target&, const Args& args) {
                 // Writes through the reference in the third argument into the caller's string;
                 // with 5 as second argument the result is true.
                 args.Out<std::u16string>(2) = args.BStr(0);
                 return Variant::FromBool(args.Long(1) > 0);
             }},
        };
        return table.Invoke(*this, id, flags, args, result);
    }
};

class Sink : public Dispatch {
public:
    HRESULT Invoke(DispId, uint16_t, std::span<Variant> args, Variant*) override
    {
        m_sum += args[0].GetLong();
        return S_OK;
    }
    int64_t m_sum = 0;
};

void BM_Invoke(benchmark::State& state)
{
    auto target = MakeRef<Target>();
    std::u16string out;
    for (auto _ : state) {
        // Built anew in each iteration, so making the arguments is part of the measured time.
        std::vector<Variant> args{Variant(u"ParameterName"), Variant(int16_t{5}), Variant::Ref(&out)};
        Variant result;
        target->Invoke(7, DISPATCH_METHOD, args, &result);
        benchmark::DoNotOptimize(result.GetBool());
    }
}
BENCHMARK(BM_Invoke);

// Arg 0: direct delivery; 1: queued onto an executor drained after each event.
void BM_Fire(benchmark::State& state)
{
    ConnectionPoint point;
    std::deque<std::function<void()>> queue;
    if (state.range(0) == 1)
        point.SetExecutor([&](std::function<void()> fn) { queue.push_back(std::move(fn)); });
    std::vector<RefPtr<Sink>> sinks;
    for (int i = 0; i < 4; ++i) {
        sinks.push_back(MakeRef<Sink>());
        point.Advise(sinks.back());
    }
    std::u16string text = u"event text";
    for (auto _ : state) {
        point.Fire(3, {Variant(int32_t{1}), Variant::Ref(&text)});
        // Stays empty with direct delivery. The function runs before it is popped, so it is not
        // destroyed while executing.
        while (!queue.empty()) {
            queue.front()();
            queue.pop_front();
        }
    }
    benchmark::DoNotOptimize(sinks[0]->m_sum);
}
BENCHMARK(BM_Fire)->Arg(0)->Arg(1);

}  // namespace
