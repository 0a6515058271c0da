/*
 * Keeps item pointers either directly in m_pBlock (capacity 1) or in a heap array it points to.
 * Add and Reserve grow through Resize, which sets the new capacity only once allocation has
 * succeeded.
 */
#include "core/graphics/shapes/ShapeItems.h"

#include "core/persist/VectorAlloc.h"

#include <cstdlib>
#include <cstring>

void ShapeItems::Reserve(int capacity)
{
    if (!IsMade())
        m_iCapacity = 0;
    if (capacity <= m_iCapacity || capacity > kMaxCapacity)
        return;
    if (capacity == 1) {
        m_iCapacity = 1;  // m_iCapacity was 0: no block and no items
        return;
    }
    Resize(capacity);
}

int ShapeItems::Add(void* item)
{
    // Left at -1, the capacity would differ from the count of 0, and the store below would go
    // through a null block.
    if (!IsMade())
        m_iCapacity = 0;
    if (m_iCount == m_iCapacity) {
        // Keeps the doubled value within the 30-bit field: 268435456 (8 doubled 25 times) is
        // refused.
        if (m_iCapacity > kMaxCapacity / 2)
            return 0;
        if (!Resize(m_iCapacity > 0 ? m_iCapacity * 2 : 8))
            return 0;  // the items stay where they were
    }
    if (IsInPlace())
        m_pBlock = item;
    else
        static_cast<void**>(m_pBlock)[m_iCount] = item;
    ++m_iCount;
    return 1;
}

bool ShapeItems::Resize(int capacity)
{
    if (IsInPlace()) {
        // m_pBlock may be an item here, so it must not be reallocated.
        void* block = qx::VectorRealloc(nullptr, static_cast<std::size_t>(capacity) * sizeof(void*));
        if (!block)
            return false;
        if (m_iCount > 0)
            static_cast<void**>(block)[0] = m_pBlock;
        m_pBlock = block;
    } else {
        void* block = qx::VectorRealloc(m_pBlock, static_cast<std::size_t>(capacity) * sizeof(void*));
        if (!block)
            return false;
        m_pBlock = block;
    }
    m_iCapacity = capacity;
    return true;
}

void ShapeItems::Release()
{
    // In place, m_pBlock is the item itself, not a block.
    if (!IsInPlace())
        std::free(m_pBlock);
    m_pBlock = nullptr;
    m_iCount = 0;
    m_iCapacity = -1;
}
