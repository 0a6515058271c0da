// Fonts and logos saved in their own files come back as they were saved: the
// records, time stamps included, and the files themselves, save after save.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/logos/CLogo.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/GraphicsClasses.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// The record is whatever Store writes into a fresh stream, taken as a std::string so that NUL
// bytes and separators inside it survive. Fill embeds such a record in a logo's body, and the
// tests compare whole records with it.
std::string OwnFileRecordOf(PPersistent& object)
{
    COStream os;
    object.Store(os);
    return os.GetString();
}

struct tm Stamp(int year, int month, int day, int hour, int minute, int second)
{
    // Value-initialised, so the weekday, day of year and daylight fields stay 0. Years count from
    // 1900 and months from 0: 12 June 2024 becomes tm_year 124, tm_mon 5, tm_mday 12.
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

std::unique_ptr<CPolygroup> StrokeGroup(int x0, int y0, int x1, int y1)
{
    auto glyph = std::make_unique<CPolygroup>(nullptr, 5);
    glyph->BeginContour(x0, y0);
    glyph->AddPoint(x1, y1);
    return glyph;
}

// A shape of one closed axis-parallel rectangle.
CGraphShape* Rectangle(float x0, float y0, float x1, float y1)
{
    const float xs[] = {x0, x1, x1, x0};
    const float ys[] = {y0, y0, y1, y1};
    auto* polygon = new CGraphPolygon();
    // Vector i runs from corner i to corner (i + 1) % 4, so the fourth one ends at corner 0 where
    // the first began. UpdateClosed has to follow the loop, when all four sides are in place.
    for (int i = 0; i < 4; ++i)
        polygon->AddPrimitive(new CGraphVector(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4]));
    polygon->UpdateClosed();
    auto* shape = new CGraphShape();
    shape->AddPolygon(polygon);
    return shape;
}

// Every class the database keeps in an own file, each with a stamp of its own.
void Fill(CPerDatabase& db)
{
    // Each object is released into InsertEntry, so the test holds no owner afterwards. A failed
    // ASSERT leaves only Fill, not the calling test; the callers notice a half-filled database
    // when they count six records.
    auto stroke = std::make_unique<CCFont>(&db);
    stroke->SetMetrics(1000, 200, 0);
    // Both points are equal, so this contour has no extent; the record must keep it all the same.
    stroke->SetElement(32, StrokeGroup(0, 0, 0, 0), 500);
    stroke->SetElement(65, StrokeGroup(0, -100, 300, 700), 600);
    stroke->SetElement(66, StrokeGroup(10, 0, 200, 650), 610);
    stroke->SetLoaded(true);
    stroke->SetTimeStamp(Stamp(2024, 6, 12, 10, 5, 7));
    ASSERT_TRUE(db.InsertEntry(stroke.release(), "Font", "STAND-1L"));

    auto outline = std::make_unique<CCFont>(&db);
    outline->SetMetrics(2048, 400, 0);
    // This font's element is a CGraphObject where the first font uses CPolygroup, so both kinds of
    // glyph go through a font's own file.
    auto glyph = std::make_unique<CGraphObject>();
    glyph->AddShape(Rectangle(0, 0, 900, 1400));
    outline->SetElement(72, std::move(glyph), 1000);
    outline->SetLoaded(true);
    outline->SetTimeStamp(Stamp(2023, 1, 2, 3, 4, 5));
    ASSERT_TRUE(db.InsertEntry(outline.release(), "Font", "Outline Sans"));

    auto logo = std::make_unique<CLogo>(&db);
    // The logo is read from text instead of being set up by calls. The nested group spans -60 to
    // 60 and -40 to 40, which fits the 120:80 before it. The V1.1 trailer holds struct tm values:
    // 121:11:30 is 30 December 2021, at 23:59:58.
    const std::string body = "L:V3.2:a0123abcd-0000-4000-8000-00000000beef:120:80:" +
                             OwnFileRecordOf(*StrokeGroup(-60, -40, 60, 40)) + "V1.1:121:11:30:23:59:58:";
    CIStream in(body);
    logo->ReadBody(in);
    ASSERT_FALSE(in.fail());
    ASSERT_TRUE(db.InsertEntry(logo.release(), "Logo", "Star"));

    auto bitmap = std::make_unique<CScaleBitmap>(&db);
    ASSERT_TRUE(bitmap->Resize(11, 3));
    // Every pixel gets a known value first. The two pixels set next are opposite corners, (0, 0)
    // and (10, 2), the latter in the second byte of the last row.
    bitmap->Clear(false);
    bitmap->SetPixel(0, 0, true);
    bitmap->SetPixel(10, 2, true);
    bitmap->SetTimeStamp(Stamp(2022, 2, 28, 0, 0, 1));
    ASSERT_TRUE(db.InsertEntry(bitmap.release(), "Logo", "Pixels"));

    auto drawing = std::make_unique<CGraphObject>(&db);
    drawing->AddShape(Rectangle(-5, -5, 5, 5));
    drawing->SetTimeStamp(Stamp(2021, 7, 4, 12, 30, 0));
    ASSERT_TRUE(db.InsertEntry(drawing.release(), "Logo", "Drawing"));

    // The one entry that gets no own file: it stays in the database file, which is why the first
    // test counts six files for six entries.
    auto note = std::make_unique<CTextString>(&db);
    note->SetText("plain text");
    ASSERT_TRUE(db.InsertEntry(note.release(), "Config", "Note"));
}

