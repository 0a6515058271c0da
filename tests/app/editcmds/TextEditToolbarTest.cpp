// The "Format" toolbar of the in-place text editor: the size box in millimetres and
// inches with its range message, the font list with database and system fonts, the
// alignment buttons, the field buttons, and how the editing ends.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/shell/AppServices.h"
#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/components/textedit/CTextBufferSurface.h"
#include "app/components/textedit/ITextEditOwner.h"
#include "app/editcmds/fields/CGraphBarcodeDateDlg.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editcmds/textedit/CGraphTextEditToolbar.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/IFileManager.h"
#include "controls/tooltip/CGraphToolTipCtrl.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/persist/MessageSink.h"
#include "uikit/ModalHost.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/app/ui/dbclient/QuietFileManager.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

using Bar = CGraphTextEditToolbar;
using qx::ui::ModalHost;

// Notes the calls the toolbar makes to its editor as short texts, in order. The toolbar owns this
// object, so the list belongs to the fixture and is only pointed to. The pointer must be set
// before the first call, since Note uses it unchecked.
class RecordingEditor : public Bar::Editor {
public:
    QWidget* GetWindow() override { return nullptr; }
    void EditDateField(int index) override { Note("date " + std::to_string(index)); }
    void EditTimeField(int index) override { Note("time " + std::to_string(index)); }
    void EditExternTextField(int index) override { Note("extern " + std::to_string(index)); }
    void EditShiftField(int index) override { Note("shift " + std::to_string(index)); }
    void EditSerialField(int index) override { Note("serial " + std::to_string(index)); }
    void EditDynamicVariable(int index) override { Note("variable " + std::to_string(index)); }
    void ShowCharacterTable() override { Note("characters"); }
    int FinishEditing(int changed) override
    {
        Note("finish " + std::to_string(changed));
        return 1;
    }
    void OnToolbarMoved(int dx, int dy) override { Note("moved " + std::to_string(dx) + "," + std::to_string(dy)); }
    void EnableToolbar(bool enable) override { Note(enable ? "toolbar on" : "toolbar off"); }
    void EnablePanelSwitching(bool enable) override { Note(enable ? "switching on" : "switching off"); }
    void ShowEditorToolbar(bool show) override { Note(show ? "palette shown" : "palette hidden"); }
    void Note(std::string call) { calls->push_back(std::move(call)); }
    std::vector<std::string>* calls = nullptr;
};

// The edit control's counterpart to RecordingEditor. Only the end of an edit is noted, with the
// flag that says whether the text changed; the other calls do nothing. An edit ended by Escape
// shows up in the editor's list, one ended by deactivation shows up here.
class RecordingOwner : public qx::components::ITextEditOwner {
public:
    int FinishEditing(bool changed) override
    {
        finished.push_back(changed);
        return 1;
    }
    void EditDateField(int) override {}
    void EditTimeField(int) override {}
    void EditPromptField(int) override {}
    void EditSerialField(int) override {}
    void EditShiftField(int) override {}
    void EditMatrixVariable(int) override {}
    bool HasMatrixContext() const override { return false; }
    bool CanEditRingMarking() const override { return false; }
    void EditRingMarking() override {}
    void ShowToolbar(bool) override {}
    void ShowFontSelection(const std::string&, int) override {}
    void ShowHeight(float) override {}
    void ShowAlignment(const std::string&) override {}
    CGraphTemplateComponent* GetEditedComponent() const override { return nullptr; }
    void EnableWindow(bool) override {}
    std::vector<bool> finished;
};

// Switches between a file database, where the system fonts join the list, and one where only the
// database's fonts are shown.
class Files : public qx::test::QuietFileManager {
public:
    bool IsFileDatabase() override { return file; }
    bool file = true;
};

