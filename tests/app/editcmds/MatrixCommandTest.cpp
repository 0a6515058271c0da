/*
 * Runs the editor's matrix commands through a model's history and compares text snapshots of the
 * components before and after; scale, property, text and ungroup commands join in for a long mixed
 * run. A command comes from the factory or is built by hand and goes into Do(), which returns
 * nullptr when it ran and something else when it was refused. Undo must then bring back the
 * earlier snapshot. The second fixture spreads one serial number over several components, so that
 * an edit in one matrix cell has to reach the others.
 */
#include <gtest/gtest.h>

#include <random>

#include "app/editcmds/CGraphEditorCommandFactory.h"
#include "app/editcmds/CGraphMatrixCommand.h"
#include "app/editcmds/CGraphMatrixContentCommand.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/CGraphScaleCommand.h"
#include "app/editcmds/CGraphTextCommand.h"
#include "app/editcmds/CGraphUngroupCommand.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CreationTools.h"
#include "app/editor/EditCommands.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/IMatrixInsertModeChooser.h"
#include "platform/sys/BinArchive.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editcmds/CommandFixtures.h"

using qx::diagram::GroupNode;
using qx::diagram::Node;
using qx::test::ConstantField;
using qx::test::DateField;
using qx::test::Rect;
using qx::test::SerialField;
using qx::test::TextWith;
using qx::ui::ModalHost;
using CellList = CGraphMatrixComponent::CellList;

namespace {

// A 3 x 3 matrix of 5 mm cells over (0, 0)..(19, 19) mm, with the given components in
// its cells (index, component).
std::unique_ptr<CGraphMatrixComponent> Matrix(std::vector<std::pair<int, std::unique_ptr<Node>>> content = {})
{
    // Three cells of 5 mm take 15 of the 19 mm and the rest is spacing. The indices in content
    // must lie between 0 and 8, as they pick one of the nine lists without a check.
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(0, 0, 190000, 190000);
    std::vector<CellList> cells(9);
    for (auto& [index, node] : content)
        cells[static_cast<std::size_t>(index)].push_back(std::move(node));
    // The contents go in before the template is rebuilt and the region recomputed, so that both
    // can take them into account.
    matrix->TakeCellContents(std::move(cells));
    matrix->RebuildTemplate();
    matrix->RecomputeRegion(false);
    return matrix;
}

// A rectangle inside cell i of Matrix().
std::unique_ptr<Node> CellRect(const CGraphMatrixComponent& m, int i)
{
    // The rectangle starts 1 mm from the cell's first corner and is 2 mm wide and high, so it
    // stays inside a 5 mm cell.
    const auto r = m.GetCellRect(i);
    return Rect(0, r[0] + 10000, r[1] + 10000, r[0] + 30000, r[1] + 30000);
}

std::vector<std::string> CellTexts(const CGraphMatrixComponent& m)
{
    // An entry is the cell number, a colon and the component's template text, so one from cell 4
    // starts with "4:". Empty cells add nothing, so the size counts components, not cells. The
    // cast holds only while the cells contain nothing but template components.
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < m.GetCells().size(); ++i)
        for (const auto& node : m.GetCells()[i])
            texts.push_back(std::to_string(i) + ":" + static_cast<CGraphTemplateComponent&>(*node).GetTemplateText());
    return texts;
}

class MatrixCommands : public qx::test::CommandModel {
protected:
    CGraphMatrixComponent* AddMatrix(std::vector<int> filled)
    {
        // The matrix is added empty first, because CellRect() needs its geometry to place the
        // rectangles.
        auto* m = static_cast<CGraphMatrixComponent*>(Add(Matrix()));
        std::vector<CellList> cells(9);
        for (int i : filled)
            cells[static_cast<std::size_t>(i)].push_back(CellRect(*m, i));
        m->TakeCellContents(std::move(cells));
        m->RebuildTemplate();
        return m;
    }
    std::unique_ptr<CGraphMatrixCommand> Request(Node* node, std::uint32_t type, double value)
    {
        auto command = std::make_unique<CGraphMatrixCommand>(*model);
        command->AddNode(node);
        command->Request(type, value);
        return command;
    }
    void SetUp() override
    {
        CommandModel::SetUp();
        factory = std::make_unique<CGraphEditorCommandFactory>(*model);
    }
    std::unique_ptr<CGraphEditorCommandFactory> factory;
};

