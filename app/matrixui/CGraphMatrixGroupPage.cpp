#include "app/matrixui/CGraphMatrixGroupPage.h"

#include <QGroupBox>
#include <cmath>

#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrixui/internal/MatrixSpin.h"
#include "app/ui/controls/CNumEdit.h"
#include "core/persist/Rounding.h"

using qx::appui::DialogItem;
using qx::appui::kGroupBox;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::matrixui::CMatrixSpin;
using qx::matrixui::MatrixValueField;
using GroupPage = CGraphMatrixGroupPage;

namespace {

// In the order the commands go out: the offsets, then the counts.
constexpr MatrixValueField kGroupFields[] = {
    {GroupPage::IDC_OFFSET_X, GroupPage::IDC_OFFSET_X_SPIN, MatrixValueField::kLength, false, 0x10000, 0, GroupPage::kOffsetMaximum},
    {GroupPage::IDC_OFFSET_Y, GroupPage::IDC_OFFSET_Y_SPIN, MatrixValueField::kLength, false, 0x20000, 0, GroupPage::kOffsetMaximum},
    {GroupPage::IDC_COUNT_X, GroupPage::IDC_COUNT_X_SPIN, MatrixValueField::kGroupCount, true, 0x4000, 0, GroupPage::kCountMaximum},
    {GroupPage::IDC_COUNT_Y, GroupPage::IDC_COUNT_Y_SPIN, MatrixValueField::kGroupCount, true, 0x8000, 0, GroupPage::kCountMaximum},
};

constexpr int kGroupUnitLabels[] = {15208, 15209};

constexpr DialogItem kGroupItems[] = {
    {GroupPage::kTextX, kGroupBox, 8, 6, 140, 62, GroupPage::kTextX},
    {15194, kStatic, 16, 22, 70, 9, 15194},
    {GroupPage::IDC_OFFSET_X, MakeControl<CNumEdit>, 16, 32, 60, 13, 0},
    {GroupPage::IDC_OFFSET_X_SPIN, MakeControl<CMatrixSpin>, 77, 32, 10, 13, 0},
    {15208, kStatic, 90, 34, 16, 9, 0},
    {15196, kStatic, 16, 50, 88, 9, 15196},
    {GroupPage::IDC_COUNT_X, MakeControl<CNumEdit>, 106, 48, 26, 13, 0},
    {GroupPage::IDC_COUNT_X_SPIN, MakeControl<CMatrixSpin>, 133, 48, 10, 13, 0},

    {GroupPage::kTextY, kGroupBox, 156, 6, 140, 62, GroupPage::kTextY},
    {15198, kStatic, 164, 22, 70, 9, 15198},
    {GroupPage::IDC_OFFSET_Y, MakeControl<CNumEdit>, 164, 32, 60, 13, 0},
    {GroupPage::IDC_OFFSET_Y_SPIN, MakeControl<CMatrixSpin>, 225, 32, 10, 13, 0},
    {15209, kStatic, 238, 34, 16, 9, 0},
    {15200, kStatic, 164, 50, 88, 9, 15200},
    {GroupPage::IDC_COUNT_Y, MakeControl<CNumEdit>, 254, 48, 26, 13, 0},
    {GroupPage::IDC_COUNT_Y_SPIN, MakeControl<CMatrixSpin>, 281, 48, 10, 13, 0},
};
constexpr qx::appui::DialogTemplate kGroupTemplate{0, 305, 156, kGroupItems, "MS Shell Dlg", 8};

}  // namespace

GroupPage::CGraphMatrixGroupPage(QWidget* parent) : CMatrixValuePage(kGroupTemplate, kGroupFields, kGroupUnitLabels, parent)
{
    setObjectName(QString::number(kTemplateId));
    // The boxes are drawn first, under the fields.
    for (int id : {kTextX, kTextY})
        if (QWidget* box = GetDlgItem(id))
            box->lower();
}

int GroupPage::GetOffsetMinimum(int axis) const
{
    const CGraphMatrixProperties* s = m_pMatrix != nullptr ? m_pMatrix->GetMatrixProperties() : nullptr;
    if (s == nullptr)
        return 0;
    // The gap taken as a number in the display unit.
    const double gap = axis == 0 ? s->fOffsetCellToCellX : s->fOffsetCellToCellY;
    return -static_cast<int>(RoundHalfAway(gap * 10000.0 * static_cast<double>(m_fFactor)));
}

std::vector<int> GroupPage::ReadMatrix() const
{
    const CGraphMatrixProperties* s = m_pMatrix != nullptr ? m_pMatrix->GetMatrixProperties() : nullptr;
    if (s == nullptr)
        return std::vector<int>(std::size(kGroupFields), 0);
    return {static_cast<int>(s->fOffsetGroupX * 10000.0f), static_cast<int>(s->fOffsetGroupY * 10000.0f), s->nGroupX,
            s->nGroupY};
}

bool GroupPage::Check(std::size_t index, int value) const
{
    const float mm = static_cast<float>(value / 10000.0);
    switch (index) {
    case 0:
        return m_pMatrix->Layout().CanSetGroupOffsetX(mm);
    case 1:
        return m_pMatrix->Layout().CanSetGroupOffsetY(mm);
    case 2:
        return m_pMatrix->Layout().CanSetGroupX(value);
    default:
        return m_pMatrix->Layout().CanSetGroupY(value);
    }
}

int GroupPage::StepMinimum(std::size_t index) const
{
    return index < 2 ? GetOffsetMinimum(static_cast<int>(index)) : kGroupFields[index].minimum;
}

int GroupPage::LimitTyped(std::size_t index, int value) const
{
    if (index >= 2)
        return value;
    const int minimum = GetOffsetMinimum(static_cast<int>(index));
    return value < minimum ? minimum : value;
}
