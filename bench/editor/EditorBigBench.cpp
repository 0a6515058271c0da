// A big job in the layout editor of the program as main() composes it (the workflow rig, in
// this process): the first switch to the editor's tab (the editor made and shown with the
// controller's actual job), then Open of the job; for a job of text components and the same
// job with codes in their places (Code 128, QR and Data Matrix in turn), one after the
// other in each round, so that both meet the same load. Wall seconds and the resident size
// the first show added. Nothing is asserted.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editor/CGraphModel.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/program/Program.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "uikit/ModalHost.h"
#include "uikit/UiApplication.h"

namespace {

using qx::workflow::Control;
using qx::workflow::Rig;

// A sheet of parts as the first show puts it on the screen whole: 50 in a row 4 mm apart,
// rows 3 mm apart, each part marked with its number as a text or, in the code job, as a
// Code 128, a QR code or a Data Matrix in turn, each about 2.5 mm in size.
std::string SheetText(int count, bool codes)
{
    std::string text = "Layer(\"Sheet\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-sheet\")\nHeight(0.3)\n";
    char line[256];
    for (int i = 0; i < count; ++i) {
        const double x = -99.0 + (i % 50) * 4.0, y = 58.0 - (i / 50) * 3.0;
        if (!codes)
            std::snprintf(line, sizeof line, "ABS(%.3f,%.3f) BEG_TEXTCOMP(uid=\"t%d\") \"LOT4711-%05d\" END_TEXTCOMP\n", x, y,
                          i, i);
        else if (i % 3 == 0)
            std::snprintf(line, sizeof line, "ABS(%.3f,%.3f) BC(BC128,0.015,1,1,OFF,NONE,OFF,1.5,2,1) \"LOT4711-%05d\"\n",
                          x, y, i);
        else
            std::snprintf(line, sizeof line, "TRANSMATRIX(%s,0,0,%s,%.0f,%.0f)\nABS(0,0) %s \"LOT4711-%05d\"\nTRANSMATRIX()\n",
                          i % 3 == 1 ? "0.11" : "0.15", i % 3 == 1 ? "0.11" : "0.15", x * 10000, y * 10000,
                          i % 3 == 1 ? "IDMATRIX(QR,V0,L1,M2,1)" : "IDMATRIX(ECC200,ASCII)", i);
        text += line;
    }
    return text;
}

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

struct Figures {
    double showSeconds = 0;
    double openSeconds = 0;
    double showMb = 0;
    std::size_t components = 0;
};

// One program's life: started with the tray as the controller's job, the editor's tab, Open.
Figures OneJob(int count, bool codes, bool& ok)
{
    Figures f;
    const std::string text = SheetText(count, codes);
    Rig::Options options;
    options.fillController = [&text](CPerDatabase& database) {
        qx::workflow::FillMarkingLine(database);
        database.EraseEntry("Template", qx::workflow::kJob);
        database.InsertEntry(new CTemplate(&database, text.c_str(), int(text.size())), "Template", qx::workflow::kJob);
    };
    options.stepLimit = std::chrono::seconds(120);
    Rig rig(codes ? "editor-big-codes" : "editor-big-texts", options);
    if (!rig.Start()) {
        ok = false;
        return f;
    }
    rig.Settle(std::chrono::milliseconds(200));
    const long before = ResidentKb();
    QElapsedTimer timer;
    timer.start();
    rig.Tab(3);
    f.showSeconds = double(timer.nsecsElapsed()) * 1e-9;
    f.showMb = double(ResidentKb() - before) / 1024.0;
    CLayoutEditGraphDialog* editor = rig.Editor();
    f.components = editor ? editor->GetModel().GetNodes().size() : 0;

    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(14898), qx::workflow::kJob); });
    timer.restart();
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), "opened");
    f.openSeconds = double(timer.nsecsElapsed()) * 1e-9;
    if (editor)
        f.components = std::max(f.components, editor->GetModel().GetNodes().size());
    return f;
}

// A job in a process of its own (this program with "--job=texts" or "--job=codes"), so that
// the resident size it adds is its own and no other job's memory is reused: its figures as
// one line "figures show_s open_s show_MB components".
bool RunChild(bool codes, int count, Figures& f)
{
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0)
        return false;
    self.resize(std::size_t(n));
    std::string job = codes ? "--job=codes" : "--job=texts";
    std::string size = "--count=" + std::to_string(count);
    char* argv[] = {self.data(), job.data(), size.data(), nullptr};
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::size_t components = 0;
    const std::size_t line = text.rfind("figures ");
    if (line == std::string::npos ||
        std::sscanf(text.c_str() + line, "figures %lf %lf %lf %zu", &f.showSeconds, &f.openSeconds, &f.showMb,
                    &components) != 4)
        return false;
    f.components = components;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Texts and codes in turn, each in a process of its own (which goes first alternates with
// the round).
void BM_EditorBig(benchmark::State& state)
{
    const int count = int(state.range(0));
    Figures texts, codes;
    int round = 0;
    for (auto _ : state) {
        bool ok = true;
        if (round++ % 2 == 0) {
            ok = RunChild(false, count, texts) && RunChild(true, count, codes);
        } else {
            ok = RunChild(true, count, codes) && RunChild(false, count, texts);
        }
        if (!ok) {
            state.SkipWithError("a job's program failed");
            return;
        }
        state.SetIterationTime(texts.showSeconds + codes.showSeconds + texts.openSeconds + codes.openSeconds);
    }
    state.counters["texts_show_s"] = texts.showSeconds;
    state.counters["codes_show_s"] = codes.showSeconds;
    state.counters["show_ratio"] = codes.showSeconds / texts.showSeconds;
    state.counters["texts_open_s"] = texts.openSeconds;
    state.counters["codes_open_s"] = codes.openSeconds;
    state.counters["open_ratio"] = codes.openSeconds / texts.openSeconds;
    state.counters["texts_show_MB"] = texts.showMb;
    state.counters["codes_show_MB"] = codes.showMb;
    state.counters["texts_components"] = double(texts.components);
    state.counters["codes_components"] = double(codes.components);
}
BENCHMARK(BM_EditorBig)->Arg(2000)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    // A child's one job (see RunChild); a profiler may run it alone too.
    std::string job;
    int count = 2000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--job=", 0) == 0)
            job = arg.substr(6);
        else if (arg.rfind("--count=", 0) == 0)
            count = std::atoi(arg.c_str() + 8);
    }
    int qtArgc = 1;
    static char name[] = "Quorvantix";
    static char* qtArgv[] = {name, nullptr};
    std::unique_ptr<qx::ui::UiApplication> app = qx::program::MakeApplication(qtArgc, qtArgv);
    qx::ui::ModalHost::BeginScript([](const std::string& what) { std::fprintf(stderr, "unexpected: %s\n", what.c_str()); });
    if (!job.empty()) {
        bool ok = true;
        const Figures f = OneJob(count, job == "codes", ok);
        std::printf("figures %.4f %.4f %.2f %zu\n", f.showSeconds, f.openSeconds, f.showMb, f.components);
        std::fflush(stdout);
        qx::ui::ModalHost::EndScript();
        qx::workflow::FlushGrabs();
        app.reset();
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qx::ui::ModalHost::EndScript();
    qx::workflow::FlushGrabs();
    app.reset();
    return 0;
}
