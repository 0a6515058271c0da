// What is marked after a change of variable data is what a job made fresh with that value
// marks. For every symbology the template language offers, and for text lines, ring texts
// and matrix cells, a job whose prompt takes a seeded random sequence of values, shorter
// and longer in turn, draws after each change the same mark steps as a job whose template
// gave that value from the start; so does the copy the mark control makes for a marking.
#include "tests/core/orders/OrderPrepTestKit.h"
#include "tests/support/RecordingMarkDC.h"

#include "core/orders/CVarList.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qx::test::CRecordingMarkDC;

// Values a field of the case may take: `length` characters drawn from `alphabet`, or
// what `make` builds of them.
struct ValueKind {
    std::string alphabet;
    int shortest;
    int longest;
    std::function<std::string(const std::string&)> make = nullptr;
};

const std::string kDigits = "0123456789";
const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const std::string kCode39 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-. $/+%";
// Printable ASCII without the quote and the Code 128 escape.
const std::string kAscii = "!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}";

// The mod-10 check digit of GTIN digits.
char Gs1Check(const std::string& digits)
{
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// A GS1 element string: a GTIN and a lot of the drawn characters.
std::string Gs1WithLot(const std::string& lot)
{
    const std::string gtin = "0950110153000";
    return "(01)" + gtin + Gs1Check(gtin) + "(10)" + lot;
}

struct Case {
    const char* name;
    // The template text around the field: `before` Prompt(max, value, "v") `after`.
    std::string before;
    std::string after;
    ValueKind values;
};

std::string Field(int longest, const std::string& value)
{
    std::string quoted;
    for (char c : value)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return "Prompt(" + std::to_string(longest) + ",\"" + quoted + "\",\"v\")";
}

std::vector<Case> Cases()
{
    const std::string at = "ABS(5,45) ";
    std::vector<Case> cases = {
        // Text lines: free, aligned in a field, in a text block, and between other pieces.
        {"text line", "ABS(5,5) \"LOT \" ", " \" SN\"", {kAscii, 1, 16}},
        {"text centred", "ABS(5,5) FIELD(60) ALIGN(CENTER) \"<\" ", " \">\"", {kUpper, 1, 16}},
        {"text right", "ABS(5,5) FIELD(60) ALIGN(RIGHT) ", "", {kUpper, 1, 16}},
        {"text right, no field", "ABS(5,5) ALIGN(RIGHT) \"N\" ", "", {kUpper, 1, 16}},
        {"text fitted", "ABS(5,5) FIELD(40) ALIGN(FIT) ", "", {kUpper, 1, 16}},
        {"text block", "ABS(5,5) BEG_TEXTCOMP(uid=\"b\",HR,VT,-1) \"A\" EOL ", " EOL \"C\" END_TEXTCOMP", {kUpper, 1, 16}},
        {"ring text", "ABS(20,20) RADIUS(10) RING(OUT,10) \"R \" ", " \" Z\"", {kUpper, 1, 16}},
        {"ring inside", "ABS(20,20) RADIUS(15) RING(IN,90) ", "", {kUpper, 1, 16}},
        {"matrix cell",
         "MATRIX(uid=\"m\",2,2,30,20,1,1,2,2,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(1,0) ABS(1,1) ",
         " MATRIXCELL(1,1) ABS(1,1) \"X\" MATRIX()", {kUpper, 1, 12}},
        // Linear codes, each with its human-readable text where it has one.
        {"BC25", at + "BC(BC25,0.3,10,10,OFF,DOWN,OFF,1.5,2.5,1) ", "", {kDigits, 1, 12}},
        {"BC25I", at + "BC(BC25I,0.3,10,10,OFF,DOWN,OFF,1.5,2.5) ", "", {kDigits, 1, 12}},
        {"BC39", at + "BC(BC39,0.3,10,10,OFF,DOWN,OFF,1.5,2.5,1) ", "", {kCode39, 1, 12}},
        {"BC39E", at + "BC(BC39E,0.3,10,10,OFF,DOWN,OFF,1.5,2.5,1) ", "", {kAscii, 1, 12}},
        {"BC93", at + "BC(BC93,0.3,10,10,OFF,DOWN,OFF,1.5,2,1) ", "", {kUpper, 1, 12}},
        {"PZN", at + "BC(PZN,0.3,10,10,OFF,DOWN,OFF,1.5,2.5,1) ", "", {kDigits, 6, 7}},
        {"EAN8", at + "BC(EAN8,0.33,20,10,OFF,DOWN,ON,1.5) ", "", {kDigits, 1, 7}},
        {"EAN13", at + "BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) ", "", {kDigits, 1, 12}},
        {"UPC_A", at + "BC(UPC_A,0.33,20,10,OFF,DOWN,ON,1.5) ", "", {kDigits, 1, 11}},
        {"UPC_E", at + "BC(UPC_E,0.33,20,10,OFF,DOWN,ON,1.5) ", "", {kDigits, 1, 7}},
        {"BC128", at + "BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) ", "", {kAscii, 2, 12}},
        {"BC128 text", at + "BC(BC128,0.3,10,10,OFF,DOWN,OFF,1.5,2,1) ", "", {kAscii, 2, 12}},
        {"EAN128", at + "BC(EAN128,0.3,10,10,OFF,DOWN,OFF,1.5,2,1) ", "", {kUpper, 1, 12, Gs1WithLot}},
        {"POSTNET", at + "BC(POSTNET,0.3,10,10,OFF,NONE,OFF,1.5,2,1) ", "", {kDigits, 5, 11,
            [](const std::string& v) { return v.substr(0, v.size() < 9 ? 5 : v.size() < 11 ? 9 : 11); }}},
        {"SCC14", at + "BC(SCC14,0.3,10,10,OFF,ON,DOWN,OFF,1.5,ON,OFF,3) ", "", {kDigits, 1, 13}},
        {"RSS14", at + "BC(RSS14,0.3,10,10,OFF,NONE,OFF,1.5) ", "", {kDigits, 1, 13}},
        {"RSS14S", at + "BC(RSS14S,0.3,10,10,OFF,NONE,OFF,1.5,0.5,off) ", "", {kDigits, 1, 13}},
        {"RSS14SO", at + "BC(RSS14SO,0.3,10,10,OFF,NONE,OFF,1.5,0.5) ", "", {kDigits, 1, 13}},
        {"RSSLIM", at + "BC(RSSLIM,0.3,10,10,OFF,NONE,OFF,1.5,off,on,10) ", "", {kDigits, 1, 12}},
        {"RSSEXP", at + "BC(RSSEXP,0.3,10,10,OFF,NONE,OFF,1.5,0.5,4) ", "", {kUpper, 1, 12, Gs1WithLot}},
        // 2-D codes.
        {"ECC200", at + "IDMATRIX(ECC200) ", "", {kAscii, 1, 40}},
        {"ECC200 fixed", at + "IDMATRIX(ECC200,16,16,3) ", "", {kUpper, 1, 12}},
        {"QR", at + "IDMATRIX(QR,V3,L1,M-2,1,) ", "", {kAscii, 1, 40}},
        {"microQR", at + "IDMATRIX(microQR,V4,L1,M2,1,) ", "", {kDigits, 1, 12}},
        {"DotCode", at + "IDMATRIX(DotCode,0,7,0.5) ", "", {kUpper, 1, 20}},
        {"Aztec", at + "IDMATRIX(Aztec,2,4,23) ", "", {kUpper, 1, 20}},
        {"PDF417", at + "IDMATRIX(PDF417,AUTO,2) ", "", {kAscii, 1, 40}},
    };
    return cases;
}

// The length of each value in turn: the template's own value of a length at random, the
// shortest, the longest, then shorter and longer by turns at random.
std::vector<int> Lengths(const ValueKind& kind, std::mt19937& random, int count)
{
    std::vector<int> lengths = {std::uniform_int_distribution<int>(kind.shortest, kind.longest)(random),
                                kind.shortest, kind.longest};
    while (static_cast<int>(lengths.size()) < count) {
        const int last = lengths.back();
        const bool shorter = lengths.size() % 2 == 1;
        int from = shorter ? kind.shortest : last + 1;
        int to = shorter ? last - 1 : kind.longest;
        if (from > to)
            from = to = shorter ? kind.longest : kind.shortest;
        lengths.push_back(std::uniform_int_distribution<int>(from, to)(random));
    }
    return lengths;
}

std::string Value(const ValueKind& kind, int length, std::mt19937& random)
{
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, kind.alphabet.size() - 1);
    for (int i = 0; i < length; ++i)
        text += kind.alphabet[pick(random)];
    return kind.make ? kind.make(text) : text;
}

