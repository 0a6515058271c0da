/*
 * Keeps one component's fill settings in two arrays indexed by sub-id, one for floats and one for
 * ints, with kIsFloat telling which slot counts. Construction takes defaults from the profile, or
 * from a snapshot that a DefaultsHold keeps on the thread, then tries to build the class's shared
 * table of sub-properties. The virtual accessors check range and kind before touching a slot,
 * while the plain getters check the range alone. Copying, comparing and archiving run over the
 * sub-ids 1 to 22.
 */
#include "app/editorbase/CGraphFillProperties.h"

#include <charconv>
#include <vector>

#include "app/editorbase/IEditorSession.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/AppServices.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/CQxConfig.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ProfileStore.h"
#include "platform/sys/TextCatalog.h"

namespace {

constexpr std::string_view kSection = "Layout\\Filling";

struct SubSpec {
    std::uint32_t id;
    int textId;
    bool isFloat;
};

// In the order the sub-properties are registered.
constexpr SubSpec kSpecs[] = {
    {5, 16114, false},  {7, 16116, false},  {8, 16117, false},  {9, 16118, false},  {1, 16110, true},
    {2, 16111, true},   {3, 16112, true},   {4, 16113, true},   {6, 16115, true},   {10, 16120, false},
    {11, 16121, false}, {12, 16122, false}, {13, 17631, true},  {14, 17632, true},  {15, 17633, true},
    {16, 17634, true},  {17, 17635, true},  {18, 17636, true},  {19, 17637, true},  {20, 17638, false},
    {21, 17639, false}, {22, 17644, false},
};

// The archive's order: 11 and 12 change places.
constexpr std::uint32_t kArchiveOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11,
                                           13, 14, 15, 16, 17, 18, 19, 20, 21, 22};

// Index is the sub-id, so slot 0 is a filler. The flags must agree with isFloat in kSpecs: this
// table picks the array, that one the kind registered for the same sub-id.
constexpr bool kIsFloat[CGraphFillProperties::kCount + 1] = {
    false, true, true, true, true, false, true, false, false, false, false, false,
    false, true, true, true, true, true, true, true, false, false, false};

// As the C library's atof reads a profile text, in the C locale: blanks, then the longest
// number at the front; 0 when there is none.
float ProfileFloat(const qx::platform::ProfileStore& profile, std::string_view entry, std::string_view def)
{
    const std::string text = profile.GetProfileString(kSection, entry, def);
    std::size_t pos = text.find_first_not_of(" \t\n\r\f\v");
    if (pos == std::string::npos)
        return 0.0f;
    // from_chars takes neither leading blanks nor a plus sign, so both are stepped over first: a
    // blank followed by +45.0x gives 45.
    if (text[pos] == '+')
        ++pos;
    double value = 0.0;
    const char* first = text.data() + pos;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    return ec == std::errc() && end != first ? static_cast<float>(value) : 0.0f;
}

// The defaults a new set takes from the profile.
struct ProfileDefaults {
    float lineDistance = 0.0f;
    float outlineDistance = 0.0f;
    float fillDirection = 0.0f;
    float angleOffset = 0.0f;
    int passes = 1;

    static ProfileDefaults Read()
    {
        const qx::platform::ProfileStore& profile = GetAppProfile();
        ProfileDefaults d;
        d.lineDistance = ProfileFloat(profile, "LineDist", "1000.0");
        d.outlineDistance = ProfileFloat(profile, "OutlineDist", "500.0");
        d.fillDirection = ProfileFloat(profile, "FillDir", "0.0");
        d.passes = profile.GetProfileInt(kSection, "Level", 1);
        d.angleOffset = ProfileFloat(profile, "DirOffset", "45.0");
        return d;
    }
};

// holds counts the living DefaultsHold objects of this thread, and values is used while the count
// is above 0. Being thread_local, a hold on one thread does not affect sets made on another.
struct HeldDefaults {
    int holds = 0;
    ProfileDefaults values;
};

thread_local HeldDefaults t_held;

}  // namespace

CGraphFillProperties::DefaultsHold::DefaultsHold()
{
    // Only the outermost hold reads the profile: with two nested, holds goes 0, 1, 2 and the
    // second keeps the first one's values.
    if (t_held.holds++ == 0)
        t_held.values = ProfileDefaults::Read();
}