// ---------------------------------------------------------------- grid settings

TEST(MatrixCommandRequests, EachRequestAddsItsFlagOnlyWhenTheValuePassesItsTest)
{
    struct Case {
        std::uint32_t type;
        double value;
        bool flagged;
    };
    // The rows probe the limits. Widths, heights and counts must exceed 0, frame offsets and group
    // sizes may be 0 but not negative, and interleave and group offset may be negative. The
    // reference point ends at 8. The orientation takes multiples of 90 inside one full turn, so
    // -270 passes while 45 and 360 do not.
    const Case cases[] = {
        {CGraphMatrixCommand::kCellWidth, 0, false},     {CGraphMatrixCommand::kCellWidth, 4, true},
        {CGraphMatrixCommand::kCellHeight, -1, false},   {CGraphMatrixCommand::kFrameOffsetX, 0, true},
        {CGraphMatrixCommand::kFrameOffsetY, -0.5, false}, {CGraphMatrixCommand::kCellOffsetX, 0, true},
        {CGraphMatrixCommand::kRows, 0, false},          {CGraphMatrixCommand::kColumns, 2, true},
        {CGraphMatrixCommand::kTotalWidth, 0, false},    {CGraphMatrixCommand::kReferencePoint, 8, true},
        {CGraphMatrixCommand::kReferencePoint, 9, false}, {CGraphMatrixCommand::kOrientation, 45, false},
        {CGraphMatrixCommand::kOrientation, -90, true},  {CGraphMatrixCommand::kOrientation, 360, false},
        {CGraphMatrixCommand::kOrientation, -270, true}, {CGraphMatrixCommand::kInterleaveX, -3, true},
        {CGraphMatrixCommand::kGroupX, 0, true},         {CGraphMatrixCommand::kGroupY, -1, false},
        {CGraphMatrixCommand::kGroupOffsetY, -2, true},  {CGraphMatrixCommand::kMarkingOrder, 0, true},
        {0x80000000u, 1, false},
    };
    qx::diagram::Document document;
    for (const Case& c : cases) {
        // Each case gets a new command, because accepted flags add up in the change set. The
        // request type is itself the flag bit, so the expected set is either the type or 0.
        CGraphMatrixCommand command(document);
        command.Request(c.type, c.value);
        EXPECT_EQ(command.GetChangeSet(), c.flagged ? c.type : 0u) << std::hex << c.type << " " << c.value;
    }
    CGraphMatrixCommand command(document);
    EXPECT_EQ(command.GetType(), 1025);
    EXPECT_EQ(command.GetDescription(), "Matrix Command");
}

TEST_F(MatrixCommands, ACellWidthChangeUndoesToTheSameTextAndContent)
{
    CGraphMatrixComponent* m = AddMatrix({0, 4});
    // The rectangle lies at 30 mm, clear of the matrix, and shows that a node of another kind
    // comes through the command unchanged.
    Node* rect = Add(Rect(0, 300000, 0, 310000, 10000));
    const std::string before = m->GetTemplateText();
    const auto contentBefore = CellTexts(*m);
    const qx::diagram::IntRect rectBefore = rect->GetBounds();
    auto command = Request(m, CGraphMatrixCommand::kCellWidth, 6.0);
    command->AddNode(rect);  // not a matrix: ignored
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    EXPECT_EQ(m->GetMatrixProperties()->fCellWidth, 6.0f);
    EXPECT_NE(m->GetTemplateText(), before);
    const std::string after = m->GetTemplateText();
    // The first undo reverses the original run and the second one a redo, so the loop also shows
    // that a redone command can be undone again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(model->GetHistory().Undo());
        EXPECT_EQ(m->GetMatrixProperties()->fCellWidth, 5.0f);
        EXPECT_EQ(m->GetTemplateText(), before);
        EXPECT_EQ(CellTexts(*m), contentBefore);
        ASSERT_TRUE(model->GetHistory().Redo());
        EXPECT_EQ(m->GetTemplateText(), after);
    }
    EXPECT_EQ(rect->GetBounds(), rectBefore);
}

