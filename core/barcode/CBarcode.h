#pragma once
#include "core/barcode/BarcodeOptions.h"
#include "core/barcode/CBarcodeStrokes.h"
#include "core/geometry/CPointF.h"
#include "core/geometry/CTransMatrix.h"
#include "core/geometry/StrokeLayout.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/model/ParamRef.h"
#include "core/persist/CompactUid.h"

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CLinePath;
class CParameterSet;
class CPerDatabase;
class PPath;
class STLpIntVector;
struct CDrawOptions;

namespace qx {
// The element kinds whose stroke layout a barcode computes.
enum class BarElement {
    NarrowBar,
    WideBar,
    QuietZone,
    Extra,
    NarrowSpace,
    WideSpace,
    CharGap,
};
inline constexpr int kBarElementCount = 7;
}  // namespace qx

// Base of the linear symbologies. A laser marks lines, not areas: every bar
// (or, for an inverse symbol, every space and both quiet zones) is filled with
// parallel vertical strokes laid out by the stroke-layout rule (StrokeLayout.h)
// from the laser parameter's line width and overlap. Strokes go into segments:
// one CBarcodeStrokes item placed by one PPath record. Geometry is given in
// micrometres and drawn into a normalised frame of at most 65535 x 65535 units
// centred on the origin.
//
// Ownership: the barcode makes and deletes the segment items; the segment
// records are shared with the template, the marking order and the controller
// and belong to whoever holds them last (the template's record list, or the
// path that calls DestroySegments). The barcode deletes records only in
// SetPaths, when it is given replacements. The record list only grows, and
// records are reused by index whenever the data change.
class CBarcode : public PPolygroup {
public:
    // The largest normalised coordinate.
    static constexpr int kFrameSize = 65535;
    // Line width (µm) and overlap assumed without a usable parameter.
    static constexpr float kDefaultLineWidth = 10.0f;
    static constexpr float kDefaultOverlap = 1.0f;
    static constexpr std::size_t kUuidLength = 38;

    // Copies the text when one is given.
    explicit CBarcode(const char* text = nullptr);
    // Data text, UUID, W, H, R, S, Q, E, line width, pitch, overlap, inverse,
    // check digit, statement complete, layer values, parameter source and the
    // database of new items; the rest as constructed (no owner, no segments).
    CBarcode(const CBarcode& other);
    CBarcode& operator=(const CBarcode&) = delete;

    // Virtual operations, in slot order.
    // 1. Frees texts and the segment list object, not its records.
    ~CBarcode() override;
    // 2. The normalised frame from the width (with the parameter) and the
    // height; returns the new frame height (wide symbol) or width.
    virtual int ComputeFrame();
    // 3. Total symbol width in µm; with `useParameter` the parameter's line
    // width counts.
    virtual float GetWidth(bool useParameter) = 0;
    // 4. The bar height H (µm).
    virtual float GetHeight() const { return m_fHeight; }
    // 5. Copies exactly `length` bytes (zeros included) plus a terminating zero,
    // then computes the frame and returns its result.
    virtual int SetData(const char* text, int length);
    // 6. True when the data text can be encoded.
    virtual bool CheckData(bool flag) const = 0;
    // 7. The records the barcode adds to the template: its segments here.
    virtual STLpIntVector* GetPaths() { return m_pSegments.get(); }
    // 8. A new barcode of the same class, settings, data, owner and parameter,
    // on records of its own, generated once without the parameter.
    virtual std::unique_ptr<CBarcode> Clone() const = 0;
    // 9. Deletes the current records (and their items), takes `list` as the
    // segment list and labels its records with the UUID.
    virtual void SetPaths(std::unique_ptr<STLpIntVector> list);
    // 10. Composite data of GS1 DataBar; nothing here.
    virtual void SetCompositeData(const char* /*text*/) {}
    // 11. The segment list (null before the first segment).
    virtual STLpIntVector* GetSegments() const { return m_pSegments.get(); }
    // 12. Both Q x W (µm).
    virtual void GetQuietZones(float& left, float& right) const;
    // 13. Makes room for the longest data of `length` characters; nothing here.
    virtual void ReserveSegments(int /*length*/) {}
    // 14. Appends records with empty items until the list holds `n`; the
    // segment counter ends at 0.
    virtual void EnsureSegments(int n);
    // 15, 16.
    virtual void SetParameterSource(CDrawOptions* source) { m_pParameterSource = source; }
    virtual CDrawOptions* GetParameterSource() const { return m_pParameterSource; }
    // 17. The text shown to people; null without data.
    virtual const char* GetData() const;
    // 18. The data check with the parameter in force.
    virtual bool IsValid() const { return CheckData(true); }
    // 19. Deletes every record's item and the list object; the records stay
    // with their other owner.
    virtual void ReleasePaths();
    // 20. Rebuilds the segments from the data text; nothing when there is no
    // data or the data check fails.
    virtual void Generate(bool useParameter) = 0;

