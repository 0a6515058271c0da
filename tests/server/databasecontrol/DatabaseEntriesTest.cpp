// Single entries through the control: erase, insert, get (component entries too), the
// entries that use one, an entry's time, the database's properties and the reset of a
// job's variables; online against the simulator, on a database file and offline.
#include "tests/server/databasecontrol/DatabaseControlFixture.h"

#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/logos/CLogo.h"
#include "core/model/CLens.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/orders/CWinVarList.h"
#include "core/persist/CCountDevice.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qx::test {
namespace {

using I = IActiveDatabaseControl;

// Drives a database control through its automation calls and checks the outcome in up to three
// places: the local database, the commands the simulator recorded, and the controller's own
// database. Helpers put templates, jobs and logos into whichever side a test hands them, so one
// setup serves a file, an offline copy and the controller. A test first binds the control, then
// adds what only one side should have, and then makes its call. Where earlier traffic would
// disturb the count, the recorder is cleared just before the call. Holder objects carry entries
// into and out of the control, and much of the checking is about who owns which copy afterwards.
class DatabaseEntriesTest : public DatabaseControlFixture {
protected:
    // Everything TExport fetched, in order.
    std::vector<std::string> Fetches()
    {
        std::vector<std::string> out;
        // Whatever stands before "TExport:" is cut off, so tests compare the request itself and
        // not its framing. Commands without that word are left out, which lets a test count
        // fetches among other traffic.
        for (const std::string& sent : Commands())
            if (sent.find("TExport:") != std::string::npos)
                out.push_back(sent.substr(sent.find("TExport:")));
        return out;
    }
};

CTemplate* AddTemplate(CPerDatabase& db, const char* name, const std::string& text)
{
    // The length goes in explicitly. Once InsertEntry has accepted the template the database owns
    // it, so the returned pointer is only borrowed and ends with the entry.
    auto* t = new CTemplate(&db, text.c_str(), static_cast<int>(text.size()));
    EXPECT_TRUE(db.InsertEntry(t, "Template", name));
    return t;
}

COrder* AddOrder(CPerDatabase& db, const char* name, const char* templ)
{
    // "P1" stands for both shared entries: if the parameter set is there, the product "C1" is
    // taken to be there too. That lets a test add several orders to one database without inserting
    // either of them twice.
    if (!db.GetEntry("PSet", "P1")) {
        auto* set = new CParameterSet(&db);
        EXPECT_TRUE(set->SetParameter(set->NewParameter(), 1));
        EXPECT_TRUE(db.InsertEntry(set, "PSet", "P1"));
        auto* conf = new CProductConf(&db);
        EXPECT_TRUE(conf->SetAttribute("Mode", "0"));
        EXPECT_TRUE(db.InsertEntry(conf, "Product", "C1"));
    }
    auto* order = new COrder(&db);
    // The order refers to its template, parameter set and product by name. The callers here add
    // the template first, so the name can be resolved when the order is laid out.
    order->SetTemplateName(templ);
    order->SetParameterName("P1");
    order->SetConfigName("C1");
    EXPECT_TRUE(db.InsertEntry(order, "Order", name));
    return order;
}

bool AddLogo(CPerDatabase& db, const char* name)
{
    const std::string record = VectorLogoRecord(2000, 1000);
    // The logo stays in the unique_ptr until the database has accepted it. A refused insert
    // therefore frees it here, while an accepted one must be followed by release(), or the logo
    // would be deleted twice.
    auto logo = std::make_unique<CLogo>(&db);
    CIStream in(record);
    logo->ReadBody(in);
    if (!db.InsertEntry(logo.get(), "Logo", name))
        return false;
    (void)logo.release();
    return true;
}

std::string TextOf(const PPersistent* object)
{
    // A null object gives an empty text, so a missing entry shows up as a failed comparison and
    // not as a crash.
    std::string text;
    if (object)
        object->GetAttribute("TemplateString", text);
    return text;
}

// --- erase -------------------------------------------------------------------------------

TEST_F(DatabaseEntriesTest, EraseGoesToTheControllerAsOrder)
{
    StartBound();
    // Only the bare "1" counts as success; the same digit with a colon after it is already a
    // failure. The row that closes the connection comes last, so no later row needs the link.
    const std::pair<sim::ScriptedReply, bool> rows[] = {
        {{"1"}, true}, {{"1:"}, false}, {{"0 E10104 entry in use"}, false}, {{"", false, true}, false}};
    for (const auto& [reply, ok] : rows) {
        SCOPED_TRACE(reply.text + (reply.close ? " (closed)" : ""));
        // Inserted again for each row, because the local entry is gone after each erase, whatever
        // the controller answered.
        ASSERT_TRUE(Db().InsertEntry(new COrder(&Db()), "Order", "x"));
        sim->Recorder().Clear();
        sim->Script("E:", reply);
        // The control is asked for "Job", but the entry is kept under "Order" and that is also the
        // name on the wire. The result follows the controller's reply.
        EXPECT_EQ(Erase("Job", "x"), ok);
        // Holds for the refused rows as well: a failed erase on the controller does not bring the
        // local entry back.
        EXPECT_EQ(Db().GetEntry("Order", "x"), nullptr);
        EXPECT_EQ(Commands(), std::vector<std::string>{Framed("E:Order:x:")});
    }
}

TEST_F(DatabaseEntriesTest, EraseRefusedLocallySendsNothing)
{
    StartBound();
    Db().PrepareOrders();  // J1 now watches T1
    // The watching job makes the local database refuse, and that must be settled before anything
    // is sent. The empty command list below also shows that preparing the orders causes no
    // traffic.
    EXPECT_FALSE(Erase("Template", "T1"));
    EXPECT_NE(Db().GetEntry("Template", "T1"), nullptr);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DatabaseEntriesTest, EraseOfAnOfflineCopyIsLocal)
{
    // No simulator runs here, so the result can only come from the local copy that the callback
    // fills.
    BindOffline([](CPerDatabase& db) { AddTemplate(db, "T", "Prompt(3,\"abc\")"); });
    EXPECT_TRUE(Erase("Template", "T"));
    EXPECT_EQ(Db().GetEntry("Template", "T"), nullptr);
}

// --- insert ------------------------------------------------------------------------------

TEST_F(DatabaseEntriesTest, InsertStoresOnTheControllerAndACopyLocally)
{
    StartBound();
    auto object = NewObject("CTemplate");
    ASSERT_TRUE(object->GetHolder()->SetProperty("TemplateString", "Prompt(3,\"xyz\")"));
    Db().ClearChanged();
    // The last two arguments are overwrite and local only. With true and false the entry goes to
    // the controller and replaces one of the same name.
    ASSERT_TRUE(Insert(qx::DispatchPtr(object.Get()), "Template", "T9", true, false));
    const auto sent = Commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "9:TImport:1:");  // the bulk header's fixed length
    std::string stored;
    // The text is copied out inside the callback, so the comparison afterwards needs no pointer
    // into the controller's database.
    sim->WithController([&](sim::SimController& c) { stored = TextOf(c.Database().GetEntry("Template", "T9")); });
    EXPECT_EQ(stored, "Prompt(3,\"xyz\")");
    const PPersistent* local = Db().GetEntry("Template", "T9");
    ASSERT_NE(local, nullptr);
    // The database holds a copy of its own, and the holder keeps its object. Changing the one
    // later must not alter the other.
    EXPECT_NE(local, object->GetHolder()->GetObject());
    EXPECT_EQ(TextOf(local), "Prompt(3,\"xyz\")");
    // tm_year counts from 1900, so 125 means 2025: the entry must carry a stamp from that year or
    // later.
    EXPECT_GE(local->GetTimeStamp().tm_year, 125);  // stamped now
    // A successful insert also gives the holder the category and name under which the entry was
    // stored.
    EXPECT_EQ(object->GetHolder()->GetCategory(), "Template");
    EXPECT_EQ(object->GetHolder()->GetName(), "T9");
}

