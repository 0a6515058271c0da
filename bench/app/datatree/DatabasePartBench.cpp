// The database part of the mirror: the build from a database of 500 jobs of ten
// serial-number fields each and 100 parameter sets, one object put into that
// tree, and the update of a job's ten fields.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/datatree/CXmlConnectionList.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ControllerRoot.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestFonts.h"

namespace {

using W = CXmlLibWrapper;

// Send keeps a running total of text lengths, so the benchmarks can hand a change document to the
// list without storing it.
class PartCountingList : public CXmlConnectionList {
public:
    int Send(const char* text) override
    {
        bytes += std::char_traits<char>::length(text);
        return 0;
    }
    std::size_t bytes = 0;
};

std::string Number(int value) { return std::to_string(value); }

// Jobs "J0".."J<jobs-1>" with ten serial numbers each, `sets` parameter sets.
struct BenchDatabase {
    // The parameter sets and the product configuration go in before the jobs, which refer to them
    // by name. Objects are created with new, handed over through InsertEntry and not deleted here.
    BenchDatabase(int jobs, int sets)
    {
        qx::InstallMessageCatalogue();
        // No stored tree: the controller root is a folder without one.
        qx::SetControllerRoot("/nonexistent/qx-bench-controller");
        qx::test::AddTickFont(db);
        for (int i = 0; i < sets; ++i) {
            auto* set = new CParameterSet(&db);
            // UUIDs are set by hand and derived from the counter, so the content of the database
            // is the same for each run.
            set->SetUuid(("aSet" + Number(i)).c_str());
            db.InsertEntry(set, "PSet", ("PS" + Number(i)).c_str());
        }
        auto* configuration = new CProductConf(&db);
        configuration->SetUuid("aConf");
        db.InsertEntry(configuration, "Product", "C");
        for (int j = 0; j < jobs; ++j) {
            const std::string name = "J" + Number(j);
            std::string text = "FONT(\"STAND-1L\") HEIGHT(5) ABS(1,1) BEG_TEXTCOMP(uid=\"b" + Number(j) + "\") ";
            // Every field gets a uid made of job and field number: field 3 of job 250 is s250_3.
            // BM_UpdateJobVariables finds its variables by exactly this pattern, so the two must
            // change together.
            for (int f = 0; f < 10; ++f)
                text += "Serial(\"1\",\"999\",1,1,zero,0,9,\"S" + Number(f) + "\",ON,uid=\"s" + Number(j) + "_" +
                        Number(f) + "\") ";
            text += "END_TEXTCOMP";
            auto* t = new CTemplate(&db, text.c_str(), static_cast<int>(text.size()));
            // Job 250 gets the template UUID aTempl250, the Template ID that BM_UpdateJobVariables
            // searches for.
            t->SetUuid(("aTempl" + Number(j)).c_str());
            db.InsertEntry(t, "Template", name.c_str());
            auto* job = new COrder(&db);
            // Template and job share one name, while all jobs use the set PS0 and the
            // configuration C. PS0 exists when `sets` is at least 1, which is why the update
            // benchmark still asks for one set.
            job->SetTemplateName(name.c_str());
            job->SetParameterName("PS0");
            job->SetConfigName("C");
            db.InsertEntry(job, "Order", name.c_str());
        }
    }
    CPerDatabase db;
};

void BM_BuildFromDatabase(benchmark::State& state)
{
    BenchDatabase data(500, 100);
    PartCountingList list;
    for (auto _ : state) {
        // The tree is constructed inside the loop, so each iteration builds into a fresh one. Its
        // construction and destruction are part of the measured time.
        CXmlDomTreeCtrl tree(&list);
        benchmark::DoNotOptimize(tree.BuildFromDatabase(&data.db, "db", true));
    }
}
// A fixed count of two iterations replaces the library's own search for a count, which keeps the
// run short for such a large build.
BENCHMARK(BM_BuildFromDatabase)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PutObjectNode(benchmark::State& state)
{
    BenchDatabase data(500, 100);
    PartCountingList list;
    CXmlDomTreeCtrl tree(&list);
    // The full build happens once, before the loop, so its cost stays out of the time for a single
    // put.
    tree.BuildFromDatabase(&data.db, "db", true);
    const bool job = state.range(0) == 1;
    // J250 and PS50 lie in the middle of their ranges, J0 to J499 and PS0 to PS99. The names
    // passed to PutObjectNode below must match the entry fetched here.
    PPersistent* object = job ? data.db.GetEntry("Order", "J250") : data.db.GetEntry("PSet", "PS50");
    for (auto _ : state) {
        // Any result other than 0 ends the run with an error, so a failed put is not reported as a
        // fast one.
        if (tree.PutObjectNode(job ? "Order" : "PSet", job ? "J250" : "PS50", object, &data.db) != 0) {
            state.SkipWithError("not put");
            break;
        }
    }
    state.SetLabel(job ? "job of 10 fields" : "parameter set");
}
BENCHMARK(BM_PutObjectNode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Ten fields of a job in a tree of 500 jobs: unchanged (arg 0), or all ten
// values stale in the mirror (arg 1).
void BM_UpdateJobVariables(benchmark::State& state)
{
    BenchDatabase data(500, 1);
    PartCountingList list;
    CXmlDomTreeCtrl tree(&list);
    tree.BuildFromDatabase(&data.db, "db", true);
    // One update before the loop brings the mirror in step, so that argument 0 measures updates
    // that find nothing to change.
    tree.UpdateJobVariables("J250", &data.db);
    const bool stale = state.range(0) == 1;
    std::vector<xmlNodePtr> values;
    for (int f = 0; f < 10; ++f) {
        // For f = 3 the path asks for the Variable with ID s250_3 below the template aTempl250 and
        // ends at the Value element of its serial number.
        const std::string location = "//Template[@ID='aTempl250']/Variables/Variable[@ID='s250_" + Number(f) +
                                     "']/SerialNumber/Value";
        // The node pointers are collected once and used again in every iteration. This relies on
        // the update changing the content of these elements and not replacing them.
        values.push_back(tree.FindNodeAt(location.c_str()));
    }
    for (auto _ : state) {
        if (stale) {
            // Making the ten values stale is preparation, so the clock stands still for it. It has
            // to be repeated each time, because the update before has written the right values
            // back.
            state.PauseTiming();
            for (xmlNodePtr value : values)
                W::SetContent(value, "stale");
            state.ResumeTiming();
        }
        if (tree.UpdateJobVariables("J250", &data.db) != 0) {
            state.SkipWithError("not updated");
            break;
        }
    }
    state.SetLabel(stale ? "ten changed" : "unchanged");
    benchmark::DoNotOptimize(list.bytes);
}
BENCHMARK(BM_UpdateJobVariables)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
