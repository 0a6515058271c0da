/*
 * Runs text commands against a model and checks the resulting bounds, texts, transforms and undo
 * steps. A command is either set up by hand through Content or built by the command factory from a
 * request, and is then given to the model's Do, which returns null on success and hands a refused
 * command back. The first tests cover fitting into a limit, rings and fixed fields; the
 * Propagation tests then follow a changed serial field to other components that use its name. Undo
 * and Redo run through the model's history, which takes only commands that succeeded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/editcmds/CGraphEditorCommandFactory.h"
#include "app/editcmds/CGraphTextCommand.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "platform/sys/TextCatalog.h"
#include "tests/app/editcmds/CommandFixtures.h"

using qx::diagram::GroupNode;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::Xform;
using qx::test::ConstantField;
using qx::test::DateField;
using qx::test::OneRun;
using qx::test::Runs;
using qx::test::SerialField;
using qx::test::TextWith;

namespace {

class TextCommands : public qx::test::CommandModel {
protected:
    // A content command for the text field, with the limit when given.
    std::unique_ptr<CGraphTextCommand> Content(Node* text, const Runs& runs, const IntRect* limit = nullptr,
                                               bool wholeModel = true)
    {
        // Only sets the command up; nothing changes until the test passes it to Do. SetRect is
        // left out when there is no limit, which is the state where the command fits nothing.
        auto command = std::make_unique<CGraphTextCommand>(*model);
        command->AddNode(text);
        command->SetMode(CGraphTextCommand::kModeContent);
        command->SetNewElements(runs);
        command->SetWholeModelScope(wholeModel);
        if (limit != nullptr)
            command->SetRect(limit->left, limit->top, limit->right, limit->bottom);
        return command;
    }
    std::string TextOf(const Node* node) const
    {
        // The cast is unchecked, so only nodes derived from CGraphTemplateComponent may be passed.
        // A matrix is read through its first cell instead, see Describe.
        return static_cast<const CGraphTemplateComponent*>(node)->GetTemplateText();
    }
};

int Width(const IntRect& r) { return r.right - r.left; }

TEST_F(TextCommands, ContentWiderThanTheLimitShrinksAboutItsCornerAndStaysInside)
{
    Node* text = Add(TextWith(ConstantField("AB"), 5.0f));
    const IntRect before = text->GetBounds();
    // Open by 1000 at the left and top and generous below, so the right edge is what binds: the
    // new text may be at most twice as wide as the old one, and ten letters in place of two do not
    // fit.
    const IntRect limit{before.left - 1000, before.top - 1000, before.left + Width(before) * 2, before.bottom + 50000};
    auto command = Content(text, OneRun(ConstantField("ABCDEFGHIJ"), 5.0f), &limit);
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    const IntRect after = text->GetBounds();
    EXPECT_GE(after.left, limit.left);
    EXPECT_LE(after.right, limit.right);
    EXPECT_GE(after.top, limit.top);
    EXPECT_LE(after.bottom, limit.bottom);
    // 99 % of the fitting factor: close to the limit's width, not beyond.
    EXPECT_GT(Width(after), Width(limit) * 0.9);
    EXPECT_EQ(after.left, before.left);

    // Undo puts the left and top back whatever the size was.
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(text->GetBounds().left, before.left);
    EXPECT_EQ(text->GetBounds().top, before.top);
    EXPECT_EQ(text->GetBounds(), before);
}

// The text and its height stay the same, so its size still fits and the only thing to correct is
// the position. One edge of the limit cuts into the bounds in each case but the last.
TEST_F(TextCommands, AComponentThatOnlySticksOutIsShiftedByTheOverlap)
{
    struct Case {
        const char* name;
        int dl, dt, dr, db;  // the limit's edges relative to the bounds
        int dx, dy;          // the shift expected
    };
    // In the case "left" the limit begins 300 to the right of the component, which therefore moves
    // by +300; in "right" it ends 400 before the component's right edge, giving -400. "inside"
    // leaves 10 units around it and expects no move.
    const Case cases[] = {
        {"left", 300, -5000, 90000, 5000, 300, 0},
        {"right", -90000, -5000, -400, 5000, -400, 0},
        {"top", -5000, 700, 5000, 90000, 0, 700},
        {"bottom", -5000, -90000, 5000, -200, 0, -200},
        {"inside", -10, -10, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh component each round, because the shift of the round before would change the
        // bounds that the limit is built from.
        model->Reset();
        Node* text = Add(TextWith(ConstantField("AB"), 3.0f));
        const IntRect b = text->GetBounds();
        const IntRect limit{b.left + c.dl, b.top + c.dt, b.right + c.dr, b.bottom + c.db};
        ASSERT_EQ(model->Do(Content(text, OneRun(ConstantField("AB"), 3.0f), &limit)), nullptr);
        const IntRect after = text->GetBounds();
        EXPECT_EQ(after.left - b.left, c.dx);
        EXPECT_EQ(after.top - b.top, c.dy);
        // Shifted, not shrunk.
        EXPECT_EQ(Width(after), Width(b));
    }
}

TEST_F(TextCommands, WithoutALimitNothingIsFitted)
{
    Node* text = Add(TextWith(ConstantField("AB"), 5.0f));
    // Made with the long text from the start, so it shows the width that the text has when nothing
    // scales it.
    Node* reference = Add(TextWith(ConstantField("ABCDEFGHIJ"), 5.0f));
    ASSERT_EQ(model->Do(Content(text, OneRun(ConstantField("ABCDEFGHIJ"), 5.0f))), nullptr);
    EXPECT_EQ(Width(text->GetBounds()), Width(reference->GetBounds()));
}

TEST_F(TextCommands, RingOnOrOffDropsRotationAndScaleKeepsTheShiftAndUndoRestoresThem)
{
    // Switching the ring off is tried on a text that has none, so the transform must be reset by
    // the command itself and not only by a change of the flag.
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        model->Reset();
        auto made = TextWith(ConstantField("RING"), 3.0f);
        // Rotation and scale show in the four matrix entries and the translation in dx and dy, so
        // the checks below can tell apart what is dropped and what is kept.
        Xform t = Xform::Rotation(300);
        t.ScaleAbout(1.5, 1.5);
        t.Translate(40000, 20000);
        made->SetTransform(t);
        auto* text = static_cast<CGraphTextFieldComponent*>(Add(std::move(made)));
        CGraphEditorCommandFactory factory(*model);
        TextCommandRequest ring;
        ring.mode = TextCommandRequest::kRing;
        ring.ring = on;
        ring.radius = 20;
        ring.endAngle = 180;
        ring.centreX = 4;
        ring.centreY = 2;
        ASSERT_EQ(model->Do(factory.MakeTextCommand({text}, ring, nullptr)), nullptr);
        const Xform now = *text->GetTransform();
        // The identity matrix: no rotation and no scale are left, while dx and dy keep the values
        // of t.
        EXPECT_EQ(std::vector<float>({now.a11(), now.a12(), now.a21(), now.a22()}), std::vector<float>({1, 0, 0, 1}));
        EXPECT_EQ(now.dx, t.dx);
        EXPECT_EQ(now.dy, t.dy);
        EXPECT_EQ(text->GetTextProperties()->m_iRinged, on);
        ASSERT_TRUE(model->GetHistory().Undo());
        // Undo must restore the complete transform, including the parts the command had dropped.
        EXPECT_EQ(*text->GetTransform(), t);
        EXPECT_EQ(text->GetTextProperties()->m_iRinged, 0);
    }
}

TEST_F(TextCommands, ModeNoneFailsWithoutRevertOrError)
{
    Node* text = Add(TextWith(ConstantField("AB")));
    // SetMode is deliberately not called, so the command still has the mode it was created with.
    auto command = std::make_unique<CGraphTextCommand>(*model);
    command->AddNode(text);
    EXPECT_EQ(command->GetType(), 10);
    EXPECT_EQ(command->GetDescription(), "Text Command");
    // Attached before Do, so that a notice sent during the failed call would be caught.
    qx::test::NoticeLog notices(*model);
    // Do takes the command over and returns it when it is refused, which is why its error id can
    // still be read.
    auto refused = model->Do(std::move(command));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(static_cast<CGraphTextCommand&>(*refused).GetErrorId(), 0);
    EXPECT_TRUE(notices.entries.empty());
}

TEST_F(TextCommands, AFieldChangeLargerThanTheLimitIsRefusedWithTheRenderError)
{
    auto* text = static_cast<CGraphTextFieldComponent*>(Add(TextWith(ConstantField("AB"), 3.0f)));
    const IntRect before = text->GetBounds();
    const std::string textBefore = TextOf(text);
    CGraphEditorCommandFactory factory(*model);
    TextCommandRequest field;
    field.mode = TextCommandRequest::kField;
    field.fixedWidth = 1;
    // The field width is given in units of 10000 bounds units. A text 50000 wide gets a field of
    // 6.0, one unit wider than itself.
    field.fieldWidth = Width(before) / 10000.0f + 1.0f;
    field.referenceX = 2;
    field.referenceY = 1;
    // A cell narrower than the text: a field change is refused, not shrunk.
    const IntRect narrow{before.left + 1000, before.top - 100, before.right - 1000, before.bottom + 100};
    auto refused = model->Do(factory.MakeTextCommand({text}, field, &narrow));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(factory.GetErrorId(*refused), CGraphTextCommand::kRenderError);
    EXPECT_EQ(qx::platform::TextCatalog::Instance().GetText(CGraphTextCommand::kRenderError),
              "Fehler beim Rendern. Die Änderungen können nicht übernommen werden.");
    // The refused command must leave the component as it was: bounds, text and the fixed-width
    // flag.
    EXPECT_EQ(text->GetBounds(), before);
    EXPECT_EQ(TextOf(text), textBefore);
    EXPECT_FALSE(text->IsFixedWidth());

    // Within the limit it is taken, and undone.
    const IntRect limit{before.left - 100, before.top - 100, before.right + 20000, before.bottom + 100};
    ASSERT_EQ(model->Do(factory.MakeTextCommand({text}, field, &limit)), nullptr);
    EXPECT_TRUE(text->IsFixedWidth());
    // The first alignment value is the referenceX of the request.
    EXPECT_EQ(text->GetAlignment().GetFirst(), 2);
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_FALSE(text->IsFixedWidth());
    EXPECT_EQ(TextOf(text), textBefore);
}

// Puts the serial name SN into five places: two plain texts, a code, a text inside a group and a
// text inside a matrix cell. The texts found at the end of SetUp are kept in before, so a test can
// tell which places a command has reached.
class Propagation : public TextCommands {
protected:
    void SetUp() override
    {
        TextCommands::SetUp();
        edited = Add(TextWith(SerialField("SN")));
        other = Add(TextWith(SerialField("SN")));
        code = Add(qx::test::CodeWith(SerialField("SN")));
        auto group = std::make_unique<GroupNode>();
        // InsertChild returns the child, and the pointer is kept because the group itself is moved
        // into the model below. The plain X beside it has no field name to follow.
        member = group->InsertChild(TextWith(SerialField("SN")));
        group->InsertChild(TextWith(ConstantField("X")));
        Add(std::move(group));
        auto made = std::make_unique<CGraphMatrixComponent>();
        made->InitFromRectangle(0, 0, 190000, 190000);
        // Nine cells with only the first one filled; Describe relies on that first entry.
        std::vector<CGraphMatrixComponent::CellList> cells(9);
        cells[0].push_back(TextWith(SerialField("SN")));
        made->TakeCellContents(std::move(cells));
        matrix = static_cast<CGraphMatrixComponent*>(Add(std::move(made)));
        // Has to come last, because Targets needs the other pointers set.
        for (Node* n : Targets())
            before.push_back(Describe(n));
    }
    // The edited text is left out, as it is the source and not a target. The order is the one in
    // which the components were added, and GetPropagated is compared against it.
    std::vector<Node*> Targets() const { return {other, code, member, matrix}; }
    std::string Describe(Node* n) const
    {
        if (n != matrix)
            return TextOf(n);
        return TextOf(matrix->GetCells()[0][0].get());
    }
    // Same order as before, so the two lists can be compared index by index.
    std::vector<std::string> Now() const
    {
        std::vector<std::string> now;
        for (Node* n : Targets())
            now.push_back(Describe(n));
        return now;
    }

    Node* edited = nullptr;
    Node* other = nullptr;
    Node* code = nullptr;
    Node* member = nullptr;
    CGraphMatrixComponent* matrix = nullptr;
    std::vector<std::string> before;
};

TEST_F(Propagation, AChangedSerialReachesEveryUserOfTheNameAndUndoRestoresEach)
{
    auto command = Content(edited, OneRun(SerialField("SN", "7")));
    // Taken before the move. It stays usable because the history keeps the command that succeeded,
    // for undo.
    CGraphTextCommand* raw = command.get();
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    const auto after = Now();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NE(after[i], before[i]) << i;
    // For the cell content the list names the matrix itself, not the text inside the cell.
    EXPECT_EQ(raw->GetPropagated(), (std::vector<Node*>{other, code, member, matrix}));
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(Now(), before);
    // The redo has to reach the same components again, not just the edited one.
    ASSERT_TRUE(model->GetHistory().Redo());
    EXPECT_EQ(Now(), after);
}

// Here the edited text is the one inside the group. The search through the model meets it again
// and must pass over it, while the text that is edited in the other tests is now reached like any
// other user of the name.
TEST_F(Propagation, TheOwnComponentInsideAGroupIsSkipped)
{
    auto command = Content(member, OneRun(SerialField("SN", "7")));
    CGraphTextCommand* raw = command.get();
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    const auto& changed = raw->GetPropagated();
    EXPECT_EQ(std::count(changed.begin(), changed.end(), member), 0);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), edited), 1);
}

// A constant has no name that others could share, so the list stays empty and the other components
// keep their texts.
TEST_F(Propagation, PlainTextPropagatesNothing)
{
    auto command = Content(edited, OneRun(ConstantField("PLAIN")));
    CGraphTextCommand* raw = command.get();
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    EXPECT_TRUE(raw->GetPropagated().empty());
    EXPECT_EQ(Now(), before);
}

TEST_F(Propagation, ADateOfTheSameNameElsewhereRevertsEverythingWithErrorZero)
{
    // Added after the fixture's components, so they come before the conflict. Since before does
    // not cover this date or the edited text, both are noted separately.
    Node* date = Add(TextWith(DateField("SN", 1)));
    const std::string dateBefore = TextOf(date);
    const std::string editedBefore = TextOf(edited);
    auto refused = model->Do(Content(edited, OneRun(SerialField("SN", "7"))));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(static_cast<CGraphTextCommand&>(*refused).GetErrorId(), 0);
    EXPECT_EQ(Now(), before);  // the components updated before the conflict too
    EXPECT_EQ(TextOf(date), dateBefore);
    EXPECT_EQ(TextOf(edited), editedBefore);
    // A refused command must not become an undo step.
    EXPECT_FALSE(model->GetHistory().CanUndo());
}

TEST_F(Propagation, AScopeLimitsTheComponentsReached)
{
    auto command = Content(edited, OneRun(SerialField("SN", "7")), nullptr, false);
    // Only other is in the scope besides the edited text itself. Of the four targets just index 0
    // may change; the code, the group member and the matrix keep their texts.
    command->SetScope({edited, other});
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    const auto now = Now();
    EXPECT_NE(now[0], before[0]);
    EXPECT_EQ(std::vector<std::string>(now.begin() + 1, now.end()),
              std::vector<std::string>(before.begin() + 1, before.end()));
}

TEST_F(TextCommands, CodeContentSwapsItsTextSettingsOnUndoAndRedo)
{
    auto* code = static_cast<CGraphBarcodeComponent*>(Add(qx::test::CodeWith(ConstantField("123"))));
    const std::string textBefore = TextOf(code);
    auto* own = dynamic_cast<CGraphTextProperties*>(code->GetProperties().Find(CGraphBarcodeComponent::kTextProperty));
    ASSERT_NE(own, nullptr);
    const float heightBefore = own->m_fHeight;
    // A copy, so the code's own settings stay untouched until the command runs. The request only
    // points to the copy and to runs, so both have to live until the command is made.
    std::unique_ptr<qx::diagram::Property> changed = own->Clone();
    static_cast<CGraphTextProperties&>(*changed).m_fHeight = heightBefore + 1.0f;
    CGraphEditorCommandFactory factory(*model);
    const Runs runs = OneRun(ConstantField("4567"));
    TextCommandRequest request;
    request.mode = TextCommandRequest::kContent;
    request.barcode = true;
    request.runs = &runs;
    request.textProperties = changed.get();
    // Looks the property up on each call instead of using own, because the command may put another
    // object in its place.
    auto height = [&] {
        return dynamic_cast<CGraphTextProperties*>(code->GetProperties().Find(CGraphBarcodeComponent::kTextProperty))
            ->m_fHeight;
    };
    ASSERT_EQ(model->Do(factory.MakeTextCommand({code}, request, nullptr)), nullptr);
    EXPECT_EQ(height(), heightBefore + 1.0f);
    EXPECT_NE(TextOf(code), textBefore);
    // The second round shows that the swap can be repeated: each undo must leave the new settings
    // ready for the next redo.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(model->GetHistory().Undo());
        EXPECT_EQ(height(), heightBefore);
        EXPECT_EQ(TextOf(code), textBefore);
        ASSERT_TRUE(model->GetHistory().Redo());
        EXPECT_EQ(height(), heightBefore + 1.0f);
    }
}

}  // namespace
