/*
 * Checks that fonts survive being stored and restored, how glyph fallback picks a substitute, and
 * how fonts kept in files of their own are loaded. Records are built as text from a stored glyph
 * plus a handwritten header, then restored into a fresh font, with a thrown code turned into a
 * return value. MCL fonts are assembled byte by byte in the same spirit. The own-file tests work
 * in a temporary folder and share a process-wide reload folder, which their fixture resets after
 * each test.
 */
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/OwnFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Exception = PPersistent::Exception;

// A stroke glyph with one contour from (0, y0) to (100, y1).
std::unique_ptr<CPolygroup> MakeStroke(int y0 = 0, int y1 = 500)
{
    auto glyph = std::make_unique<CPolygroup>(nullptr, 5);
    glyph->BeginContour(0, y0);
    glyph->AddPoint(100, y1);
    return glyph;
}

std::string RecordOf(PPersistent& object)
{
    // What an object writes serves both as the expected text and as a building block for
    // handwritten records.
    COStream os;
    object.Store(os);
    return os.GetString();
}

std::string StoreFont(CCFont& font)
{
    return RecordOf(font);
}

// Reads the record into a new font; the code of the exception, 0 when none.
int RestoreInto(CCFont& font, const std::string& record)
{
    CIStream is(record);
    // The code is returned rather than asserted here, so callers can compare it for good and bad
    // records alike. Another type of exception would pass through and fail the test.
    try {
        font.Restore(is);
    } catch (const Exception& e) {
        return e.code;
    }
    return 0;
}

// Owns a uniquely named directory for one test. The destructor removes the whole tree, including
// folders that a test created inside it.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "qxfontXXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }
    void Write(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the test reads the file.
        std::ofstream(m_path + "/" + name, std::ios::binary) << bytes;
    }

private:
    std::string m_path;
};

// A font of two stroke glyphs, as written by Store.
std::string TwoGlyphRecord()
{
    CCFont font;
    font.SetMetrics(1000, 200, 0);
    font.SetElement(32, MakeStroke(), 500);
    font.SetElement(65, MakeStroke(-100, 700), 600);
    // Marks the glyphs as present. Store would otherwise try to read them from the font's own file
    // before writing.
    font.SetLoaded(true);
    return StoreFont(font);
}

}  // namespace

TEST(Font, SpaceGlyphIsWrittenAsCodeWidthClassAndItsRecordAndV3RoundTrips)
{
    CCFont font;
    font.SetMetrics(1000, 200, 0);
    auto glyph = MakeStroke();
    const std::string glyphRecord = RecordOf(*glyph);
    font.SetElement(32, std::move(glyph), 500);
    font.SetLoaded(true);
    const std::string record = StoreFont(font);

    // Searching backwards from position 0 makes this a starts-with test. After the version come
    // the uuid, cell height 1000, baseline 200, size factor 1 and glyph count 1; then code 32,
    // width 500 and the class, ahead of the glyph's own record.
    EXPECT_EQ(record.rfind("V3:" + font.GetUuid() + ":1000:200:1:1:32:500:CP:" + glyphRecord + "V1.1:", 0), 0u)
        << record;

    CCFont copy;
    ASSERT_EQ(RestoreInto(copy, record), 0);
    EXPECT_TRUE(copy.IsComplete());
    // Storing the copy has to give the same text to the last byte, which also covers the trailer
    // that the prefix check above leaves open.
    EXPECT_EQ(StoreFont(copy), record);
    EXPECT_EQ(copy.GetUuid(), font.GetUuid());
}

