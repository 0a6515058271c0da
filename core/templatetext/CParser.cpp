/*
 * Drives the reading of a template text from the first statement to the finished object lists.
 * Parse resets the reader, then ReadStatements takes one keyword at a time, finds its handler and
 * runs it between BeforeStatement and AfterStatement. Handlers share the cursor m_pCurrent, the
 * context's settings and the lists kept per layer; when the text ends, Flatten joins those lists
 * and the drawing paths are laid out. Failures go through Error, which destroys what was made and
 * throws. Settings from outside enter by LoadContext, which has to run before Parse because the
 * objects it takes over are adopted there.
 */
#include "core/templatetext/CParser.h"

#include "core/barcode/CBarcodePath.h"
#include "core/geometry/PProjection.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/Guid.h"
#include "core/templatetext/internal/NumberRead.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <unordered_set>

namespace {

// The running transform's start value: identity with the linear part scaled by 10000.
const CTransMatrix kUnitTransform(10000.0f, 0.0f, 0.0f, 10000.0f, 0.0f, 0.0f);

// Moves the lists of every layer, in layer order, behind `list`. One list alone is
// taken whole, several are appended into room made once: a large template's
// records would otherwise be held twice while the list grows.
template <class T>
void AppendAll(std::unique_ptr<qx::OwnedList<T>>& list, std::map<int, qx::OwnedList<T>>& layers)
{
    std::size_t total = list ? list->size() : 0;
    for (const auto& [mseq, from] : layers)
        total += from.size();
    // Nothing to add: a null list stays null, which ReadStatements tests after Flatten.
    if (total == 0 || (list && total == list->size())) {
        layers.clear();
        return;
    }
    if (!list)
        list = std::make_unique<qx::OwnedList<T>>();
    if (list->empty() && layers.size() == 1) {
        list->swap(layers.begin()->second);
    } else {
        // With 2 elements in the list and layers of 3 and 4, room for 9 is made at once.
        list->reserve(total);
        for (auto& [mseq, from] : layers) {
            for (auto& element : from)
                list->push_back(std::move(element));
            // Swapping with an empty list frees the emptied layer's storage now, before the next
            // layer is moved.
            qx::OwnedList<T>().swap(from);
        }
    }
    layers.clear();
}

// One error line: the label and at most 79 characters of the text from `from`.
void WriteErrorLine(const char* label, const char* from, const char* end)
{
    std::fputs(label, stdout);
    // A null start, or one at the end of the text, leaves the label alone on its line. Error
    // relies on this when the text is used up.
    if (from != nullptr && from < end) {
        const std::size_t n = std::min<std::size_t>(79, static_cast<std::size_t>(end - from));
        std::fwrite(from, 1, n, stdout);
    }
    std::fputc('\n', stdout);
}

}  // namespace

CParser::CParser(CPerDatabase* database, const char* text, int length, std::uint8_t flags)
    : m_pText(text), m_iLength(text != nullptr ? std::max(length, 0) : 0), m_bFlags(flags),
      m_iSizeLimit(CQxConfig::Instance()->GetMaxStoredTemplateTextSize()),
      m_pContext(std::make_unique<CParseContext>(database))
{
    (void)GetKeywordTable();  // built here at the latest, once for all readers
    m_pEnd = m_pText + m_iLength;
    m_pCurrent = m_pText;
    m_pLineStart = m_pText;
    m_pStatement = m_pText;
    // With the default angle, scale and translation this gives kUnitTransform, the value
    // ResetContext compares with.
    RebuildTransform();
}

CParser::~CParser()
{
    // The context refers to objects of the lists; it owns none of them.
    m_pContext.reset();
    DetachBarcodeItems();
}

void CParser::DetachBarcodeItems()
{
    // Bar items live in records of the record collection but belong to their
    // barcodes: they go before the paths and the records do.
    auto detach = [](qx::OwnedList<PDrawingPath>& paths) {
        for (auto& path : paths)
            if (path && path->GetPathKind() == qx::PathKind::Barcode)
                static_cast<CBarcodePath&>(*path).DetachItems();
    };
    if (m_pDrawingPathList)
        detach(*m_pDrawingPathList);
    // Before Flatten the paths lie in the layer lists, after it in the single list, so both places
    // are visited.
    for (auto& [mseq, paths] : m_LayerDrawingPaths)
        detach(paths);
}

