#pragma once
#include "core/persist/PPersistent.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A persistent text value: the controller's key-value settings, layer scripts,
// the variable block of "Config"/"Dynamics". Binary-safe: the text may hold any
// bytes, NUL and line ends included. Record: "<length>:<bytes>:" + trailer.
// A text read from a file may stay in the block the file was read into, shared
// with the texts beside it, until it is replaced.
class CTextString : public PPersistent {
public:
    static const char* const kClassName;  // "CTextString"

    explicit CTextString(CPerDatabase* database = nullptr);

    const char* GetClassName() const override { return kClassName; }
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    void Assign(const PPersistent& other) override;
    // "Text": the text (an object without one answers an empty text).
    bool GetAttribute(std::string_view name, std::string& value) const override;
    // "Text" replaces the text (SetText); other names as the base ("UUID").
    bool SetAttribute(std::string_view name, const char* text) override;

    // Replace the text by a copy (a null text empties it) and touch the object.
    void SetText(const char* text);
    void SetText(const char* bytes, std::size_t length);
    void SetText(std::string_view text) { SetText(text.data(), text.size()); }

    // The text, zero-terminated (owned by the object); null when it has none.
    const char* GetText() const { return m_pText.get(); }
    // The text and its length (0 and an empty text when it has none).
    void GetText(const char*& bytes, std::size_t& length) const;
    std::string_view GetView() const { return {m_pText ? m_pText.get() : "", m_size}; }
    // The text's own bytes for writing in place (the variable block writes
    // through them); valid until the text is replaced. Null when it has none.
    char* GetBuffer() { return m_pText.get(); }
    bool HasText() const { return m_pText != nullptr; }

private:
    // A copy of text, or no text.
    void Replace(std::optional<std::string_view> text);

    // size bytes and a zero; no other object writes them.
    std::shared_ptr<char[]> m_pText;
    std::size_t m_size = 0;
};
