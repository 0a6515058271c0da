/*
 * Checks how a class registry finds classes by name or identifier, creates their objects and
 * decides whether its library may be unloaded. The fixture registers two classes that can be
 * created and one that is only listed. Created objects are tied to the registry's module, so its
 * object count follows their lifetime, and locks taken through a class factory hold the library in
 * the same way. Further tests cover the gate that can refuse a creation and the text form of
 * identifiers.
 */
#include <gtest/gtest.h>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/DispatchDriver.h"
#include "tests/platform/automation/TestObjects.h"

namespace qx {
namespace {

using test::TestObject;

const Guid kFirst = Guid::FromText("{9B414AE0-3066-4100-8AED-6BD19D31ECF5}");
const Guid kSecond = Guid::FromText("{F1880AE3-16F4-4523-B971-F143CDFAAC51}");
const Guid kListed = Guid::FromText("{0D988AB7-3921-4889-87A4-BEC2C7E84B00}");

class ClassRegistryTest : public ::testing::Test {
protected:
    ClassRegistryTest() : m_registry("Testlib")
    {
        // The object is handed the registry's module, which is how GetObjectCount and CanUnloadNow
        // come to know of it. The captured pointer stays valid because the registry holding the
        // factory is a member of this fixture.
        auto factory = [this] { return DispatchPtr(new TestObject(&m_registry.GetModule())); };
        m_registry.Add({kFirst, "Testlib.First.1", "Testlib.First", "First Class", factory});
        m_registry.Add({kSecond, "Testlib.Second.1", "Testlib.Second", "Second Class", factory});
        // Without a factory the class can still be found, but no object can be made of it.
        m_registry.Add({kListed, "Testlib.Listed.1", "Testlib.Listed", "Listed Class", nullptr});
    }

    ClassRegistry m_registry;
};

TEST_F(ClassRegistryTest, EveryNameOfAClassFindsIt)
{
    struct Row {
        const char* name;
        const Guid* clsid;
    };
    // Letter case is ignored both in names and in identifiers. An identifier without its braces is
    // taken for a name and finds nothing.
    const Row rows[] = {
        {"Testlib.First.1", &kFirst},
        {"Testlib.First", &kFirst},
        {"{9B414AE0-3066-4100-8AED-6BD19D31ECF5}", &kFirst},
        {"{9b414ae0-3066-4100-8aed-6bd19d31ecf5}", &kFirst},
        {"testlib.second.1", &kSecond},
        {"{F1880AE3-16F4-4523-B971-F143CDFAAC51}", &kSecond},
        {"Testlib.Nope.1", nullptr},
        {"{00000000-0000-0000-0000-000000000000}", nullptr},
        {"9B414AE0-3066-4100-8AED-6BD19D31ECF5", nullptr},
        {"", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto info = m_registry.Find(row.name);
        ASSERT_EQ(info.has_value(), row.clsid != nullptr);
        if (info) {
            EXPECT_EQ(info->clsid, *row.clsid);
        }
        DispatchPtr object = m_registry.CreateObject(row.name);
        EXPECT_EQ(static_cast<bool>(object), row.clsid != nullptr);
        DispatchDriver driver(row.name);
        EXPECT_EQ(driver.IsValid(), row.clsid != nullptr) << "found through the list of libraries";
    }
    EXPECT_FALSE(m_registry.CreateObject("Testlib.Listed.1")) << "listed without a factory";
}

TEST_F(ClassRegistryTest, TheLibraryMayEndOnlyWithoutObjectsAndLocks)
{
    EXPECT_TRUE(m_registry.CanUnloadNow());
    DispatchPtr object = m_registry.CreateObject("Testlib.First.1");
    ASSERT_TRUE(object);
    EXPECT_FALSE(m_registry.CanUnloadNow());
    DispatchPtr second = object;  // as a control's GetDispatch hands out
    // The copy holds a reference of its own, so the object outlives the first pointer and still
    // blocks the unload.
    object.Reset();
    EXPECT_FALSE(m_registry.CanUnloadNow());
    second.Reset();
    EXPECT_TRUE(m_registry.CanUnloadNow());

    RefPtr<ClassFactory> factory;
    // The class object is given out even for the class without a factory; the failure comes only
    // when an instance is asked for.
    EXPECT_EQ(m_registry.GetClassObject(kListed, factory), S_OK);
    EXPECT_EQ(factory->CreateInstance(object), CLASS_E_CLASSNOTAVAILABLE);
    // The pointer still holds the factory of the listed class here, so the check after it shows
    // that a failed request clears it.
    EXPECT_EQ(m_registry.GetClassObject(Guid{}, factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(factory);
    ASSERT_EQ(m_registry.GetClassObject(kSecond, factory), S_OK);
    // No object exists at this point, so the lock alone blocks the unload. Once it is released the
    // library may go although the test still holds the factory: that reference does not count.
    factory->LockServer(true);
    EXPECT_FALSE(m_registry.CanUnloadNow());
    factory->LockServer(false);
    EXPECT_TRUE(m_registry.CanUnloadNow());
    ASSERT_EQ(factory->CreateInstance(object), S_OK);
    // The caller's reference must be the only one, or the Reset below would not destroy the
    // object.
    EXPECT_EQ(object->GetRefCount(), 1u);
    EXPECT_FALSE(m_registry.CanUnloadNow());
    object.Reset();

    for (int i = 0; i < 1000; ++i) {
        DispatchPtr cycle = m_registry.CreateObject("Testlib.Second");
        ASSERT_TRUE(cycle);
    }
    EXPECT_EQ(m_registry.GetModule().GetObjectCount(), 0);
    EXPECT_TRUE(m_registry.CanUnloadNow());
}

TEST_F(ClassRegistryTest, AClosedGateRefusesEveryCreation)
{
    int gateCalls = 0;
    bool open = false;
    // The gate reads the variable by reference, so setting it to true later opens the gate without
    // installing it again.
    m_registry.SetCreationGate([&] {
        ++gateCalls;
        return open;
    });
    DispatchPtr object;
    EXPECT_EQ(m_registry.CreateObject(kFirst, object), CO_E_INITFAILED);
    EXPECT_FALSE(m_registry.CreateObject("Testlib.Second.1"));
    // The gate was asked once for each attempt, by identifier and by name.
    EXPECT_EQ(gateCalls, 2);
    open = true;
    EXPECT_TRUE(m_registry.CreateObject("Testlib.Second.1"));
}

TEST(GuidTest, ParsesOnlyTheBracedForm)
{
    const char* text = "{8CF906E9-66F8-4DD2-83B0-701071199DEA}";
    auto guid = Guid::Parse(text);
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->ToString(), text);
    // The bytes stand in the order of the text: the first is its first pair of digits, the last
    // its last pair.
    EXPECT_EQ(guid->bytes[0], 0x8C);
    EXPECT_EQ(guid->bytes[15], 0xEA);
    // In turn: empty, no closing brace, a plus for a hyphen, a G among the digits, and a hyphen
    // dropped with a digit added, which keeps the right length of 38 characters.
    for (const char* bad : {"", "{8CF906E9-66F8-4DD2-83B0-701071199DEA", "{8CF906E9-66F8-4DD2-83B0+701071199DEA}",
                            "{8CF906E9-66F8-4DD2-83B0-701071199DEG}", "{8CF906E966F8-4DD2-83B0-701071199DEAA}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Guid::Parse(bad));
    }
}

}  // namespace
}  // namespace qx
