#pragma once
#include <memory>
#include <vector>

#include "app/editcmds/fields/FieldDialogBase.h"
#include "app/editcmds/fields/ShiftFieldModel.h"

class CShift;
class PDynamic;

// "Schichtcode": the table of a shift-code field as a list of start times and codes,
// optionally per weekday. Rows are added, changed and deleted through the entry dialog;
// the list always keeps one row. A shift field has no name and no preview.
class CGraphBarcodeShiftDlg : public qx::editcmds::CFieldDialogBase {
public:
    static constexpr int kTemplateId = 17128;
    enum : int {
        IDC_LIST_LABEL = 14574,
        IDC_LIST = 14575,
        IDC_WEEKDAYS = 14576,
        IDC_ADD = 14380,
        IDC_DELETE = 14577,
        IDC_EDIT = 14578,
    };

    explicit CGraphBarcodeShiftDlg(QWidget* parent = nullptr);
    ~CGraphBarcodeShiftDlg() override;

    void SetShiftField(const PDynamic* field);
    std::unique_ptr<PDynamic> GetShiftField() const;

    // The rows in the order the list shows them.
    const std::vector<qx::editcmds::ShiftRow>& GetRows() const { return m_Rows; }
    bool IsWeekdayMode() const { return m_nWeekdayMode != 0; }

    void OnAddEntry();
    void OnEditEntry();
    void OnDeleteEntry();
    void OnWeekdayMode();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override;

private:
    void SetColumns();
    // Weekday mode: by weekday, then time; otherwise by time, as the list sorts its texts.
    void SortRows();
    void FillList(int select = -1);
    int SelectedRow() const;
    // Runs the entry dialog; false unless OK.
    bool EnterRow(int titleId, qx::editcmds::ShiftRow& row);
    // The new row replaces a clash (asked) and `replaced`; false when the user keeps the old one.
    bool PutRow(const qx::editcmds::ShiftRow& row, int replaced);
    void BuildShift();

    std::vector<qx::editcmds::ShiftRow> m_Rows;
    int m_nWeekdayMode = 0;
    std::unique_ptr<CShift> m_pField;
};
