// Whether a symbology can represent a content: the barcode component's content checks.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "app/components/BarcodeContentChecks.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "core/graphics/fields/CShift.h"
#include "core/graphics/fields/PDynamic.h"
#include "app/ui/controls/ControlText.h"
#include "platform/sys/Utf16.h"

namespace {

// Text ids for refusals. The checks pass them out through `message`; kCannotShow is the general
// one, used where no rule names a more specific id.
constexpr int kCannotShow = 16004;
constexpr int kEan13TooLong = 16236;
constexpr int kTooLong = 16238;
constexpr int kCannotShowString = 16239;
constexpr int kModeRefuses = 16251;
constexpr int kModeCPairs = 16252;
constexpr int kCompactionRefuses = 16266;
constexpr int kMatrixTooLong = 16267;
constexpr int kDotCodeEscape = 17645;
constexpr std::uint32_t kRssSegmentsId = 0x40000;

// "Zeichen %s „%s“ (U+%s): %s"
constexpr int kRefusedCharacter = 16330;

// The order is tied to the text ids: RefusedIn adds the enumerator's number to kClassText, so
// DigitsHyphen, number 10, loads text 16341. Inserting or reordering a class without moving the
// texts would explain the wrong character set.
enum class CharClass {
    Digits, Code39, Below128, UpTo128, Below256, Capitals, CapitalsDigits, CapitalsDigitsMarks,
    // Code 128's sets A and B, and the ZIP code's digits with its hyphen.
    Code128A, Code128B, DigitsHyphen
};

// What each class takes, said to the user (16331 onwards, in the order of the classes).
constexpr int kClassText = 16331;

// Tests one UTF-16 unit, not a whole character. Both halves of a surrogate pair lie above each
// limit used here, so a character beyond U+FFFF is refused by every class.
bool InClass(char16_t c, CharClass cls)
{
    const bool digit = c >= u'0' && c <= u'9';
    const bool capital = c >= u'A' && c <= u'Z';
    switch (cls) {
    case CharClass::Digits: return digit;
    case CharClass::Code39:
        return digit || capital || c == u'-' || c == u'.' || c == u'/' || c == u' ' || c == u'$' || c == u'%' || c == u'+';
    case CharClass::Below128: return c < 128;
    // Takes one value more than Below128: U+0080 itself passes.
    case CharClass::UpTo128: return c <= 128;
    case CharClass::Below256: return c < 256;
    case CharClass::Capitals: return capital;
    case CharClass::CapitalsDigits: return capital || digit;
    case CharClass::CapitalsDigitsMarks: return capital || digit || c == u',' || c == u'-' || c == u'.';
    case CharClass::Code128A: return c < 96;
    case CharClass::Code128B: return c >= 32 && c < 128;
    case CharClass::DigitsHyphen: return digit || c == u'-';
    }
    return false;
}

// An empty text passes for every class, so a rule that needs content has to test the length
// separately.
bool AllIn(std::u16string_view text, CharClass cls)
{
    for (char16_t c : text) {
        if (!InClass(c, cls))
            return false;
    }
    return true;
}

// 0 accepted; otherwise refused with `message` set where a rule names one.
int Refuse(int& message, int id)
{
    message = id;
    return 1;
}

// Leaves `message` alone, so a refusal through here shows whatever id the caller had put there
// beforehand.
int Accept(bool ok) { return ok ? 0 : 1; }

int RssSegments(const CGraphBarcodeProperties& set)
{
    // GetInt's result is not looked at; 22 is what the encoder check receives unless the call
    // writes another value.
    std::int32_t segments = 22;
    set.GetInt(kRssSegmentsId, segments);
    return segments;
}

// Checks one line by code type and returns 0 or 1. Only types 14 and 16 treat a second line
// differently; the others apply the same rule to both. Length is mostly tested before characters,
// so for type 5 "1234567A" is refused with kTooLong, while "12A" is refused with the caller's
// default id.
int CheckLine(const CGraphBarcodeProperties& set, std::u16string_view line, int& message, bool secondLine)
{
    const IBarcodeContentChecks& checks = qx::components::GetBarcodeContentChecks();
    const std::size_t n = line.size();
    switch (set.GetCodeType()) {
    case 0:
    case 1: return Accept(AllIn(line, CharClass::Digits));
    case 2: return Accept(AllIn(line, CharClass::Code39));
    case 3:
    case 4: return Accept(AllIn(line, CharClass::Below128));
    case 5: return n > 7 ? Refuse(message, kTooLong) : Accept(AllIn(line, CharClass::Digits));
    case 6: return n > 12 ? Refuse(message, kEan13TooLong) : Accept(AllIn(line, CharClass::Digits));
    case 7: {
        const int mode = set.GetBc128Mode();
        // A mode outside 0 to 2 is handed over as -1. The answer is a code, not a bool: -1 and -2
        // have their own messages, 1 accepts, and any other value is refused with the default
        // message.
        const int result = checks.CheckCode128(mode >= 0 && mode <= 2 ? mode : -1, qx::platform::Utf16ToUtf8(line));
        if (result == -1)
            return Refuse(message, kModeRefuses);
        if (result == -2)
            return Refuse(message, kModeCPairs);
        return Accept(result == 1);
    }
    // Only the exact content "~1" is excluded; "~12" passes, as both of its neighbours' characters
    // are in the class.
    case 8: return Accept(line != u"~1" && AllIn(line, CharClass::UpTo128));
    // Hyphens are allowed anywhere and not counted: "12345-6789" has nine digits and passes. The
    // digit total, not the line length, decides.
    case 9: {
        int digits = 0;
        for (char16_t c : line) {
            if (c >= u'0' && c <= u'9')
                ++digits;
            else if (c != u'-')
                return 1;
        }
        return digits == 5 || digits == 9 || digits == 11 ? 0 : Refuse(message, kTooLong);
    }
    case 10: return n > 13 ? Refuse(message, kTooLong) : Accept(AllIn(line, CharClass::Digits));
    case 11: return n > 11 ? Refuse(message, kTooLong) : Accept(AllIn(line, CharClass::Digits));
    case 12:
        // Seven digits pass only with a leading zero: "0123456" is taken, "1234567" is not.
        // line[0] is read only when n is 7, so an empty line is not indexed.
        if (n > 7 || (n == 7 && line[0] != u'0'))
            return Refuse(message, kTooLong);
        return Accept(AllIn(line, CharClass::Digits));
    case 13:
    case 15: return n > 13 ? Refuse(message, kTooLong) : Accept(AllIn(line, CharClass::Digits));
    case 14:
        // The second part goes to the composite check alone; the 13-digit limit and the digit rule
        // below hold for the first part.
        if (secondLine)
            return Accept(checks.CheckComposite(qx::platform::Utf16ToUtf8(line)));
        if (n > 13)
            return Refuse(message, kTooLong);
        if (!AllIn(line, CharClass::Digits))
            return 1;
        return Accept(checks.CheckDataBar(14, qx::platform::Utf16ToUtf8(line), RssSegments(set)));
    case 16:
        if (secondLine)
            return n > 30 ? Refuse(message, kTooLong) : Accept(AllIn(line, CharClass::UpTo128));
        if (n > 13)
            return Refuse(message, kTooLong);
        // Must come before the sum below, which subtracts u'0' from each character and is
        // meaningful for digits only.
        if (!AllIn(line, CharClass::Digits))
            return 1;
        // At most 13 digits: the value fits in 64 bits.
        {
            std::uint64_t value = 0;
            for (char16_t c : line)
                value = value * 10 + static_cast<std::uint64_t>(c - u'0');
            // The limit matters only at 13 digits: 1999999999999 passes and 2000000000000 is
            // refused. An empty line sums to 0 and passes.
            return value > 1999999999999ull ? Refuse(message, kTooLong) : 0;
        }
    case 18: {
        const bool digits = AllIn(line, CharClass::Digits);
        // The limit depends on the content: 74 characters if all are digits, otherwise 41. One
        // letter in a 50-digit line therefore makes it too long.
        if (n > (digits ? 74u : 41u))
            return Refuse(message, kTooLong);
        if (!AllIn(line, CharClass::UpTo128))
            return 1;
        return checks.CheckDataBar(18, qx::platform::Utf16ToUtf8(line), RssSegments(set)) ? 0
                                                                                           : Refuse(message, kCannotShowString);
    }
    case 19:
        if (n > 8)
            return Refuse(message, kTooLong);
        if (n < 7)
            return Refuse(message, kCannotShowString);
        return Accept(AllIn(line, CharClass::Digits));
    // Type 20 would be refused here too; CheckContent sends it to CheckMatrix before this switch
    // is reached.
    default: return 1;
    }
}

int CheckLinear(const CGraphBarcodeProperties& set, std::u16string_view content, int& message, bool secondLine)
{
    // Sets the default only when the caller passed 0; another id on entry survives a refusal that
    // names none. The id is set before the result is known, so a nonzero message does not mean
    // refusal: only the return value tells.
    if (message == 0)
        message = kCannotShow;
    const std::size_t lineBreak = content.find(u'\n');
    if (secondLine || lineBreak == std::u16string_view::npos)
        return CheckLine(set, content, message, secondLine);
    // "123\n45" is checked as "123", then as "45" with secondLine set. The first refusal ends the
    // check, so its message stands. Later line breaks are not split off but remain characters of
    // the second line.
    if (const int first = CheckLine(set, content.substr(0, lineBreak), message, false); first != 0)
        return first;
    return CheckLine(set, content.substr(lineBreak + 1), message, true);
}

// Turns a trial encoding's answer into this file's 0 or 1. Only a content that does not fit gets
// its own message; other failures keep the one already set.
int TrialEncoded(int result, int& message)
{
    if (result == IBarcodeContentChecks::kEncodes)
        return 0;
    return result == IBarcodeContentChecks::kDoesNotFit ? Refuse(message, kMatrixTooLong) : 1;
}

int CheckDotCode(const CGraphBarcodeProperties& set, std::u16string_view content, int& message)
{
    if (!AllIn(content, CharClass::Below256))
        return 1;
    // With the literal setting on, '#' is an ordinary character and the escape rule below does not
    // apply.
    if (set.GetDotCodeLiteral() != 0)
        return 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] != u'#')
            continue;
        // A '#' at the very end gets u'\0' as its successor and so is refused like any other bad
        // escape.
        const char16_t next = i + 1 < content.size() ? content[i + 1] : u'\0';
        if (next != u'#' && (next < u'0' || next > u'3'))
            return Refuse(message, kDotCodeEscape);
        // Skips the character that belongs to the escape. Without this, the second '#' of "##"
        // would be read as a new escape. "##1" and "#3" pass; "###" is refused, as its third '#'
        // stands alone.
        ++i;
    }
    return 0;
}

