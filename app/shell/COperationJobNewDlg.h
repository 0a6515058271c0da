#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CFilteredEdit;

// Asks for the name of a new template list, batch or sequence (the job-lists dialog's
// "Neu"). The name must not be empty and shorter than 30 characters; OK keeps the dialog
// open with the field's message otherwise.
class COperationJobNewDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 9603;
    static constexpr int IDC_NAME_LABEL = 4243;
    static constexpr int IDC_NAME = 9186;

    COperationJobNewDlg(QWidget* parent, int mode);
    ~COperationJobNewDlg() override;

    // After OK: the entered name.
    std::u16string GetName() const { return m_strName; }
    CFilteredEdit* GetNameEdit() const { return m_NameEdit; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void showEvent(QShowEvent* event) override;

private:
    int m_nMode = 0;
    std::u16string m_strName;
    CFilteredEdit* m_NameEdit = nullptr;
};
