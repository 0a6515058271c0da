/*
 * Turns a digit string into Industrial 2 of 5 strokes and estimates the width they take. Generate
 * calls BeginGeneration first and then hands one x through the quiet zone, the start pattern, the
 * characters and the stop pattern, each drawing call returning the x where the next begins.
 * CheckData, CountDigits and CheckDigit read the text up to its first zero byte, while Generate
 * walks the buffer by its stored length and so has to deal with non-digits itself. Clone takes
 * over the generation state and draws again, whereas CopyByClass only assigns.
 */
#include "core/barcode/linear/CBC25Industry.h"

#include "core/barcode/linear/internal/TwoOfFivePatterns.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Start and stop: three bars each.
constexpr const char* kStartPattern = "WWN";
constexpr const char* kStopPattern = "WNW";

// One letter stands for one bar, 'W' wide and 'N' narrow; the spaces are not in the pattern. An
// index outside 0-11 gives null, which DrawCharacter checks for.
const char* PatternOf(int index)
{
    if (index >= 0 && index < 10)
        return qx::kTwoOfFivePatterns[index];
    if (index == CBC25Industry::kStart)
        return kStartPattern;
    if (index == CBC25Industry::kStop)
        return kStopPattern;
    return nullptr;
}

}  // namespace

CBC25Industry::CBC25Industry(const char* text) : LinearBarcode(text) {}

CBC25Industry::CBC25Industry(const CBC25Industry& other) : LinearBarcode(other) {}

CBC25Industry::~CBC25Industry() = default;

void CBC25Industry::Assign(const CBC25Industry& other)
{
    CBarcode::Assign(other);
}

std::unique_ptr<CBarcode> CBC25Industry::CopyByClass() const
{
    auto copy = std::make_unique<CBC25Industry>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBC25Industry::Clone() const
{
    auto clone = std::make_unique<CBC25Industry>(*this);
    // The generation state has to be in place before Generate, which draws the clone's own strokes
    // from it.
    clone->CopyGenerationState(*this);
    clone->Generate(false);
    return clone;
}

bool CBC25Industry::CheckData(bool /*flag*/) const
{
    const char* text = GetDataText();
    if (text == nullptr)
        return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!qx::IsAsciiDigit(*p))
            return false;
    }
    return true;
}

int CBC25Industry::CountDigits() const
{
    const char* text = GetDataText();
    if (text == nullptr)
        return 0;
    return static_cast<int>(std::count_if(text, text + std::strlen(text), qx::IsAsciiDigit));
}

char CBC25Industry::CheckDigit() const
{
    const char* text = GetDataText();
    // A string_view must not be built from a null pointer, so missing text is passed on as an
    // empty view.
    return qx::Mod10CheckDigit(text != nullptr ? std::string_view(text) : std::string_view());
}

float CBC25Industry::GetWidth(bool useParameter)
{
    const qx::ElementWidths e = EstimateWidths(useParameter);
    // Spaces here are narrow spaces of the narrow bar's estimate.
    const float ns = std::max(e.pitch, e.narrowBar * m_fSpaceFactor);
    const float characters = static_cast<float>(CountDigits() + (m_bCheckDigit ? 1 : 0));
    // Start and stop each hold two wide bars, one narrow bar and two spaces, and the single e.gap
    // follows the start. With wide bars of 3 and narrow bars, spaces and gaps of 1, start and stop
    // add 18 and each character 6 + 3 + 4 + 1 = 14.
    return 2.0f * (2.0f * e.wideBar + e.narrowBar + 2.0f * ns) + e.quietZone + e.gap +
           characters * (2.0f * e.wideBar + 3.0f * e.narrowBar + 4.0f * ns + e.gap);
}

float CBC25Industry::DrawCharacter(int index, float x)
{
    const char* pattern = index < 12 ? PatternOf(index) : nullptr;
    if (pattern == nullptr) {
        // A segment is started even when there is nothing to draw, so each call accounts for
        // exactly one.
        NewSegmentWithRoom(x, 0);
        return x;
    }
    const int n = static_cast<int>(std::strlen(pattern));
    // The segment gets room for just the elements of the character.
    std::size_t bytes = 0;
    // This pass must mirror the drawing loop below. A space is counted only between two bars; the
    // gap after the character is left to the caller.
    for (int i = 0; i < n; ++i) {
        bytes += ElementBytes(pattern[i] == 'W' ? qx::BarElement::WideBar : qx::BarElement::NarrowBar, !m_bInverse);
        if (i + 1 < n)
            bytes += ElementBytes(qx::BarElement::NarrowSpace, m_bInverse);
    }
    NewSegmentWithRoom(x, bytes);
    for (int i = 0; i < n; ++i) {
        const auto bar = pattern[i] == 'W' ? qx::BarElement::WideBar : qx::BarElement::NarrowBar;
        x = DrawElement(bar, x, !m_bInverse);
        if (i + 1 < n)
            x = DrawElement(qx::BarElement::NarrowSpace, x, m_bInverse);
    }
    return x;
}

void CBC25Industry::Generate(bool useParameter)
{
    if (!BeginGeneration(useParameter))
        return;
    float x = DrawLeadingQuietZone();
    x = DrawCharacter(kStart, x);
    x = DrawElement(qx::BarElement::CharGap, x, m_bInverse);

    const std::string& data = *m_Data;
    // The stored length is capped at the string's size so that the index below stays inside the
    // buffer.
    const int length = std::min(m_iDataLength, static_cast<int>(data.size()));
    const int count = length + (m_bCheckDigit ? 1 : 0);
    // The '0' is never drawn: without a check digit, count equals length and the loop ends before
    // reaching that slot.
    const char check = m_bCheckDigit ? CheckDigit() : '0';
    for (int i = 0; i < count; ++i) {
        // The slot after the data carries the check digit: four stored characters give a count of
        // 5, and i = 4 takes check.
        const char c = i == length ? check : data[static_cast<std::size_t>(i)];
        if (!qx::IsAsciiDigit(c)) {
            // A non-digit leaves an empty segment behind but draws neither a character nor a gap,
            // so x stays put.
            NewSegment(x);
            continue;
        }
        x = DrawCharacter(c - '0', x);
        x = DrawElement(qx::BarElement::CharGap, x, m_bInverse);
    }
    x = DrawCharacter(kStop, x);
    DrawTrailingQuietZone(x);
}
