/*
 * Builds a random but repeatable label template as text, statement by statement, from a seed or
 * from a fuzzer's bytes. Every decision is drawn from one Choices stream, so adding, dropping or
 * moving a draw changes what follows it for the same input. Generator writes an optional head and
 * then a few units, and a unit may hold further units through Inner. State kept on the way narrows
 * later draws: the nesting depth, the number of layers declared, whether codes are allowed and
 * whether name lists were written. Statements reach the text through Out; the helpers that return
 * strings compose parts of a statement.
 */
#include "tests/support/templategen/TemplateGenerator.h"

#include <array>
#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

namespace qx::test {

// Named, not anonymous: fuzz targets' replay programs build many files as one.
namespace template_generator_detail {

// The choices: bytes given (a fuzzer's), then numbers of a seed (splitmix64, the same on
// every machine).
class Choices {
public:
    // Without bytes m_size stays 0, so Below takes each number from the seed at once.
    explicit Choices(std::uint64_t seed) : m_state(seed) {}
    Choices(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size)
    {
        // FNV-1a of the bytes: the seed of what follows them.
        std::uint64_t hash = 14695981039346656037ull;
        // With no bytes the loop does not run and the starting constant becomes the seed, so an
        // empty input still yields a template.
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ data[i]) * 1099511628211ull;
        // The seed depends on all the bytes, so changing one of them also changes every number
        // drawn after the bytes run out.
        m_state = hash;
    }

