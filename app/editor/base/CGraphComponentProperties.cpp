/*
 * Keeps a component's numeric properties as floats under sub-ids from 1 to kCount, gives access to
 * them as float or integer, and saves and loads them in id order.
 */
#include "app/editor/base/CGraphComponentProperties.h"

#include <cmath>

#include "platform/sys/BinArchive.h"

std::unique_ptr<qx::diagram::Property> CGraphComponentProperties::Clone() const
{
    return std::make_unique<CGraphComponentProperties>(*this);
}

void CGraphComponentProperties::CopyValues(const Property* source, std::uint32_t mask)
{
    const auto* s = dynamic_cast<const CGraphComponentProperties*>(source);
    if (s == nullptr)
        return;
    for (std::uint32_t id = 1; id <= kCount; ++id) {
        if ((mask & id) != 0)
            m_values[id] = s->m_values[id];
    }
}

bool CGraphComponentProperties::IsEqual(const Property& other) const
{
    const auto* o = dynamic_cast<const CGraphComponentProperties*>(&other);
    // Values are compared exactly, without a tolerance, and the ids must match too.
    return o != nullptr && o->GetId() == GetId() && o->m_values == m_values;
}

bool CGraphComponentProperties::GetFloat(std::uint32_t subId, float& value) const
{
    // An id out of range returns false and leaves the caller's value as it was.
    if (subId < 1 || subId > kCount)
        return false;
    value = m_values[subId];
    return true;
}

bool CGraphComponentProperties::SetFloat(std::uint32_t subId, float value)
{
    if (subId < 1 || subId > kCount)
        return false;
    m_values[subId] = value;
    return true;
}

bool CGraphComponentProperties::GetInt(std::uint32_t subId, std::int32_t& value) const
{
    if (subId < 1 || subId > kCount)
        return false;
    // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
    value = static_cast<std::int32_t>(m_values[subId]);
    return true;
}

bool CGraphComponentProperties::SetInt(std::uint32_t subId, std::int32_t value)
{
    // Stored as a float, which holds every whole number exactly only up to 16777216.
    return SetFloat(subId, static_cast<float>(value));
}

void CGraphComponentProperties::Serialize(qx::platform::BinArchive& ar)
{
    Property::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::uint32_t{0};
        for (std::uint32_t id = 1; id <= kCount; ++id)
            ar << m_values[id];
        return;
    }
    std::uint32_t schema = 0;
    ar >> schema;
    // Read into a copy, so the present values stay whole if reading stops with an exception.
    auto values = m_values;
    for (std::uint32_t id = 1; id <= kCount; ++id)
        ar >> values[id];
    m_values = values;
}
