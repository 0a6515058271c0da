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
        compositeText = utf8;
        return m_real.CheckComposite(utf8);
    }
    int TrialEncode(int, const std::string&, const CGraphBarcodeProperties&) const override { return m_answer; }

    mutable std::string compositeText;

private:
    int m_answer;
    const IBarcodeContentChecks& m_real = qx::components::GetBarcodeContentChecks();
};

struct ContentCase {
    const char* what;
    int codeType;
    int idMatrixType;
    std::u16string content;
    int expectedMessage;  // 0: accepted
    int setup = 0;        // per-row field value (mode, literal flag, compaction, text type), see Set
};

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
    if (c.codeType == 20 && c.idMatrixType <= 4)
        set.SetTextType(c.setup);
}

}  // namespace

TEST(BarcodeContentCheck, RulesPerSymbology)
{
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
        CGraphBarcodeProperties set;
        Set(set, c);
        int message = 0;
        const int result = CGraphBarcodeComponent::CheckContent(set, c.content, message, false, false);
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
    EXPECT_EQ(CGraphBarcodeComponent::CheckContent(set, u"", message, false, true), 0);
}

TEST(BarcodeContentCheck, TrialEncodeAnswers)
{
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
        const int result = CGraphBarcodeComponent::CheckContent(set, u"ABC", message, false, false);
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
    EXPECT_EQ(spy.compositeText, "21ABC");
    spy.compositeText.clear();
    // A refused first line stops before the second.
    EXPECT_NE(CGraphBarcodeComponent::CheckContent(set, u"12345678901234\n21ABC", message, false, false), 0);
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
    date->SetFixedTime(fixed);
    std::vector<PDynamic*> elements = {constant.get(), date.get()};

    CGraphBarcodeProperties set;
    set.SetCodeType(6);
    int message = 0;
    EXPECT_EQ(CGraphBarcodeComponent::CheckElements(set, elements, message), -1);
    EXPECT_EQ(message, 16004);
    set.SetCodeType(7);
    EXPECT_EQ(CGraphBarcodeComponent::CheckElements(set, elements, message), 0);
    // The date was brought up to date from its fixed time: "dd.mm".
    const std::string shown = date->GetDisplayText();
    ASSERT_EQ(shown.size(), 5u) << shown;
    EXPECT_EQ(shown[2], '.');
}
