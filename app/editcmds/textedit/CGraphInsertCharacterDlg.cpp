/*
 * Runs a tool window in which a character is picked from a paged table of a font's characters and
 * typed into a text edit control. The font combo and the two font selecting methods decide which
 * font the table shows. Refresh then brings page count, scroll bar, label and Insert button in
 * line with it. Scroll bar actions are turned into numeric codes that OnHScroll maps to a page,
 * and m_nPage is the page that bar and label follow. Mouse events from the table enable the Insert
 * button, show the key code or insert at once.
 */
#include "app/editcmds/textedit/CGraphInsertCharacterDlg.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/editcmds/textedit/CGraphCharTable.h"
#include "app/editorbase/IEditorSession.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Utf.h"

namespace insert_character {

QWidget* MakeTable(QWidget*)
{
    return new CGraphCharTable;
}
QWidget* MakePageBar(QWidget*)
{
    return new QScrollBar(Qt::Horizontal);
}

// Template 17141, 332 x 226 dialog units.
constexpr qx::appui::DialogItem kItems[] = {
    {CGraphInsertCharacterDlg::IDC_FONT_LABEL, qx::appui::kStatic, 12, 10, 60, 9, 15258},
    {CGraphInsertCharacterDlg::IDC_FONT, qx::appui::MakeControl<CUniComboBox>, 75, 8, 160, 12, 0},
    {CGraphInsertCharacterDlg::IDC_PAGE_LABEL, qx::appui::kStatic, 245, 10, 75, 9, 15189},
    {CGraphInsertCharacterDlg::IDC_TABLE, &MakeTable, 12, 29, 305, 136, 0},
    {CGraphInsertCharacterDlg::IDC_PAGE_BAR, &MakePageBar, 12, 170, 307, 10, 0},
    {CGraphInsertCharacterDlg::IDC_KEY_CAPTION, qx::appui::kStatic, 12, 208, 80, 9, 15259},
    {CGraphInsertCharacterDlg::IDC_KEY_LABEL, qx::appui::kStatic, 94, 208, 100, 9, 0},
    {CGraphInsertCharacterDlg::IDC_INSERT, qx::appui::MakeControl<CBackgroundButton>, 200, 207, 55, 14, 14927},
    {CGraphInsertCharacterDlg::IDC_CLOSE, qx::appui::MakeControl<CBackgroundButton>, 265, 207, 55, 14, 15345},
};
constexpr qx::appui::DialogTemplate kTemplate{CGraphInsertCharacterDlg::kTemplateId, 332, 226, kItems, "MS Shell Dlg",
                                              8};

}  // namespace insert_character

// The table pointer is used without a null check throughout, so the template must keep its
// IDC_TABLE item; the font list and the page bar may be null.
CGraphInsertCharacterDlg::CGraphInsertCharacterDlg(QWidget* parent)
    : CUnicodeDialog(insert_character::kTemplate, parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowFlags(Qt::Tool);
    SetEditorLock(false);
    m_wndTable = Item<CGraphCharTable>(IDC_TABLE);
    m_cbFont = Item<CUniComboBox>(IDC_FONT);
    m_wndPageBar = Item<QScrollBar>(IDC_PAGE_BAR);
    m_wndTable->SetMouseHandler([this](CGraphCharTable::MouseEvent event, QPoint point) {
        OnTableMouse(static_cast<int>(event), point);
    });
    if (auto* bar = GetPageBar()) {
        QObject::connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
            // Code 8 is what an unlisted action yields; OnHScroll ignores it through its default
            // case.
            int code = 8;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = 0; break;
            case QAbstractSlider::SliderSingleStepAdd: code = 1; break;
            case QAbstractSlider::SliderPageStepSub: code = 2; break;
            case QAbstractSlider::SliderPageStepAdd: code = 3; break;
            case QAbstractSlider::SliderToMinimum: code = 6; break;
            case QAbstractSlider::SliderToMaximum: code = 7; break;
            case QAbstractSlider::SliderMove: code = 5; break;
            default: break;
            }
            // The bar moves only as the picker says.
            const int position = bar->sliderPosition();
            // The position has to be read before this call overwrites it. Qt sets the bar's value
            // from the slider position once the slot returns, so putting back m_nPage holds the
            // bar still unless OnHScroll sets another page.
            bar->setSliderPosition(m_nPage);
            OnHScroll(code, position);
        });
        QObject::connect(bar, &QScrollBar::sliderReleased, this, [this, bar] { OnHScroll(4, bar->sliderPosition()); });
    }
    // Refresh hangs on this signal alone, so code that changes the list under a QSignalBlocker
    // leaves page count, bar and label as they were until Refresh is called.
    if (auto* font = m_cbFont)
        QObject::connect(font, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
}

CGraphInsertCharacterDlg::~CGraphInsertCharacterDlg() = default;

