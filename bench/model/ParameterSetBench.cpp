// Parameter sets in bulk: 100 sets of 255 levels stored into and restored from
// a database stream, and the per-set record alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"

namespace {

constexpr int kSets = 100;
constexpr int kLevels = 255;

// Builds a set whose values depend on the seed and the level, so the sets in one database differ
// from each other.
std::unique_ptr<CParameterSet> MakeSet(CPerDatabase* db, int seed)
{
    auto set = std::make_unique<CParameterSet>(db);
    set->SetAttribute("Comment", ("set " + std::to_string(seed)).c_str());
    set->SetAttribute("NEW_UUID", nullptr);
    set->SetAttribute("MaxUsedIndex", std::to_string(kLevels).c_str());
    for (int level = 1; level <= kLevels; ++level) {
        // Has to come first in the loop: it selects the level that the three attributes below are
        // written to.
        set->SetAttribute("ActualIndex", std::to_string(level).c_str());
        // Set 1 at level 255 gets 100 + 262 = 362. With seeds up to 99 the sum stays far below the
        // modulus.
        set->SetAttribute("vMark", std::to_string(100 + (seed * 7 + level) % 20000).c_str());
        set->SetAttribute("LaserFrequency", (std::to_string(1000 + level * 37) + ".5").c_str());
        // Runs from 0 to 99 and repeats, so level 100 gets 0 again.
        set->SetAttribute("MarkingIntensity", std::to_string(level % 100).c_str());
    }
    set->SetAttribute("NEW_UUID", nullptr);
    return set;
}

// release() hands each set over to the database; the index serves as both the seed and the name,
// Set0 to Set99, which keeps the names unique.
void FillDatabase(CPerDatabase& db)
{
    for (int i = 0; i < kSets; ++i)
        db.InsertEntry(MakeSet(&db, i).release(), "PSet", ("Set" + std::to_string(i)).c_str());
}

void BM_StoreDatabaseOfSets(benchmark::State& state)
{
    CPerDatabase db;
    FillDatabase(db);
    std::size_t bytes = 0;
    for (auto _ : state) {
        COStream os;
        db.Store(os);
        // The loop leaves the database unchanged, so the size from the last pass stands for all of
        // them in the byte rate below.
        bytes = os.GetText().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["stream_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StoreDatabaseOfSets)->Unit(benchmark::kMillisecond);

void BM_RestoreDatabaseOfSets(benchmark::State& state)
{
    CPerDatabase db;
    FillDatabase(db);
    COStream os;
    db.Store(os);
    // The text is produced once before the loop, so only reading is timed.
    const std::string stream = os.GetString();
    for (auto _ : state) {
        // An empty database for each pass, so restored entries never meet those of an earlier
        // pass. Its destruction is timed too.
        CPerDatabase back;
        CIStream is(stream);
        if (back.Restore(is) != 1)
            state.SkipWithError("restore failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_RestoreDatabaseOfSets)->Unit(benchmark::kMillisecond);

// Times writing and reading of a single set together, without the database's own stream around it.
// The output stream is declared before the input stream that reads its text and so outlives it.
void BM_SetRecordRoundTrip(benchmark::State& state)
{
    CPerDatabase db;
    std::unique_ptr<CParameterSet> set = MakeSet(&db, 1);
    for (auto _ : state) {
        COStream os;
        set->Store(os);
        CParameterSet back(&db);
        CIStream is(os.GetText());
        back.Restore(is);
        benchmark::DoNotOptimize(back.GetCount());
    }
}
BENCHMARK(BM_SetRecordRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
