#pragma once
#include <new>
#include <vector>

class PPersistent;

// Non-owning list of persistent objects; deleting the list never deletes the objects.
class STLVector {
public:
    explicit STLVector(int capacity = 8)
    {
        if (capacity > 0)
            m_items.reserve(static_cast<std::size_t>(capacity));
    }
    STLVector(const STLVector&) = delete;
    STLVector& operator=(const STLVector&) = delete;
    virtual ~STLVector() = default;

    // 1 on success, 0 when memory runs out (nothing added).
    int Add(PPersistent* object)
    {
        try {
            m_items.push_back(object);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return 1;
    }
    // Null for an index outside 0..Count()-1.
    PPersistent* GetAt(int i) const
    {
        return i >= 0 && i < Count() ? m_items[static_cast<std::size_t>(i)] : nullptr;
    }
    int Count() const { return static_cast<int>(m_items.size()); }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<PPersistent*> m_items;
};
