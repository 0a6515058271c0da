#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

// A text a field may lack (its value, default, name, font name, uid): one
// pointer while unset and a block just the text's size when set. A template holds
// a field for every text line and date, serial and prompt, most texts unset or
// short, and an optional string would keep 40 bytes for each either way.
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
    FieldText(FieldText&&) noexcept = default;
    FieldText& operator=(FieldText&&) noexcept = default;
    // The text may lie in the one replaced.
    FieldText& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }

    explicit operator bool() const { return m_pBlock != nullptr; }
    void reset() { m_pBlock.reset(); }
    // Only while set.
    const char* c_str() const { return m_pBlock.get() + sizeof(std::uint32_t); }
    std::size_t size() const
    {
        std::uint32_t n = 0;
        std::memcpy(&n, m_pBlock.get(), sizeof n);
        return n;
    }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return {c_str(), size()}; }

private:
    void Assign(std::string_view text)
    {
        const auto n = static_cast<std::uint32_t>(text.size());
        auto block = std::make_unique_for_overwrite<char[]>(sizeof n + text.size() + 1);
        std::memcpy(block.get(), &n, sizeof n);
        if (!text.empty())
            std::memcpy(block.get() + sizeof n, text.data(), text.size());
        block[sizeof n + text.size()] = '\0';
        m_pBlock = std::move(block);
    }

    // The length, the characters and a closing zero.
    std::unique_ptr<char[]> m_pBlock;
};
