/*
 * Checks the copying of a file into a private temporary folder that lives as long as its
 * PrivateTempFolder object. MakeTempCopyOfFile returns 0 and hands back the copy's path, or
 * returns 1 after writing a line to stderr. The tests cover contents and permissions, links
 * already in place, sources that cannot be copied, and the emptying of the surrounding temporary
 * folder.
 */
#include "app/filemanager/import/TempCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/persist/PathHelpers.h"
#include "tests/support/TestSupport.h"

namespace qx::filemanager {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, the same as an empty file.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Points the program's data root at a folder of the test before any PrivateTempFolder is made, and
// clears it afterwards because the setting outlives the test.
class TempCopyTest : public ::testing::Test {
protected:
    void SetUp() override { qx::SetDataRoot(dir.file("data")); }
    void TearDown() override { qx::SetDataRoot({}); }
    qx::test::TempDir dir;
};

TEST_F(TempCopyTest, CopiesAreByteIdenticalAroundTheBufferSize)
{
    // The last two sizes fill the buffer exactly and spill one byte into a second round, where a
    // loop is most easily off by one.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), kCopyBufferSize, kCopyBufferSize + 1}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        // The i / 7 term keeps the pattern from repeating every 256 bytes, so a block copied twice
        // or out of place shows up. At i = 7 the value is 917 + 1 = 918, which leaves 150.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + i / 7) & 0xFF);
        const std::string source = dir.file("x.svg");
        qx::test::WriteAll(source, bytes);
        std::string copy;
        {
            // The inner block ends the folder's life before the check that the copy is gone.
            PrivateTempFolder folder;
            ASSERT_FALSE(folder.Path().empty());
            struct stat info {};
            ASSERT_EQ(::stat(folder.Path().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u) << "nobody else may look into the folder";
            ASSERT_EQ(MakeTempCopyOfFile(source, folder.Path(), copy), 0);
            EXPECT_EQ(copy, folder.Path() + "/x.svg");
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole buffer.
            EXPECT_TRUE(ReadFileBytes(copy) == bytes);
        }
        EXPECT_FALSE(fs::exists(copy)) << "the folder goes with everything in it";
    }
}

TEST_F(TempCopyTest, ALinkPlantedInTheFolderIsNeverFollowed)
{
    const std::string source = dir.file("x.svg");
    qx::test::WriteAll(source, "<svg/>");
    const std::string victim = dir.file("victim.txt");
    qx::test::WriteAll(victim, "keep");
    // The old predictable place of the copy: the system's temporary folder.
    const std::string planted = (fs::temp_directory_path() / ("x-" + std::to_string(::getpid()) + ".svg")).string();
    // Clears a leftover of the same name, since create_symlink throws if the path exists. Removing
    // a link leaves its target alone.
    fs::remove(planted);
    fs::create_symlink(victim, planted);
    PrivateTempFolder folder;
    std::string copy;
    ASSERT_EQ(MakeTempCopyOfFile(source, folder.Path(), copy), 0);
    EXPECT_NE(copy, planted);
    // The link must still be there as a link: neither followed nor replaced by a file.
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(ReadFileBytes(victim), "keep");
    fs::remove(planted);

    // Inside the own folder a link of the copy's name is refused, not written through.
    fs::create_symlink(victim, folder.Path() + "/y.svg");
    qx::test::WriteAll(dir.file("y.svg"), "new");
    testing::internal::CaptureStderr();
    EXPECT_EQ(MakeTempCopyOfFile(dir.file("y.svg"), folder.Path(), copy), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot open destination file <"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(victim), "keep");
}

TEST_F(TempCopyTest, FailuresWriteOneLineAndLeaveNoCopy)
{
    PrivateTempFolder folder;
    const std::string missing = dir.file("gone.svg");
    // Starts with a value, so that the check for an empty path shows that a failure clears it.
    std::string copy = "old";
    testing::internal::CaptureStderr();
    EXPECT_EQ(MakeTempCopyOfFile(missing, folder.Path(), copy), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CQuorvantixFileDialog::MakeTempCopyOfFile() failed. Cannot open source file <" + missing + ">\n");
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(fs::is_empty(folder.Path()));

    // A folder or a named pipe (which would block the copy for good) is refused before
    // anything is copied.
    fs::create_directories(dir.file("d.svg"));
    // Opening a pipe for reading waits until something opens it for writing, and nothing here
    // does.
    ASSERT_EQ(::mkfifo(dir.file("p.svg").c_str(), 0600), 0);
    for (const std::string& source : {dir.file("d.svg"), dir.file("p.svg")}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MakeTempCopyOfFile(source, folder.Path(), copy), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "CQuorvantixFileDialog::MakeTempCopyOfFile() failed. Cannot open source file <" + source + ">\n");
        // A refused source must not leave even an empty file of its name.
        EXPECT_TRUE(fs::is_empty(folder.Path()));
    }
}

TEST_F(TempCopyTest, TheFolderSurvivesEmptyingTheTemporaryFolder)
{
    PrivateTempFolder folder;
    // rfind with position 0 matches only at the start, so this tests the prefix.
    ASSERT_EQ(folder.Name().rfind(".import-", 0), 0u) << folder.Name();
    qx::test::WriteAll(folder.Path() + "/kept", "1");
    std::string temp;
    ASSERT_TRUE(GetTempDirectory(temp));
    // Empties the temporary folder while the private one is still in use; the file inside has to
    // survive.
    DeleteDirectoryContents(temp);
    EXPECT_TRUE(fs::exists(folder.Path() + "/kept"));
}

}  // namespace
}  // namespace qx::filemanager
