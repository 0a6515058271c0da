#pragma once
#include "app/componentpages/CGraphIDMatrixSpecBaseDlg.h"

// The full 2-D code dialog (template 17121): the base's size, rendering and QR values
// plus the quiet zone, the swipe lengths, the micro QR version, the DotCode row/column
// rule, gap and literal encoding, the Aztec size mode, layers and error correction and
// the PDF417 compaction and error-correction level.
class CGraphIDMatrixSpecDlg : public CGraphIDMatrixSpecBaseDlg {
public:
    static constexpr int kTemplateId = 17121;
    enum : int {
        IDC_JUMP = 17629, IDC_LINE = 17630, IDC_QUIET_ZONE = 15421, IDC_RULE = 15422, IDC_GAP = 15432,
        IDC_LABEL_GAP = 15428, IDC_LITERAL = 15481, IDC_MICRO_VERSION = 15497, IDC_AZTEC_MODE = 15484,
        IDC_AZTEC_LAYERS = 15486, IDC_ERROR_CORRECTION = 15488, IDC_LABEL_ERROR_CORRECTION = 15487,
        IDC_COMPACTION_ON = 15494, IDC_COMPACTION = 15495, IDC_PDF_LEVEL = 15498,
        IDC_UNIT_JUMP = 18100, IDC_UNIT_LINE = 18101, IDC_UNIT_GAP = 15429,
    };
    // The DotCode row/column rules (list entries).
    enum Rule : int { kFixedRows = 0, kFixedColumns = 1, kRatio = 2, kFixedBoth = 3 };
    static constexpr float kMaxGap = 10000.0f;  // micrometres

    explicit CGraphIDMatrixSpecDlg(QWidget* parent = nullptr);

    void FillModeList() override;
    void SelectMode(int mode) override;
    void FillLevelList() override;
    int GetMode() override;

    // --- handlers (public for the tests)
    void OnRenderingClicked(int rendering);
    void OnMicroVersionChanged();
    void OnModeChanged();
    void OnAztecModeChanged();
    void OnCompactionClicked();
    void OnRuleChosen();
    void OnOK() override;

    float m_fJumpDistance = 0.0f, m_fLineDisplacement = 0.0f, m_fGap = 0.0f;  // micrometres
    int m_nLiteral = 0;
    int m_nAztecMode = 3;
    int m_nAztecLayers = 0;
    int m_nErrorCorrection = 0;
    int m_nCompaction = 0;
    int m_nQuietZone = 1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    bool OnCommand(int id) override;

private:
    float UnitScale() const;
    void FillLayers(bool userChange);
    int RuleEntry() const;
    // The DotCode rule's checks; false (with the message shown) when refused.
    bool CheckDotCode(int rows, int columns);
};