    // Graphic item side. A barcode draws through its segment records; drawing
    // it directly draws each segment's item under the record's transform.
    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override;
    // No segment with an item that has strokes.
    bool IsEmpty() const override;
    qx::ItemKind GetKind() const override { return qx::ItemKind::Barcode; }
    // Barcodes are never copied by kind (CopyByKind, NewOfKind stay null).

    // A new default-constructed barcode of exactly this class, filled by this
    // class's Assign (the copy of a drawing path keeps the symbology).
    virtual std::unique_ptr<CBarcode> CopyByClass() const = 0;

    // The statement values a code owns beyond those every code has. ReadOptions
    // reads them at `slot` of the BC statement (the default: the wide/narrow
    // ratio and, when given, the gap/narrow ratio as the tail); WriteOptions
    // writes them back at `slot` from the tree's "Barcode" element, false when
    // the element cannot be written; ApplyOptions sets what every code has,
    // then the code's own.
    virtual void ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const;
    virtual bool WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const;
    virtual void ApplyOptions(const qx::BarcodeOptions& options);
    // Whether the tree's "QuietZoneRight" means anything to the code; the
    // writer clears it for every other code.
    virtual bool TakesRightQuietZone() const { return false; }
    // Whether the code reads a composite part (its "CCEnabled" means something).
    virtual bool TakesComposite() const { return false; }

    // Every setting, frame, layout (counts, not gaps), direction, extent,
    // counter, transform, parameter, texts and layer values of another
    // barcode. Owner, segment list and current segment become none; the text
    // path stays. Nothing for itself.
    void Assign(const CBarcode& other);

    // Deletes every record's item, every record and the list: for the last
    // holder of the records.
    void DestroySegments();

    // Settings.
    // Returns whether it differs from the previous owner.
    bool SetOwnerObject(const CParameterSet* owner);
    const CParameterSet* GetOwnerObject() const { return m_pOwner; }
    void SetParameter(ParamRef parameter) { m_Parameter = parameter; }
    // The same setter under the name the template reader uses.
    void SetTextItem(ParamRef parameter) { m_Parameter = parameter; }
    ParamRef GetParameter() const { return m_Parameter; }
    void SetRepeatCount(int count) { m_iRepeatCount = count; }
    void SetLayerDelay(int delay) { m_iLayerDelay = delay; }
    void SetLayer(int layer) { m_iLayer = layer; }
    int GetRepeatCount() const { return m_iRepeatCount; }
    int GetLayerDelay() const { return m_iLayerDelay; }
    int GetLayer() const { return m_iLayer; }
    void SetTextPath(CLinePath* path) { m_pTextPath = path; }
    CLinePath* GetTextPath() const { return m_pTextPath; }
    void SetDatabase(CPerDatabase* database) { m_pDatabase = database; }
    // Keeps a copy of up to 38 characters; null leaves the UUID unchanged.
    void SetUuid(const char* uuid);
    // The UUID's text; empty when none.
    std::string GetUuid() const;

    // Module width W and bar height H in µm; values below 1 become 1.
    void SetModuleWidth(float width);
    void SetBarHeight(float height);
    void SetSize(float moduleWidth, float barHeight);
    float GetModuleWidth() const { return m_fModuleWidth; }
    void SetWideRatio(float ratio) { m_fWideRatio = ratio; }
    float GetWideRatio() const { return m_fWideRatio; }
    void SetSpaceFactor(float factor) { m_fSpaceFactor = factor; }
    float GetSpaceFactor() const { return m_fSpaceFactor; }
    void SetCharGap(float modules) { m_fCharGap = modules; }
    float GetCharGap() const { return m_fCharGap; }
    void SetQuietZone(float modules) { m_fQuietZone = modules; }
    float GetQuietZone() const { return m_fQuietZone; }
    // Q x W (µm).
    float GetQuietZoneWidth() const { return m_fQuietZone * m_fModuleWidth; }
    void SetExtraElement(float modules) { m_fExtra = modules; }
    float GetExtraElement() const { return m_fExtra; }
    void SetInverse(bool inverse) { m_bInverse = inverse; }
    bool IsInverse() const { return m_bInverse; }
    void SetCheckDigit(bool on) { m_bCheckDigit = on; }
    bool HasCheckDigit() const { return m_bCheckDigit; }
    void SetStatementComplete(bool complete) { m_bStatementComplete = complete; }
    bool IsStatementComplete() const { return m_bStatementComplete; }

