/*
 * Keeps a drawing path's list of glyph records with their heights, owns the records that copying
 * makes, and drives the measure and place steps that derived paths supply. Heights stay one shared
 * value with a count until a different one arrives, and only then become an array. That array and
 * the pointer to the owned records sit in an extra block allocated on first need. The list itself
 * holds plain pointers: dropping it deletes no record, while owned records live until the last
 * path sharing them lets go.
 */
#include "core/graphics/paths/PDrawingPath.h"

#include "core/geometry/FloatBits.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {
constexpr int kInitialCapacity = 4;
constexpr int kInitialHeights = 8;

// A null block makes this a fresh allocation. On failure realloc leaves the old block intact, and
// as the throw comes before the caller assigns, the caller's pointer still owns it.
float* ResizeHeights(float* block, int count)
{
    void* resized = std::realloc(block, static_cast<std::size_t>(count) * sizeof(float));
    if (resized == nullptr)
        throw std::bad_alloc();
    return static_cast<float*>(resized);
}
}  // namespace

// The records a copy made, shared with its clones; deleted with the last holder.
struct PDrawingPath::OwnedRecords {
    // Starts at 1 for the path that creates it; each copy of that path adds one.
    std::atomic<int> holders{1};
    std::vector<std::unique_ptr<PPath>> records;

    // Gives up a record that is about to be deleted elsewhere.
    void Forget(const PPath* record)
    {
        auto it = std::find_if(records.begin(), records.end(),
                               [record](const std::unique_ptr<PPath>& r) { return r.get() == record; });
        if (it != records.end()) {
            // Released first, as erasing the entry would otherwise delete the record and the
            // caller would delete it again.
            it->release();
            records.erase(it);
        }
    }
};

void PDrawingPath::ReleaseOwned(OwnedRecords* owned)
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
    // acquire-release order makes the other holders' writes visible before the delete.
    if (owned != nullptr && owned->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete owned;
}

PDrawingPath::Extra& PDrawingPath::MakeExtra()
{
    if (m_pExtra == nullptr)
        m_pExtra = new Extra;
    return *m_pExtra;
}

void PDrawingPath::DropEmptyExtra()
{
    if (m_pExtra != nullptr && m_pExtra->owned == nullptr && m_pExtra->heights == nullptr) {
        delete m_pExtra;
        m_pExtra = nullptr;
    }
}

void PDrawingPath::MakeNewOwned()
{
    // Allocated before the old set is released, so a failed allocation leaves the path as it was.
    // Releasing may delete records, so the caller must not keep listing them.
    auto* made = new OwnedRecords;
    Extra& extra = MakeExtra();
    ReleaseOwned(extra.owned);
    extra.owned = made;
}

PDrawingPath::PDrawingPath() = default;

PDrawingPath::PDrawingPath(float height, float spacing, int alignment, const CTransMatrix& transform)
    : m_iAlignment(static_cast<std::int8_t>(alignment)), m_fHeight(height), m_fSpacing(spacing), m_Transform(transform)
{
}

// Copies settings and heights and joins the source's owned records, but leaves the record list
// empty; CopyListsTo fills that in for a clone.
PDrawingPath::PDrawingPath(const PDrawingPath& source)
    : m_iMeasuredState(source.m_iMeasuredState),
      m_iAlignment(source.m_iAlignment),
      m_fHeight(source.m_fHeight),
      m_fSpacing(source.m_fSpacing),
      m_Transform(source.m_Transform),
      m_EndPoint(source.m_EndPoint),
      m_fMeasuredWidth(source.m_fMeasuredWidth)
{
    if (OwnedRecords* owned = source.Owned()) {
        // Relaxed is enough: the source already holds a count, so the set cannot vanish meanwhile.
        owned->holders.fetch_add(1, std::memory_order_relaxed);
        MakeExtra().owned = owned;
    }
    CopyHeightsFrom(source);
}

PDrawingPath::~PDrawingPath()
{
    if (m_pExtra != nullptr) {
        std::free(m_pExtra->heights);
        ReleaseOwned(m_pExtra->owned);
        delete m_pExtra;
    }
}

void PDrawingPath::SetPaths(std::unique_ptr<STLpIntVector> list)
{
    // The old items leave with the given list object.
    if (list) {
        m_Paths.Swap(*list);
        m_bHasPaths = true;
    } else {
        DropPaths();
    }
}

