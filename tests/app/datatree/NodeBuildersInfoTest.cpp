// The marking information of a job and the template adjustment values.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NodeBuildersSupport.h"
#include "TreeTestSupport.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "app/datatree/DataTreeCodes.h"
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"
#include "core/devices/CInfoDC.h"
#include "core/orders/COrder.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CPerDatabase.h"

namespace {

using W = CXmlLibWrapper;
using qx::test::ChildNames;
using qx::test::ChildText;
namespace code = qx::treecode;

// With all delays at zero the marking time follows from the length alone: 15000 units of 1/10000
// mm are 1.5 mm and take 1.5 ms.
class CTimingParameter : public CSimpleParameter {
public:
    CTimingParameter()
    {
        m_values.markSpeed = 1000;  // 1 mm in 1000 µs
        m_values.jumpSpeed = 1000;
        m_values.jumpDelay = 0;
        m_values.markDelay = 0;
        m_values.strokeDelay = 0;
    }
};

// Compared as a sequence, so the order of the names counts as well as their presence.
const std::vector<std::string> kInfoNames = {"MarkingTime", "VectorCount", "PointCount", "MarkingDistance",
                                             "JumpDistance", "Height", "Width", "Xmax", "Xmin", "Ymax", "Ymin"};

// The tests draw into a job's estimator with DrawLine and then have the node builder turn the
// estimator's figures into children of an Information element.
class MarkingInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        set = std::make_unique<CParameterSet>();
        set->SetParameterClass(CSimpleParameter::kClassName);
        set->SetParameter(std::make_unique<CTimingParameter>(), 1);
    }
    // One marked vector from (0, 0) to the point into the job's own estimator.
    void DrawLine(COrder& order, int x, int y)
    {
        CInfoDC* device = order.GetInfoDevice();
        // A fatal check in a helper ends only the helper; the calling test goes on and fails at
        // its own checks.
        ASSERT_NE(device, nullptr);
        device->Begin();
        // The device gets a plain pointer. The set belongs to the fixture and the jobs are local
        // to the tests, so it outlives them.
        device->SetParameterSet(set.get());
        device->MoveTo(0, 0, 2);
        device->LineTo(x, y);
    }

    CPerDatabase database;
    std::unique_ptr<CParameterSet> set;
    CXmlDomTreeCtrl tree{nullptr};
};