// Every record of the database, by category and name.
std::map<std::string, std::string> Records(const CPerDatabase& db)
{
    // All 18 pairs of category and name are tried, and a null entry is skipped. An entry under a
    // name not listed here goes unseen, so a new one in Fill must be added to the list as well.
    std::map<std::string, std::string> records;
    for (const char* category : {"Font", "Logo", "Config"})
        for (const char* name : {"STAND-1L", "Outline Sans", "Star", "Pixels", "Drawing", "Note"})
            if (PPersistent* object = db.GetEntry(category, name))
                records[std::string(category) + "/" + name] = OwnFileRecordOf(*object);
    return records;
}

void ExpectSame(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& want)
{
    // Equal sizes together with every wanted name being present mean that neither side has an
    // extra entry. The count is asserted before at(), which would throw for a missing name.
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, bytes] : want) {
        SCOPED_TRACE(name);
        ASSERT_EQ(got.count(name), 1u);
        EXPECT_EQ(got.at(name), bytes);
    }
}

// Every file of the folder: raw bytes and inflated content.
struct Files {
    // Both maps are keyed by the bare file name without its folder, so saves made into different
    // folders can be compared directly.
    std::map<std::string, std::string> raw, content;
};

Files FilesIn(const fs::path& folder)
{
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        files.raw[name] = qx::test::ReadAll(entry.path().string());
        // EXPECT instead of ASSERT, because a function that returns a value cannot use ASSERT. A
        // file that fails to inflate is reported and the walk goes on.
        EXPECT_TRUE(CDBFile::ReadFile(entry.path().string().c_str(), files.content[name])) << name;
    }
    return files;
}

TEST(OwnFileRecords, SavedAndReadAgainTheyStayByteForByte)
{
    qx::RegisterGraphicsClasses();
    qx::test::TempDir dir;
    CPerDatabase original;
    Fill(original);
    const auto records = Records(original);
    ASSERT_EQ(records.size(), 6u);

    // The plain save is the measure: own files hold what it holds inline.
    std::string error;
    const fs::path together = dir.path() / "together";
    fs::create_directories(together);
    // With true every record goes into db.gz itself; the rounds below pass false, which puts fonts
    // and logos into files beside it.
    ASSERT_TRUE(CDBFile::WriteDatabase(original, (together / "db.gz").string(), true, &error)) << error;
    CPerDatabase plain;
    ASSERT_TRUE(CDBFile::ReadDatabase(plain, (together / "db.gz").string(), &error)) << error;
    ExpectSame(Records(plain), records);

    Files first;
    CPerDatabase* source = &original;
    // Source points into this array from one round to the next, so the databases must outlive the
    // loop body. Each round saves what the previous one read, and a small change in any pass would
    // show up in the next.
    CPerDatabase reads[3];
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("save " + std::to_string(round + 1));
        // A new folder for each round, so that FilesIn sees the files of this save alone.
        const fs::path folder = dir.path() / ("apart" + std::to_string(round));
        fs::create_directories(folder);
        const std::string path = (folder / "db.gz").string();
        ASSERT_TRUE(CDBFile::WriteDatabase(*source, path, false, &error)) << error;
        const Files files = FilesIn(folder);
        if (round == 0) {
            first = files;
            ASSERT_EQ(first.content.size(), 6u);  // the database and five own files
            for (const auto& [file, object] : std::map<std::string, std::string>{
                     {"STAND-1L.fn.gz", "Font/STAND-1L"},
                     {"Outline Sans.fn.gz", "Font/Outline Sans"},
                     {"Star.lgo.gz", "Logo/Star"},
                     {"Pixels.lgo.gz", "Logo/Pixels"},
                     {"Drawing.lgo.gz", "Logo/Drawing"}}) {
                SCOPED_TRACE(file);
                // An own file inflates to exactly the record Store writes, with nothing around it.
                EXPECT_EQ(first.content[file], records.at(object));
            }
        } else {
            ExpectSame(files.content, first.content);
            ExpectSame(files.raw, first.raw);  // the gzip headers carry no time
        }

        ASSERT_TRUE(CDBFile::ReadDatabase(reads[round], path, &error)) << error;
        // Compared with the very first records, not with those of the previous round, so a slow
        // drift cannot pass.
        ExpectSame(Records(reads[round]), records);
        source = &reads[round];
    }
    const std::string font = OwnFileRecordOf(*reads[2].GetEntry("Font", "STAND-1L"));
    // The trailer is 21 characters long and ends the record. It is Stamp(2024, 6, 12, 10, 5, 7)
    // with the year less 1900 and the month counted from 0, after three saves and reads.
    EXPECT_EQ(font.substr(font.size() - 21), "V1.1:124:5:12:10:5:7:");
}

