// Dynamic fields of the template text: DATE, TIME, PROMPT, SERIAL and SHIFT make
// one field each at the text position, SETDAY and its siblings the name lists
// that DATE shows, and RegisterDynamic files every field under its variable.
// A field is held here until RegisterDynamic takes it, so that a statement that
// fails leaves nothing behind.
#include "core/templatetext/CParser.h"

#include "core/barcode/CBarcodePath.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fields/CDate.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/graphics/fields/SerialCounter.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/Bidi.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Guid.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

constexpr int kMaxDateItems = 1000;
constexpr int kMaxTimeItems = 100;

// A value word: the identifier is a leading part of one of `words` (lower
// case, tried in order). The index, or -1.
int MatchWord(std::string_view identifier, std::initializer_list<std::string_view> words)
{
    int index = 0;
    for (std::string_view word : words) {
        if (!identifier.empty() && identifier.size() <= word.size() && word.substr(0, identifier.size()) == identifier)
            return index;
        ++index;
    }
    return -1;
}

// A format token and the items it makes; `name` >= 0 for a name run of that list.
struct FormatToken {
    std::string_view text;
    std::initializer_list<int> items;
    int name = -1;
};

// Longest first, so that "yyyy" is not read as "yy" twice.
const FormatToken kDateTokens[] = {
    {"yyyy", {16, 15, 14, 13}}, {"yyy", {15, 14, 13}}, {"jul", {20, 19, 18}}, {"dd", {1, 0}},
    {"dn", {}, 0},              {"ww", {5, 4}},         {"xn", {}, 1},         {"mm", {10, 9}},
    {"mn", {}, 2},              {"yy", {14, 13}},       {"yn", {}, 3},         {"d", {2, 0}},
    {"w", {6, 4}},              {"x", {7}},             {"m", {11, 9}},        {"y", {13}},
};
const FormatToken kTimeTokens[] = {
    {"hh", {28, 27}}, {"ha", {32, 30}}, {"mm", {25, 24}}, {"ss", {22, 21}},
    {"h", {29, 27}},  {"m", {26, 24}},  {"s", {23, 21}},  {"a", {33}},
};

// The item of a separator character, or -1.
int SeparatorItem(char c)
{
    switch (c) {
    case '.': return 34;
    case ' ': return 35;
    case '-': return 36;
    case '/': return 37;
    case ':': return 38;
    default: return -1;
    }
}

void AddRecord(STLpIntVector& records, PPath* record) { records.Add(record); }


// "name:text1:text2:" into the list; a last part without ':' is dropped.
void SplitNameList(const std::string& text, qx::DateNameList& list)
{
    list = qx::DateNameList{};
    list.defined = true;
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    if (!name.empty())
        list.name = name;
    if (colon == std::string::npos)
        return;
    std::size_t from = colon + 1;
    for (std::size_t next; (next = text.find(':', from)) != std::string::npos; from = next + 1) {
        list.texts.push_back(text.substr(from, next - from));
        list.width = std::max(list.width, static_cast<int>(list.texts.back().size()));
    }
}


}  // namespace

namespace qx {

// The steps the field statements share, with the reader's state at hand.
class FieldSteps {
public:
    explicit FieldSteps(CParser& reader) : r(reader), ctx(*reader.m_pContext) {}

    // Step 1 at the start: the context's uid is discarded.
    void BeginUid()
    {
        ctx.m_Uid.reset();
        m_bUidGiven = false;
    }
    // A "uid" parameter after its word: '=' and the value. True when the value
    // was followed by a comma, which the bare form reads as well.
    bool ReadUidParameter()
    {
        if (!r.ReadEquals())
            r.Error(CParser::kErrArgument);
        r.ReadUid(false);
        m_bUidGiven = true;
        return r.m_pCurrent > r.m_pText && r.m_pCurrent[-1] == ',';
    }
    // Step 1 at ')': a new uid when none was given (none while uids are ignored).
    void EnsureUid()
    {
        if (m_bUidGiven || r.m_bIgnoreUids)
            return;
        ctx.m_Uid = NewGuidId();
        r.NotifyStatement(ctx.m_Uid->c_str());
    }
    // The field takes the context's uid (a new one when none), which goes.
    void TakeUid(PDynamic& field)
    {
        field.SetUuid(ctx.m_Uid ? ctx.m_Uid->c_str() : nullptr);
        ctx.m_Uid.reset();
    }