// Sets up the toolbar with an edit control on a text buffer, a test database and recorders for
// both sides of the conversation.
class ToolbarTest : public qx::test::EditorDatabase {
protected:
    void SetUp() override
    {
        EditorDatabase::SetUp();
        ModalHost::Reset();
        client->SetFileManager(&files);
        // The editor the toolbar serves: its session gives the database whose fonts are listed.
        model = std::make_unique<CGraphModel>(services);
        // A fixed list makes the result independent of the fonts installed on the machine. It is
        // unsorted and mixes upper and lower case on purpose; the toolbar is expected to list
        // arial, B, Mono, Zeta.
        Bar::SetFontFamilySource([] { return std::vector<std::u16string>{u"Zeta", u"arial", u"B", u"Mono"}; });
        ctrl.SetOwner(&owner);
        auto editor = std::make_unique<RecordingEditor>();
        // The list has to be connected before the editor moves into the toolbar.
        editor->calls = &calls;
        toolbar = std::make_unique<Bar>(std::move(editor));
        toolbar->SetEditControl(&ctrl);
    }
    void TearDown() override
    {
        // Goes first, because the toolbar still points to the edit control and its editor to the
        // call list.
        toolbar.reset();
        // The font source, the file manager and the message sink are set outside the fixture and
        // would outlast it, leaving later tests with functions and pointers into a destroyed
        // object.
        Bar::SetFontFamilySource(nullptr);
        client->SetFileManager(nullptr);
        qx::SetMessageSink(qx::appui::UniMessageSink());
        EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
        ModalHost::Reset();
        EditorDatabase::TearDown();
    }

    void AddFonts(std::initializer_list<const char*> names)
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        for (const char* name : names)
            ASSERT_TRUE(db.InsertEntry(new CCFont(&db), "Font", name));
    }
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < toolbar->GetFontBox().count(); ++i)
            items.push_back(toolbar->GetFontBox().itemText(i).toStdString());
        return items;
    }
    std::vector<std::string> Sizes() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < toolbar->GetSizeBox().count(); ++i)
            items.push_back(toolbar->GetSizeBox().itemText(i).toStdString());
        return items;
    }
    std::string SizeText() const { return toolbar->GetSizeBox().currentText().toStdString(); }
    bool Down(int id) const { return toolbar->Item<qx::editcmds::CBitmapButton>(id)->isDown(); }
    void SetInch()
    {
        // Replaces the model from SetUp with one whose unit is inch. OnShowWindow(false) then
        // makes the toolbar take over the unit without being shown.
        model = std::make_unique<CGraphModel>(services);  // the editor session the toolbar asks for the unit
        model->GetUnits().m_iUnit = 1;
        toolbar->OnShowWindow(false);
    }

    std::vector<std::string> calls;
    // Declared before the control that refers to it, so it is destroyed after the control.
    qx::components::CTextBufferSurface surface;
    CGraphTextEditCtrl ctrl{surface};
    RecordingOwner owner;
    Files files;
    std::unique_ptr<CGraphModel> model;
    std::unique_ptr<Bar> toolbar;
};

}  // namespace

TEST_F(ToolbarTest, SizeListInMillimetresAndInches)
{
    EXPECT_EQ(Sizes(), (std::vector<std::string>{"2.00", "5.00", "10.00", "15.00", "20.00"}));
    EXPECT_EQ(SizeText(), "10.00");
    SetInch();
    // The same five heights divided by 25.4, with five decimals instead of two: 2 mm gives 0.07874
    // and 20 mm gives 0.78740.
    EXPECT_EQ(Sizes(), (std::vector<std::string>{"0.07874", "0.19685", "0.39370", "0.59055", "0.78740"}));
    EXPECT_EQ(SizeText(), "10.00");  // the box keeps its text

    struct Case {
        float height;
        const char* shown;
    };
    model.reset();
    toolbar->OnShowWindow(false);  // no model: the unit stays inch
    // The height is passed in millimetres: 2.54 is shown as 0.1, without trailing zeros. A
    // negative height empties the box.
    for (const Case& c : {Case{2.54f, "0.1"}, Case{-1.0f, ""}}) {
        toolbar->ShowSize(c.height);
        EXPECT_EQ(SizeText(), c.shown);
    }
}

