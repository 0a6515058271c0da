#pragma once
#include "app/ui/controls/CUnicodeDialog.h"

// The question before a change that concerns the job being marked: OK (IDOK) means stop
// the laser and apply, anything else discard. Shown modally with DoModal.
class CApplyWarningDialog : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 6603;
    static constexpr int IDC_TEXT = 6197;
    static constexpr int IDC_OK_TEXT = 6198;
    static constexpr int IDC_CANCEL_TEXT = 6199;

    explicit CApplyWarningDialog(QWidget* parent = nullptr);
    ~CApplyWarningDialog() override;

protected:
    bool OnInitDialog() override;
};
