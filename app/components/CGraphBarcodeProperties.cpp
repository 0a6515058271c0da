/*
 * Stores barcode settings and offers them to generic code by numeric id, driven by two static
 * tables. The field table pairs each member with its change-mask bits; assignment, masked copying,
 * comparison and archiving all walk it. Reads and writes by id go through FindAccessor, which
 * tries the code-type groups, then a few special entries, then a process-wide map of registered
 * accessors. The first successful construction fills that map, since its names come from the text
 * catalogue. Whichever pointer an accessor lacks decides which calls throw.
 */
#include "app/components/CGraphBarcodeProperties.h"

#include <cstring>

#include "app/ui/controls/ControlText.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/TextCatalog.h"

namespace {

using Set = CGraphBarcodeProperties;

// A field, by the change-mask bits that name it.
struct Field {
    // Masks need not be unique: 0x2000000 names five fields here, from the frame switch to the
    // Aztec layers, so one bit can select several members at once.
    std::uint32_t mask;
    // I, F and B each set exactly one of the three pointers. Users test int, then float, and take
    // byte as what remains, so an entry with none set would apply a null member pointer.
    int Set::*intMember = nullptr;
    float Set::*floatMember = nullptr;
    unsigned char Set::*byteMember = nullptr;
};

constexpr Field I(std::uint32_t mask, int Set::*m) { return {mask, m, nullptr, nullptr}; }
constexpr Field F(std::uint32_t mask, float Set::*m) { return {mask, nullptr, m, nullptr}; }
constexpr Field B(std::uint32_t mask, unsigned char Set::*m) { return {mask, nullptr, nullptr, m}; }

// In archive order; 0x2800 and 0x3000 are taken over by either of their bits.
const Field kFields[] = {
    I(0x1, &Set::m_iCodeType),
    F(0x2, &Set::m_fModuleWidth),
    F(0x4, &Set::m_fHeight),
    F(0x8, &Set::m_fQuietZone),
    I(0x10, &Set::m_iInverted),
    I(0x20, &Set::m_iTextPosition),
    I(0x40, &Set::m_iCheckDigit),
    I(0x10000, &Set::m_iShowCheckDigit),
    F(0x80, &Set::m_fModuleGapRatio),
    F(0x100, &Set::m_fWideNarrowRatio),
    F(0x200, &Set::m_fSeparatorRatio),
    F(0x20000, &Set::m_fRssRowValue),
    I(0x40000, &Set::m_iRssSegments),
    B(0x80000, &Set::m_bComposite),
    F(0x100000, &Set::m_fSeparatorRowHeight),
    F(0x200000, &Set::m_fCompositeHeight),
    F(0x400000, &Set::m_fCompositeQuietZone),
    B(0x800000, &Set::m_bLinearPart),
    I(0x400, &Set::m_iIdMatrixType),
    I(0x800, &Set::m_iRows),
    I(0x1000, &Set::m_iColumns),
    I(0x2000, &Set::m_iFillInverted),
    I(0x3000, &Set::m_iFillScalable),
    I(0x4000, &Set::m_iRepresentation),
    I(0x8000, &Set::m_iTextType),
    I(0x1000000, &Set::m_iFrame),
    I(0x2000000, &Set::m_iFrameTopBottomOnly),
    I(0x4000000, &Set::m_iFrameOwnLineWidth),
    F(0x8000000, &Set::m_fFrameLineWidth),
    I(0x2000000, &Set::m_iQrVersion),
    I(0x4000000, &Set::m_iQrLevel),
    I(0x8000000, &Set::m_iQrMode),
    B(0x1000000, &Set::m_bQrCaseSensitive),
    I(0x20000000, &Set::m_iBc128Mode),
    F(0x40000000, &Set::m_fJumpDistance),
    F(0x80000000, &Set::m_fLineDisplacement),
    B(0x1000000, &Set::m_bGpFlag),
    F(0x2000000, &Set::m_fExtraValue),
    F(0x1000000, &Set::m_fGap),
    B(0x2000000, &Set::m_bDotCodeLiteral),
    I(0x1000000, &Set::m_iAztecMode),
    I(0x2000000, &Set::m_iAztecLayers),
    I(0x4000000, &Set::m_iErrorCorrection),
    I(0x1000000, &Set::m_iCompaction),
    B(0x2800, &Set::m_bDotCodeRowColModeFixed),
};

// The mask that takes over every field.
constexpr std::uint32_t kAllFields = 0xffff;

// Copies the one member that f points at; f.intMember is looked up first and then applied to each
// object. Byte members are flags and arrive as 0 or 1, so a source byte of 5 is stored as 1.
void CopyField(Set& to, const Set& from, const Field& f)
{
    if (f.intMember != nullptr)
        to.*f.intMember = from.*f.intMember;
    else if (f.floatMember != nullptr)
        to.*f.floatMember = from.*f.floatMember;
    else
        to.*f.byteMember = from.*f.byteMember != 0 ? 1 : 0;
}

// Compares without a tolerance: floats must match exactly, and a NaN makes two sets differ, even a
// set and its own copy.
bool SameField(const Set& a, const Set& b, const Field& f)
{
    if (f.intMember != nullptr)
        return a.*f.intMember == b.*f.intMember;
    if (f.floatMember != nullptr)
        return a.*f.floatMember == b.*f.floatMember;
    return a.*f.byteMember == b.*f.byteMember;
}

using A = CGraphBarcodeProperties::Accessor;
constexpr int kInt = CGraphBarcodeProperties::kVtInt;
constexpr int kR4 = CGraphBarcodeProperties::kVtR4;
constexpr int kBool = CGraphBarcodeProperties::kVtBool;

// The float pointers stay null, and that is what makes GetFloat and SetFloat throw for an int id.
// The name stays empty until RegisterAccessor fills it. Byte flags use this form too, because
// their getters and setters work in int.
A IntAccessor(std::uint32_t subId, int text, int type, int (Set::*get)() const, void (Set::*set)(int))
{
    A a;
    a.subId = subId;
    a.textId = text;
    a.valueType = type;
    a.getInt = get;
    a.setInt = set;
    return a;
}

// The counterpart for floats: the int pointers stay null, so integer calls on such an id throw.
A FloatAccessor(std::uint32_t subId, int text, float (Set::*get)() const, void (Set::*set)(float))
{
    A a;
    a.subId = subId;
    a.textId = text;
    a.valueType = kR4;
    a.getFloat = get;
    a.setFloat = set;
    return a;
}

// The registrations in their fixed order.
std::vector<A> Registrations()
{
    // The order matters twice. The first entry, the code type, decides whether a table is built at
    // all, and for a repeated sub-id the last entry whose text is found stays. For 0x8000000 that
    // is the QR mode, which replaces the frame line width.
    return {
        IntAccessor(0x1, 7323, kInt, &Set::GetCodeType, &Set::SetCodeType),
        FloatAccessor(0x2, 7324, &Set::GetModuleWidth, &Set::SetModuleWidth),
        FloatAccessor(0x4, 7325, &Set::GetHeight, &Set::SetHeight),
        FloatAccessor(0x8, 7326, &Set::GetQuietZone, &Set::SetQuietZone),
        FloatAccessor(0x2000000, 7809, &Set::GetExtraValue, &Set::SetExtraValue),
        IntAccessor(0x10, 7327, kInt, &Set::GetInverted, &Set::SetInverted),
        IntAccessor(0x1000000, 7393, kInt, &Set::GetFrame, &Set::SetFrame),
        IntAccessor(0x2000000, 7393, kBool, &Set::GetFrameTopBottomOnly, &Set::SetFrameTopBottomOnly),
        IntAccessor(0x4000000, 7393, kBool, &Set::GetFrameOwnLineWidth, &Set::SetFrameOwnLineWidth),
        FloatAccessor(0x8000000, 7393, &Set::GetFrameLineWidth, &Set::SetFrameLineWidth),
        IntAccessor(0x2000000, 7395, kInt, &Set::GetQrVersion, &Set::SetQrVersion),
        IntAccessor(0x4000000, 7397, kInt, &Set::GetQrLevel, &Set::SetQrLevel),
        IntAccessor(0x8000000, 7399, kInt, &Set::GetQrMode, &Set::SetQrMode),
        IntAccessor(0x1000000, 7401, kBool, &Set::GetQrCaseSensitive, &Set::SetQrCaseSensitive),
        IntAccessor(0x20000000, 7403, kInt, &Set::GetBc128Mode, &Set::SetBc128Mode),
        IntAccessor(0x20, 7328, kInt, &Set::GetTextPosition, &Set::SetTextPosition),
        IntAccessor(0x40, 7329, kInt, &Set::GetCheckDigit, &Set::SetCheckDigit),
        FloatAccessor(0x80, 7330, &Set::GetModuleGapRatio, &Set::SetModuleGapRatio),
        FloatAccessor(0x100, 7331, &Set::GetWideNarrowRatio, &Set::SetWideNarrowRatio),
        FloatAccessor(0x200, 7332, &Set::GetSeparatorRatio, &Set::SetSeparatorRatio),
        IntAccessor(0x400, 7333, kInt, &Set::GetIdMatrixType, &Set::SetIdMatrixType),
        IntAccessor(0x800, 7334, kInt, &Set::GetRows, &Set::SetRows),
        IntAccessor(0x1000, 7335, kInt, &Set::GetColumns, &Set::SetColumns),
        IntAccessor(0x2800, 7407, kInt, &Set::GetDotCodeRowColModeFixed, &Set::SetDotCodeRowColModeFixed),
        IntAccessor(0x2000, 7336, kInt, &Set::GetFillInverted, &Set::SetFillInverted),
        IntAccessor(0x3000, 7337, kInt, &Set::GetFillScalable, &Set::SetFillScalable),
        IntAccessor(0x4000, 7338, kInt, &Set::GetRepresentation, &Set::SetRepresentation),
        IntAccessor(0x8000, 7339, kInt, &Set::GetTextType, &Set::SetTextType),
        FloatAccessor(0x40000000, 7807, &Set::GetJumpDistance, &Set::SetJumpDistance),
        FloatAccessor(0x80000000, 7806, &Set::GetLineDisplacement, &Set::SetLineDisplacement),
        FloatAccessor(0x1000000, 7810, &Set::GetGap, &Set::SetGap),
        IntAccessor(0x2000000, 7812, kBool, &Set::GetDotCodeLiteral, &Set::SetDotCodeLiteral),
        IntAccessor(0x1000000, 7813, kR4, &Set::GetAztecMode, &Set::SetAztecMode),
        IntAccessor(0x2000000, 7814, kR4, &Set::GetAztecLayers, &Set::SetAztecLayers),
        IntAccessor(0x4000000, 7815, kR4, &Set::GetErrorCorrection, &Set::SetErrorCorrection),
        IntAccessor(0x1000000, 7816, kR4, &Set::GetCompaction, &Set::SetCompaction),
    };
}

CGraphBarcodeProperties::AccessorTable& Table()
{
    // Created on first use, so a set constructed during static initialisation of another source
    // file still finds a live map.
    static CGraphBarcodeProperties::AccessorTable table;
    return table;
}

// Turns true only after the finished map is in place, so it also means that the map can be read.
bool g_tableBuilt = false;

}  // namespace

