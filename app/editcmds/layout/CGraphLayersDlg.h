#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/ui/controls/CUnicodeDialog.h"

class CColorComboBox;
class CGraphController;
class CLayer;
class CLayerList;
class CLayerListCtrl;
class QLineEdit;
class QSlider;
namespace qx::ui {
class ScaleLayout;
}
namespace qx::editcmds {
class CBitmapButton;
class ILayoutEditor;
}

// "Layer Eigenschaften": the layers of the edited template in a grid (switches,
// sequences, index level, delay, marking count, colour), with buttons to add, rename and
// remove layers, the colour and transparency of the selected one, arrows that move it in
// the marking or view sequence, and the option that drops unused layers. It works on a
// copy of the editor's list; Apply hands the copy to the editor as one undoable layer
// command. A removal that deleted components cannot be cancelled any more.
//
// The handlers are public so that the grid's, the header's and the menu's notices (and
// tests) reach them by name.
class CGraphLayersDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17145;
    static constexpr int IDC_GRID = 15112;
    static constexpr int IDC_NEW = 14756;
    static constexpr int IDC_REMOVE = 14930;
    static constexpr int IDC_RENAME = 15111;
    static constexpr int IDC_REMOVE_UNUSED = 14838;
    static constexpr int IDC_COLOUR = 15167;
    static constexpr int IDC_COLOUR_LABEL = 15254;
    static constexpr int IDC_SLIDER = 15170;
    static constexpr int IDC_TRANSPARENCY_LABEL = 15255;
    static constexpr int IDC_TRANSPARENCY = 15172;
    static constexpr int IDC_UP = 15176;
    static constexpr int IDC_DOWN = 14211;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_CANCEL = 2;
    static constexpr int IDC_APPLY = 14919;
    static constexpr int IDC_SAVE_BUTTON = 14897;  // the editor toolbar's
    // Context menu 17011.
    static constexpr int kMenuId = 17011;
    static constexpr int kCmdNew = 49076;
    static constexpr int kCmdSetActive = 49073;
    static constexpr int kCmdRemove = 49075;
    static constexpr int kCmdScripts = 49074;
    static constexpr const char* kGridSection = "Layout\\LayersGrid";
    static constexpr const char* kDialogSection = "Layout\\LayerDialog";

    explicit CGraphLayersDlg(QWidget* parent = nullptr);
    ~CGraphLayersDlg() override;

    // The controller that counts components and deletes those of a removed layer; null:
    // counts show "?" and nothing can be removed with components.
    void SetController(CGraphController* controller) { m_pController = controller; }
    // The panel, for the save button after Apply; null: none.
    void SetLayoutEditor(qx::editcmds::ILayoutEditor* editor) { m_pEditor = editor; }
    // Keeps a copy of the list (every record cloned); the given list is not touched.
    void SetLayerList(const CLayerList& layers);
    CLayerList* GetLayerList() const { return m_pLayers.get(); }
    bool IsApplied() const { return m_bApplied; }
    bool IsCloseAllowed() const { return m_bCloseAllowed; }
    int GetCurrentColumn() const { return m_nCurrentColumn; }
    bool IsSortAscending() const { return m_bAscending; }

    CLayerListCtrl* GetGrid() const { return m_pGrid; }
    // The layer of a row; null for none.
    CLayer* LayerOfRow(int row) const;
    // The selection mark row; -1 when none.
    int GetSelectedRow() const;
    void SelectRow(int row);

    // --- handlers ------------------------------------------------------------------------
    void OnCellClick(int row, int column);
    void OnCellDoubleClick(int row, int column);
    void OnHeaderClick(int column);
    void OnEndEdit(int row, int column, const std::string& text);
    void OnSelectionChanged();
    // The context menu's command (0: none chosen).
    void OnContextCommand(int command);
    void OnContextMenu(const QPoint& globalPos);
    void OnNewLayer();
    void OnRename();
    void OnRemove(bool fromButton);
    void OnApply();
    void OnArrow(bool up);
    void OnSliderMoved(int position);
    void OnTransparencyChanged();
    void OnTransparencyLeft();
    void OnColourDropDown();
    void OnColourChosen(int index);
    void OnColourClosed();
    void OnEditScripts();
    void OnColumnResized(int column, int width);
    void SortByColumn(int column, bool ascending);
    void FillGrid();

    // The colour dialog's answer in tests and unattended runs: the chosen colour
    // (0x00BBGGRR) on OK.
    static bool ChooseColour(QWidget* parent, std::uint32_t initial, std::uint32_t& chosen);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    bool OnControlNotify(int id, int code) override;
    void OnOK() override;
    void OnCancel() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillRow(int row, const CLayer& layer);
    int InsertLayerRow(int row, const CLayer& layer);
    int ComponentCount(int layerId) const;
    void EnableApply();
    void UpdateButtons();
    void EndCellEdit();
    void ShowColumnImage(int column, int image);
    void ClearColumnImage(int column);
    void ShowLayerTransparency(const CLayer* layer);
    void RedrawColourCell(int row);
    void FillColourBox();
    void StoreWindowSize();
    void SelectRowByName(const std::string& name);
    void SelectLayer(int layerId);
    int RowOfLayer(int layerId) const;
    bool ChangeSequence(CLayer& layer, int column, int value);

    CGraphController* m_pController = nullptr;
    qx::editcmds::ILayoutEditor* m_pEditor = nullptr;
    bool m_bApplied = false;
    std::unique_ptr<CLayerList> m_pLayers;
    CLayerListCtrl* m_pGrid = nullptr;
    QSlider* m_pSlider = nullptr;
    CColorComboBox* m_pColour = nullptr;
    QLineEdit* m_pTransparency = nullptr;
    qx::editcmds::CBitmapButton* m_pUp = nullptr;
    qx::editcmds::CBitmapButton* m_pDown = nullptr;
    std::unique_ptr<qx::ui::ScaleLayout> m_pLayout;

    int m_nLastTransparency = 0;
    bool m_bRemoveUnused = false;
    bool m_bCloseAllowed = true;
    bool m_bSorting = true;
    int m_nCurrentColumn = -1;
    bool m_bAscending = true;
    bool m_bFilling = false;  // rows are being rebuilt: selection notices wait
};