void CParser::LoadContext(CParseContext& context)
{
    // CopySettings brings references only. The ownership of parameters, fill record and drawing
    // path then moves to the reader, so these references hold as long as it lives. The projection
    // is not taken over: its owner must outlive its use here.
    m_pContext->CopySettings(context);
    if (auto p = context.ReleaseParameterOwnership())
        m_SeedParameters.push_back(std::move(p));
    if (auto p = context.ReleaseSecondParameterOwnership())
        m_SeedParameters.push_back(std::move(p));
    m_pSeedFillRecord = context.m_FillRecord.ReleaseOwnership();
    m_pSeedDrawingPath = context.m_DrawingPath.ReleaseOwnership();
    // The copied matrix is replaced by one made from the copied angle, scale and translation.
    RebuildTransform();
}

void CParser::GetExtent(float& left, float& right, float& top, float& bottom) const
{
    left = m_fExtentLeft;
    right = m_fExtentRight;
    top = m_fExtentTop;
    bottom = m_fExtentBottom;
}

void CParser::Parse()
{
    CParseContext& ctx = *m_pContext;
    // Stays 0 when Error throws or there is no text, and becomes 1 only after ReadStatements has
    // returned.
    m_bComplete = 0;
    m_bFirstItem = 1;
    ctx.m_pFirstLinePath = nullptr;
    ctx.m_pLastLinePath = nullptr;
    m_bZOffsetUsed = 0;
    ctx.m_bCodePresent = 0;
    ctx.m_bFixedWidth = 0;
    ctx.m_iCellIndex = -1;
    ctx.m_iCellCounter = -1;
    m_pCurrent = m_pText;
    m_pLineStart = m_pText;
    m_pStatement = m_pText;
    m_iLine = 1;
    m_pEnd = m_pText + m_iLength;
    if (m_pText == nullptr) {
        // No text still takes the context over: its objects must outlive the reader.
        AdoptSeeds();
        return;
    }
    if (m_iLength > m_iSizeLimit)
        Error(kErrTooLarge);

    // Only exhausted memory is turned into a reader error here; an Exception thrown by Error
    // passes on to the caller of Parse.
    try {
        ReadStatements();
    } catch (const std::bad_alloc&) {
        // Whatever was made so far goes; the caller keeps what it had.
        Error(kErrOutOfMemory);
    }
    m_bComplete = 1;
}

void CParser::AdoptSeeds()
{
    // Has to run before the first statement, because the branches start new lists that would
    // replace filled ones. A second call finds no seeds and does nothing.
    if (!m_SeedParameters.empty()) {
        m_pLaserParameterList = std::make_unique<qx::OwnedList<PParameter>>();
        m_pLaserParameterList->reserve(5);
        for (auto& p : m_SeedParameters)
            m_pLaserParameterList->push_back(std::move(p));
        m_SeedParameters.clear();
    }
    if (m_pSeedFillRecord) {
        m_pFillParameterList = std::make_unique<qx::OwnedList<CDrawOptions>>();
        m_pFillParameterList->push_back(std::move(m_pSeedFillRecord));
    }
    if (m_pSeedDrawingPath) {
        m_pDrawingPathList = std::make_unique<qx::OwnedList<PDrawingPath>>();
        m_pDrawingPathList->push_back(std::move(m_pSeedDrawingPath));
    }
}

namespace {
constexpr std::ptrdiff_t kReportedSize = 64 * 1024;

std::function<void(std::size_t, std::size_t)>& ReportHook()
{
    // One hook serves all readers of the process. As a local static it is built on first use, so
    // it can be set even during start-up.
    static std::function<void(std::size_t, std::size_t)> hook;
    return hook;
}
}  // namespace

void CParser::SetReportHook(std::function<void(std::size_t, std::size_t)> hook) { ReportHook() = std::move(hook); }