int CheckMatrix(const CGraphBarcodeProperties& set, std::u16string_view content, int& message, bool allowEmpty)
{
    // Unlike CheckLinear, this overwrites an id the caller passed in.
    message = kCannotShow;
    // allowEmpty lifts only this refusal; an empty content still goes through the check of its
    // type, including the trial encoding where there is one.
    if (content.empty() && !allowEmpty)
        return 1;
    const IBarcodeContentChecks& checks = qx::components::GetBarcodeContentChecks();
    const int type = set.GetIdMatrixType();
    switch (type) {
    case 7:
    // No character test comes first for these two types, so the trial encoding alone decides.
    case 8: return TrialEncoded(checks.TrialEncode(type, qx::platform::Utf16ToUtf8(content), set), message);
    case 9: return CheckDotCode(set, content, message);
    case 10:
        if (!AllIn(content, CharClass::Below256))
            return 1;
        return TrialEncoded(checks.TrialEncode(type, qx::platform::Utf16ToUtf8(content), set), message);
    case 11:
        // Compaction 4 takes digits only and has its own message; a wrong character under another
        // compaction keeps the default one. The trial encoding runs only after the characters
        // pass.
        if (set.GetCompaction() == 4) {
            if (!AllIn(content, CharClass::Digits))
                return Refuse(message, kCompactionRefuses);
        } else if (!AllIn(content, CharClass::Below256)) {
            return 1;
        }
        return TrialEncoded(checks.TrialEncode(type, qx::platform::Utf16ToUtf8(content), set), message);
    default: break;
    }
    // Data Matrix (0..6 and any type above 11): by the text type, which only the old kinds
    // (ECC000 to ECC140) choose; ECC200 and ECC-plain take ASCII whatever a set holds (a new
    // code's record held "digits", which refused every letter).
    static constexpr CharClass kByTextType[] = {CharClass::Digits,   CharClass::Capitals, CharClass::CapitalsDigits,
                                                CharClass::CapitalsDigitsMarks, CharClass::Below128, CharClass::UpTo128};
    const int textType = type >= 0 && type <= 4 ? set.GetTextType() : 5;
    // Guards the index into the six-entry table, since the text type comes from the set unchecked.
    if (textType < 0 || textType > 5)
        return 1;
    return Accept(AllIn(content, kByTextType[textType]));
}

