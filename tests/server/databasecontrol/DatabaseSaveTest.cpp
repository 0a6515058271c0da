// Saving the connection's database, writing it to files of the three forms, deleting files.
#include "tests/server/databasecontrol/WholeDatabaseFixture.h"

#include <csignal>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// Looks at the content, not the name: a gzip stream starts with the bytes 1f and 8b. The size
// check keeps both index accesses in range for an empty or very short file.
bool IsGzip(const std::string& path)
{
    const std::string bytes = ReadAll(path);
    return bytes.size() > 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
}

// Runs the call with every file write past 1 MiB failing, as on a full disk.
template <class F>
bool WithFullDisk(F&& call)
{
    // Without this the first write past the limit would end the test process through SIGXFSZ
    // instead of returning an error to the code under test.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old {};
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // bool does not allow.
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limited = old;
    limited.rlim_cur = 1 << 20;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool result = call();
    // Limit and handler are restored before returning, as the limit also covers the files the test
    // itself writes. The hard limit was left alone, so raising the soft one is permitted.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

using SaveTest = WholeDatabaseFixture;

TEST_F(SaveTest, ExportWritesTheFormItsNameAsksForAndReadsBackEqual)
{
    Database content;
    FillSixCategories(content);
    OpenLocal(content, dir.file("open.gz"));
    const std::string folderBefore = Live().GetFolder();
    const struct {
        std::string name;     // given to the export
        std::string written;  // the file that must appear
        bool gzip;
        bool ownFiles;  // the fonts and the logo as files of their own beside it
    } cases[] = {
        {"/backup", "/backup.gz", true, false},
        {"/backup.YDB", "/backup.YDB.gz", true, false},
        {"/x.tpl", "/x.tpl", false, false},
        {"/X.TPL", "/X.TPL", false, false},
        {"/y.GZ", "/y.GZ", true, false},
        {"/x.gz~", "/x.gz~", true, true},
        {"/sub/deeper/z", "/sub/deeper/z.gz", true, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case gets a folder that does not exist yet, which the export has to create; own
        // files of one case cannot be mistaken for those of another.
        const std::string d = dir.file("d" + std::to_string(i));
        const bool changed = i % 2 == 0;  // either way, an export leaves the flag as it was
        Live().SetChanged(changed);
        ASSERT_TRUE(Control().WriteDatabaseFile(d + c.name));
        // The variable block is stored first, which stamps the entries anew.
        const auto expected = EntryRecords(Live());
        const std::string written = d + c.written;
        ASSERT_TRUE(fs::exists(written));
        if (c.written != c.name) {
            EXPECT_FALSE(fs::exists(d + c.name));
        }
        EXPECT_EQ(IsGzip(written), c.gzip);
        for (const char* own : {"/STAND-1L.fn.gz", "/F2.fn.gz", "/lg.lgo.gz"})
            EXPECT_EQ(fs::exists(d + own), c.ownFiles) << own;
        if (!c.gzip) {
            EXPECT_EQ(ReadAll(written), PlainStream(Live()));
        }
        EXPECT_EQ(FileRecords(written), expected);
        EXPECT_EQ(Live().IsChanged(), changed);
        // An export goes to another folder, but the database must still look for its own files
        // where it was opened.
        EXPECT_EQ(Live().GetFolder(), folderBefore);
    }
    // The fonts and the logo of the file with own files come from beside it.
    const std::string apart = dir.file("d5");
    // Ties the folder d5 to its row, so a case inserted above stops the test here instead of
    // moving the check to a different file.
    ASSERT_EQ(cases[5].name, "/x.gz~");
    // With its file moved away the font F2 can no longer be read, which proves that the database
    // file holds no copy of it. Either a failed read or a database without F2 is accepted.
    fs::rename(apart + "/F2.fn.gz", apart + "/F2.moved");
    Database back;
    EXPECT_FALSE(CDBFile::ReadDatabase(back, apart + "/x.gz~") && back.GetEntry("Font", "F2"));
}

// Unlike an export, a save keeps the name the connection opened: a.ydb is written compressed and
// still gets no .gz. Of the four names only c.tpl stays plain.
TEST_F(SaveTest, LocalSaveRewritesTheFileTheConnectionOpened)
{
    for (const std::string name : {"a.ydb", "b.gz", "c.tpl", "d.db"}) {
        SCOPED_TRACE(name);
        Database content;
        FillSixCategories(content);
        const std::string path = dir.file(name);
        OpenLocal(content, path);
        ASSERT_TRUE(Live().EraseEntry("Order", "S1", true));
        Live().SetChanged();
        ASSERT_TRUE(Control().Save());
        EXPECT_FALSE(Live().IsChanged());
        EXPECT_FALSE(fs::exists(path + ".gz"));
        EXPECT_EQ(IsGzip(path), name != "c.tpl");
        const auto saved = FileRecords(path);
        EXPECT_EQ(saved, EntryRecords(Live()));
        // One entry that must be gone and one that must be there show that the file holds the
        // state after the erasure, not the one it was opened with.
        EXPECT_EQ(saved.count("Order/S1"), 0u);
        EXPECT_EQ(saved.count("Order/J1"), 1u);
        // The connection opens what it saved.
        bool filling = false, matrix = false;
        ASSERT_TRUE(connection->Connect("Database", path, filling, matrix));
        EXPECT_EQ(EntryRecords(Live()), saved);
    }
}

TEST_F(SaveTest, AWriteFailingHalfWayKeepsThePreviousFileAndTheFlag)
{
    Database content;
    FillSixCategories(content);
    // 4 MiB of content, against the 1 MiB that WithFullDisk lets through, makes the write break
    // off in the middle.
    AddNoise(content, 4 << 20);
    const std::string open = dir.file("open.gz");
    OpenLocal(content, open);
    const struct {
        // The row old2.gz is exported as old2, so the file at risk is the one under the completed
        // name. The last row has no export name and saves over the opened file itself.
        const char* target;  // the file that already exists; empty: the local save
        const char* exportName;
    } cases[] = {{"old.gz", "old.gz"}, {"plain.tpl", "plain.tpl"}, {"apart.gz~", "apart.gz~"}, {"old2.gz", "old2"},
                 {"open.gz", nullptr}};
    // Own files of an earlier save apart: a failed one keeps them too.
    for (const char* own : {"STAND-1L.fn.gz", "F2.fn.gz", "lg.lgo.gz"})
        WriteAll(dir.file(own), std::string("the previous ") + own);
    // Maps each file name to its bytes, so comparing two results shows a file that was added,
    // removed or altered.
    const auto folderContent = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            files[entry.path().filename().string()] = ReadAll(entry.path().string());
        return files;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string target = dir.file(c.target);
        if (c.exportName)
            WriteAll(target, "the previous content");
        const std::string before = ReadAll(target);
        // A target that could not be read would be empty both before and after and make the
        // comparison below worthless.
        ASSERT_FALSE(before.empty());
        const auto folderBefore = folderContent();
        Live().SetChanged(true);
        const bool written = WithFullDisk([&] {
            return c.exportName ? Control().WriteDatabaseFile(dir.file(c.exportName)) : Control().Save();
        });
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadAll(target), before);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print the whole folder, megabytes
        // of it, on a difference.
        EXPECT_TRUE(folderContent() == folderBefore);
        EXPECT_TRUE(Live().IsChanged());
    }
    // Nothing half-written is left beside them: only the files of the cases and own files.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.find(".tmp") == std::string::npos) << name;
    }
}

