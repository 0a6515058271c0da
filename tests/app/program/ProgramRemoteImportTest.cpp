// Logos and pictures sent by a remote client to the running program: through the server,
// the executor on the user-interface thread and the file manager's import into the open
// database file, on its server and in the panel's local copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/shapes/CGraphObject.h"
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
