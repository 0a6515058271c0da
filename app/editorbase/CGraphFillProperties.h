#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/diagram/Property.h"
#include "platform/diagram/PropertyContainer.h"

// The fill settings of one editor component (property 66610): hatch line distance,
// direction, passes and type, the outline switch, compensation values and flags, 22
// sub-properties addressed as the property's own id + sub-id. New sets take their
// defaults from the profile section "Layout\Filling" and the configuration's
// bidirectional-filling switch.

class CGraphFillProperties : public qx::diagram::Property, public qx::diagram::PropertyContainer {
public:
    static constexpr std::uint32_t kPropertyId = 66610;
    static constexpr std::uint32_t kCount = 22;

    enum SubId : std::uint32_t {
        kCurveResolution = 1,
        kLineDistance = 2,
        kOutlineDistance = 3,
        kFillDirection = 4,
        kFillPasses = 5,
        kAngleOffset = 6,
        kFillingOn = 7,
        kOutlineOn = 8,
        kPolylinesCoverable = 9,
        kFillType = 10,
        kInverted = 11,
        kScalable = 12,
        kUnnamed13 = 13,
        kUnnamed14 = 14,
        kOutlineOffset = 15,
        kAccelerationBegin = 16,
        kAccelerationEnd = 17,
        kOutlineAccelerationBegin = 18,
        kOutlineAccelerationEnd = 19,
        kBidirectional = 20,
        kFlag21 = 21,
        kFlag22 = 22,
    };

    explicit CGraphFillProperties(std::uint32_t id = kPropertyId);
    CGraphFillProperties(const CGraphFillProperties& other);
    CGraphFillProperties& operator=(const CGraphFillProperties& other);

    std::string_view GetArchiveClassName() const override { return "CGraphFillProperties"; }
    void Serialize(qx::platform::BinArchive& archive) override;
    // Own id up to own id + 21.
    bool CompareId(std::uint32_t id) const override;
    std::unique_ptr<qx::diagram::Property> Clone() const override;
    // Copies each value whose sub-id shares a bit with the mask.
    void CopyValues(const Property* source, std::uint32_t mask) override;
    bool IsEqual(const Property& other) const override;

    // By sub-id: false outside 1..22; a sub-id of the other kind (or any sub-id through
    // the text and unsigned accessors) throws PropertyConversionError.
    using Property::GetInt;
    using Property::SetInt;
    bool GetInt(std::uint32_t subId, std::int32_t& value) const override;
    bool SetInt(std::uint32_t subId, std::int32_t value) override;
    bool GetFloat(std::uint32_t subId, float& value) const override;
    bool SetFloat(std::uint32_t subId, float value) override;
    bool GetText(std::uint32_t subId, std::string& value) const override;
    bool SetText(std::uint32_t subId, const std::string& value) override;
    bool GetUInt(std::uint32_t subId, std::uint32_t& value) const override;
    bool SetUInt(std::uint32_t subId, std::uint32_t value) override;
    bool GetDword(std::uint32_t subId, std::uint32_t& value) const override;
    bool SetDword(std::uint32_t subId, std::uint32_t value) override;

    // Plain access for the writers and pages; sub-ids outside 1..22 read 0.
    float GetFloatValue(std::uint32_t subId) const;
    std::int32_t GetIntValue(std::uint32_t subId) const;
    static bool IsFloatId(std::uint32_t subId);

    // The class's table of sub-properties (names from the text catalogue).
    static qx::diagram::PropertyTable& Table();

    // While one lives on this thread, new sets take the profile's defaults as they were
    // when the first began instead of reading the profile again: a read of a large
    // template makes a set for every shape and text, and each profile read looks at the
    // file. Holds nest.
    class DefaultsHold {
    public:
        DefaultsHold();
        ~DefaultsHold();
        DefaultsHold(const DefaultsHold&) = delete;
        DefaultsHold& operator=(const DefaultsHold&) = delete;
    };

private:
    void RegisterTable() const;
    bool CheckKind(std::uint32_t subId, bool wantFloat) const;

    // Index = sub-id; the kind of each id decides which array holds its value.
    std::array<float, kCount + 1> m_floats{};
    std::array<std::int32_t, kCount + 1> m_ints{};
};
