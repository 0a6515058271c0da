/*
 * Checks who owns the lens table and when the identity flag changes. IsValid reports whether the
 * current table is the identity, not whether a table exists: it is false for a new object and also
 * for a loaded correcting table. GetTable creates the identity table on first use and hands out a
 * shared pointer, so a device keeps its table while the lens object moves on to another. The last
 * two tests work on the one shared instance, whose state carries over between tests.
 */
#include "core/devices/CLensCompensation.h"

#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool AllEqual(const CLensCompensation::Table& table, int32_t value)
{
    return std::all_of(table.begin(), table.end(), [value](int32_t entry) { return entry == value; });
}

TEST(CLensCompensationTest, NewObjectHasNoTableAndNoFlag)
{
    CLensCompensation lens;
    EXPECT_FALSE(lens.IsValid());
}

TEST(CLensCompensationTest, GetTableCreatesTheIdentityTableOnce)
{
    CLensCompensation lens;
    const auto table = lens.GetTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 524288u);
    EXPECT_TRUE(AllEqual(*table, 524288));
    EXPECT_TRUE(lens.IsValid());
    EXPECT_EQ(lens.GetTable(), table) << "a second call keeps the table";
}

TEST(CLensCompensationTest, CreateIdentityReplacesTheTable)
{
    CLensCompensation lens;
    ASSERT_TRUE(lens.LoadTable(CLensCompensation::Table(CLensCompensation::kEntryCount, 32768)));
    EXPECT_FALSE(lens.IsValid());
    const auto first = lens.CreateIdentity();
    const auto second = lens.CreateIdentity();
    // Both pointers are still held here, so the second table cannot reuse the address of the first
    // and the comparison is reliable.
    EXPECT_NE(first, second);
    EXPECT_TRUE(AllEqual(*second, 524288));
    EXPECT_TRUE(lens.IsValid());
}

TEST(CLensCompensationTest, LoadTableSetsTheFlagFromTheEntries)
{
    struct Case {
        const char* name;
        CLensCompensation::Table entries;
        bool loaded;
        bool identity;
    } cases[] = {
        {"neutral entries", CLensCompensation::Table(524288, 524288), true, true},
        {"correcting entries", CLensCompensation::Table(524288, 32768), true, false},
        {"too short", CLensCompensation::Table(524287, 32768), false, true},
        {"empty", {}, false, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLensCompensation lens;
        // Creates the identity table up front, so a refused load has something to leave in place
        // and the flag stays true in those rows.
        const auto before = lens.GetTable();
        // The copy is moved into the lens, leaving c.entries intact for the comparison below.
        CLensCompensation::Table entries = c.entries;
        EXPECT_EQ(lens.LoadTable(std::move(entries)), c.loaded);
        EXPECT_EQ(lens.IsValid(), c.identity);
        if (!c.loaded)
            EXPECT_EQ(lens.GetTable(), before) << "a refused table leaves the old one";
        else
            EXPECT_EQ(*lens.GetTable(), c.entries);
    }
}

TEST(CLensCompensationTest, DeviceKeepsItsTableWhenANewOneIsLoaded)
{
    CLensCompensation lens;
    CLensCompensation::Table correcting(CLensCompensation::kEntryCount, 32768);
    // Index 262656 is the x entry of row 256, column 256, the node that the origin is compensated
    // with.
    correcting[2 * (512 * 256 + 256)] = 32769;
    ASSERT_TRUE(lens.LoadTable(correcting));
    qx::test::CCallLogDC dc;
    // Starts as true so that the false below must have been written by GetTable.
    bool identity = true;
    auto table = lens.GetTable(identity);
    EXPECT_FALSE(identity);
    dc.SetLensTable(std::move(table), identity);
    lens.CreateIdentity();  // the device's table must stay alive
    int32_t x = 0;
    int32_t y = 0;
    dc.CompensatePoint(x, y);
    EXPECT_EQ(x, 128);
}

TEST(CLensCompensationTest, InstanceIsOneObject)
{
    EXPECT_EQ(&CLensCompensation::Instance(), &CLensCompensation::Instance());
    qx::test::CCallLogDC dc;
    dc.LoadLensTable();
    // Compared with the instance rather than a fixed value, because an earlier test may have left
    // another table there.
    EXPECT_EQ(dc.IsLensIdentity(), CLensCompensation::Instance().IsValid());
}

TEST(CLensCompensationTest, ReleaseInstanceDropsALoadedTableButNotAHeldOne)
{
    CLensCompensation& instance = CLensCompensation::Instance();
    CLensCompensation::Table entries(CLensCompensation::kEntryCount, 1000);
    ASSERT_TRUE(instance.LoadTable(entries));
    CLensCompensation::TablePtr held = instance.GetTable();

    CLensCompensation::ReleaseInstance();
    // Releasing drops the table, not the object, so references to the instance stay usable.
    EXPECT_EQ(&CLensCompensation::Instance(), &instance);
    EXPECT_FALSE(instance.IsValid()) << "no table until the next GetTable";
    EXPECT_TRUE(AllEqual(*instance.GetTable(), CLensCompensation::kIdentityValue));
    EXPECT_TRUE(instance.IsValid());
    EXPECT_TRUE(AllEqual(*held, 1000)) << "a device's table outlives the release";
}

}  // namespace
