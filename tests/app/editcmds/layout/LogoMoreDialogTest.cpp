/*
 * Checks the dialog that edits a logo's fill type and its inverted and scalable flags, from the
 * hint number it computes for a change to the commands it sends to the model. The fixture places
 * one vector logo in the model, and its Run helper queues a scripted answer, opens the dialog on
 * that logo and presses OK from inside the answer. Results are then read back from two places: the
 * logo's fill property and the length of the undo list. The answer has to be queued before
 * DoModal, because the modal call is what consumes it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>

#include "app/components/CGraphLogoComponent.h"
#include "app/editcmds/layout/CGraphLogoMoreDlg.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "platform/diagram/History.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editcmds/layout/LayoutFixture.h"
#include "tests/core/templatetext/TestLogo.h"

using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

// Each row is compared with the same start: mode 1, not inverted, scalable. A changed inverted
// flag gives 11 whether or not the mode changed too; the mode alone gives 10. A changed scalable
// flag is ored on top: all three changed give 11 | 12 = 15. No change gives 0.
TEST(LogoMoreHint, InvertedFirstThenModeAndScalableOred)
{
    struct Case {
        int mode;
        bool inverted, scalable;
        std::uint32_t hint;
    };
    // Against mode 1, not inverted, scalable.
    for (const Case& c : {Case{1, true, true, 11}, Case{0, true, true, 11}, Case{0, false, true, 10},
                          Case{1, false, false, 12}, Case{0, true, false, 15}, Case{1, false, true, 0}})
        EXPECT_EQ(CGraphLogoMoreDlg::ChangeHint(1, false, true, c.mode, c.inverted, c.scalable), c.hint)
            << c.mode << c.inverted << c.scalable;
}

// Fixture with one logo in the model. The component pointer is not owning: the model took the
// object over in Append, so it may be used just as long as the node stays in the model.
class LogoMoreDialog : public qx::test::LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        qx::test::AddVectorLogo(db, "Bild", 10000, 10000);
        auto logo = std::make_unique<CGraphLogoComponent>();
        logo->SetLogoName("Bild");
        logo->SetLayerId(2, false);
        logo->UpdateTemplate();
        component = static_cast<CGraphLogoComponent*>(model->Append(std::move(logo)));
    }
    // Looks the property up anew at each call, so a value read after a command or an undo is the
    // current one. The logo must have a fill property, since the cast result is dereferenced
    // unchecked.
    const CGraphFillProperties& Fill() const
    {
        return *dynamic_cast<const CGraphFillProperties*>(
            component->GetProperties().Find(CGraphFillProperties::kPropertyId));
    }
    // Runs the dialog, changing the controls as told, and presses OK.
    int Run(std::function<void(QWidget&)> change, const std::string& grab = {})
    {
        CGraphLogoMoreDlg dialog;
        dialog.SetTarget(component, model.get(), controller.get());
        // The answer's -1 leaves the result to the button clicked in the callback: OK here makes
        // DoModal return IDOK, and the cancel test gets IDCANCEL the same way.
        ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                          EXPECT_EQ(shown.windowTitle().toStdString(), "Logo Eigenschaften");
                                          EXPECT_FALSE(FindControl<QCheckBox>(&shown, CGraphLogoMoreDlg::IDC_SCALABLE)
                                                           ->isEnabled());
                                          // Run({}) passes an empty function, and calling that
                                          // would throw.
                                          if (change)
                                              change(shown);
                                          // Grabbed after the change and before the click, while
                                          // the dialog is still open.
                                          if (!grab.empty()) {
                                              qx::test::SaveGrab(shown, grab);
                                              EXPECT_EQ("", qx::test::ClippedTexts(shown));
                                          }
                                          FindControl<QAbstractButton>(&shown, CGraphLogoMoreDlg::IDC_OK)->click();
                                      }});
        return dialog.DoModal();
    }
    // Tests compare this with a count taken earlier, so steps already in the list do not matter.
    std::size_t Undoable() const { return model->GetHistory().GetUndoList().size(); }

    CGraphLogoComponent* component = nullptr;
};

// Three runs in a row on the same logo: no change, one change, two changes at once. The undo count
// grows by 0, 1 and 1.
TEST_F(LogoMoreDialog, ShowsTheFillValuesAndSendsOneCommandPerChange)
{
    // The later switch to points, fill type 0, proves something only if the logo starts with
    // another type.
    ASSERT_EQ(Fill().GetIntValue(CGraphFillProperties::kFillType), 1);
    const std::size_t before = Undoable();
    EXPECT_EQ(Run({}, "logo-more-dialog"), qx::ui::IDOK);
    EXPECT_EQ(Undoable(), before) << "nothing changed, nothing sent";

    EXPECT_EQ(Run([](QWidget& shown) {
                  FindControl<QCheckBox>(&shown, CGraphLogoMoreDlg::IDC_INVERTED)->setChecked(true);
              }),
              qx::ui::IDOK);
    EXPECT_EQ(Undoable(), before + 1);
    EXPECT_EQ(Fill().GetIntValue(CGraphFillProperties::kInverted), 1);

    EXPECT_EQ(Run([](QWidget& shown) {
                  // A new dialog object is opened here, so the checked box shows that the value
                  // was loaded from the logo.
                  EXPECT_TRUE(FindControl<QCheckBox>(&shown, CGraphLogoMoreDlg::IDC_INVERTED)->isChecked());
                  FindControl<QCheckBox>(&shown, CGraphLogoMoreDlg::IDC_INVERTED)->setChecked(false);
                  FindControl<QRadioButton>(&shown, CGraphLogoMoreDlg::IDC_POINTS)->setChecked(true);
              }),
              qx::ui::IDOK);
    EXPECT_EQ(Undoable(), before + 2) << "mode and inverted together: one command";
    EXPECT_EQ(Fill().GetIntValue(CGraphFillProperties::kFillType), 0);
    EXPECT_EQ(Fill().GetIntValue(CGraphFillProperties::kInverted), 0);

    // A single undo has to bring the fill type back to 1, although the last command also carried
    // the inverted flag.
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(Fill().GetIntValue(CGraphFillProperties::kFillType), 1);
}

// Covers the two ways out that must send nothing: a dialog without a component, and a cancel after
// a change.
TEST_F(LogoMoreDialog, WithoutComponentItClosesAtOnce)
{
    CGraphLogoMoreDlg dialog;
    dialog.SetTarget(nullptr, model.get(), controller.get());
    // The queued answer says IDOK on purpose: the IDCANCEL expected below can then come only from
    // the dialog itself.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [](QWidget& shown) { EXPECT_FALSE(shown.isVisible()); }});
    EXPECT_EQ(dialog.DoModal(), qx::ui::IDCANCEL);

    CGraphLogoMoreDlg cancelled;
    cancelled.SetTarget(component, model.get(), controller.get());
    const std::size_t before = Undoable();
    ModalHost::Expect(ModalAnswer{-1, {}, [](QWidget& shown) {
                                      // The box is changed before the cancel, so an unchanged undo
                                      // count shows that the edit was dropped and not merely
                                      // absent.
                                      FindControl<QCheckBox>(&shown, CGraphLogoMoreDlg::IDC_INVERTED)->setChecked(true);
                                      FindControl<QAbstractButton>(&shown, CGraphLogoMoreDlg::IDC_CANCEL)->click();
                                  }});
    EXPECT_EQ(cancelled.DoModal(), qx::ui::IDCANCEL);
    EXPECT_EQ(Undoable(), before);
}

}  // namespace
