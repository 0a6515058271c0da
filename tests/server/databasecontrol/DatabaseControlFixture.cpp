/*
 * Builds a database control, binds it to one of three kinds of connection and wraps its calls for
 * the tests. SetUp creates the control and subscribes the recording sink; a test then picks
 * StartBound, OpenFile or BindOffline before it uses the database. The wrappers go through the
 * dispatch driver rather than the C++ class, turning UTF-8 into UTF-16 on the way in and back on
 * the way out. TearDown undoes this in the opposite direction, control first and the database
 * folder last.
 */
#include "tests/server/databasecontrol/DatabaseControlFixture.h"

#include "core/persist/CDBFile.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qx::test {

void DatabaseControlFixture::SetUp()
{
    ConnectionFixture::SetUp();
    control = qx::DispatchPtr(new CActiveDatabaseControl);
    driver.AttachDispatch(control);
    sink = qx::MakeRef<EventSink>();
    Active().GetEvents().Advise(sink);
}

void DatabaseControlFixture::TearDown()
{
    // The driver and the control member each hold a reference. Both are dropped before the base
    // fixture's tear-down, since the control was given a plain pointer to the connection.
    driver.ReleaseDispatch();
    control = nullptr;
    offline.reset();
    ConnectionFixture::TearDown();
    // The folder name is empty unless OpenFile made one, so tests without a file remove nothing.
    if (!folder.empty())
        std::filesystem::remove_all(folder);
}

void DatabaseControlFixture::StartBound()
{
    Start();
    ASSERT_TRUE(ConnectSim());
    ASSERT_TRUE(Bind(connection.get()));
    // Drops the traffic of connecting and binding, so that Commands shows just what the test
    // itself causes.
    sim->Recorder().Clear();
}

void DatabaseControlFixture::OpenFile(const std::function<void(CPerDatabase&)>& fill)
{
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/qx-dbcontrol-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    {
        // Used only to write the file and gone before the connection opens it, so the tests work
        // on what was read back from disk.
        CPerDatabase db;
        ASSERT_NE(AddTickFont(db), nullptr);
        // An empty std::function would throw when called, so the default argument has to be
        // skipped.
        if (fill)
            fill(db);
        std::string error;
        ASSERT_TRUE(CDBFile::WriteDatabase(db, folder + "/db.ydb", true, &error)) << error;
    }
    connection = std::make_unique<CActiveConnection>(&owner);
    connection->SetProperty("WorkingDirectory", folder);
    bool filling = false, matrix = false;
    ASSERT_TRUE(connection->Connect("Database", folder + "/db.ydb", filling, matrix));
    ASSERT_TRUE(Bind(connection.get()));
}

void DatabaseControlFixture::BindOffline(const std::function<void(CPerDatabase&)>& fill)
{
    // Connect is never called on it. The fill function works directly on the database the
    // connection already holds.
    connection = std::make_unique<CActiveConnection>(&owner);
    if (fill)
        fill(*connection->GetDatabase());
    ASSERT_TRUE(Bind(connection.get()));
}

bool DatabaseControlFixture::Bind(CActiveConnection* to)
{
    // Wraps the connection in a new control object for each call. Ownership of the connection
    // stays with the caller, which has to keep it alive while the control is bound.
    return driver.CallBool(IActiveDatabaseControl::SetConnection,
                           {Variant(qx::DispatchPtr(new StandInConnectionControl(to)))});
}

bool DatabaseControlFixture::Erase(const std::string& category, const std::string& name)
{
    // Names travel by reference, so they need a variable that lives until the call returns.
    // Whatever the call writes into it is dropped here.
    std::u16string n = Utf8ToCStringW(name);
    return driver.CallBool(IActiveDatabaseControl::EraseEntryW, {Variant(Utf8ToCStringW(category)), Variant::Ref(&n)});
}

