// The production panel's counters and lot on their own, against a recording laser
// control: what a counter report shows, reads, resets, adjustments, the lot size and the
// lot rows by access level.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/shell/CCounterLotPanel.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dialogs/CAdjustCounterDialog.h"
#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchDriver.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "uikit/IdDialog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::Variant;

#include "tests/app/shell/ScriptedObjects.h"

using namespace qx::test;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using Lot = CCounterLotPanel;

namespace {

// The laser control: the controller's values in a map (a missing one cannot be read),
// writes in order.
class CounterLaser : public ScriptedObject {
public:
    // Scripts the two property calls through the map and the list. A write is noted as
    // "Name=value" and also stored, so a later read gives it back: writing "12" to LotSize yields
    // "LotSize=12" and a read of "12". Counters don't move by their offsets here: writing
    // PrintOffset leaves PrintCounter as it was.
    CounterLaser()
    {
        On(IActiveLaserControl::GetPropertyW, [this](std::span<Variant> args) -> std::optional<Variant> {
            const auto found = properties.find(Text(args[0]));
            // The call itself succeeds and answers false; the output argument stays untouched,
            // which is how a test makes a property unreadable.
            if (found == properties.end())
                return Variant::FromBool(false);
            SetText(args[1], found->second);
            return Variant::FromBool(true);
        });
        On(IActiveLaserControl::SetPropertyW, [this](std::span<Variant> args) -> std::optional<Variant> {
            writes.push_back(Text(args[0]) + "=" + Text(args[1]));
            properties[Text(args[0])] = Text(args[1]);
            return Variant::FromBool(true);
        });
    }
    std::map<std::string, std::string> properties;
    std::vector<std::string> writes;
};

// The counters panel in a window of its own, at an access level, in an operating mode.
class CountersWorld {
public:
    // The driver gets its laser before the panel is built on it, and the script starts before
    // either, so an unexpected box fails the test. The mode is handed over as a callback and not
    // as a value, so a test may change it after construction.
    explicit CountersWorld(int level = 1) : shell(level)
    {
        ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
        laserDriver.AttachDispatch(qx::DispatchPtr(laser));
        // 353 by 202 dialog units converted to pixels, the same conversion the layout test uses
        // for its expected rectangles.
        window.resize(qx::ui::IdDialog::Dlu(0, 0, 353, 202).size());
        counters = new Lot(window, laserDriver, [this] { return mode; }, shell.services.uiHooks);
        window.show();
        ProcessEvents();
    }
    ~CountersWorld()
    {
        // Deleted by hand although the window is its parent, so that it is gone before the driver
        // is released and the script ends. Qt takes a deleted child out of its parent, so the
        // window doesn't delete it again.
        delete counters;
        laserDriver.ReleaseDispatch();
        ModalHost::EndScript();
    }
    QWidget* Control(int id) const { return FindControl<QWidget>(counters, id); }
    // isHidden asks for the control's own state, where isVisible would also depend on its parents.
    // A control that doesn't exist counts as not shown, and Enabled treats it the same way.
    bool Shown(int id) const { return Control(id) && !Control(id)->isHidden(); }
    bool Enabled(int id) const { return Control(id) && Control(id)->isEnabled(); }
    std::string Text(int id) const { return CStringWToUtf8(qx::appui::GetWindowTextW(*Control(id))); }
    CNumEdit& Edit() const { return counters->GetLotSizeEdit(); }

    ShellWorld shell;
    qx::RefPtr<CounterLaser> laser = qx::MakeRef<CounterLaser>();
    qx::DispatchDriver laserDriver;
    QWidget window;
    int mode = 0;
    Lot* counters = nullptr;
};

// Types the offset into the adjust dialog and presses OK.
ModalAnswer Offset(const std::string& text)
{
    // The edit exists only once the dialog is open, so the text is put in by a callback that looks
    // it up by its decimal id as object name. The callback runs after Offset has returned, so it
    // holds its own copy of the text.
    return ModalAnswer{qx::ui::IDOK, {}, [text](QWidget& dialog) {
                           auto* edit = dialog.findChild<QLineEdit*>(QString::number(CAdjustCounterDialog::IDC_OFFSET));
                           ASSERT_NE(edit, nullptr);
                           edit->setText(QString::fromStdString(text));
                       }};
}

}  // namespace

