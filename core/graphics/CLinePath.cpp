/*
 * Holds a text line's settings, duplicates them in two ways and keeps its record list in order.
 * Clone also duplicates the record list and the heights, while CopyByKind goes through Copy and
 * carries settings alone. The block links are plain pointers that own nothing.
 */
#include "core/graphics/CLinePath.h"

#include "core/graphics/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>

CLinePath::CLinePath() = default;

CLinePath::CLinePath(float widthLimit, bool fixedWidth, float height, float spacing, CPointF start,
                     int alignment, CIntPair anchor, const CTransMatrix& transform, float outlineOffset,
                     CLinePath* first)
    : PDrawingPath(height, spacing, alignment, transform),
      m_fWidthLimit(widthLimit),
      m_Start(start),
      m_bFixedWidth(fixedWidth),
      m_fOutlineOffset(outlineOffset),
      m_pFirst(first),
      m_Anchor(anchor)
{
}

CLinePath::CLinePath(const CLinePath& source) = default;

CLinePath::~CLinePath() = default;

std::unique_ptr<PDrawingPath> CLinePath::Clone() const
{
    // Plain new, because make_unique cannot reach the private copy constructor. The defaulted copy
    // takes m_pFirst and m_pNext too, so the clone points into the source's block until it is
    // linked anew.
    std::unique_ptr<CLinePath> clone(new CLinePath(*this));
    if (const STLpIntVector* records = GetPaths())
        clone->SetPaths(std::make_unique<STLpIntVector>(*records));
    if (const std::vector<float>* heights = GetHeights())
        clone->SetHeights(heights->data(), static_cast<int>(heights->size()));
    return clone;
}

std::unique_ptr<PDrawingPath> CLinePath::CopyByKind() const
{
    auto copy = std::make_unique<CLinePath>();
    copy->Copy(*this);
    return copy;
}

void CLinePath::Copy(const CLinePath& source)
{
    if (&source == this)
        return;
    Assign(source);
    m_bFixedWidth = source.m_bFixedWidth;
    m_fWidthLimit = source.m_fWidthLimit;
    m_Start = source.m_Start;
    m_BlockOffset = source.m_BlockOffset;
    m_fTop = source.m_fTop;
    m_fBottom = source.m_fBottom;
    m_Anchor = source.m_Anchor;
    m_bPlaced = source.m_bPlaced;
    m_fOutlineOffset = source.m_fOutlineOffset;
    m_pFirst = nullptr;
    m_pNext = nullptr;
}

void CLinePath::Update(int mode, float value, PDynamic* /*field*/)
{
    if (GetRecordCount() == 0 || (m_fHeight == 0.0f && !HasHeights()))
        return;
    if (mode == 0) {
        // The value is a width change relative to the height: 0.5 at height 10 adds 5. A limit
        // that is not fixed grows with the measured width and does not shrink here.
        m_fMeasuredWidth += value * m_fHeight;
        if (!m_bFixedWidth && m_fMeasuredWidth > m_fWidthLimit)
            m_fWidthLimit = m_fMeasuredWidth;
    }
    // Measuring and placing the glyphs come with the full text layout.
    StepLayout(mode);
}

void CLinePath::MoveRecord(PPath* record, int index)
{
    STLpIntVector* list = GetPaths();
    if (list == nullptr || list->Count() == 0)
        return;
    const int target = std::clamp(index, 0, list->Count() - 1);
    int from = -1;
    for (int i = 0; i < list->Count() && from < 0; ++i) {
        // The target is skipped, so a record listed twice still moves from its other position.
        if (i != target && list->GetPtrAt<PPath>(i) == record)
            from = i;
    }
    if (from < 0)
        return;
    // Each entry is read before it is overwritten: moving index 1 to 3 turns A B C D into A C D B.
    if (from < target) {
        for (int i = from; i < target; ++i)
            *list->GetAt(i) = *list->GetAt(i + 1);
    } else {
        for (int i = from; i > target; --i)
            *list->GetAt(i) = *list->GetAt(i - 1);
    }
    *list->GetAt(target) = reinterpret_cast<intptr_t>(record);
}
