// The main window: menus, layout, the grid view's input, timers, the close sequence.
#include <QScrollBar>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "jobrix/ui/Twips.h"
#include "tests/jobrix/ui/WindowFixture.h"

namespace qx::jobrix::ui::test {
namespace {

using qx::test::PixelAt;
using qx::test::Rgb;
using namespace qx::ui;

// Runs the whole main window against a fake automation object and checks menus, layout, grid
// input, timers, runs and the close sequence. A test usually calls Start, fills job lines with
// CleanLines, calls Show, and then acts through menu commands, mouse events or the models. Results
// are read from the widgets, the core's state, the fake's recorded calls, the exit codes in ends
// and the log of ModalHost. Answers to message boxes are queued with Expect beforehand, because a
// box opens and closes inside the call under test. To act in the middle of a run, tests hook
// fake->onCall.
const std::vector<std::string> kNeverEnabled = {"LoadMenuItem",    "SaveMenuItem", "SaveAsMenuItem",
                                                "ExportExcelItem", "ExportMatrixItem", "ImportExcelItem",
                                                "ImportFileItem",  "PrintItem",    "IDItem",
                                                "Show_Event_Sequence", "ColoredMenu"};

// The menu bar's entries in order, menus before their items.
std::vector<QAction*> MenuEntries(QMenuBar& bar) {
    std::vector<QAction*> entries;
    // The lambda calls itself for submenus, so it needs a named std::function it can capture by
    // reference; an auto variable could not be used in its own initializer.
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            entries.push_back(action);
            if (action->menu()) walk(action->menu()->actions());
        }
    };
    walk(bar.actions());
    return entries;
}

