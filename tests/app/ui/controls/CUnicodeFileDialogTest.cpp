/*
 * Checks a file dialog's filters, name rules and results by scripting the modal host in place of a
 * user. An answer is queued with Expect before DoModal; its callback works on the dialog while it
 * is shown, and its result code then ends a dialog that is still open. A message box raised inside
 * that callback needs its own answer queued beforehand. Real files in a temporary folder feed the
 * list, and the host's queue and the recorded message texts are shared state outside the dialogs.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/ui/controls/CUnicodeFileDialog.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

using qx::ui::IDCANCEL;
using qx::ui::IDOK;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using qx::ui::ModalKind;

// No flag set, so these dialogs take a single file. The save dialogs use it as well.
constexpr unsigned kOpenFlags = 0;

// A fresh folder of exactly 30 characters with the files named, removed afterwards.
class TempFolder {
public:
    explicit TempFolder(std::initializer_list<std::string> files = {})
    {
        // Must be a writable array, because mkdtemp replaces the six X in place. The length of 30
        // stays the same and the tests of the name limit calculate with it.
        char pattern[] = "/tmp/qx-unicode-dialogs-XXXXXX";
        m_path = ::mkdtemp(pattern);
        for (const std::string& file : files)
            std::ofstream(m_path + "/" + file) << "x";
    }
    // Removes the folder with whatever is in it, including files a test added later.
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Finds the field by the object name Qt gives it in its own file dialog; the result is null if
// there is no such child.
QLineEdit* NameField(QWidget& dialog)
{
    return dialog.findChild<QLineEdit*>("fileNameEdit");
}

void Accept(QWidget& dialog)
{
    // Called by name because accept is protected in QFileDialog. The direct connection runs it at
    // once, so the dialog has taken or refused the name when this returns.
    QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
}

// Qt fills the file list in the background, so this polls for up to 300 rounds until the expected
// number of rows is there. After that it returns what it has, and without a list view it returns
// nothing. The names are sorted, so the order in the view does not matter.
QStringList Listed(QWidget& dialog, int expected)
{
    auto* view = dialog.findChild<QListView*>("listView");
    QStringList names;
    for (int round = 0; round < 300 && view; ++round) {
        names.clear();
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
        if (names.size() >= expected)
            break;
        qx::test::ProcessEvents(10);
    }
    names.sort();
    return names;
}

// Lets the tests name a message by its catalogue id instead of repeating its wording.
std::string CatalogueText(unsigned id)
{
    return qx::platform::TextCatalog::Instance().GetText(static_cast<int>(id));
}

std::vector<std::string> Messages()
{
    return qx::test::MessageBoxTexts();
}

TEST(CUnicodeFileDialog, TheWideFilterTextsAreTheEntriesThePatternsFilter)
{
    TempFolder folder({"a.ydb", "b.txt", "c.gz"});
    // The narrow filter text "x" differs from the wide one on purpose, so the check on the combo
    // box shows which of them is used.
    CUnicodeFileDialog dialog(true, "ydb", "", kOpenFlags, "x|*.ydb|", nullptr, u"Датабаза|*.ydb|");
    dialog.SetFolder(folder.Path());
    ModalHost::Expect(ModalAnswer{IDOK, {}, [](QWidget& shown) {
        auto* types = shown.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(nullptr, types);
        ASSERT_EQ(1, types->count());
        EXPECT_EQ(QStringLiteral("Датабаза"), types->itemText(0));
        EXPECT_EQ(QStringList{"a.ydb"}, Listed(shown, 1));
        // Typed without an extension: "a" becomes "a.ydb" through the default extension given to
        // the constructor.
        NameField(shown)->setText("a");
        qx::test::SaveGrab(shown, "unicode_file_dialog");
    }});
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ("a.ydb", dialog.GetFileName()) << "the default extension";
    EXPECT_EQ(folder.Path() + "/a.ydb", dialog.GetPathName());
    EXPECT_EQ("ydb", dialog.GetFileExt());
    // A single choice leaves the start position at 0, while the dialog for several files below
    // starts at 1.
    EXPECT_EQ(0, dialog.GetStartPosition());
}

TEST(CUnicodeFileDialog, SaveNamesAreCheckedBeforeTheDialogTakesThem)
{
    TempFolder folder;
    // The sums below depend on this length, so a changed folder pattern stops the test here.
    ASSERT_EQ(30u, folder.Path().size());
    const std::string longName(200, 'n');
    CUnicodeFileDialog dialog(false, "gz", "", kOpenFlags, "Datenbank|*.gz|", nullptr, u"Datenbank|*.gz|");
    dialog.SetFolder(folder.Path());
    // The names are refused and the dialog stays open, so the cancel of this answer is what
    // finally ends it.
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
        QLineEdit* field = NameField(shown);
        field->setText("a:b");
        // Queued before Accept, because the message box opens and must be answered inside that
        // call.
        ModalHost::Expect(IDOK);
        Accept(shown);
        EXPECT_TRUE(shown.isVisible()) << "refused";
        EXPECT_EQ(field, shown.focusWidget()) << "the focus in the name field";
        EXPECT_EQ(std::vector<std::string>{CatalogueText(7391)}, Messages());

        field->setText(QString::fromStdString(longName));
        ModalHost::Expect(IDOK);
        Accept(shown);
        EXPECT_TRUE(shown.isVisible()) << "30 + 1 + 200 + 1 + 200 + 3 characters are too many";
        // The recorded texts add up over the test, so the first message is still in front of the
        // second.
        EXPECT_EQ((std::vector<std::string>{CatalogueText(7391), CatalogueText(7426)}), Messages());
        EXPECT_EQ(field, shown.focusWidget());
    }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ("Der eingegebene Name ist zu lang!", CatalogueText(7426));

    // The longest name that fits: 30 + 1 + 113 + 1 + 113 + 3 = 261 is one too many.
    struct Case {
        int length;
        bool accepted;
    };
    // The name counts twice in the sum, which therefore moves in steps of two: 112 gives 30 + 1 +
    // 112 + 1 + 112 + 3 = 259 and fits, 113 gives 261 and does not.
    for (const Case c : {Case{112, true}, Case{113, false}}) {
        const int length = c.length;
        const bool accepted = c.accepted;
        SCOPED_TRACE(length);
        // Starts each case without answers or messages left from the one before.
        ModalHost::Reset();
        CUnicodeFileDialog fitting(false, "", "", kOpenFlags, "", nullptr, u"");
        fitting.SetFolder(folder.Path());
        ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
            // 'ü' takes two bytes in UTF-8, so 112 of them are 224 bytes. That this length is
            // accepted shows that the limit counts characters, not bytes.
            NameField(shown)->setText(QString(static_cast<qsizetype>(length), u'ü'));
            // Only a refused name raises a message box. For an accepted one this answer would stay
            // in the queue unused.
            if (!accepted)
                ModalHost::Expect(IDOK);
            Accept(shown);
            EXPECT_EQ(!accepted, shown.isVisible());
        }});
        // An accepted name closes the dialog itself, so the result is IDOK although the script
        // says IDCANCEL.
        EXPECT_EQ(accepted ? IDOK : IDCANCEL, fitting.DoModal());
    }
}

TEST(CUnicodeFileDialog, AnOpenDialogTakesLongNamesAndAnyCharacter)
{
    const std::string longName(200, 'n');
    TempFolder folder({longName, "a:b"});
    CUnicodeFileDialog dialog(true, "", "", kOpenFlags, "", nullptr, u"");
    dialog.SetFolder(folder.Path());
    // The scripted cancel is a fallback: if Accept refused the name, DoModal would return IDCANCEL
    // and the assertion after it would fail.
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
        NameField(shown)->setText(QString::fromStdString(longName));
        Accept(shown);
        EXPECT_FALSE(shown.isVisible()) << "accepted";
    }});
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(folder.Path() + "/" + longName, dialog.GetPathName());

    // The same dialog object is run a second time, and its new choice must replace the first.
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
        NameField(shown)->setText("a:b");
        Accept(shown);
        EXPECT_FALSE(shown.isVisible());
    }});
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(folder.Path() + "/a:b", dialog.GetPathName());
    EXPECT_TRUE(Messages().empty());
}

TEST(CUnicodeFileDialog, SeveralFilesInTheOrderChosen)
{
    TempFolder folder({"a.ydb", "b.ydb", "c.ydb"});
    CUnicodeFileDialog dialog(true, "ydb", "", CUnicodeFileDialog::OFN_ALLOWMULTISELECT, "Datenbank|*.ydb|", nullptr,
                              u"Datenbank|*.ydb|");
    dialog.SetFolder(folder.Path());
    ModalHost::Expect(ModalAnswer{IDOK, {}, [](QWidget& shown) {
        // Only waits until the three files are listed; the names themselves are not needed.
        Listed(shown, 3);
        // Several names are typed in quotes with spaces between them. The order c, a, b is not
        // alphabetical, so a sorted result would be noticed.
        NameField(shown)->setText("\"c.ydb\" \"a.ydb\" \"b.ydb\"");
    }});
    ASSERT_EQ(IDOK, dialog.DoModal());
    int position = dialog.GetStartPosition();
    EXPECT_EQ(1, position);
    std::vector<std::string> paths;
    // The call moves the position on through its reference parameter: 1, 2, 3 and then 0, which
    // marks the end.
    for (int i = 0; i < 3; ++i)
        paths.push_back(dialog.GetNextPathName(position));
    const std::string& f = folder.Path();
    EXPECT_EQ((std::vector<std::string>{f + "/c.ydb", f + "/a.ydb", f + "/b.ydb"}), paths);
    EXPECT_EQ(0, position);
    // One past the three files. Both this and the end mark 0 are rejected with an exception, not
    // answered with an empty path.
    position = 4;
    EXPECT_THROW(dialog.GetNextPathName(position), std::invalid_argument);
    position = 0;
    EXPECT_THROW(dialog.GetNextPathName(position), std::invalid_argument);

    // Scripted without being shown: the same result.
    ModalHost::Expect(ModalAnswer{IDOK, {}, {}, {f + "/b.ydb", f + "//a.ydb"}});
    // The answer above carries the chosen paths itself, in its last field, and needs no callback.
    ASSERT_EQ(IDOK, dialog.DoModal());
    position = dialog.GetStartPosition();
    EXPECT_EQ(f + "/b.ydb", dialog.GetNextPathName(position));
    EXPECT_EQ(f + "/a.ydb", dialog.GetNextPathName(position)) << "doubled separators removed";
    EXPECT_EQ(0, position);
}

TEST(CUnicodeFileDialog, NamesAndPaths)
{
    struct Row {
        const char* name;
        const char* defaultExt;
        const char* fileName;
        const char* pathName;
    };
    // A doubled separator is reduced to one except at the very start, where two are kept: "///a"
    // becomes "//a". An extension is added only to a name that has none, so "ydb" becomes
    // "ydb.ydb" while "x.txt" stays.
    const Row rows[] = {
        {"/srv/daten/x.ydb", "", "/srv/daten/x.ydb", "/srv/daten/x.ydb"},
        {"a//b", "", "a/b", "a/b"},
        {"//server/teil/x", "", "//server/teil/x", "//server/teil/x"},
        {"///a", "", "//a", "//a"},
        {"x", "ydb", "x.ydb", "x.ydb"},
        {"x.txt", "ydb", "x.txt", "x.txt"},  // the chosen file's own extension
        {"ydb", "ydb", "ydb.ydb", "ydb.ydb"},
        {"x.YDB", "ydb", "x.YDB", "x.YDB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CUnicodeFileDialog dialog(false, row.defaultExt, row.name, kOpenFlags, "", nullptr, u"");
        // Rows with a default extension go through a scripted choice, as the extension is added to
        // a chosen file. The others read the name straight from the constructor, without running
        // the dialog.
        if (*row.defaultExt) {
            ModalHost::Expect(ModalAnswer{IDOK, std::string("/d/") + row.name, {}});
            ASSERT_EQ(IDOK, dialog.DoModal());
            EXPECT_EQ(row.fileName, dialog.GetFileName());
            EXPECT_EQ(std::string("/d/") + row.pathName, dialog.GetPathName());
        } else {
            EXPECT_EQ(row.fileName, dialog.GetFileName());
            EXPECT_EQ(row.pathName, dialog.GetPathName());
        }
    }
    CUnicodeFileDialog dialog(true, "ydb", "", kOpenFlags, "", nullptr, u"");
    dialog.SetSelectedFiles("\"Проба\"");
    EXPECT_EQ(1, dialog.GetStartPosition());
    EXPECT_EQ("Проба", dialog.GetFileName()) << "no chosen file, no extension to ensure";
    dialog.SetSelectedFiles("\"/a/x.ydb\" \"/a/y.ydb\"");
    // Reading may start in the middle: position 2 gives the second file, and as it is the last,
    // the position goes to 0.
    int position = 2;
    EXPECT_EQ("/a/y.ydb", dialog.GetNextPathName(position));
    EXPECT_EQ(0, position);
}

TEST(CUnicodeFileDialog, TheGivenNameIsInTheNameFieldFromTheStart)
{
    TempFolder folder;
    CUnicodeFileDialog dialog(false, "", "Проба", kOpenFlags, "Datenbank|*.gz|", nullptr, u"Датабаза|*.gz|");
    dialog.SetFolder(folder.Path());
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [](QWidget& shown) {
        // Lets pending events run first, so that a late update overwriting the given name would be
        // noticed.
        qx::test::ProcessEvents(100);
        EXPECT_EQ(QStringLiteral("Проба"), NameField(shown)->text());
    }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(ModalKind::FileChooser, ModalHost::Log().front().kind);
}

// The font preview's form: its panel beside the file list.
class PreviewDialog : public CUnicodeFileDialog {
public:
    using CUnicodeFileDialog::CUnicodeFileDialog;
    bool IsPreviewDialog() const override { return true; }
    // Null until the dialog asks for its panel, which is how the test can tell that it did.
    QLabel* m_pPanel = nullptr;

protected:
    // The panel becomes a child of the given parent, and Qt deletes it with that parent. The
    // pointer kept here is only for looking at it while the dialog is shown.
    QWidget* CreatePreviewPanel(QWidget* parent) override
    {
        m_pPanel = new QLabel(QStringLiteral("Vorschau"), parent);
        return m_pPanel;
    }
};

TEST(CUnicodeFileDialog, ThePreviewVariantGetsItsPanel)
{
    PreviewDialog dialog(true, "", "", kOpenFlags, "Schriften|*.ttf|", nullptr, u"Schriften|*.ttf|");
    // The panel is checked inside the callback, while the dialog it belongs to is on screen.
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
        ASSERT_NE(nullptr, dialog.m_pPanel);
        EXPECT_EQ(&shown, dialog.m_pPanel->parentWidget());
        EXPECT_TRUE(dialog.m_pPanel->isVisible());
    }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
}

}  // namespace