TEST_F(SaveTest, OnlineSaveSendsSAndCountsAnyAnswer)
{
    OpenOnline();
    // An error text counts as a successful save just like "1"; a missing answer alone is a failure
    // and leaves the flag set. That row closes the connection, so it has to be the last.
    const struct {
        std::string reply;
        bool close;  // no answer: the connection goes
        bool result;
    } cases[] = {{"1", false, true}, {"0 E10110 not saved", false, true}, {"", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        sim->Recorder().Clear();
        sim->Script("S:", {c.reply, false, c.close});
        Live().SetChanged(true);
        EXPECT_EQ(Control().Save(), c.result);
        EXPECT_EQ(Live().IsChanged(), !c.result);
        const auto sent = Sent("cmd");
        EXPECT_NE(std::find(sent.begin(), sent.end(), SimFramed("S:")), sent.end());
    }
}

TEST_F(SaveTest, NothingIsWrittenWithoutAConnectionOrAName)
{
    // Nothing is open yet, so both calls have no database to write. The empty name at the end is
    // refused although a connection exists.
    EXPECT_FALSE(Control().Save());
    EXPECT_FALSE(Control().WriteDatabaseFile(dir.file("none.gz")));
    EXPECT_FALSE(fs::exists(dir.file("none.gz")));
    Database content;
    FillSixCategories(content);
    OpenLocal(content, dir.file("open.gz"));
    EXPECT_FALSE(Control().WriteDatabaseFile(""));
}

TEST_F(SaveTest, DeleteFilesRemovesTheMatchesOnly)
{
    const std::string d = dir.file("del");
    fs::create_directories(d + "/sub.gz1");
    for (const char* name : {"a.gz1", "b.gzx", "a.gz", "keep.txt", ".hidden.gz1"})
        WriteAll(d + "/" + name, "x");
    WriteAll(dir.file("target.gz1"), "outside");
    fs::create_symlink(dir.file("target.gz1"), d + "/link.gz2");
    // Sets mode 0750 explicitly, so the comparison after the deletion has a known value to find
    // again.
    fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const auto permsBefore = fs::status(d).permissions();

    // The question mark stands for exactly one character: a.gz1, b.gzx and link.gz2 match, a.gz
    // does not. A name starting with a dot and the folder sub.gz1 stay although their endings fit.
    EXPECT_TRUE(CDatabaseControl::DeleteFiles(d, "*.gz?"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(d))
        left.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".hidden.gz1", "a.gz", "keep.txt", "sub.gz1"}));
    EXPECT_EQ(ReadAll(dir.file("target.gz1")), "outside");  // the link went, not what it names
    EXPECT_EQ(fs::status(d).permissions(), permsBefore);

    // No match and a missing folder both count as success, as nothing is left to delete; an empty
    // folder name is an error.
    EXPECT_TRUE(CDatabaseControl::DeleteFiles(d, "*.none"));
    EXPECT_TRUE(CDatabaseControl::DeleteFiles(dir.file("missing"), "*"));
    EXPECT_FALSE(CDatabaseControl::DeleteFiles("", "*"));
}

}  // namespace
}  // namespace qx::test