TEST_F(MatrixCommands, FewerColumnsUndoneGiveBackCountFrameAndTheDeletedCells)
{
    // Going from 3 to 2 columns leaves 6 of the 9 cells, and the components in the dropped cells
    // go with them. Undo has to return these and the frame points, so the old column count alone
    // would not be enough.
    CGraphMatrixComponent* m = AddMatrix({0, 2, 5, 8});
    const auto frame = m->GetPoints();
    const auto contentBefore = CellTexts(*m);
    ASSERT_EQ(model->Do(factory->MakeMatrixCommand({m}, CGraphMatrixCommand::kColumns, 2)), nullptr);
    EXPECT_EQ(m->GetMatrixProperties()->nColumns, 2);
    EXPECT_EQ(m->GetCells().size(), 6u);
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(m->GetMatrixProperties()->nColumns, 3);
    EXPECT_EQ(m->GetMatrixProperties()->GetFlagColumns(), 3);
    EXPECT_EQ(m->GetPoints(), frame);
    EXPECT_EQ(CellTexts(*m), contentBefore);
}

TEST_F(MatrixCommands, SeveralMatricesEachGetTheirOwnValuesBack)
{
    CGraphMatrixComponent* a = AddMatrix({0});
    CGraphMatrixComponent* b = AddMatrix({4});
    // This is set directly, outside the history, so the two matrices enter the command with
    // different widths. One request puts both at 7, and undo has to give 5 and 4, which a single
    // saved value could not do.
    b->Geometry().SetCellWidth(4.0f, false);
    auto command = std::make_unique<CGraphMatrixCommand>(*model);
    command->AddNodes({a, b});
    command->RequestCellWidth(7.0f);
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(a->GetMatrixProperties()->fCellWidth, 5.0f);
    EXPECT_EQ(b->GetMatrixProperties()->fCellWidth, 4.0f);
}

TEST_F(MatrixCommands, CloneCarriesTheRequestsAndTheSavedContent)
{
    CGraphMatrixComponent* m = AddMatrix({0});
    auto command = Request(m, CGraphMatrixCommand::kCellHeight, 8.0);
    command->RequestMarkingOrder(3);
    // The pointer stays usable after the move, since the history keeps a command that ran.
    auto* raw = command.get();
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    auto copy = raw->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CGraphMatrixCommand&>(*copy).GetChangeSet(),
              CGraphMatrixCommand::kCellHeight | CGraphMatrixCommand::kMarkingOrder);
    EXPECT_EQ(copy->GetNodes(), raw->GetNodes());
}

// ---------------------------------------------------------------- content

// Cancels the variable-copy choice.
class CancellingChooser final : public IMatrixInsertModeChooser {
public:
    // Returning false means cancelled, with the choice left unset. The counter proves that the
    // command got as far as asking.
    bool Choose(char, const std::string&, bool, MatrixInsertChoice&) override
    {
        ++asked;
        return false;
    }
    int asked = 0;
};

TEST_F(MatrixCommands, ClearingAllIsUndoneAndRedone)
{
    CGraphMatrixComponent* m = AddMatrix({0, 3, 8});
    const auto before = CellTexts(*m);
    auto command = factory->MakeMatrixContentCommand({m}, 1, {});
    EXPECT_EQ(command->GetType(), 1026);
    EXPECT_EQ(command->GetDescription(), "Matrix Content Command");
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    EXPECT_TRUE(CellTexts(*m).empty());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(model->GetHistory().Undo());
        EXPECT_EQ(CellTexts(*m), before);
        ASSERT_TRUE(model->GetHistory().Redo());
        EXPECT_TRUE(CellTexts(*m).empty());
    }
}