    // The data text as stored (null when none) and the length last given.
    const char* GetDataText() const { return m_Data ? m_Data->c_str() : nullptr; }
    int GetDataLength() const { return m_iDataLength; }

    // Copies the transform, then generates with the parameter.
    void SetMatrix(const CTransMatrix& transform);
    const CTransMatrix& GetMatrix() const { return m_Matrix; }

    // The extent of the last generation (normalised x plus frame, and frame y):
    // left, bottom, right, top. After SetExtentStale it generates first.
    void GetExtent(float& left, float& bottom, float& right, float& top);
    void SetExtentStale() { m_bExtentStale = true; }
    void GetFrame(int& x, int& y, int& width, int& height) const;

    // The owner's parameter's LineWidth (µm), or -1 when it does not resolve.
    float GetParameterLineWidth() const;

    // Layout results (tests, symbologies).
    float GetScale() const { return m_fScale; }
    float GetLineWidth() const { return m_fLineWidth; }
    // The line width of the last layout in µm.
    float GetLineWidthUm() const { return m_fLineWidthUm; }
    float GetOverlap() const { return m_fOverlap; }
    float GetPitch() const { return m_fPitch; }
    const qx::StrokeLayout& GetStrokeLayout(qx::BarElement kind) const
    {
        return m_Layout[static_cast<int>(kind)];
    }
    int GetSegmentCounter() const { return m_iSegmentCounter; }

    // Drawing operations of the symbologies. Positions are normalised except
    // where a length in µm is named.
    // Stroke layout of every element kind and the normalised line width and pitch.
    void ComputeLineLayout(bool useParameter);
    // Starts a segment at normalised x (a new record, or the next one reused),
    // with room for `strokes` strokes; without a count, as many as the one before.
    void NewSegment(float x, int strokes = -1);
    // The same with room for `bytes` of strokes (a symbol character whose bars
    // are known: CBarcodeStrokes::BytesOfVerticals of each).
    void NewSegmentWithRoom(float x, std::size_t bytes);
    // Whether the next segment gets a new item (rather than refilling one in place,
    // which keeps its block whatever room is asked).
    bool NextSegmentIsNew() const;
    // One vertical stroke at point (x normalised, y in µm) of `length` µm.
    void AddStroke(const CPointF& point, float length);
    // `n` strokes of an element laid out by the stroke-layout rule from
    // start.x: the first half a line width in, the next pitch + gap further
    // each; a single stroke on the element's centre line. Returns the
    // element's right edge.
    float DrawLines(const CPointF& start, int n, float gap, float length, bool draw);
    // A new segment filled with strokes over `width`; returns the right edge.
    float DrawBar(const CPointF& start, float width, float length, bool draw);
    // A horizontal stroke from the frame's left edge (bearer bars).
    void AddHorizontalLine(const CPointF& start, float endX);
    // The width of an element laid out as `n` strokes with `gap`: the advance
    // of an element that is skipped.
    float SegmentWidth(int n, float gap) const;
    // Clears the items of the records the current generation did not use.
    void TrimSegments();
    // Every generation starts alike, whatever the one before drew (a value of another
    // length ends on another stroke): at the first segment, the first stroke downwards.
    void StartSymbol()
    {
        m_iSegmentCounter = 0;
        m_iDirection = 0;
    }

protected:
    // Gives a record of the symbol the barcode's UUID as its component text.
    void LabelRecord(PPath& record) const;
    // Whether the values, bit for bit, are those kept in `key`. Compared one by one
    // from where they are: a key built on the stack and compared as a block is read
    // back in wide words before its narrow stores have landed, a stall each time.
    template <std::size_t N, class... Values>
    static bool SameBits(const std::array<std::uint32_t, N>& key, Values... values)
    {
        static_assert(sizeof...(Values) == N);
        std::size_t i = 0;
        return ((key[i++] == std::bit_cast<std::uint32_t>(values)) && ...);
    }
    // v under the linear part of `m` (and its projection), as TransformVector gives it.
    // Without a projection the sums are made here, so that v stays in registers: a vector
    // handed to TransformVector is stored in halves and read back whole, a stall.
    static CPointF MapVector(const CTransMatrix& m, CPointF v)
    {
        if (m.GetProjection() != nullptr) {
            m.TransformVector(v);
            return v;
        }
        return {m.a11 * v.x + m.a12 * v.y, m.a21 * v.x + m.a22 * v.y};
    }
    // Stroke layout of one element of `width` µm with the layout's line width
    // and pitch; the gap in normalised units.
    qx::StrokeLayout LayoutElement(float width) const;
    // The leading and trailing quiet zones of the generation frame; the first
    // returns the running x after it, the second sets the extent and trims.
    float DrawLeadingQuietZone();
    void DrawTrailingQuietZone(float x);
    qx::StrokeLayout& Layout(qx::BarElement kind) { return m_Layout[static_cast<int>(kind)]; }
    // Replaces the data text (for symbologies that rewrite it).
    void ReplaceDataText(std::string text);

