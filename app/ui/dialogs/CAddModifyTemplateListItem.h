#pragma once
#include <string>
#include <vector>

#include "app/ui/controls/CImageList.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CUnicodeComboboxEx;

// Picks a template and its number for a template list (the job-list editor of production
// adds or changes an entry with it). The names are the caller's, in its order: the index
// returned is one into that list. The number is checked for 0 to 255 (the list keeps it in
// a byte); whether it is unique is the caller's check. "Abbrechen" is the default button.
class CAddModifyTemplateListItem : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 9622;
    static constexpr int IDC_NUMBER_LABEL = 9200;
    static constexpr int IDC_NAME_LABEL = 9201;
    static constexpr int IDC_NAMES = 9282;
    static constexpr int IDC_NUMBER = 9283;

    explicit CAddModifyTemplateListItem(QWidget* parent = nullptr);
    ~CAddModifyTemplateListItem() override;

    // Not owned; must stay alive and unchanged while the dialog runs. Set before DoModal.
    void SetTemplateNames(const std::vector<std::u16string>* names) { m_pTemplateNames = names; }
    // Changing an entry: the dialog opens on the name SetSelection gives.
    void SetModifyMode() { m_bModify = true; }
    void SetSelection(int index, int number)
    {
        m_nSelection = index;
        m_nNumber = number;
    }
    // The number proposed when adding.
    void SetNumber(int number) { m_nNumber = number; }
    // After IDOK: the index of the chosen name and the number.
    int GetSelection() const { return m_nSelection; }
    int GetNumber() const { return m_nNumber; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    // The click of OK: the chosen index first, then the exchange (which may refuse).
    void OnOK() override;

private:
    bool m_bModify = false;
    int m_nSelection = -1;
    int m_nNumber = 0;
    const std::vector<std::u16string>* m_pTemplateNames = nullptr;
    CUnicodeComboboxEx* m_cbNames = nullptr;  // control 9282, the dialog's
    CImageList m_imageList;
};
