#pragma once
#include "core/graphics/paths/PDrawingPath.h"
#include "core/persist/CIntPair.h"
#include "core/persist/OneOfTwo.h"

#include <cstdint>
#include <memory>

// The drawing path of a line of text: glyph records from a start point to the
// right, scaled to the character height, separated by the spacing and aligned
// within a width limit (the field width): FIT 0, LEFT 1, RIGHT 2, CENTER 3,
// BLOCK 4. A line longer than its limit is compressed horizontally; a line
// without a limit is placed LEFT. The barcode path sets the limit for its
// human-readable text.
//
// The lines of one text block are chained (first line, next line). Unless
// fixed-width, the lines of a block can share one width: that of the widest
// line, or the widest field width asked for (constructor, SetWidthLimit) when
// larger, so that a field width or a barcode's width still aligns its text;
// the block then hangs on the first line's start point by its anchor
// (horizontal HL 1, HM 2, HR 3; vertical VB 1, VM 2, VT 3), applied as an
// offset to every record of the block.
//
// No division reaches a record's transform unguarded: FIT on a line that
// measures 0 (or less) keeps factor 1, and BLOCK on a line of one glyph adds no
// extra gap.
class CLinePath : public PDrawingPath {
public:
    // Alignments.
    static constexpr int kFit = 0;
    static constexpr int kLeft = 1;
    static constexpr int kRight = 2;
    static constexpr int kCenter = 3;
    static constexpr int kBlock = 4;
    // Anchor values (horizontal: left, middle, right; vertical: bottom, middle, top).
    static constexpr int kAnchorNone = 0;
    static constexpr int kAnchorLow = 1;
    static constexpr int kAnchorMiddle = 2;
    static constexpr int kAnchorHigh = 3;

    CLinePath();
    // `first` is the block's first line (null on the first line itself and on
    // a line outside a block); not owned.
    CLinePath(float widthLimit, bool fixedWidth, float height, float spacing, CPointF start, int alignment,
              CIntPair anchor, const CTransMatrix& transform, float outlineOffset, CLinePath* first);
    ~CLinePath() override;

    // A line on a new list of the same records, with its own heights.
    std::unique_ptr<PDrawingPath> Clone() const override;
    // Lays out the line, or its whole block when the block needs a common
    // width (see NeedsCommonWidth), then applies the block anchor. Modes as in
    // Layout; the field is not used. A block laid out as a whole is placed
    // again in its common width whatever the mode (only mode 0 stays a pending
    // change). The anchor puts the block's top (VT), bottom (VB) or middle (VM)
    // on the first line's start y and its left (HL), middle (HM) or right (HR)
    // on the start x.
    void Update(int mode, float value, PDynamic* field) override;
    qx::PathKind GetPathKind() const override { return qx::PathKind::Line; }
    std::unique_ptr<PDrawingPath> CopyByKind() const override;
    // Also the field width the line keeps when its block takes a common width.
    void SetWidthLimit(float width) override { m_fWidthLimit = m_fFieldWidth = width; }

    // Settings of another line; no records, and outside any block (the copier
    // links the block again).
    void Copy(const CLinePath& source);

    // Modes: 0 the content grew by `value` heights (measured width and, unless
    // fixed-width, the limit grow; a growth of 0 or less, as a move of the job
    // gives, keeps the limit and so a text squeezed into it; marked for
    // measuring; nothing placed);
    // 1 measure and place; 2 measure and place when marked, else nothing;
    // 3 measure when marked, then place; higher modes only place. Nothing on a
    // line without records, or of height 0 without heights.
    void Layout(int mode, float value);
    // Layout of a line outside a block: a limit its text grew (mode 0) follows the text
    // back once measured.
    void LayoutAlone(int mode, float value);
    // Whether an update must lay the block out as a whole: some line's
    // alignment does not match the horizontal anchor (HL or none: every line
    // LEFT; HR: every line RIGHT; HM: every line CENTER), or, for HR and HM,
    // some line was never placed.
    bool NeedsCommonWidth() const;
    // Whether an Update may be left out while only records are appended to
    // this line before the next Update: that one gives the same layout either
    // way. Not so while the update would mark a line of an HR or HM block
    // placed and so let the next update lay out this line alone.
    bool CanPostponeUpdate() const;

