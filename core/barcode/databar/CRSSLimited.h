#pragma once
#include "core/barcode/databar/CRSSBase.h"
#include "core/barcode/databar/RssCompositeSettings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// RSS Limited (GS1 DataBar Limited): one row of 13 digits of value at most
// 1,999,999,999,999, with an optional 3-column composite component above it.
// The row is drawn element by element into recorded tables so that the
// composite separator band can be drawn as the row's complement.
class CRSSLimited : public qx::rss::CompositeSettings<CRSSBase> {
public:
    static constexpr int kRowElements = 46;  // guards included
    // The composite text may hold at most this many characters.
    static constexpr std::size_t kMaxCompositeText = 30;

    explicit CRSSLimited(const char* text = nullptr) : CompositeSettings(text) {}
    CRSSLimited(const CRSSLimited& other) = default;
    CRSSLimited& operator=(const CRSSLimited&) = delete;
    ~CRSSLimited() override = default;
    void Assign(const CRSSLimited& other);

    float GetWidth(bool useParameter) override;
    float GetHeight() const override;
    // A text of at most 14 digits whose value is at most 1,999,999,999,999;
    // the composite text, when there is one, at most 30 characters.
    bool CheckData(bool flag) const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // The statement options the code owns (see CBarcode).
    void ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const override;
    bool WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const override;
    void ApplyOptions(const qx::BarcodeOptions& options) override;
    bool TakesRightQuietZone() const override { return true; }
    void Generate(bool useParameter) override;
    // The data text followed by the composite text (no check digit).
    const char* GetData() const override;

    // The composite above the row whose last data element ends at `endX`;
    // `module` is the normalised width of one module.
    virtual void DrawComposite(float endX, float module);
    virtual int ExpandRowModules(uint8_t* target, const uint8_t* row, int first, int count, bool firstSet,
                                 bool reversed) const;
    virtual float DrawModuleColumn(float x, float y, const std::vector<const uint8_t*>& rows, int column,
                                   float rowHeight, int strokes, float gap, float module);

    // DrawElements with strokes `length` µm long; with `record` every
    // element's stroke count (negative when skipped) and gap go into the
    // recorded tables.
    float DrawRecordedElements(const CPointF& origin, float length, const int* widths, int first, int count,
                               bool firstMarked, bool record, bool draw);

    // Leading quiet zone Q - 1 modules, trailing one E modules.
    void SetSeparateQuietZones(bool on) { m_bSeparateQuietZones = on; }
    bool GetSeparateQuietZones() const { return m_bSeparateQuietZones; }

    // The row of the last generation, element by element.
    const std::array<int, kRowElements>& GetRecordedStrokes() const { return m_RecordedStrokes; }
    const std::array<float, kRowElements>& GetRecordedGaps() const { return m_RecordedGaps; }

private:
    void DrawSeparatorBand(float x, float y, float length);

    bool m_bSeparateQuietZones = false;

    // Rebuilt by each generation.
    std::array<int, kRowElements> m_RecordedStrokes{};
    std::array<float, kRowElements> m_RecordedGaps{};
    int m_iRecorded = 0;
};
