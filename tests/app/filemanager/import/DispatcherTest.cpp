// The dispatcher by extension and file type, the names it offers, the questions before it
// replaces anything, and the template and database files.
#include <QAbstractButton>
#include <QPoint>
#include <filesystem>

#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestFonts.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/filemanager/import/ImporterFixture.h"
#include "tests/support/TestSupport.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

// The fixed part of the refusal; the path of the chosen file follows on the second line.
const std::string kCannotOpen = "Datei läßt sich nicht öffnen.\n";

TEST_F(ImporterTest, EachExtensionAndFileTypeBecomesItsKindOfObject)
{
    MakeLeft();
    UseRecordingConverter();
    enum Expect { kLogoEntry, kJobEntry, kRefused, kConverterFailed };
    // Extension and type decide together: type 7 makes a job of an .svg but a logo of a .DXF or
    // .pdf, and type 1 makes a job of a .dxf but a logo of a .pdf. The capitals in k.DXF show that
    // case does not matter. Each row has a file name of its own, so no object stored by an earlier
    // row can satisfy a check or raise a question about replacing it.
    const struct {
        const char* file;
        int type;
        Expect expect;
        const char* converterOutput;  // in the converter's arguments; "" for no run
    } rows[] = {
        {"a.svg", 3, kLogoEntry, ""},
        {"b.svg", 0, kJobEntry, ""},
        {"c.svg", 1, kJobEntry, ""},
        {"d.svg", 2, kJobEntry, ""},
        {"e.svg", 5, kJobEntry, ""},
        {"f.svg", 6, kJobEntry, ""},
        {"g.svg", 7, kJobEntry, ""},
        {"h.svg", 4, kRefused, ""},
        {"i.dxf", 1, kJobEntry, "__svgtmp.svg"},
        {"j.dxf", 3, kLogoEntry, "__svgtmp.svg"},
        {"k.DXF", 7, kLogoEntry, "__svgtmp.svg"},
        {"l.dxf", 2, kLogoEntry, "__aitmp.ai"},
        {"m.pdf", 3, kLogoEntry, "__svgtmp.svg"},
        {"n.pdf", 7, kLogoEntry, "__svgtmp.svg"},
        {"o.pdf", 1, kLogoEntry, "__aitmp.ai"},
        {"p.dwg", 3, kConverterFailed, "p.dwg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // Drops the boxes and answers of the row before, so that the checks below see this row
        // alone.
        ModalHost::Reset();
        // The converter's log would otherwise still hold the previous run and pass for one in a
        // row that expects none.
        fs::remove(dir.file("converter.log"));
        // The comparison is exact, but only .svg rows need a real drawing; the others get a
        // minimal DXF text, since the recording converter stands between them and the import.
        const bool drawing = fs::path(row.file).extension() == ".svg";
        const std::string path = File(row.file, drawing ? Drawing(0, 0, 20, 10) : std::string("0\nSECTION\n0\nEOF\n"));
        const std::string name = fs::path(row.file).stem().string();
        // Answers are used up in the order they are queued. The name prompt comes first, and the
        // failing converter row still gets it before its error box; the refused row is turned down
        // without being asked for a name.
        if (row.expect != kRefused)
            ModalHost::Expect(Prompt(name));
        if (row.expect == kRefused || row.expect == kConverterFailed)
            ModalHost::Expect(qx::ui::IDOK);
        const bool result = Import(path, row.type);
        // A leftover answer would mean that an expected prompt or box never came up.
        EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
        switch (row.expect) {
        case kLogoEntry:
            EXPECT_TRUE(result);
            EXPECT_TRUE(ServerHolds(true, "Logo", name));
            EXPECT_TRUE(LocalHolds(true, "Logo", name));
            // The absence of the other kind is checked too, as a file stored both as logo and as
            // job would pass the positive checks.
            EXPECT_FALSE(ServerHolds(true, "Job", name));
            break;
        case kJobEntry:
            EXPECT_TRUE(result);
            // The two sides use different categories for the same thing: the server lists a Job
            // where the local copy holds an Order, and both have a Template.
            EXPECT_TRUE(ServerHolds(true, "Job", name));
            EXPECT_TRUE(ServerHolds(true, "Template", name));
            EXPECT_TRUE(LocalHolds(true, "Order", name));
            EXPECT_TRUE(LocalHolds(true, "Template", name));
            EXPECT_FALSE(ServerHolds(true, "Logo", name));
            break;
        case kRefused: {
            EXPECT_FALSE(result);
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0], kCannotOpen + path) << "the chosen file, not its private copy";
            // Type 4 is the one the glyph test further down uses for SVG fonts; a plain drawing
            // must not end up stored as a font.
            EXPECT_FALSE(ServerHolds(true, "Font", name));
            break;
        }
        case kConverterFailed:
            EXPECT_FALSE(result);
            EXPECT_EQ(Boxes(), std::vector<std::string>{"Unbekannter Fehler beim importieren. "});
            EXPECT_FALSE(ServerHolds(true, "Logo", name));
            break;
        }
        if (*row.converterOutput)
            EXPECT_NE(ConverterLog().find(row.converterOutput), std::string::npos) << ConverterLog();
        else
            EXPECT_EQ(ConverterLog(), "");
    }
    // Nothing of the copies is left in the temporary folder.
    for (const auto& entry : fs::directory_iterator(temp))
        EXPECT_NE(entry.path().filename().string().rfind(".import-", 0), 0u) << entry.path();
}