// The character set a content line is checked against, where the check is one by character
// (the rules of CheckLine and CheckMatrix); none where it is a trial encoding or a length.
std::optional<CharClass> ContentClass(const CGraphBarcodeProperties& set, bool secondLine)
{
    // Used to explain a refusal, not to decide one. A rule changed in CheckLine or CheckMatrix
    // must be changed here as well, or the message will name a character the check accepts, or
    // miss the one it refused.
    if (set.GetCodeType() == 20) {
        switch (const int type = set.GetIdMatrixType()) {
        case 7:
        case 8: return std::nullopt;
        case 9:
        case 10: return CharClass::Below256;
        case 11: return set.GetCompaction() == 4 ? CharClass::Digits : CharClass::Below256;
        default: {
            static constexpr CharClass kByTextType[] = {CharClass::Digits, CharClass::Capitals, CharClass::CapitalsDigits,
                                                        CharClass::CapitalsDigitsMarks, CharClass::Below128,
                                                        CharClass::UpTo128};
            const int textType = type >= 0 && type <= 4 ? set.GetTextType() : 5;
            if (textType < 0 || textType > 5)
                return std::nullopt;
            return kByTextType[textType];
        }
        }
    }
    switch (set.GetCodeType()) {
    case 2: return CharClass::Code39;
    case 3:
    case 4: return CharClass::Below128;
    case 7:
        // CheckLine leaves this type to CheckCode128; these classes only help to point at a
        // character. If all fit the class and the content was still refused, no character is
        // named.
        switch (set.GetBc128Mode()) {
        case 0: return CharClass::Code128A;
        case 1: return CharClass::Code128B;
        case 2: return CharClass::Digits;
        default: return CharClass::Below128;
        }
    case 8: return CharClass::UpTo128;
    case 9: return CharClass::DigitsHyphen;
    case 14: return secondLine ? std::nullopt : std::optional<CharClass>(CharClass::Digits);
    case 16: return secondLine ? CharClass::UpTo128 : CharClass::Digits;
    case 18: return CharClass::UpTo128;
    case 0:
    case 1:
    case 5:
    case 6:
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
    case 19: return CharClass::Digits;
    default: return std::nullopt;
    }
}

