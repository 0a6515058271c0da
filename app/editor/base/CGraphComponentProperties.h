#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/diagram/Property.h"
#include "platform/diagram/PropertyContainer.h"

// The component settings with the projection (property 65600): twelve values by sub-id.
// Value 1 is the projection kind (1 plane, 2 sphere), 2..4 the centre (mm), 5..7 the
// sphere's radii and orientation, 8..10 the angles, 11 and 12 the sphere's integer
// switches.
class CGraphComponentProperties : public qx::diagram::Property, public qx::diagram::PropertyContainer {
public:
    static constexpr std::uint32_t kPropertyId = 65600;
    static constexpr std::uint32_t kCount = 12;

    explicit CGraphComponentProperties(std::uint32_t id = kPropertyId) : Property(id) {}
    CGraphComponentProperties(const CGraphComponentProperties&) = default;

    std::string_view GetArchiveClassName() const override { return "CGraphComponentProperties"; }
    void Serialize(qx::platform::BinArchive& archive) override;
    bool CompareId(std::uint32_t id) const override { return id >= GetId() && id - GetId() <= kCount; }
    std::unique_ptr<qx::diagram::Property> Clone() const override;
    void CopyValues(const Property* source, std::uint32_t mask) override;
    bool IsEqual(const Property& other) const override;

    using Property::GetInt;
    using Property::SetInt;
    bool GetFloat(std::uint32_t subId, float& value) const override;
    bool SetFloat(std::uint32_t subId, float value) override;
    bool GetInt(std::uint32_t subId, std::int32_t& value) const override;
    bool SetInt(std::uint32_t subId, std::int32_t value) override;

    // 0 outside 1..12.
    float GetValue(std::uint32_t subId) const { return subId >= 1 && subId <= kCount ? m_values[subId] : 0.0f; }

private:
    std::array<float, kCount + 1> m_values{};
};
