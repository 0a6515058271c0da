// Importing a database file: the checks before anything changes, the transfer to the
// controller, the merge of the six categories and the rewrite of a local file.
#include "tests/server/databasecontrol/WholeDatabaseFixture.h"

#include <atomic>
#include <csignal>
#include <thread>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

using ImportTest = WholeDatabaseFixture;

// The records of the categories, template identities left out.
std::map<std::string, std::string> WithoutUuids(CPerDatabase& db) { return EntryRecords(db, false); }

// An absent template gives a fixed text instead of a null access. Two absent templates therefore
// compare equal and fail an EXPECT_NE, while one absent on a single side passes it; the comparison
// of the records next to such a check catches that case.
std::string TemplateUuid(CPerDatabase& db, const char* name)
{
    const PPersistent* entry = db.GetEntry("Template", name);
    return entry ? entry->GetUuid() : std::string("<missing>");
}

// A database other than the one that is opened: font OLD, product C1, template T0, order J0.
void FillOtherContent(CPerDatabase& db)
{
    ASSERT_NE(AddStrokeFont(db, kTickMetrics, TickGlyph, "OLD"), nullptr);
    auto* conf = new CProductConf(&db);
    ASSERT_TRUE(db.InsertEntry(conf, "Product", "C1"));
    const std::string text = "Prompt(3,\"old\")";
    // The length is passed separately and leaves out the terminating zero.
    ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T0"));
    auto* order = new COrder(&db);
    order->SetTemplateName("T0");
    ASSERT_TRUE(db.InsertEntry(order, "Order", "J0"));
    // Config is none of the six merged categories. The local import test looks this entry up
    // afterwards to show that the merge leaves the rest of the database alone.
    auto* note = new CTextString(&db);
    note->SetText("kept");
    ASSERT_TRUE(db.InsertEntry(note, "Config", "Note"));
}

// Two kinds of content without fonts are refused as compressed files: one with the Font category
// erased as a whole, one with its fonts erased by name. The first is then accepted as a plain
// stream, so it is the form of the file that decides.
TEST_F(ImportTest, ACompressedFileNeedsFontsThePlainStreamDoesNot)
{
    Database opened;
    FillOtherContent(opened);
    OpenLocal(opened, dir.file("open.gz"));
    // Both snapshots are taken once and serve the two refusals in the loop, since neither may
    // change the live entries or the bytes of the opened file.
    const auto before = EntryRecords(Live());
    const std::string fileBefore = ReadAll(dir.file("open.gz"));

    Database withoutFonts;
    FillSixCategories(withoutFonts);
    // A null name erases the category as a whole and counts as one, however many entries it held;
    // the erasures by name below count one font at a time.
    ASSERT_EQ(withoutFonts.EraseEntry("Font", nullptr), 1);
    Database emptyFonts;
    FillSixCategories(emptyFonts);
    ASSERT_EQ(emptyFonts.EraseEntry("Font", "STAND-1L"), 1);
    ASSERT_EQ(emptyFonts.EraseEntry("Font", "F2"), 1);
    for (CPerDatabase* content : {static_cast<CPerDatabase*>(&withoutFonts), static_cast<CPerDatabase*>(&emptyFonts)}) {
        ASSERT_TRUE(CDBFile::WriteDatabase(*content, dir.file("nofont.gz"), true));
        // Both features are allowed, so a refusal cannot come from the check of filling and
        // matrix.
        bool filling = true, matrix = true;
        EXPECT_FALSE(Control().Import(dir.file("nofont.gz"), filling, matrix));
        EXPECT_EQ(EntryRecords(Live()), before);
        EXPECT_EQ(ReadAll(dir.file("open.gz")), fileBefore);
        EXPECT_FALSE(Live().IsChanged());
    }

    // The uncompressed stream goes into the file as it is, so the import meets the same fontless
    // content without gzip around it.
    WriteAll(dir.file("nofont.ydb"), PlainStream(withoutFonts));
    bool filling = true, matrix = true;
    ASSERT_TRUE(Control().Import(dir.file("nofont.ydb"), filling, matrix));
    EXPECT_EQ(WithoutUuids(Live()), WithoutUuids(withoutFonts));
    // An imported template gets an identity of its own instead of the one in the file, which is
    // why the line before compares the records without them.
    EXPECT_NE(TemplateUuid(Live(), "T1"), TemplateUuid(withoutFonts, "T1"));
}

