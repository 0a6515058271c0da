/*
 * Splits the marking time of the edited template into parts and shows them as rows, percentages
 * and pie slices, beside geometry figures and a bounding box. The constructor sets two fixed
 * texts; OnInitDialog does the rest in one pass: captions and legend colours, the editor check,
 * the dry run, then the texts into the labels. Control ids and colours are indexed by row, but the
 * computed figures by part, so OnInitDialog maps between the two orders. SetEditor has to come
 * first, since a dialog without an editor reports an error and ends itself.
 */
#include "app/editcmds/layout/CGraphLayoutInfoDlg.h"

#include <QApplication>
#include <QLabel>

#include "app/editcmds/EditorServices.h"
#include "app/editcmds/ILayoutEditor.h"
#include "app/editcmds/layout/LayoutInfo.h"
#include "app/editcmds/layout/LayoutServices.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/AppServices.h"
#include "app/shell/CBoundingBoxInfoControl.h"
#include "app/shell/CPieChartControl.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;

namespace {

constexpr unsigned kNoJobCaption = 12600;
constexpr unsigned kJobCaption = 16198;
constexpr unsigned kUnknownError = 16125;
// The three channels are equal, so this grey is the same in RGB and BGR order.
constexpr qx::appui::COLORREF kInfoBackground = 0xEAEAEA;

using ID = CGraphLayoutInfoDlg;

// The argument is ignored and the label starts without a parent, so ownership is left to the
// caller that places it.
QWidget* MakeValue(QWidget*)
{
    auto* label = new QLabel("-");
    return label;
}

// Rows of the timing group every 13 units from y 18; label, value, share, legend.
#define QX_INFO_ROW(i, y)                                                          \
    {ID::kLabels[i], qx::appui::kStatic, 14, y, 72, 9, ID::kLabels[i]},            \
        {ID::kValues[i], MakeValue, 88, y, 58, 9, 0}, {ID::kShares[i], MakeValue, 150, y, 36, 9, 0}
// Each QX_INFO_ROW expands to three items, and its index picks the matching entries of kLabels,
// kValues and kShares. Row 5, the total, sits at y 86 rather than 83, which leaves a small gap
// above it, and it has no legend square because no slice belongs to it.
constexpr DialogItem kInfoItems[] = {
    {ID::IDC_TIMING, qx::appui::kGroupBox, 7, 5, 351, 100, 0},
    QX_INFO_ROW(0, 18),
    QX_INFO_ROW(1, 31),
    QX_INFO_ROW(2, 44),
    QX_INFO_ROW(3, 57),
    QX_INFO_ROW(4, 70),
    QX_INFO_ROW(5, 86),
    {ID::kLegends[0], qx::appui::MakeControl<CPieLegendControl>, 190, 18, 10, 8, 0},
    {ID::kLegends[1], qx::appui::MakeControl<CPieLegendControl>, 190, 31, 10, 8, 0},
    {ID::kLegends[2], qx::appui::MakeControl<CPieLegendControl>, 190, 44, 10, 8, 0},
    {ID::kLegends[3], qx::appui::MakeControl<CPieLegendControl>, 190, 57, 10, 8, 0},
    {ID::kLegends[4], qx::appui::MakeControl<CPieLegendControl>, 190, 70, 10, 8, 0},
    {ID::IDC_CHART, qx::appui::MakeControl<CPieChartControl>, 238, 15, 112, 84, 0},
    {ID::IDC_GEOMETRY, qx::appui::kGroupBox, 7, 107, 176, 82, 0},
    {14952, qx::appui::kStatic, 14, 121, 92, 9, 14952},
    {ID::IDC_POLYGONS, MakeValue, 108, 121, 70, 9, 0},
    {14954, qx::appui::kStatic, 14, 135, 92, 9, 14954},
    {ID::IDC_WAYPOINTS, MakeValue, 108, 135, 70, 9, 0},
    {14956, qx::appui::kStatic, 14, 149, 92, 9, 14956},
    {ID::IDC_MARKED, MakeValue, 108, 149, 70, 9, 0},
    {14958, qx::appui::kStatic, 14, 163, 92, 9, 14958},
    {ID::IDC_JUMPED, MakeValue, 108, 163, 70, 9, 0},
    {ID::IDC_BOX_GROUP, qx::appui::kGroupBox, 188, 107, 170, 82, ID::IDC_BOX_GROUP},
    {ID::IDC_BOX, qx::appui::MakeControl<CBoundingBoxInfoControl>, 194, 116, 158, 70, 0},
    {ID::IDC_OK, qx::appui::MakeControl<CBackgroundButton>, 308, 193, 50, 14, ID::IDC_OK},
};
#undef QX_INFO_ROW
constexpr qx::appui::DialogTemplate kInfoTemplate{0, 365, 211, kInfoItems, "MS Shell Dlg", 8};

}  // namespace

