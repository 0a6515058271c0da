/*
 * Keeps the nineteen values of a matrix record together with a flag array that has its own
 * dimensions. Access by sub-id runs through KindOf, which decides whether a typed getter or setter
 * may touch the field; text is parsed by kind and passes through SetValue, which normalises it and
 * hands it to the shared property table. That table is filled when records are constructed, until
 * a build succeeds. Setting a count through SetInt resizes the flags before the count is stored.
 * Loading fills a separate record first and takes over its values and flags at the end.
 */
#include "app/matrix/CGraphMatrixProperties.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "app/ui/controls/ControlText.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"
#include "platform/sys/TextCatalog.h"

using qx::diagram::PropertyValue;

namespace {

// The kit's value types: text for the first two entries, single float for the others.
constexpr int kTypeText = 8;
constexpr int kTypeFloat = 4;

// Every new cell starts with flag 1. The count must not be negative, since it is cast to an
// unsigned size.
std::unique_ptr<std::uint8_t[]> NewFlags(long long count)
{
    auto flags = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(count));
    std::memset(flags.get(), 1, static_cast<std::size_t>(count));
    return flags;
}

// Accepts the text only if the number uses all of it: "12" passes, while "12a", "12 ", " 12" and
// an empty text fail. A number too large for T fails through ec.
template <class T>
bool ParseWhole(std::string_view text, T& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Set only after the shared table reports itself built, and never cleared, so later constructors
// skip the work.
bool g_tableBuilt = false;

}  // namespace

CGraphMatrixProperties::CGraphMatrixProperties(std::uint32_t id) : Property(id)
{
    // The flag grid starts at 0 by 0. The first call finds no rows and only records 3 columns; the
    // second then allocates 3 * 3 = 9 flags. The columns must be known before the rows can size
    // anything.
    ResizeColumns(nColumns);
    ResizeRows(nRows);
    InitPropertyTable();
}

CGraphMatrixProperties::CGraphMatrixProperties(const CGraphMatrixProperties& other)
    : Property(other), PropertyContainer(other)
{
    CopyFieldsFrom(other);
    nFlagColumns = other.nFlagColumns;
    nFlagRows = other.nFlagRows;
    if (other.pCellFlags) {
        // The size comes from the flag dimensions, not from nColumns and nRows, because CopyValues
        // can make the two differ.
        const auto count = static_cast<std::size_t>(nFlagColumns) * static_cast<std::size_t>(nFlagRows);
        pCellFlags = std::make_unique<std::uint8_t[]>(count);
        std::memcpy(pCellFlags.get(), other.pCellFlags.get(), count);
    }
    InitPropertyTable();
}

CGraphMatrixProperties::~CGraphMatrixProperties() = default;

// Copies the values but not the flags. The copy constructor, CopyValues and loading all rely on
// this list, so a new field has to be added here as well as in IsEqual and Serialize.
void CGraphMatrixProperties::CopyFieldsFrom(const CGraphMatrixProperties& s)
{
    nReferencePoint = s.nReferencePoint;
    fOffsetCellToFrameX = s.fOffsetCellToFrameX;
    fOffsetCellToFrameY = s.fOffsetCellToFrameY;
    fOffsetCellToCellX = s.fOffsetCellToCellX;
    fOffsetCellToCellY = s.fOffsetCellToCellY;
    fCellWidth = s.fCellWidth;
    fCellHeight = s.fCellHeight;
    nCellOrientation = s.nCellOrientation;
    fInterleaveX = s.fInterleaveX;
    fInterleaveY = s.fInterleaveY;
    nGroupX = s.nGroupX;
    nGroupY = s.nGroupY;
    fOffsetGroupX = s.fOffsetGroupX;
    fOffsetGroupY = s.fOffsetGroupY;
    nGroupAlignmentX = s.nGroupAlignmentX;
    nGroupAlignmentY = s.nGroupAlignmentY;
    nColumns = s.nColumns;
    nRows = s.nRows;
    nMarkingOrder = s.nMarkingOrder;
}

std::unique_ptr<qx::diagram::Property> CGraphMatrixProperties::Clone() const
{
    return std::make_unique<CGraphMatrixProperties>(*this);
}

void CGraphMatrixProperties::CopyValues(const Property* source, std::uint32_t /*mask*/)
{
    // A null source or one of another class changes nothing. The mask plays no part; all nineteen
    // values are copied.
    if (const auto* s = dynamic_cast<const CGraphMatrixProperties*>(source))
        CopyFieldsFrom(*s);
}

