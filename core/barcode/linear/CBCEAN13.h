#pragma once
#include "core/barcode/CBarcodeStrokes.h"
#include "core/barcode/linear/LinearBarcode.h"

#include <array>
#include <cstdint>
#include <string>

// EAN-13 ("EAN13"): 12 data digits (short data padded with zeros at the end)
// and a modulo 10 check digit; the first digit is carried by the parity of
// digits 2-7 and printed left of the start guard. The digits are drawn
// stroke by stroke with each element rounded to whole strokes; the guard bars
// reach down into the text area by the guard extension, and the digits are
// placed below the digit bars as glyphs of the barcode's stroke font.
class CBCEAN13 : public qx::LinearBarcode<CBarcodeTextExt> {
public:
    // Element table entries past the digits.
    static constexpr int kNormalGuard = 10;
    static constexpr int kCentreGuard = 11;
    // Digit sets.
    static constexpr int kSetA = 0;
    static constexpr int kSetB = 1;
    static constexpr int kSetC = 2;

    // Per first digit (EAN-13) or check digit (UPC-E) the sets of six digits:
    // 0 = set A, 1 = set B.
    using ParityTable = std::array<std::array<std::uint8_t, 6>, 10>;
    static const ParityTable kEan13Parity;

    explicit CBCEAN13(const char* text = nullptr);
    // The text extension's copy and the parity table.
    CBCEAN13(const CBCEAN13& other);
    ~CBCEAN13() override;

    // W x (113 + 2 Q), every EAN and UPC symbol alike.
    float GetWidth(bool useParameter) override;
    float GetHeight() const override { return m_fHeight; }
    // At most 12 characters up to the zero byte, each a digit; no text passes.
    bool CheckData(bool flag) const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // Nothing after the module gap, for every EAN and UPC symbol.
    void ReadOptions(qx::BarcodeSlot, qx::IBarcodeArgs&, qx::BarcodeOptions&) const override {}
    bool WriteOptions(qx::BarcodeSlot, qx::IBarcodeTextSink&) const override { return true; }
    void Generate(bool useParameter) override;
    // The digit glyph placement of this family (AddDigitGlyph).
    void AddTextGlyph(int character, const CPointF& position, float size) override
    {
        AddDigitGlyph(character, position, size);
    }

    // Added operations.
    // How far the digit bars stay above the bottom of the guard bars (µm):
    // T / 2 when 0 < T < H, H / 4 when T >= H, 0.2 H without text.
    virtual float GetGuardExtension() const;
    // The guard extension less 1.25 T.
    virtual float GetTextBaseline() const;

    // The glyph of `character` (or the font's fallback) at `position` (x
    // normalised from the frame's left edge, y the baseline), the text pitch
    // wide and 1.14 `size` high.
    void AddDigitGlyph(int character, const CPointF& position, float size) { PlaceDigitGlyph(character, position, size); }
    // Starts a segment at x and draws the elements of `value` (0-9 digits,
    // kNormalGuard, kCentreGuard) in `set`, each element filled with whole
    // strokes; digit bars start at the guard extension unless `fullHeight`.
    // Other values draw nothing. Returns the x after the digit.
    float DrawDigit(int value, int set, float x, bool fullHeight);
    // The modulo 10 check digit over the digits the symbol encodes (the data
    // buffer read with zero bytes skipped and padded with zeros).
    char CheckDigit() const;
    // The base assignment and the parity table; the text settings and font
    // stay.
    void Assign(const CBCEAN13& other);
    const ParityTable* GetParityTable() const { return m_pParity; }

protected:
    // Data digits before the check digit.
    virtual int EncodedDigits() const { return 12; }
    // The value of a digit character; -1 (draws nothing) for anything else.
    static int DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }
    // Up to the zero byte at most `maxCount` characters, each a digit; a null
    // text passes.
    static bool DigitsOnly(const char* text, int maxCount);
    // The check digit the symbol carries: the byte after the encoded digits
    // when the buffer has one, else CheckDigit.
    char CarriedCheckDigit() const;
    // The same for the data buffer as BufferText gave it.
    char CarriedCheckDigit(const std::string& buffer) const;
    // Quiet zones: marked from the guard extension up when inverse (the text
    // area below stays blank), skipped otherwise. The trailing one records
    // the extent.
    float DrawQuietZoneStart();
    void DrawQuietZoneEnd(float x);
    // A human-readable text is placed: T > 0 and a data text.
    bool HasText() const;
    // Places `digits` from x at the text pitch on the baseline, with the frame
    // y lowered by the line width while they are placed.
    void PlaceDigits(const std::string& digits, float x, float size);

    const ParityTable* m_pParity = nullptr;

