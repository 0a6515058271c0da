/*
 * Gives a QComboBox extended items with image, selected image, overlay, indent and parameter, kept
 * as item data roles beside the text. The add and insert methods end in InsertItemW, which adds
 * the text and lets SetItemW store the other fields. A set of case-folded texts answers the
 * duplicate check; model signals mark it stale and HasEqualText rebuilds it on demand. Opening and
 * closing the list drives the rest: showPopup drops the blank last item and on first use sets up
 * the tooltip watcher, while OnSelEndOk puts the blank back and hides the tip.
 */
#include "app/ui/controls/CUnicodeComboboxEx.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QPixmap>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <optional>

#include "app/ui/controls/CImageList.h"
#include "app/ui/controls/ComboDropHeight.h"
#include "app/ui/controls/ControlTimers.h"
#include "app/ui/controls/CUnicodeCombobox.h"
#include "app/ui/controls/OwnerDraw.h"
#include "core/persist/Utf.h"
#include "uikit/DeviceContext.h"
#include "uikit/QtText.h"

using qx::appui::ComboBoxExItemUtf8;
using qx::appui::ComboBoxExItemW;
using qx::ui::ToQString;

namespace {

// Item fields besides the text.
constexpr int kExParamRole = Qt::UserRole;
constexpr int kExImageRole = Qt::UserRole + 1;
constexpr int kExSelectedImageRole = Qt::UserRole + 2;
constexpr int kExOverlayRole = Qt::UserRole + 3;
constexpr int kExIndentRole = Qt::UserRole + 4;

constexpr int kTipTimer = 1;
constexpr int kTipMilliseconds = 500;

// The combo whose list is open, or null. showPopup sets it; hidePopup and the destructor clear it,
// but only if it still names their own combo.
CUnicodeComboboxEx* g_pOpenList = nullptr;

// The text folded as a case-insensitive comparison folds it, character by character.
QString FoldCase(const QString& text)
{
    QString folded;
    folded.reserve(text.size());
    // Going through UCS-4 folds a surrogate pair as one character; "Ab" and "aB" both become "ab".
    for (const char32_t c : QStringView(text).toUcs4())
        folded.append(QChar::fromUcs4(QChar::toCaseFolded(c)));
    return folded;
}

// Fails only for a text that the mask marks as present and that cannot be converted; without
// CBEIF_TEXT the text is ignored and stays empty.
std::optional<ComboBoxExItemW> ToWide(const ComboBoxExItemUtf8& item)
{
    ComboBoxExItemW wide;
    wide.mask = item.mask;
    wide.iItem = item.iItem;
    wide.iImage = item.iImage;
    wide.iSelectedImage = item.iSelectedImage;
    wide.iOverlay = item.iOverlay;
    wide.iIndent = item.iIndent;
    wide.lParam = item.lParam;
    if (item.mask & qx::appui::CBEIF_TEXT) {
        std::optional<std::u16string> text = Utf8ToWide(item.text);
        if (!text)
            return std::nullopt;
        wide.text = std::move(*text);
    }
    return wide;
}

}  // namespace

// Watches the list's viewport for the tooltip.
class CUnicodeComboboxEx::ListWatcher final : public QObject {
public:
    explicit ListWatcher(CUnicodeComboboxEx& combo) : QObject(&combo), m_combo(combo) {}

    // Only observes: returning false lets the list handle each event as usual. Hide is watched
    // too, since the list can close without the mouse leaving it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            m_combo.OnListMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            m_combo.HideToolTip();
            break;
        default:
            break;
        }
        return false;
    }

private:
    CUnicodeComboboxEx& m_combo;
};

