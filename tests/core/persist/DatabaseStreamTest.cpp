/*
 * Tests writing a database to its text stream and reading it back from memory, from plain and gzip
 * files, and through a device that gives a few bytes at a time. Fill makes the common content and
 * StoreOf turns it into a stream, which a test restores as it is or after spoiling one place. A
 * refused stream must leave the target as it was, so such targets are filled and marked with a
 * version text before the read. BadStreams serves both the block test and the device test, so a
 * row added there is checked in both. Time stamps are fixed, because they are part of the stream.
 */
#include "core/persist/CDBFile.h"
#include "core/persist/CDbIntMap.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CStrDevice.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "core/persist/GzFile.h"
#include "core/persist/IOInterfaces.h"
#include "core/persist/Utf.h"
#include "tests/core/persist/DbTestClasses.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using qx::test::TestFont;
using qx::test::TestLogo;
using qx::test::TestOrder;

// Gives 12 June 2024, 10:05:07 in the counting of struct tm, with years from 1900 and months from
// 0. Stored trailers therefore read 124:5:12:10:5:7.
struct tm Stamp()
{
    struct tm t {};
    t.tm_year = 124;
    t.tm_mon = 5;
    t.tm_mday = 12;
    t.tm_hour = 10;
    t.tm_min = 5;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    return t;
}

// The length is spelt out because the text holds a zero byte, where a plain C string would end.
// The ten bytes include a colon and line ends, which the stream also uses as separators.
const std::string kBinary("a\0b\nc:d\r\n%", 10);

// Several categories, binary text, keys with ':' and line ends, nested maps.
void Fill(CPerDatabase& db)
{
    // The objects are made with new and not deleted here; they are handed over to the database by
    // InsertEntry.
    auto* dynamics = new CTextString(&db);
    dynamics->SetText(kBinary.data(), kBinary.size());
    db.InsertEntry(dynamics, "Config", "Dynamics", false);
    auto* odd = new CTextString(&db);
    odd->SetText("x");
    db.InsertEntry(odd, "Config", "Key:with\ncolon%\t", false);
    auto* font = new TestFont(&db);
    font->m_body = "glyphs of F1";
    db.InsertEntry(font, "Font", "F1", false);
    auto* logo = new TestLogo(&db);
    logo->m_body = "pixels";
    db.InsertEntry(logo, "Logo", "L1", false);
    auto* order = new TestOrder(&db);
    order->m_template = "T";
    db.InsertEntry(order, "Order", "Job1", false);
    auto* messages = new CSysMessage(&db);
    messages->SetMessage("EN", "COrder", "37377", "Job %s missing");
    messages->SetMessage("DE", "COrder", "37377", "Auftrag %s fehlt\n");
    db.InsertEntry(messages, "Message", "Error", false);
    // Only entry 3 is given a text. The one under -1 stays as constructed and puts a negative key
    // into the stream; the larger key goes in first, so the order of the stored keys is not that
    // of insertion.
    auto* indexed = new CDbIntMap(&db);
    (*indexed)[3] = std::make_unique<CTextString>(&db);
    (*indexed)[-1] = std::make_unique<CTextString>(&db);
    static_cast<CTextString&>(*(*indexed)[3]).SetText("three");
    db.InsertEntry(indexed, "Misc", "Index", false);
    db.SetVersionText("9.9");
    // Comes after the insertions, so that the entries are there to be stamped. With differing
    // stamps, streams of two databases filled alike could not be compared.
    db.SetTimeStampAll(Stamp());
}

// A failed store is reported as a test failure but does not stop the caller, who gets whatever was
// written until then.
std::string StoreOf(CPerDatabase& db, bool flag = true)
{
    COStream os;
    EXPECT_TRUE(db.Store(os, flag));
    return os.GetString();
}

TEST(DatabaseStream, ExactLayoutOfASmallDatabase)
{
    Database db;
    auto* text = new CTextString(&db);
    text->SetText("hello");
    db.InsertEntry(text, "Config", "Dynamics", false);
    db.SetVersionText("9.9");
    db.SetTimeStampAll(Stamp());
    const std::string trailer = "V1.1:124:5:12:10:5:7:";
    // The second line holds the length of the version text and the text itself (3, 9.9), the flag
    // given to Store, the split flag and the change count. Next come the number of root entries,
    // the map with its key and count, and the text with key, length and content. The trailer
    // stands three times, from the inside out: for the text, the map and the database.
    EXPECT_EQ(StoreOf(db), "V33:\nDatabase:3:9.9:1:0:" + std::to_string(db.GetChangeCount()) +
                               ":\n1:\nCDbMap:Config:1:\nCTextString:Dynamics:5:hello:" + trailer + "\n" +
                               trailer + "\n" + trailer);
}

