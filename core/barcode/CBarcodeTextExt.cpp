/*
 * Manages the records of a barcode with text: bar segments in one list, glyph records in another,
 * and a combined list that shows both to callers. The lists hold plain pointers, and the same
 * record usually stands in two of them, so deleting has to count each record once. GetPaths builds
 * the combined list on demand and later only appends to it, while SetPaths splits a given list
 * back into segments and texts. Glyph placement computes a matrix from the barcode's own and hands
 * it to PlaceTextRecord, which reuses text records in order, guided by m_iTextCounter, and makes a
 * new one only at the end of the list.
 */
#include "core/barcode/CBarcodeTextExt.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

bool Contains(const STLpIntVector* list, const PPath* record)
{
    // A null list contains nothing. The search is linear and compares addresses only.
    for (int i = 0; list != nullptr && i < list->Count(); ++i) {
        if (list->GetPtrAt<PPath>(i) == record)
            return true;
    }
    return false;
}

// Takes a segment record's item away and deletes it; an item the record owns (a
// job's copy) the record frees itself.
void DropSegmentItem(PPath& record)
{
    // The item is detached before it is deleted, so the record never points at freed memory.
    PPolygroup* item = record.OwnsItem() ? nullptr : record.GetItem();
    record.SetItem(nullptr);
    delete item;
}

void AbsScaleFactors(const CTransMatrix& m, float& sx, float& sy)
{
    // With the signs dropped, callers need only test for > 0, which turns away zero and NaN alike.
    m.GetScaleFactors(sx, sy);
    sx = std::fabs(sx);
    sy = std::fabs(sy);
}

}  // namespace

CBarcodeTextExt::CBarcodeTextExt(const char* text) : CBarcode(text) {}

// The record lists are not copied, so the new barcode starts without text records although it
// takes over the counter. PlaceTextRecord cuts that counter back to its own list.
CBarcodeTextExt::CBarcodeTextExt(const CBarcodeTextExt& other)
    : CBarcode(other),
      m_fTextSize(other.m_fTextSize),
      m_fTextOffset(other.m_fTextOffset),
      m_bShowCheckDigit(other.m_bShowCheckDigit),
      m_fAdvance(other.m_fAdvance),
      m_fTextPitch(other.m_fTextPitch),
      m_iTextCounter(other.m_iTextCounter),
      m_pFont(other.m_pFont)
{
}

CBarcodeTextExt::~CBarcodeTextExt() = default;

STLpIntVector* CBarcodeTextExt::GetPaths()
{
    // Without segments there is nothing to combine and the result is null, even if text records
    // exist. The barcode keeps ownership of the returned list, which SetPaths, ReleasePaths and
    // DestroyRecords replace or drop.
    if (!m_pCombined && m_pSegments) {
        const int texts = m_pTextRecords ? m_pTextRecords->Count() : 0;
        auto combined = std::make_unique<STLpIntVector>(std::max(1, m_pSegments->Count() + texts));
        for (int i = 0; i < m_pSegments->Count(); ++i)
            combined->Add(*m_pSegments->GetAt(i));
        for (int i = 0; i < texts; ++i)
            combined->Add(*m_pTextRecords->GetAt(i));
        m_iCombinedSegments = m_pSegments->Count();
        // Counts the segments the combined list holds; the remaining entries are texts. The later
        // branch relies on this to tell which records are still to be added.
        m_iListedSegments = m_iCombinedSegments;
        m_pCombined = std::move(combined);
    } else if (m_pCombined && m_pSegments) {
        // Segments and texts a longer value made later join at the end, so that the
        // records listed before keep their places (whoever holds them counts on it).
        const int listedTexts = m_pCombined->Count() - m_iListedSegments;
        // With 10 segments and 5 texts listed, the list has 15 entries. If there are now 12
        // segments and 6 texts, segments 10 and 11 are appended here and text 5 below. Then 18 -
        // 12 = 6 texts count as listed at the next call.
        for (int i = m_iListedSegments; i < m_pSegments->Count(); ++i)
            if (m_pCombined->Add(*m_pSegments->GetAt(i)) != 0)
                ++m_iListedSegments;
        for (int i = std::max(listedTexts, 0); m_pTextRecords && i < m_pTextRecords->Count(); ++i)
            m_pCombined->Add(*m_pTextRecords->GetAt(i));
    }
    return m_pCombined.get();
}

