#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/sys/IniProfile.h"
#include "platform/sys/MemoryProfile.h"
#include "tests/support/TestSupport.h"

using qx::platform::IniProfile;
using qx::platform::MemoryProfile;
using qx::platform::ProfileStore;
using qx::test::ScopedEnv;
namespace fs = std::filesystem;

namespace {

// An INI profile whose writes of the temporary file stop after a number of bytes.
class FailingIniProfile : public IniProfile {
public:
    FailingIniProfile(std::string path, std::size_t failAfter) : IniProfile(std::move(path)), m_failAfter(failAfter) {}

protected:
    bool WriteAll(int fd, std::string_view bytes) override
    {
        if (bytes.size() <= m_failAfter)
            return IniProfile::WriteAll(fd, bytes);
        IniProfile::WriteAll(fd, bytes.substr(0, m_failAfter));
        return false;
    }

private:
    std::size_t m_failAfter;
};

enum class Store { Ini, Memory };

class ProfileStoreTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override
    {
        if (GetParam() == Store::Ini)
            m_pStore = std::make_unique<IniProfile>(m_dir.file("q/test.ini"));
        else
            m_pStore = std::make_unique<MemoryProfile>();
    }
    qx::test::TempDir m_dir;
    std::unique_ptr<ProfileStore> m_pStore;
};

TEST_P(ProfileStoreTest, StringWrittenReadsBack)
{
    EXPECT_TRUE(m_pStore->WriteProfileString("Layout\\Filling", "LineDist", "1000.0"));
    EXPECT_EQ(m_pStore->GetProfileString("Layout\\Filling", "LineDist", "x"), "1000.0");
    EXPECT_EQ(m_pStore->GetProfileString("layout\\FILLING", "linedist", "x"), "1000.0");
    EXPECT_EQ(m_pStore->GetProfileString("Layout\\Filling", "Other", "x"), "x");
    EXPECT_EQ(m_pStore->GetProfileString("Layout", "LineDist", "x"), "x");
}

TEST_P(ProfileStoreTest, IntMissingGivesDefaultUntilWritten)
{
    EXPECT_EQ(m_pStore->GetProfileInt("Settings", "Softkey", 1), 1);
    EXPECT_TRUE(m_pStore->WriteProfileInt("Settings", "Softkey", 2));
    EXPECT_EQ(m_pStore->GetProfileInt("Settings", "Softkey", 1), 2);
    EXPECT_TRUE(m_pStore->WriteProfileInt("Settings", "Softkey", -2147483647 - 1));
    EXPECT_EQ(m_pStore->GetProfileInt("Settings", "Softkey", 1), -2147483647 - 1);
}

TEST_P(ProfileStoreTest, IntFromTextThatIsNoWholeNumberGivesDefault)
{
    struct Row {
        const char* text;
        int expected;
    };
    const Row rows[] = {{"42", 42}, {" 42 ", 42}, {"+7", 7}, {"-3", -3},  {"12abc", 9}, {"", 9},
                        {"1.5", 9}, {"2147483648", 9}, {"abc", 9}, {"- 3", 9}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_TRUE(m_pStore->WriteProfileString("S", "N", row.text));
        EXPECT_EQ(m_pStore->GetProfileInt("S", "N", 9), row.expected);
    }
}

TEST_P(ProfileStoreTest, AnyTextRoundTrips)
{
    const char* values[] = {"a=b", "line one\nline two\r\nend", "ä ö ü ß", " blanks around ", "back\\slash\\n",
                            "[not a section]", "; not a comment", ""};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(m_pStore->WriteProfileString("Texts", "Value", value));
        EXPECT_EQ(m_pStore->GetProfileString("Texts", "Value", "default"), value);
    }
    ASSERT_TRUE(m_pStore->WriteProfileString("Texts", "a=b\\c", "v"));
    EXPECT_EQ(m_pStore->GetProfileString("Texts", "a=b\\c", "default"), "v");
}

TEST_P(ProfileStoreTest, DeleteEntryAndSection)
{
    ASSERT_TRUE(m_pStore->WriteProfileString("A", "x", "1"));
    ASSERT_TRUE(m_pStore->WriteProfileString("A", "y", "2"));
    ASSERT_TRUE(m_pStore->WriteProfileString("B", "x", "3"));
    EXPECT_TRUE(m_pStore->DeleteProfileEntry("A", "x"));
    EXPECT_EQ(m_pStore->GetProfileString("A", "x", "-"), "-");
    EXPECT_EQ(m_pStore->GetProfileString("A", "y", "-"), "2");
    EXPECT_TRUE(m_pStore->DeleteProfileSection("a"));
    EXPECT_EQ(m_pStore->GetProfileString("A", "y", "-"), "-");
    EXPECT_EQ(m_pStore->GetProfileString("B", "x", "-"), "3");
    EXPECT_TRUE(m_pStore->DeleteProfileEntry("Missing", "x"));
}

