/*
 * Picks the LAYER statements out of a template text by walking it once, without parsing the other
 * statements' contents. LayerStatementsOf builds a Scan over the text and calls Run, whose helpers
 * share one position, m_at, that only moves forward. Run reads a keyword, skips the arguments
 * behind it and copies the stretch if the keyword was LAYER. A helper that returns false makes the
 * whole result null, so a caller gets either the complete list or none.
 */
#include "core/templatetext/LayerStatements.h"

#include "core/persist/AsciiChars.h"
#include "core/templatetext/internal/LexerChars.h"

namespace qx {

namespace {

constexpr bool IsKeywordStart(char c) { return IsNameLetter(c) || c == '_'; }
constexpr bool IsKeywordChar(char c) { return IsKeywordStart(c) || IsDigit(c); }

class Scan {
public:
    explicit Scan(std::string_view text) : m_text(text) {}

    std::optional<std::string> Run()
    {
        std::string layers;
        for (SkipBlanks(); m_at < m_text.size(); SkipBlanks()) {
            const char c = m_text[m_at];
            if (c == '"') {
                if (!SkipQuoted())
                    return std::nullopt;
                continue;
            }
            if (!IsKeywordStart(c))
                return std::nullopt;
            const std::size_t start = m_at;
            const std::string keyword = ReadKeyword();
            if (keyword == "GRIDPARAM") {
                // Its reader skips to the first ')', quoted or not.
                const std::size_t close = m_text.find(')', m_at);
                // Without a ')' the scan jumps to the end of the text, so the layers found so far
                // are returned rather than null.
                m_at = close == std::string_view::npos ? m_text.size() : close + 1;
                continue;
            }
            if (keyword == "MATRIX" || keyword == "MATRIXCELL" || keyword == "ENDMATRIXCELL")
                return std::nullopt;
            SkipBlanks();
            // Noted before SkipArguments moves m_at, because the LAYER check below still needs it.
            const bool hasArguments = m_at < m_text.size() && m_text[m_at] == '(';
            if (hasArguments && !SkipArguments())
                return std::nullopt;
            if (keyword != "LAYER")
                continue;
            if (!hasArguments)
                return std::nullopt;
            // Copied from the text, not from the upper-cased keyword: "layer (1)" has start 0 and
            // m_at 9 here, so all nine characters go out unchanged.
            layers.append(m_text, start, m_at - start);
            layers += '\n';
        }
        return layers;
    }

private:
    // Blanks and '#' comments up to the line's end, as the reader skips them.
    void SkipBlanks()
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '#') {
                const std::size_t end = m_text.find('\n', m_at);
                m_at = end == std::string_view::npos ? m_text.size() : end;
            } else if (IsSpace(c)) {
                ++m_at;
            } else {
                return;
            }
        }
    }

    std::string ReadKeyword()
    {
        std::string keyword;
        while (m_at < m_text.size() && IsKeywordChar(m_text[m_at]))
            keyword += ToUpper(m_text[m_at++]);
        return keyword;
    }

    static char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

    // A quoted text from its opening '"'; a doubled '"' stands for one inside it.
    bool SkipQuoted()
    {
        // For "a""b" the quotes at 2 and 3 count as one character, the quote at 5 ends the text
        // and m_at becomes 6.
        for (std::size_t p = m_at + 1; p < m_text.size(); ++p) {
            if (m_text[p] != '"')
                continue;
            if (p + 1 < m_text.size() && m_text[p + 1] == '"') {
                ++p;
                continue;
            }
            m_at = p + 1;
            return true;
        }
        return false;
    }

    // From the opening '(' to behind its ')'.
    bool SkipArguments()
    {
        // SkipBlanks runs before each character is looked at, so a ')' inside a '#' comment does
        // not end the arguments.
        for (++m_at, SkipBlanks(); m_at < m_text.size(); SkipBlanks()) {
            const char c = m_text[m_at];
            if (c == ')') {
                ++m_at;
                return true;
            }
            if (c == '(')
                return false;
            if (c == '"') {
                if (!SkipQuoted())
                    return false;
                continue;
            }
            ++m_at;
        }
        return false;
    }

    // Only a view: the caller's text has to outlive the scan, while the returned string is a copy.
    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace

std::optional<std::string> LayerStatementsOf(std::string_view text) { return Scan(text).Run(); }

}  // namespace qx
