#pragma once
#include "core/barcode/CBarcode.h"

#include <array>
#include <cstdint>
#include <memory>

class CCFont;

// A barcode that places its human-readable text itself, one stroke-font glyph
// per character, each glyph on a text record (a PPath) reused by index like
// the segment records. The template takes the segment records and the text
// records together as one combined list.
//
// Ownership: glyph items belong to the font and are never deleted here. Text
// records, like segment records, belong to whoever holds the combined list
// last; the barcode deletes them only in SetPaths (when given replacements)
// and in DestroyRecords.
class CBarcodeTextExt : public CBarcode {
public:
    // Glyph placement constants: a glyph of font advance w takes w x 8.77 x 1.14
    // normalised units at scale 1; the width factor maps the font cell to the
    // same units.
    static constexpr double kGlyphWidthFactor = 9.997800396394723;
    static constexpr float kGlyphHeightFactor = 8.77f;
    static constexpr float kGlyphCellFactor = 1.14f;

    explicit CBarcodeTextExt(const char* text = nullptr);
    // The base copy, then text size, text offset, show check digit, advance,
    // text counter and the (shared) font; no lists.
    CBarcodeTextExt(const CBarcodeTextExt& other);
    // Frees the text list and the combined list objects, not their records.
    ~CBarcodeTextExt() override;

    // The segment records followed by every text record, built on the first
    // call and kept until ReleasePaths or SetPaths; null without segments.
    STLpIntVector* GetPaths() override;
    // Takes over the records of a copied order: `list`'s first records replace
    // the segment records index by index, the rest replace the text records;
    // the records replaced are deleted (their glyphs are not). `list` becomes
    // the combined list.
    void SetPaths(std::unique_ptr<STLpIntVector> list) override;
    // Frees the text list object, takes and deletes every segment record's
    // item, frees the segment list and the combined list objects.
    void ReleasePaths() override;

    // Added virtual operations.
    virtual void SetShowCheckDigit(bool show) { m_bShowCheckDigit = show; }
    // Places the font's glyph of `character` at `position` (normalised, from
    // the frame's left edge; y > 0 is above the bars) with glyph size `size`,
    // on the next text record. The advance (GetAdvance) caps the glyph's width
    // and becomes its actual advance. Without a font nothing happens; without a
    // glyph only the stroke direction is reset.
    virtual void AddTextGlyph(int character, const CPointF& position, float size);

    // Puts the check digit's glyph into the barcode's text line at character
    // position `position` (the first text record carries it).
    void AddCheckDigitGlyph(int character, int position);

    // Text settings.
    void SetFont(CCFont* font) { m_pFont = font; }
    CCFont* GetFont() const { return m_pFont; }
    // Text size (for the digit symbologies the text height T in µm); no text is
    // placed when it is 0 or less.
    void SetTextSize(float size) { m_fTextSize = size; }
    float GetTextSize() const { return m_fTextSize; }
    // Spacing between bars and text, in text heights (negative: text above).
    void SetTextOffset(float offset) { m_fTextOffset = offset; }
    float GetTextOffset() const { return m_fTextOffset; }
    bool GetShowCheckDigit() const { return m_bShowCheckDigit; }
    // The largest advance the next glyph may take (normalised); lowered by each
    // placement to that glyph's advance.
    void SetAdvance(float advance) { m_fAdvance = advance; }
    float GetAdvance() const { return m_fAdvance; }
    // The distance between digit glyphs of the digit symbologies (normalised).
    void SetTextPitch(float pitch) { m_fTextPitch = pitch; }
    float GetTextPitch() const { return m_fTextPitch; }
    // Text records used by the current generation.
    int GetTextCounter() const { return m_iTextCounter; }
    // The text records (null before the first glyph).
    STLpIntVector* GetTextRecords() const { return m_pTextRecords.get(); }

    // For the last holder of the records: deletes every segment record with its
    // item and every text record (not its glyph), and all lists.
    void DestroyRecords();

protected:
    void ResetTextCounter() { m_iTextCounter = 0; }
    // The digit glyph placement of the digit symbologies: the glyph of
    // `character` (or the font's fallback glyph) at `position` from the frame's
    // bottom edge, TextPitch wide and 1.14 x `size` high.
    void PlaceDigitGlyph(int character, const CPointF& position, float size);
    // Puts `glyph` under `transform` on the text record at the counter (a new
    // one at the end of the list), then resets the stroke direction.
    void PlaceTextRecord(const CTransMatrix& transform, PPolygroup* glyph);
    // The text record list, deleted with the barcode; the check-digit text
    // record of Interleaved 2 of 5 lives here.
    std::unique_ptr<STLpIntVector>& TextRecordList() { return m_pTextRecords; }

private:
    // A new record on the barcode's parameter and layer values.
    std::unique_ptr<PPath> NewTextRecord(const CTransMatrix& transform, PPolygroup* glyph) const;
    // The absolute scale factors of m_Matrix, kept (per thread) for the coefficients they
    // were taken from: every digit of a symbol asks for them.
    void AbsoluteScale(float& sx, float& sy) const;

    std::unique_ptr<STLpIntVector> m_pCombined;
    std::unique_ptr<STLpIntVector> m_pTextRecords;
    // Segment records at the front of the combined list when it was made.
    int m_iCombinedSegments = 0;
    // Segment records the combined list holds: those made later joined at its end.
    int m_iListedSegments = 0;
    float m_fTextSize = 1.0f;
    float m_fTextOffset = 1.2f;
    bool m_bShowCheckDigit = false;
    float m_fAdvance = 0.0f;
    float m_fTextPitch = 0.0f;
    int m_iTextCounter = 0;
    CCFont* m_pFont = nullptr;
};
