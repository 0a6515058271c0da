// The text page in slot 0 of the property container, with the floating text-edit window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QMouseEvent>

#include "app/componentpages/CGraphTextPP.h"
#include "app/editcmds/CGraphTextFieldDlg.h"
#include "app/editcmds/CGraphTextRingmarking.h"
#include "app/editcmds/CGraphTextCommand.h"
#include "app/components/textedit/CGraphTextEditSurface.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/NumberText.h"
#include "app/ui/dbclient/MarkingField.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/componentpages/PageFixture.h"
#include "tests/app/editcmds/CommandFixtures.h"

using qx::test::FindControl;
using Page = CGraphTextPP;
using Runs = qx::test::Runs;
using qx::diagram::IntRect;

namespace {

// A line break is a field of type 'E' without a name. It takes a run of its own between two lines
// of text.
std::unique_ptr<PDynamic> LineBreak()
{
    auto field = std::make_unique<CPrompt>();
    field->SetName(nullptr);
    field->SetType('E');
    return field;
}

// Lines of text at a height, one run per line.
Runs Lines(std::initializer_list<const char*> lines, float height)
{
    // Breaks go between the lines only, not before the first or after the last: {"AB", "CD"} gives
    // three runs, AB, break and CD.
    Runs runs;
    for (const char* line : lines) {
        if (!runs.empty())
            runs.push_back(qx::test::Run(LineBreak(), height));
        runs.push_back(qx::test::Run(qx::test::ConstantField(line), height));
    }
    return runs;
}

// Fixture for the text page. ShowText puts a text into the model, selects it and shows its page.
// Tests that change the component or its properties behind the page's back call Reshow afterwards,
// so that the controls load the new values.
class TextPage : public qx::test::PageFixture {
protected:
    void SetUp() override
    {
        // The factory is registered before the base set-up runs, so that it is already in place
        // for whatever is created there.
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kText, [] { return std::make_unique<Page>(); });
        PageFixture::SetUp();
    }
    void TearDown() override
    {
        // The elliptic flag is set through a free function and would outlast the test. Resetting
        // it here also covers a test that leaves early through a failed ASSERT.
        qx::SetEllipticMarkingField(false);
        PageFixture::TearDown();
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kText, nullptr);
    }
    // A text of the lines, selected and shown on its page.
    Page* ShowText(Runs runs)
    {
        // The model side takes ownership through Add; text keeps only a plain pointer to the
        // component. A second call adds another text and points to that one, leaving the earlier
        // one in the model.
        auto made = std::make_unique<CGraphTextFieldComponent>();
        made->SetCharacterData(runs, true, false);
        made->SetLayerId(0, false);
        text = static_cast<CGraphTextFieldComponent*>(Add(std::move(made)));
        controller->SelectComponents({text});
        return Reshow();
    }
    Page* Reshow()
    {
        Page* page = Show<Page>(CGraphPropertyContainer::kText, text);
        // The lists follow the unit when the page shows, as in the visible bar.
        host->show();
        // A widget that is already visible gets no new show event from host->show(), so the page
        // is hidden and shown again to make it rebuild its lists. RefreshPage then loads the
        // values of the component. A null page is handed back for the caller to check.
        if (page != nullptr) {
            page->hide();
            page->show();
            page->RefreshPage();
        }
        return page;
    }
    CGraphTextProperties& Properties() { return *text->GetTextProperties(); }
    static QComboBox* List(Page* page, int id) { return FindControl<QComboBox>(page, id); }
    static std::vector<std::string> Entries(QComboBox* list)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < list->count(); ++i)
            entries.push_back(list->itemText(i).toStdString());
        return entries;
    }
    // The change mask of the last property command, or 0 if there is none to read.
    std::uint32_t LastMask()
    {
        const CGraphPropertyCommand* command = LastPropertyCommand();
        return command != nullptr ? command->GetMask() : 0;
    }
    // Null if the container has no edit window or one of another class, so tests check it before
    // use.
    CGraphEditTextDialog* Window() { return dynamic_cast<CGraphEditTextDialog*>(host->GetTextEditWindow()); }
    CGraphTextFieldComponent* text = nullptr;
};

