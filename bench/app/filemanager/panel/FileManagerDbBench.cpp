// The file manager's left pane over a large database file: 500 jobs, 100 fonts of 200
// glyphs and 200 logos. Rebuilding the tree with the local copy (every job's template
// measured, every font's characters counted) and without it (names and times only), and
// saving the file after a change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "app/filemanager/panel/PaneSaving.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/logos/CLogo.h"
#include "core/orders/COrder.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CIStream.h"
#include "core/templatetext/CTemplate.h"
#include "tests/app/filemanager/panel/PanelFixture.h"
#include "tests/support/TestFonts.h"
#include "uikit/ModalHost.h"

namespace qx::test {
namespace {

using namespace qx;

void FillLargeDatabase(CPerDatabase& db)
{
    FillKnownDatabase(db);
    for (int f = 0; f < 100; ++f) {
        auto font = std::make_unique<CCFont>(&db);
        font->SetMetrics(kTickMetrics.cellHeight, kTickMetrics.baseline,
                         kTickMetrics.cellWidth);
        for (int code = 32; code < 232; ++code) {
            std::unique_ptr<CPolygroup> glyph = TickGlyph(code);
            glyph->SetWidth(kTickMetrics.cellWidth);
            glyph->SetHeight(kTickMetrics.cellHeight);
            font->SetElement(code, std::move(glyph), kTickMetrics.cellWidth);
        }
        font->SetLoaded(true);
        if (db.InsertEntry(font.get(), "Font", ("Font" + std::to_string(f)).c_str()))
            (void)font.release();
    }
    const std::string logoRecord = VectorLogoRecord(2000, 1000);
    for (int l = 0; l < 200; ++l) {
        auto logo = std::make_unique<CLogo>(&db);
        CIStream in(logoRecord);
        logo->ReadBody(in);
        if (db.InsertEntry(logo.get(), "Logo", ("Logo" + std::to_string(l)).c_str()))
            (void)logo.release();
    }
    for (int j = 0; j < 500; ++j) {
        const std::string name = "Job" + std::to_string(j);
        const std::string length = std::to_string(j % 50 + 1);
        const std::string text = "LINE(0,0:" + length + ",0) LINE(0,1:" + length + ",1) LINE(0,2:" + length + ",2)";
        db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", name.c_str());
        auto* order = new COrder(&db);
        order->SetTemplateName(name.c_str());
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        db.InsertEntry(order, "Order", name.c_str());
    }
}

// The panel tests' fixture, driven by hand: set up once for the whole run.
class Panel : public FilePanelTest {
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        // Reloading a pane redraws the program's preview, which this program has none of.
        hooks->uiHooks.redrawPreview = [](int) {};
        MakePanel();
        OpenLeftFile(FillLargeDatabase, "large.ydb");
        panel->SetActivePane(true);
    }
    void Stop() { TearDown(); }
    CQuorvantixFileDialog& Dialog() { return *panel; }
    CPerDatabase& Local() { return local; }
    // The fixture's own client, which the panel was handed.
    CDatabaseClient& OwnClient() { return Client(); }
};

Panel& Fixture()
{
    static Panel* fixture = [] {
        auto* p = new Panel;
        p->Start();
        return p;
    }();
    return *fixture;
}

void BM_RefreshTreeMeasured(benchmark::State& state)
{
    Panel& p = Fixture();
    p.OwnClient().SetDatabase(&p.Local());
    for (auto _ : state)
        p.Dialog().RefreshDatabaseTree(true);
    state.counters["rows"] = static_cast<double>(TreeRows(p.Dialog().GetTree(true)).size());
}
BENCHMARK(BM_RefreshTreeMeasured)->Unit(benchmark::kMillisecond);

void BM_RefreshTreeWithoutLocalCopy(benchmark::State& state)
{
    Panel& p = Fixture();
    p.OwnClient().SetDatabase(nullptr);
    for (auto _ : state)
        p.Dialog().RefreshDatabaseTree(true);
    state.counters["rows"] = static_cast<double>(TreeRows(p.Dialog().GetTree(true)).size());
    p.OwnClient().SetDatabase(&p.Local());
}
BENCHMARK(BM_RefreshTreeWithoutLocalCopy)->Unit(benchmark::kMillisecond);

void BM_SaveAfterChange(benchmark::State& state)
{
    Panel& p = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        qx::shell::CActiveDbObject set(qx::dbclient::DbObjectDriver::kProgId);
        p.Dialog().GetDatabaseControl(true).GetEntryW("PSet", "P1", set);
        p.Dialog().GetDatabaseControl(true).InsertDbObjectEx(set, "PSet", "P2", true, true, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(p.Dialog().Saving().SaveDatabase(false));
    }
}
BENCHMARK(BM_SaveAfterChange)->Unit(benchmark::kMillisecond);

// The pane's local copy made anew: the database exported to the temporary folder and
// read back (what opening a file or choosing a marking system costs beyond the tree).
void BM_ReloadPaneWithCopy(benchmark::State& state)
{
    Panel& p = Fixture();
    for (auto _ : state)
        p.Dialog().ReloadPane(true, true);
    const CPerDatabase* copy = p.Dialog().GetLocalDatabase(true);
    const CDbMap* jobs = copy ? copy->GetCategory("Order") : nullptr;
    state.counters["jobs"] = jobs ? static_cast<double>(jobs->GetNames().size()) : 0.0;
}
BENCHMARK(BM_ReloadPaneWithCopy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx::test

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every dialog is answered from the script (the fixture cancels the first start's file
    // browser); one that is not is reported, not waited for.
    qx::ui::ModalHost::BeginScript([](const std::string& what) { std::fprintf(stderr, "unscripted %s\n", what.c_str()); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    qx::test::Fixture().Stop();
    qx::ui::ModalHost::EndScript();
    benchmark::Shutdown();
    return 0;
}
