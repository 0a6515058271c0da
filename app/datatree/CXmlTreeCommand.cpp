/*
 * Holds what tree commands share: a private copy of the location text, the executed flag, and a
 * helper for node copies that belong to no tree.
 */
#include "app/datatree/CXmlTreeCommand.h"

#include <cstring>

namespace {

std::unique_ptr<char[]> CopyText(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    auto out = std::make_unique<char[]>(size);
    std::memcpy(out.get(), text, size);
    return out;
}

}  // namespace

CXmlTreeCommand::CXmlTreeCommand(const char* location)
    : m_pLocation(CopyText(location))
{
}

CXmlTreeCommand::CXmlTreeCommand(const CXmlTreeCommand& other)
    : m_pLocation(CopyText(other.m_pLocation.get()))
    , m_bExecuted(other.m_bExecuted)
{
}

CXmlTreeCommand::~CXmlTreeCommand() = default;

// The copy is complete before the old text is freed, so passing the command's own GetLocation()
// works. Pointers fetched earlier are invalid afterwards.
void CXmlTreeCommand::SetLocation(const char* location) { m_pLocation = CopyText(location); }

namespace qx {

OwnedNode DetachedCopy(xmlNodePtr node)
{
    xmlNodePtr copy = CXmlLibWrapper::CopyNode(node, 1);
    CXmlLibWrapper::UnlinkNode(copy);
    return OwnedNode(copy);
}

}  // namespace qx
