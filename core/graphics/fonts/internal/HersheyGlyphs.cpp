/*
 * Turns the text of a stroke font into glyphs in one pass from front to back. ParseHershey takes
 * fixed-width fields from Reader, which hides line ends, so a field may straddle two lines. The
 * first bad field ends the parse, and the glyphs read before it are dropped.
 */
#include "core/graphics/fonts/internal/HersheyGlyphs.h"

#include <charconv>

namespace qx::strokefont {

namespace {

bool Fail(std::string* error, std::size_t glyph, const char* what)
{
    // Glyphs are numbered from 1 in the message; a null error drops it.
    if (error)
        *error = "glyph " + std::to_string(glyph + 1) + ": " + what;
    return false;
}

// The text with the line breaks inside a glyph taken out: a glyph is its number, count
// and pairs, so its line is only known once the count is read.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool AtEnd()
    {
        // Otherwise a final newline would look like the start of another glyph.
        SkipLineEnds();
        return m_at >= m_text.size();
    }
    // n characters, line ends skipped.
    bool Take(std::size_t n, std::string& out)
    {
        // A failed read leaves out partly filled, so the result must be tested before out is used.
        out.clear();
        while (out.size() < n) {
            SkipLineEnds();
            if (m_at >= m_text.size())
                return false;
            out += m_text[m_at++];
        }
        return true;
    }

private:
    void SkipLineEnds()
    {
        while (m_at < m_text.size() && (m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

bool Number(const std::string& field, int& value)
{
    // from_chars does not skip blanks, so the padding goes first. "  12" gives 12, but "12 " fails
    // because a blank is left over.
    std::size_t start = field.find_first_not_of(' ');
    if (start == std::string::npos)
        return false;
    const char* end = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(field.data() + start, end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

std::optional<std::vector<Glyph>> ParseHershey(std::string_view text, std::string* error)
{
    std::vector<Glyph> glyphs;
    Reader reader(text);
    std::string field;
    while (!reader.AtEnd()) {
        const std::size_t index = glyphs.size();
        int number = 0, pairs = 0;
        if (!reader.Take(5, field) || !Number(field, number) || !reader.Take(3, field) || !Number(field, pairs)) {
            Fail(error, index, "no number and count");
            return std::nullopt;
        }
        // The bounds count as a pair, so 1 is valid: a blank glyph with only an advance.
        if (pairs < 1) {
            Fail(error, index, "no cell bounds");
            return std::nullopt;
        }
        Glyph glyph;
        Stroke stroke;
        for (int i = 0; i < pairs; ++i) {
            if (!reader.Take(2, field)) {
                Fail(error, index, "cut short");
                return std::nullopt;
            }
            if (field[0] < ' ' || field[0] > '~' || field[1] < ' ' || field[1] > '~') {
                Fail(error, index, "a character outside the data's range");
                return std::nullopt;
            }
            // 'M' gives 77 - 82 = -5, 'W' gives 87 - 82 = 5.
            const int x = field[0] - 'R';
            const int y = field[1] - 'R';
            // Tested before the pen lift, so a first pair " R" means bounds -50 and 0.
            if (i == 0) {
                glyph.left = x;
                glyph.right = y;
            } else if (field == " R") {
                if (!stroke.empty())
                    glyph.strokes.push_back(std::move(stroke));
                stroke.clear();
            } else {
                stroke.push_back({double(x), double(y)});
            }
        }
        // The last stroke has no pen lift after it to store it.
        if (!stroke.empty())
            glyph.strokes.push_back(std::move(stroke));
        if (glyph.right < glyph.left) {
            Fail(error, index, "a cell ending before it starts");
            return std::nullopt;
        }
        glyphs.push_back(std::move(glyph));
    }
    return glyphs;
}

}  // namespace qx::strokefont
