#pragma once
#include <cstdint>
#include <string>

#include "app/matrix/IMatrixInsertModeChooser.h"
#include "app/ui/controls/CUnicodeDialog.h"

// "Matrix: Variablen kopieren": how one dynamic field (date, time, external text, serial
// number) of a cell copied into all cells differs per cell: unchanged, renamed by cell
// index or by row and column, serial numbers started per column, cell or row, in which
// cell order and from which corner. Its answer is a bit set (GetMode), the start corner
// and whether it holds for every further field of the fill.
class CGraphMatrixInsertModeDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17166;
    enum : int {
        IDC_NAME = 15221,
        IDC_IDENTICAL = 15002,
        IDC_RENAME = 15012,
        IDC_NAME_INDEX = 15374,
        IDC_NAME_ROW_COLUMN = 15375,
        IDC_START = 15017,
        IDC_START_ROWS = 15222,
        IDC_START_COLUMNS = 15223,
        IDC_START_CELLS = 15225,
        IDC_STEP = 15020,
        IDC_STEP_ROWS = 15227,
        IDC_STEP_COLUMNS = 15229,
        IDC_STEP_CELLS = 15233,
        IDC_KEEP_FIRST = 15373,
        IDC_SERIAL_GROUP = 15378,
        IDC_ORDER_GROUP = 15364,
        IDC_ORDER_ROWS = 15353,
        IDC_ORDER_COLUMNS = 15355,
        IDC_LINE_JUMP = 15354,
        IDC_LINE_MEANDER = 15356,
        IDC_ORDER_PICTURE = 15365,
        IDC_CORNER_GROUP = 15357,
        IDC_CORNER_TEXT = 15358,
        IDC_CORNER_1 = 15349,
        IDC_CORNER_2 = 15350,
        IDC_CORNER_3 = 15351,
        IDC_CORNER_4 = 15352,
        IDC_APPLY_ALL = 14842,
    };
    // Mode bits.
    enum : std::uint32_t {
        kIdentical = 1,
        kNameIndex = 2,
        kNameRowColumn = 4,
        kStartColumns = 8,
        kStartCells = 16,
        kStartRows = 32,
        kStepColumns = 64,
        kStepCells = 128,
        kStepRows = 256,
        kOrderColumns = 512,
        kOrderRows = 1024,
        kLineJump = 2048,
        kLineMeander = 4096,
        kChangeFirst = 8192,
    };

    explicit CGraphMatrixInsertModeDlg(QWidget* parent = nullptr);

    // 'D' date, 'T' time, 'P' external text, 'S' serial number.
    void SetKind(char kind);
    void SetName(const std::string& name);
    void SetAllowApplyAll(bool allow) { m_bAllowAll = allow; }

    std::uint32_t GetMode() const { return m_nMode; }
    int GetCorner() const { return m_nCorner; }
    bool GetApplyAll() const { return m_bApplyAll; }

    // What the controls report.
    void OnIdentical();
    void OnRename();
    void OnStartValue();
    void OnStepValue();
    void OnRadio(int id);
    void OnCorner(int corner);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void Reset();
    void ShowName();
    bool IsChecked(int id) const;
    void SetCheck(int id, bool on);
    void Enable(std::initializer_list<int> ids, bool on);
    void EnableGroups(bool on);
    // The start or step box changed: its radio buttons follow.
    void OnCounterBox(int box, std::initializer_list<int> radios, int otherBox);
    void ShowOrderPicture();

    char m_cKind = 'D';
    std::string m_strName;
    bool m_bAllowAll = false;
    bool m_bInitialised = false;
    bool m_bUserRename = false;
    std::uint32_t m_nMode = 0;
    int m_nCorner = 1;
    bool m_bApplyAll = false;
};

namespace qx::matrixui {

// The dialog as the matrix's chooser of the copy mode.
class CMatrixInsertModeChooser final : public IMatrixInsertModeChooser {
public:
    bool Choose(char type, const std::string& name, bool offerApplyToAll, MatrixInsertChoice& choice) override;
};

// Registers the matrix windows' services with the layers below (the copy-mode chooser).
void RegisterMatrixWindows();

}  // namespace qx::matrixui
