#pragma once
#include <string>
#include <string_view>

#include "app/ui/controls/ListCtrlBase.h"

// The list control with UTF-16 texts, each text operation also in a UTF-8 form; a UTF-8
// text that is empty or not valid UTF-8 gives -1 (or false) and changes nothing. Texts
// are read as into the old 260-character buffers (at most 259 characters).
class CUnicodeListCtrl : public ListCtrlBase {
public:
    explicit CUnicodeListCtrl(QWidget* parent = nullptr);

    int InsertColumnW(int column, const qx::appui::LvColumnW& record);
    // Heading, format (LVCFMT_…), width in pixels (-1: the default) and sub-item.
    int InsertColumnW(int column, std::u16string_view heading, int format = qx::appui::LVCFMT_LEFT, int width = -1,
                      int subItem = -1);
    bool SetColumnW(int column, const qx::appui::LvColumnW& record);
    int InsertItemW(const qx::appui::LvItemW& record);
    int InsertItemW(int item, std::u16string_view text);
    int InsertItemUtf8(const qx::appui::LvItemUtf8& record);
    int InsertItemUtf8(int item, std::string_view utf8);
    bool SetItemTextW(int item, int subItem, std::u16string_view text);
    bool SetItemTextUtf8(int item, int subItem, std::string_view utf8);
    // The text's length in characters; 0 and an empty text for a missing cell.
    int GetItemTextW(int item, int subItem, std::u16string& text) const;
    int GetItemTextUtf8(std::string& utf8, int item, int subItem) const;
    int FindItemUtf8(const qx::appui::LvFindInfoUtf8& find, int start = -1) const;
    std::intptr_t GetItemData(int item) const { return ListCtrlBase::GetItemData(item); }
};
