/*
 * Checks the message catalogue from its built-in text to the finished message. The tests load or
 * install the catalogue, look texts up by language, group and code, and put the caller's data in
 * place of the placeholders. Failures are part of the contract: a lookup that matches nothing
 * gives std::nullopt, and a refused data file gives an error text and an empty catalogue. Only the
 * first test works on the shared default database; the others build their own catalogue.
 */
#include "core/model/MessageCatalogue.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The placeholders of a text, in order ("%s", "%d", "%%").
std::vector<std::string> Placeholders(const std::string& text)
{
    // A '%' and the character after it are taken as one pair, whatever that character is. Skipping
    // the second one keeps "%%d" from counting as "%%" and "%d". A '%' at the very end has no
    // partner and is not recorded.
    std::vector<std::string> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '%') {
            found.push_back(text.substr(i, 2));
            ++i;
        }
    }
    return found;
}

const CSysMessage* DefaultCatalogue()
{
    // The cast gives null both when the entry is missing and when it is of another class, so
    // callers need one check only.
    return dynamic_cast<const CSysMessage*>(Database::GetDefault().GetEntry("Message", "Error"));
}

}  // namespace

TEST(MessageCatalogue, InstalledIntoTheDefaultDatabase)
{
    ASSERT_TRUE(qx::InstallMessageCatalogue());
    const CSysMessage* catalogue = DefaultCatalogue();
    ASSERT_NE(catalogue, nullptr);
    EXPECT_GT(catalogue->Count(), 0);

    // The code is given as a number here and as a string for "W000000401" below; both forms reach
    // the same lookup by group and code.
    auto text = catalogue->Format("EN", "COrder", 37377, "Job1");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Job1"), std::string::npos) << *text;
    EXPECT_EQ(*text, "Template \"Job1\" not found.");
    EXPECT_EQ(qx::FormatSysMessage(*catalogue, "DE", "COrder", 37380, "P1"),
              "Die Produkterfassung \"P1\" wurde nicht gefunden.");
    // A text without a placeholder drops the data, so "ignored" must not appear in the result.
    EXPECT_EQ(qx::FormatSysMessage(*catalogue, "EN", "COrder", 37378, "ignored"), "The template could not be built.");
    EXPECT_EQ(qx::FormatSysMessage(*catalogue, "EN", "Controller", "W000000401", nullptr),
              "The laser temperature is high.");

    // Language, group and code must each match exactly. Nothing falls back to English, and "en" is
    // not taken for "EN".
    EXPECT_EQ(catalogue->Format("Enlish", "COrder", 37377, "Job1"), std::nullopt);
    EXPECT_EQ(catalogue->Format("EN", "CUnknown", 37377, "Job1"), std::nullopt);
    EXPECT_EQ(qx::FormatSysMessage(*catalogue, "EN", "COrder", 1, "Job1"), std::nullopt);
    EXPECT_EQ(qx::FormatSysMessage(*catalogue, "en", "COrder", 37377, "Job1"), std::nullopt);

    // Installing again replaces the entry.
    ASSERT_TRUE(qx::InstallMessageCatalogue());
    // The entry is looked up afresh because the pointer fetched above belongs to the entry that
    // was just replaced.
    EXPECT_NE(DefaultCatalogue(), nullptr);
}

TEST(MessageCatalogue, EveryDocumentedCodeInEveryLanguageWithTheSamePlaceholders)
{
    CSysMessage catalogue;
    std::string error;
    ASSERT_TRUE(qx::LoadMessageCatalogue(catalogue, qx::GetBuiltInMessageText(), &error)) << error;

    std::vector<std::pair<std::string, std::string>> documented = {
        {"COrder", "37377"}, {"COrder", "37378"}, {"COrder", "37379"}, {"COrder", "37380"}, {"COrder", "37381"},
        {"CSequentialOrder", "37633"}, {"CSequentialOrder", "37634"}, {"CSequentialOrder", "37638"},
    };
    // This adds 21 codes to the 8 listed above, so 29 blocks must be present.
    for (int code = 0; code <= 20; ++code)
        documented.emplace_back("CTemplate", std::to_string(code));

    // The message key is language, group and code. Leaving out the language folds the translations
    // of one message into a single block.
    std::set<std::pair<std::string, std::string>> blocks;
    for (const auto& [key, text] : catalogue.GetMessages())
        blocks.emplace(std::get<1>(key), std::get<2>(key));
    for (const auto& entry : documented)
        EXPECT_TRUE(blocks.count(entry)) << entry.first << " " << entry.second;

    // The loop runs over the blocks found, not the documented list, so an additional block needs
    // its translations too.
    for (const auto& [group, code] : blocks) {
        SCOPED_TRACE(group + " " + code);
        const std::string* english = catalogue.FindMessage("EN", group, code);
        ASSERT_NE(english, nullptr);
        for (const char* language : qx::kMessageLanguages) {
            SCOPED_TRACE(language);
            const std::string* text = catalogue.FindMessage(language, group, code);
            ASSERT_NE(text, nullptr);
            EXPECT_FALSE(text->empty());
            EXPECT_EQ(Placeholders(*text), Placeholders(*english));
        }
    }
    // Eight texts per block and nothing beyond them: 29 blocks would have to give 232 messages.
    EXPECT_EQ(catalogue.Count(), static_cast<int>(blocks.size() * 8));
}

