#pragma once
#include "core/barcode/databar/CRSSBase.h"
#include "core/barcode/databar/RssCompositeSettings.h"

#include <optional>
#include <string>

// RSS-14 (GS1 DataBar Omnidirectional) and its stacked forms. The data are
// 13 digits (fewer are padded with '0' on the left; a 14th, the check digit,
// is not used).
class CRSS14Base : public CRSSBase {
public:
    using CRSSBase::CRSSBase;
    // Digits only; with `flag` false the text must also be shorter than 14.
    bool CheckData(bool flag) const override;
    // Encodes the 13 digits into the element widths; false when it fails.
    bool EncodeWidths(const std::string& digits, bool linkage);

protected:
    // The element widths of the data as it is now (none when it does not encode): the
    // frame of a new value is measured from that value, never from the one drawn last.
    void EncodeCurrentData(bool linkage);
};

class CRSS14Line : public CRSS14Base {
public:
    explicit CRSS14Line(const char* text = nullptr) : CRSS14Base(text) {}
    CRSS14Line(const CRSS14Line& other) = default;
    float GetWidth(bool useParameter) override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    void Generate(bool useParameter) override;
};

// Two rows (elements 0-20 on top, 21-41 below) with one separator row, and an
// optional 2-column composite component above.
class CRSS14Stacked : public qx::rss::CompositeSettings<CRSS14Base> {
public:
    explicit CRSS14Stacked(const char* text = nullptr) : CompositeSettings(text) {}
    CRSS14Stacked(const CRSS14Stacked& other) = default;
    CRSS14Stacked& operator=(const CRSS14Stacked&) = delete;
    void Assign(const CRSS14Stacked& other);

    float GetWidth(bool useParameter) override;
    float GetHeight() const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // The statement options the code owns (see CBarcode).
    void ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const override;
    bool WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const override;
    void ApplyOptions(const qx::BarcodeOptions& options) override;
    void Generate(bool useParameter) override;
    const char* GetData() const override;

    // Writes each element of `row` (first .. first + count - 1, or backwards)
    // as that many module bytes, 1 and 0 alternately from `firstSet`; returns
    // the module count.
    virtual int ExpandRowModules(uint8_t* target, const uint8_t* row, int first, int count, bool firstSet,
                                 bool reversed) const;
    // One module column: each run of set modules (bottom row up) becomes one
    // group of `strokes` strokes from its lower edge; returns x + module.
    virtual float DrawModuleColumn(float x, float y, const std::vector<const uint8_t*>& rows, int column,
                                   float rowHeight, int strokes, float gap, float module);

    void SetSeparatorRatio(float ratio) { m_fSeparatorRatio = ratio; }
    float GetSeparatorRatio() const { return m_fSeparatorRatio; }

private:
    void DrawCompositePart(float guardEnd, float top);

    float m_fSeparatorRatio = 0.1f;
};

// Two rows with three separator rows between them.
class CRSS14StackedOmni : public CRSS14Base {
public:
    explicit CRSS14StackedOmni(const char* text = nullptr) : CRSS14Base(text) {}
    CRSS14StackedOmni(const CRSS14StackedOmni& other) = default;
    void Assign(const CRSS14StackedOmni& other);

    float GetWidth(bool useParameter) override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // The statement options the code owns (see CBarcode).
    void ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const override;
    bool WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const override;
    void ApplyOptions(const qx::BarcodeOptions& options) override;
    // Draws nothing when the separator ratio is not below 1/3: the rows
    // would have no height.
    void Generate(bool useParameter) override;

    // DrawElements; in inverse marking the last element's strokes are
    // stretched to reach `targetX`.
    float DrawElementsToEdge(const CPointF& origin, float length, const int* widths, int first, int count,
                             bool firstMarked, float targetX, bool draw);

    void SetSeparatorRatio(float ratio) { m_fSeparatorRatio = ratio; }
    float GetSeparatorRatio() const { return m_fSeparatorRatio; }

private:
    float m_fSeparatorRatio = 0.1f;
};