CGraphFillProperties::DefaultsHold::~DefaultsHold() { --t_held.holds; }

CGraphFillProperties::CGraphFillProperties(std::uint32_t id) : Property(id)
{
    // Sub-ids not assigned below start at 0 through the arrays' initialisers, so kFillingOn starts
    // at 0 while kOutlineOn starts at 1.
    const ProfileDefaults defaults = t_held.holds > 0 ? t_held.values : ProfileDefaults::Read();
    m_floats[kCurveResolution] = 100.0f;
    m_floats[kLineDistance] = defaults.lineDistance;
    m_floats[kOutlineDistance] = defaults.outlineDistance;
    m_floats[kFillDirection] = defaults.fillDirection;
    m_ints[kFillPasses] = defaults.passes;
    m_floats[kAngleOffset] = defaults.angleOffset;
    m_ints[kOutlineOn] = 1;
    m_ints[kFillType] = 1;
    m_ints[kScalable] = 1;
    const qx::shell::AppServices* services = qx::editor::GetEditorServices();
    m_ints[kBidirectional] = services != nullptr ? services->config.GetFillBidirectional() : 1;
    RegisterTable();
}

CGraphFillProperties::CGraphFillProperties(const CGraphFillProperties& other)
    : Property(other), PropertyContainer(other), m_floats(other.m_floats), m_ints(other.m_ints)
{
    // A copy also tries the table, which may still be unbuilt if the texts were missing when the
    // source was made.
    RegisterTable();
}

CGraphFillProperties& CGraphFillProperties::operator=(const CGraphFillProperties& other)
{
    // Values alone are taken over; the base is not assigned, so the target keeps its own id.
    m_floats = other.m_floats;
    m_ints = other.m_ints;
    return *this;
}

qx::diagram::PropertyTable& CGraphFillProperties::Table()
{
    static qx::diagram::PropertyTable table;
    return table;
}

// Sub-properties whose texts do not load stay unregistered (reachable by sub-id only);
// without the first one nothing is registered and the next set tries again.
void CGraphFillProperties::RegisterTable() const
{
    qx::diagram::PropertyTable& table = Table();
    if (table.IsBuilt())
        return;
    const qx::platform::TextCatalog& texts = qx::appui::Texts();
    std::vector<qx::diagram::PropertyEntrySpec> specs;
    for (const SubSpec& spec : kSpecs) {
        if (!texts.Find(spec.textId)) {
            // kFillPasses is the first entry of kSpecs, so this return comes before anything was
            // collected, and Build is not called. A later entry without a text is merely left out,
            // and stays out once the table is built.
            if (spec.id == kFillPasses)
                return;
            continue;
        }
        specs.push_back({spec.id, spec.textId, spec.textId,
                         spec.isFloat ? qx::diagram::ValueKind::Float : qx::diagram::ValueKind::Int,
                         spec.isFloat ? 4 : 22, 1});
    }
    table.Build(specs, texts);
}

bool CGraphFillProperties::IsFloatId(std::uint32_t subId)
{
    return subId >= 1 && subId <= kCount && kIsFloat[subId];
}

bool CGraphFillProperties::CompareId(std::uint32_t id) const
{
    // The first test keeps the unsigned subtraction from wrapping. With the default id 66610 the
    // accepted range is 66610 to 66631.
    return id >= GetId() && id - GetId() <= kCount - 1;
}

std::unique_ptr<qx::diagram::Property> CGraphFillProperties::Clone() const
{
    return std::make_unique<CGraphFillProperties>(*this);
}

void CGraphFillProperties::CopyValues(const Property* source, std::uint32_t mask)
{
    const auto* other = dynamic_cast<const CGraphFillProperties*>(source);
    if (other == nullptr)
        return;
    for (std::uint32_t id = 1; id <= kCount; ++id) {
        // The mask is tested against the bits of the sub-id itself, not one bit per sub-id: mask 8
        // takes 8 to 15, and mask 0xFFFFFFFF takes all 22.
        if ((mask & id) == 0)
            continue;
        m_floats[id] = other->m_floats[id];
        m_ints[id] = other->m_ints[id];
    }
}

