#include "controls/treectrl/TreeTexts.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "core/persist/TextHelpers.h"
#include "uikit/QtText.h"

namespace arbolix {
namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The conversions of the old formatted reader that the sort keys use, over UTF-16
// text, reading left to right; each returns false when its field cannot be read.
class FieldReader {
public:
    explicit FieldReader(std::u16string_view text) : m_text(text) {}

    void SkipBlanks()
    {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
    }
    // A literal of the format; a blank in the format takes any run of blanks.
    bool Literal(char16_t c)
    {
        if (IsBlank(c)) {
            SkipBlanks();
            return true;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // %Ns: up to width characters that are no blanks, after blanks.
    bool Word(std::size_t width, std::u16string_view& out)
    {
        SkipBlanks();
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_pos - start < width && !IsBlank(m_text[m_pos]))
            ++m_pos;
        out = m_text.substr(start, m_pos - start);
        return m_pos > start;
    }
    // %Nd: a decimal integer of at most width characters (sign included).
    bool Integer(std::size_t width, int64_t& out)
    {
        SkipBlanks();
        std::size_t end = std::min(m_text.size(), m_pos + width);
        std::size_t p = m_pos;
        bool negative = false;
        if (p < end && (m_text[p] == u'+' || m_text[p] == u'-'))
            negative = m_text[p++] == u'-';
        const std::size_t digits = p;
        int64_t value = 0;
        while (p < end && IsDigit(m_text[p]))
            value = value * 10 + (m_text[p++] - u'0');
        if (p == digits)
            return false;
        m_pos = p;
        out = negative ? -value : value;
        return true;
    }
    // %f: the longest number at the start (sign, digits, point, digits, exponent).
    bool Number(double& out)
    {
        SkipBlanks();
        std::string ascii;
        std::size_t p = m_pos;
        if (p < m_text.size() && (m_text[p] == u'+' || m_text[p] == u'-'))
            ascii += static_cast<char>(m_text[p++]);
        std::size_t digits = 0;
        while (p < m_text.size() && IsDigit(m_text[p])) {
            ascii += static_cast<char>(m_text[p++]);
            ++digits;
        }
        if (p < m_text.size() && m_text[p] == u'.') {
            ascii += '.';
            ++p;
            while (p < m_text.size() && IsDigit(m_text[p])) {
                ascii += static_cast<char>(m_text[p++]);
                ++digits;
            }
        }
        if (digits == 0)
            return false;
        if (p + 1 < m_text.size() && (m_text[p] == u'e' || m_text[p] == u'E')) {
            std::size_t q = p + 1;
            std::string exponent = "e";
            if (q < m_text.size() && (m_text[q] == u'+' || m_text[q] == u'-'))
                exponent += static_cast<char>(m_text[q++]);
            if (q < m_text.size() && IsDigit(m_text[q])) {
                while (q < m_text.size() && IsDigit(m_text[q]))
                    exponent += static_cast<char>(m_text[q++]);
                ascii += exponent;
                p = q;
            }
        }
        const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
        double value = 0.0;
        const auto result = std::from_chars(first, ascii.data() + ascii.size(), value);
        if (result.ec == std::errc::result_out_of_range)
            value = ascii[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        else if (result.ec != std::errc())
            return false;
        m_pos = p;
        out = value;
        return true;
    }

private:
    std::u16string_view m_text;
    std::size_t m_pos = 0;
};

// One converted field of Scan.
struct ScannedField {
    std::u16string_view word;  // %Ns
    int64_t integer = 0;       // %Nd
    double number = 0.0;       // %f
};

// Reads text by a format of the old formatted reader: %Ns (a word of at most N
// characters), %Nd (a decimal integer of at most N characters), %f (a number), a blank
// (any run of blanks) and literal characters. Returns how many fields were converted
// before the first that failed, as that reader did.
std::size_t Scan(std::u16string_view text, std::string_view format, ScannedField* fields, std::size_t capacity)
{
    FieldReader reader(text);
    std::size_t count = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            if (!reader.Literal(static_cast<char16_t>(format[i])))
                return count;
            continue;
        }
        std::size_t width = 0;
        while (i + 1 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9')
            width = width * 10 + static_cast<std::size_t>(format[++i] - '0');
        if (count == capacity || i + 1 >= format.size())
            return count;
        ScannedField& field = fields[count];
        bool ok = false;
        switch (format[++i]) {
        case 's':
            ok = reader.Word(width ? width : std::u16string_view::npos, field.word);
            break;
        case 'd':
            ok = reader.Integer(width ? width : 32, field.integer);
            break;
        case 'f':
            ok = reader.Number(field.number);
            break;
        default:
            break;
        }
        if (!ok)
            return count;
        ++count;
    }
    return count;
}

// The leading integer of a text as the old conversion read it: blanks, a sign, digits;
// 0 without digits. Saturates instead of overflowing.
int64_t LeadingInteger(std::u16string_view text)
{
    std::size_t p = 0;
    while (p < text.size() && IsBlank(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == u'+' || text[p] == u'-'))
        negative = text[p++] == u'-';
    int64_t value = 0;
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 10 - 10;
    while (p < text.size() && IsDigit(text[p])) {
        if (value < kLimit)
            value = value * 10 + (text[p] - u'0');
        ++p;
    }
    return negative ? -value : value;
}

// A number truncated towards zero; 0 for what no 64-bit integer holds.
int64_t Truncated(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return 0;
    return static_cast<int64_t>(value);
}

bool IsLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "dd.mm.yyyy hh:mm" as minutes since year 0 for comparing; none when the five fields
// cannot be read or form no valid date and time.
std::optional<int64_t> ModificationMinutes(std::u16string_view text)
{
    ScannedField f[5];
    if (Scan(text, "%2s.%2s.%4s %2s:%2s", f, 5) != 5)
        return std::nullopt;
    const int64_t d = LeadingInteger(f[0].word), mo = LeadingInteger(f[1].word), y = LeadingInteger(f[2].word);
    const int64_t h = LeadingInteger(f[3].word), mi = LeadingInteger(f[4].word);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || h < 0 || h > 23 || mi < 0 || mi > 59)
        return std::nullopt;
    const int64_t monthDays = kDays[mo - 1] + (mo == 2 && IsLeapYear(y) ? 1 : 0);
    if (d < 1 || d > monthDays)
        return std::nullopt;
    return (((y * 12 + mo) * 31 + d) * 24 + h) * 60 + mi;
}

template <class T>
int Sign(T a, T b)
{
    return a > b ? 1 : (a < b ? -1 : 0);
}

std::u16string_view View(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

QString BaseName(const QString& text)
{
    const qsizetype open = text.lastIndexOf(u'(');
    if (open < 0)
        return text;
    const QString head = text.left(open).trimmed();
    return head.isEmpty() ? text : head;
}

QString SearchName(const QString& text)
{
    const qsizetype open = text.indexOf(u'(');
    return (open < 0 ? text : text.left(open)).trimmed();
}

QString FromHostText(std::u16string_view text)
{
    if (text.empty())
        return {};
    return qx::ui::ToQString(Utf8ToCStringW(CStringWToUtf8(text)));
}

std::u16string ToHostText(const QString& text)
{
    return Utf8ToCStringW(CStringWToUtf8(View(text)));
}

QString Quoted(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (QChar c : text) {
        if (c == u'\\' || c == u'"')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

bool MatchesPattern(const QString& nameText, const QString& patternText)
{
    const QString name = nameText.toLower();
    const QString pattern = patternText.toLower();
    qsizetype n = 0, p = 0;
    qsizetype star = -1, resume = 0;  // the last '*' and where its run would end next
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

int64_t MarkingTimeToMs(std::u16string_view text)
{
    // The minutes and seconds of a clock form are read as decimal numbers, so that a
    // leading zero ("1:08 min") is no octal prefix.
    ScannedField f[3];
    if (Scan(text, "%2d:%2d %1s", f, 3) == 3 && f[2].word == u"h")
        return f[0].integer * 3600000 + f[1].integer * 60000;
    if (Scan(text, "%2d:%2d %3s", f, 3) == 3 && f[2].word == u"min")
        return f[0].integer * 60000 + f[1].integer * 1000;
    if (Scan(text, "%2d:%2d %1s", f, 3) == 3 && f[2].word == u"s")
        return f[0].integer * 1000 + f[1].integer;
    if (Scan(text, "%f %1s", f, 2) == 2 && f[1].word == u"s")
        return Truncated(f[0].number * 1000.0);
    if (Scan(text, "%f %2s", f, 2) == 2)
        return Truncated(f[0].number);
    return 0;
}

int CompareModificationTimes(std::u16string_view a, std::u16string_view b)
{
    const std::optional<int64_t> left = ModificationMinutes(a);
    const std::optional<int64_t> right = ModificationMinutes(b);
    return left && right ? Sign(*left, *right) : 0;
}

int CompareVectorCounts(std::u16string_view a, std::u16string_view b)
{
    return Sign(LeadingInteger(a), LeadingInteger(b));
}

int CompareMarkingTimes(std::u16string_view a, std::u16string_view b)
{
    return Sign(MarkingTimeToMs(a), MarkingTimeToMs(b));
}

int CompareNames(const QString& a, const QString& b)
{
    const int result = QString::compare(b, a, Qt::CaseInsensitive);
    return result > 0 ? 1 : (result < 0 ? -1 : 0);
}

int CompareColumn(int column, const QString& a, const QString& b)
{
    switch (column) {
    case 1:
        return CompareModificationTimes(View(a), View(b));
    case 2:
        return CompareVectorCounts(View(a), View(b));
    case 3:
        return CompareMarkingTimes(View(a), View(b));
    default:
        return CompareNames(a, b);
    }
}

}  // namespace arbolix
