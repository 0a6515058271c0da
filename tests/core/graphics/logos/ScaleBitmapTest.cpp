// The scaled bitmap's pixel store, record, attributes, copies and own files.
#include "core/graphics/logos/RoundBitmapCoord.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/OwnFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

std::string StoreText(CScaleBitmap& bitmap)
{
    COStream os;
    bitmap.Store(os);
    return os.GetString();
}

// A 10 x 2 bitmap with a few pixels set.
void Fill(CScaleBitmap& bitmap)
{
    // Ten pixels need two bytes per row, so the pixels take 4 bytes and (9, 0) lies in the second
    // one.
    ASSERT_TRUE(bitmap.Resize(10, 2));
    bitmap.Clear(false);
    bitmap.SetPixel(0, 0, true);
    bitmap.SetPixel(9, 0, true);
    bitmap.SetPixel(3, 1, true);
}

}  // namespace

TEST(RoundBitmapCoord, CutsAndRoundsUpFromHalf)
{
    // The results fit adding 0.5 and cutting towards zero: -1.7 becomes -1.2 and then -1, not the
    // nearest -2, and -0.51 becomes 0. Values beyond int stop at its limits and NaN gives 0, since
    // converting them directly would be undefined. 2147483646.6 reaches INT_MAX only through the
    // added half.
    const struct {
        double value;
        int expected;
    } rows[] = {
        {0.0, 0},     {0.49, 0},   {0.5, 1},           {1.5, 2},           {2.4999, 2},
        {-0.49, 0},   {-0.51, 0},  {-1.7, -1},         {1e12, INT_MAX},    {-1e12, INT_MIN},
        {NAN, 0},     {INFINITY, INT_MAX}, {2147483646.6, INT_MAX},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(RoundBitmapCoord(row.value), row.expected);
    }
}

TEST(ScaleBitmap, NewBitmapDefaultsAndRegistration)
{
    CScaleBitmap bitmap;
    // Empty, yet width and height read 1. GetSize reports 0 by 0 for an empty bitmap, and the
    // stored record says 0:0 as well.
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.GetWidth(), 1);
    EXPECT_EQ(bitmap.GetHeight(), 1);
    EXPECT_EQ(bitmap.GetIntensity(), 127);
    EXPECT_EQ(bitmap.GetRepresentation(), CScaleBitmap::kGrid);
    EXPECT_TRUE(bitmap.IsScalable());
    // A UUID's usual 36 characters and one letter in front, as in the a12345678-... used further
    // down.
    EXPECT_EQ(bitmap.GetUuid().size(), 37u);
    EXPECT_EQ(bitmap.GetKind(), qx::ItemKind::ScaleBitmap);

    auto made = PPersistent::CreateRegistered("CScaleBitmap", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "CScaleBitmap");
    // The class name alone could come from another type; the cast proves what was really made.
    EXPECT_NE(dynamic_cast<CScaleBitmap*>(made.get()), nullptr);
}

TEST(ScaleBitmap, PixelLayoutAndInk)
{
    CScaleBitmap bitmap;
    ASSERT_TRUE(bitmap.Resize(10, 3));
    EXPECT_EQ(bitmap.GetBytesPerRow(), 2);
    EXPECT_EQ(bitmap.GetWidth(), 10);
    EXPECT_EQ(bitmap.GetHeight(), 3);
    bitmap.Clear(false);
    bitmap.SetPixel(9, 0, true);
    EXPECT_EQ(bitmap.GetPixels()[1], 0x02);  // bit 1 of byte 1
    EXPECT_EQ(bitmap.GetPixels()[0], 0x00);
    EXPECT_TRUE(bitmap.IsInk(9, 0));
    EXPECT_FALSE(bitmap.IsInk(8, 0));
    // Ink is the stored bit read through this flag: (9, 0) has its bit set and stops being ink,
    // (8, 0) has it clear and becomes ink.
    bitmap.SetInvert(true);
    EXPECT_FALSE(bitmap.IsInk(9, 0));
    EXPECT_TRUE(bitmap.IsInk(8, 0));
    // Outside the bitmap nothing is ink, whatever the flag.
    EXPECT_FALSE(bitmap.IsInk(10, 0));
    EXPECT_FALSE(bitmap.IsInk(-1, 0));
    EXPECT_FALSE(bitmap.IsInk(0, 3));

    bitmap.Clear(true);
    // Two bytes for each of three rows. Clear fills whole bytes, including the six bits past the
    // width in each row.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bitmap.GetPixels()[i], 0xFF);
    // A refused size does not keep the old pixels: the bitmap is empty afterwards.
    EXPECT_FALSE(bitmap.Resize(-1, 4));
    EXPECT_TRUE(bitmap.IsEmpty());
    bitmap.Clear(true);  // nothing to clear, no crash
}