TEST(Font, VersionZeroDropsControlCodesWithTheirWidths)
{
    const std::string glyph = RecordOf(*MakeStroke());
    // This form has no version tag, uuid, size factor or class names: cell height 1000, baseline
    // 200 and count 2, then code, width and record per glyph. Code 10 therefore brings width 300
    // and code 65 brings 400.
    const std::string record = "1000:200:2:10:300:" + glyph + "65:400:" + glyph;
    CCFont font;
    ASSERT_EQ(RestoreInto(font, record), 0);
    EXPECT_EQ(font.GetGlyphCount(), 1);
    EXPECT_EQ(font.FindElement(10), nullptr);
    EXPECT_EQ(font.GetCharWidth(10), 0);
    // GetCharWidth gives 0 for an unknown code as well, so the map itself is checked for a
    // leftover entry.
    EXPECT_EQ(font.GetWidths().count(10), 0u);
    ASSERT_NE(font.FindElement(65), nullptr);
    EXPECT_EQ(font.GetCharWidth(65), 400);
    // Stroke glyph box: reference (0, -baseline), the width, 0.6 of the cell height.
    const PPolygroup& a = *font.FindElement(65);
    EXPECT_EQ(a.GetRefX(), 0);
    EXPECT_EQ(a.GetRefY(), -200);
    EXPECT_EQ(a.GetWidth(), 400);
    EXPECT_EQ(a.GetHeight(), 600);
    // The factor is 1.0 here, not the 500 / 600 that the rule for V1 and V2 would give for a
    // stroke from 0 to 500.
    EXPECT_FLOAT_EQ(font.GetSizeFactor(), 1.0f);
}

TEST(Font, SizeFactorIsKeptByV3AndRecomputedByV1V2)
{
    // Glyph extents -100..700 over the nominal 0.6 x 1000: factor 800 / 600.
    const std::string glyphs = "2:32:500:CP:" + RecordOf(*MakeStroke()) + "65:600:CP:" + RecordOf(*MakeStroke(-100, 700));
    // Of the three headers, V3 alone has a field for the factor, so its 2.5 wins over the 800 /
    // 600 that the same glyphs give under V2 and V1. V1 also lacks the uuid.
    struct Case {
        const char* header;
        float factor;
    } cases[] = {
        {"V3:auuid:1000:200:2.5:", 2.5f},
        {"V2:auuid:1000:200:", 800.0f / 600.0f},
        {"V1:1000:200:", 800.0f / 600.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        CCFont font;
        ASSERT_EQ(RestoreInto(font, c.header + glyphs), 0);
        EXPECT_FLOAT_EQ(font.GetSizeFactor(), c.factor);
        EXPECT_EQ(font.GetGlyphCount(), 2);
    }
    // No vertical extent at all gives 1.0.
    CCFont flat;
    // The stroke runs from y 0 to y 0. Dividing its extent by 600 would give a factor of 0, hence
    // the fixed 1.0.
    ASSERT_EQ(RestoreInto(flat, "V2:auuid:1000:200:1:65:600:CP:" + RecordOf(*MakeStroke(0, 0))), 0);
    EXPECT_FLOAT_EQ(flat.GetSizeFactor(), 1.0f);
}

TEST(Font, CellWidthIsTheWidestOfCodesUpTo255)
{
    const std::string glyph = RecordOf(*MakeStroke());
    CCFont font;
    // The header carries no cell width, so it is derived from the glyphs: of 400, 450 and 900 the
    // last belongs to code 300 and does not count, while 255 is still inside the limit.
    ASSERT_EQ(RestoreInto(font, "V3:auuid:1000:0:1:3:65:400:CP:" + glyph + "255:450:CP:" + glyph + "300:900:CP:" + glyph), 0);
    EXPECT_EQ(font.GetCellWidth(), 450);
    EXPECT_EQ(font.GetCharWidth(300), 900);
}

TEST(Font, MalformedRecordsFailWith1794AndLeaveNoGlyphs)
{
    CPerDatabase registry;  // registers the persistence classes ("CTextString")
    const std::string glyph = RecordOf(*MakeStroke());
    const std::string cases[] = {
        "X3:",                                      // no version, no digit
        "V4:auuid:1000:0:0:",                       // unknown version
        "V3:auuid:1000:0:1:-1:",                    // negative count
        "V3:auuid:1000:0:1:2:65:400:CP:" + glyph,  // second glyph missing
        "V3:auuid:1000:0:1:1:65:400:CNoSuchClass:",
        "V3:auuid:1000:0:1:1:65:400:CTextString:4:abcd:",  // a class that is no glyph
        "V3:auuid:1000:0:1:1:65:400:CP:" + glyph.substr(0, glyph.size() - 2),  // glyph record cut short
    };
    for (const auto& record : cases) {
        SCOPED_TRACE(record);
        CCFont font;
        // A glyph is put in first, so the count of 0 below shows that a failed restore drops what
        // the font held before. It drops what was read ahead of the error too, such as code 65 in
        // the record whose second glyph is missing.
        font.SetElement(66, MakeStroke(), 1);
        EXPECT_EQ(RestoreInto(font, record), Exception::kUnrecognisedBody);
        EXPECT_EQ(font.GetGlyphCount(), 0);
        EXPECT_FALSE(font.IsComplete());
    }
}

// ---------------------------------------------------------------- MCL fonts

namespace {

// Writes the low byte first. Masking makes negative values come out in two's complement: -250 is
// 0xFF06 and is stored as 06 FF.
void Put16(std::string& b, std::size_t at, int v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, static_cast<int>(v & 0xFFFF));
    Put16(b, at + 2, static_cast<int>(v >> 16));
}

// An MCL font with glyphs for 'A' (end code 66): a stroke from (0,0) to (100,200),
// then a move to x 150 (the advance).
std::string MclFont(int magic = 0xC0DE, int endCode = 66)
{
    // The length has to be given because the literal contains zero bytes, at which the plain
    // constructor would stop. Three records of 5 bytes and one closing byte make 16.
    const std::string glyph("\x01\x00\x00\x00\x00" "\x03\x64\x00\xC8\x00" "\x01\x96\x00\x00\x00" "\x00", 16);
    // The directory starts at 102 and has 8 bytes per code, indexed by the code itself. Codes 0 to
    // 65 end at 102 + 528 = 630, where the glyph data begins.
    const std::size_t directoryEnd = 102 + 8 * 66;
    std::string bytes(directoryEnd, '\0');
    Put16(bytes, 0, magic);
    Put16(bytes, 2, endCode);
    Put16(bytes, 8, 1000);
    Put16(bytes, 84, -250);
    // The loop also covers code 65, so the real entry of 'A' has to be written after it.
    for (int c = 32; c < 66; ++c)
        Put32(bytes, 102 + 8 * c, 0);  // empty entries: no draw record, no glyph
    Put32(bytes, 102 + 8 * 65, static_cast<std::uint32_t>(directoryEnd));
    Put32(bytes, 102 + 8 * 65 + 4, static_cast<std::uint32_t>(glyph.size()));
    return bytes + glyph;
}

// Wraps the font bytes as a record: the letter M, the byte count, a colon and the raw data. The
// default font has 630 + 16 = 646 bytes, so its record starts with M646.
std::string MclRecord(const std::string& bytes)
{
    return "M" + std::to_string(bytes.size()) + ":" + bytes;
}

}  // namespace

