#include "app/ui/dbclient/CDatabaseClient.h"

#include <array>

#include <gtest/gtest.h>

#include "core/model/CParameterSet.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;

// The four default names: configuration and head by their getters, parameter set and font
// through the "Defaults" entries StoreDefaults writes.
struct DefaultSet {
    // The order matters: the tables below fill this by position, as configuration, head, parameter
    // set, font.
    std::string config, head, parameterSet, font;
    // Lets one EXPECT_EQ compare all four names, so a change that leaks into a neighbouring
    // default is noticed too.
    bool operator==(const DefaultSet&) const = default;
};

// GoogleTest finds this operator by the argument's type and prints the four names on a mismatch
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const DefaultSet& d)
{
    return os << d.config << " / " << d.head << " / " << d.parameterSet << " / " << d.font;
}

class DefaultNamesTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        // Loading a missing file succeeds and sets the fallbacks, which undoes whatever an earlier
        // test left in the shared names.
        ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("none.txt")));
    }
    DefaultSet Defaults()
    {
        EXPECT_TRUE(Client().StoreDefaults());
        return {CDatabaseClient::GetDefaultConfigName(), CDatabaseClient::GetDefaultHeadName(),
                Client().GetText("Defaults", "PSet"), Client().GetText("Defaults", "Font")};
    }
    std::string File(const std::string& text)
    {
        // Each call writes to the same path, so a text must be loaded before the next one is
        // written.
        const std::string path = dir.file("defaults.txt");
        WriteAll(path, text);
        return path;
    }
};

TEST(DefaultsTokens, NextTokenCutsOneWord)
{
    std::string text = "  a\tb", word;
    ASSERT_TRUE(CDatabaseClient::NextToken(text, word));
    EXPECT_EQ(word, "a");
    // The blank that ended the word stays in the rest; the next call skips it as a leading blank.
    EXPECT_EQ(text, "\tb");
    ASSERT_TRUE(CDatabaseClient::NextToken(text, word));
    EXPECT_EQ(word, "b");
    EXPECT_EQ(text, "");
    EXPECT_FALSE(CDatabaseClient::NextToken(text, word));
    text = "   ";
    word = "old";
    // With only blanks left the call fails and the word keeps its old value, so a caller must look
    // at the result and not at the word.
    EXPECT_FALSE(CDatabaseClient::NextToken(text, word));
    EXPECT_EQ(word, "old");
    // Carriage return and line feed count as blanks, so a line can be cut without stripping its
    // end first.
    text = "\r\nx\r\n";
    ASSERT_TRUE(CDatabaseClient::NextToken(text, word));
    EXPECT_EQ(word, "x");
}

TEST_F(DefaultNamesTest, TheDefaultsFile)
{
    Client().SetDatabase(&local);
    const DefaultSet fallbacks{"Ostvalen", "Ostvalen", "Paper", "STAND-1L"};
    EXPECT_EQ(Defaults(), fallbacks) << "no file";

    // A line counts when its first word is exactly the key, its second begins with '=' and a third
    // exists. DEF_PARAM_NAME="x" is a single word and so matches no key; "=F2 rest" yields "rest",
    // because F2 belongs to the second word; "==C9" has no third word and sets nothing.
    // Surrounding quotes go, even doubled ones, and a value that is empty after that is ignored.
    // Of two lines with one key the last wins, and the 1500 character line does not keep the line
    // after it from being read.
    const std::pair<std::string, DefaultSet> rows[] = {
        {"DEF_PARAM_NAME = \"Laser1\"\n", {"Ostvalen", "Ostvalen", "Laser1", "STAND-1L"}},
        {"DEF_PARAM_NAME=\"x\"\n", fallbacks},
        {"#DEF_FONT_NAME = F\nx\n", fallbacks},
        {"DEF_CONF_NAME = A\nDEF_CONF_NAME = B\n", {"B", "Ostvalen", "Paper", "STAND-1L"}},
        {"DEF_MH_NAME\t=\t\"\"H1\"\"\r\n", {"Ostvalen", "H1", "Paper", "STAND-1L"}},
        // The second word only has to begin with '='; the third is the value.
        {"DEF_FONT_NAME =F2 rest\nDEF_CONF_NAME ==C9\n", {"Ostvalen", "Ostvalen", "Paper", "rest"}},
        {"DEF_FONT_NAME = \"\"\ndef_conf_name = x\nDEF_MH_NAME x H\nDEF_PARAM_NAME =\n", fallbacks},
        {"DEF_CONF_NAME = A\n" + std::string(1500, 'x') + "\nDEF_MH_NAME = Ä1\n", {"A", "Ä1", "Paper", "STAND-1L"}},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        // Each load starts from the fallbacks: the second row expects "Paper" although the first
        // had set "Laser1".
        EXPECT_TRUE(CDatabaseClient::LoadDefaults(File(text)));
        EXPECT_EQ(Defaults(), expected);
    }
}