TEST_F(WindowTest, TheMenusAsTheFormHasThem) {
    Start();
    const std::vector<QAction*> entries = MenuEntries(*Window().menuBar());
    const std::vector<std::string> names = {
        "FileItem",    "NewItem",     "LoadMenuItem",        "SaveMenuItem",        "SaveAsMenuItem",  "ExportItem",
        "ExportWordItem", "ExportExcelItem", "ExportMatrixItem", "ImportItem",       "ImportXMLItem",   "ImportExcelItem",
        "ImportFileItem", "PeferencesItem",  "PrintItem",        "ExitMenuItem",     "EditItem",        "CopyItem",
        "CutItem",     "PasteItem",   "InsertItem",          "InsertLineAboveItem", "InsertLineBelowItem", "DeleteItem",
        "RunItem",     "StartItem",   "StopItem",            "OptionsItem",         "OnlineItem",      "ResyncItem",
        "SimulateItem", "IDItem",     "Show_Event_Sequence", "HelpItem",            "ColoredMenu"};
    // Fatal, because the loop below indexes names with the position of each entry and would read
    // past its end if the menus had more entries.
    ASSERT_EQ(entries.size(), names.size());
    const std::vector<MenuEntry>& table = MenuTable();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(entries[i]->objectName().toStdString(), names[i]);
        EXPECT_EQ(entries[i]->text().toStdString(), table[i].caption);
        // PortableText gives the same spelling on all platforms and in all languages, so it can be
        // compared with the table.
        EXPECT_EQ(entries[i]->shortcut().toString(QKeySequence::PortableText).toStdString(), table[i].shortcut);
        EXPECT_EQ(entries[i]->isEnabled(), table[i].initiallyEnabled);
    }
    EXPECT_EQ(Window().MenuItem("ExportWordItem")->text(), "...to XML");
    EXPECT_EQ(Window().MenuItem("ExportWordItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(Window().MenuItem("StopItem")->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_FALSE(Window().MenuItem("StopItem")->isEnabled());
    EXPECT_TRUE(Window().MenuItem("OnlineItem")->isCheckable());
    EXPECT_FALSE(Window().MenuItem("SimulateItem")->isChecked());

    // After a run and a resync the never-enabled items are still off, and choosing them does
    // nothing.
    CleanLines(1);
    // With ContRun left on, the run would go on until a stop or an error; switched off, StartItem
    // comes back by itself.
    Core().Settings().ContRun = false;
    Window().Command("SimulateItem");
    EXPECT_TRUE(Core().State().menus.IsChecked("SimulateItem"));
    EXPECT_TRUE(Window().MenuItem("SimulateItem")->isChecked());
    Window().Command("StartItem");
    Window().Command("ResyncItem");
    for (const std::string& name : kNeverEnabled) {
        EXPECT_FALSE(Window().MenuItem(name)->isEnabled()) << name;
        EXPECT_FALSE(Core().State().menus.IsEnabled(name)) << name;
    }
    // Cleared so that only the two disabled commands count. The empty call list and the empty log
    // together show that they reach neither the automation nor a dialog.
    fake->calls.clear();
    Window().Command("PrintItem");
    Window().Command("LoadMenuItem");
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_TRUE(ModalHost::Log().empty());
}

TEST_F(WindowTest, OnlineClickedTwice) {
    // Set before Start, because the check right after Start already expects the Online item to
    // follow this selector: 0 means checked.
    prepare = [](FakeAutomation& automation) { automation.selector = 0; };
    Start();
    EXPECT_TRUE(Window().MenuItem("OnlineItem")->isChecked());
    fake->calls.clear();
    Window().MenuItem("OnlineItem")->trigger();
    EXPECT_FALSE(Window().MenuItem("OnlineItem")->isChecked());
    Window().MenuItem("OnlineItem")->trigger();
    EXPECT_TRUE(Window().MenuItem("OnlineItem")->isChecked());
    std::vector<std::string> calls;
    // Other calls are dropped, leaving the order that matters: switching Online off selects
    // database 1, switching it on selects 0, and after each switch the root is read anew.
    for (const std::string& call : fake->calls)
        if (call.rfind("SelectDatabase", 0) == 0 || call == "XML__GetRoot()") calls.push_back(call);
    EXPECT_EQ(calls, (std::vector<std::string>{"SelectDatabase(1)", "XML__GetRoot()", "SelectDatabase(0)",
                                               "XML__GetRoot()"}));
}

TEST_F(WindowTest, TheMainWindowAsItShows) {
    Start();
    CleanLines(3);
    Show();
    EXPECT_EQ(Window().windowTitle(), "Jobrix V1.2.12");
    EXPECT_EQ(Window().size(), QSize(Px(14895), Px(8475)));
    EXPECT_FALSE(Window().windowIcon().isNull());
    // Brings the view up to date with the grid's model, so the picture doesn't show an earlier
    // state.
    View().SyncNow();
    const QImage image = qx::test::SaveGrab(Window(), "jobrix_main_window");
    const QRect header = View().CellRectPx(0, kColAction);
    // The picture is of the whole window, so the cell's point has to be mapped out of the view's
    // coordinates. Three pixels inward keeps the probe off the cell's edge.
    const QPoint probe = View().mapTo(&Window(), header.topLeft() + QPoint(3, 3));
    EXPECT_EQ(PixelAt(image, probe.x(), probe.y()), (Rgb{0, 0, 255}));
    // A job cell is white, its text left of it in black somewhere.
    const QRect cell = View().CellRectPx(1, kColTemplate);
    const QPoint inside = View().mapTo(&Window(), cell.bottomRight() - QPoint(3, 3));
    EXPECT_EQ(PixelAt(image, inside.x(), inside.y()), (Rgb{255, 255, 255}));
    // The grid and the status bar do not overlap.
    EXPECT_LE(View().geometry().bottom(), Window().StatusBar()->geometry().top());
}

TEST_F(WindowTest, StatusPanelsProgressBarAndResize) {
    Start();
    Show();
    const int widths[] = {800, 2000, 1500, 3200, 3000, 2500, 400, 400};
    EXPECT_EQ(Window().Panel(1)->width(), Px(800));
    // Panels count from 1 and the array from 0, hence the minus one. These panels are held to a
    // minimum width only, while panel 1 must match exactly.
    for (int panel = 2; panel <= 8; ++panel) EXPECT_EQ(Window().Panel(panel)->minimumWidth(), Px(widths[panel - 1])) << panel;
    EXPECT_EQ(Window().Panel(7)->text(), "13.12.25");  // the test's German locale
    EXPECT_EQ(Window().Panel(8)->text(), "09:05");

    // The expected layout is worked out in twips, 1440 to the inch, and turned back into pixels.
    // At 96 dpi a pixel is 15 twips, so the 900 taken off the height are 60 pixels and the
    // progress bar's offset of 30 is 2. The bar lies over the first panel and takes its width from
    // it.
    const auto expectLayout = [this] {
        const double w = PxToTwips(Window().width(), View().Dpi()), h = PxToTwips(Window().height(), View().Dpi());
        EXPECT_EQ(View().geometry(), QRect(0, 0, Px(w - 100), Px(h - 900)));
        const QRect bar = Window().StatusBar()->geometry();
        EXPECT_EQ(Window().Progress()->geometry(),
                  QRect(bar.left() + Px(30), bar.top() + Px(30), Window().Panel(1)->width(), bar.height() - Px(30)));
    };
    expectLayout();
    Window().resize(Px(20000), Px(10000));
    qx::test::ProcessEvents();
    expectLayout();
    const QRect before = View().geometry();
    // While the window is minimized a resize must leave the grid alone; the layout catches up once
    // the window is restored.
    Window().setWindowState(Qt::WindowMinimized);
    Window().resize(Px(12000), Px(7000));
    qx::test::ProcessEvents();
    EXPECT_EQ(View().geometry(), before);
    Window().setWindowState(Qt::WindowNoState);
    qx::test::ProcessEvents();
    expectLayout();

    // The progress bar and the panels show the models.
    Core().State().progress.SetMax(10);
    // No events are processed before the checks, so the models must pass their changes to the
    // widgets at once.
    Core().State().progress.SetValue(4);
    EXPECT_EQ(Window().Progress()->maximum(), 10);
    EXPECT_EQ(Window().Progress()->value(), 4);
    Core().State().panels.SetText(5, "Loop Cycle 1 of 2");
    EXPECT_EQ(Window().Panel(5)->text(), "Loop Cycle 1 of 2");
}

TEST_F(WindowTest, TimersAndColumnAlignments) {
    Start();
    EXPECT_EQ(Window().RedRowTimer()->objectName(), "RedRowTimer");
    EXPECT_EQ(Window().RedRowTimer()->interval(), 150);
    EXPECT_TRUE(Window().RedRowTimer()->isActive());
    EXPECT_EQ(Window().LaserStatusTimer()->interval(), 500);
    EXPECT_FALSE(Window().LaserStatusTimer()->isActive());
    const int alignments[] = {7, 9, 9, 1, 1, 1, 4, 1, 4, 4};
    for (int col = 0; col < 10; ++col) EXPECT_EQ(Grid().ColAlignment(col), alignments[col]) << col;
    // The blink runs on its timer.
    CleanLines(4);
    Core().State().runningRow = 4;
    // Polls the model's cell colour for up to 200 passes of 10 ms, about two seconds, and stops
    // early on a match. The final comparison is repeated because the loop also ends when the
    // passes run out.
    const auto waitFor = [this](const qx::jobrix::Rgb& colour) {
        for (int i = 0; i < 200 && Grid().CellBackColor(4, kColAction) != colour; ++i) qx::test::ProcessEvents(10);
        return Grid().CellBackColor(4, kColAction) == colour;
    };
    // Red, white and red again prove a blink; a single change of colour would pass the first two
    // checks.
    EXPECT_TRUE(waitFor(kRed));
    EXPECT_TRUE(waitFor(kWhite));
    EXPECT_TRUE(waitFor(kRed));
    Core().State().runningRow = -1;
}

TEST_F(WindowTest, AClickOpensTheListOverTheCell) {
    Start();
    CleanLines(3);
    Show();
    ClickCell(4, kColAction);
    QComboBox* actions = Window().List("ActionList");
    ASSERT_NE(actions, nullptr);
    qx::test::ProcessEvents();
    EXPECT_TRUE(actions->isVisible());
    EXPECT_EQ(actions->currentText(), "Mark");
    EXPECT_TRUE(actions->isEditable());
    EXPECT_EQ(actions->palette().color(QPalette::Base), QColor(224, 224, 224));
    const QRect cell = View().CellRectPx(4, kColAction);
    // One pixel of tolerance covers rounding between twips and pixels.
    EXPECT_NEAR(actions->x(), cell.x(), 1);
    EXPECT_NEAR(actions->y(), cell.y(), 1);
    EXPECT_NEAR(actions->width(), Px(Grid().ColWidth(kColAction) + 30), 1);
    qx::test::SaveGrab(Window(), "jobrix_action_list");

    // Leaving appends a Mark line with its defaults.
    ClickCell(1, kColAction);
    EXPECT_EQ(Grid().TextMatrix(4, kColTemplate), "T1");
    EXPECT_EQ(Window().Panel(3)->text(), "Not saved");
    EXPECT_FALSE(actions->isVisible() && Grid().Row() == 4);

    // Typing into the Repeat list and leaving stores the whole number.
    ClickCell(2, kColRepeat);
    QComboBox* repeats = Window().List("RepeatList");
    ASSERT_TRUE(repeats->isVisible());
    // Changes just the text shown in the list; the click on another cell below is what stores it.
    // 3.5 lies halfway and goes to the even 4, as ParseCellNumber rounds.
    repeats->setEditText("3.5");
    ClickCell(2, kColAction);
    EXPECT_EQ(Grid().TextMatrix(2, kColRepeat), "4");
}

// The value shown in the open list is the line's value for Return and for a command chosen
// while the list is still open: the run marks it, a close asks to save it.
TEST_F(WindowTest, WhatTheOpenListShowsCountsForReturnAndTheMenus) {
    for (const std::string how : {"Return", "StartItem", "Close"}) {
        SCOPED_TRACE(how);
        Start();
        CleanLines(1);
        Core().Settings().ContRun = false;
        Core().Settings().Runs = 1;
        Show();
        ClickCell(2, kColAction);
        QComboBox* actions = Window().List("ActionList");
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->isVisible());
        // The list already shows Mark while the grid's cell is still empty. Each of the three ways
        // out has to carry that value over.
        EXPECT_EQ(Grid().TextMatrix(2, kColAction), "");
        if (how == "Return") {
            // The list is editable, so the key goes to its line edit, where a user would be
            // typing.
            QTest::keyClick(actions->lineEdit(), Qt::Key_Return);
        } else if (how == "Close") {
            // Only the line taken from the list changes the job; the question keeps the window.
            Core().State().modified = false;
            ModalHost::Expect(IDCANCEL);
            Window().close();
            EXPECT_TRUE(Window().isVisible());
            ASSERT_FALSE(LoggedTexts().empty());
            EXPECT_EQ(LoggedTexts().back(), "Program changed - export to XML file?");
        } else {
            Window().Command(how);
            qx::test::ProcessEvents();
            // One mark for the line CleanLines made and one for the line taken from the open list.
            // A single mark would mean the run started without the new line.
            EXPECT_EQ(fake->Calls("DirectMark").size(), 2u);
        }
        EXPECT_EQ(Grid().TextMatrix(2, kColAction), "Mark");
        EXPECT_EQ(Grid().TextMatrix(2, kColTemplate), "T1");
        // Ends this program so that the next pass starts with a fresh grid and closed list.
        program.reset();
    }
}

