/*
 * Keeps the table of creatable classes by name, and lets a dying object tell the archive it was
 * taken from to forget it.
 */
#include "platform/sys/ClassFactory.h"

#include "platform/sys/BinArchive.h"

namespace qx::platform {

ArchiveObject::~ArchiveObject()
{
    if (m_pTakenFrom != nullptr)
        m_pTakenFrom->Forget(this);
}

bool ClassFactory::Register(std::string name, std::uint16_t schema, Creator create, bool versionable)
{
    if (name.empty() || name.size() > kMaxNameLength || !create)
        return false;
    // Copies the name, since the next line still moves it into the map key.
    ClassInfo info{name, schema, versionable, std::move(create)};
    return m_classes.emplace(std::move(name), std::move(info)).second;
}

const ClassFactory::ClassInfo* ClassFactory::Find(std::string_view name) const
{
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : &it->second;
}

ClassFactory& ClassFactory::Global()
{
    static ClassFactory factory;
    return factory;
}

}  // namespace qx::platform
