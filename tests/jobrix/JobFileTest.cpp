// New jobs, job file export and import.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/jobrix/JobrixFixture.h"
#include "tests/support/HostileXml.h"
#include "tests/support/ResourceBounds.h"
#include "tests/support/SanitizerScale.h"

namespace qx::jobrix::test {
namespace {

using qx::test::ReadAll;
using qx::test::WriteAll;

// Exported files begin with exactly this line. The encoding named in it decides how text is
// stored: "ö" is the single byte F6, and a character outside ISO-8859-1 becomes a numeric
// reference.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";

// The settings of a job made on 13 December 2025 at 09:05:00.
JobSettings NewJobSettings() {
    JobSettings s;
    // The day goes into the name as year, month, day: 13 December 2025 gives 251213. LogFileName
    // carries the same name, so both change with the clock.
    s.Name = "TBR_Job_251213";
    s.Author = std::string(kDefaultAuthor);
    s.Comments = "...put comments here...";
    s.Created = s.Modified = DateTime{2025, 12, 13, 9, 5, 0};
    s.CommandTimeout = 60;
    s.Runs = 1;
    s.ContRun = s.HaltAllErrors = s.LogOverwrite = s.Log = s.LogErrors = s.LogActivity = true;
    s.LogFileName = "c:\\TBR_Job_251213_LOG.XML";
    return s;
}

// A job file with the given JobDescription children and Actions children.
std::string JobFile(const std::string& description, const std::string& actions) {
    // Both arguments go in as raw markup, without escaping. That lets tests pass unknown elements,
    // bad values or entity references, but plain text with "&" or "<" has to be escaped by the
    // caller.
    return kDeclaration + "<TBR_Job><JobDescription>" + description + "</JobDescription><Actions>" + actions +
           "</Actions></TBR_Job>";
}

std::string ActionLine(const std::string& action, const std::string& templateName) {
    // Just two of the eight job cells are given; the import leaves the other six empty.
    return "<ActionLine><Action>" + action + "</Action><Template>" + templateName + "</Template></ActionLine>";
}

class JobFileTest : public JobrixTest {
protected:
    // Each call overwrites the same job.xml, so a test can import many contents in turn. A path is
    // passed, so no open dialog is involved.
    bool Import(const std::string& bytes) {
        const std::string path = dir.file("job.xml");
        WriteAll(path, bytes);
        return j.ImportJobXml(path);
    }
    // ExportJobXml takes no path and asks the host for one, so the path is queued first as the
    // answer of the save dialog. Without a queued path the dialog counts as cancelled.
    bool Export(const std::string& path) {
        host.saveFiles.push_back(path);
        return j.ExportJobXml();
    }
};

TEST_F(JobFileTest, NewJobSetsDefaultsHeaderNumbersAndWidths) {
    Connect();
    ASSERT_TRUE(j.NewJob());
    EXPECT_EQ(j.Settings(), NewJobSettings());
    EXPECT_FALSE(j.State().busy);
    EXPECT_EQ(Cell(0, 0), " Nb");
    EXPECT_EQ(Cell(0, 1), "");
    const char* titles[] = {"Action", "Template", "Layer", "Parameter", "Index", "Configuration"};
    // The titles start at grid column 2, after the row numbers and the empty column 1. The twelve
    // leading spaces are part of the cell text, so they count in the column widths below.
    for (int col = 2; col <= 7; ++col) EXPECT_EQ(Cell(0, col), std::string(12, ' ') + titles[col - 2]);
    EXPECT_EQ(Cell(0, 8), "Repeat");
    EXPECT_EQ(Cell(0, 9), "Delay");
    for (int col = 2; col <= 9; ++col) {
        EXPECT_EQ(Grid().CellBackColor(0, col), kBlue) << col;
        EXPECT_EQ(Grid().CellForeColor(0, col), kWhite) << col;
    }
    // ASSERT stops at the first wrong number, which avoids up to 255 failures with the same cause.
    for (int row = 1; row <= 255; ++row) ASSERT_EQ(Cell(row, 0), std::to_string(row));
    EXPECT_EQ(Grid().Rows(), 256);
    // 10 twips a character: the widest text of the column (index, repeat and delay lists
    // counted) + 100 for the numbers, + 350 for the job columns.
    const int widths[] = {130, 0, 530, 550, 520, 560, 520, 600, 510, 510, 0, 0, 0, 0};
    // Column 2 holds twelve spaces and "Action", 18 characters: 180 + 350 = 530. In column 8 the
    // list text "(Layer Settings)" with 16 characters beats "Repeat": 160 + 350 = 510. Column 0 is
    // three characters wide: 30 + 100 = 130.
    for (int col = 0; col < 14; ++col) EXPECT_EQ(Grid().ColWidth(col), widths[col]) << col;
    // The current cell stays in the header row.
    EXPECT_EQ(Grid().Row(), 0);
}

TEST_F(JobFileTest, ExportWritesTheFileByteForByte) {
    j.NewJob();
    SetLine(1, {"Mark", "T1", "(All Layers)", "P1", "(Object Settings)", "C1", "(Layer Settings)", "(Layer Settings)"});
    ASSERT_TRUE(Export(dir.file("out.xml")));
    // Comparing the whole text also fixes the order of the elements, the day-first dates with
    // two-digit years, the flags written as 1, the lack of indentation and the newline at the end.
    EXPECT_EQ(ReadAll(dir.file("out.xml")),
              kDeclaration +
                  "<TBR_Job><JobDescription><Version>1.2.12</Version><Name>TBR_Job_251213</Name>"
                  "<Author>...put author here...</Author><Comments>...put comments here...</Comments>"
                  "<Created>13/12/25 09:05:00</Created><Modified>13/12/25 09:05:00</Modified>"
                  "<CommandTimeout>60</CommandTimeout><Runs>1</Runs><ContRun>1</ContRun>"
                  "<HaltAllErrors>1</HaltAllErrors><LogFileName>c:\\TBR_Job_251213_LOG.XML</LogFileName>"
                  "<LogOverwrite>1</LogOverwrite><Log>1</Log><LogErrors>1</LogErrors><LogActivity>1</LogActivity>"
                  "</JobDescription><Actions><ActionLine><Action>Mark</Action><Template>T1</Template>"
                  "<Layer>(All Layers)</Layer><Parameter>P1</Parameter><Index>(Object Settings)</Index>"
                  "<Configuration>C1</Configuration><Repeat>(Layer Settings)</Repeat>"
                  "<Delay>(Layer Settings)</Delay></ActionLine></Actions></TBR_Job>\n");
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].defaultExtension, "XML");
    EXPECT_EQ(host.dialogs[0].filter, "XML (*.xml)|*.xml");
    EXPECT_FALSE(j.State().busy);
}

