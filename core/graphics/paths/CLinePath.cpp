#include "core/graphics/paths/CLinePath.h"

#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>

namespace {

constexpr float kTolerance = 0.00001f;

// A glyph's box in its own units.
struct GlyphBox {
    float xMin = 0.0f;
    float xMax = 0.0f;
    float yMin = 0.0f;
    float yMax = 0.0f;
};

// The box of a vector or stroke glyph in its own units, before any outline
// offset; (0, 0, 0, 0) for any other item. Without `wantY` the y extent stays 0.
GlyphBox RawBoxOf(PPolygroup* item, bool wantY, bool& vector)
{
    GlyphBox box;
    vector = false;
    if (auto* object = dynamic_cast<CGraphObject*>(item)) {
        vector = true;
        object->GetBoundingBox(box.xMin, box.xMax, box.yMin, box.yMax, 0.0f, true, wantY, nullptr);
    } else if (const auto* group = dynamic_cast<const CPolygroup*>(item)) {
        int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        group->GetBoundingBox(xMin, xMax, yMin, yMax, true, wantY);
        box = {static_cast<float>(xMin), static_cast<float>(xMax), static_cast<float>(yMin),
               static_cast<float>(yMax)};
    }
    return box;
}

// The box shrunk by the outline offset (micrometres) on each side, converted to
// glyph units by the scales; only vector glyphs have an outline offset.
GlyphBox Shrunk(GlyphBox box, bool vector, bool wantY, float outlineOffset, float xScale, float yScale)
{
    if (!vector || outlineOffset == 0.0f)
        return box;
    if (xScale != 0.0f) {
        box.xMin += outlineOffset / 1000.0f / xScale;
        box.xMax -= outlineOffset / 1000.0f / xScale;
    }
    if (wantY && yScale != 0.0f) {
        box.yMin += outlineOffset / 1000.0f / yScale;
        box.yMax -= outlineOffset / 1000.0f / yScale;
    }
    return box;
}

// The box of a vector or stroke glyph; (0, 0, 0, 0) for any other item.
GlyphBox BoxOf(PPolygroup* item, bool wantY, float outlineOffset, float xScale, float yScale)
{
    bool vector = false;
    const GlyphBox box = RawBoxOf(item, wantY, vector);
    return Shrunk(box, vector, wantY, outlineOffset, xScale, yScale);
}

// The boxes of the glyphs of one measure or placement of a line. A line repeats
// few glyphs (a font's items are shared), and a glyph's box does not change while
// the line is laid out: each item's box is found once. Entries by item address.
class GlyphBoxes {
public:
    explicit GlyphBoxes(bool wantY) : m_bWantY(wantY) {}