TEST(Font, MclFontGivesStrokeGlyphsWithTheirAdvance)
{
    CCFont font;
    ASSERT_EQ(RestoreInto(font, MclRecord(MclFont())), 0);
    EXPECT_TRUE(font.IsComplete());
    EXPECT_EQ(font.GetCellHeight(), 1000);
    EXPECT_EQ(font.GetBaseline(), -250);
    ASSERT_NE(font.FindElement(65), nullptr);
    // The advance is the x of the final move, 150, and not the right end of the stroke at 100.
    EXPECT_EQ(font.GetCharWidth(65), 150);
    // The reference is minus the baseline, so a baseline of -250 gives +250.
    EXPECT_EQ(font.FindElement(65)->GetRefY(), 250);
    EXPECT_EQ(font.GetCellWidth(), 150);
}

TEST(Font, BrokenMclDataFailsWith1794AndLeavesNoGlyphs)
{
    std::string pastEnd = MclFont();
    // The entry of 'A' starts at 630 and 16 bytes are left from there, so a size of 17 overruns by
    // one.
    Put32(pastEnd, 102 + 8 * 65 + 4, 17);  // one byte beyond the data
    // A directory for end code 200 would reach to 102 + 8 * 200 = 1702, far past the 646 bytes
    // present.
    std::string entryOutside = MclFont(0xC0DE, 200);  // directory ends inside 66 entries
    const std::string good = MclFont();
    const std::string cases[] = {
        MclRecord(MclFont(0xC0DF)),
        MclRecord(pastEnd),
        MclRecord(entryOutside),
        MclRecord(good.substr(0, 50)),                  // header cut short
        "M" + std::to_string(good.size() + 1) + ":" + good,  // count beyond the input
        "M-5:" + good,
        "M999999999999:",
    };
    for (const auto& record : cases) {
        // The trace takes just the start of the record, since what follows is raw font bytes.
        SCOPED_TRACE(record.substr(0, 20));
        CCFont font;
        font.SetElement(66, MakeStroke(), 1);
        EXPECT_EQ(RestoreInto(font, record), Exception::kUnrecognisedBody);
        EXPECT_EQ(font.GetGlyphCount(), 0);
    }
}