    // 0 .. n-1.
    std::uint32_t Below(std::uint32_t n)
    {
        // A choice with a single outcome uses up no byte and no seed number. This also keeps n = 0
        // away from the modulo below.
        if (n <= 1)
            return 0;
        if (m_pos < m_size) {
            std::uint64_t value = 0, span = 1;
            // Takes only as many bytes as n needs, the high byte first: one for n = 100, two for n
            // = 1001, where the bytes 1 and 2 give 258. If the input ends in the middle of a
            // number, the bytes read so far are used.
            while (span < n && m_pos < m_size) {
                value = value * 256 + m_data[m_pos++];
                span *= 256;
            }
            // The modulo keeps any byte valid: for n = 100 the byte 200 gives 0. The results are
            // not quite even, as 0 to 55 have three bytes each and 56 to 99 have two, which does
            // not matter for test data.
            return static_cast<std::uint32_t>(value % n);
        }
        return static_cast<std::uint32_t>(Next() % n);
    }

private:
    std::uint64_t Next()
    {
        // The state moves on by a constant and the shifts and multiplications mix a copy of it.
        // All of it is unsigned arithmetic, whose overflow wraps by definition, so the numbers do
        // not depend on the platform.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Borrowed from the caller, who must keep the bytes alive as long as this object draws from
    // them.
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    // Only grows. Once it reaches m_size, every later number comes from m_state.
    std::size_t m_pos = 0;
    std::uint64_t m_state = 0;
};

// A number `scaled` / 10^decimals in the C locale's form, without trailing zeros.
std::string Num(long long scaled, int decimals = 0)
{
    // The sign is kept apart from the digits because the whole part can be 0 and would lose it:
    // Num(-5, 1) has whole part 0 and still gives "-0.5".
    const bool negative = scaled < 0;
    unsigned long long v =
        negative ? static_cast<unsigned long long>(-scaled) : static_cast<unsigned long long>(scaled);
    unsigned long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    std::string text = (negative ? "-" : "") + std::to_string(v / unit);
    std::string fraction;
    unsigned long long rest = v % unit;
    // Taking one decimal place at a time keeps the zeros in front: 105 with two decimals leaves
    // the rest 5, which gives first '0' and then '5', so "1.05" and not "1.5".
    for (int i = 0; i < decimals; ++i) {
        unit /= 10;
        fraction += static_cast<char>('0' + rest / unit);
        rest %= unit;
    }
    // Num(120, 1) gives the fraction "0", which is trimmed to nothing, and the result is "12"
    // without a point.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

// cos and sin of whole-degree angles to five places, from a table: no floating point.
struct Turn {
    int degrees;
    const char* cos;
    const char* sin;
};
// Both strings of a row must belong to its angle. Negated works on the text alone, so zero has to
// be spelled "0" and a minus sign has to be the first character.
constexpr Turn kTurns[] = {
    {0, "1", "0"},
    {15, "0.96593", "0.25882"},
    {30, "0.86603", "0.5"},
    {45, "0.70711", "0.70711"},
    {60, "0.5", "0.86603"},
    {90, "0", "1"},
    {120, "-0.5", "0.86603"},
    {135, "-0.70711", "0.70711"},
    {180, "-1", "0"},
    {210, "-0.86603", "-0.5"},
    {270, "0", "-1"},
    {300, "0.5", "-0.86603"},
    {330, "0.86603", "-0.5"},
    {345, "0.96593", "-0.25882"},
};

std::string Negated(const char* number)
{
    // Turns the sign over in the text itself, "0.5" to "-0.5" and back, so no digit changes. Zero
    // is returned as it is, so that "-0" is never written.
    const std::string text = number;
    if (text == "0")
        return text;
    return text[0] == '-' ? text.substr(1) : "-" + text;
}

// Besides plain words there are characters that mean something outside a quoted text, such as
// commas, parentheses, a colon and a quote, and letters beyond ASCII. Quoted has to wrap each word
// before it goes into a template.
constexpr const char* kWords[] = {
    "LOT",        "SN",      "TYPE",    "Art.-Nr.",   "MADE IN GERMANY",
    "230V~ 50Hz", "IP65",    "MAX 16A", "Quorvantix", "CE",
    "Rev. B",     "PN 16",   "DN 50",   "Batch",      "Ø 12 mm",
    "Größe",      "±0,1 mm", "40 °C",   "µm",         "Made in EU",
    "Kunde:",     "QC OK",   "S/N:",    "2x M8",      "Öl",
    "Ä-Typ",      "50%",     "#4711",   "(A)",        "x=12,5",
    "A+B",        "1/2\"",
};

// Writes a single template. The text, the counters and the flags are never reset, so each template
// needs a Generator of its own, and the Choices it draws from must outlive it.
class Generator {
public:
    explicit Generator(Choices& choices) : r(choices) {}

    // Collects the statements in m_text and returns them. Of 100 templates about 25 start with a
    // full TEMPLATEPARAM, 15 with the bare keyword (20% of the other 75) and 60 with neither.
    std::string Template()
    {
        // The head: what the editor writes first, and the layers.
        if (Chance(25))
            Out("TEMPLATEPARAM(" + Num(Range(-50, 50)) + "," + Num(Range(-50, 50)) + ",1,1," + OnOff() + "," + OnOff() +
                ",0,0,0,0," + Num(Range(0, 1)) + ",0)");
        else if (Chance(20))
            Out("TEMPLATEPARAM");
        // Layers have to be declared before the units: as long as m_layers is 0, no unit refers to
        // a layer.
        if (Chance(30))
            Layers();
        if (Chance(80))
            Out("FONT(\"STAND-1L\"" + std::string(Chance(30) ? ",0" : "") + ")");
        // At least one unit and at most 13: 1 to 6, and in 30% of the templates 0 to 7 more. Units
        // nested inside these are not counted.
        const int units = 1 + static_cast<int>(r.Below(6)) + (Chance(30) ? static_cast<int>(r.Below(8)) : 0);
        for (int i = 0; i < units; ++i)
            Unit();
        return m_text;
    }

private:
    // --- choices --------------------------------------------------------------------------
    bool Chance(int percent) { return static_cast<int>(r.Below(100)) < percent; }
    // Both ends are included: Range(-50, 50) asks Below for one of 101 values. The callers keep
    // low at or below high.
    int Range(int low, int high) { return low + static_cast<int>(r.Below(static_cast<std::uint32_t>(high - low + 1))); }
    // Every entry has the same chance, so an entry written twice in the list is twice as likely.
    // Returning the pointer out of a braced list is sound because the entries are string literals,
    // which outlive the list.
    template <std::size_t N>
    const char* Pick(const char* const (&list)[N])
    {
        return list[r.Below(N)];
    }
    // The index of a weight.
    int Weighted(std::initializer_list<int> weights)
    {
        // Walks through the weights with a number below their total. For {6, 3, 2, 1} the total is
        // 12; a draw of 7 passes the 6, is left as 1, and falls within the 3, so the index is 1.
        // An entry of weight 0 can never be hit, and callers use that to switch a choice off
        // without moving the other indices.
        int total = 0;
        for (int w : weights)
            total += w;
        int at = static_cast<int>(r.Below(static_cast<std::uint32_t>(total)));
        int index = 0;
        for (int w : weights) {
            if (at < w)
                return index;
            at -= w;
            ++index;
        }
        // The loop returns earlier whenever the weights add up to more than 0.
        return index - 1;
    }
    std::string OnOff() { return Chance(50) ? "ON" : "OFF"; }
    std::string YesNo() { return Chance(50) ? "YES" : "NO"; }
    // Millimetres of a label: 0 to `high` in tenths.
    std::string Mm(int high = 100) { return Num(Range(0, high * 10), 1); }
    std::string Pair(int high = 100) { return Mm(high) + "," + Mm(high); }
    // Text and not a number: leading zeros stay, and the length is exactly count.
    std::string Digits(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += static_cast<char>('0' + r.Below(10));
        return text;
    }
    // Despite the name about three characters in ten are digits. Lower-case letters never occur,
    // which the codes with a small character set rely on.
    std::string Upper(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += Chance(70) ? static_cast<char>('A' + r.Below(26)) : static_cast<char>('0' + r.Below(10));
        return text;
    }
    // The running number makes each uid unique within the template even when the four random
    // digits repeat, as in "u3-0471".
    std::string Uid() { return "u" + std::to_string(++m_uids) + "-" + Digits(4); }
    // The editor's attributes: a uid, now and then a name (which the reader passes over).
    std::string UidAttribute()
    {
        // Each part ends with its own comma, so the result can be put straight in front of a
        // statement's first argument, and nothing is left over when it is empty.
        std::string text = Chance(15) ? "uid=\"" + Uid() + "\"," : std::string();
        if (Chance(4))
            text += "name=\"" + std::string(Pick({"Rahmen", "Nummer", "Code"})) + "\",";
        return text;
    }

    // --- output ---------------------------------------------------------------------------
    void Out(const std::string& statement)
    {
        // Each statement but the first gets a separator in front, a space or a line break, so the
        // template neither begins nor ends with one.
        if (!m_text.empty())
            m_text += Chance(60) ? " " : "\n";
        // Keywords are read in any case; the editor writes "Rect", "TransMatrix".
        if (!statement.empty() && statement[0] != '"' && Chance(8)) {
            // Lowers only the keyword after its first letter and stops at the first character that
            // is neither a capital nor an underscore: "END_GROUP" becomes "End_group", "RECT("
            // stops at the parenthesis. The arguments keep their case, and a statement that starts
            // with a quote never gets here.
            std::string written = statement;
            for (std::size_t i = 1;
                 i < written.size() && (std::isupper(static_cast<unsigned char>(written[i])) || written[i] == '_'); ++i)
                written[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(written[i])));
            m_text += written;
            return;
        }
        m_text += statement;
    }
    void Position()
    {
        // 85% absolute positions; the rest is split evenly between a relative one, from -10 to 30
        // on each axis, and the bare keyword.
        if (Chance(85))
            Out("ABS(" + Pair() + ")");
        else if (Chance(50))
            Out("REL(" + Num(Range(-100, 300), 1) + "," + Num(Range(-100, 300), 1) + ")");
        else
            Out("ABS");
    }

    // --- texts ----------------------------------------------------------------------------
    // A quoted text: label words, numbers, a doubled quote now and then.
    std::string Quoted()
    {
        std::string text;
        switch (Weighted({6, 3, 2, 1})) {
        case 0:
            text = Pick(kWords);
            break;
        case 1:
            text = Upper(Range(1, 8));
            break;
        case 2:
            text = std::string(Pick(kWords)) + " " + Digits(Range(2, 6));
            break;
        default:
            text = Upper(Range(1, 4)) + "\n" + Upper(Range(1, 4));  // a line break inside the text
            break;
        }
        // Quotes inside the text are doubled and the whole is wrapped in a pair, so the word 1/2"
        // is written as "1/2""".
        std::string quoted = "\"";
        for (char c : text)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    }
    // All kinds of fields share one counter, so no two names in a template are equal: a date "d1"
    // is followed by a prompt "p2".
    std::string FieldName(const char* kind) { return "\"" + std::string(kind) + std::to_string(++m_names) + "\""; }

    std::string Date()
    {
        constexpr const char* formats[] = {"dd.mm.yyyy", "dd|.|mm|.|yyyy|", "yyyy-mm-dd", "ww/yy", "jul",
                                           "yy",         "d.m.y",           "mm/yy",      "x",     "yyy",
                                           "w.yyyy",     "dd mm yy"};
        std::string text = "DATE(" + std::string(Pick(formats));
        // Formats with names of days or months are used only after NameLists has written a list.
        // They replace the start of the statement together with the format already drawn, so the
        // options below are added to either form.
        if (m_dayNames && Chance(40))
            text = "DATE(" + std::string(Pick({"xn", "xn dd.mm.", "dd. mn yyyy", "dn"}));
        if (Chance(40))
            text += "," + FieldName("d");
        // The offset is a number with a unit and in some cases three more days, such as "12w3d".
        if (Chance(25))
            text += ",offset=" + Num(Range(1, 20)) + Pick({"d", "w", "m", "y"}) + (Chance(30) ? "3d" : "");
        if (Chance(15))
            text += ",daychange=" + Num(Range(1, 8));
        if (Chance(10))
            text += ",uid=\"" + Uid() + "\"";
        return text + ")";
    }
    std::string Time()
    {
        constexpr const char* formats[] = {"hh:mm", "hh:mm:ss", "h:m", "ha", "hh|:|mm", "hh mm a", "mm:ss"};
        std::string text = "TIME(" + std::string(Pick(formats));
        if (Chance(40))
            text += "," + FieldName("t");
        if (Chance(25))
            text += ",offset=" + Num(Range(1, 90)) + Pick({"h", "m", "s"});
        return text + ")";
    }
    std::string Prompt()
    {
        // The length comes first and the value has 1 to that many characters, so the preset value
        // always fits the field.
        const int length = Range(1, 12);
        std::string value = Upper(Range(1, length));
        std::string text = "PROMPT(" + Num(length) + ",\"" + value + "\"";
        // The name, the once digit, the uid and the binary switch come in this order, each
        // only after the one before.
        if (Chance(70)) {
            text += "," + FieldName("p");
            if (Chance(40)) {
                text += "," + Num(Range(0, 2));
                if (Chance(30))
                    text += ",uid=\"" + Uid() + "\"";
                if (Chance(40))
                    text += ",OFF";
            }
        }
        return text + ")";
    }
    std::string Serial()
    {
        // The end value is all nines in the width of the start value, as in "0471" to "9999", so
        // the start can never lie beyond the end.
        const int length = Range(1, 6);
        std::string start = Digits(length), end = std::string(static_cast<std::size_t>(length), '9');
        std::string text = "SERIAL(\"" + start + "\",\"" + end + "\"," + Num(Range(1, 5)) + "," + Num(Range(1, 3)) +
                           "," + (Chance(70) ? "zero" : "nozero") + ",0,9";
        // The stop switch and the uid only after a name.
        if (Chance(60)) {
            text += "," + FieldName("s");
            if (Chance(30))
                text += "," + OnOff();
            if (Chance(15))
                text += ",uid=\"" + Uid() + "\"";
        }
        return text + ")";
    }
    std::string Shift()
    {
        std::string text = "SHIFT(\"" + Upper(1) + "\"";
        if (Chance(20)) {
            // Weekday rows: days ascending, times ascending within a day.
            int day = Range(1, 3);
            text += "," + Num(Range(5, 7)) + ":00:" + Num(day) + ",\"" + Upper(1) + "\"";
            text += "," + Num(Range(13, 15)) + ":30:" + Num(day) + ",\"" + Upper(1) + "\"";
            // The first day is 1 to 3 and the step 1 to 3, so this row falls on day 2 to 6 and
            // always after the two rows before it.
            text += "," + Num(Range(5, 7)) + ":00:" + Num(day + Range(1, 3)) + ",\"" + Upper(1) + "\"";
        } else {
            int hour = Range(0, 6);
            const int rows = Range(1, 3);
            for (int i = 0; i < rows; ++i) {
                text += "," + Num(hour) + ":" + (Chance(50) ? "00" : "30") + ",\"" + Upper(Range(1, 2)) + "\"";
                // A step of at least two hours keeps the times ascending even when the minutes go
                // from 30 back to 00. With three rows the last hour is at most 6 + 8 + 8 = 22; the
                // check below keeps the hours within a day if the number of rows or the step
                // grows.
                hour += Range(2, 8);
                if (hour > 23)
                    break;
            }
        }
        return text + ")";
    }
    // A dynamic field, the dates first.
    std::string Field()
    {
        switch (Weighted({5, 2, 3, 4, 1})) {
        case 0:
            return Date();
        case 1:
            return Time();
        case 2:
            return Prompt();
        case 3:
            return Serial();
        default:
            return Shift();
        }
    }
    // The name lists a date's names take.
    void NameLists()
    {
        switch (Weighted({2, 1, 1, 1})) {
        case 0:
            Out("SETWDAY(\"wd:Mo:Di:Mi:Do:Fr:Sa:So:\")");
            break;
        case 1:
            Out("SETMONTH(\"mo:Jan:Feb:Mar:Apr:Mai:Jun:Jul:Aug:Sep:Okt:Nov:Dez:\")");
            break;
        case 2: {
            // There are 31 entries but only 26 letters, so the letters start again: day 26 is Z
            // and day 27 is A.
            std::string days = "SETDAY(\"t:";
            for (int d = 1; d <= 31; ++d)
                days += std::string(1, static_cast<char>('A' + (d - 1) % 26)) + ":";
            Out(days + "\")");
            break;
        }
        default:
            Out("SETYEAR(\"j:A:B:C:D:E:F:G:H:J:K:\")");
            break;
        }
        // Set for any of the four lists and never cleared: dates drawn from here on may use the
        // name formats, while those already written are not affected.
        m_dayNames = true;
    }
    // Pieces of one line: texts and fields, a logo as a character now and then.
    void LinePieces(bool allowLogo)
    {
        // Weighted returns 0 to 2, so a line has one to three pieces and is never empty.
        const int pieces = 1 + Weighted({6, 3, 1});
        for (int i = 0; i < pieces; ++i) {
            // Without allowLogo the logo has weight 0 and cannot be chosen.
            switch (Weighted({8, 4, allowLogo ? 1 : 0})) {
            case 0:
                Out(Quoted());
                break;
            case 1:
                Out(Field());
                break;
            default:
                Out("LOGO(\"" + std::string(Pick({"lg", "LOGO1"})) + "\")");
                break;
            }
        }
    }
    void TextSettings()
    {
        // Each setting is drawn on its own, and most can also appear as a bare keyword without a
        // value. For the height that is 70% with a value, 3% bare and 27% not at all.
        if (Chance(70))
            Out("HEIGHT(" + Num(Range(10, 80), 1) + ")");
        else if (Chance(10))
            Out("HEIGHT");
        if (Chance(15))
            Out(Chance(80) ? "FEED(" + Num(Range(10, 25), 1) + ")" : "FEED");
        // A plain number in three of five cases; the rest is shared equally by the form with "d"
        // and the bare keyword.
        if (Chance(12))
            Out(Weighted({3, 1, 1}) == 0 ? "SPACING(" + Num(Range(1, 4)) + ")"
                                         : (Chance(50) ? "SPACING(d" + Num(Range(1, 3)) + ")" : "SPACING"));
        if (Chance(20)) {
            if (Chance(70))
                Out("FIELD(" + Num(Range(20, 80)) + ")");
            else if (Chance(50))
                Out("FIELD(" + Num(Range(20, 80)) + "," + Num(Range(2, 6)) + ")");
            else
                Out("FIELD");
        }
        if (Chance(25))
            Out(Chance(85) ? "ALIGN(" + std::string(Pick({"LEFT", "RIGHT", "CENTER", "BLOCK", "FIT", "C", "R"})) + ")"
                           : "ALIGN");
        if (Chance(5))
            Out("FIXED_WIDTH");
    }
    // Free text lines at a position.
    void FreeText()
    {
        Position();
        TextSettings();
        const int lines = 1 + Weighted({6, 3, 1});
        for (int i = 0; i < lines; ++i) {
            // EOL stands between lines only, so a single line has none and the last one is not
            // followed by one.
            if (i > 0) {
                Out("EOL");
                if (Chance(15))
                    Out("ALIGN(" + std::string(Pick({"LEFT", "RIGHT", "CENTER"})) + ")");
            }
            LinePieces(true);
        }
    }
    // A text block, anchored or not.
    void TextBlock()
    {
        Position();
        TextSettings();
        std::string head = "BEG_TEXTCOMP";
        if (Chance(60)) {
            std::string inner = Chance(15) ? "uid=\"" + Uid() + "\"," : std::string();
            if (Chance(70))
                inner += std::string("H") + Pick({"L", "M", "R"}) + ",V" + Pick({"B", "M", "T"});
            // The comma is added only where one is needed: none at the start and none after a uid,
            // which brings its own. A layer is named only if the template has declared some.
            if (Chance(10) && m_layers > 0)
                inner += (inner.empty() || inner.back() == ',' ? "" : ",") + Num(Range(1, m_layers));
            head += "(" + inner + ")";
        }
        Out(head);
        const int lines = 1 + Weighted({4, 4, 2});
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                Out("EOL");
            if (Chance(10))
                Out("ALIGN(" + std::string(Pick({"LEFT", "RIGHT", "CENTER"})) + ")");
            // Within a block a line holds texts and fields but no logo.
            LinePieces(false);
        }
        Out("END_TEXTCOMP");
    }
    // Text on a ring.
    void RingText()
    {
        if (Chance(50))
            Position();
        if (Chance(70))
            Out("MID(" + Pair() + ")");
        else if (Chance(20))
            Out("MID");
        Out("HEIGHT(" + Num(Range(15, 50), 1) + ")");
        Out("RADIUS(" + Num(Range(8, 30)) + ")");
        // Kept in a variable so that the closing statement is written exactly when the opening one
        // was.
        const bool block = Chance(40);
        if (block)
            Out("BEG_TEXTCOMP");
        std::string ring = "RING(" + std::string(Chance(50) ? "OUT" : "IN");
        // The second number is drawn only after the first, as the values are told apart by their
        // place.
        if (Chance(70)) {
            ring += "," + Num(Range(0, 180));
            if (Chance(60))
                ring += "," + Num(Range(0, 350));
        }
        Out(ring + ")");
        Out(Quoted());
        if (Chance(30)) {
            Out("EOL");
            Out(Quoted());
        }
        if (block)
            Out("END_TEXTCOMP");
    }

