/*
 * Shows the global, print, product and lot counters with the lot size, and lets users above the
 * operator level reset or adjust them. Values come in either pushed through OnCounterChanged or
 * fetched by ReadCounters; changes go out as laser properties, and the handlers leave the shown
 * counters to the next update. Two conditions decide what is visible: the access level and whether
 * the lot rows are collapsed. m_nLastLotSize holds the last size reported and is what edits in the
 * size field are compared with.
 */
#include "app/shell/CCounterLotPanel.h"

#include <QLineEdit>

#include <charconv>
#include <string_view>

#include "app/shell/LaserProperty.h"
#include "app/shell/internal/ProductionBitmaps.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/dialogs/CAdjustCounterDialog.h"
#include "app/ui/dialogs/CAdjustCounterWarning.h"
#include "core/persist/TextHelpers.h"
#include "uikit/IdDialog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ScaleLayout.h"

namespace {

using Lot = CCounterLotPanel;

// Where the production panel's template puts the counters and the lot (dialog units of
// the panel); this panel covers exactly that area.
constexpr int kCounterArea[] = {126, 103, 110, 88};
// Positions are those of the production panel; Local takes off the area's origin, so the item at
// 180, 103 lands 54 units from this panel's left edge and at its top. A text id of 0 leaves the
// control without a caption, as for the fields that receive counter values.
constexpr qx::appui::DialogItem kCounterItems[] = {
    {9177, qx::appui::kStatic, 126, 103, 52, 9, 9177},
    {Lot::IDC_GLOBAL_COUNTER, qx::appui::kStatic, 180, 103, 56, 9, 0},
    {9179, qx::appui::kStatic, 126, 114, 42, 9, 9179},
    {Lot::IDC_PRINT_COUNTER, qx::appui::kStatic, 168, 114, 26, 9, 0},
    {Lot::IDC_RESET_PRINT, qx::appui::kPushButton, 195, 112, 20, 11, Lot::IDC_RESET_PRINT},
    {Lot::IDC_ADJUST_PRINT, qx::appui::kPushButton, 216, 112, 20, 11, Lot::IDC_ADJUST_PRINT},
    {9181, qx::appui::kStatic, 126, 126, 42, 9, 9181},
    {Lot::IDC_PRODUCT_COUNTER, qx::appui::kStatic, 168, 126, 26, 9, 0},
    {Lot::IDC_RESET_PRODUCT, qx::appui::kPushButton, 195, 124, 20, 11, Lot::IDC_RESET_PRODUCT},
    {Lot::IDC_ADJUST_PRODUCT, qx::appui::kPushButton, 216, 124, 20, 11, Lot::IDC_ADJUST_PRODUCT},
    {Lot::IDC_LOT_LABEL, qx::appui::kStatic, 126, 140, 30, 9, Lot::IDC_LOT_LABEL},
    {Lot::IDC_LOT_COUNTER_LABEL, qx::appui::kStatic, 126, 155, 42, 9, Lot::IDC_LOT_COUNTER_LABEL},
    {Lot::IDC_LOT_COUNTER, qx::appui::kStatic, 168, 155, 26, 9, 0},
    {Lot::IDC_RESET_LOT, qx::appui::kPushButton, 195, 153, 20, 11, Lot::IDC_RESET_LOT},
    {Lot::IDC_ADJUST_LOT, qx::appui::kPushButton, 216, 153, 20, 11, Lot::IDC_ADJUST_LOT},
    {Lot::IDC_LOT_SIZE_LABEL, qx::appui::kStatic, 126, 167, 42, 9, Lot::IDC_LOT_SIZE_LABEL},
    {Lot::IDC_APPLY_LOT_SIZE, qx::appui::kPushButton, 126, 178, 54, 11, Lot::IDC_APPLY_LOT_SIZE},
    {Lot::IDC_CANCEL_LOT_SIZE, qx::appui::kPushButton, 182, 178, 54, 11, Lot::IDC_CANCEL_LOT_SIZE},
};
// The size field is made apart from the table because it is a CNumEdit with its own signal; the
// numbers are x, y, width and height in the same units.
constexpr int kLotSizeEdit[] = {168, 166, 26, 11};

// Hidden by the constructor. ToggleLotRows does not use this list but names the labels and fields
// itself and takes the buttons from kLotButtons, so a new lot row has to be entered in both
// places.
constexpr int kLotRows[] = {Lot::IDC_LOT_COUNTER_LABEL, Lot::IDC_LOT_COUNTER, Lot::IDC_LOT_SIZE_LABEL,
                            Lot::IDC_LOT_SIZE,          Lot::IDC_RESET_LOT,    Lot::IDC_ADJUST_LOT,
                            Lot::IDC_APPLY_LOT_SIZE,    Lot::IDC_CANCEL_LOT_SIZE};
constexpr int kLotButtons[] = {Lot::IDC_RESET_LOT, Lot::IDC_ADJUST_LOT, Lot::IDC_APPLY_LOT_SIZE,
                               Lot::IDC_CANCEL_LOT_SIZE};
constexpr int kCounterButtons[] = {Lot::IDC_RESET_PRINT, Lot::IDC_ADJUST_PRINT, Lot::IDC_RESET_PRODUCT,
                                   Lot::IDC_ADJUST_PRODUCT};
constexpr unsigned kToggleColour = 0xC0C0C0;
constexpr int kToggleClosed = 9622;
constexpr int kToggleOpen = 9623;

// The adjust buttons: title, counter, offset.
struct AdjustRow {
    // The counter property is only read, to check the result; the adjustment is written to the
    // offset property.
    int id;
    unsigned title;
    std::string_view counter;
    std::string_view offset;
};
constexpr AdjustRow kAdjust[] = {
    {Lot::IDC_ADJUST_PRINT, 9347, "PrintCounter", "PrintOffset"},
    {Lot::IDC_ADJUST_PRODUCT, 9353, "ProductCounter", "ProductOffset"},
    {Lot::IDC_ADJUST_LOT, 9359, "LotCounter", "LotOffset"},
};

// Above the operator level the counters may be changed.
bool AboveOperator(const qx::UiHooks& hooks)
{
    return qx::appui::GetAccessRights(hooks).GetLevel() > 0;
}

// A dialog-unit rectangle of the production panel in this panel's pixels.
QRect Local(int x, int y, int cx, int cy)
{
    // The origin is converted to pixels by the same Dlu call and then subtracted, so controls line
    // up with the geometry the constructor gives the panel.
    return qx::ui::IdDialog::Dlu(x, y, cx, cy).translated(-qx::ui::IdDialog::Dlu(kCounterArea[0], kCounterArea[1], 0, 0).topLeft());
}

}  // namespace

