#pragma once
#include "app/matrixui/internal/MatrixPage.h"

// "Gruppen": the extra distance after every group of cells and the cells per group, in
// X and in Y. An offset may shrink the gap between two groups at most to nothing: its
// lower limit is minus the distance between the cells of that direction.
class CGraphMatrixGroupPage : public qx::matrixui::CMatrixValuePage {
public:
    static constexpr int kTemplateId = 17160;
    enum : int {
        IDC_OFFSET_X = 15177,
        IDC_OFFSET_X_SPIN = 15179,
        IDC_COUNT_X = 15181,
        IDC_COUNT_X_SPIN = 15183,
        IDC_OFFSET_Y = 15185,
        IDC_OFFSET_Y_SPIN = 15187,
        IDC_COUNT_Y = 15190,
        IDC_COUNT_Y_SPIN = 15192,
    };
    static constexpr int kOffsetMaximum = 1000000;
    static constexpr int kCountMaximum = 300;
    // Headings of the two directions.
    static constexpr int kTextX = 16700;
    static constexpr int kTextY = 16701;

    explicit CGraphMatrixGroupPage(QWidget* parent = nullptr);

    // The lower limit of the offset in X (0) or Y (1), 1/10000 mm.
    int GetOffsetMinimum(int axis) const;

protected:
    std::vector<int> ReadMatrix() const override;
    bool Check(std::size_t index, int value) const override;
    int LimitTyped(std::size_t index, int value) const override;
    int StepMinimum(std::size_t index) const override;
};
