#pragma once
#include "core/persist/PPersistent.h"
#include "core/persist/PointerIndex.h"
#include "core/persist/STLMaps.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace qx {
struct MapReadMode;
struct MapWriteMode;
}

// Persistent map from names to persistent objects: a database category, the
// database's root of categories, or a free-standing map (a laser description).
// Keys are ordered byte by byte and compared case-sensitively. The map owns its
// objects: erasing or replacing an entry deletes the object unless it is taken
// out with Take. Record layout: docs/formats.md, "Map records". Final: a reader
// tells a map from a record by its type alone (AsMap).
class CDbMap final : public PPersistent {
public:
    static const char* const kClassName;  // "CDbMap"

    explicit CDbMap(CPerDatabase* database = nullptr);
    ~CDbMap() override;

    const char* GetClassName() const override { return kClassName; }
    // The object as a map, or null; cheaper than a dynamic_cast, which a read
    // would pay for every record.
    static CDbMap* AsMap(PPersistent* object)
    {
        return object && typeid(*object) == typeid(CDbMap) ? static_cast<CDbMap*>(object) : nullptr;
    }
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    // The map and every object it holds move to the database.
    void SetDatabase(CPerDatabase* database) override;
    // The other map's name and time stamp, and a copy (through the class registry)
    // of each entry whose class is registered.
    void Assign(const PPersistent& other) override;

    int Count() const { return m_names.Count(); }
    bool IsEmpty() const { return m_names.Count() == 0; }
    // The object under the name, or null.
    PPersistent* Lookup(std::string_view name) const { return m_names.Lookup(name); }
    // The key under which the object is held, or null.
    const std::string* FindKey(const PPersistent* object) const;
    bool Holds(const PPersistent* object) const { return FindKey(object) != nullptr; }

    // Puts the object under the name and returns what was there before (null
    // when nothing); the caller decides what happens to it.
    std::unique_ptr<PPersistent> Put(std::string_view name, std::unique_ptr<PPersistent> object);
    // Removes the entry without deleting its object.
    std::unique_ptr<PPersistent> Take(std::string_view name);
    // Removes and deletes; false when the name is missing.
    bool Erase(std::string_view name);
    // Removes and deletes every entry.
    void RemoveAll();

    // Entry names in key order; the texts stay owned by the map.
    std::vector<const char*> GetNames() const;
    std::vector<std::string> GetKeys() const { return m_names.GetKeys(); }
    // Name of the first entry in key order, or null when the map is empty.
    const char* GetFirstName() const;
    const STLMappChar& GetNameMap() const { return m_names; }

    // Database stream form (the database passes how the entries are read and written).
    void StoreEntries(COStream& os, const qx::MapWriteMode& mode);
    void RestoreEntries(CIStream& is, const qx::MapReadMode& mode);

private:
    // Puts an object under a name that is not in the map (false, the object kept by
    // the caller, when it is); `last`: the name sorts after every name of the map.
    bool PutNew(std::string_view name, std::unique_ptr<PPersistent>& object, bool last);

    STLMappChar m_names;  // owns the objects
    // Reverse index, to m_names' keys. A read leaves it to be made when first asked:
    // its random writes were a fourteenth of the read, which many users of a database
    // wait for without ever asking.
    mutable qx::PointerIndex<const std::string*> m_keyOf;
    mutable bool m_bKeyIndexMade = true;
};
