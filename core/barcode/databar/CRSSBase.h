#pragma once
#include "core/barcode/linear/LinearBarcode.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Base of the GS1 DataBar symbols. The encoders give element widths in
// modules; this class turns runs of them into segments of strokes. Elements
// alternate in colour; "marked" is dark in normal and light in inverse marking.
class CRSSBase : public qx::LinearBarcode<CBarcodeTextExt> {
public:
    explicit CRSSBase(const char* text = nullptr);
    CRSSBase(const CRSSBase& other);
    ~CRSSBase() override;

    // The text extension's take-over, then the check-digit glyph record (the
    // last one of the list) goes back to the text path.
    void SetPaths(std::unique_ptr<STLpIntVector> list) override;
    // The frame of the base, made room for a composite component above the
    // bars: k and the frame height stay those of the bar height H (the path
    // scales the frame height to H), the frame moves down, and a symbol too
    // tall for the frame is fitted by its whole height.
    int ComputeFrame() override;
    // Left Q x W plus the leading light width, right Q x W.
    void GetQuietZones(float& left, float& right) const override;
    // Nothing after the module gap unless a symbol has its own.
    void ReadOptions(qx::BarcodeSlot, qx::IBarcodeArgs&, qx::BarcodeOptions&) const override {}
    bool WriteOptions(qx::BarcodeSlot, qx::IBarcodeTextSink&) const override { return true; }

    // GS1 mod-10 check digit of up to 13 digits, right-aligned and padded with
    // zeros; weights 3, 1, 3, ... from the left. '0' ... '9'.
    static char ComputeCheckDigit(const char* digits, int length);

    // One run of elements as one segment from `origin` (x normalised, y µm);
    // strokes are `length` µm. Returns the x after the run.
    float DrawElements(const CPointF& origin, float length, const int* widths, int first, int count,
                       bool firstMarked, bool reversed, bool draw);

    float GetLeadingLightWidth() const { return m_fLeadingLight; }
    // The element widths of the last generation (empty before it).
    const std::vector<int>& GetElementWidths() const { return m_Elements; }

    void Assign(const CRSSBase& other);
    // For clones: the source's frame, layout, extent and parameter.
    void CopyGenerationStateFrom(const CRSSBase& source) { CopyGenerationState(source); }

protected:
    // Height (µm) drawn above the bar height H: a composite and its separator.
    virtual float HeightAboveBars() const { return 0.0f; }
    // Element of `modules` modules: its stroke layout (gap normalised) and width (µm).
    struct ElementStrokes {
        int count = 1;
        float gap = 0.0f;
        float width = 0.0f;
    };
    ElementStrokes LayoutModules(int modules, bool light) const;
    // Strokes of one element; returns the x after it.
    float DrawOneElement(const CPointF& origin, float length, int modules, bool marked, bool draw,
                         ElementStrokes* used = nullptr);

    // Data check, counters, S = 1 with a composite, W raised to the line
    // width, line layout. False: draw nothing.
    bool StartGeneration(bool useParameter, bool composite);
    // The first 13 characters of the data, padded on the left with '0'.
    std::string Digits13() const;
    // The check-digit glyph when it is shown and there is a text path and font.
    void PlaceCheckDigit(const std::string& digits);
    // Quiet zones of `modules` modules, marked in inverse unless hidden.
    float LeadingQuietZone(float modules, float length, bool hidden);
    void TrailingQuietZone(float x, float modules, float length, bool hidden);

    // Left guard, the elements in runs of six, right guard; `widths` in
    // drawing order, first element dark when `firstDark`.
    float DrawRow(float x, float y, float length, std::span<const int> widths, bool firstDark, bool draw);
    // Separator elements in runs of six, padded with empty segments up to `minSegments`.
    float DrawSeparator(float x, float y, float length, std::span<const int> widths, bool firstDark,
                        int minSegments, bool draw);

    // Widths of the elements in the GetWidth formula.
    float MeasuredWidth(bool useParameter, std::span<const int> elements, bool firstLight) const;
    float QuietWidth(bool useParameter) const;

    // Composite rows: each element of `row` (first .. first + count - 1, or
    // backwards) as that many module bytes, 1 and 0 alternately from
    // `firstSet`; returns the module count.
    static int ExpandElements(uint8_t* target, const uint8_t* row, int first, int count, bool firstSet,
                              bool reversed);
    // One module column from the bottom row up (rows[0] is the top row): each
    // run of set modules is one group of `strokes` strokes from its lower
    // edge, as long as the run. Returns x + module (normalised).
    float DrawColumnRuns(float x, float y, const std::vector<const uint8_t*>& rows, int column, float rowHeight,
                         int strokes, float gap, float module);
    // Stroke count and gap (normalised) of a column `module` µm wide.
    void ColumnStrokes(float module, int& strokes, float& gap) const;

    bool Marked(bool dark) const { return dark != m_bInverse; }
    float Lw() const { return m_fLineWidthUm; }

    std::vector<int> m_Elements;
    float m_fLeadingLight = 0.0f;
};
