#include "core/templatetext/CFixParser.h"

#include "core/persist/AsciiChars.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/persist/Guid.h"

#include <algorithm>
#include <cstring>

CFixParser::CFixParser(CPerDatabase* database, const char* text, int length)
    : CParser(database, text, length, 1)
{
    if (m_pText != nullptr)
        m_Input.assign(m_pText, static_cast<std::size_t>(m_iLength));
}

CFixParser::~CFixParser() = default;

std::optional<std::string> CFixParser::TakeResult()
{
    if (!IsComplete() || !m_bChanged || m_bTaken)
        return std::nullopt;
    m_bTaken = 1;
    // Stable: edits at one position keep the order in which they were made.
    std::stable_sort(m_Edits.begin(), m_Edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    std::string out;
    out.reserve(static_cast<std::size_t>(static_cast<long long>(m_Input.size()) + std::max(m_lOffset, 0LL)));
    std::size_t from = 0;
    for (const Edit& edit : m_Edits) {
        const std::size_t at = std::max(edit.at, from);
        out.append(m_Input, from, at - from);
        out += edit.text;
        from = std::min(m_Input.size(), at + edit.erase);
    }
    out.append(m_Input, from, std::string::npos);
    m_Edits.clear();
    return out;
}

std::string CFixParser::Quoted(const std::string& uid) { return '"' + uid + '"'; }

void CFixParser::Insert(const char* at, std::string text)
{
    m_lOffset += static_cast<long long>(text.size());
    m_Edits.push_back({Position(at), 0, std::move(text)});
    m_bChanged = 1;
}

void CFixParser::Replace(const char* from, const char* to, std::string text)
{
    const std::size_t erase = static_cast<std::size_t>(to - from);
    m_lOffset += static_cast<long long>(text.size()) - static_cast<long long>(erase);
    m_Edits.push_back({Position(from), erase, std::move(text)});
    m_bChanged = 1;
}

const char* CFixParser::LastSignificant(const char* from, const char* to) const
{
    const char* last = nullptr;
    const char* p = from;
    while (p < to) {
        const char c = *p;
        if (c == '#') {
            while (p < to && *p != '\n')
                ++p;
            continue;
        }
        if (c == '"') {
            last = p++;
            while (p < to) {
                if (*p == '"') {
                    if (p + 1 < to && p[1] == '"') {
                        p += 2;
                        continue;
                    }
                    break;
                }
                ++p;
            }
            if (p < to)
                last = p++;
            continue;
        }
        if (!qx::IsSpace(c))
            last = p;
        ++p;
    }
    return last;
}

void CFixParser::InsertAfterElement(const char* place, const std::string& uid, bool keywordForm, bool bare)
{
    const char* before = LastSignificant(m_pStatement, place);
    if (before == nullptr) {
        Insert(place, (keywordForm ? "uid=" : "") + Quoted(uid));
        return;
    }
    if (*before == ',') {
        // A comma the statement read already: the attribute goes in front of it.
        Insert(before, (keywordForm ? ",uid=" : ",") + Quoted(uid));
        return;
    }
    if (keywordForm && (bare || (m_bPromptStatement && *before == '"'))) {
        // PROMPT reads a comma after its text or name as the start of the next
        // element: the keyword form stands there without one.
        Insert(before + 1, " uid=" + Quoted(uid));
        return;
    }
    Insert(before + 1, (keywordForm ? ",uid=" : ",") + Quoted(uid));
}

const char* CFixParser::ReadUid(bool keywordForm)
{
    CParseContext& ctx = *m_pContext;
    const char* const place = m_pCurrent;
    std::optional<std::string> value;
    const char* valueStart = nullptr;
    const char* valueEnd = nullptr;
    auto readValue = [&] {
        SkipBlanks();
        valueStart = m_pCurrent;
        if (ReadString()) {
            value = m_StringBuffer.substr(0, m_uTokenLength);
            valueEnd = m_pCurrent;
            return true;
        }
        return false;
    };
    // The attribute stands in the text (a value may still be missing).
    bool attribute = false;
    if (keywordForm) {
        if (ReadIdentifier("uid")) {
            attribute = true;
            ReadEquals();
            readValue();
            ReadComma();
        }
    } else {
        const char* before = LastSignificant(m_pStatement, place);
        attribute = before != nullptr && *before == '=';
        if (readValue())
            ReadComma();
    }
    m_bUidRead = true;
    m_bUidDropped = false;
    const bool discarded = value && m_bIgnoreUids;
    if (discarded)
        value.reset();

    ctx.m_Uid.reset();
    if (value) {
        if (TranslateValue(value->c_str()) != nullptr) {
            ctx.m_Uid = std::move(value);
        } else {
            m_bUidDropped = true;
        }
        if (ctx.m_Uid)
            return ctx.m_Uid->c_str();
        // MATRIX keeps the result as its component name: it must not be null there.
        return m_bMatrixStatement ? "" : nullptr;
    }

    ctx.m_Uid = NewGuidId();
    NotifyStatement(ctx.m_Uid->c_str());
    const std::string& uid = *ctx.m_Uid;
    if (discarded) {
        Replace(valueStart, valueEnd, Quoted(uid));
    } else if (attribute) {
        Insert(valueStart, Quoted(uid));
    } else if (m_iForm == kFormAfterKeyword && m_pKeywordEnd != nullptr) {
        m_iBegEdit = m_Edits.size();
        Insert(m_pKeywordEnd, "(uid=" + Quoted(uid) + ")");
    } else if (m_iForm == kFormAfterElement) {
        InsertAfterElement(place, uid, keywordForm);
    } else {
        Insert(place, (keywordForm ? "uid=" : "") + Quoted(uid) + ",");
    }
    return ctx.m_Uid->c_str();
}

const char* CFixParser::TranslateValue(const char* value)
{
    CParseContext& ctx = *m_pContext;
    const bool given = value != nullptr;
    std::string text;
    if (given)
        text = value;
    else if (ctx.m_Uid)
        text = *ctx.m_Uid;
    else
        return nullptr;
    if (m_KnownSet.count(text) != 0)
        return nullptr;
    NotifyStatement(text.c_str());
    if (!given) {
        ctx.m_Uid = text;
        return ctx.m_Uid->c_str();
    }
    return value;
}

void CFixParser::NotifyStatement(const char* uid)
{
    if (uid == nullptr)
        return;
    m_KnownUids.emplace_back(uid);
    m_KnownSet.insert(m_KnownUids.back());
    m_LastNotified = m_KnownUids.back();
}

// ------------------------------------------------------------------ form 1

void CFixParser::ParseLogo()
{
    m_iForm = kFormAfterParenthesis;
    CParser::ParseLogo();
}

void CFixParser::ParseBc()
{
    m_iForm = kFormAfterParenthesis;
    CParser::ParseBc();
}

void CFixParser::ParseLine()
{
    m_iForm = kFormAfterParenthesis;
    CParser::ParseLine();
}

void CFixParser::ParsePolygon()
{
    m_iForm = kFormAfterParenthesis;
    CParser::ParsePolygon();
}

void CFixParser::ParseArc()
{
    m_iForm = kFormAfterParenthesis;
    CParser::ParseArc();
}

void CFixParser::ParseIdMatrix()
{
    m_iForm = kFormAfterParenthesis;
    CParser::ParseIdMatrix();
}

void CFixParser::ParseRect()
{
    m_iForm = kFormAfterParenthesis;
    CParser::ParseRect();
}

void CFixParser::ResetContext()
{
    m_iForm = kFormAfterParenthesis;
    CParser::ResetContext();
}

void CFixParser::ParseMatrix()
{
    // Set here: the base reads the uid before it resets the context.
    m_iForm = kFormAfterParenthesis;
    m_bUidDropped = false;
    m_bMatrixStatement = true;
    try {
        CParser::ParseMatrix();
    } catch (...) {
        m_bMatrixStatement = false;
        throw;
    }
    m_bMatrixStatement = false;
    if (m_bUidDropped)
        m_ComponentName.reset();  // a dropped uid names no component
}

void CFixParser::ParseLayer()
{
    m_iForm = kFormAfterElement;
    CParser::ParseLayer();
}

// ------------------------------------------------------------------ text blocks

void CFixParser::ParseBegTextComp()
{
    m_bInTextBlock = 1;
    // The reading position stands right behind the keyword.
    m_pKeywordEnd = m_pCurrent;
    // Blanks, line ends and comments may stand between keyword and '(', as the base reads them.
    const char* p = m_pCurrent;
    while (p < m_pEnd && (qx::IsSpace(*p) || *p == '#')) {
        if (*p == '#')
            while (p < m_pEnd && *p != '\n')
                ++p;
        else
            ++p;
    }
    m_iForm = (p < m_pEnd && *p == '(') ? kFormAfterParenthesis : kFormAfterKeyword;
    m_iBegEdit = static_cast<std::size_t>(-1);
    CParser::ParseBegTextComp();
    if (m_iForm == kFormAfterKeyword && m_iBegEdit < m_Edits.size()) {
        // Anchor letters, a name or a layer number after the bare keyword stay
        // readable only in the keyword's own form: ` uid="…",` in front of them.
        const char* after = LastSignificant(m_pKeywordEnd, m_pCurrent);
        if (after != nullptr && m_LastNotified) {
            Edit& edit = m_Edits[m_iBegEdit];
            m_lOffset -= static_cast<long long>(edit.text.size());
            edit.text = " uid=" + Quoted(*m_LastNotified) + ",";
            m_lOffset += static_cast<long long>(edit.text.size());
        }
    }
    m_pKeywordEnd = nullptr;
    m_iBegEdit = static_cast<std::size_t>(-1);
}

void CFixParser::ParseEndTextComp()
{
    m_bInTextBlock = 0;
    // The base lays the block out and leaves it; without it the rest of the
    // text would be read as inside the block and build other objects.
    CParser::ParseEndTextComp();
}

bool CFixParser::OutsideTextBlock() const
{
    if (m_bInTextBlock || m_Run != Run::None)
        return false;
    const CParseContext& ctx = *m_pContext;
    const int kind = ctx.m_iDrawingPathKind;
    // Text for an open barcode or 2-D code is its data.
    return !(ctx.m_DrawingPath && (kind == CParseContext::kBarcodePath || kind == CParseContext::kIDMatrixPath));
}

// ------------------------------------------------------------------ free text
//
// A run of free text (the pieces of one chain of lines, with the statements
// between them) gets one block: BEG_TEXTCOMP in front of its first piece,
// END_TEXTCOMP behind the statement before the one that ends the chain. The
// run's block splits at ABS and REL into a block per place when every line of
// the run lays out alone, so that each text object of the data tree keeps a
// uid of its own. Two things decide only at the end, when the lines are
// finished: BEG_TEXTCOMP forgets the height of a line end before it, by which
// the plain reader moves the next line that closes (a block stands only where
// that line is no taller than the line end, so that nothing moves), and a
// split needs lines that lay out alone. Edits of a block or split that does
// not stand are dropped: that run stays as the text gave it.

namespace {

// A line that lays out on its own wherever its block begins (as the element
// reader judges a block it cuts).
bool LineLaysOutAlone(const CLinePath& line)
{
    return line.GetAlignment() == CLinePath::kLeft && line.GetWidthLimit() == 0.0f && !line.IsFixedWidth() &&
           line.GetAnchor().m_iFirst == 0 && line.GetAnchor().m_iSecond == 0;
}

// BEG_TEXTCOMP forgets the height `held` of a line end: the first line that
// closes after it (the one of `path`) then stays where it began (`begun`),
// where the plain reader puts it back to the line start, moved down by what
// it is taller. Harmless when that is where it began.
bool HeightForgotten(float held, const PDrawingPath* path, const CPointF& begun)
{
    if (held == 0.0f)
        return true;
    const auto* line = dynamic_cast<const CLinePath*>(path);
    return line != nullptr && line->GetStart().x == begun.x && line->GetStart().y == begun.y;
}

}  // namespace

void CFixParser::InsertGrouped(const char* at, std::string text, int group)
{
    Insert(at, std::move(text));
    m_Edits.back().group = group;
}

void CFixParser::BeginPiece(const char* start)
{
    m_pFirstPathOf = nullptr;
    m_pBegunOf = nullptr;
    if (OutsideTextBlock()) {
        // The first piece of a run: its block.
        const int group = m_iNextGroup++;
        const std::string uid = NewGuidId();
        NotifyStatement(uid.c_str());
        // Text right behind a keyword ("BC\"…\"") must not run into it.
        const bool glued = start > m_pText && !qx::IsSpace(start[-1]) && std::strchr("(),:;\"", start[-1]) == nullptr;
        InsertGrouped(start, std::string(glued ? " " : "") + "BEG_TEXTCOMP(uid=" + Quoted(uid) + ")", group);
        m_Blocks.push_back({group, m_fLastLineHeight, nullptr, {}, false, {}});
        m_Run = Run::Wrapped;
        m_uRunChainEnds = m_pContext->m_uLineChainEnds;
        m_pSplitEnd = nullptr;
        m_pFirstPathOf = &m_Blocks.back().firstPath;
        m_pBegunOf = &m_Blocks.back().begun;
    } else if (m_Run == Run::Wrapped && m_pSplitEnd != nullptr) {
        // The first piece behind ABS or REL: a block of its own, if the run's
        // lines allow.
        const int group = m_iNextGroup++;
        const std::string uid = NewGuidId();
        NotifyStatement(uid.c_str());
        InsertGrouped(m_pSplitEnd, std::string(Separated(m_pSplitEnd) ? "" : " ") + "END_TEXTCOMP\n", group);
        InsertGrouped(start, "BEG_TEXTCOMP(uid=" + Quoted(uid) + ")", group);
        m_Splits.push_back({m_Blocks.size() - 1, group, m_fLastLineHeight, nullptr, {}});
        m_pSplitEnd = nullptr;
        m_pFirstPathOf = &m_Splits.back().firstPath;
        m_pBegunOf = &m_Splits.back().begun;
    }
    m_bInRunPiece = m_Run == Run::Wrapped;
}

void CFixParser::EndPiece() { m_bInRunPiece = false; }

bool CFixParser::Separated(const char* end) const
{
    // A keyword inserted behind a word must not run into it.
    return end <= m_pText || end[-1] == ')' || end[-1] == '"' || qx::IsSpace(end[-1]);
}

void CFixParser::EndWrapBehind(const char* end, bool fixedWidth)
{
    // END_TEXTCOMP drops FIXED_WIDTH, which the free text kept.
    InsertGrouped(end,
                  std::string(Separated(end) ? "" : " ") +
                      (fixedWidth ? "END_TEXTCOMP\nFIXED_WIDTH\n" : "END_TEXTCOMP\n"),
                  m_Blocks.back().group);
    m_Run = Run::None;
    m_pSplitEnd = nullptr;
}

void CFixParser::BeforeStatement(const std::string& keyword)
{
    m_bFixedBeforeLast = m_pContext->m_bFixedWidth;
    if (m_Run == Run::Wrapped && m_pSplitEnd == nullptr && (keyword == "ABS" || keyword == "REL"))
        m_pSplitEnd = m_pPrevEnd;
    CParser::BeforeStatement(keyword);
}

void CFixParser::AfterStatement()
{
    // A statement that ended the chain of lines ends the run: its block
    // closes behind the statement before.
    if (m_Run == Run::Wrapped && m_pContext->m_uLineChainEnds != m_uRunChainEnds)
        EndWrapBehind(m_pPrevEnd, m_bFixedBeforeLast != 0);
    m_pPrevEnd = m_pCurrent;
    m_bFixedBeforeLast = m_pContext->m_bFixedWidth;
    CParser::AfterStatement();
}

void CFixParser::AfterStatements()
{
    if (m_Run == Run::Wrapped)
        EndWrapBehind(m_pPrevEnd != nullptr ? m_pPrevEnd : m_pEnd, false);
    // The lines are finished: blocks and splits that would move a line go.
    std::unordered_set<int> dropped;
    std::vector<bool> standing(m_Blocks.size(), false);
    for (std::size_t i = 0; i < m_Blocks.size(); ++i) {
        const Block& block = m_Blocks[i];
        standing[i] = HeightForgotten(block.heldHeight, block.firstPath, block.begun);
        if (!standing[i])
            dropped.insert(block.group);
    }
    for (const Split& split : m_Splits) {
        const Block& block = m_Blocks[split.block];
        const bool alone = !block.ring && std::all_of(block.lines.begin(), block.lines.end(), [](const CLinePath* line) {
                               return LineLaysOutAlone(*line);
                           });
        if (!standing[split.block] || !alone || !HeightForgotten(split.heldHeight, split.firstPath, split.begun))
            dropped.insert(split.group);
    }
    if (!dropped.empty()) {
        m_Edits.erase(std::remove_if(m_Edits.begin(), m_Edits.end(),
                                     [&dropped](const Edit& edit) { return dropped.count(edit.group) != 0; }),
                      m_Edits.end());
        m_bChanged = m_Edits.empty() ? 0 : 1;
    }
    m_Blocks.clear();
    m_Splits.clear();
    CParser::AfterStatements();
}

void CFixParser::ParseText()
{
    // The reading position stands behind the closing quote; doubled quotes
    // inside count twice in the text as written.
    const std::size_t content = std::min<std::size_t>(m_uTokenLength, m_StringBuffer.size());
    const std::size_t quotes =
        static_cast<std::size_t>(std::count(m_StringBuffer.begin(), m_StringBuffer.begin() + static_cast<long>(content), '"'));
    const char* const start = m_pCurrent - (content + quotes + 2);
    if (start >= m_pText && *start == '"')
        BeginPiece(start);
    CParser::ParseText();
    EndPiece();
}

// ------------------------------------------------------------------ dynamic fields

template <class Base>
void CFixParser::FieldStatement(Base base)
{
    const char* const start = m_pStatement;
    BeginPiece(start);
    m_iForm = kFormAfterElement;
    m_bUidRead = false;
    m_LastNotified.reset();
    m_pLastField = nullptr;
    base();
    if (!m_bUidRead && m_pCurrent > m_pText && m_pCurrent[-1] == ')') {
        // The base made the uid (or none, while uids are ignored): it goes in
        // front of the closing parenthesis.
        if (!m_LastNotified) {
            const std::string uid = NewGuidId();
            NotifyStatement(uid.c_str());
        }
        const std::string uid = *m_LastNotified;
        // SERIAL reads a comma after its range end as the start of the name.
        const bool bare = m_bSerialStatement && (m_pLastField == nullptr || m_pLastField->GetName() == nullptr);
        InsertAfterElement(m_pCurrent - 1, uid, true, bare);
    }
    EndPiece();
}

void CFixParser::RegisterDynamic(PDynamic* field)
{
    m_pLastField = field;
    const PDrawingPath* path = field != nullptr ? field->GetDrawingPath() : nullptr;
    CParser::RegisterDynamic(field);
    if (!m_bInRunPiece || path == nullptr)
        return;
    // The lines and rings the run's pieces go on.
    if (m_pFirstPathOf != nullptr) {
        *m_pFirstPathOf = path;
        if (const auto* line = dynamic_cast<const CLinePath*>(path))
            *m_pBegunOf = line->GetStart();
        m_pFirstPathOf = nullptr;
        m_pBegunOf = nullptr;
    }
    Block& block = m_Blocks.back();
    if (const auto* line = dynamic_cast<const CLinePath*>(path)) {
        if (block.lines.empty() || block.lines.back() != line)
            block.lines.push_back(line);
    } else {
        block.ring = true;
    }
}

void CFixParser::ParseSerial()
{
    m_bSerialStatement = true;
    FieldStatement([this] { CParser::ParseSerial(); });
    m_bSerialStatement = false;
}

void CFixParser::ParseDate() { FieldStatement([this] { CParser::ParseDate(); }); }
void CFixParser::ParseTime() { FieldStatement([this] { CParser::ParseTime(); }); }
void CFixParser::ParseShift() { FieldStatement([this] { CParser::ParseShift(); }); }

void CFixParser::ParsePrompt()
{
    m_bPromptStatement = true;
    FieldStatement([this] { CParser::ParsePrompt(); });
    m_bPromptStatement = false;
}
