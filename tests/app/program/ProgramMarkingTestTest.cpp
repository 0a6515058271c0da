// The layout editor's marking test in the running program: the main window's second
// connection on the controller simulator, the editor panel of the main window, direct
// marking through the program's own service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <thread>
#include <tuple>
#include <vector>

#include "app/editorpanel/CEditorToolWindows.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/configbase/pset/CParameterDlg.h"
#include "app/editorpanel/CLayoutTestDlg.h"
#include "app/shell/AppServices.h"
#include "app/shell/CDirectMarking.h"
#include "app/shell/CDirectMarkingController.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CBmpButton.h"
#include "uikit/MessageBoxes.h"
#include "uikit/MessageHub.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "tests/app/program/RunningProgram.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace std::chrono_literals;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

// The program's direct marking, each call noted before it is passed on.
class NotingDirectMarking final : public qx::shell::IDirectMarking {
public:
    void PassTo(qx::shell::IDirectMarking* real) { m_real = real; }
    int Start() override
    {
        calls.push_back("Start");
        return m_real->Start();
    }
    void Stop() override
    {
        calls.push_back("Stop");
        m_real->Stop();
    }
    void FinishRun(bool stopLaser) override { m_real->FinishRun(stopLaser); }
    void AttachMainWindow(qx::shell::IMainWindow* mainWindow) override { m_real->AttachMainWindow(mainWindow); }
    bool IsRunning() override { return m_real->IsRunning(); }
    bool IsMarking() override { return m_real->IsMarking(); }
    void OnLaserState(std::string_view state, int previousState) override { m_real->OnLaserState(state, previousState); }
    bool PutBackControllerJob() override { return m_real->PutBackControllerJob(); }
    std::vector<std::string> calls;

private:
    qx::shell::IDirectMarking* m_real = nullptr;
};

// Calls a function for each event of the objects it filters.
class EventSpy final : public QObject {
public:
    explicit EventSpy(std::function<bool(QObject*, QEvent*)> onEvent) : m_onEvent(std::move(onEvent)) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return m_onEvent(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_onEvent;
};

class ProgramMarkingTest : public SimFixture {
protected:
    void SetUp() override
    {
        StartSim([](qx::sim::SimSettings& settings) { settings.manualClock = true; });
        WriteAll(program.world.ConfigFolder() + "/Connections.txt",
                 "1\nLoopBack:Ethernet:" + sim->Address() + ":" + std::to_string(sim->Port()) + ":\n");
    }
    void Start(const std::string& profile = {})
    {
        if (!profile.empty())
            program.world.WriteProfile("[RemoteControl]\nBasePort=" + std::to_string(program.world.port) + "\n" +
                                       profile);
        program.Start();
        // The program's own service, noted.
        if (Shell().directMarking != &noting)
            real = Shell().directMarking;
        ASSERT_NE(real, nullptr);
        noting.PassTo(real);
        Shell().directMarking = &noting;
        ASSERT_EQ(program.Remote({":ShowTemplateDlg:"}), std::vector<std::string>{"0000000005:ACK:"});
    }
    void TearDown() override
    {
        // A program a test stopped took its direct marking with it.
        if (program.Main()) {
            if (auto* direct = dynamic_cast<qx::shell::CDirectMarkingService*>(real))
                direct->Worker().JoinWorker();
            DisconnectController();
            // The program's own service back in its place before the program's end clears it.
            if (real)
                Shell().directMarking = real;
        }
        real = nullptr;
        program.Stop();
        SimFixture::TearDown();
    }
    void Connect() { ASSERT_TRUE(program.Main()->GetConnectionControl2()->ConnectW("Ethernet", "LoopBack")); }
    // The controller's connection ends under the file manager's feet: it says so.
    void DisconnectController()
    {
        if (program.Main()->GetConnectionControl2()->IsConnectedToLaser())
            ModalHost::Expect(qx::ui::IDOK);
        program.Main()->GetConnectionControl2()->Disconnect();
    }
    // Serves the window's messages until the condition holds.
    template <class Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds timeout = 30s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            qx::ui::MessageHub::Instance().ServeSends();
            if (pred())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return pred();
    }
    // Opens the test dialog of the editor; drive runs while it is shown, then it ends.
    int OpenTest(CLayoutTestDlg& dialog, const std::function<void(QWidget&)>& drive)
    {
        ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, drive});
        return dialog.DoModal();
    }
    // The controller's last records, one a line (channel, direction, the first bytes): for
    // a failure that the program does not explain.
    std::string ControllerTail(std::size_t count)
    {
        const auto records = sim->Recorder().Snapshot();
        std::string tail;
        for (std::size_t i = records.size() > count ? records.size() - count : 0; i < records.size(); ++i)
            tail += records[i].channel + " " + std::to_string(static_cast<int>(records[i].dir)) + " " +
                    records[i].bytes.substr(0, 100) + "\n";
        return tail;
    }
    // Connections to the controller's stop port so far.
    std::size_t StopsAtController() { return sim->Recorder().Texts("2211", qx::sim::SimRecord::Dir::Note).size(); }

    RunningProgram program;
    // The running program's shell services (what its panels are handed).
    qx::shell::ShellServices& Shell() { return program.app->GetServices()->Shell(); }
    qx::shell::IDirectMarking* real = nullptr;
    NotingDirectMarking noting;
};

}  // namespace