void CBarcodeTextExt::SetPaths(std::unique_ptr<STLpIntVector> list)
{
    // A null list counts as empty: no record is replaced, and the combined list is dropped, so
    // that GetPaths builds it again.
    const int given = list ? list->Count() : 0;
    int next = 0;
    if (m_pSegments) {
        const int m = m_pSegments->Count();
        // A shorter given list replaces only the first segments; the others stay in place.
        for (; next < m && next < given; ++next) {
            PPath* old = m_pSegments->GetPtrAt<PPath>(next);
            PPath* record = list->GetPtrAt<PPath>(next);
            // An old record may appear in the given list at another position. It must survive
            // then, or the list would hold a dangling pointer.
            if (old != record && !Contains(list.get(), old)) {
                DropSegmentItem(*old);
                delete old;
            }
            *m_pSegments->GetAt(next) = reinterpret_cast<intptr_t>(record);
        }
        // Texts start behind all the segments, even if fewer records were given; the text loop
        // then does nothing.
        next = m;
    } else if (given > 0) {
        // The lists were released: the given records split as the combined
        // list they copy was made.
        const int m = std::min(m_iCombinedSegments, given);
        // If the combined list had 10 segments and 14 records are given, the first 10 become
        // segments and the other 4 texts.
        m_pSegments = std::make_unique<STLpIntVector>(std::max(m, 1));
        for (; next < m; ++next)
            m_pSegments->Add(*list->GetAt(next));
    }
    m_pSegment = nullptr;

    for (int i = next; i < given; ++i) {
        PPath* record = list->GetPtrAt<PPath>(i);
        // Position i in the given list is text j: with 10 segments, entry 12 is text 2.
        const int j = i - next;
        if (!m_pTextRecords)
            m_pTextRecords = std::make_unique<STLpIntVector>(4);
        if (j < m_pTextRecords->Count()) {
            PPath* old = m_pTextRecords->GetPtrAt<PPath>(j);
            if (old != record && !Contains(list.get(), old))
                delete old;  // the glyph stays with the font
            *m_pTextRecords->GetAt(j) = reinterpret_cast<intptr_t>(record);
        } else {
            m_pTextRecords->Add(record);
        }
    }
    // Kept for a later call that finds the lists released and needs to know where to split.
    if (m_pSegments)
        m_iCombinedSegments = std::min(m_pSegments->Count(), given);
    m_iListedSegments = m_iCombinedSegments;
    m_pCombined = std::move(list);
    // The given records may carry another barcode's label, so each one is labelled here; null
    // entries are passed over.
    for (int i = 0; m_pCombined && i < m_pCombined->Count(); ++i) {
        if (PPath* record = m_pCombined->GetPtrAt<PPath>(i))
            LabelRecord(*record);
    }
}

void CBarcodeTextExt::ReleasePaths()
{
    // Only the list goes; the records are not deleted, so whoever still holds them has to free
    // them. m_iCombinedSegments is left as it is here, because SetPaths uses it to split a list
    // given afterwards.
    m_pTextRecords.reset();
    m_iTextCounter = 0;
    CBarcode::ReleasePaths();
    m_pCombined.reset();
}

void CBarcodeTextExt::DestroyRecords()
{
    // The addresses are collected before DestroySegments runs, because afterwards the segment list
    // can no longer tell which entries of the combined list were segments.
    std::vector<PPath*> segments;
    if (m_pSegments) {
        for (int i = 0; i < m_pSegments->Count(); ++i)
            segments.push_back(m_pSegments->GetPtrAt<PPath>(i));
    }
    std::vector<PPath*> others;
    // Both lists are searched, since a text placed after the last GetPaths stands only in the text
    // list.
    for (const STLpIntVector* list : {m_pTextRecords.get(), m_pCombined.get()}) {
        for (int i = 0; list != nullptr && i < list->Count(); ++i) {
            PPath* record = list->GetPtrAt<PPath>(i);
            if (std::find(segments.begin(), segments.end(), record) == segments.end())
                others.push_back(record);
        }
    }
    DestroySegments();
    // A text listed in both places appears twice in `others`. Sorting brings equal pointers
    // together, so that unique leaves one of each and none is deleted twice.
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    for (PPath* record : others)
        delete record;
    m_pTextRecords.reset();
    m_pCombined.reset();
    m_iTextCounter = 0;
}

std::unique_ptr<PPath> CBarcodeTextExt::NewTextRecord(const CTransMatrix& transform, PPolygroup* glyph) const
{
    // The record stays in a unique_ptr until a list has accepted it, so a failed Add frees it.
    auto record = std::make_unique<PPath>();
    record->Init(transform, glyph, m_Parameter, m_iRepeatCount, m_iLayerDelay, m_iLayer, false, false, " ", 0,
                 ParamRef());
    if (m_pParameterSource != nullptr)
        record->SetDrawOptions(m_pParameterSource);
    LabelRecord(*record);
    return record;
}