TEST_F(MatrixCommands, CopyAfterClearingEqualsCopyWhenTheOtherCellsAreEmpty)
{
    std::vector<std::vector<std::string>> results;
    // Operations 2 and 3 both fill the nine cells from active cell 4. As the other cells start
    // empty, clearing them first can make no difference.
    for (int operation : {2, 3}) {
        // This drops the matrix and history of the first pass, so the second starts from the same
        // state.
        model->Reset();
        CGraphMatrixComponent* m = AddMatrix({4});
        m->SetActiveCell(4);
        ASSERT_EQ(model->Do(factory->MakeMatrixContentCommand({m}, operation, {})), nullptr);
        results.push_back(CellTexts(*m));
        ASSERT_TRUE(model->GetHistory().Undo());
        EXPECT_EQ(CellTexts(*m).size(), 1u);
    }
    ASSERT_EQ(results[0].size(), 9u);
    // Every copy has a uid of its own: compare without them.
    for (auto& texts : results)
        for (std::string& t : texts) {
            // The marker has 5 characters, so the search for the closing quote starts at at + 5,
            // and + 2 takes in that quote and the character behind it. In uid="12" x with at 0,
            // the closing quote is at 7, so 9 characters go and x remains.
            const auto at = t.find("uid=\"");
            if (at != std::string::npos)
                t.erase(at, t.find('"', at + 5) + 2 - at);
        }
    EXPECT_EQ(results[0], results[1]);
}

TEST_F(MatrixCommands, ACancelledCopyChoiceIsSilentAndChangesNothing)
{
    CancellingChooser chooser;
    // The global chooser now points to a local object, so it must be taken out again before the
    // test returns. No fatal assertion may come in between, as it would skip that step.
    qx::matrix::SetInsertModeChooser(&chooser);
    auto* m = static_cast<CGraphMatrixComponent*>(Add(Matrix()));
    std::vector<CellList> cells(9);
    const auto r = m->GetCellRect(0);
    // The serial number makes the content variable, which is why the copy has to ask.
    auto text = TextWith(SerialField("SN"));
    text->MoveBy(r[0] + 10000, r[1] + 10000);
    cells[0].push_back(std::move(text));
    m->TakeCellContents(std::move(cells));
    m->SetActiveCell(0);
    const auto before = CellTexts(*m);
    EXPECT_NE(model->Do(factory->MakeMatrixContentCommand({m}, 2, {})), nullptr);
    qx::matrix::SetInsertModeChooser(nullptr);
    EXPECT_GT(chooser.asked, 0);
    EXPECT_EQ(CellTexts(*m), before);
    EXPECT_TRUE(ModalHost::Log().empty());
    EXPECT_FALSE(model->GetHistory().CanUndo());
}

// As the editor leaves a cell the user opened in a selected matrix (opening deselects
// the matrix, which takes its active cell): what was drawn there goes back into that
// cell, as one step that undo takes back.
TEST_F(MatrixCommands, ACellEditedInTheEditorGoesBackIntoThatCell)
{
    CGraphMatrixComponent* m = AddMatrix({});
    CGraphViewport viewport(*model);
    viewport.SetClientSize({600, 400});
    CGraphController controller(viewport);
    controller.Commands().SetCommandFactory(factory.get());
    controller.SelectComponents({m});
    // BeginCellEdit() takes no argument and works from the hit component and its active cell, so
    // both are set first. The active cell is set after the selection, since a change of selection
    // can take it away.
    ASSERT_TRUE(m->SetActiveCell(4));
    controller.Cells().SetHitComponent(m);
    controller.Cells().BeginCellEdit();
    ASSERT_EQ(m->GetOpenCell(), 4);
    const auto r = m->GetCellRect(4);
    controller.Tools().SetToolMode(CGraphController::kToolRectangle);
    ASSERT_TRUE(controller.Tools().CreateRectComponent({r[0] + 10000, r[1] + 10000, r[0] + 30000, r[1] + 30000}));
    controller.Cells().EndCellEdit();
    EXPECT_FALSE(m->IsCellOpen());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m->GetCells()[static_cast<std::size_t>(i)].size(), i == 4 ? 1u : 0u) << i;
    // The drawn rectangle must not stay behind as a node of its own, so the matrix is the only
    // node left.
    EXPECT_EQ(model->GetNodes().size(), 1u);
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_TRUE(m->GetCells()[4].empty());
    ASSERT_TRUE(model->GetHistory().Redo());
    EXPECT_EQ(m->GetCells()[4].size(), 1u);
    controller.Commands().SetCommandFactory(nullptr);
}

