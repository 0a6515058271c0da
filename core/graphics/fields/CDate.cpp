/*
 * Keeps a date or time field as offsets plus a list of format items and composes the shown text
 * from them. The base class stores the offsets in text form as the value, while m_Composed holds
 * what is displayed. Refresh takes a fixed time or computes one from the offsets, composes the
 * text, points the glyph records at it and may notify the path. Offsets, name formats and fixed
 * time lie in a block made on first need. Item lists lie in a table shared by all dates or in a
 * heap block of the date's own.
 */
#include "core/graphics/fields/CDate.h"

#include "core/graphics/fields/internal/DateFormat.h"
#include "core/graphics/fields/internal/FieldGlyphs.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/Bidi.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/Utf.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

namespace {

// Length of the offset text kept as the value; SetValue reads no further than this.
constexpr int kValueLength = 24;

// Item lists, each a count and the items, that lie once in the program: the
// dates and times of templates use a few formats, and a block each took 32
// or 48 bytes in every field. Rows are filled once and never change or go;
// lists past the table, or too long for a row, get a block of their own.
constexpr int kSharedRows = 256;
// The count takes the first int, so a row holds at most 31 items.
constexpr int kRowSize = 32;
int g_SharedItems[kSharedRows][kRowSize];
int g_SharedRowsUsed = 0;
std::mutex g_SharedItemsLock;

// Returns the row holding this list, adding it if needed; null means the caller must make its own
// block.
const int* FindSharedItems(const int* items, int count)
{
    if (count >= kRowSize)
        return nullptr;
    // One lock covers search and insertion, so two threads with the same new list cannot add it
    // twice.
    std::lock_guard<std::mutex> lock(g_SharedItemsLock);
    for (int i = 0; i < g_SharedRowsUsed; ++i) {
        const int* row = g_SharedItems[i];
        if (row[0] == count && std::equal(items, items + count, row + 1))
            return row;
    }
    if (g_SharedRowsUsed == kSharedRows)
        return nullptr;
    int* row = g_SharedItems[g_SharedRowsUsed++];
    row[0] = count;
    std::copy(items, items + count, row + 1);
    return row;
}

bool IsSharedItems(const int* block)
{
    // std::less_equal orders pointers into unrelated arrays consistently, which a plain <= does
    // not promise. The upper bound is the start of the last row, since blocks point at row starts.
    const std::less_equal<const int*> notAfter;
    return notAfter(&g_SharedItems[0][0], block) && notAfter(block, &g_SharedItems[kSharedRows - 1][0]);
}

}  // namespace

CDate::CDate() = default;

CDate::~CDate()
{
    SetItems(nullptr, 0);
}

CDate& CDate::operator=(const CDate& source)
{
    if (&source == this)
        return *this;
    PDynamic::operator=(source);
    SetItems(source.GetItems(), source.GetItemCount());
    SetOffsets(source.GetOffsets());
    m_Composed = source.m_Composed;
    // Old name formats go first, so the loop makes a new table only if the source has something to
    // keep.
    if (m_pRare != nullptr)
        m_pRare->nameFormats.reset();
    for (int k = 0; k < 4; ++k)
        SetNameFormat(k, source.ListName(k), source.GetNames(k), source.GetNameWidth(k));
    if (source.HasFixedTime())
        SetFixedTime(*source.m_pRare->fixedTime);
    else if (m_pRare != nullptr)
        m_pRare->fixedTime.reset();
    return *this;
}

const CDateOffset& CDate::GetOffsets() const
{
    // A date without the rare block reads the default offsets from one shared constant.
    static const CDateOffset kNone;
    return m_pRare != nullptr ? m_pRare->offsets : kNone;
}

CDate::Rare& CDate::MakeRare()
{
    if (m_pRare == nullptr)
        m_pRare = std::make_unique<Rare>();
    return *m_pRare;
}

void CDate::SetOffsets(const CDateOffset& offsets)
{
    // A made block stays: a reference to its offsets stays valid.
    if (m_pRare == nullptr && offsets == CDateOffset{})
        return;
    MakeRare().offsets = offsets;
}