bool DatabaseControlFixture::Insert(const qx::DispatchPtr& object, const std::string& category,
                                    const std::string& name, bool overwrite, bool localOnly, bool blocking)
{
    std::u16string n = Utf8ToCStringW(name);
    return driver.CallBool(IActiveDatabaseControl::InsertDbObjectW,
                           {Variant(object), Variant(Utf8ToCStringW(category)), Variant::Ref(&n),
                            Variant::FromBool(overwrite), Variant::FromBool(localOnly), Variant::FromBool(blocking)});
}

bool DatabaseControlFixture::GetEntry(const std::string& category, const std::string& name,
                                      const qx::DispatchPtr& object, bool blocking)
{
    std::u16string n = Utf8ToCStringW(name);
    // The by-reference argument needs a pointer variable that can be written to, and the parameter
    // is const. The copy points to the same object, so the caller sees what is filled in.
    qx::DispatchPtr target = object;
    return driver.CallBool(IActiveDatabaseControl::GetEntryW, {Variant(Utf8ToCStringW(category)), Variant::Ref(&n),
                                                               Variant::FromBool(blocking), Variant::Ref(&target)});
}

bool DatabaseControlFixture::Property(const std::string& name, std::string& value)
{
    // The text goes in as well as out: a refused call that leaves it alone gives the caller the
    // old value back.
    std::u16string v = Utf8ToCStringW(value);
    const bool ok =
        driver.CallBool(IActiveDatabaseControl::GetPropertyW, {Variant(Utf8ToCStringW(name)), Variant::Ref(&v)});
    // Has to follow the call, which is why its result is kept in ok first.
    value = CStringWToUtf8(v);
    return ok;
}

bool DatabaseControlFixture::ItemTime(const std::string& category, const std::string& name, std::string& value)
{
    std::u16string n = Utf8ToCStringW(name), v = Utf8ToCStringW(value);
    const bool ok = driver.CallBool(IActiveDatabaseControl::GetItemModificationTimeW,
                                    {Variant(Utf8ToCStringW(category)), Variant::Ref(&n), Variant::Ref(&v)});
    value = CStringWToUtf8(v);
    return ok;
}

bool DatabaseControlFixture::Export(const std::string& file, bool blocking)
{
    std::u16string f = Utf8ToCStringW(file);
    return driver.CallBool(IActiveDatabaseControl::ExportW, {Variant::Ref(&f), Variant::FromBool(blocking)});
}

qx::RefPtr<CActiveDbObject> DatabaseControlFixture::NewObject(const std::string& className)
{
    // Without a class name the holder stays empty, ready to be filled by GetEntry.
    auto object = qx::MakeRef<CActiveDbObject>();
    if (!className.empty()) {
        // EXPECT and not ASSERT, because the latter returns without a value and this function has
        // to return one.
        EXPECT_TRUE(object->GetHolder()->CreateDbObject(className));
    }
    return object;
}

CPropertyMapList& DatabaseControlFixture::ListOf(const qx::DispatchPtr& list)
{
    // The cast throws std::bad_cast if the object is no CActiveList. The reference returned is
    // good only while the list object lives.
    return dynamic_cast<CActiveList&>(*list).GetList();
}

std::string DatabaseControlFixture::Maps(CPropertyMapList& list)
{
    std::string out;
    // Moves the list's own position, so the caller's current entry is lost. Maps {a=1, b=2} and
    // {c=3} give "a=1 b=2 |c=3 |", and an empty list gives an empty text.
    for (bool more = list.StepFirst(); more; more = list.Next()) {
        for (const auto& [key, value] : list.GetCurrent()->GetValues())
            out += key + "=" + value + " ";
        out += "|";
    }
    return out;
}

std::vector<std::string> DatabaseControlFixture::Commands()
{
    std::vector<std::string> sent = Sent("cmd");
    // Polls come at times the test does not control, and would make comparisons of the whole list
    // unsteady.
    std::erase_if(sent, [](const std::string& s) { return s.find("MsgList:") != std::string::npos; });
    return sent;
}

}  // namespace qx::test
