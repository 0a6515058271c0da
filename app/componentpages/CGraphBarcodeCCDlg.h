#pragma once
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphBarcodeComponent;

// "CC-A/B": the size of the 2-D composite component a GS1 DataBar code carries above its
// linear part (separator row, height and quiet zone, each in module widths) and whether
// the linear part is output. It edits four values only; the barcode properties dialog
// reads them after IDOK and applies them with its own changes.
class CGraphBarcodeCCDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17150;
    enum : int {
        IDC_GROUP = 15327, IDC_SEPARATOR = 15228, IDC_HEIGHT = 15230, IDC_QUIET_ZONE = 15234, IDC_NO_LINEAR = 15005,
    };

    explicit CGraphBarcodeCCDlg(QWidget* parent = nullptr);

    void SetComponent(CGraphBarcodeComponent* component) { m_pComponent = component; }
    float GetSeparatorHeight() const { return m_fSeparatorHeight; }
    float GetCCHeight() const { return m_fCCHeight; }
    float GetQuietZone() const { return m_fQuietZone; }
    int GetOutputLinearPart() const { return m_bOutputLinearPart ? 1 : 0; }

    // EN_CHANGE of a height field: text that is no signed number gets the value the
    // dialog opened with back.
    void OnFieldChanged(int id);
    // "Linearen Teil nicht ausgeben": each click flips the output value.
    void OnNoLinearClicked();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    bool OnCommand(int id) override;

private:
    float* Member(int id);

    float m_fSeparatorHeight = 1.0f;
    float m_fCCHeight = 2.0f;
    float m_fQuietZone = 1.0f;
    bool m_bOutputLinearPart = true;
    CGraphBarcodeComponent* m_pComponent = nullptr;
};