// A stored map is in key order, which a reader may count on only as long as it
// holds: keys out of order still restore, and a key that comes again is refused
// wherever it comes.
TEST(DatabaseStream, KeysOutOfOrderRestoreAndRepeatedOnesAreRefused)
{
    const std::string trailer = "V1.1:124:5:12:10:5:7:";
    // Each text is the first letter of its key, so the stored length is 1 in each record and a
    // restored entry can be matched to its key.
    const auto stream = [&](std::initializer_list<const char*> keys) {
        std::string s = "V33:\nDatabase:3:9.9:1:0:1:\n1:\nCDbMap:Config:" + std::to_string(keys.size()) + ":\n";
        for (const char* key : keys)
            s += std::string("CTextString:") + key + ":1:" + key[0] + ":" + trailer + "\n";
        return s + trailer + "\n" + trailer;
    };
    // The repeated key comes directly after itself, after a larger key and after a smaller one.
    // Comparing with just the preceding key would catch A, A but miss A, B, A and B, A, B.
    const struct {
        std::initializer_list<const char*> keys;
        bool ok;
    } cases[] = {
        {{"A", "B", "C"}, true},
        {{"C", "A", "B"}, true},
        {{"B", "C", "A"}, true},
        {{"A", "C", "B", "D"}, true},
        {{"A", "B", "A"}, false},
        {{"B", "A", "B"}, false},
        {{"A", "A"}, false},
    };
    for (const auto& c : cases) {
        const std::string text = stream(c.keys);
        SCOPED_TRACE(text);
        Database db;
        CIStream is(text);
        ASSERT_EQ(db.Restore(is, true, true), c.ok ? 1 : 0) << db.GetRestoreError();
        if (!c.ok) {
            EXPECT_NE(db.GetRestoreError().find("twice in one map"), std::string::npos);
            continue;
        }
        for (const char* key : c.keys) {
            auto* text = dynamic_cast<CTextString*>(db.GetEntry("Config", key));
            ASSERT_NE(text, nullptr) << key;
            EXPECT_STREQ(text->GetText(), std::string(1, key[0]).c_str());
            // Looks the other way, from the object to its key, so the reverse index is checked for
            // maps read out of order as well.
            const std::string* found = db.GetCategory("Config")->FindKey(text);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, key);
        }
        EXPECT_EQ(db.GetCategory("Config")->Count(), static_cast<int>(c.keys.size()));
    }
}

// A read map's reverse index is made when first asked: asked before the changes
// or after them, every entry is found under its key and one taken out is not.
TEST(DatabaseStream, ReadEntriesAreFoundWhetherAskedBeforeOrAfterChanges)
{
    Database written;
    Fill(written);
    const std::string stored = StoreOf(written);
    for (const bool askFirst : {false, true}) {
        SCOPED_TRACE(askFirst ? "asked first" : "changed first");
        Database db;
        CIStream is(stored);
        ASSERT_EQ(db.Restore(is), 1) << db.GetRestoreError();
        std::string category, name;
        // In this round the index exists before the changes, so Take and InsertEntry have to keep
        // it up to date. In the other round it is made after them, from what the map then holds.
        if (askFirst) {
            EXPECT_TRUE(db.FindEntryName(db.GetEntry("Config", "Dynamics"), category, name));
        }
        // The caller owns the object from here on. Keeping it alive also means that `added` cannot
        // be given the same address, which would make the failed lookup below meaningless.
        std::unique_ptr<PPersistent> taken = db.GetCategory("Config")->Take("Dynamics");
        ASSERT_NE(taken, nullptr);
        auto* added = new CTextString(&db);
        ASSERT_TRUE(db.InsertEntry(added, "Config", "Added", false));

        EXPECT_FALSE(db.FindEntryName(taken.get(), category, name));
        // The last row asks for a category itself, which is found under its own key with an empty
        // entry name.
        const struct {
            const PPersistent* object;
            const char* category;
            const char* name;
        } rows[] = {
            {added, "Config", "Added"},
            {db.GetEntry("Config", "Key:with\ncolon%\t"), "Config", "Key:with\ncolon%\t"},
            {db.GetEntry("Order", "Job1"), "Order", "Job1"},
            {db.GetEntry("Misc"), "Misc", ""},
        };
        for (const auto& row : rows) {
            ASSERT_NE(row.object, nullptr) << row.name;
            ASSERT_TRUE(db.FindEntryName(row.object, category, name)) << row.name;
            EXPECT_EQ(category, row.category);
            EXPECT_EQ(name, row.name);
        }
        // A touch raises the count of the category that holds the object, found through the index.
        const std::int64_t config = db.GetCategory("Config")->GetChangeCount();
        // The touched category takes on the newest count of the whole database, while a category
        // not concerned keeps its own.
        db.GetEntry("Order", "Job1")->Touch();
        EXPECT_EQ(db.GetCategory("Order")->GetChangeCount(), db.GetChangeCount());
        EXPECT_EQ(db.GetCategory("Config")->GetChangeCount(), config);
    }
}