    // --- codes ----------------------------------------------------------------------------
    static int Gs1Check(const std::string& digits)
    {
        // The weights 3 and 1 alternate from the right, and the result fills the sum up to the
        // next ten. For "123" the sum is 3*3 + 2 + 3*1 = 14 and the digit is 6. For "1234567" it
        // is 60, where the outer modulo turns 10 into 0.
        int sum = 0;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            const int d = digits[digits.size() - 1 - i] - '0';
            sum += i % 2 == 0 ? 3 * d : d;
        }
        return (10 - sum % 10) % 10;
    }
    std::string Gtin()
    {
        // Thirteen drawn digits and their check digit make the 14 that the GS1 identifier (01)
        // stands for.
        const std::string body = Digits(13);
        return "(01)" + body + std::to_string(Gs1Check(body));
    }
    std::string Gs1Data()
    {
        // The part of fixed length comes first, the optional batch (10) and serial number (21),
        // whose lengths vary, after it.
        std::string text = Gtin();
        if (Chance(50))
            text += "(10)" + Upper(Range(2, 6));
        if (Chance(30))
            text += "(21)" + Digits(Range(2, 6));
        return text;
    }
    std::string Module() { return Pick({"0.25", "0.3", "0.33", "0.35", "0.5"}); }
    std::string BarHeight() { return Num(Range(50, 200), 1); }
    std::string Quiet() { return Num(Range(1, 10)); }
    // With any set to false UP is left out; the retail codes and SCC14 below ask for it that way.
    std::string Display(bool any) { return any ? Pick({"NONE", "UP", "DOWN"}) : Pick({"NONE", "DOWN"}); }
    // Brings its own leading comma, so it can follow the last argument. It differs from
    // LayerNumber by the letter L in front of the number.
    std::string LayerLetter() { return m_layers > 0 && Chance(15) ? ",L" + Num(Range(1, m_layers)) : std::string(); }

