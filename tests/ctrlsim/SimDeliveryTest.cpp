// A fresh root holds what a delivered controller holds: component files and the database
// entries a host's new database and its layout editor need.
#include "core/model/CHead.h"
#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/CParameterSet.h"
#include "core/model/CScanner.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "ctrlsim/SimDelivery.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

std::string Text(const CPerDatabase& db, const char* category, const char* name)
{
    const auto* entry = dynamic_cast<const CTextString*>(db.GetEntry(category, name));
    return entry ? std::string(entry->GetView()) : "<none>";
}

// Read in binary, so the comparison is byte for byte. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SimDelivery, AFreshRootHoldsLaserHeadLensFontAndPaper)
{
    TempDir dir;
    sim::SimSettings settings;
    settings.root = dir.file("root");
    std::string error;
    {
        // The braces end this controller before the next one loads the same root.
        sim::SimController controller(settings);
        ASSERT_TRUE(controller.Load(error)) << error;
    }
    // Read back from the file it saved: what a host gets.
    sim::SimController controller(settings);
    ASSERT_TRUE(controller.Load(error)) << error;
    const CPerDatabase& db = controller.Database();

    for (const char* file : {"simulator.las", "scan10.hd", "ftheta160.obj"})
        EXPECT_TRUE(fs::is_regular_file(settings.root + "/comps/" + file)) << file;
    // Searching backwards from position 0 can match at the start alone, so this checks how the
    // file begins without fixing the rest of it.
    EXPECT_EQ(FileText(settings.root + "/comps/simulator.las").rfind("NAME:Simulator\n", 0), 0u);

    // The entries must agree with each other as well as exist: the laser's allowed head, the
    // scanner's allowed lens and the names under Config are what ties the three components
    // together.
    EXPECT_EQ(Text(db, "Laser", "NAME"), sim::kSimLaserModel);
    EXPECT_EQ(Text(db, "Laser", "ALLOWED_MARKING_HEADS"), "SC10");
    EXPECT_EQ(Text(db, "Config", "HeadName"), sim::kSimHeadName);
    EXPECT_EQ(Text(db, "Config", "LensName"), sim::kSimLensName);
    EXPECT_EQ(Text(db, "EEPROM", "LENS_OBJECTIV"), sim::kSimLensFile);
    // The system page applies nothing while the address reads 0.0.0.0.
    EXPECT_EQ(Text(db, "EEPROM", "NAME"), sim::kSimSystemName);
    EXPECT_EQ(Text(db, "EEPROM", "SER_NR"), sim::kSimSerialNumber);
    EXPECT_EQ(Text(db, "EEPROM", "IP_ADDR"), sim::kSimFactoryAddress);
    EXPECT_EQ(Text(db, "EEPROM", "SUBNET_MASK"), sim::kSimFactoryMask);
    const auto* scanner = dynamic_cast<const CScanner*>(db.GetEntry("Scanner", sim::kSimHeadName));
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scanner->GetAllowedObjectives(), "FT160");
    const auto* lens = dynamic_cast<const CLens*>(db.GetEntry("Lenses", sim::kSimLensName));
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->GetFocalLength(), 160.0);

    // The default head stands on that scanner and lens, with a field computed from them.
    auto* head = dynamic_cast<CHead*>(db.GetEntry("Heads", "Ostvalen"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetScannerName(), sim::kSimHeadName);
    EXPECT_EQ(head->GetLensName(), sim::kSimLensName);
    const MarkingField field = head->GetStoredMarkingField();
    EXPECT_GT(field.x, 0.0f);
    EXPECT_GT(field.y, 0.0f);

    EXPECT_NE(db.GetEntry("Font", "STAND-1L"), nullptr);
    const auto* paper = dynamic_cast<const CParameterSet*>(db.GetEntry("PSet", "Paper"));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->GetCount(), 1);
    // Levels count from 1, so a set with a count of 1 has its single level at index 1, not 0.
    EXPECT_NE(paper->GetParameter(1), nullptr);
    EXPECT_EQ(paper->GetLaserTypeText(), sim::kSimLaserModel);
}