bool CGraphMatrixProperties::IsEqual(const Property& other) const
{
    const auto* o = dynamic_cast<const CGraphMatrixProperties*>(&other);
    // Floats are compared exactly, so a record holding a NaN is not even equal to itself.
    return o != nullptr && o->GetId() == GetId() && nReferencePoint == o->nReferencePoint &&
           fOffsetCellToFrameX == o->fOffsetCellToFrameX && fOffsetCellToFrameY == o->fOffsetCellToFrameY &&
           fOffsetCellToCellX == o->fOffsetCellToCellX && fOffsetCellToCellY == o->fOffsetCellToCellY &&
           fCellWidth == o->fCellWidth && fCellHeight == o->fCellHeight && nCellOrientation == o->nCellOrientation &&
           fInterleaveX == o->fInterleaveX && fInterleaveY == o->fInterleaveY && nGroupX == o->nGroupX &&
           nGroupY == o->nGroupY && fOffsetGroupX == o->fOffsetGroupX && fOffsetGroupY == o->fOffsetGroupY &&
           nGroupAlignmentX == o->nGroupAlignmentX && nGroupAlignmentY == o->nGroupAlignmentY &&
           nColumns == o->nColumns && nRows == o->nRows && nMarkingOrder == o->nMarkingOrder;
}

bool CGraphMatrixProperties::CompareId(std::uint32_t id) const
{
    // The first test keeps the unsigned subtraction from wrapping for smaller ids. With the
    // default id, 0x10000 to 0x10013 match, a distance of 0 to 19.
    return id >= GetId() && id - GetId() <= kValueCount;
}

// ------------------------------------------------------------------ typed access

CGraphMatrixProperties::Kind CGraphMatrixProperties::KindOf(std::uint32_t subId)
{
    switch (subId) {
    case kReferencePoint:
    case kCellOrientation:
    case kGroupX:
    case kGroupY:
    case kGroupAlignmentX:
    case kGroupAlignmentY:
    case kColumns:
    case kRows: return Kind::Int;
    case kMarkingOrder: return Kind::UInt;
    // What is left of 1..19 counts as Float, so a new sub-id of another kind must get its own case
    // above, and a new float one must be added to FloatField.
    default: return subId >= 1 && subId <= kValueCount ? Kind::Float : Kind::None;
    }
}

// Must cover exactly the ids that KindOf calls Int: GetInt and SetInt dereference the result
// without testing for null.
std::int32_t* CGraphMatrixProperties::IntField(std::uint32_t subId)
{
    switch (subId) {
    case kReferencePoint: return &nReferencePoint;
    case kCellOrientation: return &nCellOrientation;
    case kGroupX: return &nGroupX;
    case kGroupY: return &nGroupY;
    case kGroupAlignmentX: return &nGroupAlignmentX;
    case kGroupAlignmentY: return &nGroupAlignmentY;
    case kColumns: return &nColumns;
    case kRows: return &nRows;
    default: return nullptr;
    }
}

// Has the same tie to KindOf as IntField, here for the Float ids.
float* CGraphMatrixProperties::FloatField(std::uint32_t subId)
{
    switch (subId) {
    case kOffsetCellToFrameX: return &fOffsetCellToFrameX;
    case kOffsetCellToFrameY: return &fOffsetCellToFrameY;
    case kOffsetCellToCellX: return &fOffsetCellToCellX;
    case kOffsetCellToCellY: return &fOffsetCellToCellY;
    case kCellWidth: return &fCellWidth;
    case kCellHeight: return &fCellHeight;
    case kInterleaveX: return &fInterleaveX;
    case kInterleaveY: return &fInterleaveY;
    case kOffsetGroupX: return &fOffsetGroupX;
    case kOffsetGroupY: return &fOffsetGroupY;
    default: return nullptr;
    }
}

bool CGraphMatrixProperties::WrongKind(std::uint32_t subId) const
{
    if (KindOf(subId) == Kind::None)
        return false;
    // The error carries the component-level id, for example 0x10006 for the cell width of a record
    // with the default id.
    throw qx::diagram::PropertyConversionError(GetId() + subId);
}

// No value is held as text or dword, so these four have nothing to read or write: a known sub-id
// throws and an unknown one gives false.
bool CGraphMatrixProperties::GetText(std::uint32_t subId, std::string&) const { return WrongKind(subId); }
bool CGraphMatrixProperties::SetText(std::uint32_t subId, const std::string&) { return WrongKind(subId); }
bool CGraphMatrixProperties::GetDword(std::uint32_t subId, std::uint32_t&) const { return WrongKind(subId); }
bool CGraphMatrixProperties::SetDword(std::uint32_t subId, std::uint32_t) { return WrongKind(subId); }