CGraphBarcodeProperties::CGraphBarcodeProperties(std::uint32_t id) : Property(id) { RegisterProperties(); }

// Members start from their defaults and are then overwritten through the field table. A new member
// must therefore be added to kFields: otherwise copies keep its default, IsEqual ignores it and
// Serialize leaves it out.
CGraphBarcodeProperties::CGraphBarcodeProperties(const CGraphBarcodeProperties& source) : Property(source)
{
    *this = source;
    RegisterProperties();
}

// Base class data is not touched, which is how the target keeps its own id. Assigning a set to
// itself is harmless.
CGraphBarcodeProperties& CGraphBarcodeProperties::operator=(const CGraphBarcodeProperties& source)
{
    for (const Field& f : kFields)
        CopyField(*this, source, f);
    return *this;
}

bool CGraphBarcodeProperties::RegisterAccessor(AccessorTable& table, const Accessor& accessor,
                                               const qx::platform::TextCatalog& texts)
{
    // Looked up before the table is touched, so a missing text leaves an earlier entry for the
    // same sub-id in place.
    std::optional<std::string> name = texts.Find(accessor.textId);
    if (!name)
        return false;
    Accessor entry = accessor;
    entry.name = *name;
    table[entry.subId] = std::move(entry);
    return true;
}

