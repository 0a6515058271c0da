/*
 * Stores the projection settings in typed members and serves them by sub-id. IntField and
 * FloatField map a sub-id to its member, and a null result tells the getters and setters that the
 * sub-id is not of that type. A single table describing the entries is shared by all objects and
 * built when the first one is constructed. Reading from an archive fills a copy, which CopyValues
 * then takes over in one step.
 */
#include "app/editorbase/CGraphComponentProperties.h"

#include <cmath>

#include "app/ui/controls/ControlText.h"
#include "platform/sys/BinArchive.h"

CGraphComponentProperties::CGraphComponentProperties(std::uint32_t id) : Property(id)
{
    RegisterProperties();
}

CGraphComponentProperties::CGraphComponentProperties(const CGraphComponentProperties& other)
    : Property(other),
      PropertyContainer(other),
      m_nKind(other.m_nKind),
      m_fRotation{other.m_fRotation[0], other.m_fRotation[1], other.m_fRotation[2]},
      m_fRadius{other.m_fRadius[0], other.m_fRadius[1], other.m_fRadius[2]},
      m_fCentre{other.m_fCentre[0], other.m_fCentre[1], other.m_fCentre[2]},
      m_nScaleY(other.m_nScaleY),
      m_nScaleX(other.m_nScaleX),
      m_nRotate(other.m_nRotate)
{
    RegisterProperties();
}

// Created on first use, so it exists even for an object constructed during static initialisation.
qx::diagram::PropertyTable& CGraphComponentProperties::Table()
{
    static qx::diagram::PropertyTable table;
    return table;
}

// Runs in each constructor, but after the first build it returns at once.
void CGraphComponentProperties::RegisterProperties()
{
    qx::diagram::PropertyTable& table = Table();
    if (table.IsBuilt())
        return;
    using qx::diagram::ValueKind;
    // All entries carry value type 22, the float ones too.
    static const qx::diagram::PropertyEntrySpec kSpecs[] = {
        {kKind, 7353, 7353, ValueKind::Int, 22, 1},        {kCentreX, 7343, 7343, ValueKind::Float, 22, 1},
        {kCentreY, 7344, 7344, ValueKind::Float, 22, 1},   {kCentreZ, 7346, 7346, ValueKind::Float, 22, 1},
        {kRadiusX, 7347, 7347, ValueKind::Float, 22, 1},   {kRadiusY, 7348, 7348, ValueKind::Float, 22, 1},
        {kRadiusZ, 7349, 7349, ValueKind::Float, 22, 1},   {kRotationX, 7350, 7350, ValueKind::Float, 22, 1},
        {kRotationY, 7351, 7351, ValueKind::Float, 22, 1}, {kRotationZ, 7352, 7352, ValueKind::Float, 22, 1},
        {kScaleX, 7354, 7354, ValueKind::Int, 22, 1},      {kScaleY, 7355, 7355, ValueKind::Int, 22, 1},
        {kRotate, 7356, 7356, ValueKind::Int, 22, 1},
    };
    table.Build(kSpecs, qx::appui::Texts());
}

std::unique_ptr<qx::diagram::Property> CGraphComponentProperties::Clone() const
{
    return std::make_unique<CGraphComponentProperties>(*this);
}

// The mask is only tested for zero: any other value copies all the settings. The id is not copied,
// and a null source or one of another type changes nothing.
void CGraphComponentProperties::CopyValues(const Property* source, std::uint32_t mask)
{
    const auto* s = dynamic_cast<const CGraphComponentProperties*>(source);
    if (s == nullptr || mask == 0)
        return;
    m_nKind = s->m_nKind;
    for (int i = 0; i < 3; ++i) {
        m_fRotation[i] = s->m_fRotation[i];
        m_fRadius[i] = s->m_fRadius[i];
        m_fCentre[i] = s->m_fCentre[i];
    }
    m_nScaleY = s->m_nScaleY;
    m_nScaleX = s->m_nScaleX;
    m_nRotate = s->m_nRotate;
}

// Objects with different ids are unequal even if their values match. Floats are compared exactly,
// without a tolerance.
bool CGraphComponentProperties::IsEqual(const Property& other) const
{
    const auto* o = dynamic_cast<const CGraphComponentProperties*>(&other);
    if (o == nullptr || o->GetId() != GetId())
        return false;
    for (int i = 0; i < 3; ++i) {
        if (m_fRotation[i] != o->m_fRotation[i] || m_fRadius[i] != o->m_fRadius[i] || m_fCentre[i] != o->m_fCentre[i])
            return false;
    }
    return m_nKind == o->m_nKind && m_nScaleY == o->m_nScaleY && m_nScaleX == o->m_nScaleX && m_nRotate == o->m_nRotate;
}

