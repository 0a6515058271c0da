/*
 * Exercises TextCatalog's lookup by number, first with its built-in German texts and then with
 * texts from a language file or a string. A loaded set replaces the built-in one as a whole, and a
 * file that cannot be parsed leaves the texts in use untouched. SetLanguageFolder comes before
 * SelectLanguage, which looks for its file there. Find tells a missing number from an empty text,
 * while GetText gives an empty string for both.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/sys/TextCatalog.h"
#include "tests/support/TestSupport.h"

using qx::platform::TextCatalog;

namespace {

TEST(TextCatalog, BuiltInGermanTexts)
{
    TextCatalog catalog;
    EXPECT_EQ(catalog.GetText(7424), "Port für QuorvantixCom kann nicht geöffnet werden!");
    EXPECT_EQ(catalog.GetText(16259),
              "Dieses Objekt kann nicht bearbeitet werden.\nEs wurde von einer externen Anwendung erzeugt.");
    EXPECT_EQ(catalog.GetText(11316), "Bildgröße: %d x %d\tFarbtiefe: %d Bit");
    EXPECT_EQ(catalog.GetText(7391), "Der Name darf folgende Zeichen nicht enthalten:\n| \" < > / : ? *");
    EXPECT_EQ(catalog.GetText(1), "OK");
    EXPECT_EQ(catalog.GetText(2), "Abbrechen");
    EXPECT_FALSE(catalog.Find(3));
    EXPECT_EQ(catalog.GetText(3), "");
}

TEST(TextCatalog, FormatFillsTheBuiltInText)
{
    TextCatalog catalog;
    EXPECT_EQ(catalog.Format(7429, 1, "/q/startup.bat", 4),
              "Fehler <1>: Batch Datei </q/startup.bat> Zeile <4>.konnte nicht ausgeführt werden!");
    // A UTF-16 argument goes into the same %s and comes out as UTF-8, so callers need not convert
    // it first.
    EXPECT_EQ(catalog.Format(7429, 1, std::u16string(u"/q/stärtup.bat"), 4),
              "Fehler <1>: Batch Datei </q/stärtup.bat> Zeile <4>.konnte nicht ausgeführt werden!");
    EXPECT_EQ(catalog.Format(16139, 0.001, 99.999), "Bitte geben Sie für den Gitterabstand nur Werte zwischen 0.001 und 99.999 ein.");
    // Number 3 has no text, so the format is empty and the argument has nowhere to go.
    EXPECT_EQ(catalog.Format(3, 5), "");
}

TEST(TextCatalog, LanguageFileReplacesAllBuiltInTexts)
{
    qx::test::TempDir dir;
    qx::test::WriteAll(dir.file("QXLG_ENU.lang"), "# English\n7424\tPort for QuorvantixCom cannot be opened!\n");
    TextCatalog catalog;
    catalog.SetLanguageFolder(dir.path().string());
    // The name's .dll ending is swapped for .lang, so QXLG_ENU.dll opens the QXLG_ENU.lang written
    // above.
    ASSERT_TRUE(catalog.SelectLanguage("QXLG_ENU.dll"));
    EXPECT_EQ(catalog.GetText(7424), "Port for QuorvantixCom cannot be opened!");
    // The file holds just 7424. A number it lacks is not looked up among the built-in texts, so a
    // partial translation loses the rest.
    EXPECT_FALSE(catalog.Find(16259));
    EXPECT_EQ(catalog.GetLanguageFile(), dir.file("QXLG_ENU.lang"));
    catalog.UseBuiltIn();
    EXPECT_TRUE(catalog.Find(16259));
}

TEST(TextCatalog, NoLanguageFileMeansBuiltInSilently)
{
    qx::test::TempDir dir;
    TextCatalog catalog;
    catalog.SetLanguageFolder(dir.path().string());
    std::string error;
    // A language without a file counts as success: the result is true and the error stays empty,
    // unlike a file that is there but malformed.
    EXPECT_TRUE(catalog.SelectLanguage("QXLG_DEU.dll", &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(catalog.GetText(7424), "Port für QuorvantixCom kann nicht geöffnet werden!");
    EXPECT_EQ(catalog.GetLanguageFile(), "");
}

TEST(TextCatalog, MalformedLanguageFileKeepsTheTextsInUse)
{
    struct Row {
        const char* content;
        const char* error;
    };
    const Row rows[] = {
        {"7424\tok\n7424\tagain\n", "line 2: the number is there twice"},
        {"20\tb\n10\ta\n30\tc\n10\tagain\n", "line 4: the number is there twice"},
        {"7424 no tab\n", "line 1: no tab after the number"},
        {"\n70000\tbig\n", "line 2: the number is not one from 0 to 65535"},
        {"-1\tnegative\n", "line 1: the number is not one from 0 to 65535"},
        {"12x\tletters\n", "line 1: the number is not one from 0 to 65535"},
        {"1\t\xC3\x28\n", "line 0: not UTF-8"},
    };
    qx::test::TempDir dir;
    TextCatalog catalog;
    catalog.SetLanguageFolder(dir.path().string());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content);
        qx::test::WriteAll(dir.file("BAD.lang"), row.content);
        std::string error;
        EXPECT_FALSE(catalog.SelectLanguage("BAD.dll", &error));
        EXPECT_EQ(error, dir.file("BAD.lang") + ": " + row.error);
        // Some rows hold a good line for 7424 before the bad one. The German text must still be
        // there, so nothing is taken over until the whole file has parsed.
        EXPECT_EQ(catalog.GetText(7424), "Port für QuorvantixCom kann nicht geöffnet werden!");
    }
}

TEST(TextCatalog, LanguageNameIsNeverAPath)
{
    qx::test::TempDir dir;
    qx::test::WriteAll(dir.file("X.lang"), "7424\tinside\n");
    TextCatalog catalog;
    catalog.SetLanguageFolder(dir.path().string());
    ASSERT_TRUE(catalog.SelectLanguage("../../elsewhere/X.dll"));
    EXPECT_EQ(catalog.GetText(7424), "inside");
    ASSERT_TRUE(catalog.SelectLanguage("C:\\Programs\\X.DLL"));
    EXPECT_EQ(catalog.GetText(7424), "inside");
}

TEST(TextCatalog, NumbersInAnyOrderAreFound)
{
    TextCatalog catalog;
    // The lines are deliberately unsorted and include both ends of the range, 0 and 65535, so
    // lookup cannot rely on file order.
    ASSERT_TRUE(catalog.LoadLanguageText("500\te\n20\tb\n65535\tlast\n0\tfirst\n30\tc\n21\tb2\n"));
    const std::pair<int, const char*> rows[] = {{0, "first"}, {20, "b"},   {21, "b2"},
                                                {30, "c"},    {500, "e"}, {65535, "last"}};
    for (const auto& [id, text] : rows)
        EXPECT_EQ(catalog.GetText(id), text) << id;
    // These lie next to or between stored numbers, where a search that settles for the nearest
    // entry would give a wrong hit.
    for (const int missing : {1, 19, 22, 499, 501, 65534})
        EXPECT_FALSE(catalog.Find(missing)) << missing;
}

TEST(TextCatalog, BomAndEscapesInALanguageFile)
{
    TextCatalog catalog;
    ASSERT_TRUE(catalog.LoadLanguageText("\xEF\xBB\xBF" "1\ta\\nb\\tc\\\\d\\q\r\n2\t\n3\tend\\\n"));
    EXPECT_EQ(catalog.GetText(1), "a\nb\tc\\d\\q");
    EXPECT_EQ(catalog.GetText(3), "end\\");
    // Number 2 has a tab and nothing after it: an entry with an empty text, which Find reports as
    // present.
    EXPECT_EQ(catalog.Find(2), std::string());
}

}  // namespace