void CParser::ReadStatements()
{
    CParseContext& ctx = *m_pContext;
    m_pReferencedList = std::make_unique<std::vector<CSubject*>>();
    // CopySettings leaves the context without a map, so one is made here after LoadContext too.
    if (!ctx.m_pComponentMap)
        ctx.m_pComponentMap = std::make_unique<qx::ComponentMap>();

    AdoptSeeds();

    std::string keyword;
    m_pLaidOutLine = nullptr;
    const auto& report = ReportHook();
    const bool reported = !m_StepHook && report && m_pEnd - m_pText >= kReportedSize;
    while (m_pCurrent < m_pEnd) {
        // Every few hundred statements: a text of a million statements takes seconds.
        if ((m_StepHook || reported) && ++m_uStatementsToStep % 256 == 0) {
            const auto done = static_cast<std::size_t>(m_pCurrent - m_pText);
            const auto total = static_cast<std::size_t>(m_pEnd - m_pText);
            // The report only watches, while a step hook that returns false ends the parse with an
            // error. When a step hook is set, the report is not called.
            if (reported)
                report(done, total);
            else if (!m_StepHook(done, total))
                Error(kErrStopped);
        }
        if (!ReadIdentifier()) {
            if (ReadString()) {
                // The quoted text is already read, so the statement position for error output lies
                // behind it. BeforeStatement is not called for quoted texts.
                m_pStatement = m_pCurrent;
                ParseText();
                AfterStatement();
                SkipBlanks();
            } else {
                // Neither a keyword nor a quoted text: only blanks up to the end of the text are
                // accepted.
                SkipBlanks();
                if (m_pCurrent < m_pEnd)
                    Error(kErrStray);
            }
            SkipBlanks();
            continue;
        }
        m_pStatement = m_pTokenStart;
        keyword.assign(m_pTokenStart, m_uTokenLength);
        // Keywords match in either case: beg_textcomp becomes BEG_TEXTCOMP. Only a to z are
        // changed, independent of the locale, and only in the copy.
        for (char& c : keyword)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        // A field that joins the open line whose layout is put off leaves it put off,
        // as quoted texts do; every other statement sees the line laid out.
        const PDrawingPath* const pending = m_pPendingLine;
        if (!JoinsPendingLine(keyword))
            UpdatePendingLine();
        if (keyword == "GRIDPARAM") {
            // The contents are skipped unread up to the first ')', and a missing one runs to the
            // end of the text without an error. Lines are still counted, so that later errors
            // report the right line.
            while (m_pCurrent < m_pEnd && *m_pCurrent != ')') {
                if (*m_pCurrent == '\n') {
                    ++m_iLine;
                    m_pLineStart = m_pCurrent;
                }
                ++m_pCurrent;
            }
            if (m_pCurrent < m_pEnd)
                ++m_pCurrent;
            SkipBlanks();
            continue;
        }
        Handler handler = FindKeyword(keyword.c_str());
        // Error throws, so the handler called below is not null.
        if (handler == nullptr)
            Error(kErrKeyword);
        // The end of a block closes the line just laid out above: unless its start moves,
        // that layout stands (CloseDrawingPath).
        if (handler == &CParser::ParseEndTextComp && pending != nullptr && m_pPendingLine == nullptr)
            m_pLaidOutLine = pending;
        BeforeStatement(keyword);
        (this->*handler)();
        AfterStatement();
        // The mark holds for one statement only; left standing, it could vouch for a layout that a
        // later statement has outdated.
        m_pLaidOutLine = nullptr;
        SkipBlanks();
    }

    // No statement follows that would lay out a line still pending, so it is done here.
    UpdatePendingLine();
    FinishParse();
    FreeContextStrings();
    CloseDrawingPath();
    AfterStatements();
    Flatten();
    if (!m_pDrawingPathList)
        return;
    // This runs through all lines before the first Update below, since one line's update may lay
    // out its whole block, lines further on included.
    for (auto& path : *m_pDrawingPathList)
        if (path && path->GetPathKind() == qx::PathKind::Line)
            static_cast<CLinePath*>(path.get())->EndReading();
    // Every path once more; a block that one of its lines lays out as a whole
    // is laid out once (each further line would only repeat it).
    std::unordered_set<const CLinePath*> blocks;
    for (auto& path : *m_pDrawingPathList) {
        if (!path)
            continue;
        if (path->GetPathKind() == qx::PathKind::Line) {
            const auto* line = static_cast<const CLinePath*>(path.get());
            // The block is known by its first line, or by the line itself when it has none. In a
            // block A, B, C the first pass enters A and updates it; B and C find A already entered
            // and are skipped.
            if (line->UpdatesWholeBlock() &&
                !blocks.insert(line->GetFirst() != nullptr ? line->GetFirst() : line).second)
                continue;
        }
        path->Update(1, 0.0f, nullptr);
    }
}