// The files of a root are the controller's: one there is kept and read, the others are
// written; a root that has its database is not filled again.
TEST(SimDelivery, ComponentFilesThatAreThereAreKept)
{
    TempDir dir;
    sim::SimSettings settings;
    settings.root = dir.file("root");
    fs::create_directories(settings.root + "/comps");
    // The file keeps the delivered file's name but describes another head. The database must take
    // its name from the content, "Scan 20", and not from the file name or the built-in values.
    const std::string head = "NAME:Scan 20\nPRODUCT_NUMBER:SC20\nSCAN_ANGLE_X:30\nSCAN_ANGLE_Y:30\n";
    std::ofstream(settings.root + "/comps/scan10.hd") << head;
    std::string error;
    sim::SimController controller(settings);
    ASSERT_TRUE(controller.Load(error)) << error;
    EXPECT_EQ(FileText(settings.root + "/comps/scan10.hd"), head);
    EXPECT_EQ(Text(controller.Database(), "Config", "HeadName"), "Scan 20");
    EXPECT_NE(controller.Database().GetEntry("Scanner", "Scan 20"), nullptr);
    // The one file put there beforehand does not stop the missing ones from being written.
    EXPECT_TRUE(fs::is_regular_file(settings.root + "/comps/ftheta160.obj"));

    // The root now has its database, so the second load must leave the deleted file missing. On a
    // fresh root the same file would have been written.
    fs::remove(settings.root + "/comps/ftheta160.obj");
    sim::SimController again(settings);
    ASSERT_TRUE(again.Load(error)) << error;
    EXPECT_FALSE(fs::exists(settings.root + "/comps/ftheta160.obj"));
}

// A controller keeps its counters through a power cycle; a kept file that is damaged leaves
// them at 0 and the controller starts.
TEST(SimDelivery, TheCountersOutliveARestart)
{
    TempDir dir;
    sim::SimSettings settings;
    settings.root = dir.file("root");
    std::string error;
    {
        sim::SimController controller(settings);
        ASSERT_TRUE(controller.Load(error)) << error;
        // The order counts: the offset is added to the counter as it stands, so 41 and then 1 give
        // 42. The offset moves the print counter alone; the lot counter stays at 3.
        for (const char* command : {"SetPrintCounter:41:", "SetLotSize:7:", "SetLotCounter:3:", "SetPrintOffset:1:"})
            EXPECT_EQ(controller.Execute(command, 1).text, "1") << command;
    }
    {
        sim::SimController again(settings);
        ASSERT_TRUE(again.Load(error)) << error;
        EXPECT_EQ(again.PrintCounter(), 42);
        EXPECT_EQ(again.LotCounter(), 3);
        EXPECT_EQ(again.LotSize(), 7);
    }
    const std::string kept = settings.root + "/Vornalis/counters.txt";
    // The texts include an empty file, a name without its number, and numbers that are no plain
    // count, such as x, -4 and 1e9. Load must still succeed for each of them.
    for (const char* damaged : {"", "Counter:Print:", "Counter:GlobalPrint:x:Print:-4:Product:1e9:Lot:5:LotSize:2:",
                                "Zähler\n\n", "\0\0\0"}) {
        SCOPED_TRACE(damaged);
        // The stream is a temporary, so the file is written and closed before the controller on
        // the next line reads it.
        std::ofstream(kept, std::ios::binary | std::ios::trunc) << damaged;
        sim::SimController controller(settings);
        ASSERT_TRUE(controller.Load(error)) << error;
        EXPECT_EQ(controller.PrintCounter(), 0);
    }
}