    // Members ordered by alignment, so that a barcode (one per code in every
    // template) carries no holes.
    // Settings.
    int m_iDataLength = 0;
    std::optional<std::string> m_Data;
    ParamRef m_Parameter;
    const CParameterSet* m_pOwner = nullptr;
    CDrawOptions* m_pParameterSource = nullptr;
    CLinePath* m_pTextPath = nullptr;
    CTransMatrix m_Matrix;
    CPerDatabase* m_pDatabase = nullptr;
    float m_fModuleWidth = 1000.0f;  // W, µm
    float m_fHeight = 3000.0f;       // H, µm
    float m_fWideRatio = 2.0f;       // R
    float m_fSpaceFactor = 1.0f;     // S
    float m_fCharGap = 1.0f;         // G, modules
    float m_fQuietZone = 10.0f;      // Q, modules
    float m_fExtra = 10.0f;          // E, modules
    int m_iRepeatCount = 0;
    int m_iLayerDelay = 0;
    int m_iLayer = 0;

    // Computed state.
    int m_iFrameX = 0;
    int m_iFrameY = 0;
    int m_iFrameWidth = 0;
    int m_iFrameHeight = 0;
    float m_fScale = 0.0f;      // k, normalised units per µm
    float m_fLineWidth = 0.0f;  // µm during the layout, normalised after it
    float m_fLineWidthUm = kDefaultLineWidth;  // the same in µm, kept exact
    float m_fOverlap = 1.0f;
    float m_fPitch = 0.0f;
    std::array<qx::StrokeLayout, qx::kBarElementCount> m_Layout{};
    int m_iSegmentCounter = 0;
    std::unique_ptr<STLpIntVector> m_pSegments;  // PPath* items, not owned
    CBarcodeStrokes* m_pSegment = nullptr;       // item of the current segment
    CBarcodeStrokes::Tail m_SegmentTail;         // where its strokes stand
    int m_iSegmentBytes = 0;                     // bytes the current segment's strokes take
    int m_iMostSegmentBytes = 0;                 // the most any segment took
    float m_fSegmentOrigin = 0.0f;
    int m_iDirection = 0;
    float m_fExtentLeft = 0.0f;
    float m_fExtentBottom = 0.0f;
    float m_fExtentRight = 0.0f;
    float m_fExtentTop = 0.0f;

    bool m_bInverse = false;
    bool m_bCheckDigit = false;
    bool m_bStatementComplete = false;
    bool m_bExtentStale = false;

private:
    // The record at the counter placed under `transform` with an empty item:
    // a new record, or the next one reused, its item cleared when it is one of
    // ours. A new item gets room for `expectedBytes` of strokes. Null when the list
    // cannot grow.
    CBarcodeStrokes* PlaceSegment(const CTransMatrix& transform, std::size_t expectedBytes = 0);
    // The UUID (nearly every barcode has one; a GUID id kept as its 16 bytes). Set,
    // even to an empty text, once SetUuid took one: an assignment takes only a set one.
    qx::CompactUid m_Uuid;
    // The rounded ends of a stroke at y (µm) of `length` µm in the frame.
    struct StrokeEnds {
        int y1, y2;
    };
    StrokeEnds EndsOf(float y, float length) const;
    // A stroke at normalised x into the current segment (which must exist).
    void AddStroke(float x, const StrokeEnds& ends);
};