bool CGraphMatrixProperties::GetInt(std::uint32_t subId, std::int32_t& value) const
{
    if (KindOf(subId) != Kind::Int)
        return WrongKind(subId);
    // The cast only lets the const getter share the lookup with SetInt; the field is read, not
    // changed.
    value = *const_cast<CGraphMatrixProperties*>(this)->IntField(subId);
    return true;
}

bool CGraphMatrixProperties::SetInt(std::uint32_t subId, std::int32_t value)
{
    if (KindOf(subId) != Kind::Int)
        return WrongKind(subId);
    // The grid is resized before the count is stored, so a failed allocation leaves both as they
    // were. The count itself is kept unchanged: -2 gives nColumns -2 and a flag grid of 0 columns.
    if (subId == kColumns)
        ResizeColumns(value);
    else if (subId == kRows)
        ResizeRows(value);
    *IntField(subId) = value;
    return true;
}

bool CGraphMatrixProperties::GetUInt(std::uint32_t subId, std::uint32_t& value) const
{
    if (KindOf(subId) != Kind::UInt)
        return WrongKind(subId);
    // The marking order is the only UInt value, so no lookup by sub-id is needed.
    value = nMarkingOrder;
    return true;
}

bool CGraphMatrixProperties::SetUInt(std::uint32_t subId, std::uint32_t value)
{
    if (KindOf(subId) != Kind::UInt)
        return WrongKind(subId);
    nMarkingOrder = value;
    return true;
}

bool CGraphMatrixProperties::GetFloat(std::uint32_t subId, float& value) const
{
    if (KindOf(subId) != Kind::Float)
        return WrongKind(subId);
    value = *const_cast<CGraphMatrixProperties*>(this)->FloatField(subId);
    return true;
}

bool CGraphMatrixProperties::SetFloat(std::uint32_t subId, float value)
{
    if (KindOf(subId) != Kind::Float)
        return WrongKind(subId);
    *FloatField(subId) = value;
    return true;
}

// ------------------------------------------------------------------ table

qx::diagram::PropertyTable& CGraphMatrixProperties::Table()
{
    // Created on the first call and then shared, so it exists whenever a constructor asks for it,
    // even during static initialisation.
    static qx::diagram::PropertyTable table;
    return table;
}

void CGraphMatrixProperties::InitPropertyTable()
{
    if (g_tableBuilt)
        return;
    InitPropertyTable(Table(), qx::appui::Texts());
    // If the build did not succeed the flag stays false, and the next record constructed tries
    // again.
    g_tableBuilt = Table().IsBuilt();
}

void CGraphMatrixProperties::InitPropertyTable(qx::diagram::PropertyTable& table,
                                               const qx::platform::TextCatalog& texts)
{
    using qx::diagram::ValueKind;
    // Registration order: the cell geometry, the counts, groups and interleave, the order.
    static const qx::diagram::PropertyEntrySpec kSpecs[] = {
        {kReferencePoint, 7392, 7392, ValueKind::Int, kTypeText, 1},
        {kOffsetCellToFrameX, 7394, 7394, ValueKind::Float, kTypeText, 1},
        {kOffsetCellToFrameY, 7396, 7396, ValueKind::Float, kTypeFloat, 1},
        {kOffsetCellToCellX, 7398, 7398, ValueKind::Float, kTypeFloat, 1},
        {kOffsetCellToCellY, 7400, 7400, ValueKind::Float, kTypeFloat, 1},
        {kCellWidth, 7402, 7402, ValueKind::Float, kTypeFloat, 1},
        {kCellHeight, 7404, 7404, ValueKind::Float, kTypeFloat, 1},
        {kCellOrientation, 7406, 7406, ValueKind::Int, kTypeFloat, 1},
        {kColumns, 7408, 7408, ValueKind::Int, kTypeFloat, 1},
        {kRows, 7410, 7410, ValueKind::Int, kTypeFloat, 1},
        {kInterleaveX, 7412, 7412, ValueKind::Float, kTypeFloat, 1},
        {kInterleaveY, 7413, 7413, ValueKind::Float, kTypeFloat, 1},
        {kGroupX, 7414, 7414, ValueKind::Int, kTypeFloat, 1},
        {kGroupY, 7415, 7415, ValueKind::Int, kTypeFloat, 1},
        {kOffsetGroupX, 7416, 7416, ValueKind::Float, kTypeFloat, 1},
        {kOffsetGroupY, 7418, 7418, ValueKind::Float, kTypeFloat, 1},
        {kGroupAlignmentX, 7359, 7359, ValueKind::Int, kTypeFloat, 1},
        {kGroupAlignmentY, 7389, 7389, ValueKind::Int, kTypeFloat, 1},
        {kMarkingOrder, 7430, 7430, ValueKind::UInt, kTypeFloat, 1},
    };
    table.Build(kSpecs, texts);
}