    void RequireFont()
    {
        if (ctx.m_pFont == nullptr)
            r.Error(CParser::kErrFont);
    }

    // The glyph record of an 8-bit character (a byte above 127 asks for the
    // codes 65408 to 65535, as a signed byte widened).
    PPath* ByteGlyph(char c) { return r.EmitGlyph(static_cast<signed char>(c) & 0xFFFF); }

    // Records of code 0 up to the positions the open drawing path asks for.
    void PadRecords(STLpIntVector& records)
    {
        PDrawingPath* path = ctx.m_DrawingPath.Get();
        if (path == nullptr)
            return;
        const int wanted = path->GetPositionCount(records.Count());
        while (records.Count() < wanted)
            AddRecord(records, r.EmitGlyph(0));
    }

    // The glyph records of a UTF-16 text for `count` positions, reordered for
    // display and shaped; positions past the text get code 0. Null when the
    // font lacks a character of the text.
    std::unique_ptr<STLpIntVector> TextRecords(const std::u16string& text, int count)
    {
        if (count <= 0)
            return nullptr;
        std::u16string shown = text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(count)));
        BidiReorder(shown, -1);
        ShapeArabic(shown);
        auto records = std::make_unique<STLpIntVector>(std::max(count, 1));
        for (int i = 0; i < count; ++i) {
            int c = static_cast<std::size_t>(i) < shown.size() ? shown[static_cast<std::size_t>(i)] : 0;
            const int checked = c == 9 ? 32 : c;
            if (checked >= 0x202A && checked <= 0x202E)
                continue;  // directional marks take no position
            if (checked != 0 && r.GetGlyph(checked) == nullptr)
                return nullptr;
            if (c == 9) {
                for (int k = 0; k < 5; ++k)
                    AddRecord(*records, ByteGlyph(' '));
            } else {
                AddRecord(*records, r.EmitGlyph(c));
            }
        }
        return records;
    }

    // Step 3: records, font and the running transform of (height / cell height, 0).
    void Place(PDynamic& field, std::unique_ptr<STLpIntVector> records)
    {
        const int cell = ctx.m_pFont ? ctx.m_pFont->GetCellHeight() : 0;
        float x = cell != 0 ? ctx.m_fHeight / static_cast<float>(cell) : 0.0f;
        float y = 0.0f;
        ctx.m_Transform.TransformXY(x, y);
        field.SetPlacement(std::move(records), ctx.m_pFont, x, y);
    }

    // Step 4: the reader's system font settings.
    void FontSettings(PDynamic& field)
    {
        field.SetFontName(r.m_SystemFontName ? r.m_SystemFontName->c_str() : nullptr);
        field.SetFontPool(r.m_pFontPool);
        field.SetSystemFont(r.m_bSystemFontMode != 0);
    }

    // Step 5: inside a code the font goes by its database entry name.
    void CodeFontName(PDynamic& field)
    {
        const int kind = ctx.m_iDrawingPathKind;
        if (ctx.m_DrawingPath.Get() == nullptr || ctx.m_pFont == nullptr || ctx.m_pDatabase == nullptr)
            return;
        if (kind != CParseContext::kBarcodePath && kind != CParseContext::kIDMatrixPath)
            return;
        std::string category, name;
        if (ctx.m_pDatabase->FindEntryName(ctx.m_pFont, category, name))
            field.SetFontName(name.c_str());
    }

    // Step 6: the second part of a composite code.
    void SecondPart(PDynamic& field) { r.MarkSecondPart(field, ctx.m_DrawingPath.Get()); }

    // Step 8: the field joins the open drawing path, which ends at the new pen.
    void Attach(PDynamic& field)
    {
        PDrawingPath* path = ctx.m_DrawingPath.Get();
        if (path == nullptr)
            return;
        field.SetDrawingPath(path);
        if (auto* code = dynamic_cast<CBarcodePath*>(path)) {
            code->AddDynamic(&field);
        } else if (auto* matrix = dynamic_cast<CIDMatrixPath*>(path)) {
            matrix->AddDynamic(&field);
        } else if (path->GetPathKind() == qx::PathKind::Line && static_cast<CLinePath*>(path)->CanPostponeUpdate()) {
            // Laid out, and the pen moved, once the next statement needs it: a line of
            // many fields is not laid out again for each.
            r.m_pPendingLine = path;
            return;
        }
        if (r.m_pPendingLine == path)
            r.m_pPendingLine = nullptr;  // laid out right here
        r.UpdateWithField(*path);
        ctx.m_fCurrentX = path->GetEndPoint().x;
        ctx.m_fCurrentY = path->GetEndPoint().y;
    }

    // The DATE and TIME format up to ',' or ')': items and their records.
    void ReadFormat(bool date, std::vector<int>& items, STLpIntVector& records)
    {
        const int limit = date ? kMaxDateItems : kMaxTimeItems;
        const char*& p = r.m_pCurrent;
        while (p < r.m_pEnd && *p != ',' && *p != ')') {
            const char c = *p;
            if (c == '|') {
                ++p;
                continue;
            }
            if (const int separator = SeparatorItem(c); separator >= 0) {
                items.push_back(separator);
                AddRecord(records, ByteGlyph(c));
                ++p;
            } else if (!ReadToken(date, items, records)) {
                r.Error(CParser::kErrUid);
            }
            if (static_cast<int>(items.size()) > limit)
                r.Error(CParser::kErrUid);
        }
    }

    // A quoted string right here: its text.
    std::optional<std::string> ReadQuoted()
    {
        if (!r.ReadString())
            return std::nullopt;
        return r.m_StringBuffer.substr(0, r.m_uTokenLength);
    }

    // SETDAY, SETWDAY, SETMONTH, SETYEAR: the list of that kind.
    void ReadNameList(int kind)
    {
        if (!r.ReadParenthesis(0))
            r.Error(CParser::kErrArgument);
        std::optional<std::string> text = ReadQuoted();
        if (!text)
            r.Error(CParser::kErrString);
        qx::DateNameList list;
        SplitNameList(*text, list);
        r.RequireClose();
        r.m_DateNameLists[static_cast<std::size_t>(kind)] = std::move(list);
    }

    std::string_view LastIdentifier() const { return {r.m_pTokenStart, r.m_uTokenLength}; }

    // Steps 5 to 8 after the field is made; RegisterDynamic takes it.
    void Finish(std::unique_ptr<PDynamic> field, int updateBefore)
    {
        CodeFontName(*field);
        SecondPart(*field);
        PDynamic* f = field.get();
        if (updateBefore >= 0)
            f->Update(updateBefore);
        r.RegisterDynamic(field.release());
        Attach(*f);
    }

    // The statements.
    void DateOrTime(bool date);
    void Prompt();
    void Serial();
    void Shift();