    void Barcode()
    {
        Position();
        if (Chance(50))
            Out("HEIGHT(" + Num(Range(15, 40), 1) + ")");
        const std::string head = "BC(" + UidAttribute();
        // The values that nearly all kinds begin with, in the order they are written. What follows
        // them differs from kind to kind, in number as well as in order, so each case spells it
        // out.
        const std::string common = Module() + "," + BarHeight() + "," + Quiet() + "," + OnOff();
        std::string data;
        bool takesFields = false;
        // The indices must match the case labels below. The weights add up to 38, so Code 128 has
        // 8 chances in 38, and the last entry belongs to the default case.
        switch (Weighted({8, 3, 2, 2, 4, 3, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1})) {
        case 0:  // Code 128, the labels' code
            if (Chance(30)) {
                // A code set of its own: A capitals and digits, B any text, C pairs of digits.
                const int set = Range(0, 2);
                Out(head + "BC128," + common + "," + Num(set) + "," + Display(true) + "," + OnOff() + ",1.5," +
                    Num(Range(2, 3)) + LayerLetter() + ")");
                // The data must suit the set: an even number of digits for set 2, some lower-case
                // letters for set 1, and only capitals and digits for set 0.
                data = "\"" +
                       (set == 2   ? Digits(2 * Range(1, 5))
                        : set == 1 ? "ab" + Upper(Range(1, 6))
                                   : Upper(Range(1, 8))) +
                       "\"";
            } else {
                // Without a set number in front the display word comes directly after the common
                // values. Only this form of the statement allows a field after its data.
                Out(head + "BC128," + common + "," + Display(true) + "," + OnOff() + ",1," + Num(Range(2, 3)) + ",1" +
                    LayerLetter() + ")");
                data = "\"" + Upper(Range(1, 10)) + "\"";
                takesFields = true;
            }
            break;
        case 1:
            Out(head + "BC39," + common + "," + Display(true) + "," + OnOff() + ",1.5,2.5,1.2" + LayerLetter() + ")");
            data = "\"" + Upper(Range(1, 8)) + "\"";
            takesFields = true;
            break;
        case 2:
            Out(head + "BC39E," + common + "," + Display(true) + ",OFF,1.5,2.5,1)");
            // Lower-case letters make use of what this kind has beyond plain Code 39, which has
            // capitals only.
            data = "\"ab" + Upper(Range(1, 5)) + "\"";
            break;
        case 3:
            Out(head + "BC93," + common + "," + Display(true) + ",OFF,1.5,2,1)");
            data = "\"" + Upper(Range(1, 8)) + "\"";
            break;
        case 4:
            Out(head + "EAN13," + common + "," + Display(false) + ",ON,1.5" + LayerLetter() + ")");
            // One digit fewer than the code shows, since the last digit of an EAN-13 is its check
            // digit. EAN8 with 7 digits and UPC_A with 11 leave it out in the same way.
            data = "\"" + Digits(12) + "\"";
            break;
        case 5:
            Out(head + "EAN128," + common + "," + Display(true) + ",OFF,1.5,2,1)");
            data = "\"" + Gs1Data() + "\"";
            break;
        case 6:
            Out(head + "EAN8," + common + "," + Display(false) + ",ON,1.5)");
            data = "\"" + Digits(7) + "\"";
            break;
        case 7:
            Out(head + "UPC_A," + common + "," + Display(false) + ",ON,1.5)");
            data = "\"" + Digits(11) + "\"";
            break;
        case 8:
            Out(head + "UPC_E," + common + "," + Display(false) + ",ON,1.5)");
            data = "\"0" + Digits(6) + "\"";
            break;
        case 9:
            Out(head + "BC25," + common + "," + Display(true) + ",OFF,1.5,2.5,1)");
            data = "\"" + Digits(Range(2, 10)) + "\"";
            break;
        case 10:
            Out(head + "BC25I," + common + "," + Display(true) + ",OFF," + (Chance(50) ? "ON," : "") + "1.5,2.5)");
            // Always an even number of digits, 2 to 10, while the kind above takes odd numbers as
            // well.
            data = "\"" + Digits(2 * Range(1, 5)) + "\"";
            break;
        case 11:
            Out(head + "PZN," + common + "," + Display(true) + ",OFF,1.5,2.5,1)");
            data = "\"" + Digits(6) + "\"";
            break;
        case 12:
            Out(head + "POSTNET," + common + ",NONE,OFF,1.5,2,1)");
            data = "\"" + Digits(Weighted({2, 1, 1}) * 2 + 5) + "\"";  // 5, 7 or 9 digits
            break;
        case 13:
            Out(head + "SCC14," + common + "," + OnOff() + "," + Display(false) + ",OFF,1.5," + OnOff() + ",OFF," +
                Num(Range(1, 5)) + ")");
            data = "\"" + Digits(13) + "\"";
            break;
        case 14:
            Out(head + "RSS14," + common + "," + Display(true) + ",OFF,1.5)");
            data = "\"" + Digits(13) + "\"";
            break;
        case 15:
            Out(head + "RSS14S," + common + ",NONE,OFF,1.5,0.5,off)");
            data = "\"" + Digits(13) + "\"";
            break;
        case 16:
            Out(head + "RSS14SO," + common + ",NONE,OFF,1.5,0.5)");
            data = "\"" + Digits(13) + "\"";
            break;
        case 17:
            if (Chance(50)) {
                Out(head + "RSSLIM," + common + ",NONE,OFF,1.5,off,on,10)");
                data = "\"1" + Digits(12) + "\"";
            } else {
                // With a composite part: the linear data, EOL, the composite data, EOL.
                Out(head + "RSSLIM,0.33,20,10,OFF,DOWN,ON,ON,1.5,ON,1,3,1,OFF,ON,4)");
                // Texts and EOL go out as one statement. Because it begins with a quote, Out
                // leaves it as it is.
                data = "\"1" + Digits(12) + "\" EOL \"(21)" + Digits(Range(2, 6)) + "\" EOL";
            }
            break;
        default:
            Out(head + "RSSEXP," + common + ",NONE,OFF,1.5,0.5," + Num(Range(2, 8)) + ")");
            data = "\"" + Gs1Data() + "\"";
            break;
        }
        Out(data);
        // Set for only two kinds, BC128 without a set of its own and BC39. The others need data of
        // a certain length, content or form, which an added field could break.
        if (takesFields && Chance(25))
            Out(Pick({"DATE(yymmdd)", "SERIAL(\"0001\",\"9999\",1,1,zero,0,9)", "PROMPT(4,\"A1B2\")"}));
        // A bare BC only ends the code: what follows is a text of its own.
        if (Chance(10)) {
            Out("BC");
            Out(Quoted());
        }
    }
    void Code2D()
    {
        Position();
        const std::string head = "IDMATRIX(" + UidAttribute();
        // Serves most of the kinds below; those that need digits or a single character replace it.
        std::string data = "\"" + Upper(Range(1, 10)) + "\"";
        bool fixedSize = false;
        // The old Data Matrix kinds (ECC000 to ECC140) encode nothing: no such text builds.
        switch (Weighted({8, 3, 1, 1, 1, 1, 1})) {
        case 0:
            switch (Weighted({3, 2, 2, 1})) {
            case 0:
                Out(head + "ECC200" + LayerLetter() + ")");
                break;
            case 1:
                Out(head + "ECC200," + Pick({"ASCII", "UPALPHANUM", "ASCII128"}) + ")");
                break;
            case 2: {
                // Gives the square sizes 16, 18, 20 and 22, all of which exist for ECC200.
                const int size = 16 + 2 * Range(0, 3);
                Out(head + "ECC200," + Num(size) + "," + Num(size) + LayerLetter() + "," + Num(Range(1, 4)) + ")");
                fixedSize = true;
                break;
            }
            default:
                Out(head + "ECC200,ASCII,16,16," + Num(Range(1, 4)) + ")");
                fixedSize = true;
                break;
            }
            // A field is added only when the size is free to grow. A 16 by 16 symbol holds 12
            // codewords: the ten characters drawn at most fit, but a date on top of them might
            // not.
            if (!fixedSize && Chance(30))
                data += " " + std::string(Pick({"DATE(dd.mm.yy)", "SERIAL(\"001\",\"999\",1,1,zero,0,9)",
                                                "PROMPT(6,\"ABC123\")", "TIME(hh:mm)"}));
            break;
        case 1:
            // Each of the four elements reaches to the next comma: a comma follows the fourth.
            Out(head + "QR,V" + Num(Range(0, 5)) + ",L" + Num(Range(0, 3)) + ",M" + Pick({"2", "-2"}) + "," +
                Num(Range(0, 1)) + "," + (m_layers > 0 && Chance(15) ? "L" + Num(Range(1, m_layers)) : std::string()) +
                ")");
            if (Chance(30))
                data += " " + std::string(Pick({"DATE(yyyymmdd)", "PROMPT(8,\"QR-DATA1\")"}));
            break;
        case 2:
            Out(head + "microQR,V4,L1,M2,1,)");
            data = "\"" + Digits(Range(1, 6)) + "\"";
            break;
        case 3:
            // Exactly one of the two numbers is 0 and the other is drawn, so the statement never
            // sets both.
            Out(head + "DotCode," + (Chance(50) ? "0," + Num(Range(7, 20)) : Num(Range(5, 20)) + ",0") + ",0.5)");
            data = "\"" + Digits(Range(1, 6)) + "\"";
            break;
        case 4:
            Out(head + "Aztec," + Pick({"2,4,23", "1,10,23", "3,40,23", "2,2,50"}) + ")");
            break;
        case 5:
            Out(head + "PDF417," + Pick({"AUTO", "TEXT", "BYTE"}) + "," + Num(Range(0, 4)) + ")");
            break;
        default:
            Out(head + "ECCplain)");
            data = "\"" + Upper(1) + "\"";
            break;
        }
        Out(data);
        // A bare IDMATRIX only ends the code.
        if (Chance(10)) {
            Out("IDMATRIX");
            Out(Quoted());
        }
    }

