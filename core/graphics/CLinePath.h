#pragma once
#include "core/graphics/PDrawingPath.h"
#include "core/persist/CIntPair.h"

// The drawing path of a line of text: glyph records from a start point to the
// right, aligned within a width limit (the field width). The barcode path sets
// that limit for its human-readable text.
class CLinePath : public PDrawingPath {
public:
    CLinePath();
    // `first` is the block's first line (null on the first line itself and on
    // a line outside a block); not owned.
    CLinePath(float widthLimit, bool fixedWidth, float height, float spacing, CPointF start, int alignment,
              CIntPair anchor, const CTransMatrix& transform, float outlineOffset, CLinePath* first);
    ~CLinePath() override;

    // A line on a new list of the same records, with its own heights.
    std::unique_ptr<PDrawingPath> Clone() const override;
    void Update(int mode, float value, PDynamic* field) override;
    qx::PathKind GetPathKind() const override { return qx::PathKind::Line; }
    std::unique_ptr<PDrawingPath> CopyByKind() const override;
    void SetWidthLimit(float width) override { m_fWidthLimit = width; }

    // Settings of another line; no records, and outside any block (the copier
    // links the block again).
    void Copy(const CLinePath& source);

    // Moves the first entry holding `record` at a position other than `index`
    // to `index`, shifting the entries in between; an index past the end means
    // the last entry. Nothing when the record is not elsewhere in the list.
    void MoveRecord(PPath* record, int index);

    float GetWidthLimit() const { return m_fWidthLimit; }
    // The width limit when set, else the measured width.
    float GetWidth() const { return m_fWidthLimit > 0.0f ? m_fWidthLimit : m_fMeasuredWidth; }
    bool IsFixedWidth() const { return m_bFixedWidth; }
    const CPointF& GetStart() const { return m_Start; }
    void SetStart(const CPointF& start) { m_Start = start; }
    const CPointF& GetBlockOffset() const { return m_BlockOffset; }
    void SetYOffset(float y) { m_BlockOffset.y = y; }
    float GetTop() const { return m_fTop; }
    float GetBottom() const { return m_fBottom; }
    float GetOutlineOffset() const { return m_fOutlineOffset; }
    const CIntPair& GetAnchor() const { return m_Anchor; }
    bool IsPlaced() const { return m_bPlaced; }
    CLinePath* GetFirst() const { return m_pFirst; }
    void SetFirst(CLinePath* first) { m_pFirst = first; }
    CLinePath* GetNext() const { return m_pNext; }
    void SetNext(CLinePath* next) { m_pNext = next; }

private:
    CLinePath(const CLinePath& source);

    float m_fWidthLimit = 0.0f;
    CPointF m_Start;
    CPointF m_BlockOffset;
    float m_fTop = 0.0f;
    float m_fBottom = 0.0f;
    bool m_bFixedWidth = false;
    float m_fOutlineOffset = 0.0f;
    CLinePath* m_pFirst = nullptr;
    CLinePath* m_pNext = nullptr;
    CIntPair m_Anchor;
    bool m_bPlaced = false;
};