TEST_F(MarkingInfo, MarkingTimeDividedAndRoundedUp)
{
    struct Row {
        int length;  // 1/10000 mm at 1 mm per ms
        const char* built;
        const char* updated;
    };
    // Building drops the remainder, updating rounds up: 15000 units take 1.5 ms and give "1" when
    // built but "2" when updated. 10000 units are exactly 1 ms and give "1" both ways, and 0 stays
    // 0, so rounding up adds nothing to whole values.
    const Row rows[] = {{15000, "1", "2"}, {10000, "1", "1"}, {0, "0", "0"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        COrder job(&database);
        DrawLine(job, row.length, 0);
        xmlNodePtr element = W::NewNode("Information");
        ASSERT_EQ(tree.ObjectNodes().AddMarkingInfo(element, &job, &database, false), code::kOk);
        EXPECT_EQ(ChildNames(element), kInfoNames);
        EXPECT_EQ(ChildText(element, "MarkingTime"), row.built);
        ASSERT_EQ(tree.ObjectNodes().UpdateMarkingInfo(element, &job, &database), code::kOk);
        EXPECT_EQ(ChildText(element, "MarkingTime"), row.updated);
        EXPECT_EQ(ChildNames(element), kInfoNames) << "updated in place";
        qx::test::ExpectXmllintAcceptsElement(element);
    }
}

TEST_F(MarkingInfo, ExtentAndCountersInMillimetres)
{
    COrder job(&database);
    // The line is sqrt(25000² + 12500²) = 27950.8 units long, kept as 27950, which gives 2.795 mm
    // and 2.795 ms. The extent runs from (0, 0) to (25000, 12500); divided by 10000 that is a
    // width of 2.50 and a height of 1.25.
    DrawLine(job, 25000, 12500);
    xmlNodePtr element = W::NewNode("Information");
    ASSERT_EQ(tree.ObjectNodes().AddMarkingInfo(element, &job, &database, false), code::kOk);
    EXPECT_EQ(qx::test::ChildTexts(element),
              (std::vector<std::pair<std::string, std::string>>{
                  {"MarkingTime", "2"},  // 2.795 ms, the remainder dropped
                  {"VectorCount", "1"},
                  {"PointCount", "2"},
                  {"MarkingDistance", "2.79"},  // 27950 units, each vector truncated
                  {"JumpDistance", "0.00"},
                  {"Height", "1.25"},
                  {"Width", "2.50"},
                  {"Xmax", "2.50"},
                  {"Xmin", "0.00"},
                  {"Ymax", "1.25"},
                  {"Ymin", "0.00"}}));
    W::FreeNode(element);
}

TEST_F(MarkingInfo, PreparedCopyWritesZeroCounters)
{
    COrder job(&database);
    // The line gives the estimator figures other than zero, so the zeros checked below come from
    // the last argument being true. They are written as a plain "0", even for the two distances
    // that otherwise have two decimals.
    DrawLine(job, 15000, 0);
    xmlNodePtr element = W::NewNode("Information");
    ASSERT_EQ(tree.ObjectNodes().AddMarkingInfo(element, &job, &database, true), code::kOk);
    EXPECT_EQ(ChildNames(element), kInfoNames);
    for (const char* name : {"MarkingTime", "VectorCount", "PointCount", "MarkingDistance", "JumpDistance"})
        EXPECT_EQ(ChildText(element, name), "0") << name;
    qx::test::ExpectXmllintAcceptsElement(element);
}

TEST_F(MarkingInfo, Failures)
{
    COrder job(&database);
    CSequentialOrder sequence(&database);
    xmlNodePtr element = W::NewNode("Information");
    // The sequence is refused even with the last argument true, and before a child is added, as
    // the next check shows.
    EXPECT_EQ(tree.ObjectNodes().AddMarkingInfo(element, &sequence, &database, true), code::kMissing) << "not a COrder";
    EXPECT_EQ(W::GetChildren(element), nullptr);
    EXPECT_EQ(tree.ObjectNodes().AddMarkingInfo(nullptr, &job, &database, false), code::kMissing);
    EXPECT_EQ(tree.ObjectNodes().AddMarkingInfo(element, nullptr, &database, false), code::kMissing);
    EXPECT_EQ(tree.ObjectNodes().AddMarkingInfo(element, &job, nullptr, false), code::kMissing);

    // An update with one child missing changes nothing.
    DrawLine(job, 15000, 0);
    ASSERT_EQ(tree.ObjectNodes().AddMarkingInfo(element, &job, &database, false), code::kOk);
    // Ymin is the last child and MarkingTime the first. The longer line drawn next would give a
    // larger time, so a MarkingTime still at "1" shows that the update looks for all children
    // before it writes to the first.
    W::FreeNode(W::FindChild(element, "Ymin"));
    DrawLine(job, 30000, 0);
    EXPECT_EQ(tree.ObjectNodes().UpdateMarkingInfo(element, &job, &database), code::kMissing);
    EXPECT_EQ(ChildText(element, "MarkingTime"), "1");
    W::FreeNode(element);
}

// Starts from a template with zero offsets, no rotation and scales of 1, and calls the node
// builder directly on its TemplateAdjust element.
class TemplateAdjust : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.SetConnectionList(&list);
        qx::test::LoadTree(tree, "<Root><Databases><Database><Templates><Template Name=\"J\" ID=\"a1\">"
                                 "<TemplateAdjust><AdjustOffsetX>0</AdjustOffsetX><AdjustOffsetY>0</AdjustOffsetY>"
                                 "<AdjustRotation>0.000000</AdjustRotation><AdjustScaleX>1.0000</AdjustScaleX>"
                                 "<AdjustScaleY>1.0000</AdjustScaleY></TemplateAdjust>"
                                 "</Template></Templates></Database></Databases><Lasers/><TestNode/></Root>");
        adjust = tree.FindNodeAt("/Root/Databases/Database/Templates/Template/TemplateAdjust");
        ASSERT_NE(adjust, nullptr);
    }

    // Declared before the tree, which is given its address, so that the tree is destroyed first.
    qx::test::RecordingConnectionList list;
    CXmlDomTreeCtrl tree{nullptr};
    xmlNodePtr adjust = nullptr;
};

