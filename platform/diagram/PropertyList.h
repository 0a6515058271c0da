#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/diagram/Property.h"

// The properties of a node. Lookup by id takes the property with exactly that id
// first, and only then the first one whose id test claims it, so a set claiming a
// range never hides a property of its own id inside that range.

namespace qx::diagram {

// Ids of the kit's own properties.
enum KitPropertyId : std::uint32_t {
    kPropLine = 10,        // line (outline colour)
    kPropFont = 30,        // font (angle)
    kPropEdit = 40,        // edit switches
    kPropEditPage = 50,    // edit switches of the page
    kPropRuler = 301,      // ruler
    kPropName = 340,       // the node's name ("Group" for groups)
    kPropColour = 370,     // fill / page colour
    kPropVisible = 380,    // visibility
    kPropSelectable = 390, // single selection allowed
};

class PropertyList {
public:
    using ChangedHook = std::function<void(const Property&)>;

    PropertyList() = default;
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;
    PropertyList(PropertyList&&) = default;
    PropertyList& operator=(PropertyList&&) = default;

    // Replaces the property of the same id, or adds it.
    void Set(std::shared_ptr<Property> property);
    // Adds only when no property has that id; false otherwise.
    bool Add(std::shared_ptr<Property> property);
    bool Remove(std::uint32_t id);
    Property* Find(std::uint32_t id) const;
    std::shared_ptr<Property> FindShared(std::uint32_t id) const;
    // The found property takes over the masked values of source; false when none answers.
    bool Change(const Property& source, std::uint32_t mask);

    void SetChangedHook(ChangedHook hook) { m_hook = std::move(hook); }
    const std::vector<std::shared_ptr<Property>>& GetAll() const { return m_properties; }

    // A deep copy (clones of every property), without the hook.
    PropertyList Copy() const;
    // Takes clones of source's properties in place of its own; the hook stays.
    void CopyFrom(const PropertyList& source);
    bool IsEqual(const PropertyList& other) const;

    // A count, then each property by the archive's object writer.
    void Serialize(platform::BinArchive& archive);

private:
    std::vector<std::shared_ptr<Property>> m_properties;
    ChangedHook m_hook;
};

}  // namespace qx::diagram
