#pragma once
#include <algorithm>

// The owned items of a vector drawing's lists (shapes of an object, polygons
// of a shape, primitives of a polygon): grown as STLpIntVector grows, except
// that a list made for one item keeps that item in place of a block. Every
// geometry statement of a template makes one shape of one polygon, and a
// block of one item costs 32 bytes. A list is "made" by its first Make, Reserve
// or Add, also when no block could be had (its owner then answers as for an
// empty list, not as for none), until Release. The list never deletes its
// items on its own: DeleteAll<T>() does. It holds at most kMaxCapacity items.
//
// Two flags ride along for the owner (a shape's area and fill flags): a list
// and two flags beside it would take a shape from 24 bytes to 32.
class ShapeItems {
public:
    static constexpr int kMaxCapacity = (1 << 29) - 1;

    ShapeItems() = default;
    ShapeItems(const ShapeItems&) = delete;
    ShapeItems& operator=(const ShapeItems&) = delete;
    ~ShapeItems() { Release(); }

    bool IsMade() const { return m_iCapacity >= 0; }
    // Makes a list not made yet, with room for `capacity` items.
    void Make(int capacity)
    {
        if (!IsMade())
            Reserve(capacity);
    }
    // Room for `capacity` items (one needs no block); a block that cannot be
    // had, or more than kMaxCapacity, leaves the list as it was.
    void Reserve(int capacity);
    // Appends; doubles the room when full. 1, or 0 when the block cannot grow
    // (the item is then left out and the list is unchanged).
    int Add(void* item);

    int Count() const { return m_iCount; }
    // Item i, clamped to the items held; null for an empty list.
    template <class T>
    T* GetPtrAt(int i) const
    {
        if (m_iCount == 0)
            return nullptr;
        return static_cast<T*>(Items()[std::clamp(i, 0, m_iCount - 1)]);
    }

    // Deletes every item as a T* and empties the list.
    template <class T>
    void DeleteAll()
    {
        void* const* items = Items();
        for (int i = 0; i < m_iCount; ++i)
            delete static_cast<T*>(items[i]);
        m_iCount = 0;
    }
    // Empties the list and gives its block back, without deleting the items;
    // the list is no longer made. The owner's flags stay.
    void Release();

    // The owner's flags, 0 or 1; both clear in a new list.
    bool GetFlag(int which) const { return (m_uFlags >> which) & 1u; }
    void SetFlag(int which, bool on) { m_uFlags = on ? (m_uFlags | (1u << which)) : (m_uFlags & ~(1u << which)); }

private:
    // Room for one: the item sits where the block's address would.
    bool IsInPlace() const { return m_iCapacity == 1; }
    void* const* Items() const { return IsInPlace() ? &m_pBlock : static_cast<void* const*>(m_pBlock); }
    bool Resize(int capacity);

    void* m_pBlock = nullptr;
    int m_iCount = 0;
    int m_iCapacity : 30 = -1;  // -1: not made
    unsigned m_uFlags : 2 = 0;
};
