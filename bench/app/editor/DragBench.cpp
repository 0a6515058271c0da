// A drag on the layout as a user makes it: a press, eight moves and a release, the view
// brought up to date after each (as the canvas paints after each mouse event). A QR code
// with dot filling lies on the layout; the drag moves a rectangle beside it (0) or the
// code itself (1), selected before. Each drag is undone outside the timing.
#include <benchmark/benchmark.h>

#include <QImage>
#include <string>

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/shell/AppServices.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

namespace {

// The workflow's label: a QR code of 21 x 21 mm drawn with the code tool and a rectangle.
const char kLayout[] =
    "FillParam(DOT,NORMAL,NO,NO,100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES)\n"
    "IDMatrix(QR,V0,L0,M-2,1ASCII,L0,2.000)\"123\"\n"
    "TransMatrix()\n"
    "TransMatrix(1.00000,0.00000,0.00000,1.00000,150712.00000,30142.00000)\n"
    "Rect(-50,-5:12.000:10.000:0,0)\n";

void BM_DragTenEvents(benchmark::State& state)
{
    CPerDatabase db;
    qx::test::AddTickFont(db);
    // The job's parameter set gives the laser line (0.1 mm) the code's dots are drawn in.
    auto* set = new CParameterSet(&db);
    auto parameter = set->NewParameter();
    parameter->SetAttribute("LineWidth", "10");
    set->SetParameter(std::move(parameter), 1);
    db.InsertEntry(set, "PSet", "PSet1");
    auto* order = new COrder(&db);
    order->SetParameterName("PSet1");
    db.InsertEntry(order, "Order", "Job");
    qx::shell::AppServiceSet services;
    services.Database().SetDatabase(&db);
    services.Database().SetActualJobName("Job");
    {
        CGraphModel model(services.Get());
        model.LoadFromText(kLayout, false);
        CGraphViewport view(model);
        view.SetClientSize({800, 600});
        view.InitialUpdate();
        CGraphController controller(view);
        view.Render();
        // The code is the first component, the rectangle the second.
        const qx::diagram::Node& dragged = *model.GetNodes()[state.range(0) != 0 ? 0 : 1];
        const qx::diagram::IntRect box = dragged.GetBounds();
        const QPoint from = view.LPtoDP(qx::diagram::IntPoint{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        const QPoint to = from + QPoint(30, -20);
        // Selected by a click first, as a user does before a drag.
        controller.OnLButtonDown(Qt::NoModifier, from);
        controller.OnLButtonUp(Qt::NoModifier, from);
        view.Render();
        int moved = 0;
        for (auto _ : state) {
            controller.OnLButtonDown(Qt::NoModifier, from);
            view.Render();
            constexpr int kMoves = 8;
            for (int i = 1; i <= kMoves; ++i) {
                controller.OnMouseMove(Qt::NoModifier, from + (to - from) * i / kMoves);
                view.Render();
            }
            controller.OnLButtonUp(Qt::NoModifier, to);
            benchmark::DoNotOptimize(view.Render().constBits());
            state.PauseTiming();
            moved += dragged.GetBounds().left != box.left ? 1 : 0;
            controller.OnCommand(qx::diagram::view::kIdUndo);
            view.Render();
            state.ResumeTiming();
        }
        state.counters["moved"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
        state.counters["box"] = box.right - box.left;
    }
    services.Database().SetActualJobName("");
    services.Database().SetDatabase(nullptr);
}
BENCHMARK(BM_DragTenEvents)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
