/*
 * Feeds logo bodies, assembled byte by byte, to ReadBody or Restore and compares size, UUID,
 * contours and stored text with what went in. Three kinds of body occur: the current form starting
 * with L, HPGL text and 5-byte MCL records, the last two being centred and measured as they are
 * read. Failures come out in two ways that the tests keep apart: an exception with a code, or a
 * failure count on the stream. The last group keeps logos in files of their own inside a temporary
 * folder, and RestoreOwn turns the exception into a return value.
 */
#include "core/graphics/logos/CLogo.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/OwnFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Contour = std::vector<std::pair<int, int>>;

const std::string kUuid = "a0123abcd-0000-4000-8000-00000000beef";  // 37 characters
// The second field comes back as tm_year, which counts from 1900. Storing a logo that was read
// writes this text again, so whole records can be compared.
const std::string kTrailer = "V1.1:124:5:12:10:5:7:";

void PutBigEndian(std::string& out, std::uint32_t v)
{
    // Each cast keeps the low 8 bits of the shifted value, so 5 becomes the bytes 00 00 00 05.
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// The polygroup record, written here from its layout: big-endian contour count,
// then per contour the point count and the points (x high, y low half).
std::string ContoursRecord(const std::vector<Contour>& contours)
{
    std::string out;
    PutBigEndian(out, static_cast<std::uint32_t>(contours.size()));
    // The halves are 16-bit two's complement: (-60, -40) packs to FFC4FFD8. x is made unsigned
    // before the shift, which pushes its upper sign bits out, and the mask keeps the sign bits of
    // y out of the x half.
    for (const Contour& c : contours) {
        PutBigEndian(out, static_cast<std::uint32_t>(c.size()));
        for (auto [x, y] : c)
            PutBigEndian(out, (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) & 0xFFFF));
    }
    return out;
}

// Closed by repeating the first point, hence five points. It is centred and spans 120 by 80.
const std::vector<Contour> kLogoSquare = {{{-60, -40}, {60, -40}, {60, 40}, {-60, 40}, {-60, -40}}};

// The square is the same whatever width and height are passed, so other numbers show that the size
// is read from the header. version brings its own colon, and the UUID with its colon where there
// is one.
std::string LogoRecord(int width, int height, const std::string& version = "V3.2:" + kUuid + ":")
{
    return "L:" + version + std::to_string(width) + ":" + std::to_string(height) + ":" + ContoursRecord(kLogoSquare) +
           kTrailer;
}

// One 5-byte MCL record.
std::string Mcl(int type, int x, int y)
{
    // Low byte first, unlike the polygroup record: -50 is written as CE FF.
    return {static_cast<char>(type), static_cast<char>(x & 0xFF), static_cast<char>((x >> 8) & 0xFF),
            static_cast<char>(y & 0xFF), static_cast<char>((y >> 8) & 0xFF)};
}

// The logo cannot be const, since Store changes it: it resets the write-nothing flag.
std::string StoreText(CLogo& logo)
{
    COStream os;
    logo.Store(os);
    return os.GetString();
}

struct Extent {
    std::int32_t xMin, xMax, yMin, yMax;
};

Extent ExtentOf(const CPolygroup& contours)
{
    Extent e{};
    contours.GetBoundingBox(e.xMin, e.xMax, e.yMin, e.yMax, true, true);
    return e;
}

// The centred contours measure the logo: their extent is its size, split evenly
// around the origin, and their box is the glyph box of the logo.
void ExpectCentredAndMeasured(const CLogo& logo)
{
    ASSERT_NE(logo.GetContours(), nullptr);
    const CPolygroup& c = *logo.GetContours();
    const Extent e = ExtentOf(c);
    EXPECT_EQ(e.xMax - e.xMin, logo.GetWidth());
    EXPECT_EQ(e.yMax - e.yMin, logo.GetHeight());
    // A sum of 1 is allowed because an odd size cannot be halved in whole units: 121 may run from
    // -60 to 61.
    EXPECT_LE(std::abs(e.xMax + e.xMin), 1);
    EXPECT_LE(std::abs(e.yMax + e.yMin), 1);
    EXPECT_EQ(c.GetRefX(), -(logo.GetWidth() / 2));
    EXPECT_EQ(c.GetRefY(), -(logo.GetHeight() / 2));
    EXPECT_EQ(c.GetWidth(), logo.GetWidth());
    EXPECT_EQ(c.GetHeight(), logo.GetHeight());
}