    // As BoxOf, each item's raw box found once.
    GlyphBox Get(PPolygroup* item, float outlineOffset, float xScale, float yScale)
    {
        Entry& entry = m_Entries[(reinterpret_cast<std::uintptr_t>(item) >> 4) % m_Entries.size()];
        if (entry.item != item) {
            entry.item = item;
            entry.box = RawBoxOf(item, m_bWantY, entry.vector);
        }
        return Shrunk(entry.box, entry.vector, m_bWantY, outlineOffset, xScale, yScale);
    }

private:
    struct Entry {
        const PPolygroup* item = nullptr;
        GlyphBox box;
        bool vector = false;
    };
    bool m_bWantY;
    std::array<Entry, 32> m_Entries{};
};

// The width rules for record i of n: only the first glyph may reach left of
// its origin, ink beyond the advance counts only on the last glyph, a space
// is as wide as its advance. Returns the step; `last` tells that no gap follows.
float ApplyWidthRules(int i, int n, float advance, GlyphBox& box, bool& last)
{
    if (box.xMin < 0.0f && i > 0)
        box.xMin = 0.0f;
    if (advance < box.xMax && i < n - 1)
        box.xMax = advance;
    if (box.xMin == 0.0f && box.xMax == 0.0f)
        box.xMax = advance;
    last = i == n - 1;
    return last ? box.xMax : advance;
}

bool IsFinite(const CTransMatrix& m)
{
    return std::isfinite(m.a11) && std::isfinite(m.a12) && std::isfinite(m.a21) && std::isfinite(m.a22) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Counts every change of any block's chain (and every line gone): a last line found is
// good while the count stays.
std::atomic<std::uint64_t> g_blockChanges{0};

struct LastFound {
    const CLinePath* first = nullptr;
    std::uint64_t changes = 0;
    CLinePath* last = nullptr;
};

}  // namespace

CLinePath::CLinePath() = default;

CLinePath::CLinePath(float widthLimit, bool fixedWidth, float height, float spacing, CPointF start,
                     int alignment, CIntPair anchor, const CTransMatrix& transform, float outlineOffset,
                     CLinePath* first)
    : PDrawingPath(height, spacing, alignment, transform),
      m_First(first),
      m_fWidthLimit(widthLimit),
      m_fFieldWidth(widthLimit),
      m_Start(start),
      m_fOutlineOffset(outlineOffset),
      m_Anchor(ToAnchorBytes(anchor)),
      m_bFixedWidth(fixedWidth)
{
}

CLinePath::CLinePath(const CLinePath& source) = default;

CLinePath::~CLinePath()
{
    // Its place may be taken by a line of another block.
    g_blockChanges.fetch_add(1, std::memory_order_relaxed);
}

std::unique_ptr<PDrawingPath> CLinePath::Clone() const
{
    std::unique_ptr<CLinePath> clone(new CLinePath(*this));
    CopyListsTo(*clone);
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
    m_fFieldWidth = source.m_fFieldWidth;
    m_Start = source.m_Start;
    m_BlockOffset = source.m_BlockOffset;
    m_fTop = source.m_fTop;
    m_fBottom = source.m_fBottom;
    m_Anchor = source.m_Anchor;
    m_bPlaced = source.m_bPlaced;
    m_fOutlineOffset = source.m_fOutlineOffset;
    // It leaves its block: the block and this line walk again.
    BlockChanged();
    m_First.SetFirst(nullptr);
    m_pNext = nullptr;
    m_Block.Reset();
}

int CLinePath::GetGlyphCount() const
{
    const STLpIntVector* records = GetPaths();
    if (records == nullptr)
        return 0;
    for (int i = records->Count() - 1; i >= 0; --i) {
        const PPath* record = records->GetPtrAt<PPath>(i);
        if (record != nullptr && record->GetItem() != nullptr)
            return i + 1;
    }
    return 0;
}

float CLinePath::RecordHeight(int i) const
{
    if (i < GetHeightCount())
        return GetHeightAt(i);
    return m_fHeight;
}

bool CLinePath::CanLayout() const { return GetRecordCount() != 0 && (m_fHeight != 0.0f || HasHeights()); }

void CLinePath::Layout(int mode, float value)
{
    if (!CanLayout())
        return;
    switch (mode) {
    case 0:
        m_fMeasuredWidth += value * m_fHeight;
        m_iMeasuredState = kStateChanged;
        // Only text that grew widens the box: a line longer than its box is squeezed
        // into it until then.
        if (!m_bFixedWidth && value > 0.0f && m_fMeasuredWidth > m_fWidthLimit)
            m_fWidthLimit = m_fMeasuredWidth;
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
        break;
    }
    Place();
}

void CLinePath::LayoutAlone(int mode, float value)
{
    // A limit that grew past the field with the text (mode 0 adds estimates) is, once the
    // line is measured, the text's width or the field's, whichever is wider: as a line read
    // with that text has it, never what a longer value before left.
    if (mode == 0 || m_bFixedWidth || !(m_fWidthLimit > m_fFieldWidth) || !CanLayout()) {
        Layout(mode, value);
        return;
    }
    const bool marked = m_iMeasuredState == kStateChanged;
    if (mode == 2 && !marked)
        return;
    if (mode == 1 || ((mode == 2 || mode == 3) && marked))
        Measure();
    m_fWidthLimit = std::max(m_fFieldWidth, m_fMeasuredWidth);
    Place();
}

void CLinePath::Measure()
{
    m_fMeasuredWidth = 0.0f;
    m_iMeasuredState = kStateChanged;
    const STLpIntVector* records = GetPaths();
    const int n = GetGlyphCount();
    float markWidth = 0.0f;  // widest glyph of the current run of combining marks
    bool inRun = false;
    bool remembered = false;
    float lastFactor = 0.0f;
    GlyphBoxes boxes(false);
    for (int i = 0; i < n; ++i) {
        const PPath* record = records->GetPtrAt<PPath>(i);
        PPolygroup* item = record != nullptr ? record->GetItem() : nullptr;
        if (item == nullptr || item->GetWidth() == 0)
            continue;
        const int em = item->GetHeight();
        const float f = em != 0 ? RecordHeight(i) / static_cast<float>(em) : 0.0f;
        lastFactor = f;
        const float advance = static_cast<float>(item->GetWidth());
        GlyphBox box = boxes.Get(item, m_fOutlineOffset, f, f);
        bool last = false;
        ApplyWidthRules(i, n, advance, box, last);
        float s = last ? box.xMax : (i == 0 ? advance - box.xMin : advance);
        if (item->IsCombiningMark()) {
            markWidth = inRun ? std::max(markWidth, s) : s;
            inRun = true;
            remembered = true;
            continue;
        }
        if (inRun) {
            if (last && s < markWidth)
                s = markWidth;
            inRun = false;
        }
        if (em != 0)
            m_fMeasuredWidth += f * s + (last ? 0.0f : m_fSpacing);
    }
    if (m_fMeasuredWidth == 0.0f && remembered)
        m_fMeasuredWidth = markWidth * lastFactor;
    m_iMeasuredState = kStateMeasured;
}

void CLinePath::Place()
{
    STLpIntVector* records = GetPaths();
    if (records == nullptr)
        return;
    const int alignment = m_fWidthLimit > 0.0f ? m_iAlignment : kLeft;
    const int n = alignment == kLeft ? records->Count() : GetGlyphCount();

    // Horizontal factor: a long line is compressed into its limit, FIT also
    // stretches a short one. A line measuring 0 keeps its size.
    float factor = 1.0f;
    const float excess = m_fMeasuredWidth - m_fWidthLimit;
    if (alignment == kFit) {
        if (m_fMeasuredWidth > 0.0f)
            factor = m_fWidthLimit / m_fMeasuredWidth;
    } else if (m_fWidthLimit > 0.0f && (alignment == kBlock ? excess > kTolerance : excess >= kTolerance)) {
        factor = m_fWidthLimit / m_fMeasuredWidth;
    }
    if (!std::isfinite(factor) || factor <= 0.0f)
        factor = 1.0f;

    const float rest = m_fWidthLimit - factor * m_fMeasuredWidth;
    float startX = m_Start.x;
    float extra = 0.0f;
    switch (alignment) {
    case kRight:
        startX += rest;
        break;
    case kCenter:
        startX += rest * 0.5f;
        break;
    case kBlock:
        // The extra gap only ever follows a glyph that is not the last.
        if (n > 1)
            extra = rest / static_cast<float>(n - 1);
        if (!(extra >= kTolerance) || !std::isfinite(extra))
            extra = 0.0f;
        break;
    default:
        break;
    }

    CPointF pen(startX, m_Start.y);
    bool placedAny = false;
    GlyphBoxes boxes(true);
    for (int i = 0; i < n; ++i) {
        PPath* record = records->GetPtrAt<PPath>(i);
        PPolygroup* item = record != nullptr ? record->GetItem() : nullptr;
        if (item == nullptr || item->GetHeight() == 0)
            continue;
        const float em = static_cast<float>(item->GetHeight());
        const float h = RecordHeight(i);
        const float yScale = h / em;
        const float xScale = h * factor / em;
        GlyphBox box = boxes.Get(item, m_fOutlineOffset, xScale, yScale);
        bool last = false;
        const float step = ApplyWidthRules(i, n, static_cast<float>(item->GetWidth()), box, last);

        // The first glyph's ink starts at the start x; a single RIGHT glyph
        // ends its ink at the limit instead.
        if (i == 0 && !(alignment == kRight && last))
            pen.x -= box.xMin * xScale;

        const float baseline = static_cast<float>(item->GetRefY());
        const float top = (box.yMax - baseline) * yScale;
        const float bottom = (box.yMin - baseline) * yScale;
        m_fTop = placedAny ? std::max(m_fTop, top) : top;
        m_fBottom = placedAny ? std::min(m_fBottom, bottom) : bottom;
        placedAny = true;

        // The glyph's reference point lands on the pen.
        CTransMatrix matrix = m_Transform;
        matrix.Scale(xScale, yScale);
        CPointF reference(static_cast<float>(item->GetRefX()), baseline);
        matrix.Transform(reference);
        CPointF target = pen;
        m_Transform.Transform(target);
        matrix.Translate(target.x - reference.x, target.y - reference.y);
        if (IsFinite(matrix))
            record->SetMatrix(matrix, false);

        if (!item->IsCombiningMark()) {
            const float gap = last ? 0.0f : m_fSpacing + extra;
            pen.x += xScale * step + gap * factor;
        }
    }
    if (!placedAny) {
        m_fTop = 0.0f;
        m_fBottom = 0.0f;
    }
    m_EndPoint = pen;
}

bool CLinePath::GetStartOf(int index, CPointF& start) const
{
    const STLpIntVector* records = GetPaths();
    const PPath* record =
        records != nullptr && index >= 0 && index < records->Count() ? records->GetPtrAt<PPath>(index) : nullptr;
    PPolygroup* item = record != nullptr ? record->GetItem() : nullptr;
    if (item == nullptr || item->GetHeight() == 0)
        return false;
    // Place put the glyph's reference point on the pen: the record's map is
    // the line's map after the glyph's scales, moved so that the scaled
    // reference lands on the mapped pen. Back from it: the pen, and the scales.
    const CTransMatrix& placed = *record->GetMatrix();
    // Inverted here: CTransMatrix::Invert leaves a small map (a line scaled
    // down below 1/10) as it is, which would give a start far off.
    const CTransMatrix& t = m_Transform;
    const float det = t.a11 * t.a22 - t.a21 * t.a12;
    if (!std::isfinite(det) || det == 0.0f)
        return false;
    CTransMatrix inverse(t.a22 / det, -t.a12 / det, -t.a21 / det, t.a11 / det, 0.0f, 0.0f);
    inverse.tx = -(inverse.a11 * t.tx + inverse.a12 * t.ty);
    inverse.ty = -(inverse.a21 * t.tx + inverse.a22 * t.ty);
    CPointF reference(static_cast<float>(item->GetRefX()), static_cast<float>(item->GetRefY()));
    CTransMatrix linear(placed.a11, placed.a12, placed.a21, placed.a22, 0.0f, 0.0f);
    linear.Transform(reference);
    CPointF pen(placed.tx + reference.x, placed.ty + reference.y);
    inverse.Transform(pen);
    // The scales: the line's map undone on the record's.
    CTransMatrix scales(inverse.a11, inverse.a12, inverse.a21, inverse.a22, 0.0f, 0.0f);
    scales = scales.Multiply(linear);
    const float xScale = scales.a11, yScale = scales.a22;
    // A line's first glyph starts its ink at the start.
    const GlyphBox box = BoxOf(item, true, m_fOutlineOffset, xScale, yScale);
    start = CPointF(pen.x + box.xMin * xScale, pen.y);
    return std::isfinite(start.x) && std::isfinite(start.y);
}

bool CLinePath::NeedsCommonWidth() const { return NeedsCommonWidth(false); }

bool CLinePath::CanPostponeUpdate() const
{
    // Only an update that places the block (both anchors set) changes the
    // placed marks, and only HR and HM read them.
    if (m_bFixedWidth || m_Anchor.m_iSecond == kAnchorNone ||
        (m_Anchor.m_iFirst != kAnchorHigh && m_Anchor.m_iFirst != kAnchorMiddle))
        return true;
    return NeedsCommonWidth(false) == NeedsCommonWidth(true);
}

bool CLinePath::NeedsCommonWidth(bool assumePlaced) const
{
    const CLinePath* first = m_First.GetFirst() != nullptr ? m_First.GetFirst() : this;
    // Every line has `alignment` (and, with placed, has been placed unless assumed).
    auto every = [first, assumePlaced](int alignment, bool placed) {
        return first->BlockAlignment() == alignment && (!placed || assumePlaced || first->BlockPlaced());
    };
    switch (m_Anchor.m_iFirst) {
    case kAnchorNone:
    case kAnchorLow:
        return !every(kLeft, false);
    case kAnchorHigh:
        return !every(kRight, true);
    case kAnchorMiddle:
        return !every(kCenter, true);
    default:
        return true;
    }
}

int CLinePath::BlockAlignment() const
{
    if (m_Block.alignment == BlockSummary::kMixedLines)
        return kMixed;
    if (m_Block.alignment != BlockSummary::kUnknown)
        return m_Block.alignment - 1;
    const int alignment = m_iAlignment;
    for (const CLinePath* r = m_pNext; r != nullptr; r = r->m_pNext) {
        if (r->m_iAlignment != alignment) {
            m_Block.alignment = BlockSummary::kMixedLines;
            return kMixed;
        }
    }
    // Kept where it fits the summary (the known alignments do).
    if (alignment >= 0 && alignment + 1 < BlockSummary::kMixedLines)
        m_Block.alignment = static_cast<std::uint8_t>(alignment + 1);
    return alignment;
}

bool CLinePath::BlockPlaced() const
{
    if (m_Block.placed)
        return true;
    for (const CLinePath* r = this; r != nullptr; r = r->m_pNext)
        if (!r->m_bPlaced)
            return false;
    m_Block.placed = true;
    return true;
}

void CLinePath::BlockChanged()
{
    g_blockChanges.fetch_add(1, std::memory_order_relaxed);
    CLinePath* first = m_First.GetFirst() != nullptr ? m_First.GetFirst() : this;
    first->m_Block.Reset();
    m_Block.Reset();
}

CLinePath* CLinePath::LastLine(CLinePath* first)
{
    // A marking updates the lines of one block in turn: the last line its first update
    // found serves the others.
    thread_local LastFound found;
    const std::uint64_t changes = g_blockChanges.load(std::memory_order_relaxed);
    if (found.first == first && found.changes == changes)
        return found.last;
    CLinePath* last = first;
    while (last->m_pNext != nullptr)
        last = last->m_pNext;
    found = LastFound{first, changes, last};
    return last;
}

void CLinePath::SetYOffset(float y)
{
    m_BlockOffset.y = y;
    CLinePath* first = m_First.GetFirst() != nullptr ? m_First.GetFirst() : this;
    first->m_Block.anchored = false;
}

void CLinePath::SetNext(CLinePath* next)
{
    m_pNext = next;
    BlockChanged();
}

void CLinePath::Update(int mode, float value, PDynamic* field)
{
    // The first line is looked at only where the layout below reads the block.
    const bool anchored = m_Anchor.m_iFirst != kAnchorNone && m_Anchor.m_iSecond != kAnchorNone;
    CLinePath* first = m_First.GetFirst() != nullptr && (!m_bFixedWidth || anchored) ? m_First.GetFirst() : this;
    if (Reading* reading = first->m_First.GetSecond()) {
        if (mode == 1 && first->UpdateNewestLine(*this))
            return;
        // Any other update starts from the block as the updates so far left it.
        first->CatchUp();
        reading->valid = false;
    }
    bool wholeBlock = false;
    float widest = 0.0f;
    if (!m_bFixedWidth && NeedsCommonWidth()) {
        if (CLinePath* blockFirst = m_First.GetFirst()) {
            blockFirst->Update(1, value, field);
            return;
        }
        // Every line of the block takes the width of the widest line or the
        // widest field width asked for; fixed-width lines keep their own.
        // A mode-0 change leaves the lines placed without a limit; any other
        // mode places each line again below, so measuring is enough here.
        const bool placeUnlimited = mode == 0;
        for (CLinePath* r = this; r != nullptr; r = r->m_pNext) {
            if (r->m_bFixedWidth)
                continue;
            r->m_fWidthLimit = 0.0f;
            if (placeUnlimited)
                r->Layout(1, value);
            else if (r->CanLayout())
                r->Measure();
            widest = std::max({widest, r->m_fMeasuredWidth, r->m_fFieldWidth});
        }
        // The lines were just measured (or placed) without a limit, so each is
        // placed again (measured anew) whatever the mode asked; only a mode-0
        // change stays a pending change.
        const int again = mode == 0 ? 0 : 1;
        for (CLinePath* r = this; r != nullptr; r = r->m_pNext) {
            if (r->m_bFixedWidth) {
                r->Layout(again, value);
                continue;
            }
            if (r->m_fWidthLimit != widest) {
                r->m_fWidthLimit = widest;
                r->m_fMeasuredWidth = widest;
                r->Layout(again, value);
            } else if (!placeUnlimited) {
                r->Layout(1, value);  // a limit of 0 for every line: placed as it is
            }
        }
        wholeBlock = true;
    } else {
        LayoutAlone(mode, value);
    }
    if (anchored)
        ApplyAnchor(wholeBlock);
    // A mode-0 layout leaves the lines unplaced in the common width.
    if (wholeBlock && mode != 0 && m_First.GetSecond() != nullptr)
        RememberBlock(widest);
}

void CLinePath::BeginReading()
{
    // Without room for the state the block is laid out as a whole at every
    // update: slower, the same layout.
    if (m_First.GetFirst() != nullptr)
        return;
    if (Reading* reading = new (std::nothrow) Reading)
        m_First.SetSecond(reading);
    else
        m_First.Reset();
}

void CLinePath::EndReading()
{
    if (m_First.GetSecond() == nullptr)
        return;
    CatchUp();
    m_First.Reset();
}

void CLinePath::SetFirst(CLinePath* first)
{
    if (first == nullptr && m_First.GetFirst() == nullptr)
        return;
    EndReading();
    BlockChanged();
    m_First.SetFirst(first);
    BlockChanged();
}

CLinePath::AnchorBytes CLinePath::ToAnchorBytes(const CIntPair& anchor)
{
    // A value past a byte keeps what the layout reads of it: set, and none of
    // the known anchors.
    auto byte = [](int v) { return static_cast<std::int8_t>(std::clamp(v, -128, 127)); };
    return AnchorBytes{byte(anchor.m_iFirst), byte(anchor.m_iSecond)};
}

void CLinePath::RememberBlock(float widest)
{
    // Every line before the newest must be one the whole-block layout
    // measures and places the same way each time: not fixed-width, with
    // records and a height, of finite width.
    Reading& r = *m_First.GetSecond();
    r.valid = false;
    r.stale = false;
    float before = 0.0f;
    const CLinePath* line = this;
    for (; line->m_pNext != nullptr; line = line->m_pNext) {
        if (line->m_bFixedWidth || !line->CanLayout() || !std::isfinite(line->m_fMeasuredWidth) ||
            !std::isfinite(line->m_fFieldWidth))
            return;
        before = std::max({before, line->m_fMeasuredWidth, line->m_fFieldWidth});
    }
    r.newest = line;
    r.widestBefore = before;
    r.widest = widest;
    r.offsetY = m_BlockOffset.y;
    r.valid = std::isfinite(widest);
}

bool CLinePath::UpdateNewestLine(CLinePath& line)
{
    Reading& r = *m_First.GetSecond();
    // The newest line of a block whose first line lays it out as a whole, with
    // the first line's anchor.
    if (!r.valid || &line == this || line.m_pNext != nullptr || line.m_bFixedWidth || !line.CanLayout() ||
        line.m_Anchor.m_iFirst != m_Anchor.m_iFirst || line.m_Anchor.m_iSecond != m_Anchor.m_iSecond ||
        m_bFixedWidth || !NeedsCommonWidth())
        return false;
    if (r.newest != &line) {
        // The line before it is complete: its width joins the earlier ones.
        const CLinePath* previous = r.newest;
        if (previous == nullptr || previous->m_pNext != &line || previous->m_bFixedWidth ||
            !previous->CanLayout() || previous->m_iMeasuredState == kStateChanged ||
            !std::isfinite(previous->m_fMeasuredWidth) || !std::isfinite(previous->m_fFieldWidth))
            return false;
        r.widestBefore = std::max({r.widestBefore, previous->m_fMeasuredWidth, previous->m_fFieldWidth});
        r.newest = &line;
    }
    // As the whole-block layout measures and places this line.
    line.m_fWidthLimit = 0.0f;
    line.Measure();
    if (!std::isfinite(line.m_fMeasuredWidth) || !std::isfinite(line.m_fFieldWidth))
        return false;
    const float widest = std::max({r.widestBefore, line.m_fMeasuredWidth, line.m_fFieldWidth});
    if (line.m_fWidthLimit != widest) {
        line.m_fWidthLimit = widest;
        line.m_fMeasuredWidth = widest;
    }
    line.Layout(1, 0.0f);
    if (widest != r.widest)
        r.stale = true;
    r.widest = widest;

    if (m_Anchor.m_iFirst != kAnchorNone && m_Anchor.m_iSecond != kAnchorNone) {
        const float v = BlockOffsetY(line);
        if (v != r.offsetY)
            r.stale = true;
        r.offsetY = v;
        line.m_BlockOffset.y = v;
        m_Block.anchored = false;
        line.OffsetRecords(CTransMatrix(m_Transform.a11, m_Transform.a12, m_Transform.a21, m_Transform.a22, 0.0f,
                                        0.0f),
                           m_Anchor.m_iFirst);
        line.m_bPlaced = true;
    }
    return true;
}

void CLinePath::CatchUp()
{
    // The lines up to the newest, as the whole-block layout at its update
    // placed them; a line linked after it is not part of that layout.
    Reading& r = *m_First.GetSecond();
    if (!r.stale)
        return;
    r.stale = false;
    m_Block.anchored = false;
    const bool anchored = m_Anchor.m_iFirst != kAnchorNone && m_Anchor.m_iSecond != kAnchorNone;
    const CTransMatrix linear(m_Transform.a11, m_Transform.a12, m_Transform.a21, m_Transform.a22, 0.0f, 0.0f);
    for (CLinePath* line = this; line != nullptr; line = line->m_pNext) {
        if (!line->m_bFixedWidth && line->m_fWidthLimit != r.widest) {
            line->m_fWidthLimit = r.widest;
            line->m_fMeasuredWidth = r.widest;
            line->Layout(1, 0.0f);
        }
        if (anchored) {
            line->m_BlockOffset.y = r.offsetY;
            line->OffsetRecords(linear, m_Anchor.m_iFirst);
            line->m_bPlaced = true;
        }
        if (line == r.newest)
            break;
    }
}

void CLinePath::ApplyAnchor(bool wholeBlock)
{
    CLinePath* first = m_First.GetFirst() != nullptr ? m_First.GetFirst() : this;
    const CLinePath* last = LastLine(first);

    // The block hangs on the first line's start point.
    const float v = first->BlockOffsetY(*last);
    const CTransMatrix linear(m_Transform.a11, m_Transform.a12, m_Transform.a21, m_Transform.a22, 0.0f, 0.0f);
    if (!wholeBlock && first->m_Block.anchored && first->m_BlockOffset.y == v) {
        // Every line is placed and has this offset already: only this line's records move.
        OffsetRecords(linear, m_Anchor.m_iFirst);
        return;
    }
    for (CLinePath* r = first; r != nullptr; r = r->m_pNext) {
        r->m_BlockOffset.y = v;
        if (wholeBlock || r == this)
            r->OffsetRecords(linear, m_Anchor.m_iFirst);
        r->m_bPlaced = true;
    }
    first->m_Block.anchored = true;
}

float CLinePath::BlockOffsetY(const CLinePath& last) const
{
    switch (m_Anchor.m_iSecond) {
    case kAnchorHigh:
        return -m_fTop;
    case kAnchorLow:
        return (m_Start.y - last.m_Start.y) - last.m_fBottom;
    case kAnchorMiddle: {
        const float middle = ((m_Start.y + m_fTop) + (last.m_Start.y + last.m_fBottom)) * 0.5f;
        return m_Start.y - middle;
    }
    default:
        return 0.0f;
    }
}

void CLinePath::OffsetRecords(const CTransMatrix& linear, int horizontalAnchor)
{
    switch (horizontalAnchor) {
    case kAnchorMiddle:
        m_BlockOffset.x = -GetWidth() * 0.5f;
        break;
    case kAnchorHigh:
        m_BlockOffset.x = -GetWidth();
        break;
    default:
        m_BlockOffset.x = 0.0f;
        break;
    }
    CPointF offset = m_BlockOffset;
    linear.Transform(offset);
    if (std::isfinite(offset.x) && std::isfinite(offset.y)) {
        if (STLpIntVector* records = GetPaths()) {
            for (int i = 0; i < records->Count(); ++i)
                if (PPath* record = records->GetPtrAt<PPath>(i))
                    record->SetOffset(offset.x, offset.y);
        }
    }
}

void CLinePath::MovePath(PPath* record, int index)
{
    STLpIntVector* list = GetPaths();
    if (list == nullptr || list->Count() == 0)
        return;
    const int target = std::clamp(index, 0, list->Count() - 1);
    int from = -1;
    for (int i = 0; i < list->Count() && from < 0; ++i) {
        if (i != target && list->GetPtrAt<PPath>(i) == record)
            from = i;
    }
    if (from < 0)
        return;
    if (from < target) {
        for (int i = from; i < target; ++i)
            *list->GetAt(i) = *list->GetAt(i + 1);
    } else {
        for (int i = from; i > target; --i)
            *list->GetAt(i) = *list->GetAt(i - 1);
    }
    *list->GetAt(target) = reinterpret_cast<intptr_t>(record);
}