QScrollBar* CGraphInsertCharacterDlg::GetPageBar() const
{
    return m_wndPageBar;
}

bool CGraphInsertCharacterDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitleUtf8(qx::appui::LoadText(kTemplateId));
    m_wndTable->SetPosition(kTableX, kTableY);
    for (int id : {IDC_INSERT, IDC_CLOSE})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(0xE3E3E3);
    // The bar is placed from the table's real pixel height and width, which replaces its template
    // position; a table resized later would need this line run again.
    if (auto* bar = GetPageBar())
        bar->setGeometry(18, kTableY + m_wndTable->height() + 10, m_wndTable->width() + 5, bar->height());
    UpdatePageLabel();
    return true;
}

bool CGraphInsertCharacterDlg::OnCommand(int id)
{
    if (id == IDC_INSERT) {
        InsertSelectedCharacter();
        return true;
    }
    if (id == IDC_CLOSE) {
        OnCancel();
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

void CGraphInsertCharacterDlg::changeEvent(QEvent* event)
{
    // Deactivated for a window of no part of the edit: the picker closes.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        // The active window is null when another application has taken over; the loop then finds
        // nothing and the picker hides. Walking up the parents lets a dialog opened from one of
        // m_ownWindows count as part of the edit.
        const QWidget* active = QApplication::activeWindow();
        bool own = false;
        for (const QWidget* w = active; w != nullptr && !own; w = w->parentWidget())
            own = std::find(m_ownWindows.begin(), m_ownWindows.end(), w) != m_ownWindows.end() || w == this;
        // A tooltip, such as the page hint shown while the thumb is dragged, must not close the
        // picker.
        if (active != nullptr && active->windowType() == Qt::ToolTip)
            own = true;
        if (!own)
            hide();
    }
    CUnicodeDialog::changeEvent(event);
}

// Used when no m_lookup is set. The result is null without an open database, and also when the
// entry is missing or is not a CCFont.
CCFont* CGraphInsertCharacterDlg::FindStrokeFont(const std::string& name)
{
    // The fonts of the open editor's database.
    CPerDatabase* database = qx::editor::GetEditorDatabase();
    if (database == nullptr)
        return nullptr;
    return dynamic_cast<CCFont*>(database->GetEntry("Font", name.c_str()));
}

std::string CGraphInsertCharacterDlg::CurrentFontName() const
{
    const auto* list = m_cbFont;
    std::string name;
    if (list != nullptr && list->currentIndex() >= 0)
        list->GetItemText(name, list->currentIndex());
    return name;
}

void CGraphInsertCharacterDlg::SetFontNames(const std::vector<std::string>& names)
{
    m_fontNames = names;
    auto* list = m_cbFont;
    if (list == nullptr)
        return;
    // Clearing and filling the list can change its current index, which would start Refresh on a
    // half-filled list.
    const QSignalBlocker quiet(list);
    list->ResetContent();
    list->SetSorted(true);
    for (const std::string& name : names)
        list->AddText(name);
}

// Fixes the font: the list is disabled, and the table takes the font by the name given, even if
// the list has no such entry. Insert stays off until a press inside the table.
void CGraphInsertCharacterDlg::SelectBarcodeFont(const std::string& name)
{
    auto* list = m_cbFont;
    if (list != nullptr) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(list->FindText(name));
        list->setEnabled(false);
    }
    m_wndTable->SetFont(m_lookup ? m_lookup(name) : FindStrokeFont(name));
    if (QWidget* insert = GetDlgItem(IDC_INSERT))
        insert->setEnabled(false);
}

void CGraphInsertCharacterDlg::SelectTextFont(const std::string& name)
{
    auto* list = m_cbFont;
    std::string chosen = name;
    if (list != nullptr) {
        const QSignalBlocker quiet(list);
        // An empty name picks the first entry, and so does an unknown one, since a result of -1 is
        // raised to 0 on the next line. The name is then read back from the list, so the table
        // shows the font that is really selected.
        const int index = name.empty() ? 0 : list->FindText(name);
        list->setCurrentIndex(std::max(0, index));
        list->setEnabled(true);
        chosen = CurrentFontName();
    }
    m_wndTable->SetFont(m_lookup ? m_lookup(chosen) : FindStrokeFont(chosen));
    if (QWidget* insert = GetDlgItem(IDC_INSERT))
        insert->setEnabled(false);
}

