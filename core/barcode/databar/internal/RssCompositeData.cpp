// Composite data encodation: methods 10 (date and lot), 11 (AI 90) and 0,
// followed by general-purpose data.
#include "core/barcode/databar/internal/RssCompositeData.h"

#include "core/barcode/databar/RssEncoders.h"
#include "core/persist/AsciiChars.h"

#include <array>

namespace qx::rss {
namespace {

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

int Two(std::string_view text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// A text of up to kCompositeMaxText + 1 characters on the stack: the
// encoders allocate nothing.
struct Field {
    std::array<char, kCompositeMaxText + 2> chars{};
    std::size_t size = 0;
    void Add(char c) { chars[size++] = c; }
    void Add(std::string_view s)
    {
        for (const char c : s)
            Add(c);
    }
    std::string_view View() const { return {chars.data(), size}; }
};

// (11) or (17) with a six-digit date YYMMDD that the 16-bit field can hold.
bool HasDate(std::string_view text)
{
    if (text.size() < 8 || text[0] != '1' || (text[1] != '1' && text[1] != '7'))
        return false;
    for (std::size_t i = 2; i < 8; ++i)
        if (!IsDigit(text[i]))
            return false;
    const int month = Two(text, 4);
    return month >= 1 && month <= 12 && Two(text, 6) <= 31;
}

// Method 10: date, then the lot number (10) or an FNC1 before the rest.
void EncodeDateMethod(std::string_view text, CompositeData& out, Field& general)
{
    out.method = 10;
    out.bits.Put(0x2, 2);
    out.bits.Put(static_cast<unsigned>(Two(text, 2) * 384 + (Two(text, 4) - 1) * 32 + Two(text, 6)), 16);
    out.bits.Put(text[1] == '7' ? 1 : 0, 1);
    std::string_view rest = text.substr(8);
    if (rest.size() >= 2 && rest[0] == '1' && rest[1] == '0')
        rest.remove_prefix(2);
    else if (rest.empty() || rest[0] != '#')
        general.Add('#');  // the date is not followed by a lot number
    general.Add(rest);
}

// Method 11 when the AI 90 data begin with up to three digits (no leading
// zero, which the number field would lose) and an upper-case letter.
bool EncodeAi90Method(std::string_view text, CompositeData& out, Field& general, GpMode& start)
{
    if (text.size() < 3 || text[0] != '9' || text[1] != '0')
        return false;
    const std::size_t fnc1 = text.find('#', 2);
    const std::string_view ninety = text.substr(2, fnc1 == std::string_view::npos ? std::string_view::npos : fnc1 - 2);
    std::size_t letter = 0;
    while (letter < ninety.size() && letter < 4 && IsDigit(ninety[letter]))
        ++letter;
    if (letter >= 4 || letter >= ninety.size() || !IsUpper(ninety[letter]) || (letter > 0 && ninety[0] == '0'))
        return false;

    int alpha = 0, numeric = 0, other = 0;
    for (std::size_t i = letter + 1; i < ninety.size(); ++i) {
        if (IsUpper(ninety[i]))
            ++alpha;
        else if (IsDigit(ninety[i]))
            ++numeric;
        else
            ++other;
    }
    out.method = 11;
    out.bits.Put(0x3, 2);
    enum { kAlphanumeric, kAlpha, kNumeric } mode;
    if (other == 0 && alpha > numeric) {
        mode = kAlpha;
        out.bits.Put(0x3, 2);
    } else if (other == 0 && alpha == 0) {
        mode = kNumeric;
        out.bits.Put(0x2, 2);
    } else {
        mode = kAlphanumeric;
        out.bits.Put(0, 1);
    }

    // A following (21) or (8004) is implied by two bits.
    std::size_t cropAt = std::string_view::npos, cropLength = 0;
    if (fnc1 != std::string_view::npos && text.compare(fnc1 + 1, 2, "21") == 0 && fnc1 + 3 <= text.size()) {
        out.bits.Put(0x2, 2);
        cropAt = fnc1 + 1;
        cropLength = 2;
    } else if (fnc1 != std::string_view::npos && text.compare(fnc1 + 1, 4, "8004") == 0) {
        out.bits.Put(0x3, 2);
        cropAt = fnc1 + 1;
        cropLength = 4;
    } else {
        out.bits.Put(0, 1);
    }

    int number = 0;
    for (std::size_t i = 0; i < letter; ++i)
        number = number * 10 + (ninety[i] - '0');
    static constexpr std::string_view kShortLetters = "BDHIJKLNPQRSTVWZ";
    const std::size_t shortLetter = kShortLetters.find(ninety[letter]);
    if (number <= 30 && shortLetter != std::string_view::npos) {
        out.bits.Put(static_cast<unsigned>(number), 5);
        out.bits.Put(static_cast<unsigned>(shortLetter), 4);
    } else {
        out.bits.Put(31, 5);
        out.bits.Put(static_cast<unsigned>(number), 10);
        out.bits.Put(static_cast<unsigned>(ninety[letter] - 'A'), 5);
    }

    std::size_t read = 2 + letter + 1;
    if (mode == kAlpha) {
        // Letters in 5 bits, digits in 6, up to and including the FNC1.
        for (; read < text.size(); ++read) {
            const char c = text[read];
            if (c == '#') {
                out.bits.Put(31, 5);
                ++read;
                break;
            }
            if (IsUpper(c))
                out.bits.Put(static_cast<unsigned>(c - 'A'), 5);
            else
                out.bits.Put(static_cast<unsigned>(c + 4), 6);
        }
        out.alphaPad = true;
    }
    start = mode == kAlphanumeric ? GpMode::Alphanumeric : GpMode::Numeric;
    for (std::size_t i = read; i < text.size(); ++i) {
        if (i == cropAt) {
            i += cropLength - 1;
            continue;
        }
        general.Add(text[i]);
    }
    return true;
}

}  // namespace

bool EncodeCompositeData(std::string_view text, CompositeData& out)
{
    if (text.size() > kCompositeMaxText || FindIllegalCharacter(text) >= 0)
        return false;
    Field general;
    GpMode start = GpMode::Numeric;
    if (HasDate(text)) {
        EncodeDateMethod(text, out, general);
    } else if (!EncodeAi90Method(text, out, general, start)) {
        out.method = 0;
        out.bits.Put(0, 1);
        general.Add(text);
    }
    out.mode = start;
    if (general.size > 0) {
        out.alphaPad = false;
        const std::string_view field = general.View();
        out.mode = EncodeGeneralPurpose(field, out.bits, true, 0, start);
        // A lone last digit in numeric mode ends in 7 bits (digit, FNC1); its
        // final form depends on the bits left in the chosen size.
        const char last = field.back();
        if (out.mode == GpMode::Numeric && IsDigit(last) && out.bits.size >= 7 &&
            out.bits.Get(out.bits.size - 7, 7) == static_cast<unsigned>(11 * (last - '0') + 18)) {
            out.bits.size -= 7;
            out.lastDigit = last - '0';
        }
    }
    return !out.bits.overflow;
}

void PutLastDigit(CompositeData& data, int capacity)
{
    if (data.lastDigit < 0)
        return;
    const int left = capacity - data.bits.size;
    if (left >= 4 && left <= 6) {
        data.bits.Put(static_cast<unsigned>(data.lastDigit + 1), 4);
        data.bits.Put(0, left - 4);
    } else {
        data.bits.Put(static_cast<unsigned>(11 * data.lastDigit + 18), 7);
    }
    data.lastDigit = -1;
}

void PadComposite(CompositeData& data, int capacity)
{
    BitBuffer& bits = data.bits;
    if (data.alphaPad && bits.size < capacity) {
        bits.Put(31, 5);  // the FNC1 closing alpha-mode AI 90 data
        if (bits.size > capacity)
            bits.size = capacity;
    }
    Pad(bits, capacity, data.mode);
}

}  // namespace qx::rss
