/*
 * Feeds files of several formats to the holder's Import and checks which object it then holds, its
 * Category and DbName, and the dump in the temp folder. The first argument picks the reader.
 * DbName comes from the file title, or from the file's content for an exported object. Pictures
 * are drawn into a bitmap that must be held beforehand, whose intensity is the threshold for dark;
 * the other readers put a new object into the holder. What a failure leaves behind differs by
 * format and is checked too.
 */
#include <sys/stat.h>

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/model/CLens.h"
#include "core/persist/COStream.h"
#include "core/persist/ImportConverter.h"
#include "core/templatetext/CTemplate.h"
#include "tests/platform/image/JpegWriter.h"
#include "tests/server/dbobject/DbObjectFixture.h"
#include "tests/support/BmpFiles.h"

namespace {

// The length is given because the bytes contain zeros; without it the string would end after the
// first byte.
const std::string kMcl = std::string("\x01\x00\x00\x00\x00\x04\xE8\x03\x00\x00\x4C\x00\x00\x00\x00", 15);

class DbObjectImportTest : public qx::test::DbObjectFixture {
protected:
    // Needs a held object: the pointer is used without a check.
    std::string Stored() const
    {
        COStream os;
        m_pHolder->GetObject()->Store(os);
        return os.GetString();
    }
    // The result of GetProperty is dropped, so a refused name is not told apart from an empty
    // value.
    std::string Property(const char* name) const
    {
        std::string value;
        m_pHolder->GetProperty(name, value);
        return value;
    }
    // Returns the path so that a file can be written inside the Import call. The name matters,
    // since the tests expect DbName to follow from it.
    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_dir.file(name);
        qx::test::WriteAll(path, bytes);
        return path;
    }
    // Must run before a picture import, which fails without a held bitmap. The returned pointer
    // stays usable afterwards because the import draws into this same object.
    CScaleBitmap* HoldBitmap(int threshold)
    {
        EXPECT_TRUE(m_pHolder->CreateDbObject("CScaleBitmap"));
        auto* bitmap = dynamic_cast<CScaleBitmap*>(m_pHolder->GetObject());
        bitmap->SetIntensity(threshold);
        return bitmap;
    }
};

TEST_F(DbObjectImportTest, AnExportedObjectFileReadsBack)
{
    ASSERT_TRUE(m_pHolder->CreateDbObject("CJob"));
    m_pHolder->SetProperty("Template", "T1");
    m_pHolder->SetProperty("Category", "Job");
    m_pHolder->SetProperty("DbName", "job1");
    const std::string record = Stored();
    ASSERT_TRUE(m_pHolder->Export(m_dir.file("job1")));

    // A template is held on purpose: the import must take the class from the file, not from the
    // object already there.
    ASSERT_TRUE(m_pHolder->CreateDbObject("CTemplate"));
    // The format is "DBF" although the path ends in ".tpl", so the argument counts and its case
    // does not.
    ASSERT_TRUE(m_pHolder->Import("DBF", m_dir.file("job1.tpl")));
    EXPECT_EQ(Property("Classname"), "CJob");
    EXPECT_EQ(Property("Category"), "Job");
    EXPECT_EQ(Property("DbName"), "job1");
    EXPECT_EQ(Stored(), record);
    // The dump uses the real class name, while Classname above gives the alias.
    EXPECT_EQ(Dump(), "COrder:" + record);

    const std::string file = qx::test::ReadAll(m_dir.file("job1.tpl"));
    EXPECT_FALSE(m_pHolder->Import("tpl", File("cut.tpl", file.substr(0, file.size() / 2))));
    EXPECT_FALSE(m_pHolder->Import("tpl", File("unknown.tpl", "CNope:record")));
    // A failed object import leaves the holder empty; the job read before is gone.
    EXPECT_EQ(m_pHolder->GetObject(), nullptr);
    EXPECT_FALSE(m_pHolder->Import("tpl", m_dir.file("missing.tpl")));
}