TEST_F(TextPage, ListsFollowTheUnit)
{
    // The inch entries are the millimetre entries divided by 25.4 and rounded to four decimals:
    // 1.5 / 25.4 = 0.05906 becomes 0.0591. Zero stays "0.0" in both units. The millimetre case has
    // to come first, because the loop switches to inch and does not switch back.
    struct Case {
        bool inch;
        std::vector<std::string> spacing, feed;
    } cases[] = {
        {false, {"0.0", "1.0", "3.0", "5.0", "7.0", "10.0"}, {"0.5", "1.0", "1.3", "1.5", "2.0", "3.0"}},
        {true,
         {"0.0", "0.0394", "0.1181", "0.1969", "0.2756", "0.3937"},
         {"0.0197", "0.0394", "0.0512", "0.0591", "0.0787", "0.1181"}},
    };
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("AB"), 5.0f));
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inch);
        if (c.inch)
            SetInch();
        page = Reshow();
        EXPECT_EQ(Entries(List(page, Page::IDC_SPACING)), c.spacing);
        EXPECT_EQ(Entries(List(page, Page::IDC_FEED)), c.feed);
        // The loaded feed (1.5 mm) in the display unit.
        EXPECT_EQ(List(page, Page::IDC_FEED)->currentText().toStdString(), c.inch ? "0.0591" : "1.5");
    }
}

TEST_F(TextPage, ALetterInAListBringsTheLoadedTextBack)
{
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("AB"), 5.0f));
    // Besides letters, a sign and a second decimal point are turned down. The check runs on the
    // text change itself, so the old text is back as soon as setEditText returns.
    for (const char* typed : {"1.5x", "-1", "1.2.3"}) {
        List(page, Page::IDC_FEED)->setEditText(typed);
        EXPECT_EQ(List(page, Page::IDC_FEED)->currentText().toStdString(), "1.5") << typed;
    }
    List(page, Page::IDC_SPACING)->setEditText("a");
    EXPECT_EQ(List(page, Page::IDC_SPACING)->currentText().toStdString(), "0.0");
    // Empty passes and, applied, changes nothing.
    List(page, Page::IDC_FEED)->setEditText("");
    page->OnListLeft();
    EXPECT_EQ(Commands(), 0u);
}

TEST_F(TextPage, FeedAndSpacingGoOutAsOneCommandWithTheirHints)
{
    Page* page = ShowText(Lines({"AB", "CD"}, 5.0f));
    // The loaded feed is 1.5 mm, the very value selected below. Starting from 1.0 makes the
    // selection a real change that has to send a command.
    Properties().m_fLineFeed = 1.0f;
    page = Reshow();
    QComboBox* feed = List(page, Page::IDC_FEED);
    feed->setCurrentIndex(3);  // "1.5"
    page->OnFeedSelected();
    ASSERT_EQ(Commands(), 1u);
    EXPECT_EQ(LastMask(), 4u);
    EXPECT_FLOAT_EQ(Properties().m_fLineFeed, 1.5f);
    // Both at once: one command with 4 + 10.
    feed->setEditText("2.5");
    List(page, Page::IDC_SPACING)->setEditText("0.25");
    page->OnListLeft();
    ASSERT_EQ(Commands(), 2u);
    // The hints 4 and 10 have no bit in common, so the mask 14 shows that both changes travelled
    // in the same command.
    EXPECT_EQ(LastMask(), 14u);
    EXPECT_FLOAT_EQ(Properties().m_fLineFeed, 2.5f);
    EXPECT_FLOAT_EQ(Properties().m_fSpacing, 0.25f);
    // Leaving the lists unchanged sends nothing more, also in inch, where the shown texts
    // are rounded forms of the stored values.
    page->OnListLeft();
    // In inch 2.5 mm shows as 0.0984, which reads back as 2.49936 mm. The page must not take this
    // difference for an edit, or merely leaving the list would alter the text.
    SetInch();
    page = Reshow();
    page->OnListLeft();
    EXPECT_EQ(Commands(), 2u);
    // One undo step takes back both values, feed 2.5 to 1.5 and spacing 0.25 to 0.0, as they went
    // out in one command.
    model->GetHistory().Undo();
    EXPECT_FLOAT_EQ(Properties().m_fLineFeed, 1.5f);
    EXPECT_FLOAT_EQ(Properties().m_fSpacing, 0.0f);
}

