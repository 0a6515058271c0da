#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/sys/ClassFactory.h"

// Properties of diagram nodes, addressed by a 32-bit id. A property may be a single
// value (BoolProperty, IntProperty, StringProperty) or a container of sub-properties
// (see PropertyContainer.h); asking a property for a single value it does not define
// throws PropertyConversionError.

namespace qx::diagram {

class PropertyConversionError : public std::runtime_error {
public:
    explicit PropertyConversionError(std::uint32_t id);
};

class Property : public platform::ArchiveObject {
public:
    explicit Property(std::uint32_t id) : m_id(id) {}
    ~Property() override = default;

    std::uint32_t GetId() const { return m_id; }
    // True when this property answers for id: its own id, or a range it claims.
    virtual bool CompareId(std::uint32_t id) const { return id == m_id; }

    virtual std::unique_ptr<Property> Clone() const = 0;
    // Takes over the values the mask names from source (same kind); nothing for no source.
    virtual void CopyValues(const Property* source, std::uint32_t mask) = 0;
    virtual bool IsEqual(const Property& other) const = 0;

    // The single value, for properties that have one.
    virtual bool GetBool() const;
    virtual std::int32_t GetInt() const;
    virtual std::string GetString() const;
    virtual void SetBool(bool value);
    virtual void SetInt(std::int32_t value);
    virtual void SetString(const std::string& value);

    // The base's part of the archive record: 32-bit schema 1, then the 32-bit id.
    // Derived classes call it first, then write their own.
    void Serialize(platform::BinArchive& archive) override;

protected:
    Property(const Property&) = default;
    Property& operator=(const Property&) = default;

private:
    std::uint32_t m_id;
};

class BoolProperty : public Property {
public:
    explicit BoolProperty(std::uint32_t id = 0, bool value = false) : Property(id), m_bValue(value) {}
    std::string_view GetArchiveClassName() const override { return "CODBoolProperty"; }
    std::unique_ptr<Property> Clone() const override { return std::make_unique<BoolProperty>(*this); }
    void CopyValues(const Property* source, std::uint32_t mask) override;
    bool IsEqual(const Property& other) const override;
    bool GetBool() const override { return m_bValue; }
    void SetBool(bool value) override { m_bValue = value; }
    void Serialize(platform::BinArchive& archive) override;

private:
    bool m_bValue;
};

class IntProperty : public Property {
public:
    explicit IntProperty(std::uint32_t id = 0, std::int32_t value = 0) : Property(id), m_iValue(value) {}
    std::string_view GetArchiveClassName() const override { return "CODIntProperty"; }
    std::unique_ptr<Property> Clone() const override { return std::make_unique<IntProperty>(*this); }
    void CopyValues(const Property* source, std::uint32_t mask) override;
    bool IsEqual(const Property& other) const override;
    std::int32_t GetInt() const override { return m_iValue; }
    void SetInt(std::int32_t value) override { m_iValue = value; }
    void Serialize(platform::BinArchive& archive) override;

private:
    std::int32_t m_iValue;
};

class StringProperty : public Property {
public:
    explicit StringProperty(std::uint32_t id = 0, std::string value = {}) : Property(id), m_value(std::move(value)) {}
    std::string_view GetArchiveClassName() const override { return "CODStringProperty"; }
    std::unique_ptr<Property> Clone() const override { return std::make_unique<StringProperty>(*this); }
    void CopyValues(const Property* source, std::uint32_t mask) override;
    bool IsEqual(const Property& other) const override;
    std::string GetString() const override { return m_value; }
    void SetString(const std::string& value) override { m_value = value; }
    void Serialize(platform::BinArchive& archive) override;

private:
    std::string m_value;
};

}  // namespace qx::diagram