// While the range message is up another window may become active, which would normally end the
// edit. The test brings this about from inside the message and checks that the edit survives and
// the old height returns.
TEST_F(ToolbarTest, SizesOutsideTheRangeAreRefusedWhileTheEditGoesOn)
{
    SetInch();
    // The box and the control start from the same 2 mm, the height that must be back at the end.
    toolbar->ShowSize(2.0f);
    ctrl.SetHeight(2.0f);
    // 5 inches are 127 mm. The limits in the message are 0.01 mm and 100 mm in inches.
    toolbar->GetSizeBox().setEditText("5");
    std::string message;
    bool lockedMeanwhile = false;
    QWidget outside;
    // Runs in place of the message box, so it sees the state in the middle of TakeValues. It
    // captures locals of this test, and TearDown installs another sink before anything else can
    // call it.
    qx::SetMessageSink([&](std::string_view text, unsigned) {
        message = std::string(text);
        lockedMeanwhile = ctrl.IsLocked() && toolbar->IsDeactivationSuppressed();
        toolbar->OnDeactivate(&outside);  // another window activated while the message shows
        return qx::kMsgIdOk;
    });
    toolbar->TakeValues();
    EXPECT_EQ(message, "Please enter a number between 0.00039 and 3.93701");
    EXPECT_TRUE(lockedMeanwhile);
    EXPECT_TRUE(owner.finished.empty());  // the editing went on
    // The lock lasts only as long as the message; the control must be usable again afterwards.
    EXPECT_FALSE(ctrl.IsLocked());
    EXPECT_FLOAT_EQ(ctrl.GetElementList().CurrentHeight(), 2.0f);
    // The refused 5 is replaced by the control's height, 2 mm as 0.07874 in.
    EXPECT_EQ(SizeText(), "0.07874");
}

TEST_F(ToolbarTest, TypedSizesInMillimetres)
{
    toolbar->ShowSize(2.5f);
    EXPECT_EQ(SizeText(), "2.5");
    toolbar->GetSizeBox().setEditText("12");
    // Sends the typed 12 to the control and makes it the current size, which the rejected texts
    // below fall back to.
    toolbar->TakeValues();
    EXPECT_FLOAT_EQ(ctrl.GetElementList().CurrentHeight(), 12.0f);
    EXPECT_FLOAT_EQ(toolbar->GetCurrentSize(), 12.0f);
    // Text that is no number is replaced when the box is left.
    for (const char* typed : {"abc", "1.2.3", "-4"}) {
        toolbar->GetSizeBox().setEditText(typed);
        // Leaving the box replaces an unusable text with the current size, written with two
        // decimals. A minus sign counts as unusable too.
        toolbar->OnSizeKillFocus();
        EXPECT_EQ(SizeText(), "12.00") << typed;
    }
    toolbar->GetSizeBox().setEditText("7.5");
    toolbar->OnSizeKillFocus();
    // A valid number stays as typed and is not rewritten as 7.50.
    EXPECT_EQ(SizeText(), "7.5");
    // A size chosen from the list goes to the control at once.
    toolbar->GetSizeBox().setCurrentIndex(4);
    toolbar->OnSizeListClosed();
    EXPECT_FLOAT_EQ(ctrl.GetElementList().CurrentHeight(), 20.0f);
}

