#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

// "Dynamische Variablen": the kind of a matrix variable, the cell's row number, column
// number or running number, and whether it counts from 0.
class CGraphDynamicVarDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17161;
    enum : int {
        IDC_TYPE_GROUP = 15336,
        IDC_TYPE = 15174,
        IDC_START_AT_ZERO = 15343,
    };

    explicit CGraphDynamicVarDlg(QWidget* parent = nullptr);
    ~CGraphDynamicVarDlg() override;

    // "row", "col" or "num" after OK; empty otherwise.
    std::string GetName() const { return m_strName; }
    bool GetStartAtZero() const { return m_bStartAtZero != 0; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_strName;
    unsigned char m_bStartAtZero = 0;
};