TEST_F(DatabaseEntriesTest, InsertCasesOnline)
{
    StartBound();
    // The first three flags are the conditions, the last three the expected outcome: the call's
    // result, whether anything reached the wire, and whether the local entry now has the new text.
    // The local-only row for T1 follows the two rows that must leave T1 alone, so those still
    // compare against the original text.
    struct Row {
        const char* name;
        bool overwrite, localOnly, refuse;
        bool ok, sent, replaced;
    } rows[] = {
        {"T1", false, false, false, true, false, false},  // there already: nothing to do
        {"T1", true, false, true, false, true, false},    // the controller refuses the transfer
        {"T1", true, true, false, true, false, true},     // local only
        {"T7", false, true, false, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.refuse ? " refused" : "") + (row.localOnly ? " local" : ""));
        // The pointer is compared only in rows where the entry must survive. The text is copied
        // beforehand, since a replaced entry can no longer be asked. For T7 there is no entry yet,
        // so the pointer is null and the text empty.
        const PPersistent* before = Db().GetEntry("Template", row.name);
        const std::string textBefore = TextOf(before);
        auto object = NewObject("CTemplate");
        ASSERT_TRUE(object->GetHolder()->SetProperty("TemplateString", "Prompt(4,\"new!\")"));
        sim->Recorder().Clear();
        // The refusal comes in answer to a transfer already begun, which is why this row expects
        // commands as well as a false result. The rows after it are local only and never get as
        // far as this answer.
        if (row.refuse)
            sim->SetReadyAnswer(":0:");
        EXPECT_EQ(Insert(qx::DispatchPtr(object.Get()), "Template", row.name, row.overwrite, row.localOnly), row.ok);
        EXPECT_EQ(!Commands().empty(), row.sent);
        const PPersistent* after = Db().GetEntry("Template", row.name);
        if (row.replaced) {
            EXPECT_EQ(TextOf(after), "Prompt(4,\"new!\")");
        } else {
            // The same object, not just an equal one: a refused or needless insert must not swap
            // the entry, as others may hold pointers to it.
            EXPECT_EQ(after, before);
            EXPECT_EQ(TextOf(after), textBefore);
        }
    }
}

