// 200 000 marked vectors through the preview device into an 800 × 600 offscreen image, with
// markers, jump lines and group outlines off (argument 0) and on (1); a parameter change
// every 1000 vectors (pens are made once per parameter, never per marker).
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>

#include "app/screen/CQuorvantixJobCompDC.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"
#include "uikit/DeviceContext.h"

namespace {

void BM_JobCompDC(benchmark::State& state)
{
    const bool on = state.range(0) != 0;
    CParameterSet set;
    for (int i = 1; i <= 2; ++i) {
        auto parameter = std::make_unique<CNdYAGParameter>();
        parameter->SetAttribute("LineWidth", "0");
        set.SetParameter(std::move(parameter), i);
    }
    QImage image(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        qx::ui::DeviceContext dc(image);
        CQuorvantixJobCompDC device(dc, 0, 0, 100000, 75000, on, on, on);
        device.SetParameterSet(&set);
        for (int run = 0; run < 200; ++run) {
            device.SetParameter(ParamRef::Index(1 + run % 2));
            device.MoveTo(1000, 1000 + run * 300, 1001);
            for (int i = 1; i <= 1000; ++i)
                device.LineTo(1000 + (i * 3700) % 98000, 1000 + (run * 300 + i * 1300) % 73000);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_JobCompDC)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
