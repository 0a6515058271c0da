/*
 * Turns the data text into Code 128 symbol values, and checks, copies and exchanges the settings
 * that steer this. Encode first replaces the GS1 escapes, then either writes one forced code set
 * or picks a start code and lets the run encoders hand over to each other until the text ends; the
 * check value and stop follow. The run encoders and their look-ahead helpers share the cursor
 * m_pText and m_iPos, which Encode sets up and which have no meaning outside it.
 */
#include "core/barcode/linear/CBC128.h"

#include "core/barcode/linear/internal/Code128Patterns.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSetA = 0;
constexpr int kSetB = 1;
constexpr int kSetC = 2;
// Returned by a run encoder when the text is used up; it ends the loop in Encode.
constexpr int kEnd = -1;

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
// Characters only code set A holds, and only code set B.
bool IsAOnly(unsigned char c)
{
    return c < 32;
}
bool IsBOnly(unsigned char c)
{
    return c >= 96 && c <= 127;
}
// Set A puts the control characters after the printable ones: 'A' (65) gives 33, GS (29) gives 93.
int ValueA(unsigned char c)
{
    return c < 32 ? c + 64 : c - 32;
}
int ValueB(unsigned char c)
{
    return c - 32;
}

// The data text as encoded in GS1 mode: every "~1" becomes GS.
std::string ReplaceEscapes(const char* text)
{
    // Looking at p[1] stays within the text because the terminator follows the last character. A
    // '~' without a '1' after it is kept.
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '~' && p[1] == '1') {
            out += CBC128::kGS;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

CBC128::CBC128() = default;

// The symbols, the bracketed text and the encoding cursor are not carried over; the cursor would
// point into the other object's text. Clone therefore generates again after using this
// constructor.
CBC128::CBC128(const CBC128& other)
    : CBarcode(other),
      m_bGS1(other.m_bGS1),
      m_iCodeSet(other.m_iCodeSet),
      m_iEncodedLength(other.m_iEncodedLength),
      m_iAIStart(other.m_iAIStart),
      m_iAIDataStart(other.m_iAIDataStart),
      m_iAIEnd(other.m_iAIEnd)
{
}

CBC128::~CBC128() = default;

// Unlike the copy constructor, this takes the symbols and the shown text but leaves the encoded
// length and the AI positions as they were.
void CBC128::Assign(const CBC128& other)
{
    if (&other == this)
        return;
    CBarcode::Assign(other);
    m_HumanReadable = other.m_HumanReadable;
    m_Symbols = other.m_Symbols;
    m_bGS1 = other.m_bGS1;
    m_iCodeSet = other.m_iCodeSet;
}

std::unique_ptr<CBarcode> CBC128::CopyByClass() const
{
    auto copy = std::make_unique<CBC128>();
    copy->Assign(*this);
    return copy;
}

// The frame, scale, owner and parameter are carried over first, and Generate comes last so that it
// runs with them in place.
std::unique_ptr<CBarcode> CBC128::Clone() const
{
    auto clone = std::make_unique<CBC128>(*this);
    clone->m_fExtentLeft = m_fExtentLeft;
    clone->m_fExtentBottom = m_fExtentBottom;
    clone->m_fExtentRight = m_fExtentRight;
    clone->m_fExtentTop = m_fExtentTop;
    clone->m_iFrameX = m_iFrameX;
    clone->m_iFrameY = m_iFrameY;
    clone->m_iFrameWidth = m_iFrameWidth;
    clone->m_iFrameHeight = m_iFrameHeight;
    clone->m_fScale = m_fScale;
    clone->m_fModuleWidth = m_fModuleWidth;
    clone->m_fHeight = m_fHeight;
    for (qx::BarElement kind : {qx::BarElement::NarrowBar, qx::BarElement::WideBar, qx::BarElement::NarrowSpace,
                                qx::BarElement::WideSpace})
        clone->Layout(kind).count = GetStrokeLayout(kind).count;
    clone->m_Matrix.TakeProjection();
    clone->m_Matrix = m_Matrix;
    clone->m_pOwner = m_pOwner;
    clone->m_Parameter = m_Parameter;
    if (m_pSegments && m_pSegments->Count() > 0)
        clone->EnsureSegments(m_pSegments->Count());
    clone->Generate(false);
    return clone;
}

// The first unsuitable character decides the result. In set C, "12a" gives -1 and "123" gives -2;
// automatic mode (-1) accepts every character below 128.
int CBC128::CheckContent(int codeSet, const char* text)
{
    if (text == nullptr)
        return 1;
    int digits = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 128)
            return 0;
        // Set A holds none of 96..127 (not only the lower-case letters): their
        // values there are control characters.
        if (codeSet == kSetA && IsBOnly(c))
            return -1;
        if (codeSet == kSetB && IsAOnly(c))
            return -1;
        if (codeSet == kSetC && !IsDigit(c))
            return -1;
        if (IsDigit(c))
            ++digits;
    }
    // Non-digits have already returned, so the digit count is the text length here; set C needs
    // whole pairs.
    if (codeSet == kSetC && digits % 2 != 0)
        return -2;
    return 1;
}

