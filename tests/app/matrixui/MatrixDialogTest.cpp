/*
 * Drives the matrix property dialog the way a user would and checks which matrix commands come
 * out. A test opens the dialog on a 3 x 3 matrix, types into fields, steps spins or turns tabs,
 * and then compares the changes noted by the recording factory with the expected ones. Edits are
 * applied when a field loses the focus, when a spin is released or when the tab is left. The notes
 * pile up until a test clears them, so a check covers the whole list and not just the last step.
 * Layout lengths count 10000 units to the millimetre, while length commands carry millimetres.
 */
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

#include "app/componentpages/CGraphMatrixMarkingOrderPage.h"
#include "app/editcmds/CGraphTabCtrl.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/matrixui/CGraphMatrixCellPage.h"
#include "app/matrixui/CGraphMatrixFramePage.h"
#include "app/matrixui/CGraphMatrixGroupPage.h"
#include "app/matrixui/CGraphMatrixIntrlvPage.h"
#include "app/matrixui/CGraphMatrixPropDlg.h"
#include "app/matrixui/IMatrixTabPage.h"
#include "app/matrixui/internal/MatrixSpin.h"
#include "tests/app/matrixui/MatrixUiFixture.h"

namespace qx::test {
namespace {

using PropDlg = CGraphMatrixPropDlg;
using Frame = CGraphMatrixFramePage;
using Group = CGraphMatrixGroupPage;
using Intrlv = CGraphMatrixIntrlvPage;
using Change = RecordingFactory::Change;
using qx::matrixui::CMatrixSpin;

// 3 x 3 cells of 100 mm with 20 mm gaps and margins (380 mm wide and high).
constexpr int kBigCells = 3800000;
// 3 x 3 cells of 0.5 mm with 0.1 mm gaps and margins.
constexpr int kSmallCells = 19000;

// Holds one dialog and the matrix it shows. The model owns the matrix, so the pointer here is
// borrowed, while the fixture owns the dialog.
class MatrixDialogTest : public MatrixUiTest {
protected:
    // May be called more than once in a test: the new matrix and dialog then take the place of the
    // old ones. An empty page factory leaves the fifth tab to the dialog's own marking-order page.
    void Open(int size, const PropDlg::PageFactory& markingOrder = {})
    {
        matrix = AddMatrix(size);
        dialog = std::make_unique<PropDlg>(nullptr, markingOrder);
        dialog->SetController(controller.get());
        dialog->SetComponent(matrix);
    }
    QWidget& Page(int index) { return *dialog->GetPage(index)->GetWindow(); }
    // Compares type and value pairwise in the order of issue. The size is asserted first because
    // the loop indexes both lists; a failure there leaves this helper but not the calling test.
    void ExpectChanges(const std::vector<Change>& expected)
    {
        ASSERT_EQ(factory->changes.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(factory->changes[i].type, expected[i].type) << i;
            // For lengths 1e-4 mm is one layout unit, which leaves room for rounding between text,
            // units and millimetres. Counts are whole numbers, so for them this amounts to
            // equality.
            EXPECT_NEAR(factory->changes[i].value, expected[i].value, 1e-4) << i;
        }
    }