void CGraphBarcodeProperties::RegisterProperties()
{
    if (g_tableBuilt)
        return;
    const qx::platform::TextCatalog& texts = qx::appui::Texts();
    const std::vector<Accessor> all = Registrations();
    // Filled locally first, so giving up on the first entry leaves the shared map unchanged.
    AccessorTable table;
    // Only the first registration decides whether the table is built.
    if (!RegisterAccessor(table, all.front(), texts))
        return;
    // The result is ignored on purpose of the loop: a later entry without a text is left out and
    // the rest still register.
    for (std::size_t i = 1; i < all.size(); ++i)
        RegisterAccessor(table, all[i], texts);
    // The contents move into the existing static object, so a reference handed out earlier by
    // GetAccessorTable now sees the filled map.
    Table() = std::move(table);
    g_tableBuilt = true;
}

// Tries the build itself, so it works before any set exists; if the build fails, the caller gets
// an empty map.
const CGraphBarcodeProperties::AccessorTable& CGraphBarcodeProperties::GetAccessorTable()
{
    RegisterProperties();
    return Table();
}

// Resolves a shared bit for one code type. The groups carry no text id or name, as they serve
// reads and writes by id and are not registered. For example, 0x4000000 is the QR level for type 7
// and error correction for type 11, but gives null for type 9.
const CGraphBarcodeProperties::Accessor* CGraphBarcodeProperties::FindSharedAccessor(std::uint32_t subId,
                                                                                     int codeType)
{
    using Group = std::map<std::uint32_t, Accessor>;
    static const Group qr = {
        {0x1000000, IntAccessor(0x1000000, 0, kBool, &Set::GetQrCaseSensitive, &Set::SetQrCaseSensitive)},
        {0x2000000, IntAccessor(0x2000000, 0, kInt, &Set::GetQrVersion, &Set::SetQrVersion)},
        {0x4000000, IntAccessor(0x4000000, 0, kInt, &Set::GetQrLevel, &Set::SetQrLevel)},
        {0x8000000, IntAccessor(0x8000000, 0, kInt, &Set::GetQrMode, &Set::SetQrMode)},
    };
    static const Group dotCode = {
        {0x1000000, FloatAccessor(0x1000000, 0, &Set::GetGap, &Set::SetGap)},
        {0x2000000, IntAccessor(0x2000000, 0, kBool, &Set::GetDotCodeLiteral, &Set::SetDotCodeLiteral)},
    };
    // KeepFrame has an empty body, so SetInt on 0x1000000 for type 10 reports success while the
    // frame value stays as it was.
    static const Group bearer = {
        {0x1000000, IntAccessor(0x1000000, 0, kInt, &Set::GetFrame, &Set::KeepFrame)},
        {0x2000000, IntAccessor(0x2000000, 0, kBool, &Set::GetFrameTopBottomOnly, &Set::SetFrameTopBottomOnly)},
        {0x4000000, IntAccessor(0x4000000, 0, kBool, &Set::GetFrameOwnLineWidth, &Set::SetFrameOwnLineWidth)},
        {0x8000000, FloatAccessor(0x8000000, 0, &Set::GetFrameLineWidth, &Set::SetFrameLineWidth)},
    };
    static const Group pdf417 = {
        {0x1000000, IntAccessor(0x1000000, 0, kInt, &Set::GetCompaction, &Set::SetCompaction)},
        {0x4000000, IntAccessor(0x4000000, 0, kInt, &Set::GetErrorCorrection, &Set::SetErrorCorrection)},
    };
    static const Group rssLimited = {
        {0x1000000, IntAccessor(0x1000000, 0, kBool, &Set::GetGpFlag, &Set::SetGpFlag)},
        {0x2000000, FloatAccessor(0x2000000, 0, &Set::GetExtraValue, &Set::SetExtraValue)},
    };
    // The fallback for every code type the switch does not list, including values outside the
    // known range.
    const Group* group = &rssLimited;
    switch (codeType) {
    case 7:
    case 8: group = &qr; break;
    case 9: group = &dotCode; break;
    case 10: group = &bearer; break;
    case 11: group = &pdf417; break;
    default: break;
    }
    auto it = group->find(subId);
    return it != group->end() ? &it->second : nullptr;
}

