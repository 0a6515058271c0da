/*
 * Turns a drop-down list into a list of check boxes whose closed field shows the ticked items as
 * one text. Ticks are kept in m_checks by row, outside the model; changing one marks the summary
 * stale, and RebuildSummary joins it again when it is next asked for. While the list is open,
 * ListWatcher takes clicks and the space key before the combo box can treat them as a choice and
 * passes them to Toggle, which notifies the parent. The delegate leads the drawing of rows back to
 * DrawItem.
 */
#include "app/ui/controls/CCheckComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "app/ui/controls/ComboDropHeight.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/OwnerDrawItems.h"
#include "uikit/DeviceContext.h"
#include "uikit/QtText.h"

namespace {

constexpr int kEntryRole = Qt::UserRole;
// LOCALE_SLIST has no source here: its fall-back.
constexpr const char* kListSeparator = ";";

// Set by showPopup and cleared by hidePopup or the destructor, both of which first compare it with
// this, so closing one box does not clear another's entry.
CCheckComboBox* g_pOpenCheckList = nullptr;

std::string SeparatorWithBlank()
{
    std::string separator = kListSeparator;
    separator = separator.substr(0, 10);
    // Trailing blanks go first so that exactly one follows the separator: ";" becomes "; ".
    while (!separator.empty() && (separator.back() == ' ' || separator.back() == '\t'))
        separator.pop_back();
    if (separator.empty())
        separator = ";";
    return separator + " ";
}

}  // namespace

// The list's own handling: clicks and the space key tick items, nothing selects one.
class CCheckComboBox::ListWatcher final : public QObject {
public:
    explicit ListWatcher(CCheckComboBox& combo) : QObject(&combo), m_combo(combo) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QAbstractItemView* view = m_combo.view();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (watched == view->viewport() && mouse->button() == Qt::LeftButton) {
                const QModelIndex under = view->indexAt(mouse->position().toPoint());
                if (under.isValid())
                    m_combo.Toggle(under.row());
            }
            // Returning true keeps the press from the view, which would otherwise move its
            // selection. The release below is held back too, since the combo box would take it as
            // a choice and close the list.
            return watched == view->viewport();
        }
        case QEvent::MouseButtonRelease:
            return watched == view->viewport();
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter closes the list without choosing (Qt would choose at its shortcut check:
            // taking that, the key comes as a key press).
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (event->type() == QEvent::KeyPress)
                    m_combo.hidePopup();
                event->accept();
                return true;
            }
            if (event->type() != QEvent::KeyPress)
                return false;
            if (key->key() == Qt::Key_Space) {
                // Space ticks the highlighted row. Other keys pass through below, so the arrows
                // still move the highlight.
                if (view->currentIndex().isValid())
                    m_combo.Toggle(view->currentIndex().row());
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    CCheckComboBox& m_combo;
};

CCheckComboBox::CCheckComboBox(QWidget* parent) : QComboBox(parent), m_checks(kInitialItems)
{
    qx::appui::UseDropDownList(*this);
    setEditable(false);
    // The delegate hands the painting and measuring of rows to DrawItem and MeasureItem of this
    // object.
    setItemDelegate(new qx::appui::OwnerDrawDelegate(
        this, [this](qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item) { DrawItem(dc, item); },
        [this](int item) { return MeasureItem(item); }));
    // New or removed items change the summary.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { m_bSummaryValid = false; });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { m_bSummaryValid = false; });
    connect(model(), &QAbstractItemModel::dataChanged, this, [this] { m_bSummaryValid = false; });
}

CCheckComboBox::~CCheckComboBox()
{
    // The list and the model go after this part of the object: they must not reach it.
    delete m_pListWatcher.data();
    disconnect(model(), nullptr, this, nullptr);
    if (g_pOpenCheckList == this)
        g_pOpenCheckList = nullptr;
}

CCheckComboBox* CCheckComboBox::GetOpenList()
{
    return g_pOpenCheckList;
}

int CCheckComboBox::SetCheck(int index, int state)
{
    // An index without an item changes nothing and returns -1; success returns 0.
    if (index < 0 || index >= count())
        return -1;
    // The slots at least double, and reach count() if that is more: with 16 slots and 20 items,
    // index 16 makes 32. As index is below count(), it fits afterwards.
    if (std::size_t(index) >= m_checks.size())
        m_checks.resize(std::max<std::size_t>(std::size_t(count()), m_checks.size() * 2));
    m_checks[std::size_t(index)].state = state;
    setItemData(index, index, kEntryRole);
    // Storing an index that the item already holds need not signal dataChanged, so the summary is
    // marked stale here directly.
    m_bSummaryValid = false;
    update();
    if (m_hListWnd)
        m_hListWnd->update();
    return 0;
}

int CCheckComboBox::GetCheck(int index) const
{
    // Rows past the end of m_checks have never been ticked and count as unticked.
    if (index < 0 || std::size_t(index) >= m_checks.size())
        return 0;
    return m_checks[std::size_t(index)].state;
}

void CCheckComboBox::CheckAll(int state)
{
    // Unlike Toggle, this sends no CBN_SELCHANGE.
    for (int i = 0; i < count(); ++i)
        SetCheck(i, state);
}

int CCheckComboBox::GetCurSel() const
{
    const int selected = currentIndex();
    // No selection is reported as 0, the same as the first item.
    return selected < 0 ? 0 : selected;
}

