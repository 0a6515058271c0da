/*
 * Exercises a store of objects addressed by category and name: inserting, replacing, moving,
 * renaming and erasing entries, reporting changes, writing reference records and preparing orders.
 * Each test builds its own Database, fills it mostly through Add, and checks the outcome with
 * GetEntry or with text collected by Written. The raw pointers the tests keep are borrowed,
 * because the store owns an object once it is inserted. The last test also works on the shared
 * default instance, so whatever it leaves there stays visible to code that runs later in the same
 * process.
 */
#include "core/persist/CDbMap.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "tests/core/persist/DbTestClasses.h"

#include <gtest/gtest.h>

namespace {

using qx::test::TestFont;
using qx::test::TestOrder;

// The new object belongs to the store after the insert; the returned pointer is only for looking
// at it. EXPECT is used because gtest's ASSERT macros need a function that returns void.
template <class T>
T* Add(CPerDatabase& db, const char* category, const char* name, bool touch = false)
{
    auto* object = new T(&db);
    EXPECT_TRUE(db.InsertEntry(object, category, name, touch));
    return object;
}

// Each call gets a fresh stream, so the string holds the output of that one writer and nothing
// from earlier calls.
std::string Written(const std::function<void(COStream&)>& write)
{
    COStream os;
    write(os);
    return os.GetString();
}

TEST(DatabaseEntries, InsertOverObservedMovesObserversAndDeletesOld)
{
    Database db;
    TestFont* oldFont = Add<TestFont>(db, "Font", "F1");
    TestOrder* order = Add<TestOrder>(db, "Order", "Job1");
    oldFont->Attach(order);
    // Taken once both objects exist, so making the new font and deleting the old one must bring
    // the count back to this value.
    const int alive = TestFont::s_alive;

    auto* newFont = new TestFont(&db);
    ASSERT_TRUE(db.InsertEntry(newFont, "Font", "F1", false));

    EXPECT_EQ(TestFont::s_alive, alive);  // one made, one deleted
    EXPECT_EQ(db.GetEntry("Font", "F1"), newFont);
    ASSERT_EQ(order->GetSubjects().size(), 1u);
    EXPECT_EQ(order->GetSubjects()[0], newFont);
    EXPECT_TRUE(newFont->IsObserved());
    EXPECT_EQ(order->m_updates, 1);  // told by the replacement, to build from it
    // The order never attached to this font itself, so a second update shows that the moved link
    // really delivers notifications.
    newFont->Notify();
    EXPECT_EQ(order->m_updates, 2);

    // An entry nobody watches is replaced without telling anyone.
    ASSERT_TRUE(db.InsertEntry(new TestFont(&db), "Font", "F2", false));
    // This replaces the F2 inserted just above. The order watches F1 only, so its count has to
    // stay at 2.
    ASSERT_TRUE(db.InsertEntry(new TestFont(&db), "Font", "F2", false));
    EXPECT_EQ(order->m_updates, 2);
}

TEST(DatabaseEntries, ReinsertingTheStoredObjectChangesNothing)
{
    Database db;
    TestFont* font = Add<TestFont>(db, "Font", "F1");
    // Clears the flag left by setting up, so that IsChanged below can only report the second
    // insert. That insert asks for a touch, and even so neither the flag nor the count may move.
    db.ClearChanged();
    const auto count = db.GetChangeCount();
    EXPECT_TRUE(db.InsertEntry(font, "Font", "F1", true));
    EXPECT_EQ(db.GetEntry("Font", "F1"), font);
    EXPECT_EQ(db.GetChangeCount(), count);
    EXPECT_FALSE(db.IsChanged());
}

TEST(DatabaseEntries, EraseRefusesObservedSubjectAndAcceptsMissing)
{
    Database db;
    TestFont* font = Add<TestFont>(db, "Font", "F1");
    TestOrder* order = Add<TestOrder>(db, "Order", "Job1");
    font->Attach(order);

    // Only the refused erase runs while stderr is captured, so one newline means exactly one
    // message line, which must name both the category and the entry.
    testing::internal::CaptureStderr();
    EXPECT_EQ(db.EraseEntry("Font", "F1", true), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_NE(err.find("Font"), std::string::npos);
    EXPECT_NE(err.find("F1"), std::string::npos);
    EXPECT_EQ(db.GetEntry("Font", "F1"), font);

    // The result says whether the entry is gone afterwards, not whether something was deleted: a
    // missing name or category gives 1, while the observed font above gave 0.
    EXPECT_EQ(db.EraseEntry("Font", "missing", false), 1);
    EXPECT_EQ(db.EraseEntry("NoSuchCategory", "x", false), 1);

    // Once the observer is gone the subject can go.
    EXPECT_EQ(db.EraseEntry("Order", "Job1", false), 1);
    // Erasing the order also detached it from the font, which is what lets the next erase succeed.
    EXPECT_FALSE(font->IsObserved());
    EXPECT_EQ(db.EraseEntry("Font", "F1", false), 1);
    EXPECT_EQ(db.GetEntry("Font", "F1"), nullptr);
}

TEST(DatabaseEntries, LookupsAndNames)
{
    Database db;
    // A null name asks for the category object itself, which does not exist before the first
    // insert.
    EXPECT_EQ(db.GetEntry("Font", nullptr), nullptr);
    EXPECT_EQ(db.GetFirstEntryName("Font"), nullptr);
    TestFont* b = Add<TestFont>(db, "Font", "b");
    Add<TestFont>(db, "Font", "B");
    Add<TestFont>(db, "Font", "a");
    EXPECT_STREQ(db.GetFirstEntryName("Font"), "B");  // byte order: upper case first
    EXPECT_EQ(db.GetEntry("Font", "A"), nullptr);       // case-sensitive
    auto* map = dynamic_cast<CDbMap*>(db.GetEntry("Font", nullptr));
    ASSERT_NE(map, nullptr);
    std::vector<std::string> names;
    // The names are copied into strings so that the comparison below is by content and not by
    // pointer.
    for (const char* n : map->GetNames())
        names.emplace_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_EQ(b->GetName(), "b");

    // The placeholder values show whether the output arguments are written: both are filled on
    // success and both stay as they were for an object the database does not hold.
    std::string category = "unchanged", name = "unchanged";
    EXPECT_TRUE(db.FindEntryName(b, category, name));
    EXPECT_EQ(category, "Font");
    EXPECT_EQ(name, "b");
    TestFont stray;
    category = name = "unchanged";
    EXPECT_FALSE(db.FindEntryName(&stray, category, name));
    EXPECT_EQ(category, "unchanged");
    EXPECT_EQ(name, "unchanged");
}

TEST(DatabaseEntries, InsertWithoutNameReplacesCategorySlot)
{
    Database db;
    Add<TestFont>(db, "Laser", "old");
    auto* laser = new CDbMap(&db);
    laser->Put("TYPE", std::make_unique<CTextString>(&db));
    // Without an entry name the object takes the category slot itself. The former map goes
    // together with its entry "old", and what was put into the new map beforehand can be found by
    // name at once.
    ASSERT_TRUE(db.InsertEntry(laser, "Laser", "", false));
    EXPECT_EQ(db.GetEntry("Laser", nullptr), laser);
    EXPECT_EQ(db.GetEntry("Laser", "old"), nullptr);
    EXPECT_NE(db.GetEntry("Laser", "TYPE"), nullptr);
}

TEST(DatabaseEntries, InsertMovesAnObjectHeldElsewhere)
{
    Database db;
    TestFont* font = Add<TestFont>(db, "Font", "A");
    // Inserting a held object under a second name moves it. Leaving it under "A" as well would
    // give one object two owners.
    ASSERT_TRUE(db.InsertEntry(font, "Font", "B", false));
    EXPECT_EQ(db.GetEntry("Font", "A"), nullptr);
    EXPECT_EQ(db.GetEntry("Font", "B"), font);
    EXPECT_EQ(font->GetName(), "B");

    // From a category slot of its own into an entry of a category of that name.
    auto* text = new CTextString(&db);
    ASSERT_TRUE(db.InsertEntry(text, "X", nullptr, false));
    // Here the object being inserted is itself what occupies slot "X". It has to leave the slot
    // before a map can take its place and hold it as "n".
    ASSERT_TRUE(db.InsertEntry(text, "X", "n", false));
    EXPECT_EQ(db.GetEntry("X", "n"), text);
    EXPECT_NE(dynamic_cast<CDbMap*>(db.GetEntry("X", nullptr)), nullptr);
    // The root cannot become an entry below itself, so this insert is refused.
    EXPECT_FALSE(db.InsertEntry(db.GetRoot(), "Y", "root", false));
}

TEST(DatabaseEntries, RenameEntryCases)
{
    Database db;
    TestFont* a = Add<TestFont>(db, "Font", "A");
    Add<TestFont>(db, "Font", "Taken");
    TestOrder* watcher = Add<TestOrder>(db, "Order", "W");

    EXPECT_EQ(db.RenameEntry("Font", "A", "A2"), 1);
    EXPECT_EQ(db.GetEntry("Font", "A2"), a);
    EXPECT_EQ(a->GetName(), "A2");
    // Unlike EraseEntry, a missing entry counts as a failure here and gives 0.
    EXPECT_EQ(db.RenameEntry("Font", "missing", "x"), 0);
    EXPECT_EQ(db.RenameEntry("Font", "A2", "Taken"), 0);  // never overwrites
    // The fourth argument names the target category. "Logo" does not exist yet and comes into
    // being with the move.
    EXPECT_EQ(db.RenameEntry("Font", "A2", "Moved", "Logo"), 1);
    EXPECT_EQ(db.GetEntry("Logo", "Moved"), a);
    a->Attach(watcher);
    // An observed entry keeps its name: the call gives 0 and the entry stays where it was.
    EXPECT_EQ(db.RenameEntry("Logo", "Moved", "Other"), 0);
    EXPECT_EQ(db.GetEntry("Logo", "Moved"), a);
}

TEST(DatabaseEntries, RenameJobMovesOrderAndTemplate)
{
    Database db;
    TestOrder* order = Add<TestOrder>(db, "Order", "Job");
    order->m_template = "Job";
    TestFont* templ = Add<TestFont>(db, "Template", "Job");  // any subject stands for a template
    templ->Attach(order);  // the job's own order may watch its template

    // RenameEntry refuses an observed entry, yet here the template is watched by the job's own
    // order and still has to move. The order's stored template name must follow, or it would point
    // at the old key.
    EXPECT_TRUE(db.RenameJob("Job", "Job2"));
    EXPECT_EQ(db.GetEntry("Order", "Job2"), order);
    EXPECT_EQ(db.GetEntry("Template", "Job2"), templ);
    EXPECT_EQ(order->m_template, "Job2");

    // No template of that name: the order moves back.
    Add<TestOrder>(db, "Order", "Lonely");
    // The order exists but its template does not, so the rename fails as a whole. Both names are
    // checked to show that no half-renamed job remains.
    EXPECT_FALSE(db.RenameJob("Lonely", "Lonely2"));
    EXPECT_NE(db.GetEntry("Order", "Lonely"), nullptr);
    EXPECT_EQ(db.GetEntry("Order", "Lonely2"), nullptr);
    EXPECT_FALSE(db.RenameJob("NoSuchJob", "X"));
}

TEST(DatabaseEntries, CreateCloneAndClear)
{
    Database db;
    EXPECT_EQ(db.CreateObject("NoSuchClass"), nullptr);
    // The object knows its database but is not an entry of it. The caller owns it until release()
    // hands it over in the insert below.
    auto text = db.CreateObject("CTextString");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetDatabase(), &db);
    static_cast<CTextString&>(*text).SetText("abc");
    auto copy = db.CloneEntry(text.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(static_cast<CTextString&>(*copy).GetText(), "abc");
    EXPECT_EQ(db.CloneEntry(nullptr), nullptr);

    db.InsertEntry(text.release(), "Config", "x", false);
    struct tm stamp {};
    EXPECT_TRUE(db.GetTimeStamp(stamp));
    // With false the entries go but the category remains. With true, further down, the time stamp
    // goes as well, and the database must still accept inserts afterwards.
    db.Clear(false);
    EXPECT_EQ(db.GetEntry("Config", "x"), nullptr);
    EXPECT_NE(db.GetEntry("Config", nullptr), nullptr);
    CPerDatabase& base = db;
    base.InsertEntry(new CTextString(&db), "Config", "x", false);
    base.Clear(true);
    EXPECT_FALSE(db.GetTimeStamp(stamp));
    EXPECT_EQ(db.GetEntry("Config", "x"), nullptr);
    EXPECT_TRUE(db.InsertEntry(new CTextString(&db), "Config", "y", false));
}

TEST(DatabaseEntries, SetTimeStampAllReachesEveryLevel)
{
    Database db;
    TestFont* font = Add<TestFont>(db, "Font", "F");
    struct tm stamp {};
    stamp.tm_year = 124;
    stamp.tm_mon = 5;
    stamp.tm_mday = 12;
    stamp.tm_hour = 10;
    stamp.tm_min = 5;
    stamp.tm_sec = 7;
    // The stamp is read back at three levels, from the database, the category and the entry, with
    // a different field checked at each.
    db.SetTimeStampAll(stamp);
    struct tm out {};
    ASSERT_TRUE(db.GetTimeStamp(out));
    EXPECT_EQ(out.tm_year, 124);
    EXPECT_EQ(db.GetEntry("Font", nullptr)->GetTimeStamp().tm_sec, 7);
    EXPECT_EQ(font->GetTimeStamp().tm_mday, 12);
}

TEST(DatabaseChanges, WriteChangesListsTouchedCategoryOnce)
{
    Database db;
    TestOrder* job1 = Add<TestOrder>(db, "Order", "Job1");
    Add<TestOrder>(db, "Order", "Job2");
    Add<TestFont>(db, "Template", "T1");
    // Marks the point from which changes are reported. WriteChanges takes it by reference and
    // moves it up to the current count, so calling again without new changes yields a lone
    // newline.
    std::int64_t id = db.GetChangeCount();

    job1->Touch();
    EXPECT_TRUE(db.IsChanged());
    // Only Job1 was touched, but a changed category is listed with all its entries, and the
    // Modified column tells them apart. Template has not changed since the mark and is left out.
    EXPECT_EQ(Written([&](COStream& os) { db.WriteChanges(id, os); }),
              "Category\tOrder\tDbName\tJob1\tModified\t1\t\n"
              "Category\tOrder\tDbName\tJob2\tModified\t0\t\n");
    EXPECT_EQ(id, db.GetChangeCount());
    EXPECT_EQ(Written([&](COStream& os) { db.WriteChanges(id, os); }), "\n");

    // Adding an entry shows the category again, the new entry unmodified.
    Add<TestFont>(db, "Template", "T2");
    EXPECT_EQ(Written([&](COStream& os) { db.WriteChanges(id, os); }),
              "Category\tTemplate\tDbName\tT1\tModified\t0\t\n"
              "Category\tTemplate\tDbName\tT2\tModified\t0\t\n");
}

TEST(DatabaseChanges, InsertWithTouchStampsTheEntry)
{
    Database db;
    // Starting from 0 reports everything since the database was made, so the touched insert shows
    // as Modified 1.
    std::int64_t id = 0;
    TestOrder* job = Add<TestOrder>(db, "Order", "J", true);
    EXPECT_GT(job->GetChangeCount(), 0);
    EXPECT_EQ(Written([&](COStream& os) { db.WriteChanges(id, os); }),
              "Category\tOrder\tDbName\tJ\tModified\t1\t\n");
}

TEST(DatabaseRefs, MissingEntries)
{
    Database db;
    // The fields are class, category, name and a count. A missing subject keeps the category and
    // name asked for, with an empty class and count 0, while the entry form leaves all three
    // blank.
    EXPECT_EQ(Written([&](COStream& os) { db.WriteSubjectRef(os, "Template", "T1"); }), "::Template:T1:0:");
    EXPECT_EQ(Written([&](COStream& os) { db.WriteEntryRef(os, "Template", "T1"); }), ":::0:");
}

TEST(DatabaseRefs, ObserversAndNeeds)
{
    Database db;
    TestFont* font = Add<TestFont>(db, "Font", "F1");
    TestOrder* order = Add<TestOrder>(db, "Order", "O:1");
    font->Attach(order);
    // The count 1 after F1 is its number of observers, and the observer's own record follows with
    // count 0. The colon in "O:1" is written as %3A so that it cannot be read as a separator.
    EXPECT_EQ(Written([&](COStream& os) { db.WriteSubjectRef(os, "Font", "F1"); }),
              "TestFont:Font:F1:1:TestOrder:Order:O%3A1:0:");
    EXPECT_EQ(Written([&](COStream& os) { db.WriteSubjectRef(os, "Order", "O:1"); }),
              "TestOrder:Order:O%3A1:0:");
    EXPECT_EQ(Written([&](COStream& os) { db.WriteSubjectRef(os, "Font", nullptr); }), "CDbMap:Font::");
    // The entry form runs the other way: the order comes first, followed by the one subject it
    // observes.
    EXPECT_EQ(Written([&](COStream& os) { db.WriteEntryRef(os, "Order", "O:1"); }),
              "TestOrder:Order:O%3A1:1:TestFont:Font:F1:0:");
    EXPECT_EQ(Written([&](COStream& os) { db.WriteEntryRef(os, "Font", "F1"); }), "TestFont:Font:F1:0:");
}

TEST(DatabaseOrders, PrepareOrdersSetsFlagsAndIgnoresFailures)
{
    Database db;
    TestOrder* plain = Add<TestOrder>(db, "Order", "A");
    TestOrder* filling = Add<TestOrder>(db, "Order", "B");
    filling->m_result.usesProgressiveFilling = true;
    TestOrder* broken = Add<TestOrder>(db, "Order", "C");
    // C throws while being prepared. The exception must not leave PrepareOrders, nor spoil the
    // flag that B's result sets.
    broken->m_throwOnPrepare = true;
    db.PrepareOrders(nullptr);
    EXPECT_EQ(plain->m_prepared, 1);
    EXPECT_EQ(filling->m_prepared, 1);
    EXPECT_TRUE(db.UsesProgressiveFilling());
    EXPECT_FALSE(db.UsesProgressiveIDMatrix());
    // The flags are worked out anew on each pass. If they only accumulated, the one set by the
    // first pass would still be on.
    filling->m_result = {};
    db.PrepareOrders(nullptr);
    EXPECT_FALSE(db.UsesProgressiveFilling());
}

TEST(DatabaseDefault, ClearKeepsRegistryAndReference)
{
    Database& def = Database::GetDefault();
    EXPECT_EQ(&def, &Database::GetDefault());
    def.InsertEntry(new CTextString(&def), "Config", "x", false);
    def.SetVersionText("9.9");
    // A second database with the same entry shows that clearing the default instance touches no
    // other.
    Database other;
    other.InsertEntry(new CTextString(&other), "Config", "x", false);
    Database::ClearDefault(false);
    EXPECT_EQ(def.GetEntry("Config", "x"), nullptr);
    EXPECT_NE(other.GetEntry("Config", "x"), nullptr);
    EXPECT_STREQ(def.GetVersionText(), "9.9");
    Database::ClearDefault(true);
    // Even the full clear keeps the same object, so references obtained earlier remain valid while
    // its version text and categories are gone.
    EXPECT_EQ(&Database::GetDefault(), &def);
    EXPECT_EQ(def.GetVersionText(), nullptr);
    EXPECT_EQ(def.GetEntry("Config", nullptr), nullptr);
    EXPECT_NE(def.CreateObject("CTextString"), nullptr);  // the registry is still there
}

}  // namespace