TEST(CountersPanel, ItsControlsSitWhereThePanelsTemplatePutsThem)
{
    CountersWorld world;
    const struct {
        int id;
        int x, y, cx, cy;
    } cases[] = {
        {9177, 126, 103, 52, 9},
        {Lot::IDC_GLOBAL_COUNTER, 180, 103, 56, 9},
        {Lot::IDC_ADJUST_PRINT, 216, 112, 20, 11},
        {Lot::IDC_LOT_COUNTER, 168, 155, 26, 9},
        {Lot::IDC_LOT_SIZE, 168, 166, 26, 11},
        {Lot::IDC_CANCEL_LOT_SIZE, 182, 178, 54, 11},
    };
    for (const auto& c : cases) {
        QWidget* control = world.Control(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        const QRect where(control->mapTo(&world.window, QPoint(0, 0)), control->size());
        EXPECT_EQ(where, qx::ui::IdDialog::Dlu(c.x, c.y, c.cx, c.cy)) << c.id;
    }
    // The toggle lies right of its label and inside the panel.
    const QRect label = world.Control(Lot::IDC_LOT_LABEL)->geometry();
    const QRect toggle = world.Control(Lot::IDC_LOT_TOGGLE)->geometry();
    // QRect::right() is left + width - 1, so the gap is three pixels: a label from 10 with width
    // 20 ends at 29, and the toggle begins at 33.
    EXPECT_EQ(toggle.left(), label.right() + 4);
    EXPECT_TRUE(world.counters->rect().contains(toggle));
    EXPECT_EQ(world.Text(Lot::IDC_LOT_COUNTER_LABEL), CStringWToUtf8(qx::appui::LoadTextW(Lot::IDC_LOT_COUNTER_LABEL)));
}

TEST(CountersPanel, CounterReportsShowUnsignedValuesAndOpenTheLot)
{
    CountersWorld world;
    EXPECT_TRUE(world.counters->IsLotCollapsed());
    EXPECT_FALSE(world.Shown(Lot::IDC_LOT_COUNTER));
    // The arguments are the global, print, product and lot counters and the lot size, each with
    // its own number so that a mix-up shows.
    world.counters->OnCounterChanged(1, 2, 3, 4, 5);
    EXPECT_EQ(world.Text(Lot::IDC_GLOBAL_COUNTER), "1");
    EXPECT_EQ(world.Text(Lot::IDC_PRINT_COUNTER), "2");
    EXPECT_EQ(world.Text(Lot::IDC_PRODUCT_COUNTER), "3");
    EXPECT_EQ(world.Text(Lot::IDC_LOT_COUNTER), "4");
    EXPECT_EQ(world.Edit().text().toStdString(), "5");
    EXPECT_FALSE(world.counters->IsLotCollapsed());
    EXPECT_TRUE(world.Shown(Lot::IDC_LOT_COUNTER));
    EXPECT_FALSE(world.Enabled(Lot::IDC_LOT_TOGGLE)) << "the rows stay open while a lot runs";
    EXPECT_TRUE(world.Enabled(Lot::IDC_RESET_LOT));
    world.counters->OnCounterChanged(-1, 0, 0, 0, 0);
    // The -1 arrives as a signed value and is shown as unsigned 32-bit: 2^32 - 1 = 4294967295.
    EXPECT_EQ(world.Text(Lot::IDC_GLOBAL_COUNTER), "4294967295");
    EXPECT_TRUE(world.Enabled(Lot::IDC_LOT_TOGGLE));
    EXPECT_FALSE(world.Enabled(Lot::IDC_RESET_LOT));
    EXPECT_FALSE(world.Enabled(Lot::IDC_ADJUST_LOT));
    EXPECT_FALSE(world.counters->IsLotCollapsed()) << "a lot size of 0 does not close the rows";
}

TEST(CountersPanel, ReadingShowsWhatTheControllerGivesAndABlankForWhatItCannot)
{
    const struct {
        const char* name;
        std::map<std::string, std::string> controller;
        const char* shownLot;
        const char* shownSize;
        int lastSize;
    } cases[] = {
        {"a running lot",
         {{"GlobalPrintCounter", "11"}, {"PrintCounter", "12"}, {"ProductCounter", "13"}, {"LotCounter", "14"},
          {"LotSize", "20"}},
         "14",
         "20",
         20},
        {"no lot", {{"LotCounter", "3"}, {"LotSize", "0"}}, "3", "0", 0},
        {"nothing readable", {}, " ", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountersWorld world;
        // The 9 is there to be replaced: a read that fails has to clear it and bring the last size
        // back to 0, or the reset and adjust buttons would stay enabled.
        world.counters->OnCounterChanged(0, 0, 0, 0, 9);  // a size shown before
        world.laser->properties = c.controller;
        world.counters->ReadCounters();
        EXPECT_EQ(world.Text(Lot::IDC_LOT_COUNTER), c.shownLot);
        EXPECT_EQ(world.Edit().text().toStdString(), c.shownSize);
        EXPECT_EQ(world.counters->GetLastLotSize(), c.lastSize);
        EXPECT_EQ(world.Enabled(Lot::IDC_RESET_LOT), c.lastSize > 0);
        EXPECT_EQ(world.Enabled(Lot::IDC_ADJUST_LOT), c.lastSize > 0);
        const bool global = c.controller.count("GlobalPrintCounter") > 0;
        // Only the first case has this counter. One that can't be read is shown as a single space,
        // while the size edit is left empty.
        EXPECT_EQ(world.Text(Lot::IDC_GLOBAL_COUNTER), global ? "11" : " ");
        EXPECT_TRUE(world.laser->writes.empty()) << "reading writes nothing";
    }
}

TEST(CountersPanel, AnAdjustmentIsWrittenSignedAndOneBelowZeroIsRefused)
{
    CountersWorld world;
    world.laser->properties["PrintCounter"] = "10";
    ModalHost::Expect(Offset("-5"));
    world.counters->OnAdjustCounter(Lot::IDC_ADJUST_PRINT);
    // 10 - 5 = 5 is allowed, and the offset is written, not the new counter value.
    EXPECT_EQ(world.laser->writes, std::vector<std::string>{"PrintOffset=-5"});

    world.laser->writes.clear();
    world.laser->properties["PrintCounter"] = "5";
    // Drops the first dialog from the log, so that the three entries counted below are from this
    // adjustment alone.
    ModalHost::Reset();
    // 5 - 10 = -5 is below zero, so the warning appears and the dialog opens again; cancelling
    // that second dialog ends the adjustment with nothing written.
    ModalHost::Expect(Offset("-10"));
    ModalHost::Expect(qx::ui::IDOK);      // the warning
    ModalHost::Expect(qx::ui::IDCANCEL);  // the dialog again
    world.counters->OnAdjustCounter(Lot::IDC_ADJUST_PRINT);
    EXPECT_TRUE(world.laser->writes.empty());
    ASSERT_EQ(ModalHost::Log().size(), 3u);
    EXPECT_NE(ModalHost::Log()[1].text.find("CAdjustCounterWarning"), std::string::npos) << ModalHost::Log()[1].text;

    // Near the 32-bit limit the sum does not wrap.
    world.laser->properties["ProductCounter"] = "2147483647";
    // 2147483647 + 2147483647 = 4294967294 is beyond a signed 32-bit integer; wrapped, it would be
    // -2 and be refused as below zero.
    ModalHost::Expect(Offset("2147483647"));
    world.counters->OnAdjustCounter(Lot::IDC_ADJUST_PRODUCT);
    EXPECT_EQ(world.laser->writes, std::vector<std::string>{"ProductOffset=2147483647"});

    // The lot counter's offset goes to its own property; an unreadable counter writes nothing.
    world.laser->writes.clear();
    world.laser->properties["LotCounter"] = "3";
    ModalHost::Expect(Offset("2"));
    world.counters->OnAdjustCounter(Lot::IDC_ADJUST_LOT);
    world.laser->properties.erase("ProductCounter");
    ModalHost::Expect(Offset("2"));
    world.counters->OnAdjustCounter(Lot::IDC_ADJUST_PRODUCT);
    EXPECT_EQ(world.laser->writes, std::vector<std::string>{"LotOffset=2"});
}

TEST(CountersPanel, ResetsWriteZeroButTheMarkingCounterNotInDirectMode)
{
    const struct {
        int mode;
        std::vector<std::string> writes;
    } cases[] = {
        {0, {"PrintCounter=0", "ProductCounter=0", "LotCounter=0"}},
        {1, {"ProductCounter=0", "LotCounter=0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        CountersWorld world;
        world.mode = c.mode;
        // In mode 1 the print reset is still taken as handled, so OnCommand returns true, but
        // nothing is written for it.
        for (int id : {Lot::IDC_RESET_PRINT, Lot::IDC_RESET_PRODUCT, Lot::IDC_RESET_LOT})
            EXPECT_TRUE(world.counters->OnCommand(id)) << id;
        EXPECT_EQ(world.laser->writes, c.writes);
    }
}

TEST(CountersPanel, TheLotSizeIsAppliedUnlessNegativeAndTypingItBackDisablesApply)
{
    CountersWorld world;
    world.counters->OnCounterChanged(0, 0, 0, 0, 7);
    // The controller holds the same 7 as the report, so that is what the edit returns to after the
    // refused -3.
    world.laser->properties["LotSize"] = "7";
    CNumEdit& edit = world.Edit();
    edit.setText("-3");
    world.counters->OnLotSizeChanged();
    EXPECT_TRUE(world.Enabled(Lot::IDC_APPLY_LOT_SIZE));
    ModalHost::Expect(qx::ui::IDOK);
    world.counters->OnApplyLotSize();
    EXPECT_TRUE(world.laser->writes.empty());
    EXPECT_EQ(edit.text().toStdString(), "7") << "restored from the controller";

    edit.setText("7");
    // 7 equals the last lot size, so there is nothing to apply or cancel.
    world.counters->OnLotSizeChanged();
    EXPECT_FALSE(world.Enabled(Lot::IDC_APPLY_LOT_SIZE));
    EXPECT_FALSE(world.Enabled(Lot::IDC_CANCEL_LOT_SIZE));

    edit.setText("12");
    world.counters->OnApplyLotSize();
    EXPECT_EQ(world.laser->writes, std::vector<std::string>{"LotSize=12"});

    // A lot size of 0 ends the lot: its reset and adjust go, the toggle comes back.
    edit.setText("0");
    world.counters->OnApplyLotSize();
    EXPECT_EQ(world.laser->writes.back(), "LotSize=0");
    EXPECT_FALSE(world.Enabled(Lot::IDC_RESET_LOT));
    EXPECT_TRUE(world.Enabled(Lot::IDC_LOT_TOGGLE));
}

TEST(CountersPanel, TheOperatorLevelHidesResetsAndMakesTheLotSizeReadOnly)
{
    for (int level : {0, 1}) {
        CountersWorld world(level);
        world.counters->ApplyAccessLevel();
        // A size of 3 opens the lot rows after the level was applied, so the loop also checks that
        // opening them doesn't bring the operator's hidden buttons back.
        world.counters->OnCounterChanged(0, 0, 0, 0, 3);
        // Counts on the ids in this range being consecutive and all hidden for the operator. An id
        // added between the two has to follow that rule; the size edit, which stays shown, lies
        // outside it.
        for (int id = Lot::IDC_RESET_PRINT; id <= Lot::IDC_CANCEL_LOT_SIZE; ++id)
            EXPECT_EQ(world.Shown(id), level > 0) << id << " level " << level;
        EXPECT_TRUE(world.Shown(Lot::IDC_LOT_SIZE)) << "the size is shown to everyone";
        EXPECT_EQ(world.Edit().isReadOnly(), level == 0);
    }
}

TEST(CountersPanel, TheToggleOpensAndClosesTheLotRowsAndADisconnectionBlanksTheValues)
{
    CountersWorld world;
    // A size of 0 leaves the rows closed, as they were at construction, and the toggle enabled; a
    // size above 0 would open them and lock the toggle.
    world.counters->OnCounterChanged(5, 6, 7, 8, 0);
    EXPECT_TRUE(world.counters->OnCommand(Lot::IDC_LOT_TOGGLE));
    EXPECT_FALSE(world.counters->IsLotCollapsed());
    for (int id : {Lot::IDC_LOT_COUNTER_LABEL, Lot::IDC_LOT_COUNTER, Lot::IDC_LOT_SIZE, Lot::IDC_APPLY_LOT_SIZE})
        EXPECT_TRUE(world.Shown(id)) << id;
    EXPECT_TRUE(world.counters->OnCommand(Lot::IDC_LOT_TOGGLE));
    for (int id : {Lot::IDC_LOT_COUNTER_LABEL, Lot::IDC_LOT_COUNTER, Lot::IDC_LOT_SIZE, Lot::IDC_APPLY_LOT_SIZE})
        EXPECT_FALSE(world.Shown(id)) << id;
    EXPECT_FALSE(world.counters->OnCommand(9100)) << "another panel's command is not the counters'";

    // The numeric edit takes no blank: without a controller its size is empty, not the
    // last controller's.
    world.counters->ShowNoCounters();
    for (int id : {Lot::IDC_GLOBAL_COUNTER, Lot::IDC_PRINT_COUNTER, Lot::IDC_PRODUCT_COUNTER, Lot::IDC_LOT_COUNTER})
        EXPECT_EQ(world.Text(id), " ") << id;
    EXPECT_EQ(world.Edit().text().toStdString(), "");
}
