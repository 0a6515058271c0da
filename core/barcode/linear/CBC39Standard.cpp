/*
 * Encodes text as Code 39, in the plain form and in the full ASCII form, which first turns each
 * character into one or two plain ones. Both Generate methods call BeginGeneration, then pass a
 * running x through the quiet zone, the start "*", the data with a gap after each symbol, the
 * optional check character, the stop "*" and the closing quiet zone. The extended class draws
 * through the DrawSymbol and DrawGap of the standard one and differs in substitution, validation,
 * check character and segment reservation. The kCode39 table links characters, values and element
 * patterns for both.
 */
#include "core/barcode/linear/CBC39Standard.h"

#include "core/barcode/CBarcodeStrokes.h"
#include "core/persist/STLpIntVector.h"

#include <cstring>

namespace {

// Code 39 characters in value order with their nine elements (bar, space,
// bar, ...): '1' wide, '0' narrow.
struct Code39Row {
    char character;
    const char* wide;
};

// The row index is the symbol value, so the order must not change: SymbolValue computes digits and
// letters arithmetically and searches only the rest. In '0', "000110100", the wide elements are 3,
// 4 and 6, which makes one space and two bars.
constexpr Code39Row kCode39[CBC39Standard::kSymbolCount] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"},
    {'4', "000110001"}, {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"},
    {'8', "100100100"}, {'9', "001100100"}, {'A', "100001001"}, {'B', "001001001"},
    {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"}, {'F', "001011000"},
    {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"},
    {'O', "100010010"}, {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"},
    {'S', "001000110"}, {'T', "000010110"}, {'U', "110000001"}, {'V', "011000001"},
    {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"}, {'Z', "011010000"},
    {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
};

}  // namespace

CBC39Standard::CBC39Standard(const char* text) : LinearBarcode(text) {}

CBC39Standard::CBC39Standard(const CBC39Standard& other) : LinearBarcode(other) {}

CBC39Standard::~CBC39Standard() = default;

void CBC39Standard::Assign(const CBC39Standard& other)
{
    CBarcode::Assign(other);
}

std::unique_ptr<CBarcode> CBC39Standard::CopyByClass() const
{
    auto copy = std::make_unique<CBC39Standard>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBC39Standard::Clone() const
{
    auto clone = std::make_unique<CBC39Standard>(*this);
    // Generate draws from this state, so it has to be copied first.
    clone->CopyGenerationState(*this);
    clone->Generate(false);
    return clone;
}

int CBC39Standard::SegmentCount(const CBarcode& source)
{
    const STLpIntVector* list = source.GetSegments();
    return list != nullptr ? list->Count() : 0;
}

int CBC39Standard::SymbolValue(int character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'A' && character <= 'Z')
        return character - 'A' + 10;
    // Only the punctuation rows and "*" are left to search, values 36 to 43; '+' for example is
    // found at 41.
    for (int value = 36; value < kSymbolCount; ++value) {
        if (kCode39[value].character == character)
            return value;
    }
    return -1;
}

char CBC39Standard::SymbolCharacter(int value)
{
    return value >= 0 && value < kSymbolCount ? kCode39[value].character : '\0';
}

int CBC39Standard::DataTextLength() const
{
    const char* text = GetDataText();
    return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

bool CBC39Standard::CheckData(bool /*flag*/) const
{
    const char* text = GetDataText();
    if (text == nullptr)
        return false;
    for (const char* p = text; *p != '\0'; ++p) {
        // The cast keeps bytes above 127 from turning negative where char is signed.
        const int value = SymbolValue(static_cast<unsigned char>(*p));
        // "*" has a value but is refused as data, because it is reserved for start and stop.
        if (value < 0 || value >= kStartStop)
            return false;
    }
    return true;
}

char CBC39Standard::CheckCharacter() const
{
    int sum = 0;
    if (const char* text = GetDataText()) {
        for (const char* p = text; *p != '\0'; ++p) {
            const int value = SymbolValue(static_cast<unsigned char>(*p));
            if (value >= 0 && value < kStartStop)
                sum += value;
        }
    }
    // "CODE" sums to 12 + 24 + 13 + 14 = 63, and 63 % 43 = 20 gives 'K'. Missing or empty text
    // sums to 0 and gives '0'.
    return SymbolCharacter(sum % 43);
}

float CBC39Standard::EstimateWidth(bool useParameter, int characters) const
{
    const qx::ElementWidths e = EstimateWidths(useParameter);
    const float v = static_cast<float>(characters + (m_bCheckDigit ? 1 : 0));
    const float w = 2.0f * e.wideBar + 3.0f * e.narrowBar + e.wideSpace + 3.0f * e.narrowSpace;
    // Start and stop add two characters, and gaps lie only between characters. Four data
    // characters and a check character make v = 5, so 7 character widths and 6 gaps.
    return (v + 2.0f) * w + (v + 1.0f) * e.gap + e.quietZone;
}

float CBC39Standard::GetWidth(bool useParameter)
{
    return EstimateWidth(useParameter, DataTextLength());
}

float CBC39Standard::DrawSymbol(int value, float x)
{
    if (value < 0 || value >= kSymbolCount) {
        // A value without a pattern still starts a segment, which stays empty, and x does not
        // move.
        NewSegment(x);
        return x;
    }
    const char* wide = kCode39[value].wide;
    // The segment gets room for just the elements it draws.
    std::size_t bytes = 0;
    for (int i = 0; i < 9; ++i) {
        const bool isWide = wide[i] == '1';
        const bool bar = i % 2 == 0;
        // The last argument is true for the elements that get strokes, bars normally and spaces
        // when inverse. The drawing loop below must choose the same elements and flags, or the
        // reserved room will not fit.
        bytes += ElementBytes(bar ? (isWide ? qx::BarElement::WideBar : qx::BarElement::NarrowBar)
                                  : (isWide ? qx::BarElement::WideSpace : qx::BarElement::NarrowSpace),
                              bar != m_bInverse);
    }
    NewSegmentWithRoom(x, bytes);
    for (int i = 0; i < 9; ++i) {
        const bool isWide = wide[i] == '1';
        if (i % 2 == 0)
            x = DrawElement(isWide ? qx::BarElement::WideBar : qx::BarElement::NarrowBar, x, !m_bInverse);
        else
            x = DrawElement(isWide ? qx::BarElement::WideSpace : qx::BarElement::NarrowSpace, x, m_bInverse);
    }
    return x;
}

void CBC39Standard::Generate(bool useParameter)
{
    if (!BeginGeneration(useParameter))
        return;
    float x = DrawLeadingQuietZone();
    x = DrawSymbol(kStartStop, x);
    // When inverse, the gap has strokes and DrawGap adds them to the current segment. This extra
    // segment keeps the first gap apart from the start character; later gaps join the segment of
    // the symbol before them.
    if (m_bInverse)
        NewSegment(x);
    x = DrawGap(x);

    const char* text = GetDataText();
    const int length = static_cast<int>(std::strlen(text));
    const int count = length + (m_bCheckDigit ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        // The position just past the text stands for the check character and is reached only when
        // m_bCheckDigit has raised count by one.
        const char c = i == length ? CheckCharacter() : text[i];
        const int value = SymbolValue(static_cast<unsigned char>(c));
        // A skipped character leaves no segment and no gap. Skipping "*" as well keeps a stop
        // pattern from appearing in the middle of the data.
        if (value < 0 || value >= kStartStop)
            continue;
        x = DrawSymbol(value, x);
        x = DrawGap(x);
    }
    x = DrawSymbol(kStartStop, x);
    DrawTrailingQuietZone(x);
}

// --- Full ASCII extension ----------------------------------------------------

namespace {

// The standard full ASCII substitutions, in character order.
constexpr const char* kFullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

}  // namespace

CBC39Extended::CBC39Extended(const char* text) : CBC39Standard(text) {}

CBC39Extended::CBC39Extended(const CBC39Extended& other) : CBC39Standard(other) {}

CBC39Extended::~CBC39Extended() = default;

std::unique_ptr<CBarcode> CBC39Extended::CopyByClass() const
{
    auto copy = std::make_unique<CBC39Extended>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBC39Extended::Clone() const
{
    auto clone = std::make_unique<CBC39Extended>(*this);
    clone->CopyGenerationState(*this);
    const int c = SegmentCount(*this);
    // Solves the formula of ReserveSegments for the length. With a check character 13 segments
    // give (13 - 3) / 2 = 5, and without one 12 segments give (12 + 1 - 3) / 2 = 5; reserving for
    // 5 leads back to 13 and 12.
    clone->ReserveSegments(m_bCheckDigit ? (c - 3) / 2 : (c + 1 - 3) / 2);
    clone->Generate(false);
    return clone;
}

void CBC39Extended::ReserveSegments(int length)
{
    // Two segments per character is the upper bound, since a character such as 'A' needs just one
    // symbol. The constant covers start, stop and the check character.
    EnsureSegments(2 * length + (m_bCheckDigit ? 3 : 2));
}

const char* CBC39Extended::Substitution(int character)
{
    // Characters out of range get an empty string rather than null, so the callers' loops simply
    // do not run.
    return character >= 0 && character < 128 ? kFullAscii[character] : "";
}

bool CBC39Extended::CheckData(bool /*flag*/) const
{
    const char* text = GetDataText();
    if (text == nullptr)
        return true;
    for (const char* p = text; *p != '\0'; ++p) {
        // Without the cast, a byte of 128 or more would be negative where char is signed and would
        // slip through this test.
        if (static_cast<unsigned char>(*p) >= 128)
            return false;
    }
    return true;
}

// Hides the base method rather than overriding it, so the static type of the object decides which
// one runs; Generate below gets this one.
char CBC39Extended::CheckCharacter() const
{
    const char* text = GetDataText();
    if (text == nullptr)
        return '0';
    int sum = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // "a" becomes "+A", which adds 41 + 10 = 51, and 51 % 43 = 8 gives '8'. No value filter is
        // needed, because the substitution table holds only characters that have a value.
        for (const char* s = Substitution(static_cast<unsigned char>(*p)); *s != '\0'; ++s)
            sum += SymbolValue(static_cast<unsigned char>(*s));
    }
    return SymbolCharacter(sum % 43);
}

void CBC39Extended::Generate(bool useParameter)
{
    if (!BeginGeneration(useParameter))
        return;
    float x = DrawLeadingQuietZone();
    x = DrawSymbol(kStartStop, x);
    x = DrawGap(x);

    const char* text = GetDataText();
    for (const char* p = text; *p != '\0'; ++p) {
        // Each substituted character is a full symbol with its own segment and gap, so "a" is
        // drawn as '+', gap, 'A', gap.
        for (const char* s = Substitution(static_cast<unsigned char>(*p)); *s != '\0'; ++s) {
            x = DrawSymbol(SymbolValue(static_cast<unsigned char>(*s)), x);
            x = DrawGap(x);
        }
    }
    if (m_bCheckDigit) {
        // The check character is already a plain Code 39 character, so it is drawn directly and
        // not substituted again.
        x = DrawSymbol(SymbolValue(static_cast<unsigned char>(CheckCharacter())), x);
        x = DrawGap(x);
    }
    x = DrawSymbol(kStartStop, x);
    DrawTrailingQuietZone(x);
}
