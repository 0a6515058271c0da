#pragma once
#include "core/persist/Guid.h"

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

    static constexpr std::size_t kTextLength = kGuidIdLength;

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
    // Only texts of version 4 are kept as bytes (see IsBinary).
    bool ReadBinary(std::string_view text)
    {
        return text.size() == kTextLength && text[15] == '4' && ReadGuidId(text, m_Bytes);
    }
    char* Print() const
    {
        char* text = new char[kTextLength + 1];
        PrintGuidId(m_Bytes, text);
        text[kTextLength] = '\0';
        return text;
    }

    unsigned char m_Bytes[16] = {};
    // The given text, or the printed one once asked for; null otherwise.
    mutable std::atomic<char*> m_pText{nullptr};
};
