/*
 * Builds a dialog's controls from a static table and gives it a UTF-16 title, a hold on the layout
 * editor's lock and its own background colours. The title lives both in m_strTitle and in Qt's
 * caption: before the first show the two are kept apart and OnInitDialog copies the caption into
 * the title; afterwards SetUnicodeTitle writes both, and changeEvent copies caption changes back.
 * showEvent and hideEvent take and release the lock through OnShowWindow. Painting runs from
 * paintEvent through the virtual OnCtlColor to OnPaint.
 */
#include "app/ui/controls/CUnicodeDialog.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <cstdlib>

#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/EditorLock.h"
#include "app/ui/controls/OwnerDraw.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/TextHelpers.h"
#include "uikit/QtText.h"

using qx::ui::Brush;
using qx::ui::COLORREF;
using qx::ui::DeviceContext;

namespace {

// The colours all dialogs of this class share; every constructor sets the background
// again from the configuration.
COLORREF g_dialogBkColor = 0xEAEAEA;
constexpr COLORREF kStaticTextColor = 0x000000;

}  // namespace

CUnicodeDialog::CUnicodeDialog(QWidget* parent, bool customColors) : IdDialog(parent)
{
    // Read first, because the brush below and ApplyColors both take the colour from this variable.
    g_dialogBkColor = CQxConfig::GetDialogBackgroundColor();
    m_pBkBrush = std::make_unique<Brush>(Brush{qx::ui::BS_SOLID, g_dialogBkColor});
    m_bCustomColors = customColors;
    SetUnicodeTitle(std::u16string_view());
    SetUnicodeInput(false);
    SetEditorLock(true);
    ApplyColors();
}

CUnicodeDialog::CUnicodeDialog(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent, bool customColors)
    : CUnicodeDialog(parent, customColors)
{
    if (dialogTemplate.fontFace && dialogTemplate.fontPoints > 0)
        setFont(QFont(QString::fromStdString(qx::ui::MapFontFace(dialogTemplate.fontFace)), dialogTemplate.fontPoints));
    resize(DluX(dialogTemplate.cx), DluY(dialogTemplate.cy));
    // m_bWindowCreated is still false here, so changeEvent leaves m_strTitle alone and the title
    // stays empty until OnInitDialog reads the caption.
    if (dialogTemplate.captionId != 0)
        setWindowTitle(qx::ui::ToQString(qx::appui::LoadTextW(unsigned(dialogTemplate.captionId))));
    CreateItems(dialogTemplate.items);
}

// Releases the lock itself, because the hideEvent override no longer runs once the base
// destructors hide the window. A dialog that was never shown has nothing to release.
CUnicodeDialog::~CUnicodeDialog()
{
    // The window goes with the object.
    if (m_bLockEditor && m_bWindowCreated)
        LockLayoutEditor(false);
}

namespace {

// A field a label names (for screen readers, as the static before a control named it).
bool IsNamedField(const QWidget& control)
{
    return qobject_cast<const QLineEdit*>(&control) || qobject_cast<const QComboBox*>(&control) ||
           qobject_cast<const QAbstractSpinBox*>(&control) || qobject_cast<const QAbstractSlider*>(&control);
}

// The label lies left of the field on its row, or just above it.
bool Labels(const qx::appui::DialogItem& label, const qx::appui::DialogItem& field)
{
    // A label at (7, 10) and a field at (60, 8) share a row: their tops differ by 2, within 4, and
    // 7 < 60.
    const bool sameRow = std::abs(label.y - field.y) <= 4 && label.x < field.x;
    // A label at (7, 7) names a field at (7, 17): the field is 10 lower, within 14, and the label
    // starts within the field's width, with 4 units of slack on the left.
    const bool above = field.y > label.y && field.y - label.y <= 14 && label.x >= field.x - 4 &&
                       label.x < field.x + field.cx;
    return sameRow || above;
}

}  // namespace

void CUnicodeDialog::CreateItems(std::span<const qx::appui::DialogItem> items)
{
    // The latest label not yet paired. It outlasts controls that do not match, gives way to the
    // next label and is dropped once paired, so a label names at most one field and the order of
    // the table matters.
    QLabel* label = nullptr;
    const qx::appui::DialogItem* labelItem = nullptr;
    for (const qx::appui::DialogItem& item : items) {
        if (!item.kind)
            continue;
        QWidget* control = item.kind(this);
        Place(control, item.id, item.x, item.y, item.cx, item.cy);
        if (item.textId != 0) {
            const std::u16string text = qx::appui::LoadTextW(unsigned(item.textId));
            if (!text.empty())
                qx::appui::SetWindowTextW(*control, text);
        }
        if (auto* isLabel = qobject_cast<QLabel*>(control)) {
            label = isLabel;
            labelItem = &item;
        } else if (label && IsNamedField(*control) && Labels(*labelItem, item)) {
            label->setBuddy(control);
            label = nullptr;
        }
    }
}

void CUnicodeDialog::ApplyColors()
{
    if (!m_bCustomColors)
        return;
    // Qt's own controls inside follow the scheme through the palette.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, qx::ui::ToQColor(g_dialogBkColor));
    colours.setColor(QPalette::WindowText, qx::ui::ToQColor(kStaticTextColor));
    setPalette(colours);
}

COLORREF CUnicodeDialog::GetDialogBkColor()
{
    return g_dialogBkColor;
}

COLORREF CUnicodeDialog::GetStaticTextColor()
{
    return kStaticTextColor;
}

