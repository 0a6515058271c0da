/*
 * Builds the reduced 2-D code dialog from a fixed control table and turns its fields into one
 * property change. OnInitDialog picks the size controls by code type, a list for ECC200 and two
 * number fields otherwise, and selects the rendering button. OnOK pulls the fields into the
 * inherited members, checks them by type, fills a property set with a change mask and hands both
 * to Apply. A failed check returns early and leaves the dialog open, while a missing target ends
 * it with 2.
 */
#include "app/componentpages/CGraphIDMatrixSpecClassicDlg.h"

#include <QComboBox>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/ui/controls/CBackgroundButton.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kComboBox;
using qx::appui::kEdit;
using qx::appui::kGroupBox;
using qx::appui::kRadioButton;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using ClassicDlg = CGraphIDMatrixSpecClassicDlg;

// Template 17642, 300 x 150 dialog units.
constexpr DialogItem kClassicItems[] = {
    {15301, kGroupBox, 7, 6, 136, 72, 15301},
    {ClassicDlg::IDC_OPTIMAL, kCheckBox, 14, 20, 60, 10, ClassicDlg::IDC_OPTIMAL},
    {ClassicDlg::IDC_SIZES, kComboBox, 14, 34, 74, 12, 0},
    {ClassicDlg::IDC_LABEL_ROWS, kStatic, 14, 38, 50, 8, ClassicDlg::IDC_LABEL_ROWS},
    {ClassicDlg::IDC_ROWS, kEdit, 66, 36, 36, 12, 0},
    {ClassicDlg::IDC_LABEL_COLUMNS, kStatic, 14, 56, 50, 8, ClassicDlg::IDC_LABEL_COLUMNS},
    {ClassicDlg::IDC_COLUMNS, kEdit, 66, 54, 36, 12, 0},
    {14487, kGroupBox, 7, 82, 136, 44, 14487},
    {ClassicDlg::IDC_INVERTED, kCheckBox, 14, 94, 124, 10, ClassicDlg::IDC_INVERTED},
    {ClassicDlg::IDC_DOTS, kRadioButton, 14, 109, 60, 10, ClassicDlg::IDC_DOTS},
    {ClassicDlg::IDC_RASTER, kRadioButton, 78, 109, 60, 10, ClassicDlg::IDC_RASTER},
    {ClassicDlg::IDC_QR_GROUP, kGroupBox, 149, 6, 144, 72, ClassicDlg::IDC_QR_GROUP},
    {ClassicDlg::IDC_LABEL_VERSION, kStatic, 156, 20, 40, 8, ClassicDlg::IDC_LABEL_VERSION},
    {ClassicDlg::IDC_VERSION, kEdit, 198, 18, 30, 12, 0},
    {ClassicDlg::IDC_LABEL_LEVEL, kStatic, 156, 36, 40, 8, ClassicDlg::IDC_LABEL_LEVEL},
    {ClassicDlg::IDC_LEVEL, kComboBox, 198, 34, 50, 12, 0},
    {ClassicDlg::IDC_LABEL_MODE, kStatic, 156, 52, 40, 8, ClassicDlg::IDC_LABEL_MODE},
    {ClassicDlg::IDC_MODE, kComboBox, 198, 50, 60, 12, 0},
    {ClassicDlg::IDC_CASE, kCheckBox, 156, 64, 134, 10, ClassicDlg::IDC_CASE},
    {1, MakeControl<CBackgroundButton>, 88, 132, 56, 14, 1},
    {2, MakeControl<CBackgroundButton>, 156, 132, 56, 14, 2},
};
constexpr qx::appui::DialogTemplate kClassicTemplate{ClassicDlg::kCaptionText, 300, 150, kClassicItems, "MS Shell Dlg", 8};

}  // namespace

CGraphIDMatrixSpecClassicDlg::CGraphIDMatrixSpecClassicDlg(QWidget* parent)
    : CGraphIDMatrixSpecBaseDlg(kClassicTemplate, parent)
{
    setObjectName(QString::number(kTemplateId));
}

bool CGraphIDMatrixSpecClassicDlg::OnInitDialog()
{
    CGraphIDMatrixSpecBaseDlg::OnInitDialog();
    if (Symbology() == nullptr || m_pModel == nullptr)
        return true;
    const bool sizeList = m_nType == kEcc200;
    Show(IDC_OPTIMAL, sizeList);
    Show(IDC_SIZES, sizeList);
    for (int id : {int(IDC_ROWS), int(IDC_COLUMNS), int(IDC_LABEL_ROWS), int(IDC_LABEL_COLUMNS)})
        Show(id, !sizeList);
    // The list is locked while m_nOptimal is set, because OnOK then stores 0 x 0 instead of the
    // chosen entry.
    if (sizeList) {
        SelectSize();
        Enable(IDC_SIZES, m_nOptimal == 0);
    } else {
        ShowRowsColumns();
    }
    // Any value other than 1 selects dots, which OnOK writes back as 0.
    SetChecked(m_nRendering == 1 ? IDC_RASTER : IDC_DOTS, true);
    return true;
}

void CGraphIDMatrixSpecClassicDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    const CGraphBarcodeProperties* current = Symbology();
    if (current == nullptr || m_pModel == nullptr) {
        EndDialog(2);
        return;
    }
    const int t = m_nType;
    // Types this dialog does not know keep their own values; only what it shows changes.
    CGraphBarcodeProperties set = t > kQr ? *current : CGraphBarcodeProperties();
    std::uint32_t mask = 0;
    // QR stores its size as 0 x 0. The four QR setters go with the four bits of 0xF000000, and a
    // version above 40 keeps the dialog open.
    if (t == kQr) {
        set.SetQrVersion(m_nVersion);
        const auto* levels = Item<QComboBox>(IDC_LEVEL);
        set.SetQrLevel(levels != nullptr ? levels->currentIndex() : -1);
        set.SetQrMode(GetMode());
        set.SetQrCaseSensitive(m_nCaseSensitive);
        mask = 0xF000000;
        m_nRows = m_nColumns = 0;
        if (m_nVersion > 40)
            return;
    } else if (t <= kEccPlain) {
        if (t == kEccPlain) {
            m_nOptimal = 0;
            // Both start at 0, so fields that yield no numbers end in the message below.
            int rows = 0, columns = 0;
            ReadRowsColumns(rows, columns);
            if (rows < 1 || columns < 1) {
                Message(kNoRowsColumns);
                return;
            }
            m_nRows = rows;
            m_nColumns = columns;
        } else if (m_nRows < kMinSize || m_nRows > kMaxSize || m_nColumns < kMinSize || m_nColumns > kMaxSize) {
            return;
        }
        // The capacity is tested with the real size, before the next step may replace it with 0 x
        // 0.
        if (!CheckCapacity(m_nRows, m_nColumns))
            return;
        // A size is kept for plain ECC and for ECC200 with a chosen entry. ECC200 at 24 x 24 with
        // m_nOptimal set is tested as 24 x 24 but stored as 0 x 0.
        if (!((t == kEcc200 && m_nOptimal == 0) || t == kEccPlain))
            m_nRows = m_nColumns = 0;
    } else {
        // The setters below run for these types too, so the members must first take over the
        // current size.
        m_nRows = current->GetRows();
        m_nColumns = current->GetColumns();
    }
    set.SetRows(m_nRows);
    set.SetColumns(m_nColumns);
    set.SetFillInverted(m_nFillInverted);
    set.SetRepresentation(IsChecked(IDC_RASTER) ? 1 : 0);
    // The four bits of 0x7800 go with the four setters above, which run for each type.
    Apply(set, mask | 0x7800, kRefused);
}