bool CBC128::CheckData(bool /*flag*/) const
{
    // The method is const, so the escapes are replaced in a temporary copy and the stored text
    // keeps its "~1".
    const char* text = GetDataText();
    // In GS1 mode the text is checked as it will be encoded, so that a forced
    // code set that cannot hold FNC1 fails before anything is dropped.
    if (m_bGS1 && text != nullptr && std::strstr(text, "~1") != nullptr)
        return CheckContent(m_iCodeSet, ReplaceEscapes(text).c_str()) > 0;
    return CheckContent(m_iCodeSet, text) > 0;
}

void CBC128::ReserveSegments(int length)
{
    // The clamp keeps 2 * length + 6 within an int and turns a negative length into 0.
    length = std::clamp(length, 0, INT_MAX / 4);
    int n = 2 * length + 6;
    if (!m_bGS1)
        n -= 1;
    if (!m_bInverse)
        n -= 2;
    EnsureSegments(n);
}

// A pointer to the bracketed text is good only until the next Encode, which discards that text.
const char* CBC128::GetData() const
{
    return m_HumanReadable ? m_HumanReadable->c_str() : CBarcode::GetData();
}

// Works only before Encode has run on the data: after that each "~1" is a GS character and is no
// longer found. "a~1b" becomes "ab", with no separator left.
void CBC128::StripEscapes()
{
    if (!m_bGS1 || !m_Data)
        return;
    std::string out;
    const std::string& data = *m_Data;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '~' && i + 1 < data.size() && data[i + 1] == '1')
            ++i;
        else
            out += data[i];
    }
    ReplaceDataText(std::move(out));
}

// --- Encoding -------------------------------------------------------------

int CBC128::DigitRun(int p) const
{
    int n = 0;
    while (p + n < m_iEncodedLength && IsDigit(static_cast<unsigned char>(m_pText[p + n])))
        ++n;
    return n;
}

// Tells whether a control character comes before anything that calls for another set, namely a set
// B character or a run of 4 digits. The encoders use it to choose between a single Shift and a
// lasting change of set.
bool CBC128::ControlAhead(int p) const
{
    for (; p < m_iEncodedLength; ++p) {
        const auto c = static_cast<unsigned char>(m_pText[p]);
        if (DigitRun(p) > 3 || IsBOnly(c))
            return false;
        if (IsAOnly(c))
            return true;
    }
    return false;
}

bool CBC128::LowerAhead(int p) const
{
    for (; p < m_iEncodedLength; ++p) {
        const auto c = static_cast<unsigned char>(m_pText[p]);
        if (DigitRun(p) > 3 || IsAOnly(c))
            return false;
        if (IsBOnly(c))
            return true;
    }
    return false;
}

bool CBC128::SwitchToC()
{
    // Four digits take Code C and two pairs, three symbols instead of four; a shorter run gains
    // nothing.
    return DigitRun(m_iPos) >= 4;
}