// A job that watches the template takes the build made to measure it for the controller
// when whoever builds it gets the same; otherwise the job builds its own. Either way the
// job holds the new text's records and the controller's record carries a fresh measure.
TEST_F(DatabaseEntriesTest, AWatchingJobTakesTheControllersMeasureWhenItIsPlain)
{
    StartBound();
    // The count tells the two ways apart. For the plain text the entry shows 2 builds, as the job
    // takes the one made for measuring. With the outside font it shows 1, the job's own.
    const struct {
        const char* text;
        int builds;  // of the new entry: the measure's taken by the job, or the job's own
    } rows[] = {
        {"Prompt(4,\"new!\")", 2},
        {"FONT(\"Elsewhere\") \"new!\"", 1},  // a font from outside the database
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string text = row.text;
        Db().PrepareOrders();  // J1 watches T1
        auto* order = dynamic_cast<COrder*>(Db().GetEntry("Order", "J1"));
        // Looked up before the insert and used after it: the same job object has to live on and
        // move from the old T1 to the new one.
        COrderReal* job = order ? order->FindRealOrder() : nullptr;
        ASSERT_NE(job, nullptr);
        auto object = NewObject("CTemplate");
        ASSERT_TRUE(object->GetHolder()->SetProperty("TemplateString", text));
        ASSERT_TRUE(Insert(qx::DispatchPtr(object.Get()), "Template", "T1", true, false));

        auto* entry = dynamic_cast<CTemplate*>(Db().GetEntry("Template", "T1"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(job->GetHeldTemplate(), entry);
        EXPECT_EQ(entry->GetBuildCount(), row.builds);
        // A third template with the same text, built on its own, supplies the expected records and
        // extent. Being a separate object, it leaves the entry's build count alone.
        CTemplate fresh(&Db(), text.c_str(), static_cast<int>(text.size()));
        fresh.CalcExtent();
        ASSERT_NE(fresh.GetPathList(), nullptr);
        ASSERT_NE(job->GetPathList(), nullptr);
        EXPECT_EQ(job->GetPathList()->size(), fresh.GetPathList()->size());
        // The record that went to the controller is the holder's object's.
        auto* stored = dynamic_cast<CTemplate*>(object->GetHolder()->GetObject());
        ASSERT_NE(stored, nullptr);
        // Asked without calling CalcExtent first. Calling it here would produce the measure that
        // the insert is supposed to have left behind.
        ASSERT_TRUE(stored->IsExtentValid());
        std::int32_t want[4], got[4];
        fresh.GetExtent(want[0], want[1], want[2], want[3]);
        stored->GetExtent(got[0], got[1], got[2], got[3]);
        EXPECT_EQ(std::vector<std::int32_t>(got, got + 4), std::vector<std::int32_t>(want, want + 4));
    }
}

// A reader of a copy of the database learns that the text builds without error from a build
// that is there: only of the very same text, and only of a build that whoever builds gets
// alike. Asked through the control's member, as the layout editor asks.
TEST_F(DatabaseEntriesTest, ABuildThatIsThereVouchesOnlyForItsVeryTextWhenItIsPlain)
{
    // The rows vary this text by a single character: a blank added, the closing quote dropped, or
    // C turned into D. A comparison by length alone would miss the last of these.
    const std::string good = "Prompt(3,\"ABC\") FONT(\"STAND-1L\") \"AB\"";
    const struct {
        const char* what;
        std::string text;  // of the database's template
        bool build;
        std::string asked;  // the copy's text; empty: the template's own as it is then
        bool vouched;
    } rows[] = {
        {"built, the same text", good, true, "", true},
        {"the same text, not built", good, false, "", false},
        {"a character more", good, true, good + " ", false},
        {"a character less", good, true, good.substr(0, good.size() - 1), false},
        {"a character other", good, true, "Prompt(3,\"ABD\") FONT(\"STAND-1L\") \"AB\"", false},
        {"a code (laid out by the parameter set)", "BC(EAN13,0.33,20,10,OFF,NONE,ON,1.5) \"590123412345\"", true, "",
         false},
        {"a font from outside the database", "FONT(\"Elsewhere\") \"AB\"", true, "", false},
        {"a text the reader refuses", "Prompt(3,\"ABC\") NOSUCH(1)", true, "", false},
    };
    OpenFile([&](CPerDatabase& db) {
        // Each row gets its own template, named T0, T1 and so on by its index, so a build made for
        // one row cannot answer for another.
        for (std::size_t i = 0; i < std::size(rows); ++i)
            ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, rows[i].text.c_str(), static_cast<int>(rows[i].text.size())),
                                       "Template", ("T" + std::to_string(i)).c_str()));
    });
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.what);
        auto* layout = dynamic_cast<CTemplate*>(Db().GetEntry("Template", ("T" + std::to_string(i)).c_str()));
        ASSERT_NE(layout, nullptr);
        // The unbuilt row must really stay unbuilt: its text matches exactly, so the missing build
        // is the only reason left for a false answer.
        if (row.build)
            layout->Build();
        std::string asked = row.asked.empty() ? std::string(layout->GetTemplateString()) : row.asked;
        std::u16string name = Utf8ToCStringW("T" + std::to_string(i));
        // The text travels as bytes with a length and without a closing NUL, so one extra blank is
        // enough to make it a different text.
        EXPECT_EQ(driver.CallBool(I::IsTemplateBuiltAsW,
                                  {Variant::Ref(&name), Variant(qx::ByteBuffer{asked.data(), asked.size()})}),
                  row.vouched);
    }
    // A name that is not in the database gives a plain false, even with a text that would be
    // vouched for elsewhere.
    std::u16string none = u"Nowhere";
    std::string text = good;
    EXPECT_FALSE(driver.CallBool(I::IsTemplateBuiltAsW,
                                 {Variant::Ref(&none), Variant(qx::ByteBuffer{text.data(), text.size()})}));
}