TEST_F(ProgramMarkingTest, OpeningStoresTheEditedTemplateAndStopEndsARunningDirectMarking)
{
    Start();
    Connect();
    // An edit not stored yet: both rectangles 10 mm to the right.
    CLayoutEditGraphDialog& editor = *program.Editor();
    std::vector<qx::diagram::Node*> all;
    for (const auto& node : editor.GetModel().GetNodes())
        all.push_back(node.get());
    editor.GetController()->SelectComponents(all);
    ASSERT_TRUE(editor.GetController()->CreateMoveCommand(100000, 0));
    ASSERT_EQ(program.ServerText("J1"), kTwoRects);

    CLayoutTestDlg dialog(editor.GetServices(), &editor);
    EXPECT_EQ(
        OpenTest(
            dialog,
            [&](QWidget& shown) {
                std::string built;
                editor.BuildTemplateText(built);
                EXPECT_EQ(program.ServerText("J1"), built);
                EXPECT_EQ(program.LocalText("J1"), built);
                EXPECT_NE(built.find("TransMatrix(1.00000,0.00000,0.00000,1.00000,100000.00000,"), std::string::npos)
                    << built;
                EXPECT_TRUE(dialog.GetStartButton()->isEnabled());
                SaveGrab(shown, "program-marking-test");

                dialog.OnStart();
                auto* direct = dynamic_cast<qx::shell::CDirectMarkingService*>(real);
                ASSERT_NE(direct, nullptr);
                ASSERT_TRUE(PumpUntil([&] { return direct->IsMarking(); }))
                    << "the direct marking runs (the simulator's clock stands); exit code "
                    << direct->Worker().GetExitCode() << ", running " << direct->IsRunning()
                    << "; what the controller saw last:\n"
                    << ControllerTail(40);
                dialog.OnStop();
                EXPECT_EQ(noting.calls, (std::vector<std::string>{"Start", "Stop"}));
                EXPECT_TRUE(PumpUntil([&] { return !direct->IsRunning(); }));
                EXPECT_FALSE(direct->IsMarking());
            }),
        qx::ui::IDCANCEL);
}

TEST_F(ProgramMarkingTest, StopGoesToTheDirectMarkingOnlyInModeOneOrWhileItRuns)
{
    const struct {
        const char* profile;
        std::vector<std::string> calls;
    } rows[] = {
        {"", {}},                        // the laser control stops
        {"[Mode]\nMode=1\n", {"Stop"}},  // production mode 1: the direct marking stops
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.profile);
        Start(row.profile);
        Connect();
        noting.calls.clear();
        const std::size_t stops = StopsAtController();
        {
            CLayoutTestDlg dialog(program.Editor()->GetServices(), program.Editor());
            OpenTest(dialog, [&](QWidget&) { dialog.OnStop(); });
        }
        EXPECT_EQ(noting.calls, row.calls);
        // The laser control stops through the controller's stop port.
        if (row.calls.empty()) {
            EXPECT_TRUE(PumpUntil([&] { return StopsAtController() > stops; }));
        }
        DisconnectController();
        program.Stop();
    }
}

