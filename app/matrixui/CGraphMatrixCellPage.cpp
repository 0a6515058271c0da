#include "app/matrixui/CGraphMatrixCellPage.h"

#include <QRadioButton>
#include <algorithm>
#include <array>

#include "app/editor/CGraphController.h"
#include "app/editor/EditCommands.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrixui/internal/MatrixSpin.h"
#include "app/ui/controls/CNumEdit.h"

using qx::appui::DialogItem;
using qx::appui::kRadioButton;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::matrixui::CMatrixSpin;
using qx::matrixui::MatrixValueField;
using CellPage = CGraphMatrixCellPage;

namespace {

constexpr MatrixValueField kCellFields[] = {
    {CellPage::IDC_CELL_WIDTH, CellPage::IDC_CELL_WIDTH_SPIN, MatrixValueField::kLength, true, 1, CellPage::kSizeMinimum,
     CellPage::kSizeMaximum},
    {CellPage::IDC_CELL_HEIGHT, CellPage::IDC_CELL_HEIGHT_SPIN, MatrixValueField::kLength, true, 2, CellPage::kSizeMinimum,
     CellPage::kSizeMaximum},
    {CellPage::IDC_FRAME_X, CellPage::IDC_FRAME_X_SPIN, MatrixValueField::kLength, true, 4, 0, CellPage::kOffsetMaximum},
    {CellPage::IDC_FRAME_Y, CellPage::IDC_FRAME_Y_SPIN, MatrixValueField::kLength, true, 8, 0, CellPage::kOffsetMaximum},
    {CellPage::IDC_GAP_X, CellPage::IDC_GAP_X_SPIN, MatrixValueField::kLength, true, 16, 0, CellPage::kOffsetMaximum},
    {CellPage::IDC_GAP_Y, CellPage::IDC_GAP_Y_SPIN, MatrixValueField::kLength, true, 32, 0, CellPage::kOffsetMaximum},
};

constexpr int kCellUnitLabels[] = {15158, 15160, 15162, 15164, 15166, 15168};

// Three rows of two values: a heading, then "label  [edit][spin] unit" per value.
constexpr DialogItem kCellItems[] = {
    {15153, kStatic, 8, 6, 140, 9, 15153},
    {15030, kStatic, 16, 20, 40, 9, 15030},
    {CellPage::IDC_CELL_WIDTH, MakeControl<CNumEdit>, 58, 18, 60, 13, 0},
    {CellPage::IDC_CELL_WIDTH_SPIN, MakeControl<CMatrixSpin>, 119, 18, 10, 13, 0},
    {15158, kStatic, 132, 20, 16, 9, 0},
    {15037, kStatic, 16, 36, 40, 9, 15037},
    {CellPage::IDC_CELL_HEIGHT, MakeControl<CNumEdit>, 58, 34, 60, 13, 0},
    {CellPage::IDC_CELL_HEIGHT_SPIN, MakeControl<CMatrixSpin>, 119, 34, 10, 13, 0},
    {15160, kStatic, 132, 36, 16, 9, 0},

    {15154, kStatic, 156, 6, 145, 9, 15154},
    {15039, kStatic, 164, 20, 16, 9, 15039},
    {CellPage::IDC_FRAME_X, MakeControl<CNumEdit>, 182, 18, 60, 13, 0},
    {CellPage::IDC_FRAME_X_SPIN, MakeControl<CMatrixSpin>, 243, 18, 10, 13, 0},
    {15162, kStatic, 256, 20, 16, 9, 0},
    {15041, kStatic, 164, 36, 16, 9, 15041},
    {CellPage::IDC_FRAME_Y, MakeControl<CNumEdit>, 182, 34, 60, 13, 0},
    {CellPage::IDC_FRAME_Y_SPIN, MakeControl<CMatrixSpin>, 243, 34, 10, 13, 0},
    {15164, kStatic, 256, 36, 16, 9, 0},

    {15155, kStatic, 156, 60, 145, 9, 15155},
    {15043, kStatic, 164, 74, 16, 9, 15043},
    {CellPage::IDC_GAP_X, MakeControl<CNumEdit>, 182, 72, 60, 13, 0},
    {CellPage::IDC_GAP_X_SPIN, MakeControl<CMatrixSpin>, 243, 72, 10, 13, 0},
    {15166, kStatic, 256, 74, 16, 9, 0},
    {15045, kStatic, 164, 90, 16, 9, 15045},
    {CellPage::IDC_GAP_Y, MakeControl<CNumEdit>, 182, 88, 60, 13, 0},
    {CellPage::IDC_GAP_Y_SPIN, MakeControl<CMatrixSpin>, 243, 88, 10, 13, 0},
    {15168, kStatic, 256, 90, 16, 9, 0},

    {15156, kStatic, 8, 60, 140, 9, 15156},
    {CellPage::IDC_TURN_0, kRadioButton, 16, 74, 40, 10, 0},
    {CellPage::IDC_TURN_90, kRadioButton, 64, 74, 40, 10, 0},
    {CellPage::IDC_TURN_180, kRadioButton, 16, 90, 40, 10, 0},
    {CellPage::IDC_TURN_270, kRadioButton, 64, 90, 40, 10, 0},
};
constexpr qx::appui::DialogTemplate kCellTemplate{0, 305, 156, kCellItems, "MS Shell Dlg", 8};

constexpr std::array<std::pair<int, int>, 4> kCellTurnButtons{
    {{0, CellPage::IDC_TURN_0}, {90, CellPage::IDC_TURN_90}, {180, CellPage::IDC_TURN_180}, {270, CellPage::IDC_TURN_270}}};

}  // namespace