std::int32_t* CGraphComponentProperties::IntField(std::uint32_t subId)
{
    switch (subId) {
    case kKind: return &m_nKind;
    case kScaleX: return &m_nScaleX;
    case kScaleY: return &m_nScaleY;
    case kRotate: return &m_nRotate;
    default: return nullptr;
    }
}

// Relies on the three sub-ids of each group being consecutive: kCentreX gives index 0, kCentreX +
// 1 gives index 1. Renumbering them would reach the wrong element.
float* CGraphComponentProperties::FloatField(std::uint32_t subId)
{
    if (subId >= kCentreX && subId <= kCentreZ)
        return &m_fCentre[subId - kCentreX];
    if (subId >= kRadiusX && subId <= kRadiusZ)
        return &m_fRadius[subId - kRadiusX];
    if (subId >= kRotationX && subId <= kRotationZ)
        return &m_fRotation[subId - kRotationX];
    return nullptr;
}

// The const_cast lets one lookup serve readers and writers; the member is only read here.
bool CGraphComponentProperties::GetInt(std::uint32_t subId, std::int32_t& value) const
{
    const std::int32_t* field = const_cast<CGraphComponentProperties*>(this)->IntField(subId);
    if (field == nullptr)
        return false;
    value = *field;
    return true;
}

bool CGraphComponentProperties::SetInt(std::uint32_t subId, std::int32_t value)
{
    std::int32_t* field = IntField(subId);
    if (field == nullptr)
        return false;
    *field = value;
    return true;
}

// Serves the float members only and leaves value alone for others; GetValue reads the integer ones
// as floats too.
bool CGraphComponentProperties::GetFloat(std::uint32_t subId, float& value) const
{
    const float* field = const_cast<CGraphComponentProperties*>(this)->FloatField(subId);
    if (field == nullptr)
        return false;
    value = *field;
    return true;
}

bool CGraphComponentProperties::SetFloat(std::uint32_t subId, float value)
{
    // The kind is the one integer setting that can be set as a float: 2.9 is stored as 2. The
    // range test must come before the cast, since converting a float that does not fit into an int
    // is undefined.
    if (subId == kKind) {
        // Truncated toward zero; out of the int range it is no kind at all.
        if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f)
            return false;
        m_nKind = static_cast<std::int32_t>(value);
        return true;
    }
    float* field = FloatField(subId);
    if (field == nullptr)
        return false;
    *field = value;
    return true;
}

// Reads either type as a float. An unknown sub-id gives 0, which looks like a stored 0; GetInt and
// GetFloat report the difference. Large integers lose precision: 16777217 comes back as 16777216.
float CGraphComponentProperties::GetValue(std::uint32_t subId) const
{
    if (const float* f = const_cast<CGraphComponentProperties*>(this)->FloatField(subId))
        return *f;
    if (const std::int32_t* i = const_cast<CGraphComponentProperties*>(this)->IntField(subId))
        return static_cast<float>(*i);
    return 0.0f;
}

// The stored order is kind, rotation, centre, radius and then the switches, which is not the order
// of the table, and both branches have to match it.
void CGraphComponentProperties::Serialize(qx::platform::BinArchive& ar)
{
    Property::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::uint32_t{0} << m_nKind;
        for (float v : m_fRotation)
            ar << v;
        for (float v : m_fCentre)
            ar << v;
        for (float v : m_fRadius)
            ar << v;
        ar << m_nScaleX << m_nScaleY << m_nRotate;
        return;
    }
    // Read into a copy, so a cut record leaves the set as it was.
    std::uint32_t schema = 0;
    ar >> schema;
    // Made after the base class has read its part, so the copy already carries that state.
    CGraphComponentProperties read(*this);
    ar >> read.m_nKind;
    for (float& v : read.m_fRotation)
        ar >> v;
    for (float& v : read.m_fCentre)
        ar >> v;
    for (float& v : read.m_fRadius)
        ar >> v;
    ar >> read.m_nScaleX >> read.m_nScaleY >> read.m_nRotate;
    // Any mask other than 0 would do; this is the point where the new values take effect together.
    CopyValues(&read, ~0u);
}
