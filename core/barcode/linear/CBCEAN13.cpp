/*
 * Draws EAN-13 and EAN-8 symbols as vertical strokes and sets their digits as text under the bars.
 * Each Generate walks from left to right: a drawing call takes the x where it starts and returns
 * the x where the next one starts, and the half widths measured on the way give the text pitch.
 * EAN-13 digits come from element widths, laid out once per set of inputs and kept per thread
 * together with finished digit segments, while EAN-8 draws its patterns module by module. Digit
 * bars, inverse quiet zones and the text baseline are all placed from the same guard extension.
 */
#include "core/barcode/linear/CBCEAN13.h"

#include "core/barcode/CBarcodeStrokes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Element widths in modules per table entry: the set A digits (space first),
// the normal guard (a zero-width space, then bar, space, bar) and the centre
// guard (five elements, space first).
struct ElementRow {
    int count;
    int widths[5];
};

// Indexed by digit value, then kNormalGuard (10) and kCentreGuard (11). The widths of a digit add
// up to 7 modules. Digit 0 is 3 2 1 1: 0001101 in set A, 0100111 in set B (backwards) and 1110010
// in set C (bar first).
constexpr ElementRow kElements[12] = {
    {4, {3, 2, 1, 1}}, {4, {2, 2, 2, 1}}, {4, {2, 1, 2, 2}}, {4, {1, 4, 1, 1}}, {4, {1, 1, 3, 2}},
    {4, {1, 2, 3, 1}}, {4, {1, 1, 1, 4}}, {4, {1, 3, 1, 2}}, {4, {1, 2, 1, 3}}, {4, {3, 1, 1, 2}},
    {4, {0, 1, 1, 1}}, {5, {1, 1, 1, 1, 1}},
};

}  // namespace

// The row is the first digit, the column the position among digits 2-7. Each row starts with set
// A; row 0 is set A throughout and the other rows hold three of each set.
const CBCEAN13::ParityTable CBCEAN13::kEan13Parity = {{
    {0, 0, 0, 0, 0, 0},
    {0, 0, 1, 0, 1, 1},
    {0, 0, 1, 1, 0, 1},
    {0, 0, 1, 1, 1, 0},
    {0, 1, 0, 0, 1, 1},
    {0, 1, 1, 0, 0, 1},
    {0, 1, 1, 1, 0, 0},
    {0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 0},
    {0, 1, 1, 0, 1, 0},
}};

CBCEAN13::CBCEAN13(const char* text) : LinearBarcode(text), m_pParity(&kEan13Parity) {}

CBCEAN13::CBCEAN13(const CBCEAN13& other) : LinearBarcode(other), m_pParity(&kEan13Parity) {}

CBCEAN13::~CBCEAN13() = default;

void CBCEAN13::Assign(const CBCEAN13& other)
{
    if (&other == this)
        return;
    CBarcode::Assign(other);
    m_pParity = other.m_pParity;
}