TEST(DatabaseStream, RoundTripThroughFileIsByteIdentical)
{
    qx::test::TempDir dir;
    Database db;
    Fill(db);
    const std::string first = StoreOf(db);
    const std::string path = dir.file("db.gz");
    ASSERT_TRUE(CDBFile::WriteDatabase(db, path, true));

    std::string bytes;
    // Must give back the stream itself and not the form it has in the file, so the bytes can be
    // compared with a direct store.
    ASSERT_TRUE(CDBFile::ReadFile(path.c_str(), bytes));
    EXPECT_EQ(bytes, first);
    Database back;
    CIStream is(bytes);
    ASSERT_EQ(back.Restore(is, true, true), 1) << back.GetRestoreError();
    // Storing again and comparing shows that the round trip changed nothing that is written.
    // Something lost in the first store would be missing from both streams, so the checks below
    // look at single values.
    EXPECT_EQ(StoreOf(back), first);

    auto* dynamics = dynamic_cast<CTextString*>(back.GetEntry("Config", "Dynamics"));
    ASSERT_NE(dynamics, nullptr);
    EXPECT_EQ(dynamics->GetView(), kBinary);
    EXPECT_NE(back.GetEntry("Config", "Key:with\ncolon%\t"), nullptr);
    EXPECT_EQ(dynamic_cast<TestFont*>(back.GetEntry("Font", "F1"))->m_body, "glyphs of F1");
    auto* messages = dynamic_cast<CSysMessage*>(back.GetEntry("Message", "Error"));
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(*messages->FindMessage("DE", "COrder", "37377"), "Auftrag %s fehlt\n");
    auto* indexed = dynamic_cast<CDbIntMap*>(back.GetEntry("Misc", "Index"));
    ASSERT_NE(indexed, nullptr);
    // The keys come in ascending order, -1 before 3, though Fill put 3 in first.
    EXPECT_EQ(indexed->GetKeys(), (std::vector<std::int32_t>{-1, 3}));
    EXPECT_STREQ(static_cast<CTextString*>(indexed->Lookup(3))->GetText(), "three");
    EXPECT_STREQ(back.GetVersionText(), "9.9");
    EXPECT_EQ(back.GetFileVersion(), 33);
    // Filling a database by restoring it does not count as a change to be saved.
    EXPECT_FALSE(back.IsChanged());
}

