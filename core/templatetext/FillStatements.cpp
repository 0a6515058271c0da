// FILLPARAM and BMPPARAM: the fill, outline and bitmap options of what follows.
// Each statement makes a new record, which the reader lists and every later
// path record refers to.
#include "core/templatetext/CParser.h"

#include "core/persist/AsciiChars.h"

#include <cmath>
#include <cstring>

namespace {

// Turns each of the two statements into a fresh CDrawOptions record at the end of
// m_pFillParameterList, a list made on first use, and points the context's m_FillRecord at it
// before the first element is read. Both statements share ReadFillHead for their first four
// elements. FILLPARAM then reads a fixed run of numbers and switches, followed by optional
// lettered elements. Elements are recognised by position, and all readers advance the same
// m_pCurrent, so the order of the calls is the syntax of the statement.
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The length test comes first, so a token that is only the beginning of a word does not match, and
// the loop never runs past the end of either. Case is ignored.
bool SameWord(const char* token, unsigned length, const char* word)
{
    if (std::strlen(word) != length)
        return false;
    for (unsigned i = 0; i < length; ++i)
        if (qx::ToUpperAscii(token[i]) != qx::ToUpperAscii(word[i]))
            return false;
    return true;
}

}  // namespace

// Gives the position of the word in the list, -1 for an identifier that is not listed and -2 when
// there is no identifier. Callers store the position as the option's value, so reordering a list
// changes what the records hold.
int CParser::ReadWord(std::initializer_list<const char*> words)
{
    if (!ReadIdentifier())
        return -2;
    int index = 0;
    for (const char* word : words) {
        if (SameWord(m_pTokenStart, m_uTokenLength, word))
            return index;
        ++index;
    }
    return -1;
}

// Reads no comma after the fourth element: FILLPARAM reads its own before going on, while BMPPARAM
// goes straight to the closing parenthesis.
void CParser::ReadFillHead(CDrawOptions& record, bool bitmap)
{
    auto word = [this](std::initializer_list<const char*> words) {
        const int index = ReadWord(words);
        // Must be tested before the general negative case, which would report a missing word as a
        // stray one.
        if (index == -2)
            Error(kErrArgument);
        if (index < 0)
            Error(kErrStray);
        return index;
    };
    auto comma = [this] {
        if (!ReadComma())
            Error(kErrComma);
    };
    // The style is the "Representation" of codes and fills, the
    // "PixelRepresentation" of bitmaps.
    const int style = bitmap ? word({"DOT", "SQUARE"}) : word({"DOT", "SQUARE", "MEANDER", "SWIPE"});
    record.m_iStyle = style;
    // Only MEANDER has index 2, and the bitmap list ends at 1, so BMPPARAM never sets the flag
    // here.
    if (style == 2)
        m_bNewFeature = 1;
    comma();
    record.m_iDithering = word({"NORMAL", "FLOYD"});
    comma();
    record.m_bScalable = word({"NO", "YES"}) == 1 ? 1 : 0;
    comma();
    record.m_bInverted = word({"NO", "YES"}) == 1 ? 1 : 0;
}