bool CParser::JoinsPendingLine(const std::string& keyword) const
{
    // A pending line that is no longer the context's current path cannot be joined, so it is laid
    // out before the statement.
    if (m_pPendingLine == nullptr || m_pPendingLine != m_pContext->m_DrawingPath.Get())
        return false;
    // Handlers are compared, not keywords, so different keywords with one handler behave alike. An
    // unknown keyword gives null and matches none of them.
    const Handler handler = FindKeyword(keyword.c_str());
    return handler == &CParser::ParseSerial || handler == &CParser::ParseDate || handler == &CParser::ParseTime ||
           handler == &CParser::ParseShift || handler == &CParser::ParsePrompt;
}

// The layers go behind what the lists already hold, such as an adopted drawing path. They are
// empty afterwards, so a second call changes nothing.
void CParser::Flatten()
{
    AppendAll(m_pPathList, m_LayerPaths);
    AppendAll(m_pDrawingPathList, m_LayerDrawingPaths);
    AppendAll(m_pDynamicList, m_LayerDynamics);
}

// Does not return, and callers depend on that: they go on as if the failed condition held.
// References in the context are cleared before the objects behind them are destroyed.
void CParser::Error(int code)
{
    CParseContext& ctx = *m_pContext;
    ctx.m_Projection.Reset();
    if (m_pLaserParameterList) {
        for (auto& p : *m_pLaserParameterList)
            ctx.ForgetParameterObject(p.get());
        m_pLaserParameterList.reset();
    }
    m_SeedParameters.clear();
    FreeContextStrings();
    // References into what is destroyed below.
    ctx.m_DrawingPath.Refer(nullptr);
    ctx.m_pFirstLinePath = nullptr;
    ctx.m_pLastLinePath = nullptr;
    // The order matters: the drawing paths must go while the path records still exist, as the
    // barcodes have to detach their items from them.
    DeleteDynamics();
    DeleteDrawingPaths();
    DeletePathRecords();
    DeleteGraphicItems();
    ctx.m_FillRecord.Refer(nullptr);
    m_pFillParameterList.reset();
    m_pSeedFillRecord.reset();
    m_pReferencedList.reset();

    // These positions point into the caller's text, not into anything destroyed above, so they can
    // still be printed.
    WriteErrorLine("Parser::Error at function ", m_pStatement, m_pEnd);
    WriteErrorLine("Parser::Error before character ", m_pCurrent, m_pEnd);
    WriteErrorLine("Parser::Error at value ", m_pTokenStart, m_pEnd);
    std::fflush(stdout);

    Exception e;
    e.code = code;
    e.line = m_iLine;
    e.column = static_cast<int>(m_pCurrent - m_pLineStart);
    throw e;
}

void CParser::RequireClose(int code)
{
    if (!ReadParenthesis(1))
        Error(code);
}

void CParser::Unsupported() { Error(kErrKeyword); }

void CParser::FinishParse() { m_bPositionHold = 0; }

void CParser::SetPosition(float x, float y)
{
    // While the position is held the whole call has no effect, and the open drawing path is not
    // closed either.
    if (m_bPositionHold)
        return;
    // The path is closed while the context still holds the old position.
    CloseDrawingPath();
    CParseContext& ctx = *m_pContext;
    ctx.m_fCurrentX = ctx.m_fStartX = x;
    ctx.m_fCurrentY = ctx.m_fStartY = y;
}

const char* CParser::TranslateValue(const char* value) { return value; }

void CParser::NotifyStatement(const char* /*uid*/) {}

