/*
 * Translates an array of numeric format codes into six words, filling up with "none". One scan
 * serves both public functions: it yields the words and the position it reached, which shows
 * whether six words covered the whole array. Date and time codes share one table and are told
 * apart by family.
 */
#include "core/graphics/fields/DateFormatWords.h"

namespace qx {

namespace {

// A name item runs up to and including the next code 39.
constexpr int kRunsToNameEnd = -1;
constexpr int kNameEnd = 39;

enum Family { kDate, kTime, kBoth };

struct FormatCode {
    int code;
    const char* word;
    // Counts array places, not letters: "d" takes up two items.
    int length;
    Family family;
};

constexpr FormatCode kCodes[] = {
    {1, "dd", 2, kDate},   {2, "d", 2, kDate},     {3, "dn", kRunsToNameEnd, kDate},
    {5, "ww", 2, kDate},   {7, "x", 1, kDate},     {8, "xn", kRunsToNameEnd, kDate},
    {10, "mm", 2, kDate},  {11, "m", 2, kDate},    {12, "mn", kRunsToNameEnd, kDate},
    {13, "y", 1, kDate},   {14, "yy", 2, kDate},   {16, "yyyy", 4, kDate},
    {17, "yn", kRunsToNameEnd, kDate},             {20, "jul", 3, kDate},
    {22, "ss", 2, kTime},  {23, "s", 2, kTime},    {25, "mm", 2, kTime},
    {26, "m", 2, kTime},   {28, "hh", 2, kTime},   {29, "h", 2, kTime},
    {32, "ha", 2, kTime},  {33, "a", 1, kTime},    {34, ".", 1, kBoth},
    {35, " ", 1, kBoth},   {36, "-", 1, kBoth},    {37, "/", 1, kBoth},
    {38, ":", 1, kBoth},
};

const FormatCode* Find(int code, bool time)
{
    for (const FormatCode& entry : kCodes) {
        // A date code in a time format finds nothing, and the reverse.
        if (entry.code == code && (entry.family == kBoth || (entry.family == kTime) == time))
            return &entry;
    }
    return nullptr;
}

// The words for the items, and the position after the last item they cover.
std::vector<std::string> Words(const int* items, int count, bool time, int& position)
{
    std::vector<std::string> words;
    position = 0;
    for (int i = 0; i < 6; ++i) {
        const FormatCode* entry = (items && position < count) ? Find(items[position], time) : nullptr;
        if (!entry) {
            // The position stays put, so after an unknown code the remaining words are "none" too.
            words.emplace_back("none");
            continue;
        }
        words.emplace_back(entry->word);
        if (entry->length != kRunsToNameEnd) {
            position += entry->length;
            continue;
        }
        // Items 3, 5, 5, 39, 34 give "dn" for the first four, and the scan goes on at 34.
        int end = position + 1;
        while (end < count && items[end] != kNameEnd)
            ++end;
        position = end + 1;
    }
    return words;
}

}  // namespace

std::vector<std::string> FormatWords(const int* items, int count, bool time)
{
    int position = 0;
    return Words(items, count, time, position);
}

bool FormatWordsHoldAll(const int* items, int count, bool time)
{
    int position = 0;
    Words(items, count, time, position);
    // A name without its closing code leaves the position at count + 1, hence not a test for
    // equality.
    return position >= count;
}

}  // namespace qx
