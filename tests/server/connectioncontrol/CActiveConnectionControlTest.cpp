/*
 * Drives the connection control through its dispatch numbers, as an automation host would, against
 * a simulated controller and a connection list in a temporary folder. The fixture wraps a new
 * control in a dispatch driver, advises a counting sink on its events and points "ConfigFile" at
 * the temporary list. Tests then write entries, connect by type and name, and check what comes
 * back in by-reference arguments, in the file and in the sink. The later tests bind a second
 * control to the same connection and create controls by their registered names.
 */
#include "server/connectioncontrol/CActiveConnectionControl.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Database.h"
#include "core/persist/PathHelpers.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "platform/automation/DispatchDriver.h"
#include "server/connection/CActiveConnection.h"
#include "server/connection/PControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CActiveList.h"
#include "server/zentrivo/CZentrivoApp.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestSupport.h"

namespace qx::test {
namespace {

using Id = IActiveConnectionControl;

// Counts the control's events by identifier.
class CountingSink : public Dispatch {
public:
    // Any identifier other than Connected counts as a disconnect, so the two counts tell the
    // events apart only while the control raises no third kind.
    HRESULT Invoke(DispId id, uint16_t, std::span<Variant>, Variant*) override
    {
        (id == IActiveConnectionControlEvents::Connected ? connected : disconnected)++;
        return S_OK;
    }
    // Atomic, so that a test may read a count while the sink is called on another thread.
    std::atomic<int> connected{0}, disconnected{0};
};

class ConnectionControlTest : public SimFixture {
protected:
    // Classes and catalogue are registered before the control is created, and the sink is advised
    // before a test can connect, so that the first event is counted too.
    void SetUp() override
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        m_driver.AttachDispatch(DispatchPtr(new CActiveConnectionControl));
        m_pSink = MakeRef<CountingSink>();
        Control().GetEvents().Advise(m_pSink);
        m_configFile = m_dir.file("Connections.txt");
        // Variant::Ref takes the address of this string, so it has to be a named variable that
        // outlives the call.
        std::u16string path = Utf8ToCStringWForTest(m_configFile);
        ASSERT_TRUE(m_driver.CallBool(Id::SetPropertyW, {std::u16string(u"ConfigFile"), Variant::Ref(&path)}));
    }
    // The driver gives up its control before the base fixture cleans up, so that the client side
    // goes first.
    void TearDown() override
    {
        m_driver.ReleaseDispatch();
        SimFixture::TearDown();
    }
    // Widens each byte to one code unit. That is right for ASCII only: a UTF-8 sequence would come
    // out as several wrong characters.
    static std::u16string Utf8ToCStringWForTest(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
    // The cast to a reference throws std::bad_cast if the driver holds some other class, so a
    // wrong object ends the test instead of giving a null pointer.
    CActiveConnectionControl& Control() { return dynamic_cast<CActiveConnectionControl&>(*m_driver.GetDispatch()); }
    // The simulator starts first because its address and port go into the file. The first line is
    // the number of entries, and B stands before A, so a lookup that simply took the first entry
    // would fail.
    void StartNamed()
    {
        StartSim();
        std::ofstream(m_configFile) << "2\nB:COM:3:\nA:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
    }
    // The name is taken by value: the by-reference argument needs a writable string, and the
    // callers pass literals.
    bool ConnectW(const std::u16string& type, std::u16string name)
    {
        return m_driver.CallBool(Id::ConnectW, {type, Variant::Ref(&name)});
    }

    TempDir m_dir;
    std::string m_configFile;
    DispatchDriver m_driver;
    RefPtr<CountingSink> m_pSink;
};

TEST_F(ConnectionControlTest, ConnectsToANamedSimulator)
{
    StartNamed();
    ASSERT_TRUE(ConnectW(u"Ethernet", u"A"));
    EXPECT_EQ(m_pSink->connected, 1);
    EXPECT_TRUE(m_driver.CallBool(Id::IsConnectedToLaser));

    // The presets differ from every expected result, so an output the control leaves unwritten
    // fails the comparisons below.
    std::u16string name = u"in", type = u"in", address = u"in";
    int32_t port = 0;
    ASSERT_TRUE(m_driver.CallBool(Id::GetConnectionInfoW,
                                  {Variant::Ref(&name), Variant::Ref(&type), Variant::Ref(&address), Variant::Ref(&port)}));
    EXPECT_EQ(name, u"A");
    EXPECT_EQ(type, u"Ethernet");
    EXPECT_EQ(address, Utf8ToCStringWForTest(sim->Address()));
    EXPECT_EQ(port, sim->Port());

    std::u16string reply;
    // Starts at -1, which converts to a huge std::size_t and so cannot pass for the size of the
    // reply.
    int32_t length = -1;
    ASSERT_TRUE(m_driver.CallBool(Id::SendAndWaitForAnswerW, {std::u16string(u"GetState:"), Variant::Ref(&reply), Variant::Ref(&length)}));
    EXPECT_FALSE(reply.empty());
    EXPECT_EQ(static_cast<std::size_t>(length), reply.size());
    EXPECT_TRUE(m_driver.CallBool(Id::Send, {std::u16string(u"Start:")}));
    EXPECT_TRUE(WaitForText("evt", sim::SimRecord::Dir::In, "Start:")) << "a message goes on the event socket";

    EXPECT_TRUE(m_driver.CallBool(Id::Disconnect));
    EXPECT_EQ(m_pSink->disconnected, 1);
    EXPECT_FALSE(m_driver.CallBool(Id::IsConnectedToLaser));
}

// Type and name must match exactly, case included: "ethernet" and "a" fail although "Ethernet" and
// "A" are in the file, and "Serial" is not the type of A.
TEST_F(ConnectionControlTest, WrongTypeOrNameConnectsNothing)
{
    StartNamed();
    for (const auto& [type, name] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"ethernet", u"A"}, {u"Ethernet", u"Nobody"}, {u"Ethernet", u"a"}, {u"Serial", u"A"}}) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_FALSE(ConnectW(type, name));
    }
    // Gives a connection made by mistake time to show up at the simulator; without the pause the
    // empty lists could just mean that it was asked too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(sim->ClientNames().empty());
    EXPECT_TRUE(sim->Recorder().Texts("cmd", sim::SimRecord::Dir::In).empty());
    EXPECT_EQ(m_pSink->connected, 0);
}