void PDrawingPath::DropPaths()
{
    m_Paths.Release();
    m_bHasPaths = false;
}

STLpIntVector& PDrawingPath::MakePaths()
{
    if (!m_bHasPaths) {
        m_Paths.Reserve(kInitialCapacity);
        m_bHasPaths = true;
    }
    return m_Paths;
}

void PDrawingPath::AddPathWithHeight(PPath* record, float height)
{
    // A height is added only when the list took the record, which keeps record and height
    // positions in step.
    if (MakePaths().Add(record))
        AppendHeight(height);
}

void PDrawingPath::AddPath(PPath* record)
{
    // Without a height list the path's common height applies, so nothing is stored per record.
    if (MakePaths().Add(record) && m_bHasHeights)
        AppendHeight(m_fHeight);
}

void PDrawingPath::DeletePaths()
{
    if (!m_bHasPaths)
        return;
    // A record listed twice is still deleted once.
    std::vector<PPath*> records;
    for (int i = 0; i < m_Paths.Count(); ++i)
        records.push_back(m_Paths.GetPtrAt<PPath>(i));
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    OwnedRecords* owned = Owned();
    for (PPath* record : records) {
        // A record this path owns must leave the owned set first, or the set's last holder would
        // delete it a second time.
        if (owned != nullptr)
            owned->Forget(record);
        delete record;
    }
    DropPaths();
}

void PDrawingPath::SetHeights(const float* heights, int count)
{
    ClearHeights();
    if (heights == nullptr)
        return;
    // Set even for a count of 0, so that AddPath gives later records a height entry.
    m_bHasHeights = true;
    for (int i = 0; i < count; ++i)
        AppendHeight(heights[i]);
}

void PDrawingPath::Assign(const PDrawingPath& source)
{
    if (&source == this)
        return;
    // The list goes first: replacing the owned set may delete the very records it points to.
    DropPaths();
    MakeNewOwned();
    CopyHeightsFrom(source);
    m_fHeight = source.m_fHeight;
    m_fSpacing = source.m_fSpacing;
    m_Transform = source.m_Transform;
    m_iAlignment = source.m_iAlignment;
    m_EndPoint = source.m_EndPoint;
    m_fMeasuredWidth = source.m_fMeasuredWidth;
}

// Heights 3, 3, 5 show the switch: the first two only raise the count to 2, then 5 differs, so an
// array of capacity 8 is filled with 3, 3 and gets 5 at index 2. Six equal heights before a
// different one would give capacity 12.
void PDrawingPath::AppendHeight(float height)
{
    if (m_iHeightCount == std::numeric_limits<int>::max())
        throw std::bad_alloc();
    if (Heights() == nullptr) {
        // Heights are kept as given, bit for bit (a -0 is not a 0).
        if (m_iHeightCount == 0 || qx::SameBits(height, m_fUniformHeight)) {
            m_fUniformHeight = height;
            ++m_iHeightCount;
            m_bHasHeights = true;
            return;
        }
        // A second height: the entries so far become an array.
        const int capacity = m_iHeightCount < kInitialHeights / 2 ? kInitialHeights
                             : m_iHeightCount > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max()
                                                                                     : 2 * m_iHeightCount;
        Extra& extra = MakeExtra();
        extra.heights = ResizeHeights(nullptr, capacity);
        extra.heightCapacity = capacity;
        std::fill_n(extra.heights, m_iHeightCount, m_fUniformHeight);
    } else if (m_iHeightCount == m_pExtra->heightCapacity) {
        // Doubling stops at the largest int instead of overflowing.
        const int capacity = m_pExtra->heightCapacity > std::numeric_limits<int>::max() / 2
                                 ? std::numeric_limits<int>::max()
                                 : 2 * m_pExtra->heightCapacity;
        m_pExtra->heights = ResizeHeights(m_pExtra->heights, capacity);
        m_pExtra->heightCapacity = capacity;
    }
    m_pExtra->heights[m_iHeightCount++] = height;
    m_bHasHeights = true;
}

void PDrawingPath::ClearHeights()
{
    if (m_pExtra != nullptr) {
        std::free(m_pExtra->heights);
        m_pExtra->heights = nullptr;
        m_pExtra->heightCapacity = 0;
        // The extra block stays while it still holds owned records.
        DropEmptyExtra();
    }
    m_iHeightCount = 0;
    m_fUniformHeight = 0.0f;
    m_bHasHeights = false;
}

