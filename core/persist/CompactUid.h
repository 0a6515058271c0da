#pragma once
#include "core/persist/Guid.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qx {

// A uid in 16 bytes. The uids this system makes ("a" and a random version-4
// GUID in lower-case 8-4-4-4-12 form, 37 characters) are kept as their 16
// bytes and printed when asked for: every template object, field and barcode
// has one, and the text would cost each a block of 48 or 64 bytes. Any other
// text is kept as given, every byte of it. c_str() prints once and keeps the text in the bytes'
// place; it stays valid until the uid is set again or goes, and is safe from
// several threads at once.
class CompactUid {
public:
    static constexpr std::size_t kTextLength = kGuidIdLength;
    using Buffer = std::array<char, kTextLength>;

    CompactUid() = default;
    CompactUid(const CompactUid& other) { *this = other; }
    CompactUid& operator=(const CompactUid& other)
    {
        if (this == &other)
            return *this;
        const std::uint64_t high = other.m_High.load(std::memory_order_acquire);
        if ((high & kTagMask) == kBinaryTag) {
            Replace(other.m_Low.load(std::memory_order_relaxed), high);
            return *this;
        }
        // A text (perhaps a printed GUID, which goes back to its bytes) or none.
        if (high == 0)
            reset();
        else
            *this = TextView(high);
        return *this;
    }
    ~CompactUid() { FreeText(m_High.load(std::memory_order_acquire)); }

    // Set, even to an empty text.
    explicit operator bool() const { return m_High.load(std::memory_order_acquire) != 0; }
    void reset() { Replace(0, 0); }
    CompactUid& operator=(std::string_view text)
    {
        unsigned char bytes[16];
        if (text.size() == kTextLength && text[15] == '4' && ReadGuidId(text, bytes) && IsKeptAsBytes(bytes))
            SetBytes(bytes);
        else
            // The text may be this uid's own: copied before the old one goes.
            Replace(0, Copy(text));
        return *this;
    }
    // The uid of these GUID bytes (as NewGuidBytes gives them).
    void SetGuid(const unsigned char (&bytes)[16])
    {
        if (IsKeptAsBytes(bytes)) {
            SetBytes(bytes);
        } else {
            char text[kTextLength];
            PrintGuidId(bytes, text);
            *this = std::string_view(text, kTextLength);
        }
    }

    // Null while unset.
    const char* c_str() const
    {
        std::uint64_t high = m_High.load(std::memory_order_acquire);
        if ((high & kTagMask) != kBinaryTag)
            return high != 0 ? TextView(high).data() : nullptr;
        // Printed once: the text then takes the bytes' place.
        char* printed = Allocate(kTextLength);
        PrintBytes(high, printed);
        printed[kTextLength] = '\0';
        const std::uint64_t text = reinterpret_cast<std::uintptr_t>(printed) | kTextTag;
        // Two threads printing at once: the first to publish wins, the other's goes.
        if (m_High.compare_exchange_strong(high, text, std::memory_order_acq_rel, std::memory_order_acquire))
            return printed;
        FreeText(text);
        return TextView(high).data();
    }
    // The text, empty while unset, without keeping a printed copy: uids kept as
    // bytes are printed into `buffer` (for a uid read often and kept small).
    std::string_view View(Buffer& buffer) const
    {
        const std::uint64_t high = m_High.load(std::memory_order_acquire);
        if ((high & kTagMask) != kBinaryTag)
            return high != 0 ? TextView(high) : std::string_view();
        PrintBytes(high, buffer.data());
        return std::string_view(buffer.data(), kTextLength);
    }
    // A copy of the text; empty while unset.
    std::string Get() const
    {
        Buffer buffer;
        return std::string(View(buffer));
    }

private:
    // m_High tells the form by its lowest two bits: zero all over while unset;
    // 1, the address of a text ended by a zero (its blocks are 8-byte
    // aligned); 3, the address of a text that holds a zero byte, after its
    // length (four bytes); 2, the last eight bytes of a GUID, which start with
    // the variant bits 10 and are kept turned so that those come last. m_Low holds the first eight bytes
    // of a GUID and does not change once set, so a thread that saw the bytes
    // can still read them while another one prints.
    static constexpr std::uint64_t kTagMask = 3;
    static constexpr std::uint64_t kTextTag = 1;
    static constexpr std::uint64_t kBinaryTag = 2;
    static constexpr std::uint64_t kCountedTag = 3;
    static_assert(sizeof(std::uintptr_t) <= sizeof(std::uint64_t));
    static_assert(std::endian::native == std::endian::little);