TEST_F(ConnectionControlTest, ConnectExWritesBothFlags)
{
    StartNamed();
    std::u16string name = u"A";
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a zero afterwards proves that the
    // control wrote the flag.
    VARIANT_BOOL filling = 7, matrix = 7;
    ASSERT_TRUE(m_driver.CallBool(Id::ConnectExW, {std::u16string(u"Ethernet"), Variant::Ref(&name),
                                                   Variant::BoolRef(&filling), Variant::BoolRef(&matrix)}));
    EXPECT_EQ(filling, 0);
    EXPECT_EQ(matrix, 0);
    // Preset again, because the refused call has to write both flags as well.
    filling = matrix = 7;
    EXPECT_FALSE(m_driver.CallBool(Id::ConnectExW, {std::u16string(u"ethernet"), Variant::Ref(&name),
                                                    Variant::BoolRef(&filling), Variant::BoolRef(&matrix)}));
    EXPECT_EQ(filling, 0);
    EXPECT_EQ(matrix, 0);
    // The connection still has a database after the refused call, and the control reports the file
    // version of that one.
    const CPerDatabase* local = Control().GetConnection()->GetDatabase();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(m_driver.CallLong(Id::GetCurrentDBVer), local->GetFileVersion());
}

// With the type "Database" the name is the path of a file. The call succeeds without a link, so
// IsConnectedToLaser stays false while a database is present.
TEST_F(ConnectionControlTest, ConnectExToADatabaseFile)
{
    CPerDatabase db;
    ASSERT_NE(AddTickFont(db), nullptr);
    const std::string path = m_dir.file("fonts.ydb");
    std::string error;
    ASSERT_TRUE(CDBFile::WriteDatabase(db, path, true, &error)) << error;
    std::u16string name = Utf8ToCStringWForTest(path);
    VARIANT_BOOL filling = 7, matrix = 7;
    ASSERT_TRUE(m_driver.CallBool(Id::ConnectExW, {std::u16string(u"Database"), Variant::Ref(&name),
                                                   Variant::BoolRef(&filling), Variant::BoolRef(&matrix)}));
    EXPECT_EQ(filling, 0);
    EXPECT_EQ(matrix, 0);
    EXPECT_FALSE(m_driver.CallBool(Id::IsConnectedToLaser));
    const CPerDatabase* local = Control().GetConnection()->GetDatabase();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(m_driver.CallLong(Id::GetCurrentDBVer, {}, -2), local->GetFileVersion());
    // Makes the comparison above mean something: it would also pass if both sides gave -1.
    EXPECT_NE(local->GetFileVersion(), -1);
}