// The serial SN is used in five places: cell 0 of edited, a text, a code, cell 2 of other and one
// member of a group. The constant X in that group is a bystander. The snapshot in before covers
// the four users outside edited, so it is taken last, when they are all in the model.
class PutBack : public MatrixCommands {
protected:
    void SetUp() override
    {
        MatrixCommands::SetUp();
        edited = static_cast<CGraphMatrixComponent*>(Add(Matrix()));
        std::vector<CellList> cells(9);
        cells[0].push_back(TextWith(SerialField("SN")));
        edited->TakeCellContents(std::move(cells));
        edited->SetActiveCell(0);
        text = Add(TextWith(SerialField("SN")));
        code = Add(qx::test::CodeWith(SerialField("SN")));
        std::vector<std::pair<int, std::unique_ptr<Node>>> content;
        content.emplace_back(2, TextWith(SerialField("SN")));
        other = static_cast<CGraphMatrixComponent*>(Add(Matrix(std::move(content))));
        auto group = std::make_unique<GroupNode>();
        member = group->InsertChild(TextWith(SerialField("SN")));
        group->InsertChild(TextWith(ConstantField("X")));
        Add(std::move(group));
        before = Now();
    }
    // The result holds the texts of other's cells, then text, code and member, in this fixed
    // order, so two snapshots can be compared entry by entry.
    std::vector<std::string> Now() const
    {
        auto texts = CellTexts(*other);
        for (const Node* n : {text, code, member})
            texts.push_back(static_cast<const CGraphTemplateComponent*>(n)->GetTemplateText());
        return texts;
    }
    std::unique_ptr<qx::diagram::Command> PutSerial(const char* first)
    {
        // The local edit is destroyed when this function returns, so the command must take its own
        // copy of the content while it is being made. Operation 5 puts the given nodes into the
        // active cell of edited.
        auto edit = TextWith(SerialField("SN", first));
        return factory->MakeMatrixContentCommand({edited}, 5, {{edit.get()}});
    }

    CGraphMatrixComponent* edited = nullptr;
    Node* text = nullptr;
    Node* code = nullptr;
    CGraphMatrixComponent* other = nullptr;
    Node* member = nullptr;
    std::vector<std::string> before;
};

TEST_F(PutBack, AnEditedSerialReachesEveryUserAndUndoRestoresEach)
{
    const auto cellBefore = CellTexts(*edited);
    auto command = PutSerial("7");
    auto* raw = static_cast<CGraphMatrixContentCommand*>(command.get());
    ASSERT_EQ(model->Do(std::move(command)), nullptr);
    const auto after = Now();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NE(after[i], before[i]) << i;
    EXPECT_NE(CellTexts(*edited), cellBefore);
    const auto& affected = raw->GetAffected();
    // The matrix whose cell was edited is not listed as affected; the four entries are for the
    // other users of the serial.
    EXPECT_EQ(std::count(affected.begin(), affected.end(), edited), 0);
    EXPECT_EQ(affected.size(), 4u);
    ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(CellTexts(*edited), cellBefore);
    ASSERT_TRUE(model->GetHistory().Redo());
    EXPECT_EQ(Now().size(), after.size());
}

TEST_F(PutBack, ADateOfTheSameNameElsewhereRefusesWithTheMessageOnce)
{
    // A date field under the same name cannot take the serial's new settings, so the put-back
    // fails as a whole: one message, no cell or other user changed, and nothing to undo.
    Add(TextWith(DateField("SN", 1)));
    const auto cellBefore = CellTexts(*edited);
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_NE(model->Do(PutSerial("7")), nullptr);
    ASSERT_EQ(ModalHost::Log().size(), 1u);
    EXPECT_EQ(ModalHost::Log()[0].text, "Die Änderung kann nicht für alle Komponenten übernommen werden!");
    EXPECT_EQ(CellTexts(*edited), cellBefore);
    EXPECT_EQ(Now(), before);
    EXPECT_FALSE(model->GetHistory().CanUndo());
}

TEST_F(PutBack, AnEmptyGivenListChangesNoCellAndCountsAsDone)
{
    const auto cellBefore = CellTexts(*edited);
    // With no nodes given there is nothing to put back, yet the step succeeds and enters the
    // history.
    ASSERT_EQ(model->Do(factory->MakeMatrixContentCommand({edited}, 5, {})), nullptr);
    EXPECT_EQ(CellTexts(*edited), cellBefore);
    EXPECT_TRUE(model->GetHistory().CanUndo());
    EXPECT_NE(model->Do(factory->MakeMatrixContentCommand({edited}, 6, {})), nullptr);  // no such operation
}

