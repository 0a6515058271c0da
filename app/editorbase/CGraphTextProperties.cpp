/*
 * Holds the text settings of a component as one property with eleven sub-values, reachable by
 * sub-id or as a whole set. The typed getters and setters share three lookups that map a sub-id to
 * the member of that kind; when a lookup finds nothing, RefuseTextKind decides between false and
 * an exception. GetValue and SetValue go through one static table, which both constructors build.
 * Cloning and loading end in Assign, so a new member has to be added there as well as in Compare,
 * CopyValues and both halves of Serialize. The second class extends the kit's integer property by
 * one more integer.
 */
#include "app/editorbase/CGraphTextProperties.h"

#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "platform/sys/BinArchive.h"

namespace {

constexpr std::uint32_t kLastSubId = 11;

// Reached when no member of the asked kind has this sub-id. Asking for kFont as a float throws
// with 1, because that sub-id exists as another kind; 0 or 12 is no sub-id at all and gives false.
bool RefuseTextKind(std::uint32_t subId)
{
    if (subId >= 1 && subId <= kLastSubId)
        throw qx::diagram::PropertyConversionError(subId);
    return false;
}

}  // namespace

CGraphTextProperties::CGraphTextProperties(std::uint32_t id)
    : Property(id), m_strFontName(CDatabaseClient::GetDefaultFontName())
{
    RegisterTable();
}

CGraphTextProperties::CGraphTextProperties(const CGraphTextProperties& source)
    : Property(source.GetId()), PropertyContainer(source)
{
    Assign(source);
    RegisterTable();
}

// Takes over the Property base and the eleven values, but not the PropertyContainer base, which
// only the copy constructor copies.
CGraphTextProperties& CGraphTextProperties::Assign(const CGraphTextProperties& source)
{
    Property::operator=(source);
    m_strFontName = source.m_strFontName;
    m_fHeight = source.m_fHeight;
    m_strAlignment = source.m_strAlignment;
    m_fSpacing = source.m_fSpacing;
    m_fLineFeed = source.m_fLineFeed;
    m_iRinged = source.m_iRinged;
    m_fRadius = source.m_fRadius;
    m_fStartAngle = source.m_fStartAngle;
    m_fEndAngle = source.m_fEndAngle;
    m_iRingType = source.m_iRingType;
    m_iSystemFont = source.m_iSystemFont;
    return *this;
}

// One table serves all objects and is made on the first call. It has no entries until
// RegisterTable has run, which the construction of an object ensures.
qx::diagram::PropertyTable& CGraphTextProperties::Table()
{
    static qx::diagram::PropertyTable table;
    return table;
}

void CGraphTextProperties::RegisterTable()
{
    using qx::diagram::ValueKind;
    // Registration order; 30 is the kit's text value type, 4 a float, 3 an integer.
    static const qx::diagram::PropertyEntrySpec kSpecs[] = {
        {kFont, 7306, 7306, ValueKind::Text, 30, 1},      {kAlignment, 7307, 7307, ValueKind::Text, 30, 1},
        {kHeight, 7308, 7308, ValueKind::Float, 4, 1},    {kLineFeed, 7309, 7309, ValueKind::Float, 4, 1},
        {kSpacing, 7310, 7310, ValueKind::Float, 4, 1},   {kRinged, 7419, 7419, ValueKind::Int, 3, 1},
        {kRadius, 7420, 7420, ValueKind::Float, 4, 1},    {kStartAngle, 7421, 7421, ValueKind::Float, 4, 1},
        {kEndAngle, 7422, 7422, ValueKind::Float, 4, 1},  {kRingType, 7423, 7423, ValueKind::Int, 3, 1},
        {kSystemFont, 7425, 7425, ValueKind::Int, 3, 1},
    };
    // Runs for each object constructed or copied, with the same entries every time.
    Table().Build(kSpecs, qx::appui::Texts());
}

// The first test keeps the unsigned subtraction from wrapping for smaller ids. With the own id
// 0x10000, 0x1000B gives 11 and belongs here, while 0x1000C gives 12 and does not.
bool CGraphTextProperties::CompareId(std::uint32_t id) const
{
    return id >= GetId() && id - GetId() <= kLastSubId;
}

std::unique_ptr<qx::diagram::Property> CGraphTextProperties::Clone() const
{
    return std::make_unique<CGraphTextProperties>(*this);
}

