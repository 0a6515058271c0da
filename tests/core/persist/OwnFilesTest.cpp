/*
 * Tests the split form of a database, in which the bodies of fonts and logos lie in gzip files of
 * their own beside the main file. Most tests fill a Database, write it to a temporary folder,
 * damage or inspect the files, and read them back into a second Database. Reading finds own files
 * through the entry names in the main stream and the folder set on the database. The failure cases
 * check that neither the files on disk nor the content in memory is left half replaced.
 */
#include "core/persist/CDBFile.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "core/persist/OwnFiles.h"
#include "tests/core/persist/DbTestClasses.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using qx::test::TestFont;
using qx::test::TestLogo;

// The asset must really be a TestAsset, as the static_cast checks nothing. A failed ASSERT_TRUE
// leaves just this helper; the calling test runs on. The body ends at its first zero byte.
void AddAsset(CPerDatabase& db, PPersistent* asset, const char* category, const char* name, const char* body)
{
    static_cast<qx::test::TestAsset*>(asset)->m_body = body;
    ASSERT_TRUE(db.InsertEntry(asset, category, name, false));
}

void FillOwnFiles(CPerDatabase& db)
{
    AddAsset(db, new TestFont(&db), "Font", "STAND-1L", "stroke glyph bytes");
    AddAsset(db, new TestFont(&db), "Font", "Second", "second font body");
    AddAsset(db, new TestLogo(&db), "Logo", "Brand", "logo pixel bytes");
    auto* text = new CTextString(&db);
    text->SetText("kept inline");
    db.InsertEntry(text, "Config", "Note", false);
}

// A missing entry and one of another type both give "<missing>", since dynamic_cast turns either
// into null. A comparison then fails with readable text instead of a crash.
std::string Body(CPerDatabase& db, const char* category, const char* name)
{
    auto* asset = dynamic_cast<qx::test::TestAsset*>(db.GetEntry(category, name));
    return asset ? asset->m_body : "<missing>";
}

