// Database entries, database objects and imported drawings as jobs of the mark control,
// and Begin with direct marking by the controller's state.
#include "core/graphics/logos/CLogo.h"
#include "core/devices/CInfoDC.h"
#include "core/graphics/paths/PPath.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/orders/CVarList.h"
#include "core/persist/CDbMap.h"
#include "core/templatetext/CParseContext.h"
#include "core/templatetext/CTemplate.h"
#include "core/persist/Database.h"
#include "core/persist/DbStreams.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CDbObjectHolder.h"
#include "server/lists/CPropertyMapList.h"
#include "server/variablecontrol/CVariableControl.h"
#include "tests/server/markcontrol/MarkControlFixture.h"
#include "tests/support/TestFonts.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace qx::test {
namespace {

// A vector logo of 2 × 1 mm.
std::unique_ptr<CLogo> MakeLogo(CPerDatabase* db)
{
    // Sizes are in units of 10000 to the millimetre, so 20000 by 10000 gives the 2 × 1 mm.
    const std::string record = VectorLogoRecord(20000, 10000);
    auto logo = std::make_unique<CLogo>(db);
    CIStream in(record);
    logo->ReadBody(in);
    return logo;
}

// The object's stored bytes: two equal records mean that nothing the object stores has changed,
// which the address of an entry alone would not show.
std::string Record(PPersistent& object)
{
    COStream os;
    object.Store(os);
    return os.GetString();
}

class MarkJobsTest : public MarkControlFixture {};

TEST_F(MarkJobsTest, ADatabaseJobFetchesWhatItNeeds)
{
    StartBound();
    ASSERT_TRUE(BeginWith(true, false));
    CPerDatabase* db = connection->GetDatabase();
    // Only the controller holds the job and what it uses.
    for (const auto& [category, name] : {std::pair{"Order", "J1"}, {"Order", "J2"}, {"Template", "T1"}, {"Template", "T2"},
                                         {"Product", "C1"}}) {
        // A result of 1 proves that the entry was there and is gone, so finding it again after the
        // drawing can only mean that it was fetched.
        ASSERT_EQ(db->EraseEntry(category, name), 1);
    }
    // Begin has sent commands of its own; without clearing them the first recorded command would
    // not be the job's.
    sim->Recorder().Clear();

    EXPECT_EQ(DrawDbEntry("Job", "J1", true), 1);
    const auto sent = Sent("cmd");
    ASSERT_FALSE(sent.empty());
    // The controller is asked what the job needs before anything is exported, as that answer
    // decides what to fetch.
    EXPECT_EQ(sent.front(), Framed("GetNeeded:Order:J1:"));
    for (const char* object : {"Order:J1:", "Template:T1:", "Product:C1:"}) {
        SCOPED_TRACE(object);
        EXPECT_GE(SentCount("TExport:" + std::string(object)), 1);
        // Splits the text into category and name: "Order:J1:" has nine characters with the first
        // colon at 5, so the category is "Order" and the name starts at 6 with 9 - 5 - 2 = 2
        // characters, "J1".
        EXPECT_NE(db->GetEntry(std::string(object).substr(0, std::string(object).find(':')).c_str(),
                               std::string(object).substr(std::string(object).find(':') + 1,
                                                          std::string(object).size() - std::string(object).find(':') - 2)
                                   .c_str()),
                  nullptr);
    }
    EXPECT_EQ(SentCount("TExport:PSet:P1:"), 0) << "what the database holds is not fetched";
    // Kept for comparison with the second drawing below, which does not ask for the job's own
    // update.
    const int withUpdate = SentCount("VNameListT:J1:");
    EXPECT_EQ(control->GetSequenceCounter(), 1);

    // A job found in neither place is refused with -1 and uses up no number, so the next job drawn
    // is number 2 and not 3.
    EXPECT_EQ(DrawDbEntry("Job", "Missing", false), -1);
    EXPECT_EQ(control->GetSequenceCounter(), 1);
    // The counts below must be those of the second drawing alone, or the difference of one would
    // not come out.
    sim->Recorder().Clear();
    EXPECT_EQ(DrawDbEntry("Job", "J1", false), 2);
    // The view reads them for a named order in either case.
    EXPECT_EQ(SentCount("VNameListT:J1:"), withUpdate - 1) << "the job's own update only when asked";
}

// A job shown again is drawn from the preparation it keeps while nothing it shows changed;
// a change of its template's text or of the font it uses reaches the picture.
TEST_F(MarkJobsTest, AJobIsShownFromItsPreparationUntilWhatItShowsChanges)
{
    StartBound();
    ASSERT_TRUE(BeginWith(true, false));  // fetches the controller's font
    CPerDatabase* db = connection->GetDatabase();
    // The quotes belong to the template text, so its length is 4 here and 6 for the longer text
    // "ABAB" below.
    const std::string text = "\"AB\"";
    // The plain pointer is kept after the insertion so that a row below can change this template
    // in place.
    auto* tpl = new CTemplate(db, text.c_str(), static_cast<int>(text.size()));
    ASSERT_TRUE(db->InsertEntry(tpl, "Template", "TS"));
    auto* order = new COrder(db);
    order->SetTemplateName("TS");
    order->SetParameterName("P1");
    order->SetConfigName("C");
    ASSERT_TRUE(db->InsertEntry(order, "Order", "JS"));
    // The address of the first path record tells whether the preparation was kept: a new
    // preparation builds new records, even where they would draw the same.
    struct Shown {
        std::vector<int> extent;
        const PPath* firstRecord = nullptr;
    };
    // Draws the job once and notes what came out, then ends and begins again, so each call finds
    // the control begun and leaves it so. The kept preparation therefore has to outlast an End and
    // a Begin. The checks are EXPECT throughout, because ASSERT cannot be used in a function that
    // returns a value.
    const auto show = [&] {
        Shown shown;
        EXPECT_GT(DrawDbEntry("Job", "JS", false), 0);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The extent is read before End, while the drawing is still the current one.
        EXPECT_TRUE(control->GetView().GetRecordedExtent(x0, y0, x1, y1));
        shown.extent = {x0, y0, x1, y1};
        const auto* records = order->FindRealOrder() ? order->FindRealOrder()->GetPathList() : nullptr;
        EXPECT_TRUE(records && !records->empty());
        if (records && !records->empty())
            shown.firstRecord = records->front().get();
        driver.CallBool(IActiveMarkControl::End);
        EXPECT_TRUE(BeginWith(true, false));
        return shown;
    };
    // The rows build on each other: each change stays in force for the following rows, and each
    // picture is compared with that of the row before.
    const struct {
        const char* change;
        std::function<void()> make;
        bool sameRecords;
    } rows[] = {
        {"nothing", [] {}, true},
        {"a longer text", [&] { tpl->SetTemplateString("\"ABAB\"", 6); }, false},
        {"the font replaced", [&] { ASSERT_NE(AddSlashFont(*db), nullptr); }, false},
        {"the font replaced again", [&] { ASSERT_NE(AddTickFont(*db), nullptr); }, false},
    };
    // The first showing prepares nothing new to compare with; it gives the records that the
    // "nothing" row must find again.
    Shown before = show();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        row.make();
        const Shown after = show();
        EXPECT_EQ(after.firstRecord == before.firstRecord, row.sameRecords);
        // New records alone would not show that the change reached the picture, so the extent has
        // to differ as well.
        EXPECT_EQ(after.extent == before.extent, row.sameRecords);
        // The picture is the job as a fresh preparation of it draws.
        COrder fresh(db);
        fresh.SetTemplateName("TS");
        fresh.SetParameterName("P1");
        fresh.SetConfigName("C");
        // Shares the shown order's fonts; with others the extents could differ although both
        // preparations are right.
        fresh.SetFontPool(order->GetFontPool());
        // The fresh order is in no database and has kept nothing, so its extent comes from the
        // present template and font.
        ASSERT_EQ(fresh.Assign(false, false, 0, true), POrder::kPrepared);
        CInfoDC info;
        info.Begin();
        ASSERT_TRUE(fresh.Draw(&info));
        std::int32_t f[4];
        info.GetExtent(f[0], f[1], f[2], f[3]);
        EXPECT_EQ(after.extent, std::vector<int>(f, f + 4));
        // Without this step the second font would be compared with the first text's picture and
        // not with the font it replaces.
        before = after;
    }
    driver.CallBool(IActiveMarkControl::End);
}