TEST(LogoTest, NewLogo)
{
    CPerDatabase db;
    auto made = PPersistent::CreateRegistered("CLogo", &db);
    ASSERT_NE(made, nullptr);
    auto* logo = dynamic_cast<CLogo*>(made.get());
    ASSERT_NE(logo, nullptr);
    EXPECT_STREQ(logo->GetClassName(), "CLogo");
    EXPECT_EQ(logo->GetDatabase(), &db);
    EXPECT_EQ(logo->GetUuid().size(), 37u);
    EXPECT_EQ(logo->GetWidth(), 0);
    EXPECT_EQ(logo->GetHeight(), 0);
    ASSERT_NE(logo->GetContours(), nullptr);
    EXPECT_TRUE(logo->GetContours()->IsEmpty());
    EXPECT_EQ(logo->GetContours()->GetCapacity(), 5);
    EXPECT_NE(CLogo().GetUuid(), logo->GetUuid());
}

TEST(LogoTest, CurrentFormGivesGlyphMetrics)
{
    struct Row {
        int width, height;
        int refX, refY;
    };
    // The reference point is minus half the size, with integer division cutting towards zero: 121
    // gives -60, 65535 gives -32767 and 1 gives 0.
    const Row rows[] = {
        {120, 80, -60, -40}, {121, 80, -60, -40}, {120, 81, -60, -40}, {0, 0, 0, 0}, {65535, 1, -32767, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        const std::string text = LogoRecord(row.width, row.height);
        CIStream in(text);
        CLogo logo;
        logo.ReadBody(in);
        EXPECT_EQ(in.GetFailures(), 0u);
        // Reaching the end means that ReadBody took the trailer as well.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(logo.GetWidth(), row.width);
        EXPECT_EQ(logo.GetHeight(), row.height);
        EXPECT_EQ(logo.GetUuid(), kUuid);
        ASSERT_NE(logo.GetContours(), nullptr);
        const CPolygroup& c = *logo.GetContours();
        EXPECT_EQ(c.GetRefX(), row.refX);
        EXPECT_EQ(c.GetRefY(), row.refY);
        EXPECT_EQ(c.GetWidth(), row.width);    // advance
        EXPECT_EQ(c.GetHeight(), row.height);  // em height
        EXPECT_EQ(c.GetContourCount(), 1);
        EXPECT_EQ(logo.GetTimeStamp().tm_year, 124);
    }
}

TEST(LogoTest, VersionDecidesWhetherAUuidFollows)
{
    struct Row {
        std::string version;  // what stands between "L:" and the width
        bool uuid;
    };
    // A UUID follows V1.0, V3.2 and V3.7, but not V3.8 or V4.0, nor a missing version. A reader
    // that drew the line elsewhere would take the width for a UUID or the UUID for a width.
    const Row rows[] = {
        {"", false},
        {"V3.2:" + kUuid + ":", true},
        {"V3.7:" + kUuid + ":", true},
        {"V1.0:" + kUuid + ":", true},
        {"V3.8:", false},
        {"V4.0:", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        const std::string text = LogoRecord(120, 80, row.version);
        CIStream in(text);
        CLogo logo;
        // Saved before reading, because a record without a UUID leaves the logo the one it was
        // made with.
        const std::string own = logo.GetUuid();
        logo.ReadBody(in);
        EXPECT_EQ(in.GetFailures(), 0u);
        EXPECT_EQ(logo.GetUuid(), row.uuid ? kUuid : own);
        EXPECT_EQ(logo.GetWidth(), 120);
        EXPECT_EQ(logo.GetHeight(), 80);
    }
}

TEST(LogoTest, StoreWritesTheCurrentFormAndRoundTrips)
{
    const std::string text = LogoRecord(120, 80);
    CIStream in(text);
    CLogo logo;
    logo.ReadBody(in);
    EXPECT_EQ(StoreText(logo), text);

    CLogo again;
    CIStream in2(text);
    again.Restore(in2);
    EXPECT_EQ(StoreText(again), text);

    // The flag suppresses one Store and is cleared by it.
    logo.SetWriteNothing(true);
    COStream os;
    logo.Store(os);
    EXPECT_EQ(os.GetCount(), 0u);
    EXPECT_FALSE(logo.IsWriteNothing());
}

TEST(LogoTest, LogoWithoutContoursStoresAnEmptyRecord)
{
    CLogo empty;
    empty.SetUuid(kUuid);
    const std::string text = StoreText(empty);
    // The time stamp of a new logo is not known in advance, so the trailer is borrowed from the
    // output itself and the comparison bears on what stands before it.
    EXPECT_EQ(text, "L:V3.2:" + kUuid + ":0:0:" + ContoursRecord({}) + text.substr(text.find("V1.1:")));

    CLogo none;  // after a failed read: no contours at all
    const std::string bad = "X";
    CIStream in(bad);
    // The failed read prints a message. GoogleTest allows one capture of the standard output at a
    // time, so each has to be ended by GetCapturedStdout.
    testing::internal::CaptureStdout();
    EXPECT_THROW(none.ReadBody(in), PPersistent::Exception);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(none.GetContours(), nullptr);
    // Even with null contours Store has to write a record that can be read through to its end.
    const std::string stored = StoreText(none);
    CIStream back(stored);
    CLogo read;
    read.ReadBody(back);
    EXPECT_EQ(back.GetFailures(), 0u);
    EXPECT_TRUE(back.AtEnd());
}

TEST(LogoTest, HpglBodiesAreCentredAndMeasured)
{
    // HPGL with three beginnings: plain, after an escape sequence and after a control byte. The
    // pen goes down once in each, so one contour is expected.
    const std::string bodies[] = {
        "IN;PU0,0;PD100,0,100,100;",
        "\x1b.(IN;PU0,0;PD100,0,100,50;",
        "\x03IN;PU0,0;PD100,0,100,50;PU;",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        CIStream in(body);
        CLogo logo;
        logo.ReadBody(in);
        EXPECT_EQ(in.GetFailures(), 0u);
        EXPECT_GT(logo.GetWidth(), 0);
        EXPECT_GT(logo.GetHeight(), 0);
        ExpectCentredAndMeasured(logo);
        EXPECT_EQ(logo.GetContours()->GetContourCount(), 1);
    }
}

TEST(LogoTest, MclBodiesAreCentredAndMeasured)
{
    // Absolute move, absolute draws: a 200 by 100 box from (10, 20).
    const std::string box = Mcl(1, 10, 20) + Mcl(3, 210, 20) + Mcl(3, 210, 120) + Mcl(3, 10, 120) + Mcl(3, 10, 20);
    // Relative move and draws, a skipped record and a second contour.
    const std::string relative = Mcl(2, -50, 0) + Mcl(4, 30, 0) + Mcl(5, 0, 0) + Mcl(4, 0, 40) + Mcl(1, 0, 0) +
                                 Mcl(3, 10, 10);
    struct Row {
        std::string body;
        int width, height, contours;
    };
    // The relative body, from the origin: the move goes to (-50, 0), the draws to (-20, 0) and,
    // past the skipped type 5, to (-20, 40); then comes an absolute move to (0, 0) and a draw to
    // (10, 10). x runs from -50 to 10 and y from 0 to 40, so the size is 60 by 40.
    const Row rows[] = {
        {box, 200, 100, 1},
        {relative, 60, 40, 2},
        {box + kTrailer, 200, 100, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        CIStream in(row.body);
        CLogo logo;
        logo.ReadBody(in);
        EXPECT_EQ(in.GetFailures(), 0u);
        EXPECT_EQ(logo.GetWidth(), row.width);
        EXPECT_EQ(logo.GetHeight(), row.height);
        ExpectCentredAndMeasured(logo);
        EXPECT_EQ(logo.GetContours()->GetContourCount(), row.contours);
    }
}

TEST(LogoTest, UnreadableBodiesThrowAndLeaveNoContours)
{
    struct Row {
        std::string body;
        bool message;  // "Logo fomrat error" on the standard output
    };
    // The message belongs to bodies whose form is not recognised; MCL bodies that are cut short or
    // never draw throw the same exception silently. The NUL body is built with a count, since a
    // plain literal would end at the NUL and give an empty string.
    const Row rows[] = {
        {"X", true},
        {std::string(1, '\0'), true},
        {"V3.2:", true},
        {"", true},
        {Mcl(1, 0, 0).substr(0, 3), false},  // a 5-byte record cut short
        {Mcl(1, 0, 0) + Mcl(2, 5, 5), false},  // moves only, never drawn
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.body));
        CIStream in(row.body);
        CLogo logo;
        testing::internal::CaptureStdout();
        try {
            logo.ReadBody(in);
            // Not a fatal failure, which would leave the test with the capture still running.
            ADD_FAILURE() << "no exception";
        } catch (const PPersistent::Exception& e) {
            EXPECT_EQ(e.code, 1794);
            EXPECT_STREQ(e.text, "CLogo");
        }
        // Compared byte for byte, so the spelling here has to follow what ReadBody prints.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.message ? "Logo fomrat error\n" : "");
        EXPECT_EQ(logo.GetContours(), nullptr);
    }
}

TEST(LogoTest, MalformedCurrentFormFailsTheStream)
{
    const std::string head = "L:V3.2:" + kUuid + ":";
    const std::string full = LogoRecord(120, 80);
    // For these bodies damage is counted on the stream, not thrown, and the contours end up empty,
    // not null. The 10 bytes of the cut record hold both counts and just the x half of the first
    // point. FFFFFFFF reads as -1, 7FFFFFFF as 2147483647.
    const std::string rows[] = {
        head + "abc:80:" + ContoursRecord(kLogoSquare) + kTrailer,
        head + "70000:80:" + ContoursRecord(kLogoSquare) + kTrailer,
        head + "-1:80:" + ContoursRecord(kLogoSquare) + kTrailer,
        head + "120:80:" + ContoursRecord(kLogoSquare).substr(0, 10),
        head + "120:80:\xff\xff\xff\xff",  // negative contour count
        head + "120:80:\x7f\xff\xff\xff",  // count far beyond the input
        "LLLLLLLL:120:80:" + ContoursRecord(kLogoSquare) + kTrailer,
        "L:V3.2:" + std::string(60, 'u') + ":120:80:" + ContoursRecord(kLogoSquare) + kTrailer,
        "L:V" + std::string(60, '9') + ":120:80:" + ContoursRecord(kLogoSquare) + kTrailer,
    };
    for (const std::string& text : rows) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 60)));
        CIStream in(text);
        CLogo logo;
        logo.ReadBody(in);
        EXPECT_GT(in.GetFailures(), 0u);
        ASSERT_NE(logo.GetContours(), nullptr);
        EXPECT_EQ(logo.GetContours()->GetContourCount(), 0);
        // A width of 120 that was read before the damage is not kept either.
        EXPECT_EQ(logo.GetWidth(), 0);
    }

    // A trailer cut short: the body stands, the entry fails all the same.
    const std::string cut = full.substr(0, full.size() - 3);
    CIStream in(cut);
    CLogo logo;
    logo.ReadBody(in);
    EXPECT_GT(in.GetFailures(), 0u);
}