void CDate::SetItems(const int* items, int count)
{
    // The items may be this date's own: the old block goes last.
    const int* block = nullptr;
    if (items != nullptr && count > 0) {
        block = FindSharedItems(items, count);
        if (block == nullptr) {
            // Same layout as a shared row, count first: items 5 and 7 become 2, 5, 7. Zeroing is
            // skipped because every element is written next.
            auto copy = std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(count) + 1);
            copy[0] = count;
            std::copy(items, items + count, copy.get() + 1);
            block = copy.release();
        }
    }
    // Only a block of the date's own is deleted; a shared row is static storage that other dates
    // may point to.
    if (m_pItems != nullptr && !IsSharedItems(m_pItems))
        delete[] m_pItems;
    m_pItems = block;
}

int CDate::SetFormat(const int* items, int count, const CDateOffset& offsets)
{
    SetItems(items, count);
    SetOffsets(offsets);
    if (m_pRare != nullptr)
        m_pRare->fixedTime.reset();
    const std::string value = qx::FormatDateOffset(offsets);
    SetLength(kValueLength);
    SetMaxLength(kValueLength);
    // The base is called directly, since this class's SetValue would parse the text back and
    // refresh. With the composed text dropped, GetDisplayText returns null until the next Refresh.
    PDynamic::SetValue(value.c_str());
    m_Composed.reset();
    return 0;
}

void CDate::SetNameFormat(int kind, const char* listName, const std::vector<std::string>* names, int width)
{
    // The first real setting makes one table for all four kinds. Once it exists, a call with
    // nothing set clears its kind and leaves the table. The caller must keep kind within 0 to 3.
    if (Names() == nullptr) {
        if (names == nullptr && width == 0 && listName == nullptr)
            return;  // nothing to keep: the kind reads as unset already
        MakeRare().nameFormats = std::make_unique<NameFormats>();
    }
    NameFormats& f = *Names();
    f.names[kind] = names != nullptr ? std::make_unique<std::vector<std::string>>(*names) : nullptr;
    f.widths[kind] = width;
    if (listName != nullptr)
        f.listNames[kind] = listName;
    else
        f.listNames[kind].reset();
}

const char* CDate::ListName(int kind) const
{
    const NameFormats* f = Names();
    if (f == nullptr || !f->listNames[kind])
        return nullptr;
    return f->listNames[kind].c_str();
}

void CDate::SetDayFormat(const char* listName, const std::vector<std::string>* names, int width)
{
    SetNameFormat(qx::kDayNames, listName, names, width);
}

void CDate::SetWeekdayFormat(const char* listName, const std::vector<std::string>* names, int width)
{
    SetNameFormat(qx::kWeekdayNames, listName, names, width);
}

void CDate::SetMonthFormat(const char* listName, const std::vector<std::string>* names, int width)
{
    SetNameFormat(qx::kMonthNames, listName, names, width);
}

void CDate::SetYearFormat(const char* listName, const std::vector<std::string>* names, int width)
{
    SetNameFormat(qx::kYearNames, listName, names, width);
}

const std::vector<std::string>* CDate::GetNames(int kind) const
{
    return kind >= 0 && kind < 4 && Names() != nullptr ? Names()->names[kind].get() : nullptr;
}

int CDate::GetNameWidth(int kind) const
{
    return kind >= 0 && kind < 4 && Names() != nullptr ? Names()->widths[kind] : 0;
}

bool CDate::Update(int mode)
{
    // After a marking the composed text stays as it was; the other modes compose it afresh.
    if (mode == 2)
        return true;
    Refresh(true);
    return true;
}

