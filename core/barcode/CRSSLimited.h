#pragma once
#include "core/barcode/CRSSBase.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// RSS Limited (GS1 DataBar Limited): one row of 13 digits of value at most
// 1,999,999,999,999, with an optional 3-column composite component above it.
// The row is drawn element by element into recorded tables so that the
// composite separator band can be drawn as the row's complement.
class CRSSLimited : public CRSSBase {
public:
    static constexpr int kRowElements = 46;  // guards included
    // The composite text may hold at most this many characters.
    static constexpr std::size_t kMaxCompositeText = 30;

    explicit CRSSLimited(const char* text = nullptr) : CRSSBase(text) {}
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
    void Generate(bool useParameter) override;
    // Keeps a copy of the text (any length; the data check limits it), then
    // computes the frame.
    void SetCompositeData(const char* text) override;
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

    void SetComposite(bool on) { m_bComposite = on; }
    bool GetComposite() const { return m_bComposite; }
    void SetCompositeSeparatorHeight(float modules) { m_fCompositeSeparator = modules * m_fModuleWidth; }
    float GetCompositeSeparatorHeight() const { return m_fCompositeSeparator; }
    void SetCompositeHeight(float modules) { m_fCompositeHeight = modules * m_fModuleWidth; }
    float GetCompositeHeight() const { return m_fCompositeHeight; }
    void SetCompositeModuleFactor(float factor) { m_fCompositeModuleFactor = factor; }
    float GetCompositeModuleFactor() const { return m_fCompositeModuleFactor; }
    void SetLinearHidden(bool hidden) { m_bLinearHidden = hidden; }
    bool GetLinearHidden() const { return m_bLinearHidden; }
    // Leading quiet zone Q - 1 modules, trailing one E modules.
    void SetSeparateQuietZones(bool on) { m_bSeparateQuietZones = on; }
    bool GetSeparateQuietZones() const { return m_bSeparateQuietZones; }
    const char* GetCompositeText() const { return m_Composite ? m_Composite->c_str() : nullptr; }

    // The row of the last generation, element by element.
    const std::array<int, kRowElements>& GetRecordedStrokes() const { return m_RecordedStrokes; }
    const std::array<float, kRowElements>& GetRecordedGaps() const { return m_RecordedGaps; }

protected:
    float HeightAboveBars() const override
    {
        return m_bComposite ? m_fCompositeSeparator + (m_Composite ? m_fCompositeHeight : 0.0f) : 0.0f;
    }

private:
    void DrawSeparatorBand(float x, float y, float length);

    bool m_bComposite = false;
    std::optional<std::string> m_Composite;
    float m_fCompositeSeparator = 1.0f;
    float m_fCompositeHeight = 2.0f;
    float m_fCompositeModuleFactor = 1.0f;
    bool m_bLinearHidden = false;
    bool m_bSeparateQuietZones = false;
    mutable std::string m_Display;

    // Rebuilt by each generation.
    std::array<int, kRowElements> m_RecordedStrokes{};
    std::array<float, kRowElements> m_RecordedGaps{};
    std::array<float, kRowElements> m_RecordedWidths{};  // µm
    int m_iRecorded = 0;
};