// An own file that is there but cannot be read: a font or a bitmap is dropped as
// when its file is missing, and everything else loads; a vector logo or graph
// object fails the load, and the previous content stays.
TEST(OwnFileRecords, DamagedOwnFilesDropFontsAndBitmapsOnly)
{
    qx::RegisterGraphicsClasses();
    qx::test::TempDir dir;
    const fs::path saved = dir.path() / "saved";
    fs::create_directories(saved);
    std::string error;
    {
        CPerDatabase original;
        Fill(original);
        ASSERT_TRUE(CDBFile::WriteDatabase(original, (saved / "db.gz").string(), false, &error)) << error;
    }
    CPerDatabase whole;
    ASSERT_TRUE(CDBFile::ReadDatabase(whole, (saved / "db.gz").string(), &error)) << error;
    // The expectation comes from loading the undamaged files, so each damaged load is measured
    // against a good one.
    const auto records = Records(whole);
    ASSERT_EQ(records.size(), 6u);

    // Matched by index with damageNames, so both lists need the same order and length, and the
    // loop over d counts to that length.
    const std::function<void(const fs::path&)> damages[] = {
        [](const fs::path& file) { fs::resize_file(file, 0); },
        [](const fs::path& file) { fs::resize_file(file, 16); },
        [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); },
        [](const fs::path& file) {
            std::string bytes = qx::test::ReadAll(file.string());
            // The gzip trailer is 8 bytes, four of CRC and then four of length, so size - 5 is the
            // last CRC byte. The packed data stays whole and only the checksum can tell.
            bytes[bytes.size() - 5] ^= 0x01;  // the CRC in the gzip trailer
            qx::test::WriteAll(file.string(), bytes);
        },
        [](const fs::path& file) {
            // The file has to go first, since a folder cannot be created under a name already
            // taken. The path then exists but has no bytes to read.
            fs::remove(file);
            fs::create_directory(file);
        },
    };
    const char* const damageNames[] = {"empty", "16 bytes", "half", "flipped trailer byte", "a folder"};
    // The ending does not decide the outcome: Pixels, Star and Drawing are all .lgo.gz, yet only
    // the bitmap among them is dropped.
    const struct {
        const char* file;
        const char* entry;
        bool dropped;  // else the load fails
    } owners[] = {
        {"STAND-1L.fn.gz", "Font/STAND-1L", true},
        {"Outline Sans.fn.gz", "Font/Outline Sans", true},
        {"Pixels.lgo.gz", "Logo/Pixels", true},
        {"Star.lgo.gz", "Logo/Star", false},
        {"Drawing.lgo.gz", "Logo/Drawing", false},
    };
    int round = 0;
    for (const auto& owner : owners) {
        for (int d = 0; d < 5; ++d) {
            SCOPED_TRACE(std::string(owner.file) + ", " + damageNames[d]);
            const fs::path folder = dir.path() / ("damaged" + std::to_string(round++));
            // Each of the 25 cases damages its own copy, so the saved folder stays intact for the
            // next one.
            fs::copy(saved, folder);
            damages[d](folder / owner.file);

            CPerDatabase db;
            // Marks the content from before the load. Records does not list the name Previous, so
            // it is asked for separately below.
            auto* before = new CTextString(&db);
            before->SetText("before");
            ASSERT_TRUE(db.InsertEntry(before, "Config", "Previous"));
            const bool loaded = CDBFile::ReadDatabase(db, (folder / "db.gz").string(), &error);
            // Dropping the entry counts as a successful load, so the expected result equals the
            // dropped flag.
            EXPECT_EQ(loaded, owner.dropped) << error;
            if (owner.dropped) {
                auto expected = records;
                expected.erase(owner.entry);
                // Just the damaged entry is gone and the other five match byte for byte; the old
                // content has been replaced.
                ExpectSame(Records(db), expected);
                EXPECT_EQ(db.GetEntry("Config", "Previous"), nullptr);
            } else {
                EXPECT_NE(error.find("1793"), std::string::npos) << error;
                EXPECT_NE(db.GetEntry("Config", "Previous"), nullptr);
                // No entry of the failed load shows, not even those whose files were intact.
                EXPECT_TRUE(Records(db).empty());
            }
        }
    }
}

}  // namespace
