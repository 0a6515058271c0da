#pragma once
#include "core/barcode/CBarcode.h"
#include "core/barcode/CBarcodeTextExt.h"

#include <string>
#include <string_view>

namespace qx {

// Element widths of the width estimates (µm). Each element counts at least
// one stroke pitch wide.
struct ElementWidths {
    float pitch = 0.0f;       // line width (parameter or 10 µm) x overlap
    float narrowBar = 0.0f;   // max(pitch, W)
    float wideBar = 0.0f;     // max(pitch, R W)
    float narrowSpace = 0.0f; // max(pitch, S W)
    float wideSpace = 0.0f;   // max(pitch, R S W)
    float gap = 0.0f;         // max(pitch, G W)
    float quietZone = 0.0f;   // max(pitch, Q W)
};

// The modulo 10 check digit: digits weighted 3, 1, 3, ... from the rightmost
// leftwards, other characters skipped; '0' ... '9'.
char Mod10CheckDigit(std::string_view text);

// How far the digit bars of the retail symbols stay above the bottom of the
// guard bars (µm): T / 2 when 0 < T < H, H / 4 when T >= H, 0.2 H without text.
float GuardExtension(float textHeight, float barHeight);
// The text baseline below the digit bars: the guard extension less 1.25 T.
float TextBaseline(float textHeight, float barHeight);

// The behaviour shared by the linear symbologies other than Code 128 and GS1
// DataBar. `Base` is CBarcode or CBarcodeTextExt.
template <class Base>
class LinearBarcode : public Base {
public:
    explicit LinearBarcode(const char* text = nullptr) : Base(text) {}
    LinearBarcode(const LinearBarcode& other) : Base(other) {}

protected:
    // The start of every generation: the segment counter (and text counter)
    // reset, W raised to the parameter's line width with `useParameter`, the
    // line layout (unless `layout` is false), then the data check. False when
    // there is no data text or the check fails: the records keep the previous
    // strokes. On success the extent's left, bottom and right are 0.
    bool BeginGeneration(bool useParameter, bool layout = true);
    // The part of BeginGeneration before the data check.
    void PrepareGeneration(bool useParameter, bool layout = true);
    void ResetExtent();

    // What a clone takes over from its source besides the copy constructor:
    // frame, scale, widths and factors, layout, extent, counters, direction,
    // data length, transform, owner and parameter. The segment list stays empty.
    void CopyGenerationState(const LinearBarcode& source);

    ElementWidths EstimateWidths(bool useParameter) const;

    // The data buffer as generations read it: the stored data length, zero
    // bytes skipped; `count` characters, positions past the data read as '0'.
    std::string ScanBuffer(int count) const;
    // The bytes of the buffer by its stored length with the zero bytes left out.
    std::string BufferText() const;
    // Digits '0' ... '9' in the buffer by its stored length.
    int CountBufferDigits() const;

    // Draws (strokes of `kind`'s layout from (x, y), `length` µm, or the bar
    // height when negative) or skips one element; returns the x after it.
    float DrawElement(BarElement kind, float x, bool draw, float y = 0.0f, float length = -1.0f);
    // The bytes DrawElement's strokes take in a segment of their own: a segment's
    // room is the sum of those of the elements it draws.
    std::size_t ElementBytes(BarElement kind, bool draw) const;
    // The same for `count` modules, each a narrow bar ('1') or a narrow space.
    std::size_t ModuleBytes(const char* modules, int count) const;
    // An element of `width` µm filled by the stroke-layout rule, drawn from
    // (x, y0) with `length` µm when `draw`, else skipped; returns the x after it.
    float FillElement(float x, float y0, float width, float length, bool draw);
    // One interleaved 2 of 5 pair in a new segment: the first digit's pattern
    // in the bars, the second's in the spaces; nothing unless both are digits.
    float DrawInterleavedPair(char barDigit, char spaceDigit, float x);
};

extern template class LinearBarcode<CBarcode>;
extern template class LinearBarcode<CBarcodeTextExt>;

}  // namespace qx