private:
    bool ReadToken(bool date, std::vector<int>& items, STLpIntVector& records)
    {
        const char* p = r.m_pCurrent;
        const std::string_view rest(p, static_cast<std::size_t>(r.m_pEnd - p));
        auto tokens = date ? std::begin(kDateTokens) : std::begin(kTimeTokens);
        auto end = date ? std::end(kDateTokens) : std::end(kTimeTokens);
        for (; tokens != end; ++tokens) {
            const FormatToken& token = *tokens;
            if (rest.substr(0, token.text.size()) != token.text)
                continue;
            r.m_pCurrent += token.text.size();
            if (token.name >= 0) {
                static constexpr int kNameItems[4] = {3, 8, 12, 17};
                const int width = r.m_DateNameLists[static_cast<std::size_t>(token.name)].width;
                for (int i = 0; i < width; ++i) {
                    items.push_back(kNameItems[token.name]);
                    AddRecord(records, token.name == 3 ? ByteGlyph('0') : r.EmitGlyph(0));
                }
                if (width > 0)
                    items.push_back(39);  // ends the run, shows nothing
            } else if (!date && token.text == "a") {
                items.push_back(33);
                AddRecord(records, ByteGlyph('p'));
                AddRecord(records, ByteGlyph('m'));
            } else {
                for (int item : token.items) {
                    items.push_back(item);
                    AddRecord(records, ByteGlyph('0'));
                }
            }
            return true;
        }
        return false;
    }

    CParser& r;
    CParseContext& ctx;
    bool m_bUidGiven = false;
};

}  // namespace qx

