/*
 * Checks the plain text and version helpers behind a tree panel with tables of inputs and expected
 * outputs. One function takes category and name pairs off a selection text, others translate
 * between German captions and category names, and the last two compare version numbers and word
 * the conflict message. The helpers share no state, so each test stands alone and its rows can be
 * reordered freely.
 */
#include "app/filemanager/panel/TreeTexts.h"
#include "app/filemanager/panel/VersionCheck.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using qx::filemanager::ParseSelectedItem;

TEST(FileManagerSelection, PairsComeOffTheSelectionTextOneByOne)
{
    struct Case {
        const char* selection;
        bool parsed;
        const char* category;
        const char* name;
        // What the call must leave in the selection text, which it shortens in place. The first
        // row's rest is the second row's input, so together they walk a two-entry list until
        // nothing is left.
        const char* rest;
    };
    // The name in the first row ends at the tab: "STAND-1L\t(95) " yields STAND-1L. Escapes are
    // resolved in the name but kept in the rest, because the rest still has to be parsed.
    const Case cases[] = {
        {"\"Zeichensätze\":\"STAND-1L\t(95) \",\"Vorlagen\":\"a\\\"b\"", true, "Font", "STAND-1L",
         R"("Vorlagen":"a\"b")"},
        {R"("Vorlagen":"a\"b")", true, "Job", "a\"b", ""},
        {R"("Logos":"L1","Parameter":"P1")", true, "Logo", "L1", R"("Parameter":"P1")"},
        {R"("Parameter":"P 1")", true, "PSet", "P 1", ""},
        {R"("Produkterfassungen":"C1")", true, "Product", "C1", ""},
        // A caption that is none of the five comes back as it is.
        {R"("Irgendwas":"x")", true, "Irgendwas", "x", ""},
        {R"("Vorlagen":"back\\slash")", true, "Job", "back\\slash", ""},
        // A trailing lone backslash ends the parse: the name so far, nothing left.
        {R"("Vorlagen":"ab\)", true, "Job", "ab", ""},
        {"", false, "", "", ""},
        {"Vorlagen:\"x\"", false, "", "", "Vorlagen:\"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        std::string selection = c.selection;
        // Both outputs start with leftover text, so the failing rows prove that they are emptied
        // and not just left alone.
        std::string category = "old", name = "old";
        EXPECT_EQ(ParseSelectedItem(selection, category, name), c.parsed);
        EXPECT_EQ(category, c.category);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(selection, c.rest);
    }
}

TEST(FileManagerSelection, CaptionsMapToCategoriesAndBack)
{
    // The match is exact: "Vorlagen " with a trailing space is not recognised and comes back
    // unchanged.
    const std::pair<const char*, const char*> rows[] = {
        {"Vorlagen", "Job"},   {"Zeichensätze", "Font"},  {"Logos", "Logo"},
        {"Parameter", "PSet"}, {"Produkterfassungen", "Product"}, {"Vorlagen ", "Vorlagen "},
    };
    for (const auto& [caption, category] : rows)
        EXPECT_EQ(qx::filemanager::CategoryFromCaption(caption), category) << caption;

    // Not the mirror of the table above: here Template leads to Vorlagen, while Job has no caption
    // and gives an empty text.
    const std::pair<const char*, const char*> changed[] = {
        {"Template", "Vorlagen"}, {"PSet", "Parameter"}, {"Product", "Produkterfassungen"},
        {"Font", "Zeichensätze"}, {"Logo", "Logos"},     {"Job", ""},
    };
    for (const auto& [category, caption] : changed)
        EXPECT_EQ(qx::filemanager::CaptionOfObjectCategory(category), caption) << category;
}

TEST(FileManagerSelection, ChangedCategoryNamesTheGroupToReopen)
{
    // The word may sit anywhere in the text, so DirectPSet counts as PSet. A text without a known
    // word is returned as it is.
    const std::pair<const char*, const char*> rows[] = {
        {"PSet", "Parameter"},        {"DirectPSet", "Parameter"}, {"Job", "Vorlagen"},
        {"Font", "Zeichensätze"},     {"Product", "Produkterfassungen"}, {"Logo", "Logos"},
        // The first word of the list wins, not the first in the text.
        {"LogoJob", "Vorlagen"},      {"xyz", "xyz"},              {"", ""},
    };
    for (const auto& [text, caption] : rows)
        EXPECT_EQ(qx::filemanager::ExpandedGroupOf(text), caption) << text;
}

TEST(FileManagerVersions, TheTreeIsJudgedBeforeTheServer)
{
    using qx::filemanager::VersionConflict;
    struct Case {
        int tree, server;
        std::optional<VersionConflict> conflict;
    };
    // Tree 4 with server 20 is the matching pair. For 5 and 19 both differ, yet only the tree's
    // conflict is reported. The first name of a conflict is the newer side.
    const Case cases[] = {
        {4, 20, std::nullopt},
        {5, 19, VersionConflict{"Arbolix", "Quorvantix"}},
        {3, 20, VersionConflict{"Quorvantix", "Arbolix"}},
        {0, 0, VersionConflict{"Quorvantix", "Arbolix"}},
        {4, 21, VersionConflict{"Zentrivo", "Quorvantix"}},
        {4, 19, VersionConflict{"Quorvantix", "Zentrivo"}},
        {4, 0, VersionConflict{"Quorvantix", "Zentrivo"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::filemanager::FindVersionConflict(c.tree, c.server), c.conflict) << c.tree << "/" << c.server;
    EXPECT_EQ(qx::filemanager::VersionConflictText({"Arbolix", "Quorvantix"}),
              "Versionskonflikt!\n <Arbolix> ist neuer als <Quorvantix>.\n Quorvantix wird beendet.");
}

}  // namespace