TEST_F(TemplateAdjust, StoredValuesSendNothing)
{
    // The stored rotation reads "0.000000", while a written one has two decimals. Comparing texts
    // would see a change here, so the values have to be compared as numbers.
    EXPECT_EQ(tree.ObjectNodes().WriteTemplateAdjust(adjust, 0, 0, 0.0f, 1.0f, 1.0f), code::kOk);
    EXPECT_TRUE(list.sent.empty());
}

TEST_F(TemplateAdjust, ChangedValuesAreWrittenAndSent)
{
    EXPECT_EQ(tree.ObjectNodes().WriteTemplateAdjust(adjust, 120, -40, 12.5f, 1.25f, 0.5f), code::kOk);
    EXPECT_EQ(qx::test::ChildTexts(adjust),
              (std::vector<std::pair<std::string, std::string>>{{"AdjustOffsetX", "120"},
                                                                {"AdjustOffsetY", "-40"},
                                                                {"AdjustRotation", "12.50"},
                                                                {"AdjustScaleX", "1.2500"},
                                                                {"AdjustScaleY", "0.5000"}}));
    // All five values changed, and still only one document goes out.
    ASSERT_EQ(list.sent.size(), 1u);
    EXPECT_NE(list.sent[0].find("Action=\"modify\""), std::string::npos) << list.sent[0];
    EXPECT_NE(list.sent[0].find("TemplateAdjust"), std::string::npos);
    // The same values again: nothing more.
    EXPECT_EQ(tree.ObjectNodes().WriteTemplateAdjust(adjust, 120, -40, 12.5f, 1.25f, 0.5f), code::kOk);
    EXPECT_EQ(list.sent.size(), 1u);
    qx::test::ExpectXmllintAccepts(tree.GetDocument());
}

TEST_F(TemplateAdjust, MissingScaleIsMadeAndSent)
{
    // The values passed next equal the stored ones, so the new scale element is the only reason
    // for a message. It is appended, which puts it back in its usual place as the last child.
    W::FreeNode(W::FindChild(adjust, "AdjustScaleY"));
    EXPECT_EQ(tree.ObjectNodes().WriteTemplateAdjust(adjust, 0, 0, 0.0f, 1.0f, 1.0f), code::kOk);
    EXPECT_EQ(ChildText(adjust, "AdjustScaleY"), "1.0000");
    EXPECT_EQ(ChildNames(adjust).back(), "AdjustScaleY");
    ASSERT_EQ(list.sent.size(), 1u);
    EXPECT_NE(list.sent[0].find("<AdjustScaleY>1.0000</AdjustScaleY>"), std::string::npos) << list.sent[0];
}

TEST_F(TemplateAdjust, WithoutConnectionList)
{
    tree.SetConnectionList(nullptr);
    EXPECT_EQ(tree.ObjectNodes().WriteTemplateAdjust(adjust, 0, 0, 0.0f, 1.0f, 1.0f), code::kOk) << "unchanged needs no list";
    // The change reaches the tree before the missing list is noticed: the call returns
    // kNoConnectionList, yet AdjustOffsetX already reads "5". An error from this call therefore
    // does not mean that the tree is unchanged.
    EXPECT_EQ(tree.ObjectNodes().WriteTemplateAdjust(adjust, 5, 0, 0.0f, 1.0f, 1.0f), code::kNoConnectionList);
    EXPECT_EQ(ChildText(adjust, "AdjustOffsetX"), "5");
}

}  // namespace
