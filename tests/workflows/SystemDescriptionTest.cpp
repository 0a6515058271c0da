// The marking system's description on the configuration tab, driven as a plant engineer does:
// values changed on the system page of a database file on the PC are applied and stored in
// that file, while the controller stays connected beside it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include <fstream>
#include <sstream>

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/config/pages/CConfigurationPropertiesDialog.h"
#include "app/config/pages/CConfigurationQuorvantixDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "ctrlsim/SimDelivery.h"
#include "platform/sys/IniProfile.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "uikit/MessageBoxes.h"

namespace qx::workflow {
namespace {

using Files = CQuorvantixFileDialog;
using SystemPage = CConfigurationPropertiesDialog;
using ProgramPage = CConfigurationQuorvantixDialog;

std::string StoredText(const std::string& file, const char* category, const char* name)
{
    const std::unique_ptr<CPerDatabase> database = Rig::ReadDatabaseFile(file);
    const auto* entry = database ? dynamic_cast<const CTextString*>(database->GetEntry(category, name)) : nullptr;
    return entry ? std::string(entry->GetView()) : std::string();
}

// The PC's file has no controller address of its own (the page shows the address fields
// empty and disabled), so its stand-by time is applied without an address check, even
// while the controller is connected in the other pane.
TEST(SystemDescription, TheStandbyTimeOfAPcFileIsAppliedWhileTheControllerIsConnected)
{
    Rig::Options options;
    options.pcDatabase = true;
    options.fillPc = FillMarkingLine;
    Rig rig("system-page-pc-file-apply", options);
    // The lasers the page offers for a file come from the start folder's component files.
    std::string error;
    ASSERT_TRUE(qx::sim::WriteComponentFiles(rig.Home().Work() + "/comps", error)) << error;
    ASSERT_TRUE(rig.Start());
    rig.Tab(1);
    rig.Select(Control::Id(Files::IDC_LEFT_TREE), "Paper");  // the PC's pane in use
    ASSERT_TRUE(rig.WaitUntil([] { return !CDatabaseClient::GetInstance()->IsOnline(); }, "the PC's file chosen"));
    rig.Tab(4);
    rig.Click(Control::Id(CConfigurationBaseDialog::IDC_TAB_SYSTEM), "system-page");
    auto* standby = dynamic_cast<QLineEdit*>(rig.Find(Control::Id(SystemPage::IDC_STANDBY)));
    ASSERT_NE(standby, nullptr);
    ASSERT_TRUE(standby->isEnabled()) << "the stand-by time can be edited with the controller connected";
    const std::string wanted = standby->text().toStdString() + "1";
    rig.KeyTo(*standby, Qt::Key_End);
    rig.Type(Control::Id(SystemPage::IDC_STANDBY), "1", "standby-changed");
    rig.Click(Control::Text("Übernehmen"), "apply");
    for (const auto& modal : rig.Modals())
        EXPECT_EQ(modal.text.find("ungültig"), std::string::npos) << modal.text;
    std::string stored;
    rig.WaitUntil([&] {
        stored = StoredText(rig.PcDatabaseFile(), "Config", "STANDBY_DELAY");
        return stored == wanted;
    }, "the stand-by time in the PC's file");
    EXPECT_EQ(stored, wanted);
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A tick in "Verwenden" (password protection) that the user discards, with "Zurücksetzen" or
// by answering "Nein" when leaving the page, is gone from the page and is not switched on by
// the next change that is applied.
TEST(SystemDescription, ADiscardedPasswordProtectionStaysOff)
{
    Rig rig("program-page-protection-discarded");
    ASSERT_TRUE(rig.Start());
    const std::string passwords = rig.Home().ConfigFolder() + "/Quorvantix.sec";
    const std::string before = FileText(passwords);
    rig.Tab(4);
    rig.Click(Control::Id(CConfigurationBaseDialog::IDC_TAB_PROGRAM), "program-page");
    auto* protection = dynamic_cast<QCheckBox*>(rig.Find(Control::Id(ProgramPage::IDC_PROTECTION)));
    ASSERT_NE(protection, nullptr);
    ASSERT_FALSE(protection->isChecked());

    rig.Click(Control::Id(ProgramPage::IDC_PROTECTION), "tick-protection");
    rig.Answer(qx::ui::IDYES);  // "Wollen Sie die Änderungen wirklich verwerfen ?"
    rig.Click(Control::Id(ProgramPage::IDC_RESET), "reset");
    ASSERT_FALSE(protection->isChecked()) << "\"Zurücksetzen\" takes the tick back";
    EXPECT_FALSE(rig.Config()->GetProgramPage().GetDlgItem(ProgramPage::IDC_CHANGE_PASSWORD)->isEnabled());

    rig.Click(Control::Id(ProgramPage::IDC_PROTECTION), "tick-protection-again");
    rig.Answer(qx::ui::IDNO);  // "Sollen die Änderungen ... übernommen werden?"
    rig.Click(Control::Id(CConfigurationBaseDialog::IDC_TAB_INFO), "leave-unapplied");
    rig.Click(Control::Id(CConfigurationBaseDialog::IDC_TAB_PROGRAM), "program-page-again");
    EXPECT_FALSE(protection->isChecked()) << "leaving the page with \"Nein\" takes the tick back";

    rig.Click(Control::Id(ProgramPage::IDC_AUTOSAVE), "autosave-off");
    rig.Click(Control::Id(ProgramPage::IDC_APPLY), "apply");
    EXPECT_EQ(rig.Profile("Autosave", "Autosave", "1"), "0");
    EXPECT_EQ(FileText(passwords), before) << "the password protection was switched on";
}

// The window's place stored on a monitor that is gone: the program opens where it is seen.
TEST(SystemDescription, AWindowPlaceNoScreenShowsOpensOnTheScreen)
{
    Rig rig("window-place-off-screen");
    qx::platform::IniProfile(rig.Home().ProfilePath()).WriteProfileString("Resolution", "Position", "5000,4000");
    ASSERT_TRUE(rig.Start());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect seen = rig.Main().frameGeometry().intersected(screen->availableGeometry());
    EXPECT_GE(seen.width(), 100) << "the main window lies at " << rig.Main().x() << "," << rig.Main().y();
    EXPECT_GE(seen.height(), 50);
    EXPECT_EQ(rig.Main().size(), QSize(800, 600)) << "its size is kept";
}

}  // namespace
}  // namespace qx::workflow
