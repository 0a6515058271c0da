#pragma once
#include "core/persist/PPersistent.h"

#include <map>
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

    using Key = std::tuple<std::string, std::string, std::string>;  // language, group, code
    const std::map<Key, std::string>& GetMessages() const { return m_messages; }

private:
    std::map<Key, std::string> m_messages;
};
