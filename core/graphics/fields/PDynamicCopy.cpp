// Glyph record lists, job copies and the common part of clones.
#include "core/graphics/fields/PDynamic.h"

#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

namespace {

std::unique_ptr<STLpIntVector> NewList(int count)
{
    return std::make_unique<STLpIntVector>(std::max(count, 8));
}

}  // namespace

void PDynamic::TakeList(const STLpIntVector* records)
{
    if (records == &m_Paths)
        return;
    m_Paths.Release();
    if (records == nullptr)
        return;
    // A block just the items' size (a text line of one space has one); at
    // least one item, so that the list is there.
    const int count = records->Count();
    m_Paths.Reserve(std::max(count, 1));
    if (m_Paths.GetCapacity() == 0)
        throw std::bad_alloc();
    for (int i = 0; i < count; ++i)
        m_Paths.Add(*records->GetAt(i));
}

void PDynamic::AdoptList(std::unique_ptr<STLpIntVector> records)
{
    if (records == nullptr) {
        m_Paths.Release();
        return;
    }
    // The given block, cut to its items: no block of the field's own is made
    // and the old one goes with the given list object.
    m_Paths.Swap(*records);
    m_Paths.Shrink();
    if (m_Paths.GetCapacity() == 0)
        m_Paths.Reserve(1);  // an empty list is a list
    if (m_Paths.GetCapacity() == 0)
        throw std::bad_alloc();
}

void PDynamic::SetPlacement(std::unique_ptr<STLpIntVector> records, CCFont* font, float x, float y)
{
    AdoptList(std::move(records));
    m_pFont = font;
    m_fPlacementX = x;
    // By its bits: a -0 kept as it came.
    if (std::bit_cast<std::uint32_t>(y) != 0 || m_pExtra != nullptr)
        MakeExtra().placementY = y;
}

void PDynamic::SetPaths(std::unique_ptr<STLpIntVector> records)
{
    // Records the field owns stay alive until ReleasePaths: a path may still
    // draw them.
    AdoptList(std::move(records));
}

void PDynamic::ReleasePaths()
{
    m_Paths.Release();
    if (m_pExtra != nullptr)
        std::vector<std::unique_ptr<PPath>>().swap(m_pExtra->ownedRecords);
}

PDynamic::Extra& PDynamic::MakeExtra()
{
    if (m_pExtra == nullptr)
        m_pExtra = std::make_unique<Extra>();
    return *m_pExtra;
}

void PDynamic::CopyExtraSettings(const PDynamic& source)
{
    const Extra* from = source.m_pExtra.get();
    if (from == nullptr && m_pExtra == nullptr)
        return;
    if (from == nullptr) {
        static const Extra kDefaults;
        from = &kDefaults;
    }
    Extra& to = MakeExtra();
    if (&to == from)
        return;
    to.index = from->index;
    to.textDirection = from->textDirection;
    to.placementY = from->placementY;
    to.name = from->name;
    to.fontName = from->fontName;
}

void PDynamic::SetIndex(int index)
{
    if (index != 0 || m_pExtra != nullptr)
        MakeExtra().index = index;
}

void PDynamic::SetTextDirection(int direction)
{
    if (direction != -1 || m_pExtra != nullptr)
        MakeExtra().textDirection = direction;
}

void PDynamic::SetOwnedPaths(std::vector<std::unique_ptr<PPath>> records)
{
    auto list = NewList(static_cast<int>(records.size()));
    std::vector<std::unique_ptr<PPath>> kept;
    kept.reserve(records.size());
    for (auto& record : records) {
        if (record == nullptr || !list->Add(record.get()))
            continue;
        kept.push_back(std::move(record));
    }
    AdoptList(std::move(list));
    if (!kept.empty())
        MakeExtra().ownedRecords = std::move(kept);
    else if (m_pExtra != nullptr)
        std::vector<std::unique_ptr<PPath>>().swap(m_pExtra->ownedRecords);
}

PDynamic& PDynamic::operator=(const PDynamic& source)
{
    if (&source == this)
        return *this;
    m_bCopy = true;

    std::vector<std::unique_ptr<PPath>> copies;
    if (const STLpIntVector* records = source.GetPaths()) {
        copies.reserve(static_cast<std::size_t>(records->Count()));
        for (int i = 0; i < records->Count(); ++i) {
            auto copy = std::make_unique<PPath>();
            if (const PPath* record = records->GetPtrAt<PPath>(i))
                *copy = *record;
            copies.push_back(std::move(copy));
        }
        SetOwnedPaths(std::move(copies));
    } else {
        ReleasePaths();
    }

    m_pFontPool = source.m_pFontPool;
    m_pFont = source.m_pFont;
    m_bChanged = source.m_bChanged;
    m_iLength = source.m_iLength;
    m_fPlacementX = source.m_fPlacementX;
    m_Default = source.m_Default;
    m_bUsesDefault = source.m_bUsesDefault;
    m_iMaxLength = source.m_iMaxLength;
    // The whole value: a copy never shows less than its source.
    if (source.m_pExtra != nullptr && source.m_pExtra->value)
        MakeExtra().value = source.m_pExtra->value;
    else if (m_pExtra != nullptr)
        m_pExtra->value.reset();
    CopyExtraSettings(source);
    m_cType = source.m_cType;
    if (const qx::CompactUid* uid = source.HeldUid(); uid != nullptr && *uid)
        MakeUid() = *uid;
    else if (const qx::CompactUid* own = HeldUid(); own != nullptr && *own)
        MakeUid().reset();
    m_bEndReached = source.m_bEndReached;
    m_bStale = source.m_bStale;
    // A copy keeps fetching its system font (a pooled font may be purged)
    // and keeps its part of a two-part barcode.
    m_bSystemFont = source.m_bSystemFont;
    m_bSecondPart = source.m_bSecondPart;
    m_pDrawingPath = nullptr;
    // The slot is the variable list's business; a copy has none yet.
    SetSlot(nullptr, 0);
    if (m_pExtra != nullptr)
        m_pExtra->ownedSlot.reset();
    return *this;
}

void PDynamic::CopySettingsTo(PDynamic& target, bool newUuid) const
{
    target.TakeList(GetPaths());
    target.m_pFont = m_pFont;
    target.m_fPlacementX = m_fPlacementX;
    target.m_iLength = m_iLength;
    target.m_iMaxLength = m_iMaxLength;
    target.CopyExtraSettings(*this);
    target.m_cType = m_cType;
    target.m_pDrawingPath = m_pDrawingPath;
    target.m_bSecondPart = m_bSecondPart;
    target.m_pFontPool = m_pFontPool;
    target.m_bSystemFont = m_bSystemFont;
    if (newUuid)
        target.SetUuid(nullptr);
    else
        target.SetUuidOf(*this);
}