// Where two drawings part: the first step that differs, with its neighbours.
std::string Difference(const CRecordingMarkDC& got, const CRecordingMarkDC& want)
{
    auto lines = [](const CRecordingMarkDC& dc) {
        std::vector<std::string> out;
        std::istringstream in(dc.Text());
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    const std::vector<std::string> a = lines(got), b = lines(want);
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    std::string text = std::to_string(a.size()) + " steps against " + std::to_string(b.size()) +
                       " made fresh; first difference at step " + std::to_string(i) + ":";
    for (std::size_t k = i; k < i + 3; ++k)
        text += "\n  " + (k < a.size() ? a[k] : std::string("-")) + "  |  " + (k < b.size() ? b[k] : std::string("-"));
    return text;
}

class VariableDataTest : public qx::test::OrderPrepFixture {
protected:
    void SetUp() override
    {
        OrderPrepFixture::SetUp();
        list.SetDatabase(&db);
        list.SetAutoStore(false);
    }
    COrder* Job(const std::string& text)
    {
        const std::string name = "J" + std::to_string(jobs++);
        const std::string templ = "T" + name;
        AddTemplate(templ.c_str(), text);
        COrder* order = AddOrder(name.c_str(), templ.c_str());
        EXPECT_EQ(order->Assign(false, false, 0, true), POrder::kPrepared) << Attribute(*order, "LastError");
        return order;
    }
    static void Draw(COrder& order, CRecordingMarkDC& dc) { EXPECT_TRUE(order.Draw(&dc)); }

    CVarList list;
    int jobs = 0;
};

TEST_F(VariableDataTest, EveryChangeDrawsWhatAFreshJobDraws)
{
    const int kValues = 8;
    unsigned seed = 20240611;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
        std::mt19937 random(seed++);
        const std::vector<int> lengths = Lengths(c.values, random, kValues);
        std::vector<std::string> values;
        for (int length : lengths)
            values.push_back(Value(c.values, length, random));
        int longest = 0;
        for (const std::string& v : values)
            longest = std::max(longest, static_cast<int>(v.size()));
        auto text = [&](const std::string& v) { return c.before + Field(longest, v) + c.after; };

        COrder* live = Job(text(values.front()));
        const std::string liveName = "J" + std::to_string(jobs - 1);
        for (const std::string& value : values) {
            SCOPED_TRACE("value \"" + value + "\"");
            ASSERT_TRUE(list.SetVariable(liveName.c_str(), "v", value.c_str()));
            CRecordingMarkDC want;
            Draw(*Job(text(value)), want);
            ASSERT_FALSE(want.Entries().empty());
            CRecordingMarkDC got;
            Draw(*live, got);
            EXPECT_TRUE(got.Entries() == want.Entries()) << "the job: " << Difference(got, want);
            // The copy a marking draws.
            int result = 0;
            std::unique_ptr<COrder> copy = live->CreateCopy(&db, result, nullptr, nullptr, true);
            ASSERT_TRUE(copy);
            CRecordingMarkDC copied;
            Draw(*copy, copied);
            EXPECT_TRUE(copied.Entries() == want.Entries()) << "its marking copy: " << Difference(copied, want);
        }
    }
}

