/*
 * Keeps a growable array of pointer-sized items in one heap block, which is either the vector's
 * own or held with others behind a leading atomic holder count. The sign of m_iCapacity tells the
 * two apart: zero or more is the size of an own block, a negative value encodes the distance back
 * to the count. ShareFrom sets up the shared form, Unshare and Resize copy out of it before a
 * change, and FreeBlock drops one hold. Blocks come from a replaceable realloc function but go
 * back through std::free.
 */
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "core/persist/VectorAlloc.h"

namespace qx {
namespace {
void* DefaultRealloc(void* block, std::size_t bytes) { return std::realloc(block, bytes); }
std::atomic<ReallocFunction> g_realloc{&DefaultRealloc};
}  // namespace

// Null selects the default again, and the previous function is returned so that a caller can put
// it back. A replacement must hand out memory that std::free accepts, since blocks are released
// that way.
ReallocFunction SetVectorRealloc(ReallocFunction fn)
{
    return g_realloc.exchange(fn ? fn : &DefaultRealloc);
}

void* VectorRealloc(void* block, std::size_t bytes) { return g_realloc.load()(block, bytes); }
}  // namespace qx

namespace {
constexpr int kMinCopyCapacity = 8;

using Holders = std::atomic<intptr_t>;
// The holder count occupies the first item slot of a shared block, so it must be exactly one slot
// wide and need no stricter alignment.
static_assert(sizeof(Holders) == sizeof(intptr_t) && alignof(Holders) <= alignof(intptr_t));

intptr_t* Allocate(int capacity)
{
    if (capacity <= 0)
        return nullptr;
    return static_cast<intptr_t*>(
        qx::VectorRealloc(nullptr, static_cast<std::size_t>(capacity) * sizeof(intptr_t)));
}
}  // namespace

STLpIntVector::STLpIntVector(int capacity)
{
    m_pItems = Allocate(capacity);
    m_iCapacity = m_pItems ? capacity : 0;
}

STLpIntVector::STLpIntVector(const STLpIntVector& other)
{
    const int capacity = std::max(other.m_iCount, kMinCopyCapacity);
    m_pItems = Allocate(capacity);
    // The copy then stays empty with capacity 0; nothing is thrown.
    if (!m_pItems)
        return;
    m_iCapacity = capacity;
    // An empty source may have no block, and memcpy must not be given a null pointer even for zero
    // bytes.
    if (other.m_iCount > 0)
        std::memcpy(m_pItems, other.m_pItems, static_cast<std::size_t>(other.m_iCount) * sizeof(intptr_t));
    m_iCount = other.m_iCount;
}

STLpIntVector::~STLpIntVector()
{
    FreeBlock();
}

void STLpIntVector::FreeBlock() noexcept
{
    if (!IsShared()) {
        std::free(m_pItems);
        return;
    }
    // Walks back from the first item to the count: an m_iCapacity of -4 means offset 3, so the
    // block starts 4 slots before m_pItems.
    intptr_t* block = m_pItems - (-m_iCapacity - 1) - 1;
    auto* holders = reinterpret_cast<Holders*>(block);
    // fetch_sub returns the old value, so 1 means this was the last holder. Acquire-release
    // ordering makes the other holders' accesses happen before the free.
    if (holders->fetch_sub(1, std::memory_order_acq_rel) == 1) {
        holders->~Holders();
        std::free(block);
    }
}

bool STLpIntVector::ShareFrom(STLpIntVector& whole, int offset)
{
    // Written as a subtraction so that offset + m_iCount cannot overflow. If this vector is longer
    // than whole, the right side is negative and the call is refused as well.
    if (&whole == this || m_iCount == 0 || offset < 0 || offset > whole.m_iCount - m_iCount)
        return false;
    intptr_t* source = whole.m_pItems + offset;
    if (source == m_pItems)
        return true;
    if (std::memcmp(source, m_pItems, static_cast<std::size_t>(m_iCount) * sizeof(intptr_t)) != 0)
        return false;
    // The first share moves whole's items into a block with one extra slot in front, counting
    // whole itself as the first holder. Its capacity of -1 encodes offset 0.
    if (!whole.IsShared()) {
        auto* block = static_cast<intptr_t*>(
            qx::VectorRealloc(nullptr, (static_cast<std::size_t>(whole.m_iCount) + 1) * sizeof(intptr_t)));
        if (block == nullptr)
            return false;
        new (block) Holders(1);
        std::memcpy(block + 1, whole.m_pItems, static_cast<std::size_t>(whole.m_iCount) * sizeof(intptr_t));
        std::free(whole.m_pItems);
        whole.m_pItems = block + 1;
        whole.m_iCapacity = -1;
    }
    const int wholeOffset = -whole.m_iCapacity - 1;
    reinterpret_cast<Holders*>(whole.m_pItems - wholeOffset - 1)->fetch_add(1, std::memory_order_relaxed);
    FreeBlock();
    // Taken afresh from whole, because source may point into the block freed above.
    m_pItems = whole.m_pItems + offset;
    // whole may itself start inside its block: with wholeOffset 2 and offset 3 the items lie 5
    // slots after the count's slot, stored as -6.
    m_iCapacity = -(wholeOffset + offset + 1);
    return true;
}