TEST(ScaleBitmap, StoreWithoutPixelsAndWriteNothing)
{
    CScaleBitmap bitmap;
    const std::string text = StoreText(bitmap);
    // Finding the text at position 0 makes this a test of the beginning. The time stamp trailer
    // follows the size at once, as there are no pixel bytes between them.
    EXPECT_EQ(text.rfind("V3.2:" + bitmap.GetUuid() + ":0:0:V1.1:", 0), 0u) << text;

    bitmap.SetWriteNothing(true);
    EXPECT_EQ(StoreText(bitmap), "");
}

TEST(ScaleBitmap, StoreRestoreStoreIsByteIdentical)
{
    CScaleBitmap bitmap;
    Fill(bitmap);
    // These are the two bytes of row 1. The reader has to take the pixels by count, 2 bytes times
    // 2 rows, because a search for the next separator would stop at this one.
    bitmap.GetPixels()[2] = ':';  // raw bytes may be separators or NUL
    bitmap.GetPixels()[3] = 0;
    const std::string first = StoreText(bitmap);
    EXPECT_EQ(first.rfind("V3.2:" + bitmap.GetUuid() + ":10:2:", 0), 0u);

    CScaleBitmap back;
    CIStream in(first);
    back.Restore(in);
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(back.GetUuid(), bitmap.GetUuid());
    EXPECT_EQ(back.GetWidth(), 10);
    EXPECT_EQ(back.GetHeight(), 2);
    EXPECT_EQ(back.GetRefX(), 0);
    // Equal text covers the UUID, size, pixels and time stamp at once.
    EXPECT_EQ(StoreText(back), first);
}