// Reads uid="A1" in the keyword form, or just "A1" otherwise, with a comma behind it if there is
// one. Without a readable value a new uid is made, so the context has one afterwards. The returned
// pointer belongs to the context's string and ends with the next ReadUid or FreeContextStrings.
const char* CParser::ReadUid(bool keywordForm)
{
    std::optional<std::string> value;
    if (keywordForm) {
        if (ReadIdentifier("uid")) {
            ReadEquals();
            if (ReadString())
                value = m_StringBuffer.substr(0, m_uTokenLength);
            ReadComma();
        }
    } else if (ReadString()) {
        value = m_StringBuffer.substr(0, m_uTokenLength);
        ReadComma();
    }
    // The uid has still been read past; only its value is dropped, so that a new one is made
    // below.
    if (m_bIgnoreUids)
        value.reset();
    CParseContext& ctx = *m_pContext;
    ctx.m_Uid.reset();
    if (value) {
        // Stored before the call, because TranslateValue without an argument works on the
        // context's uid.
        ctx.m_Uid = std::move(value);
        TranslateValue();
    } else {
        ctx.m_Uid = NewGuidId();
        NotifyStatement(ctx.m_Uid->c_str());
    }
    return ctx.m_Uid->c_str();
}

std::string CParser::ReadName()
{
    // An empty result stands for a missing name as well as for an empty one.
    std::string name;
    if (ReadIdentifier("name")) {
        ReadEquals();
        if (ReadString())
            name = m_StringBuffer.substr(0, m_uTokenLength);
        ReadComma();
    }
    return name;
}

qx::LayerRecord* CParser::NewLayerRecord()
{
    m_LayerRecords.push_back(m_pContext->CreateLayerRecord());
    return m_LayerRecords.back().get();
}

// Gives 0 only when the letter is asked for and no L stands there; the cursor, line and line start
// then go back, so that a comma already read is seen again. Otherwise it gives 1 and the context
// has a layer record.
int CParser::ReadLayerReference(bool afterComma, bool withLetter)
{
    CParseContext& ctx = *m_pContext;
    const char* const before = m_pCurrent;
    const int lineBefore = m_iLine;
    const char* const lineStartBefore = m_pLineStart;
    int number = -1;
    bool haveNumber = false;
    bool minusOne = false;
    if (!afterComma || ReadComma()) {
        if (withLetter) {
            if (m_pCurrent >= m_pEnd || *m_pCurrent != 'L') {
                // Not a layer reference: leave the text as it was.
                m_pCurrent = before;
                m_iLine = lineBefore;
                m_pLineStart = lineStartBefore;
                return 0;
            }
            ++m_pCurrent;
        }
        SkipBlanks();
        bool minus = false;
        if (m_pCurrent < m_pEnd && *m_pCurrent == '-') {
            minus = true;
            ++m_pCurrent;
        }
        haveNumber = ReadUnsigned(number) != 0;
        // The number -1 counts as no number: the current record stays, or a new one is made if
        // there is none.
        minusOne = minus && haveNumber && number == 1;
    }
    if (haveNumber && !minusOne) {
        // A known number makes its record current. An unknown one makes a new record only when
        // none is current, otherwise the current record stays and the map is unchanged.
        auto it = m_LayerMap.find(number);
        if (it != m_LayerMap.end()) {
            ctx.m_pLayerRecord = it->second;
        } else if (ctx.m_pLayerRecord == nullptr) {
            qx::LayerRecord* record = NewLayerRecord();
            record->m_iNumber = number;
            m_LayerMap[number] = record;
        }
        return 1;
    }
    // This record has no number from the text and is not entered in m_LayerMap, so no later
    // reference finds it by number.
    if (ctx.m_pLayerRecord == nullptr)
        NewLayerRecord();
    return 1;
}

void CParser::RebuildTransform()
{
    // Has to be called after a change of angle, scale or translation, since m_Transform does not
    // follow by itself. The three steps start from identity and their order counts.
    CParseContext& ctx = *m_pContext;
    ctx.m_Transform.SetIdentity();
    ctx.m_Transform.Rotate(ctx.m_fAngle);
    ctx.m_Transform.Scale(ctx.m_fScaleX, ctx.m_fScaleY);
    ctx.m_Transform.Translate(ctx.m_fTranslationX, ctx.m_fTranslationY);
}

