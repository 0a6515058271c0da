/*
 * Drives the matrix property bar as a user would, by typing, clicking and choosing from lists, and
 * checks both the matrix and the commands recorded by the factory. Open puts a matrix into the
 * model, connects the bar to a host and shows the values; most tests start there. Changes run from
 * a control through the bar to the controller, and the bar then shows the new state. The host also
 * carries the active page and a one-time skip flag, which some tests set directly. Sizes are in
 * 1/10000 mm and angles in tenths of a degree, while typed text is in millimetres and degrees.
 */
#include <QCheckBox>
#include <QPushButton>

#include "app/editor/EditCommands.h"
#include "app/editorbase/CLayer.h"
#include "core/orders/COrder.h"
#include "app/matrixui/CGraphMatrixPP.h"
#include "app/matrixui/MatrixBitmaps.h"
#include "app/matrixui/internal/MatrixPicture.h"
#include "app/ui/controls/CUniComboBox.h"
#include "tests/app/matrixui/MatrixUiFixture.h"

namespace qx::test {
namespace {

using Bar = CGraphMatrixPP;
using Change = RecordingFactory::Change;
using qx::matrixui::CMatrixPicture;

class MatrixBarTest : public MatrixUiTest {
protected:
    // A matrix of width x height layout units at the origin, shown on the bar.
    void Open(int width, int height)
    {
        matrix = AddMatrix(width);
        // AddMatrix makes a square, so another height means laying the matrix out again over the
        // full rectangle, with nine empty cell lists, and then renewing template and region.
        if (height != width) {
            matrix->InitFromRectangle(0, 0, width, height);
            matrix->TakeCellContents(std::vector<CGraphMatrixComponent::CellList>(9));
            matrix->RebuildTemplate();
            matrix->RecomputeRegion(false);
        }
        // The host is filled before the bar shows its values, because controller and component are
        // reached through it.
        host.controller = controller.get();
        host.component = matrix;
        bar = std::make_unique<Bar>();
        bar->SetHost(&host);
        host.activePage = bar.get();
        // Shown, as in the program: a dialog's buttons are connected when it is shown.
        bar->show();
        bar->ShowValues();
    }
    // Turns by the given amount about the middle of the bounds, so the centre stays in place. The
    // bar is not told of this change and has to be refreshed by hand.
    void Turn(int tenths)
    {
        const auto b = matrix->GetBounds();
        matrix->Rotate(tenths, qx::diagram::PointF{(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0});
        matrix->RecomputeRegion(false);
        bar->ShowValues();
    }
    QCheckBox& Keep() { return *FindControl<QCheckBox>(bar.get(), Bar::IDC_KEEP_ASPECT); }

    BarHost host;
    // Not owned here. After the model is reset the pointer is stale until Open sets it again.
    CGraphMatrixComponent* matrix = nullptr;
    // Declared after host and therefore destroyed before it, since the bar keeps a pointer to the
    // host.
    std::unique_ptr<Bar> bar;
};

TEST_F(MatrixBarTest, SizeFieldsFollowTheTurnAndAnOddTurnLocksTheAspect)
{
    // A quarter turn swaps the shown sides, 200 x 100 mm becoming 100 x 200, and a half turn
    // restores them. At 30 degrees the row's zero width is a marker: the field is then compared
    // with the bounds.
    struct Row {
        int tenths;
        int width, height;  // shown, 1/10000 mm
        bool keepChecked, keepEnabled;
    } rows[] = {
        {0, 2000000, 1000000, false, true},
        {900, 1000000, 2000000, false, true},
        {1800, 2000000, 1000000, false, true},
        {300, 0, 0, true, false},  // bounds of the turned frame
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tenths);
        model->Reset();
        Open(2000000, 1000000);
        Turn(row.tenths);
        EXPECT_EQ(bar->GetRotation(), row.tenths);
        if (row.width != 0) {
            EXPECT_EQ(Scaled(*bar, Bar::IDC_WIDTH), row.width);
            EXPECT_EQ(Scaled(*bar, Bar::IDC_HEIGHT), row.height);
        } else {
            const auto b = matrix->GetBounds();
            EXPECT_EQ(Scaled(*bar, Bar::IDC_WIDTH), b.right - b.left);
        }
        EXPECT_EQ(Keep().isChecked(), row.keepChecked);
        EXPECT_EQ(Keep().isEnabled(), row.keepEnabled);
        EXPECT_EQ(bar->IsMayChangeAspect(), row.keepEnabled);
    }
}

TEST_F(MatrixBarTest, TypedSizesAreClampedBeforeTheScale)
{
    // The limit acts on the typed size, and the factor is worked out from the result. 3000 mm is
    // held at 2250, giving 22500000 / 2000000 = 11.25; 0 is raised to one unit, so the factor
    // never becomes zero.
    struct Row {
        const char* typed;
        double sx;
    } rows[] = {
        {"3000", 22500000.0 / 2000000.0},  // the layout's width
        {"0", 1.0 / 2000000.0},            // 0.0001 mm
        {"250", 2500000.0 / 2000000.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        model->Reset();
        factory->scales.clear();
        Open(2000000, 1000000);
        Type(*bar, Bar::IDC_WIDTH, row.typed);
        ASSERT_EQ(factory->scales.size(), 1u);
        EXPECT_DOUBLE_EQ(factory->scales[0].sx, row.sx);
        // The aspect is not locked, so the height keeps its factor of 1.
        EXPECT_DOUBLE_EQ(factory->scales[0].sy, 1.0);
        EXPECT_EQ(factory->scales[0].anchor, 8);
    }
}

TEST_F(MatrixBarTest, KeepAspectScalesBothSidesByTheChangedOne)
{
    Open(1000000, 500000);
    Keep().click();
    EXPECT_TRUE(bar->IsKeepAspect());
    EXPECT_EQ(FindControl<CMatrixPicture>(bar.get(), Bar::IDC_KEEP_PICTURE)->GetBitmap(), qx::matrixui::kBitmapLockClosed);
    // The height goes from 50 to 100 mm, a factor of 2, which is applied to the width as well: 100
    // mm becomes 200.
    Type(*bar, Bar::IDC_HEIGHT, "100");
    ASSERT_EQ(factory->scales.size(), 1u);
    EXPECT_DOUBLE_EQ(factory->scales[0].sx, 2.0);
    EXPECT_DOUBLE_EQ(factory->scales[0].sy, 2.0);
    EXPECT_EQ(factory->scales[0].anchor, 8);
    EXPECT_NEAR(matrix->GetTotalWidth(), 200.0f, 0.01f);
}

TEST_F(MatrixBarTest, TheSkipFlagSwallowsOnePositionOrSizeChange)
{
    Open(1000000, 1000000);
    // The flag works once: the width edit is dropped and clears it, and the following edit of X
    // goes through, moving the matrix by 12.5 mm or 125000 units.
    host.skip = true;
    Type(*bar, Bar::IDC_WIDTH, "50");
    EXPECT_TRUE(factory->scales.empty());
    EXPECT_FALSE(host.skip);
    const auto before = matrix->GetBounds();
    Type(*bar, Bar::IDC_X, "12.5");
    EXPECT_EQ(matrix->GetBounds().left - before.left, 125000);
    EXPECT_EQ(bar->GetX(), 125000);
}

TEST_F(MatrixBarTest, QuarterTurnsWrapAtAFullCircle)
{
    Open(1000000, 500000);
    // 270 degrees plus a left quarter turn is a full circle and is shown as 0.0, not 360. A right
    // turn from 0 wraps the other way, to 270.
    Turn(2700);
    FindControl<QPushButton>(bar.get(), Bar::IDC_TURN_LEFT)->click();
    EXPECT_EQ(matrix->GetScaledRotation(true, false) % 360, 0);
    EXPECT_EQ(Text(*bar, Bar::IDC_ROTATION), "0.0");
    FindControl<QPushButton>(bar.get(), Bar::IDC_TURN_RIGHT)->click();
    EXPECT_EQ(bar->GetRotation(), 2700);
    // A typed rotation turns by the difference.
    Type(*bar, Bar::IDC_ROTATION, "300");
    EXPECT_EQ(bar->GetRotation(), 3000);
}

TEST_F(MatrixBarTest, IndexListRunsToTheSetsLastUsedIndexAndAChangeIsUndoable)
{
    AddParameterSet(6, "4");
    matrix = AddMatrix(1000000);
    // Index 6 lies beyond the set's last used index 4. It has to be set before the first showing,
    // which is why the bar is built here and not by Open.
    matrix->SetParameterIndex(6, 0);
    host.controller = controller.get();
    host.component = matrix;
    bar = std::make_unique<Bar>();
    bar->SetHost(&host);
    host.activePage = bar.get();
    bar->ShowValues();
    auto* list = FindControl<CUniComboBox>(bar.get(), Bar::IDC_INDEX);
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        texts.push_back(list->itemText(i).toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4"}));
    // Showing the values has brought the matrix down from 6 to 4, which is row 3 of a list that
    // starts at 1.
    EXPECT_EQ(matrix->GetParameterIndex(), 4);
    EXPECT_EQ(list->currentIndex(), 3);

    list->setCurrentIndex(1);
    // Called directly after the row is set, so the test does not depend on the list announcing the
    // change. Row 1 stands for index 2.
    bar->OnIndexChanged();
    EXPECT_EQ(matrix->GetParameterIndex(), 2);
    controller->Commands().OnUndo();
    // One undo leads back to 4, the index held just before the choice, and not to the original 6.
    EXPECT_EQ(matrix->GetParameterIndex(), 4);
}

TEST_F(MatrixBarTest, WithoutAnOrderTheIndexListHoldsOnlyOne)
{
    // Without a job name there is no parameter set to ask for its last index, so the list falls
    // back to a single entry.
    client->SetActualJobName("");
    Open(1000000, 1000000);
    EXPECT_EQ(FindControl<CUniComboBox>(bar.get(), Bar::IDC_INDEX)->count(), 1);
}

TEST_F(MatrixBarTest, AnUnnamedUnpreparedJobGivesOnlyOne)
{
    // The set with index 4 exists, but the job no longer names it, so its indices do not reach the
    // list.
    AddParameterSet(6, "4");
    auto* job = dynamic_cast<COrder*>(db.GetEntry("Order", "Job"));
    ASSERT_NE(job, nullptr);
    job->SetParameterName("");
    Open(1000000, 1000000);
    EXPECT_EQ(FindControl<CUniComboBox>(bar.get(), Bar::IDC_INDEX)->count(), 1);
}

TEST_F(MatrixBarTest, AReferencePointClickIssuesTheMatrixCommandAndMarksThePicture)
{
    Open(1000000, 1000000);
    FindControl<CMatrixPicture>(bar.get(), 14928)->onClick();  // upper right
    EXPECT_EQ(factory->changes, (std::vector<Change>{{1024, 8}}));
    EXPECT_EQ(bar->GetReferencePoint(), 8);
    // Exactly one picture carries the marked bitmap, so the mark has to leave the point chosen
    // before as well.
    for (std::size_t i = 0; i < Bar::kReferenceIds.size(); ++i)
        EXPECT_EQ(FindControl<CMatrixPicture>(bar.get(), Bar::kReferenceIds[i])->GetBitmap(), i == 8 ? 17564 : 17563) << i;
}

TEST_F(MatrixBarTest, ALayerChosenInTheListMovesTheMatrixToIt)
{
    Open(1000000, 1000000);
    std::vector<CGraphMatrixComponent::CellList> cells(9);
    // The rectangle lies on layer 2 and is the only content, so the list starts on that layer's
    // name.
    cells[0].push_back(Rect(2, 10000, 10000, 20000, 20000));
    matrix->TakeCellContents(std::move(cells));
    bar->ShowValues();
    auto* layers = FindControl<CUniComboBox>(bar.get(), Bar::IDC_LAYER);
    ASSERT_EQ(layers->count(), 2);
    EXPECT_EQ(layers->currentText().toStdString(), "Zwei");
    // Picks whichever row is not current, so the test holds for either order of the two layers.
    const int other = layers->currentIndex() == 0 ? 1 : 0;
    // The list keeps the layer id itself in the item's pointer, so it is cast back to a number and
    // never dereferenced.
    const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(layers->GetItemPtr(other)));
    layers->setCurrentIndex(other);
    bar->OnLayerChanged();
    EXPECT_EQ(matrix->GetLayerId(), id);
    EXPECT_NE(id, 2);
}

TEST_F(MatrixBarTest, OnAnotherComponentTheBarDoesNothing)
{
    Open(1000000, 1000000);
    const std::string shown = Text(*bar, Bar::IDC_WIDTH);
    // The host now offers a rectangle. Showing, applying, typing and clicking must all pass over
    // it without a command, and the typed 5 stays because nothing refreshes the field.
    host.component = AddRect();
    bar->ShowValues();
    EXPECT_FALSE(bar->ApplyValues());
    Type(*bar, Bar::IDC_WIDTH, "5");
    FindControl<QPushButton>(bar.get(), Bar::IDC_TURN_LEFT)->click();
    FindControl<CMatrixPicture>(bar.get(), 14934)->onClick();
    EXPECT_TRUE(factory->changes.empty());
    EXPECT_TRUE(factory->scales.empty());
    EXPECT_EQ(Text(*bar, Bar::IDC_WIDTH), "5");
    (void)shown;
}

TEST_F(MatrixBarTest, DraggingKeepsTwentyPixelsOfThePanelInTheWorkArea)
{
    const QRect work(0, 0, 800, 600);
    const QSize panel(300, 60);
    // A panel 300 wide moved to x = -280 still shows 20 pixels. At -281 it would show 19, and the
    // whole move is refused: the panel goes back to its start and is not held at the edge. The
    // last row leaves exactly 20 rows of pixels, 600 - 580.
    struct Row {
        QPoint from, delta, to;
    } rows[] = {
        {{100, 100}, {50, -20}, {150, 80}},
        {{100, 100}, {-380, 0}, {-280, 100}},   // 20 pixels left
        {{100, 100}, {-381, 0}, {100, 100}},    // 19: stays
        {{100, 100}, {0, 481}, {100, 100}},     // below the bottom
        {{100, 100}, {580, 480}, {680, 580}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Bar::DragTarget(row.from, row.delta, panel, work), row.to) << row.delta.x() << "," << row.delta.y();
}

TEST_F(MatrixBarTest, RefreshedOnlyWhenItIsThePanelsActivePage)
{
    Open(1000000, 1000000);
    // Only enters the text without leaving the field, so nothing is applied and the 77 serves as a
    // sign of whether a refresh took place.
    TypeOnly(*bar, Bar::IDC_WIDTH, "77");
    QWidget otherPage;
    host.activePage = &otherPage;
    Bar::RefreshIfActive();
    EXPECT_EQ(Text(*bar, Bar::IDC_WIDTH), "77");
    host.activePage = bar.get();
    Bar::RefreshIfActive();
    EXPECT_EQ(Scaled(*bar, Bar::IDC_WIDTH), 1000000);
}

TEST_F(MatrixBarTest, GrabOfTheBar)
{
    Open(2000000, 1000000);
    bar->show();
    // Lets pending layout and paint events run before the picture is taken.
    ProcessEvents();
    const QImage image = SaveGrab(*bar, "matrix_property_bar");
    // Samples a point near the lower right corner, which shows the plain background of the bar.
    EXPECT_EQ(PixelAt(image, image.width() - 3, image.height() - 3), (Rgb{234, 234, 234}));
    EXPECT_EQ(ClippedTexts(*bar), "");
    bar->hide();
}

}  // namespace
}  // namespace qx::test
