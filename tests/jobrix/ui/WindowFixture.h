#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "jobrix/JobEngine.h"
#include "jobrix/ProgEditor.h"
#include "jobrix/ProgramShell.h"
#include "jobrix/ui/GridView.h"
#include "jobrix/ui/JobrixProgram.h"
#include "jobrix/ui/Preferences.h"
#include "jobrix/ui/ProgramEditor.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/jobrix/JobrixFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::jobrix::ui::test {

using qx::jobrix::test::StandardModel;
using qx::test::FakeAutomation;
using qx::ui::ModalHost;

// The program with its windows, offscreen, on the scripted automation object and a clock that
// stands at 13 December 2025 09:05:00 and moves only when the program sleeps. Its end is
// recorded instead of ending the test.
class WindowTest : public ::testing::Test {
public:
    void TearDown() override {
        program.reset();
        ModalHost::EndUnattended();
    }

    // Creates and loads the program; `loads` false when its loading is to end it.
    void Start(const std::string& commandLine = "", bool loads = true) {
        m_pending = std::make_unique<FakeAutomation>();
        fake = m_pending.get();
        StandardModel(*fake);
        if (prepare) prepare(*fake);
        JobrixProgram::Options options;
        options.commandLine = commandLine;
        options.programFolder = qx::test::SourcePath("jobrix/ui");
        options.clock.now = [this] { return now; };
        options.clock.ticks = [this] { return ticks; };
        options.clock.sleep = [this](int milliseconds) { ticks += milliseconds; };
        options.automation = [this]() -> std::unique_ptr<IAutomation> { return std::move(m_pending); };
        options.end = [this](int code) { ends.push_back(code); };
        program = std::make_unique<JobrixProgram>(std::move(options));
        EXPECT_EQ(program->Load(), loads);
    }
    void Show() {
        Window().show();
        qx::test::ProcessEvents(20);
    }

    Jobrix& Core() { return program->Core(); }
    ProgramEditor& Window() { return program->Window(); }
    GridView& View() { return Window().Editor(); }
    FlexGrid& Grid() { return Core().Grid(); }
    int Px(double twips) { return Window().Px(twips); }

    // Lines that pass the check: "Mark" with the defaults of the first template.
    void CleanLines(int count) {
        for (int row = 1; row <= count; ++row) {
            Grid().SetTextMatrix(row, kColAction, "Mark");
            Core().ApplyCellDefaults(kColAction, row);
        }
        Core().CheckJob();
    }
    // A left click on a grid cell through the window.
    void ClickCell(int row, int col) {
        View().SyncNow();
        const QRect cell = View().CellRectPx(row, col);
        QWidget* viewport = View().viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&View(), cell.center()));
        qx::test::ProcessEvents();
    }
    std::vector<std::string> LoggedTexts() {
        std::vector<std::string> texts;
        for (const qx::ui::ModalRequest& request : ModalHost::Log()) texts.push_back(request.text);
        return texts;
    }

    qx::test::TempDir dir;
    qx::test::ScopedEnv data{"XDG_DATA_HOME", dir.path().string()};
    qx::test::ScopedEnv port{"QX_REMOTE_PORT", std::nullopt};
    DateTime now{2025, 12, 13, 9, 5, 0};
    int64_t ticks = 0;
    std::vector<int> ends;
    std::function<void(FakeAutomation&)> prepare;
    FakeAutomation* fake = nullptr;
    std::unique_ptr<JobrixProgram> program;

private:
    std::unique_ptr<FakeAutomation> m_pending;
};

}  // namespace qx::jobrix::ui::test