TEST_F(ImporterTest, NamesFromFilesAreOfferedUnescapedAndNeverBecomePaths)
{
    MakeLeft();
    std::string offered;
    // %3A is the percent escape of a colon, so the file a%3Ab.svg is offered as "a:b". Declining
    // the prompt is no failure: Import returns true although nothing is stored.
    ModalHost::Expect(CancelPrompt(&offered));
    EXPECT_TRUE(Import(File("a%3Ab.svg", Drawing(0, 0, 5, 5)), 3)) << "declined";
    EXPECT_EQ(offered, "a:b");
    EXPECT_FALSE(ServerHolds(true, "Logo", "a:b"));

    // "x/y" is a name the database takes; the logo's own file is never written for it.
    std::string folder;
    // Objects may have files of their own in this folder. A name used unchecked as a path would
    // give a folder "x" with "y.lgo.gz" in it, which the last two checks rule out.
    ASSERT_TRUE(connection1.GetPropertyW("OfflineDBPath", folder));
    ModalHost::Expect(Prompt("x/y", &offered));
    EXPECT_TRUE(Import(File("x%2Fy.svg", Drawing(0, 0, 5, 5)), 3));
    EXPECT_EQ(offered, "x/y");
    EXPECT_TRUE(ServerHolds(true, "Logo", "x/y"));
    EXPECT_TRUE(LocalHolds(true, "Logo", "x/y"));
    EXPECT_FALSE(fs::exists(folder + "/x")) << "no folder made for the name";
    EXPECT_FALSE(fs::exists(folder + "/x/y.lgo.gz"));
}

TEST_F(ImporterTest, AnEmptyDrawingIsRefusedBeforeTheServerReadsIt)
{
    MakeLeft();
    // The recording converter is set up so that a run would leave a trace; the empty log below
    // then shows that the size was looked at before any conversion.
    UseRecordingConverter();
    ModalHost::Expect(qx::ui::IDOK);
    const std::string path = File("empty.eps", "");
    EXPECT_FALSE(Import(path, 2));
    ASSERT_EQ(Boxes().size(), 1u);
    // The message names the chosen file with its full path.
    EXPECT_EQ(Boxes()[0], "Die Datei " + path + " ist leer und kann nicht importiert werden");
    EXPECT_EQ(ConverterLog(), "");
    EXPECT_FALSE(ServerHolds(true, "Logo", "empty"));
}