INSTANTIATE_TEST_SUITE_P(Stores, ProfileStoreTest, ::testing::Values(Store::Ini, Store::Memory),
                         [](const auto& info) { return std::string(info.param == Store::Ini ? "Ini" : "Memory"); });

TEST(IniProfile, SecondInstanceSeesWritesAndFileHoldsSectionVerbatim)
{
    qx::test::TempDir dir;
    std::string path = dir.file("p.ini");
    IniProfile first(path);
    ASSERT_TRUE(first.WriteProfileString("Layout\\Filling", "LineDist", "1000.0"));
    IniProfile second(path);
    EXPECT_EQ(second.GetProfileString("Layout\\Filling", "LineDist", ""), "1000.0");
    EXPECT_EQ(qx::test::ReadAll(path), "[Layout\\Filling]\nLineDist=1000.0\n");
    ASSERT_TRUE(second.WriteProfileInt("Layout\\Filling", "Count", 3));
    EXPECT_EQ(first.GetProfileInt("Layout\\Filling", "Count", 0), 3);
}

// Callers read entry by entry (a new fill reads five): an unchanged file is read
// once, while a write by another instance, or the file's removal, is seen at once.
TEST(IniProfile, UnchangedFileIsReadOnceAndChangesAreSeen)
{
    qx::test::TempDir dir;
    std::string path = dir.file("p.ini");
    IniProfile writer(path);
    ASSERT_TRUE(writer.WriteProfileString("Layout\\Filling", "LineDist", "1000.0"));
    IniProfile reader(path);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(reader.GetProfileString("Layout\\Filling", "LineDist", ""), "1000.0");
    EXPECT_EQ(reader.GetProfileInt("Layout\\Filling", "Level", 7), 7);
    EXPECT_EQ(reader.GetLoadCount(), 1);

    ASSERT_TRUE(writer.WriteProfileString("Layout\\Filling", "LineDist", "2000.0"));  // same size
    EXPECT_EQ(reader.GetProfileString("Layout\\Filling", "LineDist", ""), "2000.0");
    qx::test::WriteAll(path, "[Layout\\Filling]\nLineDist=3\n");  // in place, by hand
    EXPECT_EQ(reader.GetProfileString("Layout\\Filling", "LineDist", ""), "3");
    EXPECT_EQ(reader.GetLoadCount(), 3);
    fs::remove(path);
    EXPECT_EQ(reader.GetProfileString("Layout\\Filling", "LineDist", "gone"), "gone");
}

TEST(IniProfile, EditKeepsCommentsOrderAndUnknownLines)
{
    qx::test::TempDir dir;
    std::string path = dir.file("p.ini");
    qx::test::WriteAll(path, "; made by hand\r\n[One]\r\nA=1\r\nodd line\r\n\r\n[Two]\r\nB=2\r\n");
    IniProfile profile(path);
    EXPECT_EQ(profile.GetProfileInt("One", "A", 0), 1);
    ASSERT_TRUE(profile.WriteProfileInt("one", "a", 5));
    ASSERT_TRUE(profile.WriteProfileString("One", "C", "new"));
    EXPECT_EQ(qx::test::ReadAll(path), "; made by hand\n[One]\nA=5\nodd line\nC=new\n\n[Two]\nB=2\n");
}

TEST(IniProfile, NamesTheFileCannotHoldAreRefused)
{
    qx::test::TempDir dir;
    IniProfile profile(dir.file("p.ini"));
    EXPECT_FALSE(profile.WriteProfileString("Two\nLines", "A", "1"));
    EXPECT_FALSE(profile.WriteProfileString("S", "[A]", "1"));
    EXPECT_FALSE(profile.WriteProfileString("S", " A", "1"));
    EXPECT_FALSE(profile.WriteProfileString("S", "", "1"));
    EXPECT_FALSE(fs::exists(dir.file("p.ini")));
}

TEST(IniProfile, PathFollowsXdgConfigHome)
{
    qx::test::TempDir dir;
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().string());
        std::string path = IniProfile::PathFor(IniProfile::kDefaultKey, "Quorvantix");
        EXPECT_EQ(path, (dir.path() / "quorvantix" / "Quorvantix 10.9" / "Quorvantix.ini").string());
        IniProfile profile(path);
        ASSERT_TRUE(profile.WriteProfileInt("Settings", "Softkey", 2));
        EXPECT_TRUE(fs::exists(path));
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/folder");
        ScopedEnv home("HOME", dir.path().string());
        EXPECT_EQ(IniProfile::PathFor("K", "p"), (dir.path() / ".config/quorvantix/K/p.ini").string());
    }
}