CCounterLotPanel::CCounterLotPanel(QWidget& parent, qx::DispatchDriver& laser, ModeSource mode,
                                   const qx::UiHooks& hooks)
    : QWidget(&parent), m_laser(laser), m_mode(std::move(mode)), m_hooks(hooks)
{
    qx::shell::RegisterProductionBitmaps();
    setGeometry(qx::ui::IdDialog::Dlu(kCounterArea[0], kCounterArea[1], kCounterArea[2], kCounterArea[3]));
    for (const qx::appui::DialogItem& item : kCounterItems) {
        QWidget* control = item.kind(this);
        control->setParent(this);  // a maker that made it alone
        // The decimal id as object name is the key by which Control finds the widget later.
        control->setObjectName(QString::number(item.id));
        control->setGeometry(Local(item.x, item.y, item.cx, item.cy));
        if (item.textId != 0)
            SetDlgItemTextFromId(this, unsigned(item.textId));
    }
    m_LotSizeEdit = new CNumEdit(this);
    m_LotSizeEdit->setObjectName(QString::number(IDC_LOT_SIZE));
    m_LotSizeEdit->setGeometry(Local(kLotSizeEdit[0], kLotSizeEdit[1], kLotSizeEdit[2], kLotSizeEdit[3]));
    m_LotSizeEdit->SetNumberType(0);
    // textEdited is emitted for typing but not for setText, so sizes filled in by the program do
    // not run OnLotSizeChanged.
    QObject::connect(m_LotSizeEdit, &QLineEdit::textEdited, this, [this] { OnLotSizeChanged(); });

    // The toggle sits beside its label; the lot rows start hidden.
    const QRect label = Control(IDC_LOT_LABEL)->geometry();
    m_BtnLot = new CBmpButton(this);
    m_BtnLot->setObjectName(QString::number(IDC_LOT_TOGGLE));
    // QRect::right() is the last column inside the label, so adding 4 leaves a gap of three
    // pixels.
    m_BtnLot->setGeometry(QRect(QPoint(label.right() + 4, label.top() - 4), QSize(40, 22)));
    m_BtnLot->SetBitmap(kToggleClosed);
    m_BtnLot->setAccessibleName(QStringLiteral("Charge ein-/ausblenden"));
    m_BtnLot->SetBkColor(kToggleColour);
    for (const int id : kLotRows)
        Control(id)->setVisible(false);
    Control(IDC_APPLY_LOT_SIZE)->setEnabled(false);
    Control(IDC_CANCEL_LOT_SIZE)->setEnabled(false);

    m_pLayout = std::make_unique<qx::ui::ScaleLayout>(this, size(), size());
    m_pLayout->AddAll();
}

