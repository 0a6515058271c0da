#pragma once
#include <cstddef>
#include <map>
#include <mutex>

namespace qx {

// Storage for many objects of one size: slots in blocks of about 64 KiB, so that
// a large template's hundreds of thousands of path records cost their own size
// and not also a heap header each. Who owns an object does not change: each is
// made and deleted on its own; a block goes back to the heap when its last
// object does (one empty block is kept for the next). Thread-safe.
class RecordBlocks {
public:
    // Slots of `slotSize` bytes aligned to `alignment` (at most that of
    // std::max_align_t).
    RecordBlocks(std::size_t slotSize, std::size_t alignment);
    RecordBlocks(const RecordBlocks&) = delete;
    RecordBlocks& operator=(const RecordBlocks&) = delete;
    ~RecordBlocks();

    // A slot of the size given at construction; throws std::bad_alloc.
    void* Allocate();
    // Gives back a slot of Allocate; null is ignored.
    void Free(void* slot) noexcept;

    // Blocks held now, the kept empty one included (tests).
    std::size_t BlockCount() const;

private:
    struct Block;
    Block* NewBlock();
    void Unlink(Block* block) noexcept;

    const std::size_t m_uSlotSize;
    const std::size_t m_uFirstSlot;  // offset of the first slot in a block
    const std::size_t m_uSlotsPerBlock;
    mutable std::mutex m_Mutex;
    std::map<const char*, Block*> m_Blocks;  // by the address of their first slot
    Block* m_pWithRoom = nullptr;            // blocks with a free slot, linked
    Block* m_pSpare = nullptr;               // an empty block kept back
};

}  // namespace qx