TEST_F(TextPage, InAnEllipticFieldAGrownFeedIsCutBackToTheFreeSpace)
{
    qx::SetEllipticMarkingField(true);
    // The source replaces the marking field's input with fixed values, so that the field's size
    // does not depend on any settings. 500000 units are 50 mm.
    viewport->SetFieldSource([](MarkingFieldInput& in) {
        in.bElliptic = true;
        in.e = in.f = in.eDb = in.fDb = in.x = in.y = in.xDb = in.yDb = 500000;
        return true;
    });
    IntRect field{};
    controller->Commands().GetMarkingRect(field);
    ASSERT_LT(field.left, field.right);
    Page* page = ShowText(Lines({"AB", "CD", "EF"}, 4.0f));
    Properties().m_fLineFeed = 1.0f;
    // The feed was written straight into the properties, so the component has to be told before
    // its bounds are read; otherwise the move below would start from the old height.
    text->OnPropertyChanged(CGraphTextFieldComponent::kTextProperty);
    // The text's top 2 mm below the field's top edge.
    IntRect r = text->GetBounds();
    // The arguments are distances, hence target minus present position. The y axis points upwards:
    // bottom holds the larger value and is the upper edge on the screen, so 20000 units less is 2
    // mm further down.
    controller->Commands().MoveComponents({text}, double(field.left) + 20000 - r.left, double(field.bottom) - 20000 - r.bottom);
    r = text->GetBounds();
    // Counted after the move, so that only the command sent by the page is measured.
    const int before = Commands();
    page = Reshow();
    List(page, Page::IDC_FEED)->setEditText("30");
    page->OnListLeft();
    ASSERT_EQ(Commands(), before + 1);
    const float feed = Properties().m_fLineFeed;
    EXPECT_GT(feed, 1.0f);
    EXPECT_LT(feed, 30.0f);
    // The text now reaches the field's bottom edge (within a hundredth of a millimetre).
    const IntRect after = text->GetBounds();
    EXPECT_GE(after.top, field.top);
    EXPECT_NEAR(after.top, field.top, 100);
    // The first line stays where it is: a larger feed lets the text grow downwards only, which is
    // why the free space below it sets the limit.
    EXPECT_EQ(after.bottom, r.bottom);
}

TEST_F(TextPage, EqualExtentsKeepTheTypedValue)
{
    qx::SetEllipticMarkingField(true);
    viewport->SetFieldSource([](MarkingFieldInput& in) {
        in.bElliptic = true;
        in.e = in.f = in.eDb = in.fDb = in.x = in.y = in.xDb = in.yDb = 500000;
        return true;
    });
    // One line: the feed does not change its height, so the rule has no value.
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("AB"), 4.0f));
    // 3.0 differs from the loaded 1.5, so a command goes out, and it carries the typed value
    // without a cut.
    List(page, Page::IDC_FEED)->setEditText("3.0");
    page->OnListLeft();
    ASSERT_EQ(Commands(), 1u);
    EXPECT_FLOAT_EQ(Properties().m_fLineFeed, 3.0f);
}

