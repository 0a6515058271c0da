#pragma once
#include "app/ui/controls/CUnicodeDialog.h"

// "Rahmeneigenschaften": how the bearer frame of an SCC14 code is drawn, all around or
// only above and below, and with a line thickness of its own (2 to 4 mm). The caller
// writes the three values before DoModal and reads them back after IDOK; applying them
// is the caller's work. The thickness is shown in the editor's unit (profile "Unit").
class CGraphBarcodeBearerBarDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17623;
    enum : int { IDC_TOP_BOTTOM = 15399, IDC_OWN_WIDTH = 14834, IDC_WIDTH = 15400, IDC_UNIT = 15210 };
    static constexpr float kMinWidth = 2.0f;
    static constexpr float kMaxWidth = 4.0f;

    explicit CGraphBarcodeBearerBarDlg(QWidget* parent = nullptr);

    int m_nTopBottomOnly = 0;
    int m_nOwnLineWidth = 0;
    float m_fLineWidth = 2.0f;  // millimetres

    // The "Liniendicke:" box: flips the own-thickness value and the edit with it.
    void OnOwnWidthClicked();
    void OnOK() override;
    // Millimetres per display unit: 25.4 when the profile's unit is inch, else 1.
    static float UnitScale();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    bool OnCommand(int id) override;

private:
    int Decimals() const;
};
