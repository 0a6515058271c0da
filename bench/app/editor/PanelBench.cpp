// The layout editor panel: made and set up as when the editor is first shown, and the
// template text of a large layout (the text stored on every store of the editor).
#include <benchmark/benchmark.h>

#include <string>

#include "app/editor/CGraphModel.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/shell/AppServices.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

namespace {

// N rectangles and 3-line texts on a 100-column raster, every tenth pair in a group.
std::string PanelLayout(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string at = std::to_string(i % 100 * 4) + "," + std::to_string(i / 100 * 4);
        const bool group = i % 20 == 0 && i + 1 < count;
        if (group)
            text += "Group\n";
        if (i % 2 == 0)
            text += "Rect(" + at + ":3.000:2.000:0,0)\n";
        else
            text += "BEG_TEXTCOMP(HL,VB,1) Abs(" + at + ") \"A1\" EOL \"B2\" EOL \"C3\" END_TEXTCOMP\n";
        if (i % 20 == 1)
            text += "End_Group\n";
    }
    return text;
}

void BM_BuildText(benchmark::State& state)
{
    CPerDatabase db;
    qx::test::AddTickFont(db);
    // The panel's own services, whose client has the database and the actual job.
    qx::shell::AppServiceSet services;
    CDatabaseClient* client = &services.Database();
    client->SetDatabase(&db);
    client->SetActualJobName("Job");
    db.InsertEntry(new COrder(&db), "Order", "Job");
    {
        CLayoutEditGraphDialog panel(services.Get());
        panel.GetModel().LoadFromText(PanelLayout(int(state.range(0))), false);
        std::size_t size = 0;
        for (auto _ : state) {
            std::string text;
            panel.BuildTemplateText(text);
            size = text.size();
            benchmark::DoNotOptimize(text.data());
        }
        state.counters["components"] = double(panel.GetModel().GetNodes().size());
        state.counters["bytes"] = double(size);
    }
    client->SetActualJobName("");
    client->SetDatabase(nullptr);
}
BENCHMARK(BM_BuildText)->Arg(5000)->Unit(benchmark::kMillisecond);

// The panel made and set up with its tool windows (property bar, palette, second toolbar,
// matrix dialog), as the program does at the editor's first show, and ended again.
void BM_OpenPanel(benchmark::State& state)
{
    CPerDatabase db;
    qx::test::AddTickFont(db);
    qx::shell::AppServiceSet services;
    CDatabaseClient* client = &services.Database();
    client->SetDatabase(&db);
    client->SetActualJobName("Job");
    db.InsertEntry(new COrder(&db), "Order", "Job");
    for (auto _ : state) {
        CLayoutEditGraphDialog panel(services.Get());
        panel.EnsureInitialised();
        benchmark::DoNotOptimize(panel.GetWindow());
    }
    client->SetActualJobName("");
    client->SetDatabase(nullptr);
}
BENCHMARK(BM_OpenPanel)->Unit(benchmark::kMillisecond);

}  // namespace
