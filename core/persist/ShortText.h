#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qx {

// A text an object may lack, in one word: unset, a text of up to six bytes in
// the word itself, a block just the text's size, or a constant block that
// lives as long as the program (a text many objects hold, kept once). For
// members most objects leave unset or short, where a string (32 bytes) or an
// optional one (40) would cost each of them more either way.
//
// size(), empty(), view() and c_str() hold in every state (unset reads as
// empty); c_str() stays valid until the text is set again or goes.
class ShortText {
public:
    // A text kept once for the program: its block laid out as an owned one.
    template <std::size_t N>
    struct Constant {
        alignas(8) std::uint32_t length = N - 1;
        char chars[N] = {};
        consteval Constant(const char (&text)[N])
        {
            for (std::size_t i = 0; i < N; ++i)
                chars[i] = text[i];
        }
        constexpr std::string_view View() const { return {chars, length}; }
    };

    static constexpr std::size_t kInlineLength = sizeof(char*) - 2;

    ShortText() = default;
    ShortText(const ShortText& other) { *this = other; }
    ShortText& operator=(const ShortText& other)
    {
        if (this == &other)
            return *this;
        if (other.IsConstant() || !other)
            Take(other.m_Word);
        else
            Set(other.view());
        return *this;
    }
    ShortText(ShortText&& other) noexcept : m_Word(other.m_Word) { other.m_Word = 0; }
    ShortText& operator=(ShortText&& other) noexcept
    {
        if (this != &other) {
            Take(other.m_Word);
            other.m_Word = 0;
        }
        return *this;
    }
    ~ShortText() { Free(); }

    // The text may lie in the one replaced.
    ShortText& operator=(std::string_view text)
    {
        Set(text);
        return *this;
    }
    template <std::size_t N>
    void SetConstant(const Constant<N>& constant)
    {
        Take(reinterpret_cast<std::uintptr_t>(&constant) | kConstantBit);
    }

    // Set, even to an empty text.
    explicit operator bool() const { return m_Word != 0; }
    void reset() { Take(0); }

    const char* c_str() const
    {
        if (IsInline())
            return Bytes() + 1;
        const char* block = Block();
        return block != nullptr ? block + sizeof(std::uint32_t) : "";
    }
    std::size_t size() const
    {
        if (IsInline())
            return static_cast<unsigned char>(m_Word & 0xFF) >> 1;
        const char* block = Block();
        if (block == nullptr)
            return 0;
        std::uint32_t n = 0;
        std::memcpy(&n, block, sizeof n);
        return n;
    }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return {c_str(), size()}; }

private:
    // Inline: the lowest byte is the length times two plus one, then the bytes
    // and a closing zero. Otherwise the word is the block's address (its length
    // as four bytes, the characters, a closing zero), 8-byte aligned, with the
    // second bit set for a constant block; zero while unset.
    static_assert(std::endian::native == std::endian::little);
    static constexpr std::uintptr_t kInlineBit = 1;
    static constexpr std::uintptr_t kConstantBit = 2;

    bool IsInline() const { return (m_Word & kInlineBit) != 0; }
    bool IsConstant() const { return (m_Word & (kInlineBit | kConstantBit)) == kConstantBit; }
    const char* Bytes() const { return reinterpret_cast<const char*>(&m_Word); }
    char* Block() const { return reinterpret_cast<char*>(m_Word & ~kConstantBit); }
    void Free()
    {
        if (!IsInline() && !IsConstant())
            delete[] reinterpret_cast<std::uint64_t*>(Block());
    }
    void Take(std::uintptr_t word)
    {
        Free();
        m_Word = word;
    }
    void Set(std::string_view text)
    {
        std::uintptr_t word = 0;
        if (text.size() <= kInlineLength) {
            char bytes[sizeof word] = {};
            bytes[0] = static_cast<char>(text.size() << 1 | kInlineBit);
            if (!text.empty())
                std::memcpy(bytes + 1, text.data(), text.size());
            std::memcpy(&word, bytes, sizeof word);
        } else {
            // Whole words, so that the lowest bits of the address stay clear.
            const auto n = static_cast<std::uint32_t>(text.size());
            char* block = reinterpret_cast<char*>(
                new std::uint64_t[(sizeof n + text.size() + 1 + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t)]);
            std::memcpy(block, &n, sizeof n);
            std::memcpy(block + sizeof n, text.data(), text.size());
            block[sizeof n + text.size()] = '\0';
            word = reinterpret_cast<std::uintptr_t>(block);
        }
        Take(word);
    }

    std::uintptr_t m_Word = 0;
};

}  // namespace qx
