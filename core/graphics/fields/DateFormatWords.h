#pragma once
#include <string>
#include <vector>

namespace qx {

// The six format words the controller shows for a date (time false) or time field's
// item list: each item's code gives a word and the item's length the next item's
// place. Past the end, or at a code the list does not know, the word is "none" and
// every later word too.
std::vector<std::string> FormatWords(const int* items, int count, bool time);
// Whether those six words tell the whole item list: every item is covered by a
// known word (the data tree keeps a field's format as its words).
bool FormatWordsHoldAll(const int* items, int count, bool time);

}  // namespace qx