TEST_F(DefaultNamesTest, OneValueOfTheFile)
{
    std::string value = "old";
    EXPECT_FALSE(CDatabaseClient::ReadDefaultsValue(dir.file("missing.txt"), "DEF_CONF_NAME", value));
    const std::string path = File("DEF_CONF_NAME = \"A B\"\nDEF_CONF_NAME = C\n");
    EXPECT_FALSE(CDatabaseClient::ReadDefaultsValue(path, "DEF_MH_NAME", value));
    // Neither the missing file nor the missing key touched the value, so a caller may put its own
    // default there beforehand.
    EXPECT_EQ(value, "old");
    ASSERT_TRUE(CDatabaseClient::ReadDefaultsValue(path, "DEF_CONF_NAME", value));
    // The search does not stop at the first match; a later line with the same key replaces it, as
    // when the whole file is loaded.
    EXPECT_EQ(value, "C");
}

class SetDefaultTest : public DefaultNamesTest {
protected:
    void SetUp() override
    {
        DefaultNamesTest::SetUp();
        // OpenFile makes the controls and fills the database that BindFileSide then hands to the
        // client, so it must come first.
        OpenFile();
        BindFileSide();
    }
};

TEST_F(SetDefaultTest, EachCategorySetsItsDefault)
{
    // The last argument asks for storing at once; with false only the name in memory changes, and
    // it is Defaults() that writes the entries.
    EXPECT_TRUE(Client().SetDefault("PSet", "P2", false));
    EXPECT_EQ(Defaults().parameterSet, "P2");
    EXPECT_TRUE(Client().SetDefault("PSet", "", false)) << "an empty name keeps the default";
    EXPECT_EQ(Defaults().parameterSet, "P2");
    // A name the database lacks is accepted. The sets are P1 and P2, so P1 is used while "Nope" is
    // remembered as the wish.
    EXPECT_TRUE(Client().SetDefault("PSet", "Nope", false));
    EXPECT_EQ(CDatabaseClient::GetDefaultParameterSetName(), "P1") << "the first in key order stands in";
    EXPECT_EQ(Defaults().parameterSet, "Nope") << "stored as the name it stands in for";

    EXPECT_TRUE(Client().SetDefault("Parameter", "C1", false));
    // Only the category asked for is looked up: the head stays "Ostvalen" although the database
    // holds just H1.
    EXPECT_EQ(Defaults(), (DefaultSet{"C1", "Ostvalen", "Nope", "STAND-1L"}));
    EXPECT_TRUE(Client().SetDefault("Head", "H1", false));
    EXPECT_EQ(CDatabaseClient::GetDefaultHeadName(), "H1");
    // Back to the fallbacks, or the H1 set through "Head" would let the check of "Heads" pass
    // without that spelling working.
    ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("none.txt")));
    EXPECT_TRUE(Client().SetDefault("Heads", "H1", false));
    EXPECT_EQ(CDatabaseClient::GetDefaultHeadName(), "H1");
    EXPECT_TRUE(Client().SetDefault("Font", "F1", false));
    EXPECT_TRUE(Client().SetDefault("Product", "Nope", false));
    EXPECT_EQ(Defaults(), (DefaultSet{"C1", "H1", "Paper", "F1"}));

    // Another category: nothing changes.
    EXPECT_FALSE(Client().SetDefault("font", "STAND-1L", false));
    EXPECT_FALSE(Client().SetDefault("Logo", "F1", false));
    EXPECT_EQ(Defaults(), (DefaultSet{"C1", "H1", "Paper", "F1"}));
}

TEST_F(SetDefaultTest, AnEmptyOrMissingCategoryKeepsTheDefault)
{
    ASSERT_TRUE(Client().SetDefault("PSet", "P2", false));
    // Two stages: with both sets erased the category is there but empty, and the erase with a null
    // name then removes the category itself. In both the call fails and P2 stays.
    ASSERT_EQ(local.EraseEntry("PSet", "P1"), 1);
    ASSERT_EQ(local.EraseEntry("PSet", "P2"), 1);
    EXPECT_FALSE(Client().SetDefault("PSet", "P1", false));
    ASSERT_EQ(local.EraseEntry("PSet", nullptr), 1);
    EXPECT_FALSE(Client().SetDefault("PSet", "", false));
    EXPECT_EQ(Defaults().parameterSet, "P2");

    Client().SetDatabase(nullptr);
    EXPECT_FALSE(Client().SetDefault("Font", "F1", true));
}