// A class whose entries no database takes.
class CRefusedEntry : public PPersistent {
public:
    using PPersistent::PPersistent;
    // Matches the string the class is registered under in the test below, so that the object can
    // be created by that name.
    const char* GetClassName() const override { return "CRefusedEntry"; }
    // Answers false whatever the category and name, so an insert of this entry can fail on the
    // validity check alone.
    bool IsValid(std::string_view, std::string_view) const override { return false; }
};

TEST_F(DatabaseEntriesTest, InsertIntoAFileChecksTheEntry)
{
    // Has to come before NewObject asks for the class by name. The factory hands the database to
    // the inherited constructor.
    PPersistent::RegisterClass("CRefusedEntry", [](CPerDatabase* db) -> std::unique_ptr<PPersistent> {
        return std::make_unique<CRefusedEntry>(db);
    });
    OpenFile();
    auto object = NewObject("CRefusedEntry");
    // Overwrite is set and the name is free, so nothing but the entry's own check stands in the
    // way. The database must be left without it.
    EXPECT_FALSE(Insert(qx::DispatchPtr(object.Get()), "Stuff", "R", true, false));
    EXPECT_EQ(Db().GetEntry("Stuff", "R"), nullptr);

    // An offline copy takes nothing.
    auto templ = NewObject("CTemplate");
    BindOffline();
    EXPECT_FALSE(Insert(qx::DispatchPtr(templ.Get()), "Template", "T", true, false));
    EXPECT_EQ(Db().GetEntry("Template", "T"), nullptr);
}

// A template built with the fonts of another database goes into the file's database and
// that database goes away: it builds again with the file's font.
TEST_F(DatabaseEntriesTest, TemplateFromAnotherDatabaseBuildsWithThisOnesFont)
{
    OpenFile([](CPerDatabase& db) {
        // The fixture's font is removed first so that the slash font can take its place.
        db.EraseEntry("Font", "STAND-1L");
        ASSERT_NE(AddSlashFont(db), nullptr);
    });
    const std::string text = "Prompt(3,\"ABC\")";
    std::int32_t here[4], there[4], built[4], copied[4];
    {
        // The reference extent: the same text measured with the font of the opened file. The block
        // ends the template's life before the insert.
        CTemplate fresh(&Db(), text.c_str(), static_cast<int>(text.size()));
        fresh.CalcExtent();
        fresh.GetExtent(here[0], here[1], here[2], here[3]);
    }
    auto other = std::make_unique<CPerDatabase>();
    ASSERT_NE(AddTickFont(*other), nullptr);
    auto object = NewObject();
    {
        // Built and measured against the other database, so it arrives at the insert with a
        // finished layout in the wrong font. The holder then takes ownership.
        auto templ = std::make_unique<CTemplate>(other.get(), text.c_str(), static_cast<int>(text.size()));
        templ->CalcExtent();
        templ->GetExtent(there[0], there[1], there[2], there[3]);
        object->GetHolder()->Hold(std::move(templ));
    }
    // Guards the test itself: if both fonts gave the same extent, the comparisons below would pass
    // without showing which font was used.
    ASSERT_NE(std::vector<std::int32_t>(here, here + 4), std::vector<std::int32_t>(there, there + 4));
    ASSERT_TRUE(Insert(qx::DispatchPtr(object.Get()), "Template", "TX", true, false));
    // From here on neither the held template nor the stored copy may still reach into the other
    // database or its font.
    other.reset();

    auto* held = dynamic_cast<CTemplate*>(object->GetHolder()->GetObject());
    ASSERT_NE(held, nullptr);
    // Must lay the text out anew with the file's font. If the earlier layout were kept, the result
    // would equal "there" instead of "here".
    held->CalcExtent();
    held->GetExtent(built[0], built[1], built[2], built[3]);
    EXPECT_EQ(std::vector<std::int32_t>(built, built + 4), std::vector<std::int32_t>(here, here + 4));
    auto* copy = dynamic_cast<CTemplate*>(Db().GetEntry("Template", "TX"));
    ASSERT_NE(copy, nullptr);
    copy->CalcExtent();
    copy->GetExtent(copied[0], copied[1], copied[2], copied[3]);
    EXPECT_EQ(std::vector<std::int32_t>(copied, copied + 4), std::vector<std::int32_t>(here, here + 4));
}