TEST(LogoTest, Attributes)
{
    const std::string text = LogoRecord(120, 80);
    CIStream in(text);
    CLogo logo;
    logo.ReadBody(in);
    struct Row {
        const char* name;
        bool known;
        const char* value;
    };
    const Row rows[] = {
        {"Width", true, "120"}, {"Height", true, "80"}, {"width", false, ""}, {"UUID", false, ""}, {"", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The stale value shows that an unknown name also empties the output. Names are
        // case-sensitive: Width is known, width is not.
        std::string value = "stale";
        EXPECT_EQ(logo.GetAttribute(row.name, value), row.known);
        EXPECT_EQ(value, row.value);
    }
}

TEST(LogoTest, AssignCopiesContoursSizeAndUuid)
{
    CPerDatabase db;
    const std::string text = LogoRecord(120, 80);
    CIStream in(text);
    CLogo source;
    source.SetName("Star");
    source.ReadBody(in);

    CLogo target(&db);
    target.Assign(source);
    EXPECT_EQ(target.GetUuid(), kUuid);
    EXPECT_EQ(target.GetName(), "Star");
    EXPECT_EQ(target.GetWidth(), 120);
    ASSERT_NE(target.GetContours(), nullptr);
    // Different pointers mean that the contours were copied; the copy belongs to the database of
    // target, while source has none.
    EXPECT_NE(target.GetContours(), source.GetContours());
    EXPECT_EQ(target.GetContours()->GetDatabase(), &db);
    EXPECT_EQ(target.GetContours()->GetRefX(), -60);
    EXPECT_EQ(StoreText(target), StoreText(source));

    // A source without contours leaves none, with its size and UUID.
    CLogo other;
    std::string mcl = "X";
    CIStream in3(mcl);
    testing::internal::CaptureStdout();
    EXPECT_THROW(other.ReadBody(in3), PPersistent::Exception);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(other.GetContours(), nullptr);
    // target still holds the contours of the first Assign, so this also shows that they are
    // dropped.
    target.Assign(other);
    EXPECT_EQ(target.GetContours(), nullptr);
    EXPECT_EQ(target.GetUuid(), other.GetUuid());
    EXPECT_EQ(target.GetWidth(), other.GetWidth());
}

class LogoOwnFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_db.SetFolder(m_dir.path().string()); }

    // Restores a logo named name from its own file; the exception code or 0.
    int RestoreOwn(CLogo& logo, const std::string& name, unsigned long* outerFailures = nullptr)
    {
        logo.SetName(name);
        logo.SetOwnFile(true);
        logo.SetTrailerInStream(false);
        // Empty, so the record can come from the file alone; with the trailer marked as not in the
        // stream, nothing is missing here.
        CIStream outer(std::string_view{});
        try {
            logo.Restore(outer);
        } catch (const PPersistent::Exception& e) {
            // Failures to get at the file carry this text. An exception from ReadBody carries
            // CLogo and would fail here. outerFailures is written just when nothing was thrown.
            EXPECT_STREQ(e.text, "PPersistent");
            return e.code;
        }
        if (outerFailures)
            *outerFailures = outer.GetFailures();
        return 0;
    }

    // Declared before m_db, so the folder outlives the database that points to it.
    qx::test::TempDir m_dir;
    CPerDatabase m_db;
};