TEST_F(SetDefaultTest, StoringWritesTheFourEntriesInOrder)
{
    // Drops what the setup recorded, so the list below holds the calls of SetDefault alone.
    fileControl->Clear();
    EXPECT_TRUE(Client().SetDefault("PSet", "P2", true));
    // All four entries are written although just one name changed, because this database has no
    // "Defaults" entries yet. Comparing the whole list also catches an extra or reordered write.
    EXPECT_EQ(fileControl->Calls("InsertDbObjectW"),
              (Names{"InsertDbObjectW(<object>, Defaults, Font, 1, 0, 1)",
                     "InsertDbObjectW(<object>, Defaults, PSet, 1, 0, 1)",
                     "InsertDbObjectW(<object>, Defaults, Product, 1, 0, 1)",
                     "InsertDbObjectW(<object>, Defaults, Head, 1, 0, 1)"}));
    EXPECT_EQ(Client().GetText("Defaults", "PSet"), "P2");
}

TEST_F(SetDefaultTest, DefaultsFromTheDatabase)
{
    // Three of these names are in the database; "Nope" is not, so H1 is expected for the head.
    ASSERT_TRUE(CDatabaseClient::LoadDefaults(
        File("DEF_PARAM_NAME = P2\nDEF_CONF_NAME = C1\nDEF_MH_NAME = Nope\nDEF_FONT_NAME = F1\n")));
    fileControl->Clear();
    EXPECT_TRUE(Client().ReadDefaultNames(false));
    EXPECT_TRUE(fileControl->Calls().empty()) << "nothing stored";
    // This must be checked before Defaults() is called, because that helper stores the entries
    // itself.
    EXPECT_EQ(local.GetCategory("Defaults"), nullptr);
    EXPECT_EQ(Defaults(), (DefaultSet{"C1", "H1", "P2", "F1"}));

    // The entries win where the database holds what they name.
    ASSERT_TRUE(Client().CreateTextEntry("Defaults", "Font", "STAND-1L"));
    ASSERT_TRUE(Client().CreateTextEntry("Defaults", "PSet", "Gone"));
    auto* set = new CParameterSet(&local);
    ASSERT_TRUE(local.InsertEntry(set, "PSet", "A0"));
    EXPECT_TRUE(Client().ReadDefaultNames(false));
    EXPECT_EQ(CDatabaseClient::GetDefaultParameterSetName(), "A0") << "a name the database lacks: its first";
    EXPECT_EQ(Defaults(), (DefaultSet{"C1", "H1", "Gone", "STAND-1L"})) << "stored as it was";
}

// A database without the configured default: its first configuration stands in, but it is
// no default anyone chose, so a deletion need not spare it; re-reading keeps it a stand-in.
TEST_F(SetDefaultTest, TheFirstObjectOnlyStandsInForAMissingDefault)
{
    ASSERT_TRUE(Client().ReadDefaultNames(true));
    EXPECT_EQ(CDatabaseClient::GetDefaultConfigName(), "C1") << "used where a configuration is needed";
    EXPECT_FALSE(CDatabaseClient::IsChosenDefault("Product", "C1"));
    EXPECT_EQ(Client().GetText("Defaults", "Product"), "Ostvalen") << "a stand-in is stored as what it stands in for";
    // The second read finds the entries the first one stored. Had C1 been written there instead of
    // "Ostvalen", it would now look like a name somebody chose.
    ASSERT_TRUE(Client().ReadDefaultNames(true));
    EXPECT_FALSE(CDatabaseClient::IsChosenDefault("Parameter", "C1")) << "still standing in after a re-read";
    EXPECT_FALSE(CDatabaseClient::IsChosenDefault("PSet", "P1")) << "P1 stands in for \"Paper\"";
    EXPECT_TRUE(CDatabaseClient::IsChosenDefault("Font", "STAND-1L")) << "the file's font is there";

    ASSERT_TRUE(Client().SetDefault("Product", "C1", true));
    EXPECT_TRUE(CDatabaseClient::IsChosenDefault("Product", "C1")) << "chosen by name";
    EXPECT_EQ(Client().GetText("Defaults", "Product"), "C1");
    EXPECT_FALSE(CDatabaseClient::IsChosenDefault("Product", "C2"));
    // A category without a default has no chosen one, even for a name that is the default
    // elsewhere.
    EXPECT_FALSE(CDatabaseClient::IsChosenDefault("Logo", "C1"));
}

