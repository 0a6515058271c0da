/*
 * Builds dialogs from constant templates and checks their controls, fonts, titles, colours,
 * notifications and the lock they put on the editor while shown. TestDialog adds a hook after the
 * base's initialisation and records what its controls report. A modal run takes its answer from
 * ModalHost, so the answer is queued before DoModal and the log read after it. The editor tests
 * install fakes through hooks and read the recorded calls, where false locks the editor and true
 * frees it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <functional>
#include <memory>

#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ComboDropHeight.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/OwnerDraw.h"
#include "uikit/MessageHub.h"
#include "uikit/ModalHost.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/app/ui/EditorFakes.h"
#include "tests/support/ui/RecordingDeviceContext.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::FakeEditorViewport;
using qx::test::RecordingEditorController;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

// Number, maker, position and size in dialog units, then the number of the text; 0 asks for none.
// 9002 names a text that the catalogue leaves empty.
constexpr qx::appui::DialogItem kUnicodeItems[] = {
    {9001, qx::appui::kStatic, 7, 7, 120, 10, 9001},
    {9002, qx::appui::kStatic, 7, 20, 120, 10, 9002},
    {1, qx::appui::kPushButton, 7, 40, 50, 14, 0},
};
// The leading number also selects the title, so a run of this dialog is captioned with the text of
// 9001.
constexpr qx::appui::DialogTemplate kUnicodeTemplate{9001, 160, 60, kUnicodeItems};

// A dialog of the template whose OnInitDialog can do more after the base's.
class TestDialog : public CUnicodeDialog {
public:
    explicit TestDialog(bool customColors = false) : CUnicodeDialog(kUnicodeTemplate, nullptr, customColors) {}

    // Runs at the end of OnInitDialog, so what it sets wins over what the base class set from the
    // template.
    std::function<void(TestDialog&)> afterInit;
    // Control number and notification code, in the order of arrival.
    std::vector<std::pair<int, int>> notifications;

protected:
    bool OnInitDialog() override
    {
        // Must come first: the base sets the template's caption, which would otherwise overwrite a
        // title set by afterInit.
        CUnicodeDialog::OnInitDialog();
        if (afterInit)
            afterInit(*this);
        return true;
    }
    bool OnControlNotify(int id, int code) override
    {
        notifications.emplace_back(id, code);
        return true;
    }
};

// Combo boxes in a dialog whose template font differs from the application's: made by the
// plain kind, by a control class, and by a maker that makes its control alone.
QWidget* MakeComboAlone(QWidget*)
{
    // Ignores the parent it is offered, so this combo box exists before it belongs to the dialog
    // and is adopted afterwards.
    return new QComboBox;
}
constexpr qx::appui::DialogItem kComboItems[] = {
    {9201, qx::appui::kComboBox, 7, 7, 100, 12, 0},
    {9202, qx::appui::MakeControl<CUnicodeComboboxEx>, 7, 22, 100, 12, 0},
    {9203, MakeComboAlone, 7, 37, 100, 12, 0},
};
// Names a font of its own, so that a control which kept the application's font is noticed.
constexpr qx::appui::DialogTemplate kComboTemplate{0, 120, 60, kComboItems, "Courier New", 15};

class ComboDialog : public CUnicodeDialog {
public:
    ComboDialog() : CUnicodeDialog(kComboTemplate) {}
};

// The popup (a frame of the combo box's own) is there.
bool HasPopup(const QComboBox& combo)
{
    // Looks at direct children only, as frames deeper down would not be the popup itself.
    return !combo.findChildren<QFrame*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Compares family and point size alone; other properties of the fonts do not count as a
// difference.
bool SameFont(const QFont& a, const QFont& b)
{
    return a.family() == b.family() && a.pointSize() == b.pointSize();
}

// The program's style, whose combo boxes drop down without a style sheet of their own.
class ProgramStyle {
public:
    // Keeps the name and not a pointer: QApplication owns its style and deletes it when another is
    // set, so a pointer would dangle by the time of the destructor.
    ProgramStyle() : m_previous(QApplication::style()->name())
    {
        QApplication::setStyle(qx::appui::MakeDropDownListStyle(QStyleFactory::create("Fusion")));
    }
    ~ProgramStyle() { QApplication::setStyle(m_previous); }

private:
    QString m_previous;
};

}  // namespace

TEST(CUnicodeDialog, TemplateComboBoxesTakeTheDialogsFontAndBuildTheirPopupWhenFirstNeeded)
{
    qx::test::ScopedCatalogue catalogue;
    // Set before the dialog is made and, being declared earlier, put back only after the dialog is
    // gone.
    const ProgramStyle style;
    ComboDialog dialog;
    // If the two fonts were equal, the font checks below would pass without proving anything.
    ASSERT_FALSE(SameFont(QApplication::font(), dialog.font()));
    for (int id : {9201, 9202, 9203}) {
        SCOPED_TRACE(id);
        auto* combo = dialog.Item<QComboBox>(id);
        ASSERT_NE(nullptr, combo);
        EXPECT_EQ(&dialog, combo->parentWidget());
        EXPECT_TRUE(SameFont(dialog.font(), combo->font()));
        // Made inside the dialog, a combo box has not built its popup for the font: that
        // cost every start the file manager's two.
        if (id != 9203) {
            EXPECT_FALSE(HasPopup(*combo));
        }
        // Calling view() is what makes the popup, so this line has to stay behind the check that
        // none exists yet.
        EXPECT_TRUE(SameFont(dialog.font(), combo->view()->font()));
        EXPECT_TRUE(HasPopup(*combo));
    }
}

TEST(CUnicodeDialog, TheTemplateMakesItsControlsByIdWithCatalogueTexts)
{
    qx::test::ScopedCatalogue catalogue("9100\tVorlage\n");
    TestDialog dialog;
    // 160 by 60 dialog units come out as 240 by 98 pixels.
    EXPECT_EQ(QSize(240, 98), dialog.size());
    auto* label = dialog.Item<QLabel>(9001);
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(QString::fromUtf8("Ωμέγα Zeile"), label->text());
    EXPECT_EQ(qx::ui::IdDialog::Dlu(7, 7, 120, 10), label->geometry());
    EXPECT_EQ(QString(), dialog.Item<QLabel>(9002)->text());
    EXPECT_NE(nullptr, dialog.Item<QPushButton>(1));
}

TEST(CUnicodeDialog, OnInitDialogTakesTheTemplateCaptionAsTitle)
{
    qx::test::ScopedCatalogue catalogue;
    TestDialog dialog;
    // Construction alone sets no title; it arrives with OnInitDialog during the run.
    EXPECT_EQ("", dialog.GetTitleUtf8());
    std::string during;
    // The callback runs while the dialog is up, which is the moment whose title matters; 1 is the
    // answer that DoModal returns.
    ModalHost::Expect(ModalAnswer{1, {}, [&](QWidget&) { during = dialog.GetTitleUtf8(); }});
    EXPECT_EQ(1, dialog.DoModal());
    EXPECT_EQ("Ωμέγα Zeile", during);
    ASSERT_EQ(1u, ModalHost::Log().size());
    EXPECT_EQ("Ωμέγα Zeile", ModalHost::Log()[0].caption);
}

TEST(CUnicodeDialog, WindowTextIsUtf8AndInvalidUtf8GivesAnEmptyTitle)
{
    qx::test::ScopedCatalogue catalogue;
    TestDialog dialog;
    dialog.show();
    dialog.SetWindowText("Ελληνικά 中文");
    EXPECT_EQ("Ελληνικά 中文", dialog.GetTitleUtf8());
    EXPECT_EQ(QString::fromUtf8("Ελληνικά 中文"), dialog.windowTitle());
    // Invalid UTF-8 clears the title set before instead of leaving it in place.
    dialog.SetWindowText("\xC3\x28");
    EXPECT_EQ("", dialog.GetTitleUtf8());
    EXPECT_EQ(QString(), dialog.windowTitle());
    // Gives the dialog a title again, so that the empty one after the next call is a real change.
    dialog.SetUnicodeTitle(u"Ωμέγα");
    EXPECT_EQ(QString::fromUtf8("Ωμέγα"), dialog.windowTitle());
    dialog.SetUnicodeTitleUtf8("\xC3\x28");
    EXPECT_EQ(u"", dialog.GetUnicodeTitle());
    dialog.hide();
}

TEST(CUnicodeDialog, SetUnicodeInputReturnsThePreviousSetting)
{
    TestDialog dialog;
    EXPECT_FALSE(dialog.IsUnicodeInput());
    // Returning the old value lets a caller switch the setting and put it back later.
    EXPECT_FALSE(dialog.SetUnicodeInput(true));
    EXPECT_TRUE(dialog.SetUnicodeInput(false));
    EXPECT_FALSE(dialog.SetUnicodeInput(false));
}

TEST(CUnicodeDialog, ShowingLocksTheEditorHidingAndDestroyingFreeIt)
{
    qx::test::ScopedUiHooks hooks;
    RecordingEditorController controller;
    FakeEditorViewport viewport(&controller);
    qx::test::UseEditorViewport(&viewport);
    // Held by pointer so the test can destroy it and look at the calls afterwards. Controller and
    // viewport are declared earlier and so outlive it.
    auto dialog = std::make_unique<TestDialog>();
    EXPECT_TRUE(controller.calls.empty());
    dialog->show();
    EXPECT_EQ((std::vector<bool>{false}), controller.calls);
    dialog->hide();
    EXPECT_EQ((std::vector<bool>{false, true}), controller.calls);
    dialog.reset();
    // Destruction frees the editor once more although hiding already did, so freeing must bear
    // being repeated.
    EXPECT_EQ((std::vector<bool>{false, true, true}), controller.calls);
}

TEST(CUnicodeDialog, ADialogWithoutTheLockLeavesTheEditorAlone)
{
    qx::test::ScopedUiHooks hooks;
    RecordingEditorController controller;
    FakeEditorViewport viewport(&controller);
    qx::test::UseEditorViewport(&viewport);
    {
        // The inner scope ends the dialog before the check, so calls from its destructor would be
        // seen as well.
        TestDialog dialog;
        // afterInit runs within show() and before the lock is taken, so switching the lock off
        // there is early enough.
        dialog.afterInit = [](TestDialog& d) { d.SetEditorLock(false); };
        dialog.show();
        dialog.hide();
    }
    EXPECT_TRUE(controller.calls.empty());
}

TEST(CUnicodeDialog, NoEditorOrAThrowingEditorStillShowsTheDialog)
{
    qx::test::ScopedUiHooks hooks;
    RecordingEditorController controller;
    // The controller throws before it records anything, which is why the list is still empty at
    // the end.
    controller.Throw(true);
    FakeEditorViewport viewport(&controller);
    FakeEditorViewport noController(nullptr);
    // No viewport, a viewport without a controller, and a controller that throws. The list type is
    // spelled out because nullptr and the fakes' addresses share no type that could be deduced.
    for (qx::IEditorViewport* v : std::initializer_list<qx::IEditorViewport*>{nullptr, &noController, &viewport}) {
        qx::test::UseEditorViewport(v);
        TestDialog dialog;
        dialog.show();
        EXPECT_TRUE(dialog.isVisible());
        dialog.hide();
    }
    EXPECT_TRUE(controller.calls.empty());
}

TEST(CUnicodeDialog, ARunIsLoggedWithTheCaptionItsOnInitDialogSets)
{
    qx::test::ScopedCatalogue catalogue;
    TestDialog dialog;
    // Replaces the template's caption, and the log has to show the replacement: the caption is
    // read after OnInitDialog.
    dialog.afterInit = [](TestDialog& d) { d.SetUnicodeTitleUtf8("Ωμέγα"); };
    ModalHost::Expect(2);
    EXPECT_EQ(2, dialog.DoModal());
    ASSERT_EQ(1u, ModalHost::Log().size());
    EXPECT_EQ("Ωμέγα", ModalHost::Log()[0].caption);
    EXPECT_EQ(qx::ui::ModalKind::Dialog, ModalHost::Log()[0].kind);
}

TEST(CUnicodeDialog, CustomColoursGiveStaticsBlackOnGreyAndTheDialogItsBackground)
{
    TestDialog custom(true);
    TestDialog plain(false);
    QLabel* control = custom.Item<QLabel>(9001);
    // All three bytes are equal, so the order of red, green and blue in a COLORREF makes no
    // difference here.
    const qx::ui::COLORREF grey = 0xEAEAEA;
    EXPECT_EQ(grey, CUnicodeDialog::GetDialogBkColor());
    EXPECT_EQ(0u, CUnicodeDialog::GetStaticTextColor());

    qx::test::RecordingDeviceContext dc;
    // Any colour but black, so that the zero read below must come from OnCtlColor.
    dc.SetTextColor(0x123456);
    qx::ui::Brush brush = custom.OnCtlColor(&dc, control, qx::appui::CTLCOLOR_STATIC);
    EXPECT_EQ(grey, brush.color);
    EXPECT_EQ(grey, dc.GetBkColor());
    EXPECT_EQ(0u, dc.GetTextColor());

    brush = custom.OnCtlColor(&dc, custom.Item<QPushButton>(1), qx::appui::CTLCOLOR_BTN);
    EXPECT_EQ(grey, dc.GetBkColor());
    // A push button is filled with the palette's button colour even in a dialog with custom
    // colours.
    EXPECT_EQ(qx::appui::ToColorRef(custom.palette().color(QPalette::Button)), brush.color);

    brush = custom.OnCtlColor(&dc, &custom, qx::appui::CTLCOLOR_DLG);
    EXPECT_EQ(grey, brush.color);

    // Without custom colours every kind keeps the palette's colours.
    const qx::ui::COLORREF window = qx::appui::ToColorRef(plain.palette().color(QPalette::Window));
    for (unsigned kind : {qx::appui::CTLCOLOR_STATIC, qx::appui::CTLCOLOR_DLG}) {
        SCOPED_TRACE(kind);
        // The device context still carries grey and black from the calls above, so the palette's
        // colours must be set anew and not just left.
        brush = plain.OnCtlColor(&dc, &plain, kind);
        EXPECT_EQ(window, brush.color);
        EXPECT_EQ(window, dc.GetBkColor());
        EXPECT_EQ(qx::appui::ToColorRef(plain.palette().color(QPalette::WindowText)), dc.GetTextColor());
    }
}

TEST(CUnicodeDialog, AControlsNotificationReachesOnControlNotifyAndAClickOnCommand)
{
    TestDialog dialog;
    // The control's number and the code arrive together as one pair, 9001 and 1.
    qx::appui::SendCommand(*dialog.GetDlgItem(9001), 1);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{9001, 1}}), dialog.notifications);
    // A control outside any dialog tells nobody.
    QLabel alone;
    // Bears the same number as the dialog's label, so the absence of a dialog is the only
    // difference.
    alone.setObjectName("9001");
    qx::appui::SendCommand(alone, 1);
    EXPECT_EQ(1u, dialog.notifications.size());
}
