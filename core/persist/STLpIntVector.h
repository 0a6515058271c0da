#pragma once
#include <cstdint>

// Growable array of pointer-sized items (pointers, packed points, float bits) over one
// heap block. The vector never owns what its items point to: the destructor frees the
// block only; DeleteAll<T>() is the explicit way to delete pointed-to objects.
//
// Two vectors holding the same items can hold one block (ShareFrom): a text line's
// records and its fields' records are one list in a large template. Such a vector reads
// as before and copies its items to a block of its own before any change to them
// (adding, removing, sorting, writing through GetAt), so neither sees the other's
// changes; its capacity is its count.
class STLpIntVector {
public:
    explicit STLpIntVector(int capacity = 8);
    // Same item values (not the objects they point to); capacity max(count, 8).
    STLpIntVector(const STLpIntVector& other);
    STLpIntVector& operator=(const STLpIntVector&) = delete;
    ~STLpIntVector();
    // Exchanges the items and blocks of two vectors.
    void Swap(STLpIntVector& other) noexcept;

    // Replaces the items by a copy of the other vector's items in a new block of
    // capacity max(count, 8). Returns false, leaving this vector unchanged, when
    // the block cannot be had.
    bool Assign(const STLpIntVector& other);

    // Appends; doubles the capacity when full. Returns 1, or 0 when the block cannot
    // grow (the item is then left out and the vector is unchanged).
    int Add(intptr_t value);
    template <class T>
    int Add(T* pointer) { return Add(reinterpret_cast<intptr_t>(pointer)); }

    // Address of item i; of the last item for i >= Count() (item 0 for i < 0);
    // the block itself (possibly null) when the vector is empty. The writable
    // address of a shared vector's item is in a block of its own (std::bad_alloc
    // when none can be had): read through a const vector where nothing is written.
    intptr_t* GetAt(int i);
    const intptr_t* GetAt(int i) const;

    // Item i read as a pointer, clamped like GetAt; null for an empty vector.
    template <class T>
    T* GetPtrAt(int i) const
    {
        return m_iCount > 0 ? reinterpret_cast<T*>(*GetAt(i)) : nullptr;
    }

    int Count() const { return m_iCount; }
    int GetCapacity() const { return IsShared() ? m_iCount : m_iCapacity; }

    // When this vector's items are items [offset, offset + Count()) of `whole`, both
    // hold one block from here on (whole's, moved to a shared block first) and true is
    // returned; else, or when no shared block can be had, nothing changes (false). An
    // empty vector shares nothing.
    bool ShareFrom(STLpIntVector& whole, int offset);
    // Whether the block is held together with another vector (or was).
    bool IsShared() const { return m_iCapacity < 0; }

    // Grows the block to hold `capacity` items; a block that cannot be had
    // leaves the vector as it was (as the constructor, which then has none).
    void Reserve(int capacity);
    // Empties the vector and gives its block back (capacity 0), without
    // deleting what the items point to.
    void Release();
    // Cuts the block to the items held (an empty vector gives it back), for a
    // list that is complete; a block that cannot be cut stays as it is.
    void Shrink();

    // Drops the last item (nothing for an empty vector); the block keeps its size.
    void RemoveLast();
    // Empties the vector without deleting what the items point to; the block stays.
    void RemoveAll()
    {
        if (IsShared())
            Unshare();
        m_iCount = 0;
    }

    // Unstable sort; compare gets two intptr_t* as with qsort.
    void Sort(int (*compare)(const void*, const void*));

    // Deletes every item as a T* and empties the vector.
    template <class T>
    void DeleteAll()
    {
        for (int i = 0; i < m_iCount; ++i)
            delete reinterpret_cast<T*>(m_pItems[i]);
        RemoveAll();
    }

private:
    // Moves the items to a block of `capacity` (>= Count()) items, a block of
    // the vector's own; false, leaving the vector as it was, when the block
    // cannot be had.
    bool Resize(int capacity);
    // Before a change: a shared block is left for one of the vector's own of
    // the same size; throws std::bad_alloc when none can be had.
    void Unshare();
    // Lets go of the block (frees it, or leaves a shared one).
    void FreeBlock() noexcept;

    // A shared block starts with the count of its holders; a holder's items
    // start `offset` items after the count, kept as -(offset + 1) in m_iCapacity.
    intptr_t* m_pItems = nullptr;
    int m_iCount = 0;
    int m_iCapacity = 0;
};
