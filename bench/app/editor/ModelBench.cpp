// The editor model and viewport: loading a template into the model, painting all of it
// (also with the marking order over it) or a small region, a point query, a rubber band over many components and property
// commands while the component numbers are shown.
#include <benchmark/benchmark.h>

#include <QImage>
#include <string>

#include "app/shell/AppServices.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

namespace {

// N rectangles and 3-line texts on a 100-column raster, 2 layers.
std::string Layout(int count)
{
    std::string text;
    // The layer statements come before the components. The second one reads
    // Layer("L1",ON,ON,OFF,OFF,1,2,1,"","",0,2,2,255,1,"u1").
    for (int layer = 0; layer < 2; ++layer)
        text += "Layer(\"L" + std::to_string(layer) + "\",ON,ON," + (layer == 0 ? "ON" : "OFF") + ",OFF,1," +
                std::to_string(layer + 1) + ",1,\"\",\"\",0," + std::to_string(layer + 1) + "," +
                std::to_string(layer + 1) + ",255," + std::to_string(layer) + ",\"u" + std::to_string(layer) + "\")\n";
    for (int i = 0; i < count; ++i) {
        // Component 250 is placed at 200,8. The rectangles are 3 wide and 2 high in a raster of 4,
        // so neighbours stay apart.
        const std::string at = std::to_string(i % 100 * 4) + "," + std::to_string(i / 100 * 4);
        if (i % 2 == 0)
            text += "Rect(" + at + ":3.000:2.000:0," + std::to_string(i % 2) + ")\n";
        else
            text += "BEG_TEXTCOMP(HL,VB,1) Abs(" + at + ") \"A1\" EOL \"B2\" EOL \"C3\" END_TEXTCOMP\n";
    }
    return text;
}

// Holds what a benchmark needs to work on a loaded layout. The order of the members matters: the
// model is built from the services and destroyed before them, and the database outlives both.
struct Editor {
    explicit Editor(int count)
    {
        // The body runs after all members are built. The font is added and the database attached
        // before loading, since the components read their fonts through the services' database.
        qx::test::AddTickFont(db);
        services.Database().SetDatabase(&db);
        model.LoadFromText(Layout(count), false);
    }
    // The destructor body runs before any member is destroyed, so the client lets go of the
    // database while it still exists.
    ~Editor() { services.Database().SetDatabase(nullptr); }
    CPerDatabase db;
    qx::shell::AppServiceSet services;
    CGraphModel model{services.Get()};
};

void BM_LoadTemplate(benchmark::State& state)
{
    // A count of 0 leaves just the two layer statements. The text to be loaded is made once,
    // outside the loop, so that building the string is not measured.
    Editor editor(0);
    const std::string text = Layout(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.model.LoadFromText(text, false));
    // Items are components, which makes the rates for 1000 and 5000 comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadTemplate)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PaintAll(benchmark::State& state)
{
    Editor editor(static_cast<int>(state.range(0)));
    CGraphViewport view(editor.model);
    view.SetClientSize({1920, 1080});
    view.InitialUpdate();
    // The area fits 1000 components: 100 columns of 40000 are 4000000 wide and ten rows are 400000
    // high. A larger argument would put rows outside the view.
    view.ZoomToRect({0, -50000, 4000000, 400000});
    // The image has the same size as the client area set above.
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state)
        view.PaintAll(image);
}
BENCHMARK(BM_PaintAll)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same with the marking order drawn over it (the layout's text given every paint,
// built once).
void BM_PaintAllWithOrder(benchmark::State& state)
{
    Editor editor(static_cast<int>(state.range(0)));
    CGraphViewport view(editor.model);
    const std::string text = Layout(static_cast<int>(state.range(0)));
    // The source hands out the same text on each call. It captures `text` by reference, so the
    // string must stay in place while the view paints.
    view.SetOverlaySource([&text](std::string& out) {
        out = text;
        return true;
    });
    view.SetClientSize({1920, 1080});
    view.InitialUpdate();
    view.ZoomToRect({0, -50000, 4000000, 400000});
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state)
        view.PaintAll(image);
    // Shows how often the overlay was built over all paints. A number that grows with the
    // iterations means that the unchanged text no longer spares the rebuild.
    state.counters["builds"] = view.GetOverlayBuildCount();
}
BENCHMARK(BM_PaintAllWithOrder)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PaintRegion(benchmark::State& state)
{
    Editor editor(1000);
    CGraphViewport view(editor.model);
    view.SetClientSize({1920, 1080});
    view.InitialUpdate();
    view.ZoomToRect({0, -50000, 4000000, 400000});
    // The first full rendering is done before the loop, so that the iterations are left with just
    // the region they invalidate.
    view.Render();
    for (auto _ : state) {
        // The square of 64 by 64 pixels contains the middle of the 1920 x 1080 view, at 960,540.
        view.Invalidate(QRect(900, 500, 64, 64));
        benchmark::DoNotOptimize(view.Render().width());
    }
}
BENCHMARK(BM_PaintRegion)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state)
{
    Editor editor(5000);
    std::vector<qx::diagram::Node*> hits;
    int i = 0;
    for (auto _ : state) {
        // Each query moves on by one raster place: i = 250 gives x = 2015000 and y = 90000. The
        // offsets are half the width and height of a rectangle. The row wraps at 50, so the 5000
        // places are visited in turn and then again from the start.
        const int x = (i % 100) * 40000 + 15000, y = (i / 100 % 50) * 40000 + 10000;
        benchmark::DoNotOptimize(editor.model.FindComponentsAt(hits, x, y, 100));
        ++i;
    }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

void BM_RubberBand(benchmark::State& state)
{
    Editor editor(5000);
    std::vector<qx::diagram::Node*> hits;
    // The band spans 50 of the 100 columns and 25 of the 50 rows, about a quarter of the
    // components.
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.model.FindComponentsInRect(hits, 0, 0, 2000000, 1000000));
}
BENCHMARK(BM_RubberBand)->Unit(benchmark::kMicrosecond);

