// ExecuteHandler on a tree of 20,000 nodes: 200 templates of 100 nodes each, with
// variables, a graphic-object pool and template properties. Each run is 10,000 commands.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/datatree/CXmlDomTreeHolder.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/remoteexec/CXmlCommandRemoteProcessor.h"
#include "app/remoteexec/IProcessorDatabase.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"

namespace {

using W = CXmlLibWrapper;

// With BuildTree's inner counts each template has 103 elements: itself, 6 for properties, 51 for
// variables and 45 for the pool, so about 20,600 in all.
constexpr int kTemplates = 200;

// IDs join the template's to a letter and a number, as in "t3v7" or "t3g4", so they are unique
// across the tree. The paths built in BM_ExecuteHandler rely on this nesting and these IDs.
void BuildTree(CXmlDomTreeCtrl& tree)
{
    // Comes first because the next line looks up /Root/Databases in the new document and adds to
    // what it finds.
    tree.CreateDocument();
    xmlNodePtr database = W::NewChild(tree.FindNodeAt("/Root/Databases"), "Database");
    xmlNodePtr templates = W::NewChild(database, "Templates");
    for (int i = 0; i < kTemplates; ++i) {
        const std::string id = "t" + std::to_string(i);
        xmlNodePtr t = W::NewChild(templates, "Template");
        W::NewProp(t, "ID", id.c_str());
        W::NewProp(t, "Name", ("T" + std::to_string(i)).c_str());
        xmlNodePtr properties = W::NewChild(t, "TemplateProperties");
        for (const char* name : {"GridCenterX", "GridCenterY", "GridSpaceX", "GridSpaceY", "GridVisible"})
            W::NewChild(properties, name, "1");
        xmlNodePtr variables = W::NewChild(t, "Variables");
        for (int v = 0; v < 10; ++v) {
            xmlNodePtr variable = W::NewChild(variables, "Variable");
            W::NewProp(variable, "ID", (id + "v" + std::to_string(v)).c_str());
            xmlNodePtr prompt = W::NewChild(variable, "Prompt");
            W::NewChild(prompt, "Value", "x");
            W::NewChild(prompt, "MaxLength", "10");
            W::NewChild(prompt, "Default", "x");
        }
        xmlNodePtr pool = W::NewChild(t, "GraphObjectPool");
        for (int g = 0; g < 11; ++g) {
            xmlNodePtr object = W::NewChild(pool, "GraphObject");
            W::NewProp(object, "ID", (id + "g" + std::to_string(g)).c_str());
            // Eleven objects share the first five variables: v0 is used by objects 0, 5 and 10,
            // while v5 to v9 have no user in the pool.
            W::NewChild(W::NewChild(object, "Token"), "VariableID", (id + "v" + std::to_string(g % 5)).c_str());
            W::NewChild(object, "IndexLevel", "1");
        }
    }
}

// The element is a borrowed pointer into the parsed document, which must outlive the commands.
struct Command {
    std::string action;
    std::string location;
    xmlNodePtr element;
};

void BM_ExecuteHandler(benchmark::State& state)
{
    CXmlDomTreeHolder trees(nullptr);
    CXmlDomTreeCtrl* tree = trees.GetTree();
    BuildTree(*tree);
    // A client of the benchmark's own without a database and an executor that refuses:
    // the handlers measured read the tree.
    qx::UiHooks hooks;
    CDatabaseClient client(hooks);
    qx::ClientProcessorDatabase operations(client);
    CQuorvantixCommands executor;
    CXmlCommandRemoteProcessor processor(operations, executor, *tree);
    // No white space between the children, as it would be parsed into text nodes and shift the
    // indexes used below.
    const std::string text =
        "<E><GridVisible>0</GridVisible><MaxLength>9</MaxLength><Variable ID=\"x\"/><Clock>1</Clock></E>";
    xmlDocPtr elements = W::ParseMemory(text.c_str(), text.size());
    xmlNodePtr first = W::GetChildren(W::GetRootElement(elements));
    std::vector<xmlNodePtr> nodes;
    for (xmlNodePtr node = first; node; node = W::GetNext(node))
        nodes.push_back(node);
    std::vector<Command> commands;
    // Every seventh template from t0 to t196 makes 29 targets spread over the tree, and four
    // commands for each make 116. The strings are built here, outside the timed loop.
    for (int i = 0; i < kTemplates; i += 7) {
        const std::string t = "/Root/Databases/Database/Templates/Template[attribute::ID=\"t" + std::to_string(i) + "\"]";
        commands.push_back({"modify", t + "/TemplateProperties/GridVisible", nodes[0]});
        commands.push_back({"modify", t + "/Variables/Variable[attribute::ID=\"t" + std::to_string(i) + "v7\"]/Prompt/MaxLength", nodes[1]});
        // The element's ID is "x", which no variable in the tree has, so the delete names nothing
        // that BuildTree made. The MaxLength command above needs v7 to stay in place on later
        // rounds.
        commands.push_back({"delete", t + "/Variables", nodes[2]});
        commands.push_back({"modify", "/Root/Databases", nodes[3]});
    }
    std::size_t next = 0;
    long failures = 0;
    for (auto _ : state) {
        // Wraps round the list: 10,000 runs are 86 full rounds and 24 commands more, so the same
        // edits meet a tree that earlier rounds have already changed.
        const Command& command = commands[next++ % commands.size()];
        failures += processor.ExecuteHandler(command.element, command.action.c_str(), command.location.c_str()) != 0;
    }
    benchmark::DoNotOptimize(failures);
    state.SetItemsProcessed(state.iterations());
    // Freed only after the loop, since each command's element belongs to this document.
    W::FreeDoc(elements);
}
// The count is fixed, so each run has the same mix of first and repeated edits.
BENCHMARK(BM_ExecuteHandler)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