TEST_F(MarkJobsTest, DatabaseObjectsAreDrawnWithoutTouchingTheDatabase)
{
    StartBound();
    ASSERT_TRUE(BeginWith(true, false));
    CPerDatabase* db = connection->GetDatabase();

    // Both refusals come before the valid object, which then still gets number 1: a refused object
    // does not count.
    EXPECT_EQ(DrawDbObject(qx::DispatchPtr(new PlainObject)), -1) << "no ActiveDbObject";
    auto* empty = new CActiveDbObject;
    qx::DispatchPtr emptyObject(empty);
    EXPECT_EQ(DrawDbObject(emptyObject), -1) << "an ActiveDbObject holding nothing";

    auto* active = new CActiveDbObject;
    qx::DispatchPtr object(active);
    // The logo belongs to the default database and not to the connection's, so any trace found in
    // the latter would have been left by the drawing.
    active->GetHolder()->Hold(MakeLogo(&Database::GetDefault()));
    const std::int64_t changes = db->GetChangeCount();
    // The names of the categories are compared too, because an entry added and erased again could
    // leave an empty category behind.
    const std::vector<std::string> categories = db->GetRoot()->GetKeys();
    EXPECT_EQ(DrawDbObject(object), 1);
    EXPECT_EQ(db->GetEntry("Logo", "Logo"), nullptr);
    EXPECT_EQ(db->GetRoot()->GetKeys(), categories);
    EXPECT_EQ(db->GetChangeCount(), changes);
    // The logo's 2:1 shape, x along the view's top and bottom.
    const double across = std::stod(Property("RectTop")) - std::stod(Property("RectBottom"));
    const double up = std::stod(Property("RectRight")) - std::stod(Property("RectLeft"));
    // Checked first, since an empty picture with both sides 0 would also satisfy the ratio below.
    EXPECT_GT(up, 0.0);
    EXPECT_NEAR(across, 2 * up, 0.01);
    // Drawing an object of another database must leave the parse context on the connection's
    // database, where later jobs look up their entries.
    EXPECT_EQ(control->GetParseContext()->m_pDatabase, db);
}

