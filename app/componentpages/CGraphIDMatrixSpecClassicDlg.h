#pragma once
#include "app/componentpages/CGraphIDMatrixSpecBaseDlg.h"

// The reduced 2-D code dialog (template 17642) of the limited code types: the size of
// the Data Matrix variants, the fill inversion, dots or raster, and the QR values.
class CGraphIDMatrixSpecClassicDlg : public CGraphIDMatrixSpecBaseDlg {
public:
    static constexpr int kTemplateId = 17642;

    explicit CGraphIDMatrixSpecClassicDlg(QWidget* parent = nullptr);
    void OnOK() override;

protected:
    bool OnInitDialog() override;
};