void CGraphInsertCharacterDlg::Refresh()
{
    const std::string name = CurrentFontName();
    m_wndTable->SetFont(m_lookup ? m_lookup(name) : FindStrokeFont(name));
    m_wndTable->Reset();
    // At least 1 even for a table without pages, because OnHScroll clamps to the range 1 to
    // m_nPageCount and std::clamp needs the upper bound not below the lower.
    m_nPageCount = std::max(1, m_wndTable->GetPageCount());
    m_nPage = 1;
    UpdatePageLabel();
    if (auto* bar = GetPageBar()) {
        if (m_nPageCount <= 1) {
            bar->hide();
        } else {
            const QSignalBlocker quiet(bar);
            // Pages count from 1, so a slider position is a page number without conversion.
            bar->setRange(1, m_nPageCount);
            bar->setPageStep(1);
            bar->setSingleStep(1);
            bar->setValue(1);
            bar->show();
        }
    }
    if (QWidget* insert = GetDlgItem(IDC_INSERT))
        insert->setEnabled(false);
    SetDlgItemText(IDC_KEY_LABEL, "");
}

void CGraphInsertCharacterDlg::UpdatePageLabel()
{
    SetDlgItemText(IDC_PAGE_LABEL, qx::appui::FormatText(16184, m_nPage, m_nPageCount));
}

void CGraphInsertCharacterDlg::ShowKey(int code)
{
    // Without a valid code the label keeps its earlier text.
    if (code <= 0)
        return;
    char text[32];
    // Pads to four digits: 65 gives Alt+0065, while 10004 keeps its five digits.
    std::snprintf(text, sizeof text, "Alt+%04d     ", code);
    SetDlgItemText(IDC_KEY_LABEL, text);
}

// The point must be in the coordinates of the table's GetPosition, not counted from the table's
// own corner.
bool CGraphInsertCharacterDlg::InsideTable(QPoint point) const
{
    return QRect(m_wndTable->GetPosition(), m_wndTable->size()).contains(point);
}

void CGraphInsertCharacterDlg::OnTableMouse(int event, QPoint point)
{
    const auto kind = static_cast<CGraphCharTable::MouseEvent>(event);
    const bool inside = InsideTable(point);
    QWidget* insert = GetDlgItem(IDC_INSERT);
    switch (kind) {
    case CGraphCharTable::MouseEvent::Press:
        // A press outside the table also turns Insert off again. Moving only shows the code and
        // leaves the button alone.
        if (insert != nullptr)
            insert->setEnabled(inside);
        if (inside)
            ShowKey(m_wndTable->GetCode());
        break;
    case CGraphCharTable::MouseEvent::Move:
        if (inside)
            ShowKey(m_wndTable->GetCode());
        break;
    case CGraphCharTable::MouseEvent::DoubleClick:
        if (inside)
            InsertSelectedCharacter();
        break;
    }
}

void CGraphInsertCharacterDlg::OnHScroll(int code, int position)
{
    QScrollBar* bar = GetPageBar();
    const int current = m_nPage;
    const int pageStep = bar != nullptr ? bar->pageStep() : 1;
    int next = current;
    switch (code) {
    case 0: next = current - 1; break;
    case 1: next = current + 1; break;
    case 2: next = current - pageStep; break;
    case 3: next = current + pageStep; break;
    case 4:
        next = position;
        if (m_bThumbTracking) {
            QToolTip::hideText();
            m_bThumbTracking = false;
        }
        break;
    // Dragging only shows the page hint and clears the key label; it returns before m_nPage is
    // touched. The hint names the current page on the first move and the slider position on later
    // ones.
    case 5:
        m_wndTable->GoToPage(m_wndTable->GetPage());
        SetDlgItemText(IDC_KEY_LABEL, "");
        if (bar != nullptr)
            QToolTip::showText(
                bar->mapToGlobal(QPoint(13, bar->height() + 1)),
                QString::fromStdString(qx::appui::FormatText(16230, m_bThumbTracking ? position : current)), bar);
        m_bThumbTracking = true;
        return;
    case 6: next = 1; break;
    case 7: next = m_nPageCount; break;
    default: return;
    }
    // Keeps a step at either end in range: on page 5 of 5, code 1 asks for 6, gets 5 and stops at
    // the next check without redrawing.
    next = std::clamp(next, 1, m_nPageCount);
    if (next == current)
        return;
    if (bar != nullptr) {
        const QSignalBlocker quiet(bar);
        // This also moves the slider position, so the new page is what Qt keeps when the
        // actionTriggered slot returns.
        bar->setValue(next);
    }
    // The page is taken from the table's answer, not from the one asked for, so the label agrees
    // with what the table reports.
    m_nPage = m_wndTable->GoToPage(next);
    UpdatePageLabel();
    SetDlgItemText(IDC_KEY_LABEL, "");
}

void CGraphInsertCharacterDlg::InsertSelectedCharacter()
{
    if (m_pEdit == nullptr)
        return;
    const int code = m_wndTable->GetCode();
    // The text is built from a single UTF-16 unit, so a larger code would be cut by the cast:
    // 0x1F600 would become 0xF600.
    if (code <= 0 || code > 0xFFFF)
        return;
    m_pEdit->TypeText(std::u16string(1, static_cast<char16_t>(code)), CurrentFontName());
    activateWindow();
}
