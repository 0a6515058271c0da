#pragma once
#include "app/matrixui/internal/MatrixPage.h"

// "Zellen": cell size, the first cell's distance from the frame, the distance between
// the cells and the turn of the cell content. Typed values are held within their limits
// (cell size 0.01 mm to 2250 mm, distances 0 to 10000 mm) before any check.
class CGraphMatrixCellPage : public qx::matrixui::CMatrixValuePage {
public:
    static constexpr int kTemplateId = 17144;
    enum : int {
        IDC_CELL_WIDTH = 15008,
        IDC_CELL_WIDTH_SPIN = 15013,
        IDC_CELL_HEIGHT = 14977,
        IDC_CELL_HEIGHT_SPIN = 14979,
        IDC_FRAME_X = 15024,
        IDC_FRAME_X_SPIN = 15027,
        IDC_FRAME_Y = 14981,
        IDC_FRAME_Y_SPIN = 14983,
        IDC_GAP_X = 15032,
        IDC_GAP_X_SPIN = 15035,
        IDC_GAP_Y = 14985,
        IDC_GAP_Y_SPIN = 14987,
        IDC_TURN_0 = 15046,
        IDC_TURN_90 = 15047,
        IDC_TURN_180 = 15049,
        IDC_TURN_270 = 15051,
    };
    static constexpr std::uint32_t kTurnCommand = 2048;
    static constexpr int kSizeMinimum = 100;
    static constexpr int kSizeMaximum = 22500000;
    static constexpr int kOffsetMaximum = 100000000;

    explicit CGraphMatrixCellPage(QWidget* parent = nullptr);

    void ShowValues() override;
    // A click on the orientation button for the angle (0, 90, 180, 270).
    void OnOrientation(int angle);
    int GetOrientation() const { return m_nOrientation; }

protected:
    std::vector<int> ReadMatrix() const override;
    bool Check(std::size_t index, int value) const override;
    int LimitTyped(std::size_t index, int value) const override;
    void AfterShow() override;

private:
    void CheckTurnButton(int angle);

    int m_nOrientation = 0;
};
