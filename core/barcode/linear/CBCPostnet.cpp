/*
 * Draws POSTNET symbols, which tell digits apart by bar height instead of bar width. Generate
 * frames the data digits and a computed check digit with single full bars, and DrawSymbol looks up
 * each character's pattern and returns the x for the next. Text checking has three outcomes, so
 * that data with an unusual digit count can still be drawn while counting as invalid.
 */
#include "core/barcode/linear/CBCPostnet.h"

#include "core/barcode/linear/internal/TwoOfFivePatterns.h"

#include <algorithm>

namespace {

// The bars weigh 7 4 2 1 0 from left to right, and the two full ones add up to the digit: 10010 is
// 7 + 1 = 8. Zero is the exception, written as 7 + 4.
constexpr CBCPostnet::Pattern kPatterns[] = {
    {'0', 5, "11000"}, {'1', 5, "00011"}, {'2', 5, "00101"}, {'3', 5, "00110"}, {'4', 5, "01001"},
    {'5', 5, "01010"}, {'6', 5, "01100"}, {'7', 5, "10001"}, {'8', 5, "10010"}, {'9', 5, "10100"},
    {'*', 1, "1"},
};

}  // namespace

CBCPostnet::CBCPostnet(const char* text) : LinearBarcode(text) {}

CBCPostnet::CBCPostnet(const CBCPostnet& other) : LinearBarcode(other) {}

CBCPostnet::~CBCPostnet() = default;

void CBCPostnet::Assign(const CBCPostnet& other)
{
    CBarcode::Assign(other);
}

std::unique_ptr<CBarcode> CBCPostnet::CopyByClass() const
{
    auto copy = std::make_unique<CBCPostnet>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBCPostnet::Clone() const
{
    auto clone = std::make_unique<CBCPostnet>(*this);
    clone->CopyGenerationState(*this);
    clone->Generate(false);
    return clone;
}

int CBCPostnet::CheckText(const char* text)
{
    if (text == nullptr)
        return 0;
    if (*text == '\0')
        return -1;
    int digits = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (qx::IsAsciiDigit(*p))
            ++digits;
        else if (*p != '-')
            return 0;
    }
    // "12345-6789" has 9 digits and gives 1, "1234" gives -1, and "12a45" has already left with 0.
    return digits == 5 || digits == 9 || digits == 11 ? 1 : -1;
}

bool CBCPostnet::CheckData(bool /*flag*/) const
{
    return CheckText(GetDataText()) != 0;
}

const CBCPostnet::Pattern* CBCPostnet::FindPattern(char character)
{
    for (const Pattern& pattern : kPatterns) {
        if (pattern.character == character)
            return &pattern;
    }
    return nullptr;
}

char CBCPostnet::CheckDigit(const char* text, int length) const
{
    int sum = 0;
    for (int i = 0; text != nullptr && i < length; ++i) {
        if (qx::IsAsciiDigit(text[i]))
            sum += text[i] - '0';
    }
    // The outer modulo turns 10 into 0: "12345" sums to 15 and gives '5', while a sum of 20 gives
    // '0'. A null text sums to 0 and gives '0' too.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

float CBCPostnet::GetWidth(bool useParameter)
{
    const qx::ElementWidths e = EstimateWidths(useParameter);
    const std::string text = BufferText();
    // Dashes are left out, as Generate draws nothing for them.
    const auto digits = static_cast<float>(std::count_if(text.begin(), text.end(), qx::IsAsciiDigit));
    const float bar = e.narrowBar + e.narrowSpace;
    return 2.0f * e.quietZone + 2.0f * bar + 5.0f * bar * digits;
}

float CBCPostnet::DrawSymbol(char character, float x)
{
    // Comes before the lookup, so an unknown character still gets a segment, an empty one, and x
    // stays put.
    NewSegment(x);
    const Pattern* pattern = FindPattern(character);
    if (pattern == nullptr)
        return x;
    const qx::StrokeLayout& narrow = GetStrokeLayout(qx::BarElement::NarrowBar);
    for (int i = 0; i < pattern->count; ++i) {
        const bool full = pattern->bars[i] == '1';
        if (!m_bInverse) {
            x = DrawLines(CPointF(x, 0.0f), narrow.count, narrow.gap, full ? m_fHeight : 0.5f * m_fHeight, true);
            x = DrawElement(qx::BarElement::NarrowSpace, x, false);
        } else {
            // The marked area is what the bar leaves blank: above a half bar.
            if (full)
                x = DrawElement(qx::BarElement::NarrowBar, x, false);
            else
                x = DrawLines(CPointF(x, 0.5f * m_fHeight), narrow.count, narrow.gap, 0.5f * m_fHeight, true);
            x = DrawElement(qx::BarElement::NarrowSpace, x, true);
        }
    }
    return x;
}

void CBCPostnet::Generate(bool useParameter)
{
    if (!BeginGeneration(useParameter))
        return;
    const std::string text = BufferText();
    float x = DrawLeadingQuietZone();
    x = DrawSymbol('*', x);
    // Five data digits give 1 + 5 x 5 + 5 + 1 = 32 bars, frame bars and check digit included. A
    // dash is skipped here so that it does not start an empty segment.
    for (char c : text) {
        if (c != '-')
            x = DrawSymbol(c, x);
    }
    x = DrawSymbol(CheckDigit(text.data(), static_cast<int>(text.size())), x);
    x = DrawSymbol('*', x);
    DrawTrailingQuietZone(x);
}