TEST_F(ImportTest, ProgressiveFillingIsImportedOnlyWhenAllowed)
{
    Database opened;
    FillOtherContent(opened);
    OpenLocal(opened, dir.file("open.gz"));
    const auto before = EntryRecords(Live());

    Database content;
    FillSixCategories(content);
    const std::string filled = "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO,O5) Prompt(5,\"abc\")";
    // FillSixCategories has already put a T1 in place, so this insert replaces it with a text that
    // uses filling.
    ASSERT_TRUE(content.InsertEntry(new CTemplate(&content, filled.c_str(), static_cast<int>(filled.size())),
                                    "Template", "T1"));
    ASSERT_TRUE(CDBFile::WriteDatabase(content, dir.file("filled.gz"), true));
    const struct {
        // The flags go in as permissions and come back changed. In the first three rows they
        // return as true and false whatever went in, as the content uses filling but no matrix. In
        // the last, where both were allowed, both return false.
        bool filling, matrix;  // allowed
        bool result;
        bool fillingBack, matrixBack;
    } cases[] = {
        {false, false, false, true, false},
        {false, true, false, true, false},
        {true, false, true, true, false},
        {true, true, true, false, false},
    };
    // The order of the rows matters: the two refusals come first, while the live database still
    // equals the snapshot. After the third row it holds the imported content, and a refusal placed
    // later would fail against that snapshot.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.filling) + "/" + std::to_string(c.matrix));
        // Import writes to these arguments, so each row works on copies and leaves the table as it
        // is.
        bool filling = c.filling, matrix = c.matrix;
        EXPECT_EQ(Control().Import(dir.file("filled.gz"), filling, matrix), c.result);
        EXPECT_EQ(filling, c.fillingBack);
        EXPECT_EQ(matrix, c.matrixBack);
        if (!c.result) {
            EXPECT_EQ(EntryRecords(Live()), before);
        } else {
            EXPECT_EQ(WithoutUuids(Live()), WithoutUuids(content));
        }
    }
}

TEST_F(ImportTest, LocalImportRewritesTheFileAndRemovesOnlyOwnFilesOfRemovedEntries)
{
    Database opened;
    FillOtherContent(opened);
    const std::string open = dir.file("open.gz");
    OpenLocal(opened, open);
    // With false as the last argument the fonts and logos go into files of their own beside the
    // database; with true, as for the source below, they stay inside it.
    ASSERT_TRUE(CDBFile::WriteDatabase(Live(), open, false));  // OLD.fn.gz beside it
    ASSERT_TRUE(fs::exists(dir.file("OLD.fn.gz")));
    // Files of others in the same folder.
    WriteAll(dir.file("foreign.fn.gz"), "another database's font");
    WriteAll(dir.file("other.gz1"), "x");

    Database content;
    FillSixCategories(content);
    // The source lies in another folder and carries its fonts and logo inside. The own files
    // expected beside open.gz at the end must therefore have been written by the import.
    const std::string source = dir.file("src/new.gz");
    fs::create_directories(dir.file("src"));
    ASSERT_TRUE(CDBFile::WriteDatabase(content, source, true));
    bool filling = true, matrix = true;
    ASSERT_TRUE(Control().Import(source, filling, matrix));

    EXPECT_EQ(WithoutUuids(Live()), WithoutUuids(content));
    EXPECT_NE(TemplateUuid(Live(), "T1"), TemplateUuid(content, "T1"));
    ASSERT_NE(Live().GetEntry("Config", "Note"), nullptr);  // other categories stay
    // The identities are compared here too, so the file has to be written after the templates got
    // their new ones.
    EXPECT_EQ(FileRecords(open), EntryRecords(Live()));
    // The font OLD was an entry of the opened database and is not in the imported one, so its file
    // goes. foreign.fn.gz has the same ending but never belonged to an entry here, so it stays.
    EXPECT_FALSE(fs::exists(dir.file("OLD.fn.gz")));
    for (const char* kept : {"foreign.fn.gz", "other.gz1", "STAND-1L.fn.gz", "F2.fn.gz", "lg.lgo.gz"})
        EXPECT_TRUE(fs::exists(dir.file(kept))) << kept;
    // The templates build again with the fonts and logo of this database.
    auto* t3 = dynamic_cast<CTemplate*>(Live().GetEntry("Template", "T3"));
    ASSERT_NE(t3, nullptr);
    EXPECT_TRUE(t3->Build(true));
    // The variable list works on the new orders: a save stores its block with them.
    ASSERT_TRUE(Control().Save());
    EXPECT_EQ(FileRecords(open), EntryRecords(Live()));
}

