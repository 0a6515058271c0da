#pragma once
#include <cstdint>
#include <memory>

#include "platform/diagram/Property.h"
#include "platform/diagram/PropertyContainer.h"

// The projection set every component carries (property 65600): whether the marking is
// projected onto a plane (kind 1) or a sphere (kind 2), with centre, radii and rotations.
// Sub-ids: 1 kind, 2..4 centre, 5..7 radii, 8..10 rotations (floats), 11 scale X,
// 12 scale Y (factors on the radii when the statement is written), 13 rotate flag.
class CGraphComponentProperties : public qx::diagram::Property, public qx::diagram::PropertyContainer {
public:
    static constexpr std::uint32_t kPropertyId = 65600;
    static constexpr std::uint32_t kCount = 13;

    enum SubId : std::uint32_t {
        kKind = 1,
        kCentreX = 2,
        kCentreY = 3,
        kCentreZ = 4,
        kRadiusX = 5,
        kRadiusY = 6,
        kRadiusZ = 7,
        kRotationX = 8,
        kRotationY = 9,
        kRotationZ = 10,
        kScaleX = 11,
        kScaleY = 12,
        kRotate = 13,
    };

    explicit CGraphComponentProperties(std::uint32_t id = kPropertyId);
    CGraphComponentProperties(const CGraphComponentProperties& other);
    CGraphComponentProperties& operator=(const CGraphComponentProperties&) = delete;

    std::string_view GetArchiveClassName() const override { return "CGraphComponentProperties"; }
    void Serialize(qx::platform::BinArchive& archive) override;
    std::unique_ptr<qx::diagram::Property> Clone() const override;
    // Any non-zero mask takes over all thirteen values; the id stays.
    void CopyValues(const Property* source, std::uint32_t mask) override;
    bool IsEqual(const Property& other) const override;

    // Ints answer 1, 11..13; floats 2..10 (a float write to 1 stores it truncated).
    // Text, UINT and DWORD access answer false (the container's defaults).
    using Property::GetInt;
    using Property::SetInt;
    bool GetFloat(std::uint32_t subId, float& value) const override;
    bool SetFloat(std::uint32_t subId, float value) override;
    bool GetInt(std::uint32_t subId, std::int32_t& value) const override;
    bool SetInt(std::uint32_t subId, std::int32_t value) override;

    // Any field by sub-id as a number, for the statement writer; 0 outside 1..13.
    float GetValue(std::uint32_t subId) const;

    // The class's table of sub-properties (names from the text catalogue); empty while a
    // name is missing, built again by the next construction.
    static qx::diagram::PropertyTable& Table();
    static void RegisterProperties();

    std::int32_t m_nKind = 0;
    float m_fRotation[3] = {0, 0, 0};
    float m_fRadius[3] = {0, 0, 0};
    float m_fCentre[3] = {0, 0, 0};
    std::int32_t m_nScaleY = 1;
    std::int32_t m_nScaleX = 1;
    std::int32_t m_nRotate = 0;

private:
    std::int32_t* IntField(std::uint32_t subId);
    float* FloatField(std::uint32_t subId);
};
