#pragma once
#include "app/ui/controls/CUnicodeDialog.h"

class QLabel;

// Asked before an Illustrator or EPS file is read: whether complex objects are broken
// down, and at which black/white threshold (per cent). The answer is the file
// "threshold.ini" of the temporary folder, which the import converter reads: it exists
// after the dialog only when the option was on and OK was pressed.
class CAiImportDialog : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11824;  // "AI Import"
    static constexpr int IDC_BREAK_DOWN = 11229;
    static constexpr int IDC_THRESHOLD = 11230;
    static constexpr int IDC_BREAK_DOWN_LABEL = 11231;
    static constexpr int IDC_THRESHOLD_GROUP = 11232;
    static constexpr int IDC_PERCENT = 11233;
    static constexpr int kDefaultThreshold = 45;

    explicit CAiImportDialog(QWidget* parent = nullptr);
    ~CAiImportDialog() override;

    bool IsBreakDown() const { return m_bBreakDown != 0; }
    int GetThreshold() const { return m_nThreshold; }

    // A scroll request (SB_… code of the horizontal bar).
    enum ScrollCode { SB_LINELEFT = 0, SB_LINERIGHT = 1, SB_PAGELEFT = 2, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
                      SB_THUMBTRACK = 5, SB_LEFT = 6, SB_RIGHT = 7 };
    void OnHScroll(int code, int position);
    // The label clicked: the option flips.
    void OnLabelClicked();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    bool OnCommand(int id) override;
    void OnOK() override;

private:
    void ApplyEnabling();
    void ShowPercent();

    int m_bBreakDown = 0;
    int m_nThreshold = kDefaultThreshold;
};
