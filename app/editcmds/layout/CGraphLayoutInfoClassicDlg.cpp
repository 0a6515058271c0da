/*
 * Shows the cost figures of the edited template as a plain column of labels and values. A constant
 * table describes the controls, and OnInitDialog does the rest in one pass: captions first, then a
 * dry run against the actual order, then the formatted figures into the value labels. SetEditor
 * has to be called before the dialog opens, because without an editor it reports an error and ends
 * itself. With an editor but no usable order, the labels show the figures' default texts.
 */
#include "app/editcmds/layout/CGraphLayoutInfoClassicDlg.h"

#include <QApplication>
#include <QLabel>

#include "app/editcmds/EditorServices.h"
#include "app/editcmds/ILayoutEditor.h"
#include "app/editcmds/layout/LayoutInfo.h"
#include "app/editcmds/layout/LayoutServices.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/AppServices.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;

namespace {

using CD = CGraphLayoutInfoClassicDlg;

QWidget* MakeClassicValue(QWidget* dialog) { return new QLabel("-", dialog); }

constexpr DialogItem kClassicItems[] = {
    {CD::IDC_GEOMETRY, qx::appui::kGroupBox, 7, 5, 170, 150, 0},
    {14950, qx::appui::kStatic, 14, 18, 86, 9, 14950},
    {CD::IDC_MARKING_TIME, MakeClassicValue, 102, 18, 70, 9, 0},
    {14952, qx::appui::kStatic, 14, 32, 86, 9, 14952},
    {CD::IDC_POLYGONS, MakeClassicValue, 102, 32, 70, 9, 0},
    {14954, qx::appui::kStatic, 14, 46, 86, 9, 14954},
    {CD::IDC_WAYPOINTS, MakeClassicValue, 102, 46, 70, 9, 0},
    {14956, qx::appui::kStatic, 14, 60, 86, 9, 14956},
    {CD::IDC_MARKED, MakeClassicValue, 102, 60, 70, 9, 0},
    {14958, qx::appui::kStatic, 14, 74, 86, 9, 14958},
    {CD::IDC_JUMPED, MakeClassicValue, 102, 74, 70, 9, 0},
    {CD::IDC_XRANGE, MakeClassicValue, 14, 92, 158, 9, 0},
    {14963, qx::appui::kStatic, 14, 106, 86, 9, 14963},
    {CD::IDC_WIDTH, MakeClassicValue, 102, 106, 70, 9, 0},
    {14965, qx::appui::kStatic, 14, 120, 86, 9, 14965},
    {CD::IDC_HEIGHT, MakeClassicValue, 102, 120, 70, 9, 0},
    {CD::IDC_YRANGE, MakeClassicValue, 14, 136, 158, 9, 0},
    {CD::IDC_OK, qx::appui::MakeControl<CBackgroundButton>, 67, 164, 50, 14, CD::IDC_OK},
};
// The size fits the items: the group box ends at 7 + 170 = 177, 7 units short of 184, and the OK
// button ends at 164 + 14 = 178, 7 short of 185.
constexpr qx::appui::DialogTemplate kClassicTemplate{0, 184, 185, kClassicItems, "MS Shell Dlg", 8};

}  // namespace

CGraphLayoutInfoClassicDlg::CGraphLayoutInfoClassicDlg(QWidget* parent)
    : CUnicodeDialog(kClassicTemplate, parent, true)
{
}

CGraphLayoutInfoClassicDlg::~CGraphLayoutInfoClassicDlg() = default;

bool CGraphLayoutInfoClassicDlg::OnInitDialog()
{
    // Qt stacks override cursors, so each way out below must restore exactly once, or the whole
    // application keeps the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(12600));
    SetDlgItemText(IDC_GEOMETRY, "");
    // The odd ids in this range are value labels; the figures replace their texts at the end.
    for (unsigned id = 14950; id <= 14959; ++id)
        SetDlgItemTextFromId(this, id);
    // The table has no controls 14960 and 14961, hence the second loop.
    for (unsigned id = 14962; id <= 14967; ++id)
        SetDlgItemTextFromId(this, id);
    if (auto* ok = Item<CBackgroundButton>(IDC_OK))
        ok->SetBackgroundColor(0xEAEAEA);

    if (m_pEditor == nullptr) {
        // Restored before the message box, so that the user does not answer it under the wait
        // cursor.
        QApplication::restoreOverrideCursor();
        UniMessageBoxId(16125, qx::ui::MB_OK);
        EndDialog(qx::ui::IDOK);
        return true;
    }
    qx::editcmds::CentreOnEditor(*this, *m_pEditor);

    qx::editcmds::ClassicInfoFigures f;
    const qx::shell::AppServices* services = qx::editcmds::ServicesOf(m_pEditor);
    // The job is null without services, without an actual order, or when the order is not a
    // COrder; the dry run is then skipped.
    if (COrder* job = services != nullptr ? dynamic_cast<COrder*>(services->database.GetActualOrder()) : nullptr) {
        SetUnicodeTitleUtf8(qx::appui::LoadText(16198) + " " + services->database.GetActualJobName());
        const qx::editcmds::InfoCounters counters = qx::editcmds::DryRunLayout(*m_pEditor, *job);
        f = qx::editcmds::ComputeClassicInfoFigures(counters, qx::editcmds::ReadInfoUnit(GetAppProfile()));
    }
    SetDlgItemText(IDC_MARKING_TIME, f.markingTime);
    SetDlgItemText(IDC_POLYGONS, f.polygons);
    SetDlgItemText(IDC_WAYPOINTS, f.wayPoints);
    SetDlgItemText(IDC_MARKED, f.markedDistance);
    SetDlgItemText(IDC_JUMPED, f.jumpedDistance);
    SetDlgItemText(IDC_XRANGE, f.xRange);
    SetDlgItemText(IDC_YRANGE, f.yRange);
    SetDlgItemText(IDC_WIDTH, f.width);
    SetDlgItemText(IDC_HEIGHT, f.height);
    QApplication::restoreOverrideCursor();
    return true;
}
