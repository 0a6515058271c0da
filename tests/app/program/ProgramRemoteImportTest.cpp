// Logos, pictures and TrueType fonts sent by a remote client to the running program: through the server,
// the executor on the user-interface thread and the file manager's import into the open
// database file, on its server and in the panel's local copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/persist/COStream.h"
#include "core/persist/PathHelpers.h"
#include "tests/app/program/RunningProgram.h"
#include "tests/app/ui/dialogs/GifWriter.h"
#include "tests/support/BmpFiles.h"
#include "tests/support/TestSupport.h"

using namespace qx::test;
namespace fs = std::filesystem;

namespace {

// A logo in the controller's own vector format: one line 993 units long.
const std::string kMcl = std::string("\x01\x00\x00\x00\x00\x04\xE8\x03\x00\x00\x4C\x00\x00\x00\x00", 15);

class ProgramRemoteImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files from peers only below this folder.
        fs::create_directories(In(""));
        program.world.WriteProfile("[RemoteControl]\nBasePort=" + std::to_string(program.world.port) +
                                   "\nPathRoots=" + In("") + "\n");
        program.Start();
    }
    std::string In(const std::string& name) const { return program.world.dir.file("in") + "/" + name; }
    PPersistent* Local(const char* name) const
    {
        return program.Files()->GetLocalDatabase(true)->GetEntry("Logo", name);
    }
    std::string ServerClass(const std::string& name) const { return program.ServerProperty("Logo", name, "Classname"); }

    RunningProgram program;
};

}  // namespace

TEST_F(ProgramRemoteImport, LogosAndPicturesLandInTheOpenDatabaseFile)
{
    WriteAll(In("line.mcl"), kMcl);
    // Black on the left, grey on the right; GIF: three frames, the first one taken.
    WriteAll(In("pic.bmp"), MakeBmp(8, 4, 24, [](int x, int) { return x < 4 ? 0 : 200; }));
    const std::vector<std::uint8_t> left = {0, 0, 1, 1, 0, 0, 1, 1}, right = {1, 1, 0, 0, 1, 1, 0, 0};
    WriteAll(In("anim.gif"), MakeGif(4, 2, {left, right, right}));
    WriteAll(In("bad.bmp"), "no picture");
    WriteAll(program.world.dir.file("db") + "/outside.bmp", ReadAll(In("pic.bmp")));

    const std::vector<std::string> replies = program.Remote({
        ":ImportMCL:M1:" + In("line.mcl") + ":",
        ":ImportBmp:B1:0:128:" + In("pic.bmp") + ":",
        ":ImportGif:G1:0:128:" + In("anim.gif") + ":",
        ":ImportBmp:B2:0:128:" + In("bad.bmp") + ":",
        ":ImportBmp:B3:0:128:" + program.world.dir.file("db") + "/outside.bmp" + ":",
    });
    const std::vector<std::string> expected = {
        "0000000005:ACK:",      "0000000005:ACK:", "0000000005:ACK:",
        "0000000009:Error:1:",   // not a picture: nothing stored
        "0000000010:Error:17:",  // a picture outside the allowed folders
    };
    EXPECT_EQ(replies, expected);

    // The drawing on the server and in the copy, with its offline file beside the database.
    EXPECT_EQ(ServerClass("M1"), "CG");
    auto* logo = dynamic_cast<CGraphObject*>(Local("M1"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetWidth(), 993);
    EXPECT_TRUE(fs::exists(program.world.dir.file("db") + "/M1.lgo.gz"));

    // The pictures as scalable bitmaps at the sent intensity: black is ink, light grey not.
    for (const char* name : {"B1", "G1"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ServerClass(name), "CScaleBitmap");
        auto* bitmap = dynamic_cast<CScaleBitmap*>(Local(name));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(bitmap->GetPixel(0, 0));
        EXPECT_FALSE(bitmap->GetPixel(name[0] == 'B' ? 6 : 2, 0));
    }
    for (const char* name : {"B2", "B3"}) {
        EXPECT_EQ(ServerClass(name), "<none>") << name;
        EXPECT_EQ(Local(name), nullptr) << name;
    }
}

// A glyph's record without its version and uuid, which every glyph has its own of.
static std::string RemoteGlyphBody(CCFont* font, int code)
{
    auto* glyph = font ? dynamic_cast<CGraphObject*>(font->FindElement(code)) : nullptr;
    if (!glyph)
        return {};
    COStream os;
    glyph->Store(os);
    const std::string text = os.GetString();
    return text.substr(text.find(':', text.find(':') + 1) + 1);
}

TEST_F(ProgramRemoteImport, TrueTypeFilesBecomeFontsOfTheOpenDatabaseFile)
{
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    WriteAll(In("bold.ttf"), ReadAll(dejavu + "DejaVuSans-Bold.ttf"));
    WriteAll(In("plain.ttf"), ReadAll(dejavu + "DejaVuSans.ttf"));
    WriteAll(In("bad.ttf"), "no font");
    WriteAll(program.world.dir.file("db") + "/outside.ttf", ReadAll(In("plain.ttf")));

    const std::vector<std::string> replies = program.Remote({
        ":ImportTTF:TB:" + In("bold.ttf") + ":Bold:Basic Latin:",
        ":ImportTTF:TR:" + In("plain.ttf") + ":Regular:basic latin:",
        ":ImportTTF:TX:" + In("bad.ttf") + ":",
        ":ImportTTF:TO:" + program.world.dir.file("db") + "/outside.ttf:",
    });
    const std::vector<std::string> expected = {
        "0000000005:ACK:", "0000000005:ACK:",
        "0000000010:Error:20:",  // not a font: nothing stored
        "0000000010:Error:20:",  // a font outside the allowed folders: a failed import
    };
    EXPECT_EQ(replies, expected);

    // Each file's Basic Latin glyphs under its name, on the server, in the copy and as the
    // offline file beside the database; the bold file's "A" is not the regular one's.
    for (const char* name : {"TB", "TR"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(program.ServerProperty("Font", name, "Classname"), "<none>");
        auto* font = dynamic_cast<CCFont*>(program.Files()->GetLocalDatabase(true)->GetEntry("Font", name));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetGlyphCount(), 0x7E - 0x20 + 1);
        EXPECT_EQ(font->GetGlyphs().begin()->first, 0x20);
        EXPECT_EQ(font->GetGlyphs().rbegin()->first, 0x7E);
        EXPECT_TRUE(fs::exists(program.world.dir.file("db") + "/" + name + ".fn.gz"));
    }
    auto* local = program.Files()->GetLocalDatabase(true);
    const std::string boldA = RemoteGlyphBody(dynamic_cast<CCFont*>(local->GetEntry("Font", "TB")), 'A');
    EXPECT_FALSE(boldA.empty());
    EXPECT_NE(RemoteGlyphBody(dynamic_cast<CCFont*>(local->GetEntry("Font", "TR")), 'A'), boldA);
    for (const char* name : {"TX", "TO"}) {
        EXPECT_EQ(program.ServerProperty("Font", name, "Classname"), "<none>") << name;
        EXPECT_EQ(local->GetEntry("Font", name), nullptr) << name;
    }
}
