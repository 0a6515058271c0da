/*
 * Turns controller answers, file names and settings texts into checked values, and list choices
 * back into the texts to be written, without keeping any state between calls. ScanNumber takes one
 * number off the front of a view and leaves the rest, which lets the address, clock and resolution
 * readers walk through their separators. AnswerValue strips a keyword and cuts at the first blank;
 * the operating hours and the pump serial number are built on it. Input that does not qualify
 * comes back as nullopt or as a fixed fallback, so callers must know which of the two a function
 * uses.
 */
#include "app/config/pages/SystemRules.h"

#include "core/persist/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace qx::config {

namespace {

// Folds A to Z only, independent of the locale. The sizes are compared first because this form of
// std::equal reads as many characters from b as a has.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A "%d" field: blanks, an optional sign, digits; the rest of the text after it.
std::optional<long long> ScanNumber(std::string_view& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // from_chars accepts a leading '-' but not a '+', so the plus is stepped over by hand.
    if (i < text.size() && text[i] == '+')
        ++i;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // Having no digits and overflowing 64 bits both end here, with the caller's text unchanged.
    if (ec != std::errc())
        return std::nullopt;
    // Only a successful read consumes text: "12.5" gives 12 and leaves ".5" for the caller to go
    // on with.
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool IsLeapYear(long long year)
{
    // 2000 is a leap year by the 400 rule, 2100 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

int TimeZoneIndex(std::string_view code)
{
    // The spellings the controller has been seen to store, by list index.
    struct Spelling {
        const char* code;
        int index;
    };
    // The comparison is exact, hence both cases of a code. Several codes share an index, so
    // reading and writing are not symmetrical: "CET" reads as 5, and TimeZoneCode(5) gives "MET".
    // "UTC" has no row and reaches 0 through the fallback.
    static constexpr Spelling kRead[] = {{"Brazil/East", 1}, {"EST", 2}, {"est", 2}, {"Hongkong", 3},
                                         {"GMT", 4},         {"gmt", 4}, {"MET", 5}, {"met", 5},
                                         {"CET", 5},         {"cet", 5}, {"EET", 6}, {"eet", 6}};
    for (const Spelling& spelling : kRead)
        if (code == spelling.code)
            return spelling.index;
    return 0;
}

const char* TimeZoneCode(int index)
{
    if (index < 0 || index >= static_cast<int>(kTimeZones.size()))
        return kTimeZones[0].code;
    return kTimeZones[static_cast<std::size_t>(index)].code;
}

int ControllerLanguageIndex(std::string_view code)
{
    // The position in kControllerLanguages is the index itself, so reordering that table changes
    // what a stored index means. An unknown code yields 0, the "DE" row, while
    // ControllerLanguageCode falls back to "EN".
    for (std::size_t i = 0; i < kControllerLanguages.size(); ++i)
        if (code == kControllerLanguages[i].code)
            return static_cast<int>(i);
    return 0;
}

const char* ControllerLanguageCode(int index)
{
    if (index < 0 || index >= static_cast<int>(kControllerLanguages.size()))
        return "EN";
    return kControllerLanguages[static_cast<std::size_t>(index)].code;
}

std::optional<Address> ParseAddress(std::string_view text)
{
    Address address{};
    // Each pass takes a dot, except before the first part, and then a number. As ScanNumber skips
    // blanks, "10. 0.0.1" is accepted too; what follows the fourth number is not looked at.
    for (std::size_t part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
        const auto value = ScanNumber(text);
        // The range is tested on the 64-bit value, before the cast to int could cut it.
        if (!value || *value < 0 || *value > 255)
            return std::nullopt;
        address[part] = static_cast<int>(*value);
    }
    return address;
}

std::string FormatAddress(const Address& address)
{
    std::string text;
    for (std::size_t part = 0; part < 4; ++part) {
        if (part > 0)
            text += '.';
        text += qx::FormatInt(address[part]);
    }
    return text;
}

bool IsValidIpAddress(const Address& address)
{
    return address != Address{0, 0, 0, 0};
}

bool IsValidSubnetMask(const Address& address)
{
    if ((address[0] & 0x80) == 0 || (address[3] & 0x01) != 0)
        return false;
    std::uint32_t bits = 0;
    for (const int part : address)
        bits = (bits << 8) | static_cast<std::uint32_t>(part & 0xFF);
    // Ones then zeros: the inverted mask plus one is a power of two.
    const std::uint32_t inverted = ~bits;
    return (inverted & (inverted + 1)) == 0;
}

std::optional<ClockReading> ParseClockAnswer(std::string_view answer)
{
    constexpr std::string_view kPrefix = "GetDSTCustomTime:";
    if (answer.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    answer.remove_prefix(kPrefix.size());
    // The eighth number is the validity flag. It starts at 1 so that an answer with only seven
    // fields counts as valid.
    long long numbers[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    int count = 0;
    // Reading stops at the first missing number or missing ':'. The count afterwards tells whether
    // the seven required fields were there.
    while (count < 8) {
        const auto value = ScanNumber(answer);
        if (!value)
            break;
        numbers[count++] = *value;
        if (answer.empty() || answer.front() != ':')
            break;
        answer.remove_prefix(1);
    }
    if (count < 7 || numbers[7] == 0)
        return std::nullopt;
    const long long year = numbers[0], month = numbers[1], day = numbers[2];
    if (year < 1970 || year > 2037 || month < 0 || month > 12 || day < 0 || day > 31 || numbers[3] < 0 ||
        numbers[3] > 24 || numbers[4] < 0 || numbers[4] > 60 || numbers[5] < 0 || numbers[5] > 60)
        return std::nullopt;
    // The pickers show calendar times only.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be at least 1 before it is used below as an index into kDays.
    if (month < 1 || day < 1 || numbers[3] > 23 || numbers[4] > 59 || numbers[5] > 59)
        return std::nullopt;
    // February gets its extra day here: 29 February passes for 2024 and fails for 2023.
    if (day > kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0))
        return std::nullopt;
    ClockReading reading;
    reading.year = static_cast<int>(year);
    reading.month = static_cast<int>(month);
    reading.day = static_cast<int>(day);
    reading.hour = static_cast<int>(numbers[3]);
    reading.minute = static_cast<int>(numbers[4]);
    reading.second = static_cast<int>(numbers[5]);
    reading.daylightSaving = numbers[6] != 0;
    return reading;
}

std::string SetCustomTimeCommand(int year, int month, int day, int hour, int minute, int second)
{
    std::string command = "SetCustomTime:";
    // The last number is followed by ':' as well. The values are written as given, without a range
    // check.
    for (const int value : {year, month, day, hour, minute, second})
        command += qx::FormatInt(value) + ":";
    return command;
}

std::optional<std::string> AnswerValue(std::string_view answer, std::string_view keyword)
{
    // A leading '0' refuses the answer before the keyword is even compared.
    if (answer.empty() || answer.front() == '0' || answer.substr(0, keyword.size()) != keyword)
        return std::nullopt;
    answer.remove_prefix(keyword.size());
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    // Blanks between keyword and value are skipped, so "OTAbs: 1234 x" gives "1234". An answer
    // with nothing but blanks after the keyword has begin equal to end and gives none.
    const auto begin = std::find_if_not(answer.begin(), answer.end(), blank);
    const auto end = std::find_if(begin, answer.end(), blank);
    if (begin == end)
        return std::nullopt;
    return std::string(begin, end);
}

std::optional<long long> LeadingNumber(std::string_view value)
{
    std::string_view rest = value;
    if (rest.empty())
        return 0;
    // ScanNumber reports "no digits" and "too large" alike. Testing for a digit first separates
    // them: "ab" gives 0 here, and only an overflow reaches the caller as nullopt.
    const bool hasDigit = (rest.front() >= '0' && rest.front() <= '9') ||
                          ((rest.front() == '-' || rest.front() == '+') && rest.size() > 1 && rest[1] >= '0' &&
                           rest[1] <= '9');
    if (!hasDigit)
        return 0;
    return ScanNumber(rest);
}

std::optional<long long> OperatingHours(std::string_view answer, std::string_view keyword, long long divisor)
{
    const auto value = AnswerValue(answer, keyword);
    if (!value)
        return std::nullopt;
    const auto number = LeadingNumber(*value);
    // A zero divisor is refused, since an integer division by it is undefined.
    if (!number || divisor == 0)
        return std::nullopt;
    // The division drops the remainder: 7199 seconds with a divisor of 3600 are 1 hour.
    return *number / divisor;
}

std::string OperatingHoursText(std::string_view answer, std::string_view keyword, long long divisor)
{
    const auto hours = OperatingHours(answer, keyword, divisor);
    // A value without digits still counts as a number, so "OTAbs:ab" shows "0 h" and not "Error".
    return hours ? qx::FormatInt(*hours) + " h" : std::string("Error");
}

bool IsResetAnswerAccepted(std::string_view answer)
{
    return !answer.empty() && answer.front() == '1';
}

bool IsPowerChangeDelayValid(double seconds)
{
    // NaN fails both comparisons and is therefore refused.
    return seconds >= 0.0 && seconds <= kMaxPowerChangeDelay;
}

bool IsStandbyDelayValid(long long seconds, long long maximum)
{
    return seconds >= 1 && seconds <= maximum;
}

bool IsLanguageFileName(std::string_view fileName)
{
    constexpr std::string_view kPrefix = "QXLG_", kSuffix = ".lang";
    // The exact length is checked first: 5 + 3 + 5 characters, as in "QXLG_DEU.lang". The substr
    // positions after it rely on that, since the subtraction would wrap for a shorter name.
    return fileName.size() == kPrefix.size() + 3 + kSuffix.size() &&
           EqualsNoCase(fileName.substr(0, kPrefix.size()), kPrefix) &&
           EqualsNoCase(fileName.substr(fileName.size() - kSuffix.size()), kSuffix);
}

std::vector<std::string> BuildLanguageList(const std::vector<std::string>& languageFiles)
{
    // The first row of kProgramLanguages must stay German, because it is entered here without a
    // file.
    std::vector<std::string> rows{kProgramLanguages[0].name};
    for (const std::string& file : languageFiles) {
        if (!IsLanguageFileName(file))
            continue;
        // The fixed offsets hold because IsLanguageFileName has accepted the name.
        const std::string_view code = std::string_view(file).substr(5, 3);
        // The search through rows keeps a language from appearing twice, for instance when its
        // file names differ only in case or when German has a file as well.
        for (const ProgramLanguage& language : kProgramLanguages)
            if (EqualsNoCase(code, language.code) &&
                std::find(rows.begin(), rows.end(), language.name) == rows.end())
                rows.push_back(language.name);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

namespace {

// The table's row of the code between a "ResourceDLL" text's first '_' and first '.'.
const ProgramLanguage* LanguageOfLibrary(std::string_view resourceDll)
{
    const std::size_t underscore = resourceDll.find('_');
    const std::size_t dot = resourceDll.find('.');
    // The dot must come after the underscore, or the length computed below would wrap. In
    // "QXLG_DEU.dll" they stand at 8 and 4, which leaves the three characters from 5.
    if (underscore == std::string_view::npos || dot == std::string_view::npos || dot <= underscore)
        return nullptr;
    const std::string_view code = resourceDll.substr(underscore + 1, dot - underscore - 1);
    // Iterating by reference matters: the returned pointer refers to the table itself and stays
    // valid after the call.
    for (const ProgramLanguage& language : kProgramLanguages)
        if (EqualsNoCase(code, language.code))
            return &language;
    return nullptr;
}

}  // namespace

std::string LanguageNameOfLibrary(std::string_view resourceDll)
{
    const ProgramLanguage* language = LanguageOfLibrary(resourceDll);
    return language ? language->name : std::string();
}

std::string LocaleOfLibrary(std::string_view resourceDll)
{
    const ProgramLanguage* language = LanguageOfLibrary(resourceDll);
    return language ? language->locale : std::string();
}

std::string LibraryOfLanguage(std::string_view name)
{
    // The name must match exactly, case included.
    for (const ProgramLanguage& language : kProgramLanguages)
        if (name == language.name)
            return std::string("QXLG_") + language.code + ".dll";
    return std::string(name);
}

std::vector<std::string> BuildResolutionList(int workWidth, int workHeight)
{
    std::vector<std::string> list{qx::FormatInt(workWidth) + "x" + qx::FormatInt(workHeight)};
    // Both comparisons are strict, so a work area of exactly 1280x1024 is listed once, as the
    // first entry, followed by the three smaller sizes.
    for (const auto& [width, height] : {std::pair{1280, 1024}, {1152, 864}, {1024, 768}, {800, 600}})
        if (workWidth > width && workHeight > height)
            list.push_back(qx::FormatInt(width) + "x" + qx::FormatInt(height));
    return list;
}

std::pair<int, int> ParseResolution(std::string_view text)
{
    const auto width = ScanNumber(text);
    if (width && !text.empty() && text.front() == 'x') {
        text.remove_prefix(1);
        const auto height = ScanNumber(text);
        // The upper limit keeps both numbers within int for the casts.
        if (height && *width > 0 && *height > 0 && *width <= 100000 && *height <= 100000)
            return {static_cast<int>(*width), static_cast<int>(*height)};
    }
    return {800, 600};
}

int ModeOfText(std::string_view text, const std::array<std::string, 3>& modeTexts)
{
    for (std::size_t i = 0; i < modeTexts.size(); ++i)
        if (text == modeTexts[i])
            return static_cast<int>(i);
    return -1;
}

std::optional<std::array<std::string, 6>> ParseVersionAnswer(std::string_view answer)
{
    if (answer.empty())
        return std::nullopt;
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        // Empty fields are kept, so "a::b" splits into three and later fields keep their
        // positions.
        const std::size_t colon = answer.find(':', start);
        fields.push_back(answer.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    std::size_t first = 0;
    // With "V:0:a:b:c:d:e:f:g" counting starts at a, and the result is a, b, c, "d-e", f, g.
    if (fields.front() == "V")
        first = 2;
    const auto field = [&](std::size_t index) -> std::optional<std::string> {
        // A field that is missing gives none and leaves kNoValue in its slot, whereas an empty one
        // overwrites it with an empty text.
        if (first + index >= fields.size())
            return std::nullopt;
        return std::string(fields[first + index]);
    };
    std::array<std::string, 6> out;
    out.fill(kNoValue);
    for (const auto& [slot, index] : {std::pair<std::size_t, std::size_t>{0, 0}, {1, 1}, {2, 2}, {4, 5}, {5, 6}})
        if (const auto text = field(index))
            out[slot] = *text;
    // With only the fourth field present the text ends in the dash, as in "d-".
    const auto fm1 = field(3), fm2 = field(4);
    if (fm1 || fm2)
        out[3] = fm1.value_or("") + "-" + fm2.value_or("");
    return out;
}

std::string PumpSerialText(std::string_view answer)
{
    const auto value = AnswerValue(answer, "PCSer:");
    return value ? *value : std::string(kNoValue);
}

std::optional<int> FitFontHeight(int start, int width, int height,
                                 const std::function<std::pair<int, int>(int)>& measure)
{
    // The sign of start is kept: -12 tries -12, -11 and so on to -1, and 12 counts down to 1. A
    // start of 0 measures nothing and gives none.
    const int step = start < 0 ? 1 : -1;
    for (int size = start; size != 0; size += step) {
        const auto [textWidth, textHeight] = measure(size);
        if (textWidth <= width && textHeight <= height)
            return size;
    }
    return std::nullopt;
}

}  // namespace qx::config