TEST(Font, MclEndCode32IsAValidFontWithoutGlyphs)
{
    CCFont font;
    // Glyph codes start at 32 and stop before the end code, so 32 leaves an empty range. The entry
    // for 'A' is still in the bytes but is not read.
    ASSERT_EQ(RestoreInto(font, MclRecord(MclFont(0xC0DE, 32))), 0);
    EXPECT_TRUE(font.IsComplete());
    EXPECT_EQ(font.GetGlyphCount(), 0);
    EXPECT_EQ(font.GetCellHeight(), 1000);
}

// ---------------------------------------------------------------- fallback

class FontFallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = new CCFont(&db);
        font->SetElement('?', MakeStroke(), 300);
        // Codes 32 and 65 get glyphs without a contour, and 66 gets no glyph at all. The tests
        // rely on this difference between empty and missing.
        font->SetElement(32, std::make_unique<CPolygroup>(nullptr, 5), 300);
        font->SetElement(65, std::make_unique<CPolygroup>(nullptr, 5), 300);
        // Without this mark GetElement would try to load the glyphs from a file.
        font->SetLoaded(true);
        ASSERT_TRUE(db.InsertEntry(font, "Font", "MAIN"));
    }
    CCFont* AddOtherFont(const char* name)
    {
        auto* other = new CCFont(&db);
        other->SetElement('?', MakeStroke(), 300);
        other->SetLoaded(true);
        EXPECT_TRUE(db.InsertEntry(other, "Font", name));
        return other;
    }
    void SetDefaultFontName(const char* name)
    {
        auto* text = new CTextString(&db);
        text->SetText(name);
        ASSERT_TRUE(db.InsertEntry(text, "Defaults", "Font"));
    }

    CPerDatabase db;
    CCFont* font = nullptr;
};

TEST_F(FontFallback, EmptyGlyphsBecomeTheQuestionMarkExceptSpaces)
{
    PPolygroup* question = font->FindElement('?');
    PPolygroup* space = font->FindElement(32);
    // Code 32 keeps its empty glyph, because a space is meant to draw nothing. The empty glyph of
    // 65 and the missing one of 66 both turn into the question mark.
    EXPECT_EQ(font->GetGlyphOrDefault(space, 32), space);
    EXPECT_EQ(font->GetGlyphOrDefault(font->GetElement(65), 65), question);
    EXPECT_EQ(font->GetGlyphOrDefault(font->GetElement(66), 66), question);
    // Code 0 asks for no replacement: a null glyph stays null and an empty one comes back as it
    // was passed.
    EXPECT_EQ(font->GetGlyphOrDefault(nullptr, 0), nullptr);
    EXPECT_EQ(font->GetGlyphOrDefault(space, 0), space);
}

TEST_F(FontFallback, WithoutQuestionMarkTheDefaultFontGivesIts)
{
    // With its own question mark gone, the font has to go through the database: the text under
    // "Defaults"/"Font" names another font, whose question mark is used.
    font->RemoveElement('?');
    EXPECT_EQ(font->GetGlyphOrDefault(nullptr, 66), nullptr);  // no "Defaults"/"Font"

    CCFont* other = AddOtherFont("OTHER");
    SetDefaultFontName("OTHER");
    EXPECT_EQ(font->GetGlyphOrDefault(nullptr, 66), other->FindElement('?'));
    EXPECT_EQ(font->GetGlyphOrDefault(font->FindElement(65), 65), other->FindElement('?'));
}

TEST_F(FontFallback, DefaultsEntryThatIsNoTextNamesStand1L)
{
    font->RemoveElement('?');
    CCFont* stand = AddOtherFont("STAND-1L");
    // A font stands where a text is expected, so no name can be read from the entry, and the
    // lookup falls back to the font entered as STAND-1L.
    ASSERT_TRUE(db.InsertEntry(new CCFont(&db), "Defaults", "Font"));
    EXPECT_EQ(font->GetGlyphOrDefault(nullptr, 66), stand->FindElement('?'));
}