// The result holds what Assign copies and is not drawn; Clone also copies the generation state and
// then generates.
std::unique_ptr<CBarcode> CBCEAN13::CopyByClass() const
{
    auto copy = std::make_unique<CBCEAN13>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBCEAN13::Clone() const
{
    auto clone = std::make_unique<CBCEAN13>(*this);
    clone->CopyGenerationState(*this);
    clone->Generate(false);
    return clone;
}

float CBCEAN13::GetWidth(bool /*useParameter*/)
{
    // The quiet zone counts in modules, once per side: at 2 the symbol is 117 modules wide. This
    // is the nominal width, without the rounding to whole strokes that Generate applies.
    return m_fModuleWidth * (113.0f + 2.0f * m_fQuietZone);
}

bool CBCEAN13::DigitsOnly(const char* text, int maxCount)
{
    if (text == nullptr)
        return true;
    int n = 0;
    for (const char* p = text; *p != '\0'; ++p, ++n) {
        // The count is tested before a further character is accepted: with maxCount 12 the
        // thirteenth character, at n = 12, fails. An empty text passes.
        if (DigitValue(*p) < 0 || n >= maxCount)
            return false;
    }
    return true;
}

bool CBCEAN13::CheckData(bool /*flag*/) const
{
    return DigitsOnly(GetDataText(), 12);
}

float CBCEAN13::GetGuardExtension() const
{
    return qx::GuardExtension(GetTextSize(), m_fHeight);
}

float CBCEAN13::GetTextBaseline() const
{
    // Negative for ordinary text sizes, so the digits sit below y 0: with T = 3000 and H = 20000
    // the extension is 1500 and the baseline 1500 - 3750 = -2250.
    return GetGuardExtension() - 1.25f * GetTextSize();
}

char CBCEAN13::CheckDigit() const
{
    return qx::Mod10CheckDigit(ScanBuffer(EncodedDigits()));
}

char CBCEAN13::CarriedCheckDigit() const
{
    return CarriedCheckDigit(BufferText());
}

char CBCEAN13::CarriedCheckDigit(const std::string& buffer) const
{
    const auto n = static_cast<std::size_t>(EncodedDigits());
    // A check digit already in the buffer is taken as it stands, not compared with the computed
    // one.
    if (buffer.size() > n)
        return buffer[n];
    // CheckDigit's digits, from the buffer at hand.
    std::string digits = buffer;
    // Here the buffer holds at most n bytes, so this pads and never cuts: "12345" becomes
    // "123450000000".
    digits.resize(n, '0');
    return qx::Mod10CheckDigit(digits);
}

bool CBCEAN13::HasText() const
{
    return GetTextSize() > 0.0f && GetDataText() != nullptr;
}

thread_local CBCEAN13::DigitElements CBCEAN13::t_DigitElements;
// One slot per hash value, without chaining: a new segment overwrites whatever its slot held. The
// shift in DrawDigit fits exactly 64 slots, so both must change together.
thread_local CBCEAN13::DigitSegment CBCEAN13::t_DigitSegments[64];

const CBCEAN13::DigitElements& CBCEAN13::CurrentDigitElements()
{
    DigitElements& cache = t_DigitElements;
    // The inputs must stand in the same order as in the key stored below. Anything else the layout
    // comes to depend on has to join both lists, or stale elements would be returned.
    if (cache.known && SameBits(cache.key, m_fModuleWidth, m_fSpaceFactor, m_fLineWidthUm, m_fOverlap, m_fScale,
                                m_fPitch, m_fLineWidth))
        return cache;
    // Index 0 is a space and 1 a bar. Widths run from 0, which the normal guard's leading space
    // needs, to 4, the widest element in kElements.
    for (int bar = 0; bar < 2; ++bar) {
        for (int modules = 0; modules < 5; ++modules) {
            // The width exactly as an element computes it.
            float width = static_cast<float>(modules) * m_fModuleWidth;
            // Spaces alone are scaled: at a module of 300 and a factor of 0.9, two modules make a
            // bar of 600 but a space of 540.
            if (bar == 0)
                width *= m_fSpaceFactor;
            const qx::StrokeLayout layout = LayoutElement(width);
            DigitElement& element = cache.element[bar][modules];
            element.count = layout.count;
            element.gap = layout.gap;
            element.advance = SegmentWidth(layout.count, layout.gap);
        }
    }
    for (int inverse = 0; inverse < 2; ++inverse)
        for (int set = kSetA; set <= kSetC; ++set)
            for (int value = 0; value <= kCentreGuard; ++value) {
                const ElementRow& row = kElements[value];
                std::size_t bytes = 0;
                for (int i = 0, bar = set == kSetC; i < row.count; ++i, bar = !bar) {
                    const DigitElement& element = cache.element[bar][row.widths[set == kSetB ? row.count - 1 - i : i]];
                    // The same choice as in DrawDigitElements: bars are drawn normally, spaces
                    // when inverse. If the two differed, a segment would get room for the wrong
                    // strokes.
                    if (bar != inverse && element.count > 0)
                        bytes += CBarcodeStrokes::BytesOfVerticals(element.count);
                }
                // Capped because the field has 16 bits: 65536 would otherwise be stored as 0.
                cache.bytes[inverse][set][value] = static_cast<std::uint16_t>(std::min<std::size_t>(bytes, 0xFFFF));
            }
    cache.key = {std::bit_cast<std::uint32_t>(m_fModuleWidth), std::bit_cast<std::uint32_t>(m_fSpaceFactor),
                 std::bit_cast<std::uint32_t>(m_fLineWidthUm), std::bit_cast<std::uint32_t>(m_fOverlap),
                 std::bit_cast<std::uint32_t>(m_fScale),       std::bit_cast<std::uint32_t>(m_fPitch),
                 std::bit_cast<std::uint32_t>(m_fLineWidth)};
    cache.known = true;
    // Outdates all kept digit segments at once without clearing them. The first fill gives 1, so a
    // slot still at generation 0 never matches. Going back to earlier inputs counts as new too, as
    // a single set of elements is kept.
    ++cache.generation;
    return cache;
}

float CBCEAN13::DrawDigit(int value, int set, float x, bool fullHeight)
{
    // DigitValue gives -1 for a character that is no digit. It must be caught before the table
    // lookups below; the symbol then gets an empty segment and x stays put.
    if (value < 0 || value > kCentreGuard) {
        NewSegment(x);
        return x;
    }
    const DigitElements& elements = CurrentDigitElements();
    // The segment gets room for just the strokes it takes.
    NewSegmentWithRoom(x, elements.bytes[m_bInverse ? 1 : 0][set][value]);
    const bool guard = value >= kNormalGuard;
    // Raising the lower end shortens the bar by as much, so digit and guard bars end at the same
    // height: with H = 20000 and an extension of 1500, digit bars run from 1500 for 18500.
    const float y0 = guard || fullHeight ? 0.0f : GetGuardExtension();
    const float length = m_fHeight - y0;
    // Without a current segment there is nowhere to copy kept strokes to or from, so the slots are
    // passed by.
    if (m_pSegment == nullptr)
        return DrawDigitElements(value, elements, set, x, y0, length);

    // Everything the strokes and the x after them come from: the elements (by their
    // generation), the segment's x (its origin too), the ends and the stroke direction.
    const std::array<std::uint32_t, 4> key{std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y0),
                                           std::bit_cast<std::uint32_t>(length), static_cast<std::uint32_t>(m_iFrameY)};
    const auto direction = static_cast<std::uint8_t>(m_iDirection);
    const auto inverse = static_cast<std::uint8_t>(m_bInverse);
    // Picks the slot and nothing more; the comparison below decides on a match. The product wraps
    // at 32 bits and the shift leaves the top 6, so the index is 0-63. Symbols that differ in
    // height or frame y alone compete for the same slots.
    const std::uint32_t mix = key[0] * 0x9E3779B1u ^ static_cast<std::uint32_t>(value * 8 + set * 2 + direction);
    DigitSegment& kept = t_DigitSegments[(mix * 0x9E3779B1u) >> 26];
    if (kept.generation == elements.generation && kept.key == key && kept.value == value && kept.set == set &&
        kept.inverse == inverse && kept.direction == direction) {
        // Besides the strokes, the hit restores the tail, the byte count and the stroke direction
        // that drawing would have left, so the next segment carries on as if this one had been
        // drawn.
        m_pSegment->SetStored(kept.bytes, kept.size, kept.strokes);
        m_SegmentTail = kept.tail;
        m_iSegmentBytes = kept.size;
        m_iDirection = kept.directionAfter;
        return kept.x;
    }
    x = DrawDigitElements(value, elements, set, x, y0, length);
    const std::size_t size = m_pSegment->GetStoredBytes();
    // A longer segment is not kept and leaves the slot's former entry in place. All fields are
    // written together, since a partly updated slot could match with the wrong strokes.
    if (size <= sizeof kept.bytes) {
        kept.key = key;
        kept.generation = elements.generation;
        kept.value = static_cast<std::uint8_t>(value);
        kept.set = static_cast<std::uint8_t>(set);
        kept.inverse = inverse;
        kept.direction = direction;
        kept.x = x;
        kept.directionAfter = static_cast<std::uint8_t>(m_iDirection);
        kept.size = static_cast<std::uint16_t>(size);
        kept.strokes = m_pSegment->GetStrokeCount();
        kept.tail = m_SegmentTail;
        // An empty segment skips the copy: memcpy requires a valid source pointer even for zero
        // bytes.
        if (size > 0)
            std::memcpy(kept.bytes, m_pSegment->GetStoredData(), size);
    }
    return x;
}

