#pragma once
#include <QPoint>
#include <vector>

#include "platform/diagram/Region.h"

class CGraphController;
class CGraphMatrixComponent;
class QWidget;
namespace qx::diagram {
class Node;
}

// The editing of one matrix cell in place, and the rectangle every edit stays inside
// meanwhile. Opening a cell brings a copy of its components into the layout, takes every
// other component out of the hit test and lets undo cover the cell only; closing it
// stores the new content in the matrix as one undoable step. Also the double click that
// opens a cell, the floating matrix dialog, the content operations of the matrix menu and
// the cells' marking flags. The controller owns one; its gestures, commands and tools ask
// it whether a result stays inside the cell.
class CMatrixCellEdit {
public:
    using Node = qx::diagram::Node;
    using IntRect = qx::diagram::IntRect;

    // The content operations of the commands layer's matrix content command.
    enum ContentMode : int {
        kContentClearAll = 1,
        kContentCopyKeeping = 2,
        kContentCopyReplacing = 3,
        kContentClearCell = 4,
        kContentStoreCell = 5,
    };

    explicit CMatrixCellEdit(CGraphController& controller);
    CMatrixCellEdit(const CMatrixCellEdit&) = delete;
    CMatrixCellEdit& operator=(const CMatrixCellEdit&) = delete;

    bool IsCellEditing() const { return m_bCellEdit; }
    std::vector<Node*>* GetActiveCell() const { return m_pActiveCell; }
    CGraphMatrixComponent* GetEditedMatrix() const { return m_pEditedMatrix; }
    // Sets the edit state only: the matrix, the cell's component list and the cell's
    // rectangle, which confines every edit until EndCellEdit. Grid snapping is off
    // meanwhile.
    void BeginCellEdit(CGraphMatrixComponent* matrix, std::vector<Node*>* cell, const IntRect& confine);
    // Opens the active cell of the hit matrix (cell 0 when none is active): its
    // components come into the layout, all others leave the hit test, undo covers the
    // cell only; nothing during a cell edit or for another component.
    void BeginCellEdit();
    // Closes the cell: its components go back into the matrix, as one content command
    // in the ordinary history when the cell was changed.
    void EndCellEdit();

    // The hit component is the one the last double click or right click found (the menus
    // and the cell edit act on it), while it is still a top-level component of the layout.
    Node* GetHitComponent() const;
    void SetHitComponent(Node* component) { m_pHitComponent = component; }
    // The topmost component under a client point that takes part in the hit test.
    Node* ComponentAt(QPoint point) const;
    // A double click in the selection state: a code or text opens its content editor, a
    // polygon opens or closes, an unrotated matrix opens the cell under the pointer;
    // outside every component another cell of the edited matrix takes the edit, a point
    // outside the matrix ends it.
    void OnSelectDoubleClick(QPoint point);
    void TogglePolygonClosed();

    // The floating matrix dialog (set by the panel).
    void SetMatrixPropDlg(QWidget* dialog) { m_pMatrixDlg = dialog; }
    QWidget* GetMatrixPropDlg() const { return m_pMatrixDlg; }
    void UpdateMatrixPropDlgUnits();
    void ToggleMatrixPropDlg();
    void UpdateMatrixPropDlg();

    // The matrix menu's content operations, each after the user's consent.
    void DeleteMatrixContents();
    void CopyCellToAllCells();
    void DeleteCellContents();
    // The marking flag of the cell: from the component menu the hit matrix's active cell
    // at its marking-order place, from the background menu the edited cell at its index.
    void SetCellFlag(bool fromComponentMenu, int value);
    // The flag; -1 when no cell is known.
    int GetCellFlag(bool fromComponentMenu) const;

    // The confinement rectangle, logical units; only while HasConfinementRect.
    bool HasConfinementRect() const { return m_bConfined; }
    const IntRect& GetConfinementRect() const { return m_rcConfine; }
    // The rectangle for the commands layer's commands to keep their result in; null
    // when nothing confines.
    const IntRect* GetConfinement() const { return m_bConfined ? &m_rcConfine : nullptr; }
    // Whether the rectangle may stand: inside the confinement, or nothing confines.
    bool Allows(const IntRect& rect) const;
    // Whether a client point (snapped) lies outside the confinement.
    bool IsOutsideConfinement(QPoint point) const;
    // Whether the rectangle scaled by (fx, fy) about the anchor (0-8) lies inside the
    // confinement rectangle.
    bool FitsScaledIntoConfinement(const IntRect& bounds, double fx, double fy, int anchor) const;
    // Moves and scales the component into the confinement rectangle when change is
    // allowed; whether it lies inside.
    bool FitIntoConfinement(Node* component, bool allowChange, bool keepProportion);

private:
    bool RunMatrixContentCommand(CGraphMatrixComponent& matrix, int mode, const std::vector<std::vector<Node*>>& given);

    CGraphController& m_controller;
    QWidget* m_pMatrixDlg = nullptr;
    bool m_bCellEdit = false;
    bool m_bConfined = false;
    CGraphMatrixComponent* m_pEditedMatrix = nullptr;
    std::vector<Node*>* m_pActiveCell = nullptr;
    IntRect m_rcConfine{0, 0, 0, 0};
    bool m_bSnapSuspended = false;
    Node* m_pHitComponent = nullptr;
    std::vector<Node*> m_cellList;  // the open cell's components while they are in the layout
};
