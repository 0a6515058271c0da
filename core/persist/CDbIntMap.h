#pragma once
#include "core/persist/PPersistent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Persistent map from integer to persistent object (an order map's jobs by index).
// The map owns its objects. Record: "<count>:\n", then "<class>:<key>:<record>\n"
// per entry in ascending key order, then the trailer (docs/formats.md).
class CDbIntMap : public PPersistent {
public:
    static const char* const kClassName;  // "CDbIntMap"

    explicit CDbIntMap(CPerDatabase* database = nullptr);
    ~CDbIntMap() override;

    const char* GetClassName() const override { return kClassName; }
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    void SetDatabase(CPerDatabase* database) override;
    // The other map's name, time stamp and a copy of each entry whose class is registered.
    void Assign(const PPersistent& other) override;

    // Entries holding an object.
    int Count() const;
    // The object under the key, or null.
    PPersistent* Lookup(std::int32_t key) const;
    // The owning slot of the key, created empty when missing; assigning to it
    // replaces (and deletes) what was there.
    std::unique_ptr<PPersistent>& operator[](std::int32_t key) { return m_items[key]; }
    bool Erase(std::int32_t key);
    // Keys in ascending order.
    std::vector<std::int32_t> GetKeys() const;
    // Deletes every stored object.
    void RemoveAll();

private:
    std::map<std::int32_t, std::unique_ptr<PPersistent>> m_items;
};
