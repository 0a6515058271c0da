// The text statements: attributes of the text (FONT, HEIGHT, FEED, SPACING,
// ALIGN, MID, RADIUS, RING, FIELD), line ends (EOL), the end of a text block
// (END_TEXTCOMP) and quoted text, which becomes constant-text fields.
#include "core/templatetext/CParser.h"
#include "core/templatetext/internal/NumberRead.h"

#include "core/barcode/CBarcodePath.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/Utf.h"

#include <string>

namespace {

using qx::kTextDegree;

// The word, upper-cased, begins one of the value words: the index of the
// first such word, else -1.
int MatchLeading(const std::string& word, std::initializer_list<const char*> values)
{
    // An empty word would match the first value, because comparing zero characters succeeds, so it
    // is ruled out here.
    if (word.empty())
        return -1;
    int index = 0;
    for (const char* value : values) {
        // Only as many letters as the word has are compared, so "CEN" finds CENTER, while
        // "LEFTOVER" fails against LEFT. When an abbreviation fits several values the earlier one
        // wins, which makes the order of the list matter.
        if (std::string(value).compare(0, word.size(), word) == 0)
            return index;
        ++index;
    }
    return -1;
}

}  // namespace

// Reads letters, digits and underscores and stops on the first other character, which stays unread
// for the caller. The upper-casing is what lets MatchLeading compare with its upper-case values.
// An empty result means that no word stood here.
std::string CParser::ReadValueWord()
{
    SkipBlanks();
    std::string word;
    while (m_pCurrent < m_pEnd) {
        char c = *m_pCurrent;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            break;
        word.push_back(c);
        ++m_pCurrent;
    }
    return word;
}

// Inside a text block the line chain and the extents run on across statements. Outside one, the
// chain ends and m_bFirstItem is set, so that the next LineEnd on a line path takes the top extent
// afresh.
void CParser::StartNewBlockUnlessInside()
{
    if (m_bTextBlock)
        return;
    m_bFirstItem = 1;
    m_pContext->EndLineChain();
}

void CParser::ParseFont()
{
    CParseContext& ctx = *m_pContext;
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    if (!ReadString())
        Error(kErrString);
    // The token is only the first m_uTokenLength characters of the buffer, so the rest must be cut
    // off.
    m_SystemFontName = m_StringBuffer.substr(0, m_uTokenLength);
    // A parenthesis closed right after the name means mode 0. Otherwise a comma and a number must
    // follow, and any number but 0 switches the mode on.
    if (ReadParenthesis(1)) {
        m_bSystemFontMode = 0;
    } else {
        if (!ReadComma())
            Error(kErrComma);
        int mode = 0;
        if (!ReadUnsigned(mode))
            Error(kErrArgument);
        RequireClose();
        m_bSystemFontMode = mode != 0 ? 1 : 0;
    }
    SelectFont(m_SystemFontName->c_str());
    AddReferencedFont();
    // Read last, because the width has to come from the font that is current after the selection
    // above.
    ctx.m_iFontValue = ctx.m_pFont->GetCellWidth();
}

void CParser::ParseHeight()
{
    // The statement without a parenthesis puts the height back to 10.
    float h = 10.0f;
    if (ReadParenthesis(0)) {
        if (!ReadNumber(h))
            Error(kErrArgument);
        RequireClose();
    }
    m_pContext->m_fHeight = h;
}

void CParser::ParseFeed()
{
    // A factor, not a distance: LineEnd multiplies it by the height, so a feed of 1.5 at height 10
    // moves the line by 15.
    float f = 1.0f;
    if (ReadParenthesis(0)) {
        if (!ReadNumber(f))
            Error(kErrArgument);
        RequireClose();
    }
    m_pContext->m_fLineFeed = f;
}

