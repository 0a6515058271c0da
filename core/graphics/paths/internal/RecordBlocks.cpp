/*
 * Hands out equal-sized slots from large heap blocks, with lists and counters guarded by the
 * mutex. Allocate takes from the head of a linked list of blocks with room, first reusing slots
 * given back and then cutting fresh ones. A block leaves that list when its last slot goes out and
 * returns when Free gets one back. Free finds the owning block through an ordered map of block
 * addresses. An emptied block becomes the spare, or goes back to the heap when a spare is already
 * kept.
 */
#include "core/graphics/paths/internal/RecordBlocks.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace qx {

namespace {
// Below the heap's threshold for blocks of their own, so a block costs no system call.
constexpr std::size_t kBlockBytes = 64 * 1024 - 64;

constexpr std::size_t RoundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }
}  // namespace

struct RecordBlocks::Block {
    Block* previous = nullptr;  // in the list of blocks with room
    Block* next = nullptr;
    void* free = nullptr;      // slots given back, linked through their first bytes
    std::size_t used = 0;      // slots given out
    std::size_t fresh = 0;     // slots never given out start here
};

RecordBlocks::RecordBlocks(std::size_t slotSize, std::size_t alignment)
    : m_uSlotSize(RoundUp(std::max(slotSize, sizeof(void*)), std::max(alignment, alignof(void*)))),
      m_uFirstSlot(RoundUp(sizeof(Block), std::max(alignment, alignof(void*)))),
      m_uSlotsPerBlock((kBlockBytes - m_uFirstSlot) / m_uSlotSize)
{
}

RecordBlocks::~RecordBlocks()
{
    for (auto& [start, block] : m_Blocks) {
        block->~Block();
        ::operator delete(block);
    }
}

RecordBlocks::Block* RecordBlocks::NewBlock()
{
    void* memory = ::operator new(kBlockBytes);
    auto* block = new (memory) Block;
    try {
        m_Blocks.emplace(reinterpret_cast<const char*>(block), block);
    } catch (...) {
        ::operator delete(memory);
        throw;
    }
    return block;
}

void RecordBlocks::Unlink(Block* block) noexcept
{
    if (block->previous != nullptr)
        block->previous->next = block->next;
    else if (m_pWithRoom == block)
        m_pWithRoom = block->next;
    if (block->next != nullptr)
        block->next->previous = block->previous;
    block->previous = block->next = nullptr;
}

void* RecordBlocks::Allocate()
{
    // A slot too large for a block makes m_uSlotsPerBlock zero; it comes straight from the heap,
    // and Free tests the same value to match.
    if (m_uSlotsPerBlock == 0)
        return ::operator new(m_uSlotSize);
    std::lock_guard lock(m_Mutex);
    Block* block = m_pWithRoom;
    if (block == nullptr) {
        if (m_pSpare != nullptr) {
            block = m_pSpare;
            m_pSpare = nullptr;
        } else {
            block = NewBlock();
        }
        block->next = m_pWithRoom;
        m_pWithRoom = block;
    }
    void* slot = block->free;
    if (slot != nullptr)
        block->free = *static_cast<void**>(slot);
    else
        slot = reinterpret_cast<char*>(block) + m_uFirstSlot + block->fresh++ * m_uSlotSize;
    if (++block->used == m_uSlotsPerBlock)
        Unlink(block);
    return slot;
}

void RecordBlocks::Free(void* slot) noexcept
{
    if (slot == nullptr)
        return;
    if (m_uSlotsPerBlock == 0) {
        ::operator delete(slot);
        return;
    }
    std::lock_guard lock(m_Mutex);
    // The map is keyed by block start, so the last key not above the slot's address belongs to the
    // block that holds it.
    auto after = m_Blocks.upper_bound(static_cast<const char*>(slot));
    Block* block = std::prev(after)->second;
    *static_cast<void**>(slot) = block->free;
    block->free = slot;
    // A full block is in no list, so its first returned slot links it again. With one slot per
    // block, the Unlink below then takes it straight out.
    if (block->used-- == m_uSlotsPerBlock) {
        block->next = m_pWithRoom;
        if (m_pWithRoom != nullptr)
            m_pWithRoom->previous = block;
        m_pWithRoom = block;
    }
    if (block->used != 0)
        return;
    Unlink(block);
    if (m_pSpare == nullptr) {
        // Resetting both makes the spare hand out its slots from the start again.
        block->free = nullptr;
        block->fresh = 0;
        m_pSpare = block;
        return;
    }
    m_Blocks.erase(std::prev(after));
    block->~Block();
    ::operator delete(block);
}

std::size_t RecordBlocks::BlockCount() const
{
    std::lock_guard lock(m_Mutex);
    return m_Blocks.size();
}

}  // namespace qx