TEST_F(MarkJobsTest, AStaleOncePromptStopsADirectOrder)
{
    StartBound();
    ASSERT_TRUE(BeginWith(false, true));  // fetches the controller's font
    CPerDatabase* db = connection->GetDatabase();
    const std::string text = "Prompt(5,\"abc\",\"P\",2)";
    ASSERT_TRUE(db->InsertEntry(new CTemplate(db, text.c_str(), static_cast<int>(text.size())), "Template", "TP"));
    auto* order = new COrder(db);
    order->SetTemplateName("TP");
    order->SetParameterName("P1");
    order->SetConfigName("C");
    ASSERT_TRUE(db->InsertEntry(order, "Order", "JP"));
    // Prepared here so that the dynamic list exists and its fields can be changed before the order
    // is drawn.
    ASSERT_EQ(order->Assign(false, false, 0, true), POrder::kPrepared);
    // Marked once without a new value: the prompt is stale.
    order->Lock();
    ASSERT_NE(order->GetDynamicList(), nullptr);
    // Stepping the fields directly stands in for the first marking; the order lock is held as long
    // as the list is walked.
    for (const auto& field : *order->GetDynamicList())
        field->Update(2);
    order->Unlock();
    auto* active = new CActiveDbObject;
    qx::DispatchPtr object(active);
    // Hold above took over a logo of its own, while this order stays an entry of the database and
    // is only lent to the object.
    active->GetHolder()->Borrow(order);
    sim->Recorder().Clear();

    // The refusal shows in three places: the result, LastError and one error command to the
    // controller. The sequence counter stays at 0, so the next order that is accepted gets number
    // 1.
    EXPECT_EQ(DrawDbObject(object), -1);
    EXPECT_EQ(Property("LastError"), "Prompt once error");
    EXPECT_EQ(SentCount("SetError:TOrder:1028:s:1:P"), 1);
    EXPECT_EQ(control->GetSequenceCounter(), 0);

    // With a new value the order is marked.
    order->Lock();
    for (const auto& field : *order->GetDynamicList())
        field->SetValue("xyz");
    order->Unlock();
    sim->Recorder().Clear();
    EXPECT_EQ(DrawDbObject(object), 1);
    EXPECT_EQ(SentCount("SetError:"), 0);
    // The marking data goes out over port 2230 in its own time, so the test waits for the last
    // piece before it looks at the result.
    EXPECT_TRUE(WaitForText("2230", Dir::Note, "last"));
    std::string changed;
    // Marking counts as a change of the object, even though the test only gave the prompt its
    // value.
    EXPECT_TRUE(active->GetHolder()->GetProperty("HasChanged", changed));
    EXPECT_EQ(changed, "true");
    driver.CallBool(IActiveMarkControl::End);
}

