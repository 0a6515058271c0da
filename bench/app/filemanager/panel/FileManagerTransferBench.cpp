// The file manager's transfers between two database files: 50 jobs copied with everything
// they need (template, set, configuration, font, logo; every entry there already, so one
// question answered "overwrite all"), and 100 unused logos deleted in one go.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/CQuorvantixFileTransferDialog.h"
#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/persist/CDBFile.h"
#include "core/persist/Guid.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/filemanager/panel/PanelFixture.h"
#include "tests/support/TestFonts.h"

namespace qx::test {
namespace {

constexpr int kJobs = 50;
constexpr int kLogos = 100;

std::string Numbered(const char* stem, int i) { return stem + std::to_string(i); }

// 50 jobs, each on its own template and set, all on one configuration, the default font
// and the logo "lg"; 100 logos nothing uses.
void FillSource(CPerDatabase& db)
{
    AddTickFont(db);
    AddTestLogo(db);
    db.InsertEntry(new CHead(&db), "Heads", "H1");
    auto* conf = new CProductConf(&db);
    conf->SetAttribute("Mode", "0");
    conf->SetHeadName("H1");
    db.InsertEntry(conf, "Product", "C1");
    for (int j = 0; j < kJobs; ++j) {
        const std::string name = Numbered("Job", j);
        auto* set = new CParameterSet(&db);
        set->SetParameter(set->NewParameter(), 1);
        db.InsertEntry(set, "PSet", Numbered("P", j).c_str());
        const std::string text = "FONT(\"STAND-1L\") \"" + name + "\" LOGO(\"lg\",20,5) Prompt(4,\"abcd\",\"v\")";
        db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", name.c_str());
        auto* order = new COrder(&db);
        order->SetTemplateName(name.c_str());
        order->SetParameterName(Numbered("P", j).c_str());
        order->SetConfigName("C1");
        db.InsertEntry(order, "Order", name.c_str());
    }
    for (int l = 0; l < kLogos; ++l) {
        CPerDatabase scratch;
        AddTestLogo(scratch);
        std::unique_ptr<PPersistent> logo = db.CloneEntry(scratch.GetEntry("Logo", "lg"));
        if (logo)
            logo->SetUuid(NewGuidId());
        if (logo && db.InsertEntry(logo.get(), "Logo", Numbered("Unused", l).c_str()))
            (void)logo.release();
    }
}

// The panel tests' fixture, driven by hand: the source file on the left, a second database
// file on the right; set up once for the whole run.
class Panel : public FilePanelTest {
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        MakePanel();
        OpenLeftFile(FillSource, "source/source.ydb");
        const std::string target = dir.file("target/target.ydb");
        std::filesystem::create_directories(dir.file("target"));
        {
            CPerDatabase db;
            FillKnownDatabase(db);
            CDBFile::WriteDatabase(db, target, true);
        }
        connection2.ConnectW("Database", target);
        FillKnownDatabase(laserLocal);
        panel->SetLocalDatabase(false, &laserLocal);
        for (int j = 0; j < kJobs; ++j)
            jobs += "\"Vorlagen\":\"" + Numbered("Job", j) + "\",";
        for (int l = 0; l < kLogos; ++l)
            logos += "\"Logos\":\"" + Numbered("Unused", l) + "\",";
        // Once beforehand, so that every entry exists on the right from then on.
        CopyJobs();
    }
    void Stop() { TearDown(); }

    void CopyJobs()
    {
        panel->SetActivePane(true);
        qx::ui::ModalHost::Reset();
        qx::ui::ModalHost::Expect(CQuorvantixFileTransferDialog::IDC_OVERWRITE_ALL);
        // As the transfer command does: the list of what was copied starts empty.
        panel->Transfer().m_strHandledEntries.clear();
        panel->Transfer().TransferSelectedEntries(jobs);
    }
    // The unused logos put back into the left file, one by one, as they were read at the start.
    void PutLogosBack()
    {
        if (kept.empty())
            for (int l = 0; l < kLogos; ++l) {
                kept.push_back(std::make_unique<qx::shell::CActiveDbObject>(qx::dbclient::DbObjectDriver::kProgId));
                panel->GetDatabaseControl(true).GetEntryW("Logo", Numbered("Unused", l), *kept.back());
            }
        for (int l = 0; l < kLogos; ++l)
            panel->GetDatabaseControl(true).InsertDbObjectEx(*kept[static_cast<std::size_t>(l)], "Logo",
                                                             Numbered("Unused", l), true, false, true);
    }
    void DeleteLogos()
    {
        panel->SetActivePane(true);
        if (!tree)
            tree = PutRecordingTree(panel->GetTree(true));
        tree->selection = logos;
        qx::ui::ModalHost::Reset();
        qx::ui::ModalHost::Expect(qx::ui::IDYES);
        panel->TreeCommands().DeleteSelectedEntries();
    }
    bool RightHolds(const std::string& category, const std::string& name)
    {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        return panel->GetDatabaseControl(false).GetEntryW(category, name, object);
    }
    bool LeftHolds(const std::string& category, const std::string& name)
    {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        return panel->GetDatabaseControl(true).GetEntryW(category, name, object);
    }

    std::string jobs, logos;
    RefPtr<RecordingTree> tree;
    std::vector<std::unique_ptr<qx::shell::CActiveDbObject>> kept;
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

void BM_Copy50JobsWithDependencies(benchmark::State& state)
{
    Panel& p = Fixture();
    std::size_t unanswered = 0;
    for (auto _ : state) {
        p.CopyJobs();
        unanswered += qx::ui::ModalHost::PendingAnswers();
    }
    int arrived = 0;
    for (int j = 0; j < kJobs; ++j)
        arrived += p.RightHolds("Job", Numbered("Job", j)) && p.RightHolds("PSet", Numbered("P", j)) ? 1 : 0;
    state.counters["jobs"] = arrived;
    state.counters["unanswered"] = static_cast<double>(unanswered);
}
BENCHMARK(BM_Copy50JobsWithDependencies)->Unit(benchmark::kMillisecond);

void BM_Delete100Entries(benchmark::State& state)
{
    Panel& p = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        p.PutLogosBack();
        state.ResumeTiming();
        p.DeleteLogos();
    }
    int left = 0;
    for (int l = 0; l < kLogos; ++l)
        left += p.LeftHolds("Logo", Numbered("Unused", l)) ? 1 : 0;
    state.counters["left"] = left;
}
BENCHMARK(BM_Delete100Entries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx::test

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every dialog is answered from the script; one that is not is reported, not waited for.
    qx::ui::ModalHost::BeginScript([](const std::string& what) { std::fprintf(stderr, "unscripted %s\n", what.c_str()); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    qx::test::Fixture().Stop();
    qx::ui::ModalHost::EndScript();
    benchmark::Shutdown();
    return 0;
}
