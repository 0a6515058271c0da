#pragma once
#include "app/editcmds/CGraphFillParameterBaseDlg.h"

// The full fill-parameter dialog (template 17152): the classic dialog's values plus the
// outline distance, acceleration compensation of outline and fill, sorted, bidirectional
// and meander fill, and the parameter-set indexes of the outline and of the fill ("wie
// Außenlinie": the outline's).
class CGraphFillParameterDlg : public CGraphFillParameterBaseDlg {
public:
    static constexpr int kTemplateId = 17152;
    static constexpr int kSameAsOutlineText = 16261;
    enum : int {
        IDC_OUTLINE_DISTANCE = 15435,
        IDC_OUTLINE_ACC_BEGIN = 15437,
        IDC_OUTLINE_ACC_END = 15439,
        IDC_OUTLINE_INDEX = 15452,
        IDC_FILL_ACC_BEGIN = 15443,
        IDC_FILL_ACC_END = 15445,
        IDC_MEANDER = 15480,
        IDC_SORTED = 15448,
        IDC_BIDIRECTIONAL = 15449,
        IDC_FILL_INDEX = 15453,
    };

    explicit CGraphFillParameterDlg(QWidget* parent = nullptr);

    float m_fOutlineDistance = 0, m_fFillAccBegin = 0, m_fFillAccEnd = 0, m_fOutlineAccBegin = 0, m_fOutlineAccEnd = 0;
    int m_bSorted = 0, m_bBidirectional = 0, m_bMeander = 0;
    int m_nOutlineIndex = 0;  // list position: index - 1
    int m_nFillIndex = 0;     // list position: 0 the outline's, else the index

protected:
    bool OnCommand(int id) override;
    void InitExtra() override;
    void LoadExtra(const CGraphFillProperties& fill) override;
    void ExchangeExtra(qx::ui::FieldExchange& dx) override;
    bool CopyExtra(CGraphFillProperties& fill) override;
    std::shared_ptr<CGraphTwoIntProperty> ChangedIndex() override;
    void UpdateEnabledStates() override;
    void SetUnitTexts(bool inch) override;

private:
    void FillIndexLists();
};
