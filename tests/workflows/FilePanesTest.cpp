// The file manager's two panes as the user drives them: a file that cannot be opened leaves
// no database file open.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/TextCatalog.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "uikit/MessageBoxes.h"

namespace qx::workflow {
namespace {

using Files = CQuorvantixFileDialog;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Catalogue(int id)
{
    return qx::platform::TextCatalog::Instance().GetText(id);
}

std::string HeaderText(Rig& rig, bool left)
{
    CBanner* header = rig.Files() ? rig.Files()->Header(left) : nullptr;
    return header ? CStringWToUtf8(header->GetTextW()) : std::string("<no header>");
}

TEST(FilePanes, AFileThatCannotBeOpenedLeavesNoDatabaseFileOpen)
{
    Rig::Options options;
    options.pcDatabase = true;
    options.fillController = FillMarkingLine;
    Rig rig("file-not-opened-closes-the-open-one", options);
    ASSERT_TRUE(rig.Start());
    const std::string file = rig.PcDatabaseFile();
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(rig.Files()->HasFileDatabase());
    const std::string before = Bytes(file);
    const std::string emptyHeader = qx::appui::FormatText(11366, 0, "");
    ASSERT_NE(HeaderText(rig, true), emptyHeader) << "the open file is counted and dated";

    // "< Durchsuchen ... >": a file of the same extension that holds no database.
    const std::string notes = rig.Home().Work() + "/notiz.gz";
    std::ofstream(notes) << "keine Datenbank";
    rig.AnswerFile(notes);
    rig.Answer(qx::ui::IDOK);
    rig.Choose(Control::Id(Files::IDC_LEFT_LIST), Catalogue(16032), "browse-no-database");
    ASSERT_FALSE(rig.Modals().empty());
    EXPECT_EQ(rig.Modals().back().text, "Datenbank konnte nicht gelesen werden.");
    EXPECT_EQ(rig.Files()->GetFilePath(), "");
    EXPECT_FALSE(rig.Files()->HasFileDatabase()) << "a file database counts as open";
    EXPECT_EQ(HeaderText(rig, true), emptyHeader) << "the empty pane's header";

    // The controller goes as well: no database is open, the tabs that need one are closed.
    rig.Choose(Control::Id(Files::IDC_RIGHT_LIST), Catalogue(11328), "disconnect");
    EXPECT_EQ(rig.Query(Control::Id(qx::shell::ID_TAB_OPERATOR).In(&rig.Main())), nullptr)
        << "the operator tab is open without a database";
    rig.Tab(4);
    for (const int tab : {CConfigurationBaseDialog::IDC_TAB_PRODUCT, CConfigurationBaseDialog::IDC_TAB_HEAD,
                          CConfigurationBaseDialog::IDC_TAB_SYSTEM}) {
        SCOPED_TRACE(tab);
        EXPECT_EQ(rig.Query(Control::Id(tab)), nullptr) << "a configuration tab is open without a database";
    }
    rig.Tab(1);
    EXPECT_EQ(Bytes(file), before) << "the file open before was written";
}

}  // namespace
}  // namespace qx::workflow