// Online the record goes to the controller measured with the controller's font.
TEST_F(DatabaseEntriesTest, TemplateFromAnotherDatabaseIsMeasuredForTheController)
{
    StartBound();
    const std::string text = "Prompt(3,\"ABC\")";
    // Preset with zeros, because an ASSERT inside the callback leaves only the callback. The
    // comparison at the end then still reads defined values.
    std::int32_t here[4], stored[4] = {0, 0, 0, 0};
    {
        CTemplate fresh(&Db(), text.c_str(), static_cast<int>(text.size()));
        fresh.CalcExtent();
        fresh.GetExtent(here[0], here[1], here[2], here[3]);
    }
    auto other = std::make_unique<CPerDatabase>();
    ASSERT_NE(AddSlashFont(*other), nullptr);
    auto object = NewObject();
    {
        auto templ = std::make_unique<CTemplate>(other.get(), text.c_str(), static_cast<int>(text.size()));
        // Gives the template a valid extent in the foreign font, which must not be what the
        // controller receives.
        templ->CalcExtent();
        object->GetHolder()->Hold(std::move(templ));
    }
    ASSERT_TRUE(Insert(qx::DispatchPtr(object.Get()), "Template", "TY", true, false));
    other.reset();
    sim->WithController([&](sim::SimController& c) {
        auto* t = dynamic_cast<CTemplate*>(c.Database().GetEntry("Template", "TY"));
        ASSERT_NE(t, nullptr);
        // The measure must have come with the record. It is not calculated here, as that would
        // hide a record sent without one.
        ASSERT_TRUE(t->IsExtentValid());
        t->GetExtent(stored[0], stored[1], stored[2], stored[3]);
    });
    EXPECT_EQ(std::vector<std::int32_t>(stored, stored + 4), std::vector<std::int32_t>(here, here + 4));
}

// A font replaced on the controller while jobs hold variable fields in it: both sides lay
// the jobs out with the new font, the values stay, and the next job goes in as usual.
TEST_F(DatabaseEntriesTest, FontReplacedWhileJobsHoldVariables)
{
    Start();
    // Template, order and value are put on the controller before the control binds, so they are
    // already there when the local database is filled from it.
    sim->WithController([](sim::SimController& c) {
        AddTemplate(c.Database(), "TV", "Prompt(5,\"aaaaa\",\"p\") LINE(0,0:1,0)");
        AddOrder(c.Database(), "JV", "TV");
        c.DatabaseChanged();
        ASSERT_TRUE(c.VarList().SetVariable("JV", "p", "xyz", nullptr));
    });
    ASSERT_TRUE(ConnectSim());
    ASSERT_TRUE(Bind(connection.get()));
    {
        // The block keeps the list locked only while the local value is set to match the
        // controller's. The lock is released before the inserts below.
        auto vars = connection->LockVarList();
        CVarList* list = Db().GetVarList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->SetVariable("JV", "p", "xyz", nullptr));
        ASSERT_TRUE(list->Store(nullptr));
    }
    // The font of a field of JV, as the side's database holds it.
    auto fieldFont = [](CPerDatabase& db) -> const void* {
        auto* order = dynamic_cast<COrder*>(db.GetEntry("Order", "JV"));
        // Assign lays the order out and must return 1 before the field list is read. A failed
        // layout, a missing list and an empty one all give null.
        if (!order || order->Assign(false, false, 0, true) != 1 || !order->GetDynamicList() ||
            order->GetDynamicList()->empty())
            return nullptr;
        return order->GetDynamicList()->front()->GetFont();
    };
    // Shows that the field has a font to begin with, so the pointer comparisons in the loop are
    // about a real field.
    ASSERT_NE(fieldFont(Db()), nullptr);

    // The first round replaces the original font with the slash font, the second replaces that one
    // with the tick font. So a font that was itself a replacement is replaced as well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CPerDatabase other;
        CCFont* font = round == 0 ? AddSlashFont(other) : AddTickFont(other);
        ASSERT_NE(font, nullptr);
        auto object = NewObject();
        // The holder gets a clone, since the original stays the property of the other database.
        object->GetHolder()->Hold(other.CloneEntry(font));
        ASSERT_TRUE(Insert(qx::DispatchPtr(object.Get()), "Font", "STAND-1L", true, false));

        // Compares pointers: the field must refer to the entry now in the database, not to the
        // font that was replaced. The same is asked of the controller below.
        EXPECT_EQ(fieldFont(Db()), Db().GetEntry("Font", "STAND-1L"));
        EXPECT_EQ(Db().GetVarList()->GetVariableText("JV", "p").value_or("<none>"), "20:xyz:P:");
        sim->WithController([&](sim::SimController& c) {
            EXPECT_EQ(fieldFont(c.Database()), c.Database().GetEntry("Font", "STAND-1L"));
            EXPECT_EQ(c.VarList().GetVariableText("JV", "p").value_or("<none>"), "20:xyz:P:");
        });

        // The next job goes in on both sides; the variables are read back with it.
        auto job = NewObject();
        {
            auto order = std::make_unique<COrder>(&Db());
            order->SetTemplateName("TV");
            order->SetParameterName("P1");
            order->SetConfigName("C1");
            job->GetHolder()->Hold(std::move(order));
        }
        // JN0 and JN1 are new names, so each round adds a job and replaces none. It is inserted as
        // "Job" and found under "Order" on both sides.
        EXPECT_TRUE(Insert(qx::DispatchPtr(job.Get()), "Job", "JN" + std::to_string(round), true, false));
        EXPECT_NE(Db().GetEntry("Order", ("JN" + std::to_string(round)).c_str()), nullptr);
        sim->WithController([&](sim::SimController& c) {
            EXPECT_NE(c.Database().GetEntry("Order", ("JN" + std::to_string(round)).c_str()), nullptr);
        });
    }
}

// --- get entry ----------------------------------------------------------------------------

