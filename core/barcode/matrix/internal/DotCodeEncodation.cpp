/*
 * Turns message text into DotCode codewords in two stages. BuildValueSequence resolves the escapes
 * into integers, so bytes, FNC1, ECI, FNC3 and end marks share one number range. EncodeMessage
 * then runs a CEncoder over them: Run calls the step of the current code set, which consumes input
 * at p or writes a shift or latch and leaves p for the next round. These choices rest on
 * look-ahead counts measured in codewords. Binary values gather in an accumulator that has to be
 * flushed before a control codeword goes out.
 */
#include "core/barcode/matrix/internal/DotCodeEncodation.h"

#include <cstddef>

namespace qx::dotcode {

// Empty text succeeds and yields just the end marks. After a false return, values holds the part
// resolved before the bad escape. The text A##1 gives 65, 35, 49: the second "#" is consumed with
// the first, and the 1 is an ordinary digit.
bool BuildValueSequence(const unsigned char* data, int32_t length, bool rawFnc1,
                        std::vector<int>& values)
{
    values.clear();
    values.reserve(static_cast<size_t>(length > 0 ? length : 0) + 8);
    for (int32_t i = 0; i < length; ++i) {
        int c = data[i];
        if (c != '#' || rawFnc1) {
            values.push_back(c);
            continue;
        }
        if (i + 1 >= length)
            return false;
        switch (data[++i]) {
        case '#': values.push_back('#'); break;
        case '0': values.push_back(0); break;
        case '1': values.push_back(kFnc1); break;
        case '2': values.push_back(kEci); break;
        case '3': values.push_back(kFnc3); break;
        default: return false;
        }
    }
    // The look-aheads read a few values past the text; the tail is all end marks.
    values.insert(values.end(), 8, kEndOfData);
    return true;
}

namespace {

enum class Set { A, B, C, Binary };

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHighByte(int c) { return c >= 128 && c <= 255; }
bool IsPseudo(int c) { return c >= kFnc1 && c <= kFnc3; }

// One encoder serves one message: m_values is a reference, so the sequence must outlive it, and
// Run moves the result out at the end.
class CEncoder {
public:
    CEncoder(const std::vector<int>& values, bool rawFnc1) : m_values(values), m_bRaw(rawFnc1) {}

    Encodation Run();

private:
    // Reading past the sequence gives the end mark, so look-aheads need no bounds checks of their
    // own.
    int At(size_t p) const { return p < m_values.size() ? m_values[p] : kEndOfData; }
    bool SixDigits(size_t p) const;
    int EciNumber(size_t p) const;

    int CRun(size_t p) const;
    int CGain(size_t p) const;
    // From code set A or B: moves to code set C when digit pairs follow.
    bool SwitchToC(size_t p);
    bool InA(int c) const { return (c >= 0 && c <= 95) || IsPseudo(c); }
    bool InB(int c) const;
    int ACount(size_t p) const;
    int BCount(size_t p) const;

    void Emit(int codeword) { m_out.message.push_back(static_cast<uint8_t>(codeword)); }
    void EmitEci(size_t& p);
    void EmitUpperShift(int c);
    bool EmitCommon(size_t& p);  // FNC1, ECI, FNC3 in any set
    bool TryEnvelope(size_t& p);

    void StepC(size_t& p);
    void StepB(size_t& p);
    void StepA(size_t& p);
    void StepBinary(size_t& p);
    // One item of the shifted set; the number of codewords, 0 when the set
    // cannot take the value.
    int ShiftedItem(Set set, size_t& p);
    void StartShift(Set set, int count);

    void AddByte(int value);
    void Flush();