// A job "JS" of template "TS" on set "P1" and configuration "C", prepared, its values in the
// variable block; uploaded with what it uses when the controller is to hold it too (as every
// job of a controller's database does).
COrder* AddJob(CActiveConnection& connection, const std::string& text, bool onController)
{
    CPerDatabase* db = connection.GetDatabase();
    // The template goes in first, because the order refers to it only by name and Assign below has
    // to find it.
    if (!db->InsertEntry(new CTemplate(db, text.c_str(), static_cast<int>(text.size())), "Template", "TS"))
        return nullptr;
    auto* order = new COrder(db);
    order->SetTemplateName("TS");
    order->SetParameterName("P1");
    order->SetConfigName("C");
    // The order of the two conditions matters: the job is prepared only once it is an entry of the
    // database.
    if (!db->InsertEntry(order, "Order", "JS") || order->Assign(false, false, 0, true) != POrder::kPrepared)
        return nullptr;
    // The job goes up last, after the set, heads, configuration and template it uses. The first
    // upload that fails ends the helper with null, which the callers assert against.
    if (onController)
        for (const auto& [category, name] :
             {std::pair{"PSet", "P1"}, {"Heads", "H"}, {"Product", "C"}, {"Template", "TS"}, {"Order", "JS"}})
            if (!connection.StoreObject(db->GetEntry(category, name), category, name))
                return nullptr;
    // Held until the function returns, so the variable list cannot change between the check for
    // null and the storing.
    auto lock = connection.LockVarList();
    if (!db->GetVarList() || !db->GetVarList()->Store(nullptr))
        return nullptr;
    return order;
}

// The values of the job's fields of that name, joined by ",".
std::string FieldValues(COrder& order, const std::string& name)
{
    // Fields without a name or value are passed over, and no match gives an empty text. Two fields
    // "sn" at 0042 would give "0042,0042", so a test also sees a field that was stepped
    // differently from its namesake.
    std::string values;
    order.Lock();
    for (const auto& field : *order.GetDynamicList())
        if (field && field->GetName() && field->GetName() == name && field->GetValue())
            values += (values.empty() ? "" : ",") + std::string(field->GetValue());
    order.Unlock();
    return values;
}

TEST_F(MarkJobsTest, ADirectMarkingStepsTheSerialInTheVariableBlockToo)
{
    StartBound();
    ASSERT_TRUE(BeginWith(false, true));
    CPerDatabase* db = connection->GetDatabase();
    // The serial starts at 0041 and steps by 1, so one marking has to leave it at 0042.
    COrder* order = AddJob(*connection, "Serial(\"0041\",\"9999\",1,1,zero,0,9,\"sn\")", true);
    ASSERT_NE(order, nullptr);
    auto* active = new CActiveDbObject;
    qx::DispatchPtr object(active);
    active->GetHolder()->Borrow(order);

    EXPECT_EQ(DrawDbObject(object), 1);
    EXPECT_EQ(FieldValues(*order, "sn"), "0042");
    // A database change reads the variable block back into every job (a replaced entry
    // that jobs watch, say): the count goes on from the marked value.
    {
        // If the marking had stepped only the order's field, the block would still hold 0041 and
        // Restore would set the count back, so the same number would be marked twice. The inner
        // scope gives up the list's lock before the fields are read again.
        auto lock = connection->LockVarList();
        db->GetVarList()->Restore();
    }
    EXPECT_EQ(FieldValues(*order, "sn"), "0042");
    driver.CallBool(IActiveMarkControl::End);
}