// `offset` is where the line starts within the whole content, so the place reported counts from
// the content's beginning. Only the first refused character is described.
std::u16string RefusedIn(const CGraphBarcodeProperties& set, std::u16string_view line, bool secondLine, std::size_t offset)
{
    const std::optional<CharClass> cls = ContentClass(set, secondLine);
    if (!cls)
        return {};
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        if (InClass(c, *cls))
            continue;
        // A surrogate pair is one character.
        std::u16string shown(1, c);
        char32_t code = c;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] < 0xE000) {
            shown += line[i + 1];
            // Joins the two halves into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. An unpaired half keeps its own number.
            code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(line[i + 1]) - 0xDC00);
        } else if (c < 0x20 || c == 0x7F) {
            shown.clear();  // a control character shows as nothing: its number says it
        }
        char hex[16];
        // Pads to at least four digits, so 'A' becomes 0041; a code point beyond U+FFFF prints
        // with five or six.
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(code));
        const std::string text =
            qx::appui::FormatText(kRefusedCharacter, std::to_string(offset + i + 1), qx::platform::Utf16ToUtf8(shown), hex,
                                  qx::appui::LoadText(kClassText + static_cast<int>(*cls)));
        return qx::platform::Utf8ToUtf16(text);
    }
    return {};
}

}  // namespace

