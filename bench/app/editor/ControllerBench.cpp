// The editor controller: pasting a clipboard of 1000 components (read, offset, names,
// layers, one insert command).
#include <benchmark/benchmark.h>

#include <string>

#include "app/shell/AppServices.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

namespace {

// N rectangles and 3-line texts on a 100-column raster.
std::string PasteLayout(int count)
{
    // Positions advance by 4 along a row of 100 and then by 4 to the next row: component 250
    // starts at 200,8. Even numbers become rectangles, odd ones texts.
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string at = std::to_string(i % 100 * 4) + "," + std::to_string(i / 100 * 4);
        if (i % 2 == 0)
            text += "Rect(" + at + ":3.000:2.000:0,0)\n";
        else
            text += "BEG_TEXTCOMP(HL,VB,1) Abs(" + at + ") \"A1\" EOL \"B2\" EOL \"C3\" END_TEXTCOMP\n";
    }
    return text;
}

void BM_Paste1000(benchmark::State& state)
{
    CPerDatabase db;
    qx::test::AddTickFont(db);
    qx::shell::AppServiceSet services;
    CDatabaseClient* client = &services.Database();
    client->SetDatabase(&db);
    client->SetActualJobName("Job");
    // The order is entered under the same name that the client was given as its actual job.
    db.InsertEntry(new COrder(&db), "Order", "Job");
    {
        // The inner block ends the controller, viewport and model before the job name and database
        // are taken from the client below.
        CGraphModel model(services.Get());
        model.LoadFromText(PasteLayout(int(state.range(0))), false);
        CGraphViewport viewport(model);
        viewport.SetClientSize({800, 600});
        CGraphController controller(viewport);
        // The selection must precede the copy. Both run once, so every paste reads the same
        // clipboard content.
        controller.OnCommand(CGraphController::kIdSelectAll);
        controller.OnCommand(qx::diagram::view::kIdCopy);
        for (auto _ : state) {
            controller.OnCommand(qx::diagram::view::kIdPaste);
            state.PauseTiming();
            // Taking the paste back outside the timing returns the layout to its starting size.
            // Without it, each paste would meet 1000 more components than the one before.
            controller.OnCommand(qx::diagram::view::kIdUndo);
            state.ResumeTiming();
        }
        // Read after the last undo, so it shows the number of loaded components without the pasted
        // ones.
        state.counters["components"] = double(model.GetNodes().size());
    }
    client->SetActualJobName("");
    client->SetDatabase(nullptr);
}
BENCHMARK(BM_Paste1000)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