// What a marking on the controller does to its own copy of the job, a direct marking does
// through the variable commands: whoever reads the job's variables from the controller then
// sees the values the next marking gives.
TEST_F(MarkJobsTest, ADirectMarkingLeavesTheSteppedSerialsOnTheController)
{
    struct Case {
        const char* what;
        std::string text;
        bool onController;
        // What the first drawing returns; the second marking is made only when this is positive.
        long firstResult;
        std::vector<std::string> listSent;  // the variable-list commands of both markings
        std::vector<std::pair<std::string, std::string>> controllerReads;  // after them
    };
    const std::string sn = "Serial(\"0041\",\"9999\",1,1,zero,0,9,\"sn\")";
    const std::string lot = "Serial(\"0007\",\"9999\",1,1,zero,0,9,\"lot\")";
    const std::string date = "Date(dd|.|mm|.|yyyy|,\"dt\")";
    const std::string noOffset = "DateOffset:   0   0   0   0   0   0";  // as stored
    // In the first row sn goes from 0041 to 0042 and 0043, and lot from 0007 to 0008 and 0009.
    // Although sn stands twice in the template, it steps once for each marking and is sent once.
    // Dates and prompts are not sent, so the second row expects no list command, and its values
    // are read back as they were stored.
    const Case cases[] = {
        {"two serial numbers, one of them twice, and a date", sn + " " + lot + " " + sn + " " + date, true, 1,
         {"VListPut:JS:S:sn:0042\nS:lot:0008\n", "VListPut:JS:S:sn:0043\nS:lot:0009\n"},
         {{"sn", "Serial:0043"}, {"lot", "Serial:0009"}, {"dt", noOffset}}},
        {"no serial number", date + " Prompt(5,\"abc\",\"P\",0)", true, 1, {}, {{"dt", noOffset}, {"P", "Prompt:abc"}}},
        {"a job the controller does not hold", sn, false, -1, {"VListPut:JS:S:sn:0042\n"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a controller without the last row's job. This also runs before the first
        // row, and gtest calls it once more after the last, so it has to cope with being called
        // repeatedly.
        TearDown();
        StartBound();
        ASSERT_TRUE(BeginWith(false, true));
        COrder* order = AddJob(*connection, c.text, c.onController);
        ASSERT_NE(order, nullptr);
        auto* active = new CActiveDbObject;
        qx::DispatchPtr object(active);
        active->GetHolder()->Borrow(order);
        // Drops what Begin and the uploads sent, so that only the commands of the markings are
        // counted.
        sim->Recorder().Clear();

        EXPECT_EQ(DrawDbObject(object), c.firstResult);
        std::string changed;
        EXPECT_TRUE(active->GetHolder()->GetProperty("HasChanged", changed));
        EXPECT_EQ(changed, "true") << "marked in any case: the job's view is to be redrawn";
        if (c.firstResult > 0) {
            EXPECT_EQ(Property("LastError"), "");
            driver.CallBool(IActiveMarkControl::End);
            // The settings made by BeginWith still hold, so a plain Begin is enough. Numbering
            // starts again with it, which is why the second marking returns 1 and not 2.
            ASSERT_TRUE(driver.CallBool(IActiveMarkControl::Begin));
            EXPECT_EQ(DrawDbObject(object), 1);
        } else {
            EXPECT_NE(Property("LastError"), "") << "why the marked values did not reach the controller";
        }
        std::vector<std::string> listSent;
        // Searched for anywhere in the text, because commands are recorded with their framing.
        for (const std::string& sent : Sent("cmd"))
            if (sent.find("VListPut:") != std::string::npos)
                listSent.push_back(sent);
        std::vector<std::string> expected;
        for (const std::string& command : c.listSent)
            expected.push_back(Framed(command));
        // Comparing the whole list also catches a command sent twice or in the wrong order, and
        // for the third row a missing attempt.
        EXPECT_EQ(listSent, expected);
        // Read as the job panel reads a job's variables (and a remote client through it).
        CVariableControl reader;
        ASSERT_TRUE(reader.SetConnection(connection.get()));
        CPropertyMapList list;
        std::vector<std::pair<std::string, std::string>> read;
        // For a job the controller does not hold nothing is asked, and the list stays empty as the
        // row expects.
        if (c.onController) {
            ASSERT_TRUE(reader.GetList("JS", &list));
            // StepFirst tells whether there is a first entry at all, so an empty list skips the
            // loop.
            for (bool more = list.StepFirst(); more; more = list.Next()) {
                std::string name, type, value;
                list.GetValue("Name", name);
                list.GetValue("Type", type);
                list.GetValue("Value", value);
                read.emplace_back(name, type + ":" + value);
            }
        }
        EXPECT_EQ(read, c.controllerReads);
        driver.CallBool(IActiveMarkControl::End);
    }
}

// The controller sends a date variable's time record day first, as its text form has it: a
// job drawn on the PC with the controller's variables shows the controller's day (its clock
// is this machine's), not the fields read in another order.
TEST_F(MarkJobsTest, AJobsDateReadFromTheControllerShowsItsDay)
{
    StartBound();
    ASSERT_TRUE(BeginWith(true, false));
    // The time is taken on both sides of the drawing, because midnight may fall between them;
    // either day is then right.
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(DrawDbEntry("Job", "J1", true), 1);
    const std::time_t after = std::time(nullptr);
    auto* order = dynamic_cast<COrder*>(connection->GetDatabase()->GetEntry("Order", "J1"));
    ASSERT_NE(order, nullptr);
    const auto day = [](std::time_t at) {
        std::tm local{};
        localtime_r(&at, &local);
        // Day, month and year with dots take ten characters and the closing zero, so 16 are
        // enough.
        char text[16];
        std::strftime(text, sizeof text, "%d.%m.%Y", &local);
        return std::string(text);
    };
    // A text no date can have: if the job has no field "v", the check fails and its message says
    // why.
    std::string shown = "<none>";
    order->Lock();
    for (const auto& field : *order->GetDynamicList())
        if (field && field->GetName() && std::string(field->GetName()) == "v")
            if (const auto text = field->GetDisplayTextW(0))
                shown.assign(text->begin(), text->end());  // digits and dots
    order->Unlock();
    EXPECT_TRUE(shown == day(before) || shown == day(after)) << shown;
    driver.CallBool(IActiveMarkControl::End);
}

TEST_F(MarkJobsTest, AnImportedDrawingLeavesTheEntryOfItsNameAlone)
{
    StartBound();
    CPerDatabase* db = connection->GetDatabase();
    // The database takes the logo over from the unique pointer; the plain pointer stays to check
    // later that the very same object is still the entry.
    CLogo* existing = MakeLogo(db).release();
    ASSERT_TRUE(db->InsertEntry(existing, "Logo", "L1"));
    const std::string before = Record(*existing);
    const std::string dir = root + "/drawings";
    std::filesystem::create_directories(dir);
    // The length is given because the bytes contain zeros: without it the text would end after its
    // first byte. The stream is a temporary, so the file is written and closed by the end of this
    // statement.
    std::ofstream(dir + "/L1.mcl", std::ios::binary)
        << std::string("\x01\x00\x00\x00\x00\x04\xE8\x03\x00\x00\x4C\x00\x00\x00\x00", 15);
    ASSERT_TRUE(BeginWith(true, false));

    // The file is named after the existing entry, so the import and the entry compete for the name
    // "L1".
    EXPECT_EQ(Draw("MCL", dir + "/L1.mcl"), 1);
    EXPECT_GT(std::stoi(Property("PointCount")), 0) << "the drawing was drawn";
    EXPECT_EQ(db->GetEntry("Logo", "L1"), existing);
    EXPECT_EQ(Record(*existing), before);
    EXPECT_EQ(db->GetCategory("Logo")->GetKeys(), std::vector<std::string>{"L1"}) << "the import is gone again";

    // A file that cannot be read is an empty job.
    EXPECT_EQ(Draw("MCL", dir + "/missing.mcl"), 2);
    EXPECT_EQ(db->GetEntry("Logo", "L1"), existing);
}

TEST_F(MarkJobsTest, BeginWithDirectMarkingReadiesTheController)
{
    StartBound();
    // With no scripted reply the simulator answers "Start:" in its own way, while "0" is a
    // refusal. A running marking is stopped first, the two idle states go straight on to the
    // start, and an interlock or error state ends Begin before any start is sent.
    const struct {
        const char* state;
        std::optional<std::string> startReply;
        bool begun;
        bool stopped;  // port 2211 connected before the job was selected
        bool started;  // "Start:" sent
    } rows[] = {
        {"Marking", {}, true, true, true},
        {"Laser ready", {}, true, false, true},
        {"Stand-by", {}, true, false, true},
        {"Laser ready", "0", false, false, true},
        {"Stand-by", "0", false, false, true},
        {"Interlock open", {}, false, false, false},
        {"Error1", {}, false, false, false},
    };
    ASSERT_TRUE(SetProperty("Config", "C"));
    ASSERT_TRUE(SetProperty("Parameterset", "P1"));
    ASSERT_TRUE(SetOutput(false, true));
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.state) + (row.startReply ? " start " + *row.startReply : ""));
        sim->SetState(row.state);
        if (row.startReply)
            sim->Script("Start:", {*row.startReply});
        sim->Recorder().Clear();
        // Set back for each row, since the limit below is meant for a single Begin.
        clock.slept = {};
        EXPECT_EQ(driver.CallBool(IActiveMarkControl::Begin), row.begun);
        EXPECT_EQ(control->IsBegun(), row.begun);
        EXPECT_EQ(IndexOf("2211", Dir::Note, "connected from") >= 0, row.stopped);
        if (row.stopped) {
            // The stop has to come first: the job may be selected only once the running marking
            // has been dealt with.
            EXPECT_LT(IndexOf("2211", Dir::Note, "connected from"), IndexOf("cmd", Dir::In, "SyncOrderSelect:"));
        }
        EXPECT_EQ(SentCount("Start:"), row.started ? 1 : 0);
        EXPECT_LT(clock.slept, std::chrono::seconds(1)) << "no waiting for the controller";
        if (row.begun) {
            // The controller's database is looked at inside the callback, and the answer is
            // carried out in this flag.
            bool stored = false;
            sim->WithController([&](sim::SimController& c) {
                stored = c.Database().GetEntry("Order", "DirectTemplate") != nullptr;
            });
            EXPECT_TRUE(stored);
        }
        // Called after a refused Begin as well, so that every row starts from an ended control.
        driver.CallBool(IActiveMarkControl::End);
        sim->SetState("Stand-by");
    }
}

