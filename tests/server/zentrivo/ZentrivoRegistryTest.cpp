/*
 * Tests the library table, the creation of controls by name or class id, and the conditions for
 * unloading. Before each test the fixture installs TestControl factories, whose objects report
 * their coclass name through member 1; CoclassOf reads it back to show that a name led to the
 * right class. After each test the module must be free to unload, so a test has to drop its
 * references and locks before it returns.
 */
#include <gtest/gtest.h>

#include "platform/automation/DispatchDriver.h"
#include "server/zentrivo/CZentrivoApp.h"
#include "server/zentrivo/ZentrivoLib.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/server/zentrivo/TestControl.h"

namespace {

using qx::DispatchDriver;
using qx::DispatchPtr;

std::string CoclassOf(const DispatchPtr& object)
{
    DispatchDriver driver;
    driver.AttachDispatch(object);
    qx::Variant result;
    driver.InvokeHelper(1, {}, &result);
    const std::u16string name = result.GetBStr();
    return std::string(name.begin(), name.end());
}

class ZentrivoRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { qx::test::InstallTestFactories(); }
    void TearDown() override
    {
        // The test body's locals are already destroyed here, so a false answer means that
        // something outside the body still holds an object or a lock.
        EXPECT_TRUE(DllCanUnloadNow());
        CZentrivoApp::Instance().EndLibrary();
    }
};

TEST_F(ZentrivoRegistryTest, TheTableHoldsTheLibrarysFacts)
{
    EXPECT_EQ(ZentrivoLib.name, "ZentrivoLib");
    EXPECT_EQ(ZentrivoLib.typeDescriptions, 26);
    EXPECT_EQ(ZentrivoLib.locale, 1033);
    EXPECT_EQ(ZentrivoLib.moduleName, "Zentrivo.DLL");
    const ZentrivoCoclass* list = FindZentrivoCoclass("ActiveList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ZentrivoProgId(*list), "Zentrivo.ActiveList.1");
    EXPECT_EQ(ZentrivoVersionIndependentProgId(*list), "Zentrivo.ActiveList");
    EXPECT_EQ(ZentrivoInterfaceName(*list), "IActiveList");
    EXPECT_EQ(ZentrivoEventInterfaceName(*list), "_IActiveListEvents");
    EXPECT_EQ(ZentrivoRegistry().GetClasses().size(), 9u);
    for (const ZentrivoCoclass& coclass : ZentrivoLib.coclasses)
        EXPECT_TRUE(qx::Guid::Parse(coclass.clsid)) << coclass.clsid;
}

TEST_F(ZentrivoRegistryTest, EachControlIsCreatedByEitherProgIdAndByItsClsid)
{
    for (const ZentrivoCoclass& coclass : ZentrivoLib.coclasses) {
        if (!coclass.control)
            continue;
        SCOPED_TRACE(std::string(coclass.name));
        for (const std::string& name :
             {ZentrivoProgId(coclass), ZentrivoVersionIndependentProgId(coclass), std::string(coclass.clsid)}) {
            DispatchDriver driver(name);
            ASSERT_TRUE(driver.IsValid()) << name;
            EXPECT_EQ(CoclassOf(driver.GetDispatch()), coclass.name);
        }
    }
    // The loop takes both the id and the expected name from the table; this literal pins one pair
    // independently of it.
    EXPECT_EQ(CoclassOf(ZentrivoRegistry().CreateObject("{9B414AE0-3066-4100-8AED-6BD19D31ECF5}")), "ActiveList");
}

TEST_F(ZentrivoRegistryTest, UnknownNamesAndTheRegistrarCreateNothing)
{
    for (const char* name : {"Zentrivo.Nope.1", "{00000000-0000-0000-0000-000000000000}", "", "Zentrivo.CompReg.1"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ZentrivoRegistry().CreateObject(name));
        DispatchDriver driver(name);
        EXPECT_FALSE(driver.IsValid());
        // A driver without an object must answer false rather than throw.
        EXPECT_NO_THROW(EXPECT_FALSE(driver.CallBool(1)));
    }
    qx::RefPtr<qx::ClassFactory> factory;
    EXPECT_EQ(DllGetClassObject(qx::Guid{}, factory), qx::CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(ZentrivoRegistryTest, TheLibraryMayEndOnlyWhenEveryReferenceAndLockIsGone)
{
    EXPECT_TRUE(DllCanUnloadNow());
    DispatchPtr object = ZentrivoRegistry().CreateObject("Zentrivo.ActiveDbObject.1");
    ASSERT_TRUE(object);
    EXPECT_FALSE(DllCanUnloadNow());
    // The copy is a second reference to the same object, so resetting the first one must not yet
    // allow unloading.
    DispatchPtr second = object;  // as GetDispatch hands out
    object.Reset();
    EXPECT_FALSE(DllCanUnloadNow());
    second.Reset();
    EXPECT_TRUE(DllCanUnloadNow());

    qx::RefPtr<qx::ClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(qx::Guid::FromText("{F1880AE3-16F4-4523-B971-F143CDFAAC51}"), factory), qx::S_OK);
    // The factory stays held through the last check of this block, so only the lock may block
    // unloading, not the factory reference.
    factory->LockServer(true);
    EXPECT_FALSE(DllCanUnloadNow());
    factory->LockServer(false);
    EXPECT_TRUE(DllCanUnloadNow());

    // Each object is a temporary that goes before the next pass, so the count must be back at 0.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(ZentrivoRegistry().CreateObject("Zentrivo.ActiveList.1"));
    EXPECT_EQ(ZentrivoModule().GetObjectCount(), 0);
    EXPECT_TRUE(DllCanUnloadNow());
}

}  // namespace