TEST_F(LogoOwnFileTest, ReadsGzipOrPlainFile)
{
    const std::string text = LogoRecord(120, 80);
    ASSERT_TRUE(qx::WriteOwnFile(m_dir.path().string(), "Zipped", qx::OwnFileKind::Logo, text));
    // Plain text under a name ending in .gz: the reader has to tell by the content.
    qx::test::WriteAll(m_dir.file("Plain.lgo.gz"), text);
    for (const char* name : {"Zipped", "Plain"}) {
        SCOPED_TRACE(name);
        CLogo logo(&m_db);
        unsigned long failures = 99;
        EXPECT_EQ(RestoreOwn(logo, name, &failures), 0);
        EXPECT_EQ(failures, 0u);
        EXPECT_EQ(logo.GetWidth(), 120);
        EXPECT_EQ(logo.GetUuid(), kUuid);
        EXPECT_FALSE(logo.IsOwnFile());
        EXPECT_EQ(StoreText(logo), text);
    }
}

TEST_F(LogoOwnFileTest, RefusedNamesAndUnreadableFilesThrow1793)
{
    // Files where the refused names would lead, so that only the refusal stops them.
    const std::string text = LogoRecord(120, 80);
    std::filesystem::create_directories(m_dir.path() / "sub");
    qx::test::WriteAll(m_dir.file("sub/x.lgo.gz"), text);
    qx::test::WriteAll(m_dir.file("sub\\x.lgo.gz"), text);
    // The name .. followed by the suffix .lgo.gz.
    qx::test::WriteAll(m_dir.file("...lgo.gz"), text);
    qx::test::WriteAll(m_dir.file("Empty.lgo.gz"), "");
    // The first four of the ten bytes of a gzip header. The length is given because the text
    // contains a NUL.
    qx::test::WriteAll(m_dir.file("Cut.lgo.gz"), std::string("\x1f\x8b\x08\x00", 4));
    for (const char* name : {"", "sub/x", "sub\\x", ".", "..", "../x", "Missing", "Empty", "Cut"}) {
        SCOPED_TRACE(name);
        CLogo logo(&m_db);
        EXPECT_EQ(RestoreOwn(logo, name), 1793);
    }
    CLogo orphan;  // no database, so no folder
    EXPECT_EQ(RestoreOwn(orphan, "Plain"), 1793);
}