// Returns null for an unknown id, which the four public calls turn into false. Several fields,
// such as the RSS and composite values, have no accessor, so they are reached through the members,
// copying or the archive.
const CGraphBarcodeProperties::Accessor* CGraphBarcodeProperties::FindAccessor(std::uint32_t subId) const
{
    // Tested for equality, not by bits: a combination such as 0x3000000 goes on to the map
    // lookups. These ids must be settled here, because the registered map holds one entry per id
    // whatever the code type.
    if (subId == 0x1000000 || subId == 0x2000000 || subId == 0x4000000 || subId == 0x8000000)
        return FindSharedAccessor(subId, m_iCodeType);
    // Ids whose by-id answer differs from their registration: 512 reads and writes the
    // module/gap field; the DotCode fixed flag reads as an int but is not written by id
    // (SetInt); the swipe values are written as floats but not read by id.
    static const std::map<std::uint32_t, Accessor> special = [] {
        std::map<std::uint32_t, Accessor> m;
        m[0x200] = FloatAccessor(0x200, 7332, &Set::GetModuleGapRatio, &Set::SetModuleGapRatio);
        // With no setter here, SetInt relies on its own early test for this id to return false;
        // SetFloat throws, since the float pointers are null as well.
        m[0x2800] = IntAccessor(0x2800, 7407, kInt, &Set::GetDotCodeRowColModeFixed, nullptr);
        // The missing getter makes GetFloat throw instead of returning false, because the id
        // itself is known.
        m[0x40000000] = FloatAccessor(0x40000000, 7807, nullptr, &Set::SetJumpDistance);
        m[0x80000000] = FloatAccessor(0x80000000, 7806, nullptr, &Set::SetLineDisplacement);
        return m;
    }();
    // Must come before the registered map, which has entries of its own under these same ids.
    if (auto s = special.find(subId); s != special.end())
        return &s->second;
    // Read directly, without a build attempt, because constructing this object already made one.
    // If that failed, the shared and special ids still answer and the others give null.
    const AccessorTable& table = Table();
    auto it = table.find(subId);
    return it != table.end() ? &it->second : nullptr;
}