TEST_F(DatabaseEntriesTest, MissingEntryComesWithWhatItNeeds)
{
    StartBound();
    // Added after binding and straight into the controller's database, so the local side knows
    // nothing of these three entries and has to fetch them.
    sim->WithController([](sim::SimController& c) {
        ASSERT_TRUE(AddLogo(c.Database(), "L1"));
        ASSERT_TRUE(AddLogo(c.Database(), "L2"));
        AddTemplate(c.Database(), "T", "Logo(\"L1\") Logo(\"L2\")");
    });
    for (const bool pointer : {false, true}) {
        SCOPED_TRACE(pointer ? "DbPointer" : "copy");
        if (pointer) {
            // The first pass left all three in the local database. They are erased there, the
            // template before the logos it uses, or the second pass would fetch nothing.
            ASSERT_EQ(Db().EraseEntry("Template", "T"), 1);
            ASSERT_EQ(Db().EraseEntry("Logo", "L1"), 1);
            ASSERT_EQ(Db().EraseEntry("Logo", "L2"), 1);
        }
        // Cleared so that the check after the call shows whether fetching alone marks the database
        // as changed. It must not.
        Db().ClearChanged();
        sim->Recorder().Clear();
        auto object = NewObject();
        if (pointer) {
            ASSERT_TRUE(object->GetHolder()->SetProperty("DbPointer", "TRUE"));
        }
        ASSERT_TRUE(GetEntry("Template", "T", qx::DispatchPtr(object.Get())));
        const auto fetched = Fetches();
        // Two logos and the template, each asked for once. The template has to come last, after
        // what it needs; the order of the logos is left open.
        ASSERT_EQ(fetched.size(), 3u);
        EXPECT_EQ(fetched.back(), "TExport:Template:T:");
        EXPECT_NE(std::find(fetched.begin(), fetched.end(), "TExport:Logo:L1:"), fetched.end());
        EXPECT_NE(std::find(fetched.begin(), fetched.end(), "TExport:Logo:L2:"), fetched.end());
        EXPECT_FALSE(Db().IsChanged());
        const PPersistent* local = Db().GetEntry("Template", "T");
        ASSERT_NE(local, nullptr);
        if (pointer) {
            // With DbPointer the holder refers to the database's own entry. Without it the holder
            // gets a separate object with the same text.
            EXPECT_EQ(object->GetHolder()->GetObject(), local);
            EXPECT_TRUE(object->GetHolder()->IsDbPointer());
        } else {
            EXPECT_NE(object->GetHolder()->GetObject(), local);
            EXPECT_EQ(TextOf(object->GetHolder()->GetObject()), TextOf(local));
            EXPECT_EQ(object->GetHolder()->GetCategory(), "Template");
            EXPECT_EQ(object->GetHolder()->GetName(), "T");
        }
    }
    // Present now: nothing is fetched; "Job" is the order category.
    sim->Recorder().Clear();
    auto object = NewObject();
    ASSERT_TRUE(GetEntry("Job", "J1", qx::DispatchPtr(object.Get())));
    EXPECT_TRUE(Fetches().empty());
    // The holder keeps the category as the caller gave it, although the order is stored under
    // "Order".
    EXPECT_EQ(object->GetHolder()->GetCategory(), "Job");
    EXPECT_NE(dynamic_cast<COrder*>(object->GetHolder()->GetObject()), nullptr);
    EXPECT_FALSE(GetEntry("Template", "nowhere", qx::DispatchPtr(object.Get())));
}

TEST_F(DatabaseEntriesTest, LensOfAComponentFileOffline)
{
    char pattern[] = "/tmp/qx-dbcomps-XXXXXX";
    // mkdtemp writes the final name into the array, so the pattern has to be a writable buffer and
    // not a literal.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::create_directories(folder + "/comps");
    // Each file that describes a lens has its own focal length, so the value read back tells which
    // file was used: 100 for b.obj, 200 for c.obj, 300 for a.hd.
    std::ofstream(folder + "/comps/b.obj") << "NAME:A\nFOCAL_LENGTH:100\nMOUNTING_DISTANCE:120\n";
    std::ofstream(folder + "/comps/c.obj") << "NAME:A\nFOCAL_LENGTH:200\nMOUNTING_DISTANCE:220\n";
    std::ofstream(folder + "/comps/a.obj") << "NAME:A\nCOMMENT:no focal length\n";  // not a lens: skipped
    std::ofstream(folder + "/comps/a.hd") << "NAME:A\nFOCAL_LENGTH:300\nMOUNTING_DISTANCE:320\n";
    BindOffline();
    connection->SetProperty("WorkingDirectory", folder);

    auto object = NewObject();
    ASSERT_TRUE(GetEntry("CLens", "A", qx::DispatchPtr(object.Get())));
    const auto* lens = dynamic_cast<const CLens*>(object->GetHolder()->GetObject());
    ASSERT_NE(lens, nullptr);
    // 100 means b.obj: a.obj was passed over, b.obj won over c.obj with the same NAME, and a.hd
    // was not taken.
    EXPECT_EQ(lens->GetFocalLength(), 100.0);
    // Asked for by class name, the lens is reported under the category "Lenses".
    EXPECT_EQ(object->GetHolder()->GetCategory(), "Lenses");
    EXPECT_EQ(object->GetHolder()->GetName(), "A");

    // A file's own path names the lens by its NAME.
    auto byFile = NewObject();
    ASSERT_TRUE(GetEntry("CLens", folder + "/comps/c.obj", qx::DispatchPtr(byFile.Get())));
    ASSERT_NE(dynamic_cast<const CLens*>(byFile->GetHolder()->GetObject()), nullptr);
    // The path points to c.obj with 200, yet the result is 100: the file only supplies the name A,
    // and the search for A ends at b.obj again.
    EXPECT_EQ(dynamic_cast<const CLens*>(byFile->GetHolder()->GetObject())->GetFocalLength(), 100.0);

    EXPECT_FALSE(GetEntry("CLens", "B", qx::DispatchPtr(object.Get())));
    // A failed get leaves the holder as it was, with its object and its name, so the earlier lens
    // is still usable.
    EXPECT_EQ(object->GetHolder()->GetObject(), lens);
    EXPECT_EQ(object->GetHolder()->GetName(), "A");
}