void CParser::ParseSpacing()
{
    float spacing = 1.0f;
    if (ReadParenthesis(0)) {
        // A lower-case d before the number takes the value as it is. Without it, 1 means no extra
        // spacing and other values are scaled by 0.4: "d1.5" gives 1.5, "2" gives 0.8 and "1"
        // gives 0.
        const bool direct = m_pCurrent < m_pEnd && *m_pCurrent == 'd';
        if (direct)
            ++m_pCurrent;
        float v = 0.0f;
        if (!ReadNumber(v))
            Error(kErrArgument);
        RequireClose();
        spacing = direct ? v : (v == 1.0f ? 0.0f : v * 0.4f);
    }
    m_pContext->m_fSpacing = spacing;
    CloseDrawingPath();
}

void CParser::ParseAlign()
{
    int alignment = 1;
    if (ReadParenthesis(0)) {
        const std::string word = ReadValueWord();
        if (word.empty())
            Error(kErrStray);
        // Runs parallel to the word list below, so both must be changed together. "C" matches
        // CENTER at index 2 and gives code 3; FIT stands last but has code 0.
        static constexpr int kCodes[] = {1, 2, 3, 4, 0};
        const int index = MatchLeading(word, {"LEFT", "RIGHT", "CENTER", "BLOCK", "FIT"});
        if (index < 0)
            Error(kErrKeyword);
        RequireClose();
        alignment = kCodes[index];
    }
    m_pContext->m_iAlignment = alignment;
    CloseDrawingPath();
}

void CParser::ParseMid()
{
    CParseContext& ctx = *m_pContext;
    // A new centre breaks the line chain even within a text block, unlike RING and FIELD, which go
    // through StartNewBlockUnlessInside.
    m_bFirstItem = 1;
    ctx.EndLineChain();
    float x = 0.0f, y = 0.0f;
    if (ReadParenthesis(0)) {
        if (!ReadNumberPair(x, y))
            Error(kErrArgument);
        RequireClose();
    }
    ctx.m_RingCentre = CPointF(x, y);
    CloseDrawingPath();
}

void CParser::ParseRadius()
{
    CParseContext& ctx = *m_pContext;
    m_bFirstItem = 1;
    ctx.EndLineChain();
    float r = 0.0f;
    // The radius has no default, so a missing parenthesis is as much an error as a missing number.
    if (!ReadParenthesis(0) || !ReadNumber(r))
        Error(kErrArgument);
    RequireClose();
    ctx.m_fRingRadius = r;
    CloseDrawingPath();
}

void CParser::ParseRing()
{
    CParseContext& ctx = *m_pContext;
    StartNewBlockUnlessInside();
    if (!ReadParenthesis(0))
        Error(kErrStray);
    const std::string word = ReadValueWord();
    if (word.empty())
        Error(kErrStray);
    // The index is stored as the side itself: 0 for IN, 1 for OUT. LineEnd relies on this when it
    // shrinks or grows the radius, so the order of the words must stay.
    const int side = MatchLeading(word, {"IN", "OUT"});
    if (side < 0)
        Error(kErrKeyword);
    // The caller passes the error for a missing number, as the first and second angle report
    // different ones. Both limits, -360 and 360, are still accepted; the result is in radians, so
    // 90 gives about 1.5708.
    auto readAngle = [this](int missing) {
        float degrees = 0.0f;
        if (!ReadNumber(degrees))
            Error(missing);
        if (degrees > 360.0f || degrees < -360.0f)
            Error(kErrAngle);
        return degrees * kTextDegree;
    };
    float start = 0.0f, end = 0.0f;
    if (ReadComma()) {
        // A single angle serves as start and end; without any, both stay 0.
        start = end = readAngle(kErrArgument);
        if (ReadComma())
            end = readAngle(kErrSecondNumber);
    }
    RequireClose();
    ctx.m_iRingSide = side;
    ctx.m_fRingStartAngle = start;
    ctx.m_fRingEndAngle = end;
    // The path is closed before the new kind is stored, so the close still finds the kind of the
    // old path.
    CloseDrawingPath();
    ctx.m_iDrawingPathKind = CParseContext::kCirclePath;
}

