// Writing and reading the variable block of 1,000 jobs with 10 named prompt
// fields each: what a controller does at every change and after a restart.
#include "core/templatetext/CTemplate.h"
#include "core/orders/CVarList.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Times how fast CVarList packs the variables of many orders into one memory block and reads them
// back. The constructor fills a database with one parameter set, one product, one template and the
// requested number of orders that all name those three, then ties the list to the database and to
// a buffer. Each benchmark builds its own instance, with 100 or 1000 orders, and loops over a
// single call on the list.
struct Jobs {
    CPerDatabase db;
    CVarList list;
    std::unique_ptr<char[]> block;
    int size = 0;

    explicit Jobs(int count)
    {
        qx::InstallMessageCatalogue();
        qx::test::AddTickFont(db);
        auto* set = new CParameterSet(&db);
        set->SetParameter(set->NewParameter(), 1);
        db.InsertEntry(set, "PSet", "PS");
        db.InsertEntry(new CProductConf(&db), "Product", "C");
        std::string text;
        // Builds ten prompts that differ only in their digit, from Prompt(10,"v0","f0") to
        // Prompt(10,"v9","f9").
        for (int f = 0; f < 10; ++f)
            text += "Prompt(10,\"v" + std::to_string(f) + "\",\"f" + std::to_string(f) + "\") ";
        db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T");
        for (int j = 0; j < count; ++j) {
            auto* order = new COrder(&db);
            order->SetTemplateName("T");
            order->SetParameterName("PS");
            order->SetConfigName("C");
            db.InsertEntry(order, "Order", ("job" + std::to_string(j)).c_str());
        }
        list.SetDatabase(&db);
        list.SetAutoStore(false);
        // Asked for only after all orders are inserted; the same number then sizes the buffer and
        // is passed to SetBlock, so the two must stay in step.
        size = list.ComputeBlockSize();
        block = std::make_unique<char[]>(static_cast<std::size_t>(size));
        list.SetBlock(block.get(), size);
    }
};

void BM_StoreBlock(benchmark::State& state)
{
    Jobs jobs(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(jobs.list.Store());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * jobs.size);
}
BENCHMARK(BM_StoreBlock)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RestoreBlock(benchmark::State& state)
{
    Jobs jobs(static_cast<int>(state.range(0)));
    // Fills the block once before the loop, so that Restore reads what Store wrote and not a
    // zeroed buffer.
    jobs.list.Store();
    for (auto _ : state)
        benchmark::DoNotOptimize(jobs.list.Restore());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * jobs.size);
}
BENCHMARK(BM_RestoreBlock)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
