/*
 * Drives the property pages of the ellipse, the line and the rectangle the way a user does and
 * checks what reaches the drawing. A test adds a component through the fixture, shows its page,
 * puts text into a field and calls the apply method or sends real keys. It then compares the
 * component's values, the field's text and the number of commands sent. Commands() is checked as
 * well as the result, because an entry that changes nothing must send no command. A message box
 * has to be announced with ModalHost::Expect before the call that raises it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QTest>

#include "app/editcmds/CGraphEllipsePP.h"
#include "app/editcmds/CGraphLinePP.h"
#include "app/editcmds/CGraphRectPP.h"
#include "app/editcmds/PageControls.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/ui/dbclient/MarkingField.h"
#include "platform/diagram/Property.h"
#include "tests/app/componentpages/PageFixture.h"

using qx::test::Ellipse;
using qx::test::FindControl;
using E = CGraphEllipsePP;

namespace {

// Drawing units per millimetre: 12.5 mm typed into a field is 125000 in the bounds, and one inch
// is 254000.
constexpr int kMm = 10000;

// Keeps the ellipse added last, so that Width() and Height() can read it back in millimetres. Both
// dereference the pointer, so a test has to add an ellipse before calling them.
class EllipsePage : public qx::test::PageFixture {
protected:
    // An ellipse of w x h mm at (x, y) mm (left, lower edge), its page shown.
    E* ShowEllipse(double x, double y, double w, double h)
    {
        // The far edges are summed in millimetres before scaling, so a height of 0.5 at y 0 gives
        // an edge of 5000 units; the cast to int would cut off any fraction of a unit.
        ellipse = static_cast<CGraphEllipseComponent*>(
            Add(Ellipse(int(x * kMm), int(y * kMm), int((x + w) * kMm), int((y + h) * kMm))));
        return Show<E>(CGraphPropertyContainer::kEllipse, ellipse);
    }
    // The division is done in double, because sizes below one millimetre matter here: 4000 units
    // have to read as 0.4 and not as 0.
    double Width() const { return (ellipse->GetBounds().right - ellipse->GetBounds().left) / double(kMm); }
    // The bounds' bottom holds the larger coordinate, since y grows upwards, so this difference is
    // positive.
    double Height() const { return (ellipse->GetBounds().bottom - ellipse->GetBounds().top) / double(kMm); }
    CGraphEllipseComponent* ellipse = nullptr;
};

// The cases run on one ellipse, each starting where the one before left it: 12.5, then 600, then
// -600, then 0 mm. The 0 comes last because the ellipse starts at 0 and the case would prove
// nothing at the beginning.
TEST_F(EllipsePage, PositionFieldsMoveTheEllipseWithinTheLimits)
{
    struct Case {
        const char* typed;
        int left;
    } cases[] = {{"12.5", 125000}, {"700", 600 * kMm}, {"-700", -600 * kMm}, {"0", 0}};
    E* page = ShowEllipse(0, 0, 20, 10);
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        Type(page, E::IDC_X, c.typed);
        page->ApplyPosition();
        EXPECT_EQ(ellipse->GetBounds().left, c.left) << c.typed;
    }
    // The same fields applied again send nothing.
    const std::size_t before = Commands();
    // Position was applied a moment ago, while size and rotation still show the component's own
    // values; neither kind may count as a change.
    page->ApplyPosition();
    page->ApplySize();
    page->ApplyRotation();
    EXPECT_EQ(Commands(), before);
}

// Here the key press itself has to apply the field, as the test never calls ApplyPosition.
TEST_F(EllipsePage, EnterInTheXFieldAppliesIt)
{
    E* page = ShowEllipse(0, 0, 20, 10);
    host->show();
    auto* x = FindControl<CNumEdit>(page, E::IDC_X);
    ASSERT_NE(x, nullptr);
    // Qt gives a widget the keyboard focus only in an active window, so the host is shown and
    // activated before setFocus.
    QApplication::setActiveWindow(host);
    x->setFocus();
    // With the old text selected the typed characters replace it; otherwise they would be inserted
    // into it.
    x->selectAll();
    QTest::keyClicks(x, "12.5");
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_EQ(ellipse->GetBounds().left, 125000);
    // Escape changes nothing.
    QTest::keyClick(x, Qt::Key_Escape);
    // Escape closes an ordinary Qt dialog, but a page has to stay on screen.
    EXPECT_TRUE(page->isVisible());
    host->hide();
}

TEST_F(EllipsePage, InchFieldsShowAndStoreInches)
{
    // The unit is switched before the page is shown, so the page fills its fields in inches from
    // the start.
    SetInch();
    E* page = ShowEllipse(0, 0, 20, 10);
    Type(page, E::IDC_WIDTH, "1");
    page->ApplySize();
    // One inch is 25.4 mm, and 25.4 * 10000 is 254000 units.
    EXPECT_EQ(ellipse->GetBounds().right - ellipse->GetBounds().left, 254000);
    EXPECT_EQ(Text(page, E::IDC_WIDTH), "1.0");
}

TEST_F(EllipsePage, KeepProportionsScalesBothSides)
{
    // In the first two cases the typed side sets the factor: 40 / 20 = 2 turns the height 10 into
    // 20, and 5 / 10 = 0.5 turns the width 20 into 10. In the last one, 0.01 / 20 would shrink the
    // height to 0.00025, so the factor becomes 0.01 / 0.5 = 0.02 and the width ends at 20 * 0.02 =
    // 0.4.
    struct Case {
        double w, h;
        int field;
        const char* typed;
        double newW, newH;
    } cases[] = {
        {20, 10, E::IDC_WIDTH, "40", 40, 20},
        {20, 10, E::IDC_HEIGHT, "5", 10, 5},
        // 0.001 becomes the least size 0.01; the height would fall below it, so the
        // factor is the one that keeps the height at 0.01.
        {20, 0.5, E::IDC_WIDTH, "0.001", 0.4, 0.01},
    };
    for (const Case& c : cases) {
        // Each case gets a new ellipse, because the proportions to keep are those of the component
        // on the page.
        E* page = ShowEllipse(0, 0, c.w, c.h);
        page->OnKeepRatio(true);
        Type(page, c.field, c.typed);
        page->ApplySize();
        // The tolerance of 1e-4 mm is one drawing unit, which leaves room for rounding the scaled
        // side to whole units.
        EXPECT_NEAR(Width(), c.newW, 1e-4) << c.typed;
        EXPECT_NEAR(Height(), c.newH, 1e-4) << c.typed;
        page->OnKeepRatio(false);
    }
}

// A turn past either end wraps round: 300 + 90 = 390 shows as 30, and 0 - 90 = -90 shows as 270.
TEST_F(EllipsePage, QuarterTurnsStayWithinAFullTurn)
{
    struct Case {
        const char* at;
        bool plus;
        const char* shown;
    } cases[] = {{"300", true, "30.0"}, {"100", false, "10.0"}, {"0", true, "90.0"}, {"0", false, "270.0"}};
    for (const Case& c : cases) {
        E* page = ShowEllipse(0, 0, 20, 10);
        Type(page, E::IDC_ROTATION, c.at);
        // The typed angle is applied first, so that the quarter turn starts from it.
        page->ApplyRotation();
        page->QuarterTurn(c.plus);
        EXPECT_EQ(Text(page, E::IDC_ROTATION), c.shown) << c.at << (c.plus ? " +90" : " -90");
    }
}

// Covers two lines of defence: the range is checked when the page applies, with a message, while
// characters that cannot belong to an angle are removed during typing, without one.
TEST_F(EllipsePage, AnglesOutsideTheirRangeAreRefused)
{
    E* page = ShowEllipse(0, 0, 20, 10);
    Type(page, E::IDC_START, "400");
    qx::ui::ModalHost::Expect(1);  // the range message
    page->ApplyPosition();
    // The refusal has to come before any command is built, so the start angle stays 0.
    EXPECT_EQ(Commands(), 0u);
    EXPECT_EQ(ellipse->GetStartAngle(), 0);
    // A letter is put back at once.
    Type(page, E::IDC_START, "4a");
    page->OnAngleText(E::IDC_START);
    // The text goes back to the component's angle, not to the digits typed so far: "4a" becomes
    // "0" and not "4".
    EXPECT_EQ(Text(page, E::IDC_START), "0");
    Type(page, E::IDC_START, "45");
    page->OnAngleText(E::IDC_START);
    // Choosing the arc type must not lose the angle typed just before; both values are read from
    // the component afterwards.
    page->OnArcType(1);
    EXPECT_EQ(ellipse->GetStartAngle(), 45);
    EXPECT_EQ(ellipse->GetArcKind(), 1);
}

// Only the button of the chosen type changes its picture, so the two others are checked as well.
TEST_F(EllipsePage, ChosenArcTypeShowsItsOwnPicture)
{
    E* page = ShowEllipse(0, 0, 20, 10);
    page->OnArcType(2);
    EXPECT_EQ(qx::editcmds::GetBitmap(FindControl(page, E::IDC_ARC0)), 17468);
    EXPECT_EQ(qx::editcmds::GetBitmap(FindControl(page, E::IDC_ARC1)), 17306);
    EXPECT_EQ(qx::editcmds::GetBitmap(FindControl(page, E::IDC_ARC2)), 17308);
    const QImage chosen = qx::editcmds::PageBitmap(17308);
    // The ids alone would not show that the pictures differ, so the images themselves are compared
    // with two others.
    EXPECT_NE(chosen, qx::editcmds::PageBitmap(17307));
    EXPECT_NE(chosen, qx::editcmds::PageBitmap(17468));
}

TEST_F(EllipsePage, IndexListOffersTheParameterSetsIndexes)
{
    // The set has four indexes, and the ellipse gets index 6 before its page is shown, so showing
    // the page has to deal with an index the list cannot offer.
    AddParameterSet(4, "4");
    auto high = Ellipse(0, 0, 200000, 100000);
    high->SetParameterIndex(6, 0);
    ellipse = static_cast<CGraphEllipseComponent*>(Add(std::move(high)));
    E* page = Show<E>(CGraphPropertyContainer::kEllipse, ellipse);
    auto* list = FindControl<QComboBox>(page, E::IDC_INDEX);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(0).toStdString(), "1");
    EXPECT_EQ(list->itemText(3).toStdString(), "4");
    // An index above the set's is set back to 1.
    EXPECT_EQ(ellipse->GetParameterIndex(), 1);
    // List positions count from 0 and indexes from 1, so position 2 is index 3.
    list->setCurrentIndex(2);
    page->OnIndexChanged();
    // Exactly one command in total also means that setting the index back to 1 was not sent as a
    // command of its own.
    ASSERT_EQ(Commands(), 1u);
    const std::vector<qx::diagram::Property*> held = LastPropertyCommand()->GetHeldProperties();
    const auto* pair = dynamic_cast<const CGraphTwoIntProperty*>(held.front());
    // The cast gives null when the command holds another kind of property, and the test stops here
    // before reading from it.
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->GetInt(), 3);
    EXPECT_EQ(pair->GetSecond(), 0);
    EXPECT_EQ(ellipse->GetParameterIndex(), 3);
}

TEST_F(EllipsePage, WithoutADatabaseTheIndexListHoldsOne)
{
    // The database is taken away before the page is shown, because the list is examined as it
    // stands right after showing. It must still hold one entry, so that an index can be displayed.
    client->SetDatabase(nullptr);
    E* page = ShowEllipse(0, 0, 20, 10);
    auto* list = FindControl<QComboBox>(page, E::IDC_INDEX);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0).toStdString(), "1");
}

TEST_F(EllipsePage, ARefusedPropertyCommandChangesNothing)
{
    // An elliptic field whose rectangle the ellipse does not fit: the command is refused
    // (and freed), the component keeps its value.
    qx::SetEllipticMarkingField(true);
    // The source fills in every value of the elliptic field itself, so the refusal does not depend
    // on field settings from elsewhere.
    viewport->SetFieldSource([](MarkingFieldInput& in) {
        in.bElliptic = true;
        in.e = in.f = in.eDb = in.fDb = in.x = in.y = in.xDb = in.yDb = 50000;
        return true;
    });
    E* page = ShowEllipse(0, 0, 20, 10);
    qx::ui::ModalHost::Expect(1);  // "Changes can not be applied ..."
    page->OnArcType(2);
    // The switch is set by a free function and not through the fixture, so it is turned off before
    // the checks to keep later tests on the ordinary field.
    qx::SetEllipticMarkingField(false);
    EXPECT_EQ(Commands(), 0u);
    EXPECT_EQ(ellipse->GetArcKind(), 0);
}

// ---------------------------------------------------------------- line and rectangle

class LinePage : public qx::test::PageFixture {
protected:
    CGraphPolygonComponent* AddLine(std::vector<qx::diagram::IntPoint> points)
    {
        // Ownership moves into Add; the returned pointer only refers to the line and must not be
        // deleted by the test.
        auto line = std::make_unique<CGraphPolygonComponent>();
        line->SetPoints(std::move(points));
        line->SetLayerId(0, false);
        // Called after the points and the layer are set, so that the template is built from their
        // final values.
        line->UpdateTemplate();
        return static_cast<CGraphPolygonComponent*>(Add(std::move(line)));
    }
};

// The line has height 0, so a new width must neither raise the height to the least size nor, with
// proportions kept, derive anything but 0 from it: the factor is 20 / 10 = 2, and 0 * 2 stays 0.
TEST_F(LinePage, AFlatLineKeepsItsFlatSide)
{
    for (bool keep : {false, true}) {
        CGraphPolygonComponent* line = AddLine({{0, 0}, {10 * kMm, 0}});
        auto* page = Show<CGraphLinePP>(CGraphPropertyContainer::kLine, line);
        ASSERT_NE(page, nullptr);
        page->OnKeepRatio(keep);
        Type(page, CGraphLinePP::IDC_WIDTH, "20");
        page->ApplySize();
        EXPECT_EQ(line->GetBounds().right - line->GetBounds().left, 20 * kMm) << keep;
        EXPECT_EQ(line->GetBounds().bottom - line->GetBounds().top, 0) << keep;
    }
}

TEST_F(LinePage, ClosingAnOpenPolylineSendsOneCommand)
{
    CGraphPolygonComponent* line = AddLine({{0, 0}, {10 * kMm, 0}, {10 * kMm, 10 * kMm}});
    auto* page = Show<CGraphLinePP>(CGraphPropertyContainer::kLine, line);
    EXPECT_EQ(qx::editcmds::GetBitmap(FindControl(page, CGraphLinePP::IDC_OPEN)), 17566);
    page->OnClosed(1);
    // The changed closed state, the new template text and the new button picture all have to come
    // from this single command.
    ASSERT_EQ(Commands(), 1u);
    EXPECT_TRUE(line->IsClosed());
    EXPECT_NE(line->GetTemplateText().find("Polygon("), std::string::npos);
    EXPECT_EQ(qx::editcmds::GetBitmap(FindControl(page, CGraphLinePP::IDC_CLOSED)), 17567);
}

TEST_F(LinePage, MirrorButtonsFlipTheirWay)
{
    // A mirror shows up as a negative scale on one axis: m22 = -1 flips top and bottom, m11 = -1
    // flips left and right, and the other axis stays at 1.
    struct Case {
        int slot;
        int button;
        float m11, m22;
    } cases[] = {{CGraphPropertyContainer::kLine, CGraphLinePP::IDC_MIRROR_V, 1.0f, -1.0f},
                 {CGraphPropertyContainer::kRect, CGraphRectPP::IDC_MIRROR_H, -1.0f, 1.0f}};
    for (const Case& c : cases) {
        Node* shape = c.slot == CGraphPropertyContainer::kLine
                          ? static_cast<Node*>(AddLine({{0, 0}, {10 * kMm, 5 * kMm}}))
                          : Add(qx::test::Rect(0, 0, 0, 10 * kMm, 5 * kMm));
        host->SelectPage(c.slot);
        host->SetComponent(shape);
        auto* page = dynamic_cast<qx::ui::IdDialog*>(host->GetPage(c.slot));
        // Sending the button's id instead of calling a handler also tests that the page ties each
        // id to the right direction.
        page->DispatchCommand(c.button);
        // The transform is optional; the test ends here if none was set, before the lines below
        // read from it.
        ASSERT_TRUE(shape->GetTransform().has_value()) << c.button;
        EXPECT_FLOAT_EQ(shape->GetTransform()->m11, c.m11) << c.button;
        EXPECT_FLOAT_EQ(shape->GetTransform()->m22, c.m22) << c.button;
    }
}

// The field, the slider and the component's radius have to agree after each entry, whichever
// control it came from.
TEST_F(LinePage, RectangleEdgeRoundingStaysWithinZeroToHundred)
{
    auto* rect = static_cast<CGraphRectComponent*>(Add(qx::test::Rect(0, 0, 0, 10 * kMm, 5 * kMm)));
    auto* page = Show<CGraphRectPP>(CGraphPropertyContainer::kRect, rect);
    Type(page, CGraphRectPP::IDC_EDGES, "150");
    page->OnEdgesEdited();
    EXPECT_EQ(Text(page, CGraphRectPP::IDC_EDGES), "100");
    EXPECT_EQ(FindControl<QSlider>(page, CGraphRectPP::IDC_SLIDER)->value(), 100);
    EXPECT_EQ(rect->GetRadius(), 100);
    // Moving the slider to match the field must not send the value a second time.
    EXPECT_EQ(Commands(), 1u);
    // Already 100: no further command.
    Type(page, CGraphRectPP::IDC_EDGES, "150");
    page->OnEdgesEdited();
    EXPECT_EQ(Commands(), 1u);
    // A minus sign is put back at once; the slider applies too.
    Type(page, CGraphRectPP::IDC_EDGES, "-5");
    // This is the check made while typing; OnEdgesEdited above handles the finished entry. The
    // minus is rejected here, so the value is never clamped to 0 but returns to the component's
    // 100.
    page->OnEdgesText();
    EXPECT_EQ(Text(page, CGraphRectPP::IDC_EDGES), "100");
    page->OnSlider(30);
    EXPECT_EQ(rect->GetRadius(), 30);
    EXPECT_EQ(Text(page, CGraphRectPP::IDC_EDGES), "30");
}

TEST_F(LinePage, NumberFieldsKeepTheComponentsValueForATextThatIsNoNumber)
{
    // A shape at left 2, lower edge 1 (the page's Y is the upper edge, 6), 10 x 5 mm.
    using C = CGraphPropertyContainer;
    using R = CGraphRectPP;
    // The values serve as indexes into before[] and measured[], so both arrays have to keep this
    // order.
    enum Measure { kLeft, kTop, kWidth, kHeight, kRotation };
    struct Case {
        int slot;
        int field;
        Measure measure;
        const char* typed;
        bool refused;  // with the number message, the field showing the kept value
        int after;     // units, tenths of a degree for the rotation
    } cases[] = {
        {C::kRect, R::IDC_WIDTH, kWidth, "", true, 10 * kMm},
        {C::kRect, R::IDC_WIDTH, kWidth, "-", true, 10 * kMm},
        {C::kRect, R::IDC_WIDTH, kWidth, "abc", false, 10 * kMm},  // put back as typed
        {C::kRect, R::IDC_WIDTH, kWidth, "700", false, 600 * kMm},
        {C::kRect, R::IDC_WIDTH, kWidth, "15", false, 15 * kMm},
        {C::kRect, R::IDC_HEIGHT, kHeight, "", true, 5 * kMm},
        {C::kRect, R::IDC_HEIGHT, kHeight, "2.5", false, 25000},
        {C::kRect, R::IDC_X, kLeft, "", true, 2 * kMm},
        {C::kRect, R::IDC_X, kLeft, "-", true, 2 * kMm},
        {C::kRect, R::IDC_X, kLeft, "-700", false, -600 * kMm},
        {C::kRect, R::IDC_Y, kTop, "", true, 6 * kMm},
        {C::kRect, R::IDC_Y, kTop, "8", false, 8 * kMm},
        {C::kRect, R::IDC_ROTATION, kRotation, "", true, 0},
        {C::kRect, R::IDC_ROTATION, kRotation, "30", false, 300},
        {C::kEllipse, E::IDC_WIDTH, kWidth, "", true, 10 * kMm},
        {C::kLine, CGraphLinePP::IDC_HEIGHT, kHeight, "", true, 5 * kMm},
    };
    // The starting value of each measure; a case whose expected value equals it must leave the
    // component and the field alone.
    const int before[] = {2 * kMm, 6 * kMm, 10 * kMm, 5 * kMm, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " field " << c.field << " '" << c.typed << "'");
        Node* shape = c.slot == C::kEllipse ? Add(Ellipse(2 * kMm, kMm, 12 * kMm, 6 * kMm))
                      : c.slot == C::kRect  ? Add(qx::test::Rect(0, 2 * kMm, kMm, 12 * kMm, 6 * kMm))
                                            : static_cast<Node*>(AddLine({{2 * kMm, kMm}, {12 * kMm, 6 * kMm}}));
        auto* page = Show<CGraphComponentPage>(c.slot, shape);
        ASSERT_NE(page, nullptr);
        const std::string shown = Text(page, c.field);
        const std::size_t commands = Commands();
        // The log keeps growing from case to case, so the messages are counted from here and not
        // from zero.
        const std::size_t messages = qx::ui::ModalHost::Log().size();
        if (c.refused)
            qx::ui::ModalHost::Expect(1);
        // The field is left as the focus leaves it.
        const auto leave = [&] {
            // Each field belongs to one of three groups, and leaving it applies the whole group: X
            // and Y together, width and height together, the rotation alone.
            if (c.measure == kLeft || c.measure == kTop)
                page->ApplyPosition();
            else if (c.measure == kRotation)
                page->ApplyRotation();
            else
                page->ApplySize();
        };
        Type(page, c.field, c.typed);
        leave();
        const qx::diagram::IntRect b = shape->GetBounds();
        // The page's Y is the upper edge, which the bounds hold in bottom: typing 8 for the shape
        // 5 mm high puts bottom at 80000.
        const int measured[] = {b.left, b.bottom, b.right - b.left, b.bottom - b.top, page->GetRotation()};
        EXPECT_EQ(measured[c.measure], c.after);
        // Besides the refused entries this takes in "abc", which is put back during typing, so no
        // message appears and nothing is left to apply.
        if (c.after == before[c.measure]) {
            EXPECT_EQ(Commands(), commands);
            EXPECT_EQ(Text(page, c.field), shown);
        }
        const auto& log = qx::ui::ModalHost::Log();
        ASSERT_EQ(log.size(), messages + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(log.back().text, "Geben Sie eine Zahl ein.");
            // A refusal blocks nothing: the next good entry applies.
            Type(page, c.field, "3");
            leave();
            // 3 differs from every starting value of the refused cases (10, 5, 2, 6 and 0), so it
            // is a real change and sends exactly one command.
            EXPECT_EQ(Commands(), commands + 1);
        }
    }
}

TEST_F(LinePage, AnEmptiedWidthLeftForTheXFieldIsRefusedOnce)
{
    // The width emptied, the X field clicked: the width applies, and once its message is
    // closed the focus is back in X when the refusal takes it to the width. X's leaving then
    // must not apply the page again while the width is still empty (a second message).
    auto* rect = Add(qx::test::Rect(0, 2 * kMm, kMm, 12 * kMm, 6 * kMm));
    auto* page = Show<CGraphRectPP>(CGraphPropertyContainer::kRect, rect);
    host->show();
    QApplication::setActiveWindow(host);
    auto* width = FindControl<CNumEdit>(page, CGraphRectPP::IDC_WIDTH);
    auto* x = FindControl<CNumEdit>(page, CGraphRectPP::IDC_X);
    ASSERT_TRUE(width != nullptr && x != nullptr);
    const QString shown = width->text();
    width->setFocus();
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Delete);
    ASSERT_TRUE(width->text().isEmpty());
    {
        // With the width's signals blocked, moving the focus does not apply the page yet. The test
        // can then call ApplySize itself with the focus already in X, which is the state the
        // message box leaves behind.
        const QSignalBlocker leftQuietly(width);
        x->setFocus();
    }
    ASSERT_TRUE(x->hasFocus());
    // The fields as a refresh shows them while X has the focus.
    x->setText(x->text());
    qx::ui::ModalHost::Expect(1);
    page->ApplySize();
    EXPECT_EQ(qx::ui::ModalHost::Log().size(), 1u);
    // The refusal brings the user back to the field that needs correcting, with its former text
    // restored.
    EXPECT_TRUE(width->hasFocus());
    EXPECT_EQ(width->text(), shown);
    EXPECT_EQ(rect->GetBounds().right - rect->GetBounds().left, 10 * kMm);
    EXPECT_EQ(rect->GetBounds().left, 2 * kMm);
    EXPECT_EQ(Commands(), 0u);
    host->hide();
}

TEST_F(LinePage, AFieldLeftAsItsPageIsDestroyedSendsNothing)
{
    // A page shown as a window of its own, an edit typed into a field. Hiding it leaves the
    // field and applies the edit; destroying it hides it too, after the page's own part is
    // gone: that edit must not reach it.
    using C = CGraphPropertyContainer;
    // Fields of all three page classes take part, since each class has its own handling of a field
    // being left.
    struct Case {
        int slot;
        int field;
    } cases[] = {{C::kEllipse, E::IDC_X},          {C::kEllipse, E::IDC_START},     {C::kRect, CGraphRectPP::IDC_EDGES},
                 {C::kRect, CGraphRectPP::IDC_WIDTH}, {C::kLine, CGraphLinePP::IDC_ROTATION}};
    for (bool destroy : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.field << (destroy ? " destroyed" : " hidden"));
            Node* shape = c.slot == C::kEllipse ? Add(Ellipse(0, 0, 20 * kMm, 10 * kMm))
                          : c.slot == C::kRect  ? Add(qx::test::Rect(0, 0, 0, 10 * kMm, 5 * kMm))
                                                : static_cast<Node*>(AddLine({{0, 0}, {10 * kMm, 5 * kMm}}));
            host->SetComponent(shape);
            // The test owns the page, so it decides when the page is destroyed; in the hidden
            // rounds that happens only after the commands are counted.
            std::unique_ptr<CGraphComponentPage> page;
            if (c.slot == C::kEllipse)
                page = std::make_unique<CGraphEllipsePP>();
            else if (c.slot == C::kRect)
                page = std::make_unique<CGraphRectPP>();
            else
                page = std::make_unique<CGraphLinePP>();
            // The host already holds the component at this point. It is set before the page is
            // initialised, shown and refreshed, so the page has something to read its values from.
            page->SetHost(host);
            page->InitPage();
            page->show();
            page->RefreshPage();
            QApplication::setActiveWindow(page.get());
            auto* field = FindControl<QLineEdit>(page.get(), c.field);
            ASSERT_NE(field, nullptr);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, "7");
            // Without the focus in the field, neither hiding nor destroying the page would leave
            // it, and the destroyed rounds would pass without testing anything.
            ASSERT_TRUE(field->hasFocus());
            // Counted after typing, so only what leaving the field sends is measured.
            const std::size_t before = Commands();
            if (destroy)
                page.reset();
            else
                page->hide();
            EXPECT_EQ(Commands(), before + (destroy ? 0 : 1));
        }
    }
}

TEST_F(LinePage, PagesDrawnInThePageColours)
{
    const std::pair<int, Node*> shown[] = {
        {CGraphPropertyContainer::kEllipse, Add(Ellipse(0, 0, 20 * kMm, 10 * kMm))},
        {CGraphPropertyContainer::kLine, AddLine({{0, 0}, {10 * kMm, 5 * kMm}})},
        {CGraphPropertyContainer::kRect, Add(qx::test::Rect(0, 0, 0, 10 * kMm, 5 * kMm))},
    };
    // Taken in step with shown[], so both lists need the same order.
    const char* names[] = {"bar-ellipse", "bar-line", "bar-rect"};
    int i = 0;
    host->show();
    for (const auto& [slot, node] : shown) {
        host->SelectPage(slot);
        host->SetComponent(node);
        const QImage image = qx::test::SaveGrab(*host, names[i++]);
        // A point close to the lower right corner, where the page's background is expected to be
        // free of controls.
        EXPECT_EQ(qx::test::PixelAt(image, image.width() - 4, image.height() - 3), (qx::test::Rgb{234, 234, 234}));
        const int fillId = slot == CGraphPropertyContainer::kEllipse ? int(E::IDC_FILL)
                           : slot == CGraphPropertyContainer::kLine  ? int(CGraphLinePP::IDC_FILL)
                                                                     : int(CGraphRectPP::IDC_FILL);
        // Controls carry their id in decimal as the object name, which is how the button is found
        // on the page.
        QWidget* fill = host->GetPage(slot)->findChild<QWidget*>(QString::number(fillId));
        ASSERT_NE(fill, nullptr);
        // The face beside the caption, halfway down.
        const QPoint face = fill->mapTo(host, QPoint(4, fill->height() / 2));
        EXPECT_EQ(qx::test::PixelAt(image, face.x(), face.y()), (qx::test::Rgb{227, 227, 227}));
        EXPECT_EQ(qx::test::ClippedTexts(*host), "");
    }
    host->hide();
}

}  // namespace
