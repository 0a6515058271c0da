/*
 * Implements a combo box with index-or-error results on top of QComboBox's items. The UTF-8
 * methods that take a text convert it and hand it to the UTF-16 ones, so ordering, searching and
 * bounds checks exist once. Both kinds of search share FindComboText, and sorted insertion
 * compares texts the same way as the exact search. The number of list rows is worked out again at
 * each opening.
 */
#include "app/ui/controls/CUnicodeCombobox.h"

#include <optional>

#include "app/ui/controls/ComboDropHeight.h"
#include "core/persist/Utf.h"
#include "uikit/QtText.h"

namespace qx::appui {

int VisibleDropRows(int visibleItems, int count)
{
    // With 5 asked, 3 items give 3 rows and 20 items give 5; an empty list comes to 0 and opens
    // with 4.
    int rows = visibleItems == -1 || visibleItems > count ? count : visibleItems;
    return rows == 0 ? 4 : rows;
}

int CompareNoCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

int FindComboText(const QComboBox& combo, int start, const QString& text, bool exact)
{
    const int count = combo.count();
    if (count == 0)
        return -1;
    // With 5 items and start 3 the order is 4, 0, 1, 2, 3, so the start item is tried last. A
    // start at the last item makes first equal to count, and the modulo below brings it back to 0.
    const int first = start < 0 || start >= count ? 0 : start + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const QString item = combo.itemText(i);
        if (exact ? CompareNoCase(item, text) == 0 : item.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

}  // namespace qx::appui

using qx::ui::ToQString;

CUnicodeCombobox::CUnicodeCombobox(QWidget* parent) : QComboBox(parent)
{
    qx::appui::UseDropDownList(*this);
}

int CUnicodeCombobox::AddStringW(std::u16string_view text)
{
    const QString item = ToQString(text);
    int index = count();
    if (m_bSorted) {
        // After the last item that does not sort after it, found by halving as the old
        // sorted lists did.
        int low = 0, high = count();
        // Halving relies on the items being in order already. Adding "b" to a, B, b, c tests item
        // 2, then item 3, and ends with low = high = 3, between b and c.
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (qx::appui::CompareNoCase(itemText(middle), item) <= 0)
                low = middle + 1;
            else
                high = middle;
        }
        index = low;
    }
    insertItem(index, item);
    return index;
}

int CUnicodeCombobox::AddStringUtf8(std::string_view utf8)
{
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    return text ? AddStringW(*text) : -1;
}

int CUnicodeCombobox::InsertStringW(int index, std::u16string_view text)
{
    if (index < 0)
        index = count();
    if (index > count())
        return -1;
    insertItem(index, ToQString(text));
    return index;
}

int CUnicodeCombobox::InsertStringUtf8(int index, std::string_view utf8)
{
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    return text ? InsertStringW(index, *text) : -1;
}

int CUnicodeCombobox::FindStringW(int start, std::u16string_view text) const
{
    return qx::appui::FindComboText(*this, start, ToQString(text), false);
}

int CUnicodeCombobox::FindStringUtf8(int start, std::string_view utf8) const
{
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    return text ? FindStringW(start, *text) : -1;
}

int CUnicodeCombobox::FindStringExactW(int start, std::u16string_view text) const
{
    return qx::appui::FindComboText(*this, start, ToQString(text), true);
}

int CUnicodeCombobox::FindStringExactUtf8(int start, std::string_view utf8) const
{
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    return text ? FindStringExactW(start, *text) : -1;
}

int CUnicodeCombobox::SelectStringW(int start, std::u16string_view text)
{
    const int index = FindStringW(start, text);
    if (index >= 0)
        setCurrentIndex(index);
    return index;
}

int CUnicodeCombobox::SelectStringUtf8(int start, std::string_view utf8)
{
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    return text ? SelectStringW(start, *text) : -1;
}

int CUnicodeCombobox::GetLBTextW(int index, std::u16string& text) const
{
    if (index < 0 || index >= count()) {
        text.clear();
        return -1;
    }
    text = qx::ui::ToU16(itemText(index));
    // "abc" gives 6 here, two bytes per UTF-16 unit, and 3 from GetLBTextUtf8.
    return int(text.size() * sizeof(char16_t));
}

int CUnicodeCombobox::GetLBTextUtf8(int index, std::string& utf8) const
{
    if (index < 0 || index >= count()) {
        utf8.clear();
        return -1;
    }
    utf8 = qx::ui::ToUtf8(itemText(index));
    return int(utf8.size());
}

int CUnicodeCombobox::SetSorted(bool sorted)
{
    // Items already present are not reordered, so set this before adding any if AddStringW's
    // halving is to find the right place.
    m_bSorted = sorted;
    update();
    return 0;
}

void CUnicodeCombobox::showPopup()
{
    qx::appui::SetDropRows(*this, qx::appui::VisibleDropRows(m_nVisibleItems, count()));
    QComboBox::showPopup();
}
