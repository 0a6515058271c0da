// Template text → data-tree elements: 2,000 objects, and a 20 x 20 matrix
// with one object per cell.
#include "core/persist/CPerDatabase.h"
#include "core/persist/CXmlLibWrapper.h"
#include "core/templatetext/xml/CXmlTemplateTextParser.h"
#include "tests/support/TestFonts.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The first caller builds the database and later calls share it, so a benchmark that asks for it
// before its loop keeps the font set-up out of its timing.
CPerDatabase& FontDatabase()
{
    static CPerDatabase db;
    // A static initialiser runs once, so the slash font is added a single time however many
    // benchmarks call this.
    static bool filled = [] {
        return qx::test::AddSlashFont(db) != nullptr;
    }();
    (void)filled;
    return db;
}

std::string Objects(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // The four kinds take turns, so 2000 objects give 500 of each; i = 5 falls on 5 % 4 = 1
        // and gives "RECT(5,0:10:20:25)".
        switch (i % 4) {
        case 0: text += "LINE(0," + n + ":10," + n + ":10,5)\n"; break;
        case 1: text += "RECT(" + n + ",0:10:20:25)\n"; break;
        case 2: text += "POLYGON(0,0:5," + n + ":5,5)\n"; break;
        default: text += "BEG_TEXTCOMP \"TEXT " + n + "\" EOL \"LINE\" END_TEXTCOMP\n"; break;
        }
    }
    return text;
}

std::string Matrix(int side)
{
    const std::string s = std::to_string(side);
    std::string text = "MATRIX(uid=\"m\"," + s + "," + s + ",10,10,1,1,2,2,0,0,300,300,1,0,0,1,1,0,0)\n";
    // One cell line per position: side 20 gives 400 cells between the opening MATRIX line and the
    // closing "MATRIX()".
    for (int i = 0; i < side * side; ++i)
        text += "MATRIXCELL LINE(0,0:5,5) ENDMATRIXCELL\n";
    return text + "MATRIX()\n";
}

void Convert(benchmark::State& state, const std::string& text)
{
    CPerDatabase& db = FontDatabase();
    for (auto _ : state) {
        // Each iteration fills a new document, so no elements pile up from the one before;
        // building and freeing it are part of the measured time.
        xmlDocPtr doc = CXmlLibWrapper::NewDoc("1.0");
        xmlNodePtr root = CXmlLibWrapper::NewNode("Template");
        CXmlLibWrapper::SetRootElement(doc, root);
        for (const char* child : {"TemplateProperties", "Layers", "GraphObjectPool", "Matrices"})
            CXmlLibWrapper::NewChild(root, child);
        CXmlTemplateTextParser reader(&db, text.c_str(), static_cast<int>(text.size()));
        reader.SetTarget(root, "T");
        reader.PrepareTemplateProperties();
        reader.Parse();
        // The reader outlives the document, since it is destroyed only at the end of the loop
        // body, so its lists are dropped before FreeDoc.
        reader.DestroyLists();
        CXmlLibWrapper::FreeDoc(doc);
    }
}

// The same text through the plain template reader: what the elements add.
void BM_TwoThousandObjectsModelOnly(benchmark::State& state)
{
    // The text is made once, before the loop. The gap to BM_TwoThousandObjects also holds the
    // building and freeing of the document.
    CPerDatabase& db = FontDatabase();
    const std::string text = Objects(2000);
    for (auto _ : state) {
        CParser reader(&db, text.c_str(), static_cast<int>(text.size()), 1);
        reader.Parse();
    }
}

void BM_TwoThousandObjects(benchmark::State& state) { Convert(state, Objects(2000)); }
void BM_Matrix20x20(benchmark::State& state) { Convert(state, Matrix(20)); }

BENCHMARK(BM_TwoThousandObjectsModelOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoThousandObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matrix20x20)->Unit(benchmark::kMillisecond);

}  // namespace
