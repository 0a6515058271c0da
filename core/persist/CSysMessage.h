#pragma once
#include "core/persist/PPersistent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

// The persistent message catalogue record ("Message"/"Error"): texts by
// (language key, group, code). The code is a text: decimal numbers and the
// controller's ten-character codes alike. The texts are catalogue content; the
// formatting with caller data belongs to the model layer.
// Record layout: docs/formats.md, "Text records".
class CSysMessage : public PPersistent {
public:
    static const char* const kClassName;  // "CSysMessage"

    explicit CSysMessage(CPerDatabase* database = nullptr);

    const char* GetClassName() const override { return kClassName; }
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    void Assign(const PPersistent& other) override;

    // Adds or replaces a text.
    void SetMessage(std::string_view language, std::string_view group, std::string_view code,
                    std::string_view text);
    // The text, or null when the catalogue lacks it.
    const std::string* FindMessage(std::string_view language, std::string_view group,
                                   std::string_view code) const;
    int Count() const { return static_cast<int>(m_messages.size()); }
    void RemoveAll() { m_messages.clear(); }

    // The text with the caller's data put in (none when the catalogue lacks it), in the
    // given language or in the language of the catalogue's database. The catalogue text
    // is never used as a format: only its placeholders are replaced. Defined by the model
    // layer (core/model/MessageCatalogue.cpp); callers link qx_model.
    std::optional<std::string> Format(std::string_view language, std::string_view group, std::int32_t code,
                                      const char* data) const;
    std::optional<std::string> Format(std::string_view owner, std::int32_t code, const char* data) const;

    using Key = std::tuple<std::string, std::string, std::string>;  // language, group, code
    const std::map<Key, std::string>& GetMessages() const { return m_messages; }

private:
    std::map<Key, std::string> m_messages;
};
