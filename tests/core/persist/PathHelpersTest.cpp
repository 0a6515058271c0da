/*
 * Checks the path helpers against the real file system: emptying and making folders, the folders
 * derived from the data root, the stored threshold number and the program's own folder. The
 * fixture gives each test a scratch directory and points the data root into it, so helpers that
 * build their paths from the root stay inside it. The root is state outside the fixture, so it is
 * set before each test and reset afterwards. Tests that need another root replace it in their own
 * body, once SetUp has run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "core/persist/PathHelpers.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class PathHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { qx::SetDataRoot(m_dir.file("data")); }
    // The root outlives the fixture object, so it must be reset here or it would go on naming a
    // folder of a finished test.
    void TearDown() override { qx::SetDataRoot(""); }
    std::string Root() const { return m_dir.file("data"); }
    // GoogleTest builds a new fixture object for each test, so the directory is a new one each
    // time and exists before SetUp asks it for a path.
    qx::test::TempDir m_dir;
};

TEST_F(PathHelpersTest, DeleteDirectoryContentsKeepsDotEntriesAndNeverFollowsLinks)
{
    const fs::path top = m_dir.path() / "top";
    const fs::path outside = m_dir.path() / "outside";
    fs::create_directories(top / "sub" / "deeper");
    fs::create_directories(outside / "inner");
    qx::test::WriteAll((top / ".keep").string(), "k");
    qx::test::WriteAll((top / "a.txt").string(), "a");
    qx::test::WriteAll((top / "sub" / "b.txt").string(), "b");
    qx::test::WriteAll((top / "sub" / "deeper" / "c.txt").string(), "c");
    qx::test::WriteAll((outside / "keep.txt").string(), "x");
    qx::test::WriteAll((outside / "inner" / "keep2.txt").string(), "y");
    fs::create_directory_symlink(outside, top / "dirlink");
    // A second link one level down makes sure the recursion treats links as the top level does.
    fs::create_directory_symlink(outside, top / "sub" / "nestedlink");
    fs::create_symlink(outside / "keep.txt", top / "filelink");

    // The result is 1 although .keep stays behind: a kept dot entry does not count as a failure.
    EXPECT_EQ(DeleteDirectoryContents(top.string()), 1);

    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(top))
        left.push_back(e.path().filename().string());
    // Comparing the whole listing also proves that the three links themselves are gone, and that
    // sub was removed with its contents.
    EXPECT_EQ(left, std::vector<std::string>{".keep"});
    // Descending through dirlink or nestedlink would have deleted these targets, so their contents
    // are read back.
    EXPECT_EQ(qx::test::ReadAll((outside / "keep.txt").string()), "x");
    EXPECT_EQ(qx::test::ReadAll((outside / "inner" / "keep2.txt").string()), "y");
}

TEST_F(PathHelpersTest, DeleteDirectoryContentsLeavesNestedDotFilesAndTheirFolders)
{
    const fs::path top = m_dir.path() / "top";
    fs::create_directories(top / "sub");
    qx::test::WriteAll((top / "sub" / ".hidden").string(), "h");
    qx::test::WriteAll((top / "sub" / "gone.txt").string(), "g");
    EXPECT_EQ(DeleteDirectoryContents((m_dir.path() / "top").string()), 1);
    // The hidden file keeps sub from being removed, while its ordinary neighbour goes; the call
    // above still gives 1.
    EXPECT_TRUE(fs::exists(top / "sub" / ".hidden"));
    EXPECT_FALSE(fs::exists(top / "sub" / "gone.txt"));
}

TEST_F(PathHelpersTest, DeleteDirectoryContentsOfAMissingFolderOrAFileIsZero)
{
    EXPECT_EQ(DeleteDirectoryContents(m_dir.file("missing")), 0);
    qx::test::WriteAll(m_dir.file("plain.txt"), "p");
    EXPECT_EQ(DeleteDirectoryContents(m_dir.file("plain.txt")), 0);
    EXPECT_EQ(DeleteDirectoryContents(""), 0);
    // A path that names a file gives 0 and must not cost the file itself.
    EXPECT_TRUE(fs::exists(m_dir.file("plain.txt")));
}

TEST_F(PathHelpersTest, CreateFolderOfFileMakesEveryMissingLevel)
{
    EXPECT_TRUE(CreateFolderOfFile(m_dir.file("d/a/b/f.txt")));
    EXPECT_TRUE(fs::is_directory(m_dir.path() / "d" / "a" / "b"));
    EXPECT_FALSE(fs::exists(m_dir.path() / "d" / "a" / "b" / "f.txt"));
    // Backslashes count as separators too. Taken literally, they would be part of one long file
    // name here, and the folder e/f would not appear.
    EXPECT_TRUE(CreateFolderOfFile(m_dir.path().string() + "\\e\\f\\g.txt"));
    EXPECT_TRUE(fs::is_directory(m_dir.path() / "e" / "f"));
    // A bare file name asks for no folder, which is a success.
    EXPECT_TRUE(CreateFolderOfFile("no-folder-part.txt"));
    qx::test::WriteAll(m_dir.file("file"), "x");
    // A regular file stands where a folder is needed, so no level below it can be made.
    EXPECT_FALSE(CreateFolderOfFile(m_dir.file("file/sub/x.txt")));
}

TEST_F(PathHelpersTest, EnsureDirectoryExistsMakesOneLevelOnly)
{
    EXPECT_TRUE(EnsureDirectoryExists(m_dir.file("one")));
    EXPECT_TRUE(fs::is_directory(m_dir.path() / "one"));
    // A folder that is already there counts as success, so callers may repeat the call.
    EXPECT_TRUE(EnsureDirectoryExists(m_dir.file("one")));
    EXPECT_FALSE(EnsureDirectoryExists(m_dir.file("two/levels")));
    EXPECT_FALSE(fs::exists(m_dir.path() / "two"));
}

TEST_F(PathHelpersTest, FoldersOfTheDataRoot)
{
    std::string temp;
    EXPECT_EQ(GetTempDirectory(temp), 1);
    EXPECT_EQ(temp, Root() + "/temp");
    EXPECT_TRUE(fs::is_directory(temp));
    EXPECT_EQ(GetCustomScriptsDirectory(), Root() + "/customscripts");
    std::string ini;
    EXPECT_EQ(GetThresholdIniPath(ini), 1);
    EXPECT_EQ(ini, Root() + "/temp/threshold.ini");

    // The root is normalised when it is set: backslashes become slashes and the trailing one is
    // dropped.
    qx::SetDataRoot(m_dir.path().string() + "\\other\\");
    EXPECT_EQ(qx::GetDataRoot(), m_dir.file("other"));
}

TEST_F(PathHelpersTest, TempFolderThatCannotBeMadeGivesZero)
{
    qx::test::WriteAll(m_dir.file("blocker"), "x");
    // The root now names a regular file, so temp cannot be made below it. The output string must
    // stay as it was, and writing the threshold fails because its file lives in that folder.
    qx::SetDataRoot(m_dir.file("blocker"));
    std::string temp = "unchanged";
    EXPECT_EQ(GetTempDirectory(temp), 0);
    EXPECT_EQ(temp, "unchanged");
    EXPECT_FALSE(WriteThreshold(1));
}

TEST_F(PathHelpersTest, DefaultDataRootFollowsXdgDataHome)
{
    qx::SetDataRoot("");
    qx::test::ScopedEnv env;
    env.Set("XDG_DATA_HOME", m_dir.path().string());
    EXPECT_EQ(qx::GetDataRoot(), m_dir.file("quorvantix"));
    // The XDG rules allow only absolute paths here, so a relative one must not be built into the
    // root.
    env.Set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_NE(qx::GetDataRoot(), "relative/ignored/quorvantix");
}

TEST_F(PathHelpersTest, ThresholdFileHoldsTheBareNumber)
{
    ASSERT_TRUE(WriteThreshold(40));
    std::string ini;
    ASSERT_EQ(GetThresholdIniPath(ini), 1);
    EXPECT_EQ(qx::test::ReadAll(ini), "40");
    int value = 0;
    EXPECT_TRUE(qx::ReadThreshold(value));
    EXPECT_EQ(value, 40);

    ASSERT_TRUE(WriteThreshold(-7));
    EXPECT_EQ(qx::test::ReadAll(ini), "-7");

    // Blanks around the number are accepted. Trailing letters, a second number or a value beyond a
    // 32-bit int reject the whole content.
    const std::pair<const char*, bool> rows[] = {
        {" 55\n", true}, {"12abc", false}, {"", false}, {"4 5", false}, {"99999999999", false},
    };
    for (const auto& [content, ok] : rows) {
        SCOPED_TRACE(content);
        qx::test::WriteAll(ini, content);
        value = 1234;
        EXPECT_EQ(qx::ReadThreshold(value), ok);
        if (!ok) {
            EXPECT_EQ(value, 1234);
        }
    }
    for (const auto& e : fs::directory_iterator(fs::path(ini).parent_path()))
        EXPECT_EQ(e.path().filename(), "threshold.ini");  // no temporary files left
}

TEST_F(PathHelpersTest, ProgramFolderAndFileExists)
{
    // The link names the running binary, so the expected folder does not depend on the working
    // directory.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(GetModuleDirectory(), exe.parent_path().string());
    std::string dir;
    EXPECT_EQ(GetProgramDirectory(dir), 1);
    EXPECT_EQ(dir, exe.parent_path().string());

    // The bytes C3 BC and C3 9F are U+00FC and U+00DF in UTF-8. The file is made under the bytes
    // and looked up in UTF-16 below, so the helper has to convert to UTF-8 to find it.
    qx::test::WriteAll(m_dir.file("gr\xC3\xBC\xC3\x9F.txt"), "x");
    EXPECT_TRUE(FileExistsW((m_dir.path() / "gr\u00FC\u00DF.txt").u16string()));
    // A folder counts as existing too.
    EXPECT_TRUE(FileExistsW(m_dir.path().u16string()));
    EXPECT_FALSE(FileExistsW((m_dir.path() / "none.txt").u16string()));
    EXPECT_FALSE(FileExistsW(u""));
}

}  // namespace
