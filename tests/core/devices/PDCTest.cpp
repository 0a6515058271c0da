#include "core/devices/PDC.h"

#include "core/devices/DeviceMath.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CDrawOptions.h"
#include "tests/core/devices/DeviceTestKit.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using qx::test::CCallLogDC;

namespace {

using Table = CLensCompensation::Table;

// Index of the x entry of grid node (iu, iv).
std::size_t Node(int iu, int iv) { return 2 * (512 * static_cast<std::size_t>(iv) + iu); }

std::shared_ptr<const Table> NeutralTable(int32_t value = 32768)
{
    return std::make_shared<const Table>(CLensCompensation::kEntryCount, value);
}

TEST(PDCTest, FreshDevice)
{
    CCallLogDC dc;
    EXPECT_EQ(dc.GetParameter(), nullptr);
    EXPECT_EQ(dc.GetRotation(), 0.0f);
    EXPECT_EQ(dc.GetProjectionDistance(), 200000.0f);
    EXPECT_TRUE(dc.IsSimulation());
    EXPECT_EQ(dc.GetStatus(), 0);
    EXPECT_EQ(dc.GetParameterSet(), nullptr);
    EXPECT_EQ(dc.GetDrawOptions(), nullptr);
    EXPECT_TRUE(dc.GetCurrentParameter().IsNone());
    EXPECT_EQ(dc.GetMinResolution(), 0.0f);
    EXPECT_EQ(dc.GetMinCurveResolution(), 0.0f);
    EXPECT_TRUE(dc.IsLensIdentity());
    EXPECT_EQ(dc.m_ToTable, CTransMatrix{});
    EXPECT_EQ(dc.m_FromTable, CTransMatrix{});
}

TEST(PDCTest, GetParameterFollowsTheReference)
{
    auto set = qx::test::MakeParameterSet({{}, {}, {}});
    qx::test::CTestParameter loose;
    CCallLogDC dc;
    dc.SetParameter(ParamRef::Index(2));
    EXPECT_EQ(dc.GetParameter(), nullptr) << "no set yet";

    dc.SetParameterSet(set.get());
    struct Case {
        ParamRef ref;
        PParameter* expected;
    } cases[] = {
        {ParamRef::Index(1), set->GetParameter(1)},
        {ParamRef::Index(3), set->GetParameter(3)},
        {ParamRef::Index(5), nullptr},
        {ParamRef(), nullptr},
        {ParamRef::Object(&loose), &loose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref.GetIndex());
        dc.SetParameter(c.ref);
        EXPECT_EQ(dc.GetParameter(), c.expected);
    }
}

TEST(PDCTest, SetParameterSetMakesOneCurrent)
{
    auto set = qx::test::MakeParameterSet({{}, {}});
    CCallLogDC dc;
    dc.SetParameter(ParamRef::Index(7));
    dc.SetParameterSet(set.get());
    EXPECT_EQ(dc.GetCurrentParameter(), ParamRef::Index(1));
    EXPECT_EQ(dc.GetParameter(), set->GetParameter(1));
}

TEST(PDCTest, CopySharesReferencesAndCopiesTransforms)
{
    auto set = qx::test::MakeParameterSet({{}});
    CDrawOptions options;
    auto table = NeutralTable();
    CCallLogDC dc;
    dc.SetParameterSet(set.get());
    dc.SetDrawOptions(&options);
    dc.SetRotation(30.0f);
    dc.SetObjectSize(100, 200);
    dc.SetLensTable(table, false);
    dc.m_ToTable.Scale(2.0f, 2.0f);

    CCallLogDC copy(dc);
    EXPECT_EQ(copy.GetParameterSet(), set.get());
    EXPECT_EQ(copy.GetDrawOptions(), &options);
    EXPECT_EQ(copy.GetRotation(), 30.0f);
    EXPECT_EQ(copy.GetObjectWidth(), 100);
    EXPECT_EQ(copy.GetObjectHeight(), 200);
    EXPECT_FALSE(copy.IsLensIdentity());
    EXPECT_EQ(copy.m_ToTable, dc.m_ToTable);
    copy.m_ToTable.SetIdentity();
    EXPECT_NE(copy.m_ToTable, dc.m_ToTable) << "the transforms are the copy's own";
}

TEST(PDCTest, IdentityFlagLeavesEveryPointAlone)
{
    CCallLogDC dc;
    dc.LoadLensTable();
    ASSERT_TRUE(dc.IsLensIdentity());
    const int32_t points[][2] = {{0, 0}, {123456, -98765}, {2147483647, -2147483647 - 1}, {-8388608, 8388608}};
    for (const auto& p : points) {
        int32_t x = p[0];
        int32_t y = p[1];
        dc.CompensatePoint(x, y);
        EXPECT_EQ(x, p[0]);
        EXPECT_EQ(y, p[1]);
    }
}

TEST(PDCTest, NeutralEntriesLeavePointsUnchangedUpToFloatConversion)
{
    CCallLogDC dc;
    dc.SetLensTable(NeutralTable(), false);
    const int32_t points[][2] = {
        {0, 0}, {1, -1}, {12345, -6789}, {16383, 16384}, {4177919, -4194304}, {-4194304, 4177919},
        {8388608, -8388608},  // beyond the table: border cells, no correction
        {16777217, -33554433},  // not exact in single precision
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        int32_t x = p[0];
        int32_t y = p[1];
        dc.CompensatePoint(x, y);
        const auto expectedX = static_cast<int32_t>(static_cast<float>(p[0]));
        const auto expectedY = static_cast<int32_t>(static_cast<float>(p[1]));
        EXPECT_NEAR(x, expectedX, 4);
        EXPECT_NEAR(y, expectedY, 4);
        if (std::abs(p[0]) < (1 << 24) && std::abs(p[1]) < (1 << 24)) {
            EXPECT_EQ(x, p[0]);
            EXPECT_EQ(y, p[1]);
        }
    }
}

TEST(PDCTest, BilinearCorrectionAroundOneNode)
{
    Table table(CLensCompensation::kEntryCount, 32768);
    table[Node(256, 256)] = 32769;  // x entry of the node at table point (0, 0)
    CCallLogDC dc;
    dc.SetLensTable(std::make_shared<const Table>(std::move(table)), false);
    struct Case {
        int32_t x, y, ex, ey;
    } cases[] = {
        {0, 0, 128, 0},          // on the node: its entry alone
        {8192, 0, 8256, 0},      // half way to the right neighbour: half the correction
        {16384, 0, 16384, 0},    // on the next node: none
        {-64, 0, 63, 0},         // just left of it: 255/256 of its correction
        {0, 8192, 64, 8192},     // half way up
        {8192, 8192, 8224, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        int32_t x = c.x;
        int32_t y = c.y;
        dc.CompensatePoint(x, y);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
    }
}

TEST(PDCTest, TransformsMapIntoAndOutOfTheTable)
{
    Table table(CLensCompensation::kEntryCount, 32768);
    table[Node(256, 256) + 1] = 32770;  // y entry: +256 table units at the node
    CCallLogDC dc;
    dc.SetLensTable(std::make_shared<const Table>(std::move(table)), false);
    dc.m_ToTable.Scale(4.0f, 4.0f);
    dc.m_FromTable.Scale(0.25f, 0.25f);
    int32_t x = 0;
    int32_t y = 0;
    dc.CompensatePoint(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 64);
    x = 1000;
    y = -1000;
    dc.CompensatePoint(x, y);
    // Table point (4000, -4000): the node is the upper neighbour of cell (256, 255)
    // with weight 194 · 193, which adds 146 table units, 36.5 device units.
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, -963);
}

// Points at and beyond the table's edge use the border cells (0 and 510 with their
// neighbours); under AddressSanitizer a read past the table fails the test.
TEST(PDCTest, PointsAtAndBeyondTheEdgeUseTheBorderCells)
{
    Table table(CLensCompensation::kEntryCount, 32768);
    // The last column's x entries and the last row's y entries add 256 table
    // units each; from cell 510 at fraction 255 they weigh 255/256.
    for (int i = 0; i < 512; ++i) {
        table[Node(511, i)] = 33024;
        table[Node(i, 511) + 1] = 33024;
    }
    CCallLogDC dc;
    dc.SetLensTable(std::make_shared<const Table>(std::move(table)), false);
    const int32_t cell511 = 4177920 + 100;
    struct Case {
        int32_t x, y, ex, ey;
    } cases[] = {
        {4177919, 0, 4177919 + 32640, 0},  // last point inside cell 510
        {cell511, 0, cell511 + 32640, 0},
        {4194303, 0, 4194303 + 32640, 0},
        {8388608, 0, 8388608 + 32640, 0},
        {0, 8388608, 0, 8388608 + 32640},
        {8388608, 8388608, 8388608 + 32640, 8388608 + 32640},
        {-4194304, 0, -4194304, 0},
        {-8388608, -8388608, -8388608, -8388608},
        {2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        int32_t x = c.x;
        int32_t y = c.y;
        dc.CompensatePoint(x, y);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
    }
    // Every combination of far and border coordinates, for the sanitizer.
    const int32_t coords[] = {8388608, -8388608, cell511, 4194303, -4194305, 2147483647, -2147483647 - 1};
    for (const int32_t u : coords) {
        for (const int32_t v : coords) {
            int32_t x = u;
            int32_t y = v;
            dc.CompensatePoint(x, y);
        }
    }
}

}  // namespace

namespace {

// Points a hair below a whole unit land on it; an exact half stays where a cut puts it, so
// points that were whole or half units do not move.
TEST(DeviceMathTest, NearestUnitKeepsHalvesWhereACutPutsThem)
{
    const struct {
        double value;
        int32_t unit;
    } cases[] = {
        {9949.94, 9950}, {-9949.94, -9950}, {87.5, 87}, {-87.5, -87}, {87.51, 88}, {50.06, 50},
        {-0.4, 0},       {3e9, INT32_MAX},  {-3e9, INT32_MIN}, {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::devices::NearestToInt32(c.value), c.unit) << c.value;
}

}  // namespace