void CParser::ParseField()
{
    CParseContext& ctx = *m_pContext;
    CloseDrawingPath();
    StartNewBlockUnlessInside();
    float width = 0.0f;
    if (ReadParenthesis(0)) {
        if (!ReadNumber(width))
            Error(kErrArgument);
        if (width < 0.0f)
            Error(kErrBelowMinimum);
        ctx.m_fFieldWidth = width;
        if (ReadComma()) {
            float height = 0.0f;
            if (!ReadNumber(height))
                Error(kErrSecondNumber);
            if (height < 0.0f)
                Error(kErrBelowMinimum);
            // The optional second number overwrites the same height that HEIGHT sets, so it also
            // governs the line feeds that follow.
            ctx.m_fHeight = height;
        }
        RequireClose();
    }
    // A bare FIELD comes here with width 0 and so clears the width of an earlier one.
    ctx.m_fFieldWidth = width;
    ctx.m_iDrawingPathKind = CParseContext::kLinePath;
}

// Ends a line for EOL and for a line break within quoted text. Only EOL passes countHold, so
// breaks inside a text do not advance the position hold.
void CParser::LineEnd(bool countHold)
{
    // A postponed line must be laid out first: doing so sets the current position, which the steps
    // below then move or reset.
    UpdatePendingLine();
    CParseContext& ctx = *m_pContext;
    // Copied before the path is closed, so that both tests below judge by the same kind.
    const int kind = ctx.m_iDrawingPathKind;
    if (kind == CParseContext::kLinePath) {
        CloseDrawingPath();
        if (m_bFirstItem) {
            m_bFirstItem = 0;
            // The top of the block lies one feed above the current y of its first line: at y 0
            // with height 10 and feed 1 it is 10.
            m_fExtentTop = ctx.m_fLineFeed * ctx.m_fHeight + ctx.m_fCurrentY;
        }
    }
    if (kind != CParseContext::kCirclePath) {
        // The next line starts at the start x, one feed lower.
        m_fLastLineHeight = ctx.m_fHeight;
        ctx.m_fCurrentY -= ctx.m_fLineFeed * ctx.m_fHeight;
        ctx.m_fStartY = ctx.m_fCurrentY;
        ctx.m_fCurrentX = ctx.m_fStartX;
        m_fExtentBottom = ctx.m_fCurrentY;
    } else {
        const float feed = ctx.m_fLineFeed * ctx.m_fHeight;
        // On a ring the next line changes the radius instead of y: outward text grows it, inward
        // text shrinks it, but never below the text height. With radius 12, height 10 and feed 1,
        // an inward line would get 2 and is held at 10.
        ctx.m_fRingRadius += ctx.m_iRingSide != 0 ? feed : -feed;
        if (ctx.m_fRingRadius < ctx.m_fHeight)
            ctx.m_fRingRadius = ctx.m_fHeight;
        ctx.m_DrawingPath.Refer(nullptr);  // every text has laid it out already
    }
    if (countHold && m_bPositionHold) {
        // With the counter at 1, one EOL moves on to the second part; the EOL after that releases
        // the hold and puts the counter back to 1.
        if (m_iHoldCounter == 2) {
            m_bPositionHold = 0;
            m_iHoldCounter = 1;
        } else {
            ++m_iHoldCounter;
        }
    }
}

void CParser::ParseEol() { LineEnd(true); }

void CParser::TextLineEnd() { LineEnd(false); }

// Acts only while the hold is in its second part. A field on a barcode path is flagged as
// belonging to it; a field on any other path ends the hold, since no composite can follow.
void CParser::MarkSecondPart(PDynamic& field, const PDrawingPath* path)
{
    if (!m_bPositionHold || m_iHoldCounter != 2)
        return;
    if (dynamic_cast<const CBarcodePath*>(path) != nullptr) {
        field.SetOption(true);
    } else {
        m_bPositionHold = 0;
        m_iHoldCounter = 1;
    }
}

