/*
 * Drives the editor controller through matrix cell editing and checks the result on the matrix,
 * the model's two undo histories, the recording panel and the menu text. A double click, or
 * SetHitComponent followed by BeginCellEdit, opens a cell; while it is open the model works on
 * history 1, and EndCellEdit turns a changed cell into a single command on history 0. That command
 * comes from ContentFactory, which records the requested mode and builds a ContentCommand that
 * swaps whole sets of cell contents in the matrix. Questions and menus are answered through
 * ModalHost, so an answer has to be queued with Expect before the call that asks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QWidget>

#include "uikit/CommandMenu.h"
#include "tests/support/ui/UiTestSupport.h"

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editor/ContextMenus.h"
#include "app/editor/CreationTools.h"
#include "app/editor/EditCommands.h"
#include "app/editor/EditorClipboard.h"
#include "app/editor/IEditorCommandFactory.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"
#include "platform/diagram/Command.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/app/editor/ToolFixture.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::ui::ModalHost;

namespace {

using Cells = std::vector<CGraphMatrixComponent::CellList>;

// Makes a deep copy with one list per cell, empty cells included, so an index means the same cell
// in the copy as in the matrix. The lists own their nodes, so contents that are to survive a
// TakeCellContents have to be duplicated rather than shared.
Cells CopyCells(const CGraphMatrixComponent& matrix)
{
    Cells copies;
    for (const auto& cell : matrix.GetCells()) {
        copies.emplace_back();
        for (const auto& node : cell)
            copies.back().push_back(CGraphTemplateComponent::DuplicateRecursive(node.get()));
    }
    return copies;
}

// What the commands layer's content command does, kept simple: the cells before are
// kept for undo; modes 1, 4 and 5 change the cells, 2 and 3 are only recorded.
class ContentCommand final : public qx::diagram::Command {
public:
    ContentCommand(qx::diagram::Document& document, CGraphMatrixComponent& matrix, int mode,
                   const std::vector<std::vector<Node*>>& given)
        : Command(document, 1026), m_matrix(matrix), m_mode(mode)
    {
        // The empty check keeps front() from being called on an empty vector. Just the first list
        // is read, and its nodes are duplicated here so that the command does not depend on how
        // long the caller's nodes live.
        for (Node* node : given.empty() ? std::vector<Node*>{} : given.front())
            m_given.push_back(CGraphTemplateComponent::DuplicateRecursive(node));
        // The target cell is fixed when the command is built, because by the time of an undo or
        // redo another cell may be open or active. An open cell takes precedence over the active
        // one. The value is -1 when there is neither.
        m_cell = matrix.IsCellOpen() ? matrix.GetOpenCell() : matrix.GetActiveCell();
    }
    bool Execute() override
    {
        // The snapshot is taken at each run and not in the constructor, since Revert gives it
        // away. A redo therefore finds the cells as they are then and saves them again.
        m_before = CopyCells(m_matrix);
        Cells after = CopyCells(m_matrix);
        if (m_mode == 1)
            for (auto& cell : after)
                cell.clear();
        // The sign test comes before the cast because -1 would become a huge unsigned index. With
        // no target cell, modes 4 and 5 hand back an unchanged copy and the command still reports
        // success.
        if ((m_mode == 4 || m_mode == 5) && m_cell >= 0 && std::size_t(m_cell) < after.size()) {
            after[std::size_t(m_cell)].clear();
            // Mode 5 is mode 4 plus a refill: the cell is emptied first, then gets the given
            // nodes. They are duplicated once more because the matrix takes ownership of what it
            // receives, and m_given must stay whole for a later redo.
            if (m_mode == 5)
                for (const auto& node : m_given)
                    after[std::size_t(m_cell)].push_back(CGraphTemplateComponent::DuplicateRecursive(node.get()));
        }
        m_matrix.TakeCellContents(std::move(after));
        return true;
    }
    // Needs an Execute before it, since it moves the snapshot into the matrix. The clear()
    // afterwards puts the moved-from vector into a known empty state.
    bool Revert() override
    {
        m_matrix.TakeCellContents(std::move(m_before));
        m_before.clear();
        return true;
    }
    int Mode() const { return m_mode; }

private:
    // Held by reference, so the matrix has to outlive the command, also while the command waits in
    // an undo list.
    CGraphMatrixComponent& m_matrix;
    int m_mode;
    int m_cell = -1;
    CGraphMatrixComponent::CellList m_given;
    Cells m_before;
};

// Builds real commands for matrix contents and answers the other kinds of request with nullptr.
// The tests read from it which content modes the controller asked for, and in which order.
class ContentFactory final : public IEditorCommandFactory {
public:
    explicit ContentFactory(qx::diagram::Document& document) : m_document(document) {}
    std::unique_ptr<qx::diagram::Command> MakeCommand(int) override { return nullptr; }
    std::unique_ptr<qx::diagram::Command> MakeScaleCommand(const std::vector<Node*>&, double, double, int,
                                                           const qx::diagram::IntRect*) override
    {
        return nullptr;
    }
    std::unique_ptr<qx::diagram::Command> MakeUngroupCommand(const std::vector<Node*>&, std::vector<Node*>*) override
    {
        return nullptr;
    }
    std::unique_ptr<qx::diagram::Command> MakePropertyCommand(const std::vector<Node*>&, const qx::diagram::Property&,
                                                              std::uint32_t, bool, const qx::diagram::IntRect*) override
    {
        return nullptr;
    }
    std::unique_ptr<qx::diagram::Command> MakeTextCommand(const std::vector<Node*>&, const TextCommandRequest&,
                                                          const qx::diagram::IntRect*) override
    {
        return nullptr;
    }
    int GetErrorId(const qx::diagram::Command&) const override { return 0; }
    std::unique_ptr<qx::diagram::Command> MakeMatrixCommand(const std::vector<Node*>&, std::uint32_t, double) override
    {
        return nullptr;
    }
    std::unique_ptr<qx::diagram::Command> MakeMatrixContentCommand(const std::vector<Node*>& components, int mode,
                                                                   const std::vector<std::vector<Node*>>& given) override
    {
        // The mode is recorded before the arguments are checked, so a request shows up in the list
        // even when no command comes out of it.
        modes.push_back(mode);
        // Exactly one node is accepted, and it must be a matrix. With none, several, or a node of
        // another type the pointer stays null and no command is made.
        auto* matrix = components.size() == 1 ? dynamic_cast<CGraphMatrixComponent*>(components.front()) : nullptr;
        if (matrix == nullptr)
            return nullptr;
        return std::make_unique<ContentCommand>(m_document, *matrix, mode, given);
    }
    std::vector<int> modes;

private:
    qx::diagram::Document& m_document;
};

// Adds the content factory, a dialog widget and a few matrix helpers to the tool fixture. The
// tests act through the controller, as mouse and menu would, and then look at the matrix, the
// model and the panel.
class CellEdit : public qx::test::ToolTest {
protected:
    void SetUp() override
    {
        // The base goes first because the following steps use its model and controller.
        ToolTest::SetUp();
        factory = std::make_unique<ContentFactory>(*model);
        controller->Commands().SetCommandFactory(factory.get());
        controller->Cells().SetMatrixPropDlg(&dialog);
    }
    void TearDown() override
    {
        // The factory belongs to this derived class and so is destroyed before the members of the
        // base, the controller among them. Detaching it first keeps the controller from holding a
        // pointer to a dead factory.
        controller->Commands().SetCommandFactory(nullptr);
        ToolTest::TearDown();
    }
    // A 3 x 3 matrix over the square (cells of size / 19 * 5), a rectangle in cell 0.
    CGraphMatrixComponent* AddMatrix(int left, int bottom, int size, bool content = true)
    {
        auto matrix = std::make_unique<CGraphMatrixComponent>();
        matrix->InitFromRectangle(left, bottom, left + size, bottom + size);
        // The qualified call runs Node's own SetName, whatever the matrix class may declare under
        // that name.
        matrix->Node::SetName("MatrixComponent");
        matrix->UpdateTemplate();
        // The model takes ownership with the move, so from here on the raw pointer is what the
        // tests use. The static_cast is valid because the appended node was created as a matrix
        // just above.
        auto* raw = static_cast<CGraphMatrixComponent*>(model->Append(std::move(matrix)));
        if (content) {
            Cells cells(9);
            const auto r = raw->GetCellRect(0);
            // The rectangle sits in the corner of the cell, from 100 to 1000 units inside it. With
            // size 190000 a cell is 190000 / 19 * 5 = 50000 wide, so its middle, 25000 from the
            // edge, stays free and a click at CellPoint meets no component.
            cells[0].push_back(qx::test::Rect(0, r[0] + 100, r[1] + 100, r[0] + 1000, r[1] + 1000));
            raw->TakeCellContents(std::move(cells));
        }
        return raw;
    }
    QPoint CellPoint(const CGraphMatrixComponent& matrix, int cell) const
    {
        // The rectangle holds two opposite corners, x at 0 and 2, y at 1 and 3, so the half sums
        // give the middle of the cell before it is converted to device coordinates.
        const auto r = matrix.GetCellRect(cell);
        return Device((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
    }
    // Opens the menu for the selection at the point and answers it; the logged entries.
    std::string Menu(int answer = 0, QPoint at = QPoint(1, 1))
    {
        // The answer is the id of the menu entry to choose and must be waiting before
        // OnContextMenu shows the menu. The default 0 is used by the tests that just want the
        // listing.
        ModalHost::Expect(answer);
        controller->OnContextMenu(at);
        return ModalHost::Log().empty() ? std::string() : ModalHost::Log().back().text;
    }

    std::unique_ptr<ContentFactory> factory;
    QWidget dialog;
};

TEST_F(CellEdit, DoubleClickOpensACellOfAnUnrotatedMatrixOnly)
{
    CGraphMatrixComponent* matrix = AddMatrix(0, 0, 190000);
    Node* outside = model->Append(qx::test::Rect(0, 300000, 0, 310000, 10000));
    controller->OnSelectDoubleClick(CellPoint(*matrix, 4));
    ASSERT_TRUE(controller->Cells().IsCellEditing());
    EXPECT_EQ(controller->Cells().GetEditedMatrix(), matrix);
    EXPECT_EQ(matrix->GetOpenCell(), 4);
    const auto r = matrix->GetCellRect(4);
    EXPECT_EQ(controller->Cells().GetConfinementRect(), (IntRect{r[0], r[1], r[2], r[3]}));
    // History 1 belongs to the cell edit and history 0 to the page, so the active index tells
    // which of the two an undo would act on.
    EXPECT_EQ(model->GetActiveHistory(), 1);
    EXPECT_FALSE(panel.matrixTool);
    EXPECT_FALSE(panel.directMarking);
    // Nothing outside the cell can be hit meanwhile.
    std::vector<Node*> hits;
    model->FindComponentsAt(hits, 305000, 10000, 10);
    EXPECT_TRUE(hits.empty());
    (void)outside;
    controller->Cells().EndCellEdit();
    EXPECT_FALSE(controller->Cells().IsCellEditing());
    EXPECT_EQ(model->GetActiveHistory(), 0);
    EXPECT_TRUE(panel.matrixTool);
    EXPECT_EQ(controller->GetView().GetSelection(), std::vector<Node*>{matrix});
    // The same query at the same point, on the upper edge of the outside rectangle, finds it
    // again. This shows that the miss above came from the open cell and not from a badly chosen
    // point.
    model->FindComponentsAt(hits, 305000, 10000, 10);
    EXPECT_EQ(hits.size(), 1u);

    // The matrix spans 0 to 190000, so (95000, 95000) is its centre and stays in place under the
    // rotation. The double click still lands in the middle of cell 4, which leaves the rotation as
    // the reason why no edit starts.
    matrix->Rotate(300, {95000, 95000});
    matrix->RecomputeRegion(false);
    controller->OnSelectDoubleClick(Device(95000, 95000));
    EXPECT_FALSE(controller->Cells().IsCellEditing());
}

TEST_F(CellEdit, AClickSelectingAMatrixMakesTheCellUnderItActive)
{
    CGraphMatrixComponent* matrix = AddMatrix(0, 0, 190000, false);
    auto click = [&](QPoint at) {
        controller->OnLButtonDown({}, at);
        controller->OnLButtonUp({}, at);
    };
    // Cell 0 is in the list because it must be told apart from -1, the value for no active cell.
    for (int cell : {4, 8, 0}) {
        click(CellPoint(*matrix, cell));
        ASSERT_EQ(controller->GetView().GetSelection(), std::vector<Node*>{matrix});
        EXPECT_EQ(matrix->GetActiveCell(), cell);
        click(Device(400000, 300000));  // empty space: deselected, no active cell
        EXPECT_TRUE(controller->GetView().GetSelection().empty());
        EXPECT_EQ(matrix->GetActiveCell(), -1);
    }
    // Selected otherwise (the last press was beside it): no active cell.
    controller->SelectComponents({matrix});
    EXPECT_EQ(matrix->GetActiveCell(), -1);
}

TEST_F(CellEdit, DoubleClicksOpenTheActivePagesEditorsAndClosePolygons)
{
    auto polygon = std::make_unique<CGraphPolygonComponent>();
    polygon->SetPoints({{0, 0}, {100000, 0}, {100000, 100000}});
    polygon->SetClosed(false);
    polygon->UpdateTemplate();
    auto* open = static_cast<CGraphPolygonComponent*>(model->Append(std::move(polygon)));
    // The point is the middle of the side from (100000, 0) to (100000, 100000). That side exists
    // whether the polygon is open or closed, so the second double click hits it as well and
    // switches the state back.
    controller->OnSelectDoubleClick(Device(100000, 50000));
    EXPECT_TRUE(open->IsClosed());
    controller->OnSelectDoubleClick(Device(100000, 50000));
    EXPECT_FALSE(open->IsClosed());

    struct Case {
        int type;
        int page;
        std::vector<bool> edits;
    };
    // The last column lists the flags the panel receives: one call with true from the matrix page,
    // one with false from the barcode page, and no call at all from the text page.
    const Case cases[] = {{20, IEditorWindows::kPageIdMatrix, {true}}, {10, IEditorWindows::kPageBarcode, {false}},
                          {10, IEditorWindows::kPageText, {}}};
    for (const Case& c : cases) {
        // The barcodes of all cases lie at the same place, so the previous one has to go before
        // the next is appended, or the double click could meet either.
        model->Reset();
        auto code = std::make_unique<CGraphBarcodeComponent>();
        code->GetSymbology()->SetCodeType(c.type);
        code->SetPoints({{300000, 0}, {300000, 100000}, {400000, 100000}, {400000, 0}});
        code->RecomputeRegion(false);
        model->Append(std::move(code));
        panel.page = c.page;
        panel.contentEdits.clear();
        controller->OnSelectDoubleClick(Device(350000, 50000));
        EXPECT_EQ(panel.contentEdits, c.edits) << c.type << " " << c.page;
    }
}

TEST_F(CellEdit, TheMatrixDialogShowsTheMatrixOrTheEditedCell)
{
    CGraphMatrixComponent* matrix = AddMatrix(0, 0, 190000);
    // Nothing is selected yet, so the dialog can get its matrix from the hit component alone.
    controller->Cells().SetHitComponent(matrix);
    controller->Cells().ToggleMatrixPropDlg();
    EXPECT_TRUE(panel.matrixDialogShown);
    EXPECT_EQ(panel.matrixDialogComponent, matrix);
    EXPECT_EQ(panel.matrixDialogMode, 1);
    // The selection's matrix, and with nothing selected outside a cell edit nothing.
    controller->SelectComponents({matrix});
    EXPECT_EQ(panel.matrixDialogComponent, matrix);
    controller->DeselectAll();
    EXPECT_EQ(panel.matrixDialogComponent, nullptr);
    controller->Cells().BeginCellEdit();
    controller->Cells().UpdateMatrixPropDlg();
    EXPECT_EQ(panel.matrixDialogComponent, matrix);
    // The mode tells the dialog what it edits: 1 above for the matrix as a whole, 0 here for the
    // open cell.
    EXPECT_EQ(panel.matrixDialogMode, 0);
    controller->Cells().ToggleMatrixPropDlg();
    EXPECT_FALSE(panel.matrixDialogShown);
    controller->Cells().EndCellEdit();
    // Without the dialog nothing happens.
    controller->Cells().SetMatrixPropDlg(nullptr);
    controller->Cells().ToggleMatrixPropDlg();
    EXPECT_FALSE(panel.matrixDialogShown);
}

TEST_F(CellEdit, ANarrowCellSuspendsSnappingUntilTheEditEnds)
{
    // Against a spacing of 20000 the narrow cell is 114000 / 19 * 5 = 30000 wide, or 1.5 grid
    // steps, and the wide one 50000, or 2.5 steps. Snapping has to pause in the first and stay on
    // in the second.
    viewport->SetGridSpacing(20000, 20000);
    CGraphMatrixComponent* narrow = AddMatrix(0, 0, 114000);  // cells of 3 mm
    CGraphMatrixComponent* wide = AddMatrix(200000, 0, 190000);  // cells of 5 mm
    struct Case {
        CGraphMatrixComponent* matrix;
        bool suspended;
    };
    for (const Case& c : {Case{narrow, true}, Case{wide, false}}) {
        controller->Cells().SetHitComponent(c.matrix);
        controller->Cells().BeginCellEdit();
        ASSERT_TRUE(controller->Cells().IsCellEditing());
        EXPECT_EQ(viewport->IsSnapOn(), !c.suspended);
        controller->Cells().EndCellEdit();
        // Checked after both cases, and the wide case also relies on it: had the narrow one left
        // snapping off, the next edit would start in the wrong state.
        EXPECT_TRUE(viewport->IsSnapOn());
    }
}

TEST_F(CellEdit, DoubleClicksStayMoveOrEndTheEdit)
{
    // The cells are left empty so that a double click in the middle of one concerns the cell and
    // not a component in it.
    CGraphMatrixComponent* matrix = AddMatrix(0, 0, 190000, false);
    controller->OnSelectDoubleClick(CellPoint(*matrix, 0));
    ASSERT_EQ(matrix->GetOpenCell(), 0);
    // The open cell again (outside its components): nothing changes.
    controller->OnSelectDoubleClick(CellPoint(*matrix, 0));
    EXPECT_EQ(matrix->GetOpenCell(), 0);
    EXPECT_TRUE(controller->Cells().IsCellEditing());
    // A neighbour: the edit moves there.
    controller->OnSelectDoubleClick(CellPoint(*matrix, 1));
    EXPECT_TRUE(controller->Cells().IsCellEditing());
    EXPECT_EQ(matrix->GetOpenCell(), 1);
    // Moving to the neighbour stays on history 1; it does not stack a further history on top.
    EXPECT_EQ(model->GetActiveHistory(), 1);
    // Outside the matrix: the edit ends.
    controller->OnSelectDoubleClick(Device(500000, 100000));
    EXPECT_FALSE(controller->Cells().IsCellEditing());
    EXPECT_EQ(matrix->GetActiveCell(), 1);
    // Neither the move from cell 0 to cell 1 nor the end of the edit changed any content, so no
    // command may have been requested.
    EXPECT_TRUE(factory->modes.empty());
}

TEST_F(CellEdit, AChangedCellIsStoredAsOneUndoableStep)
{
    CGraphMatrixComponent* matrix = AddMatrix(0, 0, 190000);
    controller->Cells().SetHitComponent(matrix);
    controller->Cells().BeginCellEdit();
    // GetActiveCell of the cell controller gives the list of components being edited, while the
    // matrix method of the same name gives a cell index.
    ASSERT_EQ(controller->Cells().GetActiveCell()->size(), 1u);
    // Unchanged: no command.
    controller->Cells().EndCellEdit();
    EXPECT_TRUE(factory->modes.empty());
    EXPECT_FALSE(model->GetHistory(0).CanUndo());
    EXPECT_EQ(model->GetNodes().size(), 1u);

    controller->Cells().SetHitComponent(matrix);
    controller->Cells().BeginCellEdit();
    const auto r = matrix->GetCellRect(0);
    controller->Tools().SetToolMode(CGraphController::kToolRectangle);
    // The new rectangle lies 2000 to 4000 units inside the cell, clear of the existing one that
    // ends at 1000, so the cell holds two separate components.
    ASSERT_TRUE(controller->Tools().CreateRectComponent(IntRect{r[0] + 2000, r[1] + 2000, r[0] + 4000, r[1] + 4000}));
    EXPECT_EQ(controller->Cells().GetActiveCell()->size(), 2u);
    // Drawing inside the cell is recorded on history 1. The page's history stays empty until
    // EndCellEdit, which then adds one step however many were made in the cell.
    EXPECT_TRUE(model->GetHistory(1).CanUndo());
    EXPECT_FALSE(model->GetHistory(0).CanUndo());
    controller->Cells().EndCellEdit();
    EXPECT_EQ(factory->modes, std::vector<int>{5});
    ASSERT_EQ(model->GetHistory(0).GetUndoList().size(), 1u);
    EXPECT_EQ(model->GetNodes().size(), 1u);  // the cell's components went back
    EXPECT_EQ(matrix->GetCells()[0].size(), 2u);
    // Undo runs ContentCommand::Revert, which puts back the cells saved in Execute, where cell 0
    // had just the first rectangle.
    controller->Commands().OnUndo();
    EXPECT_EQ(matrix->GetCells()[0].size(), 1u);
}

TEST_F(CellEdit, ClearingTheOpenCellDeletesItsComponentsAfterTheQuestion)
{
    CGraphMatrixComponent* matrix = AddMatrix(0, 0, 190000);
    controller->Cells().SetHitComponent(matrix);
    controller->Cells().BeginCellEdit();
    ASSERT_EQ(controller->Cells().GetActiveCell()->size(), 1u);
    ModalHost::Expect(qx::ui::IDNO);
    controller->Cells().DeleteCellContents();
    EXPECT_EQ(controller->Cells().GetActiveCell()->size(), 1u);
    ModalHost::Expect(qx::ui::IDYES);
    controller->Cells().DeleteCellContents();
    EXPECT_EQ(ModalHost::Log().back().text, "Zelleninhalt löschen?");
    EXPECT_TRUE(controller->Cells().GetActiveCell()->empty());
    controller->Cells().DeleteCellContents();  // an empty cell: no question
    controller->Cells().EndCellEdit();
    // Emptying an open cell is stored as mode 5 with no nodes, the same way as any other change
    // made during an edit. Mode 4 is what a closed matrix gets, as the next test shows.
    EXPECT_EQ(factory->modes, std::vector<int>{5});
    EXPECT_TRUE(matrix->GetCells()[0].empty());
    controller->Commands().OnUndo();
    EXPECT_EQ(matrix->GetCells()[0].size(), 1u);
}

TEST_F(CellEdit, CopyToAllCellsAsksWhenOtherCellsHoldContent)
{
    CGraphMatrixComponent* matrix = AddMatrix(0, 0, 190000);
    controller->Cells().SetHitComponent(matrix);
    // Cell 0 is the one cell with content, so copying it to the others overwrites nothing and mode
    // 3 is requested straight away.
    ASSERT_TRUE(matrix->SetActiveCell(0));
    controller->Cells().CopyCellToAllCells();  // no other content: no question
    EXPECT_EQ(factory->modes, std::vector<int>{3});
    struct Case {
        int answer;
        std::vector<int> modes;
    };
    // Cancel requests nothing, Yes drops the previous contents with mode 3, and No keeps them with
    // mode 2.
    const Case cases[] = {{qx::ui::IDCANCEL, {}}, {qx::ui::IDYES, {3}}, {qx::ui::IDNO, {2}}};
    // Now the empty cell 4 is the source and cell 0 is another cell with content, which brings up
    // the question. ContentCommand leaves the cells as they are for modes 2 and 3, so the three
    // cases start from the same contents.
    ASSERT_TRUE(matrix->SetActiveCell(4));
    for (const Case& c : cases) {
        factory->modes.clear();
        ModalHost::Expect(c.answer);
        controller->Cells().CopyCellToAllCells();
        EXPECT_EQ(ModalHost::Log().back().text, "Sollen die vorherigen Zelleninhalte gelöscht werden?");
        EXPECT_EQ(factory->modes, c.modes) << c.answer;
    }
    // Clearing: the matrix (1) and the active cell (4), each after its question.
    factory->modes.clear();
    ASSERT_TRUE(matrix->SetActiveCell(0));
    // The refused question must leave no trace: the list checked below holds the 4 of the second
    // call and no 1 from this one.
    ModalHost::Expect(qx::ui::IDNO);
    controller->Cells().DeleteMatrixContents();
    EXPECT_EQ(ModalHost::Log().back().text, "Matrixinhalt löschen?");
    ModalHost::Expect(qx::ui::IDYES);
    controller->Cells().DeleteCellContents();
    EXPECT_EQ(ModalHost::Log().back().text, "Zelleninhalt löschen?");
    EXPECT_EQ(factory->modes, std::vector<int>{4});
    EXPECT_TRUE(matrix->GetCells()[0].empty());
    controller->Cells().DeleteMatrixContents();  // nothing left: no question
    EXPECT_EQ(factory->modes, std::vector<int>{4});
}

TEST_F(CellEdit, TheMenusMarkTheCellAtTheirOwnIndex)
{
    CGraphMatrixComponent* matrix = AddMatrix(0, 0, 190000);
    CGraphMatrixProperties* settings = matrix->GetMatrixProperties();
    ASSERT_NE(settings, nullptr);
    // An order that marks cell 1 (row 0, column 1) at another place.
    for (std::uint32_t order = 1; order < 64 && matrix->GetMarkingPosition(1) == 1; ++order)
        matrix->SetMarkingOrder(order);
    // The search above may run out of orders without success, so the position is checked before
    // use. If it were 1, the two indexes compared below would be the same and the test would prove
    // nothing.
    const int position = matrix->GetMarkingPosition(1);
    ASSERT_NE(position, 1);
    for (int i = 0; i < 9; ++i)
        settings->SetCellFlag(i, 0);
    controller->SelectComponents({matrix});
    // Set after the selection, because selecting through SelectComponents can leave the matrix
    // without an active cell.
    ASSERT_TRUE(matrix->SetActiveCell(1));
    const std::string listing = Menu(CContextMenus::kIdMarkCell);
    // In the listing an entry reads text=id; with [grey] or [check] after the id, and a sub-menu
    // reads text{. Including the semicolon in the search therefore also proves that the entry is
    // enabled.
    EXPECT_NE(listing.find("Zelle markieren=49120;"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Zelle nicht markieren=49121[grey];"), std::string::npos) << listing;
    // The component menu sets the flag at the marking position of cell 1, and the flag at index 1
    // stays 0.
    EXPECT_EQ(settings->GetCellFlag(position), 1);
    EXPECT_EQ(settings->GetCellFlag(1), 0);

    settings->SetCellFlag(position, 0);
    controller->Cells().SetHitComponent(matrix);
    controller->Cells().BeginCellEdit();
    ASSERT_EQ(matrix->GetOpenCell(), 1);
    const std::string background = Menu(CContextMenus::kIdMarkCell);
    EXPECT_NE(background.find("Matrix{"), std::string::npos) << background;
    // In the open cell the background menu uses the plain cell index instead, so for the same cell
    // 1 the two flags are now the other way round.
    EXPECT_EQ(settings->GetCellFlag(1), 1);
    EXPECT_EQ(settings->GetCellFlag(position), 0);
    controller->Cells().EndCellEdit();
}

TEST_F(CellEdit, ComponentMenuEntriesFollowTheSelection)
{
    Node* text = model->Append(qx::test::Rect(0, 0, 0, 10000, 10000));
    auto group = std::make_unique<qx::diagram::GroupNode>();
    group->InsertChild(qx::test::Rect(0, 20000, 0, 30000, 10000));
    group->InsertChild(qx::test::Rect(0, 40000, 0, 50000, 10000));
    group->RecomputeRegion(false);
    Node* grouped = model->Append(std::move(group));
    struct Case {
        std::vector<Node*> selection;
        const char* group;
        const char* ungroup;
    };
    // Grouping needs at least two selected components, and ungrouping needs a single selected
    // group. In the third case a group is selected, but together with the rectangle, so ungrouping
    // is greyed.
    const Case cases[] = {
        {{grouped}, "Gruppieren=49011[grey];", "Gruppierung aufheben=49012;"},
        {{text}, "Gruppieren=49011[grey];", "Gruppierung aufheben=49012[grey];"},
        {{text, grouped}, "Gruppieren=49011;", "Gruppierung aufheben=49012[grey];"},
    };
    for (const Case& c : cases) {
        controller->SelectComponents(c.selection);
        const std::string listing = Menu();
        EXPECT_NE(listing.find(c.group), std::string::npos) << listing;
        EXPECT_NE(listing.find(c.ungroup), std::string::npos) << listing;
        // Never offered from the component menu; patterns greyed; no matrix here.
        for (const char* gone : {"=49077", "=49078", "=49079"})
            EXPECT_EQ(listing.find(gone), std::string::npos) << listing;
        EXPECT_NE(listing.find("Markierfeld=49117[grey];Standard Gitter=49118[grey];"), std::string::npos);
        EXPECT_NE(listing.find("Matrix[grey]{"), std::string::npos) << listing;
    }
    // During a cell edit the cell is not offered again.
    CGraphMatrixComponent* matrix = AddMatrix(300000, 0, 190000);
    controller->Cells().SetHitComponent(matrix);
    controller->Cells().BeginCellEdit();
    controller->SelectComponents({controller->Cells().GetActiveCell()->front()});
    const std::string inCell = Menu();
    // The search stops at the equals sign, so it would find the entry greyed or not: it must be
    // absent, not just disabled.
    EXPECT_EQ(inCell.find("Zelle bearbeiten="), std::string::npos) << inCell;
    EXPECT_NE(inCell.find("Objekt(e) zentrieren=49028[grey];"), std::string::npos) << inCell;
    EXPECT_NE(inCell.find("Zelle markieren=49120[grey];Zelle nicht markieren=49121[grey];"), std::string::npos);
    controller->Cells().EndCellEdit();
    // 49015 (not in the menu) pastes like the background menu's paste.
    controller->SelectComponents({text});
    controller->Clipboard().OnCopy();
    // Counted relative to the state before, as the rectangle, the group and the matrix are already
    // on the page.
    const std::size_t before = model->GetNodes().size();
    controller->Menus().RunMenuCommand(49015, true);
    EXPECT_EQ(model->GetNodes().size(), before + 1);
}

TEST_F(CellEdit, BackgroundMenuFollowsJobGridAndContent)
{
    controller->DeselectAll();
    std::string listing = Menu();
    EXPECT_NE(listing.find("Alles markieren=49026[grey];Alle gruppieren=49027[grey];"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Matrix[grey]{"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Layer=49071;"), std::string::npos) << listing;

    // "Gitter" switches the grid and its check; the selection page's box follows.
    panel.page = IEditorWindows::kPageSelection;
    EXPECT_FALSE(viewport->IsGridVisible());
    // The id is given as the answer, so the menu is not just listed but its grid command is
    // carried out.
    Menu(49024);
    EXPECT_TRUE(viewport->IsGridVisible());
    EXPECT_EQ(panel.gridCheck, 1);
    EXPECT_NE(Menu().find("Gitter=49024[check];Am Gitter ausrichten=49025[check];"), std::string::npos);

    // "Alle gruppieren" with two components makes one group.
    model->Append(qx::test::Rect(2, 0, 0, 10000, 10000));
    model->Append(qx::test::Rect(2, 20000, 0, 30000, 10000));
    Menu(49027);
    // The two rectangles are now children of the group, so the model itself holds one node.
    ASSERT_EQ(model->GetNodes().size(), 1u);
    EXPECT_TRUE(model->GetNodes()[0]->IsGroup());

    // Without an actual job: no paste, measuring, layers or patterns.
    client->SetActualJobName("");
    controller->DeselectAll();
    listing = Menu();
    for (const char* grey : {"Einfügen=49023[grey];", "Abstand messen=49034[grey];", "Layer=49071[grey];",
                             "Markierfeld=49117[grey];", "Standard Gitter=49118[grey];", "Ellipse=49119[grey];"})
        EXPECT_NE(listing.find(grey), std::string::npos) << grey << " in " << listing;
}

TEST_F(CellEdit, TheTwoMenusAsShown)
{
    CGraphMatrixComponent* matrix = AddMatrix(0, 0, 190000);
    ASSERT_TRUE(matrix->SetActiveCell(0));
    controller->SelectComponents({matrix});
    // Set again because the selection just made can clear the active cell, and the menu entries
    // for cells depend on it.
    ASSERT_TRUE(matrix->SetActiveCell(0));
    struct Shown {
        qx::ui::CommandMenu menu;
        const char* grab;
    };
    // A menu reflects the selection at the moment it is built. The component menu is made while
    // the matrix is selected, and the background entry starts empty and is filled after
    // DeselectAll.
    Shown menus[] = {{controller->Menus().ComponentMenu(), "editor-menu-component"},
                     {qx::ui::CommandMenu{}, "editor-menu-background"}};
    controller->DeselectAll();
    menus[1].menu = controller->Menus().BackgroundMenu();
    for (Shown& shown : menus) {
        std::unique_ptr<QMenu> window = shown.menu.CreateWindow();
        // popup() returns at once, unlike exec(), so the test goes on. processEvents then lets the
        // window be laid out and painted before it is grabbed.
        window->popup(QPoint(0, 0));
        QApplication::processEvents();
        qx::test::SaveGrab(*window, shown.grab);
        EXPECT_EQ("", qx::test::ClippedTexts(*window));
        // The matrix sub-menu too.
        for (QAction* action : window->actions()) {
            if (action->menu() == nullptr || action->text() != "Matrix")
                continue;
            action->menu()->popup(QPoint(0, 0));
            QApplication::processEvents();
            qx::test::SaveGrab(*action->menu(), std::string(shown.grab) + "-matrix");
            action->menu()->close();
        }
        window->close();
    }
}

}  // namespace
