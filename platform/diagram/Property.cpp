/*
 * Implements the common property base and its three single-value kinds. The base refuses every
 * typed access by throwing, and each kind overrides only the pair for its own type, so nothing is
 * converted between kinds. Records start with the base's schema and id, followed by the value.
 */
#include "platform/diagram/Property.h"

#include "platform/sys/BinArchive.h"

namespace qx::diagram {

PropertyConversionError::PropertyConversionError(std::uint32_t id)
    : std::runtime_error("property " + std::to_string(id) + " has no single value of that kind")
{
}

// An IntProperty asked for its text ends up here, even though its number could be printed.
bool Property::GetBool() const { throw PropertyConversionError(m_id); }
std::int32_t Property::GetInt() const { throw PropertyConversionError(m_id); }
std::string Property::GetString() const { throw PropertyConversionError(m_id); }
void Property::SetBool(bool) { throw PropertyConversionError(m_id); }
void Property::SetInt(std::int32_t) { throw PropertyConversionError(m_id); }
void Property::SetString(const std::string&) { throw PropertyConversionError(m_id); }

void Property::Serialize(platform::BinArchive& ar)
{
    if (ar.IsStoring()) {
        ar << std::uint32_t{1} << m_id;
    } else {
        std::uint32_t schema = 0;
        // The id read replaces the one given at construction, so an object made with the default
        // id 0 can be filled from an archive.
        ar >> schema >> m_id;  // the schema word is read and ignored
    }
}

void BoolProperty::CopyValues(const Property* source, std::uint32_t mask)
{
    // With a single value, any nonzero mask copies it. A null source, another kind or mask 0
    // changes nothing; the ids are not compared.
    if (auto* s = dynamic_cast<const BoolProperty*>(source); s != nullptr && mask != 0)
        m_bValue = s->m_bValue;
}

bool BoolProperty::IsEqual(const Property& other) const
{
    auto* o = dynamic_cast<const BoolProperty*>(&other);
    // The kind counts as well as the value: true never equals an IntProperty of 1.
    return o != nullptr && o->GetId() == GetId() && o->m_bValue == m_bValue;
}

void BoolProperty::Serialize(platform::BinArchive& ar)
{
    Property::Serialize(ar);
    std::int32_t value = m_bValue ? 1 : 0;
    if (ar.IsStoring()) {
        ar << value;
    } else {
        ar >> value;
        // Stored as 32 bits; any nonzero number reads as true, so a 7 would be written back as 1.
        m_bValue = value != 0;
    }
}

void IntProperty::CopyValues(const Property* source, std::uint32_t mask)
{
    if (auto* s = dynamic_cast<const IntProperty*>(source); s != nullptr && mask != 0)
        m_iValue = s->m_iValue;
}

bool IntProperty::IsEqual(const Property& other) const
{
    auto* o = dynamic_cast<const IntProperty*>(&other);
    // Compares the exact ids, not CompareId, so a claimed range plays no part.
    return o != nullptr && o->GetId() == GetId() && o->m_iValue == m_iValue;
}

void IntProperty::Serialize(platform::BinArchive& ar)
{
    Property::Serialize(ar);
    if (ar.IsStoring())
        ar << m_iValue;
    else
        ar >> m_iValue;
}

void StringProperty::CopyValues(const Property* source, std::uint32_t mask)
{
    if (auto* s = dynamic_cast<const StringProperty*>(source); s != nullptr && mask != 0)
        m_value = s->m_value;
}

bool StringProperty::IsEqual(const Property& other) const
{
    auto* o = dynamic_cast<const StringProperty*>(&other);
    return o != nullptr && o->GetId() == GetId() && o->m_value == m_value;
}

void StringProperty::Serialize(platform::BinArchive& ar)
{
    // The base part has to come first in both directions, or the id and the text would be read
    // from the wrong places.
    Property::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteString(m_value);
    else
        m_value = ar.ReadString();
}

}  // namespace qx::diagram
