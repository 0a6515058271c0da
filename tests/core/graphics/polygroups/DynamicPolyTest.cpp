#include "core/graphics/polygroups/CDynamicPoly.h"

#include "core/model/CNdYAGParameter.h"
#include "tests/core/graphics/polygroups/StandInItem.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

using qx::ItemKind;
using qx::test::CCallLogDC;
using qx::test::CStandInItem;

namespace {

TEST(DynamicPoly, DrawForwardsWithoutParameters)
{
    CDynamicPoly wrapper;
    CCallLogDC dc;
    CNdYAGParameter parameter;
    const CTransMatrix transform(2, 0, 0, 2, 10, 0);
    EXPECT_TRUE(wrapper.IsEmpty());
    // With no inner item Draw must do nothing rather than follow a null pointer.
    wrapper.Draw(&dc, &transform, 30.0f, ParamRef::Object(&parameter), ParamRef::Index(2));
    EXPECT_TRUE(dc.Calls().empty());

    CStandInItem inner(ItemKind::Polygroup, 100, 50);
    inner.m_bEmpty = true;  // an empty inner item still makes a non-empty wrapper
    wrapper.SetInner(&inner);
    EXPECT_FALSE(wrapper.IsEmpty());
    wrapper.Draw(&dc, &transform, 30.0f, ParamRef::Object(&parameter), ParamRef::Index(2));
    EXPECT_EQ(inner.m_iDraws, 1);
    EXPECT_EQ(inner.m_fLastLineWidth, 30.0f);
    // Both parameter references passed to the wrapper arrive as empty ones, while matrix and line
    // width go through unchanged.
    EXPECT_TRUE(inner.m_LastParameter.IsNone());
    EXPECT_TRUE(inner.m_LastSecondParameter.IsNone());
    // The matrix doubles and shifts x by 10, so the far corner (100, 50) lands on (210, 100).
    EXPECT_EQ(dc.Text(), "MoveTo 10 0 2\nLineTo 210 100");
}

TEST(DynamicPoly, CopyBoxTakesTheFourBoxFieldsOnly)
{
    CStandInItem inner(ItemKind::GraphObject);
    CDynamicPoly wrapper;
    wrapper.SetInner(&inner);
    CStandInItem source(ItemKind::GraphObject, 300, 400);
    source.SetRefPoint(-3, 4);
    // The source is a plain item, not a wrapper, and the inner pointer must survive the copy.
    wrapper.CopyBox(source);
    EXPECT_EQ(wrapper.GetRefX(), -3);
    EXPECT_EQ(wrapper.GetRefY(), 4);
    EXPECT_EQ(wrapper.GetWidth(), 300);
    EXPECT_EQ(wrapper.GetHeight(), 400);
    EXPECT_EQ(wrapper.GetInner(), &inner);
    wrapper.CopyBox(wrapper);
    EXPECT_EQ(wrapper.GetWidth(), 300);
}

TEST(DynamicPoly, AssignMakesAnOwnedInnerItemWithTheSourceBox)
{
    const struct {
        ItemKind kind;
        bool made;
    } rows[] = {
        {ItemKind::GraphObject, true}, {ItemKind::PolyPoint, true}, {ItemKind::IDMatrix, true},
        {ItemKind::ScaleBitmap, true}, {ItemKind::Polygroup, true}, {ItemKind::Barcode, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        CStandInItem sourceInner(row.kind, 120, 60);
        sourceInner.SetRefPoint(7, -8);
        sourceInner.m_iContent = 5;
        CDynamicPoly source;
        source.SetInner(&sourceInner);
        // The wrapper's box differs from the inner box of 120 by 60, so a mix-up of the two would
        // show below.
        source.SetWidth(11);
        source.SetHeight(22);

        CStandInItem previous(ItemKind::GraphObject);
        CDynamicPoly target;
        target.SetInner(&previous);
        target.Assign(source);
        EXPECT_EQ(target.GetWidth(), 11);
        EXPECT_EQ(target.GetHeight(), 22);
        if (!row.made) {
            // For a kind that Assign does not make, the box is still taken over but the old inner
            // item stays.
            EXPECT_EQ(target.GetInner(), &previous);
            continue;
        }
        auto* made = static_cast<CStandInItem*>(target.GetInner());
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, &sourceInner);
        EXPECT_EQ(made->GetKind(), row.kind);
        EXPECT_EQ(made->GetRefX(), 7);
        EXPECT_EQ(made->GetRefY(), -8);
        EXPECT_EQ(made->GetWidth(), 120);
        EXPECT_EQ(made->GetHeight(), 60);
        // Kind and box are carried over, the content of 5 is not.
        EXPECT_EQ(made->m_iContent, 0);
    }
}

TEST(DynamicPoly, OwnedInnerItemsGoWithTheWrapper)
{
    // Every wrapper here makes its own inner item; the leak check of the
    // sanitizer build proves each is deleted exactly once.
    CStandInItem inner(ItemKind::GraphObject);
    CDynamicPoly source;
    source.SetInner(&inner);

    CDynamicPoly twice;
    twice.Assign(source);
    twice.Assign(source);  // the first inner item it made goes
    twice.Assign(twice);
    EXPECT_NE(twice.GetInner(), nullptr);

    CDynamicPoly replaced;
    replaced.Assign(source);
    CStandInItem borrowed(ItemKind::Polygroup);
    // The owned item has to be deleted here, while the borrowed one must outlive the next call.
    replaced.SetInner(&borrowed);
    EXPECT_EQ(replaced.GetInner(), &borrowed);
    replaced.SetInner(nullptr);
    EXPECT_TRUE(replaced.IsEmpty());

    std::unique_ptr<PPolygroup> copy = twice.CopyByKind();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), ItemKind::DynamicPoly);
    // A shared inner item would be deleted twice, once by each wrapper.
    EXPECT_NE(static_cast<CDynamicPoly&>(*copy).GetInner(), twice.GetInner());
    std::unique_ptr<PPolygroup> fresh = twice.NewOfKind();
    EXPECT_TRUE(fresh->IsEmpty());
}

}  // namespace