TEST_F(ImporterTest, IllustratorFilesAskForTheirOptionsFirst)
{
    MakeLeft();
    UseRecordingConverter();
    const std::string path = File("art.ai", "%!PS-Adobe-3.0\n");
    // Cancel: nothing is read.
    ModalHost::Expect(qx::ui::IDCANCEL);
    EXPECT_TRUE(Import(path, 3));
    // One dialog and nothing else: after Cancel in the options the name prompt must not follow.
    EXPECT_EQ(Modals(), std::vector<std::string>{"dialog"});
    EXPECT_EQ(ConverterLog(), "");
    EXPECT_FALSE(ServerHolds(true, "Logo", "art"));

    // OK with the option on: the converter finds the threshold, the logo is named and stored.
    ModalHost::Reset();
    // The answers follow the order of the questions, options first and name second. The callback
    // runs while the options dialog is open and switches the option on before OK closes it.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [](QWidget& dialog) {
                                      // The control is looked up by its object name, which is its
                                      // number written as text.
                                      auto* box = dialog.findChild<QWidget*>(QString::number(11229));
                                      ASSERT_NE(box, nullptr);
                                      static_cast<QAbstractButton*>(box)->click();
                                  }});
    ModalHost::Expect(Prompt("art"));
    EXPECT_TRUE(Import(path, 3));
    // 45 is the bar's starting value, written because the option was switched on without moving
    // the bar.
    EXPECT_EQ(ReadAll(temp + "/threshold.ini"), "45");
    EXPECT_NE(ConverterLog().find("__aitmp.ai"), std::string::npos) << ConverterLog();
    EXPECT_TRUE(ServerHolds(true, "Logo", "art"));
    EXPECT_TRUE(LocalHolds(true, "Logo", "art"));
}

TEST_F(ImporterTest, ParameterSetsAndConfigurationsAreNamedAndAskedAboutOnce)
{
    MakeLeft();
    // Object files as the export writes them.
    auto exported = [&](std::string_view category, const std::string& name, const std::string& file) {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        EXPECT_TRUE(panel->GetDatabaseControl(true).GetEntryW(category, name, object));
        const std::string path = dir.file("in/" + file);
        fs::create_directories(dir.file("in"));
        EXPECT_TRUE(object.ExportW(path));
        return path;
    };
    const std::string set = exported("PSet", "P1", "P1.par");
    const std::string product = exported("Product", "C1", "C1.prd");

    std::string offered;
    // The prompt offers P1, taken from the file, and is answered with P9. The set must be stored
    // under the answer on both sides.
    ModalHost::Expect(Prompt("P9", &offered));
    EXPECT_TRUE(Import(set, 0));
    EXPECT_EQ(offered, "P1");
    EXPECT_TRUE(ServerHolds(true, "PSet", "P9"));
    EXPECT_TRUE(LocalHolds(true, "PSet", "P9"));

    // An existing name: No leaves the set as it was and says nothing more.
    const std::string before = ServerBytes(true, "PSet", "P2");
    ModalHost::Reset();
    ModalHost::Expect(Prompt("P2"));
    ModalHost::Expect(kNo);
    // Answering No counts as a decision and not as a failure, so Import returns true.
    EXPECT_TRUE(Import(set, 0));
    EXPECT_EQ(Modals(), (std::vector<std::string>{"dialog", "box"}));
    EXPECT_EQ(ServerBytes(true, "PSet", "P2"), before);

    ModalHost::Reset();
    ModalHost::Expect(Prompt("C7"));
    // The configuration is imported with type 5 and the sets above with type 0; both ways lead to
    // the prompt and to storage on both sides.
    EXPECT_TRUE(Import(product, 5));
    EXPECT_TRUE(ServerHolds(true, "Product", "C7"));
    EXPECT_TRUE(LocalHolds(true, "Product", "C7"));

    // Another kind of object file names its own place: no prompt.
    ModalHost::Reset();
    // (The export names the file by its kind; renamed to a kind of its own.)
    const std::string other = dir.file("in/other.dbf");
    // The new extension no longer tells the kind, so category and name have to come from the
    // file's content.
    fs::rename(exported("Product", "C1", "other.prd"), other);
    EXPECT_TRUE(Import(other, 0));
    EXPECT_TRUE(Modals().empty());
    EXPECT_TRUE(LocalHolds(true, "Product", "C1"));
}