TEST(OwnFiles, PathHelperRefusesNamesLeavingTheFolder)
{
    // The rule is stricter than path logic needs: two dots in a row are refused anywhere, even in
    // x..y, which could not leave the folder. The explicit length 3 keeps the zero byte and what
    // follows it in the name.
    const struct {
        std::string name;
        bool ok;
    } rows[] = {
        {"STAND-1L", true}, {"a b.c", true},    {"", false},          {"../x", false},      {"..", false},
        {"a/b", false},     {"a\\b", false},    {"x..y", false},      {std::string("a\0b", 3), false},
        {".hidden", true},  {"Schrift ä", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(qx::IsSafeOwnFileName(row.name), row.ok);
        const auto path = qx::OwnFilePath("/data/db", row.name, qx::OwnFileKind::Font);
        EXPECT_EQ(path.has_value(), row.ok);
        if (path) {
            EXPECT_EQ(*path, "/data/db/" + row.name + ".fn.gz");
        }
    }
    // A slash at the end of the folder is not doubled, and without a folder there is no path at
    // all.
    EXPECT_EQ(*qx::OwnFilePath("/data/db/", "L", qx::OwnFileKind::Logo), "/data/db/L.lgo.gz");
    EXPECT_FALSE(qx::OwnFilePath("", "L", qx::OwnFileKind::Logo));
}

TEST(OwnFiles, WrittenApartAndReadBack)
{
    qx::test::TempDir dir;
    Database db;
    FillOwnFiles(db);
    const std::string path = dir.file("lines.gz");
    ASSERT_TRUE(CDBFile::WriteDatabase(db, path, false));

    EXPECT_TRUE(fs::exists(dir.file("STAND-1L.fn.gz")));
    EXPECT_TRUE(fs::exists(dir.file("Second.fn.gz")));
    EXPECT_TRUE(fs::exists(dir.file("Brand.lgo.gz")));
    std::string stream;
    ASSERT_TRUE(CDBFile::ReadFile(path.c_str(), stream));
    EXPECT_EQ(stream.find("stroke glyph bytes"), std::string::npos);
    EXPECT_EQ(stream.find("logo pixel bytes"), std::string::npos);
    // The entry's class and name stay in the main stream; they are what leads the reader to the
    // own file.
    EXPECT_NE(stream.find("TestFont:STAND-1L:\n"), std::string::npos);
    EXPECT_NE(stream.find("kept inline"), std::string::npos);
    std::string own;
    ASSERT_TRUE(CDBFile::ReadFile(dir.file("Brand.lgo.gz").c_str(), own));
    EXPECT_NE(own.find("logo pixel bytes"), std::string::npos);

    Database back;
    std::string error;
    ASSERT_TRUE(CDBFile::ReadDatabase(back, path, &error)) << error;
    EXPECT_EQ(Body(back, "Font", "STAND-1L"), "stroke glyph bytes");
    EXPECT_EQ(Body(back, "Logo", "Brand"), "logo pixel bytes");
    // ReadDatabase takes the folder from the path of the main file.
    EXPECT_EQ(back.GetFolder(), dir.path().string());

    // Kept together: the bodies are in the stream and no own file is needed.
    const std::string together = dir.file("together.gz");
    // A fresh subfolder is needed because the first save already left Brand.lgo.gz in the upper
    // one; there its presence would say nothing about this save.
    fs::create_directory(dir.file("sub"));
    ASSERT_TRUE(CDBFile::WriteDatabase(back, dir.file("sub/together.gz"), true));
    EXPECT_FALSE(fs::exists(dir.file("sub/Brand.lgo.gz")));
    ASSERT_TRUE(CDBFile::ReadFile(dir.file("sub/together.gz").c_str(), stream));
    EXPECT_NE(stream.find("logo pixel bytes"), std::string::npos);
}

TEST(OwnFiles, MissingOwnFileDropsOnlyThatEntry)
{
    qx::test::TempDir dir;
    Database db;
    FillOwnFiles(db);
    const std::string path = dir.file("db.gz");
    ASSERT_TRUE(CDBFile::WriteDatabase(db, path, false));
    fs::remove(dir.file("Second.fn.gz"));

    Database back;
    std::string error;
    // A missing own file is tolerated: the read succeeds and leaves that entry out. Compare the
    // next test, where a file that exists but cannot be unpacked fails the whole read.
    ASSERT_TRUE(CDBFile::ReadDatabase(back, path, &error)) << error;
    EXPECT_EQ(back.GetEntry("Font", "Second"), nullptr);
    EXPECT_EQ(Body(back, "Font", "STAND-1L"), "stroke glyph bytes");
    EXPECT_EQ(Body(back, "Logo", "Brand"), "logo pixel bytes");
}

TEST(OwnFiles, UnreadableOwnFilePassesOnAndKeepsTheContent)
{
    qx::test::TempDir dir;
    Database db;
    FillOwnFiles(db);
    const std::string path = dir.file("db.gz");
    ASSERT_TRUE(CDBFile::WriteDatabase(db, path, false));
    // The bytes start like a gzip header and go on with junk, so the file opens but does not
    // unpack. The length is given because the fourth byte is zero and would end a C string.
    qx::test::WriteAll(dir.file("Brand.lgo.gz"), std::string("\x1f\x8b\x08\x00garbage", 12));

    std::string stream;
    ASSERT_TRUE(CDBFile::ReadFile(path.c_str(), stream));
    Database target;
    // A bare stream carries no path, so the folder must be set before Restore can look for own
    // files.
    target.SetFolder(dir.path().string());
    auto* keep = new CTextString(&target);
    target.InsertEntry(keep, "Config", "Old", false);
    CIStream is(stream);
    try {
        target.Restore(is, true, true);
        FAIL() << "no exception";
    } catch (const PPersistent::Exception& e) {
        EXPECT_EQ(e.code, 1793);
    }
    // Comparing the pointer shows that the old entry itself survived, not a copy. STAND-1L could
    // be read before Brand failed, yet it must not show up either.
    EXPECT_EQ(target.GetEntry("Config", "Old"), keep);
    EXPECT_EQ(target.GetEntry("Font", "STAND-1L"), nullptr);

    std::string error;
    // ReadDatabase reports the same failure as false plus a text with the code, where Restore
    // throws.
    EXPECT_FALSE(CDBFile::ReadDatabase(target, path, &error));
    EXPECT_NE(error.find("1793"), std::string::npos);
    EXPECT_EQ(target.GetEntry("Config", "Old"), keep);
}

TEST(OwnFiles, UnsafeEntryNamesNeverBecomePaths)
{
    qx::test::TempDir dir;
    fs::create_directory(dir.file("db"));
    Database db;
    // InsertEntry accepts the name; the refusal comes when the name would have to become a file,
    // in WriteDatabase and ExportFontsAndLogos alike.
    AddAsset(db, new TestFont(&db), "Font", "../escape", "body");
    EXPECT_FALSE(CDBFile::WriteDatabase(db, dir.file("db/x.gz"), false));
    EXPECT_FALSE(fs::exists(dir.file("escape.fn.gz")));
    EXPECT_FALSE(fs::exists(dir.file("db/x.gz")));
    EXPECT_FALSE(db.ExportFontsAndLogos(dir.file("db")));

    // A split stream naming a file outside the folder: the file is there, but
    // the name is refused before any file is opened.
    Database source;
    AddAsset(source, new TestFont(&source), "Font", "escape", "outside body");
    // Puts a readable font exactly where "../escape" leads from the db folder. Without it, a
    // missing file could be the cause of a failure below.
    ASSERT_TRUE(source.ExportFontsAndLogos(dir.path().string()));
    ASSERT_TRUE(fs::exists(dir.file("escape.fn.gz")));
    const std::string stream = "V33:\nDatabase:0::1:1:0:\n1:\nCDbMap:Font:1:\nTestFont:..%2Fescape:\n"
                               "V1.1:124:5:12:10:5:7:\nV1.1:124:5:12:10:5:7:";
    std::string forged = stream;
    // 11 is the length of "..%2Fescape"; after the swap the stream holds a plain slash in the
    // name.
    forged.replace(forged.find("..%2Fescape"), 11, "../escape");
    Database target;
    target.SetFolder(dir.file("db"));
    CIStream is(forged);
    try {
        target.Restore(is, true, true);
        FAIL() << "no exception";
    } catch (const PPersistent::Exception& e) {
        EXPECT_EQ(e.code, 1793);
    }
    EXPECT_EQ(target.GetEntry("Font", "../escape"), nullptr);
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderContent(const fs::path& folder)
{
    // Keyed by file name, so comparing two maps finds added, removed and changed files at once. It
    // is meant for flat folders, as each entry is read as a file.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = qx::test::ReadAll(entry.path().string());
    return files;
}

// Runs body with every write past 1 MiB failing, as on a full disk.
bool WithFullDiskAt1MiB(const std::function<bool()>& body)
{
    // Passing the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error instead, so it must be set before the limit and put back
    // after it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit limited = old;
    // Lowering just the soft limit allows raising it again afterwards. The limit counts for each
    // file, not for their sum, so small files still get written. The body must return normally, as
    // the restoring calls follow it.
    limited.rlim_cur = 1 << 20;
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool result = body();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

// Text that gzip cannot bring below 1 MiB.
std::string Noise()
{
    // A fixed seed gives the same text on each run. 64 possible values carry 6 bits per byte, so 4
    // MiB hold about 3 MiB of information. The characters run from '0' to 'o', so no zero byte
    // cuts the text when it is passed as a C string.
    std::mt19937 random(11);
    std::string text(4 << 20, ' ');
    for (char& c : text)
        c = static_cast<char>('0' + random() % 64);
    return text;
}

TEST(OwnFiles, FailedSaveApartKeepsThePreviousSet)
{
    qx::test::TempDir dir;
    const std::string path = dir.file("db.gz~");
    {
        Database db;
        FillOwnFiles(db);
        ASSERT_TRUE(CDBFile::WriteDatabase(db, path, false));
    }
    const auto before = FolderContent(dir.path());
    // The main file, two fonts and a logo; the Config note lives in the main file.
    ASSERT_EQ(before.size(), 4u);
    const std::string noise = Noise();

    // The two rows break the save at different points. With a big main file the small own files
    // can all be written, and must still not replace the old ones.
    const struct {
        const char* what;
        bool bigFont;  // else the main file is too big
    } rows[] = {{"the main file fails", false}, {"an own file fails", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Database db;
        AddAsset(db, new TestFont(&db), "Font", "STAND-1L", row.bigFont ? noise.c_str() : "new glyph bytes");
        AddAsset(db, new TestFont(&db), "Font", "Added", "added font body");
        AddAsset(db, new TestLogo(&db), "Logo", "Brand", "new logo bytes");
        auto* text = new CTextString(&db);
        text->SetText(row.bigFont ? "small" : noise);
        db.InsertEntry(text, "Config", "Note", false);
        // The flag must be set beforehand to show that a failed save does not clear it.
        db.SetChanged();

        std::string error;
        EXPECT_FALSE(WithFullDiskAt1MiB([&] { return CDBFile::WriteDatabase(db, path, false, &error); }));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(FolderContent(dir.path()) == before);  // no new, changed or temporary file
        EXPECT_TRUE(db.IsChanged());
    }

    // Without the limit the same kind of save goes through and reads back.
    Database db;
    AddAsset(db, new TestFont(&db), "Font", "STAND-1L", noise.c_str());
    AddAsset(db, new TestLogo(&db), "Logo", "Brand", "new logo bytes");
    std::string error;
    ASSERT_TRUE(CDBFile::WriteDatabase(db, path, false, &error)) << error;
    Database back;
    ASSERT_TRUE(CDBFile::ReadDatabase(back, path, &error)) << error;
    // EXPECT_TRUE on the comparison keeps a mismatch from printing 4 MiB of text twice.
    EXPECT_TRUE(Body(back, "Font", "STAND-1L") == noise);
    EXPECT_EQ(Body(back, "Logo", "Brand"), "new logo bytes");
    // The file of Second still lies in the folder, but no entry names it, so it is not loaded.
    EXPECT_EQ(back.GetEntry("Font", "Second"), nullptr);
    EXPECT_EQ(FolderContent(dir.path()).size(), 4u);  // Second.fn.gz stays as before
}

TEST(OwnFiles, ConvertYdbFileMakesTheFolderForm)
{
    qx::test::TempDir dir;
    Database db;
    FillOwnFiles(db);
    COStream os;
    ASSERT_TRUE(db.Store(os, false));
    // No own file exists at this point, so the bodies the conversion writes can come from this one
    // stream alone.
    qx::test::WriteAll(dir.file("old.ydb"), os.GetString());

    const std::string folder = dir.file("Lines");
    ASSERT_TRUE(CDBFile::ConvertYdbFile(dir.file("old.ydb"), folder));
    // The main file takes its name from the folder.
    EXPECT_TRUE(fs::exists(folder + "/Lines.gz"));
    EXPECT_TRUE(fs::exists(folder + "/STAND-1L.fn.gz"));
    EXPECT_TRUE(fs::exists(folder + "/Brand.lgo.gz"));
    Database back;
    ASSERT_TRUE(CDBFile::ReadDatabase(back, folder + "/Lines.gz"));
    EXPECT_EQ(Body(back, "Font", "Second"), "second font body");

    // An existing folder is refused, so a conversion cannot overwrite one. A missing source must
    // leave no new folder behind, and missing parent folders are not created.
    EXPECT_FALSE(CDBFile::ConvertYdbFile(dir.file("old.ydb"), folder));  // exists already
    EXPECT_FALSE(CDBFile::ConvertYdbFile(dir.file("missing.ydb"), dir.file("Other")));
    EXPECT_FALSE(fs::exists(dir.file("Other")));
    EXPECT_FALSE(CDBFile::ConvertYdbFile(dir.file("old.ydb"), dir.file("no/such/parent")));

    EXPECT_TRUE(DeleteGzFolder(folder));
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