TEST_F(LogoOwnFileTest, DamagedRecordInTheFileFailsTheEntry)
{
    const std::string text = LogoRecord(120, 80);
    // 60 characters hold the 52 up to the height, the contour count and the point count of 4 bytes
    // each, but none of the five points.
    qx::test::WriteAll(m_dir.file("Short.lgo.gz"), text.substr(0, 60));
    CLogo logo(&m_db);
    unsigned long failures = 0;
    EXPECT_EQ(RestoreOwn(logo, "Short", &failures), 0);
    // The outer stream had nothing in it to fail, so this count was carried over from reading the
    // file.
    EXPECT_GT(failures, 0u);

    qx::test::WriteAll(m_dir.file("Other.lgo.gz"), "X");
    CLogo other(&m_db);
    testing::internal::CaptureStdout();
    other.SetName("Other");
    other.SetOwnFile(true);
    // RestoreOwn does not fit here, as it expects the text PPersistent: this file opens, and the
    // exception comes from reading its body.
    CIStream outer(std::string_view{});
    try {
        other.Restore(outer);
        ADD_FAILURE() << "no exception";
    } catch (const PPersistent::Exception& e) {
        EXPECT_EQ(e.code, 1794);
        EXPECT_STREQ(e.text, "CLogo");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Logo fomrat error\n");
}

TEST_F(LogoOwnFileTest, DatabaseKeepsLogosInOwnFiles)
{
    // Entries are created by class name when a database is read, so CLogo has to be registered
    // first.
    qx::RegisterLogoClass();
    const std::string text = LogoRecord(121, 80);
    auto logo = std::make_unique<CLogo>(&m_db);
    CIStream in(text);
    logo->ReadBody(in);
    // release hands the logo over to the database, which owns it from then on.
    ASSERT_TRUE(m_db.InsertEntry(logo.release(), "Logo", "Star"));

    const std::string path = m_dir.file("db/logos.gz");
    std::filesystem::create_directories(m_dir.path() / "db");
    std::string error;
    ASSERT_TRUE(CDBFile::WriteDatabase(m_db, path, false, &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(m_dir.file("db/Star.lgo.gz")));

    // No folder is set on this database: the own file is found next to the path given to
    // ReadDatabase.
    CPerDatabase read;
    ASSERT_TRUE(CDBFile::ReadDatabase(read, path, &error)) << error;
    auto* back = dynamic_cast<CLogo*>(read.GetEntry("Logo", "Star"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 121);
    EXPECT_EQ(back->GetContours()->GetRefX(), -60);
    EXPECT_EQ(back->GetUuid(), kUuid);
    EXPECT_EQ(StoreText(*back), text);
}

}  // namespace
