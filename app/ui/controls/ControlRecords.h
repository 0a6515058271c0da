#pragma once
#include <cstdint>
#include <string>

// The item records of the extended combo box and the list control, as the old controls
// took them: a mask of the fields that count, then the fields. Each comes with a UTF-16
// text (…W) and a UTF-8 one (…Utf8). Item data (lParam) is a number or an id, never a
// pointer the control would own.

namespace qx::appui {

// Item texts are read as into the old controls' 260-character buffers.
inline constexpr int kMaxItemText = 259;

// Extended combo box items.
inline constexpr unsigned CBEIF_TEXT = 0x1, CBEIF_IMAGE = 0x2, CBEIF_SELECTEDIMAGE = 0x4, CBEIF_OVERLAY = 0x8,
                          CBEIF_INDENT = 0x10, CBEIF_LPARAM = 0x20;

template <class Text>
struct ComboBoxExItemT {
    unsigned mask = 0;
    int iItem = -1;  // -1: the end (insert), the edit field (get, set)
    Text text;
    int iImage = 0, iSelectedImage = 0, iOverlay = 0, iIndent = 0;
    std::intptr_t lParam = 0;
};
using ComboBoxExItemW = ComboBoxExItemT<std::u16string>;
using ComboBoxExItemUtf8 = ComboBoxExItemT<std::string>;

// List control columns.
inline constexpr unsigned LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8;
inline constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2;

template <class Text>
struct LvColumnT {
    unsigned mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;  // pixels
    Text text;
    int iSubItem = 0;
};
using LvColumnW = LvColumnT<std::u16string>;

// List control items.
inline constexpr unsigned LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8;
inline constexpr unsigned LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2;

template <class Text>
struct LvItemT {
    unsigned mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    unsigned state = 0, stateMask = 0;
    Text text;
    int iImage = 0;
    std::intptr_t lParam = 0;
};
using LvItemW = LvItemT<std::u16string>;
using LvItemUtf8 = LvItemT<std::string>;

// Searching a list control: by text (whole, case-insensitive), by its beginning
// (LVFI_PARTIAL with LVFI_STRING), or by item data; LVFI_WRAP goes on from the top.
inline constexpr unsigned LVFI_PARAM = 0x1, LVFI_STRING = 0x2, LVFI_PARTIAL = 0x8, LVFI_WRAP = 0x20;

template <class Text>
struct LvFindInfoT {
    unsigned flags = 0;
    Text text;
    std::intptr_t lParam = 0;
};
using LvFindInfoW = LvFindInfoT<std::u16string>;
using LvFindInfoUtf8 = LvFindInfoT<std::string>;

}  // namespace qx::appui