CUnicodeComboboxEx::CUnicodeComboboxEx(QWidget* parent) : QComboBox(parent)
{
    // A change to the model that could alter the texts makes m_foldedTexts stale. It is rebuilt
    // not here but at the next HasEqualText, so a run of changes costs one rebuild.
    const auto changed = [this] { m_bFoldedValid = false; };
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
        // InsertItemW adds its own text to the set, so its insertion need not throw the set away.
        if (!m_bInserting)
            m_bFoldedValid = false;
    });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model(), &QAbstractItemModel::rowsMoved, this, changed);
    connect(model(), &QAbstractItemModel::dataChanged, this, changed);
    connect(model(), &QAbstractItemModel::modelReset, this, changed);
    connect(model(), &QAbstractItemModel::layoutChanged, this, changed);
    qx::appui::UseDropDownList(*this);
    // A choice made with the keyboard while the list is closed ends a selection too.
    connect(this, &QComboBox::activated, this, [this](int) { OnSelEndOk(); });
}

CUnicodeComboboxEx::~CUnicodeComboboxEx()
{
    // The list and the model go after this part of the object: they must not reach it.
    delete m_pListWatcher.data();
    disconnect(model(), nullptr, this, nullptr);
    if (g_pOpenList == this)
        g_pOpenList = nullptr;
    if (m_hListWnd)
        qx::appui::ControlTimers::Get().Kill(*m_hListWnd, kTipTimer);
}

CUnicodeComboboxEx* CUnicodeComboboxEx::GetOpenList()
{
    return g_pOpenList;
}

QString CUnicodeComboboxEx::TextOf(int index) const
{
    return index == -1 ? currentText() : itemText(index);
}

int CUnicodeComboboxEx::InsertItemW(const ComboBoxExItemW& item)
{
    int index = item.iItem;
    if (index < 0)
        index = count();
    if (index > count())
        return -1;
    const QString text = (item.mask & qx::appui::CBEIF_TEXT) ? ToQString(item.text) : QString();
    m_bInserting = true;
    insertItem(index, text);
    m_bInserting = false;
    if (m_bFoldedValid)
        m_foldedTexts.insert(FoldCase(text));
    // iItem must carry the real index from here: with 3 items and iItem -1 the new item is 3,
    // while SetItemW would take -1 for the selection or the edit field. The text bit goes because
    // the text is already in place.
    ComboBoxExItemW fields = item;
    fields.iItem = index;
    fields.mask &= ~qx::appui::CBEIF_TEXT;
    SetItemW(fields);
    return index;
}

int CUnicodeComboboxEx::InsertItemUtf8(const ComboBoxExItemUtf8& item)
{
    const std::optional<ComboBoxExItemW> wide = ToWide(item);
    return wide ? InsertItemW(*wide) : -1;
}

int CUnicodeComboboxEx::AddTextW(std::u16string_view text)
{
    return InsertTextW(-1, text);
}

int CUnicodeComboboxEx::AddTextUtf8(std::string_view utf8)
{
    return InsertTextUtf8(-1, utf8);
}

int CUnicodeComboboxEx::InsertTextW(int index, std::u16string_view text)
{
    ComboBoxExItemW item;
    item.mask = qx::appui::CBEIF_TEXT;
    item.iItem = index;
    item.text.assign(text);
    return InsertItemW(item);
}

int CUnicodeComboboxEx::InsertTextUtf8(int index, std::string_view utf8)
{
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    return text ? InsertTextW(index, *text) : -1;
}

bool CUnicodeComboboxEx::GetItemTextW(int index, std::u16string& text) const
{
    ComboBoxExItemW item;
    item.mask = qx::appui::CBEIF_TEXT;
    item.iItem = index;
    const bool found = GetItemW(item);
    text = found ? std::move(item.text) : std::u16string();
    return found;
}

bool CUnicodeComboboxEx::GetItemTextUtf8(int index, std::string& utf8) const
{
    std::u16string text;
    const bool found = GetItemTextW(index, text);
    utf8 = found ? qx::ui::ToUtf8(ToQString(text)) : std::string();
    return found;
}

