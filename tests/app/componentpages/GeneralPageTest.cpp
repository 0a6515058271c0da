/*
 * Tests the property page shown for a group: what it displays when the members agree or differ,
 * and how its lists, fields, spins and fill dialog change them. The tests group two components in
 * the model, open the page with ShowGeneral, and then work the controls or call the page's
 * handlers directly. Commands counts the commands sent, which tells one undo step from several and
 * a refused entry from an applied one. Group keeps its rectangles in members, where the tests read
 * back what a group command did to each.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/componentpages/CGraphTextOutlinePP.h"
#include "app/editcmds/PageControls.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayer.h"
#include "platform/diagram/Node.h"
#include "tests/app/componentpages/PageFixture.h"

using qx::test::FindControl;
using P = CGraphTextOutlinePP;

namespace {

// Model units per millimetre; one step of the X spin moves a group by this much.
constexpr int kMm = 10000;

class GeneralPage : public qx::test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // Layer 1 has to exist before a test puts a member on it.
        model->GetLayerList()->AddLayer(qx::test::Layer(1, 2));
    }
    // Two rectangles with the indexes and layers given, grouped.
    Node* Group(int index1, int index2, int layer1 = 0, int layer2 = 0)
    {
        // The rectangles cover 0 to 10 mm and 20 to 30 mm, so the group is 30 mm wide and 10 mm
        // high.
        auto a = qx::test::Rect(layer1, 0, 0, 10 * kMm, 10 * kMm);
        auto b = qx::test::Rect(layer2, 20 * kMm, 0, 30 * kMm, 10 * kMm);
        a->SetParameterIndex(index1, 0);
        b->SetParameterIndex(index2, 0);
        // Plain pointers, as Add takes over the rectangles. A second call replaces the list, so
        // members describes the latest group only.
        members = {Add(std::move(a)), Add(std::move(b))};
        return model->Group(members);
    }
    P* ShowGeneral(Node* node) { return Show<P>(CGraphPropertyContainer::kGeneral, node); }
    // The cast is unchecked: node must be a template component, as the rectangles from Group are.
    static int Index(const Node* node) { return static_cast<const CGraphTemplateComponent*>(node)->GetParameterIndex(); }
    std::vector<Node*> members;
};

TEST_F(GeneralPage, AGroupShowsAnIndexOnlyWhenItsMembersAgree)
{
    AddParameterSet(3, "3");
    P* page = ShowGeneral(Group(2, 3));
    auto* list = FindControl<QComboBox>(page, P::IDC_INDEX);
    ASSERT_EQ(list->count(), 3);
    // The members have indexes 2 and 3, so no entry may be selected; -1 is Qt's value for that.
    EXPECT_EQ(list->currentIndex(), -1);
    // Choosing 1 sets both in one undo step that carries the group.
    list->setCurrentIndex(0);
    // The handler is called by hand after the entry is set in code, and exactly one command must
    // come out of it for both members.
    page->OnIndexChanged();
    ASSERT_EQ(Commands(), 1u);
    EXPECT_EQ(Index(members[0]), 1);
    EXPECT_EQ(Index(members[1]), 1);
    // Setting the same component again makes the page read its values anew. Entry 0 is index 1,
    // which both members now share.
    host->SetComponent(host->GetComponent());
    EXPECT_EQ(list->currentIndex(), 0);
    // One Undo has to give each member its own old index back, 2 and 3, not a common one.
    model->GetHistory().Undo();
    EXPECT_EQ(Index(members[0]), 2);
    EXPECT_EQ(Index(members[1]), 3);
}

TEST_F(GeneralPage, AGroupShowsItsLayerOnlyWhenItsMembersShareOne)
{
    struct Case {
        int layer1, layer2;
        const char* shown;
    } cases[] = {{1, 1, "L1"}, {0, 1, ""}};
    for (const Case& c : cases) {
        P* page = ShowGeneral(Group(1, 1, c.layer1, c.layer2));
        auto* list = FindControl<QComboBox>(page, P::IDC_LAYER);
        // No selection counts as an empty string, so the mixed case {0, 1} can be compared with ""
        // like a name.
        EXPECT_EQ(list->currentIndex() >= 0 ? list->currentText().toStdString() : std::string(), c.shown);
    }
}

TEST_F(GeneralPage, CodesInsideFixTheProportionsAndCannotBeFilled)
{
    // One code among the members is enough to lock the proportions, but the rectangle beside it
    // can still be filled. Filling is switched off only for the second group, where both members
    // are codes.
    auto rect = qx::test::Rect(0, 0, 0, 10 * kMm, 10 * kMm);
    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->GetSymbology()->SetCodeType(20);
    code->SetPoints({{20 * kMm, 0}, {20 * kMm, 10 * kMm}, {30 * kMm, 10 * kMm}, {30 * kMm, 0}});
    Node* mixed = model->Group({Add(std::move(rect)), Add(std::move(code))});
    P* page = ShowGeneral(mixed);
    auto* keep = FindControl<QCheckBox>(page, P::IDC_KEEP);
    EXPECT_TRUE(keep->isChecked());
    EXPECT_FALSE(keep->isEnabled());
    EXPECT_TRUE(host->IsKeepRatio());
    EXPECT_FALSE(host->IsFreeResize());
    EXPECT_TRUE(FindControl(page, P::IDC_FILL)->isEnabled());

    auto code1 = std::make_unique<CGraphBarcodeComponent>();
    auto code2 = std::make_unique<CGraphBarcodeComponent>();
    code1->SetPoints({{0, 20 * kMm}, {0, 30 * kMm}, {10 * kMm, 30 * kMm}, {10 * kMm, 20 * kMm}});
    code2->SetPoints({{20 * kMm, 20 * kMm}, {20 * kMm, 30 * kMm}, {30 * kMm, 30 * kMm}, {30 * kMm, 20 * kMm}});
    Node* codes = model->Group({Add(std::move(code1)), Add(std::move(code2))});
    // The page and keep pointers from the first call are used again, so the test relies on the
    // slot keeping the same page when the component changes.
    ShowGeneral(codes);
    EXPECT_FALSE(FindControl(page, P::IDC_FILL)->isEnabled());
    // A group of rectangles may be resized freely.
    ShowGeneral(Group(1, 1));
    // The lock set by the mixed group must not linger: the box is enabled and unchecked again for
    // a group without codes.
    EXPECT_TRUE(keep->isEnabled());
    EXPECT_FALSE(keep->isChecked());
    EXPECT_TRUE(host->IsFreeResize());
}

TEST_F(GeneralPage, SpinsAndFieldsMoveTurnAndResizeTheGroup)
{
    Node* group = Group(1, 1);
    P* page = ShowGeneral(group);
    // The up arrow of the X spin adds one millimetre.
    FindControl<qx::editcmds::CSpinButton>(page, P::IDC_SPIN_X)->Click(1);
    EXPECT_EQ(group->GetBounds().left, 1 * kMm);
    // A rotation spin click turns the group at once.
    const std::size_t before = Commands();
    // before is taken after the X spin has sent its command, so only the rotation click is
    // counted.
    FindControl<qx::editcmds::CSpinButton>(page, P::IDC_SPIN_ROTATION)->Click(1);
    EXPECT_EQ(Commands(), before + 1);
    EXPECT_EQ(page->GetRotation(), 10);
    // A width of 700 becomes 600.
    FindControl<qx::editcmds::CSpinButton>(page, P::IDC_SPIN_ROTATION)->Click(-1);
    // The click back has undone the turn, so the bounds show the plain width again: 600 mm is
    // 6000000 units.
    Type(page, P::IDC_WIDTH, "700");
    page->ApplySize();
    EXPECT_EQ(group->GetBounds().right - group->GetBounds().left, 600 * kMm);
}

TEST_F(GeneralPage, AGroupKeepsItsGeometryForAFieldThatHoldsNoNumber)
{
    struct Case {
        int field;
        const char* typed;
    } cases[] = {{P::IDC_WIDTH, ""}, {P::IDC_HEIGHT, ""}, {P::IDC_X, "-"}, {P::IDC_Y, ""}};
    Node* group = Group(1, 1);
    P* page = ShowGeneral(group);
    const qx::diagram::IntRect bounds = group->GetBounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " '" << c.typed << "'");
        // Kept before typing, because after the refusal the field must show this text again and
        // not the one typed.
        const std::string shown = Text(page, c.field);
        // The answer is lined up first, as the message comes up inside the apply call below.
        qx::ui::ModalHost::Expect(1);
        Type(page, c.field, c.typed);
        if (c.field == P::IDC_X || c.field == P::IDC_Y)
            page->ApplyPosition();
        else
            page->ApplySize();
        // No case may send a command, so the count is still 0 in the last round.
        EXPECT_EQ(Commands(), 0u);
        const qx::diagram::IntRect now = group->GetBounds();
        EXPECT_TRUE(now.left == bounds.left && now.top == bounds.top && now.right == bounds.right &&
                    now.bottom == bounds.bottom);
        EXPECT_EQ(Text(page, c.field), shown);
        ASSERT_FALSE(qx::ui::ModalHost::Log().empty());
        EXPECT_EQ(qx::ui::ModalHost::Log().back().text, "Geben Sie eine Zahl ein.");
    }
}

TEST_F(GeneralPage, FillDialogChangesTheMembersInOneStep)
{
    qx::editcmds::SetFillDialogChoice([] { return true; });
    Node* group = Group(1, 1);
    P* page = ShowGeneral(group);
    qx::ui::ModalAnswer answer;
    // 1 accepts the dialog, while the 2 used further down cancels it. drive receives the open
    // dialog and fills in the field.
    answer.result = 1;
    answer.drive = [](QWidget& dialog) {
        auto* lineDistance = FindControl<QLineEdit>(&dialog, 14338);
        ASSERT_NE(lineDistance, nullptr);
        lineDistance->setText("2");
    };
    qx::ui::ModalHost::Expect(answer);
    page->OnFillParameters();
    ASSERT_EQ(Commands(), 1u);
    for (Node* member : members) {
        // The dynamic_cast gives null both for a missing property and for one of another type, so
        // the check below covers the two.
        const auto* fill = dynamic_cast<const CGraphFillProperties*>(member->GetProperties().Find(CGraphFillProperties::kPropertyId));
        ASSERT_NE(fill, nullptr);
        // The typed 2 is stored as 2000, a thousand units for each millimetre.
        EXPECT_FLOAT_EQ(fill->GetFloatValue(CGraphFillProperties::kLineDistance), 2000.0f);
    }
    // Cancel sends nothing.
    qx::ui::ModalHost::Expect(2);
    page->OnFillParameters();
    EXPECT_EQ(Commands(), 1u);
}

TEST_F(GeneralPage, GrabOfTheBar)
{
    host->show();
    ShowGeneral(Group(1, 1));
    const QImage image = qx::test::SaveGrab(*host, "bar-general");
    // A spot near the lower right corner must have the background colour of the bar, and no
    // control may show a cut-off text.
    EXPECT_EQ(qx::test::PixelAt(image, image.width() - 4, image.height() - 3), (qx::test::Rgb{234, 234, 234}));
    EXPECT_EQ(qx::test::ClippedTexts(*host), "");
    host->hide();
}

}  // namespace
