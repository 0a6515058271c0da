#pragma once
#include <cstdint>

#include "app/ui/controls/CUnicodeDialog.h"

class CGraphController;
class CGraphMatrixComponent;

// The page of the matrix property dialog on which the user chooses the order in which
// the cells are marked: the start corner, row by row or column by column, and jump (each
// row or column starts at the same side) or meander. A picture shows the resulting
// order. The choice is one value of bits (direction 1 column / 2 row, mode 4 jump / 8
// meander, start 16, 32, 64, 128 for top left, top right, bottom left, bottom right),
// changed through the controller's undoable matrix command.
class CGraphMatrixMarkingOrderPage : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17624;
    static constexpr std::uint32_t kMarkingOrderKind = 0x40000;
    enum : int {
        IDC_TOP_LEFT = 15402, IDC_TOP_RIGHT = 15403, IDC_BOTTOM_LEFT = 15404, IDC_BOTTOM_RIGHT = 15405,
        IDC_START_GROUP = 15406, IDC_ORDER_GROUP = 15407, IDC_ROWS = 15408, IDC_COLUMNS = 15409,
        IDC_JUMP = 15410, IDC_MEANDER = 15411, IDC_PICTURE = 15412,
    };
    static constexpr int kCornerNormal = 17563;
    static constexpr int kCornerChosen = 17564;

    explicit CGraphMatrixMarkingOrderPage(QWidget* parent = nullptr);

    // Keeps the matrix and shows its order.
    void SetComponent(CGraphMatrixComponent* component);
    CGraphMatrixComponent* GetComponent() const { return m_pComponent; }
    void SetController(CGraphController* controller) { m_pController = controller; }
    // The choices and corners (not the picture) on or off.
    void EnableControls(bool enable);

    // The handlers: a corner (16, 32, 64 or 128) and the four radio buttons.
    void OnStartCell(int corner);
    void OnDirection(int direction);
    void OnMode(int mode);

    int GetDirection() const { return m_nDirection; }
    int GetMode() const { return m_nMode; }
    int GetStartCell() const { return m_nStartCell; }
    // The picture for an order (any direction but 1 is row by row, any mode but 4 meander).
    static int OrderPicture(int direction, int mode, int startCell);
    int GetShownPicture() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void ShowPicture();
    void ShowChoices();
    void Apply();
    int CornerControl(int startCell) const;

    CGraphMatrixComponent* m_pComponent = nullptr;
    CGraphController* m_pController = nullptr;
    int m_nValue = 0;
    int m_nDirection = 2;
    int m_nMode = 4;
    int m_nStartCell = 16;
    int m_nSelectedCorner = IDC_TOP_LEFT;
};
