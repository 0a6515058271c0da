#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/diagram/Property.h"
#include "platform/diagram/PropertyContainer.h"

// The text settings of text and barcode components (property 0x10000): font, height,
// alignment, line feed, spacing, ring text and the system-font flag, eleven
// sub-properties by sub-id.

class CGraphTextProperties : public qx::diagram::Property, public qx::diagram::PropertyContainer {
public:
    static constexpr std::uint32_t kPropertyId = 0x10000;

    enum SubId : std::uint32_t {
        kFont = 1,
        kHeight = 2,
        kAlignment = 3,
        kLineFeed = 4,
        kRinged = 5,
        kRadius = 6,
        kStartAngle = 7,
        kEndAngle = 8,
        kRingType = 9,
        kSpacing = 10,
        kSystemFont = 11,
    };

    // The defaults: the defaults file's font, height 10 mm, "Left", line feed 1.5.
    explicit CGraphTextProperties(std::uint32_t id = kPropertyId);
    CGraphTextProperties(const CGraphTextProperties& source);
    CGraphTextProperties& Assign(const CGraphTextProperties& source);

    std::string_view GetArchiveClassName() const override { return "CGraphTextProperties"; }
    void Serialize(qx::platform::BinArchive& archive) override;
    // Own id up to own id + 11.
    bool CompareId(std::uint32_t id) const override;
    std::unique_ptr<qx::diagram::Property> Clone() const override;
    // Copies each field whose sub-id shares a bit with the low byte of flags.
    void CopyValues(const Property* source, std::uint32_t flags) override;
    void AssignFrom(const Property* source, std::uint32_t flags) { CopyValues(source, flags); }
    // The ids differ: false; else Compare.
    bool IsEqual(const Property& other) const override;
    bool Compare(const CGraphTextProperties& other) const;
    bool NotEqual(const CGraphTextProperties& other) const { return !Compare(other); }

    // By sub-id: 0 outside 1..11; a sub-id of another kind throws PropertyConversionError.
    using Property::GetInt;
    using Property::SetInt;
    bool GetText(std::uint32_t subId, std::string& value) const override;
    bool SetText(std::uint32_t subId, const std::string& value) override;
    bool GetFloat(std::uint32_t subId, float& value) const override;
    bool SetFloat(std::uint32_t subId, float value) override;
    bool GetInt(std::uint32_t subId, std::int32_t& value) const override;
    bool SetInt(std::uint32_t subId, std::int32_t value) override;
    bool GetUInt(std::uint32_t subId, std::uint32_t& value) const override;
    bool SetUInt(std::uint32_t subId, std::uint32_t value) override;
    bool GetDword(std::uint32_t subId, std::uint32_t& value) const override;
    bool SetDword(std::uint32_t subId, std::uint32_t value) override;

    // Through the kit's variant: only a value of the sub-property's kind is taken.
    qx::diagram::PropertyValue GetValue(std::uint32_t subId) const;
    bool SetValue(std::uint32_t subId, const qx::diagram::PropertyValue& value);

    static qx::diagram::PropertyTable& Table();

    std::string m_strFontName;
    float m_fHeight = 10.0f;
    std::string m_strAlignment = "Left";
    float m_fSpacing = 0.0f;
    float m_fLineFeed = 1.5f;
    std::int32_t m_iRinged = 0;
    float m_fRadius = 0.0f;
    float m_fStartAngle = 0.0f;
    float m_fEndAngle = 0.0f;
    std::int32_t m_iRingType = 0;
    std::int32_t m_iSystemFont = 0;

private:
    static void RegisterTable();
    float* FloatField(std::uint32_t subId);
    std::int32_t* IntField(std::uint32_t subId);
    std::string* TextField(std::uint32_t subId);
};

// A parameter-set index pair (property 65577): the kit's integer value is the index,
// the second value the second index of the PARAMETER statement.
class CGraphTwoIntProperty : public qx::diagram::IntProperty {
public:
    static constexpr std::uint32_t kParameterId = 65577;

    explicit CGraphTwoIntProperty(std::uint32_t id = static_cast<std::uint32_t>(-1), std::int32_t value = 0,
                                  std::int32_t second = 0)
        : IntProperty(id, value), m_iSecond(second)
    {
    }

    std::string_view GetArchiveClassName() const override { return "CGraphTwoIntProperty"; }
    void Serialize(qx::platform::BinArchive& archive) override;
    std::unique_ptr<qx::diagram::Property> Clone() const override;
    // The flags are not looked at: both values are taken.
    void CopyValues(const Property* source, std::uint32_t flags) override;
    bool IsEqual(const Property& other) const override;

    std::int32_t GetSecond() const { return m_iSecond; }
    void SetSecond(std::int32_t value) { m_iSecond = value; }

private:
    std::int32_t m_iSecond;
};
