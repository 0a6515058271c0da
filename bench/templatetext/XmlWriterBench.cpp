// Data-tree elements → template text: 2,000 objects, and a 20 x 20 matrix with
// one object per cell; the per-object look-ups must not scan the document.
#include "core/persist/CPerDatabase.h"
#include "core/persist/CXmlLibWrapper.h"
#include "core/templatetext/CParameterSetIdList.h"
#include "core/templatetext/xml/CXmlDom2TemplateText.h"
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Both generators put this line first, ahead of the objects and of the matrix.
const std::string kFill = "FILLPARAM(SQUARE,NORMAL,YES,NO,100,200,100,0,1,0,NO,YES,NO)\n";

std::string WriterObjects(int count)
{
    std::string text = kFill;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // Each uid is a letter for the kind plus the running number, so none repeats: i = 4 gives
        // "RECT(uid="r4",4,0:10:20:25)". 2000 objects make 667 lines, 667 rectangles and 666
        // polygons.
        switch (i % 3) {
        case 0: text += "LINE(uid=\"l" + n + "\",0," + n + ":10," + n + ":10,5)\n"; break;
        case 1: text += "RECT(uid=\"r" + n + "\"," + n + ",0:10:20:25)\n"; break;
        default: text += "POLYGON(uid=\"p" + n + "\",0,0:5," + n + ":5,5)\n"; break;
        }
    }
    return text;
}

std::string WriterMatrix(int side)
{
    const std::string s = std::to_string(side);
    std::string text = kFill + "MATRIX(uid=\"m\"," + s + "," + s + ",10,10,1,1,2,2,0,0,0,0,0,0,0,0,0,0,0)\n";
    // The cell objects have uids of their own, c0 to c399 for side 20, apart from the matrix's
    // "m".
    for (int i = 0; i < side * side; ++i)
        text += "MATRIXCELL LINE(uid=\"c" + std::to_string(i) + "\",0,0:5,5) ENDMATRIXCELL\n";
    return text + "MATRIX()\n";
}

// A tree /Root/Databases/Database/Templates/Template "T1" filled from the text.
struct Tree {
    // Builds the element skeleton down to the template, then lets the element reader fill it. The
    // outcome is left in parsed, which a caller must look at, because a refused text raises
    // nothing here.
    explicit Tree(const std::string& text)
    {
        doc = CXmlLibWrapper::NewDoc("1.0");
        xmlNodePtr root = CXmlLibWrapper::NewNode("Root");
        CXmlLibWrapper::SetRootElement(doc, root);
        xmlNodePtr db = CXmlLibWrapper::NewChild(CXmlLibWrapper::NewChild(root, "Databases"), "Database");
        node = CXmlLibWrapper::NewChild(CXmlLibWrapper::NewChild(db, "Templates"), "Template");
        CXmlLibWrapper::NewProp(node, "ID", "T1");
        CXmlLibWrapper::NewChild(node, "ParameterSetID", "PS1");
        for (const char* child : {"TemplateProperties", "Layers", "GraphObjectPool", "Matrices"})
            CXmlLibWrapper::NewChild(node, child);
        CXmlTemplateTextParser reader(&database, text.c_str(), static_cast<int>(text.size()));
        reader.SetTarget(node, "T");
        reader.PrepareTemplateProperties();
        // An exception must not leave the constructor: the destructor of a half-built Tree would
        // not run, and the document would never be freed. It leaves parsed at false instead.
        try {
            reader.Parse();
            parsed = true;
        } catch (...) {
        }
        // Runs after success and failure alike, while the database and the document both still
        // exist.
        reader.DestroyLists();
    }
    // A copy would hold the same doc pointer, and both destructors would free it.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree() { CXmlLibWrapper::FreeDoc(doc); }

    // Declared as a member so that it is ready before the constructor body hands it to the reader,
    // and goes only after the destructor has freed the document.
    CPerDatabase database;
    xmlDocPtr doc = nullptr;
    // Points into the tree of doc, so it is valid only as long as this Tree and is not freed by
    // itself.
    xmlNodePtr node = nullptr;
    bool parsed = false;
};

// The text of the tree's template written once; false (the run marked as
// failed) when the writer gives null.
bool WriteOnce(benchmark::State& state, const Tree& tree)
{
    qx::DocTemplateTree source(tree.doc);
    CXmlDom2TemplateText writer(&source);
    // A new list for every write, so that no entry carries over from the iteration before.
    CParameterSetIdList sets;
    // The caller owns the returned array; the char[] form of unique_ptr releases it with delete[],
    // on the null path too.
    std::unique_ptr<char[]> out(writer.Generate(tree.node, sets));
    if (!out) {
        state.SkipWithError("the writer gave null");
        return false;
    }
    benchmark::DoNotOptimize(out.get());
    return true;
}

void Write(benchmark::State& state, const std::string& text)
{
    // Parsed once, outside the loop, so that only the writing is timed.
    Tree tree(text);
    if (!tree.parsed) {
        state.SkipWithError("the element reader refused the text");
        return;
    }
    for (auto _ : state)
        if (!WriteOnce(state, tree))
            return;
}

// Text → elements → text, the whole round trip.
void RoundTrip(benchmark::State& state, const std::string& text)
{
    // The temporary Tree lives until WriteOnce has returned and is then destroyed inside the loop,
    // so parsing, writing and freeing all count.
    for (auto _ : state)
        if (!WriteOnce(state, Tree(text)))
            return;
}

void BM_WriteTwoThousandObjects(benchmark::State& state) { Write(state, WriterObjects(2000)); }
void BM_WriteMatrix20x20(benchmark::State& state) { Write(state, WriterMatrix(20)); }
void BM_RoundTripTwoThousandObjects(benchmark::State& state) { RoundTrip(state, WriterObjects(2000)); }
void BM_RoundTripMatrix20x20(benchmark::State& state) { RoundTrip(state, WriterMatrix(20)); }

BENCHMARK(BM_WriteTwoThousandObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMatrix20x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTripTwoThousandObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTripMatrix20x20)->Unit(benchmark::kMillisecond);

}  // namespace
