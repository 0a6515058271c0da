/*
 * Runs FileChooser without a user. Each test first queues a ModalAnswer with ModalHost::Expect and
 * then calls DoModal, which consumes it; the order matters, as the answer has to be waiting when
 * the dialog opens. An answer either lists the chosen paths or carries a callback that works on
 * the live dialog, after which the answer's IDOK or IDCANCEL closes it. The driven tests list real
 * temporary folders, and the results are read from the chooser after DoModal returns.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "uikit/FileChooser.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::ui;

namespace {

// A fresh folder with the files named, removed afterwards.
class TempFolder {
public:
    explicit TempFolder(std::initializer_list<const char*> files)
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qx-chooser-XXXXXX";
        m_path = ::mkdtemp(pattern);
        for (const char* file : files)
            std::ofstream(m_path + "/" + file) << "x";
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

QLineEdit* NameField(QWidget& dialog)
{
    // Looks up Qt's own dialog widget by its object name; findChild gives null if the dialog has
    // no such child.
    return dialog.findChild<QLineEdit*>("fileNameEdit");
}

// The names the dialog lists, once its folder has been read.
QStringList Listed(QWidget& dialog, int expected)
{
    auto* view = dialog.findChild<QListView*>("listView");
    QStringList names;
    // The file system model fills in the background, so this pumps events and reads the rows again
    // until enough are there. After 300 rounds it returns what it has, and the caller's comparison
    // fails instead of hanging. Surplus names are returned too.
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

// Refuses names holding "x" and counts its checks.
class CheckingChooser : public FileChooser {
public:
    using FileChooser::FileChooser;
    int checks = 0;
    int inits = 0;

protected:
    void OnInitDone(QFileDialog&) override { ++inits; }
    // The result reads the other way round from the name: true refuses the name and keeps the
    // dialog open, false lets it close. "box" gives true, "neu" gives false.
    bool OnFileNameOK() override
    {
        ++checks;
        if (ReadNameField().find('x') == std::string::npos)
            return false;
        FocusNameField();
        return true;
    }
};

TEST(FileChooser, ScriptedSelectionsInTheirOrderAndTheLogEntry)
{
    FileChooser chooser(true, "ydb", "alt", "Datenbank (*.ydb)|*.ydb|Alle|*.*|");
    chooser.SetMultiSelect(true);
    // Without a callback the listed paths are the selection. Their order is kept, and only "/d/b",
    // which has no extension, gains ".ydb".
    ModalHost::Expect(ModalAnswer{IDOK, {}, {}, {"/d/c.ydb", "/d/a.ydb", "/d/b"}});
    ASSERT_EQ(IDOK, chooser.DoModal());
    EXPECT_EQ((std::vector<std::string>{"/d/c.ydb", "/d/a.ydb", "/d/b.ydb"}), chooser.GetPathNames())
        << "the default extension as the dialog adds it";
    EXPECT_EQ("/d/c.ydb", chooser.GetPathName());
    EXPECT_EQ("/d", chooser.GetFolder());
    // Several names are each quoted and separated by spaces; a single one stands without quotes,
    // as the driven test below shows.
    EXPECT_EQ("\"c.ydb\" \"a.ydb\" \"b.ydb\"", chooser.GetNameText());
    const ModalRequest& logged = ModalHost::Log().back();
    EXPECT_EQ(ModalKind::FileChooser, logged.kind);
    EXPECT_NE(std::string::npos, logged.text.find("\"ydb\""));
    EXPECT_NE(std::string::npos, logged.text.find("Datenbank (*.ydb)|*.ydb|Alle|*.*|"));
    EXPECT_NE(std::string::npos, logged.text.find("\"alt\""));
}

TEST(FileChooser, DrivenDialogShowsDescriptionsAndFiltersByPatterns)
{
    TempFolder folder({"a.ydb", "b.txt", "c.ydb"});
    FileChooser chooser(true, "", "", "Датабаза|*.ydb|");
    chooser.SetFolder(folder.Path());
    ModalHost::Expect(ModalAnswer{IDOK, {}, [](QWidget& dialog) {
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        // A failing ASSERT inside the callback leaves only the callback, not the test.
        ASSERT_NE(nullptr, types);
        ASSERT_EQ(1, types->count());
        EXPECT_EQ(QStringLiteral("Датабаза"), types->itemText(0));
        EXPECT_EQ((QStringList{"a.ydb", "c.ydb"}), Listed(dialog, 2));
        NameField(dialog)->setText("c.ydb");
    }});
    ASSERT_EQ(IDOK, chooser.DoModal());
    EXPECT_EQ(folder.Path() + "/c.ydb", chooser.GetPathName());
    EXPECT_EQ(folder.Path(), chooser.GetFolder());
    EXPECT_EQ("c.ydb", chooser.GetNameText());
}

TEST(FileChooser, ARefusedNameKeepsTheDialogOpen)
{
    TempFolder folder({});
    CheckingChooser chooser(false, "gz", "Probe", "Archiv|*.gz|");
    chooser.SetFolder(folder.Path());
    ModalHost::Expect(ModalAnswer{IDOK, {}, [&](QWidget& dialog) {
        EXPECT_EQ(QStringLiteral("Probe"), NameField(dialog)->text()) << "the initial name";
        NameField(dialog)->setText("box");
        // accept is protected in QFileDialog, so it is called through the meta-object; the direct
        // connection runs it to its end before the next line.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(1, chooser.checks);
        NameField(dialog)->setText("neu");
    }});
    ASSERT_EQ(IDOK, chooser.DoModal());
    // One check for the refused "box" and one for "neu", made when the answer's IDOK closes the
    // dialog.
    EXPECT_EQ(2, chooser.checks);
    EXPECT_EQ(1, chooser.inits);
    EXPECT_EQ(folder.Path() + "/neu.gz", chooser.GetPathName());

    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [](QWidget& dialog) { NameField(dialog)->setText("y"); }});
    EXPECT_EQ(IDCANCEL, chooser.DoModal());
    EXPECT_EQ(2, chooser.checks) << "cancel checks nothing";
}

TEST(FileChooser, DrivenMultipleSelection)
{
    TempFolder folder({"a.ydb", "b.ydb", "c.ydb"});
    FileChooser chooser(true, "", "", "Datenbank|*.ydb|");
    chooser.SetFolder(folder.Path());
    chooser.SetMultiSelect(true);
    ModalHost::Expect(ModalAnswer{IDOK, {}, [](QWidget& dialog) {
        // Called only to wait until the folder has been read; the names are not needed.
        Listed(dialog, 3);
        NameField(dialog)->setText("\"c.ydb\" \"a.ydb\" \"b.ydb\"");
    }});
    ASSERT_EQ(IDOK, chooser.DoModal());
    const std::string& f = folder.Path();
    EXPECT_EQ((std::vector<std::string>{f + "/c.ydb", f + "/a.ydb", f + "/b.ydb"}), chooser.GetPathNames());
}

}  // namespace

// The list of places shows every entry whole: its column is as wide as its widest entry.
TEST(FileChooser, EveryPlaceShowsWhole)
{
    TempFolder folder({"a.ydb"});
    FileChooser chooser(true, "", "", "Datenbank|*.ydb|");
    chooser.SetFolder(folder.Path());
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [](QWidget& dialog) {
        auto* places = dialog.findChild<QListView*>("sidebar");
        ASSERT_NE(nullptr, places);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_GT(places->model()->rowCount(), 0);
        for (int row = 0; row < places->model()->rowCount(); ++row) {
            const QModelIndex index = places->model()->index(row, 0);
            const QString text = index.data().toString();
            // Text and icon alone, without the style's margins, so this is the least width an
            // entry needs.
            const int needed = places->fontMetrics().horizontalAdvance(text) + places->iconSize().width();
            EXPECT_GE(places->viewport()->width(), needed) << text.toStdString();
        }
    }});
    EXPECT_EQ(IDCANCEL, chooser.DoModal());
}

namespace {

// Ends the test program when the window's thread does not come back in time: a hung
// listing would otherwise hold the whole test run.
class Deadline {
public:
    Deadline(std::chrono::seconds limit, const char* what)
        : m_thread([this, limit, what] {
              std::unique_lock lock(m_mutex);
              // The predicate covers a flag set before the wait begins, which returns at once, as
              // well as spurious wake-ups. False means that the limit passed with the flag still
              // unset.
              if (!m_done.wait_for(lock, limit, [this] { return m_bDone; })) {
                  std::fprintf(stderr, "did not come back: %s\n", what);
                  // Ends the process without destructors or exit routines, since the stuck thread
                  // could hold those up as well.
                  std::_Exit(1);
              }
          })
    {
    }
    ~Deadline()
    {
        {
            // The lock is given up before the join, because the waiting thread needs the mutex to
            // wake; joining while holding it would deadlock.
            std::lock_guard lock(m_mutex);
            m_bDone = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bDone = false;
    // Declared last so that the mutex, condition and flag exist before the thread starts using
    // them.
    std::thread m_thread;
};

}  // namespace

// A file's type is judged by its name, never by reading it: a read that never ends (a named
// pipe, /proc/kmsg) froze the chooser for good as soon as its folder was listed.
TEST(FileChooser, AFolderIsListedWithoutReadingItsFiles)
{
    TempFolder folder({});
    const std::string& f = folder.Path();
    std::ofstream(f + "/plan") << "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n";
    std::ofstream(f + "/bericht.pdf") << "x";
    // Opening a pipe for reading blocks until a writer comes, and none ever does here, so any
    // attempt to look inside would hang.
    ASSERT_EQ(0, ::mkfifo((f + "/rohr").c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo((f + "/rohr.txt").c_str(), 0600));
    const QString pdf = QMimeDatabase().mimeTypeForName(QStringLiteral("application/pdf")).comment();
    ASSERT_EQ(pdf, QMimeDatabase().mimeTypeForFile(QString::fromStdString(f + "/plan")).comment())
        << "the fixture's content says PDF";

    FileChooser chooser(true, "", "", "Alle|*|");
    chooser.SetFolder(f);
    Deadline deadline(std::chrono::seconds(20), "a folder holding named pipes listed");
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& dialog) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(nullptr, model);
        EXPECT_EQ((QStringList{"bericht.pdf", "plan"}), Listed(dialog, 2));
        const struct {
            // Name and content disagree on purpose: "plan" holds a PDF header but has no
            // extension, while "bericht.pdf" holds only an "x".
            const char* name;
            bool isPdf;
        } rows[] = {{"plan", false}, {"bericht.pdf", true}};
        for (const auto& row : rows) {
            const QModelIndex index = model->index(QString::fromStdString(f + "/" + row.name));
            ASSERT_TRUE(index.isValid()) << row.name;
            EXPECT_EQ(row.isPdf, model->type(index) == pdf) << row.name << ": " << model->type(index).toStdString();
        }
        // Typed into the name field: the completer lists the folder, pipes and all.
        QTest::keyClicks(NameField(dialog), QString::fromStdString(f + "/r"));
        qx::test::ProcessEvents(200);
        NameField(dialog)->setText(QString::fromStdString(f + "/"));
        qx::test::ProcessEvents(200);
    }});
    EXPECT_EQ(IDCANCEL, chooser.DoModal());
}
