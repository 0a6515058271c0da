#pragma once
#include <QComboBox>
#include <string>
#include <string_view>

// A combo box whose items are UTF-16 texts, each operation also in a UTF-8 form. A UTF-8
// text that is empty or not valid UTF-8 gives -1 and changes nothing. Results are those
// of the old control: an index, or -1 (CB_ERR). Its list opens m_nVisibleItems rows high
// (-1 or more than the items: as many rows as items; none: 4 rows).
class CUnicodeCombobox : public QComboBox {
public:
    explicit CUnicodeCombobox(QWidget* parent = nullptr);

    // Appends, or with the sort style inserts in case-insensitive order (after equal
    // texts); the new index.
    int AddStringW(std::u16string_view text);
    int AddStringUtf8(std::string_view utf8);
    // At index (-1: the end); -1 for an index past the end.
    int InsertStringW(int index, std::u16string_view text);
    int InsertStringUtf8(int index, std::string_view utf8);
    // The first item after `start` (-1: from the top) whose text begins with `text`, in
    // any case, going round to the top; -1 when none.
    int FindStringW(int start, std::u16string_view text) const;
    int FindStringUtf8(int start, std::string_view utf8) const;
    // The same for a whole text.
    int FindStringExactW(int start, std::u16string_view text) const;
    int FindStringExactUtf8(int start, std::string_view utf8) const;
    // Finds as FindStringW and selects; the index or -1 (selection unchanged).
    int SelectStringW(int start, std::u16string_view text);
    int SelectStringUtf8(int start, std::string_view utf8);
    // The item's text; -1 and an empty text for a missing item, else the length of the
    // UTF-16 text in bytes.
    int GetLBTextW(int index, std::u16string& text) const;
    // The item's text as UTF-8; -1 and an empty text for a missing item, else its length.
    int GetLBTextUtf8(int index, std::string& utf8) const;
    // The sort style, for the items added from now on; 0.
    int SetSorted(bool sorted);
    bool IsSorted() const { return m_bSorted; }

    // Rows of the drop-down list: 5 after construction; -1 all.
    int m_nVisibleItems = 5;

    void showPopup() override;

private:
    bool m_bSorted = false;
};

namespace qx::appui {

// The rows a list of `count` items opens with when `visibleItems` are asked: -1 or more
// than the items: the item count; 0 rows: 4.
int VisibleDropRows(int visibleItems, int count);

// A combo box's items compared as the old controls did: case-insensitive UTF-16.
int CompareNoCase(const QString& a, const QString& b);

// CB_FINDSTRING/CB_FINDSTRINGEXACT on any combo box: after `start`, round to it.
int FindComboText(const QComboBox& combo, int start, const QString& text, bool exact);

}  // namespace qx::appui