TEST(Font, IsStrokeFontLooksAtTheFirstGlyphFrom32)
{
    CCFont font;
    EXPECT_TRUE(font.IsStrokeFont());
    // Code 20 lies below 32 and is ignored, so the outline glyph at 40 decides first. Once that is
    // removed, the stroke glyph at 50 does, although the outline at 20 is still there.
    font.SetElement(20, std::make_unique<CGraphObject>(), 1);
    font.SetElement(40, std::make_unique<CGraphObject>(), 1);
    font.SetElement(50, MakeStroke(), 1);
    EXPECT_FALSE(font.IsStrokeFont());
    font.RemoveElement(40);
    EXPECT_TRUE(font.IsStrokeFont());
}

TEST(Font, AssignCopiesGlyphsDeeply)
{
    CCFont source;
    source.SetMetrics(1000, 100, 700);
    source.SetSizeFactor(1.25f, false);
    source.SetElement(65, MakeStroke(), 600);
    source.SetLoaded(true);
    CCFont copy;
    copy.Assign(source);
    // The uuid is part of the record, so equal records mean that Assign takes it over along with
    // the glyphs and the size factor.
    EXPECT_EQ(StoreFont(copy), StoreFont(source));
    EXPECT_NE(copy.FindElement(65), source.FindElement(65));
    // The record header has no field for the cell width, so comparing records would not prove that
    // it was copied.
    EXPECT_EQ(copy.GetCellWidth(), 700);

    // The second Assign goes to a font that already has glyphs, and adds an outline glyph whose
    // concrete type has to survive the copy.
    source.SetElement(66, std::make_unique<CGraphObject>(), 650);
    copy.Assign(source);
    ASSERT_NE(copy.FindElement(66), nullptr);
    EXPECT_NE(copy.FindElement(66), source.FindElement(66));
    EXPECT_EQ(copy.FindElement(66)->GetKind(), qx::ItemKind::GraphObject);
    EXPECT_EQ(copy.GetCharWidth(66), 650);
}

// ---------------------------------------------------------------- own files

class FontOwnFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.SetFolder(folder.Path());
        record = TwoGlyphRecord();
    }
    // The reload folder is process-wide. Resetting it here works even when a failed assertion ends
    // a test early, and later tests rely on the default.
    void TearDown() override { qx::SetFontReloadFolder(""); }

    // A font the database restores from its own file.
    int RestoreOwn(CCFont& font, const char* name)
    {
        // The stream handed to Restore is empty, so whatever the font ends up with came from the
        // file that its name selects in the database's folder.
        font.SetName(name ? name : "");
        font.SetOwnFile(true);
        font.SetTrailerInStream(false);
        return RestoreInto(font, "");
    }

    TempFolder folder;
    CPerDatabase db;
    std::string record;
};

TEST_F(FontOwnFile, RestoreReadsGzipOrPlainFile)
{
    ASSERT_TRUE(qx::WriteOwnFile(folder.Path(), "GZ", qx::OwnFileKind::Font, record));
    folder.Write("PLAIN.fn.gz", record);
    for (const char* name : {"GZ", "PLAIN"}) {
        SCOPED_TRACE(name);
        CCFont font(&db);
        ASSERT_EQ(RestoreOwn(font, name), 0);
        EXPECT_TRUE(font.IsComplete());
        EXPECT_EQ(font.GetGlyphCount(), 2);
        EXPECT_FALSE(font.IsOwnFile());
        // Store leaves the trailer out while this is off, and the expected record includes one.
        font.SetTrailerInStream(true);
        EXPECT_EQ(StoreFont(font), record);  // the file's time stamp too
    }
}