bool CUnicodeComboboxEx::SetItemW(const ComboBoxExItemW& item)
{
    const int index = item.iItem == -1 ? currentIndex() : item.iItem;
    // On an editable box, -1 with a text means the edit field: the texts of the list items stay as
    // they are, and the call returns before the other fields are handled.
    if (item.iItem == -1 && (item.mask & qx::appui::CBEIF_TEXT) && isEditable()) {
        setEditText(ToQString(item.text));
        return true;
    }
    if (index < 0 || index >= count())
        return false;
    if (item.mask & qx::appui::CBEIF_TEXT)
        setItemText(index, ToQString(item.text));
    if (item.mask & qx::appui::CBEIF_IMAGE) {
        setItemData(index, item.iImage, kExImageRole);
        ShowImage(index);
    }
    if (item.mask & qx::appui::CBEIF_SELECTEDIMAGE)
        setItemData(index, item.iSelectedImage, kExSelectedImageRole);
    if (item.mask & qx::appui::CBEIF_OVERLAY)
        setItemData(index, item.iOverlay, kExOverlayRole);
    if (item.mask & qx::appui::CBEIF_INDENT)
        setItemData(index, item.iIndent, kExIndentRole);
    if (item.mask & qx::appui::CBEIF_LPARAM)
        setItemData(index, qlonglong(item.lParam), kExParamRole);
    return true;
}

bool CUnicodeComboboxEx::GetItemW(ComboBoxExItemW& item) const
{
    if (item.iItem == -1 && (item.mask & qx::appui::CBEIF_TEXT) && isEditable()) {
        item.text = qx::ui::ToU16(currentText().left(qx::appui::kMaxItemText));
        return true;
    }
    const int index = item.iItem == -1 ? currentIndex() : item.iItem;
    if (index < 0 || index >= count())
        return false;
    if (item.mask & qx::appui::CBEIF_TEXT)
        item.text = qx::ui::ToU16(itemText(index).left(qx::appui::kMaxItemText));
    // A field never stored reads as 0, since an invalid QVariant converts to 0; a result of 0
    // therefore does not prove that one was set.
    if (item.mask & qx::appui::CBEIF_IMAGE)
        item.iImage = itemData(index, kExImageRole).toInt();
    if (item.mask & qx::appui::CBEIF_SELECTEDIMAGE)
        item.iSelectedImage = itemData(index, kExSelectedImageRole).toInt();
    if (item.mask & qx::appui::CBEIF_OVERLAY)
        item.iOverlay = itemData(index, kExOverlayRole).toInt();
    if (item.mask & qx::appui::CBEIF_INDENT)
        item.iIndent = itemData(index, kExIndentRole).toInt();
    if (item.mask & qx::appui::CBEIF_LPARAM)
        item.lParam = std::intptr_t(itemData(index, kExParamRole).toLongLong());
    return true;
}

CImageList* CUnicodeComboboxEx::SetImageList(CImageList* imageList)
{
    CImageList* previous = m_pImageList;
    m_pImageList = imageList;
    if (m_pImageList && m_pImageList->GetImageCount() > 0)
        setIconSize(m_pImageList->GetImageSize());
    // The image indexes stay in the items, so a new list only needs the icons chosen again.
    for (int i = 0; i < count(); ++i)
        ShowImage(i);
    return previous;
}

void CUnicodeComboboxEx::ShowImage(int index)
{
    // No icon is shown for an item without an image index or with one outside the list. The icon
    // is cleared only where a decoration is stored, which spares plain items a data change that
    // would make the folded texts stale.
    const QVariant image = itemData(index, kExImageRole);
    if (m_pImageList && image.isValid() && image.toInt() >= 0 && image.toInt() < m_pImageList->GetImageCount())
        setItemIcon(index, QIcon(QPixmap::fromImage(m_pImageList->GetImage(image.toInt()))));
    else if (itemData(index, Qt::DecorationRole).isValid())
        setItemIcon(index, QIcon());
}

// Unlike FindComboText this tests the start item itself and does not go round: with 5 items and
// start 3 it looks at 3 and 4 only. A negative start begins at 0.
int CUnicodeComboboxEx::FindEqual(int start, const QString& text) const
{
    for (int i = std::max(start, 0); i < count(); ++i)
        if (qx::appui::CompareNoCase(itemText(i), text) == 0)
            return i;
    return -1;
}

