/*
 * Writes random template texts from one stream of choices. Choices yields the numbers, first from
 * the bytes given and then from a seeded generator; Generator asks it at each branch and appends
 * statement after statement to one text. Run puts font and height in front, adds two to seven
 * items and ends with an empty TRANSMATRIX if an item set one. As all choices share the stream, a
 * call added, dropped or moved changes the text that a seed or input yields from there on.
 */
#include "tests/core/templatetext/xml/RouteTemplates.h"

#include <charconv>
#include <initializer_list>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// Keeps the data pointer without copying, so the bytes must live as long as the object. A null
// pointer is fine with size 0, since it is then not read.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size, std::uint64_t seed) : m_data(data), m_size(size), m_state(seed) {}

    // 0 to n - 1.
    int Below(int n)
    {
        // Returns without using up a byte or a step, and keeps the modulo below away from zero.
        if (n <= 1)
            return 0;
        // One byte serves one choice and reaches 255 at most: Range(0, 600) gives 0 to 255 here,
        // and the upper part comes up only once the bytes are used up.
        if (m_used < m_size)
            return m_data[m_used++] % n;
        // splitmix64
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        // The state itself only moves on by a fixed step; these lines mix a copy of it.
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // The modulo is taken in unsigned 64 bits before the cast, so the result cannot be
        // negative.
        return static_cast<int>((z ^ (z >> 31)) % static_cast<std::uint64_t>(n));
    }
    // Both ends are included: Range(15, 40) is 15 + Below(26).
    int Range(int low, int high) { return low + Below(high - low + 1); }
    // Chance(70) holds for the draws 0 to 69.
    bool Chance(int percent) { return Below(100) < percent; }
    // The list must not be empty, as element 0 would be read. The pointer returned stays valid
    // after the list is gone because the words are string literals.
    const char* Pick(std::initializer_list<const char*> words) { return words.begin()[Below(static_cast<int>(words.size()))]; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_used = 0;
    std::uint64_t m_state;
};

// tenths written as a number: 125 -> "12.5", -30 -> "-3".
std::string Tenths(int tenths)
{
    char buffer[24];
    std::string text;
    // The sign is taken off first, since -5 / 10 is 0 and would lose it: -5 becomes "-0.5".
    if (tenths < 0) {
        text = "-";
        tenths = -tenths;
    }
    // to_chars writes no terminating zero, hence the append up to end. It does not depend on the
    // locale.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, tenths / 10).ptr;
    text.append(buffer, end);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text;
}
std::string Int(int value) { return std::to_string(value); }

// Meant for one Run per object, since text, counters and the transform flag are not reset. The
// Choices object is held by reference and must outlive it.
class Generator {
public:
    explicit Generator(Choices& c) : m_c(c) {}

