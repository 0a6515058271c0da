/*
 * Encodes text as Code 93 symbols, using a table of module patterns and a table that turns each
 * ASCII character into an optional shift and a value. Generate walks the text forwards, maps each
 * character and draws the resulting values; CheckValue walks the same text backwards through the
 * same mapping to get the two check characters. Both walks must therefore treat characters alike.
 * The check option does not affect the drawing, but it changes how many segments are reserved.
 */
#include "core/barcode/linear/CBarcode93.h"

#include <cstring>

namespace {

// The Code 93 characters in value order (0-9, A-Z, "-", ".", space, "$", "/",
// "+", "%", the shifts ($) (%) (/) (+), start/stop): nine modules, '1' bar.
constexpr const char* kCode93[CBarcode93::kSymbolCount] = {
    "100010100", "101001000", "101000100", "101000010", "100101000", "100100100", "100100010", "101010000",
    "100010010", "100001010", "110101000", "110100100", "110100010", "110010100", "110010010", "110001010",
    "101101000", "101100100", "101100010", "100110100", "100011010", "101011000", "101001100", "101000110",
    "100101100", "100010110", "110110100", "110110010", "110101100", "110100110", "110010110", "110011010",
    "101101100", "101100110", "100110110", "100111010", "100101110", "111010100", "111010010", "111001010",
    "101101110", "101110110", "110101110", "100100110", "111011010", "111010110", "100110010", "101011110",
};

// Shift characters.
constexpr int kDollar = 43;   // ($)
constexpr int kPercent = 44;  // (%)
constexpr int kSlash = 45;    // (/)
constexpr int kPlus = 46;     // (+)

// The standard full ASCII table: shift ('$' for ($), '%' for (%), '/' for
// (/), '+' for (+), ' ' for none) and the Code 39 character of the value.
constexpr const char* kCode93FullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    "  ", "/A", "/B", "/C", " $", " %", "/F", "/G", "/H", "/I", "/J", " +", "/L", " -", " .", " /",
    " 0", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", " A", " B", " C", " D", " E", " F", " G", " H", " I", " J", " K", " L", " M", " N", " O",
    " P", " Q", " R", " S", " T", " U", " V", " W", " X", " Y", " Z", "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

// A blank in the table means no shift and yields -1, which MapCharacter takes as the sign of a
// single-value character.
int ShiftValue(char shift)
{
    switch (shift) {
    case '$': return kDollar;
    case '%': return kPercent;
    case '/': return kSlash;
    case '+': return kPlus;
    default: return -1;
    }
}

}  // namespace

CBarcode93::CBarcode93(const char* text) : CBC39Standard(text)
{
    m_bCheckDigit = true;
}

CBarcode93::CBarcode93(const CBarcode93& other) : CBC39Standard(other)
{
    // A copy starts with the option on even if the source has it off; Clone gets the source's
    // setting back through CopyGenerationState.
    m_bCheckDigit = true;
}

CBarcode93::~CBarcode93() = default;

void CBarcode93::Assign(const CBarcode93& other)
{
    CBarcode::Assign(other);
}

