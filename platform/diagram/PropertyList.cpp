/*
 * Keeps properties in insertion order, with Set and Add letting an exact id in only once. Set and
 * Change report the stored property to the hook, if one is set; Add, Remove, CopyFrom and loading
 * alter the list silently. Every edit of the vector leaves the remaining order alone, and IsEqual
 * and Serialize both depend on that order.
 */
#include "platform/diagram/PropertyList.h"

#include <algorithm>

#include "platform/sys/BinArchive.h"

namespace qx::diagram {

void PropertyList::Set(std::shared_ptr<Property> property)
{
    if (!property)
        return;
    for (auto& p : m_properties) {
        if (p->GetId() == property->GetId()) {
            // Replaced in place, so the property keeps its position. The argument is moved from
            // here, which is why the hook is given *p.
            p = std::move(property);
            if (m_hook)
                m_hook(*p);
            return;
        }
    }
    m_properties.push_back(std::move(property));
    if (m_hook)
        m_hook(*m_properties.back());
}

bool PropertyList::Add(std::shared_ptr<Property> property)
{
    if (!property)
        return false;
    for (const auto& p : m_properties)
        if (p->GetId() == property->GetId())
            return false;
    m_properties.push_back(std::move(property));
    return true;
}

bool PropertyList::Remove(std::uint32_t id)
{
    auto it = std::find_if(m_properties.begin(), m_properties.end(), [&](const auto& p) { return p->GetId() == id; });
    if (it == m_properties.end())
        return false;
    m_properties.erase(it);
    return true;
}

std::shared_ptr<Property> PropertyList::FindShared(std::uint32_t id) const
{
    for (const auto& p : m_properties)
        if (p->GetId() == id)
            return p;
    for (const auto& p : m_properties)
        if (p->CompareId(id))
            return p;
    return nullptr;
}

Property* PropertyList::Find(std::uint32_t id) const
{
    // The raw pointer is good only while this list or another owner still holds the property.
    return FindShared(id).get();
}

bool PropertyList::Change(const Property& source, std::uint32_t mask)
{
    // Find may answer with a property that merely claims the id, so the target's own id can differ
    // from the source's.
    Property* target = Find(source.GetId());
    if (target == nullptr)
        return false;
    target->CopyValues(&source, mask);
    if (m_hook)
        m_hook(*target);
    return true;
}

PropertyList PropertyList::Copy() const
{
    PropertyList copy;
    for (const auto& p : m_properties)
        copy.m_properties.push_back(std::shared_ptr<Property>(p->Clone()));
    return copy;
}

void PropertyList::CopyFrom(const PropertyList& source)
{
    std::vector<std::shared_ptr<Property>> copies;
    for (const auto& p : source.m_properties)
        copies.push_back(std::shared_ptr<Property>(p->Clone()));
    // Swapped in after all clones exist, so copying a list onto itself works.
    m_properties = std::move(copies);
}

bool PropertyList::IsEqual(const PropertyList& other) const
{
    if (m_properties.size() != other.m_properties.size())
        return false;
    // Compared position by position: equal properties in another order make the lists unequal.
    for (std::size_t i = 0; i < m_properties.size(); ++i)
        if (!m_properties[i]->IsEqual(*other.m_properties[i]))
            return false;
    return true;
}

void PropertyList::Serialize(platform::BinArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<std::uint32_t>(m_properties.size()));
        for (const auto& p : m_properties)
            ar.WriteObject(p.get());
        return;
    }
    std::uint32_t count = ar.ReadCount(2);
    std::vector<std::shared_ptr<Property>> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<Property> p = ar.ReadOwned<Property>();
        if (!p)
            ar.Fail(platform::ArchiveError::Cause::BadClass, "no property");
        read.push_back(std::move(p));
    }
    // Replaced only after the last object is read, so an exception during the loop leaves the old
    // properties in place.
    m_properties = std::move(read);
}

}  // namespace qx::diagram