// A serial without leading zeros that wraps gets shorter: after every marking the job,
// and the copy a marking draws, mark what a job starting at that number marks.
TEST_F(VariableDataTest, SerialsThatWrapDrawWhatAFreshJobDraws)
{
    const std::string places[] = {
        "ABS(5,5) \"SN \" ",
        "ABS(5,45) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) ",
        "ABS(5,45) BC(BC39,0.3,10,10,OFF,DOWN,OFF,1.5,2.5,1) ",
        "ABS(5,45) IDMATRIX(ECC200) ",
    };
    auto text = [](const std::string& place, const std::string& start) {
        return place + "Serial(\"" + start + "\",\"1002\",1,1,nozero,0,9,\"sn\") \" END\"";
    };
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        COrder* live = Job(text(place, "998"));
        for (const char* shown : {"998", "999", "1000", "1001", "1002", "998", "999"}) {
            SCOPED_TRACE(shown);
            CRecordingMarkDC want;
            Draw(*Job(text(place, shown)), want);
            CRecordingMarkDC got;
            Draw(*live, got);
            EXPECT_TRUE(got.Entries() == want.Entries()) << "the job: " << Difference(got, want);
            int result = 0;
            std::unique_ptr<COrder> copy = live->CreateCopy(&db, result, nullptr, nullptr, true);
            ASSERT_TRUE(copy);
            CRecordingMarkDC copied;
            Draw(*copy, copied);
            EXPECT_TRUE(copied.Entries() == want.Entries()) << "its marking copy: " << Difference(copied, want);
            live->MarkingDone(true);
        }
    }
}

}  // namespace