    const std::vector<int>& m_values;
    bool m_bRaw;
    Encodation m_out;
    Set m_set = Set::C;
    Set m_shiftSet = Set::C;
    // Codewords still to come from m_shiftSet before m_set applies again.
    int m_shiftLeft = 0;
    // Set once data has been written; FNC codewords and an ECI outside binary leave it alone. It
    // decides whether an envelope may still open, whether set B may take HT, FS, GS and RS, and
    // whether FNC3 returns to code set C.
    bool m_bEmitted = false;
    bool m_bStop = false;
    // SIZE_MAX equals no real position, so Run skips nothing unless TryEnvelope sets a range.
    size_t m_dropFrom = SIZE_MAX;  // envelope trailer left out of the message
    size_t m_dropTo = SIZE_MAX;
    uint64_t m_accumulator = 0;
    int m_pending = 0;
};

bool CEncoder::SixDigits(size_t p) const
{
    for (size_t i = 0; i < 6; ++i)
        if (!IsDigit(At(p + i)))
            return false;
    return true;
}

int CEncoder::EciNumber(size_t p) const
{
    int v = 0;
    for (size_t i = 0; i < 6; ++i)
        v = v * 10 + (At(p + i) - '0');
    return v;
}

// Counts, in codewords, the digit pairs and pseudo-values ahead of p. A pair costs one; ten digits
// that start with 17 and end with 10 cost four, because ShiftedItem writes them as 100 plus the
// three middle pairs.
int CEncoder::CRun(size_t p) const
{
    int count = 0;
    for (;;) {
        int c = At(p);
        if (IsDigit(c) && IsDigit(At(p + 1))) {
            bool longRun = true;
            for (size_t i = 2; i < 10 && longRun; ++i)
                longRun = IsDigit(At(p + i));
            if (longRun && c == '1' && At(p + 1) == '7' && At(p + 8) == '1' && At(p + 9) == '0') {
                count += 4;
                p += 10;
            } else {
                count += 1;
                p += 2;
            }
        } else if (IsPseudo(c)) {
            count += 1;
            p += 1;
        } else {
            return count;
        }
    }
}

// Returns the run only if starting one position later would make it shorter. 1234 gives 2 against
// 1, so 2; 12345 gives 2 either way, so 0, and its first digit goes out in the current set,
// leaving two whole pairs.
int CEncoder::CGain(size_t p) const
{
    if (!IsDigit(At(p)))
        return 0;
    int run = CRun(p);
    return CRun(p + 1) < run ? run : 0;
}

bool CEncoder::InB(int c) const
{
    if ((c >= 32 && c <= 127) || IsPseudo(c))
        return true;
    // Codewords 97 to 100 carry these four characters in set B, but TryEnvelope uses the same
    // numbers right after its opening latch. Requiring earlier output keeps the two meanings
    // apart.
    return m_bEmitted && (c == 9 || (c >= 28 && c <= 30));
}

// Length in codewords of the stretch set A can carry from p, ending early where two or more
// codewords of code set C would pay off. An ECI counts as EmitEci writes it: two codewords below
// 40, four otherwise.
int CEncoder::ACount(size_t p) const
{
    int count = 0;
    while (CGain(p) < 2) {
        int c = At(p);
        if (c == kEci && SixDigits(p + 1)) {
            count += EciNumber(p + 1) < 40 ? 2 : 4;
            p += 7;
        } else if (InA(c)) {
            ++count;
            ++p;
        } else {
            break;
        }
    }
    return count;
}

int CEncoder::BCount(size_t p) const
{
    // HT, FS, GS, RS become encodable once the characters counted before them
    // would have been emitted.
    bool emitted = m_bEmitted;
    int count = 0;
    while (CGain(p) < 2) {
        int c = At(p);
        if (c == kEci && SixDigits(p + 1)) {
            count += EciNumber(p + 1) < 40 ? 2 : 4;
            p += 7;
        } else if (c == 13 && At(p + 1) == 10) {
            // CR LF is the single codeword 96 in set B, so it counts once while p moves by two.
            ++count;
            p += 2;
            emitted = true;
        } else if ((c >= 32 && c <= 127) || IsPseudo(c) ||
                   (emitted && (c == 9 || (c >= 28 && c <= 30)))) {
            ++count;
            ++p;
            emitted = emitted || !IsPseudo(c);
        } else {
            break;
        }
    }
    return count;
}

void CEncoder::EmitEci(size_t& p)
{
    Emit(108);
    // Without six digits the bare 108 is written, and whatever follows is encoded as ordinary
    // data.
    if (!SixDigits(p + 1)) {
        p += 1;
        return;
    }
    int v = EciNumber(p + 1);
    if (v <= 39) {
        Emit(v);
    } else {
        // Larger numbers lose 40 and go out in base 113, the top digit raised by 40 so that it
        // differs from the one-codeword form. ECI 1000 leaves 960, which gives 40, 8, 56.
        int high = (v - 40) / 12769 + 40;
        if (high > 112)  // beyond the largest ECI number the codewords can carry
            m_out.valid = false, high = 112;
        Emit(high);
        Emit(((v - 40) / 113) % 113);
        Emit((v - 40) % 113);
    }
    p += 7;
}

void CEncoder::EmitUpperShift(int c)
{
    // The second codeword is what the byte minus 128 would be in set B (from 160 up) or set A
    // (below). Byte 233 gives 111, 73 and byte 130 gives 110, 66.
    if (c >= 160) {
        Emit(111);
        Emit(c - 160);
    } else {
        Emit(110);
        Emit(c - 64);
    }
    m_bEmitted = true;
}

bool CEncoder::EmitCommon(size_t& p)
{
    switch (At(p)) {
    case kFnc1: Emit(107); ++p; return true;
    case kEci: EmitEci(p); return true;
    case kFnc3:
        Emit(109);
        ++p;
        if (m_set != Set::C && m_bEmitted) {
            m_set = Set::C;
            m_shiftLeft = 0;
        }
        return true;
    default: return false;
    }
}

// Shortens text of the form "[)>", RS, two digits, body, EOT while no data has been written; the
// body runs to the end or to an FNC3. The trailer is only marked here, and Run skips it. Format 05
// with GS, the data AB, RS and EOT becomes 106, 97, 33, 34.
bool CEncoder::TryEnvelope(size_t& p)
{
    if (m_bEmitted || At(p) != '[' || At(p + 1) != ')' || At(p + 2) != '>' || At(p + 3) != 30 ||
        !IsDigit(At(p + 4)) || !IsDigit(At(p + 5)))
        return false;
    size_t end = p + 6;
    while (At(end) != kEndOfData && At(end) != kFnc3)
        ++end;
    if (end < p + 7 || At(end - 1) != 4)
        return false;
    int nn = (At(p + 4) - '0') * 10 + (At(p + 5) - '0');
    Emit(106);
    m_bEmitted = true;
    // The codewords 97 to 99 also stand for the GS and the closing RS, so here the RS is dropped
    // along with the EOT; the general form below drops the EOT alone.
    if ((nn == 5 || nn == 6 || nn == 12) && At(p + 6) == 29 && end >= p + 9 && At(end - 2) == 30) {
        Emit(nn == 5 ? 97 : nn == 6 ? 98 : 99);
        p += 7;
        m_dropFrom = end - 2;
    } else {
        Emit(100);
        Emit(nn);
        p += 6;
        m_dropFrom = end - 1;
    }
    m_dropTo = end;
    m_set = Set::B;
    return true;
}

void CEncoder::StartShift(Set set, int count)
{
    m_shiftSet = set;
    m_shiftLeft = count;
}

// Also serves the latched sets, as StepC, StepB and StepA call it for ordinary items. Zero means
// nothing was written and p did not move, so the caller can choose another set.
int CEncoder::ShiftedItem(Set set, size_t& p)
{
    size_t before = m_out.message.size();
    int c = At(p);
    if (set == Set::C) {
        if (IsDigit(c) && IsDigit(At(p + 1))) {
            bool longRun = true;
            for (size_t i = 2; i < 10 && longRun; ++i)
                longRun = IsDigit(At(p + i));
            if (longRun && c == '1' && At(p + 1) == '7' && At(p + 8) == '1' && At(p + 9) == '0') {
                // 1712345610 goes out as 100, 12, 34, 56; the 100 implies the outer 17 and 10.
                Emit(100);
                for (size_t i = 2; i < 8; i += 2)
                    Emit((At(p + i) - '0') * 10 + (At(p + i + 1) - '0'));
                p += 10;
            } else {
                Emit((c - '0') * 10 + (At(p + 1) - '0'));
                p += 2;
            }
            m_bEmitted = true;
        } else if (!EmitCommon(p)) {
            return 0;
        }
    } else if (set == Set::B) {
        if (c >= 32 && c <= 127) {
            Emit(c - 32), ++p, m_bEmitted = true;
        } else if (c == 13 && At(p + 1) == 10) {
            Emit(96), p += 2, m_bEmitted = true;
        } else if (m_bEmitted && (c == 9 || (c >= 28 && c <= 30))) {
            Emit(c == 9 ? 97 : c + 70), ++p;
        } else if (!EmitCommon(p)) {
            return 0;
        }
    } else {
        if (c >= 0 && c <= 95) {
            // Space to underscore map to 0..63 and the control characters to 64..95: "A" (65)
            // becomes 33, byte 0 becomes 64.
            Emit((c + 64) % 96), ++p, m_bEmitted = true;
        } else if (!EmitCommon(p)) {
            return 0;
        }
    }
    return static_cast<int>(m_out.message.size() - before);
}

void CEncoder::StepC(size_t& p)
{
    if (TryEnvelope(p))
        return;
    int c = At(p);
    if (IsDigit(c) && IsDigit(At(p + 1))) {
        ShiftedItem(Set::C, p);
    } else if (EmitCommon(p)) {
    } else if (IsHighByte(c)) {
        if (IsDigit(At(p + 1)) && IsDigit(At(p + 2))) {
            EmitUpperShift(c);
            ++p;
        } else {
            Emit(112);
            m_set = Set::Binary;
        }
    } else {
        int a = ACount(p);
        int b = BCount(p);
        // Ties go to set B, which can be shifted to for one to four codewords; set A has to be
        // latched from here.
        if (a > b || b == 0) {
            Emit(101);
            m_set = Set::A;
        } else if (b <= 4) {
            Emit(101 + b);
            StartShift(Set::B, b);
        } else {
            Emit(106);
            m_set = Set::B;
        }
    }
}

bool CEncoder::SwitchToC(size_t p)
{
    // Two or more digit pairs ahead: shift for up to four, latch beyond.
    const int gain = CGain(p);
    if (gain < 2)
        return false;
    if (gain <= 4) {
        Emit(101 + gain);
        StartShift(Set::C, gain);
    } else {
        Emit(106);
        m_set = Set::C;
    }
    return true;
}

void CEncoder::StepB(size_t& p)
{
    if (!m_bRaw && SwitchToC(p))
        return;
    if (ShiftedItem(Set::B, p) > 0)
        return;
    int c = At(p);
    if (IsHighByte(c)) {
        // A high byte before a character of this set takes a two-codeword upper shift and the
        // encoder stays in B; otherwise it latches to binary. StepA decides the same way.
        if (InB(At(p + 1))) {
            EmitUpperShift(c);
            ++p;
        } else {
            Emit(112);
            m_set = Set::Binary;
        }
    } else if (ACount(p) == 1) {
        Emit(101);
        StartShift(Set::A, 1);
    } else {
        Emit(102);
        m_set = Set::A;
    }
}

void CEncoder::StepA(size_t& p)
{
    if (SwitchToC(p))
        return;
    if (ShiftedItem(Set::A, p) > 0)
        return;
    int c = At(p);
    if (IsHighByte(c)) {
        if (InA(At(p + 1))) {
            EmitUpperShift(c);
            ++p;
        } else {
            Emit(112);
            m_set = Set::Binary;
        }
    } else {
        int b = BCount(p);
        if (b >= 1 && b <= 6) {
            Emit(95 + b);
            StartShift(Set::B, b);
        } else {
            Emit(102);
            m_set = Set::B;
        }
    }
}

void CEncoder::StepBinary(size_t& p)
{
    int gain = CGain(p);
    if (gain >= 2) {
        // Pending values must go out first. Binary data use codewords 0..102, so the control
        // codewords from 103 up mark where the data stop.
        Flush();
        if (gain <= 7) {
            Emit(101 + gain);
            StartShift(Set::C, gain);
        } else {
            Emit(111);
            m_set = Set::C;
        }
        return;
    }
    int c = At(p);
    // An ECI stays in the binary stream if a high byte or the end follows its digits. ECI 26
    // enters the group as 256, 26; the value above 255 sets it apart from bytes.
    if (c == kEci && SixDigits(p + 1) && (IsHighByte(At(p + 7)) || At(p + 7) == kEndOfData)) {
        int v = EciNumber(p + 1);
        if (v < 256) {
            AddByte(256), AddByte(v);
        } else if (v < 65563) {
            AddByte(257), AddByte(v / 256), AddByte(v % 256);
        } else {
            AddByte(258), AddByte(v / 65536), AddByte((v / 256) % 256), AddByte(v % 256);
        }
        p += 7;
        return;
    }
    if (c >= 0 && c <= 255) {
        bool stay = IsHighByte(c) || IsHighByte(At(p + 1)) || IsHighByte(At(p + 2)) ||
                    IsHighByte(At(p + 3)) ||
                    (At(p + 1) == kEci && SixDigits(p + 2) && IsHighByte(At(p + 8)));
        if (stay) {
            AddByte(c);
            ++p;
            return;
        }
    }
    Flush();
    if (c == kEndOfData) {
        m_bStop = true;
    } else if (c == kFnc3) {
        // p stays on the FNC3, and StepC then writes its 109.
        Emit(112);
        m_set = Set::C;
    } else if (ACount(p) > BCount(p)) {
        Emit(109);
        m_set = Set::A;
    } else {
        Emit(110);
        m_set = Set::B;
    }
}

void CEncoder::AddByte(int value)
{
    m_accumulator = m_accumulator * 259 + static_cast<uint64_t>(value);
    if (++m_pending == 5)
        Flush();
}

// Rewrites n pending base-259 values as n + 1 base-103 digits, highest first. Five fit in six
// because 259^5 is below 103^6. A single byte 200 becomes 1, 97.
void CEncoder::Flush()
{
    if (m_pending == 0)
        return;
    int digits[6];
    uint64_t n = m_accumulator;
    for (int i = 5; i >= 0; --i) {
        digits[i] = static_cast<int>(n % 103);
        n /= 103;
    }
    for (int i = 5 - m_pending; i < 6; ++i)
        Emit(digits[i]);
    m_accumulator = 0;
    m_pending = 0;
    m_bEmitted = true;
}

Encodation CEncoder::Run()
{
    size_t p = 0;
    if (m_bRaw) {
        Emit(106);
        m_set = Set::B;
    } else if (At(0) == kFnc1 && IsDigit(At(1)) && IsDigit(At(2))) {
        // A message that opens with a digit pair is GS1 data: the FNC1 in
        // first position is implied, not written.
        p = 1;
    } else if (IsDigit(At(0)) && IsDigit(At(1))) {
        // Plain data that opens with two digits: a leading FNC1 keeps a
        // reader from taking it for GS1 data.
        Emit(107);
    }
    while (!m_bStop) {
        if (p == m_dropFrom)
            p = m_dropTo;
        int c = At(p);
        if (m_shiftLeft > 0) {
            Set back = m_set;
            m_set = m_shiftSet;  // FNC3 may switch to C while shifted
            int used = c == kEndOfData ? 0 : ShiftedItem(m_shiftSet, p);
            Set now = m_set;
            m_set = back;
            if (now != m_shiftSet) {
                m_set = now;
                m_shiftLeft = 0;
            } else if (used == 0) {
                // The shifted set cannot take this value, so the shift ends early and the latched
                // set retries at the same p.
                m_shiftLeft = 0;
                if (c == kEndOfData)
                    break;
            } else {
                // One item can write several codewords, such as an ECI, so the count written is
                // subtracted.
                m_shiftLeft -= used;
            }
            continue;
        }
        // Binary handles the end in StepBinary, where pending values are flushed.
        if (c == kEndOfData && m_set != Set::Binary)
            break;
        switch (m_set) {
        case Set::C: StepC(p); break;
        case Set::B: StepB(p); break;
        case Set::A: StepA(p); break;
        case Set::Binary: StepBinary(p); break;
        }
    }
    Flush();
    m_out.endedInBinary = m_set == Set::Binary && m_shiftLeft == 0;
    return std::move(m_out);
}

}  // namespace

Encodation EncodeMessage(const std::vector<int>& values, bool rawFnc1)
{
    return CEncoder(values, rawFnc1).Run();
}

}  // namespace qx::dotcode