// Builds the list from different database states. Database fonts come first, then the separator,
// the system fonts and a blank item; with no Font category or no file database, the separator and
// the blank item are missing.
TEST_F(ToolbarTest, FontListSections)
{
    const std::string sep = Bar::kSeparator;
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> items;
        int separator;
    };
    const std::vector<std::string> system = {"arial", "B", "Mono", "Zeta"};
    // In the first case the names are sorted without regard to case and "c" is dropped as a repeat
    // of "C", which puts the separator at index 3. B still appears twice, because the two sections
    // are not compared with each other.
    const Case cases[] = {
        {"database and system fonts", [&] { AddFonts({"B", "a", "C", "c"}); },
         {"a", "B", "C", sep, "arial", "B", "Mono", "Zeta", " "}, 3},
        {"no Font category", [] {}, system, -1},
        {"empty Font category",
         [&] {
             // Adding a font and erasing it leaves the category in place but empty, unlike the
             // case before. The separator then comes first, at index 0.
             AddFonts({"X"});
             db.EraseEntry("Font", "X");
         },
         {sep, "arial", "B", "Mono", "Zeta", " "}, 0},
        {"the controller's database",
         [&] {
             AddFonts({"B", "a"});
             files.file = false;
         },
         {"a", "B"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null name removes the whole category, so no case inherits fonts from the one before.
        db.EraseEntry("Font", nullptr);
        files.file = true;
        // The control remembers system fonts, and a remembered list would be used instead of the
        // font source.
        ctrl.ClearSystemFonts();
        c.prepare();
        toolbar->BuildFontList();
        EXPECT_EQ(Items(), c.items);
        EXPECT_EQ(toolbar->GetSeparatorIndex(), c.separator);
        // The last item lies behind the separator where there is one, and so counts as a system
        // font. Without a separator the answer is no, even when the list holds nothing but system
        // fonts.
        toolbar->GetFontBox().setCurrentIndex(toolbar->GetFontBox().count() - 1);
        EXPECT_EQ(toolbar->IsSystemFontSelected(), c.separator != -1);
    }
    // The system fonts the control already knows are appended as they are.
    db.EraseEntry("Font", nullptr);
    files.file = true;
    AddFonts({"a"});
    ctrl.ClearSystemFonts();
    // Zz comes before Aa in the result too: this list is neither sorted nor read again from the
    // font source.
    ctrl.AddSystemFont("Zz");
    ctrl.AddSystemFont("Aa");
    toolbar->BuildFontList();
    EXPECT_EQ(Items(), (std::vector<std::string>{"a", sep, "Zz", "Aa", " "}));
    EXPECT_EQ(ctrl.GetDatabaseFonts(), (std::vector<std::string>{"a"}));
}

// The separator's index is kept between builds. Here it has to go from 3 back to -1, since an old
// value would point into a list that has no separator.
TEST_F(ToolbarTest, RebuildWithoutFontCategoryKeepsNoStaleSeparator)
{
    AddFonts({"B", "a", "C"});
    toolbar->BuildFontList();
    ASSERT_EQ(toolbar->GetSeparatorIndex(), 3);
    db.EraseEntry("Font", nullptr);
    ctrl.ClearSystemFonts();
    toolbar->BuildFontList();
    EXPECT_EQ(toolbar->GetSeparatorIndex(), -1);
    for (int i = 0; i < toolbar->GetFontBox().count(); ++i) {
        toolbar->GetFontBox().setCurrentIndex(i);
        EXPECT_FALSE(toolbar->IsSystemFontSelected()) << i;
    }
}

TEST_F(ToolbarTest, ChoosingFonts)
{
    AddFonts({"B", "a"});
    toolbar->BuildFontList();  // a, B, separator, arial, B, Mono, Zeta, " "
    std::string font;
    // Neither 0 nor 1, so the check below shows that the call really wrote it.
    unsigned char systemFont = 9;
    // The separator chosen: the item after it.
    toolbar->GetFontBox().setCurrentIndex(2);
    // Index 2 is the separator. It is no font, so the selection moves on to index 3, and arial
    // goes to the control marked as a system font.
    toolbar->TakeFont(toolbar->GetFontBox().currentText());
    EXPECT_EQ(toolbar->GetFontBox().currentIndex(), 3);
    ctrl.GetFontSelection(font, systemFont);
    EXPECT_EQ(font, "arial");
    EXPECT_EQ(systemFont, 1);
    // A typed name that is not listed keeps the former font.
    toolbar->TakeFont("Unknown");
    EXPECT_EQ(toolbar->GetSelectedFont(), "arial");
    // A name in both sections: the database one unless the system font is asked for.
    toolbar->ShowFont("B", false);
    // B stands at index 1 among the database fonts and at index 4 among the system fonts.
    EXPECT_EQ(toolbar->GetFontBox().currentIndex(), 1);
    EXPECT_FALSE(toolbar->IsSystemFontSelected());
    toolbar->ShowFont("B", true);
    EXPECT_EQ(toolbar->GetFontBox().currentIndex(), 4);
    EXPECT_TRUE(toolbar->IsSystemFontSelected());
    // An empty name (mixed fonts) shows the blank item.
    toolbar->ShowFont("", false);
    EXPECT_EQ(toolbar->GetFontBox().currentText().toStdString(), " ");
    toolbar->ShowFont("B", true);
    // What the toolbar shows is the current format already: nothing goes to the control.
    toolbar->TakeFont(toolbar->GetFontBox().currentText());
    // The control got its last font from the separator step. That it still holds arial shows that
    // neither ShowFont nor the last TakeFont passed B on.
    ctrl.GetFontSelection(font, systemFont);
    EXPECT_EQ(font, "arial");
}

TEST_F(ToolbarTest, AlignmentButtons)
{
    toolbar->show();
    using Ids = std::vector<int>;
    const Ids all = {Bar::IDC_LEFT, Bar::IDC_CENTER, Bar::IDC_RIGHT, Bar::IDC_BLOCK};
    // Collects the buttons that are down, in the order of all, so that one comparison covers both
    // the pressed and the released ones.
    auto pressed = [&] {
        Ids ids;
        for (int id : all)
            if (Down(id))
                ids.push_back(id);
        return ids;
    };
    toolbar->ShowAlignment("Center");
    EXPECT_EQ(pressed(), Ids{Bar::IDC_CENTER});
    // A name that matches no button releases the one pressed before.
    toolbar->ShowAlignment("Unknown");
    EXPECT_EQ(pressed(), Ids{});
    // A disabled button is not touched.
    toolbar->GetDlgItem(Bar::IDC_RIGHT)->setEnabled(false);
    toolbar->ShowAlignment("Right");
    EXPECT_EQ(pressed(), Ids{});
    toolbar->GetDlgItem(Bar::IDC_RIGHT)->setEnabled(true);
    toolbar->ShowAlignment("Left");
    // Disabling releases Left, and ShowAlignment must not press Block while the buttons are
    // disabled. Enabling them again does not bring either back.
    toolbar->EnableAlignment(false);
    EXPECT_EQ(pressed(), Ids{});
    toolbar->ShowAlignment("Block");
    EXPECT_EQ(pressed(), Ids{});
    toolbar->EnableAlignment(true);
    EXPECT_EQ(pressed(), Ids{});

    // A press on "Blocksatz" aligns at once and hands the focus to the edit control.
    surface.SetFocused(false);
    // A press without a release: the button acts when the mouse goes down and does not wait for a
    // click.
    QTest::mousePress(toolbar->GetDlgItem(Bar::IDC_BLOCK), Qt::LeftButton);
    EXPECT_EQ(ctrl.GetElementList().CurrentAlignment(), "Block");
    EXPECT_TRUE(surface.HasFocus());
    EXPECT_EQ(pressed(), Ids{Bar::IDC_BLOCK});
    EXPECT_FALSE(toolbar->GetDlgItem(Bar::IDC_BLOCK)->hasFocus());
}

TEST_F(ToolbarTest, FieldButtonsLockThePanelsWhileTheDialogRuns)
{
    struct Case {
        int id;
        const char* call;
    };
    // Panel switching goes off before the toolbar and also comes back before it, with the dialog's
    // call in between. The index passed on is -1 for each of these buttons.
    for (const Case& c : {Case{Bar::IDC_DATE, "date -1"}, Case{Bar::IDC_TIME, "time -1"}, Case{Bar::IDC_EXTERN, "extern -1"},
                          Case{Bar::IDC_SHIFT, "shift -1"}, Case{Bar::IDC_SERIAL, "serial -1"}}) {
        calls.clear();
        toolbar->DispatchCommand(c.id);
        EXPECT_EQ(calls, (std::vector<std::string>{"switching off", "toolbar off", c.call, "switching on", "toolbar on"}));
    }
    calls.clear();
    // The character table and the dynamic variable run without locking anything, so the list holds
    // just the two calls.
    toolbar->DispatchCommand(Bar::IDC_CHARACTERS);
    // DispatchCommand runs the handler directly and so works although the button is disabled, as
    // the last check shows.
    toolbar->DispatchCommand(Bar::IDC_VARIABLE);
    EXPECT_EQ(calls, (std::vector<std::string>{"characters", "variable -1"}));
    EXPECT_FALSE(toolbar->GetDlgItem(Bar::IDC_VARIABLE)->isEnabled());  // until the editor enables it
}

TEST_F(ToolbarTest, EscapeDeactivationAndDragEndTheEditOrFollow)
{
    toolbar->show();
    // Showing the toolbar has already been noted, and the list must hold only what Escape causes.
    calls.clear();
    QTest::keyClick(toolbar.get(), Qt::Key_Escape);
    // 0 stands for an unchanged text: Escape gives the edit up through the editor, not through the
    // control's owner.
    EXPECT_EQ(calls, (std::vector<std::string>{"finish 0"}));
    EXPECT_TRUE(toolbar->isVisible());  // Esc and the close box do not close the toolbar itself

    // Activating a field dialog of the edit does nothing; an outside window ends the edit,
    // taking the text when it changed.
    CGraphBarcodeDateDlg date;
    // The dialog's type is enough to be recognised; it is not shown here.
    toolbar->OnDeactivate(&date);
    EXPECT_TRUE(owner.finished.empty());
    QWidget outside;
    // Typing marks the text as changed, which is why the owner is told true when the outside
    // window takes over.
    ctrl.TypeText(u"ab", "F");
    toolbar->OnDeactivate(&outside);
    EXPECT_EQ(owner.finished, (std::vector<bool>{true}));
    EXPECT_TRUE(surface.HasFocus());

    calls.clear();
    toolbar->OnDragged(QPoint(12, -7));
    EXPECT_EQ(calls, (std::vector<std::string>{"moved 12,-7"}));
}

TEST_F(ToolbarTest, ShowingSwapsThePaletteAndScreenshot)
{
    // The font goes in before the toolbar is shown, because showing builds the list.
    AddFonts({"Arial"});
    calls.clear();
    toolbar->show();
    qx::test::ProcessEvents();
    // Comes first, so the palette is gone before anything else that showing sets off.
    EXPECT_EQ(calls.front(), "palette hidden");
    EXPECT_GT(toolbar->GetFontBox().count(), 1);  // showing fills the font list
    EXPECT_EQ(toolbar->GetUnicodeTitle(), u"Format");
    // The size is given in dialog units, 344 by 17, and converted to pixels here; the point
    // sampled in the image below is given the same way.
    EXPECT_EQ(toolbar->size(), QSize(qx::ui::IdDialog::DluX(344), qx::ui::IdDialog::DluY(17)));
    struct Tip {
        int id;
        const char* text;
    };
    for (const Tip& t : {Tip{Bar::IDC_LEFT, "Linksbündig"}, Tip{Bar::IDC_CENTER, "Zentriert"},
                         Tip{Bar::IDC_RIGHT, "Rechtsbündig"}, Tip{Bar::IDC_BLOCK, "Blocksatz"},
                         Tip{Bar::IDC_DATE, "Datum"}, Tip{Bar::IDC_TIME, "Zeit"}, Tip{Bar::IDC_EXTERN, "Externer Text"},
                         Tip{Bar::IDC_SHIFT, "Schichtcode"}, Tip{Bar::IDC_SERIAL, "Serienummer"},
                         Tip{Bar::IDC_CHARACTERS, "Zeichen einfügen"}, Tip{Bar::IDC_VARIABLE, "Dynamische Variable"}})
        EXPECT_EQ(toolbar->GetToolTips().GetText(toolbar->GetDlgItem(t.id)).toStdString(), t.text) << t.id;
    toolbar->ShowAlignment("Left");
    const QImage image = qx::test::SaveGrab(*toolbar, "format_toolbar");
    EXPECT_EQ(qx::test::PixelAt(image, qx::ui::IdDialog::DluX(342), qx::ui::IdDialog::DluY(16)),
              (qx::test::Rgb{234, 234, 234}));
    EXPECT_EQ(qx::test::ClippedTexts(*toolbar), "");
    toolbar->hide();
    EXPECT_EQ(calls.back(), "palette shown");
}
