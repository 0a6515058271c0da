/*
 * Checks the calls that set variables, the device clock, the window and the centre, mostly through
 * the exact request they send. Variable values can be sent singly or gathered by SetVarList into a
 * pending list, which SetVarListApply sends as one request. Failures arrive in two ways: as a
 * negative result code, or as a thrown AutomationError whose number RaisedNumber extracts. As in
 * any scripted session, requests are queued before Open and the calls must follow in the same
 * order.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <functional>

#include "client/api/CQuorvantix.h"
#include "client/engine/AutomationError.h"
#include "tests/client/api/ApiSession.h"

namespace qx::client {
namespace {

using test::ApiSession;

// Turns a thrown AutomationError into its number so that it can be compared like a result. 0 means
// the call returned normally, and its return value is dropped; any other exception type passes
// through and fails the test.
int32_t RaisedNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const AutomationError& e) {
        return e.number;
    }
    return 0;
}

// Follows one pending list through its life: entries gather without being sent, a successful apply
// empties the list, and a refused apply keeps it for another try. Databases 0, 1 and 2 appear as
// online, offline and actual.
TEST(VariablesTest, PendingList) {
    ApiSession s;
    s.server.Expect("000000059:SetVarList:online:T1:Serial:V1:100:DateOffset:D1: 14:days:").Reply(":ACK:");
    s.server.ExpectBody(":SetVarList:offline:T1:Prompt:P1:000004:ab:c:").Reply(":Error:2:");
    s.server.ExpectBody(":SetVarList:offline:T1:Prompt:P1:000004:ab:c:").Reply(":ACK:");
    s.server.ExpectBody(":SetVarList:actual:T1::").Reply(":Error:2:");
    s.Open();
    // Logging must be on before the first SetVarList, as that call sends nothing and the log is
    // where its entry shows up.
    s.q.put_m_bDoLog(true);
    std::string v100 = "100", two = "2";
    EXPECT_EQ(s.q.SetVarList(2, "V1", v100), 1);
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(s.state.LogFolder()))
        log += qx::test::ReadAll(entry.path().string());
    // The digits after the i are the length of the logged text: SETVARLIST, a space and
    // Serial:V1:100 make 24 characters.
    EXPECT_NE(log.find("i000000024SETVARLIST Serial:V1:100"), std::string::npos) << log;
    // Unit 7 is weeks sent as days: 2 becomes 14, written with a leading blank in place of a plus
    // sign. The caller's string stays 2.
    EXPECT_EQ(s.q.SetVarList(4, "D1", two, 7), 1);
    EXPECT_EQ(two, "2");
    EXPECT_EQ(s.q.SetVarListApply(0, "T1"), 1);
    std::string prompt = "ab:c";
    EXPECT_EQ(s.q.SetVarList(3, "P1", prompt), 1);
    EXPECT_EQ(s.q.SetVarListApply(1, "T1"), -20002);
    EXPECT_EQ(s.q.SetVarListApply(1, "T1"), 1);  // sent again
    EXPECT_EQ(s.q.SetVarListApply(2, "T1"), -20002);  // an empty list still goes
    EXPECT_EQ(s.q.SetVarList(2, "V", v100), 1);
    EXPECT_EQ(s.q.SetVarListApply(5, "T1"), -20008);  // empties the list, sends nothing
    EXPECT_EQ(s.q.SetVarListClear(), 1);
    s.ExpectScriptDone();
}

// Checks single list entries, one session per row. A refused or raising call must also leave the
// earlier entries of the list untouched.
TEST(VariablesTest, ListEntries) {
    struct Row {
        int16_t type;
        std::string value;
        int16_t unit;
        std::string entry;  // empty: refused
        int32_t result;     // code, or the number raised
        bool raises;
    };
    // A prompt carries its length in bytes, padded to at least six digits: ab:c gives 000004, the
    // two-byte UTF-8 character 000002, and 1234567 bytes simply take seven digits. Dates accept
    // units 7 and 8 here but not 10, times accept 10 and 12 but not 6, and a serial ignores its
    // unit. 5000 weeks would be 35000 days, beyond a 16-bit integer, which raises 6; text that is
    // not a number raises 13.
    const Row rows[] = {
        {3, "ab:c", 0, "Prompt:N:000004:ab:c", 1, false},
        {3, "\xC3\xA4", 0, "Prompt:N:000002:\xC3\xA4", 1, false},
        {3, std::string(1234567, 'x'), 0, "Prompt:N:1234567:" + std::string(1234567, 'x'), 1, false},
        {5, "5", 12, "TimeOffset:N:5:hours", 1, false},
        {5, "5", 10, "TimeOffset:N:5:sec", 1, false},
        {4, "3", 8, "DateOffset:N:3:months", 1, false},
        {4, "-2", 7, "DateOffset:N:-14:days", 1, false},
        {2, "7", 99, "Serial:N:7", 1, false},
        {1, "7", 0, "", -20014, false},
        {4, "2", 10, "", -20016, false},
        {5, "2", 6, "", -20016, false},
        {4, "5000", 7, "", 6, true},
        {4, "x", 7, "", 13, true},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        ApiSession s;
        // For a refused row the request must hold just the earlier entry Serial:A:1, which proves
        // that the failed call added nothing.
        const std::string body = ":SetVarList:online:T:" + std::string(row.entry.empty() ? "Serial:A:1" : row.entry) + ":";
        s.server.ExpectBody(body).Reply(":ACK:");
        s.Open();
        std::string one = "1", value = row.value;
        ASSERT_EQ(s.q.SetVarList(2, "A", one), 1);
        // Where the row should succeed, the helper entry is cleared first so that the new entry
        // stands alone.
        if (!row.entry.empty()) {
            ASSERT_EQ(s.q.SetVarListClear(), 1);
        }
        if (row.raises) {
            EXPECT_EQ(RaisedNumber([&] { s.q.SetVarList(row.type, "N", value, row.unit); }), row.result);
        } else {
            EXPECT_EQ(s.q.SetVarList(row.type, "N", value, row.unit), row.result);
        }
        EXPECT_EQ(s.q.SetVarListApply(0, "T"), 1);  // the list as it should be
        s.ExpectScriptDone();
    }
}

// Covers the calls that send one value at once, and reading the device clock back.
TEST(VariablesTest, SingleValuesAndClock) {
    ApiSession s;
    s.server.ExpectBody(":SetDate:V:days: 14:").Reply(":ACK:");
    s.server.ExpectBody(":SetDate:V:months:-3:").Reply(":ACK:");
    s.server.ExpectBody(":SetTime:V:min: 5:").Reply(":ACK:");
    s.server.ExpectBody(":SetSerial:V:1000:").Reply(":Error:16:");
    // SetVar and SetVarPrompt send the same request, hence two equal expectations.
    s.server.ExpectBody(":SetExternText:V:a:b:").Reply(":ACK:");
    s.server.ExpectBody(":SetExternText:V:a:b:").Reply(":ACK:");
    s.server.ExpectBody(":SetLaserDate:2024:2:29:").Reply(":ACK:");
    s.server.ExpectBody(":SetLaserTime:23:5:0:").Reply(":Error:39:");
    s.server.Expect("000000018:GetLaserDateTime:").Reply(":SendLaserDateTime:2008:5:17:1:2:3:");
    s.server.ExpectBody(":GetLaserDateTime:").Reply(":Error:3:");
    s.server.ExpectBody(":GetLaserDateTime:").Reply(":SendLaserDateTime:2009:x:17:1:2:3:");
    s.Open();
    int16_t minutes = 11, hours6 = 6;
    EXPECT_EQ(s.q.SetVarDate("V", 2, 7), 1);
    EXPECT_EQ(s.q.SetVarDate("V", -3, 8), 1);
    EXPECT_EQ(s.q.SetVarDate("V", 2, 10), -20016);
    // 5000 times 7 exceeds the 16-bit range, so this raises before sending and has no request in
    // the script.
    EXPECT_EQ(RaisedNumber([&] { s.q.SetVarDate("V", 5000, 7); }), 6);
    EXPECT_EQ(s.q.SetVarTime("V", 5, minutes), 1);
    EXPECT_EQ(minutes, 11);
    EXPECT_EQ(s.q.SetVarTime("V", 5, hours6), -20016);
    EXPECT_EQ(s.q.SetVarSerial("V", 1000), -20016);
    EXPECT_EQ(s.q.SetVar("V", "a:b"), 1);
    EXPECT_EQ(s.q.SetVarPrompt("V", "a:b"), 1);
    EXPECT_EQ(s.q.SetLaserDate(2024, 2, 29), 1);
    EXPECT_EQ(s.q.SetLaserTime(23, 5, 0), -20039);
    int16_t f[6] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(s.q.GetLaserDateTime(f[0], f[1], f[2], f[3], f[4], f[5]), 1);
    EXPECT_EQ(std::vector<int16_t>(f, f + 6), (std::vector<int16_t>{2008, 5, 17, 1, 2, 3}));
    EXPECT_EQ(s.q.GetLaserDateTime(f[0], f[1], f[2], f[3], f[4], f[5]), -20003);
    // An error reply leaves all six outputs at their former values.
    EXPECT_EQ(std::vector<int16_t>(f, f + 6), (std::vector<int16_t>{2008, 5, 17, 1, 2, 3}));
    // The month field x cannot be converted. The fields are stored one after the other, so the
    // year of this reply has already replaced 2008 when the error is raised.
    EXPECT_EQ(RaisedNumber([&] { s.q.GetLaserDateTime(f[0], f[1], f[2], f[3], f[4], f[5]); }), 13);
    EXPECT_EQ(f[0], 2009);  // stored before the bad field
    s.ExpectScriptDone();
}

// Runs under a German locale, whose decimal separator is a comma, to show that coordinates still
// go out with a point. The name is copied into a string because setlocale may reuse its buffer on
// the next call.
TEST(VariablesTest, WindowPreviewAndCentre) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Row {
        std::function<int32_t(CQuorvantix&)> call;
        std::string body;
        std::string reply;
        int32_t result;
    };
    // Coordinates carry a blank for a missing minus sign, as in 12.5 against -3.25. Large values
    // are written out, so 1e6 becomes 1000000, and negative zero loses its sign. Center and
    // SetCenter send the same request.
    const Row rows[] = {
        {[](CQuorvantix& q) { return q.SetWindowState(0); }, ":MinimizeWnd:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.SetWindowState(1); }, ":MaximizeWnd:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.SetWindowState(2); }, ":RestoreWnd:", ":Error:59:", -20059},
        {[](CQuorvantix& q) { return q.SetUIServiceMode(true); }, ":UIServiceMode:1:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.SetUIServiceMode(false); }, ":UIServiceMode:0:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.ShowPreview(1); }, ":ShowPreview:1:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.SetPreviewSource(0); }, ":SetPreviewSource:0:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.ShowMarkingDlg(); }, ":ShowMarkingDlg:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.ShowTemplateDlg(); }, ":ShowTemplateDlg:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.SetCenter(); }, ":CenterXY: 0: 0:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.SetCenter(12.5, -3.25); }, ":CenterXY: 12.5:-3.25:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.Center(12.5, -3.25); }, ":CenterXY: 12.5:-3.25:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.SetCenter(0.5, 1e6); }, ":CenterXY: 0.5: 1000000:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.SetCenter(-0.0, 0.1); }, ":CenterXY: 0: 0.1:", ":ACK:", 1},
    };
    ApiSession s;
    s.server.Expect("000000016:CenterXY: 0: 0:").Reply(":ACK:");
    for (const Row& row : rows) s.server.ExpectBody(row.body).Reply(row.reply);
    s.Open();
    EXPECT_EQ(s.q.SetCenter(), 1);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i << " " << rows[i].body);
        EXPECT_EQ(rows[i].call(s.q), rows[i].result);
    }
    // NaN and infinity have no written form in the request, so both calls raise 6 and nothing is
    // scripted for them.
    EXPECT_EQ(RaisedNumber([&] { s.q.SetCenter(std::nan(""), 0); }), 6);
    EXPECT_EQ(RaisedNumber([&] { s.q.Center(0, INFINITY); }), 6);
    s.ExpectScriptDone();
    // The locale belongs to the whole process, so it is put back for the tests that run later.
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace qx::client
