/*
 * Checks the property page of a logo together with the arithmetic rules behind its rotation and
 * size commands. The fixture fills the database with two vector logos and a bitmap, places one
 * logo in the model and shows the page on it. Tests set a control, call the page's handler or Save
 * directly, and read the effect from the component, the undo list and the log of modal messages.
 * Answers to message boxes and dialogs are queued before the call that opens them, and a pending
 * count of zero afterwards proves that they were used.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <vector>

#include "app/components/CGraphLogoComponent.h"
#include "app/editcmds/CGraphFillParameterBaseDlg.h"
#include "app/editcmds/layout/CGraphLogoPP.h"
#include "app/editcmds/layout/LogoPageRules.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/dbclient/MarkingField.h"
#include "app/editor/CGraphViewport.h"
#include "app/editorbase/CGraphTextProperties.h"
#include <QComboBox>
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphPrimitive.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editcmds/layout/LayoutFixture.h"

using namespace qx::editcmds;
using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

// A quarter turn is 900 and a whole turn 3600. Where a further quarter would reach the full turn,
// the step goes back three quarters instead: 2699 + 900 = 3599 is still allowed, but 2700 takes
// -2700 and lands on 0, and 3000 lands on 300. The minus direction mirrors this with negative
// angles.
TEST(LogoPageRules, QuarterTurnsStayWithinOneTurn)
{
    struct Case {
        int rotation;
        bool plus;
        int step;
    };
    for (const Case& c : {Case{3000, true, -2700}, Case{0, true, 900}, Case{2699, true, 900}, Case{2700, true, -2700},
                          Case{-3000, false, 2700}, Case{0, false, -900}, Case{-2699, false, -900}})
        EXPECT_EQ(QuarterTurnStep(c.rotation, c.plus), c.step) << c.rotation << (c.plus ? "+" : "-");
}

// The arguments are new and old width, then new and old height. With the lock on, a changed width
// sets both factors: 200 / 100 = 2 wins over 150 / 100. Only with the width unchanged does the
// height decide, as in 50 / 100 = 0.5. Unlocked, the height keeps its own factor of 1.5.
TEST(LogoPageRules, ProportionsFollowTheChangedSideWithoutMinimum)
{
    double fx = 0, fy = 0;
    ProportionalFactors(200, 100, 150, 100, true, fx, fy);
    EXPECT_EQ(fx, 2.0);
    EXPECT_EQ(fy, 2.0);
    ProportionalFactors(100, 100, 50, 100, true, fx, fy);
    EXPECT_EQ(fx, 0.5) << "the width unchanged: it follows the height";
    EXPECT_EQ(fy, 0.5);
    ProportionalFactors(200, 100, 150, 100, false, fx, fy);
    EXPECT_EQ(fy, 1.5);
    // 0.001 / 100 = 0.00001 must come through as it is. The quotient is not exact in binary, hence
    // the comparison with a tolerance, unlike the exact 2.0, 0.5 and 1.5 above.
    ProportionalFactors(0.001, 100, 100, 100, true, fx, fy);
    EXPECT_DOUBLE_EQ(fx, 0.00001) << "no minimum correction";
    EXPECT_DOUBLE_EQ(fy, 0.00001);
}

// Fixture with a page shown on a placed logo. The page is owned here, while the component belongs
// to the model and is merely pointed to.
class LogoPage : public qx::test::LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        AddParameterSet(2, nullptr);
        // Logos draw 10 mm high: these draw 35.7 x 10 and 800 x 10 mm.
        AddVectorLogo("Klein", 357000, 100000);
        AddVectorLogo("Riesig", 8000000, 100000);
        auto* bitmap = new CScaleBitmap(&db);
        bitmap->SetWidth(200);
        bitmap->SetHeight(50);
        ASSERT_TRUE(db.InsertEntry(bitmap, "Logo", "Bild"));
        // Has to agree with the entries inserted above, two vector logos and one bitmap; raise it
        // when adding another.
        logoCount = 3;
        auto logo = std::make_unique<CGraphLogoComponent>();
        logo->SetLogoName("Klein");
        logo->SetLayerId(2, false);
        // A box of 10 x 10 mm, with the top above the bottom in value: the vertical axis points
        // upwards.
        logo->m_fLeft = 10.0f;
        logo->m_fBottom = 10.0f;
        logo->m_fRight = 20.0f;
        logo->m_fTop = 20.0f;
        logo->UpdateTemplate();
        component = static_cast<CGraphLogoComponent*>(model->Append(std::move(logo)));
        page = std::make_unique<CGraphLogoPP>();
        // The page gets its target before it is shown, and the events pending after show() are
        // handled before a test reads the controls.
        page->SetTarget(component, model.get(), controller.get());
        page->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The page holds plain pointers to the component, the model and the controller, so it goes
        // before the base class tears its part down.
        page.reset();
        LayoutTest::TearDown();
    }
    // A vector logo: a rectangle of that size.
    void AddVectorLogo(const char* name, float width, float height)
    {
        auto* logo = new CGraphObject(&db);
        auto* polygon = new CGraphPolygon();
        // The corners run around the rectangle from the origin, in 10000 units per millimetre of
        // the drawn size.
        const CPointF corners[] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
        polygon->AddPrimitive(new CGraphDot(corners[0]));
        // Four sides from four corners: the modulo makes the last side, i = 3, end at corner 0
        // where the starting dot lies.
        for (int i = 0; i < 4; ++i)
            polygon->AddPrimitive(new CGraphVector(corners[i], corners[(i + 1) % 4]));
        polygon->m_bClosed = true;
        auto* shape = new CGraphShape();
        shape->AddPolygon(polygon);
        // A failed assertion leaves this helper alone, not its caller; GoogleTest then skips the
        // test body because SetUp had a fatal failure.
        ASSERT_TRUE(logo->AddShape(shape));
        logo->SetWidth(static_cast<std::int32_t>(width));
        logo->SetHeight(static_cast<std::int32_t>(height));
        ASSERT_TRUE(db.InsertEntry(logo, "Logo", name));
    }
    // Picks the entry by name and then calls the handler itself, so the page reacts as it does to
    // a choice in the list.
    void Choose(const char* name)
    {
        auto* logos = FindControl<CUniComboBox>(page.get(), CGraphLogoPP::IDC_LOGO);
        logos->setCurrentIndex(logos->FindText(name));
        page->OnNewLogo();
    }

    CGraphLogoComponent* component = nullptr;
    std::unique_ptr<CGraphLogoPP> page;
};

// Choosing a logo resizes the box to the size the logo draws at, cut to whole millimetres and
// limited to 600, with the left top corner fixed.
TEST_F(LogoPage, ANewLogoSizesTheBoxToWholeMillimetresUpTo600)
{
    Choose("Klein");
    // 357000 / 100000 x 10 mm gives 35.7 mm. The expected 35 shows that the fraction is cut off;
    // rounding would give 36.
    EXPECT_FLOAT_EQ(component->m_fRight - component->m_fLeft, 35.0f);
    EXPECT_FLOAT_EQ(component->m_fTop - component->m_fBottom, 10.0f);
    EXPECT_FLOAT_EQ(component->m_fLeft, 10.0f) << "from the left top corner";
    EXPECT_FLOAT_EQ(component->m_fTop, 20.0f);

    Choose("Riesig");
    EXPECT_EQ(component->GetLogoName(), "Riesig");
    // The drawn width of 800 mm exceeds the limit. Both sides then come out at 600, so the box is
    // square although the logo itself draws just 10 mm high.
    EXPECT_FLOAT_EQ(component->m_fRight - component->m_fLeft, 600.0f);
    EXPECT_FLOAT_EQ(component->m_fTop - component->m_fBottom, 600.0f);
}

// Empty text and a lone minus sign are both no number. Each apply must show one message, send no
// command, leave the box alone and put the former text back into the field.
TEST_F(LogoPage, AFieldThatHoldsNoNumberIsRefusedAndTheLogoKeepsItsGeometry)
{
    using P = CGraphLogoPP;
    struct Case {
        int field;
        const char* typed;
        void (P::*apply)();
    } cases[] = {
        {P::IDC_X, "", &P::OnApplyPosition},      {P::IDC_Y, "-", &P::OnApplyPosition},
        {P::IDC_WIDTH, "", &P::OnApplySize},      {P::IDC_HEIGHT, "", &P::OnApplySize},
        {P::IDC_ROTATION, "", &P::OnApplyRotation}, {P::IDC_ROTATION, "-", &P::OnApplyRotation},
    };
    // Turned first, so that a rotation read as 0 would show.
    auto* rotation = FindControl<CNumEdit>(page.get(), P::IDC_ROTATION);
    ASSERT_NE(rotation, nullptr);
    // The applied turn is the one undo step that exists before the cases run, and their checks
    // count against it.
    rotation->setText("30");
    page->OnApplyRotation();
    const std::size_t steps = model->GetHistory().GetUndoList().size();
    ASSERT_EQ(steps, 1u);
    const qx::diagram::IntRect bounds = component->GetBounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " '" << c.typed << "'");
        auto* field = FindControl<CNumEdit>(page.get(), c.field);
        ASSERT_NE(field, nullptr);
        // Read before the bad text goes in, because the refusal has to restore exactly this.
        const QString shown = field->text();
        // One message box is expected per case, answered with the result 1.
        ModalHost::Expect(1);
        field->setText(QString::fromUtf8(c.typed));
        (page.get()->*c.apply)();
        EXPECT_EQ(model->GetHistory().GetUndoList().size(), steps);
        const qx::diagram::IntRect now = component->GetBounds();
        EXPECT_TRUE(now.left == bounds.left && now.top == bounds.top && now.right == bounds.right &&
                    now.bottom == bounds.bottom);
        EXPECT_EQ(field->text(), shown);
        ASSERT_FALSE(ModalHost::Log().empty());
        EXPECT_EQ(ModalHost::Log().back().text, "Geben Sie eine Zahl ein.");
    }
    // The field was given "30" and holds "30.0": after the refusals it shows the page's own format
    // of the applied angle.
    EXPECT_EQ(rotation->text().toStdString(), "30.0");
}

// With an empty job name the choice alone changes neither box nor name and adds no undo step. The
// name stays pending in the list until Save writes it as a single command.
TEST_F(LogoPage, WithoutJobTheBoxStaysAndTheNameGoesWithTheNextApply)
{
    client->SetActualJobName("");
    const float right = component->m_fRight;
    const std::size_t before = model->GetHistory().GetUndoList().size();
    Choose("Riesig");
    // Compared exactly: a box that nobody wrote to must hold the identical float.
    EXPECT_EQ(component->m_fRight, right);
    EXPECT_EQ(component->GetLogoName(), "Klein");
    EXPECT_EQ(model->GetHistory().GetUndoList().size(), before);
    page->Save();
    EXPECT_EQ(component->GetLogoName(), "Riesig");
    EXPECT_EQ(model->GetHistory().GetUndoList().size(), before + 1);
}

// The lock a placed logo gets holds over the page's refreshes and makes a new width take the
// height along; the user's click takes it off for good, and a refresh leaves it off.
TEST_F(LogoPage, TheProportionLockHoldsOverRefreshesUntilTheUserTakesItOff)
{
    auto* keep = FindControl<QCheckBox>(page.get(), CGraphLogoPP::IDC_KEEP);
    ASSERT_NE(keep, nullptr);
    EXPECT_FALSE(keep->isChecked()) << "a logo may change its sides apart";
    EXPECT_TRUE(keep->isEnabled());

    page->SetProportionLock(true);
    // Load refreshes the page from the component, and the lock must survive it since it is state
    // of the page.
    page->Load();
    EXPECT_TRUE(keep->isChecked());
    EXPECT_TRUE(page->IsKeepRatio());
    const qx::diagram::IntRect was = component->GetBounds();
    // The field takes the units of the bounds, so the doubled width can be passed unconverted. The
    // checks below allow 2 units of rounding.
    FindControl<CNumEdit>(page.get(), CGraphLogoPP::IDC_WIDTH)->SetScaledValue(2 * (was.right - was.left));
    page->OnApplySize();
    qx::diagram::IntRect now = component->GetBounds();
    EXPECT_NEAR(now.right - now.left, 2.0 * (was.right - was.left), 2);
    EXPECT_NEAR(now.bottom - now.top, 2.0 * (was.bottom - was.top), 2) << "the height follows";

    // A real click runs the path of the user's choice, unlike SetProportionLock above.
    keep->click();
    EXPECT_FALSE(page->IsKeepRatio());
    page->Load();
    EXPECT_FALSE(keep->isChecked());
    // Read again because the locked resize has doubled the box. From here the width grows by
    // 100000 units and the height must not move.
    const qx::diagram::IntRect before = component->GetBounds();
    FindControl<CNumEdit>(page.get(), CGraphLogoPP::IDC_WIDTH)->SetScaledValue(before.right - before.left + 100000);
    page->OnApplySize();
    now = component->GetBounds();
    EXPECT_NEAR(now.bottom - now.top, before.bottom - before.top, 2) << "unlocked: the height stays";
}

// The stored name is in no list entry. The page then falls back to showing entry 0 and disables
// the fill button, yet loading must not write that fallback into the component.
TEST_F(LogoPage, AMissingLogoShowsTheFirstEntryWithoutFill)
{
    component->SetLogoName("Verschwunden");
    page->Load();
    auto* logos = FindControl<CUniComboBox>(page.get(), CGraphLogoPP::IDC_LOGO);
    EXPECT_EQ(logos->currentIndex(), 0);
    EXPECT_FALSE(FindControl(page.get(), CGraphLogoPP::IDC_FILL)->isEnabled());
    EXPECT_EQ(component->GetLogoName(), "Verschwunden") << "kept until an apply";
}

// The same button opens one of two dialogs, chosen by the kind of logo. The scripted answers
// inspect the dialog that appears and cancel it, so nothing is changed.
TEST_F(LogoPage, FillOpensTheDisplayDialogForBitmapsAndTheFillDialogForVectors)
{
    // The fill dialog the page opens on its logo, whether it allows filling.
    std::vector<bool> fillAllowed;
    // Builds a fresh answer per use, as two vector logos are tried. It records the flag of the
    // opened dialog for the comparison at the end.
    auto fillDialog = [&] {
        return ModalAnswer{qx::ui::IDCANCEL, {}, [&](QWidget& shown) {
                               auto* fill = dynamic_cast<CGraphFillParameterBaseDlg*>(&shown);
                               ASSERT_NE(fill, nullptr) << shown.windowTitle().toStdString();
                               EXPECT_EQ(fill->m_pComponent, component);
                               EXPECT_EQ(fill->m_pController, controller.get());
                               EXPECT_EQ(fill->m_pHost, nullptr) << "a page without a host";
                               fillAllowed.push_back(fill->m_bFillAllowed);
                           }};
    };
    Choose("Bild");
    EXPECT_TRUE(FindControl(page.get(), CGraphLogoPP::IDC_FILL)->isEnabled());
    ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [](QWidget& shown) {
                                      EXPECT_EQ(shown.windowTitle().toStdString(), "Logo Eigenschaften");
                                      // The type is checked besides the title, to be sure that a
                                      // bitmap does not get the fill dialog.
                                      EXPECT_EQ(dynamic_cast<CGraphFillParameterBaseDlg*>(&shown), nullptr);
                                      qx::test::SaveGrab(shown, "logo-page-display-dialog");
                                  }});
    page->DispatchCommand(CGraphLogoPP::IDC_FILL);
    // Without this, a dialog that never opened would go unnoticed, since the checks inside its
    // answer would just not run.
    EXPECT_EQ(ModalHost::PendingAnswers(), 0u);

    Choose("Riesig");
    EXPECT_EQ(page->GetShownLogoName(), "Riesig");
    // No shape with its area flag: filling is not allowed in the fill dialog.
    auto* riesig = dynamic_cast<CGraphObject*>(db.GetEntry("Logo", "Riesig"));
    ASSERT_NE(riesig, nullptr);
    // The logo has one shape, so clearing its flag leaves none with an area. \"Klein\" keeps its
    // flag and serves as the opposite case.
    riesig->GetShape(0)->SetArea(false);
    ModalHost::Expect(fillDialog());
    page->DispatchCommand(CGraphLogoPP::IDC_FILL);
    Choose("Klein");
    ModalHost::Expect(fillDialog());
    page->DispatchCommand(CGraphLogoPP::IDC_FILL);
    EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
    // In the order opened: \"Riesig\" without an area may not be filled, \"Klein\" may.
    EXPECT_EQ(fillAllowed, (std::vector<bool>{false, true}));
}

// Runs the same change three times: a small ellipse refuses it, a large ellipse accepts it, and
// the small size accepts it once the field is not elliptic.
TEST_F(LogoPage, AnEllipticFieldsRectangleLimitsThePagesCommands)
{
    // The index change of a logo at 10..20 mm: the field's rectangle limits it only while
    // the field is elliptic; a refusal leaves the index and the undo list as they were.
    struct Case {
        bool elliptic;
        double halfAxes;  // of the field
        bool applied;
    } cases[] = {{true, 50000, false}, {true, 5000000, true}, {false, 50000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elliptic) + " " + std::to_string(c.halfAxes));
        qx::SetEllipticMarkingField(c.elliptic);
        // The source keeps a reference to the loop's case, so it is replaced by an empty one
        // before the next round.
        viewport->SetFieldSource([&c](MarkingFieldInput& in) {
            in.bElliptic = c.elliptic;
            in.e = in.f = in.eDb = in.fDb = in.x = in.y = in.xDb = in.yDb = c.halfAxes;
            in.x1 = in.y1 = -10000;
            in.x2 = in.y2 = 10000;
            return true;
        });
        const auto* index = component->GetProperties().Find(CGraphTwoIntProperty::kParameterId);
        ASSERT_NE(index, nullptr);
        const int before = index->GetInt();
        const std::size_t undo = model->GetHistory().GetUndoList().size();
        // Chooses list position 1 if the index is 1 and position 0 otherwise, so the choice
        // differs from the present value whatever the round before has left.
        FindControl<QComboBox>(page.get(), CGraphLogoPP::IDC_INDEX)->setCurrentIndex(before == 1 ? 1 : 0);
        if (!c.applied)
            ModalHost::Expect(qx::ui::IDOK);  // the refusal's message
        page->Save();
        // The elliptic setting is made through a free function and not through the fixture, so it
        // is put back before other tests run.
        qx::SetEllipticMarkingField(false);
        viewport->SetFieldSource({});
        // Looked up again instead of using the pointer from before the save, as a command may have
        // put another property object in its place.
        index = component->GetProperties().Find(CGraphTwoIntProperty::kParameterId);
        EXPECT_EQ(index->GetInt() != before, c.applied);
        // An applied change is one undo step; a refused one adds none.
        EXPECT_EQ(model->GetHistory().GetUndoList().size(), undo + (c.applied ? 1u : 0u));
        EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
    }
}

// Looks at the page as drawn: size in dialog units converted to pixels, grey near the corner, no
// cut-off text, no visible close button and the three logos of the fixture in the list.
TEST_F(LogoPage, PageShowsItsFieldsOnTheGreyGround)
{
    page->resize(qx::ui::IdDialog::DluX(451), qx::ui::IdDialog::DluY(34));
    const QImage grab = qx::test::SaveGrab(*page, "logo-page");
    EXPECT_EQ(qx::test::PixelAt(grab, 1, 1), (qx::test::Rgb{234, 234, 234}));
    EXPECT_EQ("", qx::test::ClippedTexts(*page));
    EXPECT_FALSE(FindControl(page.get(), CGraphLogoPP::IDC_CLOSE)->isVisible());
    EXPECT_EQ(FindControl<CUniComboBox>(page.get(), CGraphLogoPP::IDC_LOGO)->count(), 3);
}

}  // namespace