float CBCEAN13::DrawDigitElements(int value, const DigitElements& elements, int set, float x, float y0, float length)
{
    const ElementRow& row = kElements[value];
    // Set B runs the widths backwards; set C starts with a bar. What FillElement does,
    // with the layouts looked up once.
    bool bar = set == kSetC;
    for (int i = 0; i < row.count; ++i) {
        const int modules = row.widths[set == kSetB ? row.count - 1 - i : i];
        const DigitElement& element = elements.element[bar ? 1 : 0][modules];
        // An element left blank still moves x by its width in whole strokes, so a symbol and its
        // inverse keep the same positions.
        if (bar == m_bInverse || element.count <= 0)
            x = x + element.advance;
        else
            x = DrawLines(CPointF(x, y0), element.count, element.gap, length, true);
        bar = !bar;
    }
    return x;
}

float CBCEAN13::DrawQuietZoneStart()
{
    const qx::StrokeLayout& quiet = GetStrokeLayout(qx::BarElement::QuietZone);
    if (!m_bInverse) {
        // Nothing is drawn and no segment is started here; the start guard opens the first one.
        m_fExtentLeft = static_cast<float>(m_iFrameX);
        return SegmentWidth(quiet.count, quiet.gap);
    }
    const float y = GetGuardExtension();
    NewSegment(0.0f, quiet.count);
    m_fExtentLeft = m_fPitch * 0.5f * m_fScale + static_cast<float>(m_iFrameX);
    m_fExtentBottom = y * m_fScale + static_cast<float>(m_iFrameY);
    return DrawLines(CPointF(0.0f, y), quiet.count, quiet.gap, m_fHeight - y, true);
}