void PDrawingPath::CopyHeightsFrom(const PDrawingPath& source)
{
    if (&source == this)
        return;
    float* copy = nullptr;
    const float* heights = source.Heights();
    if (heights != nullptr && source.m_iHeightCount > 0) {
        // Copied before the own heights are cleared, so a failed allocation here leaves them
        // untouched.
        copy = ResizeHeights(nullptr, source.m_iHeightCount);
        std::memcpy(copy, heights, static_cast<std::size_t>(source.m_iHeightCount) * sizeof(float));
    }
    ClearHeights();
    if (copy != nullptr) {
        Extra& extra = MakeExtra();
        extra.heights = copy;
        extra.heightCapacity = source.m_iHeightCount;
    }
    m_iHeightCount = source.m_iHeightCount;
    m_fUniformHeight = source.m_fUniformHeight;
    m_bHasHeights = source.m_bHasHeights;
}

std::vector<float> PDrawingPath::GetHeightList() const
{
    std::vector<float> heights;
    heights.reserve(static_cast<std::size_t>(m_iHeightCount));
    for (int i = 0; i < m_iHeightCount; ++i)
        heights.push_back(GetHeightAt(i));
    return heights;
}

void PDrawingPath::TrimToSize()
{
    if (m_bHasPaths)
        m_Paths.Shrink();
    if (Heights() != nullptr && m_iHeightCount < m_pExtra->heightCapacity) {
        // If realloc fails the larger block stays in use. The size is not 0, as arrays are created
        // only for a count above 0.
        if (void* cut = std::realloc(m_pExtra->heights, static_cast<std::size_t>(m_iHeightCount) * sizeof(float))) {
            m_pExtra->heights = static_cast<float*>(cut);
            m_pExtra->heightCapacity = m_iHeightCount;
        }
    }
}

float PDrawingPath::GetMaxHeight() const
{
    if (m_iHeightCount == 0)
        return m_fHeight;
    const float* heights = Heights();
    if (heights == nullptr)
        return m_fUniformHeight;
    return *std::max_element(heights, heights + m_iHeightCount);
}

int PDrawingPath::GetRecordCount() const
{
    return m_Paths.Count();
}

std::unique_ptr<STLpIntVector> PDrawingPath::MakeOwnedCopies(const STLpIntVector& records)
{
    if (Owned() == nullptr)
        MakeNewOwned();
    OwnedRecords& owned = *m_pExtra->owned;
    auto list = std::make_unique<STLpIntVector>(records.GetCapacity());
    for (int i = 0; i < records.Count(); ++i) {
        // A null source entry still yields a default record, so later entries keep their
        // positions.
        auto copy = std::make_unique<PPath>();
        if (const PPath* source = records.GetPtrAt<PPath>(i))
            *copy = *source;
        if (list->Add(copy.get()))
            owned.records.push_back(std::move(copy));
    }
    return list;
}

void PDrawingPath::AdoptRecord(PPath* record)
{
    if (record == nullptr)
        return;
    if (Owned() == nullptr)
        MakeNewOwned();
    OwnedRecords& owned = *m_pExtra->owned;
    // A record already held must not be added again, since two owners would each delete it.
    for (const std::unique_ptr<PPath>& held : owned.records) {
        if (held.get() == record)
            return;
    }
    owned.records.emplace_back(record);
}

// Mode 0 only marks the path changed; 1 measures and places; 2 does both only when marked; 3
// measures when marked but places regardless; other values do nothing. The mark is cleared only
// after placing, so an exception on the way leaves it set.
void PDrawingPath::StepLayout(int mode)
{
    switch (mode) {
    case 0:
        m_iMeasuredState = kStateChanged;
        return;
    case 1:
        Measure();
        break;
    case 2:
        if (m_iMeasuredState != kStateChanged)
            return;
        Measure();
        break;
    case 3:
        if (m_iMeasuredState == kStateChanged)
            Measure();
        break;
    default:
        return;
    }
    Place();
    m_iMeasuredState = kStateMeasured;
}

void PDrawingPath::CopyListsTo(PDrawingPath& clone) const
{
    // The clone gets its own list of the same record pointers, so reordering one list leaves the
    // other alone.
    if (const STLpIntVector* records = PDrawingPath::GetPaths())
        clone.SetPaths(std::make_unique<STLpIntVector>(*records));
    if (m_bHasHeights)
        clone.CopyHeightsFrom(*this);
}