TEST_F(ImportTest, LocalImportWhoseWriteFailsKeepsTheFlagAndTheOwnFiles)
{
    Database opened;
    FillOtherContent(opened);
    const std::string open = dir.file("open.gz");
    OpenLocal(opened, open);
    ASSERT_TRUE(CDBFile::WriteDatabase(Live(), open, false));
    const std::string fileBefore = ReadAll(open);

    Database content;
    FillSixCategories(content);
    // The bulk goes into Product because that category is among the imported ones; elsewhere it
    // would not reach the live database. Its 4 << 20 = 4194304 bytes stand against a limit of 1 <<
    // 20 = 1048576 per file.
    AddNoise(content, 4 << 20, "Product");
    ASSERT_TRUE(CDBFile::WriteDatabase(content, dir.file("big.gz"), true));

    // A write past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // the signal leaves the write to fail with an error, which is what the import has to handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limited = old;
    // The soft limit alone is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards. The limit holds for the whole process, which is why big.gz is written
    // before it and the checks come after its removal.
    limited.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool filling = true, matrix = true;
    const bool imported = Control().Import(dir.file("big.gz"), filling, matrix);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(imported);
    // The flag stays set, so the connection still knows that its content has not reached the file.
    EXPECT_TRUE(Live().IsChanged());
    EXPECT_EQ(ReadAll(open), fileBefore);
    // The previous file was written with its fonts apart and still needs this one, so own files
    // may be removed only after the new file is in place.
    EXPECT_TRUE(fs::exists(dir.file("OLD.fn.gz")));
}

TEST_F(ImportTest, OwnFilesBesideTheImportedFileAreReadOnTheWorkerWithoutChangingFolder)
{
    Database opened;
    FillOtherContent(opened);
    OpenLocal(opened, dir.file("open.gz"));
    Database content;
    FillSixCategories(content);
    fs::create_directories(dir.file("src"));
    const std::string source = dir.file("src/apart.gz");
    // The fonts and the logo are stored apart, in src, so the worker has to find them by the
    // folder of the source and not by that of the process.
    ASSERT_TRUE(CDBFile::WriteDatabase(content, source, false));
    ASSERT_TRUE(fs::exists(dir.file("src/F2.fn.gz")));

    // The process's folder is one without those files; it is watched while the worker runs.
    const fs::path folderBefore = fs::current_path();
    // The watcher and the test thread share both flags without a lock, hence the atomics.
    std::atomic<bool> done{false}, moved{false};
    std::thread watcher([&] {
        while (!done)
            if (fs::current_path() != folderBefore)
                moved = true;
    });
    bool filling = false, matrix = false;  // not read for a call on the worker
    // With false as the second argument the work goes to the worker, and true says merely that it
    // has started. The live database may be compared only after the "Complete" event.
    ASSERT_TRUE(Control().ImportDatabase(source, false, filling, matrix));
    EXPECT_TRUE(events->WaitFor("Complete"));
    // The watcher loops until this is set, so it must come before the join, which would otherwise
    // never return. After the join the value of moved is final.
    done = true;
    watcher.join();
    EXPECT_FALSE(moved);
    EXPECT_EQ(fs::current_path(), folderBefore);
    EXPECT_FALSE(filling);
    EXPECT_FALSE(matrix);
    EXPECT_EQ(WithoutUuids(Live()), WithoutUuids(content));
    auto* font = Live().GetEntry("Font", "F2");
    ASSERT_NE(font, nullptr);
    // The stored forms are compared byte for byte, which shows that the glyphs came from
    // src/F2.fn.gz and not just an entry of that name.
    COStream a, b;
    font->Store(a);
    content.GetEntry("Font", "F2")->Store(b);
    EXPECT_EQ(a.GetString(), b.GetString());
}

// What the host sent on the command channel as one byte stream.
std::string CommandBytes(sim::SimRecorder& recorder)
{
    std::string bytes;
    // The texts are joined so that a marker lying across two records is still found.
    for (const std::string& text : recorder.Texts("cmd", sim::SimRecord::Dir::In))
        bytes += text;
    return bytes;
}