TEST_F(WindowTest, RowNumbersSelectLinesAndTheToolTipNamesTheCell) {
    Start();
    CleanLines(5);
    Show();
    View().SyncNow();
    // A drag over the row numbers of lines 2 to 4.
    QWidget* numbers = View().verticalHeader()->viewport();
    // CellRectPx works in the view's coordinates, while the events go to the row header's
    // viewport, so the point is mapped across.
    const auto rowPoint = [&](int row) { return numbers->mapFrom(&View(), View().CellRectPx(row, 0).center()); };
    QTest::mousePress(numbers, Qt::LeftButton, {}, rowPoint(2));
    // A move names no button of its own but must report the left one as held, otherwise it would
    // be a hover and not a drag.
    QMouseEvent drag(QEvent::MouseMove, rowPoint(4), numbers->mapToGlobal(rowPoint(4)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(numbers, &drag);
    QTest::mouseRelease(numbers, Qt::LeftButton, {}, rowPoint(4));
    EXPECT_EQ(program->Editor().SelFirst(), 2);
    EXPECT_EQ(program->Editor().SelLast(), 4);
    EXPECT_TRUE(Window().MenuItem("CutItem")->isEnabled());
    EXPECT_FALSE(Window().MenuItem("InsertItem")->isEnabled());
    Window().MenuItem("CutItem")->trigger();
    // Cutting hides a line by giving it height 0. The view follows after events are processed, and
    // its header sections count from 0 without the grid's heading row, so grid row 3 is section 2.
    EXPECT_EQ(Grid().RowHeight(3), 0);
    qx::test::ProcessEvents();
    EXPECT_TRUE(View().verticalHeader()->isSectionHidden(2));

    // Over row 3, column 5.
    const QRect cell = View().CellRectPx(1, 5);
    // The event needs the point twice, in the viewport's own coordinates and in global ones. No
    // button is held, so this is a plain hover.
    QMouseEvent move(QEvent::MouseMove, View().viewport()->mapFrom(&View(), cell.center()),
                     View().viewport()->mapToGlobal(View().viewport()->mapFrom(&View(), cell.center())), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(View().viewport(), &move);
    EXPECT_EQ(Grid().ToolTipText(), "Row 1 Col 5");
}

TEST_F(WindowTest, TheScrollBarMovesTheCurrentCellAlong) {
    Start();
    CleanLines(3);
    Show();
    ClickCell(2, kColTemplate);
    // The current cell keeps its distance from the top: scrolling by 3 takes the top row from 1 to
    // 4 and the current row from 2 to 5, with the column unchanged.
    View().verticalScrollBar()->setValue(View().verticalScrollBar()->value() + 3);
    EXPECT_EQ(Grid().TopRow(), 4);
    EXPECT_EQ(Grid().Row(), 5);
    EXPECT_EQ(Grid().Col(), kColTemplate);
    // The model's top row moves the view.
    Core().State().busy = true;
    Grid().SetTopRow(20);
    Core().State().busy = false;
    View().SyncNow();
    // The scroll bar counts from 0 and the grid's top row from 1, so row 20 is value 19.
    EXPECT_EQ(View().verticalScrollBar()->value(), 19);
}

// The close sequence through the window, with a run in progress.
class CloseTest : public WindowTest {
public:
    void StartRunning(std::function<void()> atMarking) {
        // Reset here because one test calls StartRunning several times on the same fixture.
        m_done = false;
        Start();
        CleanLines(2);
        Core().Settings().ContRun = false;
        Core().Settings().Runs = 1;
        // Makes the close ask about the export before it asks about the run.
        Core().State().modified = true;
        Show();
        // atMarking is captured by value, since the parameter is gone by the time the run calls
        // the hook.
        fake->onCall = [this, atMarking](const std::string& call) {
            if (call == "DirectMark()" && !m_done) {
                // Set before the callback, so a mark made during or after it doesn't enter the
                // callback again.
                m_done = true;
                atMarking();
            }
        };
    }
    int Disconnects() { return static_cast<int>(fake->Calls("Disconnect").size()); }

protected:
    // Filled inside the callback and compared after the run, so it has to outlive the lambda.
    std::string m_lines;

private:
    bool m_done = false;
};

TEST_F(CloseTest, ModifiedAndRunningAsksForTheExportThenForTheStop) {
    StartRunning([this] {
        // Answers are used in the order queued: No to the export, then OK to stopping the job.
        ModalHost::Expect(IDNO);
        ModalHost::Expect(IDOK);
        Window().close();
    });
    Window().Command("StartItem");
    ASSERT_EQ(ModalHost::Log().size(), 2u);
    EXPECT_EQ(ModalHost::Log()[0].text, "Program changed - export to XML file?");
    EXPECT_EQ(ModalHost::Log()[0].caption, "Jobrix");
    EXPECT_EQ(ModalHost::Log()[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(ModalHost::Log()[1].text, "Job is currently running - stop job now?");
    EXPECT_EQ(ModalHost::Log()[1].style, MB_OKCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
    // ends holds the exit codes. Comparing the whole list shows that the program ended with 0 and
    // ended just once, although the close came from within the run.
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_EQ(Disconnects(), 1);
}

TEST_F(CloseTest, CancelKeepsTheWindowAndTheRun) {
    struct Row {
        std::vector<int> answers;
        std::size_t asked;
    };
    // Cancel at the export question ends the matter after one box. After No it is the stop
    // question that is cancelled, and after Yes the file dialog, so both of those log two.
    const Row rows[] = {{{IDCANCEL}, 1}, {{IDNO, IDCANCEL}, 2}, {{IDYES, IDCANCEL}, 2}};  // the save dialog cancelled
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answers.size());
        ModalHost::Reset();
        // row may be captured by reference because the run starts and finishes within the same
        // pass of the loop.
        StartRunning([this, &row] {
            for (const int answer : row.answers) ModalHost::Expect(answer);
            Window().close();
        });
        Window().Command("StartItem");
        EXPECT_EQ(ModalHost::Log().size(), row.asked);
        EXPECT_TRUE(ends.empty());
        EXPECT_EQ(Disconnects(), 0);
        // The close is tried during the first mark, so the second mark can only come from a run
        // that carried on.
        EXPECT_EQ(fake->Calls("DirectMark").size(), 2u);  // the run went on
        EXPECT_TRUE(Window().isVisible());
        EXPECT_FALSE(Core().State().closingRequested);
        program.reset();
        ModalHost::Reset();
    }
}

TEST_F(CloseTest, AStopStillFinishingIsWaitedFor) {
    StartRunning([this] {
        // Stopping first means the close finds a run that is already on its way out.
        Window().Command("StopItem");
        ModalHost::Expect(IDNO);
        // OK acknowledges a plain notice here, not the stop question. The close then still
        // completes, as the exit code below shows.
        ModalHost::Expect(IDOK);
        Window().close();
    });
    Window().Command("StartItem");
    EXPECT_EQ(LoggedTexts().back(), "Job is being stopped - please stand by");
    EXPECT_EQ(ModalHost::Log().back().style, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    EXPECT_EQ(ends, std::vector<int>{0});
}

TEST_F(CloseTest, UnattendedNobodyIsAsked) {
    StartRunning([this] {
        // The fixture's scripted answers have to be switched off before the unattended mode is
        // tried, and are switched on again below before the run continues.
        ModalHost::EndScript();
        ModalHost::BeginUnattended();
        ::testing::internal::CaptureStderr();
        Window().close();
        // The capture spans the close alone, so the text holds nothing else the run writes.
        m_lines = ::testing::internal::GetCapturedStderr();
        ModalHost::EndUnattended();
        ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << what; });
    });
    Window().Command("StartItem");
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_EQ(Disconnects(), 1);
    // The numbers after the arrows are IDNO (7) and IDOK (1): with nobody there, the job is not
    // exported and the run is stopped.
    EXPECT_EQ(m_lines,
              "unattended: message box \"Jobrix\": \"Program changed - export to XML file?\" -> 7\n"
              "unattended: message box \"Jobrix\": \"Job is currently running - stop job now?\" -> 1\n");
}

TEST_F(WindowTest, AnUnknownOptionEndsAtTheFirstActivation) {
    Start("-Run -foo");
    // Queued after Start and before Show, because the complaint appears at the first activation
    // and not while the program starts.
    ModalHost::Expect(IDOK);
    Show();
    ASSERT_EQ(LoggedTexts(), std::vector<std::string>{"Unknown command line option: -foo\rUsage: Jobrix.exe [-Version] "
                                                      "[-LoadXML <filename>] [-Run] [-Simulate] [-Close]"});
    EXPECT_EQ(ModalHost::Log()[0].caption, "Jobrix");
    EXPECT_EQ(ends, std::vector<int>{1});
    EXPECT_TRUE(fake->Calls("SetWindowState").empty());
}

TEST_F(WindowTest, AFailedConnectionEndsTheProgram) {
    prepare = [](FakeAutomation& automation) { automation.results["Connect"] = {-12009}; };
    // Here the answer must be waiting before Start, since connecting already fails in there.
    ModalHost::Expect(IDOK);
    Start("", false);
    EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"Can't establish connection to Quorvantix Return code = -12009"});
    EXPECT_EQ(ends, std::vector<int>{1});
    // Disconnect is still called once, even though the connection never came about.
    EXPECT_EQ(fake->Calls("Disconnect").size(), 1u);
}

TEST_F(WindowTest, TheRunShowsItselfInTheWindow) {
    Start();
    CleanLines(2);
    Core().Settings().ContRun = false;
    Core().Settings().Runs = 2;
    Show();
    bool checked = false;
    // Runs its checks from inside the first mark only, which is why the panel must read cycle 1 of
    // 2. The locals are captured by reference, so the run has to finish before the test returns.
    fake->onCall = [&](const std::string& call) {
        if (call != "DirectMark()" || checked) return;
        checked = true;
        EXPECT_FALSE(Window().MenuItem("StartItem")->isEnabled());
        EXPECT_TRUE(Window().MenuItem("StopItem")->isEnabled());
        EXPECT_FALSE(Window().MenuItem("FileItem")->isEnabled());
        EXPECT_FALSE(View().isEnabled());
        EXPECT_EQ(Window().Panel(5)->text(), "Loop Cycle 1 of 2");
        EXPECT_EQ(Window().Panel(6)->text(), "Started on 13.12.25 at 09:05:00");
        EXPECT_EQ(Window().Progress()->maximum(), 2);
        EXPECT_EQ(Window().Progress()->value(), 1);
        // The running row is painted once the red-row timer has switched drawing back on
        // (150 ms), which a busy machine may deliver late.
        const QRect marked = View().CellRectPx(1, kColTemplate);
        const QPoint red = View().mapTo(&Window(), marked.bottomRight() - QPoint(3, 3));
        QImage running;
        for (int waited = 0; waited <= 2000; waited += 20) {
            View().SyncNow();
            running = qx::test::SaveGrab(Window(), "jobrix_running");
            // Leaves at the first red picture; if none comes within about two seconds, the check
            // after the loop fails on the last one taken.
            if (PixelAt(running, red.x(), red.y()) == Rgb{255, 0, 0}) break;
            qx::test::ProcessEvents(20);
        }
        EXPECT_EQ(PixelAt(running, red.x(), red.y()), (Rgb{255, 0, 0}));
        // Its menus are off: their shortcuts do nothing either.
        Window().Command("NewItem");
        EXPECT_EQ(Grid().TextMatrix(1, kColAction), "Mark");
    };
    Window().MenuItem("StartItem")->trigger();
    qx::test::ProcessEvents();
    // The checks above live in the hook; without this line a run that never marked would pass
    // unnoticed.
    EXPECT_TRUE(checked);
    EXPECT_EQ(Window().Panel(5)->text(), "2 Cycles");
    EXPECT_TRUE(Window().MenuItem("StartItem")->isEnabled());
    EXPECT_TRUE(View().isEnabled());
    // The closing step brought the window to the front and made it an ordinary one again.
    EXPECT_FALSE(Window().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Window().isVisible());
}

}  // namespace
}  // namespace qx::jobrix::ui::test

