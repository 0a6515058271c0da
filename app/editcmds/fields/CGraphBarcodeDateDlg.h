#pragma once
#include <memory>
#include <string>

#include "app/editcmds/fields/CGraphBarcodeOwnDateDlg.h"
#include "app/editcmds/fields/DateFieldModel.h"
#include "app/editcmds/fields/FieldDialogBase.h"

class CDate;
class PDynamic;

// "Datum": creates or changes a date field. The format is chosen in six lists (tokens of
// the catalogue and the own identifier sets), a preset fills them; an offset in days,
// weeks, months or years and a day change in hours move the date. The dialog works on its
// own copy of the field and shows the field's expression as a live preview.
class CGraphBarcodeDateDlg : public qx::editcmds::CFieldDialogBase {
public:
    static constexpr int kTemplateId = 17124;
    enum : int {
        IDC_NAME_LABEL = 14502,
        IDC_PRESET_LABEL = 14510,
        IDC_FORMAT_GROUP = 14515,
        IDC_OFFSET_GROUP = 14516,
        IDC_PREVIEW_GROUP = 14523,
        IDC_DAYCHANGE_LABEL = 15342,
        IDC_NAME = 14459,
        IDC_PRESET = 14508,
        IDC_OFFSET = 14468,
        IDC_DAYS = 14511,
        IDC_WEEKS = 14512,
        IDC_MONTHS = 14513,
        IDC_YEARS = 14514,
        IDC_DAYCHANGE = 14330,
        IDC_PREVIEW = 14517,
        IDC_EDIT_IDENTIFIERS = 14378,
    };
    // The six format lists in format order (left column, then right column).
    static constexpr int kFormatIds[6] = {14503, 14504, 14506, 14509, 14505, 14507};

    explicit CGraphBarcodeDateDlg(QWidget* parent = nullptr);
    ~CGraphBarcodeDateDlg() override;

    void SetFieldName(const std::string& name) { m_Choice.name = name; }
    const std::string& GetFieldName() const { return m_Choice.name; }
    void SetPreviewFont(const std::string& fontName, unsigned char systemFont);
    // Works on a copy of the field (with its paths); takes its name.
    void SetDateField(const PDynamic* field);
    // A new copy of the dialog's field for the caller (after OK); null when none.
    std::unique_ptr<PDynamic> GetDateField() const;

    const std::string& GetExpression() const { return m_strExpression; }
    const qx::editcmds::DateChoice& GetChoice() const { return m_Choice; }
    CGraphBarcodeOwnDateDlg& GetIdentifiersDialog() { return m_OwnDateDlg; }

    void ApplyPreset();
    void BuildExpression();
    void OnOffsetChange();
    void OnDayChangeChange();
    void OnEditIdentifiers();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id) override;

private:
    void CreateDefaultDate();
    void ReadDate();
    // The controls into the choice; false after the first refused value (message shown).
    bool ReadControls();
    // The choice into the controls; false (16142) when all six lists are empty.
    bool WriteControls();
    void FillSetItems();
    void SelectCombos(const qx::editcmds::FormatIndices& indices);
    void RepaintPreview();

    qx::editcmds::DateChoice m_Choice;
    std::string m_strFontName;
    unsigned char m_bSystemFont = 0;
    std::string m_strExpression;
    CGraphBarcodeOwnDateDlg m_OwnDateDlg;
    std::unique_ptr<CDate> m_pField;
    bool m_bNew = false;
    bool m_bLoading = false;
};