// False means an unknown id, an exception means an id of the wrong kind; in both cases value is
// left untouched.
bool CGraphBarcodeProperties::GetInt(std::uint32_t subId, std::int32_t& value) const
{
    const Accessor* a = FindAccessor(subId);
    if (a == nullptr)
        return false;
    if (a->getInt == nullptr)
        throw qx::diagram::PropertyConversionError(subId);
    value = (this->*a->getInt)();
    return true;
}

bool CGraphBarcodeProperties::SetInt(std::uint32_t subId, std::int32_t value)
{
    // The order of checks matters: an unknown id gives false, the refused flag gives false, and
    // only then does a missing setter throw. Values are not range checked, but flag setters reduce
    // them to 0 or 1.
    const Accessor* a = FindAccessor(subId);
    if (a == nullptr)
        return false;
    // The DotCode fixed flag is an int field that refuses an int write by id.
    if (subId == 0x2800)
        return false;
    if (a->setInt == nullptr)
        throw qx::diagram::PropertyConversionError(subId);
    (this->*a->setInt)(value);
    return true;
}

bool CGraphBarcodeProperties::GetFloat(std::uint32_t subId, float& value) const
{
    const Accessor* a = FindAccessor(subId);
    if (a == nullptr)
        return false;
    if (a->getFloat == nullptr)
        throw qx::diagram::PropertyConversionError(subId);
    value = (this->*a->getFloat)();
    return true;
}