TEST(MessageCatalogue, SubstitutionNeverUsesTheTextAsAFormat)
{
    // The first "%s" or "%d" takes the data and later ones vanish, so "%s%s%s" with "X" gives "X".
    // "%%" becomes '%', while other pairs and a lone '%' stay as they are. Null data inserts
    // nothing, which leaves two spaces in "no data  here".
    struct Row {
        const char* text;
        const char* data;
        const char* expected;
    } rows[] = {
        {"Job %s failed", "J1", "Job J1 failed"},
        {"%s%s%s", "X", "X"},
        {"%d items", "12", "12 items"},
        {"%d items", "%s%n", "%s%n items"},  // data is never read as a format either
        {"100%% done %n %x %", "D", "100% done %n %x %"},
        {"no data %s here", nullptr, "no data  here"},
        {"%", "D", "%"},
        {"", "D", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(qx::FormatMessageText(row.text, row.data), row.expected);
    }
}

TEST(MessageCatalogue, RestoredCatalogueWithHostileTextsFormatsSafely)
{
    CSysMessage source;
    // SetMessage puts the texts in directly, without the checks of LoadMessageCatalogue, so
    // formatting has to cope with them alone.
    source.SetMessage("EN", "COrder", "37377", "%n%n%n %s");
    source.SetMessage("EN", "COrder", "37378", "%s%s%s%s%s%s");
    source.SetMessage("EN", "COrder", "37379", "%d%d%d");
    COStream os;
    source.Store(os);
    std::string record = os.GetString();
    CIStream is(record);
    CSysMessage restored;
    restored.Restore(is);
    ASSERT_FALSE(is.fail());
    // The three "%n" pairs stay in the text and do not use up the data, which still reaches the
    // "%s" after them.
    EXPECT_EQ(qx::FormatSysMessage(restored, "EN", "COrder", 37377, "J"), "%n%n%n J");
    EXPECT_EQ(qx::FormatSysMessage(restored, "EN", "COrder", 37378, "J"), "J");
    EXPECT_EQ(qx::FormatSysMessage(restored, "EN", "COrder", 37379, "7"), "7");
}

TEST(MessageCatalogue, OwnerFormUsesTheDatabasesLanguage)
{
    Database db;
    auto* catalogue = new CSysMessage(&db);
    ASSERT_TRUE(qx::LoadMessageCatalogue(*catalogue, qx::GetBuiltInMessageText()));
    ASSERT_TRUE(db.InsertEntry(catalogue, "Message", "Error"));

    // English is the answer when the database has no "Config"/"Language" entry, and also when
    // there is no database.
    EXPECT_EQ(qx::GetDatabaseLanguage(&db), "EN");
    EXPECT_EQ(qx::GetDatabaseLanguage(nullptr), "EN");
    EXPECT_EQ(qx::FormatSysMessage(*catalogue, "CSequentialOrder", 37634, "J2"), "Job \"J2\" of the sequence not found.");

    auto* language = new CTextString(&db);
    language->SetText("IT");
    ASSERT_TRUE(db.InsertEntry(language, "Config", "Language"));
    EXPECT_EQ(qx::FormatSysMessage(*catalogue, "CSequentialOrder", 37634, "J2"),
              "Lavoro \"J2\" della sequenza non trovato.");

    // The entry is changed in place and the next call already sees it, so the language is read at
    // each formatting. The English default covers a missing entry, not an unknown language.
    language->SetText("Enlish");
    EXPECT_EQ(qx::FormatSysMessage(*catalogue, "CSequentialOrder", 37634, "J2"), std::nullopt);
}

TEST(MessageCatalogue, MalformedDataFilesAreRefused)
{
    struct Row {
        const char* text;
        const char* error;
    } rows[] = {
        {"EN: text without block\n", "line 1"},
        {"[COrder]\n", "line 1"},
        {"[COrder 1]\nXX: unknown\n", "unknown language"},
        {"[COrder 1]\nEN: a\nEN: b\n", "given twice"},
        {"[COrder 1]\nEN: only one\n", "lacks a language"},
        {"[COrder 1]\nthis line has no colon\n", "line 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CSysMessage catalogue;
        std::string error;
        EXPECT_FALSE(qx::LoadMessageCatalogue(catalogue, row.text, &error));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
        // Nothing may remain from a refused file, even where "EN: a" was read correctly before the
        // error came up.
        EXPECT_EQ(catalogue.Count(), 0);
    }
}
