#include "core/graphics/paths/PDrawingPath.h"

#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <atomic>

namespace {
constexpr int kInitialCapacity = 4;
}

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
      m_bHasHeights(source.m_bHasHeights),
      m_Owned(source.m_Owned),
      m_Heights(source.m_Heights)
{
}

PDrawingPath::~PDrawingPath() = default;

void PDrawingPath::SetPaths(std::unique_ptr<STLpIntVector> list)
{
    m_pPaths = std::move(list);
}

void PDrawingPath::AddPathWithHeight(PPath* record, float height)
{
    if (!m_pPaths)
        m_pPaths = std::make_unique<STLpIntVector>(kInitialCapacity);
    if (m_pPaths->Add(record))
        AppendHeight(height);
}

void PDrawingPath::AddPath(PPath* record)
{
    if (!m_pPaths)
        m_pPaths = std::make_unique<STLpIntVector>(kInitialCapacity);
    if (m_pPaths->Add(record) && m_bHasHeights)
        m_Heights.push_back(m_fHeight);
}

void PDrawingPath::DeletePaths()
{
    if (!m_pPaths)
        return;
    // A record listed twice is still deleted once.
    std::vector<PPath*> records;
    for (int i = 0; i < m_pPaths->Count(); ++i)
        records.push_back(m_pPaths->GetPtrAt<PPath>(i));
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (PPath* record : records) {
        if (m_Owned)
            m_Owned->Forget(record);
        delete record;
    }
    m_pPaths.reset();
}

void PDrawingPath::SetHeights(const float* heights, int count)
{
    if (heights == nullptr) {
        std::vector<float>().swap(m_Heights);
        m_bHasHeights = false;
        return;
    }
    m_Heights.assign(heights, heights + std::max(count, 0));
    m_bHasHeights = true;
}

void PDrawingPath::Assign(const PDrawingPath& source)
{
    if (&source == this)
        return;
    m_pPaths.reset();
    m_Owned.MakeNew();
    m_Heights = source.m_Heights;
    m_bHasHeights = source.m_bHasHeights;
    m_fHeight = source.m_fHeight;
    m_fSpacing = source.m_fSpacing;
    m_Transform = source.m_Transform;
    m_iAlignment = source.m_iAlignment;
    m_EndPoint = source.m_EndPoint;
    m_fMeasuredWidth = source.m_fMeasuredWidth;
}

void PDrawingPath::AppendHeight(float height)
{
    m_bHasHeights = true;
    m_Heights.push_back(height);
}

void PDrawingPath::TrimToSize()
{
    if (m_pPaths)
        m_pPaths->Shrink();
    m_Heights.shrink_to_fit();
}

float PDrawingPath::GetMaxHeight() const
{
    if (m_Heights.empty())
        return m_fHeight;
    return *std::max_element(m_Heights.begin(), m_Heights.end());
}

int PDrawingPath::GetRecordCount() const
{
    return m_pPaths ? m_pPaths->Count() : 0;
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
    if (const std::vector<float>* heights = GetHeights())
        clone.SetHeights(heights->data(), static_cast<int>(heights->size()));
}