bool CGraphBarcodeProperties::SetFloat(std::uint32_t subId, float value)
{
    const Accessor* a = FindAccessor(subId);
    if (a == nullptr)
        return false;
    if (a->setFloat == nullptr)
        throw qx::diagram::PropertyConversionError(subId);
    (this->*a->setFloat)(value);
    return true;
}

// The range includes its upper end: for the default id 65584, ids up to 65584 + 16384 = 81968
// match and 81969 does not.
bool CGraphBarcodeProperties::CompareId(std::uint32_t id) const
{
    return id >= GetId() && id - GetId() <= kIdRange;
}

std::unique_ptr<qx::diagram::Property> CGraphBarcodeProperties::Clone() const
{
    return std::make_unique<CGraphBarcodeProperties>(*this);
}

void CGraphBarcodeProperties::CopyValues(const Property* source, std::uint32_t mask)
{
    // A null source or a property of another class gives null here, and the call then changes
    // nothing.
    const auto* from = dynamic_cast<const CGraphBarcodeProperties*>(source);
    if (from == nullptr)
        return;
    // The all-fields value needs its own test, because as plain bits 0xffff would miss fields
    // named by higher bits, such as 0x10000. Otherwise any shared bit is enough: 0x800 copies the
    // rows and also the DotCode fixed flag, whose mask is 0x2800.
    for (const Field& f : kFields)
        if (mask == kAllFields || (mask & f.mask) != 0)
            CopyField(*this, *from, f);
}

bool CGraphBarcodeProperties::IsEqual(const Property& other) const
{
    // Sets with the same values but different ids count as different, unlike in assignment, which
    // ignores the id.
    const auto* set = dynamic_cast<const CGraphBarcodeProperties*>(&other);
    if (set == nullptr || set->GetId() != GetId())
        return false;
    for (const Field& f : kFields)
        if (!SameField(*this, *set, f))
            return false;
    return true;
}

void CGraphBarcodeProperties::Serialize(qx::platform::BinArchive& ar)
{
    // The base part comes first in both directions, so reading meets the data in the order it was
    // written.
    Property::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::uint32_t{0};
        // The record has no field tags or count, so the table order and each entry's type are the
        // format. Reordering, inserting or retyping an entry changes how existing records are
        // read.
        for (const Field& f : kFields) {
            // Written as a fixed 32-bit value, so the record does not depend on the size of int.
            if (f.intMember != nullptr)
                ar << static_cast<std::int32_t>(this->*f.intMember);
            else if (f.floatMember != nullptr)
                ar << this->*f.floatMember;
            else
                ar << static_cast<std::uint8_t>(this->*f.byteMember != 0 ? 1 : 0);
        }
        return;
    }
    std::uint32_t schema = 0;
    // The value is not used, but it has to be read to bring the archive to the first field.
    ar >> schema;
    // Into a copy, so a cut record leaves the set as it was.
    CGraphBarcodeProperties read(GetId());
    for (const Field& f : kFields) {
        if (f.intMember != nullptr) {
            std::int32_t v = 0;
            ar >> v;
            read.*f.intMember = v;
        } else if (f.floatMember != nullptr) {
            ar >> read.*f.floatMember;
        } else {
            // Any non-zero byte is loaded as 1, matching what CopyField and the storing branch
            // produce.
            std::uint8_t v = 0;
            ar >> v;
            read.*f.byteMember = v != 0 ? 1 : 0;
        }
    }
    *this = read;
}
