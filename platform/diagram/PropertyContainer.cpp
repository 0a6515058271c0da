/*
 * Gives access to the sub-values of a property container by sub-id, as typed values or as text.
 * PropertyTable holds only descriptions; the values stay in the container passed to each call. An
 * entry's kind selects which typed accessor of the container is used, and the text functions
 * convert and then go through GetValue and SetValue. Build has to succeed first, because lookups
 * find nothing in an empty table.
 */
#include "platform/diagram/PropertyContainer.h"

#include <charconv>

#include "platform/sys/TextCatalog.h"

namespace qx::diagram {

// The defaults refuse every sub-id and leave the output argument untouched, so a container
// overrides only the kinds it holds.
bool PropertyContainer::GetText(std::uint32_t, std::string&) const { return false; }
bool PropertyContainer::SetText(std::uint32_t, const std::string&) { return false; }
bool PropertyContainer::GetInt(std::uint32_t, std::int32_t&) const { return false; }
bool PropertyContainer::SetInt(std::uint32_t, std::int32_t) { return false; }
bool PropertyContainer::GetUInt(std::uint32_t, std::uint32_t&) const { return false; }
bool PropertyContainer::SetUInt(std::uint32_t, std::uint32_t) { return false; }
bool PropertyContainer::GetDword(std::uint32_t, std::uint32_t&) const { return false; }
bool PropertyContainer::SetDword(std::uint32_t, std::uint32_t) { return false; }
bool PropertyContainer::GetFloat(std::uint32_t, float&) const { return false; }
bool PropertyContainer::SetFloat(std::uint32_t, float) { return false; }

void PropertyTable::Build(std::span<const PropertyEntrySpec> specs, const platform::TextCatalog& texts)
{
    // After one success later calls do nothing, even with other specs or another catalog.
    if (m_bBuilt)
        return;
    m_entries.clear();
    for (const PropertyEntrySpec& spec : specs) {
        std::optional<std::string> name = texts.Find(spec.nameTextId);
        std::optional<std::string> description = texts.Find(spec.descriptionTextId);
        if (!name || !description) {
            // All or nothing: if the third of three specs lacks a text, the first two are dropped
            // as well. m_bBuilt stays false, so a later call can try again.
            m_entries.clear();
            return;
        }
        // A repeated sub-id overwrites the earlier entry.
        m_entries[spec.subId] =
            PropertyEntry{spec.subId, *name, *description, spec.kind, spec.valueType, spec.displayKind};
    }
    m_bBuilt = true;
}

std::optional<std::uint32_t> PropertyTable::GetIdAt(std::size_t index) const
{
    if (index >= m_entries.size())
        return std::nullopt;
    auto it = m_entries.begin();
    // Positions count along m_entries, which is keyed by sub-id, so they need not follow the order
    // of the specs.
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return it->first;
}

const PropertyEntry* PropertyTable::FindById(std::uint32_t subId) const
{
    auto it = m_entries.find(subId);
    return it == m_entries.end() ? nullptr : &it->second;
}

const PropertyEntry* PropertyTable::FindByName(std::string_view name) const
{
    for (const auto& [id, entry] : m_entries) {
        // Compares exactly, including case, with the text taken from the catalog at Build. If
        // names repeat, the first entry met wins.
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

PropertyValue PropertyTable::GetValue(const PropertyContainer& c, std::uint32_t subId) const
{
    const PropertyEntry* entry = FindById(subId);
    if (entry == nullptr)
        return {};
    switch (entry->kind) {
    case ValueKind::Text: {
        std::string v;
        // A refusal by the container gives the same empty result as an unknown sub-id.
        return c.GetText(subId, v) ? PropertyValue(v) : PropertyValue();
    }
    case ValueKind::Int: {
        std::int32_t v = 0;
        return c.GetInt(subId, v) ? PropertyValue(v) : PropertyValue();
    }
    case ValueKind::UInt: {
        std::uint32_t v = 0;
        return c.GetUInt(subId, v) ? PropertyValue(v) : PropertyValue();
    }
    case ValueKind::Dword: {
        std::uint32_t v = 0;
        // UInt and Dword both come back as a 32-bit unsigned value; only the entry's kind tells
        // them apart.
        return c.GetDword(subId, v) ? PropertyValue(v) : PropertyValue();
    }
    case ValueKind::Float: {
        float v = 0;
        return c.GetFloat(subId, v) ? PropertyValue(v) : PropertyValue();
    }
    }
    return {};
}

bool PropertyTable::SetValue(PropertyContainer& c, std::uint32_t subId, const PropertyValue& value) const
{
    const PropertyEntry* entry = FindById(subId);
    if (entry == nullptr)
        return false;
    switch (entry->kind) {
    case ValueKind::Text:
        // The type test must stand before std::get, which throws on a mismatch. Nothing is
        // converted: a signed 5 offered to a UInt entry is refused.
        return std::holds_alternative<std::string>(value) && c.SetText(subId, std::get<std::string>(value));
    case ValueKind::Int:
        return std::holds_alternative<std::int32_t>(value) && c.SetInt(subId, std::get<std::int32_t>(value));
    case ValueKind::UInt:
        return std::holds_alternative<std::uint32_t>(value) && c.SetUInt(subId, std::get<std::uint32_t>(value));
    case ValueKind::Dword:
        return std::holds_alternative<std::uint32_t>(value) && c.SetDword(subId, std::get<std::uint32_t>(value));
    case ValueKind::Float:
        return std::holds_alternative<float>(value) && c.SetFloat(subId, std::get<float>(value));
    }
    return false;
}

std::optional<std::string> PropertyTable::GetValueText(const PropertyContainer& c, std::uint32_t subId) const
{
    PropertyValue value = GetValue(c, subId);
    char buffer[64];
    std::to_chars_result r{buffer, std::errc()};
    // An empty text is still a value and is returned as such; nullopt means that there was no
    // value.
    if (auto* s = std::get_if<std::string>(&value))
        return *s;
    if (auto* i = std::get_if<std::int32_t>(&value))
        r = std::to_chars(buffer, buffer + sizeof buffer, *i);
    else if (auto* u = std::get_if<std::uint32_t>(&value))
        r = std::to_chars(buffer, buffer + sizeof buffer, *u);
    else if (auto* f = std::get_if<float>(&value))
        r = std::to_chars(buffer, buffer + sizeof buffer, *f);
    else
        return std::nullopt;
    // to_chars writes no terminating zero, so the end comes from r.ptr. Floats get the shortest
    // form that reads back the same, such as 0.1.
    return std::string(buffer, r.ptr);
}

namespace {

template <class T>
bool ParseWhole(std::string_view text, T& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12" passes, while "12px", " 12" and "+12" fail. So
    // does a number out of range, such as "3000000000" for a signed 32-bit value.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

bool PropertyTable::SetValueText(PropertyContainer& c, std::uint32_t subId, std::string_view text) const
{
    const PropertyEntry* entry = FindById(subId);
    if (entry == nullptr)
        return false;
    switch (entry->kind) {
    case ValueKind::Text:
        return SetValue(c, subId, std::string(text));
    case ValueKind::Int: {
        std::int32_t v = 0;
        // A failed parse stops before SetValue, so the container is not touched.
        return ParseWhole(text, v) && SetValue(c, subId, v);
    }
    case ValueKind::UInt:
    case ValueKind::Dword: {
        std::uint32_t v = 0;
        // Decimal only: "0x10" stops at the x and fails, and "-1" fails because the target is
        // unsigned.
        return ParseWhole(text, v) && SetValue(c, subId, v);
    }
    case ValueKind::Float: {
        float v = 0;
        // Besides forms such as "1.5" and "1e3", from_chars accepts "inf" and "nan", which are
        // passed on to the container.
        return ParseWhole(text, v) && SetValue(c, subId, v);
    }
    }
    return false;
}

}  // namespace qx::diagram