TEST_F(TextPage, FieldLayoutAndRingExcludeEachOther)
{
    // The first three columns are the text's state, the other four what the page must show. A ring
    // locks the field button. A fixed width or a reference other than 0 counts as a fixed layout
    // and locks the ring button. The width box is locked by the fixed width alone, so in the third
    // row it stays enabled although the layout is fixed.
    struct Case {
        bool ring, fixed;
        int refX;
        bool fieldButton, ringButton, width, fixedLayout;
    } cases[] = {
        {false, false, 0, true, true, true, false},
        {false, true, 0, true, false, false, true},
        {false, false, 2, true, false, true, true},
        {true, false, 0, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ring << c.fixed << c.refX);
        Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("AB"), 5.0f));
        text->SetFixedWidth(c.fixed ? 1 : 0);
        text->SetAlignment(c.refX, c.refX != 0 ? 1 : 0);
        // State is set directly on the component, past the page, so the page has to be shown again
        // before its buttons are checked.
        Properties().m_iRinged = c.ring ? 1 : 0;
        page = Reshow();
        EXPECT_EQ(FindControl(page, Page::IDC_FIELD_BUTTON)->isEnabled(), c.fieldButton);
        EXPECT_EQ(FindControl(page, Page::IDC_RING_BUTTON)->isEnabled(), c.ringButton);
        EXPECT_EQ(FindControl(page, Page::IDC_WIDTH)->isEnabled(), c.width);
        EXPECT_EQ(FindControl(page, Page::IDC_SPIN_WIDTH)->isEnabled(), c.width);
        EXPECT_EQ(page->HasFixedLayout(), c.fixedLayout);
        // A resize with the mouse shows the new width on the page only where it can change.
        auto* width = FindControl<QLineEdit>(page, Page::IDC_WIDTH);
        ASSERT_NE(width, nullptr);
        viewport->SetFeedbackControls(page);
        viewport->ShowResizeFeedback(page, {0, 0, 100000, 50000}, 2.0, 1.0, 0);  // 10 mm made 20
        // The box of 100000 units scaled by 2.0 is 200000 units, shown as "20.0". The condition is
        // the fixed layout and not the enabled state of the box: in the third row the box is
        // enabled and still keeps its text.
        EXPECT_EQ(width->text() == "20.0", !c.fixedLayout) << width->text().toStdString();
    }
}

TEST_F(TextPage, TheTextFieldDialogSendsTheLayoutInMillimetres)
{
    SetInch();
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("AB"), 5.0f));
    // The callback plays the user in the open dialog, and the answer 1 then confirms it.
    // setChecked does not emit clicked, so the handler for the fixed width is called by hand.
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{1, {}, [](QWidget& w) {
                                                      auto& dialog = static_cast<CGraphTextFieldDlg&>(w);
                                                      FindControl<QAbstractButton>(&w, CGraphTextFieldDlg::IDC_FIXED)->setChecked(true);
                                                      dialog.OnFixedWidthClicked();
                                                      FindControl<QLineEdit>(&w, CGraphTextFieldDlg::IDC_WIDTH)->setText("2");
                                                      dialog.OnReferenceClicked(15508);  // top right
                                                  }});
    page->OnTextFieldDialog();
    ASSERT_EQ(Commands(), 1u);
    EXPECT_TRUE(text->IsFixedWidth());
    // The dialog takes the width in the display unit, but the component stores millimetres: 2
    // inches are 50.8 mm.
    EXPECT_NEAR(text->GetFieldWidth(), 50.8f, 0.001f);
    EXPECT_EQ(text->GetAlignment().GetFirst(), 3);
    EXPECT_EQ(text->GetAlignment().GetSecond(), 3);
    // The page follows the new layout at once, without Reshow: a fixed width locks the width box
    // and the ring button.
    EXPECT_FALSE(FindControl(page, Page::IDC_WIDTH)->isEnabled());
    EXPECT_FALSE(FindControl(page, Page::IDC_RING_BUTTON)->isEnabled());
    // Cancelled: nothing.
    qx::ui::ModalHost::Expect(2);
    page->OnTextFieldDialog();
    EXPECT_EQ(Commands(), 1u);
}

