// The layout editor panel: made and set up as when the editor is first shown, the
// template text of a large layout (the text stored on every store of the editor), and a
// client's layer query on a megabyte template outside the editor.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/editor/CGraphModel.h"
#include "app/editorpanel/CEditorRequests.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/shell/AppServices.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "server/connection/CActiveConnection.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/databasecontrol/CDatabaseControl.h"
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

// A database with the tick font and the job "Job", as the actual job of the panel's own
// services; the client lets go of the database before it ends.
struct PanelWorld {
    CPerDatabase db;
    qx::shell::AppServiceSet services;
    CDatabaseClient* client = &services.Database();

    PanelWorld()
    {
        qx::test::AddTickFont(db);
        client->SetDatabase(&db);
        client->SetActualJobName("Job");
        db.InsertEntry(new COrder(&db), "Order", "Job");
    }
    ~PanelWorld()
    {
        client->SetActualJobName("");
        client->SetDatabase(nullptr);
    }
};

void BM_BuildText(benchmark::State& state)
{
    PanelWorld world;
    {
        CLayoutEditGraphDialog panel(world.services.Get());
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
}
BENCHMARK(BM_BuildText)->Arg(5000)->Unit(benchmark::kMillisecond);

// The panel made and set up with its tool windows (property bar, palette, second toolbar,
// matrix dialog), as the program does at the editor's first show, and ended again.
void BM_OpenPanel(benchmark::State& state)
{
    PanelWorld world;
    for (auto _ : state) {
        CLayoutEditGraphDialog panel(world.services.Get());
        panel.EnsureInitialised();
        benchmark::DoNotOptimize(panel.GetWindow());
    }
}
BENCHMARK(BM_OpenPanel)->Unit(benchmark::kMillisecond);

// About a megabyte: a layer, then rectangles each followed by a text of 100 characters (the
// end-to-end benchmark's large text).
std::string MegabyteText()
{
    std::string text = "Layer(\"Big\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-big\")\n";
    const std::string content(100, 'X');
    for (int i = 0; i < 6000; ++i) {
        const std::string n = std::to_string(i);
        const std::string x = std::to_string(i % 100) + ".000", y = std::to_string(i / 100 % 100) + ".000";
        text += "Rect(uid=\"r" + n + "\"," + x + "," + y + ":1.000:1.000:0,0)\n";
        text += "BEG_TEXTCOMP(uid=\"t" + n + "\",HL,VB,-1) \"" + content + "\" END_TEXTCOMP\n";
    }
    return text;
}

// GetLayers on the megabyte template, not the editor's: /0 read whole (as every query was
// read before), /1 the first query after the template came (its build, then its LAYER
// statements), /2 a later one (the statements alone), /3 the first query on the file
// manager's copy of a database whose job built the same text (a client going online right
// after the connection's jobs built their templates: the database control's word on that
// build, then the statements).
void BM_LayerQuery(benchmark::State& state)
{
    PanelWorld world;
    CPerDatabase& db = world.db;
    const std::string big = MegabyteText();
    auto* layout = new CTemplate(&db, big.c_str(), static_cast<int>(big.size()));
    db.InsertEntry(layout, "Template", "Big");
    auto* order = new COrder(&db);
    order->SetTemplateName("Big");
    db.InsertEntry(order, "Order", "Big");
    const bool fresh = state.range(0) == 1 || state.range(0) == 3;
    std::unique_ptr<CActiveConnection> connection;
    qx::DispatchPtr control;
    if (state.range(0) == 3) {
        connection = std::make_unique<CActiveConnection>(nullptr);
        CPerDatabase& original = *connection->GetDatabase();
        qx::test::AddTickFont(original);
        auto* built = new CTemplate(&original, big.c_str(), static_cast<int>(big.size()));
        original.InsertEntry(built, "Template", "Big");
        if (!built->Build()) {
            state.SkipWithError("the original does not build");
            return;
        }
        control = qx::DispatchPtr(new CActiveDatabaseControl);
        dynamic_cast<CActiveDatabaseControl&>(*control).GetControl().SetConnection(connection.get());
        world.client->SetDatabaseControl(control);
    }
    {
        CLayoutEditGraphDialog panel(world.services.Get());
        panel.GetRequests().SetLayersFromStatements(state.range(0) != 0);
        CQuorvantixCommands& request = panel.GetServices().Commands();
        for (auto _ : state) {
            if (fresh) {
                state.PauseTiming();
                layout->SetTemplateString("", 0);  // the template as a new connection reads it: not built
                layout->SetTemplateString(big.c_str(), static_cast<int>(big.size()));
                state.ResumeTiming();
            }
            request.m_strOrderName = "Big";
            if (panel.OnShellMessage(qx::shell::WM_QX_GET_LAYERS, 0, 0) != 0 || request.m_strLayers.rfind("1:Name:Big:", 0) != 0) {
                state.SkipWithError("the query failed");
                break;
            }
        }
        state.counters["bytes"] = double(big.size());
    }
    // The control lets go of the connection before the connection goes.
    world.client->SetDatabaseControl({});
    control = {};
}
BENCHMARK(BM_LayerQuery)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