TEST_F(DatabaseEntriesTest, LensFromTheController)
{
    StartBound();
    auto object = NewObject();
    ASSERT_TRUE(GetEntry("CLens", "LensB", qx::DispatchPtr(object.Get())));
    const auto* lens = dynamic_cast<const CLens*>(object->GetHolder()->GetObject());
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->GetFocalLength(), 254.0);
    EXPECT_EQ(object->GetHolder()->GetCategory(), "Lenses");
    // One request, sent with the class name the caller used and not with "Lenses".
    EXPECT_EQ(Fetches(), std::vector<std::string>{"TExport:CLens:LensB:"});
    EXPECT_FALSE(GetEntry("CLens", "LensZ", qx::DispatchPtr(object.Get())));
    EXPECT_EQ(object->GetHolder()->GetObject(), lens);
}

// --- entries that use one -------------------------------------------------------------------

TEST_F(DatabaseEntriesTest, DependentsOfATemplate)
{
    const std::string expected = "category=Template name=T |category=Job name=J1 |category=Job name=J2 |";
    auto depends = [&](const std::string& category, const std::string& name, std::string& maps) {
        qx::DispatchPtr list(new CActiveList);
        std::u16string n = Utf8ToCStringW(name);
        const bool ok = driver.CallBool(I::GetObjectsDependOnW,
                                        {Variant(Utf8ToCStringW(category)), Variant::Ref(&n), Variant::Ref(&list)});
        // Filled in before the result is returned, so a test can also see what a failed call left
        // in the list.
        maps = Maps(ListOf(list));
        return ok;
    };
    OpenFile([](CPerDatabase& db) {
        AddTemplate(db, "T", "Prompt(3,\"abc\")");
        AddOrder(db, "J1", "T");
        AddOrder(db, "J2", "T");
    });
    std::string maps;
    EXPECT_TRUE(depends("Template", "T", maps));
    EXPECT_EQ(maps, expected);
    // An unknown entry is not an error in a file: the list then holds just the entry asked for.
    EXPECT_TRUE(depends("Job", "none", maps));
    EXPECT_EQ(maps, "category=Job name=none |");

    StartBound();
    sim->WithController([](sim::SimController& c) {
        AddTemplate(c.Database(), "T", "Prompt(3,\"abc\")");
        AddOrder(c.Database(), "J1", "T");
        AddOrder(c.Database(), "J2", "T");
        // Makes the jobs on the controller watch the template, as its answer is drawn from there.
        c.Database().PrepareOrders();
    });
    sim->Recorder().Clear();
    EXPECT_TRUE(depends("Template", "T", maps));
    EXPECT_EQ(maps, expected);
    EXPECT_EQ(Commands(), std::vector<std::string>{Framed("GetUseingObj:Template:T:")});
    // The record announces one dependent but stops after that one's category. The call fails, and
    // the list keeps the template that was read completely.
    sim->Script("GetUseingObj:", {"CTemplate:Template:T:1:COrder:Order"});
    EXPECT_FALSE(depends("Template", "T", maps));
    EXPECT_EQ(maps, "category=Template name=T |");

    BindOffline();
    EXPECT_FALSE(depends("Template", "T", maps));
}