void CParser::UpdateWithField(PDrawingPath& path)
{
    auto* barcodePath = dynamic_cast<CBarcodePath*>(&path);
    // A held barcode is told which part the field belongs to through the counter; everything else
    // gets the plain update.
    if (m_bPositionHold && barcodePath != nullptr)
        barcodePath->AttachDynamic(1, 0.0f, nullptr, m_iHoldCounter);
    else
        path.Update(1, 0.0f, nullptr);
}

void CParser::ParseEndTextComp()
{
    CParseContext& ctx = *m_pContext;
    const int h = ctx.m_Anchor.m_iFirst;
    const int v = ctx.m_Anchor.m_iSecond;
    // The extents are moved only when both anchor parts are set; the block is ended below in
    // either case.
    if (h != 0 && v != 0) {
        CloseDrawingPath();
        // Moves the vertical extent so that the anchor lies at 0. From top 10 and bottom -20, case
        // 3 gives 0 and -30, case 2 gives 15 and -15, case 1 gives 30 and 0. In cases 3 and 1 the
        // difference must be taken before the other edge is zeroed.
        switch (v) {
        case 3:
            m_fExtentBottom -= m_fExtentTop;
            m_fExtentTop = 0.0f;
            break;
        case 2: {
            const float half = (m_fExtentBottom - m_fExtentTop) / 2.0f;
            m_fExtentTop = -half;
            m_fExtentBottom = half;
            break;
        }
        case 1:
            m_fExtentTop -= m_fExtentBottom;
            m_fExtentBottom = 0.0f;
            break;
        default:
            break;
        }
        const float width = m_fExtentRight - m_fExtentLeft;
        // The same for x: an extent from 0 to 40 becomes -40 to 0 for 3, -20 to 20 for 2, and
        // stays for 1.
        const float shift = h == 3 ? width : (h == 2 ? width / 2.0f : 0.0f);
        m_fExtentLeft -= shift;
        m_fExtentRight -= shift;
    }
    m_bTextBlock = 0;
    ctx.m_bFixedWidth = 0;
    ctx.EndLineChain();
    // The anchor holds for one block and must not carry over to the next.
    ctx.m_Anchor.Clear();
}

// Splits the text at its line feeds and places each piece as a line. Empty text and bytes that are
// not valid UTF-8 produce no field and no error, whereas a missing font is reported before the
// text is looked at.
void CParser::ParseText()
{
    CParseContext& ctx = *m_pContext;
    if (ctx.m_pFont == nullptr)
        Error(kErrFont);
    std::u16string wide;
    const std::string bytes = m_StringBuffer.substr(0, m_uTokenLength);
    if (bytes.empty() || !qx::DecodeUtf8(bytes, wide) || wide.empty())
        return;

    std::size_t from = 0;
    for (;;) {
        const std::size_t feed = wide.find(u'\n', from);
        const bool lastLine = feed == std::u16string::npos;
        std::u16string line = wide.substr(from, lastLine ? std::u16string::npos : feed - from);
        // Only a carriage return directly before a line feed belongs to the break: "AB\r\nC" gives
        // "AB" and "C". One at the end of the whole text stays in the line.
        if (!lastLine && !line.empty() && line.back() == u'\r')
            line.pop_back();
        TextLine(line, lastLine);
        if (lastLine)
            break;
        TextLineEnd();
        from = feed + 1;
    }
}

// Catches up on the layout that TextLine put off and moves the pen behind the finished line.
// Without a pending line it does nothing, so callers need not check.
void CParser::UpdatePendingLine()
{
    PDrawingPath* path = m_pPendingLine;
    if (path == nullptr)
        return;
    m_pPendingLine = nullptr;
    path->Update(1, 0.0f, nullptr);
    const CPointF pen = PenAfter(*path);
    m_pContext->m_fCurrentX = pen.x;
    m_pContext->m_fCurrentY = pen.y;
}

