#pragma once
#include <memory>
#include <string>

#include "app/editcmds/fields/FieldDialogBase.h"
#include "app/editcmds/fields/SerialFieldModel.h"

class CSerial;
class PDynamic;

// "Seriennummer": creates or changes a serial-number field (start and end text, increment,
// repeat, character range, fill characters, stop at the end). "&Test" shows the value the
// field would have after the chosen number of markings; each press without a change of
// the count goes one further, and past the cycle back to the first value.
class CGraphBarcodeSerialDlg : public qx::editcmds::CFieldDialogBase {
public:
    static constexpr int kTemplateId = 17130;
    enum : int {
        IDC_NAME_GROUP = 14587,
        IDC_COUNTER_GROUP = 14604,
        IDC_PREVIEW_GROUP = 14606,
        IDC_INCREMENT_LABEL = 14589,
        IDC_REPEAT_LABEL = 14590,
        IDC_START_LABEL = 14591,
        IDC_END_LABEL = 14592,
        IDC_RANGE_LABEL = 14593,
        IDC_TO_LABEL = 14596,
        IDC_TESTS_LABEL = 14597,
        IDC_NAME = 14588,
        IDC_INCREMENT = 14599,
        IDC_INCREMENT_SPIN = 14600,
        IDC_REPEAT = 14601,
        IDC_REPEAT_SPIN = 14602,
        IDC_FILL = 14598,
        IDC_STOP = 14609,
        IDC_START = 14470,
        IDC_END = 14334,
        IDC_LOWEST = 14395,
        IDC_HIGHEST = 14422,
        IDC_TESTS = 14607,
        IDC_TESTS_SPIN = 14608,
        IDC_PREVIEW = 14605,
        IDC_TEST = 14381,
    };

    explicit CGraphBarcodeSerialDlg(QWidget* parent = nullptr);
    ~CGraphBarcodeSerialDlg() override;

    void SetFieldName(const std::string& name) { m_Choice.name = name; }
    void SetPreviewFont(const std::string& fontName, unsigned char systemFont);
    void SetSerialField(const PDynamic* field);
    std::unique_ptr<PDynamic> GetSerialField() const;

    const std::string& GetExpression() const { return m_strExpression; }
    const qx::editcmds::SerialChoice& GetChoice() const { return m_Choice; }
    unsigned GetTestCount() const { return m_nTestCount; }

    void OnTest();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id) override;

private:
    // The controls into the choice with the checks; false after the first refusal (its
    // message shown, its control remembered for the focus).
    bool ReadControls();
    void WriteControls();
    void RestoreRefused(int id);
    // A name another serial field of the template has: the same settings pass; other ones
    // are taken from there after the question, or the name is chosen again (false). A name
    // of a field of another kind is refused.
    bool KeepsTheTemplatesCounter();
    void FocusRemembered();

    qx::editcmds::SerialChoice m_Choice;
    unsigned m_nTestCount = 1;
    unsigned m_nLastTest = 0;
    int m_nFocusControl = -1;
    std::string m_strFontName;
    unsigned char m_bSystemFont = 0;
    std::string m_strExpression;
    std::unique_ptr<CSerial> m_pField;
};
