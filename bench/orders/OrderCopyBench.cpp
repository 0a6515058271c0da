// Private copies of a prepared job (remote previews draw them): the job of the
// drawing benchmark, 2,000 text glyphs and 5 barcodes, copied and drawn.
#include "core/graphics/CCFont.h"
#include "core/graphics/CPolygroup.h"
#include "core/graphics/CTemplate.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/CInfoDC.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Job {
    CPerDatabase db;
    COrder* order = nullptr;

    Job()
    {
        auto* font = new CCFont(&db);
        font->SetMetrics(1000, 800, 600);
        for (int code = 32; code < 127; ++code) {
            auto glyph = std::make_unique<CPolygroup>(nullptr, 1);
            glyph->BeginContour(0, 0, 4);
            glyph->AddPoint(code * 3, 100);
            glyph->AddPoint(code * 3, 700);
            glyph->AddPoint(500, 900);
            glyph->SetWidth(600);
            glyph->SetHeight(1000);
            font->SetElement(code, std::move(glyph), 600);
        }
        font->SetLoaded(true);
        db.InsertEntry(font, "Font", "STAND-1L");
        auto* set = new CParameterSet(&db);
        set->SetParameter(set->NewParameter(), 1);
        db.InsertEntry(set, "PSet", "PS");
        db.InsertEntry(new CProductConf(&db), "Product", "C");

        std::string text = "FONT(\"STAND-1L\") ";
        std::string line;
        for (int i = 0; i < 100; ++i)
            line += static_cast<char>('A' + i % 26);
        for (int row = 0; row < 20; ++row)
            text += "ABS(0," + std::to_string(row * 2) + ") \"" + line + "\" ";
        for (int code = 0; code < 5; ++code)
            text += "ABS(" + std::to_string(code * 40) + ",50) BC(EAN13,0.33,20,10,OFF,NONE,ON,1.5) \"59012341234" +
                    std::to_string(code) + "\" ";
        db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T");
        order = new COrder(&db);
        order->SetTemplateName("T");
        order->SetParameterName("PS");
        order->SetConfigName("C");
        db.InsertEntry(order, "Order", "O");
    }
};

void BM_CreateCopy(benchmark::State& state)
{
    Job job;
    if (job.order->Assign(false, false, 0, true) != 1) {
        state.SkipWithError("the job does not prepare");
        return;
    }
    CInfoDC info(true);
    for (auto _ : state) {
        int result = 0;
        std::unique_ptr<COrder> copy = job.order->CreateCopy(&job.db, result, nullptr, &info, false);
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_CreateCopy)->Unit(benchmark::kMillisecond);

void BM_CopyDraw(benchmark::State& state)
{
    Job job;
    int result = 0;
    std::unique_ptr<COrder> copy = job.order->CreateCopy(&job.db, result, nullptr, nullptr, false);
    if (result != 1) {
        state.SkipWithError("the job does not prepare");
        return;
    }
    CInfoDC info(true);
    for (auto _ : state) {
        info.Begin();
        copy->Draw(&info);
    }
    state.counters["marks"] = info.GetMarkCount();
}
BENCHMARK(BM_CopyDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
