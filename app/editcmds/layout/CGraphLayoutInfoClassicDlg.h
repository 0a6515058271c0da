#pragma once

#include "app/ui/controls/CUnicodeDialog.h"

namespace qx::editcmds {
class ILayoutEditor;
}

// The classic layout information: the whole marking time, the polygons and way points,
// the marked and jumped distances, and the x and y ranges with width and height of the
// edited template, from the same dry run as the full dialog.
class CGraphLayoutInfoClassicDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17640;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_GEOMETRY = 14889;
    static constexpr int IDC_MARKING_TIME = 14951;
    static constexpr int IDC_POLYGONS = 14953, IDC_WAYPOINTS = 14955, IDC_MARKED = 14957, IDC_JUMPED = 14959;
    static constexpr int IDC_XRANGE = 14962, IDC_WIDTH = 14964, IDC_HEIGHT = 14966, IDC_YRANGE = 14967;

    explicit CGraphLayoutInfoClassicDlg(QWidget* parent = nullptr);
    ~CGraphLayoutInfoClassicDlg() override;

    void SetEditor(qx::editcmds::ILayoutEditor* editor) { m_pEditor = editor; }

protected:
    bool OnInitDialog() override;

private:
    qx::editcmds::ILayoutEditor* m_pEditor = nullptr;
};