    std::string Run()
    {
        // Items may write text at once, so a font and a height of 1.5 to 4 stand before them.
        Out("FONT(\"STAND-1L\")");
        Out("HEIGHT(" + Tenths(m_c.Range(15, 40)) + ")");
        const int items = m_c.Range(2, 7);
        for (int i = 0; i < items; ++i)
            Item(true);
        // m_transformed is set by State when it writes a TRANSMATRIX with values; one empty
        // statement at the end serves for all of them.
        if (m_transformed)
            Out("TRANSMATRIX()");
        return m_text;
    }

private:
    void Out(const std::string& statement)
    {
        // The separator goes before a statement, not after it, so the text ends with the last
        // statement's own character. Lines relies on that when it looks for a closing quote.
        if (!m_text.empty())
            m_text += m_c.Chance(70) ? " " : "\n";
        m_text += statement;
    }
    std::string Point() { return Tenths(m_c.Range(0, 600)) + "," + Tenths(m_c.Range(0, 400)); }
    std::string Abs() { return "ABS(" + Point() + ")"; }
    std::string Word()
    {
        // No word holds a quote, so Quoted can wrap it without doubling anything. A new word must
        // keep to that.
        static const char* const kWords[] = {"LOT", "50 HZ", "P", "Typ A", "X-12", "DONE", "N ", "#4711", "CE", "230 V", "ab c"};
        return kWords[m_c.Below(static_cast<int>(sizeof kWords / sizeof kWords[0]))];
    }
    std::string Quoted() { return "\"" + Word() + "\""; }
    // A dynamic field of its own name (fields of one name must say one thing).
    std::string Field(bool inCode)
    {
        // The counter also moves on for the SHIFT form, which has no name, so the numbers may have
        // gaps but do not repeat.
        const std::string name = "\"f" + Int(m_fields++) + "\"";
        // Inside a code only the first three forms are drawn: serial, date and prompt.
        switch (m_c.Below(inCode ? 3 : 5)) {
        case 0:
            return "SERIAL(\"" + std::string(m_c.Pick({"1", "0001", "100"})) + "\",\"" + m_c.Pick({"500", "9999"}) +
                   "\",1," + Int(m_c.Range(1, 3)) + "," + m_c.Pick({"zero", "nozero"}) + ",0,9," + name + ")";
        case 1:
            return "DATE(" + std::string(m_c.Pick({"dd.mm.yy", "yyyy|mm|dd", "dd.mm.yyyy", "ww/yy"})) + "," + name + ")";
        case 2:
            return "PROMPT(" + Int(m_c.Range(4, 8)) + ",\"" + m_c.Pick({"A1B2", "XY", "ABC123"}) + "\"," + name + ")";
        case 3:
            return "TIME(" + std::string(m_c.Pick({"hh:mm", "hh:mm:ss"})) + "," + name + ")";
        default:
            return "SHIFT(\"C\",6:00,\"A\",14:00,\"B\",22:00,\"C\")";
        }
    }
    // Lines of text parted by EOL, now and then with a field or a line feed inside quotes.
    void Lines()
    {
        const int lines = m_c.Range(1, 3);
        for (int line = 0; line < lines; ++line) {
            // A line feed inside quotes ends a line as EOL does.
            if (line > 0 && !m_text.empty() && m_text.back() == '"' && m_c.Chance(20)) {
                // The closing quote is overwritten by the line feed and a new one follows the
                // word: "LOT" becomes one literal with LOT and CE on two lines. This works only
                // right after a literal; a field ends in a bracket and is left alone.
                m_text.back() = '\n';
                m_text += Word() + "\"";
                continue;
            }
            if (line > 0)
                Out("EOL");
            Out(Quoted());
            if (m_c.Chance(25))
                Out(Field(false));
        }
    }
    void FreeText()
    {
        if (m_c.Chance(50))
            Out("ALIGN(" + std::string(m_c.Pick({"LEFT", "RIGHT", "CENTER"})) + ")");
        Out(Abs());
        Lines();
        // Without it the next text goes on in this line wherever its ABS puts it: refused.
        if (m_c.Chance(70))
            Out("EOL");
    }
    void Block()
    {
        std::string head = "BEG_TEXTCOMP";
        if (m_c.Chance(50))
            head += "(" + std::string(m_c.Pick({"HL", "HM", "HR"})) + "," + m_c.Pick({"VB", "VM", "VT"}) + ",0)";
        Out(head);
        if (m_c.Chance(40))
            Out("FIELD(" + Int(m_c.Range(20, 60)) + ")");
        if (m_c.Chance(50))
            Out("ALIGN(" + std::string(m_c.Pick({"LEFT", "RIGHT", "CENTER", "BLOCK", "FIT"})) + ")");
        Out(Abs());
        Lines();
        Out("END_TEXTCOMP");
    }
    void Ring()
    {
        Out("MID(" + Point() + ")");
        Out("RADIUS(" + Int(m_c.Range(8, 30)) + ")");
        // Start angles of 0 to 350 in steps of 10.
        Out("RING(" + std::string(m_c.Pick({"IN", "OUT"})) + "," + Int(m_c.Range(0, 35) * 10) + ")");
        Out(Quoted());
        if (m_c.Chance(30))
            Out(Field(false));
    }
    // Gives n pairs joined by colons, such as 1.5,-2:0,3. The spread is in tenths, so 300 means
    // -30 to 30.
    std::string Points(int n, int spread)
    {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += (i ? ":" : "") + Tenths(m_c.Range(-spread, spread)) + "," + Tenths(m_c.Range(-spread, spread));
        return text;
    }
    void Shape()
    {
        switch (m_c.Below(6)) {
        case 0:
            Out(Abs());
            Out("LINE(" + Points(m_c.Range(1, 4), 300) + ")");
            break;
        case 1:
            Out(Abs());
            Out("RLINE(" + Points(m_c.Range(1, 3), 150) + ")");
            break;
        case 2:
            Out("RECT(" + Point() + ":" + Tenths(m_c.Range(10, 300)) + ":" + Tenths(m_c.Range(10, 200)) + ")");
            break;
        case 3:
            Out("POLYGON(" + Point() + ":" + Point() + ":" + Point() + ")");
            break;
        case 4:
            // The start lies in 0 to 180 and the end in 190 to 360, so the end is past the start
            // by at least 10.
            Out("ARC(" + Tenths(m_c.Range(10, 200)) + "," + Tenths(m_c.Range(10, 200)) + "," + Int(m_c.Range(0, 18) * 10) +
                "," + Int(m_c.Range(19, 36) * 10) + "," + m_c.Pick({"ARC_OPEN", "ARC_CLOSE"}) + "," + Point() + ")");
            break;
        default:
            // Both ways to place an ellipse: an ABS in front, or the point inside the statement.
            if (m_c.Chance(50)) {
                Out(Abs());
                Out("ELLIPSE(" + Tenths(m_c.Range(10, 200)) + "," + Tenths(m_c.Range(10, 200)) + ")");
            } else {
                Out("ELLIPSE(" + Tenths(m_c.Range(10, 200)) + "," + Tenths(m_c.Range(10, 200)) + "," + Point() + ",0)");
            }
        }
    }
    void Code()
    {
        Out(Abs());
        if (m_c.Chance(50)) {
            Out("BC(BC128,0.25,8,10,OFF," + std::string(m_c.Pick({"NONE", "DOWN"})) + ",ON,1,2,1)");
            Out("\"AB" + Int(m_c.Range(10, 99)) + "\"");
        } else {
            Out("IDMATRIX(ECC200)");
            Out("\"ID" + Int(m_c.Range(100, 999)) + "\"");
        }
        if (m_c.Chance(40))
            Out(Field(true));
    }
    void State()
    {
        switch (m_c.Below(5)) {
        case 0:
            Out("PARAMETER(" + Int(m_c.Range(1, 8)) + ")");
            break;
        case 1:
            Out(m_c.Chance(70) ? "ZOFFSET(" + Tenths(m_c.Range(-50, 50)) + ")" : "ZOFFSET(0)");
            break;
        case 2:
            Out(m_c.Chance(70) ? "FILLPARAM(SQUARE,NORMAL,YES,NO,100,500,0,0,1," + Int(m_c.Range(0, 9) * 10) + ",YES,NO,NO)"
                               : "FILLPARAM(DOT,NORMAL,YES,YES,100,500,0,0,1,0,YES,NO,NO)");
            break;
        case 3:
            Out("HEIGHT(" + Int(m_c.Range(15, 40)) + ")");
            break;
        default:
            // The first four numbers are fixed at 1,0,0,1; only the last two vary, in steps of
            // 1000.
            Out("TRANSMATRIX(1,0,0,1," + Int(m_c.Range(-20, 20) * 1000) + "," + Int(m_c.Range(-20, 20) * 1000) + ")");
            m_transformed = true;
        }
    }
    void Layer()
    {
        // Counts from 1, so number and name differ from layer to layer: A1, B2, A3.
        const int number = ++m_layers;
        Out("LAYER(\"" + std::string(number % 2 ? "A" : "B") + Int(number) + "\",ON,ON,ON,OFF," + Int(number) +
            ",1,1,\"\",\"\",0,1,0,0)");
    }
    void Matrix()
    {
        Out("MATRIX(2,2,10,10,1,1,2,2,0,0,0,0,0,0,0,0,0,0,0)");
        const int cells = m_c.Range(1, 2);
        for (int cell = 0; cell < cells; ++cell) {
            Out("MATRIXCELL");
            Out(Abs());
            if (m_c.Chance(50))
                Out("LINE(0,0:" + Tenths(m_c.Range(5, 50)) + ",0)");
            else
                Out(Quoted());
        }
        Out("MATRIX()");
    }
    // A form no element of the data tree holds: refused, never moved.
    void Uncarried()
    {
        Out(Abs());
        Out(m_c.Pick({"DOT(2)", "BBSPLINE(0,0:1,1:2,1:3,0)", "LOGOMCL(\"lg\")"}));
    }
    void Item(bool top)
    {
        // Layers and matrices have the numbers 17 and 18, which are drawn at top level only.
        // Several numbers for one kind give it weight: State has 4 of 20 there, free text and
        // blocks 3 each.
        const int kind = m_c.Below(top ? 20 : 17);
        switch (kind) {
        case 0: case 1: case 2: FreeText(); break;
        case 3: case 4: case 5: Block(); break;
        case 6: Ring(); break;
        case 7: case 8: case 9: Shape(); break;
        case 10:
            Out(Abs());
            Out("LOGO(\"" + std::string(m_c.Pick({"lg", "LOGO1"})) + "\"," + Tenths(m_c.Range(50, 300)) +
                (m_c.Chance(50) ? "," + Tenths(m_c.Range(20, 200)) : std::string()) + ")");
            break;
        case 11: case 12: Code(); break;
        case 13: case 14: case 15: State(); break;
        case 16:
            // With 15 in 100 of one number in 20, fewer than one top-level item in a hundred is a
            // form the tree cannot hold.
            if (m_c.Chance(15))
                Uncarried();
            else
                Shape();
            break;
        case 17: Layer(); break;
        case 18: Matrix(); break;
        default:
            State();
            break;
        }
    }

    Choices& m_c;
    std::string m_text;
    int m_fields = 0;
    int m_layers = 0;
    bool m_transformed = false;
};

}  // namespace

std::string GenerateRouteTemplate(std::uint64_t seed)
{
    // Without bytes every choice comes from the seed.
    Choices c(nullptr, 0, seed);
    return Generator(c).Run();
}

std::string GenerateRouteTemplate(const std::uint8_t* data, std::size_t size)
{
    // Folds the bytes in one by one, so their order counts; empty data leaves the start value. The
    // seed takes effect only after the bytes are used up.
    std::uint64_t seed = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        seed = (seed ^ data[i]) * 1099511628211ull;
    Choices c(data, size, seed);
    return Generator(c).Run();
}

}  // namespace qx::test
