#pragma once
#include <gtest/gtest.h>

#include "core/persist/PathHelpers.h"
#include "platform/automation/DispatchDriver.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/zentrivo/CZentrivoApp.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/support/TestSupport.h"

namespace qx::test {

// Objects created by ProgID as hosts do, the data root in a fresh folder, and the
// library ended again at the end with nothing left alive.
class DbObjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDataRoot(m_dir.file("data"));
        RegisterDbObjectControls();
        m_driver.CreateDispatch("Zentrivo.ActiveDbObject.1");
        ASSERT_TRUE(m_driver.IsValid());
        m_pHolder = dynamic_cast<CActiveDbObject&>(*m_driver.GetDispatch()).GetHolder();
    }
    void TearDown() override
    {
        m_driver.ReleaseDispatch();
        EXPECT_TRUE(DllCanUnloadNow());
        CZentrivoApp::Instance().EndLibrary();
        SetDataRoot("");
    }

    std::string Dump() const
    {
        std::string temp;
        GetTempDirectory(temp);
        return ReadAll(temp + "/~import");
    }

    TempDir m_dir;
    DispatchDriver m_driver;
    CDbObjectHolder* m_pHolder = nullptr;
};

}  // namespace qx::test
