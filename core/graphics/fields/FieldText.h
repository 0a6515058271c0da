#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// A text a field may lack (its value, default, name, font name): 8 bytes. A text
// of up to six bytes lies in them; a longer one in a block just its size. A
// template holds a field for every text line and date, serial and prompt, most
// texts unset or short, and an optional string would keep 40 bytes for each
// either way. c_str() stays valid until the text is set again or goes. A
// text nearly every date and time field holds (its value without offsets)
// lies once in the program instead of in a block per field.
class FieldText {
public:
    FieldText() = default;
    FieldText(const FieldText& other) { *this = other; }
    FieldText& operator=(const FieldText& other)
    {
        if (this != &other) {
            if (other)
                Assign(other.view());
            else
                reset();
        }
        return *this;
    }
    FieldText(FieldText&& other) noexcept
    {
        std::memcpy(m_Bytes, other.m_Bytes, sizeof m_Bytes);
        std::memset(other.m_Bytes, 0, sizeof other.m_Bytes);
    }
    FieldText& operator=(FieldText&& other) noexcept
    {
        if (this != &other) {
            reset();
            std::memcpy(m_Bytes, other.m_Bytes, sizeof m_Bytes);
            std::memset(other.m_Bytes, 0, sizeof other.m_Bytes);
        }
        return *this;
    }
    ~FieldText() { reset(); }
    // The text may lie in the one replaced.
    FieldText& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }

    explicit operator bool() const { return IsInline() || Block() != nullptr; }
    void reset()
    {
        if (!IsInline() && !IsShared())
            delete[] Block();
        std::memset(m_Bytes, 0, sizeof m_Bytes);
    }
    // Only while set.
    const char* c_str() const { return IsInline() ? m_Bytes + 1 : Block() + sizeof(std::uint32_t); }
    std::size_t size() const
    {
        if (IsInline())
            return static_cast<unsigned char>(m_Bytes[0]) >> 1;
        std::uint32_t n = 0;
        std::memcpy(&n, Block(), sizeof n);
        return n;
    }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return {c_str(), size()}; }

private:
    // Inline: the first byte is the length times two plus one, then the bytes
    // and a closing zero. Otherwise the bytes are the block's address, whose
    // lowest bit (of the first byte, on this little-endian machine) is clear,
    // or zero while unset; the next bit set marks the shared text.
    static_assert(std::endian::native == std::endian::little);
    static constexpr std::size_t kInlineLength = sizeof(char*) - 2;
    static constexpr std::uintptr_t kSharedBit = 2;
    // Laid out as a block: the length (24), the characters, a closing zero.
    alignas(8) static constexpr char kSharedBlock[] = "\x18\0\0\0   0   0   0   0   0   0";
    static constexpr std::string_view kShared{kSharedBlock + sizeof(std::uint32_t), 24};
    static_assert(sizeof kSharedBlock == sizeof(std::uint32_t) + 24 + 1);

    bool IsInline() const { return (m_Bytes[0] & 1) != 0; }
    bool IsShared() const { return (m_Bytes[0] & 3) == kSharedBit; }
    char* Block() const
    {
        std::uintptr_t address = 0;
        std::memcpy(&address, m_Bytes, sizeof address);
        return reinterpret_cast<char*>(address & ~kSharedBit);
    }
    void Assign(std::string_view text)
    {
        alignas(char*) char bytes[sizeof m_Bytes] = {};
        if (text == kShared) {
            const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(kSharedBlock) | kSharedBit;
            std::memcpy(bytes, &address, sizeof address);
        } else if (text.size() <= kInlineLength) {
            bytes[0] = static_cast<char>(text.size() << 1 | 1);
            if (!text.empty())
                std::memcpy(bytes + 1, text.data(), text.size());
        } else {
            // The length, the characters and a closing zero.
            const auto n = static_cast<std::uint32_t>(text.size());
            char* block = new char[sizeof n + text.size() + 1];
            std::memcpy(block, &n, sizeof n);
            std::memcpy(block + sizeof n, text.data(), text.size());
            block[sizeof n + text.size()] = '\0';
            std::memcpy(bytes, &block, sizeof block);
        }
        reset();
        std::memcpy(m_Bytes, bytes, sizeof m_Bytes);
    }

    alignas(char*) char m_Bytes[sizeof(char*)] = {};
};