bool CGraphFillProperties::IsEqual(const Property& other) const
{
    const auto* o = dynamic_cast<const CGraphFillProperties*>(&other);
    if (o == nullptr || o->GetId() != GetId())
        return false;
    for (std::uint32_t id = 1; id <= kCount; ++id) {
        // Floats are compared exactly, without a tolerance, and the slot of the other kind is
        // ignored.
        if (kIsFloat[id] ? m_floats[id] != o->m_floats[id] : m_ints[id] != o->m_ints[id])
            return false;
    }
    return true;
}

bool CGraphFillProperties::CheckKind(std::uint32_t subId, bool wantFloat) const
{
    if (subId < 1 || subId > kCount)
        return false;
    // A wrong kind throws, while an unknown sub-id is answered with false: GetInt(2, value) throws
    // because 2 is a float, GetInt(23, value) returns false.
    if (kIsFloat[subId] != wantFloat)
        throw qx::diagram::PropertyConversionError(subId);
    return true;
}

bool CGraphFillProperties::GetInt(std::uint32_t subId, std::int32_t& value) const
{
    if (!CheckKind(subId, false))
        return false;
    value = m_ints[subId];
    return true;
}

bool CGraphFillProperties::SetInt(std::uint32_t subId, std::int32_t value)
{
    if (!CheckKind(subId, false))
        return false;
    m_ints[subId] = value;
    return true;
}

bool CGraphFillProperties::GetFloat(std::uint32_t subId, float& value) const
{
    if (!CheckKind(subId, true))
        return false;
    value = m_floats[subId];
    return true;
}

bool CGraphFillProperties::SetFloat(std::uint32_t subId, float value)
{
    if (!CheckKind(subId, true))
        return false;
    m_floats[subId] = value;
    return true;
}

namespace {

// Shared by the six accessors below: no fill value is text or unsigned, so a known sub-id throws
// and others answer false.
bool RefuseFillKind(std::uint32_t subId)
{
    if (subId >= 1 && subId <= CGraphFillProperties::kCount)
        throw qx::diagram::PropertyConversionError(subId);
    return false;
}

}  // namespace

bool CGraphFillProperties::GetText(std::uint32_t subId, std::string&) const { return RefuseFillKind(subId); }
bool CGraphFillProperties::SetText(std::uint32_t subId, const std::string&) { return RefuseFillKind(subId); }
bool CGraphFillProperties::GetUInt(std::uint32_t subId, std::uint32_t&) const { return RefuseFillKind(subId); }
bool CGraphFillProperties::SetUInt(std::uint32_t subId, std::uint32_t) { return RefuseFillKind(subId); }
bool CGraphFillProperties::GetDword(std::uint32_t subId, std::uint32_t&) const { return RefuseFillKind(subId); }
bool CGraphFillProperties::SetDword(std::uint32_t subId, std::uint32_t) { return RefuseFillKind(subId); }

// There is no kind check: for an int sub-id this reads the unused float slot, so callers need to
// choose the getter by IsFloatId.
float CGraphFillProperties::GetFloatValue(std::uint32_t subId) const
{
    return subId >= 1 && subId <= kCount ? m_floats[subId] : 0.0f;
}

std::int32_t CGraphFillProperties::GetIntValue(std::uint32_t subId) const
{
    return subId >= 1 && subId <= kCount ? m_ints[subId] : 0;
}

void CGraphFillProperties::Serialize(qx::platform::BinArchive& ar)
{
    Property::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::uint32_t{0};
        // Storing and loading walk the same order and kinds, so a change to kArchiveOrder or
        // kIsFloat changes the record's layout and breaks the reading of existing records.
        for (std::uint32_t id : kArchiveOrder) {
            if (kIsFloat[id])
                ar << m_floats[id];
            else
                ar << m_ints[id];
        }
        return;
    }
    std::uint32_t schema = 0;
    // The schema number must be read to reach the values; its content does not alter how they are
    // read.
    ar >> schema;
    // Read into a copy, so a cut record leaves the set as it was.
    auto floats = m_floats;
    auto ints = m_ints;
    for (std::uint32_t id : kArchiveOrder) {
        if (kIsFloat[id])
            ar >> floats[id];
        else
            ar >> ints[id];
    }
    m_floats = floats;
    m_ints = ints;
}
