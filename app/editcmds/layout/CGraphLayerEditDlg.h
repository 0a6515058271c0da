#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CLayer;

// "Layer Skripte bearbeiten": the start and the end script of one layer, with a button
// to the global scripting defaults. The scripts are kept trimmed of white space.
class CGraphLayerEditDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17147;
    static constexpr int IDC_START = 15148;
    static constexpr int IDC_START_LABEL = 15252;
    static constexpr int IDC_END = 15149;
    static constexpr int IDC_END_LABEL = 15253;
    static constexpr int IDC_GLOBAL = 14916;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_CANCEL = 2;

    explicit CGraphLayerEditDlg(QWidget* parent = nullptr);
    ~CGraphLayerEditDlg() override;

    // Copies the layer's scripts into the dialog.
    void SetLayer(const CLayer& layer);
    // Stores the dialog's scripts, each trimmed at both ends, into the layer.
    void GetScripts(CLayer& layer) const;

    std::string m_strStartScript;
    std::string m_strEndScript;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override;
};