void STLpIntVector::Unshare()
{
    // ShareFrom refuses empty vectors, so a shared one has at least one item and the size asked
    // for is not zero.
    if (IsShared() && !Resize(m_iCount))
        throw std::bad_alloc();
}

void STLpIntVector::Swap(STLpIntVector& other) noexcept
{
    std::swap(m_pItems, other.m_pItems);
    std::swap(m_iCount, other.m_iCount);
    std::swap(m_iCapacity, other.m_iCapacity);
}

bool STLpIntVector::Assign(const STLpIntVector& other)
{
    if (&other == this)
        return true;
    const int capacity = std::max(other.m_iCount, kMinCopyCapacity);
    intptr_t* items = Allocate(capacity);
    if (!items)
        return false;
    if (other.m_iCount > 0)
        std::memcpy(items, other.m_pItems, static_cast<std::size_t>(other.m_iCount) * sizeof(intptr_t));
    FreeBlock();
    m_pItems = items;
    m_iCapacity = capacity;
    m_iCount = other.m_iCount;
    return true;
}

int STLpIntVector::Add(intptr_t value)
{
    // A shared block is full: its capacity is its count.
    if (m_iCount == GetCapacity()) {
        const int held = GetCapacity();
        // Doubling a larger capacity would overflow int. Otherwise an empty vector without a block
        // goes to 8, and a shared one with 5 items moves to an own block of 10.
        if (held > std::numeric_limits<int>::max() / 2)
            return 0;
        const int capacity = held > 0 ? held * 2 : kMinCopyCapacity;
        if (!Resize(capacity))
            return 0;  // the old block stays valid and unchanged
    }
    m_pItems[m_iCount++] = value;
    return 1;
}

void STLpIntVector::Reserve(int capacity)
{
    if (capacity > GetCapacity())
        Resize(capacity);
}

bool STLpIntVector::Resize(int capacity)
{
    if (IsShared()) {
        // Never realloc a shared block: the items move to a block of this vector's own.
        auto* items =
            static_cast<intptr_t*>(qx::VectorRealloc(nullptr, static_cast<std::size_t>(capacity) * sizeof(intptr_t)));
        if (!items)
            return false;
        // Copied before FreeBlock, which frees the old items if this was the last holder.
        std::memcpy(items, m_pItems, static_cast<std::size_t>(m_iCount) * sizeof(intptr_t));
        FreeBlock();
        m_pItems = items;
        m_iCapacity = capacity;
        return true;
    }
    void* resized = qx::VectorRealloc(m_pItems, static_cast<std::size_t>(capacity) * sizeof(intptr_t));
    if (!resized)
        return false;
    m_pItems = static_cast<intptr_t*>(resized);
    m_iCapacity = capacity;
    return true;
}

void STLpIntVector::Release()
{
    FreeBlock();
    m_pItems = nullptr;
    m_iCount = 0;
    m_iCapacity = 0;
}

void STLpIntVector::Shrink()
{
    if (m_iCount == GetCapacity())
        return;
    // Handled apart because realloc with a size of zero has no dependable result.
    if (m_iCount == 0)
        Release();
    else
        Resize(m_iCount);
}

intptr_t* STLpIntVector::GetAt(int i)
{
    if (IsShared())
        Unshare();  // the item may be written through the address
    return const_cast<intptr_t*>(static_cast<const STLpIntVector&>(*this).GetAt(i));
}

const intptr_t* STLpIntVector::GetAt(int i) const
{
    if (m_iCount == 0)
        return m_pItems;
    return m_pItems + std::clamp(i, 0, m_iCount - 1);
}

void STLpIntVector::RemoveLast()
{
    if (m_iCount == 0)
        return;
    Unshare();  // keeps the capacity the vector had
    --m_iCount;
}

void STLpIntVector::Sort(int (*compare)(const void*, const void*))
{
    if (m_iCount > 1 && compare) {
        Unshare();
        std::qsort(m_pItems, static_cast<std::size_t>(m_iCount), sizeof(intptr_t), compare);
    }
}