TEST_F(ImporterTest, AnImportDumpLeftFromEarlierIsNeverTakenOverAsTheNewObject)
{
    MakeLeft();
    // A logo of another import left in the temporary folder.
    WriteAll(temp + "/~import", "CG:V1:broken");
    ModalHost::Expect(Prompt("lg"));
    ASSERT_TRUE(Import(File("lg.svg", Drawing(0, 0, 5, 5)), 3));
    const PPersistent* logo = panel->GetLocalDatabase(true)->GetEntry("Logo", "lg");
    // Stops here on null, since the next line reads through the pointer.
    ASSERT_NE(logo, nullptr);
    EXPECT_STREQ(logo->GetClassName(), "CG");
    EXPECT_FALSE(fs::exists(temp + "/~import")) << "taken over and deleted";

    // The server refuses the file: whatever lies in "~import" stays out of the copy.
    WriteAll(temp + "/~import", "CG:V1:broken");
    // This time the server writes no dump of its own, so the planted file is still there when the
    // import fails and could be mistaken for its result.
    ModalHost::Reset();
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_FALSE(Import(File("bad.lgo", "not a logo"), 0));
    EXPECT_FALSE(LocalHolds(true, "Logo", "bad"));
}

TEST_F(ImporterTest, AskImportNameAsksAgainWithTheFirstNameWhenTheEraseFails)
{
    MakeLeft();
    // "Arial" against "arial": the same name but for case.
    CPerDatabase* local = panel->GetLocalDatabase(true);
    // The font is added to the local copy alone; the server does not have it yet.
    ASSERT_TRUE(AddStrokeFont(*local, kTickMetrics, TickGlyph, "arial"));
    CFileImporter importer(*panel);
    // The search ignores case but returns the name as stored, so that the caller can erase the
    // right entry. An empty result means that there is none.
    EXPECT_EQ(importer.FindLocalName("Font", "ARIAL"), "arial");
    EXPECT_EQ(importer.FindLocalName("Font", "Arial2"), "");

    // The server refuses the erase: the prompt comes back with the first name.
    qx::shell::CActiveDatabaseControl& control = panel->GetDatabaseControl(true);
    // Without its dispatch the control cannot reach the server, so the erase fails. The pointer is
    // kept and attached again below, because the next part needs a working server.
    const qx::DispatchPtr server = control.GetDispatch();
    control.ReleaseDispatch();
    std::string first, second;
    // The exchange in order: "start" is offered and answered with "Arial", which clashes with
    // "arial"; Yes agrees to replace it; the erase fails; the second prompt offers "start" again
    // and not the "Arial" just typed, and "Other" is free.
    ModalHost::Expect(Prompt("Arial", &first));
    ModalHost::Expect(kYes);
    ModalHost::Expect(Prompt("Other", &second));
    // The name goes in as the offer and comes out as the choice.
    std::string name = "start";
    EXPECT_TRUE(importer.AskImportName(name, "Font"));
    EXPECT_EQ(first, "start");
    EXPECT_EQ(second, "start");
    EXPECT_EQ(name, "Other");
    // The local entry must outlast a failed erase on the server, or the copy would lack a font
    // that the server may still have.
    EXPECT_TRUE(LocalHolds(true, "Font", "arial")) << "kept: the server's erase failed";
    control.AttachDispatch(server);

    // With the font on the server too, Yes erases it there, in the copy and its own file.
    std::string folder;
    ASSERT_TRUE(connection1.GetPropertyW("OfflineDBPath", folder));
    // The file carries the stored spelling "arial" and not the typed "Arial"; on a file system
    // that tells case apart, erasing by the typed name would miss it.
    const std::string fontFile = folder + "/arial.fn.gz";
    // The content does not matter, as the test only asks whether the file is still there.
    WriteAll(fontFile, "x");
    {
        // Puts a copy of STAND-1L on the server under the name "arial". The inner block lets go of
        // the object before the prompt has the entry erased.
        qx::shell::CActiveDbObject font(qx::dbclient::DbObjectDriver::kProgId);
        ASSERT_TRUE(panel->GetDatabaseControl(true).GetEntryW("Font", "STAND-1L", font));
        ASSERT_TRUE(panel->GetDatabaseControl(true).InsertDbObjectW(font, "Font", "arial"));
    }
    ModalHost::Reset();
    ModalHost::Expect(Prompt("Arial"));
    ModalHost::Expect(kYes);
    name = "start";
    EXPECT_TRUE(importer.AskImportName(name, "Font"));
    // The typed spelling is returned, while the entry under the old spelling is gone from both
    // sides, so the new font can be stored without two names differing only in case.
    EXPECT_EQ(name, "Arial");
    EXPECT_FALSE(ServerHolds(true, "Font", "arial"));
    EXPECT_FALSE(LocalHolds(true, "Font", "arial"));
    EXPECT_FALSE(fs::exists(fontFile));

    // No: declined.
    ModalHost::Reset();
    // Differs from the stored STAND-1L only in the case of the last letter, which is enough for
    // the question to come up.
    ModalHost::Expect(Prompt("STAND-1l"));
    ModalHost::Expect(kNo);
    // Here a No does show in the result: AskImportName returns false, and the existing font stays.
    EXPECT_FALSE(importer.AskImportName(name, "Font"));
    EXPECT_TRUE(LocalHolds(true, "Font", "STAND-1L"));
}