TEST_F(ImportTest, OnlineImportTransfersInOrderErasesWhatTheFileLacksAndMerges)
{
    OpenOnline();
    Database content;
    FillSixCategories(content);
    const std::string file = dir.file("new.gz");
    ASSERT_TRUE(CDBFile::WriteDatabase(content, file, true));
    bool filling = true, matrix = true;
    ASSERT_TRUE(Control().Import(file, filling, matrix));

    // Each object ends its transfer with its category and name, then "Ready:".
    const std::string bytes = CommandBytes(sim->Recorder());
    // Each search starts at the previous hit, so a transfer sent too early is not found. Fonts,
    // logos, products and parameter sets thus come before the templates, and the templates before
    // the orders that name them.
    std::size_t at = 0;
    for (const char* transfer : {"Font:F2:", "Font:STAND-1L:", "Logo:lg:", "Product:C2:", "PSet:P1:", "Template:T1:",
                                 "Template:T3:", "Order:J1:", "Order:J3:", "Order:S1:"}) {
        SCOPED_TRACE(transfer);
        const std::size_t next = bytes.find(std::string(transfer) + "Ready:", at);
        ASSERT_NE(next, std::string::npos);
        at = next;
    }
    // Then the erasures of what the file lacks, users first.
    std::vector<std::string> erased;
    for (const std::string& text : Sent("cmd"))
        if (text.find(":E:") != std::string::npos)
            erased.push_back(text);
    // The delivered controller's "Paper" and "Ostvalen" are not in the file either.
    EXPECT_EQ(erased, (std::vector<std::string>{SimFramed("E:Order:J2:"), SimFramed("E:Template:T2:"),
                                                SimFramed("E:PSet:Paper:"), SimFramed("E:Product:C1:"),
                                                SimFramed("E:Product:Ostvalen:")}));
    // The position is that of the last transfer, Order:S1. Nothing may be erased before it, or a
    // transfer that failed would leave the controller with entries already lost.
    EXPECT_LT(at, bytes.find(SimFramed("E:Order:J2:")));

    // The ten transferred objects give the steps 1/10 to 10/10. The five erasures are not counted,
    // and no further event follows.
    std::vector<std::string> steps;
    for (int i = 1; i <= 10; ++i)
        steps.push_back(std::to_string(i) + "/10");
    EXPECT_EQ(events->Events(), steps);

    EXPECT_EQ(WithoutUuids(Live()), WithoutUuids(content));
    for (const char* name : {"T1", "T3"}) {
        EXPECT_NE(TemplateUuid(Live(), name), TemplateUuid(content, name));
        // The controller and the live copy must agree on the new identity, so it has to be chosen
        // before the transfer and not at the merge.
        std::string controllers;
        sim->WithController([&](sim::SimController& c) { controllers = TemplateUuid(c.Database(), name); });
        EXPECT_EQ(controllers, TemplateUuid(Live(), name));
    }
    std::vector<std::string> controllerNames;
    sim->WithController([&](sim::SimController& c) { controllerNames = EntryNames(c.Database()); });
    EXPECT_EQ(controllerNames, EntryNames(content));
}

TEST_F(ImportTest, OnlineImportSendsNothingWhenItCannotComplete)
{
    OpenOnline();
    const auto before = EntryRecords(Live());
    Database noTemplates;
    FillSixCategories(noTemplates);
    ASSERT_EQ(noTemplates.EraseEntry("Order", nullptr), 1);
    ASSERT_EQ(noTemplates.EraseEntry("Template", nullptr), 1);
    Database invalidProduct;
    FillSixCategories(invalidProduct);
    // Put in place the way a file would bring it: past the database's own check.
    invalidProduct.GetCategory("Product")->Put("Bad", std::make_unique<RefusedEntry>(&invalidProduct));
    // One content lacks whole categories, the other holds an entry that is refused. Both must be
    // found out before the first byte goes to the controller, since a transfer broken off later
    // would leave it half replaced.
    for (auto [name, content] : {std::pair{"notemplates.gz", &noTemplates}, std::pair{"invalid.gz", &invalidProduct}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(CDBFile::WriteDatabase(*content, dir.file(name), true));
        // Opening the connection has sent commands of its own; without this they would count
        // against the import.
        sim->Recorder().Clear();
        bool filling = true, matrix = true;
        EXPECT_FALSE(Control().Import(dir.file(name), filling, matrix));
        EXPECT_TRUE(Sent("cmd").empty());
        EXPECT_EQ(EntryRecords(Live()), before);
        EXPECT_TRUE(events->Events().empty());
    }
}

TEST_F(ImportTest, AFailedTransferLeavesTheLocalCopyAsItWas)
{
    OpenOnline();
    const auto before = EntryRecords(Live());
    Database content;
    FillSixCategories(content);
    ASSERT_TRUE(CDBFile::WriteDatabase(content, dir.file("new.gz"), true));
    // Set after the connection is open, so the refusal meets the import and not the opening.
    sim->RefuseBulkHeaders(100);
    bool filling = true, matrix = true;
    EXPECT_FALSE(Control().Import(dir.file("new.gz"), filling, matrix));
    // The merge has to wait until the controller has taken the objects, so that a failed transfer
    // leaves nothing to undo here.
    EXPECT_EQ(EntryRecords(Live()), before);
    EXPECT_FALSE(Live().IsChanged());
}

}  // namespace
}  // namespace qx::test