int CUnicodeComboboxEx::FindStringW(int start, std::u16string_view text) const
{
    return FindEqual(start, ToQString(text));
}

int CUnicodeComboboxEx::FindStringUtf8(int start, std::string_view utf8) const
{
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    return text ? FindStringW(start, *text) : -1;
}

int CUnicodeComboboxEx::SelectStringW(int start, std::u16string_view text)
{
    const int index = FindStringW(start, text);
    if (index >= 0)
        setCurrentIndex(index);
    return index;
}

int CUnicodeComboboxEx::SelectStringUtf8(int start, std::string_view utf8)
{
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    return text ? SelectStringW(start, *text) : -1;
}

bool CUnicodeComboboxEx::HasEqualText(const QString& text) const
{
    // The first call after a change walks the whole list; later ones are single lookups for as
    // long as the set stays valid.
    if (!m_bFoldedValid) {
        m_foldedTexts.clear();
        for (int i = 0; i < count(); ++i)
            m_foldedTexts.insert(FoldCase(itemText(i)));
        m_bFoldedValid = true;
    }
    return m_foldedTexts.contains(FoldCase(text));
}

int CUnicodeComboboxEx::AddUniqueTextW(const ComboBoxExItemW& item)
{
    if (HasEqualText(ToQString(item.text)))
        return -1;
    return InsertItemW(item);
}

int CUnicodeComboboxEx::AddUniqueTextUtf8(const ComboBoxExItemUtf8& item)
{
    const std::optional<ComboBoxExItemW> wide = ToWide(item);
    return wide && (item.mask & qx::appui::CBEIF_TEXT) ? AddUniqueTextW(*wide) : -1;
}

void CUnicodeComboboxEx::EnableBlankItem()
{
    // Adds nothing yet: the blank comes in when the list next closes, see OnSelEndOk.
    m_bBlankItem = true;
}

// While m_hListWnd is set, showPopup makes no new tip after this, and OnListMouseMove does nothing
// without one.
bool CUnicodeComboboxEx::DestroyToolTip()
{
    if (!m_hToolTip)
        return false;
    delete m_hToolTip.data();
    m_hToolTip = nullptr;
    return true;
}

void CUnicodeComboboxEx::showPopup()
{
    // The blank goes before the rows are counted, so it neither shows nor adds a row.
    if (m_bBlankItem && count() > 0 && itemText(count() - 1) == QStringLiteral(" "))
        removeItem(count() - 1);
    qx::appui::SetDropRows(*this, qx::appui::VisibleDropRows(m_nVisibleItems, count()));
    g_pOpenList = this;
    m_bDropped = true;
    QComboBox::showPopup();
    // Done at the first visible opening, while m_hListWnd is still null. Mouse tracking is needed
    // because a widget otherwise gets move events only with a button held.
    if (m_bToolTips && !m_hListWnd && view()->isVisible()) {
        m_hListWnd = view()->viewport();
        m_hListWnd->setMouseTracking(true);
        m_pListWatcher = new ListWatcher(*this);
        m_hListWnd->installEventFilter(m_pListWatcher);
        CreateToolTip();
    }
}

void CUnicodeComboboxEx::hidePopup()
{
    QComboBox::hidePopup();
    if (g_pOpenList == this)
        g_pOpenList = nullptr;
    OnSelEndOk();
}

void CUnicodeComboboxEx::OnSelEndOk()
{
    // Runs from hidePopup and from activated, possibly both for one choice; clearing m_bDropped
    // makes only the first append the blank after an opening.
    if (m_bDropped) {
        m_bDropped = false;
        if (m_bBlankItem)
            addItem(QStringLiteral(" "));
    } else if (m_bBlankItem) {
        // With the list closed the blank is an ordinary item the keyboard can reach; for a, b, " "
        // a selection of 2 goes back to 1. At index 0 there is nothing before it, so it stays.
        const int selected = currentIndex();
        if (selected > 0 && itemText(selected) == QStringLiteral(" "))
            setCurrentIndex(selected - 1);
    }
    HideToolTip();
    update();
}