    CGraphMatrixComponent* matrix = nullptr;
    std::unique_ptr<PropDlg> dialog;
};

TEST_F(MatrixDialogTest, TabsNameTheFivePagesInOrderAndOnlyTheCellPageShowsAtFirst)
{
    Open(kBigCells);
    CGraphTabCtrl* tabs = dialog->GetTabCtrl();
    std::vector<std::string> texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.push_back(tabs->tabText(i).toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Zellen", "Rahmen", "Versatz", "Gruppen", "Markier-Reihenfolge"}));
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Matrix Eigenschaften");
    // The dialog is not shown in this test, so isVisible would be false for all pages. isVisibleTo
    // asks whether a page would appear if the dialog did.
    for (int i = 0; i < PropDlg::kPageCount; ++i)
        EXPECT_EQ(Page(i).isVisibleTo(dialog.get()), i == 0) << i;
}

// Typed values, then one apply: the commands issued and how often 16223 was shown.
TEST_F(MatrixDialogTest, FrameApplyIssuesOneCommandPerChangedValueThatPassesItsCheck)
{
    // The typed fields are set one after the other and applied together. In the first row 30
    // columns need 30 x 100 + 31 x 20 = 3620 mm, more than the 2250 mm the width spin stops at,
    // while 4 rows need 500 mm. So the row count still goes out although the column count is
    // refused with a message.
    struct Row {
        const char* what;
        int size;
        std::vector<std::pair<int, const char*>> typed;
        std::vector<Change> commands;
        std::size_t messages;
    } rows[] = {
        {"30 columns too wide, 4 rows fit", kBigCells, {{Frame::IDC_COLUMNS, "30"}, {Frame::IDC_ROWS, "4"}}, {{64, 4}}, 1},
        {"250 columns beyond the spin's 200", kSmallCells, {{Frame::IDC_COLUMNS, "250"}}, {{128, 250}}, 0},
        {"a width below 98 units becomes 99", kBigCells, {{Frame::IDC_WIDTH, "0.005"}}, {{256, 0.0099}}, 0},
        {"totals go out in mm unchecked", kBigCells, {{Frame::IDC_WIDTH, "3000"}, {Frame::IDC_HEIGHT, "300"}},
         {{256, 3000}, {512, 300}}, 0},
        {"a count shown with a point keeps its value", kBigCells, {{Frame::IDC_COLUMNS, "3.0"}}, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Emptying the model and the notes lets a row be judged by its own commands, without those
        // of the row before.
        model->Reset();
        factory->changes.clear();
        Open(row.size);
        // The log starts empty from here, which Messages(0) below counts on; the answers for this
        // row are queued afterwards.
        qx::ui::ModalHost::Reset();
        for (std::size_t i = 0; i < row.messages; ++i)
            qx::ui::ModalHost::Expect(qx::ui::IDOK);
        for (const auto& [id, text] : row.typed)
            TypeOnly(Page(PropDlg::kFrame), id, text);
        // One focus loss, on the field typed last, applies the whole page, including the fields
        // that were typed earlier and not left.
        Leave(Page(PropDlg::kFrame), row.typed.back().first);
        ExpectChanges(row.commands);
        EXPECT_EQ(Messages(0), std::vector<std::string>(row.messages, kTooBig));
    }
}

TEST_F(MatrixDialogTest, ARefusedCountStaysTypedUntilTheNextShowing)
{
    Open(kBigCells);
    qx::ui::ModalHost::Expect(qx::ui::IDOK);
    Type(Page(PropDlg::kFrame), Frame::IDC_COLUMNS, "30");
    EXPECT_EQ(Text(Page(PropDlg::kFrame), Frame::IDC_COLUMNS), "30");
    EXPECT_EQ(matrix->GetMatrixProperties()->nColumns, 3);
    // The refused 30 is still in the field while the matrix has 3 columns. Showing the values
    // again reads them from the matrix and so drops the refused text.
    dialog->RefreshPages();
    EXPECT_EQ(Text(Page(PropDlg::kFrame), Frame::IDC_COLUMNS), "3");
}

TEST_F(MatrixDialogTest, InchDisplayRelabelsScalesAndStepsByTheTenthInch)
{
    Open(kBigCells);
    model->GetUnits().m_iUnit = 1;
    // Changing the unit in the model is followed by this call, which carries the new factor and
    // label to the pages.
    dialog->UpdateUnits();
    EXPECT_EQ(dialog->GetUnit(), 1);
    const std::pair<int, std::vector<int>> labels[] = {
        {PropDlg::kCells, {15158, 15160, 15162, 15164, 15166, 15168}},
        {PropDlg::kFrame, {15166, 15168}},
        {PropDlg::kInterleave, {15208, 15209}},
        {PropDlg::kGroups, {15208, 15209}},
    };
    for (const auto& [page, ids] : labels)
        for (int id : ids)
            EXPECT_EQ(Text(Page(page), id), "in") << page << ":" << id;
    // The length fields keep millimetres behind the display: a scale of 25.4 turns a typed inch
    // value into them. Count fields are left out, as they have no unit.
    const std::pair<int, std::vector<int>> lengths[] = {
        {PropDlg::kCells, {15008, 14977, 15024, 14981, 15032, 14985}},
        {PropDlg::kFrame, {15056, 15048}},
        {PropDlg::kInterleave, {15169, 15173}},
        {PropDlg::kGroups, {15177, 15185}},
    };
    for (const auto& [page, ids] : lengths)
        for (int id : ids)
            EXPECT_FLOAT_EQ(FindControl<CNumEdit>(&Page(page), id)->GetScale(), 25.4f) << page << ":" << id;
    EXPECT_EQ(Text(Page(PropDlg::kFrame), Frame::IDC_COLUMNS), "3");  // counts keep their form

    // 25399 units from 14.90008 in: 15.00007 in (25400 would show 15.00008).
    TypeOnly(Page(PropDlg::kFrame), Frame::IDC_WIDTH, "14.90008");
    // 14.90008 in is 3784620 units at 254000 units to the inch. One step gives 3810019, and
    // 3810019 / 254000 shows as 15.00007.
    auto* spin = FindControl<CMatrixSpin>(&Page(PropDlg::kFrame), Frame::IDC_WIDTH_SPIN);
    spin->Step(1);
    EXPECT_EQ(Text(Page(PropDlg::kFrame), Frame::IDC_WIDTH), "15.00007");
    // Step changes the text, and the command is looked for after the button is let go. It carries
    // 15.00007 x 25.4 = 381.0018 mm.
    spin->Release();
    ExpectChanges({{256, 381.0018}});
}

TEST_F(MatrixDialogTest, ALengthSpinRefusesAFieldThatIsNoNumber)
{
    Open(kBigCells);
    auto& frame = Page(PropDlg::kFrame);
    TypeOnly(frame, Frame::IDC_WIDTH, "");
    // An empty field gives the step no number to start from, so the text stays empty instead of
    // becoming 1 mm.
    FindControl<CMatrixSpin>(&frame, Frame::IDC_WIDTH_SPIN)->Step(1);
    EXPECT_EQ(Text(frame, Frame::IDC_WIDTH), "");
    // Millimetre display: one click is 1 mm, clamped to the largest width.
    TypeOnly(frame, Frame::IDC_WIDTH, "2249.5");
    // 2249.5 + 1 would be 2250.5 mm; the clamp gives 2250 mm, which is 22500000 units.
    FindControl<CMatrixSpin>(&frame, Frame::IDC_WIDTH_SPIN)->Step(1);
    EXPECT_EQ(Scaled(frame, Frame::IDC_WIDTH), 22500000);
}

TEST_F(MatrixDialogTest, CountSpinWritesItsPositionIntoTheField)
{
    Open(kBigCells);
    auto* spin = FindControl<CMatrixSpin>(&Page(PropDlg::kFrame), Frame::IDC_ROWS_SPIN);
    // The spin starts from the matrix's three rows, so one step up has to give 4 in both the
    // command and the field.
    EXPECT_EQ(spin->GetPos(), 3);
    spin->Step(1);
    spin->Release();
    ExpectChanges({{64, 4}});
    EXPECT_EQ(Text(Page(PropDlg::kFrame), Frame::IDC_ROWS), "4");
}

TEST_F(MatrixDialogTest, OnlyOneInterleaveDirectionIsOpen)
{
    Open(kBigCells);
    auto& page = Page(PropDlg::kInterleave);
    const auto enabled = [&](int id) { return FindControl<QWidget>(&page, id)->isEnabled(); };
    EXPECT_TRUE(enabled(Intrlv::IDC_INTERLEAVE_X));
    EXPECT_TRUE(enabled(Intrlv::IDC_INTERLEAVE_Y));
    // A non-zero offset in x locks the y field together with its spin.
    Type(page, Intrlv::IDC_INTERLEAVE_X, "5");
    ExpectChanges({{4096, 5}});
    EXPECT_FALSE(enabled(Intrlv::IDC_INTERLEAVE_Y));
    EXPECT_FALSE(enabled(Intrlv::IDC_INTERLEAVE_Y_SPIN));
    // Zero means no interleave in x, so the y direction opens again.
    Type(page, Intrlv::IDC_INTERLEAVE_X, "0");
    EXPECT_TRUE(enabled(Intrlv::IDC_INTERLEAVE_Y));
}

TEST_F(MatrixDialogTest, GroupCountsAreRepairedWhileTypedAndCheckedOnApply)
{
    Open(kBigCells);
    auto& page = Page(PropDlg::kGroups);
    TypeOnly(page, Group::IDC_COUNT_X, "2");
    // A text that is no whole number is put back to the last good one while typing. Both "2a" and
    // "abc" therefore end as "2", with no focus loss involved.
    TypeOnly(page, Group::IDC_COUNT_X, "2a");
    EXPECT_EQ(Text(page, Group::IDC_COUNT_X), "2");
    TypeOnly(page, Group::IDC_COUNT_X, "abc");
    EXPECT_EQ(Text(page, Group::IDC_COUNT_X), "2");

    qx::ui::ModalHost::Expect(qx::ui::IDOK);
    // The log position is taken before the apply, so that just the messages from this edit are
    // compared.
    const std::size_t before = qx::ui::ModalHost::Log().size();
    // 301 is made of digits, so it passes the repair while typing. The range is checked on apply,
    // which shows the message and issues no command.
    Type(page, Group::IDC_COUNT_X, "301");
    EXPECT_EQ(Messages(before), (std::vector<std::string>{"Geben Sie eine ganze Zahl zwischen 0 und 300 ein."}));
    ExpectChanges({});
}

TEST_F(MatrixDialogTest, AGroupOffsetBelowMinusTheGapIsRaisedToIt)
{
    Open(kBigCells);  // 20 mm between the cells
    auto& page = Page(PropDlg::kGroups);
    // The minimum is the negative gap in layout units: 20 mm x 10000 = 200000. The typed -35 mm
    // lies below it and is raised to -20 mm, without a message being expected.
    EXPECT_EQ(static_cast<Group&>(page).GetOffsetMinimum(0), -200000);
    Type(page, Group::IDC_OFFSET_X, "-35");
    ExpectChanges({{0x10000, -20}});
    EXPECT_FLOAT_EQ(matrix->GetMatrixProperties()->fOffsetGroupX, -20.0f);
}

TEST_F(MatrixDialogTest, LeavingATabAppliesItsPageBeforeTheNextShows)
{
    Open(kBigCells);
    CGraphTabCtrl* tabs = dialog->GetTabCtrl();
    tabs->setCurrentIndex(PropDlg::kGroups);
    EXPECT_TRUE(Page(PropDlg::kGroups).isVisibleTo(dialog.get()));
    // The field is deliberately not left here, so the tab change is what has to apply the typed
    // count.
    TypeOnly(Page(PropDlg::kGroups), Group::IDC_COUNT_Y, "1");
    tabs->setCurrentIndex(PropDlg::kCells);
    ExpectChanges({{0x8000, 1}});
    EXPECT_EQ(matrix->GetMatrixProperties()->nGroupY, 1);
    EXPECT_TRUE(Page(PropDlg::kCells).isVisibleTo(dialog.get()));
    EXPECT_FALSE(Page(PropDlg::kGroups).isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->GetActiveTab(), PropDlg::kCells);
}

TEST_F(MatrixDialogTest, DisabledPagesHaveNoEnabledControl)
{
    Open(kBigCells);
    dialog->SetEnabled(false);
    // The marking order's picture only shows the order; it takes no input.
    const QWidget* orderPicture = FindControl<QWidget>(&Page(PropDlg::kMarkingOrder), CGraphMatrixMarkingOrderPage::IDC_PICTURE);
    ASSERT_NE(orderPicture, nullptr);
    // Direct children are enough: the pages' controls sit straight on the page, and the inner
    // widgets of a compound control are not looked at.
    for (int i = 0; i < PropDlg::kPageCount; ++i)
        for (QWidget* control : Page(i).findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control != orderPicture) {
                EXPECT_FALSE(control->isEnabled()) << i << ":" << control->objectName().toStdString();
            }
    dialog->SetEnabled(true);
    // With no interleave in x, the y field has to come back enabled when the dialog does.
    EXPECT_TRUE(FindControl<QWidget>(&Page(PropDlg::kInterleave), Intrlv::IDC_INTERLEAVE_Y)->isEnabled());
}

TEST_F(MatrixDialogTest, WithoutAMatrixThePagesShowZerosAndApplyNothing)
{
    Open(kBigCells);
    // A rectangle is a component but not a matrix. The pages then have nothing to read from and
    // fall back to zeros, and the edits below have no matrix to go to.
    dialog->SetEditorComponent(AddRect(), 1);
    EXPECT_EQ(Text(Page(PropDlg::kFrame), Frame::IDC_COLUMNS), "0");
    EXPECT_EQ(Scaled(Page(PropDlg::kCells), CGraphMatrixCellPage::IDC_CELL_WIDTH), 0);
    EXPECT_EQ(Scaled(Page(PropDlg::kGroups), Group::IDC_OFFSET_X), 0);
    Type(Page(PropDlg::kFrame), Frame::IDC_ROWS, "5");
    Type(Page(PropDlg::kCells), CGraphMatrixCellPage::IDC_CELL_WIDTH, "5");
    ExpectChanges({});
}

TEST_F(MatrixDialogTest, KeysNeverCloseItTheCloseBoxHidesItAndAClickSelectsTheOnlyMatrix)
{
    Open(kBigCells);
    dialog->show();
    ProcessEvents();
    // A plain QDialog accepts on Return when it has a default button and rejects on Escape. This
    // dialog has to stay visible through both.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog.get(), &press);
        EXPECT_TRUE(dialog->isVisible()) << key;
    }
    EXPECT_TRUE(controller->GetView().GetSelection().empty());
    // The point is in the dialog's own coordinates and the event goes to the dialog itself, not to
    // one of its pages. The selection is checked to be empty first, so the matrix found in it
    // afterwards comes from this click.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 150), QPointF(5, 150), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &click);
    EXPECT_EQ(controller->GetView().GetSelection(), (std::vector<qx::diagram::Node*>{matrix}));
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    // Closing hides the window without destroying it: the cell page still exists and still has the
    // dialog as its parent.
    EXPECT_EQ(dialog->GetPage(PropDlg::kCells)->GetWindow()->parent(), dialog.get());  // still there
}

TEST_F(MatrixDialogTest, AMatrixTakenOutOfTheModelIsNoLongerShown)
{
    Open(kBigCells);
    // The removed node stays alive in this pointer until the test ends. The dialog therefore has
    // to notice that the matrix has left the model, not that it was deleted.
    std::unique_ptr<qx::diagram::Node> removed = model->Remove(matrix);
    dialog->RefreshPages();
    EXPECT_EQ(Text(Page(PropDlg::kFrame), Frame::IDC_COLUMNS), "0");
    Type(Page(PropDlg::kFrame), Frame::IDC_ROWS, "5");
    ExpectChanges({});
}

// A marking-order page handed to the dialog: what the dialog asked of it.
class OrderPage final : public QWidget, public IMatrixTabPage {
public:
    // The parent owns the page in the Qt way, which is why the test creates it with new and does
    // not delete it.
    explicit OrderPage(QWidget* parent) : QWidget(parent) { setObjectName("17624"); }
    QWidget* GetWindow() override { return this; }
    void SetController(CGraphController* c) override { controller = c; }
    void SetComponent(CGraphMatrixComponent* m) override { matrix = m; }
    void EnableControls(bool on) override { calls.push_back(on ? "enable" : "disable"); }
    void ShowValues() override { calls.push_back("show"); }
    void ApplyValues() override { calls.push_back("apply"); }
    // The factor is cut to a whole number for a stable text: 25.4 is noted as "units 25".
    void SetUnits(float factor, const std::u16string&) override { calls.push_back("units " + std::to_string(int(factor))); }

    CGraphController* controller = nullptr;
    CGraphMatrixComponent* matrix = nullptr;
    std::vector<std::string> calls;
};

TEST_F(MatrixDialogTest, AMarkingOrderPageHandedInTakesTheFifthTab)
{
    OrderPage* order = nullptr;
    // The factory also hands the new page out through the captured pointer, so the test can look
    // into it after the dialog has taken it.
    Open(kBigCells, [&order](QWidget* parent) { return order = new OrderPage(parent); });
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(dialog->GetPage(PropDlg::kMarkingOrder), order);
    EXPECT_EQ(order->parent(), dialog.get());
    EXPECT_EQ(order->controller, controller.get());
    EXPECT_EQ(order->matrix, matrix);
    // Turning to the fifth tab and away again has to give one show and one apply. The calls that
    // follow reach the page although it is hidden by then.
    dialog->GetTabCtrl()->setCurrentIndex(PropDlg::kMarkingOrder);
    dialog->GetTabCtrl()->setCurrentIndex(PropDlg::kFrame);
    dialog->SetEnabled(false);
    model->GetUnits().m_iUnit = 1;
    dialog->UpdateUnits();
    EXPECT_EQ(order->calls, (std::vector<std::string>{"show", "apply", "disable", "units 25"}));
    EXPECT_FALSE(order->isVisibleTo(dialog.get()));
}

// Without a page handed in, the fifth tab is the components' marking-order page on the
// dialog's matrix: a corner chosen there is one matrix command at once, and leaving the
// tab sends nothing more.
TEST_F(MatrixDialogTest, TheFifthTabIsTheMarkingOrderPageOnTheDialogsMatrix)
{
    Open(kBigCells);
    auto* order = dynamic_cast<CGraphMatrixMarkingOrderPage*>(&Page(PropDlg::kMarkingOrder));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->parent(), dialog.get());
    EXPECT_EQ(order->GetComponent(), matrix);
    dialog->GetTabCtrl()->setCurrentIndex(PropDlg::kMarkingOrder);
    EXPECT_TRUE(order->isVisibleTo(dialog.get()));
    // The chosen corner 32 is added to the 2 and 4 already set for the other choices, so the
    // command carries 38.
    order->OnStartCell(32);
    ExpectChanges({{CGraphMatrixMarkingOrderPage::kMarkingOrderKind, 2.0 + 4.0 + 32.0}});
    dialog->GetTabCtrl()->setCurrentIndex(PropDlg::kCells);
    // The same single entry as before the tab change: leaving found nothing left to apply.
    ExpectChanges({{CGraphMatrixMarkingOrderPage::kMarkingOrderKind, 2.0 + 4.0 + 32.0}});
    // Changed elsewhere: a refresh shows the matrix's order; off with the dialog, its
    // choices too.
    matrix->SetMarkingOrder(1u + 8u + 128u);
    // The order was set on the matrix directly, without a command, so the page learns of it
    // through this refresh. The value 137 splits into start cell 128, direction 1 and mode 8.
    dialog->RefreshPages();
    EXPECT_EQ(order->GetStartCell(), 128);
    EXPECT_EQ(order->GetDirection(), 1);
    EXPECT_EQ(order->GetMode(), 8);
    dialog->SetEnabled(false);
    EXPECT_FALSE(FindControl(order, CGraphMatrixMarkingOrderPage::IDC_TOP_LEFT)->isEnabled());
    dialog->SetEnabled(true);
    EXPECT_TRUE(FindControl(order, CGraphMatrixMarkingOrderPage::IDC_TOP_LEFT)->isEnabled());
}

TEST_F(MatrixDialogTest, EveryTabDrawsOnTheLightGreyWithNothingClipped)
{
    Open(kBigCells);
    dialog->show();
    const char* names[] = {"matrix_dialog_cells", "matrix_dialog_frame", "matrix_dialog_interleave",
                           "matrix_dialog_groups", "matrix_dialog_order"};
    for (int i = 0; i < PropDlg::kPageCount; ++i) {
        dialog->GetTabCtrl()->setCurrentIndex(i);
        // Lets the pending layout and paint events of the new page run before the picture is
        // taken.
        ProcessEvents();
        const QImage image = SaveGrab(*dialog, names[i]);
        QWidget& page = Page(i);
        // A point 4 pixels in from the page's lower right corner, where the background should be
        // bare. It is mapped to the dialog because the picture is of the whole dialog.
        const QPoint free = page.mapTo(dialog.get(), QPoint(page.width() - 4, page.height() - 4));
        EXPECT_EQ(PixelAt(image, free.x(), free.y()), (Rgb{234, 234, 234})) << names[i];
        EXPECT_EQ(ClippedTexts(page), "") << names[i];
    }
    dialog->hide();
}

}  // namespace
}  // namespace qx::test