TEST(ScaleBitmap, VersionDecidesWhetherAUuidIsRead)
{
    const std::string uuid = "a12345678-1234-1234-1234-123456789abc";
    // Width 3, height 1 and one pixel byte: 5 is binary 101, so pixels 0 and 2 are ink and pixel 1
    // is not. The trailer's year 120 is 2020.
    const std::string body = std::string("3:1:") + '\x05' + "V1.1:120:5:12:10:5:7:";
    // A body without a version and one from V3.8 on carry no UUID, and the bitmap keeps the one it
    // had. Reading one there would take the width for it and shift every later field.
    const struct {
        std::string text;
        bool readsUuid;
    } rows[] = {
        {body, false},
        {"V3.2:" + uuid + ":" + body, true},
        {"V3.7:" + uuid + ":" + body, true},
        {"V3.8:" + body, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        CScaleBitmap bitmap;
        const std::string before = bitmap.GetUuid();
        CIStream in(row.text);
        bitmap.Restore(in);
        ASSERT_FALSE(in.fail());
        EXPECT_EQ(bitmap.GetUuid(), row.readsUuid ? uuid : before);
        EXPECT_TRUE(bitmap.IsInk(0, 0));
        EXPECT_FALSE(bitmap.IsInk(1, 0));
        EXPECT_TRUE(bitmap.IsInk(2, 0));
        EXPECT_EQ(bitmap.GetTimeStamp().tm_year, 120);
    }
}

TEST(ScaleBitmap, BadBodiesFailAndKeepTheBitmap)
{
    // The sizes are checked against the bytes at hand. 1000000 by 1000 needs 125000 bytes a row,
    // 125 million in all, and 16 by 2 needs 4, while each text holds 3. The product of two
    // 2000000000s does not fit an int.
    const char* rows[] = {
        "V3.2:u:-8:1:",                  // negative width
        "V3.2:u:8:-1:",                  // negative height
        "V3.2:u:2000000000:2000000000:", // product beyond any pixel block
        "V3.2:u:1000000:1000:abc",       // claims far more than it holds
        "V3.2:u:16:2:abc",               // a few bytes short
        "V3.2:u:x:1:",                   // no number
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        CScaleBitmap bitmap;
        Fill(bitmap);
        const std::string before = StoreText(bitmap);
        // The braces matter: with round brackets this line would declare a function named in.
        CIStream in{std::string_view(text)};
        bitmap.ReadBody(in);
        EXPECT_GT(in.GetFailures(), 0u);
        // The failed read left no trace: size, pixels, UUID and time stamp are all as before.
        EXPECT_EQ(StoreText(bitmap), before);
    }
}

TEST(ScaleBitmap, Attributes)
{
    CScaleBitmap bitmap;
    std::string value;
    ASSERT_TRUE(bitmap.GetAttribute("Intensity", value));
    EXPECT_EQ(value, "127");
    const struct {
        const char* text;
        bool inverted;
    } invert[] = {{"1", true}, {"0", false}, {"7", true}, {"-3", false}, {"x", false}, {" 2", true}};
    // The text is read as a number and anything above 0 turns the flag on. A leading blank is
    // accepted, and text without a number counts as off. Reading the attribute back gives just 1
    // or 0, never the original text.
    for (const auto& row : invert) {
        SCOPED_TRACE(row.text);
        EXPECT_TRUE(bitmap.SetAttribute("Invert", row.text));
        EXPECT_EQ(bitmap.IsInverted(), row.inverted);
        ASSERT_TRUE(bitmap.GetAttribute("Invert", value));
        EXPECT_EQ(value, row.inverted ? "1" : "0");
    }
    EXPECT_TRUE(bitmap.SetAttribute("Intensity", "-40"));
    // Intensity is not limited to the range of a colour channel.
    EXPECT_EQ(bitmap.GetIntensity(), -40);
    EXPECT_FALSE(bitmap.SetAttribute("Intensity", nullptr));
    EXPECT_FALSE(bitmap.SetAttribute("Width", "3"));
    value = "untouched";
    EXPECT_FALSE(bitmap.GetAttribute("Width", value));
    // An unknown name returns false and leaves the caller's string alone.
    EXPECT_EQ(value, "untouched");
}

TEST(ScaleBitmap, CopyTakesSettingsAssignDoesNot)
{
    CScaleBitmap source;
    Fill(source);
    source.SetInvert(true);
    source.SetIntensity(3);
    source.SetRepresentation(CScaleBitmap::kSwipe);
    source.SetScalable(false);
    source.SetSwipe(5.0f, 6.0f);

    CScaleBitmap copied;
    copied.Copy(source);
    CScaleBitmap assigned;
    assigned.Assign(source);

    // Both ways take over size, UUID and pixels, and each target has a pixel block of its own, so
    // changing one bitmap cannot reach the other.
    for (CScaleBitmap* target : {&copied, &assigned}) {
        int w = 0, h = 0;
        target->GetSize(w, h);
        EXPECT_EQ(w, 10);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(target->GetUuid(), source.GetUuid());
        EXPECT_TRUE(target->GetPixel(9, 0));
        EXPECT_TRUE(target->GetPixel(3, 1));
        EXPECT_NE(target->GetPixels(), source.GetPixels());
    }
    EXPECT_TRUE(copied.IsInverted());
    EXPECT_EQ(copied.GetIntensity(), 3);
    EXPECT_EQ(copied.GetRepresentation(), CScaleBitmap::kSwipe);
    EXPECT_FALSE(copied.IsScalable());
    // The jump distance is the first argument of SetSwipe.
    EXPECT_EQ(copied.GetSwipeJumpDistance(), 5.0f);

    // Assign leaves the target's own settings, here still the defaults of a new bitmap.
    EXPECT_FALSE(assigned.IsInverted());
    EXPECT_EQ(assigned.GetIntensity(), 127);
    EXPECT_EQ(assigned.GetRepresentation(), CScaleBitmap::kGrid);

    // The copy by kind is a full copy.
    auto byKind = source.CopyByKind();
    auto* bitmap = dynamic_cast<CScaleBitmap*>(byKind.get());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->IsInverted());
    // Version, UUID and size take 48 characters, the pixels 4 and the trailer's V1.1: another 5,
    // so 60 ends just inside the time stamp and its later fields are not compared.
    EXPECT_EQ(StoreText(*bitmap).substr(0, 60), StoreText(source).substr(0, 60));
    EXPECT_NE(dynamic_cast<CScaleBitmap*>(source.NewOfKind().get()), nullptr);
}

