#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

// From object addresses to values, in one block with open addressing: a map's
// reverse index, which gets an entry for every object a database reads and must
// not cost an allocation each. Keys are never null.
template <class Value>
class PointerIndex {
public:
    const Value* Find(const void* key) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & Mask()) {
            const Slot& slot = m_slots[i];
            if (slot.key == key)
                return &slot.value;
            if (slot.key == nullptr)
                return nullptr;
        }
    }
    // Sets the value of the key, adding it when missing.
    void Set(const void* key, Value value)
    {
        if ((m_used + 1) * 4 > m_slots.size() * 3)
            // Full of keys: twice the room; full of removed slots: the same room, cleared.
            Rehash(m_slots.empty() ? 16 : (m_count + 1) * 2 > m_slots.size() ? m_slots.size() * 2 : m_slots.size());
        std::size_t i = Home(key);
        std::size_t grave = kNone;
        for (;; i = (i + 1) & Mask()) {
            Slot& slot = m_slots[i];
            if (slot.key == key) {
                slot.value = value;
                return;
            }
            if (slot.key == Removed() && grave == kNone)
                grave = i;
            if (slot.key == nullptr)
                break;
        }
        if (grave != kNone) {
            i = grave;  // a removed slot is taken again; it already counts as used
        } else {
            ++m_used;
        }
        m_slots[i] = {key, value};
        ++m_count;
    }
    bool Erase(const void* key)
    {
        if (m_slots.empty())
            return false;
        for (std::size_t i = Home(key);; i = (i + 1) & Mask()) {
            Slot& slot = m_slots[i];
            if (slot.key == key) {
                slot.key = Removed();
                --m_count;
                return true;
            }
            if (slot.key == nullptr)
                return false;
        }
    }
    void Clear()
    {
        m_slots.clear();
        m_count = m_used = 0;
    }
    // Room for n keys without growing.
    void Reserve(std::size_t n)
    {
        std::size_t size = 16;
        while (size * 3 < n * 4)
            size *= 2;
        if (size > m_slots.size())
            Rehash(size);
    }
    std::size_t Size() const { return m_count; }

private:
    struct Slot {
        const void* key = nullptr;
        Value value{};
    };
    static constexpr std::size_t kNone = ~std::size_t{0};
    static const void* Removed() { return &s_removed; }
    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Home(const void* key) const
    {
        // Addresses are aligned: mix the bits before taking the low ones.
        auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        bits ^= bits >> 33;
        bits *= 0xff51afd7ed558ccdull;
        bits ^= bits >> 33;
        return static_cast<std::size_t>(bits) & Mask();
    }
    void Rehash(std::size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(m_slots);
        m_count = m_used = 0;
        for (const Slot& slot : old)
            if (slot.key != nullptr && slot.key != Removed())
                Set(slot.key, slot.value);
    }

    static inline const char s_removed = 0;
    std::vector<Slot> m_slots;  // a power of two long
    std::size_t m_count = 0;    // keys held
    std::size_t m_used = 0;     // slots not empty (keys and removed ones)
};

}  // namespace qx
