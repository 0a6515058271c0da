/*
 * Runs the id-based dialogs, command keys, file chooser and command menu against ModalHost, which
 * stands in for the user. A test queues its answers with ModalHost::Expect before it starts
 * anything modal. An answer gives the result and may carry an action that works on the window
 * while it is shown. DoModal, Track or a message box then uses up the next answer and leaves an
 * entry in ModalHost::Log. A modal that finds no answer, or is given one it cannot carry out, is
 * reported as a test failure, which some tests catch on purpose. The small dialog classes record
 * the commands, ticks and edits that reached them, so the tests compare those records.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>

#include "platform/sys/Faults.h"
#include "uikit/CommandKeys.h"
#include "uikit/CommandMenu.h"
#include "uikit/FieldExchange.h"
#include "uikit/FileChooser.h"
#include "uikit/IdDialog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::ui;
using qx::test::FindControl;

namespace {

// Built as the template list entry dialog is: a number field 9283 (0 to 255), a name
// list 9282, OK 1 and Cancel 2.
class NumberDialog : public IdDialog {
public:
    // Exchanged with field 9283. The start value 7 lets a test tell an untouched member from one
    // that took the field's text.
    int m_nNumber = 7;
    std::vector<int> commands;
    int initCount = 0;

    // Place gives each control its id and its rectangle in dialog units. Ids 1 and 2 are IDOK and
    // IDCANCEL, so these two buttons end the dialog, while other buttons go to OnCommand.
    NumberDialog()
    {
        setWindowTitle("Vorlage hinzufügen");
        resize(DluX(165), DluY(62));
        Place(new QLineEdit, 9283, 7, 17, 33, 12);
        Place(new QComboBox, 9282, 47, 17, 111, 98);
        Place(new QPushButton("OK"), 1, 51, 41, 50, 14);
        Place(new QPushButton("Abbrechen"), 2, 108, 41, 50, 14);
    }

protected:
    bool OnInitDialog() override
    {
        ++initCount;
        return IdDialog::OnInitDialog();
    }
    // One row serves both directions: it puts the member into the field at the start and reads the
    // field back on OK, where the limits 0 and 255 are themselves allowed.
    void DoDataExchange(FieldExchange& dx) override { dx.Int(9283, m_nNumber, 0, 255); }
    // Returning true marks the command as taken. With false it would be reported as unhandled.
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
};

// Escape, the close box and a scripted IDCANCEL all end in OnCancel, so with an empty one only OK
// closes this dialog.
class StayingDialog : public NumberDialog {
protected:
    void OnCancel() override {}
};

// The dialog must hold a QLineEdit with id 9283, because the found pointer is used unchecked. It
// takes a QWidget since that is what a scripted action is handed.
void SetField(QWidget& dialog, const char* text)
{
    FindControl<QLineEdit>(&dialog, 9283)->setText(QString::fromUtf8(text));
}

}  // namespace

TEST(IdDialog, FindsItsControlsById)
{
    NumberDialog dialog;
    for (int id : {1, 2, 9282, 9283}) {
        SCOPED_TRACE(id);
        EXPECT_NE(nullptr, dialog.GetDlgItem(id));
        EXPECT_EQ(dialog.GetDlgItem(id), FindControl(&dialog, id));
    }
    EXPECT_EQ(nullptr, dialog.GetDlgItem(9284));
    EXPECT_NE(nullptr, dialog.Item<QComboBox>(9282));
    // The control exists but is a line edit, so the typed lookup gives null instead of a wrongly
    // cast pointer.
    EXPECT_EQ(nullptr, dialog.Item<QComboBox>(9283));
    // Dialog units of "MS Shell Dlg" 8: 6 × 13 pixels per 4 × 8 units, rounded.
    EXPECT_EQ(QRect(11, 28, 50, 20), IdDialog::Dlu(7, 17, 33, 12));
    // Worked out: x 7 × 6 / 4 = 10.5 gives 11, y 17 × 13 / 8 = 27.6 gives 28, width 33 × 6 / 4 =
    // 49.5 gives 50, height 12 × 13 / 8 = 19.5 gives 20. Halves round up.
    EXPECT_EQ(QRect(11, 28, 50, 20), dialog.GetDlgItem(9283)->geometry());
}

TEST(IdDialog, ANumberOutOfRangeOrNotANumberIsRefusedWithOneMessage)
{
    // 256 and -1 lie just outside the range. The others must fail as text: 0x10 would be 16, well
    // within range, if hexadecimal were read.
    for (const char* bad : {"256", "-1", "12a", "", "1.5", "0x10"}) {
        SCOPED_TRACE(bad);
        // The log has to start empty in each round. With the two entries of an earlier round still
        // in it, the count below would come to 3 instead of 1.
        qx::ui::ModalHost::Reset();
        NumberDialog dialog;
        bool stayedOpen = false, focusOnField = false;
        std::size_t messages = 0;
        // The action runs while the dialog is open, and IDCANCEL is applied after it returns. That
        // ends the dialog which the refused OK has left open.
        ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
                                          SetField(shown, bad);
                                          // Must be queued before the click: click() returns only
                                          // after the refusal's box has been answered.
                                          ModalHost::Expect(IDOK);  // the refusal's box
                                          FindControl<QPushButton>(&shown, 1)->click();
                                          stayedOpen = shown.isVisible();
                                          focusOnField = shown.focusWidget() == FindControl(&shown, 9283);
                                          // The dialog's own entry comes first in the log, so two
                                          // entries mean one message.
                                          messages = ModalHost::Log().size() - 1;
                                      }});
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focusOnField);
        // An ASSERT, because the next lines index the log's second entry.
        ASSERT_EQ(1u, messages);
        EXPECT_EQ(ModalKind::MessageBox, ModalHost::Log()[1].kind);
        EXPECT_EQ("Geben Sie eine ganze Zahl zwischen 0 und 255 ein.", ModalHost::Log()[1].text);
        EXPECT_EQ(7, dialog.m_nNumber);
    }
}

TEST(IdDialog, NumbersInRangeAreTakenOnOk)
{
    // Both limits and a number with blanks around it are accepted. The first element spells out
    // std::pair so that the plain braces after it have a type to convert to.
    for (const auto& row : {std::pair{"0", 0}, {"255", 255}, {" 12 ", 12}}) {
        const char* text = row.first;
        const int value = row.second;
        SCOPED_TRACE(text);
        NumberDialog dialog;
        std::string shownText;
        // IDOK takes the same way as the OK button, so the text set by the action is what the
        // exchange reads into the member.
        ModalHost::Expect(ModalAnswer{IDOK, {}, [&](QWidget& shown) {
                                          shownText = FindControl<QLineEdit>(&shown, 9283)->text().toStdString();
                                          SetField(shown, text);
                                      }});
        EXPECT_EQ(IDOK, dialog.DoModal());
        EXPECT_EQ("7", shownText);  // the member reached the field at start
        EXPECT_EQ(value, dialog.m_nNumber);
        EXPECT_EQ(1, dialog.initCount);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(IdDialog, EnterAndEscapeReachOkAndCancel)
{
    NumberDialog dialog;
    // The key press itself ends the dialog. The 0 in the answer is not what DoModal returns.
    ModalHost::Expect(ModalAnswer{0, {}, [](QWidget& shown) {
                                      SetField(shown, "42");
                                      QTest::keyClick(FindControl(&shown, 9283), Qt::Key_Return);
                                  }});
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(42, dialog.m_nNumber);

    // The same object is run again, so DoModal must leave the dialog fit for another round.
    ModalHost::Expect(ModalAnswer{0, {}, [](QWidget& shown) { QTest::keyClick(&shown, Qt::Key_Escape); }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal());

    // With Cancel as the default button, Enter cancels.
    dialog.SetDefId(2);
    // Key_Enter is the keypad's key and Key_Return above is the main one; both must press the
    // default button.
    ModalHost::Expect(ModalAnswer{0, {}, [](QWidget& shown) { QTest::keyClick(&shown, Qt::Key_Enter); }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // OnInitDialog runs once for each of the three DoModal calls, not once per object.
    EXPECT_EQ(3, dialog.initCount);
}

TEST(IdDialog, AnEmptyOnCancelKeepsTheDialogShownAfterEscape)
{
    StayingDialog dialog;
    bool shownAfterEscape = false;
    // The action tries two ways of cancelling, and both must leave the dialog shown. IDOK then
    // ends it, since only OnCancel is overridden.
    ModalHost::Expect(ModalAnswer{IDOK, {}, [&](QWidget& shown) {
                                      QTest::keyClick(&shown, Qt::Key_Escape);
                                      shown.close();  // the close box asks OnCancel too
                                      shownAfterEscape = shown.isVisible();
                                  }});
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(shownAfterEscape);
}

TEST(IdDialog, AnUnscriptedDialogFailsAndIsNeverShown)
{
    NumberDialog dialog;
    int result = 0;
    // The macro passes only if the statement raises exactly one non-fatal failure containing this
    // text. Unlike its fatal counterpart it may use local variables, so the result can be kept.
    EXPECT_NONFATAL_FAILURE(result = dialog.DoModal(), "unscripted dialog");
    EXPECT_EQ(IDCANCEL, result);
    // The refusal comes before OnInitDialog, so a dialog without an answer has no side effects.
    EXPECT_EQ(0, dialog.initCount);
}

// A fixture's script begun under the test program's: when it ends, the outer script
// answers again (its failure handler, its responder), so the next modal neither runs a
// loop nobody ends nor reaches the inner handler.
TEST(IdDialog, AScriptBegunWithinAnotherGivesTheOuterOneBackWhenItEnds)
{
    std::vector<std::string> outer, inner;
    // Each script has its own failure handler. Three runs below find no answer: the first reports
    // to inner, the second to outer once its responder is removed, and the last to the test
    // program's script, where it becomes a test failure.
    ModalHost::BeginScript([&](const std::string& what) { outer.push_back(what); });
    // A responder answers any modal for which no single answer is queued. It belongs to the script
    // that is current when it is set.
    ModalHost::SetResponder([](const ModalRequest&) { return ModalAnswer{IDOK, {}, {}}; });
    ModalHost::BeginScript([&](const std::string& what) { inner.push_back(what); });
    EXPECT_EQ(IDCANCEL, NumberDialog().DoModal()) << "the inner script has no responder";
    ModalHost::EndScript();
    ASSERT_TRUE(ModalHost::IsScripted());
    EXPECT_EQ(IDOK, NumberDialog().DoModal()) << "the outer responder answers again";
    ModalHost::SetResponder(nullptr);
    EXPECT_EQ(IDCANCEL, NumberDialog().DoModal());
    // Each BeginScript needs its EndScript before the test returns, because the handlers refer to
    // vectors local to this test.
    ModalHost::EndScript();
    ASSERT_TRUE(ModalHost::IsScripted()) << "the test program's script";
    EXPECT_EQ(inner.size(), 1u);
    EXPECT_EQ(outer.size(), 1u);
    NumberDialog last;
    EXPECT_NONFATAL_FAILURE(last.DoModal(), "unscripted dialog");
    EXPECT_EQ(0, last.initCount);
}

TEST(IdDialog, ADialogTheScriptLeavesOpenFails)
{
    StayingDialog dialog;
    int result = 0;
    // The answer is delivered to OnCancel, which does not end the dialog. The host then has
    // nothing left to close it with, so it reports the failure and still returns IDCANCEL instead
    // of waiting forever.
    ModalHost::Expect(IDCANCEL);  // its OnCancel does nothing
    EXPECT_NONFATAL_FAILURE(result = dialog.DoModal(), "stayed open");
    EXPECT_EQ(IDCANCEL, result);
}

TEST(IdDialog, OtherButtonsAndTimersReachTheirHandlers)
{
    class TimerDialog : public NumberDialog {
    public:
        std::vector<int> ticks;

    protected:
        void OnTimer(int id) override
        {
            ticks.push_back(id);
            // Killing the timer inside its own tick must work: events are still processed after
            // the first tick, and a second one would show in the list.
            KillTimer(id);
        }
    };
    TimerDialog dialog;
    auto* extra = new QPushButton("Mehr");
    // Placing a control after construction wires it just as in the constructor.
    dialog.Place(extra, 9300, 7, 41, 40, 14);
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget&) {
                                      extra->click();
                                      dialog.SetTimer(5, 1);
                                      qx::test::ProcessEvents(30);
                                  }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // The scripted IDCANCEL does not appear here: OK and Cancel go to their own handlers and not
    // through OnCommand.
    EXPECT_EQ(std::vector<int>{9300}, dialog.commands);
    EXPECT_EQ(std::vector<int>{5}, dialog.ticks);  // killed after its first tick
}

namespace {

// A window that notes the commands it takes; handles says which ones.
class NotingDialog : public IdDialog {
public:
    explicit NotingDialog(QWidget* parent = nullptr, std::vector<int> handles = {}) : IdDialog(parent), m_handles(std::move(handles)) {}
    std::vector<int> commands;

protected:
    // The id is noted before the decision, so refused commands are in the list too.
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return std::find(m_handles.begin(), m_handles.end(), id) != m_handles.end();
    }

private:
    std::vector<int> m_handles;
};

}  // namespace

// A panel holding a page (an IdDialog of its own) and a tool window: each button's click
// goes to the window that owns it, whichever window is made or shown first. The old wiring
// let the window shown first take every button below it.
TEST(IdDialog, AButtonsCommandReachesItsNearestDialogWhateverTheOrder)
{
    enum class First { Panel, Page, Tool };
    for (const First first : {First::Panel, First::Page, First::Tool}) {
        SCOPED_TRACE(static_cast<int>(first));
        NotingDialog panel(nullptr, {8001});
        panel.resize(300, 200);
        // The panel owns the page and the tool window and deletes them at the end of each round,
        // so the plain pointers stay valid up to the checks.
        auto* page = new NotingDialog(&panel, {8002});
        // With the plain widget flag the page is embedded in the panel, whereas the tool below
        // stays a window of its own although the panel is its parent. Changing the flags can hide
        // a widget, so this is done before anything is shown.
        page->setWindowFlags(Qt::Widget);
        page->setGeometry(0, 40, 300, 160);
        auto* tool = new NotingDialog(&panel, {8003});
        tool->setWindowFlags(Qt::Tool);
        auto* panelButton = new QPushButton("Panel");
        panel.Place(panelButton, 8001, 0, 0, 40, 14);
        auto* pageButton = new QPushButton("Page");
        page->Place(pageButton, 8002, 0, 0, 40, 14);
        // A button in a plain container of the page is the page's too.
        auto* box = new QWidget(page);
        box->setGeometry(0, 60, 200, 60);
        auto* boxButton = new QPushButton("Box", box);
        // This button does not go through Place. Its object name is its id, and that is how 8004
        // reaches the page.
        boxButton->setObjectName("8004");
        auto* toolButton = new QPushButton("Tool");
        tool->Place(toolButton, 8003, 0, 0, 40, 14);
        switch (first) {
        case First::Panel:
            // The page kept hidden (not the current one) while the panel shows.
            page->hide();
            panel.show();
            page->show();
            tool->show();
            break;
        case First::Page:
            // The panel is still hidden, so this only marks the page to appear along with it.
            page->show();
            panel.show();
            tool->show();
            break;
        // The page needs no show of its own: a child that was not explicitly hidden appears with
        // its parent.
        case First::Tool:
            tool->show();
            panel.show();
            break;
        }
        qx::test::ProcessEvents();
        // The search goes up through the plain container and stops at the first IdDialog.
        EXPECT_EQ(IdDialog::OwnerOf(*boxButton), page);
        for (QPushButton* button : {panelButton, pageButton, boxButton, toolButton})
            button->click();
        EXPECT_EQ(panel.commands, std::vector<int>{8001});
        // The page does not take 8004, as its list holds only 8002, yet the panel never sees it. A
        // refused command is not handed on to the outer dialog.
        EXPECT_EQ(page->commands, (std::vector<int>{8002, 8004}));
        EXPECT_EQ(tool->commands, std::vector<int>{8003});
    }
}

// A command no window takes is one line on the standard error output (and for a watcher);
// a check box's click is not a command anyone must take.
TEST(IdDialog, ACommandNobodyTakesIsReported)
{
    std::vector<std::string> faults;
    const auto previous = qx::platform::SetFaultWatcher([&](const std::string& line) { faults.push_back(line); });
    NotingDialog dialog(nullptr, {8101});
    auto* taken = new QPushButton("Taken");
    dialog.Place(taken, 8101, 0, 0, 40, 14);
    auto* dropped = new QPushButton("Dropped");
    dialog.Place(dropped, 8102, 0, 20, 40, 14);
    auto* check = new QCheckBox("Option");
    dialog.Place(check, 8103, 0, 40, 40, 14);
    dialog.show();
    qx::test::ProcessEvents();
    taken->click();
    check->click();
    dropped->click();
    // An id with no control behind it goes the same way as a button's and returns whether it was
    // taken.
    EXPECT_FALSE(dialog.DispatchCommand(8104));
    // The watcher refers to the local list, so the previous one must be back before the test ends.
    qx::platform::SetFaultWatcher(previous);
    // The order is that of the clicks. The check box's 8103 was offered and refused like 8102, but
    // leaves no line among the faults.
    EXPECT_EQ(dialog.commands, (std::vector<int>{8101, 8103, 8102, 8104}));
    // The line names the class with its namespace, so renaming or moving NotingDialog changes the
    // expected text.
    EXPECT_EQ(faults, (std::vector<std::string>{"unhandled command 8102 in (anonymous namespace)::NotingDialog",
                                                "unhandled command 8104 in (anonymous namespace)::NotingDialog"}));
}

namespace {

// A dialog whose field applies its text when its editing ends, as the property pages do.
// The count lives outside the dialog so that it can be read after the dialog is gone.
class ApplyingDialog : public IdDialog {
public:
    // The counter must outlive the dialog, which keeps only the pointer.
    explicit ApplyingDialog(int* applied) : m_pApplied(applied)
    {
        resize(DluX(120), DluY(40));
        m_pField = new QLineEdit;
        Place(m_pField, 9283, 7, 7, 40, 12);
        Place(new QLineEdit, 9284, 7, 22, 40, 12);
        // Naming this as the context is not enough to stop a late call: Qt cuts the connection in
        // QObject's destructor, after this class's members are gone and after the widget has been
        // hidden.
        QObject::connect(m_pField, &QLineEdit::editingFinished, this, [this] { Apply(); });
    }
    QLineEdit* Field() const { return m_pField; }

protected:
    void Apply()
    {
        ++*m_pApplied;
        // Uses members of this class, so it may run only while the derived part is still alive.
        m_nTaken = int(m_pField->text().size());
    }

private:
    int* m_pApplied;
    QLineEdit* m_pField = nullptr;
    int m_nTaken = 0;
};

// Gives the field the focus and types into it, so that losing the focus ends an edit.
void EditWithFocus(QWidget& window, QLineEdit& field)
{
    window.show();
    QApplication::setActiveWindow(&window);
    field.setFocus();
    QTest::keyClicks(&field, "12");
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(field.hasFocus());
}

}  // namespace

TEST(IdDialog, AFieldLeftWhileTheDialogIsDestroyedNoLongerReachesIt)
{
    // Hiding takes the focus from the field and applies its edit; destroying the dialog
    // hides it too, after its derived part is gone: that edit must not reach it. A page
    // inside a window that is destroyed must not get it either.
    enum class End { Hide, DestroyDialog, DestroyOuterWindow };
    struct Case {
        End end;
        int applied;
    } cases[] = {{End::Hide, 1}, {End::DestroyDialog, 0}, {End::DestroyOuterWindow, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.end));
        int applied = 0;
        if (c.end == End::DestroyOuterWindow) {
            auto outer = std::make_unique<NumberDialog>();
            auto* page = new ApplyingDialog(&applied);
            // Makes the page an embedded child that the outer window owns, so the reset below
            // destroys both while the field still has the focus.
            page->setParent(outer.get(), Qt::Widget);
            EditWithFocus(*outer, *page->Field());
            outer.reset();
        } else {
            auto dialog = std::make_unique<ApplyingDialog>(&applied);
            EditWithFocus(*dialog, *dialog->Field());
            if (c.end == End::Hide)
                dialog->hide();
            else
                dialog.reset();
        }
        // The dialog is already gone here in every case. For Hide, the 1 therefore also shows that
        // destroying it afterwards applied nothing more.
        EXPECT_EQ(applied, c.applied);
    }
}

TEST(ModalHost, TheLogHoldsABoxsStyleAndADialogsCaptionAsShown)
{
    class RetitledDialog : public NumberDialog {
    protected:
        bool OnInitDialog() override
        {
            // Set after the constructor's title, so the log must take the caption once
            // OnInitDialog has run.
            setWindowTitle(QString::fromUtf8("Ωμέγα"));
            return NumberDialog::OnInitDialog();
        }
    } dialog;
    // Answers are used in the order they are queued: 2 goes to the dialog and IDNO to the message
    // box.
    ModalHost::Expect(2);
    ModalHost::Expect(IDNO);
    EXPECT_EQ(2, dialog.DoModal());
    EXPECT_EQ(IDNO, MessageBoxes::Show("Frage", "Titel", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL));
    ASSERT_EQ(2u, ModalHost::Log().size());
    EXPECT_EQ("Ωμέγα", ModalHost::Log()[0].caption);
    EXPECT_EQ(0u, ModalHost::Log()[0].style);
    EXPECT_EQ("Titel", ModalHost::Log()[1].caption);
    EXPECT_EQ(MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL, ModalHost::Log()[1].style);
}

TEST(CommandKeys, TheMainWindowsTableSendsItsCommands)
{
    CommandKeys keys{{Qt::CTRL | Qt::SHIFT | Qt::Key_C, 48510}, {Qt::CTRL | Qt::Key_Delete, 48515},
                     {Qt::CTRL | Qt::Key_Y, 57644},            {Qt::CTRL | Qt::Key_Z, 57643},
                     {Qt::CTRL | Qt::Key_M, 48516},            {QKeyCombination(Qt::Key_F12), 48512},
                     {Qt::CTRL | Qt::Key_S, 48513},            {Qt::CTRL | Qt::Key_A, 48511},
                     {QKeyCombination(Qt::Key_F4), 48514}};
    NumberDialog dialog;
    dialog.show();
    keys.Attach(&dialog);
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    // The first nine rows follow the table's order. Ctrl+C without Shift and F5 are not in it, so
    // eleven key presses give nine commands.
    const Row rows[] = {{Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier},
                        {Qt::Key_Delete, Qt::ControlModifier},
                        {Qt::Key_Y, Qt::ControlModifier},
                        {Qt::Key_Z, Qt::ControlModifier},
                        {Qt::Key_M, Qt::ControlModifier},
                        {Qt::Key_F12, Qt::NoModifier},
                        {Qt::Key_S, Qt::ControlModifier},
                        {Qt::Key_A, Qt::ControlModifier},
                        {Qt::Key_F4, Qt::NoModifier},
                        {Qt::Key_C, Qt::ControlModifier},  // not in the table
                        {Qt::Key_F5, Qt::NoModifier}};
    // A control that takes none of these keys as its own (a text field keeps its editing
    // keys: ATextFieldKeepsItsEditingKeys).
    QWidget* field = dialog.GetDlgItem(9282);
    for (const Row& row : rows)
        QTest::keyClick(field, row.key, row.mods);
    EXPECT_EQ((std::vector<int>{48510, 48515, 57644, 57643, 48516, 48512, 48513, 48511, 48514}), dialog.commands);
    // Keys for other windows stay theirs.
    QLineEdit elsewhere;
    // A top-level window of its own. Ctrl+S is in the table, but the table serves only the window
    // it is attached to.
    elsewhere.show();
    QTest::keyClick(&elsewhere, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(9u, dialog.commands.size());
    keys.Detach();
    QTest::keyClick(field, Qt::Key_F12);
    EXPECT_EQ(9u, dialog.commands.size());
}

// A key the focused field takes as its own reaches the field: Ctrl+A selects its text, typing
// replaces it and Ctrl+Z takes the typing back, in each kind of text field, while the keys
// no field takes (Ctrl+S, F12) stay the window's commands. A read-only field has no undo.
TEST(CommandKeys, ATextFieldKeepsItsEditingKeys)
{
    class Fields : public IdDialog {
    public:
        std::vector<int> commands;
        Fields()
        {
            auto* editable = new QComboBox;
            editable->setEditable(true);
            auto* readOnly = new QLineEdit;
            readOnly->setReadOnly(true);
            Place(new QLineEdit, 1001, 5, 5, 60, 12);
            Place(new QSpinBox, 1002, 5, 20, 60, 12);
            Place(editable, 1003, 5, 35, 60, 12);
            Place(new QTextEdit, 1004, 5, 50, 60, 30);
            Place(new QPlainTextEdit, 1005, 5, 85, 60, 30);
            Place(readOnly, 1006, 5, 120, 60, 12);
        }

    protected:
        bool OnCommand(int id) override
        {
            commands.push_back(id);
            return true;
        }
    } dialog;
    dialog.resize(300, 300);
    dialog.show();
    dialog.activateWindow();
    // Without an active window the focus calls below would leave no focus widget to type into.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    CommandKeys keys{{Qt::CTRL | Qt::Key_A, 48511}, {Qt::CTRL | Qt::Key_Z, 57643}, {Qt::CTRL | Qt::Key_Y, 57644},
                     {Qt::CTRL | Qt::Key_Delete, 48515}, {Qt::CTRL | Qt::Key_S, 48513}, {QKeyCombination(Qt::Key_F12), 48512}};
    keys.Attach(&dialog);
    // The last cast is used unchecked, so the id must belong to one of these five kinds of field.
    const auto textOf = [&](int id) -> QString {
        QWidget* w = dialog.GetDlgItem(id);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return line->text();
        if (auto* spin = qobject_cast<QSpinBox*>(w))
            return spin->text();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo->currentText();
        if (auto* text = qobject_cast<QTextEdit*>(w))
            return text->toPlainText();
        return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
    };
    // The spin box accepts only numbers, hence digits in its row.
    const struct {
        int id;
        const char* typed;
        const char* over;
        const char* afterUndo;
    } rows[] = {
        {1001, "Hallo Welt", "X", "Hallo Welt"},
        {1002, "42", "7", "42"},
        {1003, "Hallo Welt", "X", "Hallo Welt"},
        {1004, "Hallo Welt", "X", "Hallo Welt"},
        {1005, "Hallo Welt", "X", "Hallo Welt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        dialog.commands.clear();
        QWidget* field = dialog.GetDlgItem(row.id);
        field->setFocus();
        // The focus may land on a widget inside the field, such as the line edit of an editable
        // combo box, so the keys go to whichever widget really has it.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // A spin box starts out showing 0. Selecting it lets the typed digits replace it instead
        // of joining it.
        if (auto* spin = qobject_cast<QSpinBox*>(field))
            spin->selectAll();
        QTest::keyClicks(focus, row.typed);
        ASSERT_EQ(textOf(row.id), row.typed);
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, row.over);
        EXPECT_EQ(textOf(row.id), row.over) << "Ctrl+A selects the field's text, typing replaces it";
        // One undo must take back the X together with the replacement of the selected text, so the
        // whole first text returns.
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(textOf(row.id), row.afterUndo) << "Ctrl+Z undoes the typing in the field";
        QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_Delete, Qt::ControlModifier);
        // The first command is read only when the check fails, and then the list is not empty.
        EXPECT_TRUE(dialog.commands.empty()) << dialog.commands.front();
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_F12);
        EXPECT_EQ(dialog.commands, (std::vector<int>{48513, 48512}));
    }
    // Nothing to undo in a read-only field: Ctrl+Z is the window's; Ctrl+A still selects.
    dialog.commands.clear();
    auto* readOnly = static_cast<QLineEdit*>(dialog.GetDlgItem(1006));
    readOnly->setText("fest");
    readOnly->setFocus();
    QTest::keyClick(readOnly, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(readOnly->selectedText(), "fest");
    QTest::keyClick(readOnly, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dialog.commands, (std::vector<int>{57643}));
}

TEST(FileChooser, FiltersOfTheClassLibrarysForm)
{
    struct Row {
        const char* filter;
        std::vector<FileFilter> expected;
    };
    const Row rows[] = {
        {"%s (*.txt)|*.txt|(*.*)|*.*|", {{"%s (*.txt)", "*.txt"}, {"(*.*)", "*.*"}}},
        {"Bilder|*.bmp;*.png||", {{"Bilder", "*.bmp;*.png"}}},
        {"", {}},
        {"Nur Text|", {}},
        {"A|*.a|B", {{"A", "*.a"}}},
    };
    // Names and patterns alternate between the bars. A name without a pattern is dropped, so
    // "A|*.a|B" gives one filter and "Nur Text|" none. A doubled bar at the end adds nothing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.filter);
        EXPECT_EQ(row.expected, FileChooser::ParseFilter(row.filter));
    }
    EXPECT_EQ("Bilder (*.bmp *.png)", FileChooser::QtFilter({"Bilder", "*.bmp;*.png"}));
}

TEST(FileChooser, ScriptedPathAndItsParts)
{
    FileChooser chooser(false, "txt", std::string(300, 'a'), "%s (*.txt)|*.txt|(*.*)|*.*|");
    // The proposed name of 300 characters is cut to 259, and GetPathName gives it even before the
    // dialog has run.
    EXPECT_EQ(259u, chooser.GetPathName().size());
    EXPECT_EQ(2u, chooser.GetFilters().size());
    // The answer's second member is the chosen path. The parts are cut from it: the extension
    // comes without its dot, and the title is the file name without extension, with its blank
    // kept.
    ModalHost::Expect(ModalAnswer{IDOK, "/tmp/verbindungen/Linie 1.txt", {}});
    EXPECT_EQ(IDOK, chooser.DoModal());
    EXPECT_EQ("/tmp/verbindungen/Linie 1.txt", chooser.GetPathName());
    EXPECT_EQ("Linie 1.txt", chooser.GetFileName());
    EXPECT_EQ("txt", chooser.GetFileExt());
    EXPECT_EQ("Linie 1", chooser.GetFileTitle());
    ModalHost::Expect(IDCANCEL);
    EXPECT_EQ(IDCANCEL, chooser.DoModal());
    EXPECT_EQ(ModalKind::FileChooser, ModalHost::Log().back().kind);
}

TEST(CommandMenu, ReturnsTheScriptedEntryOrZero)
{
    CommandMenu menu;
    menu.Add("Ausschneiden", 57635);
    menu.AddSeparator();
    menu.Add("Einfügen", 57637, false);
    // For a menu the scripted result is the id of the chosen entry, and 0 means the menu was left
    // without a choice.
    ModalHost::Expect(57635);
    EXPECT_EQ(57635, menu.Track(QPoint(10, 10)));
    ModalHost::Expect(0);
    EXPECT_EQ(0, menu.Track(QPoint(10, 10)));
    // Starts at -1 so that the 0 checked below must come from Track.
    int chosen = -1;
    ModalHost::Expect(57637);  // disabled
    EXPECT_NONFATAL_FAILURE(chosen = menu.Track(QPoint(10, 10)), "not an enabled entry");
    EXPECT_EQ(0, chosen);
}

TEST(CommandMenu, SubMenusChecksAndRemovalShowInTheLoggedListing)
{
    CommandMenu menu;
    menu.Add("Einfügen", 49023);
    // The two flags are enabled, then checked.
    menu.Add("Gitter", 49024, true, true);
    CommandMenu& group = menu.AddPopup("Gruppierung");
    group.Add("Gruppieren", 49011);
    group.Add("Gruppierung aufheben", 49012);
    CommandMenu& matrix = menu.AddPopup("Matrix");
    matrix.Add("Zelle markieren", 49120);

    EXPECT_TRUE(menu.Enable(49011, false));  // found inside the sub-menu
    EXPECT_TRUE(menu.Check(49023, true));
    EXPECT_TRUE(menu.Check(49024, false));
    EXPECT_TRUE(menu.Remove(49012));
    // The entry is already gone, so a second removal finds nothing and says so.
    EXPECT_FALSE(menu.Remove(49012));
    EXPECT_FALSE(menu.Enable(4711, true));
    // A sub-menu has no id and is addressed by its caption.
    EXPECT_TRUE(menu.EnablePopup("Matrix", false));
    EXPECT_FALSE(menu.EnablePopup("Layer", false));
    EXPECT_TRUE(menu.IsChecked(49023));
    EXPECT_FALSE(menu.IsEnabled(49011));
    EXPECT_FALSE(menu.Contains(49012));
    // Each entry reads text=id, followed by its marks, and a sub-menu puts its entries in braces
    // after its own mark. 49024 has lost its check and 49012 was removed, so neither leaves a
    // mark.
    const std::string listing =
        "Einfügen=49023[check];Gitter=49024;Gruppierung{Gruppieren=49011[grey];}"
        "Matrix[grey]{Zelle markieren=49120;}";
    EXPECT_EQ(listing, menu.Listing());

    // An entry of an enabled sub-menu can be chosen; one under a greyed sub-menu cannot.
    ASSERT_TRUE(menu.EnablePopup("Matrix", true));
    ModalHost::Expect(49120);
    EXPECT_EQ(49120, menu.Track(QPoint(0, 0)));
    EXPECT_EQ(ModalKind::Menu, ModalHost::Log().back().kind);
    EXPECT_EQ("Einfügen=49023[check];Gitter=49024;Gruppierung{Gruppieren=49011[grey];}Matrix{Zelle markieren=49120;}",
              ModalHost::Log().back().text);
    ASSERT_TRUE(menu.EnablePopup("Matrix", false));
    int chosen = -1;
    // The entry itself is enabled. Only its greyed parent makes the choice fail, so Track has to
    // look at the whole way down to the entry.
    ModalHost::Expect(49120);
    EXPECT_NONFATAL_FAILURE(chosen = menu.Track(QPoint(0, 0)), "not an enabled entry");
    EXPECT_EQ(0, chosen);
}