TEST(ScaleBitmap, AssignFromAnEmptyBitmapDropsThePixels)
{
    // Pixels of the old size under the new, smaller size would be read past
    // their rows; the assignment leaves none.
    CScaleBitmap empty;
    CScaleBitmap target;
    Fill(target);
    target.Assign(empty);
    EXPECT_TRUE(target.IsEmpty());
    // Started at -1 so that the zeros must come from GetSize.
    int w = -1, h = -1;
    target.GetSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(target.GetUuid(), empty.GetUuid());

    // Copy of an empty bitmap: the same.
    Fill(target);
    target.Copy(empty);
    EXPECT_TRUE(target.IsEmpty());
    target.Copy(target);  // self copy keeps everything
    EXPECT_TRUE(target.IsEmpty());
}

class ScaleBitmapOwnFile : public ::testing::Test {
protected:
    // Restore looks for own files in the database's folder, so it has to be set before any bitmap
    // is restored. m_dir is declared before m_db and therefore outlives it.
    void SetUp() override { m_db.SetFolder(m_dir.path().string()); }

    // Restores a bitmap named name from its own file; the exception code or 0.
    int RestoreNamed(CScaleBitmap& bitmap, const std::string& name)
    {
        bitmap.SetName(name);
        bitmap.SetOwnFile(true);
        bitmap.SetTrailerInStream(false);
        // The stream is empty, so whatever the bitmap gains came from its own file. The braces
        // again keep this from declaring a function.
        CIStream in{std::string_view()};
        try {
            bitmap.Restore(in);
        } catch (const PPersistent::Exception& e) {
            return e.code;
        }
        // Three outcomes are told apart: a code for an exception, -1 for a stream that failed
        // without one, and 0 for success.
        return in.fail() ? -1 : 0;
    }

    qx::test::TempDir m_dir;
    CPerDatabase m_db;
};

TEST_F(ScaleBitmapOwnFile, ReadsPlainAndGzipFiles)
{
    CScaleBitmap source;
    Fill(source);
    const std::string record = StoreText(source);
    // Uncompressed text under a .gz name. Reading goes by the content, so the plain record and the
    // packed one both load.
    qx::test::WriteAll(m_dir.file("Plain.lgo.gz"), record);
    ASSERT_TRUE(qx::WriteOwnFile(m_dir.path().string(), "Packed", qx::OwnFileKind::Logo, record));

    for (const char* name : {"Plain", "Packed"}) {
        SCOPED_TRACE(name);
        CScaleBitmap bitmap(&m_db);
        EXPECT_EQ(RestoreNamed(bitmap, name), 0);
        EXPECT_TRUE(bitmap.GetPixel(9, 0));
        EXPECT_EQ(bitmap.GetUuid(), source.GetUuid());
        // RestoreNamed switched the flag on; a successful read switches it off again.
        EXPECT_FALSE(bitmap.IsOwnFile());
    }
}

TEST_F(ScaleBitmapOwnFile, MissingNamesBadNamesAndUnreadableFiles)
{
    // The length is given because the fourth byte is NUL and would end the string. The beginning
    // is a gzip header for deflate, but what follows is no packed data.
    qx::test::WriteAll(m_dir.file("Damaged.lgo.gz"), std::string("\x1f\x8b\x08\x00garbage", 12));
    // 16 by 4 pixels need 8 bytes and only 2 are there, so the file can be read but its body
    // fails.
    qx::test::WriteAll(m_dir.file("Short.lgo.gz"), "V3.2:u:16:4:ab");
    const struct {
        const char* name;
        int code;
    } rows[] = {
        {"", 1793},         {"../x", 1793},      {"a/b", 1793},    {"a\\b", 1793},
        {"..", 1793},       {"Missing", 2323},   {"Damaged", 2323}, {"Short", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CScaleBitmap bitmap(&m_db);
        EXPECT_EQ(RestoreNamed(bitmap, row.name), row.code);
        // However the restore fails, no partly read pixels remain.
        EXPECT_TRUE(bitmap.IsEmpty());
        if (row.code == -1) {
            EXPECT_FALSE(bitmap.IsOwnFile());
        }
    }
}
