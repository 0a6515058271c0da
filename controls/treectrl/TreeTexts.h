#pragma once
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

// The texts of the tree control: names with a suffix in parentheses, the 8-bit form
// of the host's texts, the selection list's quoting, search patterns and the sort
// keys of the item columns.

namespace arbolix {

// The text before its last '(' with blanks trimmed; a text without '(', or with
// nothing but blanks before it, is its own base name. "Fonts (3)" → "Fonts".
QString BaseName(const QString& text);

// The text before its first '(', trimmed: how the search dialog names rows.
QString SearchName(const QString& text);

// The host's 8-bit form: UTF-8 bytes carried one per UTF-16 unit through the thread's
// code page, which is UTF-8 here, so the units are the text itself. A text that does
// not survive that round trip (a lone surrogate) counts as empty.
QString FromHostText(std::u16string_view text);
std::u16string ToHostText(const QString& text);

// "text" with a backslash before every backslash and double quote.
QString Quoted(const QString& text);

// Whole-text match ignoring case: '*' any run (also none), '?' any one character.
bool MatchesPattern(const QString& name, const QString& pattern);

// A marking time as the time column shows it ("1:30 h", "2:15 min", "2.5 s",
// "350 ms") in milliseconds; 0 for a text that is none of these.
int64_t MarkingTimeToMs(std::u16string_view text);

// Sort comparisons of two items' texts of a column: 1 when a sorts after b, -1 before,
// 0 when equal or not comparable.
int CompareModificationTimes(std::u16string_view a, std::u16string_view b);  // "dd.mm.yyyy hh:mm"
int CompareVectorCounts(std::u16string_view a, std::u16string_view b);       // leading integers
int CompareMarkingTimes(std::u16string_view a, std::u16string_view b);
// Names, ignoring case, in the opposite direction to the other columns.
int CompareNames(const QString& a, const QString& b);
// The comparison of a column's texts (0 names, 1 times, 2 vectors, 3 marking times;
// other columns as names).
int CompareColumn(int column, const QString& a, const QString& b);

}  // namespace arbolix
