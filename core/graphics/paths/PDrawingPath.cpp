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
    std::atomic<int> holders{1};
    std::vector<std::unique_ptr<PPath>> records;

    // Gives up a record that is about to be deleted elsewhere.
    void Forget(const PPath* record)
    {
        auto it = std::find_if(records.begin(), records.end(),
                               [record](const std::unique_ptr<PPath>& r) { return r.get() == record; });
        if (it != records.end()) {
            it->release();
            records.erase(it);
        }
    }
};

PDrawingPath::OwnedRef::OwnedRef(const OwnedRef& other) : m_p(other.m_p)
{
    if (m_p != nullptr)
        m_p->holders.fetch_add(1, std::memory_order_relaxed);
}

PDrawingPath::OwnedRef::~OwnedRef() { Release(); }

void PDrawingPath::OwnedRef::Release()
{
    if (m_p != nullptr && m_p->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_p;
    m_p = nullptr;
}

void PDrawingPath::OwnedRef::MakeNew()
{
    auto* made = new OwnedRecords;
    Release();
    m_p = made;
}

PDrawingPath::PDrawingPath() = default;

PDrawingPath::PDrawingPath(float height, float spacing, int alignment, const CTransMatrix& transform)
    : m_fHeight(height), m_fSpacing(spacing), m_iAlignment(alignment), m_Transform(transform)
{
}

PDrawingPath::PDrawingPath(const PDrawingPath& source)
    : m_iMeasuredState(source.m_iMeasuredState),
      m_fHeight(source.m_fHeight),
      m_fSpacing(source.m_fSpacing),
      m_iAlignment(source.m_iAlignment),
      m_Transform(source.m_Transform),
      m_EndPoint(source.m_EndPoint),
      m_fMeasuredWidth(source.m_fMeasuredWidth),
      m_Owned(source.m_Owned)
{
    CopyHeightsFrom(source);
}

PDrawingPath::~PDrawingPath() { std::free(m_pHeights); }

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
    if (MakePaths().Add(record))
        AppendHeight(height);
}

void PDrawingPath::AddPath(PPath* record)
{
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
    for (PPath* record : records) {
        if (m_Owned)
            m_Owned->Forget(record);
        delete record;
    }
    DropPaths();
}

void PDrawingPath::SetHeights(const float* heights, int count)
{
    ClearHeights();
    if (heights == nullptr)
        return;
    m_bHasHeights = true;
    for (int i = 0; i < count; ++i)
        AppendHeight(heights[i]);
}

void PDrawingPath::Assign(const PDrawingPath& source)
{
    if (&source == this)
        return;
    DropPaths();
    m_Owned.MakeNew();
    CopyHeightsFrom(source);
    m_fHeight = source.m_fHeight;
    m_fSpacing = source.m_fSpacing;
    m_Transform = source.m_Transform;
    m_iAlignment = source.m_iAlignment;
    m_EndPoint = source.m_EndPoint;
    m_fMeasuredWidth = source.m_fMeasuredWidth;
}

void PDrawingPath::AppendHeight(float height)
{
    if (m_iHeightCount == std::numeric_limits<int>::max())
        throw std::bad_alloc();
    if (m_pHeights == nullptr) {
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
        m_pHeights = ResizeHeights(nullptr, capacity);
        m_iHeightCapacity = capacity;
        std::fill_n(m_pHeights, m_iHeightCount, m_fUniformHeight);
    } else if (m_iHeightCount == m_iHeightCapacity) {
        const int capacity = m_iHeightCapacity > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max()
                                                                                     : 2 * m_iHeightCapacity;
        m_pHeights = ResizeHeights(m_pHeights, capacity);
        m_iHeightCapacity = capacity;
    }
    m_pHeights[m_iHeightCount++] = height;
    m_bHasHeights = true;
}

void PDrawingPath::ClearHeights()
{
    std::free(m_pHeights);
    m_pHeights = nullptr;
    m_iHeightCount = 0;
    m_iHeightCapacity = 0;
    m_fUniformHeight = 0.0f;
    m_bHasHeights = false;
}

void PDrawingPath::CopyHeightsFrom(const PDrawingPath& source)
{
    if (&source == this)
        return;
    float* copy = nullptr;
    if (source.m_pHeights != nullptr && source.m_iHeightCount > 0) {
        copy = ResizeHeights(nullptr, source.m_iHeightCount);
        std::memcpy(copy, source.m_pHeights, static_cast<std::size_t>(source.m_iHeightCount) * sizeof(float));
    }
    ClearHeights();
    m_pHeights = copy;
    m_iHeightCount = source.m_iHeightCount;
    m_iHeightCapacity = copy != nullptr ? source.m_iHeightCount : 0;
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
    if (m_pHeights != nullptr && m_iHeightCount < m_iHeightCapacity) {
        if (void* cut = std::realloc(m_pHeights, static_cast<std::size_t>(m_iHeightCount) * sizeof(float))) {
            m_pHeights = static_cast<float*>(cut);
            m_iHeightCapacity = m_iHeightCount;
        }
    }
}

float PDrawingPath::GetMaxHeight() const
{
    if (m_iHeightCount == 0)
        return m_fHeight;
    if (m_pHeights == nullptr)
        return m_fUniformHeight;
    return *std::max_element(m_pHeights, m_pHeights + m_iHeightCount);
}

int PDrawingPath::GetRecordCount() const
{
    return m_Paths.Count();
}

std::unique_ptr<STLpIntVector> PDrawingPath::MakeOwnedCopies(const STLpIntVector& records)
{
    if (!m_Owned)
        m_Owned.MakeNew();
    auto list = std::make_unique<STLpIntVector>(records.GetCapacity());
    for (int i = 0; i < records.Count(); ++i) {
        auto copy = std::make_unique<PPath>();
        if (const PPath* source = records.GetPtrAt<PPath>(i))
            *copy = *source;
        if (list->Add(copy.get()))
            m_Owned->records.push_back(std::move(copy));
    }
    return list;
}

void PDrawingPath::AdoptRecord(PPath* record)
{
    if (record == nullptr)
        return;
    if (!m_Owned)
        m_Owned.MakeNew();
    for (const std::unique_ptr<PPath>& owned : m_Owned->records) {
        if (owned.get() == record)
            return;
    }
    m_Owned->records.emplace_back(record);
}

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
    if (const STLpIntVector* records = PDrawingPath::GetPaths())
        clone.SetPaths(std::make_unique<STLpIntVector>(*records));
    if (m_bHasHeights)
        clone.CopyHeightsFrom(*this);
}