int CBC128::StartCode()
{
    m_iPos = 0;
    // An FNC1 is written after the start code in any case, so a leading GS is skipped rather than
    // encoded as a second one.
    if (m_bGS1 && m_iEncodedLength > 0 && m_pText[0] == kGS)
        m_iPos = 1;
    const int run = DigitRun(m_iPos);
    int set;
    // Two digits pay off in set C only when they are the whole text: "42" needs just the start
    // code and one pair.
    if (run > 3 || (run == 2 && m_iEncodedLength == 2)) {
        Put(kStartC);
        set = kSetC;
    } else if (ControlAhead(m_iPos)) {
        Put(kStartA);
        set = kSetA;
    } else {
        Put(kStartB);
        set = kSetB;
    }
    // The FNC1 must directly follow the start character, as this position marks the symbol as
    // GS1-128.
    if (m_bGS1)
        Put(kFnc1);
    return set;
}

int CBC128::EncodeRunA()
{
    while (m_iPos < m_iEncodedLength) {
        const auto c = static_cast<unsigned char>(m_pText[m_iPos]);
        // This test comes first, since GS would otherwise be encoded as an ordinary control
        // character.
        if (m_bGS1 && c == static_cast<unsigned char>(kGS)) {
            Put(kFnc1);
        } else if (IsBOnly(c)) {
            // With no control character to come, set B takes over for good. The position is not
            // advanced, so EncodeRunB writes this character.
            if (m_iPos == m_iEncodedLength - 1 || !ControlAhead(m_iPos + 1)) {
                Put(kCodeB);
                return kSetB;
            }
            Put(kShift);
            Put(ValueB(c));
        } else {
            Put(ValueA(c));
        }
        ++m_iPos;
        // Tested only after a character is written, because a run is never entered at 4 or more
        // digits. An odd run gives up its first digit here: "12345" becomes '1' in set A, Code C,
        // 23, 45.
        if (SwitchToC()) {
            if (DigitRun(m_iPos) % 2 != 0)
                Put(ValueA(static_cast<unsigned char>(m_pText[m_iPos++])));
            Put(kCodeC);
            return kSetC;
        }
    }
    return kEnd;
}

// The mirror image of EncodeRunA: a control character gets a Shift if a set B character follows
// before the next control character or long digit run, else set A takes over.
int CBC128::EncodeRunB()
{
    while (m_iPos < m_iEncodedLength) {
        const auto c = static_cast<unsigned char>(m_pText[m_iPos]);
        if (m_bGS1 && c == static_cast<unsigned char>(kGS)) {
            Put(kFnc1);
        } else if (IsAOnly(c)) {
            if (m_iPos == m_iEncodedLength - 1 || !LowerAhead(m_iPos + 1)) {
                Put(kCodeA);
                return kSetA;
            }
            Put(kShift);
            Put(ValueA(c));
        } else {
            Put(ValueB(c));
        }
        ++m_iPos;
        if (SwitchToC()) {
            if (DigitRun(m_iPos) % 2 != 0)
                Put(ValueB(static_cast<unsigned char>(m_pText[m_iPos++])));
            Put(kCodeC);
            return kSetC;
        }
    }
    return kEnd;
}

int CBC128::EncodeRunC()
{
    while (m_iPos < m_iEncodedLength) {
        if (m_bGS1 && m_pText[m_iPos] == kGS) {
            Put(kFnc1);
            // FNC1 has the same value in all three sets, so no change of set is needed.
            ++m_iPos;
        } else if (DigitRun(m_iPos) >= 2) {
            Put((m_pText[m_iPos] - '0') * 10 + (m_pText[m_iPos + 1] - '0'));
            m_iPos += 2;
        } else if (ControlAhead(m_iPos)) {
            // Fewer than two digits are left here, and the next run writes the current character.
            // "12345A" gives 12, 34, Code B, '5', 'A'.
            Put(kCodeA);
            return kSetA;
        } else {
            Put(kCodeB);
            return kSetB;
        }
    }
    return kEnd;
}

