/*
 * Edits the two interleave values of a matrix as whole numbers of 1/10000 mm. ReadMatrix turns the
 * matrix's float settings into such numbers, Check asks the matrix layout whether a new number is
 * possible, and AfterShow decides which of the two fields stays open. The three agree on one
 * order, X first and Y second.
 */
#include "app/matrixui/CGraphMatrixIntrlvPage.h"

#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrixui/internal/MatrixSpin.h"
#include "app/ui/controls/CNumEdit.h"

using qx::appui::DialogItem;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::matrixui::CMatrixSpin;
using qx::matrixui::MatrixValueField;
using IntrlvPage = CGraphMatrixIntrlvPage;

namespace {

// The position in this table is the index that Check receives and that m_Values uses, so it must
// stay in step with ReadMatrix. The limit of 1000000 allows 100 mm either way.
constexpr MatrixValueField kIntrlvFields[] = {
    {IntrlvPage::IDC_INTERLEAVE_X, IntrlvPage::IDC_INTERLEAVE_X_SPIN, MatrixValueField::kLength, false, 4096, -IntrlvPage::kLimit,
     IntrlvPage::kLimit},
    {IntrlvPage::IDC_INTERLEAVE_Y, IntrlvPage::IDC_INTERLEAVE_Y_SPIN, MatrixValueField::kLength, false, 8192, -IntrlvPage::kLimit,
     IntrlvPage::kLimit},
};

constexpr int kIntrlvUnitLabels[] = {15208, 15209};

constexpr DialogItem kIntrlvItems[] = {
    {15339, kStatic, 16, 20, 100, 9, 15339},
    {IntrlvPage::IDC_INTERLEAVE_X, MakeControl<CNumEdit>, 120, 18, 60, 13, 0},
    {IntrlvPage::IDC_INTERLEAVE_X_SPIN, MakeControl<CMatrixSpin>, 181, 18, 10, 13, 0},
    {15209, kStatic, 194, 20, 16, 9, 0},
    {15341, kStatic, 16, 38, 100, 9, 15341},
    {IntrlvPage::IDC_INTERLEAVE_Y, MakeControl<CNumEdit>, 120, 36, 60, 13, 0},
    {IntrlvPage::IDC_INTERLEAVE_Y_SPIN, MakeControl<CMatrixSpin>, 181, 36, 10, 13, 0},
    {15208, kStatic, 194, 38, 16, 9, 0},
};
constexpr qx::appui::DialogTemplate kIntrlvTemplate{0, 305, 156, kIntrlvItems, "MS Shell Dlg", 8};

}  // namespace

IntrlvPage::CGraphMatrixIntrlvPage(QWidget* parent) : CMatrixValuePage(kIntrlvTemplate, kIntrlvFields, kIntrlvUnitLabels, parent)
{
    setObjectName(QString::number(kTemplateId));
}

std::vector<int> IntrlvPage::ReadMatrix() const
{
    const CGraphMatrixProperties* s = m_pMatrix != nullptr ? m_pMatrix->GetMatrixProperties() : nullptr;
    if (s == nullptr)
        return {0, 0};
    // 1.5 mm is handed over as 15000.
    return {static_cast<int>(s->fInterleaveX * 10000.0f), static_cast<int>(s->fInterleaveY * 10000.0f)};
}

bool IntrlvPage::Check(std::size_t index, int value) const
{
    // Back from the page's number to millimetres: 25000 becomes 2.5. m_pMatrix must be set here.
    const float mm = static_cast<float>(value / 10000.0);
    return index == 0 ? m_pMatrix->Layout().CanSetInterleaveX(mm) : m_pMatrix->Layout().CanSetInterleaveY(mm);
}

void IntrlvPage::AfterShow()
{
    // With X at 15000 and Y at 0, X stays open and Y is closed until X is 0 again.
    const bool x = m_bEnabled && m_Values[1] == 0;
    const bool y = m_bEnabled && m_Values[0] == 0;
    for (int id : {IDC_INTERLEAVE_X, IDC_INTERLEAVE_X_SPIN})
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(x);
    for (int id : {IDC_INTERLEAVE_Y, IDC_INTERLEAVE_Y_SPIN})
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(y);
}
