// GS1-128: application identifiers and the bracketed text shown to people.
#include "core/barcode/linear/CBC128.h"

#include <cstring>

namespace {

struct AiRule {
    int length = 0;  // digits of the identifier; 0: not in the table
    int max = 0;     // data characters at most
    int min = 0;     // and at least
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The rule of the identifier at the start of `t` (with `n` characters left).
AiRule LookUp(const char* t, int n)
{
    // The bounds check goes with each digit test, so a text that is too short ends in the empty
    // rule instead of being read past its end.
    auto digit = [&](int i) { return i < n && IsDigit(t[i]); };
    if (!digit(0) || !digit(1))
        return {};
    // Identifiers are tried at two, then three, then four digits, and the shortest match wins.
    const int two = (t[0] - '0') * 10 + (t[1] - '0');
    switch (two) {
    case 0: return {2, 18, 18};
    case 1: case 2: return {2, 14, 14};
    case 10: case 21: return {2, 20, 1};
    case 11: case 12: case 13: case 15: case 17: return {2, 6, 6};
    case 20: return {2, 2, 2};
    case 22: return {2, 29, 1};
    // The identifier takes a third digit when there is one.
    case 23: return {digit(2) ? 3 : 2, 19, 1};
    case 30: case 37: return {2, 8, 1};
    default: break;
    }
    if (two >= 90)
        return {2, 30, 1};

    if (!digit(2))
        return {};
    const int three = two * 10 + (t[2] - '0');
    switch (three) {
    case 240: case 241: case 250: case 251: case 400: case 401: case 403: return {3, 30, 1};
    case 242: return {3, 6, 1};
    case 252: return {3, 2, 2};
    case 253: case 402: return {3, 17, 1};
    case 254: case 420: return {3, 20, 1};
    case 410: case 411: case 412: case 413: case 414: case 415: return {3, 13, 13};
    case 421: return {3, 12, 3};
    case 422: case 424: case 425: case 426: return {3, 3, 3};
    case 423: return {3, 12, 4};
    default: break;
    }

    if (!digit(3))
        return {};
    // These ranges are told by three digits, but the identifier has four: "3102" gives 310, so 4
    // identifier digits and exactly 6 data characters.
    if (three >= 310 && three <= 369)
        return {4, 6, 6};
    if (three == 390 || three == 392)
        return {4, 15, 1};
    if (three == 391 || three == 393)
        return {4, 18, 4};
    if (three == 703)
        return {4, 30, 3};
    const int four = three * 10 + (t[3] - '0');
    switch (four) {
    case 7001: return {4, 13, 13};
    case 7002: return {4, 30, 1};
    case 8001: case 8101: return {4, 14, 14};
    case 8002: return {4, 20, 1};
    case 8003: return {4, 34, 14};
    case 8004: case 8007: return {4, 30, 1};
    case 8005: case 8102: return {4, 6, 6};
    case 8006: case 8018: return {4, 18, 18};
    case 8008: return {4, 12, 9};
    case 8020: return {4, 25, 25};
    case 8100: return {4, 10, 10};
    default: return {};
    }
}

}  // namespace

bool CBC128::ParseAI(int pos)
{
    const char* text = GetDataText();
    const int end = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    // A position outside the text becomes its end, where no identifier can match.
    if (pos < 0 || pos > end)
        pos = end;
    const AiRule rule = text != nullptr ? LookUp(text + pos, end - pos) : AiRule{};
    if (rule.length > 0 && end - pos >= rule.length + rule.min) {
        m_iAIStart = pos;
        m_iAIDataStart = pos + rule.length;
        // The end is the furthest the data may reach and can lie past the text; ElementLength also
        // stops at the text end and at GS.
        m_iAIEnd = m_iAIDataStart + rule.max;
        return true;
    }
    // Equal start and data positions mean an empty identifier, so MakeHumanReadable writes no
    // brackets here.
    m_iAIStart = m_iAIDataStart = pos;
    m_iAIEnd = end;
    return false;
}

// Measures the piece that starts at p: a separator, an identifier, its data or unrecognised text.
// It depends on the AI positions left by the previous call, so the pieces must be taken in order
// from the start.
int CBC128::ElementLength(int p)
{
    const char* t = GetDataText();
    const int end = static_cast<int>(std::strlen(t));
    int length = 0;
    if (t[p] == kGS) {
        length = 1;
    } else if (p > 0 && t[p - 1] != kGS && m_iAIStart < p && p < m_iAIEnd) {
        if (p < m_iAIDataStart) {
            length = m_iAIDataStart - p;
        } else {
            // Data end at the identifier's maximum, so a fixed-length field needs no GS after it:
            // 01 at position 0 has data from 2 to 16, and the next identifier is looked for at 16.
            int q = p;
            while (q < end && q < m_iAIEnd && t[q] != kGS)
                ++q;
            length = q - p;
        }
    } else if (ParseAI(p)) {
        length = m_iAIDataStart - m_iAIStart;
    } else {
        int q = p;
        while (q < end && t[q] != kGS)
            ++q;
        length = q - p;
    }
    // At least one character is taken, or the loop in MakeHumanReadable would never end.
    if (length == 0 && p < end)
        length = 1;
    return length;
}

void CBC128::MakeHumanReadable()
{
    const char* t = GetDataText();
    if (t == nullptr)
        return;
    const int end = static_cast<int>(std::strlen(t));
    std::string text;
    text.reserve(static_cast<std::size_t>(end) * 2 + 1);
    m_iAIStart = m_iAIDataStart = m_iAIEnd = 0;
    for (int p = 0; p < end;) {
        const int length = ElementLength(p);
        // True only when ElementLength has just returned a whole identifier; its data start later
        // than m_iAIStart.
        if (p == m_iAIStart && p + length == m_iAIDataStart) {
            text += '(';
            text.append(t + p, static_cast<std::size_t>(length));
            text += ')';
        } else {
            // Separators are left out of the shown text, as the brackets already part the fields.
            for (int i = p; i < p + length; ++i) {
                if (t[i] != kGS)
                    text += t[i];
            }
        }
        p += length;
    }
    m_HumanReadable = std::move(text);
}
