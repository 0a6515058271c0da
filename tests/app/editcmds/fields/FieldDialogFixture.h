#pragma once
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <string>
#include <utility>
#include <vector>

#include "app/editcmds/fields/FieldDialogBase.h"
#include "core/persist/CPerDatabase.h"
#include "platform/sys/Faults.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/TestFonts.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {

// The dialogs draw their previews over a database with a stroke font and hand the job
// variables they set to a recording sink.
class FieldDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::ui::ModalHost::Reset();
        AddTickFont(database);
        auto& services = qx::editcmds::GetFieldDialogServices();
        services.database = [this] { return &database; };
        services.fontPool = [] { return nullptr; };
        services.setJobVariable = [this](const std::string& name, const std::string& value) {
            jobVariables.emplace_back(name, value);
        };
        // A button whose command the dialog does not handle is reported as a fault.
        previousWatcher = qx::platform::SetFaultWatcher([this](const std::string& line) { faults.push_back(line); });
    }
    void TearDown() override
    {
        qx::platform::SetFaultWatcher(std::move(previousWatcher));
        EXPECT_EQ(faults, std::vector<std::string>{});
        qx::editcmds::ResetFieldDialogServices();
        EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
        qx::ui::ModalHost::Reset();
    }

    // Runs the dialog; `drive` acts on it while shown, then `press` is pressed.
    static int Run(qx::ui::IdDialog& dialog, std::function<void(QWidget&)> drive, int press = qx::ui::IDOK)
    {
        qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{press, {}, std::move(drive)});
        return dialog.DoModal();
    }
    // Presses a button of the shown dialog, answering the message box it brings with OK;
    // the text of that box.
    static std::string PressExpectingMessage(QWidget& shown, int id)
    {
        const std::size_t before = qx::ui::ModalHost::Log().size();
        qx::ui::ModalHost::Expect(qx::ui::IDOK);
        FindControl<QPushButton>(&shown, id)->click();
        const auto& log = qx::ui::ModalHost::Log();
        return log.size() > before ? log.back().text : "<no message>";
    }
    static std::string LastMessage()
    {
        const auto& log = qx::ui::ModalHost::Log();
        return log.empty() ? std::string() : log.back().text;
    }

    CPerDatabase database;
    std::vector<std::pair<std::string, std::string>> jobVariables;
    std::vector<std::string> faults;
    qx::platform::FaultWatcher previousWatcher;
};

}  // namespace qx::test