TEST_F(TextPage, TheRingDialogSendsOnlyChanges)
{
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("ABCDEF"), 3.0f));
    // Not a ring, box left clear: nothing.
    qx::ui::ModalHost::Expect(1);
    page->OnRingDialog();
    EXPECT_EQ(Commands(), 0u);
    // Switched on with a radius of 40 mm.
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{1, {}, [](QWidget& w) {
                                                      FindControl<QAbstractButton>(&w, CGraphTextRingmarking::IDC_RING_ON)->setChecked(true);
                                                      // As in the field dialog, ticking the box from code
                                                      // emits no clicked signal, so the handler is called
                                                      // before the radius is entered.
                                                      static_cast<CGraphTextRingmarking&>(w).OnRingClicked();
                                                      FindControl<QLineEdit>(&w, CGraphTextRingmarking::IDC_RADIUS)->setText("40");
                                                  }});
    page->OnRingDialog();
    ASSERT_EQ(Commands(), 1u);
    EXPECT_EQ(Properties().m_iRinged, 1);
    EXPECT_FLOAT_EQ(Properties().m_fRadius, 40.0f);
    EXPECT_FALSE(FindControl(page, Page::IDC_FIELD_BUTTON)->isEnabled());
    // Confirmed unchanged, in millimetre and in inch: nothing.
    qx::ui::ModalHost::Expect(1);
    page->OnRingDialog();
    // 40 mm has no short inch form (1.5748...), so the radius shown is rounded. Confirming the
    // dialog must not send that rounding as a new radius.
    SetInch();
    page = Reshow();
    qx::ui::ModalHost::Expect(1);
    page->OnRingDialog();
    EXPECT_EQ(Commands(), 1u);
    // Switched off: one command with the ring off.
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{1, {}, [](QWidget& w) {
                                                      // Clearing the box is enough here; the dialog reads
                                                      // its state when it is confirmed.
                                                      FindControl<QAbstractButton>(&w, CGraphTextRingmarking::IDC_RING_ON)->setChecked(false);
                                                  }});
    page->OnRingDialog();
    ASSERT_EQ(Commands(), 2u);
    EXPECT_EQ(Properties().m_iRinged, 0);
    EXPECT_TRUE(FindControl(page, Page::IDC_FIELD_BUTTON)->isEnabled());
}

TEST_F(TextPage, KeepingProportionsScalesBothSides)
{
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("ABCDEFGH"), 5.0f));
    const IntRect r = text->GetBounds();
    // The width is a divisor below, so an empty text has to stop the test here.
    ASSERT_GT(r.right - r.left, 0);
    FindControl<QAbstractButton>(page, Page::IDC_KEEP)->setChecked(true);
    page->OnKeepRatio(true);
    // Twice the height.
    Type(page, Page::IDC_HEIGHT, qx::FormatFixed(2.0 * (r.bottom - r.top) / 10000.0, 4).c_str());
    page->ApplySize();
    const IntRect after = text->GetBounds();
    EXPECT_NEAR(double(after.bottom - after.top) / (r.bottom - r.top), 2.0, 0.02);
    EXPECT_NEAR(double(after.right - after.left) / (r.right - r.left), 2.0, 0.02);
}

TEST_F(TextPage, LeavingAnUnchangedFieldInInchMovesNothing)
{
    // A length shows rounded to five decimals of an inch (2.54 units a digit): read back it
    // is no change; a typed change still moves.
    SetInch();
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("AB"), 5.0f));
    // An odd offset makes rounding likely to show. A position of 12345 units, for example, is
    // 0.04860 inch on the page and reads back as 12344.4 units.
    controller->Commands().MoveComponents({text}, 12345, 6789);
    page = Reshow();
    const std::size_t before = Commands();
    const IntRect r = text->GetBounds();
    page->ApplyPosition();
    page->ApplySize();
    EXPECT_EQ(Commands(), before);
    EXPECT_EQ(text->GetBounds(), r);
    Type(page, Page::IDC_X, "1");
    page->ApplyPosition();
    EXPECT_EQ(Commands(), before + 1);
    // One inch is 25.4 mm, thus 254000 units. The typed value is applied exactly, without a
    // remainder from the old position.
    EXPECT_EQ(text->GetBounds().left, 254000);
}

