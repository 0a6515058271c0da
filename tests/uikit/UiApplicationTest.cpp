/*
 * Checks what the process relies on once the application object exists: numbers in the C form,
 * strict UTF-8 conversion, message boxes answered by the test's script and Qt's own texts in the
 * loaded language. For the boxes a test first queues an answer with ModalHost::Expect, then makes
 * the call, which takes that answer, and finally reads from ModalHost::Log what was asked. A box
 * with no queued answer counts as a test failure, which one test provokes on purpose.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/persist/MessageSink.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "uikit/UiApplication.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::ui;

TEST(UiApplication, NumbersKeepTheCLocaleFormOnceTheApplicationExists)
{
    // The test environment runs under de_DE.UTF-8 and the application exists.
    char text[32];
    // With German number rules this would give "1,500", and strtod below would stop at the point
    // and return 3.
    std::snprintf(text, sizeof text, "%.3f", 1.5);
    EXPECT_STREQ("1.500", text);
    EXPECT_DOUBLE_EQ(3.01, std::strtod("3.01", nullptr));
    // A null locale only asks for the current setting and changes nothing.
    EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
    // The rest of the locale stays the user's (Qt needs its UTF-8 character type).
    EXPECT_NE(nullptr, std::strstr(std::setlocale(LC_CTYPE, nullptr), "UTF-8"));
}

TEST(UiApplication, Utf8ConversionGivesEmptyTextForInvalidInput)
{
    struct Row {
        std::string utf8;
        QString expected;
    };
    // One bad sequence empties the whole text: "abc" is not kept when a cut sequence follows it.
    // The literal with \xFF is split in two because a following b would be read as another hex
    // digit.
    const Row rows[] = {
        {"Vorlage hinzuf\xC3\xBCgen", QString::fromUtf8("Vorlage hinzufügen")},
        {"", QString()},
        {"\xE6\x97\xA5\xE6\x9C\xAC", QString::fromUtf8("日本")},
        {"abc\xC3", QString()},       // cut in a sequence
        {"\xC0\xAF", QString()},      // overlong
        {"a\xFF" "b", QString()},     // no UTF-8 byte
        {"\xED\xA0\x80", QString()},  // surrogate
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(row.expected, ToQString(row.utf8));
        // Only a text that converted can give its bytes back; a refused one has become empty.
        if (!row.expected.isEmpty()) {
            EXPECT_EQ(row.utf8, ToUtf8(ToQString(row.utf8)));
        }
    }
    EXPECT_EQ(u"Gr\u00FC\u00DFe", ToU16(ToQString(std::u16string_view(u"Gr\u00FC\u00DFe"))));
}

TEST(UiApplication, CoreMessagesBecomeScriptedMessageBoxes)
{
    // The answer must be queued before the box is asked for, since the call returns without
    // waiting for a user.
    ModalHost::Expect(IDNO);
    EXPECT_EQ(7, qx::ShowMessage("x", qx::kMsgYesNo));
    ASSERT_EQ(1u, ModalHost::Log().size());
    EXPECT_EQ(ModalKind::MessageBox, ModalHost::Log()[0].kind);
    EXPECT_EQ("x", ModalHost::Log()[0].text);
    EXPECT_EQ("Quorvantix", ModalHost::Log()[0].caption);
}

TEST(UiApplication, AnUnscriptedMessageBoxFailsTheTestAndAnswersCautiously)
{
    int answer = -1;
    // The macro passes only if the statement raises exactly one nonfatal failure containing this
    // text. Unlike the fatal form it may use local variables, so the answer can be checked
    // afterwards.
    EXPECT_NONFATAL_FAILURE(answer = MessageBoxes::Show("Wirklich?", "Quorvantix", MB_YESNO),
                            "unscripted message box");
    EXPECT_EQ(IDNO, answer);
    EXPECT_NONFATAL_FAILURE(answer = MessageBoxes::Show("Abbrechen?", "Quorvantix", MB_OKCANCEL),
                            "unscripted message box");
    EXPECT_EQ(IDCANCEL, answer);
}

TEST(UiApplication, StyleAndAnswerValuesAreTheSinksValues)
{
    // Code on both sides passes these numbers through unchanged, so a differing value must stop
    // the build.
    static_assert(MB_YESNO == qx::kMsgYesNo && MB_OKCANCEL == qx::kMsgOkCancel);
    static_assert(IDOK == 1 && IDCANCEL == 2 && IDYES == 6 && IDNO == 7);
    ModalHost::Expect(IDYES);
    EXPECT_EQ(IDYES, MessageBoxes::Show("Speichern?", "Titel", MB_YESNOCANCEL | MB_ICONQUESTION));
}

TEST(UiApplication, QtsOwnTextsFollowTheLanguageLoaded)
{
    // Looked up anew at each call, because the result depends on the translations loaded at that
    // moment. Without one, translate returns the source text.
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:").toStdString(); };
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(); };
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        GTEST_SKIP() << "Qt's translations are missing (package qt6-translations-l10n)";
    struct Case {
        const char* locale;
        bool loaded;
        const char* lookIn;
        const char* cancel;
    };
    // The order matters: "xx" follows German and the empty name follows French, so both show that
    // a failed load also removes the language loaded before it and brings the English source texts
    // back.
    for (const Case& c : {Case{"de", true, "Suchen in:", "Abbrechen"}, Case{"xx", false, "Look in:", "Cancel"},
                          Case{"fr", true, "Voir dans :", "Annuler"}, Case{"", false, "Look in:", "Cancel"}}) {
        EXPECT_EQ(qx::ui::UiApplication::LoadQtTranslations(c.locale), c.loaded) << c.locale;
        EXPECT_EQ(lookIn(), c.lookIn) << c.locale;
        EXPECT_EQ(cancel(), c.cancel) << c.locale;
    }
}
