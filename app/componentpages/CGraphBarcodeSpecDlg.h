#pragma once
#include <cstdint>
#include <string>

#include "app/componentpages/internal/ClientAreaDrag.h"
#include "core/barcode/BarcodeOptions.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphBarcodeComponent;
class CGraphBarcodeProperties;
class CGraphController;
class CGraphModel;

// "Barcode Eigenschaften": the settings of a linear barcode the barcode page does not
// show (module width, quiet zones, ratios, check digit, inversion, the SCC14 bearer
// frame, the Code 128 code set, the GS1 DataBar row value and segments, the composite
// component). OK applies every change at once: one undoable property command with a
// copy of the barcode set and the mask of what changed. The module width is shown in
// the editor's unit (profile "Unit"); quiet zones count modules, ratios have no unit.
class CGraphBarcodeSpecDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17118;
    enum : int {
        IDC_INVERTED = 14413, IDC_FRAME = 15385, IDC_CHECK_DIGIT = 14414, IDC_SHOW_CHECK_DIGIT = 15004,
        IDC_MANUAL_MODE = 15397, IDC_COMPOSITE_DIALOG = 14924, IDC_MODE = 15396, IDC_COMPOSITE = 15398,
        IDC_MODULE_WIDTH = 14416, IDC_QUIET_ZONE = 14417, IDC_RIGHT_QUIET_ZONE = 15420, IDC_WIDE_NARROW = 14392,
        IDC_MODULE_GAP = 14327, IDC_SEPARATOR = 14419, IDC_ROW_VALUE = 15224, IDC_SEGMENTS = 15226,
        IDC_FRAME_DIALOG = 14925, IDC_UNIT = 15210,
        IDC_LABEL_QUIET_ZONE = 14427, IDC_LABEL_LEFT_QUIET_ZONE = 15418, IDC_LABEL_RIGHT_QUIET_ZONE = 15419,
        IDC_UNIT_RIGHT_QUIET_ZONE = 15417,
    };
    static constexpr int kTooManyCharacters = 16238;
    static constexpr int kRefused = 16200;

    explicit CGraphBarcodeSpecDlg(QWidget* parent = nullptr);
    ~CGraphBarcodeSpecDlg() override;

    // The component, the model the command runs on and the controller that knows the
    // marking field; the least module width becomes the component's line width.
    void SetTarget(CGraphBarcodeComponent* component, CGraphModel* model, CGraphController* controller);

    // --- handlers (public for the tests)
    void OnFrameClicked();
    void OnInvertedClicked();
    void OnManualModeClicked();
    void OnCompositeClicked();
    void OnCompositeDialog();
    void OnFrameDialog();
    // EN_CHANGE / CBN_EDITCHANGE: text that is no unsigned number gets the last value back.
    void OnFieldChanged(int id);
    void OnOK() override;

    // Whether the component's content fits the set: the first line, and the second as
    // the composite part; a second line without a composite part is too many characters.
    // A refusal shows its message.
    bool CheckContentWith(const CGraphBarcodeProperties& set) const;

    float m_fModuleWidth = 0.0f;  // display unit
    float m_fMinModuleWidth = 0.1f;
    float m_fMaxModuleWidth = qx::kMaxModuleWidth;
    float m_fQuietZone = 10.0f;
    float m_fRightQuietZone = 10.0f;
    float m_fModuleGap = 2.0f;
    float m_fWideNarrow = 2.0f;
    float m_fSeparator = 1.0f;
    float m_fRowValue = 0.1f;
    int m_nSegments = 22;
    int m_nCheckDigit = 0, m_nShowCheckDigit = 0, m_nInverted = 0, m_nFrame = 0;
    int m_nFrameTopBottomOnly = 0, m_nFrameOwnLineWidth = 0;
    float m_fFrameLineWidth = 2.0f;
    int m_nManualMode = 0;
    unsigned char m_bComposite = 0;
    float m_fSeparatorRowHeight = 1.0f, m_fCompositeHeight = 2.0f, m_fCompositeQuietZone = 1.0f;
    unsigned char m_bLinearPart = 1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    bool OnCommand(int id) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CGraphBarcodeProperties* Symbology() const;
    int CodeType() const;
    bool IsGpLimited() const;
    void Show(int id, bool show);
    void Enable(int id, bool enable);
    void SetCheck(int id, bool on);
    void LayoutQuietZones();
    float UnitScale() const;

    CGraphBarcodeComponent* m_pComponent = nullptr;
    CGraphModel* m_pModel = nullptr;
    CGraphController* m_pController = nullptr;
    qx::pages::ClientAreaDrag m_drag;
};