TEST_F(TextPage, StartTextEditOpensTheWindowOverTheText)
{
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("AB"), 5.0f));
    CGraphEditTextDialog* window = Window();
    ASSERT_NE(window, nullptr);
    page->StartTextEdit();
    EXPECT_TRUE(window->isVisible());
    // The page is locked while the edit window is open, so that its controls cannot change the
    // text being edited. Both ways of ending the edit have to unlock it.
    EXPECT_FALSE(page->isEnabled());
    EXPECT_EQ(window->GetEditedComponent(), text);
    const QRect screen = viewport->LPtoDP(text->GetBounds());
    // The window is placed a little larger than the text on the screen: 3 pixels more to the left
    // and top, 6 to the right and bottom.
    EXPECT_EQ(window->GetPlacement(), screen.adjusted(-3, -3, 6, 6));
    ASSERT_NE(window->GetFieldList(), nullptr);
    EXPECT_EQ(window->GetFieldList()->size(), 1u);
    // Escape: the text stays, the page comes back.
    const std::string before = text->GetTemplateText();
    window->EndEdit(false);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(text->GetTemplateText(), before);
    EXPECT_EQ(Commands(), 0u);
}

// A press into another window, as X delivers it: before the window pressed into gets the
// focus, and while the text still has it. The edit ends first, with the typed text, once.
TEST_F(TextPage, APressElsewhereEndsTheEditWithItsTextOnceBeforeThePressIsHandled)
{
    // Stands for any other window of the program. It notes at the moment of the press whether the
    // edit window is still visible, which could not be told afterwards.
    class Elsewhere : public QWidget {
    public:
        explicit Elsewhere(CGraphEditTextDialog& edit) : m_edit(edit) {}
        int presses = 0;
        bool editShownAtPress = false;

    protected:
        void mousePressEvent(QMouseEvent* event) override
        {
            ++presses;
            editShownAtPress = m_edit.isVisible();
            event->accept();
        }

    private:
        CGraphEditTextDialog& m_edit;
    };
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("Text"), 5.0f));
    CGraphEditTextDialog* window = Window();
    ASSERT_NE(window, nullptr);
    Elsewhere elsewhere(*window);
    elsewhere.resize(100, 100);
    elsewhere.show();
    // A new text opens with its default selected: typing replaces it.
    page->StartTextEdit(true);
    ASSERT_TRUE(window->isVisible());
    int start = -1, end = -1;
    window->GetEditWindow().GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    window->activateWindow();
    // Key events need the focus, and a widget has it only in the active window, so the test waits
    // for the activation before it types.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->GetEditWindow().setFocus();
    QTest::keyClicks(&window->GetEditWindow(), "LOT 1");
    // The focus is still in the edit when the press comes, and a plain QWidget takes none on a
    // click. What ends the edit is therefore the press and not a loss of focus.
    ASSERT_TRUE(window->GetEditWindow().hasFocus());

    QTest::mousePress(&elsewhere, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(elsewhere.presses, 1);
    EXPECT_FALSE(elsewhere.editShownAtPress) << "the edit ends before the press is handled";
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(text->GetTemplateText().find("\"LOT 1\""), std::string::npos) << text->GetTemplateText();
    EXPECT_EQ(Commands(), 1u) << "one undo step for one edit";
    // Now the focus really moves. The edit has already ended, so this must not commit the text a
    // second time.
    elsewhere.activateWindow();
    elsewhere.setFocus();
    EXPECT_EQ(Commands(), 1u);
    EXPECT_TRUE(page->isEnabled());

    // Opened again (a double click): the caret behind the text, nothing selected.
    page->StartTextEdit(false);
    window->GetEditWindow().GetSel(start, end);
    // "LOT 1" has five characters, so start and end both at 5 put the caret behind the last one.
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 5);
    window->EndEdit(false);
}