void CParser::CollectDynamic(PDynamic* field)
{
    std::unique_ptr<PDynamic> owned(field);
    if (m_pContext->m_pLayerRecord == nullptr)
        NewLayerRecord();
    m_LayerDynamics[m_pContext->m_pLayerRecord->m_iMSeq].push_back(std::move(owned));
}

void CParser::RegisterDynamic(PDynamic* field)
{
    std::unique_ptr<PDynamic> owned(field);
    if (const char* name = field->GetName()) {
        auto it = m_FieldNames.find(name);
        if (it == m_FieldNames.end()) {
            m_FieldNames.emplace(name, field);
        } else {
            const PDynamic& first = *it->second;
            // Fields of one name are one variable: same kind and store size.
            if (first.GetType() != field->GetType() || first.BaseStoreSize() != field->BaseStoreSize())
                Error(kErrDynamic);  // `owned` frees the field as the error unwinds
            field->SetUuidOf(first);
        }
    }
    CollectDynamic(owned.release());
}

void CParser::ParseSetDay() { qx::FieldSteps(*this).ReadNameList(0); }
void CParser::ParseSetWday() { qx::FieldSteps(*this).ReadNameList(1); }
void CParser::ParseSetMonth() { qx::FieldSteps(*this).ReadNameList(2); }
void CParser::ParseSetYear() { qx::FieldSteps(*this).ReadNameList(3); }

// ---------------------------------------------------------------- DATE, TIME

namespace {

// An offset number: -999 to 9999 (error 12 outside).
int OffsetNumber(CParser& reader, float value, int low = -999, int high = 9999)
{
    if (!(value >= static_cast<float>(low) && value <= static_cast<float>(high)))
        reader.Error(CParser::kErrUid);
    return static_cast<int>(value);
}

}  // namespace


void qx::FieldSteps::DateOrTime(bool date)
{
    BeginUid();
    if (!r.ReadParenthesis(0))
        r.Error(CParser::kErrArgument);
    RequireFont();
    std::vector<int> items;
    auto records = std::make_unique<STLpIntVector>(8);
    ReadFormat(date, items, *records);

    std::optional<std::string> name;
    CDateOffset offsets;
    bool commaTaken = false;
    for (;;) {
        if (r.ReadParenthesis(1))
            break;
        if (!commaTaken && !r.ReadComma())
            r.Error(CParser::kErrParenthesis);
        commaTaken = false;
        if (auto text = ReadQuoted()) {
            name = std::move(text);
            continue;
        }
        if (!r.ReadIdentifier())
            r.Error(CParser::kErrUid);
        const int word = date ? MatchWord(LastIdentifier(), {"uid", "offset", "daychange"})
                              : MatchWord(LastIdentifier(), {"uid", "offset"});
        if (word == 0) {
            commaTaken = ReadUidParameter();
        } else if (word == 1 && date) {
            if (!r.ReadEquals())
                r.Error(CParser::kErrArgument);
            float value = 0.0f;
            while (r.ReadNumber(value)) {
                const char unit = r.m_pCurrent < r.m_pEnd ? *r.m_pCurrent : '\0';
                const int n = OffsetNumber(r, value);
                switch (unit) {
                case 'd': offsets.days = n; break;
                case 'w': offsets.weeks = OffsetNumber(r, value, -142, 1428); break;
                case 'm': offsets.months = n; break;
                case 'y': offsets.years = n; break;
                default: r.Error(CParser::kErrUid);
                }
                ++r.m_pCurrent;
            }
        } else if (word == 1) {
            float value = 0.0f;
            if (!r.ReadEquals() || !r.ReadNumber(value))
                r.Error(CParser::kErrArgument);
            const char unit = r.m_pCurrent < r.m_pEnd ? *r.m_pCurrent : '\0';
            const int n = OffsetNumber(r, value);
            switch (unit) {
            case 'h': offsets.hours = n; break;
            case 'm': offsets.minutes = n; break;
            case 's': offsets.seconds = n; break;
            default: r.Error(CParser::kErrUid);
            }
            ++r.m_pCurrent;
        } else if (word == 2) {
            float hour = 0.0f;
            if (!r.ReadEquals() || !r.ReadNumber(hour))
                r.Error(CParser::kErrArgument);
            // The date changes at that hour.
            offsets.hours = -static_cast<int>(std::clamp(hour, -9999.0f, 9999.0f));
        } else {
            r.Error(CParser::kErrUid);
        }
    }

    auto field = std::make_unique<CDate>();
    field->SetName(name && !name->empty() ? name->c_str() : nullptr);  // "" names no variable
    if (date) {
        auto& lists = r.m_DateNameLists;
        auto listName = [&](int k) { return lists[k].name ? lists[k].name->c_str() : nullptr; };
        auto texts = [&](int k) { return lists[k].defined ? &lists[k].texts : nullptr; };
        field->SetDayFormat(listName(0), texts(0), lists[0].width);
        field->SetWeekdayFormat(listName(1), texts(1), lists[1].width);
        field->SetMonthFormat(listName(2), texts(2), lists[2].width);
        field->SetYearFormat(listName(3), texts(3), lists[3].width);
        for (auto& list : lists)
            list.name.reset();  // a list name goes with the DATE after it only
    }
    field->SetType(date ? 'D' : 'T');
    EnsureUid();
    TakeUid(*field);
    PadRecords(*records);
    Place(*field, std::move(records));
    FontSettings(*field);
    field->SetFormat(items.data(), static_cast<int>(items.size()), offsets);
    Finish(std::move(field), 1);
}