void CUnicodeComboboxEx::CreateToolTip()
{
    if (!m_hListWnd)
        return;
    // The viewport is the label's parent, so the label is destroyed with it at the latest.
    auto* tip = new QLabel(m_hListWnd, Qt::ToolTip | Qt::WindowStaysOnTopHint);
    // Keeps item texts that look like markup from being rendered as rich text.
    tip->setTextFormat(Qt::PlainText);
    tip->setFrameStyle(QFrame::NoFrame);
    tip->setContentsMargins(0, 0, 0, 0);
    tip->setFont(font());
    QPalette colours = tip->palette();
    colours.setColor(QPalette::Window, qx::ui::ToQColor(qx::appui::GetSysColor(qx::appui::COLOR_INFOBK, this)));
    colours.setColor(QPalette::WindowText, qx::ui::ToQColor(qx::appui::GetSysColor(qx::appui::COLOR_INFOTEXT, this)));
    tip->setPalette(colours);
    tip->setAutoFillBackground(true);
    m_hToolTip = tip;
}

void CUnicodeComboboxEx::OnListMouseMove(const QPoint& position)
{
    if (!m_hListWnd || !m_hToolTip)
        return;
    if (!m_hListWnd->rect().contains(position)) {
        HideToolTip();
        return;
    }
    // The item under the mouse, scrolled or not.
    const QModelIndex under = view()->indexAt(position);
    if (!under.isValid())
        return;
    const QFontMetrics metrics(view()->font());
    m_ToolInfo.text =
        BreakToolTipLines(qx::ui::ToU16(itemText(under.row())), m_hListWnd->width(),
                          [&metrics](std::u16string_view part) { return metrics.horizontalAdvance(ToQString(part)); });
    m_ToolInfo.position = m_hListWnd->mapToGlobal(m_hListWnd->rect().bottomRight());
    m_hToolTip->setText(ToQString(m_ToolInfo.text));
    m_hToolTip->adjustSize();
    m_hToolTip->move(m_ToolInfo.position);
    m_hToolTip->show();
    QPointer<CUnicodeComboboxEx> self(this);
    // The callback kills its own timer before hiding the tip, and the QPointer covers a combo
    // destroyed before the timer fires.
    qx::appui::ControlTimers::Get().Set(*m_hListWnd, kTipTimer, kTipMilliseconds, [self] {
        if (!self)
            return;
        if (self->m_hListWnd)
            qx::appui::ControlTimers::Get().Kill(*self->m_hListWnd, kTipTimer);
        self->HideToolTip();
    });
}

void CUnicodeComboboxEx::HideToolTip()
{
    // Only hidden, not destroyed: the next mouse move over an item fills and shows the same label.
    if (m_hToolTip)
        m_hToolTip->hide();
}

// Takes for each line the longest prefix that fits, measured whole because the width of a string
// need not be the sum of its characters. At 10 per character and width 30, "abcdefg" stops at
// taken = 4 and becomes "abc", "def", "g", with no newline after the last. When not even one
// character fits, a line still takes one, otherwise the loop would never end.
std::u16string CUnicodeComboboxEx::BreakToolTipLines(std::u16string_view text, int width,
                                                     const std::function<int(std::u16string_view)>& measure)
{
    std::u16string lines;
    while (!text.empty()) {
        std::size_t taken = 1;
        while (taken <= text.size() && measure(text.substr(0, taken)) <= width)
            ++taken;
        if (taken > text.size()) {
            lines.append(text);
            break;
        }
        // The character at taken - 1 overflowed: the line ends before it, but holds one.
        const std::size_t length = std::max<std::size_t>(taken - 1, 1);
        lines.append(text.substr(0, length));
        text.remove_prefix(length);
        if (!text.empty())
            lines += u'\n';
    }
    return lines;
}
