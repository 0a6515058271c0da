/*
 * Implements two kinds of head on top of PHead, which does the copying through CopyFrom. The
 * parallel head adds a count and an offset: it answers those two attribute names itself, passes
 * other names to PHead, and appends both to the stored names.
 */
#include "core/model/CHead.h"

#include "core/model/internal/ModelText.h"

using namespace qx::product;

CHead::CHead(CPerDatabase* database) : PHead(database) {}

CHead& CHead::operator=(const CHead& other)
{
    CopyFrom(other);
    return *this;
}

CParallelHead::CParallelHead(CPerDatabase* database) : PHead(database) {}

CParallelHead& CParallelHead::operator=(const CParallelHead& other)
{
    CopyFrom(other);
    return *this;
}

bool CParallelHead::GetAttribute(std::string_view name, std::string& value) const
{
    if (name == "HeadCount") {
        value = FormatInt(m_iHeadCount);
        return true;
    }
    if (name == "HeadDistance") {
        value = FormatPair(m_distance[0], m_distance[1]);
        return true;
    }
    return PHead::GetAttribute(name, value);
}

bool CParallelHead::SetAttribute(std::string_view name, const char* text)
{
    if (name == "HeadCount") {
        int32_t count = 0;
        // Null is ruled out before parsing, and the member is assigned only after every test, so
        // "0" is refused and the old count stays.
        if (!text || !qx::product::ParseInt(text, count) || count < 1)
            return false;
        m_iHeadCount = count;
        return true;
    }
    if (name == "HeadDistance")
        return text && ParsePair(text, m_distance[0], m_distance[1]);
    return PHead::SetAttribute(name, text);
}

void CParallelHead::Recalculate()
{
    Validate();
}

std::vector<const char*> CParallelHead::GetStoredNames() const
{
    std::vector<const char*> names = PHead::GetStoredNames();
    names.push_back("HeadCount");
    names.push_back("HeadDistance");
    return names;
}

void CParallelHead::CopyOwnValues(const PHead& other)
{
    // The cast is unchecked: the caller must pass a CParallelHead, as operator= above does through
    // its parameter type.
    const auto& head = static_cast<const CParallelHead&>(other);
    m_iHeadCount = head.m_iHeadCount;
    m_distance[0] = head.m_distance[0];
    m_distance[1] = head.m_distance[1];
}