    // Version 4 and variant 10: what the turned byte's tag needs, and what
    // every GUID this system makes has.
    static bool IsKeptAsBytes(const unsigned char (&bytes)[16])
    {
        return (bytes[6] >> 4) == 4 && (bytes[8] & 0xC0) == 0x80;
    }
    void SetBytes(const unsigned char (&bytes)[16])
    {
        std::uint64_t low = 0, high = 0;
        std::memcpy(&low, bytes, sizeof low);
        std::memcpy(&high, bytes + 8, sizeof high);
        Replace(low, EncodeHigh(high));
    }
    // Byte 8 (the lowest, on this little-endian machine) turned left by two.
    static std::uint64_t EncodeHigh(std::uint64_t high)
    {
        const std::uint64_t first = high & 0xFF;
        return (high & ~std::uint64_t{0xFF}) | ((first << 2 | first >> 6) & 0xFF);
    }
    static std::uint64_t DecodeHigh(std::uint64_t high)
    {
        const std::uint64_t first = high & 0xFF;
        return (high & ~std::uint64_t{0xFF}) | ((first >> 2 | first << 6) & 0xFF);
    }
    // The text of the GUID whose last eight bytes `high` holds (kTextLength characters).
    void PrintBytes(std::uint64_t high, char* text) const
    {
        unsigned char bytes[16];
        const std::uint64_t low = m_Low.load(std::memory_order_relaxed);
        const std::uint64_t decoded = DecodeHigh(high);
        std::memcpy(bytes, &low, sizeof low);
        std::memcpy(bytes + 8, &decoded, sizeof decoded);
        PrintGuidId(bytes, text);
    }
    static char* TextOf(std::uint64_t high) { return reinterpret_cast<char*>(high & ~kTagMask); }
    // The text of either text form.
    static std::string_view TextView(std::uint64_t high)
    {
        const char* block = TextOf(high);
        if ((high & kTagMask) != kCountedTag)
            return std::string_view(block);
        std::uint32_t n = 0;
        std::memcpy(&n, block, sizeof n);
        return std::string_view(block + sizeof n, n);
    }
    static char* Allocate(std::size_t length)
    {
        // Whole words: the lowest bits of the address stay free for the tag.
        return reinterpret_cast<char*>(new std::uint64_t[length / sizeof(std::uint64_t) + 1]);
    }
    static void FreeText(std::uint64_t high)
    {
        if ((high & 1U) != 0)
            delete[] reinterpret_cast<std::uint64_t*>(TextOf(high));
    }
    // The text's word: a copy, counted when it holds a zero byte.
    static std::uint64_t Copy(std::string_view text)
    {
        const bool counted = text.find('\0') != std::string_view::npos;
        const std::uint32_t n = static_cast<std::uint32_t>(text.size());
        const std::size_t head = counted ? sizeof n : 0;
        char* block = Allocate(head + text.size());
        if (counted)
            std::memcpy(block, &n, sizeof n);
        if (!text.empty())
            std::memcpy(block + head, text.data(), text.size());
        block[head + text.size()] = '\0';
        return reinterpret_cast<std::uintptr_t>(block) | (counted ? kCountedTag : kTextTag);
    }
    void Replace(std::uint64_t low, std::uint64_t high)
    {
        m_Low.store(low, std::memory_order_relaxed);
        FreeText(m_High.exchange(high, std::memory_order_acq_rel));
    }

    std::atomic<std::uint64_t> m_Low{0};
    mutable std::atomic<std::uint64_t> m_High{0};
};

}  // namespace qx
