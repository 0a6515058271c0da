/*
 * Turns DateTime values into the fixed text of job files and job names, and reads such text back.
 * Writing goes through TwoDigits, which cuts the year to two digits. Parsing walks one position
 * through the text with Digits, checks each separator in between, and lets IsValidDateTime refuse
 * impossible dates at the end, so a caller gets a complete date or none.
 */
#include "jobrix/JobDates.h"

#include <charconv>

#include "jobrix/internal/Text.h"

namespace qx::jobrix {

namespace {

void TwoDigits(std::string& out, int value) {
    // The second modulo keeps a negative value inside 0 to 99, so both characters stay digits:
    // 2024 gives 24, and -3 gives 97.
    value = ((value % 100) + 100) % 100;
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// Reads 1 to maxDigits decimal digits at text[pos]; moves pos past them.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits) {
    std::size_t end = pos;
    while (end < text.size() && end - pos < maxDigits && text[end] >= '0' && text[end] <= '9') ++end;
    // With too few digits pos stays where it was; it moves only on success.
    if (end - pos < minDigits) return std::nullopt;
    int value = 0;
    std::from_chars(text.data() + pos, text.data() + end, value);
    pos = end;
    return value;
}

bool IsDateSeparator(char c) { return c == '.' || c == '/' || c == '-'; }

}  // namespace

std::string FormatJobDate(const DateTime& time) {
    std::string out;
    out.reserve(17);
    TwoDigits(out, time.day);
    out += '/';
    TwoDigits(out, time.month);
    out += '/';
    TwoDigits(out, time.year);
    out += ' ';
    TwoDigits(out, time.hour);
    out += ':';
    TwoDigits(out, time.minute);
    out += ':';
    TwoDigits(out, time.second);
    return out;
}

std::string DateStamp(const DateTime& time) {
    std::string out;
    TwoDigits(out, time.year);
    TwoDigits(out, time.month);
    TwoDigits(out, time.day);
    return out;
}

bool IsValidDateTime(const DateTime& t) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be checked before it indexes kDays below.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1) return false;
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    const int days = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
    return t.day <= days && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
           t.second <= 59;
}

std::optional<DateTime> ParseJobDate(std::string_view text) {
    text = TrimBlanks(text);
    DateTime t;
    std::size_t pos = 0;
    const auto day = Digits(text, pos, 1, 2);
    if (!day || pos >= text.size() || !IsDateSeparator(text[pos])) return std::nullopt;
    ++pos;
    const auto month = Digits(text, pos, 1, 2);
    if (!month || pos >= text.size() || !IsDateSeparator(text[pos])) return std::nullopt;
    ++pos;
    const std::size_t yearStart = pos;
    const auto year = Digits(text, pos, 2, 4);
    // Digits accepts two to four digits here, so a three-digit year such as "124" has to be
    // refused separately.
    if (!year || pos - yearStart == 3) return std::nullopt;
    t.day = *day;
    t.month = *month;
    // "49" becomes 2049 and "50" becomes 1950, while "1950" is taken as it stands.
    t.year = pos - yearStart == 4 ? *year : (*year < 50 ? 2000 + *year : 1900 + *year);
    if (pos < text.size()) {
        const std::size_t blanks = pos;
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        // Text straight after the year, as in "01/02/24x", is refused: at least one blank must
        // come before the time.
        if (pos == blanks) return std::nullopt;
        const auto hour = Digits(text, pos, 1, 2);
        if (!hour || pos >= text.size() || text[pos] != ':') return std::nullopt;
        ++pos;
        const auto minute = Digits(text, pos, 1, 2);
        if (!minute) return std::nullopt;
        t.hour = *hour;
        t.minute = *minute;
        if (pos < text.size()) {
            if (text[pos] != ':') return std::nullopt;
            ++pos;
            const auto second = Digits(text, pos, 1, 2);
            if (!second) return std::nullopt;
            t.second = *second;
        }
        // Nothing may follow the minutes or seconds; blanks at the end were trimmed at the start.
        if (pos != text.size()) return std::nullopt;
    }
    if (!IsValidDateTime(t)) return std::nullopt;
    return t;
}

}  // namespace qx::jobrix
