#pragma once
#include <string>

#include "app/editcmds/fields/FieldDialogBase.h"

// One entry of a shift-code table: from what time (and on which weekday, in weekday
// mode) which code applies. The caller sets the mode, title and values before running it
// and reads the values after OK.
class CGraphBarcodeShiftEnterDlg : public qx::editcmds::CFieldDialogBase {
public:
    static constexpr int kTemplateId = 17129;
    static constexpr int kCodeLimit = 80;
    enum : int {
        IDC_TIME_LABEL = 14582,
        IDC_WEEKDAY_LABEL = 14583,
        IDC_CODE_LABEL = 14586,
        IDC_TIME = 14584,
        IDC_WEEKDAY = 14585,
        IDC_CODE = 14463,
    };

    explicit CGraphBarcodeShiftEnterDlg(QWidget* parent = nullptr);
    ~CGraphBarcodeShiftEnterDlg() override;

    void SetWeekdayMode(bool on) { m_nWeekdayMode = on ? 1 : 0; }
    void SetTitle(const std::string& title) { m_strTitle = title; }
    void SetTimeText(const std::string& time) { m_strTime = time; }
    void SetWeekdayText(const std::string& weekday) { m_strWeekday = weekday; }
    void SetCode(const std::string& code) { m_strCode = code; }
    const std::string& GetTimeText() const { return m_strTime; }
    const std::string& GetWeekdayText() const { return m_strWeekday; }
    const std::string& GetCode() const { return m_strCode; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int m_nWeekdayMode = 0;
    std::string m_strTitle;
    std::string m_strTime;
    std::string m_strWeekday;
    std::string m_strCode;
};
