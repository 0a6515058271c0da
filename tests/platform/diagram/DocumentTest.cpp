/*
 * Exercises a diagram document: its page extent, point and rectangle queries, stacking indexes,
 * and notices to observers. The document owns the nodes, and Append, Insert and Group return raw
 * pointers that the tests keep for comparing. Remove and Ungroup hand ownership back, which the
 * tests use to ask about nodes that have left the document. Most index checks compare IndexOf with
 * the position in GetNodes after each change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/diagram/Document.h"
#include "tests/platform/diagram/DiagramTestClasses.h"

using namespace qx::diagram;
using qx::test::Rect;

namespace {

TEST(Document, PageExtentIsNormalised)
{
    Document doc;
    EXPECT_EQ(doc.GetPageOrigin(), (IntPoint{-11250000, 7500000}));
    EXPECT_EQ(doc.GetPageSize(), (IntPoint{22500000, -15000000}));
    // The page height is negative, so the y range runs from 7500000 - 15000000 = -7500000 up to
    // the origin; the extent has its ends in rising order.
    EXPECT_EQ(doc.GetExtent(), (IntRect{-11250000, -7500000, 11250000, 7500000}));
    EXPECT_EQ(doc.GetProperties().Find(kPropColour)->GetInt(), 0xFFFFFF);
    doc.SetPage({10, 10}, {-20, 5});
    // Here the width is negative: 10 - 20 = -10 becomes the left edge and the origin the right
    // one.
    EXPECT_EQ(doc.GetExtent(), (IntRect{-10, 10, 10, 15}));
}

TEST(Document, PointQueryInStackingOrder)
{
    Document doc;
    Node* a = doc.Append(Rect(0, 0, 100, 100));
    Node* b = doc.Append(Rect(50, 50, 150, 150));
    Node* c = doc.Append(Rect(60, 60, 70, 70));
    doc.Append(Rect(500, 500, 600, 600));
    // The point lies in all three nodes, and they come in the order they were appended, the lowest
    // first.
    EXPECT_EQ(doc.PointQuery({65, 65}, 0), (std::vector<Node*>{a, b, c}));
    EXPECT_EQ(doc.PointQuery({120, 120}, 0), (std::vector<Node*>{b}));
    // The right edge of b is at 150, 3 away from the point: a tolerance of 2 misses it and one of
    // 3 just reaches it.
    EXPECT_EQ(doc.PointQuery({153, 100}, 2), std::vector<Node*>{});
    EXPECT_EQ(doc.PointQuery({153, 100}, 3), (std::vector<Node*>{b}));
    // The index follows moves.
    c->MoveBy(1000, 0);
    // The node was moved directly and not through the document, so the document's index has to
    // learn of it from the node.
    EXPECT_EQ(doc.PointQuery({65, 65}, 0), (std::vector<Node*>{a, b}));
    EXPECT_EQ(doc.PointQuery({1065, 65}, 0), (std::vector<Node*>{c}));
}

TEST(Document, RectQueryInsideOrTouching)
{
    Document doc;
    Node* inside = doc.Append(Rect(10, 10, 20, 20));
    Node* across = doc.Append(Rect(90, 90, 120, 120));
    doc.Append(Rect(200, 200, 210, 210));
    // With 0 a node must lie wholly inside. The second node reaches from 90 to 120, past the edge
    // at 100, so only the query with 1 finds it.
    EXPECT_EQ(doc.RectQuery({0, 0, 100, 100}, 0), (std::vector<Node*>{inside}));
    EXPECT_EQ(doc.RectQuery({0, 0, 100, 100}, 1), (std::vector<Node*>{inside, across}));
}

TEST(Document, StackingIndexesStayDense)
{
    Document doc;
    std::vector<Node*> n;
    for (int i = 0; i < 5; ++i)
        n.push_back(doc.Append(Rect(i * 10, 0, i * 10 + 5, 5)));
    // Dense means that the indexes run from 0 without gaps and agree with the order of GetNodes.
    auto expectDense = [&] {
        for (std::size_t i = 0; i < doc.GetNodes().size(); ++i)
            EXPECT_EQ(doc.IndexOf(doc.GetNodes()[i].get()), static_cast<int>(i));
    };
    Node* inserted = doc.Insert(Rect(0, 0, 1, 1), 2);
    EXPECT_EQ(doc.IndexOf(inserted), 2);
    EXPECT_EQ(doc.IndexOf(n[2]), 3);
    expectDense();
    // Keeping the node alive gives the last check a valid pointer to a node that is not in the
    // document.
    std::unique_ptr<Node> removed = doc.Remove(n[0]);
    EXPECT_EQ(doc.IndexOf(n[1]), 0);
    expectDense();
    GroupNode* group = doc.Group({n[1], n[3]});
    // Five nodes were left after one insert and one removal; the group takes two out and adds
    // itself, which makes four. Ungrouping brings back five.
    EXPECT_EQ(doc.GetNodes().size(), 4u);
    expectDense();
    doc.Ungroup(group);
    EXPECT_EQ(doc.GetNodes().size(), 5u);
    expectDense();
    EXPECT_EQ(doc.Remove(removed.get()), nullptr);  // not in the document
}

// A run of queries is answered from a table of the nodes by address: every kind of change
// must leave no stale answer, for the first query after it (a scan) and the ones after.
TEST(Document, StackingIndexesAfterEachChangeInARunOfQueries)
{
    Document doc;
    std::vector<Node*> n;
    for (int i = 0; i < 6; ++i)
        n.push_back(doc.Append(Rect(i * 10, 0, i * 10 + 5, 5)));
    // Holds the removed nodes until the end. If they were freed, a new node could get the same
    // address, and IndexOf would rightly find it where -1 is expected.
    std::vector<std::unique_ptr<Node>> gone;
    GroupNode* group = nullptr;
    // The steps run in this order on one document and build on each other: ungroup needs the group
    // made just before, and reset comes last because it empties the document.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"insert at the front", [&] { n.push_back(doc.Insert(Rect(0, 0, 1, 1), 0)); }},
        {"remove from the middle", [&] { gone.push_back(doc.Remove(n[2])); }},
        {"remove the last", [&] { gone.push_back(doc.Remove(doc.GetNodes().back().get())); }},
        {"reorder", [&] { doc.Reorder({n[5], n[4]}); }},
        {"group", [&] { group = doc.Group({n[0], n[1]}); }},
        {"ungroup", [&] { gone.push_back(doc.Ungroup(group)); }},
        {"reset", [&] { doc.Reset(); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < doc.GetNodes().size(); ++i)
                EXPECT_EQ(doc.IndexOf(doc.GetNodes()[i].get()), static_cast<int>(i)) << name << ", pass " << pass;
            for (const auto& node : gone)
                EXPECT_EQ(doc.IndexOf(node.get()), -1) << name << ", pass " << pass;
            EXPECT_EQ(doc.IndexOf(nullptr), -1) << name;
        }
    }
}

TEST(Document, ObserversHearUpdatesAndResetEmpties)
{
    Document doc;
    std::vector<UpdateKind> heard;
    int id = doc.AddObserver([&](const UpdateNotice& n) { heard.push_back(n.kind); });
    Node* a = doc.Append(Rect(0, 0, 1, 1));
    doc.AnnounceUpdate(UpdateKind::Moved, {a});
    IntProperty colour(kPropColour, 7);
    doc.ApplyProperty({a}, colour, 1);
    // Checked before Reset, which destroys the node that a points to.
    EXPECT_EQ(a->GetProperties().Find(kPropColour)->GetInt(), 7);
    doc.Reset();
    EXPECT_TRUE(doc.GetNodes().empty());
    // Append sends no notice, as the list starts with Moved. ApplyProperty and Reset announce
    // themselves, without a call to AnnounceUpdate.
    EXPECT_EQ(heard, (std::vector<UpdateKind>{UpdateKind::Moved, UpdateKind::Properties, UpdateKind::Reset}));
    doc.RemoveObserver(id);
    doc.AnnounceUpdate(UpdateKind::Moved, {});
    // Still three, because the notice sent after RemoveObserver no longer reaches the callback.
    EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