// 100 parameter-index changes on 500 components, numbers shown (1) or not (0): while
// they are shown each command is followed by the update notice of all components,
// which the viewport takes.
void BM_ExecuteCommandNumbered(benchmark::State& state)
{
    Editor editor(500);
    CGraphViewport view(editor.model);
    view.SetClientSize({1920, 1080});
    view.InitialUpdate();
    // Set before the loop, so that all commands of a run work with the same setting.
    editor.model.SetNumberingShown(state.range(0) != 0);
    std::vector<qx::diagram::Node*> nodes;
    // The pointers are gathered once; the commands change a property of the components, which stay
    // in the model throughout.
    for (const auto& node : editor.model.GetNodes())
        nodes.push_back(node.get());
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // The index alternates between 1 and 2, and `round` swaps the two each time: component
            // 0 gets 1 in the first round and 2 in the second. From the second round on every
            // command thus changes a value and does not just repeat it.
            auto index = std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty,
                                                                1 + (round + i) % 2, 0);
            auto command = std::make_unique<CGraphPropertyCommand>(editor.model, index, 0xffff);
            // Steps of 5 spread the 100 commands over the 500 components, from 0 to 495.
            // Rectangles and texts take turns, as i * 5 is even or odd like i.
            command->AddComponents({nodes[static_cast<std::size_t>(i * 5)]});
            benchmark::DoNotOptimize(editor.model.ExecuteCommand(std::move(command)));
        }
        ++round;
        state.PauseTiming();
        // Clearing the history outside the timing keeps it from growing by 100 commands with every
        // iteration.
        editor.model.GetHistory().Clear();
        state.ResumeTiming();
    }
    // One item is one command, so the rates with and without numbers can be compared directly.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ExecuteCommandNumbered)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
