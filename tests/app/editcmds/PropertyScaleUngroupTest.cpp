/*
 * Builds undoable edit commands, runs them through the model's Do, and steps back and forth
 * through its history, checking nodes, notices and message boxes after each step. Do answers null
 * when the command was accepted and non-null when it was refused, and a refused command leaves
 * nothing to undo. Small recording subclasses of real nodes log what the commands call on them, so
 * order and number of calls can be compared, not just the final state. Most tests keep a raw
 * pointer to a node or command before handing over ownership, and read through it while the model
 * or its history holds the object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "app/editcmds/CGraphEditorCommandFactory.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/CGraphScaleCommand.h"
#include "app/editcmds/CGraphUngroupCommand.h"
#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "platform/diagram/KitCommands.h"
#include "platform/diagram/Property.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editcmds/CommandFixtures.h"

using qx::diagram::GroupNode;
using qx::diagram::IntProperty;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::PointF;
using qx::test::Rect;
using qx::ui::ModalHost;

namespace {

// The numbers show up in expectations: a command on kC describes itself with 1003.
constexpr std::uint32_t kA = 1001, kB = 1002, kC = 1003;

// A node that logs every property notice; a change of A disturbs B, so a B saved after
// A was applied would come back wrong.
class RecordingNode final : public qx::diagram::PointNode {
public:
    // The properties start at 1, 2 and 3, the values an undo must bring back. Setting them here
    // leaves the log empty, which the first test relies on when it compares the log without
    // clearing it.
    RecordingNode() : PointNode({{0, 0}, {100, 0}, {100, 100}, {0, 100}})
    {
        for (auto [id, value] : {std::pair{kA, 1}, {kB, 2}, {kC, 3}})
            GetProperties().Set(std::make_shared<IntProperty>(id, value));
    }
    void OnPropertyChanged(std::uint32_t id) override
    {
        log.push_back(id);
        // The write goes straight into the property and adds no entry to the log, so the expected
        // logs list B once, for the command's own change.
        if (id == kA)
            GetProperties().Find(kB)->SetInt(99);
    }
    // Valid for the three ids set in the constructor; Find gives null for an id the node does not
    // hold, and this does not check for it.
    int Value(std::uint32_t id) const { return GetProperties().Find(id)->GetInt(); }
    std::vector<std::uint32_t> log;
};

// A rectangle whose template no longer builds while its test property is 1.
class FragileRect final : public CGraphRectComponent {
public:
    static constexpr std::uint32_t kBreak = 1101;
    // The base class handles each notice first, then kBreak picks the template. With 1 the text
    // becomes an unknown statement with an open bracket; with another value the regular template
    // is rebuilt. So putting the property back to 0 is enough to make the rectangle valid again.
    void OnPropertyChanged(std::uint32_t id) override
    {
        CGraphRectComponent::OnPropertyChanged(id);
        if (id != kBreak)
            return;
        if (GetProperties().Find(kBreak)->GetInt() == 1)
            SetTemplateText("NoSuchStatement(1,2");
        else
            UpdateTemplate();
    }
};

// A group that logs the factors it is scaled by.
class RecordingGroup final : public GroupNode {
public:
    void ScaleAbout(double sx, double sy, PointF about) override
    {
        // Logged before the base class scales, one entry per call, so the size of the list is the
        // number of steps a command took.
        factors.emplace_back(sx, sy);
        GroupNode::ScaleAbout(sx, sy, about);
    }
    std::vector<std::pair<double, double>> factors;
};

// A rectangle that counts its scalings.
class CountingRect final : public CGraphRectComponent {
public:
    void ScaleAbout(double sx, double sy, PointF about) override
    {
        // Counts forward scalings and reverts alike, since both arrive through this override.
        ++scalings;
        CGraphRectComponent::ScaleAbout(sx, sy, about);
    }
    int scalings = 0;
};

// Compares edge by edge, with the tolerance included: with tolerance 1, edges at 100 and 101 count
// as near, 100 and 102 do not. Scaled coordinates are rounded to whole units, so a round trip may
// miss by a little.
bool Near(const IntRect& a, const IntRect& b, int tolerance)
{
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
           std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

// Gives the suite its own name; the model and Add come from the base fixture.
class EditCommands : public qx::test::CommandModel {};

// ---------------------------------------------------------------- property command

TEST_F(EditCommands, ThreePropertiesAreAllSavedFirstAndComeBackInListOrder)
{
    // The cast holds because Add returns the very node it was given, now owned by the model.
    auto* node = static_cast<RecordingNode*>(Add(std::make_unique<RecordingNode>()));
    auto command = std::make_unique<CGraphPropertyCommand>(*model);
    command->AddProperty(std::make_shared<IntProperty>(kA, 10), 0xffff);
    command->AddProperty(std::make_shared<IntProperty>(kB, 20), 0xffff);
    command->AddProperty(std::make_shared<IntProperty>(kC, 30), 0xffff);
    command->AddComponents({node});
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    // Notices come in the order the properties were added. A becomes 10 and its notice writes 99
    // into B, then B is set to 20 and C to 30, so the final values also depend on this order.
    EXPECT_EQ(node->log, (std::vector<std::uint32_t>{kA, kB, kC}));
    EXPECT_EQ(std::vector<int>({node->Value(kA), node->Value(kB), node->Value(kC)}), std::vector<int>({10, 20, 30}));

    // The second round undoes a command that was redone, which shows that running it again does
    // not spoil the saved values.
    for (int round = 0; round < 2; ++round) {
        node->log.clear();
        ASSERT_TRUE(model->GetHistory().Undo());
        // B was saved before A disturbed it, and given back after A.
        EXPECT_EQ(node->log, (std::vector<std::uint32_t>{kA, kB, kC}));
        // On undo A goes back to 1 and its notice writes 99 into B; after that B gets its saved 2
        // and C its 3. Restoring in reverse order would set B first and leave it at 99.
        EXPECT_EQ(std::vector<int>({node->Value(kA), node->Value(kB), node->Value(kC)}), std::vector<int>({1, 2, 3}));
        ASSERT_TRUE(model->GetHistory().Redo());
        EXPECT_EQ(std::vector<int>({node->Value(kA), node->Value(kB), node->Value(kC)}),
                  std::vector<int>({10, 20, 30}));
    }
}

TEST_F(EditCommands, OneListedPropertyTakesTheSinglePathOnEveryRun)
{
    auto* node = static_cast<RecordingNode*>(Add(std::make_unique<RecordingNode>()));
    auto command = std::make_unique<CGraphPropertyCommand>(*model);
    command->AddProperty(std::make_shared<IntProperty>(kC, 7), 0xffff);
    command->AddComponents({node});
    // Taken before the move, since the unique pointer is empty afterwards; the history keeps the
    // command alive for the checks below.
    CGraphPropertyCommand* raw = command.get();
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    EXPECT_EQ(raw->GetPropertyCount(), 0u);  // moved into the base slot
    // The description still names the property although the list is empty, so it is read from the
    // base slot.
    EXPECT_EQ(raw->GetDescription(), "Property command -> property type = 1003");
    // Undo, redo, undo: each undo ends where the model started.
    const struct {
        bool undo;
        int expected;
    } steps[] = {{true, 3}, {false, 7}, {true, 3}, {false, 7}};
    // The model stands at 7 after the first run, so undo must give 3 and redo 7, twice over. A
    // command that took its list path on the first run and found the list empty on the next would
    // fail here.
    for (const auto& step : steps) {
        ASSERT_TRUE(step.undo ? model->GetHistory().Undo() : model->GetHistory().Redo());
        EXPECT_EQ(node->Value(kC), step.expected);
    }
}

TEST_F(EditCommands, ExpandGroupsChangesTheTemplateComponentsAtAnyDepthNotTheGroups)
{
    // InsertChild returns a plain pointer to the child. Moving the owning pointers into the outer
    // group does not move the nodes themselves, so deep, innerGroup and shallow stay valid.
    auto inner = std::make_unique<GroupNode>();
    Node* deep = inner->InsertChild(Rect(0, 0, 0, 10000, 10000));
    auto outer = std::make_unique<GroupNode>();
    Node* innerGroup = outer->InsertChild(std::move(inner));
    Node* shallow = outer->InsertChild(Rect(0, 20000, 0, 30000, 10000));
    Node* group = Add(std::move(outer));

    CGraphEditorCommandFactory factory(*model);
    CGraphTwoIntProperty index(CGraphTemplateComponent::kParameterProperty, 4, 0);
    // The true asks for groups to be expanded: the command is given the outer group alone and has
    // to find the rectangles one and two levels down.
    auto command = factory.MakePropertyCommand({group}, index, 0xffff, true, nullptr);
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    EXPECT_EQ(static_cast<CGraphTemplateComponent*>(deep)->GetParameterIndex(), 4);
    EXPECT_EQ(static_cast<CGraphTemplateComponent*>(shallow)->GetParameterIndex(), 4);
    // A group that had been treated as a target would now hold the property; null shows that
    // neither group received it.
    EXPECT_EQ(group->GetProperties().Find(CGraphTemplateComponent::kParameterProperty), nullptr);
    EXPECT_EQ(innerGroup->GetProperties().Find(CGraphTemplateComponent::kParameterProperty), nullptr);
    ASSERT_TRUE(model->GetHistory().Undo());
    // 1 is the index a new rectangle starts with.
    EXPECT_EQ(static_cast<CGraphTemplateComponent*>(deep)->GetParameterIndex(), 1);
    EXPECT_EQ(static_cast<CGraphTemplateComponent*>(shallow)->GetParameterIndex(), 1);
}

TEST_F(EditCommands, PropertyLimitTouchingPassesOneUnitBeyondIsRefusedOnce)
{
    struct Case {
        int shift;  // the limit's left edge moved right by this much
        bool accepted;
    };
    // Each case starts from an emptied model and message log, so the counts below belong to one
    // command.
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.shift);
        model->Reset();
        ModalHost::Reset();
        Node* rect = Add(Rect(0, 0, 0, 10000, 10000));
        const IntRect b = rect->GetBounds();
        // Attached after the rectangle was added, so that adding it does not fill the log.
        qx::test::NoticeLog notices(*model);
        auto command = std::make_unique<CGraphPropertyCommand>(
            *model, std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty, 2, 0));
        command->AddComponents({rect});
        // The limit is the rectangle's own bounds. With shift 0 every edge just touches and the
        // change passes; with shift 1 the left edge lies one unit outside and the change is
        // refused.
        command->SetRect(b.left + c.shift, b.top, b.right, b.bottom);
        // The answer has to be waiting before Do runs, because the box opens inside that call. The
        // accepted case opens no box and leaves it unused.
        ModalHost::Expect(qx::ui::IDOK);
        const bool refused = model->Do(std::move(command)) != nullptr;
        EXPECT_EQ(refused, !c.accepted);
        EXPECT_EQ(model->GetHistory().CanUndo(), c.accepted);
        // A refused change has already been taken back when Do returns: the index reads 1, not 2.
        EXPECT_EQ(static_cast<CGraphTemplateComponent*>(rect)->GetParameterIndex(), c.accepted ? 2 : 1);
        ASSERT_EQ(ModalHost::Log().size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(ModalHost::Log()[0].text, "Changes can not be applied because of limited cell size.");
        }
        // Holds for both cases: a refused command sends notices too.
        EXPECT_FALSE(notices.entries.empty());
    }
}

TEST_F(EditCommands, ATemplateThatNoLongerBuildsIsRevertedWithoutAMessage)
{
    auto* rect = static_cast<FragileRect*>(Add(std::make_unique<FragileRect>()));
    rect->SetRect(0, 0, 10000, 10000);
    // The property is given its good value beforehand, so the command has an old value to save and
    // restore.
    rect->GetProperties().Set(std::make_shared<IntProperty>(FragileRect::kBreak, 0));
    rect->UpdateTemplate();
    ASSERT_TRUE(rect->IsTemplateValid());
    auto command = std::make_unique<CGraphPropertyCommand>(*model, std::make_shared<IntProperty>(FragileRect::kBreak, 1));
    command->AddComponents({rect});
    EXPECT_NE(model->Do(std::move(command)), nullptr);
    EXPECT_FALSE(model->GetHistory().CanUndo());
    // Unlike a breach of the cell limit, a template that fails to build is refused silently; no
    // answer was queued for a box.
    EXPECT_TRUE(ModalHost::Log().empty());
    EXPECT_EQ(rect->GetProperties().Find(FragileRect::kBreak)->GetInt(), 0);
    // Restoring 0 sends the property notice again, and its handler in FragileRect rebuilds the
    // template.
    EXPECT_TRUE(rect->IsTemplateValid());
}

TEST_F(EditCommands, ACodeIsAnnouncedWithCodeOneAfterExecuteAndTwoAfterUndo)
{
    Node* code = Add(qx::test::CodeWith(qx::test::ConstantField("123")));
    qx::test::NoticeLog notices(*model);
    auto command = std::make_unique<CGraphPropertyCommand>(
        *model, std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty, 2, 0));
    // The description prints the property id in decimal, so this expectation depends on the value
    // of kParameterProperty.
    EXPECT_EQ(command->GetDescription(), "Property command -> property type = 65577");
    EXPECT_EQ(command->GetType(), 7);
    command->AddNodes({code});
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    // The log keeps growing over the test: {1} after the command, then {1, 2} once the undo has
    // added its own notice.
    EXPECT_EQ(notices.CodesFor(code), std::vector<int>{1});
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(notices.CodesFor(code), (std::vector<int>{1, 2}));
}

TEST_F(EditCommands, ParameterRenumberingReachesTheSavedPropertiesOfTheHistory)
{
    Node* rect = Add(Rect(0, 0, 0, 10000, 10000));
    // Index 3 is the old value the command will save. It lies above the threshold used below, so
    // the renumbering must move it as well.
    static_cast<CGraphTemplateComponent*>(rect)->SetParameterIndex(3, 0);
    auto command = std::make_unique<CGraphPropertyCommand>(*model);
    command->AddProperty(std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty, 5, 0),
                         0xffff);
    // With a second property the command keeps its list; a single one would be moved into the base
    // slot, as the test of the single path shows.
    command->AddProperty(std::make_shared<IntProperty>(CGraphRectComponent::kRadiusProperty, 1), 0xffff);
    command->AddComponents({rect});
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    model->ShiftParameterIndexes({false, 2, 1});  // every index above 2 moves up by one
    // The applied 5 has become 6 in the rectangle itself.
    EXPECT_EQ(static_cast<CGraphTemplateComponent*>(rect)->GetParameterIndex(), 6);
    ASSERT_TRUE(model->GetHistory().Undo());
    // The saved 3 became 4 while it lay in the history. Without that, undo would bring back an
    // index that now means another parameter set.
    EXPECT_EQ(static_cast<CGraphTemplateComponent*>(rect)->GetParameterIndex(), 4);
    ASSERT_TRUE(model->GetHistory().Redo());
    // The new value inside the command moved exactly once: 5 would mean it was missed, 7 that it
    // was shifted twice.
    EXPECT_EQ(static_cast<CGraphTemplateComponent*>(rect)->GetParameterIndex(), 6);
}

// ---------------------------------------------------------------- scale command

TEST(ScaleReferencePoint, MirroredForTheSignsOfTheFactors)
{
    struct Case {
        double x, y;
        std::map<int, int> moved;  // points not listed stay
    };
    // Only the sign of a factor decides, not its size, and zero counts as not negative: {-1, 0}
    // gives the same swaps as {-1, 1}, and {0, -2} the same as {1, -1}. The swaps are pairs, so
    // mirroring twice leads back to the first point.
    const Case cases[] = {
        {-1, -1, {{0, 4}, {4, 0}, {2, 6}, {6, 2}}},
        {-1, 1, {{0, 2}, {2, 0}, {3, 7}, {7, 3}, {4, 6}, {6, 4}}},
        {-1, 0, {{0, 2}, {2, 0}, {3, 7}, {7, 3}, {4, 6}, {6, 4}}},
        {1, -1, {{0, 6}, {6, 0}, {1, 5}, {5, 1}, {2, 4}, {4, 2}}},
        {0, -2, {{0, 6}, {6, 0}, {1, 5}, {5, 1}, {2, 4}, {4, 2}}},
        {2, 3, {}},
    };
    // Runs over 0 to 9, so 8 and 9, which no case lists, are checked to stay where they are for
    // every pair of signs.
    for (const Case& c : cases)
        for (int point = 0; point <= 9; ++point) {
            const auto it = c.moved.find(point);
            EXPECT_EQ(CGraphScaleCommand::MirrorReferencePoint(point, c.x, c.y), it != c.moved.end() ? it->second : point)
                << c.x << "," << c.y << " point " << point;
        }
}

TEST_F(EditCommands, ATinyFactorScalesAGroupInTwoStepsAndUndoesInOne)
{
    auto group = std::make_unique<RecordingGroup>();
    group->InsertChild(Rect(0, 0, 0, 4000000, 10000));
    group->InsertChild(Rect(0, 5000000, 0, 8000000, 10000));
    auto* raw = static_cast<RecordingGroup*>(Add(std::move(group)));
    // The group's bounds have to be worked out from its children before they are measured; the
    // same call comes before the comparison at the end.
    raw->UpdateRegion();
    const IntRect before = raw->GetBounds();
    CGraphEditorCommandFactory factory(*model);
    auto command = factory.MakeScaleCommand({raw}, 0.0005, 1.0, 0, nullptr);
    auto* scale = static_cast<CGraphScaleCommand*>(command.get());
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    // 0.0005 is split into 0.005 and then 0.1, whose product is the factor asked for. The group's
    // width of about 8,000,000 units goes to 40,000 and then to 4,000.
    ASSERT_EQ(raw->factors.size(), 2u);
    EXPECT_NEAR(raw->factors[0].first, 0.005, 1e-12);
    EXPECT_NEAR(raw->factors[1].first, 0.1, 1e-12);
    // Compared exactly: the command must not keep 0.005, the factor of its first step, or a later
    // undo would use the wrong inverse.
    EXPECT_EQ(scale->GetFactorX(), 0.0005);  // the kept factor is put back
    EXPECT_EQ(scale->GetTinyStepX(), 0.1);
    // The y factor of 1.0 needs no second step, and 0.0 stands for that.
    EXPECT_EQ(scale->GetTinyStepY(), 0.0);
    ASSERT_TRUE(model->GetHistory().Undo());
    ASSERT_EQ(raw->factors.size(), 3u);
    // The inverse of the whole factor, 1 / 0.0005 = 2000, applied in a single call.
    EXPECT_NEAR(raw->factors[2].first, 2000.0, 1e-9);
    raw->UpdateRegion();
    EXPECT_TRUE(Near(raw->GetBounds(), before, 1)) << raw->GetBounds().left << " " << raw->GetBounds().right;
}

TEST_F(EditCommands, AMirroredLinearCodeRecordsTheFactorItTookAndUndoRestoresItsBars)
{
    struct Case {
        int tenths;       // the code's own rotation
        double recorded;  // x factor recorded for a scaling by -1
    };
    // The rotation is in tenths of a degree, so 900 is a quarter turn. The same request of -1 in x
    // is recorded as -1 for the upright code and as 1 for the turned one.
    for (const Case c : {Case{0, -1.0}, Case{900, 1.0}}) {
        SCOPED_TRACE(c.tenths);
        model->Reset();
        auto made = qx::test::CodeWith(qx::test::ConstantField("12345"));
        // Turned before it joins the model, so the rotation is no step of the history and the undo
        // below cannot take it back.
        if (c.tenths != 0)
            made->Rotate(c.tenths, {0, 0});
        auto* code = static_cast<CGraphBarcodeComponent*>(Add(std::move(made)));
        // The undo is judged by module width and bar height, because these make up the code's
        // size, rather than by its bounds.
        const float width = code->GetSymbology()->GetModuleWidth();
        const float height = code->GetSymbology()->GetHeight();
        auto command = std::make_unique<CGraphScaleCommand>(*model);
        command->SetFactors(-1.0, 2.0);
        command->SetReferencePoint(0);
        command->AddNodes({code});
        CGraphScaleCommand* raw = command.get();
        ASSERT_EQ(model->Do(std::move(command)), nullptr);
        double x = 0, y = 0;
        // Factors are recorded for each node, since a code may take another factor than the
        // command was given; y is taken as asked, 2.0, in both cases.
        ASSERT_TRUE(raw->GetRecordedFactors(code, x, y));
        EXPECT_EQ(x, c.recorded);
        EXPECT_EQ(y, 2.0);
        ASSERT_TRUE(model->GetHistory().Undo());
        EXPECT_FLOAT_EQ(code->GetSymbology()->GetModuleWidth(), width);
        EXPECT_FLOAT_EQ(code->GetSymbology()->GetHeight(), height);
    }
}

TEST_F(EditCommands, ScaleUndoRedoRoundTripsPerKind)
{
    struct Case {
        const char* kind;
        // A maker and not a finished node, because each case needs a fresh one after the model was
        // reset.
        std::function<std::unique_ptr<Node>()> make;
        double x, y;
        int anchor;
        int tolerance;
    };
    const Case cases[] = {
        {"rectangle", [] { return Rect(0, 0, 0, 20000, 10000); }, 2.0, 0.5, 0, 1},
        {"mirrored rectangle", [] { return Rect(0, 0, 0, 20000, 10000); }, -1.0, 1.0, 8, 1},
        {"text", [] { return qx::test::TextWith(qx::test::ConstantField("AB12")); }, 2.0, 2.0, 6, 2},
        {"code", [] { return qx::test::CodeWith(qx::test::ConstantField("12345")); }, 1.0, 1.5, 4, 2},
        {"group", [] {
             auto g = std::make_unique<GroupNode>();
             g->InsertChild(Rect(0, 0, 0, 20000, 10000));
             g->InsertChild(qx::test::TextWith(qx::test::ConstantField("AB")));
             // Lets the group take in its two children before its bounds are read as the starting
             // size.
             g->UpdateRegion();
             return std::unique_ptr<Node>(std::move(g));
         }, 2.0, 2.0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        model->Reset();
        Node* node = Add(c.make());
        const IntRect before = node->GetBounds();
        CGraphEditorCommandFactory factory(*model);
        ASSERT_EQ(model->Do(factory.MakeScaleCommand({node}, c.x, c.y, c.anchor, nullptr)), nullptr);
        const IntRect scaled = node->GetBounds();
        // A mirror about the centre keeps the bounds: the transform tells.
        if (c.x == -1.0)
            EXPECT_LT(node->GetTransform()->m11, 0.0f);
        else
            EXPECT_NE(scaled, before);
        // Bounds after undo are compared with those before the command, and after redo with those
        // of the first run, so an error that builds up from round to round would exceed the
        // tolerance.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(model->GetHistory().Undo());
            EXPECT_TRUE(Near(node->GetBounds(), before, c.tolerance))
                << node->GetBounds().left << "," << node->GetBounds().top << "," << node->GetBounds().right << ","
                << node->GetBounds().bottom << " vs " << before.left << "," << before.top << "," << before.right
                << "," << before.bottom;
            ASSERT_TRUE(model->GetHistory().Redo());
            EXPECT_TRUE(Near(node->GetBounds(), scaled, c.tolerance));
        }
    }
}

TEST_F(EditCommands, TwoComponentsOutsideTheLimitRevertTheScalingOnce)
{
    auto* a = static_cast<CountingRect*>(Add(std::make_unique<CountingRect>()));
    auto* b = static_cast<CountingRect*>(Add(std::make_unique<CountingRect>()));
    a->SetRect(0, 0, 10000, 10000);
    b->SetRect(20000, 0, 10000, 10000);
    const IntRect beforeA = a->GetBounds(), beforeB = b->GetBounds();
    auto command = std::make_unique<CGraphScaleCommand>(*model);
    command->SetFactors(3.0, 3.0);
    command->SetReferencePoint(0);
    command->AddNodes({a, b});
    // Both rectangles are 10000 high and grow to 30000, while the limit is 16000 high, so neither
    // can fit. Two offenders must still lead to one revert.
    command->SetRect(-1000, -1000, 40000, 15000);
    EXPECT_NE(model->Do(std::move(command)), nullptr);
    EXPECT_EQ(a->scalings, 2);  // forward and the one revert
    EXPECT_EQ(b->scalings, 2);
    EXPECT_TRUE(Near(a->GetBounds(), beforeA, 1));
    EXPECT_TRUE(Near(b->GetBounds(), beforeB, 1));
    EXPECT_FALSE(model->GetHistory().CanUndo());
    // The scale command refuses without a message; the property command shows one for the same
    // kind of limit.
    EXPECT_TRUE(ModalHost::Log().empty());
}

TEST_F(EditCommands, UndoAfterRedoOfAMatrixScaleRestoresTheCellsOfBefore)
{
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(0, 0, 190000, 190000);
    // Nine cells in one list; entry 4 is the middle one, and the rectangle placed there lies
    // within the middle third of the matrix.
    std::vector<CGraphMatrixComponent::CellList> cells(9);
    cells[4].push_back(Rect(0, 70000, 70000, 110000, 110000));
    matrix->TakeCellContents(std::move(cells));
    auto* raw = static_cast<CGraphMatrixComponent*>(Add(std::move(matrix)));
    // Reads the cells anew on each call, so it does not depend on their components surviving a
    // rebuild of the matrix.
    auto text = [&] {
        std::vector<std::string> texts;
        for (const auto& cell : raw->GetCells())
            for (const auto& node : cell)
                texts.push_back(static_cast<CGraphTemplateComponent&>(*node).GetTemplateText());
        return texts;
    };
    const auto before = text();
    // Makes sure there is something to compare; two empty lists would be equal as well.
    ASSERT_EQ(before.size(), 1u);
    CGraphEditorCommandFactory factory(*model);
    ASSERT_EQ(model->Do(factory.MakeScaleCommand({raw}, 2.0, 2.0, 0, nullptr)), nullptr);
    ASSERT_TRUE(model->GetHistory().Undo());
    ASSERT_TRUE(model->GetHistory().Redo());
    ASSERT_TRUE(model->GetHistory().Undo());
    // Template texts are compared letter by letter, without the tolerance the bounds get
    // elsewhere, so rounding left over from scaling up and down twice would show.
    EXPECT_EQ(text(), before);
}

// A matrix resized as its page does it (to 14 mm wide about its centre, its edge not
// chosen by the anchor), undone and done again twice: each time exactly the text of before
// and of after; a second resize scales the size it has then.
TEST_F(EditCommands, AMatrixScaleUndoesAndRedoesExactlyAndScalesItsPresentSize)
{
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(-500000, -360000, -250000, -200000);
    std::vector<CGraphMatrixComponent::CellList> cells(9);
    cells[4].push_back(Rect(0, -400000, -300000, -350000, -250000));
    matrix->TakeCellContents(std::move(cells));
    auto* raw = static_cast<CGraphMatrixComponent*>(Add(std::move(matrix)));
    // Takes the text of the whole matrix, so a difference in its own settings is found as well as
    // one in a cell.
    auto text = [&] {
        std::string block;
        CMatrixText::AppendComponentText(*raw, block);
        return block;
    };
    const std::string before = text();
    const float width = raw->GetTotalWidth();
    CGraphEditorCommandFactory factory(*model);
    // An ASSERT may stand here because the lambda returns nothing. When it fails it leaves the
    // lambda, not the test.
    auto resize = [&](double factor) {
        raw->RequestRebuild();
        raw->SetAnchorByEdge(false);
        ASSERT_EQ(model->Do(factory.MakeScaleCommand({raw}, factor, factor, 8, nullptr)), nullptr);
    };
    // Dividing the wanted size by the present one gives the factor, so the total width ends at 14
    // whatever it was before.
    resize(14.0 / width);
    const std::string after = text();
    // Without a real change the comparisons in the loop would pass even if undo and redo did
    // nothing.
    ASSERT_NE(after, before);
    EXPECT_NEAR(raw->GetTotalWidth(), 14.0f, 0.01f);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(model->GetHistory().Undo());
        EXPECT_EQ(text(), before);
        ASSERT_TRUE(model->GetHistory().Redo());
        EXPECT_EQ(text(), after);
        EXPECT_NEAR(raw->GetTotalWidth(), 14.0f, 0.01f);
    }
    // A drag on the layout: no size taken as reference before.
    ASSERT_EQ(model->Do(factory.MakeScaleCommand({raw}, 1.5, 1.5, 0, nullptr)), nullptr);
    // 14 times 1.5 is 21, and the next scaling by 0.5 gives 10.5. Had it started from the earlier
    // 14, the result would be 7.
    EXPECT_NEAR(raw->GetTotalWidth(), 21.0f, 0.01f);
    ASSERT_EQ(model->Do(factory.MakeScaleCommand({raw}, 0.5, 0.5, 0, nullptr)), nullptr);
    EXPECT_NEAR(raw->GetTotalWidth(), 10.5f, 0.01f);
    // Three commands are in effect here, since each round above ended with a redo: the resize and
    // the two drags.
    for (int undo = 0; undo < 3; ++undo)
        ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(text(), before);
}

TEST_F(EditCommands, ScaleDescriptionAndAZeroFactorRefused)
{
    auto command = std::make_unique<CGraphScaleCommand>(*model);
    command->SetFactors(1.5, 0.25);
    command->SetReferencePoint(4);
    EXPECT_EQ(command->GetType(), 3);
    EXPECT_EQ(command->GetDescription(), "Scale Command: x = 150.0%  y = 25.0%  ref point = 4");
    // A node is added so that the refusal comes from the factor and not from an empty list.
    command->AddNodes({Add(Rect(0, 0, 0, 100, 100))});
    // Replaces the factors set above. A scaling by zero has no inverse, so it could not be undone.
    command->SetFactors(0.0, 1.0);
    EXPECT_NE(model->Do(std::move(command)), nullptr);
}

// ---------------------------------------------------------------- ungroup command

TEST_F(EditCommands, UngroupInACellReplacesTheGroupByItsMembersAndUndoPutsItBack)
{
    auto group = std::make_unique<GroupNode>();
    Node* m1 = group->InsertChild(Rect(0, 0, 0, 100, 100));
    Node* m2 = group->InsertChild(Rect(0, 200, 0, 300, 100));
    Node* g = Add(std::move(group));
    Node* rect = Add(Rect(0, 500, 0, 600, 100));
    // The command changes this list in place through the pointer it gets, on undo and redo too, so
    // the list has to live as long as those calls are made.
    std::vector<Node*> cell{g, rect};
    CGraphEditorCommandFactory factory(*model);
    // The rectangle is passed along with the group; being no group, it is left as it is.
    auto command = factory.MakeUngroupCommand({g, rect}, &cell);
    EXPECT_EQ(command->GetType(), 17);
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    // The group's entry is dropped and its members are appended in their order, so {g, rect}
    // becomes {rect, m1, m2}.
    EXPECT_EQ(cell, (std::vector<Node*>{rect, m1, m2}));
    ASSERT_TRUE(model->GetHistory().Undo());
    // The members leave the list and the group goes to the end, not to its old first place. A redo
    // from here gives the same list as the first run.
    EXPECT_EQ(cell, (std::vector<Node*>{rect, g}));
    EXPECT_EQ(m1->GetParent(), g);
    ASSERT_TRUE(model->GetHistory().Redo());
    EXPECT_EQ(cell, (std::vector<Node*>{rect, m1, m2}));
}

TEST_F(EditCommands, ARenamedGroupStaysWholeAndWithoutACellNoListIsTouched)
{
    auto renamed = std::make_unique<GroupNode>();
    renamed->InsertChild(Rect(0, 0, 0, 100, 100));
    renamed->InsertChild(Rect(0, 200, 0, 300, 100));
    // The name is the one thing that sets this group apart from the plain one below; both have two
    // members.
    renamed->SetName("Logo block");
    Node* kept = Add(std::move(renamed));
    auto plain = std::make_unique<GroupNode>();
    Node* member = plain->InsertChild(Rect(0, 400, 0, 500, 100));
    plain->InsertChild(Rect(0, 600, 0, 700, 100));
    Node* dissolved = Add(std::move(plain));
    auto command = std::make_unique<CGraphUngroupCommand>(*model);
    command->AddNodes({kept, dissolved});
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    EXPECT_EQ(kept->GetChildren().size(), 2u);
    EXPECT_EQ(member->GetParent(), nullptr);
    // The kept group and the two freed members make three top-level nodes; after the undo the two
    // groups are left.
    EXPECT_EQ(model->GetNodes().size(), 3u);
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(member->GetParent(), dissolved);
    EXPECT_EQ(model->GetNodes().size(), 2u);
}

// ---------------------------------------------------------------- factory

TEST_F(EditCommands, TheFactoryMakesEachCommandByItsTypeNumber)
{
    CGraphEditorCommandFactory factory(*model);
    // The numbers are the ones GetType returns: 3 is scale, 7 is property and 17 is ungroup, as
    // the tests above show.
    for (int type : {3, 7, 10, 17, 1025, 1026}) {
        auto command = factory.MakeCommand(type);
        ASSERT_NE(command, nullptr) << type;
        EXPECT_EQ(command->GetType(), type);
        EXPECT_EQ(&command->GetDocument(), model.get());
    }
    // An unknown number gives null and does not fail in another way.
    EXPECT_EQ(factory.MakeCommand(1), nullptr);
    // With no nodes there is nothing to scale and no command is made, so a caller has to check for
    // null before Do.
    EXPECT_EQ(factory.MakeScaleCommand({}, 2, 2, 0, nullptr), nullptr);
    EXPECT_EQ(factory.GetErrorId(*factory.MakeCommand(3)), 0);
}

}  // namespace