TEST(DatabaseStream, ReadFileTakesPlainAndGzipAlikeAndRefusesEmpty)
{
    qx::test::TempDir dir;
    // The 19 bytes are 5 for the first line, 6 for "plain " with its blank, the zero byte and 7
    // for the rest. The zero shows that reading goes by length and does not stop there.
    const std::string content("V33:\nplain \0 bytes\n", 19);
    qx::test::WriteAll(dir.file("plain.ydb"), content);
    gzFile gz = gzopen(dir.file("packed.gz").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    gzwrite(gz, content.data(), static_cast<unsigned>(content.size()));
    gzclose(gz);
    qx::test::WriteAll(dir.file("empty"), "");
    std::string cut = qx::test::ReadAll(dir.file("packed.gz"));
    // A gzip file ends in eight bytes, four of checksum and four of length. Without the last six
    // the content may still unpack in full but can no longer be checked, so the read must fail.
    cut.resize(cut.size() - 6);
    qx::test::WriteAll(dir.file("cut.gz"), cut);

    std::string bytes;
    EXPECT_TRUE(CDBFile::ReadFile(dir.file("plain.ydb").c_str(), bytes));
    EXPECT_EQ(bytes, content);
    bytes.clear();
    EXPECT_TRUE(CDBFile::ReadFile(dir.file("packed.gz").c_str(), bytes));
    EXPECT_EQ(bytes, content);
    std::unique_ptr<char[]> buffer;
    std::size_t length = 0;
    EXPECT_TRUE(CDBFile::ReadFile(dir.file("packed.gz").c_str(), buffer, length));
    EXPECT_EQ(std::string(buffer.get(), length), content);
    EXPECT_TRUE(CDBFile::ReadCompressed(u"/nonexistent/../x" /* missing */, bytes) == false);
    const std::u16string wide = *Utf8ToWide(dir.file("packed.gz"));
    EXPECT_TRUE(CDBFile::ReadFileW(wide.c_str(), bytes));

    EXPECT_FALSE(CDBFile::ReadFile(dir.file("empty").c_str(), bytes));
    EXPECT_FALSE(CDBFile::ReadFile(dir.file("missing").c_str(), bytes));
    EXPECT_FALSE(CDBFile::ReadFile(dir.file("cut.gz").c_str(), bytes));
    EXPECT_FALSE(CDBFile::ReadFile(dir.path().c_str(), bytes));  // a folder
}

// The assertions return from this helper only. The failure is recorded, but the calling test goes
// on.
void WriteGzip(const std::string& path, const std::string& bytes)
{
    gzFile gz = gzopen(path.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    // Closing writes out what is still buffered along with the gzip trailer, so the file is
    // complete only if this succeeds too.
    ASSERT_EQ(gzclose(gz), Z_OK);
}

// Read in pieces, the file must give all its bytes or a failure: never a part
// of a damaged or oversized file that passes for the whole.
TEST(DatabaseStream, FileInputGivesAllBytesOrFails)
{
    qx::test::TempDir dir;
    std::string content;
    // Long enough to need more than seventy reads of the piece size below, with numbers that jump
    // about so that lost or swapped pieces show.
    for (int i = 0; content.size() < 300000; ++i)
        content += "line " + std::to_string(i * 7919 % 10007) + "\n";
    qx::test::WriteAll(dir.file("plain"), content);
    WriteGzip(dir.file("packed"), content);
    std::string gz = qx::test::ReadAll(dir.file("packed"));
    // The cases aim at the eight closing bytes of the gzip file, the checksum followed by the
    // length. Cutting six leaves half the checksum; cutting two leaves the checksum whole and half
    // the length. The sixth byte from the end belongs to the checksum and the third to the length.
    qx::test::WriteAll(dir.file("cut"), gz.substr(0, gz.size() - 6));
    qx::test::WriteAll(dir.file("cut-in-length"), gz.substr(0, gz.size() - 2));
    std::string badCrc = gz;
    badCrc[badCrc.size() - 6] ^= 0x55;
    qx::test::WriteAll(dir.file("bad-crc"), badCrc);
    std::string badLength = gz;
    badLength[badLength.size() - 3] ^= 0x01;
    qx::test::WriteAll(dir.file("bad-length"), badLength);

    // A limit equal to the size must still give the whole file, and one byte less must fail
    // instead of shortening it. For the packed file the limit is on the unpacked bytes: 100000 is
    // passed long before the end.
    const struct {
        const char* file;
        std::size_t maxBytes;
        bool whole;
    } cases[] = {
        {"plain", content.size(), true},      {"plain", content.size() - 1, false},
        {"packed", content.size(), true},     {"packed", content.size() - 1, false},
        {"packed", 100000, false},            {"cut", content.size(), false},
        {"bad-crc", content.size(), false},   {"bad-length", content.size(), false},
        {"cut-in-length", content.size(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " within " + std::to_string(c.maxBytes));
        qx::FileInput input;
        // Opening succeeds for the damaged files too. What is wrong with them shows only while
        // they are read.
        ASSERT_EQ(input.Open(dir.file(c.file), c.maxBytes), qx::FileReadResult::Ok);
        std::string got;
        std::vector<char> piece(4099);
        int n = 0;
        // Ends on 0 at a proper end and on a negative number after a failure. The two must be told
        // apart, since the pieces already taken may look complete.
        while ((n = input.ReadBlock(piece.data(), static_cast<int>(piece.size()), 0)) > 0)
            got.append(piece.data(), static_cast<std::size_t>(n));
        EXPECT_EQ(n == 0, c.whole);
        EXPECT_EQ(input.Failed(), !c.whole);
        // One byte beyond the limit may be handed out, as it takes that byte to tell a file that
        // is too long from one that just fits.
        EXPECT_LE(got.size(), c.maxBytes + 1);
        if (c.whole) {
            EXPECT_EQ(got, content);
        }
        EXPECT_EQ(input.ReadBlock(piece.data(), 1, 0), c.whole ? 0 : -1);  // stays at its end
    }
    // A file that is not there is reported differently from a path that exists but cannot be read
    // as a file.
    qx::FileInput missing;
    EXPECT_EQ(missing.Open(dir.file("none"), 100), qx::FileReadResult::Missing);
    qx::FileInput folder;
    EXPECT_EQ(folder.Open(dir.path(), 100), qx::FileReadResult::Failed);
}

TEST(DatabaseStream, ReadDatabaseTakesPlainAndGzipFilesAndKeepsTheContentOnABadOne)
{
    qx::test::TempDir dir;
    Database db;
    Fill(db);
    // More than one read window of texts, so records straddle the reads.
    for (int i = 0; i < 700; ++i) {
        auto* text = new CTextString(&db);
        // The letters number from 1500 to 2099 a text, so 700 texts come to at least 1,050,000
        // bytes, just over the 1,048,576 asked for below. Changing lengths keep the records from
        // meeting the window ends in a regular pattern.
        text->SetText(std::string(1500 + i * 7 % 600, static_cast<char>('a' + i % 26)) + std::to_string(i));
        db.InsertEntry(text, "Template", ("T" + std::to_string(i)).c_str(), false);
    }
    // Fill stamped its own entries before these texts were added, so the stamping is repeated to
    // cover them.
    db.SetTimeStampAll(Stamp());
    const std::string good = StoreOf(db);
    ASSERT_GT(good.size(), std::size_t{1} << 20);
    qx::test::WriteAll(dir.file("plain.ydb"), good);
    WriteGzip(dir.file("packed.gz"), good);
    for (const char* name : {"plain.ydb", "packed.gz"}) {
        SCOPED_TRACE(name);
        Database back;
        std::string error;
        ASSERT_TRUE(CDBFile::ReadDatabase(back, dir.file(name), &error)) << error;
        EXPECT_EQ(StoreOf(back), good);
        EXPECT_EQ(back.GetFolder(), dir.path());
    }

    const std::string gz = qx::test::ReadAll(dir.file("packed.gz"));
    std::string badCrc = gz;
    // The damage lies in the checksum, behind all the content. The database may thus be parsed to
    // its end before the file turns out bad, and the target must stay untouched even then.
    badCrc[badCrc.size() - 7] ^= 0x20;
    qx::test::WriteAll(dir.file("bad-crc.gz"), badCrc);
    qx::test::WriteAll(dir.file("cut.gz"), gz.substr(0, gz.size() - 5));
    qx::test::WriteAll(dir.file("empty.ydb"), "");
    qx::test::WriteAll(dir.file("cut.ydb"), good.substr(0, good.size() * 2 / 3));
    qx::test::WriteAll(dir.file("trailing.ydb"), good + "\n\nx");
    // A plain file has no checksum, so "cut.ydb" and "trailing.ydb" are read without trouble and
    // refused for what they contain. The others cannot be read as files, and the error is exactly
    // "cannot read " and the path.
    const struct {
        const char* file;
        bool unreadable;  // the error names the file; else it is the stream's own
    } cases[] = {{"bad-crc.gz", true}, {"cut.gz", true},    {"empty.ydb", true},
                 {"missing", true},    {"cut.ydb", false},  {"trailing.ydb", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Database target;
        Fill(target);
        target.SetVersionText("before");
        target.SetFolder("/earlier");
        std::string error;
        EXPECT_FALSE(CDBFile::ReadDatabase(target, dir.file(c.file), &error));
        EXPECT_EQ(error == "cannot read " + dir.file(c.file), c.unreadable) << error;
        EXPECT_FALSE(error.empty());
        EXPECT_STREQ(target.GetVersionText(), "before");
        // Fill makes no Template category, so finding T0 here would mean that part of the refused
        // file had reached the target.
        EXPECT_EQ(target.GetEntry("Template", "T0"), nullptr);
        EXPECT_NE(target.GetEntry("Config", "Dynamics"), nullptr);
        EXPECT_EQ(target.GetFolder(), "/earlier");
    }
}

// The text in `why` labels the case in the trace, and two tests also compare it to pick out the
// split case. Its wording there has to change together with the row in BadStreams.
struct BadStream {
    const char* why;
    std::string stream;
};

// Streams of the database Fill makes, each spoilt in one way.
std::vector<BadStream> BadStreams(const std::string& good)
{
    // Replaces the first occurrence, so for "V1.1:124" that is the innermost trailer written
    // first. The text sought has to be in the stream: otherwise find gives npos and replace
    // throws.
    auto body = [&](std::string_view replaced, std::string_view by) {
        std::string s = good;
        s.replace(s.find(replaced), replaced.size(), by);
        return s;
    };
    // Keys stand escaped in the stream, with %3A for a colon, which is why the duplicate row
    // searches for the escaped form. A count of 3 for Config makes the reader expect a third entry
    // where the map's own trailer stands, and a version text said to be 9 bytes runs into the
    // fields after it.
    return {
        {"newer file version", body("V33:", "V34:")},
        {"much newer file version", body("V33:", "V99999999999:")},
        {"no header", "Database:0::1:0:0:\n0:\n"},
        {"empty", ""},
        {"bad database line", body("Database:", "Datenbank:")},
        {"version text longer than said", body("Database:3:9.9:", "Database:9:9.9:")},
        {"unknown class", body("CTextString:Dynamics", "CNoSuchClass:Dynamics")},
        {"bad escape in a key", body("Key%3Awith", "Key%3Zwith")},
        {"duplicate key", body("CTextString:Key%3Awith%0Acolon%25%09", "CTextString:Dynamics")},
        {"count too high", body("CDbMap:Config:2:", "CDbMap:Config:3:")},
        {"cut off", good.substr(0, good.size() / 2)},
        {"newer trailer", body("V1.1:124", "V1.2:124")},
        {"garbage after the root", good + "x"},
        {"split without own files allowed", body("9.9:1:0:", "9.9:1:1:")},
    };
}

TEST(DatabaseStream, BadStreamsAreRefusedAndKeepTheContent)
{
    Database db;
    Fill(db);
    const std::string good = StoreOf(db);
    auto body = [&](std::string_view replaced, std::string_view by) {
        std::string s = good;
        s.replace(s.find(replaced), replaced.size(), by);
        return s;
    };
    const std::vector<BadStream> cases = BadStreams(good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Database target;
        Fill(target);
        target.SetVersionText("before");
        CIStream is(c.stream);
        // The second argument is false for the split case alone. That stream differs from the good
        // one just in its split flag, so the refusal has to come from the flag meeting this
        // argument.
        EXPECT_EQ(target.Restore(is, c.why != std::string("split without own files allowed"), true), 0);
        EXPECT_FALSE(target.GetRestoreError().empty());
        EXPECT_STREQ(target.GetVersionText(), "before");
        EXPECT_NE(target.GetEntry("Font", "F1"), nullptr);
        EXPECT_NE(target.GetEntry("Config", "Dynamics"), nullptr);
    }
    Database older;
    // Held in a variable so that the text lives as long as the stream reading it. An older file
    // version has to restore, and GetFileVersion then tells the version read.
    const std::string olderStream = body("V33:", "V20:");
    CIStream is(olderStream);
    EXPECT_EQ(older.Restore(is, true, true), 1) << older.GetRestoreError();
    EXPECT_EQ(older.GetFileVersion(), 20);
}

// A device that hands out at most `step` bytes per read, whatever is asked.
class PieceDevice : public PInputInterface {
public:
    // Keeps a view and no copy, so the text has to outlive the device. The step must be above 0,
    // since a read of 0 bytes means the end.
    PieceDevice(std::string_view data, int step) : m_data(data), m_step(step) {}
    int ReadBlock(char* buffer, int length, int) override
    {
        // The smallest of three limits: the bytes asked for, the step and what is left. Asked for
        // 64 with a step of 3 it gives 3, and at the end it gives 0. m_at never passes the size,
        // so the subtraction cannot wrap.
        const auto n = std::min({static_cast<std::size_t>(length), static_cast<std::size_t>(m_step),
                                 m_data.size() - m_at});
        std::memcpy(buffer, m_data.data() + m_at, n);
        m_at += n;
        return static_cast<int>(n);
    }

private:
    std::string_view m_data;
    int m_step;
    std::size_t m_at = 0;
};

// A database file is parsed as it is read: every stream, good or spoilt, must
// come out the same through a device, wherever its windows and reads end
// (numbers, keys and texts cut at every place) as from one block.
TEST(DatabaseStream, ReadThroughADeviceAsFromOneBlock)
{
    Database db;
    Fill(db);
    const std::string good = StoreOf(db);
    std::vector<BadStream> streams = BadStreams(good);
    streams.push_back({"good", good});
    // Windows smaller than a number or key force the parser to go on across a refill. With 16 and
    // 64 one read can fill the window, with 64 and 3 it takes many, and the last pair holds the
    // stream in one piece.
    const struct {
        std::size_t window;
        int step;
    } reads[] = {{1, 1}, {2, 1}, {3, 2}, {7, 5}, {16, 64}, {64, 3}, {1 << 20, 1 << 20}};
    for (const auto& c : streams) {
        SCOPED_TRACE(c.why);
        const bool ownFiles = c.why != std::string("split without own files allowed");
        // The result from one block is the yardstick. The device reads must return the same and,
        // if the restore succeeds, store the same bytes, so no expected outcome is written down
        // for each stream.
        Database fromBlock;
        CIStream block(c.stream);
        const int expected = fromBlock.Restore(block, ownFiles, true);
        const std::string expectedStore = expected ? StoreOf(fromBlock) : std::string();
        for (const auto& r : reads) {
            SCOPED_TRACE("window " + std::to_string(r.window) + ", reads of " + std::to_string(r.step));
            Database target;
            Fill(target);
            target.SetVersionText("before");
            PieceDevice device(c.stream, r.step);
            CIStream is(device, r.window);
            // Stops the whole test at the first difference, as the check after it depends on both
            // reads having ended alike.
            ASSERT_EQ(target.Restore(is, ownFiles, true), expected) << target.GetRestoreError();
            if (expected)
                EXPECT_EQ(StoreOf(target), expectedStore);
            else
                EXPECT_STREQ(target.GetVersionText(), "before");
        }
    }
}

// A number past 64 bits in any header field or record fails the read for good:
// the ':' read after it must not clear the failure.
TEST(DatabaseStream, NumbersPastTheirRangeAreRefused)
{
    Database db;
    Fill(db);
    const std::string good = StoreOf(db);
    // The stream with the number that starts after the first `after` (searched
    // from `from`) replaced by `by`.
    auto widen = [&](std::string_view from, std::string_view after, std::string_view by) {
        // Works in two searches: for "Database:" and "9.9:1:" it goes to the database line, then
        // past the flag, and replaces the 0 of the split flag. Searching from the record's start
        // keeps the change out of an earlier record with the same text.
        std::string s = good;
        const auto start = s.find(from);
        const auto at = start == std::string::npos ? start : s.find(after, start);
        // Returns the stream unspoilt with a failure recorded. Going on from npos would give a
        // wrapped position.
        if (at == std::string::npos) {
            ADD_FAILURE() << "no " << from << " ... " << after;
            return s;
        }
        const auto first = at + after.size();
        auto last = first;
        // A minus sign is replaced along with the digits, so -1 does not leave its sign in front
        // of the new number; `by` brings its own.
        if (last < s.size() && s[last] == '-')
            ++last;
        while (last < s.size() && s[last] >= '0' && s[last] <= '9')
            ++last;
        EXPECT_GT(last, first);
        return s.replace(first, last - first, by);
    };
    const std::string big = "99999999999999999999";  // 20 digits, past 64 bits
    // Two to the power of 64, one more than the largest unsigned 64-bit number. Arithmetic that
    // wraps would read it as 0 and take it for a valid value, which the larger number above need
    // not show.
    const std::string justPast = "18446744073709551616";
    const std::string low = "-99999999999999999999";
    // Both index map key rows hit the key -1, which is stored before 3.
    const struct {
        const char* why;
        std::string stream;
    } cases[] = {
        {"file version", widen("V33", "V", big)},
        {"file version just past 64 bits", widen("V33", "V", justPast)},
        {"version-text length", widen("Database:", "Database:", big)},
        {"flag", widen("Database:", "9.9:", big)},
        {"split flag", widen("Database:", "9.9:1:", big)},
        {"change count", widen("Database:", "9.9:1:0:", big)},
        {"change count just past 64 bits", widen("Database:", "9.9:1:0:", justPast)},
        {"root entry count", widen("Database:", "\n", big)},
        {"map entry count", widen("CDbMap:Config:", "Config:", big)},
        {"text length", widen("CTextString:Dynamics:", "Dynamics:", big)},
        {"message count", widen("CSysMessage:Error:", "V1:", big)},
        {"index map count", widen("CDbIntMap:Index:", "Index:", big)},
        {"index map key", widen("CDbIntMap:Index:", "CTextString:", big)},
        {"negative index map key", widen("CDbIntMap:Index:", "CTextString:", low)},
        {"trailer year", widen("CTextString:Dynamics:", "V1.1:", big)},
        {"negative trailer year", widen("CTextString:Dynamics:", "V1.1:", low)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Database target;
        Fill(target);
        target.SetVersionText("before");
        CIStream is(c.stream);
        EXPECT_EQ(target.Restore(is, true, true), 0);
        // The failure must still be on record after the restore has ended, although separators
        // that read well may have followed the number.
        EXPECT_GT(is.GetFailures(), 0u);
        EXPECT_FALSE(target.GetRestoreError().empty());
        EXPECT_STREQ(target.GetVersionText(), "before");
        EXPECT_NE(target.GetEntry("Font", "F1"), nullptr);
        EXPECT_NE(target.GetEntry("Misc", "Index"), nullptr);
    }
}

TEST(DatabaseStream, RecordWithoutTrailerAndOlderTrailerRestore)
{
    Database db;
    // Entry a has no trailer and b has one of version 1.0, while the map and the database end in
    // bare line ends. The header gives a version text of length 0 and the change count 7, which is
    // checked below.
    CIStream is(std::string_view("V33:\nDatabase:0::0:0:7:\n1:\nCDbMap:Config:2:\n"
                                 "CTextString:a:1:x:\nCTextString:b:1:y:V1.0:100:0:1:0:0:0:\n\n"));
    ASSERT_EQ(db.Restore(is, true, true), 1) << db.GetRestoreError();
    EXPECT_STREQ(static_cast<CTextString*>(db.GetEntry("Config", "b"))->GetText(), "y");
    EXPECT_EQ(db.GetEntry("Config", "b")->GetTimeStamp().tm_year, 100);
    EXPECT_EQ(db.GetChangeCount(), 7);
}

TEST(DatabaseStream, RestoreKeepsChangeCountForClients)
{
    Database db;
    Fill(db);
    const std::int64_t count = db.GetChangeCount();
    Database back;
    const std::string stream = StoreOf(db);
    CIStream is(stream);
    ASSERT_EQ(back.Restore(is, true, true), 1);
    EXPECT_EQ(back.GetChangeCount(), count);
    // Stands for two clients that remember a count from before the restore. The one that is a step
    // behind is told of entries such as Job1, and the one that is level gets a bare line end. This
    // works only if the restored database carries on with the stored count.
    std::int64_t older = count - 1, same = count;
    COStream all, none;
    back.WriteChanges(older, all);
    back.WriteChanges(same, none);
    EXPECT_NE(all.GetString().find("DbName\tJob1\tModified\t1"), std::string::npos);
    EXPECT_EQ(none.GetString(), "\n");
}

TEST(DatabaseStream, StoreIntoTooSmallBufferFails)
{
    Database db;
    Fill(db);
    // The content made by Fill needs far more than 64 bytes, and this buffer cannot grow. The
    // store must report that, or a shortened database would pass for a whole one.
    char buffer[64];
    COStream os(buffer, sizeof buffer);
    EXPECT_FALSE(db.Store(os, true));
    EXPECT_TRUE(os.fail());
}

TEST(DatabaseStream, ThrowingRecordWriterFailsTheStore)
{
    Database db;
    // The exception thrown while this entry is written must not leave Store: the caller expects
    // false.
    db.InsertEntry(new qx::test::TestThrowing(&db), "Config", "bad", false);
    COStream os;
    EXPECT_FALSE(db.Store(os, true));
}

TEST(DatabaseStream, MapsNestedWithoutEndAreRefused)
{
    std::string stream = "V33:\nDatabase:0::0:0:0:\n1:\n";
    // Each line opens a map whose single entry is the map on the next line, 200 deep, and none is
    // closed. The reader has to come back with a refusal instead of following them without limit.
    for (int i = 0; i < 200; ++i)
        stream += "CDbMap:m:1:\n";
    Database db;
    CIStream is(stream);
    EXPECT_EQ(db.Restore(is, true, true), 0);
}

}  // namespace
