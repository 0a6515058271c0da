#pragma once
#include "app/ui/controls/CUnicodeDialog.h"

class CNumerEdit;
class QLabel;
class QPushButton;

// Asks for a signed offset by which production shifts one of its counters (marking,
// product, lot). Any whole number may be typed; whether the shifted counter is allowed is
// the caller's decision (CAdjustCounterWarning tells the operator it was not). The field
// opens empty at every showing; an empty field or one that holds no whole number is
// refused with the integer message and the dialog stays open.
class CAdjustCounterDialog : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 9624;
    static constexpr int IDC_OFFSET = 9297;
    static constexpr int IDC_PROMPT = 9298;

    explicit CAdjustCounterDialog(QWidget* parent = nullptr);
    ~CAdjustCounterDialog() override;

    // The catalogue text shown as the caption (9347, 9353, 9359); 0 none.
    void SetTitleId(unsigned titleId) { m_nTitleId = titleId; }
    // The offset entered; valid after IDOK.
    int GetValue() const { return m_nOffset; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    void OnOK() override;

private:
    QLabel* m_staticPrompt = nullptr;    // 9298
    CNumerEdit* m_editOffset = nullptr;  // 9297
    QPushButton* m_btnCancel = nullptr;  // IDCANCEL
    int m_nOffset = 0;
    unsigned m_nTitleId = 0;
};
