#pragma once
#include "core/graphics/fields/CDateOffset.h"

#include <string>
#include <vector>

namespace qx {

// The four name lists of a date field, in this order.
enum DateNameKind { kDayNames = 0, kWeekdayNames = 1, kMonthNames = 2, kYearNames = 3 };

// The format item codes that show the next character of a name.
constexpr int kDateNameItem[4] = {3, 8, 12, 17};
constexpr int kDateEndOfName = 39;
constexpr int kDateMaxItem = 39;

struct DateNames {
    // Null when the field has no such list.
    const std::vector<std::string>* lists[4] = {nullptr, nullptr, nullptr, nullptr};
    // Items in one run of a name.
    int widths[4] = {0, 0, 0, 0};
};

// The text the items show for the record (UTF-8). Each name kind walks its
// selected name character by character (UTF-8 sequences kept whole), returning
// to the first character after `width` items.
std::string ComposeDateText(const int* items, int count, const CTimeRecord& record,
                            const DateNames& names);

}  // namespace qx