TEST_F(DbObjectImportTest, TemplateTextFontRecordsAndLensFiles)
{
    const std::string text = "TEXT(1,1,\"A\")\n";
    ASSERT_TRUE(m_pHolder->Import("adf", File("My.Job.adf", text)));
    auto* tmpl = dynamic_cast<CTemplate*>(m_pHolder->GetObject());
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(Property("Category"), "Template");
    EXPECT_EQ(Property("DbName"), "My");
    EXPECT_EQ(Dump().rfind("CTemplate:", 0), 0u);
    EXPECT_FALSE(m_pHolder->Import("adf", File("empty.adf", "")));

    // "dib" leaves the holder as it was.
    ASSERT_TRUE(m_pHolder->Import("adf", File("Keep.adf", text)));
    PPersistent* held = m_pHolder->GetObject();
    EXPECT_FALSE(m_pHolder->Import("dib", File("x.dib", "BM")));
    EXPECT_EQ(m_pHolder->GetObject(), held);

    EXPECT_FALSE(m_pHolder->Import("bmp", File("x.bmp", qx::test::MakeBmp(2, 2, 24, [](int, int) { return 0; }))))
        << "no bitmap held";
    // A file with nothing of a lens in it still succeeds and yields a CLens, so success here says
    // nothing about the content.
    ASSERT_TRUE(m_pHolder->Import("obj", File("lens.obj", "nothing of a lens\n")));
    EXPECT_NE(dynamic_cast<CLens*>(m_pHolder->GetObject()), nullptr);
}

TEST_F(DbObjectImportTest, AnMclFileBecomesAGraphicObject)
{
    ASSERT_TRUE(m_pHolder->Import("mcl", File("Logo1.mcl", kMcl)));
    auto* object = dynamic_cast<CGraphObject*>(m_pHolder->GetObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetRefX(), 0);
    EXPECT_EQ(object->GetRefY(), 0);
    EXPECT_EQ(object->GetWidth(), 993);
    EXPECT_EQ(object->GetHeight(), 0);
    ASSERT_EQ(object->GetShapeCount(), 1);
    ASSERT_EQ(object->GetShape(0)->GetPolygonCount(), 1);
    EXPECT_EQ(object->GetShape(0)->GetPolygon(0)->GetPrimitiveCount(), 1);
    EXPECT_EQ(Property("Category"), "Logo");
    EXPECT_EQ(Property("DbName"), "Logo1");
    EXPECT_EQ(Dump().rfind("CG:", 0), 0u);

    EXPECT_FALSE(m_pHolder->Import("mcl", m_dir.file("missing.mcl")));
    // A missing file clears the holder here, unlike the refused "dib", which keeps the old object.
    EXPECT_EQ(m_pHolder->GetObject(), nullptr);
}

TEST_F(DbObjectImportTest, PicturesSetTheBitsOfDarkPixels)
{
    // Grey 100 and 200 on the top row, then a dark corner at the bottom left.
    auto grey = [](int x, int y) { return y == 0 ? (x == 0 ? 100 : 200) : (y == 2 && x == 0 ? 0 : 255); };
    std::vector<std::string> seen;
    // Rows of a BMP file are padded to four bytes, and the widths exercise that: at 24 bits, 3
    // pixels take 9 bytes and are padded to 12, and 9 pixels take 27 and are padded to 28.
    for (int bits : {8, 24, 4}) {
        for (int width : {3, 9}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width));
            // A new bitmap each round, so no bits of the previous picture can pass for this one's.
            // With the threshold 128, grey 100 sets a bit and grey 200 does not.
            CScaleBitmap* bitmap = HoldBitmap(128);
            ASSERT_TRUE(m_pHolder->Import("bmp", File("Pic.bmp", qx::test::MakeBmp(width, 3, bits, grey))));
            EXPECT_EQ(m_pHolder->GetObject(), bitmap) << "drawn into the held bitmap";
            int w = 0, h = 0;
            bitmap->GetSize(w, h);
            ASSERT_EQ(w, width);
            ASSERT_EQ(h, 3);
            // Bitmap row 0 is the picture's bottom row: the devices count y upwards.
            EXPECT_TRUE(bitmap->GetPixel(0, 2)) << "grey 100";
            EXPECT_FALSE(bitmap->GetPixel(1, 2)) << "grey 200";
            EXPECT_TRUE(bitmap->GetPixel(0, 0)) << "the dark corner at the bottom left";
            EXPECT_FALSE(bitmap->GetPixel(0, 1));
            // Pictures are filed under Template, whereas the mcl and eps drawings go to Logo.
            EXPECT_EQ(Property("Category"), "Template");
            EXPECT_EQ(Property("DbName"), "Pic");
        }
    }
    // 1 bit: only black and white.
    CScaleBitmap* bitmap = HoldBitmap(128);
    // Nine pixels at 1 bit need a second byte, so column 8 checks the step across the byte border.
    ASSERT_TRUE(m_pHolder->Import("bmp", File("One.bmp", qx::test::MakeBmp(9, 2, 1, [](int x, int) {
                                                  return x % 2 ? 255 : 0;
                                              }))));
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(bitmap->GetPixel(x, 1), x % 2 == 0) << x;

    const int w = 16, h = 8;
    std::vector<std::uint8_t> rgb(w * h * 3);
    // The left 8 of 16 columns are black, the rest white. JPEG is lossy, so the checks below use
    // columns 1 and 14, well away from the edge.
    for (int i = 0; i < w * h; ++i)
        rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = (i % w) < w / 2 ? 0 : 255;
    bitmap = HoldBitmap(128);
    ASSERT_TRUE(m_pHolder->Import("JPEG", File("half.jpg", qx::test::EncodeJpeg(w, h, rgb))));
    EXPECT_TRUE(bitmap->GetPixel(1, 4));
    EXPECT_FALSE(bitmap->GetPixel(w - 2, 4));
}

