// Change documents and look-ups of the controller data tree.
#include <string>

#include <benchmark/benchmark.h>

#include "app/datatree/CXmlConnectionList.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/DatabasePaths.h"

namespace {

using W = CXmlLibWrapper;

// Given to the tree in place of a real connection list, it adds up the length of each text handed
// to Send and drops the text itself. The return value 0 is the same for every text.
class CountingList : public CXmlConnectionList {
public:
    int Send(const char* text) override
    {
        bytes += std::char_traits<char>::length(text);
        return 0;
    }
    std::size_t bytes = 0;
};

// Templates under the database part; each template has `children` child elements.
void AddTemplates(CXmlDomTreeCtrl& tree, int count, int children)
{
    // The tree must already have /Root/Databases when it comes from its constructor, since the new
    // Database and Templates elements are hung below the node found here.
    xmlNodePtr databases = tree.FindNodeAt("/Root/Databases");
    xmlNodePtr templates = W::NewChild(W::NewChild(databases, "Database"), "Templates");
    for (int i = 0; i < count; ++i) {
        xmlNodePtr t = W::NewChild(templates, "Template");
        W::NewProp(t, "ID", ("T" + std::to_string(i)).c_str());
        W::NewProp(t, "Name", ("template " + std::to_string(i)).c_str());
        for (int c = 0; c < children; ++c)
            W::NewChild(t, "Value", std::to_string(c).c_str());
    }
}

// A modify document of one template with 50 nodes, built and sent.
void BM_NodeChanged_dump(benchmark::State& state)
{
    CountingList list;
    CXmlDomTreeCtrl tree(&list);
    // One template element with 49 Value children makes the 50 nodes of the document.
    AddTemplates(tree, 1, 49);
    const char* location = "/Root/Databases/Database/Templates/Template";
    for (auto _ : state)
        tree.NodeChanged(location, "modify");
    benchmark::DoNotOptimize(list.bytes);
}
BENCHMARK(BM_NodeChanged_dump);

void BM_FindNodeByAttribute(benchmark::State& state)
{
    CXmlDomTreeCtrl tree(nullptr);
    AddTemplates(tree, static_cast<int>(state.range(0)), 2);
    // The IDs run from T0 to T(n-1), so the argument 500 gives T499, the template added last. A
    // search in document order has to pass the other 499 first.
    const std::string last = "T" + std::to_string(state.range(0) - 1);
    for (auto _ : state) {
        int error = 0;
        benchmark::DoNotOptimize(tree.FindNodeByAttribute(qx::treepath::db::kTemplateIdPrefix, last.c_str(), error));
    }
}
BENCHMARK(BM_FindNodeByAttribute)->Arg(500);

}  // namespace