void CParser::ParseDate() { qx::FieldSteps(*this).DateOrTime(true); }
void CParser::ParseTime() { qx::FieldSteps(*this).DateOrTime(false); }

// ---------------------------------------------------------------- PROMPT

void qx::FieldSteps::Prompt()
{
    BeginUid();
    if (!r.ReadParenthesis(0))
        r.Error(CParser::kErrArgument);
    RequireFont();
    float length = 0.0f;
    if (!r.ReadNumber(length))
        r.Error(CParser::kErrArgument);
    if (length <= 0.0f)
        r.Error(CParser::kErrBelowMinimum);
    if (length >= 513.0f)
        r.Error(CParser::kErrAboveMaximum);
    const int maxLength = static_cast<int>(length);
    if (!r.ReadComma())
        r.Error(CParser::kErrComma);
    std::optional<std::string> text = ReadQuoted();
    if (!text)
        r.Error(CParser::kErrString);
    if (text->empty())
        *text = " ";
    std::optional<std::string> name;
    int once = 0;
    if (r.ReadComma()) {
        name = ReadQuoted();
        if (!name)
            r.Error(CParser::kErrString);
        if (r.ReadComma()) {
            r.SkipBlanks();
            const char digit = r.m_pCurrent < r.m_pEnd ? *r.m_pCurrent : '\0';
            if (digit < '0' || digit > '2')
                r.Error(CParser::kErrArgument);
            once = digit - '0';
            ++r.m_pCurrent;
            r.ReadComma();
        }
    }
    r.ReadUid(true);
    m_bUidGiven = true;
    std::uint8_t binary = 0;
    r.ReadOnOff(binary);
    r.RequireClose();

    const std::optional<std::u16string> wide = Utf8ToWide(*text);
    PDrawingPath* path = ctx.m_DrawingPath.Get();
    const int positions = path ? path->GetPositionCount(maxLength) : maxLength;
    std::unique_ptr<STLpIntVector> records = wide ? TextRecords(*wide, positions) : nullptr;
    if (!records)
        r.Error(CParser::kErrText);
    // Room for the longest value.
    if (const int cell = ctx.m_pFont->GetCellHeight(); cell != 0)
        ctx.m_fCurrentX += static_cast<float>(maxLength) * static_cast<float>(ctx.m_pFont->GetCharWidth('0')) *
                           ctx.m_fHeight / static_cast<float>(cell);

    auto field = std::make_unique<CPrompt>();
    field->SetBinary(binary != 0);
    FontSettings(*field);
    field->SetPromptOnce(once != 0);
    field->SetPromptOnceMode(once);
    Place(*field, std::move(records));
    field->SetMaxLength(maxLength);
    if (!field->SetValueWChecked(wide->c_str(), 0))
        r.Error(CParser::kErrDynamic);  // refused by the binary rule
    field->SetName(name && !name->empty() ? name->c_str() : nullptr);  // "" names no variable
    field->SetType('P');
    TakeUid(*field);
    Finish(std::move(field), -1);
}

