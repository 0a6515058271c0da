// A sheet of 2-D codes painted by the editor's screen device as the view paints it (its
// mapping, a device for each code, the component's transform): 300 QR codes and Data
// Matrix symbols of about 2.5 mm at 4 pixels a millimetre (the editor's first show of a
// sheet) and at 40 (zoomed in), with a 10 µm line. Beside it the same sheet as texts of the
// same number (the tick font), the anchor the editor's codes are held to. Every paint is a
// first one (a text's records render and record, a code is drawn from its symbol).
#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/screen/CWindowsDC.h"
#include "app/screen/ScreenPreview.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestFonts.h"
#include "uikit/DeviceContext.h"

namespace {

constexpr int kParts = 300;

struct Sheet {
    CPerDatabase db;
    CParameterSet set;
    std::vector<std::unique_ptr<CTemplate>> parts;
    std::vector<CTransMatrix> places;

    Sheet(bool codes, bool dots)
    {
        qx::test::AddTickFont(db);
        auto parameter = std::make_unique<CNdYAGParameter>();
        parameter->SetAttribute("LineWidth", "10");
        set.SetParameter(std::move(parameter), 1);
        char text[160];
        for (int i = 0; i < kParts; ++i) {
            if (!codes)
                std::snprintf(text, sizeof text, "HEIGHT(0.3) \"LOT4711-%05d\"", i);
            else
                std::snprintf(text, sizeof text, "%s%s \"LOT4711-%05d\"",
                              dots ? "FILLPARAM(DOT,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,YES)\n" : "",
                              i % 2 == 0 ? "IDMATRIX(QR,V0,L1,M2,1)" : "IDMATRIX(ECC200,ASCII)", i);
            const std::string one = text;
            parts.push_back(std::make_unique<CTemplate>(&db, one.c_str(), int(one.size())));
            parts.back()->Build(false, 1);
            // As a component's transform places its own template: the code's scale, the place.
            const float scale = !codes ? 1.0f : i % 2 == 0 ? 0.11f : 0.15f;
            CTransMatrix place(scale, 0.0f, 0.0f, scale, float(-990000 + i % 20 * 40000), float(580000 - i / 20 * 30000));
            places.push_back(place);
        }
    }
};

void Paint(benchmark::State& state, bool codes, bool dots = false)
{
    const double pixelsPerMm = double(state.range(0));
    Sheet sheet(codes, dots);
    QImage image(800, 600, QImage::Format_RGB32);
    std::int64_t skipped = 0;
    for (auto _ : state) {
        // Each paint a first one: a text's records render and record again.
        state.PauseTiming();
        for (auto& part : sheet.parts)
            if (auto* paths = part->GetPathList())
                for (auto& path : *paths)
                    if (path)
                        path->SetChanged(true);
        state.ResumeTiming();
        image.fill(Qt::white);
        qx::ui::DeviceContext dc(image);
        constexpr int kPixelScale = 1000000;
        const double unitsPerPixel = 10000.0 / pixelsPerMm;
        dc.SetMapMode(qx::ui::MM_ANISOTROPIC);
        dc.SetWindowOrg(-1000000, 600000);
        dc.SetWindowExt(kPixelScale, kPixelScale);
        dc.SetViewportOrg(0, 0);
        dc.SetViewportExt(int(std::lround(kPixelScale / unitsPerPixel)), -int(std::lround(kPixelScale / unitsPerPixel)));
        for (int i = 0; i < kParts; ++i) {
            CWindowsDC device(dc, qx::ui::Rect{0, 0, 1000, 1000}, false, false, false);
            device.SetCustomColour(0, 255);
            device.SetParameterSet(&sheet.set);
            device.SetParameter(ParamRef::Index(1));
            sheet.parts[std::size_t(i)]->Draw(&device, sheet.places[std::size_t(i)], false, false);
            skipped += device.GetSkippedSegments();
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["skipped"] = double(skipped) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kParts);
}

void BM_PaintCodeSheet(benchmark::State& state) { Paint(state, true); }
void BM_PaintTextSheet(benchmark::State& state) { Paint(state, false); }
// The same codes with their modules as dots (the editor's choice for a new code).
void BM_PaintDotCodeSheet(benchmark::State& state) { Paint(state, true, true); }
BENCHMARK(BM_PaintCodeSheet)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDotCodeSheet)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintTextSheet)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