TEST_F(ImporterTest, ATemplateFileBringsItsJobsWithTheirObjects)
{
    MakeLeft();
    // A template file of two jobs whose objects the pane does not have yet.
    const std::string tpl = dir.file("in/two.tpl");
    fs::create_directories(dir.file("in"));
    {
        // The database lives only in this block, so afterwards the file is the one source of these
        // objects.
        CPerDatabase db;
        ASSERT_NE(AddStrokeFont(db, kTickMetrics, TickGlyph, "FT"), nullptr);
        auto* set = new CParameterSet(&db);
        ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
        ASSERT_TRUE(db.InsertEntry(set, "PSet", "PT"));
        ASSERT_TRUE(db.InsertEntry(new CHead(&db), "Heads", "HT"));
        auto* conf = new CProductConf(&db);
        ASSERT_TRUE(conf->SetAttribute("Mode", "0"));
        ASSERT_TRUE(conf->SetHeadName("HT"));
        ASSERT_TRUE(db.InsertEntry(conf, "Product", "CT"));
        // The objects are tied together by name: each order names its template, the set PT and the
        // configuration CT, and CT names the head HT. The second letter of the job's name picks
        // the line's end, so T1 holds LINE(0,0:1,0) and T2 holds LINE(0,0:2,0).
        for (const char* job : {"T1", "T2"}) {
            const std::string text = std::string("LINE(0,0:") + (job[1] == '1' ? "1" : "2") + ",0)";
            ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), int(text.size())), "Template", job));
            auto* order = new COrder(&db);
            order->SetTemplateName(job);
            order->SetParameterName("PT");
            order->SetConfigName("CT");
            ASSERT_TRUE(db.InsertEntry(order, "Order", job));
        }
        std::string error;
        ASSERT_TRUE(CDBFile::WriteDatabase(db, tpl, true, &error)) << error;
    }
    // No answer is queued: the names come from the file, and none of them exists in the pane, so
    // there is nothing to ask.
    EXPECT_TRUE(Import(tpl, 1));
    EXPECT_TRUE(Modals().empty());
    for (const char* job : {"T1", "T2"}) {
        SCOPED_TRACE(job);
        EXPECT_TRUE(ServerHolds(true, "Job", job));
        EXPECT_TRUE(ServerHolds(true, "Template", job));
        EXPECT_TRUE(LocalHolds(true, "Order", job));
        EXPECT_TRUE(LocalHolds(true, "Template", job));
    }
    // Both orders share these two objects, which must arrive along with the jobs.
    EXPECT_TRUE(ServerHolds(true, "PSet", "PT"));
    EXPECT_TRUE(ServerHolds(true, "Product", "CT"));

    // Unreadable: 7378, nothing changes.
    ModalHost::Expect(qx::ui::IDOK);
    // The same type as the good file, so the refusal is due to the content; the pane then shows a
    // single box.
    EXPECT_FALSE(Import(File("bad.tpl", "not a database"), 1));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Die Datei konnte nicht glesen werden."});
}

// Whether the program's connections take only the classic fillings is read once per process
// from the configuration: each case runs in a process of its own with its configuration.
using ImporterDeathTest = ImporterTest;

