#pragma once
#include <memory>
#include <string>

#include "app/editcmds/fields/DateFieldModel.h"
#include "app/editcmds/fields/FieldDialogBase.h"

class CDate;
class PDynamic;

// "Uhrzeit": creates or changes a time field: six format lists (hours, minutes, seconds,
// am/pm, separators), five presets, an offset in seconds, minutes or hours. Its preview
// shows the running time and is drawn again every 500 ms.
class CGraphBarcodeTimeDlg : public qx::editcmds::CFieldDialogBase {
public:
    static constexpr int kTemplateId = 17127;
    enum : int {
        IDC_NAME_LABEL = 14556,
        IDC_PRESET_LABEL = 14557,
        IDC_FORMAT_GROUP = 14558,
        IDC_OFFSET_GROUP = 14568,
        IDC_PREVIEW_GROUP = 14572,
        IDC_NAME = 14462,
        IDC_PRESET = 14561,
        IDC_OFFSET = 14333,
        IDC_SECONDS = 14569,
        IDC_MINUTES = 14570,
        IDC_HOURS = 14571,
        IDC_PREVIEW = 14573,
    };
    static constexpr int kFormatIds[6] = {14562, 14563, 14564, 14565, 14566, 14567};
    static constexpr int kRefreshTimer = 1;

    explicit CGraphBarcodeTimeDlg(QWidget* parent = nullptr);
    ~CGraphBarcodeTimeDlg() override;

    void SetFieldName(const std::string& name) { m_Choice.name = name; }
    void SetPreviewFont(const std::string& fontName, unsigned char systemFont);
    // Works on a copy of the field without its paths; takes its name.
    void SetTimeField(const PDynamic* field);
    std::unique_ptr<PDynamic> GetTimeField() const;

    const std::string& GetExpression() const { return m_strExpression; }
    const qx::editcmds::TimeChoice& GetChoice() const { return m_Choice; }

    void ApplyPreset();
    void BuildExpression();
    void OnOffsetChange();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnTimer(int id) override;

private:
    bool ReadControls();
    bool WriteControls();
    void SelectCombos(const qx::editcmds::FormatIndices& indices);
    void RepaintPreview();

    qx::editcmds::TimeChoice m_Choice;
    std::string m_strFontName;
    unsigned char m_bSystemFont = 0;
    std::string m_strExpression;
    std::unique_ptr<CDate> m_pField;
    bool m_bLoading = false;
};