PropertyValue CGraphMatrixProperties::GetValue(std::uint32_t subId) const
{
    return Table().GetValue(*this, subId);
}

bool CGraphMatrixProperties::SetValue(std::uint32_t subId, const PropertyValue& value)
{
    // A working copy, because normalising may replace the caller's value.
    PropertyValue v = value;
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        // The cast turns a negative number into a huge one, so a single comparison refuses both
        // ends: -1 becomes 4294967295, which is above 8.
        if (subId == kReferencePoint && static_cast<std::uint32_t>(*i) > 8)
            return false;
        if (subId == kGroupAlignmentX && *i == -1)
            v = std::int32_t{1};
        else if (subId == kGroupAlignmentY && *i == -1)
            v = std::int32_t{3};
    } else if (const auto* u = std::get_if<std::uint32_t>(&v)) {
        // Zero stands for the default order here; SetUInt called directly stores a 0 as it is.
        if (subId == kMarkingOrder && *u == 0)
            v = kDefaultMarkingOrder;
    }
    return Table().SetValue(*this, subId, v);
}

std::optional<std::string> CGraphMatrixProperties::GetValueText(std::uint32_t subId) const
{
    return Table().GetValueText(*this, subId);
}

bool CGraphMatrixProperties::SetValueText(std::uint32_t subId, std::string_view text)
{
    // The kind fixes the type of v, and with it the variant alternative that SetValue sees. Text
    // that does not parse never gets that far, so the record stays unchanged. For the x alignment
    // "-1" parses and ends up as 1; for the marking order "-1" fails, because the unsigned parse
    // takes no minus sign.
    switch (KindOf(subId)) {
    case Kind::Int: {
        std::int32_t v = 0;
        return ParseWhole(text, v) && SetValue(subId, v);
    }
    case Kind::UInt: {
        std::uint32_t v = 0;
        return ParseWhole(text, v) && SetValue(subId, v);
    }
    case Kind::Float: {
        float v = 0;
        return ParseWhole(text, v) && SetValue(subId, v);
    }
    case Kind::None: break;
    }
    return false;
}

// ------------------------------------------------------------------ cell flags

void CGraphMatrixProperties::ResizeColumns(int n)
{
    n = std::max(n, 0);
    // Multiplied as long long, since two int counts can overflow an int.
    const long long count = static_cast<long long>(nFlagRows) * n;
    std::unique_ptr<std::uint8_t[]> flags;
    // With no cells there is no array at all, and the flags are gone: growing again from 0 columns
    // starts with every flag at 1.
    if (count > 0) {
        flags = NewFlags(count);
        if (pCellFlags && nFlagColumns > 0) {
            const int keep = std::min(nFlagColumns, n);
            // The row length changes, so each row is copied to a new offset. Going from 3 to 4
            // columns, row 1 moves from index 3 to index 4 and the new fourth cell keeps its 1;
            // going to 2 columns, the third flag of each row is dropped.
            for (int r = 0; r < nFlagRows; ++r)
                std::memcpy(flags.get() + static_cast<std::size_t>(r) * static_cast<std::size_t>(n),
                            pCellFlags.get() + static_cast<std::size_t>(r) * static_cast<std::size_t>(nFlagColumns),
                            static_cast<std::size_t>(keep));
        }
    }
    // The old array is replaced only after its flags were copied. The new width is recorded even
    // without an array, because ResizeRows sizes by it.
    pCellFlags = std::move(flags);
    nFlagColumns = n;
}

void CGraphMatrixProperties::ResizeRows(int n)
{
    n = std::max(n, 0);
    const long long count = static_cast<long long>(nFlagColumns) * n;
    std::unique_ptr<std::uint8_t[]> flags;
    if (count > 0) {
        flags = NewFlags(count);
        if (pCellFlags && nFlagRows > 0) {
            // The row length stays the same, so the kept rows are one block at the front. From 3
            // by 3 to 5 rows, 9 flags are copied and the last 6 of 15 stay 1.
            const int keep = std::min(nFlagRows, n);
            std::memcpy(flags.get(), pCellFlags.get(),
                        static_cast<std::size_t>(keep) * static_cast<std::size_t>(nFlagColumns));
        }
    }
    pCellFlags = std::move(flags);
    nFlagRows = n;
}