TEST_F(MarkJobsTest, BeginGivesUpWithoutTheDataPort)
{
    // The second argument names the port that is to be unavailable; state and settings are
    // otherwise those of a Begin that succeeds.
    StartBound("Laser ready", 2231);
    ASSERT_TRUE(SetProperty("Config", "C"));
    ASSERT_TRUE(SetProperty("Parameterset", "P1"));
    ASSERT_TRUE(SetOutput(false, true));
    EXPECT_FALSE(driver.CallBool(IActiveMarkControl::Begin));
    EXPECT_FALSE(control->IsBegun());
    // The clock adds up the time slept. At least five seconds show that Begin kept waiting for the
    // port, and less than seven that it then gave up without a second round.
    EXPECT_GE(clock.slept, std::chrono::seconds(5));
    EXPECT_LT(clock.slept, std::chrono::seconds(7));
}

TEST_F(MarkJobsTest, ASecondBeginAfterAOneShotOrderSkipsTheControllersReadying)
{
    StartBound();
    CPerDatabase* db = connection->GetDatabase();
    auto* conf = dynamic_cast<CProductConf*>(db->GetEntry("Product", "C"));
    // Set before the first Begin, so that the job is marked with it; the one-shot state it should
    // lead to is asserted after End.
    ASSERT_TRUE(conf->SetAttribute("BMode", "1"));
    const std::string text = "Line(0,0:10,0)";
    ASSERT_TRUE(db->InsertEntry(new CTemplate(db, text.c_str(), static_cast<int>(text.size())), "Template", "TD"));
    auto* order = new COrder(db);
    order->SetTemplateName("TD");
    order->SetParameterName("P1");
    order->SetConfigName("C");
    ASSERT_TRUE(db->InsertEntry(order, "Order", "JD"));

    ASSERT_TRUE(BeginWith(false, true));
    EXPECT_EQ(DrawDbEntry("Job", "JD", false), 1);
    EXPECT_TRUE(WaitForText("2230", Dir::Note, "last"));
    driver.CallBool(IActiveMarkControl::End);
    // The precondition of the rest: the channel must still be one-shot after End, or the second
    // Begin would ready the controller as usual.
    ASSERT_TRUE(control->GetChannel().IsOneShot());

    // In this state an ordinary Begin does send "Start:", as the table of states above shows, so a
    // count of 0 means that the step was really skipped.
    sim->SetState("Stand-by");
    sim->Recorder().Clear();
    EXPECT_TRUE(driver.CallBool(IActiveMarkControl::Begin));
    for (const char* command : {"GetState:", "SyncOrderSelect:", "Start:"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(SentCount(command), 0);
    }
    driver.CallBool(IActiveMarkControl::End);
}

}  // namespace
}  // namespace qx::test