// The sub-ids are plain numbers, not single bits, so one flag bit selects several fields: flags 8
// takes kEndAngle (8), kRingType (9), kSpacing (10) and kSystemFont (11). 0xFF takes all eleven,
// and a low byte of 0 takes none.
void CGraphTextProperties::CopyValues(const Property* source, std::uint32_t flags)
{
    // The cast also gives null for a null source, so that and a property of another class leave
    // the values as they are.
    const auto* s = dynamic_cast<const CGraphTextProperties*>(source);
    if (s == nullptr)
        return;
    const std::uint32_t f = flags & 0xFF;
    auto take = [f](std::uint32_t subId) { return (f & subId) != 0; };
    if (take(kFont))
        m_strFontName = s->m_strFontName;
    if (take(kHeight))
        m_fHeight = s->m_fHeight;
    if (take(kAlignment))
        m_strAlignment = s->m_strAlignment;
    if (take(kLineFeed))
        m_fLineFeed = s->m_fLineFeed;
    if (take(kRinged))
        m_iRinged = s->m_iRinged;
    if (take(kRadius))
        m_fRadius = s->m_fRadius;
    if (take(kStartAngle))
        m_fStartAngle = s->m_fStartAngle;
    if (take(kEndAngle))
        m_fEndAngle = s->m_fEndAngle;
    if (take(kRingType))
        m_iRingType = s->m_iRingType;
    if (take(kSpacing))
        m_fSpacing = s->m_fSpacing;
    if (take(kSystemFont))
        m_iSystemFont = s->m_iSystemFont;
}

bool CGraphTextProperties::IsEqual(const Property& other) const
{
    const auto* o = dynamic_cast<const CGraphTextProperties*>(&other);
    return o != nullptr && o->GetId() == GetId() && Compare(*o);
}

// Looks at the values only, not at the ids, and compares the floats exactly, without a tolerance.
bool CGraphTextProperties::Compare(const CGraphTextProperties& o) const
{
    return m_strFontName == o.m_strFontName && m_fHeight == o.m_fHeight && m_strAlignment == o.m_strAlignment &&
           m_fLineFeed == o.m_fLineFeed && m_fSpacing == o.m_fSpacing && m_iRinged == o.m_iRinged &&
           m_fRadius == o.m_fRadius && m_fStartAngle == o.m_fStartAngle && m_fEndAngle == o.m_fEndAngle &&
           m_iRingType == o.m_iRingType && m_iSystemFont == o.m_iSystemFont;
}

// Null means that the sub-id is no float, whether it is of another kind or out of range;
// RefuseTextKind tells the two apart. A new float sub-value needs a case here to be reached by
// GetFloat and SetFloat.
float* CGraphTextProperties::FloatField(std::uint32_t subId)
{
    switch (subId) {
    case kHeight: return &m_fHeight;
    case kLineFeed: return &m_fLineFeed;
    case kRadius: return &m_fRadius;
    case kStartAngle: return &m_fStartAngle;
    case kEndAngle: return &m_fEndAngle;
    case kSpacing: return &m_fSpacing;
    default: return nullptr;
    }
}

std::int32_t* CGraphTextProperties::IntField(std::uint32_t subId)
{
    switch (subId) {
    case kRinged: return &m_iRinged;
    case kRingType: return &m_iRingType;
    case kSystemFont: return &m_iSystemFont;
    default: return nullptr;
    }
}

std::string* CGraphTextProperties::TextField(std::uint32_t subId)
{
    switch (subId) {
    case kFont: return &m_strFontName;
    case kAlignment: return &m_strAlignment;
    default: return nullptr;
    }
}

bool CGraphTextProperties::GetText(std::uint32_t subId, std::string& value) const
{
    // The lookup is not const because the setter writes through it; the cast lets the getter share
    // it, and the member is only read here.
    const std::string* field = const_cast<CGraphTextProperties*>(this)->TextField(subId);
    if (field == nullptr)
        return RefuseTextKind(subId);
    // Reached only with a member found, so a refused call leaves the caller's value untouched.
    value = *field;
    return true;
}

bool CGraphTextProperties::SetText(std::uint32_t subId, const std::string& value)
{
    std::string* field = TextField(subId);
    if (field == nullptr)
        return RefuseTextKind(subId);
    *field = value;
    return true;
}

bool CGraphTextProperties::GetFloat(std::uint32_t subId, float& value) const
{
    const float* field = const_cast<CGraphTextProperties*>(this)->FloatField(subId);
    if (field == nullptr)
        return RefuseTextKind(subId);
    value = *field;
    return true;
}