TEST(DatabaseDependentsReader, RecordsInPreOrder)
{
    using namespace std::string_view_literals;
    // A record is class, category, name and the number of dependents, whose records follow
    // directly. In "T:2" the 2 claims the J1 and J2 records, each ending in 0. A record cut off
    // before its count adds nothing and makes the result false, while those read before it stay.
    // The category "Order" is listed as "Job".
    struct Case {
        std::string_view text;
        bool ok;
        const char* maps;
    } cases[] = {
        {""sv, true, ""},
        {"::Template:T:0:"sv, true, "category=Template name=T |"},
        {"::Template:T:0:\0"sv, true, "category=Template name=T |"},  // the local text's closing NUL
        {"CTemplate:Template:T:2:COrder:Order:J1:0:COrder:Order:J2:0:"sv, true,
         "category=Template name=T |category=Job name=J1 |category=Job name=J2 |"},
        {"CTemplate:Template:T:1::::0:"sv, true, "category=Template name=T |"},  // an observer that is no entry
        {"CTemplate:Template:T:1:COrder:Order:J1"sv, false, "category=Template name=T |"},
        {"CTemplate:Template:T:1:COrder:Order:J1:"sv, false, "category=Template name=T |"},
        {"0 E10103"sv, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        CPropertyMapList list;
        // Called without an object, so these cases need neither a database nor a connection.
        EXPECT_EQ(CDatabaseControl::ReadDependents(c.text, list), c.ok);
        EXPECT_EQ(DatabaseControlFixture::Maps(list), c.maps);
    }
}

// --- entry time and properties ----------------------------------------------------------------

TEST_F(DatabaseEntriesTest, EntryTimeAsText)
{
    BindOffline([](CPerDatabase& db) {
        AddTemplate(db, "T", "Prompt(3,\"abc\")");
        AddTemplate(db, "Z", "Prompt(3,\"abc\")");
        AddOrder(db, "J", "T");
        std::tm stamp{};
        // Years count from 1900 and months from 0, so 124 and 2 with day 7 give "07.03.2024".
        stamp.tm_year = 124;
        stamp.tm_mon = 2;
        stamp.tm_mday = 7;
        stamp.tm_hour = 9;
        stamp.tm_min = 5;
        db.GetEntry("Template", "T")->SetTimeStamp(stamp);
        db.GetEntry("Order", "J")->SetTimeStamp(stamp);
        // Day 0 is no calendar day. Entry Z thus exists but has no time that could be given as
        // text.
        stamp.tm_mday = 0;
        db.GetEntry("Template", "Z")->SetTimeStamp(stamp);
    });
    struct Row {
        const char* category;
        const char* name;
        bool ok;
        const char* value;
    } rows[] = {
        {"Template", "T", true, "07.03.2024 09:05"},
        {"Job", "J", true, "07.03.2024 09:05"},
        {"Template", "Z", false, "kept"},
        {"Template", "none", false, "kept"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Preset so that a failed call can be seen to leave the caller's text alone, both for the
        // unusable stamp and for the missing entry.
        std::string value = "kept";
        EXPECT_EQ(ItemTime(row.category, row.name, value), row.ok);
        EXPECT_EQ(value, row.value);
    }
}

TEST_F(DatabaseEntriesTest, DatabaseProperties)
{
    OpenFile([](CPerDatabase& db) {
        // The long text makes the stored size exceed 5000, so a size that ignored the entries'
        // contents would be noticed.
        AddTemplate(db, "T", std::string(5000, 'x'));
        db.SetVersionText("9.1");
    });
    CCountDevice counter;
    // The expected size comes from storing the database into a device that only counts.
    COStream os(counter);
    ASSERT_TRUE(Db().Store(os, true));
    // Needed before the count is read, since bytes still held in the stream would be missing from
    // it.
    os.Flush();
    std::string value;
    ASSERT_TRUE(Property("DatabaseSize", value));
    EXPECT_EQ(value, std::to_string(counter.GetCount()));
    EXPECT_GT(counter.GetCount(), 5000u);
    ASSERT_TRUE(Property("DatabaseVersion", value));
    EXPECT_EQ(value, "9.1");
    value = "old";
    EXPECT_FALSE(Property("Foo", value));
    // Unlike the entry time, an unknown property empties the caller's text as well as returning
    // false.
    EXPECT_EQ(value, "");
    std::u16string v = u"x";
    EXPECT_FALSE(driver.CallBool(I::SetPropertyW, {Variant(u"DatabaseVersion"), Variant::Ref(&v)}));
}

// --- variables of a job --------------------------------------------------------------------------

TEST_F(DatabaseEntriesTest, ResetSendsOnlyTheFieldsOffTheirDefault)
{
    Start();
    sim->WithController([](sim::SimController& c) {
        AddTemplate(c.Database(), "TV", "Prompt(5,\"aaaaa\",\"p\") Prompt(5,\"bbbbb\",\"q\")");
        AddOrder(c.Database(), "J", "TV");
        c.DatabaseChanged();
    });
    ASSERT_TRUE(ConnectSim());
    ASSERT_TRUE(Bind(connection.get()));
    auto* order = dynamic_cast<COrder*>(Db().GetEntry("Order", "J"));
    ASSERT_NE(order, nullptr);
    // Lays the order out, which fills the field list searched below.
    order->Assign(false, false, 0, true);
    PDynamic* changed = nullptr;
    // Entries that are null or have no name are passed over. The pointer kept is borrowed from the
    // order's list, so the reset must change the field in place.
    for (const auto& field : *order->GetDynamicList())
        if (field && field->GetName() && std::string(field->GetName()) == "q")
            changed = field.get();
    ASSERT_NE(changed, nullptr);
    changed->SetValue("zzzzz");
    // Makes sure that q really is off its default; otherwise a reset that sends nothing would be
    // correct too.
    ASSERT_FALSE(changed->UsesDefault());
    sim->Recorder().Clear();

    std::u16string job = u"J";
    EXPECT_TRUE(driver.CallBool(I::ResetTemplateVariablesW, {Variant::Ref(&job)}));
    // Only q is named. The field p still has its default "aaaaa" and causes no command.
    EXPECT_EQ(Commands(), std::vector<std::string>{Framed("VNameDefault:q:J:")});
    ASSERT_NE(changed->GetDisplayText(), nullptr);
    EXPECT_STREQ(changed->GetDisplayText(), "bbbbb");

    sim->Recorder().Clear();
    job = u"T1";  // no order of that name
    // With no order of that name there is nothing to reset, which counts as success and sends
    // nothing.
    EXPECT_TRUE(driver.CallBool(I::ResetTemplateVariablesW, {Variant::Ref(&job)}));
    EXPECT_TRUE(Commands().empty());
}

}  // namespace
}  // namespace qx::test
