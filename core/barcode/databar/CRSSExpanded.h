#pragma once
#include "core/barcode/databar/CRSSBase.h"
#include "core/barcode/databar/RssEncoders.h"

#include <string>
#include <string_view>
#include <vector>

// RSS Expanded (GS1 DataBar Expanded): GS1 data ("#" for FNC1) in one row,
// or stacked in rows of `segments per row` symbol characters with three
// separator rows between two rows.
class CRSSExpanded : public CRSSBase {
public:
    // The encoder's pair layout, plus room as the stored table has it.
    static constexpr int kStoredElements = 256;

    explicit CRSSExpanded(const char* text = nullptr) : CRSSBase(text) {}
    CRSSExpanded(const CRSSExpanded& other) = default;
    CRSSExpanded& operator=(const CRSSExpanded&) = delete;
    ~CRSSExpanded() override = default;
    void Assign(const CRSSExpanded& other);

    float GetWidth(bool useParameter) override;
    // Empty passes; otherwise every character of the RSS Expanded set and no "^".
    bool CheckData(bool flag) const override;
    std::unique_ptr<CBarcode> Clone() const override;
    std::unique_ptr<CBarcode> CopyByClass() const override;
    // The statement options the code owns (see CBarcode).
    void ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const override;
    bool WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const override;
    void ApplyOptions(const qx::BarcodeOptions& options) override;
    void Generate(bool useParameter) override;

    // Fraction of H taken by all separator rows together.
    void SetSeparatorRatio(float ratio) { m_fSeparatorRatio = ratio; }
    float GetSeparatorRatio() const { return m_fSeparatorRatio; }
    // Symbol characters per row of the stacked form (2 to 22).
    void SetSegmentsPerRow(int segments) { m_iSegmentsPerRow = segments; }
    int GetSegmentsPerRow() const { return m_iSegmentsPerRow; }

    // Results of the last generation.
    int GetCharacterCount() const { return m_iCharacters; }
    int GetRowCount() const { return m_iRows; }
    // Symbol characters in row `row` (0 = top).
    int GetRowCharacters(int row) const;
    // Modules of a full row: guards, pairs of 49 and a half pair of 32.
    static int RowModules(int segmentsPerRow);

private:
    struct RowPlan {
        std::vector<int> elements;  // drawing order, guards excluded
        bool firstDark = false;     // colour of the left guard's first element
        bool reversed = false;
        bool shifted = false;       // last row drawn forward one module to the right
    };
    int Segments() const;
    RowPlan PlanRow(int row) const;
    // The encoding of the current data text and segments per row, made once
    // (the encoder prints its messages once per text); null when it fails.
    const RssExpandedWidths* Encoded();

    float m_fSeparatorRatio = 0.1f;
    int m_iSegmentsPerRow = 22;
    int m_iCharacters = 0;
    int m_iRows = 0;

    struct Encoding {
        bool valid = false;  // made for `text` and `segments`
        std::string text;
        int segments = 0;
        int characters = 0;  // 0: the encoder refused the text
        RssExpandedWidths widths{};
    };
    Encoding m_Encoding;
};
