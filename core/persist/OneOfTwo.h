#pragma once
#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>

namespace qx {

// How a side of a OneOfTwo keeps its thing in the word. ToWord leaves the
// lowest bit clear; FromWord takes the word with that bit cleared.

// A pointer the word owns: deleted when replaced or when the word goes.
template <class T, class Deleter = std::default_delete<T>>
struct Owned {
    using Value = T*;
    static std::uintptr_t ToWord(T* thing)
    {
        static_assert(alignof(T) >= 2, "the lowest bit of the address tells the sides apart");
        const auto word = reinterpret_cast<std::uintptr_t>(thing);
        assert((word & 1U) == 0);
        return word;
    }
    static T* FromWord(std::uintptr_t word) { return reinterpret_cast<T*>(word); }
    static void Drop(std::uintptr_t word)
    {
        if (word != 0)
            Deleter()(FromWord(word));
    }
};

// A pointer the word only names: never deleted here.
template <class T>
struct Borrowed {
    using Value = T*;
    static std::uintptr_t ToWord(T* thing)
    {
        static_assert(alignof(T) >= 2, "the lowest bit of the address tells the sides apart");
        const auto word = reinterpret_cast<std::uintptr_t>(thing);
        assert((word & 1U) == 0);
        return word;
    }
    static T* FromWord(std::uintptr_t word) { return reinterpret_cast<T*>(word); }
    static void Drop(std::uintptr_t) {}
};

// A number of up to 63 bits kept in the word itself.
struct Bits63 {
    using Value = std::uint64_t;
    static constexpr Value kMax = (std::uint64_t{1} << 63) - 1;
    static std::uintptr_t ToWord(Value value)
    {
        static_assert(sizeof(std::uintptr_t) == sizeof(std::uint64_t));
        assert(value <= kMax);
        return static_cast<std::uintptr_t>(value << 1);
    }
    static Value FromWord(std::uintptr_t word) { return word >> 1; }
    static void Drop(std::uintptr_t) {}
};

// One word that holds one of two things, each an Owned or Borrowed pointer
// or Bits63: the first with the word's lowest bit clear (the zero word is a
// null or zero first), the second with it set. For members that nearly every
// object has in its common form and few in a larger one (an item, or a block
// of rare parts that holds it), where a second member would cost every
// object a word.
//
// Not copyable: the owner decides what a copy takes. Moving hands the thing on.
template <class First, class Second>
class OneOfTwo {
public:
    using FirstValue = typename First::Value;
    using SecondValue = typename Second::Value;

    OneOfTwo() = default;
    OneOfTwo(const OneOfTwo&) = delete;
    OneOfTwo& operator=(const OneOfTwo&) = delete;
    OneOfTwo(OneOfTwo&& other) noexcept : m_Word(std::exchange(other.m_Word, 0)) {}
    OneOfTwo& operator=(OneOfTwo&& other) noexcept
    {
        if (this != &other)
            Replace(std::exchange(other.m_Word, 0));
        return *this;
    }
    ~OneOfTwo() { Drop(m_Word); }

    bool HoldsSecond() const { return (m_Word & kSecondBit) != 0; }
    // The zero word: a null (or zero) first.
    bool IsEmpty() const { return m_Word == 0; }
    // Null (zero) while the word holds the other.
    FirstValue GetFirst() const { return HoldsSecond() ? FirstValue{} : First::FromWord(m_Word); }
    SecondValue GetSecond() const { return HoldsSecond() ? Second::FromWord(m_Word & ~kSecondBit) : SecondValue{}; }

    // Drops what the word held (an owned thing is deleted) and holds `first`.
    void SetFirst(FirstValue first) { Replace(First::ToWord(first)); }
    void SetSecond(SecondValue second) { Replace(Second::ToWord(second) | kSecondBit); }
    void Reset() { Replace(0); }
    // Gives the thing up without deleting it: the word is empty after.
    FirstValue ReleaseFirst()
    {
        const FirstValue first = GetFirst();
        if (!HoldsSecond())
            m_Word = 0;
        return first;
    }
    SecondValue ReleaseSecond()
    {
        const SecondValue second = GetSecond();
        if (HoldsSecond())
            m_Word = 0;
        return second;
    }

private:
    static constexpr std::uintptr_t kSecondBit = 1;
    static void Drop(std::uintptr_t word)
    {
        if ((word & kSecondBit) != 0)
            Second::Drop(word & ~kSecondBit);
        else
            First::Drop(word);
    }
    // The new word is set before the old thing goes: deleting it may reach this
    // word. The thing held already stays.
    void Replace(std::uintptr_t word)
    {
        if (word != m_Word)
            Drop(std::exchange(m_Word, word));
    }

    std::uintptr_t m_Word = 0;
};

}  // namespace qx