void CParser::ParsePrompt() { qx::FieldSteps(*this).Prompt(); }

// ---------------------------------------------------------------- SERIAL

namespace {

// A counter text without its trailing spaces (one character is kept).
std::string TrimCounter(std::string text)
{
    while (text.size() > 1 && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

void qx::FieldSteps::Serial()
{
    BeginUid();
    auto comma = [this] {
        if (!r.ReadComma())
            r.Error(CParser::kErrComma);
    };
    auto character = [this] {
        r.SkipBlanks();
        if (r.m_pCurrent >= r.m_pEnd)
            r.Error(CParser::kErrArgument);
        return *r.m_pCurrent++;
    };
    if (!r.ReadParenthesis(0))
        r.Error(CParser::kErrArgument);
    std::optional<std::string> start = ReadQuoted();
    if (!start)
        r.Error(CParser::kErrString);
    comma();
    std::optional<std::string> end = ReadQuoted();
    if (!end)
        r.Error(CParser::kErrString);
    comma();
    *start = TrimCounter(*start);
    *end = TrimCounter(*end);

    // Old texts have a quoted string in place of the settings: it is skipped
    // and the settings not read keep their defaults.
    float increment = 1.0f, repeat = 1.0f;
    bool zero = true;
    char rangeStart = '0', rangeEnd = '9';
    bool noLength = false;
    std::optional<std::string> name;
    [&] {
        if (r.ReadString()) {
            noLength = true;
            return;
        }
        if (!r.ReadNumber(increment))
            r.Error(CParser::kErrArgument);
        comma();
        if (r.ReadString())
            return;
        if (!r.ReadNumber(repeat))
            r.Error(CParser::kErrArgument);
        comma();
        if (r.ReadString())
            return;
        if (!r.ReadIdentifier())
            r.Error(CParser::kErrStray);
        const int word = MatchWord(LastIdentifier(), {"zero", "nozero"});
        if (word < 0)
            r.Error(CParser::kErrKeyword);
        zero = word == 0;
        comma();
        if (r.ReadString())
            return;
        rangeStart = character();
        comma();
        rangeEnd = character();
        if (r.ReadComma()) {
            name = ReadQuoted();
            if (!name)
                r.Error(CParser::kErrComma);
        }
    }();
    std::uint8_t stopOnEnd = 0;
    bool commaTaken = r.ReadComma();
    if (commaTaken && r.ReadOnOff(stopOnEnd))
        commaTaken = r.ReadComma();
    if (r.ReadIdentifier()) {
        if (MatchWord(LastIdentifier(), {"uid"}) == 0)
            ReadUidParameter();
        else
            r.Error(CParser::kErrParenthesis);
    }
    r.RequireClose();
    RequireFont();

    const int length = noLength ? 0 : static_cast<int>(std::max(start->size(), end->size()));
    auto records = std::make_unique<STLpIntVector>(std::max(length, 1));
    const int pad = length - static_cast<int>(start->size());
    for (int i = 0; i < length; ++i)
        AddRecord(*records, ByteGlyph(i < pad ? (zero ? rangeStart : ' ') : (*start)[static_cast<std::size_t>(i - pad)]));
    PadRecords(*records);

    auto field = std::make_unique<CSerial>();
    Place(*field, std::move(records));
    field->SetLength(length);
    field->SetMaxLength(length);
    field->SetValue(start->c_str());
    field->SetName(name && !name->empty() ? name->c_str() : nullptr);  // "" names no variable
    field->SetType('S');
    EnsureUid();
    TakeUid(*field);
    FontSettings(*field);
    const int step = static_cast<int>(std::clamp(increment, -1e9f, 1e9f));
    if (IsStartBeyondEnd(start->c_str(), end->c_str(), step))
        std::swap(*start, *end);
    field->SetParameters(start->c_str(), end->c_str(), step, static_cast<int>(std::clamp(repeat, -1e9f, 1e9f)),
                         length, zero, rangeStart, rangeEnd, stopOnEnd != 0);
    Finish(std::move(field), -1);
}

void CParser::ParseSerial() { qx::FieldSteps(*this).Serial(); }

// ---------------------------------------------------------------- SHIFT

void qx::FieldSteps::Shift()
{
    BeginUid();
    if (!r.ReadParenthesis(0))
        r.Error(CParser::kErrArgument);
    RequireFont();
    std::optional<std::string> first = ReadQuoted();
    if (!first)
        r.Error(CParser::kErrString);
    std::vector<CShiftCode> rows;  // freed with the statement on any error
    rows.emplace_back(0, 0, 0, *first);
    bool weekdayMode = false;
    // One row after its ',': time, optional weekday, ',' and the text.
    auto readRow = [&](bool firstRow) {
        int hour = 0, minute = 0;
        if (!r.ReadHourMinute(hour, minute))
            r.Error(CParser::kErrShiftTime);
        int weekday = rows.back().GetWeekday();
        const bool withWeekday =
            r.m_pCurrent + 1 < r.m_pEnd && *r.m_pCurrent == ':' && qx::IsDigit(r.m_pCurrent[1]);
        if (withWeekday) {
            weekday = r.m_pCurrent[1] - '0';
            r.m_pCurrent += 2;
            if (firstRow)
                weekdayMode = true;
        }
        if (!firstRow) {
            const CShiftCode& before = rows.back();
            const bool later = hour * 60 + minute > before.GetHour() * 60 + before.GetMinute();
            if (before.GetWeekday() == 0 && !later)
                r.Error(CParser::kErrShiftOrder);
            if (withWeekday && (weekday < before.GetWeekday() || (weekday == before.GetWeekday() && !later)))
                r.Error(CParser::kErrShiftWeekday);
        }
        if (!r.ReadComma())
            r.Error(CParser::kErrComma);
        std::optional<std::string> text = ReadQuoted();
        if (!text)
            r.Error(CParser::kErrString);
        rows.emplace_back(weekday, hour, minute, std::move(*text));
    };
    if (!r.ReadComma())
        r.Error(CParser::kErrComma);
    readRow(true);
    bool commaTaken = false;
    while (commaTaken || r.ReadComma()) {
        commaTaken = false;
        if (r.ReadIdentifier()) {
            if (MatchWord(LastIdentifier(), {"uid"}) == 0)
                commaTaken = ReadUidParameter();
            continue;  // another word is skipped
        }
        readRow(false);
    }
    r.RequireClose();
    rows[0] = CShiftCode(rows.back().GetWeekday(), 0, 0, rows[0].GetText());

    // The longest text (the first of them) sizes the field.
    std::string longest;
    for (const CShiftCode& row : rows)
        if (row.GetText().size() > longest.size())
            longest = row.GetText();
    std::u16string shaped = Utf8ToWide(longest).value_or(std::u16string());
    const int maxLength = static_cast<int>(shaped.size());
    ShapeArabic(shaped);
    const int length = static_cast<int>(longest.size());
    PDrawingPath* path = ctx.m_DrawingPath.Get();
    const int positions = std::max(length, path ? path->GetPositionCount(length) : length);
    auto records = std::make_unique<STLpIntVector>(std::max(positions, 1));
    for (int i = 0; i < positions; ++i)
        AddRecord(*records, r.EmitGlyph(static_cast<std::size_t>(i) < shaped.size() ? shaped[static_cast<std::size_t>(i)] : 0));

    auto field = std::make_unique<CShift>(std::move(rows));
    field->SetWeekdayMode(weekdayMode);
    field->SetType('C');
    field->SetLength(length);
    field->SetMaxLength(maxLength);
    if (const std::optional<std::u16string> wide = Utf8ToWide(longest))
        field->SetValueW(wide->c_str(), 0);
    EnsureUid();
    TakeUid(*field);
    Place(*field, std::move(records));
    FontSettings(*field);
    CodeFontName(*field);
    SecondPart(*field);
    PDynamic* f = field.get();
    r.RegisterDynamic(field.release());
    f->Update(0);
    // Characters of the shown row that the font lacks are loaded now.
    const char* value = f->GetValue();
    if (value != nullptr && longest != value) {
        if (const std::optional<std::u16string> shown = Utf8ToWide(value)) {
            for (char16_t c : *shown)
                if (ctx.m_pFont->GetElement(c) == nullptr && f->GetPaths() != nullptr)
                    f->GetPaths()->Add(r.EmitGlyph(c));
        }
    }
    Attach(*f);
}

void CParser::ParseShift() { qx::FieldSteps(*this).Shift(); }