TEST_F(TextPage, CommitAppliesRefusesOrDeletes)
{
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("AB"), 5.0f));
    page->StartTextEdit();
    // A changed text: one undoable text command, the window may close.
    EXPECT_EQ(page->CommitContent(qx::test::OneRun(qx::test::ConstantField("XYZ"), 5.0f), true), 1);
    EXPECT_EQ(Commands(), 1u);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_NE(text->GetTemplateText().find("XYZ"), std::string::npos);
    // Wider than the editor's area: applied, but refused with 16134 and kept open.
    page->StartTextEdit();
    std::string wide(40, 'W');
    qx::ui::ModalHost::Expect(1);
    EXPECT_EQ(page->CommitContent(qx::test::OneRun(qx::test::ConstantField(wide.c_str()), 99.0f), true), 0);
    ASSERT_EQ(qx::ui::ModalHost::Log().size(), 1u);
    EXPECT_EQ(qx::ui::ModalHost::Log().back().text, QString::fromStdU16String(qx::appui::LoadTextW(Page::kTooLongText)).toStdString());
    // The refused text is nevertheless in the component: its width of more than 2250 mm can only
    // come from the 40 wide letters, over 56 mm each.
    EXPECT_GT(double(text->GetBounds().right - text->GetBounds().left) / 10000.0, 2250.0);
    EXPECT_FALSE(page->isEnabled());
    EXPECT_TRUE(Window()->isVisible());
    // Every element deleted: the text goes.
    const std::size_t nodes = model->GetNodes().size();
    // No runs at all means an empty text, which is removed from the model instead of being kept
    // without content. The text pointer is not used after this.
    EXPECT_EQ(page->CommitContent({}, true), 1);
    EXPECT_EQ(model->GetNodes().size(), nodes - 1);
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(TextPage, ARefusedTextCommandWithoutReasonShowsTheGeneralMessage)
{
    // Another text's date field of the same name as the serial typed: the command is
    // refused without a reason of its own.
    auto other = std::make_unique<CGraphTextFieldComponent>();
    // This text goes in first, so that the name SN is already taken by a date field when the
    // serial is committed.
    other->SetCharacterData(qx::test::OneRun(qx::test::DateField("SN", 1)), true, false);
    Add(std::move(other));
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("AB"), 5.0f));
    page->StartTextEdit();
    qx::ui::ModalHost::Expect(1);
    EXPECT_EQ(page->CommitContent(qx::test::OneRun(qx::test::SerialField("SN", "7")), true), 0);
    ASSERT_EQ(qx::ui::ModalHost::Log().size(), 1u);
    EXPECT_EQ(qx::ui::ModalHost::Log().back().text, "Die Änderung kann nicht für alle Komponenten übernommen werden!");
    // The refusal leaves the component as it was: still the single constant field, and no command
    // to undo.
    ASSERT_EQ(text->GetItems().size(), 1u);
    EXPECT_EQ(text->GetItems()[0]->GetField()->GetType(), 'C');
    EXPECT_EQ(Commands(), 0u);
    // After a refusal the edit goes on and the page stays locked until EndEdit closes the window.
    EXPECT_FALSE(page->isEnabled());
    Window()->EndEdit(false);
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(TextPage, GrabOfThePageInTheBar)
{
    Page* page = ShowText(qx::test::OneRun(qx::test::ConstantField("AB"), 5.0f));
    host->show();
    const QImage image = qx::test::SaveGrab(*host, "bar-text");
    EXPECT_EQ(qx::test::ClippedTexts(*page), "");
    // The first sample lies near the lower right corner of the bar, the second just inside the top
    // of the fill control. Both compare exact colours, so a change to either grey has to be made
    // here too.
    EXPECT_EQ(qx::test::PixelAt(image, image.width() - 4, image.height() - 3), (qx::test::Rgb{234, 234, 234}));
    const QRect fill = FindControl(page, Page::IDC_FILL)->geometry();
    EXPECT_EQ(qx::test::PixelAt(image, fill.center().x(), fill.top() + 3), (qx::test::Rgb{227, 227, 227}));
    // The expected size is given in dialog units and converted by the page, so it holds for other
    // font sizes too.
    EXPECT_EQ(page->size(), QSize(Page::DluX(451), Page::DluY(34)));
    host->hide();
}

}  // namespace