std::unique_ptr<CBarcode> CBarcode93::CopyByClass() const
{
    auto copy = std::make_unique<CBarcode93>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBarcode93::Clone() const
{
    auto clone = std::make_unique<CBarcode93>(*this);
    clone->CopyGenerationState(*this);
    const int c = SegmentCount(*this);
    // Inverts ReserveSegments: 16 segments give length 6 with the option (2 * 6 + 4) and 7 without
    // (2 * 7 + 2). The generation state must be copied first, or a clone of a source without the
    // option would still have it on and reserve 18.
    clone->ReserveSegments(m_bCheckDigit ? (c - 4) / 2 : (c + 2 - 4) / 2);
    clone->Generate(false);
    return clone;
}

void CBarcode93::ReserveSegments(int length)
{
    // The length is doubled because a character can need a shift and a value.
    EnsureSegments(2 * length + (m_bCheckDigit ? 4 : 2));
}

bool CBarcode93::CheckData(bool /*flag*/) const
{
    const char* text = GetDataText();
    if (text == nullptr)
        return false;
    for (const char* p = text; *p != '\0'; ++p) {
        // The cast matters where char is signed: bytes from 128 up would otherwise be negative and
        // pass.
        if (static_cast<unsigned char>(*p) >= 128)
            return false;
    }
    return true;
}

int CBarcode93::MapCharacter(int character, int& first, int& second) const
{
    first = -1;
    second = -1;
    if (character < 0 || character >= 128)
        return 0;
    const char* entry = kCode93FullAscii[character];
    // For 'a' the entry is "+A", so first becomes 46 for the shift and second 10 for the letter.
    const int value = SymbolValue(static_cast<unsigned char>(entry[1]));
    const int shift = ShiftValue(entry[0]);
    if (shift < 0) {
        first = value;
        return 1;
    }
    first = shift;
    second = value;
    return 2;
}

// For "A1", C is 1 * 1 + 2 * 10 = 21. K starts from that 21, which stands for C at weight 1, and
// adds 2 * 1 + 3 * 10, giving 53 and modulo 47 the value 6.
int CBarcode93::CheckValue(int startSum, int startWeight, int maxWeight) const
{
    int sum = startSum;
    int weight = startWeight;
    const auto advance = [&] { weight = weight >= maxWeight ? 1 : weight + 1; };
    const char* text = GetDataText();
    for (int i = text != nullptr ? static_cast<int>(std::strlen(text)) - 1 : -1; i >= 0; --i) {
        int first = -1;
        int second = -1;
        // A character without a mapping takes no weight; Generate skips it too, so the weights
        // match the drawn symbols.
        if (MapCharacter(static_cast<unsigned char>(text[i]), first, second) == 0)
            continue;
        // The second value is drawn to the right of the shift, so it gets the lower weight: "a"
        // gives 1 * 10 + 2 * 46 = 102, hence C = 8.
        if (second >= 0) {
            sum += weight * second;
            advance();
        }
        sum += weight * first;
        advance();
    }
    return sum % 47;
}

float CBarcode93::DrawSymbol(int value, float x)
{
    if (value < 0 || value >= kSymbolCount) {
        // Even an invalid value starts a segment, but an empty one, and x stays where it is.
        NewSegmentWithRoom(x, 0);
        return x;
    }
    // The segment gets room for just the modules it draws.
    NewSegmentWithRoom(x, ModuleBytes(kCode93[value], static_cast<int>(std::strlen(kCode93[value]))));
    for (const char* module = kCode93[value]; *module != '\0'; ++module) {
        if (*module == '1')
            x = DrawElement(qx::BarElement::NarrowBar, x, !m_bInverse);
        else
            x = DrawElement(qx::BarElement::NarrowSpace, x, m_bInverse);
    }
    return x;
}

void CBarcode93::Generate(bool useParameter)
{
    if (!BeginGeneration(useParameter))
        return;
    float x = DrawLeadingQuietZone();
    x = DrawSymbol(kStartStop, x);
    const char* text = GetDataText();
    // BeginGeneration has already refused a null text. An empty one passes and gives start, two
    // check characters of value 0 and stop.
    for (const char* p = text; *p != '\0'; ++p) {
        int first = -1;
        int second = -1;
        if (MapCharacter(static_cast<unsigned char>(*p), first, second) == 0)
            continue;
        x = DrawSymbol(first, x);
        if (second >= 0)
            x = DrawSymbol(second, x);
    }
    const int c = CheckValueC();
    x = DrawSymbol(c, x);
    // This is K, computed from the C at hand rather than through CheckValueK, which would walk the
    // text for C again.
    x = DrawSymbol(CheckValue(c, 2, 15), x);
    x = DrawSymbol(kStartStop, x);
    // The termination bar.
    NewSegment(x);
    x = DrawElement(qx::BarElement::NarrowBar, x, !m_bInverse);
    DrawTrailingQuietZone(x);
}
