// The editor's views of a component as a whole: common fill and index of the template
// components inside, and whether they may be stretched and filled.
#include <gtest/gtest.h>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphLogoComponent.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CommonProperties.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"

namespace {

using qx::diagram::Node;

class CommonProperties : public qx::test::EditorDatabase {
protected:
    Node* Rect(int x, int index, float lineDistance)
    {
        // Qualified because the member of the same name would hide the fixture function. The
        // rectangle is 10000 wide, starting at x.
        auto rect = qx::test::Rect(0, x, 0, x + 10000, 10000);
        rect->SetParameterIndex(index, 0);
        rect->GetFill()->SetFloat(CGraphFillProperties::kLineDistance, lineDistance);
        return model.Append(std::move(rect));
    }
    Node* Logo(const char* name)
    {
        auto logo = std::make_unique<CGraphLogoComponent>();
        logo->SetLogoName(name);
        return model.Append(std::move(logo));
    }
    CGraphModel model{services};
};

TEST_F(CommonProperties, AGroupAgreesOnlyWhenAllMembersDo)
{
    struct Case {
        int index2;
        float distance2;
        bool sameIndex, sameFill;
    } cases[] = {{2, 700.0f, true, true}, {3, 700.0f, false, true}, {2, 900.0f, true, false}};
    // A group spans 30000, from x to x + 20000 + 10000, so steps of 50000 keep the cases apart.
    int x = 0;
    for (const Case& c : cases) {
        Node* group = model.Group({Rect(x, 2, 700.0f), Rect(x + 20000, c.index2, c.distance2)});
        x += 50000;
        CGraphFillProperties fill;
        CGraphTwoIntProperty index;
        bool sameFill = true, sameIndex = true;
        // The return value is true even where the members differ; whether they agree is told by
        // the flag alone.
        EXPECT_TRUE(qx::editor::GetCommonFillProperties(fill, group, sameFill));
        EXPECT_TRUE(qx::editor::GetCommonIndexProperty(index, group, sameIndex));
        EXPECT_EQ(sameFill, c.sameFill) << c.index2 << " " << c.distance2;
        EXPECT_EQ(sameIndex, c.sameIndex) << c.index2 << " " << c.distance2;
        // The first member's values.
        EXPECT_EQ(index.GetInt(), 2);
        EXPECT_FLOAT_EQ(fill.GetFloatValue(CGraphFillProperties::kLineDistance), 700.0f);
    }
    // A single component is its own content.
    CGraphTwoIntProperty index;
    bool same = true;
    EXPECT_TRUE(qx::editor::GetCommonIndexProperty(index, Rect(500000, 4, 1.0f), same));
    EXPECT_EQ(index.GetInt(), 4);
    EXPECT_TRUE(same);
}

TEST_F(CommonProperties, OnlyVectorLogosShapesAndTextsCanBeFilled)
{
    // The logo component is given just a name, and the database entry under it decides: a
    // CGraphObject can be filled, a CScaleBitmap cannot, and a name without an entry cannot
    // either.
    ASSERT_TRUE(db.InsertEntry(new CGraphObject(&db), "Logo", "Vector"));
    ASSERT_TRUE(db.InsertEntry(new CScaleBitmap(&db), "Logo", "Picture"));
    struct Case {
        Node* node;
        bool fill;
    } cases[] = {
        {Rect(0, 1, 1.0f), true},
        {Logo("Vector"), true},
        {Logo("Picture"), false},
        {Logo("Missing"), false},
        {model.Append(std::make_unique<CGraphBarcodeComponent>()), false},
    };
    for (const Case& c : cases) {
        // As fill starts out true, the three false rows pass only if the function writes the flag.
        // The stretch flag is needed for the call and not checked here.
        bool free = false, fill = true;
        qx::editor::GetResizeAndFillFlags(c.node, free, fill);
        EXPECT_EQ(fill, c.fill) << c.node->GetName();
    }
    // A code inside a group may not be stretched; the group can be filled for its rectangle.
    Node* group = model.Group({Rect(100000, 1, 1.0f), model.Append(std::make_unique<CGraphBarcodeComponent>())});
    // Both flags start opposite to what is expected, so neither can pass untouched. One code in
    // the group is enough to forbid stretching, while one rectangle is enough to allow filling.
    bool free = true, fill = false;
    qx::editor::GetResizeAndFillFlags(group, free, fill);
    EXPECT_FALSE(free);
    EXPECT_TRUE(fill);
}

}  // namespace