TEST_F(JobFileTest, ExportStopsAtTheFirstEmptyActionAndWritesAFullGrid) {
    j.NewJob();
    SetLine(1, {"Mark", "A"});
    // Row 2 stays empty, so the export ends there and row 3 is not reached, although it holds a
    // valid line.
    SetLine(3, {"Mark", "C"});
    ASSERT_TRUE(Export(dir.file("gap.xml")));
    const std::string gap = ReadAll(dir.file("gap.xml"));
    EXPECT_NE(gap.find("<Template>A</Template>"), std::string::npos);
    EXPECT_EQ(gap.find("<Template>C</Template>"), std::string::npos);

    // Every row holds an Action: every row is written.
    for (int row = 1; row < Grid().Rows(); ++row) SetLine(row, {"Save DB"});
    ASSERT_TRUE(Export(dir.file("full.xml")));
    const std::string full = ReadAll(dir.file("full.xml"));
    std::size_t lines = 0;
    // The search goes on one character after the last hit, so each opening tag counts once. The
    // closing tag has a slash after "<" and does not match.
    for (std::size_t at = full.find("<ActionLine>"); at != std::string::npos; at = full.find("<ActionLine>", at + 1))
        ++lines;
    // The grid has 256 rows, and row 0 is the header. No empty Action ends this export, so it has
    // to stop at the last row by itself.
    EXPECT_EQ(lines, 255u);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(JobFileTest, ExportThenImportGivesTheSameJob) {
    j.NewJob();
    JobSettings& s = j.Settings();
    // The texts cover three ways of writing: "ö" and "ß" fit the file's encoding, "名" needs a
    // numeric reference, and "&" and "<" need escaping. The line break in Comments has to survive
    // as well.
    s.Name = "Größe";
    s.Author = "名 & <co>";
    s.Comments = "two\nlines";
    // The file holds two-digit years, so 24 and 31 have to come back as 2024 and 2031. The leap
    // day also has to pass the date check.
    s.Created = {2024, 2, 29, 23, 59, 58};
    s.Modified = {2031, 1, 2, 0, 0, 1};
    s.CommandTimeout = -5;
    s.Runs = 7;
    s.ContRun = false;
    s.LogErrors = false;
    s.LogFileName = "/var/tmp/x.xml";
    SetLine(1, {"Mark", "Größe", "(All Layers)", "P1", "2", "C1", "3", "100"});
    // The empty Configuration and the blanks around the 4 show that cells are neither filled in
    // nor trimmed on the way out and back.
    SetLine(2, {"Mark", "名", "L 1", "P 2", "(Object Settings)", "", " 4 ", "(Layer Settings)"});
    SetLine(3, {"Save DB", "", "", "", "", "", "", ""});
    // Row 4 is empty, so this line is not exported, and its Template cell is empty after the
    // import.
    SetLine(5, {"Mark", "after the gap"});
    // This has to be a copy: s refers to the live settings, which the next NewJob resets.
    const JobSettings written = s;
    ASSERT_TRUE(Export(dir.file("round.xml")));
    // The literal is split because a hex escape takes in every hex digit that follows it; unsplit,
    // the "e" would become part of \xDF.
    EXPECT_NE(ReadAll(dir.file("round.xml")).find("<Template>Gr\xF6\xDF" "e</Template>"), std::string::npos);
    // "名" is U+540D, which is 21517 in decimal.
    EXPECT_NE(ReadAll(dir.file("round.xml")).find("&#21517;"), std::string::npos);

    // Clearing the job first means that matching values can come only from the file.
    j.NewJob();
    ASSERT_TRUE(j.ImportJobXml(dir.file("round.xml")));
    EXPECT_EQ(j.Settings(), written);
    EXPECT_EQ(Line(1), (std::vector<std::string>{"Mark", "Größe", "(All Layers)", "P1", "2", "C1", "3", "100"}));
    EXPECT_EQ(Line(2), (std::vector<std::string>{"Mark", "名", "L 1", "P 2", "(Object Settings)", "", " 4 ",
                                                 "(Layer Settings)"}));
    EXPECT_EQ(Line(3), (std::vector<std::string>{"Save DB", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Cell(5, kColTemplate), "");
}

TEST_F(JobFileTest, CancelledSaveWritesAndDeletesNothing) {
    j.NewJob();
    WriteAll(dir.file("old.xml"), "old");
    EXPECT_FALSE(j.ExportJobXml());  // the dialog is cancelled
    EXPECT_EQ(ReadAll(dir.file("old.xml")), "old");
    std::size_t files = 0;
    // Counting the entries also catches a file left under another name. The program's data root is
    // this folder too, so nothing may appear there either.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);
    EXPECT_FALSE(j.State().busy);
}

TEST_F(JobFileTest, FailedExportKeepsTheOldFile) {
    j.NewJob();
    const std::string path = dir.file("keep.xml");
    WriteAll(path, "old");
    // XML 1.0 does not allow the character U+0001, not even as a reference, so this line cannot be
    // exported. The old file has to outlive the attempt, so it must not be emptied before the new
    // content is complete.
    SetLine(1, {"Mark", std::string("bad\x01")});
    EXPECT_FALSE(Export(path));
    EXPECT_EQ(ReadAll(path), "old");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Error");
    // rfind with position 0 looks only at the start of the text, so a result of 0 means that it
    // begins with "Error: ".
    EXPECT_EQ(host.messages[0].text.rfind("Error: ", 0), 0u);
    // A folder that does not exist.
    SetLine(1, {"Mark", "T1"});
    EXPECT_FALSE(Export(dir.file("no/such/folder.xml")));
    // The list is not cleared in between: one message from the bad character and one from the
    // missing folder.
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_FALSE(j.State().busy);
}

TEST_F(JobFileTest, ImportReadsSettingsByTheirRules) {
    struct Row {
        std::string description;
        std::function<void(JobSettings&)> expect;  // changes from a new job
    };
    // A flag goes off for "0", with or without blanks around it; an empty text, "yes", "-1" and
    // "false" leave it on. Element names are case-sensitive, so "name" does not set Name. Unknown
    // elements and Version change nothing, and of two equal elements the last one counts.
    const Row rows[] = {
        {"<ContRun>0</ContRun><Log> 0 </Log>", [](JobSettings& s) { s.ContRun = s.Log = false; }},
        {"<ContRun></ContRun><Log>yes</Log><LogErrors>-1</LogErrors><LogActivity>false</LogActivity>",
         [](JobSettings&) {}},
        {"<name>x</name><VERSION>9</VERSION><Version>0.0.1</Version><Other>1</Other>", [](JobSettings&) {}},
        {"<Runs>3</Runs><Runs> 4 </Runs>", [](JobSettings& s) { s.Runs = 4; }},
        {"<Name>J</Name><Created>1.2.03 4:05</Created><Modified>31-12-1999 23:59:59</Modified>",
         [](JobSettings& s) {
             s.Name = "J";
             // The day comes first, so "1.2.03 4:05" is 1 February 2003, and the missing seconds
             // become 0. Dots and dashes both work as separators, and a four-digit year is taken
             // as it is.
             s.Created = {2003, 2, 1, 4, 5, 0};
             s.Modified = {1999, 12, 31, 23, 59, 59};
         }},
        {"<CommandTimeout>-20</CommandTimeout><LogFileName> c:\\a b </LogFileName><Comments/>",
         [](JobSettings& s) {
             s.CommandTimeout = -20;
             // Text keeps its outer blanks, while numbers may have blanks around them. The empty
             // Comments element replaces the default text with an empty one.
             s.LogFileName = " c:\\a b ";
             s.Comments = "";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        ASSERT_TRUE(Import(JobFile(row.description, "")));
        // Every import begins with a new job, so the expected value starts from the defaults again
        // and nothing carries over from the row before.
        JobSettings expected = NewJobSettings();
        row.expect(expected);
        EXPECT_EQ(j.Settings(), expected);
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(JobFileTest, ImportFillsLinesByElementName) {
    // Four lines with one point each: cells are found by element name in whatever order and the
    // unknown Comment is passed over; an empty ActionLine still takes up row 2; empty text gives
    // an empty cell; and an element with another name counts as a line too, here row 4.
    const std::string actions =
        "<ActionLine><Template>T2</Template><Comment>c</Comment><Action>Mark</Action><Delay> 5 </Delay></ActionLine>"
        "<ActionLine/>" + ActionLine("Save DB", "") + "<Anything><Layer>L</Layer></Anything>";
    ASSERT_TRUE(Import(JobFile("", actions)));
    EXPECT_EQ(Line(1), (std::vector<std::string>{"Mark", "T2", "", "", "", "", "", " 5 "}));
    EXPECT_EQ(Line(2), (std::vector<std::string>(8, "")));
    EXPECT_EQ(Line(3), (std::vector<std::string>{"Save DB", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Cell(4, kColLayer), "L");
    EXPECT_FALSE(j.State().busy);
    EXPECT_TRUE(Grid().Redraw());
}

TEST_F(JobFileTest, IndentedFileReadsLikeAnUnindentedOne) {
    // The line breaks and blanks between elements are text nodes in XML. If they counted as lines,
    // the second action would not land in row 2.
    ASSERT_TRUE(Import(kDeclaration +
                       "<TBR_Job>\n  <JobDescription>\n    <Runs>5</Runs>\n  </JobDescription>\n  <Actions>\n"
                       "    <ActionLine>\n      <Action>Mark</Action>\n    </ActionLine>\n"
                       "    <ActionLine>\n      <Action>Save DB</Action>\n    </ActionLine>\n  </Actions>\n"
                       "</TBR_Job>\n"));
    EXPECT_EQ(j.Settings().Runs, 5);
    EXPECT_EQ(Cell(1, kColAction), "Mark");
    EXPECT_EQ(Cell(2, kColAction), "Save DB");
    EXPECT_EQ(Cell(3, kColAction), "");
}

TEST_F(JobFileTest, ImportChecksTheJobAndLeavesTheModifiedFlag) {
    Connect();
    // The flag is set beforehand because the import makes a new job on its way, and that step must
    // not clear it for good.
    j.State().modified = true;
    // None of the templates in the standard model is called "nope", so the check that follows the
    // import has to mark the Template cell. A line with errors does not make the import itself
    // fail.
    ASSERT_TRUE(Import(JobFile("", ActionLine("Mark", "nope"))));
    EXPECT_TRUE(j.State().modified);
    EXPECT_TRUE(j.State().jobHasErrors);
    EXPECT_EQ(Grid().CellBackColor(1, kColTemplate), kLightRed);
}

TEST_F(JobFileTest, ImportFailures) {
    std::string tooMany;
    // One line more than the 255 job rows. The import fails at the last one, and T1 to T255 stay
    // in the grid.
    for (int i = 0; i < 256; ++i) tooMany += ActionLine("Mark", "T" + std::to_string(i + 1));
    struct Row {
        const char* name;
        std::string bytes;     // empty: no file at all
        bool parserMessage;    // the parser's reason comes first
        std::function<void(JobrixHarness&)> kept;  // what was read stays
    };
    // A file that cannot be read or parsed gives two messages, the parser's and then the general
    // one. The other rows parse and fail on their content, with the general message alone. Runs
    // stands before the fault in the file, so its 9 has already been stored.
    const Row rows[] = {
        {"missing file", "", true, nullptr},
        {"not XML", "<TBR_Job><JobDescription>", true, nullptr},
        {"no Actions", kDeclaration + "<TBR_Job><JobDescription><Runs>9</Runs></JobDescription></TBR_Job>", false,
         [](JobrixHarness& t) { EXPECT_EQ(t.j.Settings().Runs, 9); }},
        {"no date", JobFile("<Runs>9</Runs><Created>yesterday</Created>", ""), false,
         [](JobrixHarness& t) { EXPECT_EQ(t.j.Settings().Runs, 9); }},
        {"no number", JobFile("<Runs>x</Runs>", ""), false, nullptr},
        {"too many lines", JobFile("", tooMany), false,
         [](JobrixHarness& t) {
             EXPECT_EQ(t.j.Grid().TextMatrix(1, kColTemplate), "T1");
             EXPECT_EQ(t.j.Grid().TextMatrix(255, kColTemplate), "T255");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.messages.clear();
        j.NewJob();
        // A marker: when it is gone after the failure, the import had already replaced the old
        // job.
        SetLine(1, {"Mark", "before"});
        // Each row has a file name of its own, so the missing file cannot be confused with one
        // that another row wrote.
        const std::string path = dir.file(std::string(row.name) + ".xml");
        if (!row.bytes.empty()) WriteAll(path, row.bytes);
        EXPECT_FALSE(j.ImportJobXml(path));
        // ASSERT, because the lines below use messages[0] and back(), which need a list that is
        // not empty.
        ASSERT_EQ(host.messages.size(), row.parserMessage ? 2u : 1u);
        if (row.parserMessage) {
            EXPECT_EQ(host.messages[0].title, "Jobrix");
            EXPECT_FALSE(host.messages[0].text.empty());
        }
        EXPECT_EQ(host.messages.back().title, "Fehler");
        EXPECT_EQ(host.messages.back().text.rfind("Fehler: ", 0), 0u) << host.messages.back().text;
        EXPECT_EQ(host.messages.back().icon, MessageIcon::Error);
        EXPECT_FALSE(j.State().busy);
        EXPECT_TRUE(Grid().Redraw());
        EXPECT_NE(Cell(1, kColTemplate), "before");  // a new job was made
        // Rows without a further check hold an empty function, and calling that would throw.
        if (row.kept) row.kept(*this);
    }
}

TEST_F(JobFileTest, CancelledOpenDialogLeavesTheJob) {
    j.NewJob();
    SetLine(1, {"Mark", "T1"});
    j.Settings().Runs = 8;
    // An empty path makes the import ask the open dialog. No file is queued, so the dialog is
    // cancelled, and this has to happen before a new job wipes the grid.
    EXPECT_FALSE(j.ImportJobXml(""));
    EXPECT_EQ(host.events.back(), "open");
    EXPECT_EQ(Cell(1, kColTemplate), "T1");
    EXPECT_EQ(j.Settings().Runs, 8);
    EXPECT_FALSE(j.State().busy);
}

TEST_F(JobFileTest, OpenDialogPicksTheFile) {
    j.NewJob();
    WriteAll(dir.file("picked.xml"), JobFile("<Runs>6</Runs>", ""));
    host.openFiles.push_back(dir.file("picked.xml"));
    EXPECT_TRUE(j.ImportJobXml(""));
    EXPECT_EQ(j.Settings().Runs, 6);
}

TEST_F(JobFileTest, CancelAtTheSavePromptChangesNothing) {
    j.NewJob();
    SetLine(1, {"Mark", "T1"});
    j.Settings().Runs = 8;
    j.State().modified = true;
    // Returning false stands for Cancel. NewJob has to ask before it touches the grid or the
    // settings.
    host.confirmSaveChanged = [] { return false; };
    EXPECT_FALSE(j.NewJob());
    EXPECT_EQ(Cell(1, kColTemplate), "T1");
    EXPECT_EQ(j.Settings().Runs, 8);
    // An import stops there too.
    WriteAll(dir.file("job.xml"), JobFile("<Runs>6</Runs>", ActionLine("Mark", "T2")));
    // The file holds other values, Runs 6 and T2, so a partly done import would show up in the
    // checks below.
    EXPECT_FALSE(j.ImportJobXml(dir.file("job.xml")));
    EXPECT_EQ(Cell(1, kColTemplate), "T1");
    EXPECT_EQ(j.Settings().Runs, 8);
    EXPECT_TRUE(j.State().modified);
    EXPECT_FALSE(j.State().busy);
}

TEST_F(JobFileTest, SetModifiedMarksTheJobChanged) {
    j.NewJob();
    // The clock moves after NewJob, so that Modified, which is set again, can be told from
    // Created, which has to keep the old time.
    host.now = {2026, 1, 2, 3, 4, 5};
    // Making the job may already have raised both counters, so only the growth from here on is
    // compared.
    const int shown = host.preferencesShown, pumps = host.pumps;
    j.SetModified(true);
    EXPECT_TRUE(j.State().modified);
    EXPECT_EQ(j.State().panels.Text(3), "Not saved");
    EXPECT_EQ(j.Settings().Modified, (DateTime{2026, 1, 2, 3, 4, 5}));
    EXPECT_EQ(j.Settings().Created, (DateTime{2025, 12, 13, 9, 5, 0}));
    EXPECT_EQ(host.preferencesShown, shown + 1);
    EXPECT_GT(host.pumps, pumps);
    // An export leaves the flag.
    EXPECT_TRUE(Export(dir.file("m.xml")));
    EXPECT_TRUE(j.State().modified);
}

TEST_F(JobFileTest, HideEditControlsKeepsBusyAndDrawing) {
    j.Lists().LayerList.SetVisible(true);
    j.Lists().SetInputTextVisible(true);
    // Drawing starts switched off, so a HideEditControls that simply switched it on at the end,
    // instead of restoring the earlier state, would fail here.
    Grid().SetRedraw(false);
    j.State().busy = false;
    j.HideEditControls();
    EXPECT_FALSE(j.Lists().LayerList.Visible());
    EXPECT_FALSE(j.Lists().InputText.visible);
    EXPECT_FALSE(Grid().Redraw());
    EXPECT_FALSE(j.State().busy);
}

// A job file whose entity references stand for a gigabyte of text (in a setting, in a line's
// cell, in ten lines) is refused with the reason, within a second and a few megabytes.
TEST_F(JobFileTest, EntityAmplifiedJobFileRefused)
{
    for (const qx::test::EntityBomb bomb : qx::test::AllEntityBombs()) {
        const std::string refs = qx::test::References(bomb);
        std::string tenLines;
        for (int i = 0; i < 10; ++i)
            tenLines += ActionLine("Mark", refs);
        for (const std::string& body :
             {"<TBR_Job><JobDescription><Comments>" + refs + "</Comments></JobDescription><Actions/></TBR_Job>",
              "<TBR_Job><JobDescription/><Actions>" + tenLines + "</Actions></TBR_Job>"}) {
            SCOPED_TRACE(qx::test::Name(bomb));
            host.messages.clear();
            // It starts as true, so the check below passes only if Import really returned false.
            bool imported = true;
            const qx::test::StepCost cost =
                qx::test::MeasureStep([&] { imported = Import(qx::test::Document(bomb, "TBR_Job", body)); });
            EXPECT_FALSE(imported);
            ASSERT_FALSE(host.messages.empty());
            // The reason has to mention the entity; a refusal for some other syntax error would
            // not show that the limit works.
            EXPECT_NE(host.messages[0].text.find("entity"), std::string::npos) << host.messages[0].text;
            // The bound is scaled because sanitizer builds run slower.
            EXPECT_LT(cost.seconds, 1.0 * qx::test::kSanitizerScale);
            EXPECT_LT(cost.peakGrowth, 100 * qx::test::kMiB);
        }
    }
}

// A named pipe chosen as the job file is refused at once.
TEST_F(JobFileTest, NamedPipeAsJobFileRefused)
{
    const std::string fifo = dir.file("pipe.xml");
    // The owner may read and write the pipe, so the refusal cannot come from missing permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. An import without a check of the file type would hang instead of failing.
    EXPECT_FALSE(j.ImportJobXml(fifo));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages[0].text.find("not a file"), std::string::npos) << host.messages[0].text;
}

}  // namespace
}  // namespace qx::jobrix::test
