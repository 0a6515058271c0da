/*
 * Exercises how a matrix component takes, copies, converts and clears the contents of its cells,
 * and how the content of one cell is filled into the others. The tests compare bounds to see where
 * content lies and pointers to tell a copy from the same component. The fill tests share a fixture
 * that installs a scripted chooser and an editor session, whose services lead to a database with a
 * font, through global setters; TearDown takes them out again. Answers are queued before
 * CopyCellToAll runs, and the recorded questions are read afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/matrix/IMatrixInsertModeChooser.h"
#include "app/shell/AppServices.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CSerial.h"
#include "core/persist/CPerDatabase.h"
#include "platform/sys/BinArchive.h"
#include "tests/app/matrix/MatrixTestSupport.h"
#include "tests/support/TestFonts.h"

using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::Xform;
using qx::test::MatrixRect;
using qx::test::SmallMatrix;
using CellList = CGraphMatrixComponent::CellList;
using CellRefs = CGraphMatrixComponent::CellRefs;

namespace {

// An editor that counts its repaints.
class CountingSession final : public IEditorSession {
public:
    bool IsDrawingSuspended() const override { return false; }
    const qx::shell::AppServices* GetServices() const override { return services; }
    CSysFontPool* GetFontPool() override { return nullptr; }
    CLayerList* GetLayerList() override { return nullptr; }
    const CUnitSettings& GetUnitSettings() const override { return units; }
    bool IsLayerTransparencyOn() const override { return false; }
    bool IsLiveTemplate() const override { return false; }
    bool IsNumberingShown() const override { return false; }
    void Repaint(CGraphTemplateComponent*) override { ++repaints; }
    bool MayRenewUids() const override { return false; }
    int repaints = 0;
    CUnitSettings units;
    // Not owned. It stays null unless a test sets it; the fill fixture points it at its own
    // service set before installing the session.
    const qx::shell::AppServices* services = nullptr;
};

// Puts one rectangle of 2 x 2 mm at the lower left of every cell given.
void FillCells(CGraphMatrixComponent& matrix, std::initializer_list<int> cells)
{
    // The list has an entry for every cell, also for those left empty. Cell numbers index it
    // unchecked, so they must lie between 0 and GetCellCount() - 1.
    std::vector<CellList> content(static_cast<std::size_t>(matrix.GetCellCount()));
    for (int i : cells) {
        const auto r = matrix.GetCellRect(i);
        // The first two values of the cell rectangle are its left and lower edges. Lengths are in
        // 1/10000 mm, so 20000 is 2 mm.
        content[static_cast<std::size_t>(i)].push_back(MatrixRect(1, r[0], r[1], r[0] + 20000, r[1] + 20000));
    }
    matrix.TakeCellContents(std::move(content));
}

IntRect BoundsOf(const Node& node) { return node.GetBounds(); }

// ------------------------------------------------------------------ contents

TEST(MatrixContent, AllCellContentsAreCopiesOfTheFirstCells)
{
    auto matrix = SmallMatrix();
    // Giving no contents empties the cells but keeps their number, so indexing by cell number
    // stays valid.
    matrix->SetAllCellContents({});
    ASSERT_EQ(matrix->GetCells().size(), 9u);
    EXPECT_FALSE(matrix->AnyCellHasContent(false));

    IntRect eighth;
    {
        std::vector<CellList> owned(12);
        // Twelve entries meet nine cells, and entries 9 to 11 find no cell. These are plain
        // pointers; the components stay owned by the other list.
        std::vector<CellRefs> given(12);
        for (int i = 0; i < 12; ++i) {
            owned[static_cast<std::size_t>(i)].push_back(MatrixRect(1, i * 1000, 0, i * 1000 + 500, 500));
            given[static_cast<std::size_t>(i)].push_back(owned[static_cast<std::size_t>(i)][0].get());
        }
        // Taken by value, because the component dies at the end of this block. For index 8 the x
        // range is 8000 to 8500.
        eighth = owned[8][0]->GetBounds();
        matrix->SetAllCellContents(given);
        ASSERT_EQ(matrix->GetCells().size(), 9u);
        EXPECT_NE(matrix->GetCells()[8][0].get(), owned[8][0].get());
    }
    // The caller's lists and components are gone; the matrix keeps its copies.
    ASSERT_EQ(matrix->GetCells()[8].size(), 1u);
    EXPECT_EQ(matrix->GetCells()[8][0]->GetBounds(), eighth);
    // This list holds copies as well: the bounds agree with those in the matrix while the pointers
    // differ.
    const auto list = matrix->GetCellComponentList();
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[3][0]->GetBounds(), matrix->GetCells()[3][0]->GetBounds());
    EXPECT_NE(list[3][0].get(), matrix->GetCells()[3][0].get());
}

TEST(MatrixContent, ModelSpaceCopyGoesBackToItsPlace)
{
    auto matrix = SmallMatrix();
    FillCells(*matrix, {4});
    // A cell point (10000, 10000) is shown at (2 * 10000 + 50000, 3 * 10000 - 70000) = (70000,
    // -40000). Unequal factors and offsets make a swapped axis or a wrong order of the two steps
    // visible.
    matrix->SetTransform(Xform::Scaling(2, 3).Then(Xform::Translation(50000, -70000)));
    const IntRect inCell = matrix->GetCells()[4][0]->GetBounds();

    auto model = matrix->Cells().GetCellContentInModelSpace(4);
    ASSERT_TRUE(model.has_value());
    ASSERT_EQ(model->size(), 1u);
    // Where the matrix shows it.
    EXPECT_EQ((*model)[0]->GetBounds(), (IntRect{inCell.left * 2 + 50000, inCell.top * 3 - 70000,
                                                 inCell.right * 2 + 50000, inCell.bottom * 3 - 70000}));
    // With true the content is taken back through the inverse of the matrix transform: x = 70000
    // becomes (70000 - 50000) / 2 = 10000.
    matrix->Cells().PutCellContent(4, CMatrixCells::Refs(*model), true);
    EXPECT_EQ(matrix->GetCells()[4][0]->GetBounds(), inCell);
    // Without conversion it stays in model space.
    matrix->Cells().PutCellContent(4, CMatrixCells::Refs(*model), false);
    EXPECT_EQ(matrix->GetCells()[4][0]->GetBounds(), (*model)[0]->GetBounds());
    // Nine cells are numbered 0 to 8, so the numbers just outside that range, 9 and -1, both give
    // no content instead of an empty list.
    EXPECT_FALSE(matrix->Cells().GetCellContentInModelSpace(9).has_value());
    EXPECT_FALSE(matrix->Cells().GetCellContentInModelSpace(-1).has_value());
}

TEST(MatrixContent, ContentOfATurnedMatrixTurnsIntoModelSpaceAndBack)
{
    auto matrix = SmallMatrix();
    FillCells(*matrix, {0});
    const IntRect inCell = matrix->GetCells()[0][0]->GetBounds();
    // The angle counts tenths of a degree, so 900 is a quarter turn.
    matrix->Rotate(900, {0, 0});
    auto model = matrix->Cells().GetCellContentInModelSpace(0);
    ASSERT_TRUE(model.has_value());
    // A quarter turn about the origin: (x, y) -> (-y, x).
    EXPECT_EQ((*model)[0]->GetBounds(), (IntRect{-inCell.bottom, inCell.left, -inCell.top, inCell.right}));
    matrix->Cells().PutCellContent(0, CMatrixCells::Refs(*model), true);
    EXPECT_EQ(matrix->GetCells()[0][0]->GetBounds(), inCell);
}

TEST(MatrixContent, ClearingAndPuttingOutsideTheCellsChangeNothing)
{
    auto matrix = SmallMatrix();
    FillCells(*matrix, {0, 1, 2});
    auto other = MatrixRect(1, 0, 0, 10, 10);
    matrix->Cells().PutCellContent(9, {other.get()}, false);
    matrix->Cells().PutCellContent(-1, {other.get()}, false);
    // No cell is active yet, so this must not fall back to cell 0 or any other cell.
    matrix->Cells().ClearActiveCell();
    EXPECT_EQ(matrix->GetCells()[0].size(), 1u);
    EXPECT_EQ(matrix->GetCells()[1].size(), 1u);

    matrix->SetActiveCell(1);
    matrix->Cells().ClearActiveCell();
    EXPECT_TRUE(matrix->GetCells()[1].empty());
    // Clearing empties the cell's list but does not remove the cell, otherwise the later cells
    // would change their numbers.
    EXPECT_EQ(matrix->GetCells().size(), 9u);
    matrix->Cells().ClearAllCells();
    EXPECT_FALSE(matrix->AnyCellHasContent(false));
    EXPECT_EQ(matrix->GetCells().size(), 9u);
}

TEST(MatrixContent, OpenCellContentOnlyWhileOpen)
{
    auto matrix = SmallMatrix();
    FillCells(*matrix, {2});
    EXPECT_FALSE(matrix->GetOpenCellContent().has_value());
    auto other = MatrixRect(1, 0, 0, 10, 10);
    // Without an open cell there is nowhere to put the content, so the call has no effect and cell
    // 2 keeps its one rectangle.
    matrix->Cells().PutOpenCellContent({other.get()});
    EXPECT_EQ(matrix->GetCells()[2].size(), 1u);

    // A point outside the grid reports false and leaves no cell active (-1).
    EXPECT_FALSE(matrix->SetActiveCellAt({-5, -5}));
    EXPECT_EQ(matrix->GetActiveCell(), -1);
    ASSERT_TRUE(matrix->SetActiveCellAt({130000, 150000}));
    EXPECT_EQ(matrix->GetActiveCell(), 2);
    // Opening works on the active cell, so cell 2 has to be chosen first. From here until
    // EndCellEdit the open content can be read and replaced.
    matrix->BeginCellEdit();
    auto open = matrix->GetOpenCellContent();
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->size(), 1u);
    // The new content replaces the old: one component was there, two are given, and two remain
    // rather than three. Naming the same component twice yields two entries.
    matrix->Cells().PutOpenCellContent({other.get(), other.get()});
    EXPECT_EQ(matrix->GetCells()[2].size(), 2u);
    matrix->EndCellEdit();
}

TEST(MatrixContent, CloneCellCopiesGroupsWithTheirTransform)
{
    CellList cell;
    auto group = std::make_unique<qx::diagram::GroupNode>();
    group->InsertChild(MatrixRect(2, 0, 0, 100, 100));
    group->InsertChild(MatrixRect(2, 200, 0, 300, 100));
    group->SetTransform(Xform::Translation(1000, 0));
    cell.push_back(std::move(group));
    cell.push_back(MatrixRect(1, 0, 0, 50, 50));
    const CellList copy = CMatrixCells::CloneCell(cell);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_NE(copy[0].get(), cell[0].get());
    EXPECT_EQ(copy[0]->GetName(), qx::diagram::GroupNode::kGroupName);
    ASSERT_EQ(copy[0]->GetChildren().size(), 2u);
    // The transform is compared on its own, because equal bounds alone could also come from
    // members that were shifted while the group's transform was lost.
    EXPECT_EQ(copy[0]->GetTransform(), cell[0]->GetTransform());
    EXPECT_EQ(copy[0]->GetBounds(), cell[0]->GetBounds());
    EXPECT_EQ(copy[1]->GetBounds(), cell[1]->GetBounds());
}

TEST(MatrixContent, LayerReachesGroupMembersAndIsAnnouncedOnce)
{
    auto matrix = SmallMatrix();
    std::vector<CellList> cells(9);
    auto group = std::make_unique<qx::diagram::GroupNode>();
    group->InsertChild(MatrixRect(1, 0, 0, 100, 100));
    cells[0].push_back(std::move(group));
    cells[5].push_back(MatrixRect(3, 0, 0, 10, 10));
    matrix->TakeCellContents(std::move(cells));
    // The qualified call reads the base class's own layer number, which must stay as it is when
    // the matrix passes a layer on to its contents.
    const int own = matrix->CGraphTemplateComponent::GetLayerId();

    CountingSession session;
    // The session is a local object behind a global pointer, so the pointer is reset before the
    // test ends.
    qx::editor::SetEditorSession(&session);
    matrix->SetLayer(4, true);
    matrix->SetLayerId(4, false);
    qx::editor::SetEditorSession(nullptr);
    // Two layer calls lead to one repaint, although a group member and a plain rectangle both had
    // to change.
    EXPECT_EQ(session.repaints, 1);
    EXPECT_EQ(matrix->GetLayerId(), 4);
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*matrix->GetCells()[0][0]->GetChildren()[0]).GetLayerId(), 4);
    EXPECT_EQ(matrix->CGraphTemplateComponent::GetLayerId(), own);
}

// ------------------------------------------------------------------ fill

// The variable-copy dialog as a script: one answer per question, then cancel.
class ScriptedChooser final : public IMatrixInsertModeChooser {
public:
    bool Choose(char type, const std::string& name, bool offer, MatrixInsertChoice& choice) override
    {
        // A date field D1 asked with the offer is recorded as "DD1+": type letter, name, then the
        // plus sign. Without the offer the plus sign is missing.
        asked.push_back(std::string(1, type) + name + (offer ? "+" : ""));
        // An empty script means cancel, and the choice is left untouched. The question was
        // recorded before, so cancelled questions show up in the list too.
        if (answers.empty())
            return false;
        choice = answers.front();
        answers.erase(answers.begin());
        return true;
    }
    std::vector<MatrixInsertChoice> answers;
    std::vector<std::string> asked;
};

// An editor whose database has a font: each copy's text is read again as it is made.
class MatrixFillFromOneCell : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::matrix::SetInsertModeChooser(&chooser);
        // A fatal failure here skips the test body, but TearDown still runs and clears the global
        // pointers.
        ASSERT_NE(qx::test::AddTickFont(db), nullptr);
        set.Database().SetDatabase(&db);
        session.services = &set.Get();
        qx::editor::SetEditorSession(&session);
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, so they must be cleared before those
        // members are destroyed.
        qx::editor::SetEditorSession(nullptr);
        set.Database().SetDatabase(nullptr);
        qx::matrix::SetInsertModeChooser(nullptr);
    }

    // A text field of one run showing the field.
    static std::unique_ptr<CGraphTextFieldComponent> FieldWith(std::unique_ptr<PDynamic> field, const char* name)
    {
        field->SetName(name);
        // The reader gives the letter of the statement.
        field->SetType(dynamic_cast<CSerial*>(field.get()) != nullptr ? 'S' : 'D');
        std::vector<std::unique_ptr<CDynamicFieldRef>> runs;
        runs.push_back(std::make_unique<CDynamicFieldRef>());
        // Ownership passes to the run here, so name and type have to be set before this line,
        // while the local pointer is still filled.
        runs.back()->SetField(std::move(field));
        auto text = std::make_unique<CGraphTextFieldComponent>();
        text->SetCharacterData(runs, false, false);
        return text;
    }
    static std::unique_ptr<CSerial> Serial(const char* start, int length)
    {
        auto serial = std::make_unique<CSerial>();
        serial->SetParameters(start, "99999999999", 1, 1, length, false, '0', '9', false);
        return serial;
    }
    static const PDynamic& FieldOf(const Node& node)
    {
        // The reference cast and at() throw when the node is no text field or has no run, which
        // fails the test. The result is valid only as long as the node lives.
        return *dynamic_cast<const CGraphTextFieldComponent&>(node).GetItems().at(0)->GetField();
    }
    static std::string Trimmed(const char* text)
    {
        std::string s = text;
        // Leading blanks are dropped so that the digits alone are compared. A text of blanks only
        // makes substr throw, as the position found is then npos.
        return s.substr(s.find_first_not_of(' '));
    }

    ScriptedChooser chooser;
    CPerDatabase db;
    qx::shell::AppServiceSet set;
    CountingSession session;
};

TEST_F(MatrixFillFromOneCell, ASingleCellGetsItsOwnCopyInPlace)
{
    CGraphMatrixComponent matrix;
    matrix.InitFromRectangle(0, 0, 190000, 190000);
    matrix.Geometry().SetColumnCount(1);
    matrix.Geometry().SetRowCount(1);
    FillCells(matrix, {0});
    const Node* before = matrix.GetCells()[0][0].get();
    const IntRect place = before->GetBounds();
    EXPECT_EQ(matrix.Fill().CopyCellToAll(0, false), 0);
    ASSERT_EQ(matrix.GetCells()[0].size(), 1u);
    EXPECT_EQ(matrix.GetCells()[0][0]->GetBounds(), place);
}

TEST_F(MatrixFillFromOneCell, CopiesMoveToTheirCellsBesideOrInsteadOfTheOldContent)
{
    for (bool clear : {false, true}) {
        auto matrix = SmallMatrix();
        FillCells(*matrix, {0, 4});
        matrix->SetActiveCell(7);
        const IntRect source = matrix->GetCells()[0][0]->GetBounds();
        ASSERT_EQ(matrix->Fill().CopyCellToAll(0, clear), 0);
        // The fill goes through the other cells without changing which one is active.
        EXPECT_EQ(matrix->GetActiveCell(), 7);
        EXPECT_EQ(matrix->GetCells()[0].size(), 1u) << clear;
        EXPECT_EQ(matrix->GetCells()[0][0]->GetBounds(), source);
        // Cell 4 had a rectangle of its own: it stays beside the copy (2) or gives way to it (1).
        // The source cell holds one component either way.
        EXPECT_EQ(matrix->GetCells()[4].size(), clear ? 1u : 2u);
        // Cell 5: one column (6 mm) right and one row (6 mm) down of cell 0.
        ASSERT_EQ(matrix->GetCells()[5].size(), 1u);
        EXPECT_EQ(BoundsOf(*matrix->GetCells()[5][0]),
                  (IntRect{source.left + 120000, source.top - 60000, source.right + 120000, source.bottom - 60000}));
    }
}

TEST_F(MatrixFillFromOneCell, GroupsAreCopiedMemberByMember)
{
    auto matrix = SmallMatrix();
    std::vector<CellList> cells(9);
    auto group = std::make_unique<qx::diagram::GroupNode>();
    group->InsertChild(MatrixRect(1, 10000, 130000, 20000, 140000));
    auto nested = std::make_unique<qx::diagram::GroupNode>();
    nested->InsertChild(MatrixRect(1, 30000, 130000, 40000, 140000));
    group->InsertChild(std::move(nested));
    cells[0].push_back(std::move(group));
    matrix->TakeCellContents(std::move(cells));
    ASSERT_EQ(matrix->Fill().CopyCellToAll(0, true), 0);
    const Node& copy = *matrix->GetCells()[8][0];
    ASSERT_EQ(copy.GetChildren().size(), 2u);
    // The nested group must arrive as a group with its member, not flattened into the outer one.
    EXPECT_EQ(copy.GetChildren()[1]->GetChildren().size(), 1u);
    // Cell 8 is two columns right of cell 0, so the left edge goes from 10000 to 10000 + 2 * 60000
    // = 130000.
    EXPECT_EQ(copy.GetBounds().left, 10000 + 2 * 60000);
}

TEST_F(MatrixFillFromOneCell, DateFieldsAskOnceEachUnlessTheFirstAppliesToAll)
{
    for (bool all : {false, true}) {
        auto matrix = SmallMatrix();
        std::vector<CellList> cells(9);
        cells[0].push_back(FieldWith(std::make_unique<CDate>(), "D1"));
        cells[0].push_back(FieldWith(std::make_unique<CDate>(), "D2"));
        matrix->TakeCellContents(std::move(cells));
        // The chooser outlives the loop round, so the questions of the first round are cleared
        // before the second.
        chooser.asked.clear();
        // When the first answer applies to all fields, the second one stays unused in the script.
        chooser.answers = {{0x02 | 0x400, 1, all}, {0, 1, false}};
        ASSERT_EQ(matrix->Fill().CopyCellToAll(0, true), 0);
        // The offer to apply the choice to all comes with the first of the two fields; at the last
        // one no other field is left.
        EXPECT_EQ(chooser.asked, all ? std::vector<std::string>{"DD1+"} : (std::vector<std::string>{"DD1+", "DD2"}));
        // The copy's name is the old name followed by the cell number counted from 1: "D1" in cell
        // 4 becomes "D1" + "5".
        EXPECT_STREQ(FieldOf(*matrix->GetCells()[4][0]).GetName(), "D15");
        // The second field follows the choice for all, else its own (none).
        EXPECT_STREQ(FieldOf(*matrix->GetCells()[4][1]).GetName(), all ? "D25" : "D2");
        // A choice for all lasts for one fill; were it kept, the next fill would skip its
        // questions.
        EXPECT_EQ(matrix->Fill().GetInsertModeAll(), 0);
    }
}

TEST_F(MatrixFillFromOneCell, SerialsGetCellStartsAndSteps)
{
    struct Case {
        const char* start;
        int length;
        int cell;
        const char* name;
        const char* expected;
    };
    // Position numbers, names by cell number, the step by the cell count (3090).
    const Case cases[] = {
        {"1", 4, 4, "SN5", "5"},
        {"1", 4, 0, "SN1", "1"},
        {"0010", 4, 5, "SN6", "15"},
        {"9999999999", 11, 1, "SN2", "10000000000"},
    };
    for (const Case& c : cases) {
        auto matrix = SmallMatrix();
        std::vector<CellList> cells(9);
        cells[0].push_back(FieldWith(Serial(c.start, c.length), "SN"));
        matrix->TakeCellContents(std::move(cells));
        chooser.answers = {{3090, 1, false}};
        ASSERT_EQ(matrix->Fill().CopyCellToAll(0, true), 0) << c.start;
        const auto& serial = dynamic_cast<const CSerial&>(FieldOf(*matrix->GetCells()[static_cast<std::size_t>(c.cell)][0]));
        EXPECT_STREQ(serial.GetName(), c.name);
        // The start grows by the cell's index: "0010" in cell 5 gives 10 + 5 = 15.
        EXPECT_EQ(Trimmed(serial.GetStartValue()), c.expected) << c.start;
        // The step of 1 is multiplied by nine cells, so the cells share the sequence without
        // repeats: cell 0 counts 1, 10, 19 and cell 1 counts 2, 11, 20.
        EXPECT_EQ(serial.GetIncrement(), 9);
    }
}

// Each copy's text is read again after its serial got the cell's start and step: a text
// the reader refused would leave the cell with nothing to mark.
TEST_F(MatrixFillFromOneCell, SerialCopiesAreReadBackInEveryCell)
{
    auto matrix = SmallMatrix();
    std::vector<CellList> cells(9);
    auto text = FieldWith(Serial("7", 4), "SN");
    text->GetItems().at(0)->m_strFontName = CDatabaseClient::GetDefaultFontName();
    text->UpdateTemplate();
    // The source has to be readable itself, otherwise a failure below would say nothing about the
    // copies.
    ASSERT_TRUE(text->IsTemplateValid());
    cells[0].push_back(std::move(text));
    matrix->TakeCellContents(std::move(cells));
    chooser.answers = {{3090, 1, false}};
    ASSERT_EQ(matrix->Fill().CopyCellToAll(0, true), 0);
    for (int i = 0; i < 9; ++i) {
        const auto& copy =
            dynamic_cast<const CGraphTextFieldComponent&>(*matrix->GetCells()[static_cast<std::size_t>(i)].at(0));
        EXPECT_TRUE(copy.IsTemplateValid()) << i;
        ASSERT_NE(copy.GetTemplate(), nullptr) << i;
        // The starts run from 7 to 15, so the number of digits changes at cell 3.
        EXPECT_EQ(Trimmed(dynamic_cast<const CSerial&>(FieldOf(copy)).GetStartValue()), std::to_string(7 + i));
    }
}

TEST_F(MatrixFillFromOneCell, GroupGapIsCrossedByTheCopies)
{
    CGraphMatrixComponent matrix;
    matrix.InitFromRectangle(0, 0, 190000, 190000);
    matrix.Geometry().SetColumnCount(4);
    CGraphMatrixProperties& s = *matrix.GetMatrixProperties();
    // Two groups of two columns. The fields are written directly, which moves nothing, so they are
    // set before the cell is filled.
    s.nGroupX = 2;
    s.nGroupAlignmentX = 1;
    s.fOffsetGroupX = 5.0f;
    FillCells(matrix, {0});
    const IntRect source = matrix.GetCells()[0][0]->GetBounds();
    ASSERT_EQ(matrix.Fill().CopyCellToAll(0, true), 0);
    const double step = (s.fOffsetCellToCellX + s.fCellWidth) * 10000.0;
    // Column 2 opens the second group: two column steps plus the group gap of 5 mm, or 50000. One
    // unit of rounding is allowed.
    EXPECT_NEAR(matrix.GetCells()[2][0]->GetBounds().left - source.left, 2 * step + 50000, 1);
    EXPECT_NEAR(matrix.GetCells()[1][0]->GetBounds().left - source.left, step, 1);
}

TEST_F(MatrixFillFromOneCell, CancelLeavesTheMatrixAsItWas)
{
    auto matrix = SmallMatrix();
    std::vector<CellList> cells(9);
    cells[0].push_back(FieldWith(std::make_unique<CDate>(), "D1"));
    cells[3].push_back(MatrixRect(1, 0, 0, 10, 10));
    matrix->TakeCellContents(std::move(cells));
    // Every call writes the matrix into a new archive, so equal bytes mean that nothing written
    // there has changed, settings included.
    const auto bytes = [&] {
        qx::platform::BinArchive out(qx::test::MatrixClasses());
        out.WriteObject(matrix.get());
        return out.GetBytes();
    };
    const std::vector<std::uint8_t> before = bytes();
    chooser.answers.clear();
    // Clearing is requested, yet a cancelled question must leave even the old content of cell 3 in
    // place.
    EXPECT_EQ(matrix->Fill().CopyCellToAll(0, true), -1);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(matrix->GetCells()[3].size(), 1u);
    EXPECT_TRUE(matrix->GetCells()[4].empty());
}

}  // namespace