void CBCEAN13::DrawQuietZoneEnd(float x)
{
    const qx::StrokeLayout& quiet = GetStrokeLayout(qx::BarElement::QuietZone);
    if (m_bInverse) {
        const float y = GetGuardExtension();
        NewSegment(x, quiet.count);
        x = DrawLines(CPointF(x, y), quiet.count, quiet.gap, m_fHeight - y, true);
    } else {
        x += SegmentWidth(quiet.count, quiet.gap);
    }
    m_fExtentRight = x + static_cast<float>(m_iFrameX);
    // The guards start at y 0, so the bottom is the frame's y again, replacing the higher value
    // DrawQuietZoneStart set for an inverse symbol.
    m_fExtentBottom = static_cast<float>(m_iFrameY);
}

void CBCEAN13::PlaceDigits(const std::string& digits, float x, float size)
{
    // Cut to a whole number once and then taken off and added back, so the frame y returns
    // exactly: a line width of 250.7 lowers it by 250.
    const int lowered = static_cast<int>(m_fLineWidth);
    m_iFrameY -= lowered;
    const CPointF start(x, GetTextBaseline());
    CPointF position = start;
    for (char c : digits) {
        AddDigitGlyph(static_cast<unsigned char>(c), position, size);
        position.x += GetTextPitch();
    }
    m_iFrameY += lowered;
}