void CCheckComboBox::RebuildSummary() const
{
    // With the items Red, Green and Blue and the first and last ticked, the summary is "Red;
    // Blue"; with none ticked it is empty. A nonzero state counts as ticked.
    if (m_bSummaryValid)
        return;
    const std::string separator = SeparatorWithBlank();
    std::string summary;
    bool first = true;
    for (int i = 0; i < count(); ++i) {
        if (!GetCheck(i))
            continue;
        if (!first)
            summary += separator;
        summary += qx::ui::ToUtf8(itemText(i));
        first = false;
    }
    m_strSummary = std::move(summary);
    m_bSummaryValid = true;
}

std::string CCheckComboBox::GetText() const
{
    RebuildSummary();
    return m_strSummary;
}

int CCheckComboBox::GetTextLength() const
{
    RebuildSummary();
    // The length is in UTF-8 bytes, not characters.
    return int(m_strSummary.size());
}

void CCheckComboBox::Toggle(int index)
{
    if (m_hListWnd)
        m_hListWnd->update();
    // The state changes before the command goes out, so a handler that calls GetText sees the new
    // summary.
    SetCheck(index, GetCheck(index) ? 0 : 1);
    qx::appui::SendCommand(*this, qx::appui::CBN_SELCHANGE);
}

void CCheckComboBox::showPopup()
{
    g_pOpenCheckList = this;
    QComboBox::showPopup();
    QWidget* viewport = view()->viewport();
    // The viewport differs on the first opening and after the view has been replaced; otherwise
    // the watcher in place is kept. Deleting the old watcher also removes it as a filter.
    if (viewport != m_hListWnd) {
        m_hListWnd = viewport;
        delete m_pListWatcher.data();
        auto* watcher = new ListWatcher(*this);
        // Qt calls the filter installed last first, so this one comes before the combo box's own.
        // The mouse arrives at the viewport and the keys at the view, so both need it.
        viewport->installEventFilter(watcher);
        view()->installEventFilter(watcher);
        m_pListWatcher = watcher;
    }
}

void CCheckComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (g_pOpenCheckList == this)
        g_pOpenCheckList = nullptr;
}

int CCheckComboBox::MeasureItem(int) const
{
    const QFontMetrics metrics(font());
    // The two extra pixels are the margins above and below the check box in DrawItem.
    return metrics.height() + metrics.leading() + 2;
}

void CCheckComboBox::paintEvent(QPaintEvent*)
{
    // The selection field shows the summary.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = qx::ui::ToQString(GetText());
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void CCheckComboBox::DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    if (item.itemID < 0 || item.itemID >= count())
        return;
    const QFontMetrics metrics(font());
    const bool selected = (item.itemState & qx::appui::ODS_SELECTED) != 0;
    const qx::ui::Rect r = item.rcItem;
    // The check box in a box at the left, one pixel in from top and bottom.
    const int box = metrics.height() + metrics.leading() + 6;
    // The min keeps the check box square in a low row. With a font height of 15 and no leading,
    // the row is 17 high and box is 21: the check box is 15 x 15 and the text starts at 21.
    const qx::ui::Rect check{r.left, r.top + 1, r.left + std::min(box, r.Height() - 2), r.bottom - 1};
    if (QPainter* painter = dc.Painter()) {
        QStyleOptionButton option;
        option.rect = QRect(check.left, check.top, check.Width(), check.Height());
        option.state = QStyle::State_Enabled | (GetCheck(item.itemID) ? QStyle::State_On : QStyle::State_Off);
        // The strip behind the check box keeps the window colour, so the highlight covers the text
        // part alone.
        dc.FillSolidRect(qx::ui::Rect{r.left, r.top, r.left + box, r.bottom},
                         qx::appui::GetSysColor(qx::appui::COLOR_WINDOW, this));
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
    }
    qx::ui::Rect text{r.left + box, r.top, r.right, r.bottom};
    const qx::appui::COLORREF back =
        qx::appui::GetSysColor(selected ? qx::appui::COLOR_HIGHLIGHT : qx::appui::COLOR_WINDOW, this);
    dc.SetTextColor(
        qx::appui::GetSysColor(selected ? qx::appui::COLOR_HIGHLIGHTTEXT : qx::appui::COLOR_WINDOWTEXT, this));
    dc.SetBkColor(back);
    dc.FillSolidRect(text, back);
    dc.SetBkMode(qx::ui::TRANSPARENT);
    // The blank in front sets the text off from the edge of the highlight.
    dc.DrawText(" " + qx::ui::ToUtf8(itemText(item.itemID)), text,
                qx::ui::DT_END_ELLIPSIS | qx::ui::DT_SINGLELINE | qx::ui::DT_VCENTER | qx::ui::DT_NOPREFIX);
    if (selected && (item.itemState & qx::appui::ODS_FOCUS))
        qx::appui::DrawFocusRect(dc, text);
}

void CCheckComboBox::keyPressEvent(QKeyEvent* event)
{
    // The closed box takes no selection from its list either: keys open the list, or go
    // to the dialog (Enter, Escape), or do nothing.
    const int key = event->key();
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    if (key == Qt::Key_F4 || key == Qt::Key_Space || (alt && (key == Qt::Key_Up || key == Qt::Key_Down))) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // An ignored key goes on to the parent, where the dialog can act on it; an accepted one,
        // as below, ends here.
        event->ignore();
        return;
    }
    event->accept();
}

void CCheckComboBox::wheelEvent(QWheelEvent* event)
{
    // QComboBox would step its current item with the wheel. Accepting the event also keeps it from
    // scrolling a parent.
    event->accept();
}
