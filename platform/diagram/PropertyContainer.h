#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qx::platform {
class TextCatalog;
}

// Properties with sub-properties: a by-id value interface for five kinds of values, and
// a per-class table of the sub-properties (names from the text catalogue) that serves
// generic access by index, id, name, variant or text.

namespace qx::diagram {

enum class ValueKind { Text, Int, UInt, Dword, Float };

class PropertyContainer {
public:
    virtual ~PropertyContainer() = default;
    // False (output untouched) for a sub-id or kind the container does not have.
    virtual bool GetText(std::uint32_t subId, std::string& value) const;
    virtual bool SetText(std::uint32_t subId, const std::string& value);
    virtual bool GetInt(std::uint32_t subId, std::int32_t& value) const;
    virtual bool SetInt(std::uint32_t subId, std::int32_t value);
    virtual bool GetUInt(std::uint32_t subId, std::uint32_t& value) const;
    virtual bool SetUInt(std::uint32_t subId, std::uint32_t value);
    virtual bool GetDword(std::uint32_t subId, std::uint32_t& value) const;
    virtual bool SetDword(std::uint32_t subId, std::uint32_t value);
    virtual bool GetFloat(std::uint32_t subId, float& value) const;
    virtual bool SetFloat(std::uint32_t subId, float value);
};

// A value of one of the kinds; UInt and Dword entries both take the unsigned one.
using PropertyValue = std::variant<std::monostate, std::string, std::int32_t, std::uint32_t, float>;

struct PropertyEntrySpec {
    std::uint32_t subId = 0;
    int nameTextId = 0;
    int descriptionTextId = 0;
    ValueKind kind = ValueKind::Int;
    int valueType = 22;   // the kit's value type (22: VT_INT)
    int displayKind = 1;  // 1: shown as text
};

struct PropertyEntry {
    std::uint32_t subId = 0;
    std::string name;
    std::string description;
    ValueKind kind = ValueKind::Int;
    int valueType = 22;
    int displayKind = 1;
};

class PropertyTable {
public:
    // Registers the entries once. When a name or description text is missing from the
    // catalogue, the table is left empty and not built, so the next call tries again.
    void Build(std::span<const PropertyEntrySpec> specs, const platform::TextCatalog& texts);
    bool IsBuilt() const { return m_bBuilt; }

    std::size_t GetCount() const { return m_entries.size(); }
    // The sub-id at index in ascending id order; none past the end.
    std::optional<std::uint32_t> GetIdAt(std::size_t index) const;
    const PropertyEntry* FindById(std::uint32_t subId) const;
    const PropertyEntry* FindByName(std::string_view name) const;

    // Through the container's by-id interface, by the entry's kind. Set: false (nothing
    // changed) for an unknown sub-id or a value of another kind.
    PropertyValue GetValue(const PropertyContainer& container, std::uint32_t subId) const;
    bool SetValue(PropertyContainer& container, std::uint32_t subId, const PropertyValue& value) const;
    // Numbers as the C locale writes and reads them; the whole text must be the number.
    std::optional<std::string> GetValueText(const PropertyContainer& container, std::uint32_t subId) const;
    bool SetValueText(PropertyContainer& container, std::uint32_t subId, std::string_view text) const;

private:
    std::map<std::uint32_t, PropertyEntry> m_entries;
    bool m_bBuilt = false;
};

}  // namespace qx::diagram
