// Slots for path records: every slot is its own until given back, blocks go
// back to the heap with their last slot (one empty block kept), from any thread.
#include "core/graphics/paths/internal/RecordBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kSlot = 88;

// Fills each slot with its own byte and checks that no other slot wrote over it.
void FillAndCheck(const std::vector<void*>& slots)
{
    for (std::size_t i = 0; i < slots.size(); ++i)
        std::memset(slots[i], static_cast<int>(i & 0xFF), kSlot);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(slots[i]);
        ASSERT_TRUE(std::all_of(bytes, bytes + kSlot, [i](unsigned char b) { return b == (i & 0xFF); })) << i;
    }
}

TEST(RecordBlocks, SlotsAreDistinctAlignedAndBlocksGoWithTheirLastSlot)
{
    qx::RecordBlocks blocks(kSlot, 8);
    std::vector<void*> slots;
    for (int i = 0; i < 5000; ++i)
        slots.push_back(blocks.Allocate());
    EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), slots.size());
    for (void* slot : slots)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 8, 0u);
    FillAndCheck(slots);
    const std::size_t full = blocks.BlockCount();
    EXPECT_GT(full, 1u);
    EXPECT_LT(full, 5000u * kSlot / 32768u);  // many slots a block

    // Given back in a scrambled order, half of them: the slots are taken again
    // before any new block is made.
    std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
    for (std::size_t i = 0; i < slots.size() / 2; ++i)
        blocks.Free(slots[i]);
    for (std::size_t i = 0; i < slots.size() / 2; ++i)
        slots[i] = blocks.Allocate();
    EXPECT_EQ(blocks.BlockCount(), full);
    FillAndCheck(slots);

    for (void* slot : slots)
        blocks.Free(slot);
    EXPECT_EQ(blocks.BlockCount(), 1u);  // the empty one kept
    blocks.Free(nullptr);
    void* again = blocks.Allocate();
    EXPECT_EQ(blocks.BlockCount(), 1u);
    blocks.Free(again);
}

TEST(RecordBlocks, ThreadsTakeAndGiveBackSlotsAtOnce)
{
    qx::RecordBlocks blocks(kSlot, 8);
    auto work = [&blocks](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<void*> mine;
        for (int round = 0; round < 20000; ++round) {
            if (mine.empty() || random() % 3 != 0) {
                void* slot = blocks.Allocate();
                std::memset(slot, static_cast<int>(seed), kSlot);
                mine.push_back(slot);
            } else {
                const std::size_t at = random() % mine.size();
                const auto* bytes = static_cast<const unsigned char*>(mine[at]);
                EXPECT_TRUE(std::all_of(bytes, bytes + kSlot, [seed](unsigned char b) { return b == seed; }));
                blocks.Free(mine[at]);
                mine[at] = mine.back();
                mine.pop_back();
            }
        }
        for (void* slot : mine)
            blocks.Free(slot);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t <= 4; ++t)
        threads.emplace_back(work, t);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(blocks.BlockCount(), 1u);
}

}  // namespace
