#pragma once
#include "app/matrixui/internal/MatrixPage.h"

// "Rahmen": columns, rows and the total size of the matrix. Typed counts are not bound
// by the spins' 1..200; a width or height typed below 98 units becomes 99.
class CGraphMatrixFramePage : public qx::matrixui::CMatrixValuePage {
public:
    static constexpr int kTemplateId = 17155;
    enum : int {
        IDC_COLUMNS = 15052,
        IDC_COLUMNS_SPIN = 15053,
        IDC_ROWS = 15054,
        IDC_ROWS_SPIN = 15055,
        IDC_WIDTH = 15056,
        IDC_WIDTH_SPIN = 15057,
        IDC_HEIGHT = 15048,
        IDC_HEIGHT_SPIN = 15050,
    };
    static constexpr int kSizeMinimum = 99;

    explicit CGraphMatrixFramePage(QWidget* parent = nullptr);

protected:
    std::vector<int> ReadMatrix() const override;
    bool Check(std::size_t index, int value) const override;
    int LimitTyped(std::size_t index, int value) const override;
};
