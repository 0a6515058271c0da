/*
 * Keeps the keys of a component description as an ordered list and connects it to description
 * files, to attributes and to database records. Additions go through Set, which enforces the key
 * form, the value length and the list size, so stored entries fit a record. The free functions add
 * the object's UUID, which lives in the object and not in the list.
 */
#include "core/model/internal/ComponentKeys.h"

#include "core/model/CKeyValueFile.h"
#include "core/model/internal/ModelText.h"

namespace qx::product {

bool ComponentKeys::IsValidKey(std::string_view key)
{
    if (key.empty() || key.size() > kMaxAttributeName || key == "UUID")
        return false;
    // The explicit length 4 keeps the NUL in the search set; without it the view would end before
    // that character. A colon ends a name in the record, so it cannot be part of a key.
    return key.find_first_of(std::string_view(":\r\n\0", 4)) == std::string_view::npos;
}

const std::string* ComponentKeys::Find(std::string_view key) const
{
    for (const auto& [name, value] : m_entries) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

bool ComponentKeys::Set(std::string_view key, std::string_view value)
{
    if (!IsValidKey(key) || value.size() > kMaxAttributeValue)
        return false;
    // Existing keys are looked for before the size check, so a full list still accepts a new value
    // for a key it holds.
    for (auto& [name, text] : m_entries) {
        if (name == key) {
            text = value;
            return true;
        }
    }
    if (m_entries.size() >= kMaxRecordAttributes - 1)  // one slot stays for the UUID
        return false;
    m_entries.emplace_back(std::string(key), std::string(value));
    return true;
}

double ComponentKeys::GetNumber(std::string_view key, double fallback) const
{
    const std::string* text = Find(key);
    double value = 0;
    return text && ParseDouble(*text, value) ? value : fallback;
}

bool ComponentKeys::LoadFrom(const CKeyValueFile& file)
{
    // Collecting into a separate list leaves the present entries untouched when the file yields
    // nothing usable.
    ComponentKeys loaded;
    // Set would replace an earlier value, so the Find test is what lets the first line stand.
    // Lines that Set refuses are skipped without failing the load.
    for (const auto& [key, value] : file.GetEntries()) {
        // The first line of a key counts, as for CKeyValueFile::GetValue.
        if (value.find('\0') == std::string::npos && !loaded.Find(key))
            loaded.Set(key, value);
    }
    if (loaded.m_entries.empty())
        return false;
    *this = std::move(loaded);
    return true;
}

}  // namespace qx::product

#include "core/persist/CIStream.h"
#include "core/persist/PPersistent.h"

namespace qx::product {

bool GetComponentAttribute(const PPersistent& object, const ComponentKeys& keys, std::string_view name,
                           std::string& value)
{
    if (name == "UUID") {
        if (!object.HasUuid())
            return false;
        value = object.GetUuid();
        return true;
    }
    const std::string* text = keys.Find(name);
    if (!text)
        return false;
    value = *text;
    return true;
}

// "UUID" is not a valid key, so it gives -1 and reaches the base class. A null text or a refused
// value gives 0.
int SetComponentAttribute(ComponentKeys& keys, std::string_view name, const char* text)
{
    if (!ComponentKeys::IsValidKey(name))
        return -1;
    return text && keys.Set(name, text) ? 1 : 0;
}

void StoreComponent(PPersistent& object, const ComponentKeys& keys, COStream& os)
{
    // The UUID goes first and takes the slot that Set leaves free in the list.
    AttributeList values;
    if (object.HasUuid())
        values.emplace_back("UUID", object.GetUuid());
    values.insert(values.end(), keys.Entries().begin(), keys.Entries().end());
    StoreAttributeRecord(object, os, values);
}

void RestoreComponent(PPersistent& object, ComponentKeys& keys, CIStream& is)
{
    // Emptying the list is left to a callback instead of being done up front, because a record
    // that cannot be read must leave the old keys in place.
    RestoreAttributeRecord(object, is, [&keys]() { keys.Clear(); });
}

}  // namespace qx::product