bool CGraphTextProperties::SetFloat(std::uint32_t subId, float value)
{
    float* field = FloatField(subId);
    if (field == nullptr)
        return RefuseTextKind(subId);
    *field = value;
    return true;
}

bool CGraphTextProperties::GetInt(std::uint32_t subId, std::int32_t& value) const
{
    const std::int32_t* field = const_cast<CGraphTextProperties*>(this)->IntField(subId);
    if (field == nullptr)
        return RefuseTextKind(subId);
    value = *field;
    return true;
}

bool CGraphTextProperties::SetInt(std::uint32_t subId, std::int32_t value)
{
    std::int32_t* field = IntField(subId);
    if (field == nullptr)
        return RefuseTextKind(subId);
    *field = value;
    return true;
}

// No sub-value is unsigned, so these four throw for 1 to 11, the integer flags included, and give
// false for any other sub-id.
bool CGraphTextProperties::GetUInt(std::uint32_t subId, std::uint32_t&) const { return RefuseTextKind(subId); }
bool CGraphTextProperties::SetUInt(std::uint32_t subId, std::uint32_t) { return RefuseTextKind(subId); }
bool CGraphTextProperties::GetDword(std::uint32_t subId, std::uint32_t&) const { return RefuseTextKind(subId); }
bool CGraphTextProperties::SetDword(std::uint32_t subId, std::uint32_t) { return RefuseTextKind(subId); }

qx::diagram::PropertyValue CGraphTextProperties::GetValue(std::uint32_t subId) const
{
    return Table().GetValue(*this, subId);
}

bool CGraphTextProperties::SetValue(std::uint32_t subId, const qx::diagram::PropertyValue& value)
{
    return Table().SetValue(*this, subId, value);
}

// The values are stored without names or lengths of their own, so the reading half must keep
// exactly the order of the writing half.
void CGraphTextProperties::Serialize(qx::platform::BinArchive& ar)
{
    Property::Serialize(ar);
    if (ar.IsStoring()) {
        // The schema number; the reading half takes it off the archive without looking at its
        // value.
        ar << std::uint32_t{0};
        ar.WriteString(m_strFontName);
        ar << m_fHeight;
        ar.WriteString(m_strAlignment);
        ar << m_fLineFeed << m_fSpacing << m_iRinged << m_fRadius << m_fStartAngle << m_fEndAngle << m_iRingType
           << m_iSystemFont;
        return;
    }
    // Read into a copy, so a cut record leaves the set as it was.
    CGraphTextProperties read(*this);
    // The copy above is made after the base record was read, so the final Assign hands back the
    // base just loaded and not an older one.
    std::uint32_t schema = 0;
    ar >> schema;
    read.m_strFontName = ar.ReadString();
    ar >> read.m_fHeight;
    read.m_strAlignment = ar.ReadString();
    ar >> read.m_fLineFeed >> read.m_fSpacing >> read.m_iRinged >> read.m_fRadius >> read.m_fStartAngle >>
        read.m_fEndAngle >> read.m_iRingType >> read.m_iSystemFont;
    // Reached only when no read above has thrown; until here the eleven values of this object are
    // unchanged.
    Assign(read);
}

// The second value follows the base record directly and has no schema number before it.
void CGraphTwoIntProperty::Serialize(qx::platform::BinArchive& ar)
{
    IntProperty::Serialize(ar);
    if (ar.IsStoring())
        ar << m_iSecond;
    else
        ar >> m_iSecond;
}

std::unique_ptr<qx::diagram::Property> CGraphTwoIntProperty::Clone() const
{
    return std::make_unique<CGraphTwoIntProperty>(*this);
}

// A null source or one of another class changes nothing. Only the two values are taken, so a copy
// between properties with different ids is possible.
void CGraphTwoIntProperty::CopyValues(const Property* source, std::uint32_t)
{
    const auto* s = dynamic_cast<const CGraphTwoIntProperty*>(source);
    if (s == nullptr)
        return;
    SetInt(s->GetInt());
    m_iSecond = s->m_iSecond;
}

bool CGraphTwoIntProperty::IsEqual(const Property& other) const
{
    const auto* o = dynamic_cast<const CGraphTwoIntProperty*>(&other);
    return o != nullptr && o->GetId() == GetId() && o->GetInt() == GetInt() && o->m_iSecond == m_iSecond;
}
