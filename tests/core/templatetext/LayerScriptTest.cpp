/*
 * Parses LAYER statements with start and end scripts and checks the script files written for them,
 * the flags on the layer record and the lines logged to stderr. The fixture gives each test its
 * own data folder and a database with the header, footer and extension entries. A test may replace
 * an entry with Put, then builds a reader on a Layer text and passes it to Run.
 */
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/PathHelpers.h"
#include "core/templatetext/LayerScripts.h"
#include "tests/core/templatetext/TestReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using qx::test::TestReader;
using qx::test::TryParse;
namespace fs = std::filesystem;

namespace {

class LayerScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data root is set through a free function and so outlives the fixture; TearDown
        // resets it before the temporary folder is removed.
        qx::SetDataRoot(m_dir.file("data"));
        Put("Header", "#!KEVORA\nH");
        Put("Footer", "F");
        Put("Extension", "sh");
    }
    void TearDown() override { qx::SetDataRoot(""); }

    // The database takes over the entry once the insert succeeds, so the unique_ptr has to let go
    // of it. If the insert fails, the ASSERT returns first and the entry is freed here. Putting a
    // name again replaces its text.
    void Put(const char* name, const char* text)
    {
        auto entry = std::make_unique<CTextString>(&m_db);
        entry->SetText(text);
        ASSERT_TRUE(m_db.InsertEntry(entry.get(), "LayerScript", name));
        entry.release();
    }
    static std::string Layer(const std::string& start, const std::string& uid, const std::string& end = "")
    {
        return "LAYER(\"L\",ON,ON,ON,OFF,1,1,1,\"" + start + "\",\"" + end + "\",0,1,0,0,1,\"" + uid + "\")";
    }
    std::string ScriptPath(const std::string& uid, const char* kind) const
    {
        return m_dir.file("data") + "/customscripts/" + uid + "/" + kind + "Script.sh";
    }

    // Parses with script output on or off; returns the layer record 1 and what went to stderr.
    struct Result {
        const qx::LayerRecord* layer = nullptr;
        std::string errors;
    };
    // The record in the result belongs to the reader, so the reader must outlive it. TryParse
    // hands an error back instead of throwing, so the capture of stderr is always closed.
    Result Run(TestReader& r, bool output)
    {
        r.SetScriptOutput(output ? 1 : 0);
        ::testing::internal::CaptureStderr();
        auto outcome = TryParse(r);
        Result result;
        result.errors = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(outcome.error);
        // Looks before calling at(), which would throw for a missing layer; the caller gets null
        // instead.
        result.layer = r.GetLayerMap().count(1) ? r.GetLayerMap().at(1) : nullptr;
        return result;
    }

    qx::test::TempDir m_dir;
    CPerDatabase m_db;
};

TEST_F(LayerScriptTest, WritesTheStartScript)
{
    TestReader r(Layer("S", "u1"), &m_db);
    Result result = Run(r, true);
    ASSERT_NE(result.layer, nullptr);
    // The first header line is only a mark and is not written. Header, script and footer each end
    // with a newline, and one empty line follows.
    EXPECT_EQ(qx::test::ReadAll(ScriptPath("u1", "Start")), "H\nS\nF\n\n");
    EXPECT_EQ(result.layer->m_bHasStartScript, 1);
    EXPECT_EQ(result.layer->m_bHasEndScript, 0);
    EXPECT_EQ(result.layer->m_iScriptHeader, 1);
    EXPECT_FALSE(fs::exists(ScriptPath("u1", "End")));
    EXPECT_EQ(result.errors, "");
    // The record of the layer definition carries the bytes.
    EXPECT_TRUE((*r.GetPathList())[0]->HasStartScript());
}