TEST_F(FontOwnFile, NamesAndMissingFilesGiveTheirCodes)
{
    // This file really exists, so the error expected for its name shows that the name is refused,
    // not that the file is absent.
    folder.Write("..F.fn.gz", record);
    // Files that are there but cannot be read count as missing.
    ASSERT_TRUE(qx::WriteOwnFile(folder.Path(), "GOOD", qx::OwnFileKind::Font, record));
    const std::string gzip = qx::test::ReadAll(folder.Path() + "/GOOD.fn.gz");
    std::string flipped = gzip;
    // A gzip stream ends with 4 bytes of CRC-32 and 4 bytes of length, so the fifth byte from the
    // end is the last one of the CRC. The data still inflates, and the checksum is what fails.
    flipped[flipped.size() - 5] ^= 0x01;  // the CRC in the gzip trailer
    folder.Write("EMPTY.fn.gz", "");
    folder.Write("SIXTEEN.fn.gz", gzip.substr(0, 16));
    folder.Write("HALF.fn.gz", gzip.substr(0, gzip.size() / 2));
    folder.Write("FLIPPED.fn.gz", flipped);
    std::filesystem::create_directory(folder.Path() + "/FOLDER.fn.gz");
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {nullptr, Exception::kNoNameOrUnreadable},
        {"MISSING", Exception::kOwnFileMissing},
        {"EMPTY", Exception::kOwnFileMissing},
        {"SIXTEEN", Exception::kOwnFileMissing},
        {"HALF", Exception::kOwnFileMissing},
        {"FLIPPED", Exception::kOwnFileMissing},
        {"FOLDER", Exception::kOwnFileMissing},
        {"..F", Exception::kNoNameOrUnreadable},
        {"../F", Exception::kNoNameOrUnreadable},
        {"sub/F", Exception::kNoNameOrUnreadable},
        {"sub\\F", Exception::kNoNameOrUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        CCFont font(&db);
        EXPECT_EQ(RestoreOwn(font, c.name), c.code);
        EXPECT_EQ(font.GetGlyphCount(), 0);
    }
}

TEST_F(FontOwnFile, ReloadWithoutNameOnlySaysSo)
{
    CCFont font;
    testing::internal::CaptureStderr();
    // Asking an unloaded font for a glyph starts a reload. Without a name there is no file to look
    // for, so it prints its message and gives null, and the font stays incomplete.
    EXPECT_EQ(font.GetElement(65), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CCFont::ReloadElements !m_pName\n");
    EXPECT_FALSE(font.IsComplete());
}

TEST_F(FontOwnFile, StoreOfAnUnloadedFontReadsItsFileFirst)
{
    folder.Write("F.fn.gz", record);
    qx::SetFontReloadFolder(folder.Path());
    // Header only: the glyphs stay in the file.
    CCFont font;
    font.SetName("F");
    font.SetTrailerInStream(false);
    ASSERT_EQ(RestoreInto(font, record), 0);
    EXPECT_FALSE(font.IsComplete());
    EXPECT_EQ(font.GetGlyphCount(), 0);

    // Store notices that the glyphs are not loaded and fetches them from F.fn.gz in the reload
    // folder before writing. Without that step the record would lose both glyphs.
    EXPECT_EQ(StoreFont(font), record);
    EXPECT_TRUE(font.IsComplete());
}

TEST_F(FontOwnFile, ReloadOfRefusedOrMissingFileThrows1793)
{
    qx::SetFontReloadFolder(folder.Path());
    for (const char* name : {"MISSING", "../F"}) {
        SCOPED_TRACE(name);
        CCFont font;
        font.SetName(name);
        // ReloadElements reports a missing file and a refused name with the same code, whereas
        // Restore has a separate one for the missing file. GetElement goes the same way but
        // swallows the exception and returns null.
        try {
            font.ReloadElements();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.code, Exception::kNoNameOrUnreadable);
        }
        EXPECT_EQ(font.GetElement(65), nullptr);  // never throws
    }
}

TEST(Font, ReloadFolderDefaultsToTheControllerDatabase)
{
    // This first check needs the folder to be unset, which holds because the tests that change it
    // put it back.
    EXPECT_EQ(qx::GetFontReloadFolder(), "/Vornalis/Database");
    qx::SetFontReloadFolder("/x");
    EXPECT_EQ(qx::GetFontReloadFolder(), "/x");
    qx::SetFontReloadFolder("");
    EXPECT_EQ(qx::GetFontReloadFolder(), "/Vornalis/Database");
}

TEST(Font, RegistryMakesFontsOnADatabase)
{
    CPerDatabase db;
    // The registry knows this class as "CFont", which differs from its name in C++, so the cast
    // checks what was really created.
    auto object = db.CreateObject("CFont");
    ASSERT_NE(dynamic_cast<CCFont*>(object.get()), nullptr);
    EXPECT_EQ(object->GetDatabase(), &db);
}