void CDate::Refresh(bool notify)
{
    FetchSystemFont();
    CTimeRecord record;
    if (HasFixedTime())
        record = *m_pRare->fixedTime;
    else
        GetTimeRecord(record);  // on failure the 1970 record is shown

    qx::DateNames names;
    for (int k = 0; k < 4; ++k) {
        names.lists[k] = GetNames(k);
        names.widths[k] = GetNameWidth(k);
    }
    m_Composed = qx::ComposeDateText(GetItems(), GetItemCount(), record, names);

    STLpIntVector* records = GetPaths();
    // Without records there is nothing to compare, so the text counts as changed and the path is
    // told whenever notify is set.
    bool changed = records == nullptr;
    float width = 0.0f;
    if (records != nullptr) {
        std::u16string wide;
        if (!qx::DecodeUtf8(m_Composed.view(), wide))
            wide.clear();
        // Shaping comes before reordering, because Arabic letter forms depend on the neighbours in
        // reading order.
        ShapeArabic(wide);
        BidiReorder(wide, GetTextDirection());
        const int length = static_cast<int>(wide.size());
        for (int j = 0; j < records->Count(); ++j) {
            // Records past the end of the text are given a null glyph: 8 characters in 10 records
            // leave the last two without one.
            PPolygroup* glyph = j < length ? LookupGlyph(wide[static_cast<std::size_t>(j)], true) : nullptr;
            // With |= the call runs for each record; a short-circuiting || would stop updating
            // after the first change.
            changed |= qx::PointRecordAt(records, j, glyph, width);
        }
    }
    if (notify && changed)
        NotifyPath(width);
}

int CDate::SetValue(const char* text)
{
    if (text == nullptr)
        return 0;
    // strnlen bounds the read, so the text needs no terminator within the first 24 bytes, and
    // anything after them is ignored.
    const std::string head(text, ::strnlen(text, kValueLength));
    CDateOffset read;
    if (!ParseDateOffset(read, head.c_str()))
        return 0;
    if (GetType() == 'D')
        read.hours = GetOffsets().hours;  // the day change of the template stays
    // The value is written anew from the parsed offsets, so it includes the kept hours. A result
    // of another length is refused before any field changes.
    const std::string value = qx::FormatDateOffset(read);
    if (static_cast<int>(value.size()) != kValueLength)
        return 0;
    SetLength(kValueLength);
    SetMaxLength(kValueLength);
    const int result = PDynamic::SetValue(value.c_str());
    if (result != 0) {
        SetOffsets(read);
        // A fresh clone refreshes without notifying a path this once; the flag is then cleared.
        Refresh(!m_bFreshCopy);
    }
    m_bFreshCopy = false;
    return result;
}

const char* CDate::GetDisplayText() const
{
    return m_Composed ? m_Composed.c_str() : nullptr;
}

std::unique_ptr<PDynamic> CDate::Clone(bool newUuid) const
{
    auto clone = std::make_unique<CDate>();
    // The type is set first, because SetValue treats 'D' differently.
    clone->SetType(GetType());
    clone->SetFormat(GetItems(), GetItemCount(), GetOffsets());
    for (int k = 0; k < 4; ++k) {
        clone->SetNameFormat(k, ListName(k), GetNames(k), GetNameWidth(k));
    }
    // Must follow SetFormat, which clears a fixed time, and precede SetValue, whose Refresh
    // composes from it.
    if (HasFixedTime())
        clone->SetFixedTime(*m_pRare->fixedTime);
    clone->m_bFreshCopy = true;
    // The value while the clone has no drawing path yet: the source's path
    // hears nothing of it.
    clone->SetValue(GetValue());
    CopySettingsTo(*clone, newUuid);
    return clone;
}

std::unique_ptr<PDynamic> CDate::CloneWithPaths(bool newUuid) const
{
    std::unique_ptr<PDynamic> clone = Clone(newUuid);
    std::vector<std::unique_ptr<PPath>> records;
    if (const STLpIntVector* list = GetPaths()) {
        for (int i = 0; i < list->Count(); ++i) {
            const PPath* record = list->GetPtrAt<PPath>(i);
            // A null entry becomes an empty record, so positions in the clone's list match the
            // source's.
            records.push_back(record != nullptr ? record->Clone() : std::make_unique<PPath>());
        }
        clone->SetOwnedPaths(std::move(records));
    }
    return clone;
}

bool CDate::GetTimeRecord(CTimeRecord& record) const
{
    return qx::ComputeTimeRecord(GetOffsets(), record);
}

void CDate::SetFixedTime(const CTimeRecord& time)
{
    // Starts no Refresh itself; the displayed text follows at the next one.
    MakeRare().fixedTime = time;
}