private:
    // An element of 0-4 modules, bar or space, as FillElement lays it out.
    struct DigitElement {
        int count = 0;
        float gap = 0.0f;
        float advance = 0.0f;  // the x it moves on by when not drawn
    };
    // The elements for the layout inputs they were made from (their bits), made once
    // for a symbol rather than looked up again for each of its sixty elements; kept
    // per thread, as they are the same for every symbol of those inputs.
    struct DigitElements {
        std::array<std::uint32_t, 7> key{};
        bool known = false;
        // Counts the inputs taken: a digit segment kept for one count is kept for its elements.
        std::uint64_t generation = 0;
        DigitElement element[2][5];  // [bar][modules]
        // The bytes the strokes of a digit take: [inverse][set][value].
        std::uint16_t bytes[2][3][kCentreGuard + 1];
    };
    const DigitElements& CurrentDigitElements();
    static thread_local DigitElements t_DigitElements;
    // A digit segment as the last symbols drew it, by what it was drawn from: a serial
    // number changes a digit or two of a symbol, and the segments of the others come out
    // as before, copied rather than laid out again.
    struct DigitSegment {
        // What the strokes come from beyond the elements: x, y0, length (bits), frame y.
        std::array<std::uint32_t, 4> key{};
        std::uint64_t generation = 0;  // of the elements; 0 for none kept
        std::uint8_t value = 0, set = 0, inverse = 0, direction = 0;
        // What the segment left behind.
        float x = 0.0f;
        std::uint8_t directionAfter = 0;
        std::uint16_t size = 0;
        int strokes = 0;
        CBarcodeStrokes::Tail tail;
        std::uint8_t bytes[112];
    };
    static thread_local DigitSegment t_DigitSegments[64];
    // The elements of digit `value` of `set` from x into the current segment, from y0 up
    // `length`; returns the x after them.
    float DrawDigitElements(int value, const DigitElements& elements, int set, float x, float y0, float length);
};

// EAN-8 ("EAN8"): 7 data digits and a check digit, drawn from module
// patterns; 8 digits below the bars.
class CBCEAN8 : public CBCEAN13 {
public:
    // A pattern record: its character, module count and modules ('1' bar).
    struct PatternRecord {
        char character;
        int count;
        const char* modules;
    };
    enum class PatternTable { Guards, Left, Right };

    explicit CBCEAN8(const char* text = nullptr);
    CBCEAN8(const CBCEAN8& other);
    ~CBCEAN8() override;

    // At most 7 characters up to the zero byte, each a digit; no text passes.
    bool CheckData(bool flag) const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    void Generate(bool useParameter) override;

    // Starts a segment at x and draws the record's modules as narrow
    // elements, digit records from the guard extension, guards from 0. A null
    // record draws nothing. Returns the x after it.
    virtual float DrawPattern(const PatternRecord* record, float x);

    // The record of `character` in a table ("L", "C", "R" among the guards);
    // null when there is none.
    static const PatternRecord* FindPattern(char character, PatternTable table);
    // Modulo 10 over the first 7 positions of the padded buffer.
    char CheckDigit() const;
    void Assign(const CBCEAN8& other) { CBCEAN13::Assign(other); }
};
