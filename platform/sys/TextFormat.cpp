/*
 * Fills printf-style conversions from arguments that carry their own type. FormatText copies plain
 * text and passes what follows a '%' to ParseSpec, which describes the conversion in a Spec. Fill
 * compares it with the argument's kind and has the number or text written, and Pad brings the
 * result to the width. The argument index also moves past conversions that could not be filled, so
 * the later ones keep their own arguments. Numbers go through std::to_chars, which ignores the
 * locale.
 */
#include "platform/sys/TextFormat.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/sys/Utf16.h"

namespace qx::platform {

namespace {

// Limits how much output a few characters of format can demand, and with it the buffer in
// FormatFloating.
constexpr int kMaxField = 512;

struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    // -1 means no precision was given, which differs from 0: "%d" prints a zero, "%.0d" prints
    // nothing for it.
    int precision = -1;
    int bits = 32;  // of u o x X for a negative argument
    char type = 0;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads digits at format[i]; false when there are more than the field limit allows.
bool ReadNumber(std::string_view format, std::size_t& i, int& value)
{
    // Set even when no digit follows, so "%.f" gets precision 0 and not the default.
    value = 0;
    while (i < format.size() && IsDigit(format[i])) {
        value = value * 10 + (format[i] - '0');
        // Checked after each digit, so the value never exceeds 5129 (512 * 10 + 9) and cannot
        // overflow however long the digits run.
        if (value > kMaxField)
            return false;
        ++i;
    }
    return true;
}

// Parses the conversion after '%' at format[i]; i moves past it. False (i unchanged)
// when it is not a conversion this formatter fills.
bool ParseSpec(std::string_view format, std::size_t& i, Spec& spec, bool& takesArgument)
{
    // Works on a copy, as i may move only on success.
    std::size_t k = i;
    takesArgument = false;
    // Flags come in any order and may repeat. A zero here is a flag, not part of the width: "%05d"
    // gives zero fill and width 5.
    for (; k < format.size(); ++k) {
        char c = format[k];
        if (c == '-') spec.left = true;
        else if (c == '+') spec.plus = true;
        else if (c == ' ') spec.space = true;
        else if (c == '0') spec.zero = true;
        else if (c == '#') spec.alt = true;
        else break;
    }
    // A '*' is no digit, so it ends up as the type letter further down, where it is in neither
    // list: no conversion, no argument taken.
    if (!ReadNumber(format, k, spec.width))
        return false;
    if (k < format.size() && format[k] == '.') {
        ++k;
        if (!ReadNumber(format, k, spec.precision))
            return false;
    }
    std::string_view rest = format.substr(k);
    // The longer forms are tested first; otherwise "hh" would match as "h" and leave the second h
    // as the type.
    if (rest.starts_with("hh")) { spec.bits = 8; k += 2; }
    else if (rest.starts_with("h")) { spec.bits = 16; k += 1; }
    else if (rest.starts_with("ll")) { spec.bits = 64; k += 2; }
    else if (rest.starts_with("I64")) { spec.bits = 64; k += 3; }
    else if (rest.starts_with("l") || rest.starts_with("L")) { k += 1; }  // long is 32 bits on the old platform
    else if (rest.starts_with("z") || rest.starts_with("j") || rest.starts_with("t")) { spec.bits = 64; k += 1; }
    // The text ends inside the conversion, as in "100 %5"; it stays literal.
    if (k >= format.size())
        return false;
    spec.type = format[k];
    static constexpr std::string_view kFilled = "diuoxXcsSfFeEgG";
    static constexpr std::string_view kLiteral = "npaA";
    if (kFilled.find(spec.type) != std::string_view::npos) {
        takesArgument = true;
        i = k + 1;
        return true;
    }
    if (kLiteral.find(spec.type) != std::string_view::npos)
        takesArgument = true;  // printf would take one: so does the literal conversion
    return false;
}

// Left alignment overrides zero fill. Zeros go between prefix and body: "%05d" with -42 has prefix
// "-", body "42" and fill 2, giving "-0042". A body longer than the width is not cut.
void Pad(std::string& out, std::string_view prefix, std::string_view body, const Spec& spec, bool zeroAllowed)
{
    std::size_t length = prefix.size() + body.size();
    // Compared before subtracting, since the unsigned difference would wrap.
    std::size_t fill = static_cast<std::size_t>(spec.width) > length ? static_cast<std::size_t>(spec.width) - length : 0;
    if (spec.left) {
        out += prefix;
        out += body;
        out.append(fill, ' ');
    } else if (spec.zero && zeroAllowed) {
        out += prefix;
        out.append(fill, '0');
        out += body;
    } else {
        out.append(fill, ' ');
        out += prefix;
        out += body;
    }
}

void FormatInteger(std::string& out, const Spec& spec, const FormatArg& arg)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    bool isSigned = spec.type == 'd' || spec.type == 'i';
    if (arg.GetKind() == FormatArg::Kind::Signed) {
        std::int64_t v = arg.GetSigned();
        if (isSigned) {
            negative = v < 0;
            // Negated as unsigned, because the smallest 64-bit value has no positive signed
            // counterpart.
            magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        } else {
            // Cuts the two's complement to the length's width: -1 prints as ffffffff with "%x" and
            // as ff with "%hhx". A shift by 64 would be undefined, so 64 bits skip the mask.
            magnitude = static_cast<std::uint64_t>(v);
            if (spec.bits < 64)
                magnitude &= (std::uint64_t(1) << spec.bits) - 1;
        }
    } else {
        // An unsigned argument keeps its full value whatever the length says, and is never
        // negative, even with "%d".
        magnitude = arg.GetUnsigned();
    }
    int base = spec.type == 'o' ? 8 : spec.type == 'x' || spec.type == 'X' ? 16 : 10;
    // Octal is the longest form here, 22 digits for 64 bits, so ec needs no check.
    char buffer[80];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    std::string digits(buffer, end);
    if (spec.type == 'X') {
        for (char& c : digits)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
    }
    if (spec.precision == 0 && magnitude == 0)
        digits.clear();
    // Precision is the least number of digits. The sign is not counted: "%.4d" with -7 gives
    // "-0007".
    if (spec.precision > 0 && digits.size() < static_cast<std::size_t>(spec.precision))
        digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    std::string prefix;
    if (negative)
        prefix = "-";
    else if (isSigned && spec.plus)
        prefix = "+";
    else if (isSigned && spec.space)
        prefix = " ";
    if (spec.alt && base == 16 && magnitude != 0)
        prefix += spec.type == 'X' ? "0X" : "0x";
    // Comes after the precision step, which may have put a zero in front already: "%#.3o" with 8
    // stays "010". It also restores the single zero that "%#.0o" lost above.
    if (spec.alt && base == 8 && (digits.empty() || digits[0] != '0'))
        digits.insert(0, "0");
    // A given precision turns zero fill off: "%08.3d" with 5 gives five blanks and "005".
    Pad(out, prefix, digits, spec, spec.precision < 0);
}

void FormatFloating(std::string& out, const Spec& spec, double value)
{
    // Setting this bit makes an ASCII letter lower case, so E and e share one path; the letters
    // are raised again at the end.
    char lower = static_cast<char>(spec.type | 0x20);
    bool upper = spec.type != lower;
    std::string prefix;
    // signbit also sees the sign of -0.0, which a comparison with zero would miss. The number is
    // then written without its sign, so that Pad can put zeros between the two.
    if (std::signbit(value) && !std::isnan(value))
        prefix = "-";
    else if (spec.plus)
        prefix = "+";
    else if (spec.space)
        prefix = " ";
    double magnitude = std::fabs(value);
    std::string body;
    bool finite = std::isfinite(value);
    if (!finite) {
        body = std::isnan(value) ? "nan" : "inf";
    } else {
        int precision = spec.precision < 0 ? 6 : spec.precision;
        std::chars_format form = lower == 'f' ? std::chars_format::fixed
                                 : lower == 'e' ? std::chars_format::scientific
                                                : std::chars_format::general;
        // General form counts significant digits, and zero of them is treated as one.
        if (lower == 'g' && precision == 0)
            precision = 1;
        // The largest double has 309 digits before the point, so 400 bytes beyond the precision
        // hold every form.
        std::string buffer(static_cast<std::size_t>(precision) + 400, '\0');
        auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, form, precision);
        body.assign(buffer.data(), end);
        // The point goes before the exponent: "%#.0e" with 5.0 turns "5e+00" into "5.e+00".
        if (spec.alt && body.find('.') == std::string::npos) {
            std::size_t e = body.find('e');
            body.insert(e == std::string::npos ? body.size() : e, ".");
        }
    }
    if (upper) {
        for (char& c : body)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    }
    // Infinity and NaN are filled with blanks, since zeros before them would make no sense.
    Pad(out, prefix, body, spec, finite);
}

