// The lexer of the template text. Every read stays inside [text, end): the text
// may hold NUL bytes, and nothing behind its length is ever looked at.
#include "core/persist/AsciiChars.h"
#include "core/persist/XmlChars.h"
#include "core/templatetext/CParser.h"
#include "core/templatetext/internal/LexerChars.h"
#include "core/templatetext/internal/NumberRead.h"

#include <cstring>

namespace {

constexpr bool IsIdentStart(char c) { return qx::IsNameLetter(c) || c == '_'; }
constexpr bool IsIdentChar(char c) { return IsIdentStart(c) || qx::IsDigit(c); }

}  // namespace

// Skips white space and comments, which run from '#' to the end of their line, and counts the
// lines it passes.
void CParser::SkipBlanks()
{
    while (m_pCurrent < m_pEnd) {
        const char c = *m_pCurrent;
        if (c == '#') {
            // The newline is left unread so that the next round counts it; stepping over it here
            // would leave m_iLine one short after a comment.
            while (m_pCurrent < m_pEnd && *m_pCurrent != '\n')
                ++m_pCurrent;
            continue;
        }
        if (!qx::IsSpace(c))
            return;
        if (c == '\n') {
            ++m_iLine;
            // The line start is the newline itself, not the character behind it, so the first
            // character of a line lies at distance 1. ReadString keeps the same convention.
            m_pLineStart = m_pCurrent;
        }
        ++m_pCurrent;
    }
}

namespace {

// Moves the caller's cursor only on a match, so after a miss another reader can try the same
// character.
int ReadChar(const char*& current, const char* end, char wanted)
{
    if (current < end && *current == wanted) {
        ++current;
        return 1;
    }
    return 0;
}

}  // namespace

// On a miss the comma position is kept, but blanks in front of it stay skipped and their lines
// stay counted.
int CParser::ReadComma()
{
    SkipBlanks();
    return ReadChar(m_pCurrent, m_pEnd, ',');
}

int CParser::ReadColon()
{
    SkipBlanks();
    return ReadChar(m_pCurrent, m_pEnd, ':');
}

int CParser::ReadEquals()
{
    SkipBlanks();
    return ReadChar(m_pCurrent, m_pEnd, '=');
}

// 0 asks for the opening parenthesis, any other value for the closing one.
int CParser::ReadParenthesis(int which)
{
    SkipBlanks();
    return ReadChar(m_pCurrent, m_pEnd, which == 0 ? '(' : ')');
}

// Takes the longest run of identifier characters and compares it whole, ignoring ASCII case: for
// the name "ON" the text "on" matches, while "ONE" fails on length 3 against 2. A null name
// accepts any identifier. On a mismatch the cursor stays at the word, so a caller can try one name
// after another.
int CParser::ReadIdentifier(const char* name)
{
    SkipBlanks();
    if (m_pCurrent >= m_pEnd || !IsIdentStart(*m_pCurrent))
        return 0;
    const char* p = m_pCurrent + 1;
    while (p < m_pEnd && IsIdentChar(*p))
        ++p;
    const std::size_t length = static_cast<std::size_t>(p - m_pCurrent);
    // Set before the comparison, so after a mismatch the token still describes the word that was
    // found.
    m_pTokenStart = m_pCurrent;
    m_uTokenLength = static_cast<unsigned>(length);
    if (name != nullptr) {
        if (std::strlen(name) != length)
            return 0;
        for (std::size_t i = 0; i < length; ++i)
            if (qx::ToUpperAscii(m_pCurrent[i]) != qx::ToUpperAscii(name[i]))
                return 0;
    }
    m_pCurrent = p;
    return 1;
}

int CParser::ReadString()
{
    SkipBlanks();
    if (m_pCurrent >= m_pEnd || *m_pCurrent != '"')
        return 0;
    // Scan first and commit only a closed string: an unclosed one consumes nothing.
    std::string content;
    // Lines inside the string are counted in copies, because an unclosed string must leave m_iLine
    // and m_pLineStart as they were.
    int line = m_iLine;
    const char* lineStart = m_pLineStart;
    const char* p = m_pCurrent + 1;
    for (;;) {
        if (p >= m_pEnd)
            return 0;
        const char c = *p;
        if (c == '"') {
            // A doubled quote stands for one quote: "a""b" yields a"b. A quote followed by
            // anything else, or by the end of the text, closes the string.
            if (p + 1 < m_pEnd && p[1] == '"') {
                content.push_back('"');
                p += 2;
                continue;
            }
            ++p;
            break;
        }
        if (c == '\n') {
            ++line;
            lineStart = p;
        }
        content.push_back(c);
        ++p;
    }
    // A derived reader may refuse a string (the one that writes XML refuses
    // what a document would not keep as it is).
    if (!TakesString(content)) {
        m_pTokenStart = m_pCurrent;
        Error(kErrText);
    }
    m_StringBuffer = std::move(content);
    m_pCurrent = p;
    m_iLine = line;
    m_pLineStart = lineStart;
    // The token start lies behind the closing quote while the length is that of the decoded
    // content, so the two do not delimit a piece of the text.
    m_pTokenStart = p;
    m_uTokenLength = static_cast<unsigned>(m_StringBuffer.size());
    return 1;
}