TEST_F(ImporterDeathTest, ATemplateFileWithProgressiveFillingsIsRefusedWhereOnlyClassicOnesAre)
{
    // In this style the child process starts the test program afresh and runs this test up to the
    // statement under test. A plain fork would inherit a switch that the parent may already have
    // read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The outline fill ("O5") is the progressive kind; the meander alone is not.
    const std::string progressive = "FILLPARAM(MEANDER,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO,O5)";
    const std::string classic = "FILLPARAM(MEANDER,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)";
    // The second row shows that a template file as such still imports under the restriction, the
    // third that the same progressive file is taken once the switch is 0.
    const struct {
        const char* what;
        const char* classicOnly;  // the configuration's switch
        std::string fill;
        bool imported;
    } rows[] = {
        {"classic only, progressive file", "1", progressive, false},
        {"classic only, classic file", "1", classic, true},
        {"both kinds, progressive file", "0", progressive, true},
    };
    const std::string config = dir.file("qxconfig.xml");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WriteAll(config, std::string("<?xml version=\"1.0\"?>\n<QXConf><UI><ClassicFillingsDialog>") +
                             row.classicOnly + "</ClassicFillingsDialog></UI></QXConf>\n");
        ScopedEnv env;
        // Set before the child starts, so that the child has the variable in its environment from
        // the beginning.
        env.Set("QX_CONFIG_FILE", config);
        // Failed expectations in the child would not reach the parent, so the body gathers its
        // checks into one bool and reports it as the exit code, 0 for success. Result, boxes,
        // server and local copy must all match the row. std::_Exit ends the child at once, without
        // running destructors or the rest of the test.
        EXPECT_EXIT(
            {
                CQxConfig fromFile(config);
                own = std::make_unique<FixtureServices>(Client(), hooks->uiHooks, &fromFile);
                MakeLeft();
                const std::string tpl = dir.file("in/fill.tpl");
                fs::create_directories(dir.file("in"));
                {
                    CPerDatabase db;
                    AddStrokeFont(db, kTickMetrics, TickGlyph, "FT");
                    auto* set = new CParameterSet(&db);
                    set->SetParameter(set->NewParameter(), 1);
                    db.InsertEntry(set, "PSet", "PF");
                    auto* conf = new CProductConf(&db);
                    conf->SetAttribute("Mode", "0");
                    db.InsertEntry(conf, "Product", "CF");
                    db.InsertEntry(new CTemplate(&db, row.fill.c_str(), int(row.fill.size())), "Template", "F1");
                    auto* order = new COrder(&db);
                    order->SetTemplateName("F1");
                    order->SetParameterName("PF");
                    order->SetConfigName("CF");
                    db.InsertEntry(order, "Order", "F1");
                    CDBFile::WriteDatabase(db, tpl, true);
                }
                if (!row.imported)
                    ModalHost::Expect(qx::ui::IDOK);
                const bool imported = Import(tpl, 1);
                const std::vector<std::string> expected =
                    row.imported ? std::vector<std::string>{}
                                 : std::vector<std::string>{
                                       "Datei konnte wegen nicht unterstützter erweiterter Inhalte nicht importiert werden."};
                const bool ok = imported == row.imported && Boxes() == expected &&
                                ServerHolds(true, "Job", "F1") == row.imported &&
                                LocalHolds(true, "Template", "F1") == row.imported;
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(ImporterTest, ADatabaseFileReplacesThePaneOnlyAfterOk)
{
    MakePanel();
    OpenLeftFile(FillKnownDatabase, "left/left.gz");
    // The import works on the active pane, so the left one is made active before anything is
    // imported.
    panel->SetActivePane(true);
    ModalHost::Reset();
    const std::string other = dir.file("in/other.ydb");
    fs::create_directories(dir.file("in"));
    {
        CPerDatabase db;
        FillKnownDatabase(db);
        // The file is the known database without J3, in both its order and its template. J3
        // therefore tells which database the pane shows, while J1 is in both.
        db.EraseEntry("Order", "J3");
        db.EraseEntry("Template", "J3");
        std::string error;
        ASSERT_TRUE(CDBFile::WriteDatabase(db, other, true, &error)) << error;
    }
    ModalHost::Expect(qx::ui::IDCANCEL);
    // Cancel makes Import return false here, unlike a declined name prompt, which returns true.
    EXPECT_FALSE(Import(other, 6));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Die aktuelle Datenbank wird durch die importierte ersetzt!"});
    EXPECT_TRUE(ServerHolds(true, "Job", "J3"));

    ModalHost::Reset();
    ModalHost::Expect(qx::ui::IDOK);
    // The type was 6 before and is 0 now; the database file is recognised either way.
    EXPECT_TRUE(Import(other, 0));
    EXPECT_FALSE(ServerHolds(true, "Job", "J3"));
    EXPECT_TRUE(ServerHolds(true, "Job", "J1"));
    EXPECT_FALSE(LocalHolds(true, "Order", "J3"));

    // A file that is no database: 16034, and the pane is reloaded as it is.
    ModalHost::Reset();
    // Two boxes are expected: the warning that the pane's database will be replaced, which is
    // confirmed, and then the failure to read the file.
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(qx::ui::IDOK);
    // Import returns true although the file could not be read; the failure shows in the second
    // box.
    EXPECT_TRUE(Import(File("broken.gz", "no database"), 0));
    ASSERT_EQ(Boxes().size(), 2u);
    // Either message is accepted, since both tell the user that the file was not taken over.
    EXPECT_TRUE(Boxes()[1] == "Datenbank konnte nicht gelesen werden." ||
                Boxes()[1] == "Datei konnte wegen nicht unterstützter erweiterter Inhalte nicht importiert werden.")
        << Boxes()[1];
    // J1 is still on the server, so the failed replacement has not cost the pane its data.
    EXPECT_TRUE(ServerHolds(true, "Job", "J1"));
}

// An SVG font of count glyphs from U+4E00 on.
std::string SvgFont(int count)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font id=\"f\" horiz-adv-x=\"500\">"
                      "<font-face font-family=\"f\" units-per-em=\"1000\"/>";
    // The character references are decimal: 0x4E00 is 19968, so the first glyph is "&#19968;" and
    // the last of 2000 is "&#21967;". Each glyph has a code of its own, which makes the number of
    // glyphs equal to count.
    for (int i = 0; i < count; ++i)
        svg += "<glyph unicode=\"&#" + std::to_string(0x4E00 + i) + ";\" d=\"M0 0 L10 0 L10 10 Z\"/>";
    return svg + "</font></defs></svg>";
}

TEST_F(ImporterTest, ManyGlyphsAreAskedAboutFirst)
{
    MakeLeft();
    CFileImporter importer(*panel);
    // The file is removed before each font that can be read, so that nothing an earlier one left
    // there can bear on the count.
    const std::string table = temp + "/_system.ccl";
    // Not a font file, or one that does not read (a count below 0): no question.
    EXPECT_TRUE(importer.ConfirmGlyphCount(File("a.par", "x")));
    EXPECT_TRUE(importer.ConfirmGlyphCount(File("a.ttf", "no font")));
    fs::remove(table);
    // 1999 is the largest number that passes without a question; the 2000 below is the first that
    // asks.
    EXPECT_TRUE(importer.ConfirmGlyphCount(File("few.svg", SvgFont(1999))));
    EXPECT_TRUE(Modals().empty());

    // 2000: asked; No imports nothing.
    fs::remove(table);
    ModalHost::Expect(kNo);
    // Answering No here makes Import return false, and no font reaches the server.
    EXPECT_FALSE(Import(File("many.svg", SvgFont(2000)), 4));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Do you want to import 2000 glyphs?"});
    EXPECT_FALSE(ServerHolds(true, "Font", "many"));
}

}  // namespace
}  // namespace qx::test

