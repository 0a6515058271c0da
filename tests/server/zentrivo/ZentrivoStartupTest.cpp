/*
 * Checks that creating one control is enough to make the host classes available by name in a
 * Database created afterwards. The control itself does nothing; only the creation through the
 * registry matters, so it has to come before the Database is asked for any class.
 */
#include <gtest/gtest.h>

#include "core/persist/Database.h"
#include "core/persist/PPersistent.h"
#include "server/zentrivo/CZentrivoApp.h"
#include "server/zentrivo/ZentrivoModule.h"

namespace {

class Nothing : public qx::Dispatch {
public:
    Nothing() : Dispatch(&ZentrivoModule()) {}
    qx::HRESULT Invoke(qx::DispId, uint16_t, std::span<qx::Variant>, qx::Variant*) override
    {
        return qx::DISP_E_MEMBERNOTFOUND;
    }
};

// This program calls no registration itself: the library's start-up alone makes
// the classes its hosts create by name available.
TEST(ZentrivoStartupTest, AfterTheFirstCreationEveryHostClassCreatesByName)
{
    ASSERT_TRUE(SetZentrivoFactory("ActiveList", [] { return qx::DispatchPtr(new Nothing); }));
    ASSERT_TRUE(ZentrivoRegistry().CreateObject("Zentrivo.ActiveList.1"));

    Database fresh;
    for (const char* name : {"COrder", "CTemplate", "CFont" /* CCFont */, "CLogo", "CConveyor", "CTrigger", "CProductConf",
                             "CInternalTime", "CScaleBitmap", "COrderMap", "CSequentialOrder", "CVectorChannelOrder",
                             "CParameterSet", "CNdYAGParameter", "CHead", "CParallelHead", "CTextString", "CScanner",
                             "CFocusShifter", "CCO2Parameter", "CSimpleParameter"}) {
        SCOPED_TRACE(name);
        auto object = fresh.CreateObject(name);
        ASSERT_NE(object, nullptr);
        // Comparing the object's own class name catches a name registered for the wrong class.
        EXPECT_STREQ(object->GetClassName(), name);
    }
    // The control above was a temporary and is already released when the library is asked to end.
    EXPECT_TRUE(CZentrivoApp::Instance().EndLibrary());
}

}  // namespace
