// A job's drawing as the remote command returns it: a private copy of a job holding a
// 50 x 50 matrix of text fields rendered to SVG text, at its own scale and fitted into a
// rectangle. Each run renders once; bytes are the reply's SVG text.
#include <string>

#include <benchmark/benchmark.h>

#include "app/remoteexec/JobSvg.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestFonts.h"

namespace {

constexpr int kSide = 50;

struct MatrixJob {
    CPerDatabase db;
    COrder* order = nullptr;

    MatrixJob()
    {
        qx::InstallMessageCatalogue();
        qx::test::AddTickFont(db);
        auto* set = new CParameterSet(&db);
        set->SetParameter(set->NewParameter(), 1);
        db.InsertEntry(set, "PSet", "PS");
        db.InsertEntry(new CProductConf(&db), "Product", "C");
        std::string text = "FONT(\"STAND-1L\") MATRIX(uid=\"m1\"," + std::to_string(kSide) + "," +
                           std::to_string(kSide) + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) ";
        for (int cell = 0; cell < kSide * kSide; ++cell)
            text += "MATRIXCELL(1," + std::to_string(cell) + ") ABS(" + std::to_string(cell % kSide * 4) + "," +
                    std::to_string(cell / kSide * 4) + ") \"QX" + std::to_string(cell) + "\" ";
        text += "MATRIX()";
        db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T");
        order = new COrder(&db);
        order->SetTemplateName("T");
        order->SetParameterName("PS");
        order->SetConfigName("C");
        db.InsertEntry(order, "Order", "J");
    }
};

void Render(benchmark::State& state, const std::array<int, 4>& area)
{
    MatrixJob job;
    // The template's first build is the editor's cost, not the command's.
    std::string warm;
    qx::remote::RenderJobSvg(*job.order, &job.db, nullptr, area, nullptr, warm);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string svg;
        if (!qx::remote::RenderJobSvg(*job.order, &job.db, nullptr, area, nullptr, svg)) {
            state.SkipWithError("no copy of the job");
            break;
        }
        bytes += svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["svg_bytes"] = state.iterations() ? static_cast<double>(bytes / state.iterations()) : 0.0;
}

void BM_GetGraphicsOwnScale(benchmark::State& state) { Render(state, {0, 0, 0, 0}); }
void BM_GetGraphicsFitted(benchmark::State& state) { Render(state, {0, 0, 400, 400}); }

BENCHMARK(BM_GetGraphicsOwnScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetGraphicsFitted)->Unit(benchmark::kMillisecond);

}  // namespace
