#pragma once
#include <array>

#include "app/ui/controls/CUnicodeDialog.h"

namespace qx::editcmds {
class CPictureButton;
}

// "Textfeld": how a text field component lies in its field: whether the field has a
// fixed width, that width in the display unit (1 to 200 as shown, whatever the unit) and
// the reference point of the text, one of nine points of the field (horizontal code 1
// left, 2 middle, 3 right; vertical code 1 bottom, 2 middle, 3 top; 0, 0 none). The text
// page fills it, runs it and reads the values back after OK.
class CGraphTextFieldDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17142;
    static constexpr int IDC_WIDTH = 14970;
    static constexpr int IDC_WIDTH_SPIN = 14972;
    static constexpr int IDC_WIDTH_LABEL = 15214;
    static constexpr int IDC_UNIT = 15204;
    static constexpr int IDC_FIXED = 14973;
    static constexpr int IDC_REFERENCE_LABEL = 15509;
    static constexpr int kNormalBitmap = 17563;
    static constexpr int kSelectedBitmap = 17564;
    // The nine pictures with their horizontal and vertical codes.
    struct Reference {
        int id, horizontal, vertical;
    };
    static constexpr std::array<Reference, 9> kReferences{{
        {15506, 1, 3}, {15507, 2, 3}, {15508, 3, 3},
        {15503, 1, 2}, {15504, 2, 2}, {15505, 3, 2},
        {15499, 1, 1}, {15501, 2, 1}, {15502, 3, 1},
    }};

    explicit CGraphTextFieldDlg(QWidget* parent = nullptr);

    void SetFieldWidth(float width) { m_fFieldWidth = width; }
    float GetFieldWidth() const { return m_fFieldWidth; }
    void SetFixedWidth(int fixed) { m_bFixedWidth = fixed; }
    int IsFixedWidth() const { return m_bFixedWidth; }
    void SetReferencePoint(int horizontal, int vertical)
    {
        m_nReferenceX = horizontal;
        m_nReferenceY = vertical;
    }
    void GetReferencePoint(int& horizontal, int& vertical) const
    {
        horizontal = m_nReferenceX;
        vertical = m_nReferenceY;
    }
    // The picture shown as selected (its control id); 0 none.
    int GetSelectedPicture() const;
    int GetUnitCode() const { return m_nUnit; }

    // The handlers (public for the tests): the fixed-width box, one up-down click (+1
    // up), a click on a reference picture, OK.
    void OnFixedWidthClicked();
    int OnWidthSpin(int delta);
    void OnReferenceClicked(int id);
    void OnOK() override;

    float m_fMinWidth = 1.0f;
    float m_fMaxWidth = 200.0f;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void showEvent(QShowEvent* event) override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;

private:
    void EnableWidthControls();
    void ShowWidth(float width);

    float m_fFieldWidth = 0.0f;
    int m_bFixedWidth = 0;
    int m_nReferenceX = 0;
    int m_nReferenceY = 0;
    int m_nUnit = 0;
    qx::editcmds::CPictureButton* m_pSelectedPicture = nullptr;
};
