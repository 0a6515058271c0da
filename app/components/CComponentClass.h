#pragma once
#include <cstdint>
#include <string_view>

// The run-time class record of an editor component: its name, its schema (with the
// versionable bit) and the record of the class it derives from, for kind-of tests
// such as "is this a barcode" among the components an edit changes.
struct CComponentClass {
    static constexpr std::uint32_t kVersionable = 0x80000000u;

    std::string_view name;
    std::uint32_t schema = 0;
    const CComponentClass* base = nullptr;

    std::uint32_t GetSchemaNumber() const { return schema & ~kVersionable; }
    bool IsVersionable() const { return (schema & kVersionable) != 0; }
    // This record or one of its bases is the given one.
    bool IsDerivedFrom(const CComponentClass* other) const
    {
        for (const CComponentClass* c = this; c != nullptr; c = c->base)
            if (c == other)
                return true;
        return false;
    }
};

// The diagram kit's point component, the base the components' records name.
const CComponentClass& GetPointComponentClass();