CGraphLayoutInfoDlg::CGraphLayoutInfoDlg(QWidget* parent) : CUnicodeDialog(kInfoTemplate, parent, true)
{
    // The id list in OnInitDialog does not include this group box, so its caption is set here.
    if (QWidget* timing = GetDlgItem(IDC_TIMING))
        qx::appui::SetWindowTextW(*timing, u"Timing");
    if (auto* total = Item<QLabel>(kShares[5]))
        total->setText("100%");
}

CGraphLayoutInfoDlg::~CGraphLayoutInfoDlg() = default;

bool CGraphLayoutInfoDlg::OnInitDialog()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kNoJobCaption));
    // Some of these ids, such as 14951 and 14953, are value labels; their texts last only until
    // the figures are written at the end.
    for (unsigned id : {14889u, 14950u, 15457u, 15460u, 15458u, 15459u, 15461u, 14951u, 14952u, 14953u, 14954u, 14955u,
                        14956u, 14957u, 14958u, 14959u})
        SetDlgItemTextFromId(this, id);
    for (std::size_t i = 0; i < kLegends.size(); ++i)
        if (auto* legend = Item<CPieLegendControl>(kLegends[i]))
            legend->SetColor(kLegendColours[i]);
    if (auto* ok = Item<CBackgroundButton>(IDC_OK))
        ok->SetBackgroundColor(kInfoBackground);

    if (m_pEditor == nullptr) {
        // The early exit needs its own restore, and it comes before the message box so that the
        // box is not shown under the wait cursor.
        QApplication::restoreOverrideCursor();
        UniMessageBoxId(kUnknownError, qx::ui::MB_OK);
        EndDialog(qx::ui::IDOK);
        return true;
    }
    qx::editcmds::CentreOnEditor(*this, *m_pEditor);

    // The values start empty and stay so without a job.
    std::array<std::string, 6> times, shares;
    std::string polygons, wayPoints, marked, jumped;
    const qx::shell::AppServices* services = qx::editcmds::ServicesOf(m_pEditor);
    // A missing service object, a missing order and an order that is not a COrder all end up as
    // null here, and the chart and the box are then left unfilled.
    if (COrder* job = services != nullptr ? dynamic_cast<COrder*>(services->database.GetActualOrder()) : nullptr) {
        SetUnicodeTitleUtf8(qx::appui::LoadText(kJobCaption) + " " + services->database.GetActualJobName());
        const qx::editcmds::InfoCounters counters = qx::editcmds::DryRunLayout(*m_pEditor, *job);
        // The same unit goes into the figures and into the box below, so that numbers and unit
        // text agree.
        const qx::editcmds::InfoUnit unit = qx::editcmds::ReadInfoUnit(GetAppProfile());
        const qx::editcmds::InfoFigures f = qx::editcmds::ComputeInfoFigures(counters, unit);
        // The rows show marking, jump, jump delays, stroke delays, mark delays.
        using namespace qx::editcmds;
        // Maps row to part, and legendOf below is the inverse, part to row. A change to the row
        // order or to the InfoPart order has to be made in both: mark delays are row 4 here, so
        // their slice, index 2, takes legend 4 and its colour 0x0000FF.
        const InfoPart rows[5] = {kPartMarking, kPartJump, kPartJumpDelays, kPartStrokeDelays, kPartMarkDelays};
        for (std::size_t i = 0; i < 5; ++i) {
            times[i] = f.timeTexts[static_cast<std::size_t>(rows[i])];
            shares[i] = f.shareTexts[static_cast<std::size_t>(rows[i])];
        }
        times[5] = f.totalText;
        shares[5] = "100%";
        polygons = f.polygons;
        wayPoints = f.wayPoints;
        marked = f.markedDistance;
        jumped = f.jumpedDistance;
        if (auto* chart = Item<CPieChartControl>(IDC_CHART)) {
            // Slices in the order marking, jump, mark delays, jump delays, stroke delays, each
            // in its row's legend colour.
            const std::size_t legendOf[kInfoParts] = {0, 1, 4, 2, 3};
            // The slices use the numeric shares, not the formatted texts. legendOf has five
            // initialisers, so a further part would get index 0 and share the colour of marking.
            for (std::size_t part = 0; part < kInfoParts; ++part)
                chart->AddSlice(f.shares[part], kLegendColours[legendOf[part]]);
        }
        if (auto* box = Item<CBoundingBoxInfoControl>(IDC_BOX))
            box->SetBox(f.x1, f.y1, f.x2, f.y2, unit.text);
    }
    // Runs with or without a job, so old label texts are replaced either way. Without one, the
    // total's share still reads 100% while the other rows become empty.
    for (std::size_t i = 0; i < 6; ++i) {
        SetDlgItemText(kValues[i], times[i]);
        SetDlgItemText(kShares[i], i == 5 ? std::string("100%") : shares[i]);
    }
    SetDlgItemText(IDC_POLYGONS, polygons);
    SetDlgItemText(IDC_WAYPOINTS, wayPoints);
    SetDlgItemText(IDC_MARKED, marked);
    SetDlgItemText(IDC_JUMPED, jumped);
    QApplication::restoreOverrideCursor();
    return true;
}
