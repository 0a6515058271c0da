#pragma once
#include <atomic>
#include <cstring>
#include <string_view>

// A field's uid. The uids this system makes ("a" and a random GUID in lowercase
// 8-4-4-4-12 form, 37 characters) are kept as their 16 bytes and printed when
// first asked for: a template has a uid for every date, time, serial and prompt,
// and the text would cost each of them a block of 64 bytes. Any other text is
// kept as given. c_str() stays valid until the uid is set again or goes.
class FieldUid {
public:
    FieldUid() = default;
    FieldUid(const FieldUid& other) { *this = other; }
    FieldUid& operator=(const FieldUid& other)
    {
        if (this != &other) {
            std::memcpy(m_Bytes, other.m_Bytes, sizeof m_Bytes);
            const char* text = other.IsBinary() ? nullptr : other.Text();
            Replace(text != nullptr ? Copy(text) : nullptr);
        }
        return *this;
    }
    ~FieldUid() { delete[] Text(); }

    explicit operator bool() const { return IsBinary() || Text() != nullptr; }
    void reset()
    {
        std::memset(m_Bytes, 0, sizeof m_Bytes);
        Replace(nullptr);
    }
    FieldUid& operator=(std::string_view text)
    {
        if (ReadBinary(text)) {
            Replace(nullptr);
        } else {
            // The text may be this uid's own.
            char* copy = Copy(text);
            std::memset(m_Bytes, 0, sizeof m_Bytes);
            Replace(copy);
        }
        return *this;
    }
    // Only while set. Safe from several threads at once.
    const char* c_str() const
    {
        char* text = Text();
        if (text != nullptr || !IsBinary())
            return text;
        char* printed = Print();
        // Two threads printing at once: the first to publish wins, the other's goes.
        if (m_pText.compare_exchange_strong(text, printed, std::memory_order_acq_rel, std::memory_order_acquire))
            return printed;
        delete[] printed;
        return text;
    }

    static constexpr std::size_t kTextLength = 37;

private:
    // Byte 6 of a kept GUID holds its version, 4, in the upper half; bytes that
    // do not (all zero while unset) mean no GUID is kept, and only texts of such
    // a version are kept as bytes.
    bool IsBinary() const { return (m_Bytes[6] >> 4) == 4; }
    char* Text() const { return m_pText.load(std::memory_order_acquire); }
    void Replace(char* text) { delete[] m_pText.exchange(text, std::memory_order_acq_rel); }

    static char* Copy(std::string_view text)
    {
        char* copy = new char[text.size() + 1];
        if (!text.empty())
            std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
        return copy;
    }
    static bool IsGroupStart(std::size_t byte) { return byte == 4 || byte == 6 || byte == 8 || byte == 10; }
    static int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }
    bool ReadBinary(std::string_view text)
    {
        if (text.size() != kTextLength || text[0] != 'a' || text[15] != '4')
            return false;
        unsigned char bytes[16];
        std::size_t at = 1;
        for (std::size_t i = 0; i < sizeof bytes; ++i) {
            if (IsGroupStart(i) && text[at++] != '-')
                return false;
            const int high = HexValue(text[at]);
            const int low = HexValue(text[at + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes[i] = static_cast<unsigned char>(high << 4 | low);
            at += 2;
        }
        std::memcpy(m_Bytes, bytes, sizeof bytes);
        return true;
    }
    char* Print() const
    {
        static constexpr char kHex[] = "0123456789abcdef";
        char* text = new char[kTextLength + 1];
        std::size_t at = 0;
        text[at++] = 'a';
        for (std::size_t i = 0; i < sizeof m_Bytes; ++i) {
            if (IsGroupStart(i))
                text[at++] = '-';
            text[at++] = kHex[m_Bytes[i] >> 4];
            text[at++] = kHex[m_Bytes[i] & 0x0F];
        }
        text[at] = '\0';
        return text;
    }

    unsigned char m_Bytes[16] = {};
    // The given text, or the printed one once asked for; null otherwise.
    mutable std::atomic<char*> m_pText{nullptr};
};