// ---------------------------------------------------------------- all six, mixed

std::vector<std::uint8_t> Archive(qx::diagram::Document& document)
{
    // The bytes cover the document as it is serialized, so they can show differences in components
    // that Now() does not read.
    qx::platform::BinArchive archive(CGraphController::EditorClasses());
    document.Serialize(archive);
    return archive.GetBytes();
}

TEST_F(PutBack, TwoHundredMixedStepsUndoneToTheStart)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated. Picks 0 to
    // 6 build a command, 7 undoes and 8 redoes.
    std::mt19937 random(33);
    auto group = std::make_unique<GroupNode>();
    group->InsertChild(Rect(0, 400000, 0, 410000, 10000));
    group->InsertChild(Rect(0, 420000, 0, 430000, 10000));
    Node* g = Add(std::move(group));
    const std::vector<std::string> start = Now();
    const auto startCells = CellTexts(*edited);
    const std::size_t startCount = model->GetNodes().size();
    int done = 0, refused = 0;
    for (int step = 0; step < 200; ++step) {
        const int pick = static_cast<int>(random() % 9);
        std::unique_ptr<qx::diagram::Command> command;
        switch (pick) {
        case 0:
            command = factory->MakeScaleCommand({text}, 1.25, 0.8, 0, nullptr);
            break;
        case 1: {
            CGraphTwoIntProperty index(CGraphTemplateComponent::kParameterProperty, 1 + step % 3, 0);
            command = factory->MakePropertyCommand({g}, index, 0xffff, true, nullptr);
            break;
        }
        case 2:
            // An earlier step may already have ungrouped g; a command that cannot run just counts
            // as refused.
            command = factory->MakeUngroupCommand({g}, nullptr);
            break;
        case 3: {
            const auto runs = qx::test::OneRun(SerialField("SN", step % 2 ? "3" : "4"));
            // Both runs and request end with this block, before Do() runs the command, so the
            // factory call must have copied what it needs from them.
            TextCommandRequest request;
            request.mode = TextCommandRequest::kContent;
            request.runs = &runs;
            request.wholeModel = true;
            command = factory->MakeTextCommand({text}, request, nullptr);
            break;
        }
        case 4:
            command = factory->MakeMatrixCommand({other}, CGraphMatrixCommand::kCellWidth, 4 + step % 3);
            break;
        case 5:
            command = factory->MakeMatrixContentCommand({edited}, 1 + step % 4, {});
            break;
        case 6:
            command = PutSerial(step % 2 ? "5" : "6");
            break;
        case 7:
            // The result is ignored, because there may be nothing to undo. No command was built,
            // so continue skips Do().
            model->GetHistory().Undo();
            continue;
        default:
            model->GetHistory().Redo();
            continue;
        }
        // An answer is queued for each command, because the loop does not know beforehand which
        // one will ask. Reset() drops an unused answer, which could otherwise go to a later
        // message box.
        ModalHost::Expect(qx::ui::IDOK);
        if (model->Do(std::move(command)) == nullptr)
            ++done;
        else
            ++refused;
        ModalHost::Reset();  // only a refused put-back asks
    }
    // This guards against a run that passes only because nearly everything was refused.
    EXPECT_GT(done, 50);
    while (model->GetHistory().CanUndo())
        ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(Now(), start);
    EXPECT_EQ(CellTexts(*edited), startCells);
    EXPECT_EQ(model->GetNodes().size(), startCount);
    (void)refused;
}

TEST_F(PutBack, ArchiveAfterUndoingEverythingEqualsTheStart)
{
    const auto startArchive = Archive(*model);
    ASSERT_EQ(model->Do(PutSerial("7")), nullptr);
    ASSERT_EQ(model->Do(factory->MakeMatrixContentCommand({edited}, 1, {})), nullptr);
    ASSERT_EQ(model->Do(factory->MakeMatrixCommand({other}, CGraphMatrixCommand::kColumns, 2)), nullptr);
    // The changes must show in the archive first; otherwise the equality at the end would prove
    // nothing.
    ASSERT_NE(Archive(*model), startArchive);
    while (model->GetHistory().CanUndo())
        ASSERT_TRUE(model->GetHistory().Undo());
    EXPECT_EQ(Archive(*model), startArchive);
}

}  // namespace
