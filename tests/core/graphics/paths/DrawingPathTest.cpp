/*
 * Checks what drawing paths share whatever their shape: the list of records, the height kept for
 * each record, ownership after copying, and the steps that Update runs. StandInLine serves as the
 * concrete path and counts its measuring and placing, so the tests can tell which steps ran.
 * Records are mostly locals whose addresses are handed to the path, so they are declared before it
 * and outlive it. Heights are optional: a path without an array falls back on its single path
 * height.
 */
#include "tests/core/graphics/paths/DrawingPathTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace qx::drawingtest;

TEST(DrawingPath, MaxHeightIsTheLargestHeightOrThePathHeight)
{
    struct Row {
        const char* name;
        std::vector<float> heights;
        bool hasArray;
        float expected;
    };
    // The path height 2.5 is only a fallback for when there are no entries, not a lower limit: a
    // single entry of 0.5 gives 0.5. An empty array counts as present but still falls back.
    const Row rows[] = {
        {"no heights", {}, false, 2.5f},
        {"empty array", {}, true, 2.5f},
        {"largest entry", {1.0f, 4.0f, 3.0f}, true, 4.0f},
        {"entry below the path height", {0.5f}, true, 0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInLine path(2.5f);
        const float none = 0.0f;  // an array of no entries is still an array
        // data() of an empty vector may be null, and a null pointer means no array at all. The
        // address of a dummy float keeps the two cases apart.
        const float* array = row.heights.empty() ? &none : row.heights.data();
        path.SetHeights(row.hasArray ? array : nullptr, static_cast<int>(row.heights.size()));
        EXPECT_EQ(path.HasHeights(), row.hasArray);
        EXPECT_EQ(path.GetMaxHeight(), row.expected);
    }
}

// Entry i of the heights belongs to record i. Once an array exists, AddPath must therefore append
// the path's own height; skipping it would give c's height 1.0 to b.
TEST(DrawingPath, HeightsStayParallelToTheRecords)
{
    PPath a, b, c;
    StandInLine plain(2.0f);
    plain.AddPath(&a);
    plain.AddPath(&b);
    EXPECT_EQ(plain.GetRecordCount(), 2);
    EXPECT_FALSE(plain.HasHeights()) << "no array, no heights";

    StandInLine mixed(2.0f);
    mixed.AddPathWithHeight(&a, 3.0f);  // makes the array
    mixed.AddPath(&b);                  // the path's own height
    mixed.AddPathWithHeight(&c, 1.0f);
    EXPECT_EQ(mixed.GetRecordCount(), 3);
    EXPECT_EQ(HeightsOf(mixed), (std::vector<float>{3.0f, 2.0f, 1.0f}));
    EXPECT_EQ(mixed.GetPaths()->GetPtrAt<PPath>(1), &b);
}

// A complete path gives back the room for growth and keeps its records and
// heights in order; it still takes records after that.
TEST(DrawingPath, TrimToSizeKeepsRecordsAndHeights)
{
    PPath records[5];
    StandInLine path(2.0f);
    // Trimming an empty path must not create a record list.
    path.TrimToSize();  // nothing yet
    EXPECT_EQ(path.GetPaths(), nullptr);
    for (int i = 0; i < 5; ++i)
        path.AddPathWithHeight(&records[i], static_cast<float>(i + 1));
    path.TrimToSize();
    ASSERT_NE(path.GetPaths(), nullptr);
    // Capacity equal to the count means no spare room is left, so the later AddPathWithHeight has
    // to grow the list again.
    EXPECT_EQ(path.GetPaths()->GetCapacity(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(path.GetPaths()->GetPtrAt<PPath>(i), &records[i]);
    EXPECT_EQ(HeightsOf(path), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f}));
    PPath more;
    path.AddPathWithHeight(&more, 7.0f);
    EXPECT_EQ(path.GetRecordCount(), 6);
    EXPECT_EQ(path.GetPaths()->GetPtrAt<PPath>(5), &more);
    EXPECT_EQ(path.GetMaxHeight(), 7.0f);
}

// The heights keep every entry bit for bit, whether a path holds one height
// throughout or several (a -0 is not a 0), through copies and a trim.
TEST(DrawingPath, HeightsKeepEveryEntryBitForBit)
{
    // The rows cover no entry, one entry, one value repeated, a change at the end, a run between
    // two other values, and zeros that differ only in sign.
    const std::vector<std::vector<float>> rows = {
        {},
        {2.5f},
        {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f},
        {3.0f, 3.0f, 3.0f, 1.0f},
        {1.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 2.0f},
        {0.0f, -0.0f, 0.0f},
        {-0.0f, -0.0f},
    };
    // Float comparison treats 0 and -0 as equal, so a lost sign would go unnoticed; comparing the
    // bit patterns finds it.
    auto bits = [](const std::vector<float>& heights) {
        std::vector<std::uint32_t> out;
        for (float h : heights)
            out.push_back(std::bit_cast<std::uint32_t>(h));
        return out;
    };
    for (const std::vector<float>& row : rows) {
        SCOPED_TRACE(row.size());
        StandInLine path(7.0f);
        for (float h : row)
            path.AppendHeight(h);
        // max_element returns the first of equal largest entries, and the bits are compared. For
        // {0, -0, 0} the result must thus be +0, and for {-0, -0} it must be -0.
        const float expectedMax = row.empty() ? 7.0f : *std::max_element(row.begin(), row.end());
        EXPECT_EQ(bits(path.GetHeightList()), bits(row));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(path.GetMaxHeight()), std::bit_cast<std::uint32_t>(expectedMax));
        // Asserted rather than expected, because the loop below uses the path's count to index
        // row.
        ASSERT_EQ(path.GetHeightCount(), static_cast<int>(row.size()));
        for (int i = 0; i < path.GetHeightCount(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(path.GetHeightAt(i)),
                      std::bit_cast<std::uint32_t>(row[static_cast<std::size_t>(i)]));

        StandInLine target;
        target.Assign(path);
        EXPECT_EQ(target.HasHeights(), !row.empty());
        EXPECT_EQ(bits(target.GetHeightList()), bits(row));
        StandInLine given;
        // Heights set in one call must read back the same as those appended one at a time.
        given.SetHeights(row.empty() ? nullptr : row.data(), static_cast<int>(row.size()));
        EXPECT_EQ(bits(given.GetHeightList()), bits(row));

        path.TrimToSize();
        EXPECT_EQ(bits(path.GetHeightList()), bits(row));
        // Appending after the trim also turns a row of equal heights into one of unequal heights,
        // which must leave the earlier entries and the copy in target unchanged.
        path.AppendHeight(5.0f);
        std::vector<float> longer = row;
        longer.push_back(5.0f);
        EXPECT_EQ(bits(path.GetHeightList()), bits(longer));
        EXPECT_EQ(bits(target.GetHeightList()), bits(row)) << "the copy keeps its own";
    }
}

TEST(DrawingPath, SetHeightsKeepsItsOwnCopy)
{
    std::vector<float> given{1.0f, 2.0f};
    StandInLine path(1.0f);
    path.SetHeights(given.data(), 2);
    // The caller's array changes after the call; a path that kept only the pointer would now read
    // 9.
    given[0] = 9.0f;
    EXPECT_EQ(HeightsOf(path), (std::vector<float>{1.0f, 2.0f}));
    path.AppendHeight(5.0f);
    EXPECT_EQ(HeightsOf(path), (std::vector<float>{1.0f, 2.0f, 5.0f}));
    // A null pointer removes the array whatever the count says, so the 3 is not used to read
    // anything.
    path.SetHeights(nullptr, 3);
    EXPECT_FALSE(path.HasHeights());
}

// Assign normally leaves the target owning and without records. Done on the path itself, that
// would lose its only record, so self-assignment has to leave everything as it is, including the
// flag that it does not own its records.
TEST(DrawingPath, AssignToItselfChangesNothing)
{
    PPath record;
    StandInLine path(2.0f);
    path.AddPathWithHeight(&record, 4.0f);
    path.Assign(path);
    EXPECT_EQ(path.GetRecordCount(), 1);
    EXPECT_FALSE(path.OwnsRecords());
    EXPECT_EQ(HeightsOf(path), (std::vector<float>{4.0f}));
    EXPECT_EQ(path.GetHeight(), 2.0f);
}

TEST(DrawingPath, AssignLeavesAnOwningPathWithoutRecordsAndItsOwnHeights)
{
    PPath r1, r2;
    StandInLine source(2.0f);
    source.AddPathWithHeight(&r1, 4.0f);
    source.AddPathWithHeight(&r2, 6.0f);
    source.Update(1, 0.0f, nullptr);  // measured state 2, not copied

    StandInLine target;
    PPath old;
    // Gives the target a record beforehand, to show that Assign drops the existing list as well as
    // not taking over the source's.
    target.AddPath(&old);
    target.Assign(source);

    EXPECT_EQ(target.GetPaths(), nullptr);
    EXPECT_EQ(target.GetRecordCount(), 0);
    EXPECT_TRUE(target.OwnsRecords());
    EXPECT_EQ(HeightsOf(target), (std::vector<float>{4.0f, 6.0f}));
    // Changing the source afterwards shows that the target holds its own heights: it stays at two
    // entries while the source has three.
    source.AppendHeight(1.0f);
    EXPECT_EQ(HeightsOf(target).size(), 2u);
    EXPECT_EQ(target.GetHeight(), 2.0f);
    EXPECT_EQ(target.GetSpacing(), 0.5f);
    EXPECT_EQ(target.GetAlignment(), 3);
    EXPECT_EQ(target.GetTransform(), CTransMatrix(1, 0, 0, 1, 7, 8));
    // The target has no records to be measured, so it starts as new although the source was
    // already measured.
    EXPECT_EQ(target.GetMeasuredState(), PDrawingPath::kStateNew);
}

// The records a copy owns and an array of unequal heights share one block:
// either may come or go while the other stays.
TEST(DrawingPath, OwnershipAndHeightArrayComeAndGoApart)
{
    PPath r1, r2;
    StandInLine source(2.0f);
    source.AddPathWithHeight(&r1, 4.0f);
    source.AddPathWithHeight(&r2, 6.0f);
    StandInLine target;
    target.Assign(source);

    // Removing the array must not clear the ownership flag, which Assign set and which is still
    // needed without heights.
    target.SetHeights(nullptr, 0);
    EXPECT_TRUE(target.OwnsRecords());
    EXPECT_FALSE(target.HasHeights());
    // Two unequal heights bring the array back, and the trim then has to keep both the entries and
    // the flag.
    target.AppendHeight(1.0f);
    target.AppendHeight(3.0f);
    target.TrimToSize();
    EXPECT_EQ(HeightsOf(target), (std::vector<float>{1.0f, 3.0f}));
    // Unlike Assign, which makes its target an owner, Clone is checked here on a path that already
    // owns its records, and the flag carries over.
    const std::unique_ptr<PDrawingPath> clone = target.Clone();
    EXPECT_TRUE(clone->OwnsRecords());
    EXPECT_EQ(HeightsOf(*clone), (std::vector<float>{1.0f, 3.0f}));
    EXPECT_EQ(clone->GetTransform(), CTransMatrix(1, 0, 0, 1, 7, 8));

    // A path that never owned records loses its block with the array.
    source.SetHeights(nullptr, 0);
    source.AppendHeight(5.0f);
    EXPECT_FALSE(source.OwnsRecords());
    EXPECT_EQ(HeightsOf(source), (std::vector<float>{5.0f}));
}

// Mode 0 only marks the path as changed. Mode 1 always measures and places. Mode 2 does both only
// if the path is marked, and mode 3 always places but measures first only if marked. An unknown
// mode does nothing.
TEST(DrawingPath, UpdateModes)
{
    struct Row {
        int startMode;  // -1: a new path
        int mode;
        int measures;
        int placements;
        int state;
    };
    const Row rows[] = {
        {-1, 0, 0, 0, PDrawingPath::kStateChanged},
        {-1, 1, 1, 1, PDrawingPath::kStateMeasured},
        {-1, 2, 0, 0, PDrawingPath::kStateNew},       // not marked: nothing
        {-1, 3, 0, 1, PDrawingPath::kStateMeasured},  // not marked: place only
        {0, 1, 1, 1, PDrawingPath::kStateMeasured},
        {0, 2, 1, 1, PDrawingPath::kStateMeasured},
        {0, 3, 1, 1, PDrawingPath::kStateMeasured},
        {1, 2, 0, 0, PDrawingPath::kStateMeasured},
        {1, 0, 0, 0, PDrawingPath::kStateChanged},
        {-1, 7, 0, 0, PDrawingPath::kStateNew},       // unknown mode
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.startMode) + " then " + std::to_string(row.mode));
        StandInLine path(1.0f);
        if (row.startMode >= 0)
            path.Update(row.startMode, 0.0f, nullptr);
        // The preparing Update may have measured and placed already, so the counters go back to
        // zero and count only the call under test.
        path.m_iMeasures = path.m_iPlacements = 0;
        path.Update(row.mode, 0.0f, nullptr);
        EXPECT_EQ(path.m_iMeasures, row.measures);
        EXPECT_EQ(path.m_iPlacements, row.placements);
        EXPECT_EQ(path.GetMeasuredState(), row.state);
        // Only the changed state is dirty: a new path is not, even though it has never been
        // measured.
        EXPECT_EQ(path.IsDirty(), row.state == PDrawingPath::kStateChanged);
    }
}
