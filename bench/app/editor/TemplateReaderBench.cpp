// Loading a template into the editor: N mixed components (3-line texts, rectangles,
// 20-point polygons, a group per 10 components, 3 layers) read into components.
#include <benchmark/benchmark.h>

#include <string>

#include "app/editor/CGraphComponentParser.h"
#include "app/editor/CGraphModel.h"
#include "app/shell/AppServices.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

namespace {

// Generates a synthetic template text of a chosen size and times how long a parser takes to turn
// it into components. The text is built once before timing starts, and each pass parses it with a
// fresh parser and then discards the result. The database, services and model are set up
// beforehand and outlive the loop.
std::string MixedTemplate(int count)
{
    std::string text;
    for (int layer = 0; layer < 3; ++layer)
        text += "Layer(\"L" + std::to_string(layer) + "\",ON,ON," + (layer == 0 ? "ON" : "OFF") + ",OFF," +
                std::to_string(layer + 1) + "," + std::to_string(layer + 1) + ",1,\"\",\"\",0,1,0,255," +
                std::to_string(layer) + ",\"u" + std::to_string(layer) + "\")\n";
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0)
            text += "Group\n";
        // Fifty positions to a row: i = 123 gives "23,2".
        const std::string at = std::to_string(i % 50) + "," + std::to_string(i / 50);
        // The kind and the i % 3 written into each statement go together: texts carry 0,
        // rectangles 1, polygons 2.
        switch (i % 3) {
        case 0:
            text += "BEG_TEXTCOMP(uid=\"t" + std::to_string(i) + "\",HL,VB," + std::to_string(i % 3) +
                    ") Abs(" + at + ") \"Line one\" EOL \"Line two\" EOL \"Line three\" END_TEXTCOMP\n";
            break;
        case 1:
            text += "Rect(uid=\"r" + std::to_string(i) + "\"," + at + ":3.000:2.000:0," + std::to_string(i % 3) +
                    ")\n";
            break;
        default: {
            text += "Polygon(uid=\"p" + std::to_string(i) + "\"";
            // Five points to a row, with k itself as the decimals of x: for i = 2, k = 7 appends
            // ":4.7,1".
            for (int k = 0; k < 20; ++k)
                text += std::string(k == 0 ? "," : ":") + std::to_string(i % 50 + k % 5) + "." +
                        std::to_string(k) + "," + std::to_string(i / 50 + k / 5);
            text += "," + std::to_string(i % 3) + ")\n";
            break;
        }
        }
        // The last index closes its group too, so with a count of 25 the third group ends after i
        // = 24.
        if (i % 10 == 9 || i == count - 1)
            text += "End_Group\n";
    }
    return text;
}

void BM_ParseTemplate(benchmark::State& state)
{
    CPerDatabase db;
    qx::test::AddTickFont(db);
    // The components read their fonts through the editor's session: a model over services
    // of the benchmark's own, whose client has the database.
    qx::shell::AppServiceSet services;
    services.Database().SetDatabase(&db);
    CGraphModel model(services.Get());
    const std::string text = MixedTemplate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CGraphComponentParser parser(text.c_str(), static_cast<int>(text.size()));
        parser.Parse();
        benchmark::DoNotOptimize(parser.GetComponents().size());
        // Cleanup runs inside the timed loop, so the result includes it.
        parser.ReleaseLists();
        parser.DeleteComponents();
    }
    services.Database().SetDatabase(nullptr);
    // Counts the components only, not the layer and group statements.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseTemplate)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