// Counters at the top of their range (kept in the file, set by a client) stay there when a
// marking counts (stepping past it was undefined and gave negative counters), and an offset
// that would take one past its range is refused with the counter kept.
TEST(SimDelivery, CountersAtTheirTopStayThereAndOffsetsStayInRange)
{
    TempDir dir;
    sim::SimSettings settings;
    settings.root = dir.file("root");
    const std::string kept = settings.root + "/Vornalis/counters.txt";
    std::string error;
    {
        // An output stream creates no folders, so a first controller has to build the root before
        // its counter file can be replaced. It is gone again before the file is written.
        sim::SimController seeded(settings);
        ASSERT_TRUE(seeded.Load(error)) << error;
    }
    // Print starts one below the top and the others start at it. The first marking therefore shows
    // both a counter that still takes its last step and counters that must hold.
    std::ofstream(kept, std::ios::binary | std::ios::trunc)
        << "Counter:GlobalPrint:9223372036854775807:Print:9223372036854775806:Product:9223372036854775807:Lot:"
           "9223372036854775807:LotSize:0:\n";
    sim::SimController controller(settings);
    ASSERT_TRUE(controller.Load(error)) << error;
    // Opens the file anew on each call and returns its first line without the line break, so it
    // shows what has been written at that moment.
    const auto keptText = [&] {
        std::ifstream in(kept, std::ios::binary);
        std::string line;
        std::getline(in, line);
        return line;
    };
    // A marking of the host's direct data, and one the controller marks on its own.
    controller.DirectJobEnded();
    // Print went from ...806 to ...807 and the rest stayed. The file must hold this as soon as the
    // call returns, without a shutdown.
    EXPECT_EQ(keptText(),
              "Counter:GlobalPrint:9223372036854775807:Print:9223372036854775807:Product:9223372036854775807:Lot:"
              "9223372036854775807:LotSize:0:");
    const std::string job = "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";
    ASSERT_TRUE(controller.Database().InsertEntry(new CTemplate(&controller.Database(), job.c_str(), int(job.size())),
                                                  "Template", "Oben"));
    auto* order = new COrder(&controller.Database());
    order->SetTemplateName("Oben");
    ASSERT_TRUE(controller.Database().InsertEntry(order, "Order", "Oben"));
    // The template and the order went straight into the database and not through a command, so the
    // controller is told before the order is selected.
    controller.DatabaseChanged();
    ASSERT_EQ(controller.Execute("SyncOrderSelect:Oben:", 1).text, "1");
    // Start comes after an order is selected and the state is set to ready. The marking then ends
    // when the clock is advanced by the marking time, so the test does not wait in real time.
    controller.SetState("Laser ready");
    ASSERT_TRUE(controller.Start(error)) << error;
    controller.DrawStartedJob();
    controller.Advance(controller.Settings().markingTime);
    // Without this the checks below would prove nothing: the counters are already at the top and
    // would look the same if no marking had been counted.
    ASSERT_EQ(controller.State(), "Laser ready") << "the marking ended";
    EXPECT_EQ(controller.PrintCounter(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(controller.LotCounter(), std::numeric_limits<std::int64_t>::max());

    // The rows build on each other, and print is the counter after the row. From the top, 1 more
    // is refused; taking the whole top away gives 0; 1 less is refused there; adding the top again
    // is allowed, as the sum just fits. From 5, an offset of -5 reaches 0.
    const struct {
        const char* command;
        const char* reply;
        std::int64_t print;
    } offsets[] = {
        {"SetPrintOffset:1:", "0 E10112 counter out of range", std::numeric_limits<std::int64_t>::max()},
        {"SetPrintOffset:-9223372036854775807:", "1", 0},
        {"SetPrintOffset:-1:", "0 E10112 counter out of range", 0},
        {"SetPrintOffset:9223372036854775807:", "1", std::numeric_limits<std::int64_t>::max()},
        {"SetPrintCounter:5:", "1", 5},
        {"SetPrintOffset:-5:", "1", 0},
    };
    for (const auto& o : offsets) {
        SCOPED_TRACE(o.command);
        EXPECT_EQ(controller.Execute(o.command, 1).text, o.reply);
        EXPECT_EQ(controller.PrintCounter(), o.print);
    }
    // The lot counter is still at its top, as the print commands above did not touch it, and its
    // offset follows the same rule.
    EXPECT_EQ(controller.Execute("SetLotOffset:1:", 1).text, "0 E10112 counter out of range");
    EXPECT_EQ(controller.LotCounter(), std::numeric_limits<std::int64_t>::max());
}

TEST(SimDelivery, WritingIntoAFolderThatCannotBeMadeFails)
{
    TempDir dir;
    // A plain file takes the place of the parent folder, so the folder below it cannot be made,
    // whatever rights the test runs with.
    std::ofstream(dir.file("plain")) << "a file, no folder";
    std::string error;
    EXPECT_FALSE(sim::WriteComponentFiles(dir.file("plain/comps"), error));
    // The message must name the path, so that a user can tell which folder failed.
    EXPECT_NE(error.find("plain/comps"), std::string::npos) << error;
    ASSERT_TRUE(sim::WriteComponentFiles(dir.file("comps"), error)) << error;
    // The count is exact: besides the three component files nothing may be left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("comps")), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace qx::test
