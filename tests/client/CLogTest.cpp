/*
 * Checks the log writer against a temporary folder and a clock moved by hand, so that file names,
 * time stamps and sizes can be compared exactly. The fixture sets the environment and the time
 * before a case builds its CLog; the case then writes lines and reads the files back. The cases
 * cover the first switch-on, the line forms, the change of files and a folder that is missing.
 */
#include "client/engine/CLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "client/engine/AutomationError.h"
#include "tests/client/ManualClock.h"
#include "tests/support/TestSupport.h"

namespace qx::client {
namespace {

namespace fs = std::filesystem;

// A temporary XDG_STATE_HOME and a clock standing at 2016-05-04 15:13:43.
class CLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env.Set("XDG_STATE_HOME", m_state.path().string());
        m_clock.SetLocal(2016, 5, 4, 15, 13, 43);
    }
    fs::path Folder() const { return m_state.path() / "quorvantix" / "qxc_log"; }
    std::string File(const std::string& name) const { return qx::test::ReadAll((Folder() / name).string()); }

    qx::test::TempDir m_state;
    qx::test::ScopedEnv m_env;
    test::ManualClock m_clock;
};

TEST_F(CLogTest, NothingBeforeTheFirstSwitchOn) {
    CLog log;
    log.Log("x", "y");
    log.Log2("x", "y");
    EXPECT_FALSE(fs::exists(m_state.path() / "quorvantix"));
}

TEST_F(CLogTest, FirstSwitchOnStartsTheLogOnce) {
    CLog log;
    // Has no lasting effect: the first switch-on sets the defaults, so 255 is read below.
    log.put_m_iNbLogFiles(7);
    log.put_m_bDoLog(true);
    EXPECT_EQ(log.get_m_sLogDir(), Folder().string());
    EXPECT_EQ(log.get_m_iNbLogFiles(), 255);
    EXPECT_EQ(log.get_m_iLogFileSize(), 1048576);
    // The length 25 covers START, a blank, the date, a blank and the time: 5 + 1 + 10 + 1 + 8.
    const std::string start = "000:00:00.000.000i000000025START 2016-05-04 15:13:43\r\n";
    EXPECT_EQ(File("LOG20160504151343"), start);
    log.put_m_bDoLog(false);
    // Dropped, as the log is off; switching it on again adds no second START line.
    log.Log("x", "y");
    log.put_m_bDoLog(true);
    EXPECT_EQ(File("LOG20160504151343"), start);
}

TEST_F(CLogTest, LineForms) {
    CLog log;
    log.put_m_bDoLog(true);
    // 3723.456789 s are 1 h, 2 min and 3 s, then 456 ms and 789 microseconds, which gives the
    // stamp 001:02:03.456.789.
    m_clock.AdvanceNs(3723456789000);
    log.Log2("c", "abc");
    // One letter but two bytes in UTF-8, hence the length 2. Log2 writes such a length, Log does
    // not.
    log.Log2("c", "\xC3\xA4");
    log.Log("x", "y");
    const std::string text = File("LOG20160504151343");
    const std::string tail = "001:02:03.456.789c000000003abc\r\n"
                             "001:02:03.456.789c000000002\xC3\xA4\r\n"
                             "001:02:03.456.789xy\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(CLogTest, FilesRotateAndWrap) {
    CLog log;
    log.put_m_bDoLog(true);
    log.put_m_iNbLogFiles(2);
    log.put_m_iNbLogFileSize(1025);
    // A file number of 1 and a size of 1024 are ignored, and the earlier 2 and 1025 stay in force.
    log.put_m_iNbLogFiles(1);
    log.put_m_iNbLogFileSize(1024);
    EXPECT_EQ(log.get_m_iNbLogFiles(), 2);
    EXPECT_EQ(log.get_m_iLogFileSize(), 1025);
    // Lines of 100 bytes: 17 of stamp, 1 of channel, 80 of text, CR LF.
    const std::string text(80, 'z');
    std::vector<std::string> names{log.CurrentFileName()};
    for (int i = 0; i < 70; ++i) {
        log.Log("c", text);
        if (log.CurrentFileName() != names.back()) names.push_back(log.CurrentFileName());
    }
    // The 2 is the highest file number, not a count: 002 is followed by 000, which makes a ring of
    // three files that the start file is not part of.
    const std::vector<std::string> expected = {"LOG20160504151343", "001", "002", "000", "001", "002"};
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6), expected);
    // A file is left once above the limit, by at most one line: the start file after its START
    // line (54 bytes) and 10 lines, "001" to "000" after 11 lines each. A file reached again is
    // appended to and, being above the limit, left after one line: of the last 27 lines "001"
    // gets 9.
    EXPECT_EQ(File("LOG20160504151343").size(), 1054u);
    // Of the 70 lines, 10 go to the start file and 33 to the first round; the other 27 give nine
    // to each file, 2000 bytes in the end.
    EXPECT_EQ(File("002").size(), 1100u + 9 * 100);
    EXPECT_EQ(File("001").size(), 1100u + 9 * 100);
    EXPECT_EQ(File("000").size(), 1100u + 9 * 100);
}

TEST_F(CLogTest, WriteFailureRaisesAndTheLogRecovers) {
    CLog log;
    log.put_m_bDoLog(true);
    const fs::path missing = m_state.path() / "gone";
    log.put_m_sLogDir(missing.string());
    try {
        log.Log("x", "y");
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number, kLogWriteError);
        EXPECT_EQ(e.source, "CLog.Log");
    }
    fs::create_directories(missing);
    // The same object goes on once the folder exists, under the same file name. The failed line is
    // not written later, and no START line is added.
    log.Log("x", "y");
    EXPECT_EQ(qx::test::ReadAll((missing / "LOG20160504151343").string()), "000:00:00.000.000xy\r\n");
}

}  // namespace
}  // namespace qx::client
