#pragma once
#include <string>
#include <vector>

#include "app/ui/controls/CImageList.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CUnicodeComboboxEx;

// Picks a template for a template batch or sequence (the job-list editor of production).
// The names are the caller's, in its order: the index returned is one into that list.
// "Abbrechen" is the default button.
class CAddBatchSeqTemplateDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 9623;
    static constexpr int IDC_NAME_LABEL = 9201;
    static constexpr int IDC_NAMES = 9282;

    explicit CAddBatchSeqTemplateDlg(QWidget* parent = nullptr);
    ~CAddBatchSeqTemplateDlg() override;

    // Not owned; must stay alive and unchanged while the dialog runs. Set before DoModal.
    void SetTemplateNames(const std::vector<std::u16string>* names) { m_pTemplateNames = names; }
    // After IDOK: the index of the chosen name.
    int GetSelection() const { return m_nSelection; }

protected:
    bool OnInitDialog() override;
    // The click of OK: the chosen index, then the dialog's OK.
    void OnOK() override;

private:
    int m_nSelection = -1;
    const std::vector<std::u16string>* m_pTemplateNames = nullptr;
    CUnicodeComboboxEx* m_cbNames = nullptr;  // control 9282, the dialog's
    CImageList m_imageList;
};