CCounterLotPanel::~CCounterLotPanel() = default;

QWidget* CCounterLotPanel::Control(int id) const
{
    // Gives null for an unknown id. Apart from SetValueText, the callers use the result unchecked,
    // so every id they pass must belong to a control made in the constructor.
    return findChild<QWidget*>(QString::number(id));
}

void CCounterLotPanel::SetValueText(int id, const std::string& utf8)
{
    if (QWidget* control = Control(id))
        qx::appui::SetWindowTextW(*control, Utf8ToCStringW(utf8));
}

// A size above 0 means a lot is running: its counter may be reset and adjusted, and the toggle is
// locked so that the rows cannot be folded away. With toggleToo false the toggle keeps its state.
void CCounterLotPanel::EnableLotButtons(int lotSize, bool toggleToo)
{
    Control(IDC_RESET_LOT)->setEnabled(lotSize > 0);
    Control(IDC_ADJUST_LOT)->setEnabled(lotSize > 0);
    if (toggleToo)
        m_BtnLot->setEnabled(lotSize <= 0);
}

bool CCounterLotPanel::OnCommand(int id)
{
    switch (id) {
    case IDC_LOT_TOGGLE:
        ToggleLotRows();
        return true;
    case IDC_RESET_PRINT:
    case IDC_RESET_PRODUCT:
    case IDC_RESET_LOT:
        OnResetCounter(id);
        return true;
    case IDC_ADJUST_PRINT:
    case IDC_ADJUST_PRODUCT:
    case IDC_ADJUST_LOT:
        OnAdjustCounter(id);
        return true;
    case IDC_APPLY_LOT_SIZE:
        OnApplyLotSize();
        return true;
    case IDC_CANCEL_LOT_SIZE:
        OnCancelLotSize();
        return true;
    default:
        // False tells the caller that the command is not one of this panel's.
        return false;
    }
}

void CCounterLotPanel::OnCounterChanged(std::int32_t global, std::int32_t print, std::int32_t product,
                                        std::int32_t lot, std::int32_t lotSize)
{
    // Counters arrive signed but are shown as unsigned 32-bit numbers: -1 reads 4294967295.
    auto text = [](std::int32_t value) { return std::to_string(static_cast<std::uint32_t>(value)); };
    SetValueText(IDC_GLOBAL_COUNTER, text(global));
    SetValueText(IDC_PRINT_COUNTER, text(print));
    SetValueText(IDC_PRODUCT_COUNTER, text(product));
    SetValueText(IDC_LOT_COUNTER, text(lot));
    // The field is rewritten only when the reported size changes; otherwise each counter update
    // would wipe out a size being typed.
    if (lotSize != m_nLastLotSize) {
        m_nLastLotSize = lotSize;
        m_LotSizeEdit->setText(QString::fromStdString(text(lotSize)));
    }
    EnableLotButtons(lotSize, true);
    // A running lot opens its rows by itself. They are not closed again when the size returns to
    // 0; the toggle is merely enabled.
    if (lotSize > 0 && m_bLotCollapsed)
        ToggleLotRows();
}