TEST_F(ProgramMarkingTest, WithoutTheControllerTheToolsAreDisabledWhileItSaysSo)
{
    Start();
    // The tool windows the program gave the panel that the panel enables and disables.
    CEditorToolWindows& tools = program.Editor()->GetToolWindows();
    std::vector<QWidget*> windows;
    for (QWidget* window : {tools.GetToolbox(), tools.GetSecondToolbar(), tools.GetPropertyContainer()})
        if (window)
            windows.push_back(window);
    // Each change of a window's state with the number of modals shown by then.
    std::vector<std::tuple<QWidget*, bool, std::size_t>> changes;
    EventSpy spy([&](QObject* watched, QEvent* event) {
        if (event->type() == QEvent::EnabledChange) {
            auto* window = static_cast<QWidget*>(watched);
            changes.emplace_back(window, window->isEnabled(), ModalHost::Log().size());
        }
        return false;
    });
    for (QWidget* window : windows)
        window->installEventFilter(&spy);
    {
        CLayoutTestDlg dialog(program.Editor()->GetServices(), program.Editor());
        ModalHost::Expect(qx::ui::IDCANCEL);  // the dialog, which ends itself
        ModalHost::Expect(qx::ui::IDOK);      // its message
        EXPECT_EQ(dialog.DoModal(), qx::ui::IDCANCEL);
    }
    for (QWidget* window : windows)
        window->removeEventFilter(&spy);
    ASSERT_EQ(ModalHost::Log().size(), 2u);
    EXPECT_EQ(ModalHost::Log().back().text, "Verbindung getrennt");
    // Each window went off once the dialog was open and before its message showed, and none
    // came on again until the message was answered. (Their owner, the panel, may still take
    // them off and on again as the dialog ends.)
    for (QWidget* window : windows) {
        const auto first = std::find_if(changes.begin(), changes.end(),
                                         [&](const auto& change) { return std::get<0>(change) == window; });
        ASSERT_NE(first, changes.end());
        EXPECT_FALSE(std::get<1>(*first));
        EXPECT_EQ(std::get<2>(*first), 1u);
    }
    for (const auto& [window, enabled, shown] : changes)
        EXPECT_FALSE(enabled && shown < 2) << "a tool window came on while the message showed";
    for (QWidget* window : windows)
        EXPECT_TRUE(window->isEnabled());
}

// A controller lost while a marking test or the parameter editor is open: the file manager
// says so, the marking test stops and ends, the parameter editor ends as cancelled.
TEST_F(ProgramMarkingTest, ALostControllerEndsTheMarkingTestAndCancelsTheParameterEditor)
{
    Start();
    auto connect = [&] {
        Connect();
        ASSERT_TRUE(PumpUntil([&] { return program.Files()->IsConnected(); }));
    };
    auto lose = [&] {
        ModalHost::Expect(qx::ui::IDOK);  // "Keine Verbindung zum Laser!"
        sim->CloseAllClients();
    };
    connect();
    {
        CLayoutTestDlg dialog(program.Editor()->GetServices(), program.Editor());
        EXPECT_EQ(OpenTest(dialog,
                           [&](QWidget& shown) {
                               lose();
                               EXPECT_TRUE(PumpUntil([&] { return !shown.isVisible(); }))
                                   << "the marking test is still open";
                           }),
                  qx::ui::IDCANCEL);
    }
    const std::size_t boxes = ModalHost::Log().size();
    connect();
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      lose();
                                      EXPECT_TRUE(PumpUntil([&] { return !shown.isVisible(); }))
                                          << "the parameter editor is still open";
                                  }});
    EXPECT_EQ(CParameterDlg::Edit(program.Main()->GetServices(), "P9", program.Main()), qx::ui::IDCANCEL);
    EXPECT_GT(ModalHost::Log().size(), boxes);
}
