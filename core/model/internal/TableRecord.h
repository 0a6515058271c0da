#pragma once
#include "core/model/internal/FieldTable.h"
#include "core/model/internal/ProductRecord.h"
#include "core/persist/PPersistent.h"

#include <cstddef>
#include <string>
#include <string_view>

// The persistent glue of a class whose attributes are all one field table (plus
// the UUID): attribute access, Assign and the attribute record. Derived gives the
// table through a const Fields() returning FieldTable<N> (it may stay private when
// Derived befriends this base).

namespace qx::product {

template <class Derived, std::size_t N>
class TableRecord : public PPersistent {
public:
    explicit TableRecord(CPerDatabase* database = nullptr) : PPersistent(database) {}

    bool GetAttribute(std::string_view name, std::string& value) const override
    {
        if (name == "UUID") {
            if (!HasUuid())
                return false;
            value = GetUuid();
            return true;
        }
        return GetTableAttribute(Table(), name, value);
    }

    bool SetAttribute(std::string_view name, const char* text) override
    {
        int result = SetTableAttribute(Table(), name, text);
        return result < 0 ? PPersistent::SetAttribute(name, text) : result == 1;
    }

    // Header and, from an object of the same class, UUID and values.
    void Assign(const PPersistent& other) override
    {
        if (&other == this)
            return;
        PPersistent::Assign(other);
        if (auto* same = dynamic_cast<const Derived*>(&other)) {
            SetUuid(same->GetUuid());
            CopyTable(same->Fields(), Table());
        }
    }

    void Store(COStream& os) override
    {
        AttributeList values;
        if (HasUuid())
            values.emplace_back("UUID", GetUuid());
        AppendValues(values);
        StoreAttributeRecord(*this, os, values);
    }

    void Restore(CIStream& is) override { RestoreAttributeRecord(*this, is); }

protected:
    // Derived classes publish these with a using-declaration where they belong to
    // their interface.
    bool HasAttribute(std::string_view name) const
    {
        auto fields = Table();
        return FindField(fields.data(), fields.size(), name) >= 0;
    }

    // Name and text of every value attribute (not the UUID), in record order.
    void AppendValues(AttributeList& out) const { AppendTable(Table(), out); }

private:
    FieldTable<N> Table() const { return static_cast<const Derived*>(this)->Fields(); }
};

}  // namespace qx::product