    // Moves the first entry holding `record` at a position other than `index`
    // to `index`, shifting the entries in between; an index past the end means
    // the last entry. Nothing when the record is not elsewhere in the list.
    void MovePath(PPath* record, int index);
    void MoveRecord(PPath* record, int index) { MovePath(record, index); }
    // Records up to and including the last one that has a graphic item.
    int GetGlyphCount() const;
    // Where a LEFT line of its own (no limit, no anchor, same transform, the
    // record's height) must start for its first glyph to stand where record
    // `index` of this line stood at the last placement; false when that record
    // has no glyph to place (none, or of height 0) or the line's transform is
    // flat (its map cannot be undone).
    bool GetStartOf(int index, CPointF& start) const;

    float GetWidthLimit() const { return m_fWidthLimit; }
    // The width limit when set, else the measured width.
    float GetWidth() const { return m_fWidthLimit > 0.0f ? m_fWidthLimit : m_fMeasuredWidth; }
    bool IsFixedWidth() const { return m_bFixedWidth; }
    const CPointF& GetStart() const { return m_Start; }
    void SetStart(const CPointF& start) { m_Start = start; }
    const CPointF& GetBlockOffset() const { return m_BlockOffset; }
    void SetYOffset(float y);
    // Highest and lowest glyph extent from the start line (mm) at the last placement.
    float GetTop() const { return m_fTop; }
    float GetBottom() const { return m_fBottom; }
    float GetOutlineOffset() const { return m_fOutlineOffset; }
    CIntPair GetAnchor() const { return CIntPair{m_Anchor.m_iFirst, m_Anchor.m_iSecond}; }
    bool IsPlaced() const { return m_bPlaced; }
    CLinePath* GetFirst() const { return m_First.GetFirst(); }
    // On a line whose block is being read (see BeginReading) the reading ends
    // first: the block keeps the layout the updates so far gave it.
    void SetFirst(CLinePath* first);
    CLinePath* GetNext() const { return m_pNext; }
    void SetNext(CLinePath* next);

    // The reader appends lines to the block this line starts (a line that has
    // a first line starts none: nothing). Until EndReading,
    // an update of the block's newest line lays out that line alone wherever
    // the whole-block layout would give it the same place, and the earlier
    // lines take the block's final width and offset once, at the end (a block
    // of L lines costs L line layouts instead of L whole-block layouts).
    void BeginReading();
    // Gives every line of the block the layout the updates so far would have
    // given it one by one, and ends the reading. Nothing when not reading.
    void EndReading();
    // Whether an update of this line lays out its whole block.
    bool UpdatesWholeBlock() const { return !m_bFixedWidth && NeedsCommonWidth(); }

private:
    CLinePath(const CLinePath& source);