std::u16string CGraphBarcodeComponent::RefusedCharacter(const CGraphBarcodeProperties& set, std::u16string_view content,
                                                        bool secondLine)
{
    const std::size_t lineBreak = content.find(u'\n');
    // A 2-D code is searched as one piece, so a line break in it is judged like any other
    // character.
    if (set.GetCodeType() == 20 || secondLine || lineBreak == std::u16string_view::npos)
        return RefusedIn(set, content, secondLine, 0);
    // A linear code's second line is its second part, with its own set.
    std::u16string first = RefusedIn(set, content.substr(0, lineBreak), false, 0);
    // The second line is searched only if the first shows nothing. For digits-only parts, "12\nA"
    // has its break at index 2, so the offset is 3 and 'A' is reported as character 4.
    return !first.empty() ? first : RefusedIn(set, content.substr(lineBreak + 1), true, lineBreak + 1);
}

std::u16string CGraphBarcodeComponent::RefusalText(int messageId, const CGraphBarcodeProperties& set,
                                                   std::u16string_view content, bool secondLine)
{
    std::u16string text = qx::appui::LoadTextW(messageId != 0 ? messageId : kCannotShow);
    if (const std::u16string refused = RefusedCharacter(set, content, secondLine); !refused.empty())
        text += u"\n\n" + refused;
    return text;
}

int CGraphBarcodeComponent::CheckContent(const CGraphBarcodeProperties& set, std::u16string_view content, int& messageId,
                                         bool secondLine, bool allowEmpty)
{
    // The matrix check takes no notice of secondLine, and the linear check none of allowEmpty.
    if (set.GetCodeType() == 20)
        return CheckMatrix(set, content, messageId, allowEmpty);
    return CheckLinear(set, content, messageId, secondLine);
}

// Joins the elements' texts in order and checks the result once, so length limits and escapes
// apply across element borders. Null elements are skipped.
int CGraphBarcodeComponent::CheckElements(const CGraphBarcodeProperties& set, std::span<PDynamic* const> elements,
                                          int& messageId, std::u16string* refused)
{
    std::string content;
    for (PDynamic* element : elements) {
        if (element == nullptr)
            continue;
        const char* text = nullptr;
        switch (element->GetType()) {
        case 'C':
            if (const auto* shift = dynamic_cast<const CShift*>(element)) {
                // Adds the text of each shift code, not just one, so a character refused in any
                // shift is found; their lengths add up as well.
                for (const CShiftCode& code : shift->GetShiftCodes())
                    content += code.GetText();
                continue;
            }
            text = element->GetValue();
            break;
        case 'E':
            text = element->GetValue();
            // An element of this type without a value stands for a line break, the character at
            // which CheckLinear separates the second part.
            if (text == nullptr || *text == '\0')
                text = "\n";
            break;
        case 'S':
        case 'D':
        case 'T':
            // The display text is read after the update, so this check does change the elements it
            // is given.
            element->Update(3);
            text = element->GetDisplayText();
            break;
        default: text = element->GetValue(); break;
        }
        if (text != nullptr)
            content += text;
    }
    messageId = 0;
    const std::u16string text = qx::platform::Utf8ToUtf16(content);
    // Empty content is not allowed for a 2-D code here; for a linear code its type's rule decides.
    if (CheckContent(set, text, messageId, false, false) == 0)
        return 0;
    // Written only on refusal; after an accepted content the caller's string keeps its old value.
    // It may also be empty when no single character is to blame.
    if (refused != nullptr)
        *refused = RefusedCharacter(set, text, false);
    return -1;
}
