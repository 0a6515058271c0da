// The buttons of the tool windows and pages reach their own window: the second toolbar's
// New, the palette's text tool, the program settings page's "Übernehmen" and the product
// page's "Übernehmen" and "Zurücksetzen", each driven as a user drives it in the program
// main() composes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/config/pages/CConfigurationProductDialog.h"
#include "app/config/pages/CConfigurationPropertiesDialog.h"
#include "app/config/pages/CConfigurationQuorvantixDialog.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutNewTemplateDlg.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/shell/CLaserStatus.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "uikit/MessageBoxes.h"

namespace qx::workflow {
namespace {

using Toolbar = CGraphSecondToolbar;
using Palette = CGraphBitmapButtonToolbarDialog;

Rig::Options OnAMarkingLine()
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    return options;
}

std::string ActualJob()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client ? client->GetActualJobName() : std::string();
}

// Opens the job through the second toolbar's "Vorlage öffnen".
void OpenJob(Rig& rig, const std::string& job)
{
    rig.Tab(3);
    rig.AnswerDialog([&rig, job](QWidget&) {
        rig.Choose(Control::Id(CGraphLayoutOpenTemplateDlg::IDC_JOBS), job);
    }, 1);
    rig.Click(Control::Id(Toolbar::IDC_OPEN), "open-template");
    rig.WaitUntil([&] { return ActualJob() == job; }, "the actual job " + job);
}

TEST(Buttons, TheSecondToolbarsNewMakesANewTemplate)
{
    Rig rig("new-template", OnAMarkingLine());
    ASSERT_TRUE(rig.Start());
    OpenJob(rig, kJob);
    // "Vorlage erstellen" proposes the first free name; OK takes it.
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    ASSERT_FALSE(rig.Modals().empty());
    EXPECT_EQ(rig.Modals().back().text, typeid(CGraphLayoutNewTemplateDlg).name());
    EXPECT_EQ(ActualJob(), "Vorlage neu_1");
    // The job is the controller's now.
    bool onController = false;
    rig.WaitUntil([&] {
        rig.WithController([&](sim::SimController& controller) {
            onController = controller.Database().GetEntry("Order", "Vorlage neu_1") != nullptr;
        });
        return onController;
    }, "the new job on the controller");
    EXPECT_EQ(rig.PendingAnswers(), 0u);
}

TEST(Buttons, ThePalettesTextToolDrawsATextOnTheLayout)
{
    Rig rig("text-tool", OnAMarkingLine());
    ASSERT_TRUE(rig.Start());
    OpenJob(rig, kJob);
    CGraphModel& model = rig.Editor()->GetModel();
    const std::size_t before = model.GetNodes().size();
    rig.Click(Control::Id(Palette::IDC_TEXT), "text-tool");
    rig.DragOnLayout({-20, 20}, {0, 10}, "draw-text");
    rig.Type("Hallo", "type-text");
    rig.ClickOnLayout({25, -25}, "leave-text");
    std::size_t texts = 0;
    for (const auto& node : model.GetNodes())
        texts += dynamic_cast<CGraphTextFieldComponent*>(node.get()) != nullptr;
    EXPECT_EQ(model.GetNodes().size(), before + 1);
    EXPECT_EQ(texts, 1u);
}

TEST(Buttons, TheProgramPagesApplyWritesTheProfile)
{
    Rig rig("program-settings-apply", OnAMarkingLine());
    ASSERT_TRUE(rig.Start());
    rig.Tab(4);
    rig.Click(Control::Id(CConfigurationBaseDialog::IDC_TAB_PROGRAM), "program-page");
    ASSERT_EQ(rig.Profile("Autosave", "Autosave", "1"), "1");
    rig.Click(Control::Id(CConfigurationQuorvantixDialog::IDC_AUTOSAVE), "autosave-off");
    EXPECT_EQ(rig.Profile("Autosave", "Autosave", "1"), "1") << "nothing is written before \"Übernehmen\"";
    rig.Click(Control::Text("Übernehmen"), "apply");
    EXPECT_EQ(rig.Profile("Autosave", "Autosave", "1"), "0");
}