TEST_F(ConnectionControlTest, EveryMemberByNumber)
{
    std::ofstream(m_configFile) << "1\nB:COM:3:\n";
    std::u16string name = u"Ofen-Ä";
    EXPECT_TRUE(m_driver.CallBool(Id::AddConnectionW, {Variant::Ref(&name), std::u16string(u"Ethernet"),
                                                        std::u16string(u"127.0.0.9"), int32_t{2300}}));
    auto list = MakeRef<CActiveList>();
    DispatchPtr listRef(list.Get());
    ASSERT_TRUE(m_driver.CallBool(Id::GetAllConnections, {Variant::Ref(&listRef)}));
    ASSERT_EQ(list->GetList().GetCount(), 2);
    // An added entry goes to the end of the list, behind B.
    list->GetList().StepLast();
    std::string value;
    ASSERT_TRUE(list->GetList().GetValue("Name", value));
    // The Ä (U+00C4) arrives as the two UTF-8 bytes C3 84, so the wide name was converted and not
    // cut to one byte per character.
    EXPECT_EQ(value, "Ofen-\xC3\x84");

    // Not an ActiveList: false, and nothing is done to it.
    DispatchPtr other(new CActiveConnectionControl);
    // A second reference to the same object: if the call replaced what it was given, otherRef
    // would no longer equal other.
    DispatchPtr otherRef = other;
    EXPECT_FALSE(m_driver.CallBool(Id::GetAllConnections, {Variant::Ref(&otherRef)}));
    EXPECT_EQ(otherRef.Get(), other.Get());

    EXPECT_TRUE(m_driver.CallBool(Id::RemoveConnectionW, {Variant::Ref(&name)}));
    // The count is back from 2 to 1 and the entry of B is byte for byte as it was.
    EXPECT_EQ(ReadAll(m_configFile), "1\nB:COM:3:\n");
    std::u16string property;
    EXPECT_TRUE(m_driver.CallBool(Id::GetPropertyW, {std::u16string(u"ConfigFile"), Variant::Ref(&property)}));
    EXPECT_EQ(property, Utf8ToCStringWForTest(m_configFile));
    EXPECT_FALSE(m_driver.CallBool(Id::Send, {std::u16string(u"Start:")})) << "not connected";
    std::u16string reply;
    int32_t length = 0;
    EXPECT_FALSE(m_driver.CallBool(Id::SendAndWaitForAnswerW, {std::u16string(u"GetState:"), Variant::Ref(&reply), Variant::Ref(&length)}));

    CActiveConnectionControl& control = Control();
    // Read while self is still empty, so that the only difference afterwards is the reference self
    // holds.
    const uint32_t before = control.GetRefCount();
    Variant self;
    ASSERT_TRUE(m_driver.InvokeHelper(Id::GetDispatch, {}, &self));
    EXPECT_EQ(self.GetDispatch().Get(), &control);
    EXPECT_EQ(control.GetRefCount(), before + 1) << "a new reference";
    // The calls carry no arguments and may fail in other ways; what is ruled out is a number from
    // 1 to 14 that the control does not know.
    for (DispId id = 1; id <= 14; ++id) {
        SCOPED_TRACE(id);
        EXPECT_NE(Control().Invoke(id, DISPATCH_METHOD, {}, nullptr), DISP_E_MEMBERNOTFOUND);
    }
}

// Another control binds to the connection a host hands over as the connection control.
TEST_F(ConnectionControlTest, OtherControlsBindToItsConnection)
{
    // The binding ends with this local object, when the test body returns and so before TearDown
    // releases the control it is bound to.
    class Bound : public PControl {
    public:
        ~Bound() override { Unbind(); }
    } control;
    ASSERT_TRUE(control.SetConnection(m_driver.GetDispatch().Get()));
    EXPECT_EQ(control.GetConnection(), Control().GetConnection());
    EXPECT_NE(control.GetConnection(), nullptr);

    // An object that is no connection control leaves the binding as it was.
    CountingSink other;
    // The sink lives on the stack. This reference keeps its count above zero when SetConnection
    // takes one and gives it back.
    other.AddRef();
    EXPECT_FALSE(control.SetConnection(static_cast<Dispatch*>(&other)));
    EXPECT_EQ(control.GetConnection(), Control().GetConnection());
}

TEST(ConnectionControlRegistryTest, ProgIdsClassIdAndLifetime)
{
    TempDir dir;
    // Set before the registrations and before the default database is used, so that they find the
    // temporary folder.
    SetDataRoot(dir.file("data"));
    RegisterConnectionControl();
    RegisterDbObjectControls();
    {
        // The inner scope ends the controls before DllCanUnloadNow is asked, since a live object
        // would keep the library in use.
        std::vector<DispatchDriver> controls;
        for (const char* name : {"Zentrivo.ActiveConnectionControl.1", "Zentrivo.ActiveConnectionControl",
                                 "{8CF906E9-66F8-4DD2-83B0-701071199DEA}"}) {
            SCOPED_TRACE(name);
            controls.emplace_back(name);
            ASSERT_TRUE(controls.back().IsValid());
            EXPECT_NE(dynamic_cast<CActiveConnectionControl*>(controls.back().GetDispatch().Get()), nullptr);
        }
        // A held object of the process-wide database outlives another control.
        DispatchDriver holder("Zentrivo.ActiveDbObject.1");
        ASSERT_TRUE(holder.IsValid());
        PPersistent* catalogue = Database::GetDefault().GetEntry("Message", "Error");
        ASSERT_NE(catalogue, nullptr);
        auto& held = *dynamic_cast<CActiveDbObject&>(*holder.GetDispatch()).GetHolder();
        held.Borrow(catalogue);
        // Ends the control created last. The database entry must keep its address, as the holder
        // still points to it.
        controls.pop_back();
        EXPECT_EQ(Database::GetDefault().GetEntry("Message", "Error"), catalogue);
        EXPECT_EQ(held.GetObject(), catalogue);
        held.Release();
    }
    EXPECT_TRUE(DllCanUnloadNow());
    CZentrivoApp::Instance().EndLibrary();
    SetDataRoot("");
}

}  // namespace
}  // namespace qx::test
