#pragma once
#include <functional>

#include "app/componentpages/CGraphCodePage.h"

class CGraphBarcodeProperties;

// The property page of a 2-D code (template 17120): the common geometry, index and layer
// controls, the 2-D code type and the text type of the Data Matrix variants, "mehr..."
// for the 2-D code dialog and the in-place editing of the content. A 2-D code always
// keeps its proportions; its size apply allows for the gaps between DotCode dots.
class CGraphIDMatrixPP : public CGraphCodePage {
public:
    static constexpr int kTemplateId = 17120;
    enum : int {
        IDC_X = 14439, IDC_Y = 14440, IDC_WIDTH = 14328, IDC_HEIGHT = 14393, IDC_ROTATION = 14420,
        IDC_SPIN_X = 14449, IDC_SPIN_Y = 14450, IDC_SPIN_WIDTH = 14451, IDC_SPIN_HEIGHT = 14452,
        IDC_SPIN_ROTATION = 14453, IDC_CHAIN = 15102, IDC_TURN_PLUS = 15088, IDC_TURN_MINUS = 15089,
        IDC_MIRROR_A = 15090, IDC_MIRROR_B = 15091, IDC_TYPE = 14454, IDC_TEXT_TYPE = 14446, IDC_MORE = 14376,
        IDC_INDEX = 14821, IDC_LAYER = 15147, IDC_HIDE = 14868,
    };
    enum : int { kQr = 7, kMicroQr = 8, kDotCode = 9, kAztec = 10, kPdf417 = 11 };
    // From ECC200 on the codes take any text ("ASCII").
    static constexpr int kAsciiText = 5;
    // The types the limited list offers: "ECC000" to "QR".
    static constexpr int kLimitedTypes = 8;

    explicit CGraphIDMatrixPP(QWidget* parent = nullptr);
    ~CGraphIDMatrixPP() override;

    // Replaces the configuration's limited-code-types flag (tests); none: that of the
    // configuration of the host's editor (none without an editor).
    static void SetLimitedCodeTypesChoice(std::function<bool()> choice);
    bool IsLimitedCodeTypes() const;

    // --- handlers
    void OnTypeChanged();
    void OnTextTypeChanged();
    void OnMore();
    void ApplySize() override;
    void EditContentInPlace() override { OpenTextEdit(true); }

    int GetMatrixType() const { return m_nMatrixType; }
    int GetTextType() const { return m_nTextType; }

protected:
    bool OnInitDialog() override;
    bool Accepts(const Node& component) const override;
    bool CanScaleFreely(const Node& component) const override { return false; }
    void LoadProperties(Node& component) override;
    void SaveProperties(Node& component) override;
    bool OnCommand(int id) override;

private:
    // Whether the content fits the set; a refusal shows its message.
    bool CheckContent(const CGraphBarcodeProperties& trial) const;
    void EnableTextTypes(int matrixType);

    int m_nMatrixType = 5;
    int m_nTextType = kAsciiText;
};
