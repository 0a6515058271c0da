#pragma once
#include "core/model/internal/ProductRecord.h"

#include <optional>
#include <string>
#include <string_view>

class CKeyValueFile;

namespace qx::product {

// The keys and values of a component description (lens, scanner) in file order.
// Any key of the file is kept, so a file's further keys survive database round trips.
class ComponentKeys {
public:
    // Keys that can be stored: 1..64 characters without ':', line ends or NUL; "UUID"
    // is the object's identity, never a file key.
    static bool IsValidKey(std::string_view key);

    const std::string* Find(std::string_view key) const;
    // Replaces or appends; false for an invalid key or a full list.
    bool Set(std::string_view key, std::string_view value);
    // The value as a number; fallback when missing or not a number.
    double GetNumber(std::string_view key, double fallback = 0.0) const;
    void Clear() { m_entries.clear(); }
    const AttributeList& Entries() const { return m_entries; }

    // The file's "key:value" lines (keys and values trimmed; invalid keys skipped; the
    // first line of a key counts).
    // False, list unchanged, when the file gives no key.
    bool LoadFrom(const CKeyValueFile& file);

private:
    AttributeList m_entries;
};

}  // namespace qx::product

class PPersistent;
class COStream;
class CIStream;

namespace qx::product {

// Attribute access, record and copy shared by the component classes.
bool GetComponentAttribute(const PPersistent& object, const ComponentKeys& keys, std::string_view name,
                           std::string& value);
// 1 taken, 0 refused, -1 not a key name (left to the base).
int SetComponentAttribute(ComponentKeys& keys, std::string_view name, const char* text);
void StoreComponent(PPersistent& object, const ComponentKeys& keys, COStream& os);
// The keys are replaced by the record's; on failure nothing changes.
void RestoreComponent(PPersistent& object, ComponentKeys& keys, CIStream& is);

}  // namespace qx::product
