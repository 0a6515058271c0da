/*
 * Checks the page that edits the marking order of a matrix, a single number whose bits hold
 * direction, step and start corner. In the cases below 2 is rows and 1 columns, 4 is jump and 8
 * meander, and 16, 32 and 64 are the top left, top right and bottom left corners. The tests load
 * such numbers into the controls, then make one choice at a time and follow it into the number,
 * the undo list and the picture. The page stands alone here, outside the container.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app/componentpages/CGraphMatrixMarkingOrderPage.h"
#include "app/editcmds/CGraphMatrixCommand.h"
#include "app/editcmds/PageControls.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"
#include "tests/app/componentpages/PageFixture.h"

using qx::test::FindControl;
using M = CGraphMatrixMarkingOrderPage;

namespace {

class MarkingOrderPage : public qx::test::PageFixture {
protected:
    // The order is written straight into the properties, not by a command, so the undo list is
    // still empty when a test starts counting. The model owns the matrix, and the returned pointer
    // is good only while the model lives.
    CGraphMatrixComponent* AddMatrix(std::uint32_t order)
    {
        auto matrix = std::make_unique<CGraphMatrixComponent>();
        matrix->InitFromRectangle(0, 0, 190000, 190000);
        matrix->GetMatrixProperties()->nMarkingOrder = order;
        matrix->RebuildTemplate();
        return static_cast<CGraphMatrixComponent*>(Add(std::move(matrix)));
    }
    bool Checked(int id) const { return FindControl<QAbstractButton>(&page, id)->isChecked(); }
    int Corner(int id) const { return qx::editcmds::GetBitmap(FindControl(&page, id)); }
    std::uint32_t Order(const CGraphMatrixComponent* m) const { return m->GetMatrixProperties()->nMarkingOrder; }
    // As a member of the fixture the page outlives TearDown, which frees the controller and the
    // model, so its destructor must not reach for them.
    M page;
};

TEST_F(MarkingOrderPage, ShowsTheMatrixOrder)
{
    struct Case {
        std::uint32_t value;
        int rows, jump, corner, picture;
    } cases[] = {
        {22, 1, 1, M::IDC_TOP_LEFT, 17588},
        {2 + 8 + 32, 1, 0, M::IDC_TOP_RIGHT, 17603},
        {1 + 4 + 64, 0, 1, M::IDC_BOTTOM_LEFT, 17594},
        // No start-cell bit: the bottom right.
        {1 + 8, 0, 0, M::IDC_BOTTOM_RIGHT, 17598},
    };
    for (const Case& c : cases) {
        page.SetComponent(AddMatrix(c.value));
        EXPECT_EQ(Checked(M::IDC_ROWS), c.rows == 1) << c.value;
        EXPECT_EQ(Checked(M::IDC_COLUMNS), c.rows == 0) << c.value;
        EXPECT_EQ(Checked(M::IDC_JUMP), c.jump == 1) << c.value;
        EXPECT_EQ(Checked(M::IDC_MEANDER), c.jump == 0) << c.value;
        EXPECT_EQ(Corner(c.corner), M::kCornerChosen) << c.value;
        // One page serves all the cases, so this also catches a corner left chosen by the case
        // before.
        for (int other : {M::IDC_TOP_LEFT, M::IDC_TOP_RIGHT, M::IDC_BOTTOM_LEFT, M::IDC_BOTTOM_RIGHT}) {
            if (other != c.corner) {
                EXPECT_EQ(Corner(other), M::kCornerNormal) << c.value;
            }
        }
        EXPECT_EQ(page.GetShownPicture(), c.picture) << c.value;
    }
}

TEST_F(MarkingOrderPage, EachChoiceIsOneMatrixCommand)
{
    CGraphMatrixComponent* matrix = AddMatrix(22);
    page.SetController(controller.get());
    page.SetComponent(matrix);
    page.OnStartCell(128);
    // 22 is 2 + 4 + 16; only the corner bit is exchanged, which gives 2 + 4 + 128.
    EXPECT_EQ(Order(matrix), 134u);
    page.OnStartCell(16);
    ASSERT_EQ(Commands(), 2u);
    page.DispatchCommand(M::IDC_COLUMNS);
    EXPECT_EQ(Order(matrix), 21u);
    page.DispatchCommand(M::IDC_MEANDER);
    // The step bit 4 of 21 gives way to 8, so 1 + 4 + 16 becomes 1 + 8 + 16.
    EXPECT_EQ(Order(matrix), 25u);
    ASSERT_EQ(Commands(), 4u);
    EXPECT_NE(dynamic_cast<const CGraphMatrixCommand*>(model->GetHistory().GetUndoList().back().get()), nullptr);
    // The same choice again sends nothing.
    page.DispatchCommand(M::IDC_MEANDER);
    EXPECT_EQ(Commands(), 4u);
    EXPECT_EQ(page.GetShownPicture(), 17587);
}

TEST_F(MarkingOrderPage, WithoutControllerNothingIsSent)
{
    CGraphMatrixComponent* matrix = AddMatrix(22);
    page.SetComponent(matrix);
    // The page itself still takes the new direction and its picture, while the matrix keeps 22.
    page.OnDirection(1);
    EXPECT_EQ(Commands(), 0u);
    EXPECT_EQ(Order(matrix), 22u);
    EXPECT_EQ(page.GetShownPicture(), 17586);
    EXPECT_TRUE(Checked(M::IDC_COLUMNS));
    page.EnableControls(false);
    EXPECT_FALSE(FindControl(&page, M::IDC_ROWS)->isEnabled());
    EXPECT_FALSE(FindControl(&page, M::IDC_TOP_LEFT)->isEnabled());
    EXPECT_TRUE(FindControl(&page, M::IDC_PICTURE)->isEnabled());
}

TEST_F(MarkingOrderPage, GrabOfThePage)
{
    page.SetComponent(AddMatrix(2 + 8 + 64));
    page.show();
    const QImage image = qx::test::SaveGrab(page, "marking-order");
    EXPECT_EQ(qx::test::PixelAt(image, image.width() - 3, 3), (qx::test::Rgb{234, 234, 234}));
    EXPECT_EQ(qx::test::ClippedTexts(page), "");
}

}  // namespace