namespace qx::jobrix::ui::test {
namespace {

TEST_F(WindowTest, TheFocusBackFromPreferencesActivatesTheWindowAgain) {
    Start("-Run");
    ModalHost::Expect(qx::ui::IDOK);  // the first activation: the new job is empty
    Show();
    ASSERT_EQ(LoggedTexts(), std::vector<std::string>{"Empty Program .... run job aborted!"});
    Window().Command("PeferencesItem");
    qx::test::ProcessEvents(20);
    // What follows depends on the focus moving between two windows, so it can't be tested where
    // the dialog never became active.
    if (!program->PreferencesDialog().isActiveWindow()) GTEST_SKIP() << "this platform activates no windows";
    // The focus back to the main window: imported and run again, as at the start.
    ModalHost::Expect(qx::ui::IDOK);
    program->PreferencesDialog().hide();
    Window().activateWindow();
    // A busy machine may take longer than a few passes to deliver the activation.
    for (int waited = 0; waited < 2000 && LoggedTexts().size() < 2; waited += 20)
        qx::test::ProcessEvents(20);
    EXPECT_EQ(LoggedTexts().size(), 2u);
    // A message box closing or another window are no activation of the form.
    Window().activateWindow();
    qx::test::ProcessEvents(20);
    // The main window was already active, so asking again must not start a third attempt.
    EXPECT_EQ(LoggedTexts().size(), 2u);
}

}  // namespace
}  // namespace qx::jobrix::ui::test

