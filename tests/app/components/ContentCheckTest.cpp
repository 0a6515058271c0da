/*
 * Feeds barcode settings and contents to CGraphBarcodeComponent and checks whether they are
 * accepted, which message number comes back, and how the refused character is named in the German
 * text. Most tests are tables: Set turns a row into properties, CheckContent judges the content,
 * and a nonzero result means refused. The checks behind it are reached through one shared pointer,
 * which ForcedTrialEncode replaces to fix the trial-encode answer or to record the composite text.
 * A test that installs such an object has to put nullptr back before the object goes out of scope,
 * because later tests use the same pointer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/components/BarcodeContentChecks.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDateOffset.h"
#include "core/graphics/fields/CPrompt.h"

namespace {

// A forced trial-encode answer; the other checks as the symbology module gives them.
class ForcedTrialEncode final : public IBarcodeContentChecks {
public:
    explicit ForcedTrialEncode(int answer) : m_answer(answer) {}
    int CheckCode128(int codeSet, const std::string& utf8) const override { return m_real.CheckCode128(codeSet, utf8); }
    bool CheckDataBar(int codeType, const std::string& utf8, int segments) const override
    {
        return m_real.CheckDataBar(codeType, utf8, segments);
    }
    bool CheckComposite(const std::string& utf8) const override
    {
        // Notes the text before forwarding it, so a test can see both that the composite check was
        // reached and what it was given.
        compositeText = utf8;
        return m_real.CheckComposite(utf8);
    }
    int TrialEncode(int, const std::string&, const CGraphBarcodeProperties&) const override { return m_answer; }

    // Mutable because the overrides that write it are const.
    mutable std::string compositeText;

private:
    int m_answer;
    // Bound once, when the object is built. Build it while no other replacement is installed, or
    // the forwarded checks would go to that one instead of the real module.
    const IBarcodeContentChecks& m_real = qx::components::GetBarcodeContentChecks();
};

// An aggregate, so a row may leave out setup and get 0. The what text is printed when a row fails.
struct ContentCase {
    const char* what;
    int codeType;
    int idMatrixType;
    std::u16string content;
    int expectedMessage;  // 0: accepted
    int setup = 0;        // per-row field value (mode, literal flag, compaction, text type), see Set
};

// Sends the one setup value to whichever field the row's symbology reads. The tests for 9 and 11
// look at idMatrixType alone, so linear rows carry 12, which matches no matrix branch; with 9 or
// 11 their setup would land in a matrix field.
void Set(CGraphBarcodeProperties& set, const ContentCase& c)
{
    set.SetCodeType(c.codeType);
    set.SetIdMatrixType(c.idMatrixType);
    if (c.codeType == 7)
        set.SetBc128Mode(c.setup);
    if (c.idMatrixType == 9)
        set.SetDotCodeLiteral(c.setup);
    if (c.idMatrixType == 11)
        set.SetCompaction(c.setup);
    // Other matrix kinds keep the text type a new set starts with, which the Data Matrix rows
    // depend on.
    if (c.codeType == 20 && c.idMatrixType <= 4)
        set.SetTextType(c.setup);
}

}  // namespace

TEST(BarcodeContentCheck, RulesPerSymbology)
{
    // Many rows sit in pairs on either side of a limit. Twelve EAN13 digits pass and a thirteenth
    // gives 16236; 1999999999999 passes for RSSLIM and 2000000000000 gives 16238; for PZN, six
    // digits give 16239, seven pass and nine give 16238. For BC128 with setup 2, "123" leaves a
    // digit without a partner (16252) while "1234" makes two pairs. In DotCode a # must be
    // followed by something accepted, such as 3 or another #, unless setup 1 makes it literal.
    const ContentCase cases[] = {
        {"EAN13 13 digits", 6, 12, u"1234567890123", 16236},
        {"EAN13 12 digits", 6, 12, u"123456789012", 0},
        {"EAN13 letter", 6, 12, u"12345A", 16004},
        {"UPC_E not 0-led", 12, 12, u"1234567", 16238},
        {"UPC_E 0-led", 12, 12, u"0123456", 0},
        {"BC128 C letters", 7, 12, u"ABC", 16251, 2},
        {"BC128 C odd", 7, 12, u"123", 16252, 2},
        {"BC128 C pairs", 7, 12, u"1234", 0, 2},
        {"BC128 automatic", 7, 12, u"abc", 0, -1},
        {"BC128 beyond 127", 7, 12, u"\u00e9", 16004, -1},
        {"EAN128 escape only", 8, 12, u"~1", 16004},
        {"EAN128 beyond 128", 8, 12, u"A\u0100", 16004},
        {"RSSLIM too big", 16, 12, u"2000000000000", 16238},
        {"RSSLIM biggest", 16, 12, u"1999999999999", 0},
        {"PZN 9 digits", 19, 12, u"123456789", 16238},
        {"PZN 6 digits", 19, 12, u"123456", 16239},
        {"PZN 7 digits", 19, 12, u"1234567", 0},
        {"POSTNET 6 digits", 9, 12, u"123456", 16238},
        {"POSTNET 5+4", 9, 12, u"12345-6789", 0},
        {"POSTNET empty", 9, 12, u"", 16238},
        {"BC39 lower case", 2, 12, u"ab", 16004},
        {"BC39 marks", 2, 12, u"A-1 $%+./", 0},
        {"code type 17", 17, 12, u"1", 16004},
        {"empty linear", 0, 12, u"", 0},
        {"DotCode #4", 20, 9, u"#4", 17645, 0},
        {"DotCode #3", 20, 9, u"#3", 0, 0},
        {"DotCode ##", 20, 9, u"##", 0, 0},
        {"DotCode # last", 20, 9, u"A#", 17645, 0},
        {"DotCode literal", 20, 9, u"A#", 0, 1},
        {"PDF417 numeric letters", 20, 11, u"12A", 16266, 4},
        // ECC200 takes ASCII whatever text type its set holds (a new code's set held 0).
        {"Data Matrix letters", 20, 5, u"LOT4711", 0},
        {"Data Matrix beyond 128", 20, 5, u"LOT\u00e4", 16004},
        {"ECC-plain letters", 20, 6, u"LOT4711", 0},
        // The old kinds go by their text type.
        {"ECC100 digits only", 20, 3, u"12A", 16004, 0},
        {"ECC100 capitals and digits", 20, 3, u"12A", 0, 2},
        {"ECC100 capitals only", 20, 3, u"12A", 16004, 1},
        {"Data Matrix empty", 20, 5, u"", 16004},
    };
    for (const ContentCase& c : cases) {
        // A fresh set for each row keeps one row's mode or text type from leaking into the next.
        CGraphBarcodeProperties set;
        Set(set, c);
        int message = 0;
        const int result = CGraphBarcodeComponent::CheckContent(set, c.content, message, false, false);
        // Compares only zero against nonzero, so the exact refusal code is left open. The message
        // is compared for refused rows alone.
        EXPECT_EQ(result != 0, c.expectedMessage != 0) << c.what;
        if (c.expectedMessage != 0) {
            EXPECT_EQ(message, c.expectedMessage) << c.what;
        }
    }
}

TEST(BarcodeContentCheck, EmptyMatrixOnlyWithAllowEmpty)
{
    CGraphBarcodeProperties set;
    set.SetCodeType(20);
    set.SetIdMatrixType(5);
    int message = 0;
    EXPECT_NE(CGraphBarcodeComponent::CheckContent(set, u"", message, false, false), 0);
    EXPECT_EQ(message, 16004);
    // Only the last argument differs from the refused call above. The message still holds 16004
    // from that call, so the result alone is checked.
    EXPECT_EQ(CGraphBarcodeComponent::CheckContent(set, u"", message, false, true), 0);
}

TEST(BarcodeContentCheck, TrialEncodeAnswers)
{
    // The same answer must give the same message for different matrix kinds: kDoesNotFit leads to
    // 16267 and kFailed to 16004.
    struct Case {
        int type;
        int answer;
        int expectedMessage;
    } cases[] = {{7, IBarcodeContentChecks::kDoesNotFit, 16267}, {8, IBarcodeContentChecks::kFailed, 16004},
                 {10, IBarcodeContentChecks::kDoesNotFit, 16267}, {11, IBarcodeContentChecks::kFailed, 16004},
                 {7, IBarcodeContentChecks::kEncodes, 0}};
    for (const Case& c : cases) {
        ForcedTrialEncode forced(c.answer);
        qx::components::SetBarcodeContentChecks(&forced);
        CGraphBarcodeProperties set;
        set.SetCodeType(20);
        set.SetIdMatrixType(c.type);
        int message = 0;
        // "ABC" gets past the earlier checks, as the kEncodes row shows, so the forced answer
        // alone decides the outcome.
        const int result = CGraphBarcodeComponent::CheckContent(set, u"ABC", message, false, false);
        // Has to happen inside the loop, since forced is destroyed at the end of each pass. It
        // also brings back the real encoders for the QR check below.
        qx::components::SetBarcodeContentChecks(nullptr);
        EXPECT_EQ(result != 0, c.expectedMessage != 0) << c.type;
        if (c.expectedMessage != 0) {
            EXPECT_EQ(message, c.expectedMessage) << c.type;
        }
    }
    // The real encoders: a short QR text encodes.
    CGraphBarcodeProperties qr;
    qr.SetCodeType(20);
    qr.SetIdMatrixType(7);
    int message = 0;
    EXPECT_EQ(CGraphBarcodeComponent::CheckContent(qr, u"HELLO", message, false, false), 0);
}

TEST(BarcodeContentCheck, SecondLineOfStackedDataBarGoesToTheCompositeCheck)
{
    ForcedTrialEncode spy(0);
    qx::components::SetBarcodeContentChecks(&spy);
    CGraphBarcodeProperties set;
    set.SetCodeType(14);
    int message = 0;
    // The second line holds letters: the digit rule would refuse them.
    CGraphBarcodeComponent::CheckContent(set, u"1234567890123\n21ABC", message, false, false);
    // The content is split at the line break, and the second line arrives whole without the break.
    EXPECT_EQ(spy.compositeText, "21ABC");
    // Emptied so that text left from the first call can't be mistaken for a new one.
    spy.compositeText.clear();
    // A refused first line stops before the second.
    EXPECT_NE(CGraphBarcodeComponent::CheckContent(set, u"12345678901234\n21ABC", message, false, false), 0);
    // The first line now has 14 digits, one more than in the call above, and is refused for that.
    EXPECT_EQ(message, 16238);
    EXPECT_EQ(spy.compositeText, "");
    qx::components::SetBarcodeContentChecks(nullptr);
}

TEST(BarcodeContentCheck, ElementsMakeOneContent)
{
    auto constant = std::make_unique<CPrompt>();
    constant->SetType('C');
    constant->SetValue("12");
    auto date = std::make_unique<CDate>();
    const std::vector<int> items = {1, 1, 34, 10, 10};  // dd.mm
    date->SetFormat(items.data(), static_cast<int>(items.size()), CDateOffset{});
    date->SetType('D');
    CTimeRecord fixed;
    fixed.day = 24;
    fixed.month = 12;
    fixed.year = 2026;
    // A fixed time makes the text independent of the day the test runs.
    date->SetFixedTime(fixed);
    // These are borrowed pointers; constant and date above stay the owners and must outlive the
    // checks.
    std::vector<PDynamic*> elements = {constant.get(), date.get()};

    CGraphBarcodeProperties set;
    set.SetCodeType(6);
    int message = 0;
    // The joined content contains the dot of the date, which a digits-only EAN13 refuses. The same
    // elements pass below as code type 7.
    EXPECT_EQ(CGraphBarcodeComponent::CheckElements(set, elements, message), -1);
    EXPECT_EQ(message, 16004);
    set.SetCodeType(7);
    EXPECT_EQ(CGraphBarcodeComponent::CheckElements(set, elements, message), 0);
    // The date was brought up to date from its fixed time: "dd.mm".
    const std::string shown = date->GetDisplayText();
    // An assertion, because the next line reads index 2.
    ASSERT_EQ(shown.size(), 5u) << shown;
    EXPECT_EQ(shown[2], '.');
}

// The character a refused content is refused for is named, by its place and with what the
// code takes; it is named exactly where the check refuses by character: each symbology's
// valid content with its first character replaced by each probe.
TEST(BarcodeContentCheck, TheRefusedCharacterIsNamedWhereTheCheckRefusesByCharacter)
{
    // With the trial encode fixed to succeed, it can't refuse a content that has no single
    // character to blame, which would break the comparison below.
    const ForcedTrialEncode encodes(IBarcodeContentChecks::kEncodes);
    qx::components::SetBarcodeContentChecks(&encodes);
    const ContentCase valid[] = {
        {"EAN8", 0, 12, u"1234567", 0},         {"2/5i", 1, 12, u"123456", 0},
        {"BC39", 2, 12, u"ABC", 0},             {"BC93", 3, 12, u"abc", 0},
        {"EAN8 short", 5, 12, u"1234567", 0},   {"EAN13", 6, 12, u"123456789012", 0},
        {"BC128 A", 7, 12, u"ABC", 0, 0},       {"BC128 B", 7, 12, u"abc", 0, 1},
        {"BC128 auto", 7, 12, u"abc", 0, -1},   {"EAN128", 8, 12, u"ABC", 0},
        {"UPC_E", 12, 12, u"0123456", 0},
        {"RSS limited", 16, 12, u"123", 0},     {"PZN", 19, 12, u"1234567", 0},
        {"Data Matrix", 20, 5, u"LOT", 0},      {"ECC100 digits", 20, 3, u"123", 0, 0},
        {"ECC100 capitals", 20, 3, u"ABC", 0, 1}, {"ECC100 capitals digits", 20, 3, u"AB1", 0, 2},
        {"ECC100 marks", 20, 3, u"A,1", 0, 3},  {"ECC100 ASCII", 20, 3, u"a,1", 0, 4},
        {"DotCode literal", 20, 9, u"ABC", 0, 1}, {"Aztec", 20, 10, u"ABC", 0},
        {"PDF417 numeric", 20, 11, u"123", 0, 4}, {"PDF417", 20, 11, u"ABC", 0, 0},
    };
    // The only digit is 0, so the UPC_E row keeps its required leading zero. U+0080 is 128, the
    // last value the ASCII message allows, and U+0100 lies well beyond it.
    const char16_t probes[] = {u'0', u'A', u'a', u'-', u' ', u'$', u',', u'\u00e4', u'\u0080', u'\u0100', u'\x01'};
    for (const ContentCase& c : valid) {
        CGraphBarcodeProperties set;
        Set(set, c);
        int message = 0;
        // The unchanged content has to pass first; otherwise a later refusal would say nothing
        // about the probe.
        ASSERT_EQ(CGraphBarcodeComponent::CheckContent(set, c.content, message, false, false), 0) << c.what;
        EXPECT_EQ(CGraphBarcodeComponent::RefusedCharacter(set, c.content, false), u"") << c.what;
        for (const char16_t probe : probes) {
            std::u16string content = c.content;
            // Replacing a character instead of adding one keeps the length, so the length rules
            // stay out of play: "1234567" with probe A becomes "A234567".
            content[0] = probe;
            const bool refused = CGraphBarcodeComponent::CheckContent(set, content, message, false, false) != 0;
            const std::u16string named = CGraphBarcodeComponent::RefusedCharacter(set, content, false);
            // Works both ways: a refusal without a named character fails, and so does a name given
            // for accepted content.
            EXPECT_EQ(refused, !named.empty()) << c.what << " U+" << std::hex << int(probe);
            if (!named.empty()) {
                // rfind with position 0 is a starts-with test. Places count from 1, so index 0 is
                // "Zeichen 1", and the trailing space rules out 10 and up.
                EXPECT_EQ(named.rfind(u"Zeichen 1 ", 0), 0u) << c.what << " U+" << std::hex << int(probe);
            }
        }
    }
    qx::components::SetBarcodeContentChecks(nullptr);
}

TEST(BarcodeContentCheck, TheMessageOfARefusedContentNamesItsCharacterAndWhatTheCodeTakes)
{
    CGraphBarcodeProperties set;
    set.SetCodeType(20);
    set.SetIdMatrixType(5);
    EXPECT_EQ(CGraphBarcodeComponent::RefusalText(16004, set, u"LOT\u00e4", false),
              u"Der ausgewählte Barcode kann die aktuellen Zeichen nicht darstellen\n\nZeichen 4 „\u00e4“ (U+00E4): "
              u"dieser Code nimmt nur ASCII-Zeichen (Code 0 bis 128), keine Umlaute und kein ß.");
    // A linear code's second line counts its places after the first.
    set.SetCodeType(16);
    // The line break takes a place too: 1, 2, break and 3 fill places 1 to 4, so U+0100 is number
    // 5.
    EXPECT_EQ(CGraphBarcodeComponent::RefusedCharacter(set, u"12\n3\u0100", false),
              u"Zeichen 5 „\u0100“ (U+0100): dieser Code nimmt nur ASCII-Zeichen (Code 0 bis 128), keine Umlaute und kein ß.");
    // A control character shows as nothing: its number names it.
    set.SetCodeType(0);
    EXPECT_EQ(CGraphBarcodeComponent::RefusedCharacter(set, u"1\x01", false),
              u"Zeichen 2 „“ (U+0001): dieser Code nimmt nur Ziffern 0 bis 9.");
    // POSTNET counts its digits (a hyphen for a digit is refused by the count, not by itself).
    set.SetCodeType(9);
    EXPECT_EQ(CGraphBarcodeComponent::RefusedCharacter(set, u"12A45", false),
              u"Zeichen 3 „A“ (U+0041): dieser Code nimmt nur Ziffern und den Bindestrich.");
    EXPECT_EQ(CGraphBarcodeComponent::RefusedCharacter(set, u"-2345", false), u"");
    // A length is no character's fault.
    set.SetCodeType(6);
    // Thirteen digits are refused by their number, so the text ends after the general message with
    // no character sentence added.
    EXPECT_EQ(CGraphBarcodeComponent::RefusalText(16236, set, u"1234567890123", false),
              u"Sie haben mehr als zwölf Zeichen eingegeben. Der EAN 13 kann maximal zwölf Zeichen beinhalten.");
}