TEST(IniProfile, FailedWriteKeepsTheOldFile)
{
    qx::test::TempDir dir;
    std::string path = dir.file("p.ini");
    ASSERT_TRUE(IniProfile(path).WriteProfileString("S", "Keep", "old value"));
    const std::string before = qx::test::ReadAll(path);
    for (std::size_t failAfter : {0u, 1u, 10u}) {
        SCOPED_TRACE(failAfter);
        FailingIniProfile failing(path, failAfter);
        EXPECT_FALSE(failing.WriteProfileString("S", "Keep", "a much longer new value"));
        EXPECT_EQ(qx::test::ReadAll(path), before);
        EXPECT_EQ(failing.GetProfileString("S", "Keep", ""), "old value");
    }
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The temporary files of writes cut short (the process killed while it wrote) go when the
// file is opened again; the one a live writer holds locked, and every other name, stay.
TEST(IniProfile, LeftoversOfAWriteCutShortGoWhenTheFileIsOpenedAgain)
{
    qx::test::TempDir dir;
    const std::string path = dir.file("Quorvantix.ini");
    qx::test::WriteAll(path, "[S]\nKeep=old\n");
    const struct {
        const char* name;
        bool lockedByAWriter;
        bool stays;
    } rows[] = {
        {"Quorvantix.ini.a1B2c3", false, false},
        {"Quorvantix.ini.ZZZZZZ", false, false},
        {"Quorvantix.ini.x9Y8z7", true, true},
        {"Quorvantix.ini.bak", false, true},
        {"Quorvantix.ini.abcdefg", false, true},
        {"Quorvantix.ini.ab-def", false, true},
        {"Jobrix.ini.a1B2c3", false, true},
        {"Quorvantix.inia1B2c3x", false, true},
    };
    std::vector<int> writers;
    for (const auto& row : rows) {
        qx::test::WriteAll(dir.file(row.name), "[S]\nKeep=half");
        if (row.lockedByAWriter) {
            const int fd = ::open(dir.file(row.name).c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            writers.push_back(fd);
        }
    }
    IniProfile profile(path);
    for (const auto& row : rows)
        EXPECT_EQ(fs::exists(dir.file(row.name)), row.stays) << row.name;
    EXPECT_EQ(qx::test::ReadAll(path), "[S]\nKeep=old\n");
    for (int fd : writers)
        ::close(fd);

    // A write of its own leaves nothing beside the file; the writer's file goes once its
    // writer has ended.
    ASSERT_TRUE(profile.WriteProfileString("S", "Keep", "new"));
    IniProfile::RemoveStaleTemporaries(path);
    std::set<std::string> names, expected{"Quorvantix.ini"};
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    for (const auto& row : rows)
        if (row.stays && !row.lockedByAWriter)
            expected.insert(row.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(profile.GetProfileString("S", "Keep", ""), "new");
}

// The way out of a process that does not wait for a write (the stop watch) takes the write's
// temporary file away: the write fails and the old file stays whole.
TEST(IniProfile, AWriteWhoseTemporaryGoesOnTheWayOutKeepsTheOldFile)
{
    class CutShort : public IniProfile {
    public:
        using IniProfile::IniProfile;

    protected:
        bool WriteAll(int fd, std::string_view bytes) override
        {
            IniProfile::WriteAll(fd, bytes.substr(0, bytes.size() / 2));
            IniProfile::RemoveUnfinishedWrites();
            return IniProfile::WriteAll(fd, bytes.substr(bytes.size() / 2));
        }
    };
    qx::test::TempDir dir;
    const std::string path = dir.file("p.ini");
    ASSERT_TRUE(IniProfile(path).WriteProfileString("S", "Keep", "old value"));
    const std::string before = qx::test::ReadAll(path);
    CutShort profile(path);
    EXPECT_FALSE(profile.WriteProfileString("S", "Keep", "a much longer new value"));
    EXPECT_EQ(qx::test::ReadAll(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(MemoryProfile, FailedWriteKeepsTheOldValue)
{
    MemoryProfile profile;
    ASSERT_TRUE(profile.WriteProfileString("S", "Keep", "old"));
    profile.SetFailWrites(true);
    EXPECT_FALSE(profile.WriteProfileString("S", "Keep", "new"));
    EXPECT_EQ(profile.GetProfileString("S", "Keep", ""), "old");
}

}  // namespace