namespace qx::jobrix::ui::test {
namespace {

TEST_F(WindowTest, ExportAndImportGoThroughTheFileDialogs) {
    Start();
    CleanLines(2);
    Show();
    const std::string path = dir.file("saved.xml");
    // The answer carries the button and the path, standing in for a user who picks the file.
    ModalHost::Expect(qx::ui::ModalAnswer{qx::ui::IDOK, path, {}});
    Window().Command("ExportWordItem");
    // Fatal, because the import below reads this very file.
    ASSERT_TRUE(std::filesystem::exists(path));
    // Empties the grid, so the T1 found after the import can only have come from the file.
    Window().Command("NewItem");
    EXPECT_TRUE(Grid().TextMatrix(1, kColAction).empty());
    ModalHost::Expect(qx::ui::ModalAnswer{qx::ui::IDOK, path, {}});
    Window().Command("ImportXMLItem");
    EXPECT_EQ(Grid().TextMatrix(2, kColTemplate), "T1");
    // Two entries, both file dialogs, also show that NewItem asked nothing in between.
    ASSERT_EQ(ModalHost::Log().size(), 2u);
    for (const qx::ui::ModalRequest& request : ModalHost::Log()) EXPECT_EQ(request.kind, qx::ui::ModalKind::FileChooser);
    EXPECT_NE(ModalHost::Log()[0].text.find("*.xml"), std::string::npos);
}

}  // namespace
}  // namespace qx::jobrix::ui::test