// Stays in one set throughout and never writes a code change. Characters the set has no place for
// may be left out, so CheckData should have passed first.
void CBC128::EncodeForced()
{
    const int n = m_iEncodedLength;
    const char* t = m_pText;
    switch (m_iCodeSet) {
    case kSetA:
        Put(kStartA);
        for (int i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(t[i]);
            if (c >= 'a' && c <= 'z') {
                if (i + 1 == n || static_cast<unsigned char>(t[i + 1]) < 32) {
                    Put(kShift);
                    Put(ValueB(c));
                }
            } else {
                Put(ValueA(c));
            }
        }
        break;
    case kSetB:
        Put(kStartB);
        for (int i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(t[i]);
            if (c >= 32) {
                Put(ValueB(c));
            } else if (i + 1 < n && t[i + 1] >= 'a' && t[i + 1] <= 'z') {
                Put(kShift);
                Put(ValueA(c));
            }
        }
        break;
    default:
        Put(kStartC);
        for (int i = 0; i < n; ++i) {
            // Only neighbouring digits form a symbol: "12a34" gives 12 and 34.
            if (IsDigit(static_cast<unsigned char>(t[i])) && i + 1 < n &&
                IsDigit(static_cast<unsigned char>(t[i + 1]))) {
                Put((t[i] - '0') * 10 + (t[i + 1] - '0'));
                ++i;
            }
        }
        break;
    }
}

// Call it before the check value is appended, or that value is summed too. The start code counts
// once and each later value times its position: for "A" in set B, 104 + 1 * 33 = 137, and 137 %
// 103 = 34.
int CBC128::Checksum() const
{
    if (m_Symbols.empty())
        return 0;
    long sum = m_Symbols[0];
    for (std::size_t i = 1; i < m_Symbols.size(); ++i) {
        if (m_Symbols[i] <= 105)
            sum += static_cast<long>(i) * m_Symbols[i];
    }
    return static_cast<int>(sum % 103);
}

void CBC128::Encode()
{
    m_Symbols.clear();
    // Without the reset, GetData would go on showing the bracketed text of earlier data.
    m_HumanReadable.reset();
    // Must come before m_pText is taken, since it replaces the string that m_pText points into.
    if (m_bGS1 && m_Data && m_Data->find("~1") != std::string::npos)
        ReplaceDataText(ReplaceEscapes(m_Data->c_str()));
    // The text ends at the first zero byte: a field's value may be shorter
    // than the room it was given.
    m_pText = m_Data ? m_Data->c_str() : "";
    m_iEncodedLength = static_cast<int>(std::strlen(m_pText));
    m_Symbols.reserve(static_cast<std::size_t>(m_iEncodedLength) * 2 + 6);

    const bool forced = m_iCodeSet >= kSetA && m_iCodeSet <= kSetC;
    if (forced) {
        EncodeForced();
    } else {
        int set = StartCode();
        // Each run returns the set for the next one, having already written the code change.
        while (m_iPos < m_iEncodedLength && set != kEnd) {
            if (set == kSetA)
                set = EncodeRunA();
            else if (set == kSetB)
                set = EncodeRunB();
            else
                set = EncodeRunC();
        }
    }
    Put(Checksum());
    Put(kStop);
    if (m_bGS1 && !forced)
        MakeHumanReadable();
    // The pointer would dangle once the data text is replaced.
    m_pText = nullptr;
}

// BC128 takes its code set after the inverse switch; EAN128 has none.
void CBC128::ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const
{
    if (slot == qx::BarcodeSlot::kAfterInverted) {
        if (!m_bGS1)
            in.OptionalWhole(options.bc128Mode);
        // The slot belongs to this class, so the base is not asked; WriteOptions treats the same
        // slot alike, which keeps reading and writing in step.
        return;
    }
    CBarcode::ReadOptions(slot, in, options);
}

bool CBC128::WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const
{
    if (slot == qx::BarcodeSlot::kAfterInverted)
        return m_bGS1 || out.Whole("BC128Mode");
    return CBarcode::WriteOptions(slot, out);
}

void CBC128::ApplyOptions(const qx::BarcodeOptions& options)
{
    CBarcode::ApplyOptions(options);
    SetCodeSet(options.bc128Mode);
}
