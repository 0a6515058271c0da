#pragma once
#include "app/editcmds/CGraphFillParameterBaseDlg.h"

// The classic fill-parameter dialog (template 17641): curve resolution, the outline,
// fill and coverable switches, direction, distances, passes and the angle change of the
// following passes.
class CGraphFillParameterClassicDlg : public CGraphFillParameterBaseDlg {
public:
    static constexpr int kTemplateId = 17641;
    explicit CGraphFillParameterClassicDlg(QWidget* parent = nullptr);
};
