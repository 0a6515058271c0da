// Password protection as a plant sets it up and an operator meets it: passwords for levels 1
// and 2 given on the program page, the program started again and entered with an empty
// password (level 0). The operator marks; the editor stays closed; the window says the level.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QWidget>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/config/pages/CConfigurationQuorvantixDialog.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/access/CChangePassDlg.h"
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "uikit/MessageBoxes.h"

namespace qx::workflow::access_levels {
namespace {

using ProgramPage = CConfigurationQuorvantixDialog;
using Production = COperationControlDialog;

std::int64_t Counted(const Rig& rig)
{
    std::int64_t count = -1;
    rig.WithController([&](sim::SimController& c) { count = c.PrintCounter(); });
    return count;
}

// "Passwort ändern": the level chosen by its entry, the password typed twice; the dialog's
// entries go to `entries`.
void ChangePassword(Rig& rig, const std::string& level, const std::string& password,
                    std::vector<std::string>* entries = nullptr)
{
    rig.AnswerDialog([&rig, level, password, entries](QWidget& dialog) {
        if (auto* box = dynamic_cast<QComboBox*>(rig.Find(Control::Id(CChangePassDlg::IDC_LEVEL).In(&dialog))))
            for (int i = 0; entries && i < box->count(); ++i)
                entries->push_back(box->itemText(i).toStdString());
        rig.Choose(Control::Id(CChangePassDlg::IDC_LEVEL).In(&dialog), level);
        rig.Type(Control::Id(CChangePassDlg::IDC_PASSWORD).In(&dialog), password);
        rig.Type(Control::Id(CChangePassDlg::IDC_REPETITION).In(&dialog), password);
    });
    rig.Answer(qx::ui::IDOK);  // "Passwort erfolgreich geändert"
    rig.Click(Control::Id(ProgramPage::IDC_CHANGE_PASSWORD), "change-password-" + level);
}

// The program page: protection on, passwords for levels 2 and 1, applied. The levels the
// change dialog offered go to `entries`.
void ProtectWithPasswords(Rig& rig, std::vector<std::string>* entries = nullptr)
{
    rig.Tab(4);
    rig.Click(Control::Id(CConfigurationBaseDialog::IDC_TAB_PROGRAM), "program-page");
    rig.Click(Control::Id(ProgramPage::IDC_PROTECTION), "tick-protection");
    ChangePassword(rig, "Ebene 2", "Meister2", entries);
    ChangePassword(rig, "Ebene 1", "Schicht1");
    rig.Click(Control::Id(ProgramPage::IDC_APPLY), "apply");
}

void WriteRights(const Rig& rig, const std::string& xml)
{
    std::ofstream(rig.Home().ConfigFolder() + "/AccessRights.xml") << xml;
}

// Whether a message box since the start showed the text.
bool Shown(const Rig& rig, const std::string& text)
{
    for (const auto& modal : rig.Modals())
        if (modal.text.find(text) != std::string::npos)
            return true;
    return false;
}

// One of the main window's tabs (7103 "Datei", 7111 "Laser-Betrieb", 7117 "Vorlage",
// 7113 "Konfiguration") offered.
bool TabEnabled(const Rig& rig, int id)
{
    return rig.Query(Control::Id(id)) != nullptr;
}

std::string Caption(const Rig& rig)
{
    return rig.Main().windowTitle().toStdString();
}

// Level 0 without a rights file denies editing templates only: the operator's tab works and
// START marks the job once; "Vorlage" is closed; the caption names the level.
TEST(AccessLevels, TheOperatorAtLevelZeroMarks)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("access-level-zero-operator-marks", options);
    ASSERT_TRUE(rig.Start());
    std::vector<std::string> levels;
    ProtectWithPasswords(rig, &levels);
    // Without a rights file neither the level-0 nor the level-3 password can be set.
    EXPECT_EQ(levels, (std::vector<std::string>{"Ebene 1", "Ebene 2"}));

    rig.LogInAtStart("");
    ASSERT_TRUE(rig.Restart(false));
    EXPECT_NE(Caption(rig).find("Zugangsebene 0"), std::string::npos) << Caption(rig);
    EXPECT_FALSE(TabEnabled(rig, qx::shell::ID_TAB_LAYOUT)) << "level 0 may not edit templates";
    ASSERT_TRUE(TabEnabled(rig, qx::shell::ID_TAB_OPERATOR)) << Rig::DescribeControls(&rig.Main());
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), kJob);
    rig.Click(Control::Text("Markieren"));
    rig.Click(Control::Id(Production::IDC_START), "START");
    rig.WaitUntil([&] { return Counted(rig) == 1; }, "the controller counts one marking");
    rig.WaitUntil([&] { return rig.Query(Control::Id(Production::IDC_START)) != nullptr; }, "START offered again");
    rig.Settle(300ms);
    EXPECT_EQ(Counted(rig), 1) << "START marks once";
    EXPECT_TRUE(rig.Faults().empty());
}

// A rights file damaged on the way (cut off in the middle) is reported after the log-in,
// and none of what it says holds: its grant of template editing at level 0 neither.
TEST(AccessLevels, ADamagedRightsFileIsReportedAndGivesTheBuiltInRights)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("access-damaged-rights-file", options);
    ASSERT_TRUE(rig.Start());
    ProtectWithPasswords(rig);

    rig.LogInAtStart("");
    rig.Answer(qx::ui::IDOK);  // the report
    ASSERT_TRUE(rig.Restart(false, [&] {
        WriteRights(rig, "<AccessRights><Level0><TplEdit>true</TplEdit></Level0><Level1><VarChange>fal");
    }));
    EXPECT_TRUE(Shown(rig, "Es gelten die eingebauten Rechte.")) << "the damaged file is reported";
    EXPECT_TRUE(Shown(rig, "AccessRights.xml"));
    EXPECT_NE(Caption(rig).find("Zugangsebene 0"), std::string::npos) << Caption(rig);
    EXPECT_FALSE(TabEnabled(rig, qx::shell::ID_TAB_LAYOUT)) << "the damaged file's grant holds";
    EXPECT_TRUE(TabEnabled(rig, qx::shell::ID_TAB_OPERATOR));
    EXPECT_EQ(rig.PendingAnswers(), 0u);
}

// With the level-0 password asked at start and the level-3 password editable (both from the
// rights file), "Passwort ändern" offers all four levels in order.
TEST(AccessLevels, TheChangeDialogOffersTheLevelsTheRightsFileOpens)
{
    Rig rig("access-change-dialog-levels");
    WriteRights(rig, "<AccessRights><Level0><Password>true</Password></Level0>"
                     "<Level3><EditPassword>true</EditPassword></Level3></AccessRights>");
    ASSERT_TRUE(rig.Start());
    std::vector<std::string> levels;
    ProtectWithPasswords(rig, &levels);
    EXPECT_EQ(levels, (std::vector<std::string>{"Ebene 0", "Ebene 1", "Ebene 2", "Ebene 3"}));
    // Started again, the level-0 password of a first start opens level 0 and nothing else.
    rig.LogInAtStart("4848");
    ASSERT_TRUE(rig.Restart(false));
    EXPECT_NE(Caption(rig).find("Zugangsebene 0"), std::string::npos) << Caption(rig);
}

}  // namespace
}  // namespace qx::workflow::access_levels