TEST_F(SetDefaultTest, WithoutTheClientsDatabaseNothingIsApplied)
{
    Client().SetDatabase(nullptr);
    EXPECT_TRUE(Client().ReadDefaultNames(false)) << "the client is there";
    EXPECT_EQ(CDatabaseClient::GetDefaultConfigName(), "Ostvalen");
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

// The "Defaults" entries as they lie in the database: Font, PSet, Product, Head ("" none).
using DefaultEntries = std::array<std::string, 4>;

// One row of the table below. Mind the two orders when adding a row: the entries run Font, PSet,
// Product, Head, while the expected names run configuration, head, parameter set, font.
struct ReadCase {
    const char* what;
    DefaultEntries entries;
    bool store;
    DefaultSet expected;      // config, head, parameter set, font afterwards
    DefaultEntries afterwards;  // the entries' texts afterwards
    bool written;               // whether anything was written to the database
};

TEST_F(SetDefaultTest, ReadDefaultNamesTable)
{
    // The order must match DefaultEntries, as the loops pair the two by index.
    constexpr const char* kEntries[] = {"Font", "PSet", "Product", "Head"};
    // The first and third rows differ in the font. Without an entry the file's STAND-1L is kept,
    // because the database holds it; with the entry "Gone" the file's name no longer counts and
    // F1, the first in key order, is used. In the fourth row C1 is in use but "Ostvalen" is
    // stored. In the fifth, "Gone" is what would be stored and is there already, so nothing is
    // written.
    const ReadCase cases[] = {
        {"no entries: the file's names where held, else each category's first",
         {"", "", "", ""}, false, {"C1", "H1", "P1", "STAND-1L"}, {"", "", "", ""}, false},
        {"entries naming what the database holds win",
         {"F1", "P2", "C1", "H1"}, false, {"C1", "H1", "P2", "F1"}, {"F1", "P2", "C1", "H1"}, false},
        {"entries naming what is gone: each category's first, entries untouched",
         {"Gone", "Gone", "Gone", "Gone"}, false, {"C1", "H1", "P1", "F1"}, {"Gone", "Gone", "Gone", "Gone"},
         false},
        {"with the flag the names read are stored back; a stand-in as the name it stands in for",
         {"", "P2", "", "H1"}, true, {"C1", "H1", "P2", "STAND-1L"}, {"STAND-1L", "P2", "Ostvalen", "H1"}, true},
        {"with the flag, stand-ins for what is gone leave the entries as they were",
         {"Gone", "P2", "Gone", "H1"}, true, {"C1", "H1", "P2", "F1"}, {"Gone", "P2", "Gone", "H1"}, false},
        {"with the flag but entries already in step: nothing written",
         {"F1", "P2", "C1", "H1"}, true, {"C1", "H1", "P2", "F1"}, {"F1", "P2", "C1", "H1"}, false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The names and entries of the previous row would otherwise carry over. The result of the
        // erase is not checked, since the first row has no such category to erase.
        ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("none.txt")));
        local.EraseEntry("Defaults", nullptr);
        for (std::size_t i = 0; i < std::size(kEntries); ++i)
            if (!c.entries[i].empty()) {
                ASSERT_TRUE(Client().CreateTextEntry("Defaults", kEntries[i], c.entries[i]));
            }
        // Must follow the creation of the entries, so that the check for writes sees only those of
        // ReadDefaultNames.
        fileControl->Clear();

        EXPECT_TRUE(Client().ReadDefaultNames(c.store));
        // Read by the getters and not by Defaults(), which would store the names and so spoil both
        // checks that follow.
        EXPECT_EQ((DefaultSet{CDatabaseClient::GetDefaultConfigName(), CDatabaseClient::GetDefaultHeadName(),
                              CDatabaseClient::GetDefaultParameterSetName(), CDatabaseClient::GetDefaultFontName()}),
                  c.expected);
        for (std::size_t i = 0; i < std::size(kEntries); ++i)
            EXPECT_EQ(Client().GetText("Defaults", kEntries[i]), c.afterwards[i]) << kEntries[i];
        EXPECT_EQ(!fileControl->Calls("InsertDbObjectW").empty(), c.written);
    }
}

}  // namespace
}  // namespace qx::test
