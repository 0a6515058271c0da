/*
 * Adapts UTF-16 and UTF-8 calls to the ListCtrlBase operations, which do the actual list work. The
 * simple overloads build a record whose mask names just the fields they fill. The UTF-8 forms
 * convert the text first and reach the base only when that succeeded, so a failed conversion
 * leaves the list as it was. Reading goes the other way: the cell's QString is cut to
 * kMaxItemText, then converted.
 */
#include "app/ui/controls/CUnicodeListCtrl.h"

#include <optional>

#include "core/persist/Utf.h"
#include "uikit/QtText.h"

using namespace qx::appui;

CUnicodeListCtrl::CUnicodeListCtrl(QWidget* parent) : ListCtrlBase(parent) {}

int CUnicodeListCtrl::InsertColumnW(int column, const LvColumnW& record)
{
    return InsertColumn(column, record);
}

int CUnicodeListCtrl::InsertColumnW(int column, std::u16string_view heading, int format, int width, int subItem)
{
    // The mask grows with the arguments given: heading and format alone make 0x1 | 0x4 = 0x5, a
    // width of 80 makes it 0x7, and a sub-item as well 0xF. Only -1 means "not given", so a width
    // of 0 is passed on as a real width.
    LvColumnW record;
    record.mask = LVCF_FMT | LVCF_TEXT;
    record.fmt = format;
    record.text.assign(heading);
    // The width given is kept (the class library's own InsertColumn does so too).
    if (width != -1) {
        record.mask |= LVCF_WIDTH;
        record.cx = width;
    }
    if (subItem != -1) {
        record.mask |= LVCF_SUBITEM;
        record.iSubItem = subItem;
    }
    return InsertColumn(column, record);
}

bool CUnicodeListCtrl::SetColumnW(int column, const LvColumnW& record)
{
    return SetColumn(column, record);
}

int CUnicodeListCtrl::InsertItemW(const LvItemW& record)
{
    return InsertItem(record);
}

int CUnicodeListCtrl::InsertItemW(int item, std::u16string_view text)
{
    LvItemW record;
    // Only the text counts here; image, state and item data stay at their defaults, with their
    // mask bits clear.
    record.mask = LVIF_TEXT;
    record.iItem = item;
    record.text.assign(text);
    return InsertItem(record);
}

int CUnicodeListCtrl::InsertItemUtf8(const LvItemUtf8& record)
{
    LvItemW wide;
    // The mask is copied unchanged, so it must describe the UTF-8 record exactly as it would a
    // UTF-16 one.
    wide.mask = record.mask;
    wide.iItem = record.iItem;
    wide.iSubItem = record.iSubItem;
    wide.state = record.state;
    wide.stateMask = record.stateMask;
    wide.iImage = record.iImage;
    wide.lParam = record.lParam;
    // Without LVIF_TEXT the text is not looked at, so an item without text can be inserted
    // whatever the field holds. With it, a failed conversion returns before the insertion.
    if (record.mask & LVIF_TEXT) {
        std::optional<std::u16string> text = Utf8ToWide(record.text);
        if (!text)
            return -1;
        wide.text = std::move(*text);
    }
    return InsertItem(wide);
}

int CUnicodeListCtrl::InsertItemUtf8(int item, std::string_view utf8)
{
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    return text ? InsertItemW(item, *text) : -1;
}

bool CUnicodeListCtrl::SetItemTextW(int item, int subItem, std::u16string_view text)
{
    return SetItemText(item, subItem, qx::ui::ToQString(text));
}

bool CUnicodeListCtrl::SetItemTextUtf8(int item, int subItem, std::string_view utf8)
{
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    // The && stops before the cell is touched when the conversion failed.
    return text && SetItemTextW(item, subItem, *text);
}

int CUnicodeListCtrl::GetItemTextW(int item, int subItem, std::u16string& text) const
{
    // The cut is made on the QString, so the limit counts UTF-16 units and the result is at most
    // 259.
    text = qx::ui::ToU16(GetItemText(item, subItem).left(kMaxItemText));
    return int(text.size());
}

int CUnicodeListCtrl::GetItemTextUtf8(std::string& utf8, int item, int subItem) const
{
    // The limit applies before the conversion, but the count returned is in bytes: 259 letters "é"
    // give 518.
    utf8 = qx::ui::ToUtf8(GetItemText(item, subItem).left(kMaxItemText));
    return int(utf8.size());
}

int CUnicodeListCtrl::FindItemUtf8(const LvFindInfoUtf8& find, int start) const
{
    LvFindInfoW wide;
    wide.flags = find.flags;
    wide.lParam = find.lParam;
    // Either text flag calls for the conversion, LVFI_PARTIAL alone too. A search by item data
    // alone skips it and does not depend on the text field.
    if (find.flags & (LVFI_STRING | LVFI_PARTIAL)) {
        std::optional<std::u16string> text = Utf8ToWide(find.text);
        if (!text)
            return -1;
        wide.text = std::move(*text);
    }
    return FindItem(wide, start);
}