int CGraphMatrixProperties::GetCellFlag(int index) const
{
    // The bounds are those of the flag grid, not nColumns and nRows, so an index beyond the array
    // is answered with 1 instead of being read.
    if (!pCellFlags || index < 0 || static_cast<long long>(index) >= static_cast<long long>(nFlagColumns) * nFlagRows)
        return 1;
    return pCellFlags[static_cast<std::size_t>(index)];
}

void CGraphMatrixProperties::SetCellFlag(int index, int value)
{
    if (!pCellFlags || index < 0 || static_cast<long long>(index) >= static_cast<long long>(nFlagColumns) * nFlagRows)
        return;
    // Only the low byte is kept, so 256 would be stored as 0.
    pCellFlags[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
}

// ------------------------------------------------------------------ archive

void CGraphMatrixProperties::Serialize(qx::platform::BinArchive& ar)
{
    // The base part comes first in both directions, so storing and loading stay in step.
    Property::Serialize(ar);
    if (ar.IsStoring()) {
        // A leading zero and the nineteen values, 20 * 4 = 80 bytes. The order is not that of the
        // sub-ids, as the counts come before the groups; it must match the reading order below
        // exactly.
        ar << std::uint32_t{0} << nReferencePoint << fOffsetCellToFrameX << fOffsetCellToFrameY << fOffsetCellToCellX
           << fOffsetCellToCellY << fCellWidth << fCellHeight << nCellOrientation << nColumns << nRows << nGroupX
           << nGroupY << fInterleaveX << fInterleaveY << fOffsetGroupX << fOffsetGroupY << nGroupAlignmentX
           << nGroupAlignmentY << nMarkingOrder;
        const long long cells = static_cast<long long>(nColumns) * nRows;
        // The number of flags follows the stored counts, because the loader derives it from them.
        // Cells outside the flag grid are written as 1, and any nonzero flag is written as 1 too.
        for (long long i = 0; i < cells; ++i)
            ar << static_cast<std::uint8_t>(GetCellFlag(static_cast<int>(i)) != 0 ? 1 : 0);
        return;
    }
    std::uint32_t schema = 0;
    ar >> schema;
    // Reading goes into a copy, so if a read throws halfway, the values and flags of this record
    // are still the old ones.
    CGraphMatrixProperties read(*this);
    ar >> read.nReferencePoint >> read.fOffsetCellToFrameX >> read.fOffsetCellToFrameY >> read.fOffsetCellToCellX >>
        read.fOffsetCellToCellY >> read.fCellWidth >> read.fCellHeight >> read.nCellOrientation >> read.nColumns >>
        read.nRows >> read.nGroupX >> read.nGroupY >> read.fInterleaveX >> read.fInterleaveY >> read.fOffsetGroupX >>
        read.fOffsetGroupY >> read.nGroupAlignmentX >> read.nGroupAlignmentY >> read.nMarkingOrder;
    // The counts come from outside (the clipboard): check them against the bytes that
    // follow before the grid is sized by them.
    const long long cells = static_cast<long long>(read.nColumns) * read.nRows;
    // The signs are tested separately because two negative counts give a positive product, such as
    // -2 * -3 = 6. Each flag takes one byte, so the cell count can be compared directly with the
    // bytes left.
    if (read.nColumns < 0 || read.nRows < 0 || static_cast<unsigned long long>(cells) > ar.GetRemaining())
        ar.Fail(qx::platform::ArchiveError::Cause::EndOfFile, "matrix cell flags");
    // A fresh grid of the read size: resizing the copied grid one axis at a time would size it
    // by the old column count and the new row count first.
    read.pCellFlags = cells > 0 ? NewFlags(cells) : nullptr;
    // The dimensions must be set before the loop, since SetCellFlag checks the index against them
    // and would ignore every flag.
    read.nFlagColumns = read.nColumns;
    read.nFlagRows = read.nRows;
    for (long long i = 0; i < cells; ++i) {
        std::uint8_t flag = 0;
        ar >> flag;
        // Any nonzero byte is taken as 1, so a loaded grid holds only 0 and 1.
        read.SetCellFlag(static_cast<int>(i), flag != 0 ? 1 : 0);
    }
    // Reached once all flags are read. From here there are only plain assignments and a pointer
    // move, which cannot fail, so the record does not end up half changed.
    CopyFieldsFrom(read);
    pCellFlags = std::move(read.pCellFlags);
    nFlagColumns = read.nFlagColumns;
    nFlagRows = read.nFlagRows;
}
