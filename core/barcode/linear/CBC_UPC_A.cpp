/*
 * Draws 11-digit UPC-A and 7-digit UPC-E symbols with the digit and guard steps of the EAN-13
 * base. Generate lets BeginGeneration check the data, reads a fixed number of digits through
 * ScanBuffer and carries a running x through quiet zone, guards and digits. The text is placed
 * afterwards, from x values noted on the way. UPC-E draws no check digit as a symbol: it expands
 * its digits to the long number and expresses that number's check digit through the choice of
 * digit sets.
 */
#include "core/barcode/linear/CBC_UPC_A.h"

#include <algorithm>
#include <cstring>

CBC_UPC_A::CBC_UPC_A(const char* text) : CBCEAN13(text) {}

CBC_UPC_A::CBC_UPC_A(const CBC_UPC_A& other) : CBCEAN13(other) {}

CBC_UPC_A::~CBC_UPC_A() = default;

std::unique_ptr<CBarcode> CBC_UPC_A::CopyByClass() const
{
    auto copy = std::make_unique<CBC_UPC_A>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBC_UPC_A::Clone() const
{
    auto clone = std::make_unique<CBC_UPC_A>(*this);
    // Has to precede Generate(false), which redraws with the copied layout and module width
    // instead of raising the width from the parameter.
    clone->CopyGenerationState(*this);
    clone->Generate(false);
    return clone;
}

bool CBC_UPC_A::CheckData(bool /*flag*/) const
{
    // Short texts pass because Generate fills them up at the end: "123" is drawn as 12300000000.
    return DigitsOnly(GetDataText(), 11);
}

void CBC_UPC_A::Generate(bool useParameter)
{
    if (!BeginGeneration(useParameter))
        return;
    // An empty text reads as zeros like any missing position: the first
    // digit is drawn as "0" rather than left out of the symbol.
    const std::string digits = ScanBuffer(11);
    const char check = CarriedCheckDigit();

    float x = DrawQuietZoneStart();
    const float x0 = x;
    x = DrawDigit(kNormalGuard, kSetA, x, false);
    x = DrawDigit(DigitValue(digits[0]), kSetA, x, true);
    const float afterFirst = x;
    for (int i = 1; i <= 5; ++i)
        x = DrawDigit(DigitValue(digits[i]), kSetA, x, false);
    const float leftWidth = x - afterFirst;
    x = DrawDigit(kCentreGuard, kSetA, x, false);
    const float afterCentre = x;
    for (int i = 6; i <= 10; ++i)
        x = DrawDigit(DigitValue(digits[i]), kSetC, x, false);
    const float rightWidth = x - afterCentre;
    x = DrawDigit(DigitValue(check), kSetC, x, true);
    x = DrawDigit(kNormalGuard, kSetA, x, false);

    if (HasText()) {
        // The narrower half sets the pitch, so five glyphs fit under either one. It is set before
        // the outer digit is placed, because that digit starts one pitch left of x0.
        SetTextPitch(std::min(leftWidth, rightWidth) / 5.0f);
        const float size = GetTextSize();
        PlaceDigits(digits.substr(0, 1), x0 - GetTextPitch(), kOuterDigitSize * size);
        PlaceDigits(digits.substr(1, 5), afterFirst, size);
        PlaceDigits(digits.substr(6, 5), afterCentre, size);
        PlaceDigits(std::string(1, check), x, kOuterDigitSize * size);
    }
    DrawQuietZoneEnd(x);
}

// --- UPC-E ---------------------------------------------------------------------

const CBCEAN13::ParityTable CBC_UPC_E::kUpcEParity = {{
    {1, 1, 1, 0, 0, 0},
    {1, 1, 0, 1, 0, 0},
    {1, 1, 0, 0, 1, 0},
    {1, 1, 0, 0, 0, 1},
    {1, 0, 1, 1, 0, 0},
    {1, 0, 0, 1, 1, 0},
    {1, 0, 0, 0, 1, 1},
    {1, 0, 1, 0, 1, 0},
    {1, 0, 1, 0, 0, 1},
    {1, 0, 0, 1, 0, 1},
}};

CBC_UPC_E::CBC_UPC_E(const char* text) : CBC_UPC_A(text) {}

CBC_UPC_E::CBC_UPC_E(const CBC_UPC_E& other) : CBC_UPC_A(other) {}

CBC_UPC_E::~CBC_UPC_E() = default;

std::unique_ptr<CBarcode> CBC_UPC_E::CopyByClass() const
{
    auto copy = std::make_unique<CBC_UPC_E>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBC_UPC_E::Clone() const
{
    auto clone = std::make_unique<CBC_UPC_E>(*this);
    clone->CopyGenerationState(*this);
    clone->Generate(false);
    return clone;
}

int CBC_UPC_E::SetData(const char* text, int length)
{
    // The stored text decides what the first digit means: "123456" becomes "0123456", while seven
    // or more characters keep their own number system. A negative length counts as zero and stores
    // just "0".
    if (text == nullptr || length >= 7)
        return CBarcode::SetData(text, length);
    std::string prefixed = "0";
    prefixed.append(text, static_cast<std::size_t>(std::max(length, 0)));
    return CBarcode::SetData(prefixed.data(), static_cast<int>(prefixed.size()));
}

bool CBC_UPC_E::CheckData(bool /*flag*/) const
{
    return DigitsOnly(GetDataText(), 7);
}

bool CBC_UPC_E::IsValid() const
{
    if (!CheckData(true))
        return false;
    const char* text = GetDataText();
    // Stricter than CheckData: "1234567" fails here, although Generate has a branch for a number
    // system other than 0.
    return text == nullptr || std::strlen(text) < 7 || text[0] == '0';
}

std::string CBC_UPC_E::ExpandToUpcA(std::string_view digits)
{
    std::string d(digits.substr(0, 7));
    d.resize(7, '0');
    const char ns = d[0];
    const char x1 = d[1], x2 = d[2], x3 = d[3], x4 = d[4], x5 = d[5], d6 = d[6];
    // The last digit tells where the zeros go back in: 0123450 gives 01200000345, 0123453 gives
    // 01230000045, 0123454 gives 01234000005 and 0123457 gives 01234500007.
    switch (d6) {
    case '0':
    case '1':
    case '2':
        return {ns, x1, x2, d6, '0', '0', '0', '0', x3, x4, x5};
    case '3':
        return {ns, x1, x2, x3, '0', '0', '0', '0', '0', x4, x5};
    case '4':
        return {ns, x1, x2, x3, x4, '0', '0', '0', '0', '0', x5};
    default:
        return {ns, x1, x2, x3, x4, x5, '0', '0', '0', '0', d6};
    }
}

char CBC_UPC_E::CheckDigit() const
{
    return qx::Mod10CheckDigit(ExpandToUpcA(ScanBuffer(7)));
}

void CBC_UPC_E::Generate(bool useParameter)
{
    if (!BeginGeneration(useParameter))
        return;
    const std::string digits = ScanBuffer(7);
    const char check = CheckDigit();
    // For 0123457 the expansion sums to 48, so the check digit is 2 and row 2 draws the six digits
    // in sets B B A A B A. The row is copied because the inversion below changes it.
    ParityTable::value_type parity = kUpcEParity[static_cast<std::size_t>(check - '0')];
    if (digits[0] != '0') {
        for (auto& entry : parity)
            entry = entry != 0 ? 0 : 1;
    }

    float x = DrawQuietZoneStart();
    const float x0 = x;
    x = DrawDigit(kNormalGuard, kSetA, x, false);
    const float afterStart = x;
    for (int i = 1; i <= 6; ++i)
        x = DrawDigit(DigitValue(digits[i]), parity[i - 1] != 0 ? kSetB : kSetA, x, false);
    // Measured before the end guard moves x, so the pitch covers the six digits alone.
    SetTextPitch((x - afterStart) / 6.0f);
    // The end guard: six narrow elements, space first, at full height in the
    // last digit's segment.
    for (int i = 0; i < 6; ++i) {
        const bool bar = i % 2 == 1;
        // Inverse printing swaps the roles: the spaces are marked and the bars just advance x.
        x = DrawElement(bar ? qx::BarElement::NarrowBar : qx::BarElement::NarrowSpace, x, bar != m_bInverse);
    }

    if (HasText()) {
        const float size = GetTextSize();
        PlaceDigits(digits.substr(0, 1), x0 - GetTextPitch(), size);
        PlaceDigits(digits.substr(1, 6), afterStart, size);
        PlaceDigits(std::string(1, check), x, size);
    }
    DrawQuietZoneEnd(x);
}
