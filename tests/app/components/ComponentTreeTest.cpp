/*
 * Runs the static tree walks of CGraphTemplateComponent over small node trees built in memory. The
 * helpers pass ownership upward: a leaf goes into Nodes, the vector goes into GroupOf, and the
 * resulting group can itself go back into Nodes. The walks get a raw pointer or a reference, while
 * a unique_ptr in the test keeps the tree alive. The last test needs no tree and works on one
 * rectangle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "platform/diagram/Node.h"
#include "platform/diagram/Xform.h"

using qx::diagram::GroupNode;
using qx::diagram::Node;
using qx::diagram::Xform;
using Tree = CGraphTemplateComponent;

namespace {

std::unique_ptr<CGraphRectComponent> RectOn(int layer)
{
    auto rect = std::make_unique<CGraphRectComponent>();
    rect->SetRect(0, 0, 10000, 10000);
    rect->SetLayerNumber(layer, false);
    return rect;
}

// Takes the vector by value and moves each child out, so the group becomes the owner. Children go
// in by vector order, which the tests that index GetChildren() rely on.
std::unique_ptr<GroupNode> GroupOf(std::vector<std::unique_ptr<Node>> children)
{
    auto group = std::make_unique<GroupNode>();
    for (auto& child : children)
        group->InsertChild(std::move(child));
    return group;
}

// A braced list would not work here: initializer_list elements are const, and a unique_ptr can't
// be copied out of them. The comma fold runs left to right, so the vector keeps the argument
// order.
template <class... T>
std::vector<std::unique_ptr<Node>> Nodes(std::unique_ptr<T>... nodes)
{
    std::vector<std::unique_ptr<Node>> out;
    (out.push_back(std::move(nodes)), ...);
    return out;
}

// The angle is in tenths of a degree: 900 is a quarter turn.
std::unique_ptr<CGraphBarcodeComponent> Code(int codeType, int tenthsOfDegree)
{
    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->GetSymbology()->SetCodeType(codeType);
    code->SetTransform(Xform::Rotation(tenthsOfDegree));
    return code;
}

}  // namespace

TEST(ComponentTree, CommonLayer)
{
    EXPECT_EQ(Tree::GetCommonLayer(GroupOf(Nodes(RectOn(3), RectOn(3))).get()), 3);
    EXPECT_EQ(Tree::GetCommonLayer(GroupOf(Nodes(RectOn(3), RectOn(4))).get()), -1);
    // -1 is both a layer number and the answer for "no common layer", so children that agree on -1
    // look the same as children that differ.
    EXPECT_EQ(Tree::GetCommonLayer(GroupOf(Nodes(RectOn(-1), RectOn(-1))).get()), -1);
    EXPECT_EQ(Tree::GetCommonLayer(GroupOf(Nodes(GroupOf(Nodes(RectOn(2), RectOn(2))), RectOn(2))).get()), 2);
    EXPECT_EQ(Tree::GetCommonLayer(GroupOf(Nodes(GroupOf(Nodes(RectOn(2), RectOn(5))), RectOn(2))).get()), -1);
    EXPECT_EQ(Tree::GetCommonLayer(std::make_unique<GroupNode>().get()), -1);
    EXPECT_EQ(Tree::GetCommonLayer(nullptr), -1);

    // The second rectangle sits one level deeper, so 7 comes back only if the walk reached both.
    auto group = GroupOf(Nodes(RectOn(1), GroupOf(Nodes(RectOn(2)))));
    Tree::SetLayerRecursive(group.get(), 7);
    EXPECT_EQ(Tree::GetCommonLayer(group.get()), 7);
}

TEST(ComponentTree, NumberingAndCountsOnALayer)
{
    auto root = GroupOf(Nodes(GroupOf(Nodes(std::make_unique<CGraphTextFieldComponent>(),
                                             std::make_unique<CGraphTextFieldComponent>())),
                              std::make_unique<CGraphBarcodeComponent>()));
    int counter = 1;
    // The counter goes in by reference and ends as the next free number: three leaves counted from
    // 1 leave 4, and the groups take none.
    Tree::CountComponents(root.get(), counter);
    EXPECT_EQ(counter, 4);
    const auto& inner = root->GetChildren()[0]->GetChildren();
    // Numbers run depth first, so the inner group's text fields come before the barcode beside it.
    // The casts are unchecked and lean on the tree built above.
    EXPECT_EQ(static_cast<Tree*>(inner[0].get())->GetNumber(), 1);
    EXPECT_EQ(static_cast<Tree*>(inner[1].get())->GetNumber(), 2);
    EXPECT_EQ(static_cast<Tree*>(root->GetChildren()[1].get())->GetNumber(), 3);

    EXPECT_EQ(Tree::CountOnLayer(GroupOf(Nodes(RectOn(4), RectOn(1), RectOn(4))).get(), 4), 2);
    EXPECT_EQ(Tree::CountOnLayer(std::make_unique<GroupNode>().get(), 4), 0);

    Tree::SetExcludedRecursive(root.get(), true);
    EXPECT_TRUE(Tree::IsExcludedRecursive(root.get()));
    Tree::SetExcludedRecursive(root->GetChildren()[0].get(), false);
    EXPECT_TRUE(Tree::IsExcludedRecursive(root.get()));  // the barcode is still set aside
    Tree::SetExcludedRecursive(root.get(), false);
    EXPECT_FALSE(Tree::IsExcludedRecursive(root.get()));
}

TEST(ComponentTree, DuplicateKeepsTransformAndOrder)
{
    // An empty group gives null just as a null node does, so a caller has to test the result
    // before using it.
    EXPECT_EQ(Tree::DuplicateRecursive(std::make_unique<GroupNode>().get()), nullptr);
    EXPECT_EQ(Tree::DuplicateRecursive(nullptr), nullptr);
    auto group = GroupOf(Nodes(RectOn(1), RectOn(2), RectOn(3)));
    group->SetTransform(Xform::Translation(5000, 7000));
    const auto copy = Tree::DuplicateRecursive(group.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Group");
    ASSERT_TRUE(copy->GetTransform().has_value());
    EXPECT_EQ(copy->GetTransform()->dx, 5000.0f);
    EXPECT_EQ(copy->GetTransform()->dy, 7000.0f);
    ASSERT_EQ(copy->GetChildren().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto* rect = dynamic_cast<const CGraphRectComponent*>(copy->GetChildren()[static_cast<std::size_t>(i)].get());
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->GetLayerNumber(), i + 1);
    }
}

TEST(ComponentTree, FreeScaling)
{
    auto ringed = std::make_unique<CGraphTextFieldComponent>();
    ringed->GetTextProperties()->m_iRinged = 1;
    auto tilted = RectOn(0);
    tilted->SetTransform(Xform::Rotation(330));

    // Case owns its node and is therefore move-only, which is why the rows are pushed one by one
    // and the loop takes them by reference.
    struct Case {
        const char* what;
        std::unique_ptr<Node> node;
        bool free;
    };
    std::vector<Case> cases;
    cases.push_back({"linear code at 90", Code(6, 900), true});
    cases.push_back({"linear code at 45", Code(6, 450), false});
    // The same code at 90 degrees is free on its own; being inside a group is what changes the
    // answer.
    cases.push_back({"linear code at 90 in a group", GroupOf(Nodes(Code(6, 900))), false});
    cases.push_back({"Data Matrix", Code(20, 0), false});
    cases.push_back({"ringed text", std::move(ringed), false});
    cases.push_back({"plain text at 0", std::make_unique<CGraphTextFieldComponent>(), true});
    cases.push_back({"shape at 33", std::move(tilted), true});
    cases.push_back({"group of shapes", GroupOf(Nodes(RectOn(0), RectOn(1))), true});
    cases.push_back({"empty kit group", std::make_unique<GroupNode>(), true});
    for (const Case& c : cases)
        EXPECT_EQ(Tree::CanScaleFreely(*c.node, false), c.free) << c.what;
}

TEST(ComponentTree, UidAndForwarders)
{
    CGraphRectComponent rect;
    rect.SetUid("a-1");
    EXPECT_EQ(rect.m_strUid, "a-1");
    rect.SetUid(nullptr);
    // Null is stored as an empty uid, and the template then leaves the attribute out instead of
    // writing an empty one.
    EXPECT_EQ(rect.m_strUid, "");
    rect.UpdateTemplate();
    EXPECT_EQ(rect.GetTemplateText().find("uid="), std::string::npos) << rect.GetTemplateText();
    rect.SetUid("a-2");
    rect.UpdateTemplate();
    EXPECT_NE(rect.GetTemplateText().find("uid=\"a-2\""), std::string::npos) << rect.GetTemplateText();
    rect.SetLayerNumber(5, false);
    EXPECT_EQ(rect.GetLayerId(), 5);
    EXPECT_EQ(rect.CheckParameterSetIndex(), 0);  // no database, job or set here
}
