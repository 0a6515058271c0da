#pragma once
#include <optional>
#include <string>
#include <string_view>

// Local dates and times of job settings and log entries, and their text forms.

namespace qx::jobrix {

// A local date and time to the second; all zero when unset.
struct DateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    constexpr auto operator<=>(const DateTime&) const = default;
};

// "DD/MM/YY hh:mm:ss": day, month, two-digit year, hours 00 to 23, each two digits. Job files
// and the job log write dates this way, whatever the locale.
std::string FormatJobDate(const DateTime& time);

// "YYMMDD", the date part of a new job's name.
std::string DateStamp(const DateTime& time);

// A date as job files hold it, blanks around it allowed: day, month and year separated by
// ".", "/" or "-" (two- or four-digit year; 00-49 are 2000-2049, 50-99 are 1950-1999), then
// optionally blanks and hh:mm or hh:mm:ss. None for anything else and for impossible dates.
std::optional<DateTime> ParseJobDate(std::string_view text);

bool IsValidDateTime(const DateTime& time);

}  // namespace qx::jobrix