void CParser::ParseFillParam()
{
    CParseContext& ctx = *m_pContext;
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    if (!m_pFillParameterList)
        m_pFillParameterList = std::make_unique<qx::OwnedList<CDrawOptions>>();
    m_pFillParameterList->push_back(std::make_unique<CDrawOptions>());
    CDrawOptions& record = *m_pFillParameterList->back();
    ctx.m_FillRecord.Refer(&record);

    auto comma = [this] {
        if (!ReadComma())
            Error(kErrComma);
    };
    // Both limits are inclusive and apply to the number as written, before the caller scales or
    // converts it.
    auto number = [this](float low, float high) {
        float value = 0.0f;
        if (!ReadNumber(value))
            Error(kErrArgument);
        if (value < low)
            Error(kErrBelowMinimum);
        if (value > high)
            Error(kErrAboveMaximum);
        return value;
    };
    auto yesNo = [this] {
        const int index = ReadWord({"NO", "YES"});
        if (index == -2)
            Error(kErrArgument);
        if (index < 0)
            Error(kErrStray);
        return static_cast<std::uint8_t>(index);
    };
    // The range is checked in degrees and the record gets radians: 90 is stored as about 1.5708.
    auto degrees = [&number] { return static_cast<float>(number(-360.0f, 360.0f) * kRadiansPerDegree); };

    ReadFillHead(record, false);
    comma();
    // Stored at ten times the written value, as are the next two distances: a line space of 0.1
    // becomes 1.0. The outline distance and the extensions further down are stored unscaled.
    record.m_fCurveStep = number(1.0f, 500000.0f) * 10.0f;
    comma();
    record.m_fLineSpace = number(0.1f, 500000.0f) * 10.0f;
    comma();
    record.m_fEdgeDist = number(0.0f, 500000.0f) * 10.0f;
    comma();
    record.m_fFillDirection = degrees();
    comma();
    {
        float cycles = 0.0f;
        if (!ReadNumber(cycles))
            Error(kErrArgument);
        // The fraction is dropped before the range check, so 10.9 counts as 10 and -0.5 as 0,
        // while 11 and -1 are errors.
        const float whole = std::trunc(cycles);
        if (whole < 0.0f)
            Error(kErrBelowMinimum);
        if (whole > 10.0f)
            Error(kErrAboveMaximum);
        record.m_iFillCycles = static_cast<std::int32_t>(whole);
    }
    comma();
    record.m_fFillAngle = degrees();
    comma();
    record.m_bFillingActive = yesNo();
    comma();
    record.m_bOutline = yesNo();
    comma();
    record.m_bOverlappedLine = yesNo();

    // Style 3 is SWIPE, which takes two further mandatory numbers. The jump may not be negative;
    // the displacement may have either sign.
    if (record.m_iStyle == 3) {
        m_bNewFeature = 1;
        comma();
        float jump = 0.0f;
        if (!ReadNumber(jump))
            Error(kErrArgument);
        if (jump < 0.0f)
            Error(kErrBelowMinimum);
        comma();
        float displacement = 0.0f;
        if (!ReadNumber(displacement))
            Error(kErrArgument);
        record.m_fSwipeJumpDistance = jump;
        record.m_fSwipeLineDisplacement = displacement;
    }

    // The optional lettered elements: a comma and the letter right behind it.
    // Another letter gives the comma back; the element is then absent.
    auto lettered = [this](char letter) {
        SkipBlanks();  // nothing but the comma is given back
        const char* before = m_pCurrent;
        if (!ReadComma())
            return false;
        // The letter is compared exactly, so unlike the words a lower-case one does not match.
        if (m_pCurrent < m_pEnd && *m_pCurrent == letter) {
            ++m_pCurrent;
            return true;
        }
        // Lets the next call try the same comma: for ",SYES" the B test fails and steps back, then
        // the S test succeeds.
        m_pCurrent = before;
        return false;
    };
    {
        // Stricter than the lettered elements: a comma here must be followed by 'O', so the later
        // optional elements can only come after an outline distance.
        SkipBlanks();
        const char* before = m_pCurrent;
        if (ReadComma()) {
            if (m_pCurrent >= m_pEnd || *m_pCurrent != 'O')
                Error(kErrArgument);
            ++m_pCurrent;
            record.m_fOutlineDist = number(-10000.0f, 10000.0f);
        } else {
            m_pCurrent = before;
        }
    }
    bool haveBegin = false;
    // One 'A' value sets all four extensions; a second 'A' replaces the last three. "A5" gives 5,
    // 5, 5, 5 and "A5,A6,7,8" gives 5, 6, 7, 8.
    if (lettered('A')) {
        haveBegin = true;
        const float begin = number(-10000.0f, 10000.0f);
        record.m_fOutlineExtBegin = begin;
        record.m_fOutlineExtEnd = begin;
        record.m_fFillExtBegin = begin;
        record.m_fFillExtEnd = begin;
    }
    if (haveBegin && lettered('A')) {
        record.m_fOutlineExtEnd = number(-10000.0f, 10000.0f);
        comma();
        record.m_fFillExtBegin = number(-10000.0f, 10000.0f);
        comma();
        record.m_fFillExtEnd = number(-10000.0f, 10000.0f);
    }
    // B, S and M are each tried once, in this order, so a B written after an S is not picked up.
    if (lettered('B'))
        record.m_bFillBidirectional = yesNo();
    if (lettered('S'))
        record.m_bFillSort = yesNo();
    if (lettered('M'))
        record.m_bFillMeander = yesNo();

    const bool filling = record.m_bFillingActive != 0;
    const bool secondDiffers = !ctx.m_SecondParameter.IsNone() && !(ctx.m_SecondParameter == ctx.m_Parameter);
    const bool outlineWork =
        record.m_fOutlineDist != 0.0f || record.m_fOutlineExtBegin != 0.0f || record.m_fOutlineExtEnd != 0.0f;
    // Bidirectional filling counts as work when it is off, the other two switches when they are
    // on.
    const bool fillWork = record.m_fFillExtBegin != 0.0f || record.m_fFillExtEnd != 0.0f ||
                          record.m_bFillBidirectional == 0 || record.m_bFillSort != 0 || record.m_bFillMeander != 0;
    // Outline settings count even with filling off; fill settings and a differing second parameter
    // count only with it on. The flag is never cleared here, so a later plain statement leaves it
    // set.
    if ((filling && secondDiffers) || outlineWork || (filling && fillWork))
        m_bAdvancedFill = 1;

    RequireClose();
}

// Uses the same list as FILLPARAM. Fields beyond the four head elements keep the values the new
// record was constructed with.
void CParser::ParseBmpParam()
{
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    if (!m_pFillParameterList)
        m_pFillParameterList = std::make_unique<qx::OwnedList<CDrawOptions>>();
    m_pFillParameterList->push_back(std::make_unique<CDrawOptions>());
    CDrawOptions& record = *m_pFillParameterList->back();
    m_pContext->m_FillRecord.Refer(&record);
    ReadFillHead(record, true);
    RequireClose();
}