void CBarcodeTextExt::PlaceTextRecord(const CTransMatrix& transform, PPolygroup* glyph)
{
    if (!m_pTextRecords)
        m_pTextRecords = std::make_unique<STLpIntVector>(4);
    // A counter copied from another barcode may run past this list.
    m_iTextCounter = std::min(m_iTextCounter, m_pTextRecords->Count());
    // A counter at the end of the list means there is no record left to reuse. Below that, the
    // record at this place is given the new glyph and matrix.
    if (m_iTextCounter == m_pTextRecords->Count()) {
        auto record = NewTextRecord(transform, glyph);
        if (m_pTextRecords->Add(record.get()) == 0)
            return;  // the list cannot grow
        record.release();
    } else {
        PPath* record = m_pTextRecords->GetPtrAt<PPath>(m_iTextCounter);
        if (record->OwnsItem()) {
            // A record filled by assignment owns a copy; point it at the glyph again.
            record->Init(transform, glyph, m_Parameter, m_iRepeatCount, m_iLayerDelay, m_iLayer, false, false,
                         " ", 0, ParamRef());
            LabelRecord(*record);
        } else {
            // The usual case on regeneration: only the glyph and the matrix are replaced, without
            // a full Init.
            record->SetItem(glyph);
            record->SetMatrix(transform, false);
        }
        if (m_pParameterSource != nullptr)
            record->SetDrawOptions(m_pParameterSource);
        // A reused record keeps its address and its place in the list, so the change has to be
        // marked on the record itself.
        record->SetChanged(true);
    }
    ++m_iTextCounter;
    m_iDirection = 0;
}

void CBarcodeTextExt::AddTextGlyph(int character, const CPointF& position, float size)
{
    if (m_pFont == nullptr)
        return;
    PPolygroup* glyph = m_pFont->GetElement(character);
    float sx = 0.0f;
    float sy = 0.0f;
    AbsScaleFactors(m_Matrix, sx, sy);
    const int h = glyph != nullptr ? glyph->GetHeight() : 0;
    // A glyph without height or a collapsed transform cannot be scaled to size.
    if (glyph == nullptr || h == 0 || !(sx > 0.0f) || !(sy > 0.0f)) {
        m_iDirection = 0;
        return;
    }
    const int w = glyph->GetWidth();

    float ws = static_cast<float>(kGlyphWidthFactor / static_cast<double>(sx));
    const float natural = static_cast<float>(w) * kGlyphHeightFactor * kGlyphCellFactor / sx;
    // m_fAdvance ends up as the smaller of itself and the natural width. With a natural width of
    // 20, an advance of 15 squeezes the glyph to 0.75 of its width, while an advance of 30 leaves
    // it unsqueezed and becomes 20.
    if (m_fAdvance < natural)
        ws *= m_fAdvance / natural;
    else
        m_fAdvance = natural;

    const bool above = position.y > 0.0f;
    CTransMatrix t(m_Matrix);
    // A positive y puts the text at the frame edge with negative y, other values at the opposite
    // edge. The offset is in barcode units, so it is mapped through the matrix before the
    // translation.
    CPointF origin(static_cast<float>(m_iFrameX) + position.x,
                   above ? -static_cast<float>(m_iFrameY) : static_cast<float>(m_iFrameY));
    t.TransformVector(origin);
    t.TranslateBy(origin);

    // Dividing by sy takes the matrix's own vertical scale out again, so the lift and the text
    // size do not grow with it. The lift has to be mapped after this step for that reason.
    t.Scale(1.0f, kGlyphHeightFactor / sy);
    CPointF lift(0.0f, position.y);
    t.TransformVector(lift);
    if (above)
        lift.y -= t.a22 * size * kGlyphCellFactor;
    t.TranslateBy(lift);

    // Dividing by h brings glyphs of different heights to the same size: for size 50 and h 200 the
    // factor is 0.25, before kGlyphCellFactor.
    t.Scale(ws, size / static_cast<float>(h) * kGlyphCellFactor);
    PlaceTextRecord(t, glyph);
}

namespace {

// AbsoluteScale's last result and the coefficients it was taken from; per thread, as
// it is the same for every symbol under those coefficients.
struct AbsoluteScales {
    std::array<std::uint32_t, 4> key{};
    // A separate flag, because any key value could belong to a real matrix.
    bool known = false;
    float x = 0.0f;
    float y = 0.0f;
};
thread_local AbsoluteScales t_AbsoluteScales;

}  // namespace

