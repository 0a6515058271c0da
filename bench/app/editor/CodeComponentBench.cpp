// Code components: rewriting an unchanged statement, the width fitting of a linear
// code and the automatic Data Matrix size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editor/CGraphModel.h"
#include "app/shell/AppServices.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

namespace {

// The components read their fonts through the editor's session: a model over services
// of the benchmark's own, whose client has the database.
class Database {
public:
    Database()
    {
        qx::test::AddTickFont(m_db);
        m_services.Database().SetDatabase(&m_db);
    }
    ~Database() { m_services.Database().SetDatabase(nullptr); }

private:
    CPerDatabase m_db;
    qx::shell::AppServiceSet m_services;
    CGraphModel m_model{m_services.Get()};
};

std::unique_ptr<CGraphBarcodeComponent> Bc128(const std::string& content)
{
    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->SetLayerId(0, false);
    code->GetSymbology()->SetCodeType(7);
    auto constant = std::make_unique<CPrompt>();
    constant->SetType('C');
    constant->SetValue(content.c_str());
    std::vector<std::unique_ptr<CDynamicFieldRef>> runs;
    runs.push_back(std::make_unique<CDynamicFieldRef>());
    runs.back()->SetField(std::move(constant));
    code->SetBarcodeText(runs, true, false);
    return code;
}

void BM_UnchangedStatement(benchmark::State& state)
{
    Database db;
    auto code = Bc128("ABC123");
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(code->UpdateTemplateText());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_UnchangedStatement)->Unit(benchmark::kMillisecond);

// A 40-character BC128 about 100 mm wide fitted into 10 mm by the drag's width fitting.
void BM_WidthFitting(benchmark::State& state)
{
    Database db;
    const std::string content(40, 'A');
    auto probe = Bc128(content);
    probe->UpdateRegion();
    const double width = probe->GetBounds().right - probe->GetBounds().left;
    const float module = static_cast<float>(1000000.0 / width);
    float fitted = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        auto code = Bc128(content);
        code->GetSymbology()->SetModuleWidth(module);
        code->UpdateTemplateText();
        code->UpdateRegion();
        state.ResumeTiming();
        code->ScaleAbout(0.1, 1.0, {0.0, 0.0});
        fitted = code->GetSymbology()->GetModuleWidth();
    }
    state.counters["module_from"] = module;
    state.counters["module_to"] = fitted;
}
BENCHMARK(BM_WidthFitting)->Unit(benchmark::kMillisecond);

// 500 lower-case letters: the size search skips to the next size after a refusal; the
// one-character-at-a-time walk reaches the same size with many more encodes.
void BM_AutoSize(benchmark::State& state)
{
    const std::u16string text(500, u'a');
    int rows = 0, columns = 0;
    for (auto _ : state)
        CGraphBarcodeComponent::AutoSize(rows, columns, text);
    state.counters["size"] = rows;
}
BENCHMARK(BM_AutoSize)->Unit(benchmark::kMillisecond);

void BM_AutoSizeByOne(benchmark::State& state)
{
    const std::u16string text(500, u'a');
    static const int kSquares[] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40,
                                   44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
    int encodes = 0;
    int size = 0;
    for (auto _ : state) {
        encodes = 0;
        size = 0;
        for (std::size_t needed = text.size();; ++needed) {
            int square = 0;
            for (int s : kSquares)
                if (CGraphBarcodeComponent::NumericCapacity(s, s) >= static_cast<int>(needed)) {
                    square = s;
                    break;
                }
            if (square == 0)
                break;
            ++encodes;
            if (CGraphBarcodeComponent::FitTest(square, square, text) != 0) {
                size = square;
                break;
            }
        }
    }
    state.counters["size"] = size;
    state.counters["encodes"] = encodes;
}
BENCHMARK(BM_AutoSizeByOne)->Unit(benchmark::kMillisecond);

}  // namespace