std::unique_ptr<char[]> CParser::CopyString() const
{
    // ReadIdentifier also sets the token length, without touching the string buffer; the smaller
    // of the two sizes keeps the copy inside the buffer.
    const std::size_t n = std::min<std::size_t>(m_uTokenLength, m_StringBuffer.size());
    auto copy = std::make_unique<char[]>(n + 1);
    std::memcpy(copy.get(), m_StringBuffer.data(), n);
    copy[n] = '\0';
    return copy;
}

// Needs a digit before any point, so ".5" is no number, and knows no exponent. Returning 0 leaves
// the cursor in front of the sign.
int CParser::ReadNumber(float& value)
{
    SkipBlanks();
    const char* p = m_pCurrent;
    bool negative = false;
    if (p < m_pEnd && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* digits = p;
    while (p < m_pEnd && qx::IsDigit(*p))
        ++p;
    if (p == digits)
        return 0;
    const char* numberEnd = p;
    if (p < m_pEnd && *p == '.') {
        ++p;  // a point without digits behind it is consumed as well
        while (p < m_pEnd && qx::IsDigit(*p))
            ++p;
        // Moves the end only when digits follow the point: "12.5" is parsed whole, while "12." is
        // parsed as "12" with the cursor behind the point.
        if (p > numberEnd + 1)
            numberEnd = p;
    }
    float v = 0.0f;
    m_pCurrent = p;
    // The sign is not part of the parsed digits, so it is applied afterwards, and it also decides
    // which limit an unrepresentable number has broken.
    if (!qx::ParseFiniteDecimal(digits, numberEnd, v))
        Error(negative ? kErrBelowMinimum : kErrAboveMaximum);
    value = negative ? -v : v;
    return 1;
}

int CParser::ReadUnsigned(int& value)
{
    SkipBlanks();
    const char* p = m_pCurrent;
    while (p < m_pEnd && qx::IsDigit(*p))
        ++p;
    if (p == m_pCurrent)
        return 0;
    // 2147483520 is the largest float below 2^31, so a number that passes the check below fits the
    // cast to int.
    float v = 0.0f;
    const char* digits = m_pCurrent;
    m_pCurrent = p;
    // Every caller stores the number as an int.
    if (!qx::ParseFiniteDecimal(digits, p, v) || v > 2147483520.0f)
        Error(kErrAboveMaximum);
    value = static_cast<int>(v);
    return 1;
}

// Without a first number this is simply no pair and returns 0. Once that number is read, a missing
// comma or second number is an error.
int CParser::ReadNumberPair(float& x, float& y)
{
    if (!ReadNumber(x))
        return 0;
    if (!ReadComma())
        Error(kErrComma);
    if (!ReadNumber(y))
        Error(kErrSecondNumber);
    return 1;
}

// The second attempt works because a failed ReadIdentifier leaves the cursor at the word. On 0 the
// value is untouched.
int CParser::ReadOnOff(std::uint8_t& value)
{
    if (ReadIdentifier("ON")) {
        value = 1;
        return 1;
    }
    if (ReadIdentifier("OFF")) {
        value = 0;
        return 1;
    }
    return 0;
}

// Each part takes one or two digits and is not range-checked: "7:5" gives 7 and 5, "8" gives 8 and
// 0, and "123" gives 12 with the 3 left unread. No blanks are skipped around the colon.
int CParser::ReadHourMinute(int& hours, int& minutes)
{
    SkipBlanks();
    auto twoDigits = [this](int& out) {
        if (m_pCurrent >= m_pEnd || !qx::IsDigit(*m_pCurrent))
            return false;
        out = *m_pCurrent++ - '0';
        if (m_pCurrent < m_pEnd && qx::IsDigit(*m_pCurrent))
            out = out * 10 + (*m_pCurrent++ - '0');
        return true;
    };
    if (!twoDigits(hours))
        return 0;
    minutes = 0;
    if (m_pCurrent < m_pEnd && *m_pCurrent == ':') {
        ++m_pCurrent;
        if (!twoDigits(minutes))
            return 0;
    }
    return 1;
}

// Reads uid="...", with its trailing comma and leaves the content in the string buffer. True also
// means that no attribute was there; false means it was malformed, with the reason in code.
bool CParser::ReadUidAttribute(int& code)
{
    SkipBlanks();
    // Only the lower-case word starts the attribute.
    const char* p = m_pCurrent;
    // Checks the remaining length first so that memcmp stays inside the text. A longer word such
    // as "uidx" is left for the other readers.
    if (m_pEnd - p < 3 || std::memcmp(p, "uid", 3) != 0 || (p + 3 < m_pEnd && IsIdentChar(p[3])))
        return true;
    m_pTokenStart = p;
    m_uTokenLength = 3;
    m_pCurrent = p + 3;
    if (!ReadEquals()) {
        code = kErrArgument;
        return false;
    }
    if (!ReadString()) {
        code = kErrUid;
        return false;
    }
    if (!ReadComma()) {
        code = kErrArgument;
        return false;
    }
    return true;
}

// The header begins with '#', so SkipBlanks later passes over its line as a comment. The text must
// be NUL-terminated or at least 8 bytes long.
int CParser::CheckHeader(const char* text)
{
    return text != nullptr && std::strncmp(text, "#!KEVORA", 8) == 0 ? 1 : 0;
}