    float RecordHeight(int i) const;
    // Whether the line has records and a height to lay them out with.
    bool CanLayout() const;
    void Measure() override;
    void Place() override;
    // Block offset of every record of the lines laid out (all lines of the
    // block, or only this one).
    void ApplyAnchor(bool wholeBlock);
    // NeedsCommonWidth, optionally as if every line had been placed.
    bool NeedsCommonWidth(bool assumePlaced) const;
    // On a block's first line: the alignment every line of the block has (kMixed when
    // they differ), and whether every line has been placed; from what the last walk of
    // the block found while no line joined or left it since.
    static constexpr int kMixed = -1;
    int BlockAlignment() const;
    bool BlockPlaced() const;
    // A line joined or left the block this line belongs to: its first line walks it again.
    void BlockChanged();
    // The last line of the block that `first` starts (the last one found while no block
    // changed since, else walked to).
    static CLinePath* LastLine(CLinePath* first);
    // Reading (on the first line): the update of the newest line `line`, when
    // the block's state allows laying it out alone; false leaves it to Update.
    bool UpdateNewestLine(CLinePath& line);
    // Reading: takes the state of a block just laid out as a whole.
    void RememberBlock(float widest);
    // Reading: the earlier lines take the block's width and offsets.
    void CatchUp();
    // Sets this line's horizontal block offset for the anchor and moves its
    // records by the block offset (through the transform's linear part `linear`).
    void OffsetRecords(const CTransMatrix& linear, int horizontalAnchor);
    // The vertical block offset (called on the first line) with `last` the last line.
    float BlockOffsetY(const CLinePath& last) const;

    // What the first line of a block being read keeps about it, from
    // BeginReading until EndReading; not copied.
    struct Reading {
        const CLinePath* newest = nullptr;   // the last line laid out
        float widestBefore = 0.0f;           // widest measure or field width before it
        float widest = 0.0f;                 // the block's width at the last layout
        float offsetY = 0.0f;                // and its vertical block offset
        bool valid = false;                  // the values above describe the block
        bool stale = false;                  // earlier lines wait for width or offset
    };
    // The block's first line (not owned), or, on a first line whose block is
    // being read, its reading state (owned): one word for both, as only a line
    // without a first line reads. A copy takes the first line only.
    struct FirstOrReading : qx::OneOfTwo<qx::Borrowed<CLinePath>, qx::Owned<Reading>> {
        FirstOrReading() = default;
        explicit FirstOrReading(CLinePath* first) { SetFirst(first); }
        FirstOrReading(const FirstOrReading& other) : OneOfTwo() { SetFirst(other.GetFirst()); }
        FirstOrReading& operator=(const FirstOrReading&) = delete;
    };
    // Anchor values are 0 to 3: a byte each.
    struct AnchorBytes {
        std::int8_t m_iFirst = 0;
        std::int8_t m_iSecond = 0;
    };
    static AnchorBytes ToAnchorBytes(const CIntPair& anchor);

    // Ordered to leave no gaps: a large template holds a line for every line
    // of text, and its 152 bytes take a 160-byte heap chunk (StorageSizes).
    FirstOrReading m_First;
    CLinePath* m_pNext = nullptr;
    float m_fWidthLimit = 0.0f;
    float m_fFieldWidth = 0.0f;  // the width limit asked for, before the text grew it
    CPointF m_Start;
    CPointF m_BlockOffset;
    float m_fTop = 0.0f;
    float m_fBottom = 0.0f;
    float m_fOutlineOffset = 0.0f;  // micrometres
    // What the block's walk found (on its first line; see BlockAlignment): a marking that
    // updates each of a long block's lines in turn read the whole block for each. A
    // line's alignment never changes and a placed line stays placed, so the summary
    // holds while the chain stays as it is; a copy walks again.
    struct BlockSummary {
        static constexpr std::uint8_t kUnknown = 0;
        static constexpr std::uint8_t kMixedLines = 15;
        std::uint8_t alignment : 4 = kUnknown;  // else the alignment + 1
        bool placed : 1 = false;                // every line placed (kept once true)
        // Every line placed, with the first line's vertical block offset (as the
        // anchor left them); cleared when one line's offset is set alone.
        bool anchored : 1 = false;
        BlockSummary() = default;
        BlockSummary(const BlockSummary&) {}
        BlockSummary& operator=(const BlockSummary&) = delete;
        void Reset()
        {
            alignment = kUnknown;
            placed = false;
            anchored = false;
        }
    };
    AnchorBytes m_Anchor;
    bool m_bFixedWidth : 1 = false;
    bool m_bPlaced : 1 = false;
    mutable BlockSummary m_Block;
};