void CBarcodeTextExt::AbsoluteScale(float& sx, float& sy) const
{
    AbsoluteScales& kept = t_AbsoluteScales;
    // Only these four coefficients are compared, so barcodes that differ just in tx and ty share
    // the result. Comparing bits also lets a NaN match itself.
    if (!kept.known || !SameBits(kept.key, m_Matrix.a11, m_Matrix.a12, m_Matrix.a21, m_Matrix.a22)) {
        AbsScaleFactors(m_Matrix, kept.x, kept.y);
        kept.key = {std::bit_cast<std::uint32_t>(m_Matrix.a11), std::bit_cast<std::uint32_t>(m_Matrix.a12),
                    std::bit_cast<std::uint32_t>(m_Matrix.a21), std::bit_cast<std::uint32_t>(m_Matrix.a22)};
        kept.known = true;
    }
    sx = kept.x;
    sy = kept.y;
}

void CBarcodeTextExt::PlaceDigitGlyph(int character, const CPointF& position, float size)
{
    if (m_pFont == nullptr)
        return;
    PPolygroup* glyph = m_pFont->GetGlyphOrDefault(m_pFont->GetElement(character), character);
    if (glyph == nullptr)
        return;
    const int gw = glyph->GetWidth();
    const int gh = glyph->GetHeight();
    float sx = 0.0f;
    float sy = 0.0f;
    AbsoluteScale(sx, sy);
    // Width and height are divisors below, and so is sy. Only sy is tested, because the digit's
    // width comes from m_fTextPitch and not from sx.
    if (gw == 0 || gh == 0 || !(sy > 0.0f))
        return;

    const CPointF at(static_cast<float>(m_iFrameX) + position.x, static_cast<float>(m_iFrameY));
    const float liftScale = kGlyphHeightFactor / sy;
    // Each digit is stretched or squeezed to the same pitch: with a pitch of 30, a glyph 60 wide
    // gets 0.5 and one 20 wide gets 1.5.
    const float sx2 = m_fTextPitch / static_cast<float>(gw);
    const float sy2 = kGlyphCellFactor * size / static_cast<float>(gh);
    // The six numbers computed further down cannot carry a projection, so such a matrix goes
    // through the general operations.
    if (m_Matrix.GetProjection() != nullptr) {
        CTransMatrix t(m_Matrix);
        t.TranslateBy(MapVector(t, at));
        t.Scale(1.0f, liftScale);
        t.TranslateBy(MapVector(t, CPointF(0.0f, position.y)));
        t.Scale(sx2, sy2);
        PlaceTextRecord(t, glyph);
        return;
    }
    // The same steps on plain numbers, in the same order (every symbol places
    // its digits again): move to the digit, scale the height, lift, size.
    const CTransMatrix& m = m_Matrix;
    // Scaling the height touches only the second column; a11 and a21 stay as they are until sx2 is
    // applied.
    const float a12 = m.a12 * liftScale;
    const float a22 = m.a22 * liftScale;
    // The move to the digit comes before the height scaling, so it uses the unscaled m.a12 and
    // m.a22. The lift below uses the scaled ones.
    const float tx = m.tx + (m.a11 * at.x + m.a12 * at.y);
    const float ty = m.ty + (m.a21 * at.x + m.a22 * at.y);
    // The 0.0f products are the x part of the vector (0, position.y). Leaving them out would
    // change the result when a11 or a21 is not finite.
    PlaceTextRecord(CTransMatrix(m.a11 * sx2, a12 * sy2, m.a21 * sx2, a22 * sy2,
                                 tx + (m.a11 * 0.0f + a12 * position.y), ty + (m.a21 * 0.0f + a22 * position.y)),
                    glyph);
}

void CBarcodeTextExt::AddCheckDigitGlyph(int character, int position)
{
    if (m_pFont == nullptr)
        return;
    PPolygroup* glyph = m_pFont->GetElement(character);
    if (glyph == nullptr)
        return;
    // The check digit uses text record 0. If one exists, it only gets the new glyph, and the text
    // path, when there is one, moves it to `position`.
    if (m_pTextRecords && m_pTextRecords->Count() > 0) {
        PPath* record = m_pTextRecords->GetPtrAt<PPath>(0);
        record->SetItem(glyph);
        if (m_pTextPath != nullptr)
            m_pTextPath->MoveRecord(record, position);
    } else {
        // The record starts with a default matrix, as no placement is computed here; a text path,
        // if set, is handed the record afterwards.
        auto record = NewTextRecord(CTransMatrix(), glyph);
        if (!m_pTextRecords)
            m_pTextRecords = std::make_unique<STLpIntVector>(4);
        if (m_pTextRecords->Add(record.get()) == 0)
            return;
        // Released only after the list has taken the pointer. On a failed Add the function has
        // already returned, with the record freed and the counter unchanged.
        PPath* placed = record.release();
        if (m_pTextPath != nullptr)
            m_pTextPath->AddPath(placed);
    }
    // Advances for a reused record too, so the counter can pass the end of the list;
    // PlaceTextRecord limits it before using it as an index.
    ++m_iTextCounter;
}
