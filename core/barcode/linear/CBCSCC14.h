#pragma once
#include "core/barcode/linear/LinearBarcode.h"

// SCC-14 / ITF-14 ("SCC14"): 13 data digits (short data padded with zeros at
// the end) and a check digit as Interleaved 2 of 5, optional bearer bars, and
// its own human-readable line of 14 digits grouped 1 2 5 5 1 in 18 positions.
class CBCSCC14 : public qx::LinearBarcode<CBarcodeTextExt> {
public:
    static constexpr int kDataDigits = 13;
    static constexpr int kTextPositions = 18;

    explicit CBCSCC14(const char* text = nullptr);
    // The base copy and the bearer settings.
    CBCSCC14(const CBCSCC14& other);
    ~CBCSCC14() override;

    float GetWidth(bool useParameter) override;
    // At most 13 characters up to the zero byte, each a digit; none fails.
    bool CheckData(bool flag) const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // The statement options the code owns (see CBarcode).
    void ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const override;
    bool WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const override;
    void ApplyOptions(const qx::BarcodeOptions& options) override;
    // The layout runs only with the parameter; without it the layout of the
    // last generation (or the clone's copy) is used.
    void Generate(bool useParameter) override;
    // The digit glyph placement (AddDigitGlyph).
    void AddTextGlyph(int character, const CPointF& position, float size) override { AddDigitGlyph(character, position, size); }

    // Places the 14 digits in the 18-position text line: `width` normalised
    // from `start` (the x after the leading quiet zone).
    virtual void AddText(const std::string& digits, float width, float start);
    // Digits in the data buffer by its stored length.
    virtual int CountDigits() const;

    void AddDigitGlyph(int character, const CPointF& position, float size) { PlaceDigitGlyph(character, position, size); }
    // The modulo 10 check digit over the 13 padded data digits.
    char CheckDigit() const;
    // The base assignment and the four bearer settings.
    void Assign(const CBCSCC14& other);

    void SetBearerBars(bool on) { m_bBearerBars = on; }
    bool HasBearerBars() const { return m_bBearerBars; }
    void SetHorizontalBearersOnly(bool on) { m_bHorizontalOnly = on; }
    bool IsHorizontalBearersOnly() const { return m_bHorizontalOnly; }
    // A bearer width in µm replaces the default of two narrow bars.
    void SetBearerWidth(float width)
    {
        m_fBearerWidth = width;
        m_bBearerWidthGiven = true;
    }
    void ClearBearerWidth() { m_bBearerWidthGiven = false; }
    bool IsBearerWidthGiven() const { return m_bBearerWidthGiven; }
    float GetBearerWidth() const { return m_fBearerWidth; }
    // Strokes per bearer bar in the last generation.
    int GetBearerStrokes() const { return m_iBearerStrokes; }

private:
    // The 13 data digits padded with zeros.
    std::string PaddedDigits() const;

    bool m_bBearerBars = false;
    bool m_bHorizontalOnly = false;
    bool m_bBearerWidthGiven = false;
    float m_fBearerWidth = 0.0f;
    int m_iBearerStrokes = 0;
};