    // --- geometry and logos ---------------------------------------------------------------
    std::string LayerNumber() { return m_layers > 0 && Chance(10) ? "," + Num(Range(1, m_layers)) : std::string(); }
    // Pairs are joined by colons with none at the end, so three points look like "1,2:3.5,4:10,0".
    std::string Points(int count, int high = 100)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i > 0 ? ":" : "") + Pair(high);
        return text;
    }
    void Shape()
    {
        // Weights and cases go in the same order. Shapes that depend on the current position write
        // one first; those that carry their own coordinates do so only sometimes or not at all.
        switch (Weighted({5, 2, 3, 5, 3, 2, 2, 2})) {
        case 0:
            // Either a position and a single end point, or two to five points that need no
            // position.
            if (Chance(30)) {
                Position();
                Out("LINE(" + UidAttribute() + Pair() + LayerNumber() + ")");
            } else {
                Out("LINE(" + UidAttribute() + Points(Range(2, 5)) + LayerNumber() + ")");
            }
            break;
        case 1: {
            Position();
            std::string text = "RLINE(";
            const int count = Range(1, 4);
            // These pairs may be negative, from -20 to 20, unlike the coordinates that Pair gives.
            for (int i = 0; i < count; ++i)
                text += (i > 0 ? ":" : "") + Num(Range(-200, 200), 1) + "," + Num(Range(-200, 200), 1);
            Out(text + LayerNumber() + ")");
            break;
        }
        case 2:
            Out("POLYGON(" + UidAttribute() + Points(Range(3, 6)) + LayerNumber() + ")");
            break;
        case 3: {
            if (Chance(30))
                Position();
            // The two numbers after the first pair start at 10 tenths, so neither is ever below 1.
            std::string text =
                "RECT(" + UidAttribute() + Pair() + ":" + Num(Range(10, 600), 1) + ":" + Num(Range(10, 400), 1);
            if (Chance(25))
                text += ":" + Num(Range(0, 100));
            Out(text + LayerNumber() + ")");
            break;
        }
        case 4: {
            if (Chance(50))
                Position();
            std::string text = "ARC(" + UidAttribute() + Num(Range(10, 300), 1) + "," + Num(Range(10, 300), 1) + "," +
                               Num(Range(0, 360)) + "," + Num(Range(0, 360)) + "," +
                               Pick({"ARC_OPEN", "ARC_CLOSE", "ARC_MID_CLOSE"});
            // A layer number only after the centre, which it would be taken for.
            if (Chance(50))
                text += "," + Pair() + LayerNumber();
            Out(text + ")");
            break;
        }
        case 5: {
            if (Chance(50))
                Position();
            std::string text = "ELLIPSE(" + Num(Range(10, 300), 1) + "," + Num(Range(10, 300), 1);
            // As with the arc, a layer number is written only behind a centre.
            if (Chance(50))
                text += "," + Pair() + LayerNumber();
            Out(text + ")");
            break;
        }
        case 6:
            Position();
            // In one of five cases the size is left out, which gives "DOT()" or, with a layer,
            // "DOT(,2)".
            Out("DOT(" + (Chance(80) ? Num(Range(1, 20), 1) : std::string()) + LayerNumber() + ")");
            break;
        default: {
            if (Chance(30))
                Position();
            std::string text = "BBSPLINE(" + std::string(Pick({"", "C:", "O:", "c:"})) + Points(Chance(70) ? 4 : 7);
            Out(text + LayerNumber() + ")");
            break;
        }
        }
    }
    void Logo()
    {
        const std::string name = Pick({"lg", "LOGO1"});
        switch (Weighted({3, 3, 2, 2, 1, 1})) {
        case 0:
            Position();
            Out("LOGO(" + UidAttribute() + "\"" + name + "\"," + Num(Range(50, 400), 1) + ")");
            break;
        case 1:
            Position();
            Out("LOGO(" + UidAttribute() + "\"" + name + "\"," + Num(Range(50, 400), 1) + "," + Num(Range(20, 200), 1) +
                ")");
            break;
        case 2: {
            // The second corner is the first plus at least 5 across and 2 up, so the box is never
            // empty or turned round: x = 125 and a step of 50 give 12.5 and 17.5. Both corners
            // stay within 100.
            const int x = Range(0, 600), y = Range(0, 600);
            Out("LOGO(" + UidAttribute() + "\"" + name + "\"," + Num(x, 1) + "," + Num(y, 1) + "," +
                Num(x + Range(50, 300), 1) + "," + Num(y + Range(20, 200), 1) + LayerNumber() + ")");
            break;
        }
        case 3:
            Position();
            if (Chance(50))
                Out("HEIGHT(" + Num(Range(20, 80), 1) + ")");
            Out("LOGO(\"" + name + "\")");
            break;
        case 4:
            Position();
            Out("LOGO(\"" + name + "\"," + FieldName("logo") + ")");
            break;
        default:
            Position();
            Out("LOGOMCL(\"" + name + "\"" + LayerNumber() + ")");
            break;
        }
    }

    // --- structure ------------------------------------------------------------------------
    void Layers()
    {
        // From here on units may refer to the layers 1 to m_layers. The sequence below has three
        // entries, so a larger maximum needs a longer array.
        m_layers = Range(1, 3);
        std::array<int, 3> sequence = {1, 2, 3};
        // Shuffles only the first m_layers entries, which therefore stay a permutation of 1 to
        // m_layers. With two layers, i is 1 and a draw of 0 turns {1, 2, 3} into {2, 1, 3}. It is
        // done by hand because the result of std::shuffle may differ between standard libraries.
        for (int i = m_layers - 1; i > 0; --i)
            std::swap(sequence[static_cast<std::size_t>(i)], sequence[r.Below(static_cast<std::uint32_t>(i + 1))]);
        for (int i = 0; i < m_layers; ++i) {
            const int s = sequence[static_cast<std::size_t>(i)];
            // The number behind the word keeps the names distinct when the same word is drawn
            // twice. The shuffled number s is written twice, while the last number follows the
            // order of the statements.
            std::string text = "LAYER(\"" + std::string(Pick({"Rahmen", "Text", "Codes", "Logo", "Layer"})) +
                               std::to_string(i + 1) + "\"," + (Chance(90) ? "ON" : "OFF") + "," +
                               (Chance(90) ? "ON" : "OFF") + ",ON,OFF," + Num(s) + "," + Num(s) + ",1,\"\",\"\"," +
                               Num(Chance(80) ? 0 : Range(1, 500)) + "," + Num(Chance(80) ? 1 : Range(2, 4)) + "," +
                               Num(Range(0, 255)) + ",0," + Num(i + 1);
            if (Chance(40))
                text += ",\"" + Uid() + "\"";
            Out(text + ")");
        }
    }
    // A transform over some units, and its reset.
    void Transformed()
    {
        switch (Weighted({3, 2, 2, 3})) {
        case 0: {
            // The row is drawn even when the angle then comes from the whole range, so both ways
            // use it up from the stream.
            const Turn& t = kTurns[r.Below(std::size(kTurns))];
            Out("ROTATE(" + Num(Chance(80) ? t.degrees : Range(-360, 360)) + ")");
            Inner(Range(1, 3));
            // The reset is written in one of its two forms, but it is always written, so the
            // rotation does not run on into the next unit.
            Out(Chance(70) ? "ROTATE" : "ROTATE(0)");
            break;
        }
        case 1:
            Out("SCALE(" + Num(Range(5, 30), 1) + "," + Num(Range(5, 30), 1) + ")");
            Inner(Range(1, 3));
            Out(Chance(70) ? "SCALE" : "SCALE(1,1)");
            break;
        case 2:
            Out("TRANSLATE(" + Num(Range(-200, 400), 1) + "," + Num(Range(-200, 400), 1) + ")");
            Inner(Range(1, 3));
            Out("TRANSLATE");
            break;
        default:
            Out(TransMatrix());
            Inner(Range(1, 3));
            Out("TRANSMATRIX()");
            break;
        }
    }
    std::string TransMatrix()
    {
        const Turn& t = kTurns[r.Below(std::size(kTurns))];
        // The four values of a rotation and then the shift. For 30 degrees they are
        // "0.86603,0.5,-0.5,0.86603", and the shift is two whole multiples of 1000 up to 800000.
        return "TRANSMATRIX(" + std::string(t.cos) + "," + t.sin + "," + Negated(t.sin) + "," + t.cos + "," +
               Num(Range(0, 800) * 1000) + "," + Num(Range(0, 800) * 1000) + ")";
    }
    void Group()
    {
        // Decided once for both ends: the matrix goes in front of the group and its reset behind
        // the group's end, so the two always come as a pair.
        const bool transformed = Chance(60);
        if (transformed)
            Out(TransMatrix());
        Out("GROUP");
        Inner(Range(1, 3));
        Out("END_GROUP");
        if (transformed)
            Out("TRANSMATRIX()");
    }
    void Matrix()
    {
        const int columns = Range(1, 3), rows = Range(1, 2);
        std::string values = Num(columns) + "," + Num(rows) + "," + Num(Range(100, 400), 1) + "," +
                             Num(Range(50, 200), 1) + "," + Num(Range(0, 20), 1) + "," + Num(Range(0, 20), 1) + "," +
                             Num(Range(0, 50), 1) + "," + Num(Range(0, 50), 1) + ",0,0,0,0," + Num(Range(0, 3)) +
                             ",0,0,0,0,0,0";
        if (Chance(40))
            values += ",0,0" + std::string(Chance(50) ? "," + Num(Range(0, 3)) : "");
        Out("MATRIX(" + std::string(Chance(40) ? "uid=\"" + Uid() + "\"," : "") + values + ")");
        const int cells = columns * rows;
        // Drawn once for the whole matrix, so all its cells are written in the same form and
        // numbered cells are never mixed with unnumbered ones.
        const int form = Weighted({5, 1, 1, 1});
        for (int cell = 0; cell < cells; ++cell) {
            switch (form) {
            case 0:
                // Cells are numbered from 0 on: a matrix of 3 by 2 gets 0 to 5.
                Out("MATRIXCELL(" + std::string(Chance(85) ? "1" : "0") + "," + Num(cell) + ")");
                break;
            case 1:
                Out("MATRIXCELL");
                break;
            case 2:
                Out("MATRIXCELL(" + std::string(Chance(85) ? "1" : "0") + ")");
                break;
            default:
                Out("MATRIXCELL()");
                break;
            }
            ++m_depth;
            // A cell holds one simple unit, never a group or another matrix. The weights of 0 keep
            // codes out wherever m_noCodes is set.
            switch (Weighted({3, 2, m_noCodes ? 0 : 2, m_noCodes ? 0 : 1})) {
            case 0:
                FreeText();
                break;
            case 1:
                Shape();
                break;
            case 2:
                Code2D();
                break;
            default:
                Barcode();
                break;
            }
            --m_depth;
            // In one cell of ten the end is left out, and the next MATRIXCELL or the closing
            // MATRIX() follows directly.
            if (Chance(90))
                Out("ENDMATRIXCELL");
        }
        Out("MATRIX()");
    }
    void Projected()
    {
        if (Chance(70))
            Out("PROJECT(PLANE," + Pair() + "," + Num(Range(-20, 20)) + "," + Num(Range(-60, 60)) + "," +
                Num(Range(-60, 60)) + "," + Num(Range(-30, 30)) + ")");
        else
            Out("PROJECT(SPHERE," + Pair() + ",0," + Num(Range(20, 80)) + "," + Num(Range(20, 80)) + "," +
                Num(Range(20, 80)) + "," + Num(Range(-30, 30)) + "," + Num(Range(-30, 30)) + "," + Num(Range(-30, 30)) +
                ")");
        // The bare PROJECT after these units ends either kind of projection.
        Inner(Range(1, 2));
        Out("PROJECT");
    }
    // Laser parameters, z offset and fill for some units, and back.
    void Settings()
    {
        switch (Weighted({4, 2, 2, 2, 1})) {
        case 0: {
            const int first = Range(1, 8);
            Out("PARAMETER(" + Num(first) + (Chance(30) ? "," + Num(Range(1, 8)) : "") + ")");
            Inner(Range(1, 3));
            // In the other 40% the chosen parameter stays in force for the units that follow.
            if (Chance(60))
                Out("PARAMETER(1)");
            break;
        }
        case 1:
            Out("ZOFFSET(" + Num(Range(-200, 200), 1) + ")");
            Inner(Range(1, 2));
            Out(Chance(60) ? "ZOFFSET" : "ZOFFSET(0)");
            break;
        case 2: {
            // No code under a parameter object of its own: its line width of 10 µm would
            // lay a code drawn in dots out in millions of them.
            Out(std::string(Pick({"YAGSPEED(", "YAGFREQUENCY(", "YAGMARKINGINTENSITY("})) + Num(Range(10, 2000)) + ")");
            // The old value is kept and put back, because this can be nested in another such
            // stretch: simply clearing the flag would allow codes again in the rest of the outer
            // one.
            const bool codes = m_noCodes;
            m_noCodes = true;
            Inner(Range(1, 2));
            m_noCodes = codes;
            // Always written, unlike the reset after a plain PARAMETER, since the units that
            // follow may draw codes again and must not do so under the parameters set here.
            Out("PARAMETER(" + Num(Range(1, 8)) + ")");
            break;
        }
        case 3:
            Out(FillParam());
            Inner(Range(1, 3));
            // What follows is another random fill and not a reset, so a fill remains in force in
            // either case.
            if (Chance(50))
                Out(FillParam());
            break;
        default:
            Out("BMPPARAM(" + std::string(Pick({"DOT", "SQUARE"})) + "," + Pick({"NORMAL", "FLOYD"}) + "," + YesNo() +
                "," + YesNo() + ")");
            Inner(1);
            break;
        }
    }
    std::string FillParam()
    {
        // SQUARE stands twice in the list and so has two chances in five.
        const std::string style = Pick({"SQUARE", "SQUARE", "DOT", "MEANDER", "SWIPE"});
        std::string text = "FILLPARAM(" + style + "," + Pick({"NORMAL", "FLOYD"}) + "," + YesNo() + "," + YesNo() +
                           ",100," + Num(Range(50, 2000)) + "," + Num(Range(0, 1000)) + "," + Num(Range(-90, 90)) +
                           "," + Num(Range(1, 3)) + "," + Num(Range(0, 90)) + "," + YesNo() + "," + YesNo() + "," +
                           YesNo();
        // These two numbers belong to SWIPE alone and have to come before the lettered elements.
        if (style == "SWIPE")
            text += "," + Num(Range(0, 50)) + "," + Num(Range(0, 50));
        // The lettered elements come in their order, the outline offset first whenever any does.
        const bool more = Chance(25);
        // A, B, S and M all depend on the one draw of 25%, and then O is certain. Without it O can
        // still stand alone, in about 11 of 100 cases (15% of the other 75).
        if (more || Chance(15))
            text += ",O" + Num(Range(-50, 50));
        if (more && Chance(50)) {
            // A second A, with three numbers, is written only after the first one.
            text += ",A" + Num(Range(0, 50));
            if (Chance(50))
                text += ",A" + Num(Range(0, 50)) + "," + Num(Range(0, 50)) + "," + Num(Range(0, 50));
        }
        if (more && Chance(50))
            text += ",B" + YesNo();
        if (more && Chance(40))
            text += ",S" + YesNo();
        if (more && Chance(40))
            text += ",M" + YesNo();
        return text + ")";
    }
    void OnLayer()
    {
        // Needs at least one declared layer, which Unit ensures through its weight. With m_layers
        // at 0 this would name a layer 1 that no statement declared.
        Out("LAYER(" + Num(Range(1, m_layers)) + ")");
        Inner(Range(1, 3));
        // Otherwise the layer stays selected for the units that follow.
        if (Chance(50))
            Out("LAYER()");
    }

    // One unit of a label: realistic pieces first, the rarer structures after.
    void Unit()
    {
        // From the third level on, groups, transforms, matrices, projections and settings get
        // weight 0, which keeps the nesting short. A unit on a layer keeps its weight at every
        // depth.
        const bool deep = m_depth >= 3;
        // The position of a weight is the case number below, so a new kind needs its weight and
        // its case in the same place; the last entry belongs to the default. At the top level
        // without layers the sum is 53, and free text has 14 of it.
        const int kind = Weighted({14, 5, 2, m_noCodes ? 0 : 6, m_noCodes ? 0 : 5, 6, 3, deep ? 0 : 2, deep ? 0 : 3,
                                   deep || m_noCodes ? 0 : 1, deep ? 0 : 1, deep ? 0 : 3, m_layers > 0 ? 2 : 0, 1, 1});
        switch (kind) {
        case 0:
            FreeText();
            break;
        case 1:
            TextBlock();
            break;
        case 2:
            RingText();
            break;
        case 3:
            Barcode();
            break;
        case 4:
            Code2D();
            break;
        case 5:
            Shape();
            break;
        case 6:
            Logo();
            break;
        case 7:
            Group();
            break;
        case 8:
            Transformed();
            break;
        case 9:
            Matrix();
            break;
        case 10:
            Projected();
            break;
        case 11:
            Settings();
            break;
        case 12:
            OnLayer();
            break;
        case 13:
            // The list comes first, so that dates in the text right after it can already use its
            // names.
            NameLists();
            FreeText();
            break;
        default:
            Position();
            Out(Chance(50) ? "FONT(\"STAND-1L\")" : "FONT(\"STAND-1L\",0)");
            LinePieces(false);
            break;
        }
    }
    void Inner(int count)
    {
        // Counted up only while the nested units are written, so the unit after them is back at
        // the level of its own parent.
        ++m_depth;
        for (int i = 0; i < count; ++i)
            Unit();
        --m_depth;
    }

    // Shared with the caller and not owned; every draw moves it on.
    Choices& r;
    std::string m_text;
    int m_depth = 0;
    // The number of layers declared, 0 when the template has none. It is the upper limit of every
    // layer number written.
    int m_layers = 0;
    int m_names = 0;
    int m_uids = 0;
    bool m_dayNames = false;
    // True while the units run under laser parameters of their own; the weights for codes and
    // matrices are then 0.
    bool m_noCodes = false;
};

}  // namespace template_generator_detail

std::string GenerateTemplate(std::uint64_t seed)
{
    // Generator keeps a reference to this object, which therefore has to stay in place until the
    // text is returned.
    template_generator_detail::Choices choices(seed);
    return template_generator_detail::Generator(choices).Template();
}

std::string GenerateTemplate(const std::uint8_t* data, std::size_t size)
{
    // The bytes are read only during this call, and with size 0 the pointer is never followed.
    // Bytes left over when the template is complete have no effect on it.
    template_generator_detail::Choices choices(data, size);
    return template_generator_detail::Generator(choices).Template();
}

}  // namespace qx::test