TEST_F(LayerScriptTest, HeaderWithoutMarkIsKeptWhole)
{
    Put("Header", "H1\nH2");
    TestReader r(Layer("", "u2", "E"), &m_db);
    Result result = Run(r, true);
    EXPECT_EQ(qx::test::ReadAll(ScriptPath("u2", "End")), "H1\nH2\nE\nF\n\n");
    EXPECT_EQ(result.layer->m_iScriptHeader, 0);
    EXPECT_EQ(result.layer->m_bHasEndScript, 1);
}

// A start script that begins with a blank counts as none, even with text after it. Both readers
// use the uid u1, so the single check at the end covers both.
TEST_F(LayerScriptTest, NoFileForABlankScriptOrWithoutOutput)
{
    TestReader blank(Layer(" S", "u1"), &m_db);
    EXPECT_EQ(Run(blank, true).layer->m_bHasStartScript, 0);
    TestReader off(Layer("S", "u1"), &m_db);
    Run(off, false);
    EXPECT_FALSE(fs::exists(ScriptPath("u1", "Start")));
}

TEST_F(LayerScriptTest, RefusedNamesWriteNothingAndLogOneLine)
{
    // The last name has 40 characters and is refused for its length alone.
    for (const char* uid : {"../x", "a/b", "a\\\\b", "..", "abcdefghijabcdefghijabcdefghijabcdefghij"}) {
        SCOPED_TRACE(uid);
        TestReader r(Layer("S", uid), &m_db);
        Result result = Run(r, true);
        ASSERT_NE(result.layer, nullptr);
        EXPECT_EQ(result.layer->m_bHasStartScript, 0);
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
    }
    // This is where customscripts/../x would end up.
    EXPECT_FALSE(fs::exists(m_dir.file("data/x")));
    EXPECT_FALSE(fs::exists(m_dir.file("data/customscripts/a")));

    // The extension becomes part of the file name and is checked as well. The refusal comes before
    // the folder for the uid is created.
    Put("Extension", "/../../evil");
    TestReader r(Layer("S", "u1"), &m_db);
    Result result = Run(r, true);
    EXPECT_EQ(result.layer->m_bHasStartScript, 0);
    EXPECT_FALSE(fs::exists(m_dir.file("data/customscripts/u1")));
}

TEST_F(LayerScriptTest, AnUnwritableFolderLeavesTheByteClear)
{
    fs::create_directories(m_dir.file("data"));
    // A plain file in the place of the folder makes creating anything below it fail.
    qx::test::WriteAll(m_dir.file("data/customscripts"), "a file where the folder should be");
    TestReader r(Layer("S", "u1", "E"), &m_db);
    Result result = Run(r, true);
    ASSERT_NE(result.layer, nullptr);
    EXPECT_EQ(result.layer->m_bHasStartScript, 0);
    EXPECT_EQ(result.layer->m_bHasEndScript, 0);
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 2);  // one per script
}

// The length limit is 37 characters, which leaves room for the 36 of a hyphenated UUID. An empty
// uid is refused, while an empty extension is accepted.
TEST(LayerScriptNames, Validator)
{
    EXPECT_TRUE(qx::IsSafeScriptUid("a0123456-89ab-cdef-0123-456789abcdef"));
    EXPECT_TRUE(qx::IsSafeScriptUid("A_b-9"));
    EXPECT_TRUE(qx::IsSafeScriptUid(std::string(37, 'x')));
    for (const char* bad : {"", "..", "a.b", "a/b", "a\\b", "a b", "\xc3\xa9"})
        EXPECT_FALSE(qx::IsSafeScriptUid(bad)) << bad;
    EXPECT_FALSE(qx::IsSafeScriptUid(std::string(38, 'x')));
    EXPECT_TRUE(qx::IsSafeScriptExtension("sh"));
    EXPECT_TRUE(qx::IsSafeScriptExtension(""));
    for (const char* bad : {"..", "s/h", "s\\h", "a.b"})
        EXPECT_FALSE(qx::IsSafeScriptExtension(bad)) << bad;
}

}  // namespace
