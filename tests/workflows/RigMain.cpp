// The main function of every workflow test program: the program's own application object
// (as main() makes it) for the whole test program, and every modal scripted, so that a
// modal nobody expected fails the test instead of waiting for a user.
#include <gtest/gtest.h>

#include <memory>

#include "app/program/Program.h"
#include "tests/workflows/Rig.h"
#include "uikit/ModalHost.h"
#include "uikit/UiApplication.h"

namespace {

class ProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "Quorvantix";
        static char* argv[] = {name, nullptr};
        m_pApp = qx::program::MakeApplication(argc, argv);
        qx::ui::ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << what; });
    }
    void TearDown() override
    {
        qx::ui::ModalHost::EndScript();
        qx::workflow::FlushGrabs();
        m_pApp.reset();
    }

private:
    std::unique_ptr<qx::ui::UiApplication> m_pApp;
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);
    return RUN_ALL_TESTS();
}
