/*
 * Checks the geometry and ownership of diagram nodes: handles on the bounds, moving, turning and
 * scaling, deep cloning, and the place of nodes in the document when they are grouped and
 * ungrouped. Node positions are indices in the document's list, and a group's transform must
 * survive in its members once the group is dissolved.
 */
#include <gtest/gtest.h>

#include "platform/diagram/Document.h"
#include "tests/platform/diagram/DiagramTestClasses.h"

using namespace qx::diagram;
using qx::test::Rect;

namespace {

TEST(Node, HandlesOfTheBounds)
{
    auto node = Rect(0, 0, 100, 50);
    // Handles 0 to 7 run around the bounds from the 0,0 corner, corners even and side middles odd;
    // 8 is the centre.
    const IntPoint expected[] = {{0, 0}, {50, 0}, {100, 0}, {100, 25}, {100, 50}, {50, 50}, {0, 50}, {0, 25}, {50, 25}};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(node->GetHandle(i), expected[i]);
    }
    IntPoint h0 = node->GetHandle(0);
    node->ScaleAbout(2, 3, {static_cast<double>(h0.x), static_cast<double>(h0.y)});
    // Handle 0 is the fixed point, so only the far corner moves: 100 * 2 = 200 and 50 * 3 = 150.
    EXPECT_EQ(node->GetBounds(), (IntRect{0, 0, 200, 150}));
}

TEST(Node, MoveRotateAndVertices)
{
    auto node = Rect(0, 0, 10, 10);
    node->MoveBy(5, 7);
    EXPECT_EQ(node->GetBounds(), (IntRect{5, 7, 15, 17}));
    node->Rotate(900, {5, 7});
    // A quarter turn about 5,7 maps an offset dx,dy to -dy,dx, so the corner 15,17 goes to -5,17.
    EXPECT_EQ(node->GetBounds(), (IntRect{-5, 7, 5, 17}));
    ASSERT_TRUE(node->SetVertex(0, {0, 0}));
    EXPECT_EQ(node->GetReferencePoints()[0], (IntPoint{0, 0}));
    EXPECT_FALSE(node->SetVertex(9, {0, 0}));
}

TEST(Node, CloneIsDeepWithNewIds)
{
    auto group = std::make_unique<GroupNode>();
    group->InsertChild(Rect(0, 0, 10, 10));
    group->GetProperties().Set(std::make_shared<IntProperty>(370, 5));
    group->UpdateRegion();
    auto copy = group->Clone();
    EXPECT_NE(copy->GetId(), group->GetId());
    EXPECT_EQ(copy->GetName(), "Group");
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    EXPECT_NE(copy->GetChildren()[0]->GetId(), group->GetChildren()[0]->GetId());
    // The cloned child must point to the cloned group, not to the original parent.
    EXPECT_EQ(copy->GetChildren()[0]->GetParent(), copy.get());
    EXPECT_TRUE(copy->GetProperties().IsEqual(group->GetProperties()));
    EXPECT_EQ(copy->GetBounds(), group->GetBounds());
}

TEST(Node, GroupMovedThenUngroupedKeepsMembersMovedInItsPlace)
{
    Document doc;
    Node* below = doc.Append(Rect(-50, -50, -40, -40));
    Node* a = doc.Append(Rect(0, 0, 10, 10));
    Node* b = doc.Append(Rect(20, 0, 30, 10));
    Node* above = doc.Append(Rect(100, 100, 110, 110));
    GroupNode* group = doc.Group({a, b});
    ASSERT_NE(group, nullptr);
    // The group goes behind the node that followed its members: below is 0, above slides from 3 to
    // 1, the group is 2.
    EXPECT_EQ(doc.IndexOf(group), 2);
    EXPECT_EQ(doc.IndexOf(above), 1);
    group->MoveBy(10, 5);
    EXPECT_EQ(group->GetBounds(), (IntRect{10, 5, 40, 15}));
    std::vector<Node*> members;
    // The caller receives the dissolved group node, while the members stay with the document.
    std::unique_ptr<Node> dissolved = doc.Ungroup(group, &members);
    ASSERT_TRUE(dissolved);
    EXPECT_EQ(members, (std::vector<Node*>{a, b}));
    EXPECT_EQ(a->GetBounds(), (IntRect{10, 5, 20, 15}));
    EXPECT_EQ(b->GetBounds(), (IntRect{30, 5, 40, 15}));
    EXPECT_EQ(doc.IndexOf(below), 0);
    EXPECT_EQ(doc.IndexOf(above), 1);
    // The members take over the group's index 2 and keep their order.
    EXPECT_EQ(doc.IndexOf(a), 2);
    EXPECT_EQ(doc.IndexOf(b), 3);
    EXPECT_EQ(doc.GetNodes().size(), 4u);
}

}  // namespace