void CCounterLotPanel::ReadCounters()
{
    const struct {
        std::string_view property;
        int id;
    } rows[] = {{"GlobalPrintCounter", IDC_GLOBAL_COUNTER},
                {"PrintCounter", IDC_PRINT_COUNTER},
                {"ProductCounter", IDC_PRODUCT_COUNTER},
                {"LotCounter", IDC_LOT_COUNTER},
                {"LotSize", IDC_LOT_SIZE}};
    std::string lotSize;
    for (const auto& row : rows) {
        std::string value;
        // A failed read shows as a blank instead of leaving an old value on display.
        if (!qx::shell::ReadLaserProperty(m_laser, row.property, value))
            value = " ";
        if (row.id == IDC_LOT_SIZE) {
            ShowLotSize(value);
            lotSize = value;
        } else {
            SetValueText(row.id, value);
        }
    }
    // from_chars leaves size at 0 when the text is blank or no number, so an unreadable lot size
    // counts as no lot and disables the lot's reset and adjust buttons.
    int size = 0;
    std::from_chars(lotSize.data(), lotSize.data() + lotSize.size(), size);
    m_nLastLotSize = size;
    EnableLotButtons(size, false);
}

void CCounterLotPanel::OnResetCounter(int id)
{
    switch (id) {
    case IDC_RESET_PRINT:
        // The print counter is not reset while the mode source reports 1. Without a mode source
        // the reset goes through; the other two counters have no such condition.
        if (!m_mode || m_mode() != 1)
            qx::shell::WriteLaserProperty(m_laser, "PrintCounter", "0");
        break;
    case IDC_RESET_PRODUCT:
        qx::shell::WriteLaserProperty(m_laser, "ProductCounter", "0");
        break;
    case IDC_RESET_LOT:
        qx::shell::WriteLaserProperty(m_laser, "LotCounter", "0");
        break;
    default:
        break;
    }
}

void CCounterLotPanel::OnAdjustCounter(int id)
{
    const AdjustRow* row = nullptr;
    for (const AdjustRow& r : kAdjust)
        if (r.id == id)
            row = &r;
    if (!row)
        return;
    // Goes round again only after the warning, with a new dialog. Cancel, a counter that cannot be
    // read or parsed, and a finished write all leave the loop.
    for (;;) {
        CAdjustCounterDialog dialog(this);
        dialog.SetTitleId(row->title);
        if (dialog.DoModal() != qx::ui::IDOK)
            return;
        std::string value;
        // Read after the dialog closes, so the check uses the counter as it stands at OK, not as
        // it was when the dialog opened.
        if (!qx::shell::ReadLaserProperty(m_laser, row->counter, value))
            return;
        long long counter = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), counter);
        if (ec != std::errc())
            return;
        // In 64 bits: a counter near the 32-bit limits must not wrap.
        const long long adjustment = dialog.GetValue();
        // With the counter at 5, an adjustment of -8 would give -3 and is refused, while -5 gives
        // 0 and is accepted. What is then written is the adjustment itself, not the sum.
        if (counter + adjustment < 0) {
            CAdjustCounterWarning warning(this);
            warning.DoModal();
            continue;
        }
        // Signed: the controller takes the offset as a signed number.
        qx::shell::WriteLaserProperty(m_laser, row->offset, std::to_string(adjustment));
        return;
    }
}