void CParser::TextLine(const std::u16string& line, bool lastLine)
{
    CParseContext& ctx = *m_pContext;
    // Text on the same path may go on collecting, but before another path is used the pending one
    // must be finished, or the pen would still stand at its old place.
    if (m_pPendingLine != nullptr && m_pPendingLine != ctx.m_DrawingPath.Get())
        UpdatePendingLine();
    const int length = static_cast<int>(line.size());
    PDrawingPath* open = ctx.m_DrawingPath.Get();
    // An open path may need another number of positions than the line has characters, so it is
    // asked first.
    const int positions = open != nullptr ? open->GetPositionCount(length) : length;
    std::unique_ptr<STLpIntVector> items = MakeGlyphItems(line.c_str(), positions);
    const int kind = ctx.m_iDrawingPathKind;
    // Missing glyph items are accepted only on the last line of an ID matrix.
    if (!items && !(lastLine && kind == CParseContext::kIDMatrixPath))
        Error(kErrText);

    // Fetched again, because the pointer taken above dates from before MakeGlyphItems.
    PDrawingPath* path = ctx.m_DrawingPath.Get();
    if (path == nullptr)
        return;
    auto field = std::make_unique<CPrompt>();
    field->SetFontName(m_SystemFontName ? m_SystemFontName->c_str() : nullptr);
    field->SetFontPool(m_pFontPool);
    field->SetSystemFont(m_bSystemFontMode != 0);
    field->SetName(nullptr);
    field->SetType('C');
    field->SetMaxLength(length);
    field->SetValueW(line.c_str(), 0);
    field->SetDrawingPath(path);
    const int cellHeight = ctx.m_pFont->GetCellHeight();
    // Scales font cells to the text height: height 10 with a cell height of 1000 gives 0.01. A
    // cell height of 0 gives scale 0 instead of a division by zero.
    const float scale = cellHeight != 0 ? ctx.m_fHeight / static_cast<float>(cellHeight) : 0.0f;
    field->SetPlacement(std::move(items), ctx.m_pFont, scale, 0.0f);

    auto* barcodePath = dynamic_cast<CBarcodePath*>(path);
    auto* matrixPath = dynamic_cast<CIDMatrixPath*>(path);
    // For codes, the last line's field is named after the font's database entry, if there is one,
    // in place of the system font name set above.
    if (lastLine && (barcodePath != nullptr || matrixPath != nullptr)) {
        if (CPerDatabase* database = ctx.m_pFont->GetDatabase()) {
            std::string category, name;
            if (database->FindEntryName(ctx.m_pFont, category, name))
                field->SetFontName(name.c_str());
        }
    }
    // Every line, as every field: a break in the text keeps the part, so a line before it
    // is as much the composite's as the last.
    MarkSecondPart(*field, path);

    // Through RegisterDynamic like every field, so that a derived reader sees
    // constant texts too.
    PDynamic* placed = field.get();
    // The release gives up ownership and empties the unique pointer, so the raw pointer taken
    // before it is what links the field to its code path.
    RegisterDynamic(field.release());
    if (barcodePath != nullptr)
        barcodePath->AddDynamic(placed);
    else if (matrixPath != nullptr)
        matrixPath->AddDynamic(placed);

    // A line path that allows it is not laid out yet, so that further texts can join it;
    // UpdatePendingLine does the work at the line end or when another path comes. The kind is
    // tested before the cast, which checks nothing itself.
    if (barcodePath == nullptr && matrixPath == nullptr && path->GetPathKind() == qx::PathKind::Line &&
        static_cast<CLinePath*>(path)->CanPostponeUpdate()) {
        m_pPendingLine = path;
        return;
    }
    m_pPendingLine = nullptr;
    UpdateWithField(*path);
    // The content of a code is complete only after its last line, so it is not judged earlier.
    if (lastLine && (barcodePath != nullptr || matrixPath != nullptr) && !path->IsValid()) {
        // A matrix code takes a failed allocation for a failed encoding.
        const CIDMatrix* code = matrixPath != nullptr ? matrixPath->GetCode() : nullptr;
        Error(code != nullptr && code->RanOutOfMemory() ? kErrOutOfMemory : kErrCodeContent);
    }
    const CPointF pen = PenAfter(*path);
    ctx.m_fCurrentX = pen.x;
    ctx.m_fCurrentY = pen.y;
}
