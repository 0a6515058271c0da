#pragma once
#include "app/ui/controls/CUnicodeDialog.h"

// Tells the operator that the counter offset (or lot size) entered is not allowed; closes
// with OK. Its caption is empty.
class CAdjustCounterWarning : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 9625;
    static constexpr int IDC_TEXT = 9299;

    explicit CAdjustCounterWarning(QWidget* parent = nullptr);
    ~CAdjustCounterWarning() override;

protected:
    bool OnInitDialog() override;
};