void CCounterLotPanel::ToggleLotRows()
{
    // Taken before the flag flips below: collapsed rows are about to open, so the open bitmap and
    // visible rows go with it.
    const bool opening = m_bLotCollapsed;
    const bool above = AboveOperator(m_hooks);
    m_BtnLot->SetBitmap(opening ? kToggleOpen : kToggleClosed);
    for (const int id : {IDC_LOT_COUNTER_LABEL, IDC_LOT_COUNTER, IDC_LOT_SIZE_LABEL, IDC_LOT_SIZE})
        Control(id)->setVisible(opening);
    // The buttons need open rows and the higher level together. ApplyAccessLevel applies the same
    // rule and must stay in step with this one.
    for (const int id : kLotButtons)
        Control(id)->setVisible(opening && above);
    m_bLotCollapsed = !m_bLotCollapsed;
    m_BtnLot->SetBkColor(kToggleColour);
    m_BtnLot->show();
    // At operator level the size stays readable but loses its frame and cannot be typed into.
    m_LotSizeEdit->setReadOnly(!above);
    m_LotSizeEdit->setFrame(above);
    m_LotSizeEdit->repaint();
}

void CCounterLotPanel::OnLotSizeChanged()
{
    int value = 0;
    bool ok = false;
    m_LotSizeEdit->GetIntValue(value, ok);
    // Text that gives no number also counts as a difference, so Cancel is available to bring the
    // size back. The comparison is with the last reported size; applying a size does not update
    // it.
    const bool differs = !ok || value != m_nLastLotSize;
    Control(IDC_APPLY_LOT_SIZE)->setEnabled(differs);
    Control(IDC_CANCEL_LOT_SIZE)->setEnabled(differs);
}

void CCounterLotPanel::OnApplyLotSize()
{
    const std::string text = m_LotSizeEdit->text().toStdString();
    int value = 0;
    bool ok = false;
    m_LotSizeEdit->GetIntValue(value, ok);
    // An unreadable or negative size is not sent: after the warning the controller's size is put
    // back and selected, ready to be typed over. Zero passes and stands for no lot.
    if (!ok || value < 0) {
        CAdjustCounterWarning warning(this);
        warning.DoModal();
        OnCancelLotSize();
        m_LotSizeEdit->selectAll();
        return;
    }
    // The buttons follow the new size at once, without waiting for the next counter update.
    EnableLotButtons(value, true);
    qx::shell::WriteLaserProperty(m_laser, "LotSize", text);
}

void CCounterLotPanel::OnCancelLotSize()
{
    std::string value;
    // Asks the controller instead of using m_nLastLotSize; if the read fails, the typed text
    // stays.
    if (qx::shell::ReadLaserProperty(m_laser, "LotSize", value))
        m_LotSizeEdit->setText(QString::fromStdString(value));
}

// Repeats the visibility and read-only rules for the current level without touching the collapsed
// state, so it can run whenever the level may have changed.
void CCounterLotPanel::ApplyAccessLevel()
{
    const bool above = AboveOperator(m_hooks);
    for (const int id : kCounterButtons)
        Control(id)->setVisible(above);
    for (const int id : kLotButtons)
        Control(id)->setVisible(above && !m_bLotCollapsed);
    m_LotSizeEdit->setReadOnly(!above);
    m_LotSizeEdit->setFrame(above);
    m_LotSizeEdit->repaint();
}

void CCounterLotPanel::ShowNoCounters()
{
    // One space is the same blank that ReadCounters shows for a failed read; ShowLotSize turns it
    // into an empty field.
    for (const int id : {IDC_GLOBAL_COUNTER, IDC_PRINT_COUNTER, IDC_PRODUCT_COUNTER, IDC_LOT_COUNTER})
        SetValueText(id, " ");
    ShowLotSize(" ");
}

void CCounterLotPanel::ShowLotSize(const std::string& text)
{
    // The numeric edit refuses a blank and would keep the last size: no size is an empty
    // field.
    if (text == " ")
        m_LotSizeEdit->clear();
    else
        m_LotSizeEdit->setText(QString::fromStdString(text));
}