void CBCEAN13::Generate(bool useParameter)
{
    if (!BeginGeneration(useParameter))
        return;
    // The buffer read once: the digits as ScanBuffer(12) gives them, and the check digit.
    const std::string buffer = BufferText();
    std::string digits = buffer;
    // Pads short data and also cuts off a check digit byte; that byte is still in buffer, where
    // CarriedCheckDigit looks for it.
    digits.resize(12, '0');
    const char check = CarriedCheckDigit(buffer);

    float x = DrawQuietZoneStart();
    const float x0 = x;
    x = DrawDigit(kNormalGuard, kSetA, x, false);
    const float afterStart = x;
    // A first character that is no digit uses row 0 instead of indexing the table with -1.
    const int first = std::max(DigitValue(digits[0]), 0);
    // With first digit 4 the row is 0 1 0 0 1 1, so digits[1] to digits[6] are drawn in sets A B A
    // A B B.
    const auto& parity = (*m_pParity)[static_cast<std::size_t>(first)];
    for (int i = 1; i <= 6; ++i)
        x = DrawDigit(DigitValue(digits[i]), parity[i - 1] != 0 ? kSetB : kSetA, x, false);
    const float leftWidth = x - afterStart;
    x = DrawDigit(kCentreGuard, kSetA, x, false);
    const float afterCentre = x;
    for (int i = 7; i <= 11; ++i)
        x = DrawDigit(DigitValue(digits[i]), kSetC, x, false);
    x = DrawDigit(DigitValue(check), kSetC, x, false);
    const float rightWidth = x - afterCentre;
    x = DrawDigit(kNormalGuard, kSetA, x, false);

    if (HasText()) {
        // Both halves share one pitch, taken from the narrower, so six glyphs fit under either
        // even where the halves round differently. It must be set before the first digit is placed
        // one pitch left of the start guard.
        SetTextPitch(std::min(leftWidth, rightWidth) / 6.0f);
        const float size = GetTextSize();
        PlaceDigits(digits.substr(0, 1), x0 - GetTextPitch(), size);
        PlaceDigits(digits.substr(1, 6), afterStart, size);
        PlaceDigits(digits.substr(7, 5) + check, afterCentre, size);
    }
    DrawQuietZoneEnd(x);
}

// --- EAN-8 ---------------------------------------------------------------------

namespace {

// The letters are lookup keys. Not being digits, they also make DrawPattern run these bars down to
// y 0.
constexpr CBCEAN8::PatternRecord kGuardPatterns[] = {
    {'L', 3, "101"},
    {'C', 5, "01010"},
    {'R', 3, "101"},
};

constexpr CBCEAN8::PatternRecord kLeftPatterns[] = {
    {'0', 7, "0001101"}, {'1', 7, "0011001"}, {'2', 7, "0010011"}, {'3', 7, "0111101"}, {'4', 7, "0100011"},
    {'5', 7, "0110001"}, {'6', 7, "0101111"}, {'7', 7, "0111011"}, {'8', 7, "0110111"}, {'9', 7, "0001011"},
};

// Each record is the left pattern of the same digit with bars and spaces swapped: 0 is 0001101 on
// the left and 1110010 here.
constexpr CBCEAN8::PatternRecord kRightPatterns[] = {
    {'0', 7, "1110010"}, {'1', 7, "1100110"}, {'2', 7, "1101100"}, {'3', 7, "1000010"}, {'4', 7, "1011100"},
    {'5', 7, "1001110"}, {'6', 7, "1010000"}, {'7', 7, "1000100"}, {'8', 7, "1001000"}, {'9', 7, "1110100"},
};

}  // namespace

CBCEAN8::CBCEAN8(const char* text) : CBCEAN13(text) {}

CBCEAN8::CBCEAN8(const CBCEAN8& other) : CBCEAN13(other) {}