// The system page on the delivered controller: a changed stand-by time is applied and
// reaches the controller (its address and name came with it, so the checks pass).
TEST(Buttons, TheSystemPagesApplyStoresOnTheController)
{
    using Page = CConfigurationPropertiesDialog;
    Rig rig("system-settings-apply", OnAMarkingLine());
    ASSERT_TRUE(rig.Start());
    // The controller takes changes of its description only with its key switch open.
    rig.Sim().SetState("Key-switch open");
    rig.WaitUntil([] { return !CLaserStatus::Instance()->IsLaserOperable(); }, "the laser not operable");
    rig.Tab(4);
    rig.Click(Control::Id(CConfigurationBaseDialog::IDC_TAB_SYSTEM), "system-page");
    QWidget* standby = rig.Find(Control::Id(Page::IDC_STANDBY));
    ASSERT_NE(standby, nullptr);
    rig.KeyTo(*standby, Qt::Key_End);
    rig.KeyTo(*standby, Qt::Key_Backspace);
    rig.Type(Control::Id(Page::IDC_STANDBY), "1", "standby-601");
    rig.Click(Control::Text("Übernehmen"), "apply");
    for (const auto& modal : rig.Modals())
        EXPECT_EQ(modal.text.find("ungültig"), std::string::npos) << modal.text;
    std::string stored;
    rig.WaitUntil([&] {
        rig.WithController([&](sim::SimController& controller) {
            const auto* entry = dynamic_cast<const CTextString*>(controller.Database().GetEntry("Config", "STANDBY_DELAY"));
            stored = entry ? std::string(entry->GetView()) : std::string();
        });
        return stored == "601";
    }, "the stand-by time on the controller");
    EXPECT_EQ(stored, "601");
}

// The product page's "Übernehmen" and "Zurücksetzen" follow a real change only: a letter the
// start delay refuses puts its value back and leaves them off.
TEST(Buttons, TheProductPagesButtonsShowOnlyARealChange)
{
    using Product = CConfigurationProductDialog;
    Rig rig("product-page-buttons", OnAMarkingLine());
    ASSERT_TRUE(rig.Start());
    rig.Tab(4);
    rig.Click(Control::Id(CConfigurationBaseDialog::IDC_TAB_PRODUCT), "product-page");
    Product& page = rig.Config()->GetProductPage();
    rig.WaitUntil([&] { return page.GetEditedName() == "Ostvalen"; }, "the page shows the product \"Ostvalen\"");
    const auto buttons = [&] {
        const bool apply = page.GetDlgItem(Product::IDC_APPLY)->isEnabled();
        EXPECT_EQ(apply, page.GetDlgItem(Product::IDC_RESET)->isEnabled());
        return apply;
    };
    const std::string loaded = page.Item<QLineEdit>(Product::IDC_START)->text().toStdString();
    ASSERT_FALSE(buttons());
    rig.Type(Control::Id(Product::IDC_START), "x", "a-letter-in-the-start-delay");
    EXPECT_EQ(page.Item<QLineEdit>(Product::IDC_START)->text().toStdString(), loaded) << "refused";
    EXPECT_FALSE(buttons()) << "the restored value is no change";
    EXPECT_FALSE(page.HasChanges());
    rig.Type(Control::Id(Product::IDC_START), "5", "a-digit-in-the-start-delay");
    EXPECT_TRUE(buttons());
    rig.Answer(qx::ui::IDYES);
    rig.Click(Control::Id(Product::IDC_RESET), "reset");
    EXPECT_EQ(page.Item<QLineEdit>(Product::IDC_START)->text().toStdString(), loaded);
    EXPECT_FALSE(buttons());
}

}  // namespace
}  // namespace qx::workflow