void CUnicodeDialog::SetUnicodeTitle(std::u16string_view title)
{
    m_strTitle.assign(title);
    if (m_bWindowCreated)
        DrawUnicodeCaption();
}

void CUnicodeDialog::SetUnicodeTitleUtf8(std::string_view utf8)
{
    SetUnicodeTitle(Utf8ToCStringW(utf8));
}

std::string CUnicodeDialog::GetTitleUtf8() const
{
    return CStringWToUtf8(m_strTitle);
}

void CUnicodeDialog::SetWindowText(std::string_view utf8)
{
    const std::u16string text = Utf8ToCStringW(utf8);
    if (m_bWindowCreated)
        SetUnicodeTitle(text);
    else
        setWindowTitle(qx::ui::ToQString(std::u16string_view(text)));  // the template caption
}

bool CUnicodeDialog::SetUnicodeInput(bool on)
{
    const bool previous = m_bUnicodeInput;
    m_bUnicodeInput = on;
    return previous;
}

void CUnicodeDialog::SetEditorLock(bool on)
{
    m_bLockEditor = on;
    if (isActiveWindow())
        LockEditorFromHere(on);
}

// A dialog switched off by its own setEnabled(false) carries WA_ForceDisabled and stays off; only
// a disabled state passed down from the parent is undone.
void CUnicodeDialog::LockEditorFromHere(bool lock)
{
    LockLayoutEditor(lock);
    // The lock disables the editor's tool windows. Qt passes a window's disabled state on to
    // the windows made with it as parent (the old system did not): a dialog opened from a
    // tool window takes its own input back.
    if (lock && isWindow() && isVisible() && !isEnabled() && !testAttribute(Qt::WA_ForceDisabled))
        setEnabled(true);
}

void CUnicodeDialog::DrawUnicodeCaption()
{
    const QString title = qx::ui::ToQString(std::u16string_view(m_strTitle));
    // A changed caption raises WindowTitleChange, which leads back into changeEvent; the
    // comparison avoids that round trip when the texts are equal.
    if (windowTitle() != title)
        setWindowTitle(title);
}

Brush CUnicodeDialog::OnCtlColor(DeviceContext* dc, QWidget* control, unsigned kind)
{
    // Runs for every kind, so that kinds not named below keep the default colours and brush. dc
    // must not be null; a null control stands for the dialog itself.
    const Brush base = qx::appui::DefaultCtlColor(control ? *control : *this, *dc, kind);
    if (!m_bCustomColors)
        return base;
    switch (kind) {
    case qx::appui::CTLCOLOR_BTN:
        dc->SetBkColor(g_dialogBkColor);
        return base;
    case qx::appui::CTLCOLOR_DLG:
        dc->SetBkColor(g_dialogBkColor);
        // The whole dialog is filled here, so paintEvent can drop the returned brush.
        dc->FillSolidRect(qx::ui::Rect{0, 0, width(), height()}, g_dialogBkColor);
        return m_pBkBrush ? *m_pBkBrush : qx::ui::StockBrush(qx::ui::NULL_BRUSH);
    case qx::appui::CTLCOLOR_STATIC:
        dc->SetBkColor(g_dialogBkColor);
        dc->SetTextColor(kStaticTextColor);
        return m_pBkBrush ? *m_pBkBrush : qx::ui::StockBrush(qx::ui::NULL_BRUSH);
    default:
        return base;
    }
}

bool CUnicodeDialog::OnInitDialog()
{
    IdDialog::OnInitDialog();
    SetEditorLock(true);
    // Replaces any title set before this point; a derived dialog that wants its own title sets it
    // after this call.
    m_strTitle = qx::ui::ToU16(windowTitle());
    return true;
}

std::intptr_t CUnicodeDialog::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // WM_COMMAND ends here even when OnControlNotify declines it: the result is then 0 and
    // IdDialog does not see the message.
    if (msg == qx::appui::WM_COMMAND)
        return OnControlNotify(qx::appui::CommandId(wParam), qx::appui::CommandCode(wParam)) ? 1 : 0;
    return IdDialog::OnMessage(msg, wParam, lParam);
}

bool CUnicodeDialog::OnControlNotify(int, int)
{
    return false;
}

void CUnicodeDialog::OnPaint() {}

void CUnicodeDialog::OnNcActivate(bool)
{
    // This path does not test m_bWindowCreated, so it also brings a title set before the first
    // show into the caption.
    DrawUnicodeCaption();
}

void CUnicodeDialog::OnShowWindow(bool show)
{
    if (m_bLockEditor)
        LockEditorFromHere(show);
}

void CUnicodeDialog::paintEvent(QPaintEvent* event)
{
    IdDialog::paintEvent(event);
    {
        // The context lives only in this block and is gone before OnPaint, where a derived dialog
        // may open its own on the same window.
        DeviceContext dc(*this);
        OnCtlColor(&dc, this, qx::appui::CTLCOLOR_DLG);
    }
    OnPaint();
}

void CUnicodeDialog::showEvent(QShowEvent* event)
{
    // Set before the base call, so that a title changed while the base handles the event already
    // reaches the caption.
    m_bWindowCreated = true;
    IdDialog::showEvent(event);
    OnShowWindow(true);
}

void CUnicodeDialog::hideEvent(QHideEvent* event)
{
    IdDialog::hideEvent(event);
    OnShowWindow(false);
}

void CUnicodeDialog::changeEvent(QEvent* event)
{
    IdDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        OnNcActivate(isActiveWindow());
    else if (event->type() == QEvent::WindowTitleChange && m_bWindowCreated)
        m_strTitle = qx::ui::ToU16(windowTitle());
}