CBCEAN8::~CBCEAN8() = default;

std::unique_ptr<CBarcode> CBCEAN8::CopyByClass() const
{
    auto copy = std::make_unique<CBCEAN8>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBCEAN8::Clone() const
{
    auto clone = std::make_unique<CBCEAN8>(*this);
    clone->CopyGenerationState(*this);
    clone->Generate(false);
    return clone;
}

bool CBCEAN8::CheckData(bool /*flag*/) const
{
    return DigitsOnly(GetDataText(), 7);
}

// Hides the base method, which is not virtual: the static type of the object decides which one a
// call reaches.
char CBCEAN8::CheckDigit() const
{
    return qx::Mod10CheckDigit(ScanBuffer(7));
}

const CBCEAN8::PatternRecord* CBCEAN8::FindPattern(char character, PatternTable table)
{
    const PatternRecord* begin = kGuardPatterns;
    const PatternRecord* end = std::end(kGuardPatterns);
    if (table == PatternTable::Left) {
        begin = kLeftPatterns;
        end = std::end(kLeftPatterns);
    } else if (table == PatternTable::Right) {
        begin = kRightPatterns;
        end = std::end(kRightPatterns);
    }
    const PatternRecord* found =
        std::find_if(begin, end, [character](const PatternRecord& r) { return r.character == character; });
    return found != end ? found : nullptr;
}

float CBCEAN8::DrawPattern(const PatternRecord* record, float x)
{
    // FindPattern gives null for a character outside the table. It still gets a segment, an empty
    // one, and x does not move.
    if (record == nullptr) {
        NewSegmentWithRoom(x, 0);
        return x;
    }
    // The segment gets room for just the modules it draws.
    NewSegmentWithRoom(x, ModuleBytes(record->modules, record->count));
    const float y0 = DigitValue(record->character) >= 0 ? GetGuardExtension() : 0.0f;
    for (int i = 0; i < record->count; ++i) {
        // Each module is rounded to whole strokes by itself, so a bar two modules wide is two
        // narrow bars side by side. DrawDigit rounds the whole element instead.
        if (record->modules[i] == '1')
            x = DrawElement(qx::BarElement::NarrowBar, x, !m_bInverse, y0, m_fHeight - y0);
        else
            x = DrawElement(qx::BarElement::NarrowSpace, x, m_bInverse, y0, m_fHeight - y0);
    }
    return x;
}

void CBCEAN8::Generate(bool useParameter)
{
    if (!BeginGeneration(useParameter))
        return;
    std::string digits = ScanBuffer(7);
    // The check digit is computed here in any case; a byte after the seventh digit is not used.
    // The symbol comes to 3 + 4 x 7 + 5 + 4 x 7 + 3 = 67 modules.
    digits += CheckDigit();

    float x = DrawQuietZoneStart();
    x = DrawPattern(FindPattern('L', PatternTable::Guards), x);
    const float afterLeft = x;
    for (int i = 0; i < 4; ++i)
        x = DrawPattern(FindPattern(digits[i], PatternTable::Left), x);
    const float leftWidth = x - afterLeft;
    x = DrawPattern(FindPattern('C', PatternTable::Guards), x);
    const float afterCentre = x;
    for (int i = 4; i < 8; ++i)
        x = DrawPattern(FindPattern(digits[i], PatternTable::Right), x);
    const float rightWidth = x - afterCentre;
    x = DrawPattern(FindPattern('R', PatternTable::Guards), x);

    if (HasText()) {
        // Four glyphs per half, at the pitch of the narrower half. The check digit is the last
        // glyph of the right group.
        SetTextPitch(std::min(leftWidth, rightWidth) / 4.0f);
        PlaceDigits(digits.substr(0, 4), afterLeft, GetTextSize());
        PlaceDigits(digits.substr(4, 4), afterCentre, GetTextSize());
    }
    DrawQuietZoneEnd(x);
}
