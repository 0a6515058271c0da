// Elements of stored objects: a job of 500 graphic objects and a parameter set of
// 100 indices.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "core/templatetext/CTemplate.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

namespace {

// Fills a set with `count` parameters, enters it under `name` and returns the pointer, so that a
// caller can pass the same object on to CreateObjectNode.
CParameterSet* AddSet(CPerDatabase& db, const char* name, int count)
{
    auto* set = new CParameterSet(&db);
    // Parameter indices start at 1: a count of 100 fills the indices 1 to 100.
    for (int i = 1; i <= count; ++i)
        set->SetParameter(set->NewParameter(), i);
    db.InsertEntry(set, "PSet", name);
    return set;
}

void BM_CreateObjectNodeJob500(benchmark::State& state)
{
    qx::InstallMessageCatalogue();
    CPerDatabase db;
    qx::test::AddTickFont(db);
    AddSet(db, "PS", 2);
    db.InsertEntry(new CProductConf(&db), "Product", "C");
    std::string text;
    for (int i = 0; i < 500; ++i) {
        // The lines stand 50 to a row, each one unit long in y. For i = 123 the column is 23 and
        // the row 2, which gives LINE(23,2:23,3).
        const std::string x = std::to_string(i % 50);
        const std::string y = std::to_string(i / 50);
        text += "LINE(" + x + "," + y + ":" + x + "," + std::to_string(i / 50 + 1) + ") ";
    }
    // Template and job are both named J, but they are entered under different kinds, Template and
    // Order. The job finds its template through the name set below.
    db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "J");
    auto* job = new COrder(&db);
    job->SetTemplateName("J");
    job->SetParameterName("PS");
    job->SetConfigName("C");
    db.InsertEntry(job, "Order", "J");
    // No connection list is given, since the elements are built here and never sent.
    CXmlDomTreeCtrl tree(nullptr);
    for (auto _ : state) {
        // The element is built from the job and the entries it names, so template, parameter set
        // and product have to be in the database before the loop.
        xmlNodePtr element = tree.ObjectNodes().CreateObjectNode("J", job, &db, false);
        if (!element) {
            state.SkipWithError("no element");
            break;
        }
        // The caller owns the returned element. Freeing it in each iteration keeps memory from
        // growing over the run, and the time for it is included in the result.
        CXmlLibWrapper::FreeNode(element);
    }
}
BENCHMARK(BM_CreateObjectNodeJob500)->Unit(benchmark::kMillisecond);

void BM_CreateObjectNodeSet100(benchmark::State& state)
{
    CPerDatabase db;
    // The set belongs to the database entry from here on; the pointer is kept for the calls in the
    // loop.
    CParameterSet* set = AddSet(db, "Big", 100);
    CXmlDomTreeCtrl tree(nullptr);
    for (auto _ : state) {
        xmlNodePtr element = tree.ObjectNodes().CreateObjectNode("Big", set, &db, false);
        if (!element) {
            state.SkipWithError("no element");
            break;
        }
        CXmlLibWrapper::FreeNode(element);
    }
}
BENCHMARK(BM_CreateObjectNodeSet100)->Unit(benchmark::kMicrosecond);

}  // namespace
