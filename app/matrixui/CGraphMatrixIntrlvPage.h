#pragma once
#include "app/matrixui/internal/MatrixPage.h"

// "Versatz": the interleave of every second row (X) or column (Y). Only one direction
// can carry one: a field is enabled only while the other one's value is 0.
class CGraphMatrixIntrlvPage : public qx::matrixui::CMatrixValuePage {
public:
    static constexpr int kTemplateId = 17159;
    enum : int {
        IDC_INTERLEAVE_X = 15173,
        IDC_INTERLEAVE_X_SPIN = 15175,
        IDC_INTERLEAVE_Y = 15169,
        IDC_INTERLEAVE_Y_SPIN = 15171,
    };
    static constexpr int kLimit = 1000000;

    explicit CGraphMatrixIntrlvPage(QWidget* parent = nullptr);

protected:
    std::vector<int> ReadMatrix() const override;
    bool Check(std::size_t index, int value) const override;
    void AfterShow() override;
};