// Fills one conversion; false when the argument does not fit it.
bool Fill(std::string& out, const Spec& spec, const FormatArg& arg)
{
    using Kind = FormatArg::Kind;
    Kind kind = arg.GetKind();
    bool integer = kind == Kind::Signed || kind == Kind::Unsigned;
    switch (spec.type) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        // Refused before anything is written, so FormatText can put the conversion there
        // unchanged.
        if (!integer)
            return false;
        FormatInteger(out, spec, arg);
        return true;
    case 'c': {
        if (!integer)
            return false;
        std::uint64_t cp = kind == Kind::Signed ? static_cast<std::uint64_t>(arg.GetSigned()) : arg.GetUnsigned();
        std::string body;
        // Compared at 64 bits, before the cast could cut a large value down to a valid character.
        // A negative number is huge as unsigned and so becomes U+FFFD too.
        AppendUtf8(body, cp <= 0x10FFFF ? static_cast<char32_t>(cp) : 0xFFFD);
        Pad(out, {}, body, spec, false);
        return true;
    }
    case 's': case 'S': {
        std::string text;
        if (kind == Kind::Text)
            text = std::string(arg.GetText());
        else if (kind == Kind::Wide)
            text = Utf16ToUtf8(arg.GetWide());
        else
            return false;
        // Cuts between characters, never inside one: "%.1s" keeps both bytes of a leading "ä".
        if (spec.precision >= 0)
            text.resize(Utf8PrefixBytes(text, static_cast<std::size_t>(spec.precision)));
        Pad(out, {}, text, spec, false);
        return true;
    }
    // ParseSpec lets only f F e E g G through to here. Integers are converted, so "%f" with 3
    // gives "3.000000"; beyond 2^53 they may be rounded.
    default:
        if (kind == Kind::Floating)
            FormatFloating(out, spec, arg.GetFloating());
        else if (kind == Kind::Signed)
            FormatFloating(out, spec, static_cast<double>(arg.GetSigned()));
        else if (kind == Kind::Unsigned)
            FormatFloating(out, spec, static_cast<double>(arg.GetUnsigned()));
        else
            return false;
        return true;
    }
}

}  // namespace

std::string FormatText(std::string_view format, const FormatArg* args, std::size_t count)
{
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        std::size_t start = i;
        std::size_t k = i + 1;
        Spec spec;
        bool takesArgument = false;
        bool filled = false;
        if (ParseSpec(format, k, spec, takesArgument)) {
            // With too few arguments the conversion stays literal.
            if (next < count)
                filled = Fill(out, spec, args[next]);
            // Advances even if Fill refused: "%d %s" with the texts "x" and "y" gives "%d y".
            ++next;
            if (filled) {
                i = k;
                continue;
            }
            out.append(format.substr(start, k - start));
            i = k;
            continue;
        }
        if (takesArgument)
            ++next;
        // Only the percent sign is written; reading goes on right behind it, so a real conversion
        // there still counts: "%5%d" with 7 gives "%5" and then "7".
        out += '%';
        i = start + 1;
    }
    return out;
}

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args)
{
    return FormatText(format, args.begin(), args.size());
}

}  // namespace qx::platform
