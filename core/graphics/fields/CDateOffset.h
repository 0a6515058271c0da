#pragma once
#include <ctime>
#include <string>

// Offsets a date or time field adds to the clock. The value text of such a field
// carries them: six right-aligned 4-character decimals, seconds first.
struct CDateOffset {
    int years = 0;
    int months = 0;
    int days = 0;
    int weeks = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;

    friend bool operator==(const CDateOffset&, const CDateOffset&) = default;
};

// A broken-down time as the fields show it: year with four digits, month 1-12,
// ISO week, weekday 0 Sunday to 6 Saturday, day of year 0-based.
struct CTimeRecord {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int week = 0;
    int weekday = 0;
    int dayOfYear = 0;

    friend bool operator==(const CTimeRecord&, const CTimeRecord&) = default;

    // "day:month:year:hour:minute:second:week:weekday:dayOfYear:" in decimal.
    std::string ToText() const;
    // Reads the form ToText writes (the last ':' may be missing); false and
    // nothing changed when it does not read.
    bool FromText(const char* text);
};

// Reads six fields of exactly four characters (spaces, an optional '-', digits)
// in the order seconds, minutes, hours, days, months, years; weeks become 0.
// False, with `out` unchanged, when a field does not read.
bool ParseDateOffset(CDateOffset& out, const char* text);

// The limits an operator may enter for a job.
bool ValidateDateOffset(int years, int months, int days, int weeks, int hours, int minutes,
                        int seconds);

// ISO 8601 week number (1-53) of a broken-down time; reads tm_year, tm_yday and tm_wday.
int IsoWeekNumber(const struct tm& time);

namespace qx {

// The value text of a date field ("%4d" six times: seconds, minutes, hours,
// weeks * 7 + days, months, years). Longer than 24 characters when a field does
// not fit into four.
std::string FormatDateOffset(const CDateOffset& offset);

// The current local time (from the clock seam) moved by the offsets: the time
// part is added in seconds, then one date group applies (days and weeks, else
// months, else years) with the day pulled back to the end of a shorter target
// month. False, with the record of 1 January 1970, when no time can be had.
bool ComputeTimeRecord(const CDateOffset& offset, CTimeRecord& out);

// Fills the record from a broken-down local time.
CTimeRecord TimeRecordFromTm(const struct tm& time);

}  // namespace qx