void CParser::UpdateGroupTransform()
{
    CTransMatrix product = kUnitTransform;
    for (auto it = m_GroupStack.rbegin(); it != m_GroupStack.rend(); ++it) {
        // Group matrices carry the factor 10000 in their linear part, so it is taken out of a copy
        // and the product keeps it just once. Two nested groups with a11 = 20000 give 2 * 10000 =
        // 20000, then 2 * 20000 = 40000, a scale of 4.
        CTransMatrix copy = **it;
        copy.a11 /= 10000.0f;
        copy.a12 /= 10000.0f;
        copy.a21 /= 10000.0f;
        copy.a22 /= 10000.0f;
        product = copy.Multiply(product);
    }
    CParseContext& ctx = *m_pContext;
    ctx.m_pGroupTransform.reset();
    // The unit product is not stored: a null group transform stands for no change.
    if (product != kUnitTransform)
        ctx.m_pGroupTransform = std::make_unique<CTransMatrix>(product);
}

void CParser::ResetContext()
{
    CParseContext& ctx = *m_pContext;
    m_bFirstItem = 1;
    ctx.EndLineChain();
    ctx.m_pComponentBase.reset();
    // A null component base stands for the unit transform.
    if (ctx.m_Transform != kUnitTransform)
        ctx.m_pComponentBase = std::make_unique<CTransMatrix>(ctx.m_Transform);
    if (!ctx.m_pComponentMap)
        ctx.m_pComponentMap = std::make_unique<qx::ComponentMap>();
    const int rows = qx::SaturateToInt(ctx.GetMatrixValue(1));
    const int columns = qx::SaturateToInt(ctx.GetMatrixValue(2));
    // Multiplied as long long, because 100000 rows by 100000 columns would overflow an int. A
    // matrix of 3 by 4 gets 12 flags, set to 1 at first; a count of zero or less gives none.
    long long cells = (rows > 0 && columns > 0) ? static_cast<long long>(rows) * columns : 0;
    if (cells > qx::kMaxMatrixCells)
        cells = 0;  // ParseMatrix refuses such a matrix; a derived reader may not
    ctx.m_pCellFlags = std::make_unique<std::vector<std::int32_t>>(static_cast<std::size_t>(cells), 1);
    ctx.m_iCellIndex = -1;
    ctx.m_iCellCounter = -1;
}

void CParser::CloseComponent()
{
    CParseContext& ctx = *m_pContext;
    // The flags are filed under the component's name, replacing an earlier entry of that name, so
    // this has to come before the name is cleared. Without a name they stay until ResetContext
    // makes new ones.
    if (ctx.m_pComponentMap && ctx.m_pCellFlags && ctx.m_ComponentName) {
        (*ctx.m_pComponentMap)[*ctx.m_ComponentName] = std::move(*ctx.m_pCellFlags);
        ctx.m_pCellFlags.reset();
    }
    ctx.m_ComponentName.reset();
    m_ComponentName.reset();
    ctx.m_pComponentBase.reset();
    ctx.m_iCellIndex = -1;
    ctx.m_iCellCounter = -1;
}

int CParser::CountDrawingPaths() const
{
    // Only the layer lists are counted: an adopted drawing path is left out, and after Flatten the
    // result is 0.
    std::size_t n = 0;
    for (const auto& [mseq, list] : m_LayerDrawingPaths)
        n += list.size();
    return static_cast<int>(n);
}

void CParser::SetPathNames(qx::OwnedList<PPath>& list)
{
    for (auto& path : list)
        if (path)
            path->SetComponentName(GetComponentName());
}

void CParser::FreeContextStrings()
{
    CParseContext& ctx = *m_pContext;
    ctx.m_Uid.reset();
    ctx.m_SecondText.reset();
    ctx.m_ComponentName.reset();
}

void CParser::DeleteDynamics()
{
    m_pDynamicList.reset();
    m_LayerDynamics.clear();
}

void CParser::DeleteDrawingPaths()
{
    m_pContext->m_DrawingPath.Refer(nullptr);
    m_pContext->m_pFirstLinePath = nullptr;
    m_pContext->m_pLastLinePath = nullptr;
    m_pPendingLine = nullptr;
    // Has to come before the lists are cleared, while the barcodes can still be reached.
    DetachBarcodeItems();
    m_pDrawingPathList.reset();
    m_LayerDrawingPaths.clear();
    m_pSeedDrawingPath.reset();
}

void CParser::DeletePathRecords()
{
    // Error calls this after DeleteDrawingPaths, because bar items live in these records.
    m_pPathList.reset();
    m_LayerPaths.clear();
}

void CParser::DeleteGraphicItems() { m_pPolygroupList.reset(); }
