/*
 * Exports entries of the file panel through the save dialog and through remote request messages,
 * and reads the results back with the database reader, xmllint or the MCL reader. MakeExportPanel
 * writes a known database to a file, opens it in the panel and fills the local copy with the same
 * content. Interactive tests queue answers in ModalHost before they call the export; remote tests
 * fill the shared request object through Remote, check the returned code and expect the log to
 * stay empty. Several tests also check that a failed command leaves files, connection and database
 * as they were.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <sys/stat.h>

#include <QFileDialog>
#include <algorithm>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/filemanager/panel/EntryNames.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/orders/TemplateExport.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CDbMap.h"
#include "core/templatetext/CTemplate.h"
#include "platform/process/Process.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tools/mclreader/CMorcel.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using qx::ui::ModalKind;

TEST(FileManagerNames, ProposedFileNamesAndTypedNames)
{
    // Traced through the first row, "/" becomes %2F and "." becomes "_". Quotation marks vanish,
    // while "?" and "\" are escaped. ".." turns into "__" and so can never point to a parent
    // folder.
    const std::pair<const char*, const char*> proposed[] = {
        {"a/b.c", "a%2Fb_c"},
        {"x|y<z>", "x%7Cy%3Cz%3E"},
        {"\"q?\\\"", "q%3F%5C"},
        {"plain", "plain"},
        {"..", "__"},
    };
    for (const auto& [name, file] : proposed)
        EXPECT_EQ(qx::filemanager::ExportFileName(name), file) << name;

    // The limit lies between 29 and 30 characters, and an empty name is refused. Letters outside
    // ASCII are allowed; what is refused are separators and the characters that file names and
    // patterns use.
    const std::pair<std::string, bool> typed[] = {
        {"J2", true},          {std::string(29, 'x'), true}, {std::string(30, 'x'), false}, {"", false},
        {"a:b", false},        {"a/b", false},               {"a\\b", false},               {"a|b", false},
        {"a\"b", false},       {"a<b", false},               {"a>b", false},                {"a?b", false},
        {"a*b", false},        {"Grüße", true},
    };
    for (const auto& [name, allowed] : typed)
        EXPECT_EQ(qx::filemanager::IsAllowedEntryName(name), allowed) << name;
}

// A template drawing a line, a job "J" of it and the fonts apart.
void FillExportDatabase(CPerDatabase& db)
{
    // Has to supply the set P1 and the configuration C1 named below. Its own job J1 serves the
    // tests as the entry that an export of J must leave out.
    FillKnownDatabase(db);
    const std::string text = "LINE(0,0:10,0) LINE(0,0:0,5)";
    ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "J"));
    auto* order = new COrder(&db);
    order->SetTemplateName("J");
    order->SetParameterName("P1");
    order->SetConfigName("C1");
    ASSERT_TRUE(db.InsertEntry(order, "Order", "J"));
}

std::size_t EntryCount(CPerDatabase& db, const char* category)
{
    // A category that is not there counts as 0 and is not an error.
    std::size_t count = 0;
    if (CDbMap* map = db.GetCategory(category))
        for ([[maybe_unused]] const auto& entry : map->GetNameMap())
            ++count;
    return count;
}

// Keeps one panel on a file and a recording tree. Unlike the delete fixture it does not rebuild
// within a test, so the steps of a test build on each other.
class FilePanelExportTest : public FilePanelTest {
protected:
    void SetUp() override
    {
        FilePanelTest::SetUp();
        ModalHost::Reset();
    }
    void MakeExportPanel()
    {
        MakePanel();
        filePath = dir.file("src/src.gz");
        fs::create_directories(fs::path(filePath).parent_path());
        {
            // Gone before the panel opens the file, so that the exports draw on what was read back
            // from disk.
            CPerDatabase db;
            FillExportDatabase(db);
            ASSERT_TRUE(CDBFile::WriteDatabase(db, filePath, false));
        }
        FillExportDatabase(local);
        panel->SetLocalDatabase(true, &local);
        panel->Saving().OpenFileDatabase(filePath);
        tree = PutRecordingTree(panel->GetTree(true));
        // The selected group for most exports here; tests that export a set or a font overwrite
        // it.
        tree->parent = "Vorlagen";
        ModalHost::Reset();
    }
    // The save dialog answered with a path and, when given, the filter entry chosen.
    static ModalAnswer Save(const std::string& path, int filter = 0)
    {
        // Without a filter the path is the whole answer and the dialog keeps the filter it opened
        // with.
        if (filter == 0)
            return ModalAnswer{qx::ui::IDOK, path, {}};
        // Path and filter are captured by value, because the callback runs in the dialog long
        // after this function has returned.
        return ModalAnswer{qx::ui::IDOK, {}, [path, filter](QWidget& widget) {
                               auto* dialog = qobject_cast<QFileDialog*>(&widget);
                               ASSERT_NE(dialog, nullptr);
                               // Filters are counted from 1 here, as 0 means none was chosen: a
                               // value of 3 selects nameFilters().at(2).
                               dialog->selectNameFilter(dialog->nameFilters().at(filter - 1));
                               const fs::path chosen(path);
                               dialog->setDirectory(QString::fromStdString(chosen.parent_path().string()));
                               // "fileNameEdit" is the object name Qt gives the input line of its
                               // own file dialog. A native dialog has no such child, and the
                               // assertion below would report that.
                               auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                               ASSERT_NE(name, nullptr);
                               name->setText(QString::fromStdString(chosen.filename().string()));
                           }};
    }
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& request : ModalHost::Log())
            if (request.kind == ModalKind::MessageBox)
                texts.push_back(request.text);
        return texts;
    }

    RefPtr<RecordingTree> tree;
};

TEST_F(FilePanelExportTest, AJobAsATemplateFile)
{
    MakeExportPanel();
    const std::string target = dir.file("out/x.tpl");
    fs::create_directories(dir.file("out"));
    // The temporary stream closes at the end of the statement, so the older file is complete on
    // disk when the export has to replace it.
    std::ofstream(target) << "an older file";
    tree->selection = "\"Vorlagen\":\"J\",";
    ModalHost::Expect(Save(target));
    panel->Export().ExportSelectedEntries();
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    ASSERT_EQ(ModalHost::Log().size(), 1u);
    CPerDatabase written;
    std::string error;
    ASSERT_TRUE(CDBFile::ReadDatabase(written, target, &error)) << error;
    // The job takes the stem of the file: J saved as x.tpl is stored as "x". Order and template
    // are both renamed, and the order must point to the new template name, or the job would name a
    // template that the file lacks.
    auto* job = dynamic_cast<COrder*>(written.GetEntry("Order", "x"));
    ASSERT_NE(job, nullptr);
    EXPECT_STREQ(job->GetTemplateName(), "x");
    EXPECT_NE(written.GetEntry("Template", "x"), nullptr);
    EXPECT_NE(written.GetEntry("PSet", "P1"), nullptr);
    EXPECT_EQ(written.GetEntry("Order", "J1"), nullptr) << "only the job and what it needs";
    // Neither the replaced target nor anything beside it may carry ".new" in its name once the
    // export is done.
    for (const auto& entry : fs::directory_iterator(dir.file("out")))
        EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << "no temporary file left";
}

TEST_F(FilePanelExportTest, FilterEndingsAndTheWholeDatabase)
{
    MakeExportPanel();
    tree->selection = "\"Vorlagen\":\"J\",";
    fs::create_directories(dir.file("svg"));
    // The third filter is SVG. An ending that does not fit is kept and the right one is added, so
    // plan.txt becomes plan.txt.svg.
    ModalHost::Expect(Save(dir.file("svg/plan.txt"), 3));
    panel->Export().ExportSelectedEntries();
    EXPECT_TRUE(fs::exists(dir.file("svg/plan.txt.svg")));

    ModalHost::Reset();
    // The ending is compared without regard to case. Otherwise the file would be called
    // PLAN.SVG.svg.
    ModalHost::Expect(Save(dir.file("svg/PLAN.SVG"), 3));
    panel->Export().ExportSelectedEntries();
    EXPECT_TRUE(fs::exists(dir.file("svg/PLAN.SVG")));
    EXPECT_FALSE(fs::exists(dir.file("svg/PLAN.SVG.svg")));

    // An unwritable target: the message, and the next entry is still asked for.
    ModalHost::Reset();
    tree->selection = "\"Vorlagen\":\"J\",\"Vorlagen\":\"J1\",";
    // (The dialog gives "blocked" its default ending, the SVG choice adds its own; a folder
    // of that name stands in the way.)
    fs::create_directories(dir.file("svg/blocked.tpl.svg"));
    ModalHost::Expect(Save(dir.file("svg/blocked"), 3));
    // Closes the message about the first entry. The cancel after it belongs to the chooser for J1,
    // so the log reads chooser, message, chooser.
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(qx::ui::IDCANCEL);
    panel->Export().ExportSelectedEntries();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Die Datenbank konnte nicht gelesen werden."}));
    EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
    ASSERT_EQ(ModalHost::Log().size(), 3u);
    EXPECT_EQ(ModalHost::Log()[2].kind, ModalKind::FileChooser) << "asked for the next entry";

    // The whole database for the first of two: written once, nothing more asked.
    ModalHost::Reset();
    fs::create_directories(dir.file("D"));
    // The second filter writes the whole database into a folder of the name's stem: D/line1.gz
    // leads to D/line1/line1.gz, with the font files beside it. J and J1 are still selected, yet
    // one dialog is enough.
    ModalHost::Expect(Save(dir.file("D/line1.gz"), 2));
    panel->Export().ExportSelectedEntries();
    EXPECT_EQ(ModalHost::Log().size(), 1u);
    EXPECT_TRUE(fs::exists(dir.file("D/line1/line1.gz")));
    EXPECT_TRUE(fs::exists(dir.file("D/line1/F1.fn.gz")));

    // A logo or font saved under a ".gz" name writes the whole database too.
    ModalHost::Reset();
    tree->parent = "Zeichensätze";
    tree->selection = "\"Zeichensätze\":\"F1 (95)\",";
    // No filter is chosen here, so the ".gz" ending alone brings about the whole database, and
    // again in a folder of its own, D/z.
    ModalHost::Expect(Save(dir.file("D/z.gz")));
    panel->Export().ExportSelectedEntries();
    EXPECT_TRUE(fs::exists(dir.file("D/z/z.gz")));

    // A group in the selection.
    ModalHost::Reset();
    // A group has neither category nor name, which the selection shows as a pair of empty strings.
    tree->selection = "\"\":\"\",";
    ModalHost::Expect(qx::ui::IDOK);
    panel->Export().ExportSelectedEntries();
    ASSERT_EQ(Boxes().size(), 1u);
    // rfind with position 0 looks at the start only, so the message must begin with this sentence
    // and may go on freely.
    EXPECT_EQ(Boxes()[0].rfind("Es wurde eine Gruppe ausgewählt.", 0), 0u) << Boxes()[0];
}

TEST_F(FilePanelExportTest, TheWholeDatabaseGoesIntoTheFolderOfTheNamesStemOnly)
{
    MakeExportPanel();
    // The dot in the folder name is the point of this test. Cutting the path at its last dot would
    // turn data/v1.2/plan into data/v1, so the stem has to come from the file name alone.
    fs::create_directories(dir.file("data/v1.2"));
    std::ofstream(dir.file("data/v1.2/keep.gz")) << "x";
    EXPECT_TRUE(panel->Export().SaveDatabaseToFolder(dir.file("data/v1.2/plan")));
    EXPECT_TRUE(fs::exists(dir.file("data/v1.2/plan/plan.gz")));
    EXPECT_TRUE(fs::exists(dir.file("data/v1.2/keep.gz"))) << "nothing of the parent folder is deleted";
    // A path ending in a slash has no file name and therefore no stem for the folder. The call
    // must fail instead of using the parent folder.
    EXPECT_FALSE(panel->Export().SaveDatabaseToFolder(dir.file("data/v1.2/")));
}

TEST_F(FilePanelExportTest, ObjectsInTheirOwnFormatOrAsXml)
{
    MakeExportPanel();
    tree->parent = "Parameter";
    tree->selection = "\"Parameter\":\"P1\",";
    // For a set the second filter is XML, while for a job the same position means the whole
    // database: the filters depend on the kind of entry.
    ModalHost::Expect(Save(dir.file("p1.xml"), 2));
    panel->Export().ExportSelectedEntries();
    ASSERT_TRUE(fs::exists(dir.file("p1.xml")));
    // With --noout xmllint prints nothing and reports through its exit code whether the file is
    // well-formed. The time limit keeps a hanging tool from blocking the test.
    const auto check = qx::platform::RunAndWait({"xmllint", "--noout", dir.file("p1.xml")}, std::chrono::seconds(20));
    EXPECT_EQ(check.exitCode, 0);

    ModalHost::Reset();
    ModalHost::Expect(Save(dir.file("p1.par")));
    panel->Export().ExportSelectedEntries();
    EXPECT_TRUE(fs::exists(dir.file("p1.par")));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FilePanelExportTest, SvgAndMclOfATemplateLeaveTheDatabaseAsItWas)
{
    CPerDatabase db;
    FillExportDatabase(db);
    // Counted before the exports, so that an order entered for the drawing and not removed again
    // shows up below.
    const std::size_t orders = EntryCount(db, "Order");

    const std::string svg = dir.file("J.svg");
    ASSERT_TRUE(qx::ExportTemplateToSvg(&db, "J", svg));
    const auto check = qx::platform::RunAndWait({"xmllint", "--noout", svg}, std::chrono::seconds(20));
    // Tells a missing tool from a bad file, since either would make the exit code check fail.
    EXPECT_TRUE(check.started) << "xmllint (libxml2-utils) is needed";
    EXPECT_EQ(check.exitCode, 0);
    std::ifstream in(svg);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_NE(content.str().find("polyline"), std::string::npos) << content.str();

    const std::string mcl = dir.file("J.mcl");
    ASSERT_TRUE(qx::ExportTemplateToMcl(&db, "J", mcl));
    // The file is read back by the MCL reader, so the test does not depend on how its content is
    // laid out.
    CMorcel reader;
    EXPECT_EQ(reader.Import(mcl.c_str()), 0);

    EXPECT_EQ(EntryCount(db, "Order"), orders) << "no job was entered for the drawing";
    EXPECT_EQ(db.GetEntry("Order", "Actual Job"), nullptr);

    // Failures keep an existing file and say so.
    std::ofstream(dir.file("old.svg")) << "old";
    // The name has to be looked up before the target is opened for writing, because opening it
    // would already empty the old file.
    EXPECT_FALSE(qx::ExportTemplateToSvg(&db, "missing", dir.file("old.svg")));
    EXPECT_FALSE(qx::ExportTemplateToSvg(&db, "J", dir.file("no/such/folder/J.svg")));
    EXPECT_FALSE(qx::ExportTemplateToMcl(nullptr, "J", dir.file("J2.mcl")));
    std::ifstream old(dir.file("old.svg"));
    std::string kept;
    // Reads up to the first white space, which is enough for a file holding a single word.
    old >> kept;
    EXPECT_EQ(kept, "old");
}


// The request fields as the executor leaves them, then the message.
std::intptr_t Remote(CQuorvantixFileDialog& panel, unsigned msg, const std::string& name, const std::string& category,
                     const std::string& path, bool overwrite, std::array<bool, 4> kinds = {})
{
    // The request object belongs to the panel's services and outlives the call, so values of an
    // earlier request would still be there. All fields passed as arguments are written each time;
    // others, such as m_bInteractive, keep what a test has set.
    CQuorvantixCommands* request = &panel.GetServices().Commands();
    request->m_strName = name;
    request->m_strObjectName = name;
    request->m_strObjectCategory = category;
    request->m_strPath = path;
    // The first flag carries the overwrite permission, the next four the kinds in their order.
    // Without an argument kinds is all false.
    request->m_bFlag0 = overwrite ? 1 : 0;
    request->m_bFlag1 = kinds[0] ? 1 : 0;
    request->m_bFlag2 = kinds[1] ? 1 : 0;
    request->m_bFlag3 = kinds[2] ? 1 : 0;
    request->m_bFlag4 = kinds[3] ? 1 : 0;
    // Both message parameters are 0, because everything the command needs travels in the request
    // object.
    return panel.OnShellMessage(msg, 0, 0);
}

TEST_F(FilePanelExportTest, RemoteImportsAndExportsOfObjects)
{
    MakeExportPanel();
    using Dlg = CQuorvantixFileDialog;
    auto holds = [&](std::string_view category, const std::string& name) {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        return panel->GetDatabaseControl(true).GetEntryW(category, name, object);
    };
    // A set written in its own format, and a template file of J.
    const std::string par = dir.file("p2.par"), tpl = dir.file("j.tpl");
    // The three exports provide the input for the imports below, so a failure here would make the
    // rows meaningless. That is why the existence of the files is a fatal check.
    EXPECT_EQ(Remote(*panel, Dlg::WM_EXPORT_DB_OBJECT, "P2", "PSet", par, false), 0);
    ASSERT_TRUE(fs::exists(par));
    EXPECT_EQ(Remote(*panel, Dlg::WM_EXPORT_DB_OBJECT, "J", "Template", tpl, false), 0);
    ASSERT_TRUE(fs::exists(tpl));
    // A font in the file manager's own format.
    const std::string fnt = dir.file("f1.fn");
    EXPECT_EQ(Remote(*panel, Dlg::WM_EXPORT_DB_OBJECT, "F1", "Font", fnt, false), 0);
    ASSERT_TRUE(fs::exists(fnt));

    // 13 is the length of the text without the closing zero. T0 gets no order, which makes it a
    // template without a job.
    ASSERT_TRUE(local.InsertEntry(new CTemplate(&local, "LINE(0,0:1,0)", 13), "Template", "T0"));
    struct Row {
        const char* what;
        unsigned msg;
        const char* name;
        const char* category;
        std::string path;
        bool overwrite;
        std::intptr_t result;
    };
    // The rows share one database and run in this order. F9 is first imported from the wrong kind
    // of file and must not be entered then, or the next row would meet an existing name without
    // permission to overwrite. P1 and P7 both take their content from the file of P2, so the name
    // comes from the request and not from the file.
    const Row rows[] = {
        {"a set that exists, no overwrite", Dlg::WM_IMPORT_DB_OBJECT, "P1", "PSet", par, false, 57},
        {"a set that exists, overwrite", Dlg::WM_IMPORT_DB_OBJECT, "P1", "PSet", par, true, 0},
        {"a new set", Dlg::WM_IMPORT_DB_OBJECT, "P7", "PSet", par, false, 0},
        {"a parameter set's file as a font", Dlg::WM_IMPORT_DB_OBJECT, "F9", "Font", par, false, 14},
        {"a font", Dlg::WM_IMPORT_DB_OBJECT, "F9", "Font", fnt, false, 0},
        {"a template file as a new job", Dlg::WM_IMPORT_DB_OBJECT, "J9", "Template", tpl, false, 0},
        {"a template file that is missing", Dlg::WM_IMPORT_DB_OBJECT, "J8", "Template", dir.file("no/x.tpl"), false,
         3},
        {"export of a name that is only a template", Dlg::WM_EXPORT_DB_OBJECT, "T0", "Template", dir.file("t0.tpl"),
         false, 56},
        {"refresh", Dlg::WM_REFRESH_FILE_LISTS, "", "", "", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Remote(*panel, row.msg, row.name, row.category, row.path, row.overwrite), row.result);
    }
    EXPECT_TRUE(holds("PSet", "P7"));
    EXPECT_TRUE(holds("Font", "F9"));
    EXPECT_TRUE(holds("Job", "J9"));
    EXPECT_TRUE(holds("Template", "J9"));
    // The import with the missing file must not leave an empty job behind.
    EXPECT_FALSE(holds("Job", "J8"));
    EXPECT_FALSE(fs::exists(dir.file("t0.tpl")));
    EXPECT_TRUE(ModalHost::Log().empty()) << "remote commands show nothing";
}

TEST_F(FilePanelExportTest, RemoteTemplateImportKeepsWhatItIsToldToKeep)
{
    MakeExportPanel();
    using Dlg = CQuorvantixFileDialog;
    const std::string tpl = dir.file("j.tpl");
    ASSERT_EQ(Remote(*panel, Dlg::WM_EXPORT_DB_OBJECT, "J", "Template", tpl, false), 0);
    // J exists and overwriting is not allowed, so the import is refused. In the next line the name
    // is free but the file is missing, and the result differs accordingly.
    EXPECT_EQ(Remote(*panel, Dlg::WM_IMPORT_TEMPLATE, "J", "", tpl, false), 57);
    EXPECT_EQ(Remote(*panel, Dlg::WM_IMPORT_TEMPLATE, "N", "", dir.file("none.tpl"), false), 3);
    // Looked at after the refusals and again after the successful import: the answers are -1 each
    // time, so no remote import leaves one behind that could decide a later transfer.
    EXPECT_EQ(panel->Transfer().m_nTransferAnswer, (std::array<int, 5>{-1, -1, -1, -1, -1}));
    // No kind may be replaced, yet the import succeeds: the job is entered as N, and the set P1
    // that it shares with J stays as it is.
    EXPECT_EQ(Remote(*panel, Dlg::WM_IMPORT_TEMPLATE, "N", "", tpl, false, {false, false, false, false}), 0);
    EXPECT_EQ(panel->Transfer().m_nTransferAnswer, (std::array<int, 5>{-1, -1, -1, -1, -1}));
    auto* job = dynamic_cast<COrder*>(local.GetEntry("Order", "N"));
    ASSERT_NE(job, nullptr) << "the local copy holds the imported job";
    EXPECT_STREQ(job->GetParameterName(), "P1") << "the existing set is kept and named";
    EXPECT_NE(local.GetEntry("Template", "N"), nullptr);
    EXPECT_TRUE(ModalHost::Log().empty());
}

// The names of the entries of a folder.
std::vector<std::string> Entries(const std::string& folder)
{
    // The error code makes a missing folder an empty list where the iterator would otherwise
    // throw.
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so two lists can only be compared once they
    // are sorted.
    std::sort(names.begin(), names.end());
    return names;
}

// A database command that fails leaves the program on the database it had and the file
// system as it was.
TEST_F(FilePanelExportTest, RemoteCreationAndConnection)
{
    MakeExportPanel();
    using Dlg = CQuorvantixFileDialog;
    // The file pane is made active first, so that the checks after the failures can tell whether
    // the selection has moved.
    panel->SetActivePane(true);
    EXPECT_EQ(Remote(*panel, Dlg::WM_CREATE_DATABASE, "", "", dir.file("no/such/folder/new.gz"), false), 52);
    EXPECT_TRUE(panel->IsFilePaneActive());
    EXPECT_EQ(panel->GetFilePath(), filePath);
    // Made, but the default components are missing: the new file goes again.
    const std::vector<std::string> before = Entries(dir.file("src"));
    // Remote does not write these two fields, so they are set on the shared object directly and
    // still hold during the call below.
    panel->GetServices().Commands().m_bInteractive = 1;
    panel->GetServices().Commands().m_strLaserName.clear();
    EXPECT_EQ(Remote(*panel, Dlg::WM_CREATE_DATABASE, "", "", dir.file("src/new.gz"), false), 1);
    EXPECT_EQ(Entries(dir.file("src")), before);
    EXPECT_EQ(panel->GetFilePath(), filePath);
    EXPECT_TRUE(panel->IsFilePaneActive());
    // The path alone could be right with nothing open behind it. Finding J proves that the
    // database can be read again.
    EXPECT_TRUE(panel->GetDatabaseControl(true).GetEntryW("Job", "J", panel->GetDbObjectControl()))
        << "the file that was open is open again";

    // ConnectOfflineDB opens a database file and selects it; a file that is none changes nothing.
    const std::string other = dir.file("other/other.gz");
    fs::create_directories(dir.file("other"));
    {
        // This file holds J1 but no J, while the first one has both. Looking up J therefore tells
        // which of the two files is open.
        CPerDatabase db;
        FillKnownDatabase(db);
        ASSERT_TRUE(CDBFile::WriteDatabase(db, other, false));
    }
    std::ofstream(dir.file("other/plain.gz")) << "no database";
    EXPECT_EQ(Remote(*panel, Dlg::WM_CONNECT_OFFLINE_DB, "", "", dir.file("other/plain.gz"), false), 1);
    EXPECT_EQ(Remote(*panel, Dlg::WM_CONNECT_OFFLINE_DB, "", "", dir.file("other"), false), 1) << "a folder";
    // A named pipe is refused without being opened: a read of it would hold the program.
    ASSERT_EQ(::mkfifo(dir.file("other/pipe.gz").c_str(), 0600), 0);
    EXPECT_EQ(Remote(*panel, Dlg::WM_CONNECT_OFFLINE_DB, "", "", dir.file("other/pipe.gz"), false), 1);
    EXPECT_EQ(panel->GetFilePath(), filePath);
    EXPECT_TRUE(panel->GetDatabaseControl(true).GetEntryW("Job", "J", panel->GetDbObjectControl()));
    // Switched away from the file pane, so that the check below shows the successful connection
    // selecting it and not a state left from before.
    panel->SetActivePane(false);
    EXPECT_EQ(Remote(*panel, Dlg::WM_CONNECT_OFFLINE_DB, "", "", other, false), 0);
    EXPECT_EQ(panel->GetFilePath(), other);
    EXPECT_TRUE(panel->IsFilePaneActive()) << "the file is the selected side";
    EXPECT_FALSE(panel->GetDatabaseControl(true).GetEntryW("Job", "J", panel->GetDbObjectControl()));
    EXPECT_TRUE(panel->GetDatabaseControl(true).GetEntryW("Job", "J1", panel->GetDbObjectControl()));
    // Fatal because the next check goes through this pointer.
    ASSERT_NE(Client().GetDatabase(), nullptr);
    EXPECT_NE(Client().GetDatabase()->GetEntry("Order", "J1"), nullptr)
        << "the database commands work on the new file's copy";
    EXPECT_TRUE(ModalHost::Log().empty()) << "remote commands show nothing";
    // A name the connection file lacks connects nothing.
    EXPECT_EQ(Remote(*panel, Dlg::WM_CONNECT_ONLINE_DB, "Nowhere", "", "", false), 21);
    // No marking system answers.
    EXPECT_EQ(Remote(*panel, Dlg::WM_CONNECT_ONLINE_DB, "", "", "", false), 1);
}

}  // namespace
}  // namespace qx::test