namespace qx::test {

// What a drawing holds that its import cannot read is named in the window that imported it:
// after an import, a warning that lists it; with a refusal, below the reason. For a CAD
// drawing, the entities its conversion did not draw come first (the pre-processor leaves
// them beside its output).
TEST_F(ImporterTest, WhatADrawingHoldsThatCannotBeReadIsNamedInTheWindow)
{
    MakeLeft();
    const std::string kHeading = "Nicht alles in der Zeichnung konnte gelesen werden. Nicht übernommen wurde:\n";
    // One readable polyline, one rect and two uses with different targets. The list counts by
    // element name, so the two uses become a single line with the number 2.
    const std::string partial =
        File("partial.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><polyline points=\"0,0 20,10\"/>"
                            "<rect width=\"5\" height=\"5\"/><use href=\"#x\"/><use href=\"#y\"/></svg>");
    // As a logo: the rect and the uses are left out; the logo is stored.
    ModalHost::Reset();
    ModalHost::Expect(Prompt("partial"));
    ModalHost::Expect(qx::ui::IDOK);  // the warning (the drawing lies in the field: no centring offered)
    EXPECT_TRUE(Import(partial, 3));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kHeading + "<rect>: 1\n<use>: 2"}));
    EXPECT_TRUE(ServerHolds(true, "Logo", "partial"));
    // As a template a rect is read.
    ModalHost::Reset();
    // The same name raises no question about replacing, because the first import stored it as a
    // logo and this one makes a template.
    ModalHost::Expect(Prompt("partial"));
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_TRUE(Import(partial, 1));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kHeading + "<use>: 2"}));

    // Nothing readable: refused with the reason and the list, nothing stored.
    const std::string images = File("images.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><image/></svg>");
    ModalHost::Reset();
    // The name is asked for before the drawing turns out to be empty, so the refusal comes after
    // the prompt.
    ModalHost::Expect(Prompt("images"));
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_FALSE(Import(images, 3));
    // Reason and list share one box, with a blank line between them.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Das Logo ist leer. Import abgebrochen!\n\n" + kHeading + "<image>: 1"});
    EXPECT_FALSE(ServerHolds(true, "Logo", "images"));
    ModalHost::Reset();
    ModalHost::Expect(Prompt("images"));
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_FALSE(Import(images, 1));
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Die Zeichnung ist leer. Import abgebrochen!\n\n" + kHeading + "<image>: 1"});
    EXPECT_FALSE(ServerHolds(true, "Job", "images"));

    // A DXF drawing: the converter's report beside its output comes first.
    const std::string script = dir.file("convert.sh");
    // The loop leaves the last argument in "out", which is the output path. The report is written
    // first, under the same name with .skipped for .svg, so it is there even when the script then
    // fails for a file with "empty" in its arguments. Otherwise the drawing is written as the
    // output.
    WriteAll(script, "#!/bin/sh\nfor a; do out=$a; done\n"
                     "printf 'HATCH: 2\\nLWPOLYLINE: 7\\n' > \"${out%.svg}.skipped\"\n"
                     "case \"$*\" in *empty*) exit 1;; esac\n"
                     "printf '%s' '" + Drawing(0, 0, 20, 10) + "' > \"$out\"\n");
    // The script is run as a program and needs the execute permission.
    chmod(script.c_str(), 0755);
    // The same script serves in both places of the setup, so the outcome does not depend on which
    // converter the import picks.
    qx::SetConverterSetup({script, script});
    ModalHost::Reset();
    ModalHost::Expect(Prompt("plan"));
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_TRUE(Import(File("plan.dxf", "0\nEOF\n"), 3));
    // The drawing itself reads without loss, so the list holds just the two lines of the report.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kHeading + "HATCH: 2\nLWPOLYLINE: 7"}));
    EXPECT_TRUE(ServerHolds(true, "Logo", "plan"));
    ModalHost::Reset();
    ModalHost::Expect(Prompt("empty"));
    ModalHost::Expect(qx::ui::IDOK);
    // The converter ends with 1 and leaves no drawing but a report. The user is then told that the
    // logo is empty, with the entities that were skipped, and not the general error that the
    // failing .dwg row gets.
    EXPECT_FALSE(Import(File("empty.dxf", "0\nEOF\n"), 3));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Das Logo ist leer. Import abgebrochen!\n\n" + kHeading +
                                                "HATCH: 2\nLWPOLYLINE: 7"});
    // The setup lies outside the fixture, and the script belongs to this test's folder; left in
    // place, it would send later conversions to a script that is gone.
    qx::SetConverterSetup({});
}

}  // namespace qx::test