TEST_F(DbObjectImportTest, AMissingPictureSaysSoOnStandardOutput)
{
    // Needed so that the import gets as far as opening the file; with no bitmap held it would fail
    // anyway.
    HoldBitmap(128);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_pHolder->Import("bmp", m_dir.file("missing.bmp")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: CFileException::fileNotFound");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_pHolder->Import("bmp", File("broken.bmp", "BM broken")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "read, but no picture";
}

TEST_F(DbObjectImportTest, ConvertedDrawingsAndFonts)
{
    // A stub converter writing a small Illustrator file, or failing.
    const std::string stub = m_dir.file("convert.sh");
    auto makeStub = [&](const std::string& body) {
        // The loop leaves the last argument in $out, which is where the converter is expected to
        // write its result.
        qx::test::WriteAll(stub, "#!/bin/sh\nfor a; do out=$a; done\n" + body);
        // The script must be executable, and both converter slots point to it, so eps and dxf run
        // the same stub.
        chmod(stub.c_str(), 0755);
        qx::SetConverterSetup({stub, stub});
    };
    // The shell's printf turns each "%%" into one percent sign. The imported eps itself is a
    // dummy, since the stub never reads it.
    makeStub("printf '%%!PS-Adobe-3.0\\n%%%%EndSetup\\n0 0 m\\n100 0 l\\nS\\n' > \"$out\"\n");
    ASSERT_TRUE(m_pHolder->Import("eps", File("Drawing.eps", "%!PS")));
    EXPECT_NE(dynamic_cast<CGraphObject*>(m_pHolder->GetObject()), nullptr);
    EXPECT_EQ(Property("Category"), "Logo");
    EXPECT_EQ(Property("DbName"), "Drawing");
    // The converter reports success this time, but its output is no drawing, so the import must
    // fail at the reading step.
    makeStub("printf 'nothing to read' > \"$out\"\n");
    EXPECT_FALSE(m_pHolder->Import("eps", File("Bad.eps", "%!PS")));
    EXPECT_EQ(m_pHolder->GetObject(), nullptr);
    makeStub("exit 1\n");
    EXPECT_FALSE(m_pHolder->Import("dxf", File("Bad.dxf", "0\nEOF\n")));
    // The setup outlives the fixture, so it is reset before a later import could run this test's
    // stub.
    qx::SetConverterSetup({});

    // Needs the DejaVu fonts installed at this path on the test machine.
    ASSERT_TRUE(m_pHolder->Import("ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    EXPECT_NE(dynamic_cast<CCFont*>(m_pHolder->GetObject()), nullptr);
    EXPECT_FALSE(m_pHolder->Import("xyz", File("plain.xyz", "not a font")));

    ASSERT_TRUE(m_pHolder->CreateDbObject("CFont"));
    // Names an installed font instead of a file; the last field, not a file title, becomes DbName.
    ASSERT_TRUE(m_pHolder->Import("ttf", "DejaVu Sans:400:0:Systemschrift"));
    EXPECT_EQ(Property("Category"), "Font");
    EXPECT_EQ(Property("DbName"), "Systemschrift");
    EXPECT_GT(dynamic_cast<CCFont*>(m_pHolder->GetObject())->GetGlyphCount(), 0);
}

}  // namespace