CellPage::CGraphMatrixCellPage(QWidget* parent) : CMatrixValuePage(kCellTemplate, kCellFields, kCellUnitLabels, parent)
{
    setObjectName(QString::number(kTemplateId));
    for (const auto& [angle, id] : kCellTurnButtons) {
        auto* button = Item<QRadioButton>(id);
        if (button == nullptr)
            continue;
        // Each button stands alone: the page checks and clears them itself.
        button->setAutoExclusive(false);
        button->setText(QString::number(angle));
        connect(button, &QRadioButton::clicked, this, [this, angle = angle] { OnOrientation(angle); });
    }
}

std::vector<int> CellPage::ReadMatrix() const
{
    const CGraphMatrixProperties* s = m_pMatrix != nullptr ? m_pMatrix->GetMatrixProperties() : nullptr;
    if (s == nullptr)
        return std::vector<int>(std::size(kCellFields), 0);
    const auto units = [](float mm) { return static_cast<int>(mm * 10000.0f); };
    return {units(s->fCellWidth),         units(s->fCellHeight),       units(s->fOffsetCellToFrameX),
            units(s->fOffsetCellToFrameY), units(s->fOffsetCellToCellX), units(s->fOffsetCellToCellY)};
}

void CellPage::ShowValues()
{
    DropStaleMatrix();
    const CGraphMatrixProperties* s = m_pMatrix != nullptr ? m_pMatrix->GetMatrixProperties() : nullptr;
    m_nOrientation = s != nullptr ? s->nCellOrientation : 0;
    CMatrixValuePage::ShowValues();
}

bool CellPage::Check(std::size_t index, int value) const
{
    const float mm = static_cast<float>(value / 10000.0);
    switch (index) {
    case 0:
        return m_pMatrix->Layout().CanSetCellWidth(mm);
    case 1:
        return m_pMatrix->Layout().CanSetCellHeight(mm);
    case 2:
        return m_pMatrix->Layout().CanSetFrameOffsetX(mm);
    case 3:
        return m_pMatrix->Layout().CanSetFrameOffsetY(mm);
    case 4:
        return m_pMatrix->Layout().CanSetCellOffsetX(mm);
    default:
        return m_pMatrix->Layout().CanSetCellOffsetY(mm);
    }
}

int CellPage::LimitTyped(std::size_t index, int value) const
{
    return std::clamp(value, kCellFields[index].minimum, kCellFields[index].maximum);
}

void CellPage::CheckTurnButton(int angle)
{
    for (const auto& [a, id] : kCellTurnButtons)
        if (auto* button = Item<QRadioButton>(id))
            button->setChecked(a == angle);
}

void CellPage::AfterShow()
{
    // Another turn leaves the buttons as they are.
    if (std::any_of(kCellTurnButtons.begin(), kCellTurnButtons.end(), [this](const auto& b) { return b.first == m_nOrientation; }))
        CheckTurnButton(m_nOrientation);
}

void CellPage::OnOrientation(int angle)
{
    DropStaleMatrix();
    if (m_pController == nullptr || m_pMatrix == nullptr || m_nOrientation == angle) {
        CheckTurnButton(m_nOrientation);
        return;
    }
    CheckTurnButton(angle);
    m_pController->Commands().CreateMatrixPropertyCommand({m_pMatrix}, static_cast<float>(angle - m_nOrientation), kTurnCommand);
    m_nOrientation = angle;
    ShowValues();
}
