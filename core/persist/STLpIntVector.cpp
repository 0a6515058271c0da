#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/persist/VectorAlloc.h"

namespace qx {
namespace {
void* DefaultRealloc(void* block, std::size_t bytes) { return std::realloc(block, bytes); }
std::atomic<ReallocFunction> g_realloc{&DefaultRealloc};
}  // namespace

ReallocFunction SetVectorRealloc(ReallocFunction fn)
{
    return g_realloc.exchange(fn ? fn : &DefaultRealloc);
}

void* VectorRealloc(void* block, std::size_t bytes) { return g_realloc.load()(block, bytes); }
}  // namespace qx

namespace {
constexpr int kMinCopyCapacity = 8;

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
    if (!m_pItems)
        return;
    m_iCapacity = capacity;
    if (other.m_iCount > 0)
        std::memcpy(m_pItems, other.m_pItems, static_cast<std::size_t>(other.m_iCount) * sizeof(intptr_t));
    m_iCount = other.m_iCount;
}

STLpIntVector::~STLpIntVector() { std::free(m_pItems); }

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
    std::free(m_pItems);
    m_pItems = items;
    m_iCapacity = capacity;
    m_iCount = other.m_iCount;
    return true;
}

int STLpIntVector::Add(intptr_t value)
{
    if (m_iCount == m_iCapacity) {
        if (m_iCapacity > std::numeric_limits<int>::max() / 2)
            return 0;
        const int capacity = m_iCapacity > 0 ? m_iCapacity * 2 : kMinCopyCapacity;
        if (!Resize(capacity))
            return 0;  // the old block stays valid and unchanged
    }
    m_pItems[m_iCount++] = value;
    return 1;
}

void STLpIntVector::Reserve(int capacity)
{
    if (capacity > m_iCapacity)
        Resize(capacity);
}

bool STLpIntVector::Resize(int capacity)
{
    void* resized = qx::VectorRealloc(m_pItems, static_cast<std::size_t>(capacity) * sizeof(intptr_t));
    if (!resized)
        return false;
    m_pItems = static_cast<intptr_t*>(resized);
    m_iCapacity = capacity;
    return true;
}

void STLpIntVector::Release()
{
    std::free(m_pItems);
    m_pItems = nullptr;
    m_iCount = 0;
    m_iCapacity = 0;
}

void STLpIntVector::Shrink()
{
    if (m_iCount == m_iCapacity)
        return;
    if (m_iCount == 0)
        Release();
    else
        Resize(m_iCount);
}

intptr_t* STLpIntVector::GetAt(int i)
{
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
    if (m_iCount > 0)
        --m_iCount;
}

void STLpIntVector::Sort(int (*compare)(const void*, const void*))
{
    if (m_iCount > 1 && compare)
        std::qsort(m_pItems, static_cast<std::size_t>(m_iCount), sizeof(intptr_t), compare);
}
