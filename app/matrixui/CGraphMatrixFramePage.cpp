#include "app/matrixui/CGraphMatrixFramePage.h"

#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrixui/internal/MatrixSpin.h"
#include "app/ui/controls/CNumEdit.h"

using qx::appui::DialogItem;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::matrixui::CMatrixSpin;
using qx::matrixui::MatrixValueField;
using FramePage = CGraphMatrixFramePage;

namespace {

constexpr MatrixValueField kFrameFields[] = {
    {FramePage::IDC_COLUMNS, FramePage::IDC_COLUMNS_SPIN, MatrixValueField::kCount, true, 128, 1, 200},
    {FramePage::IDC_ROWS, FramePage::IDC_ROWS_SPIN, MatrixValueField::kCount, true, 64, 1, 200},
    {FramePage::IDC_WIDTH, FramePage::IDC_WIDTH_SPIN, MatrixValueField::kLength, true, 256, FramePage::kSizeMinimum, 22500000},
    {FramePage::IDC_HEIGHT, FramePage::IDC_HEIGHT_SPIN, MatrixValueField::kLength, true, 512, FramePage::kSizeMinimum, 15000000},
};

constexpr int kFrameUnitLabels[] = {15166, 15168};

constexpr DialogItem kFrameItems[] = {
    {15157, kStatic, 16, 20, 50, 9, 15157},
    {FramePage::IDC_COLUMNS, MakeControl<CNumEdit>, 70, 18, 50, 13, 0},
    {FramePage::IDC_COLUMNS_SPIN, MakeControl<CMatrixSpin>, 121, 18, 10, 13, 0},
    {15159, kStatic, 16, 38, 50, 9, 15159},
    {FramePage::IDC_ROWS, MakeControl<CNumEdit>, 70, 36, 50, 13, 0},
    {FramePage::IDC_ROWS_SPIN, MakeControl<CMatrixSpin>, 121, 36, 10, 13, 0},
    {15161, kStatic, 16, 66, 50, 9, 15161},
    {FramePage::IDC_WIDTH, MakeControl<CNumEdit>, 70, 64, 60, 13, 0},
    {FramePage::IDC_WIDTH_SPIN, MakeControl<CMatrixSpin>, 131, 64, 10, 13, 0},
    {15166, kStatic, 144, 66, 16, 9, 0},
    {15163, kStatic, 16, 84, 50, 9, 15163},
    {FramePage::IDC_HEIGHT, MakeControl<CNumEdit>, 70, 82, 60, 13, 0},
    {FramePage::IDC_HEIGHT_SPIN, MakeControl<CMatrixSpin>, 131, 82, 10, 13, 0},
    {15168, kStatic, 144, 84, 16, 9, 0},
};
constexpr qx::appui::DialogTemplate kFrameTemplate{0, 305, 156, kFrameItems, "MS Shell Dlg", 8};

}  // namespace

FramePage::CGraphMatrixFramePage(QWidget* parent) : CMatrixValuePage(kFrameTemplate, kFrameFields, kFrameUnitLabels, parent)
{
    setObjectName(QString::number(kTemplateId));
}

std::vector<int> FramePage::ReadMatrix() const
{
    const CGraphMatrixProperties* s = m_pMatrix != nullptr ? m_pMatrix->GetMatrixProperties() : nullptr;
    if (s == nullptr)
        return std::vector<int>(std::size(kFrameFields), 0);
    return {s->nColumns, s->nRows, static_cast<int>(m_pMatrix->GetTotalWidth() * 10000.0f),
            static_cast<int>(m_pMatrix->GetTotalHeight() * 10000.0f)};
}

bool FramePage::Check(std::size_t index, int value) const
{
    switch (index) {
    case 0:
        return m_pMatrix->Layout().CanSetColumns(value);
    case 1:
        return m_pMatrix->Layout().CanSetRows(value);
    default:
        return true;  // a new total size scales the grid: no extent check
    }
}

int FramePage::LimitTyped(std::size_t, int value) const { return value < 98 ? kSizeMinimum : value; }
