#pragma once
// The cases of what a job marks after a change of variable data, for the test
// (VariableDataTest) and the fuzz target (fuzz/orders_variabledata), and the database of
// jobs they are made in: a stroke font, a parameter set "PS" and a configuration "C".
// Free of gtest, so that the fuzz target can use it.
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/orders/CVarList.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/RecordingMarkDC.h"
#include "tests/support/TestFonts.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qx::test::variabledata {

// Values a field of the case may take: `length` characters drawn from `alphabet`, or
// what `make` builds of them.
struct ValueKind {
    std::string alphabet;
    int shortest;
    int longest;
    std::function<std::string(const std::string&)> make = nullptr;
};

inline const std::string kDigits = "0123456789";
inline const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline const std::string kCode39 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-. $/+%";
// Printable ASCII without the quote and the Code 128 escape.
inline const std::string kAscii = "!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}";

// The mod-10 check digit of GTIN digits.
inline char Gs1Check(const std::string& digits)
{
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// A GS1 element string: a GTIN and a lot of the drawn characters.
inline std::string Gs1WithLot(const std::string& lot)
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

inline std::string Field(int longest, const std::string& value)
{
    std::string quoted;
    for (char c : value)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return "Prompt(" + std::to_string(longest) + ",\"" + quoted + "\",\"v\")";
}

inline std::vector<Case> Cases()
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
        {"RSS14SO", at + "BC(RSS14SO,0.3,10,10,OFF,NONE,OFF,1.5,0.2) ", "", {kDigits, 1, 13}},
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
        // Ring texts whose layout reads the text's length: aligned at the end with a
        // spacing, and spread.
        {"ring right, spaced", "ABS(20,20) RADIUS(30) SPACING(d2) ALIGN(RIGHT) RING(IN,90) ", " \"!\"",
         {kUpper, 1, 16}},
        {"ring block", "ABS(20,20) RADIUS(30) ALIGN(BLOCK) RING(OUT,0,180) \"<\" ", " \">\"", {kUpper, 1, 16}},
    };
    return cases;
}

// Where two drawings part: the first step that differs, with its neighbours.
inline std::string Difference(const CRecordingMarkDC& got, const CRecordingMarkDC& want)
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

// Jobs in a database of their own, made from template texts, their prompt "v" set as a
// client sets it, and drawn into a marking device.
class Jobs {
public:
    Jobs()
    {
        qx::InstallMessageCatalogue();
        qx::test::AddTickFont(m_db);
        auto* set = new CParameterSet(&m_db);
        for (int i = 1; i <= 2; ++i)
            set->SetParameter(set->NewParameter(), i);
        m_db.InsertEntry(set, "PSet", "PS");
        auto* conf = new CProductConf(&m_db);
        conf->SetAttribute("Mode", "0");
        conf->SetAttribute("Angle", "0");
        m_db.InsertEntry(conf, "Product", "C");
        m_list.SetDatabase(&m_db);
        m_list.SetAutoStore(false);
    }
    CPerDatabase& Database() { return m_db; }
    // A job named "J<n>" on a template of `text`; null when it does not prepare.
    COrder* Make(const std::string& text, std::string* name = nullptr)
    {
        const std::string job = "J" + std::to_string(m_iJobs++);
        const std::string templ = "T" + job;
        auto* t = new CTemplate(&m_db, text.c_str(), static_cast<int>(text.size()));
        if (!m_db.InsertEntry(t, "Template", templ.c_str()))
            return nullptr;
        auto* order = new COrder(&m_db);
        order->SetTemplateName(templ.c_str());
        order->SetParameterName("PS");
        order->SetConfigName("C");
        if (!m_db.InsertEntry(order, "Order", job.c_str()) || order->Assign(false, false, 0, true) != POrder::kPrepared)
            return nullptr;
        if (name != nullptr)
            *name = job;
        return order;
    }
    // The prompt "v" of job `name` takes `value` as a client sets it; false when refused.
    bool Set(const std::string& name, const std::string& value)
    {
        return m_list.SetVariable(name.c_str(), "v", value.c_str());
    }
    // Drawn as a marking draws: the device holds the job's parameter set, so that codes
    // draw their modules in its line width (without one they draw their box's diagonal).
    static bool Draw(COrder& order, CRecordingMarkDC& dc)
    {
        order.PrimeDevice(&dc);
        return order.Draw(&dc);
    }

private:
    CPerDatabase m_db;
    CVarList m_list;
    int m_iJobs = 0;
};

}  // namespace qx::test::variabledata
