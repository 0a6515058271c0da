/*
 * Fills the panel tests' database and stands a real panel up over it. FillPanelDatabase is handed
 * to OpenFile in SetUp, and the panel is made after that, so the order in SetUp matters and
 * TearDown goes backwards through it. Tests then pick a job with Load, change the model with Edit
 * or MoveAll, send requests through the message hub, and compare the local template text with the
 * server's.
 */
#include "tests/app/editorpanel/PanelFixture.h"

#include <cstring>

#include "app/editcmds/CGraphTextCommand.h"
#include "app/editor/CGraphComponentTextReader.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CDirtyFlags.h"
#include "app/ui/dbclient/IFileManager.h"
#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/model/CProductConf.h"
#include "core/persist/CPerDatabase.h"

namespace qx::test {

namespace {

// Adds a template and an order of the same name, the order pointing to the template by that name.
// A failed ASSERT leaves only this helper, so the caller goes on with its next job.
void AddJob(CPerDatabase& db, const char* name, const std::string& text, const char* parameterSet)
{
    ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", name));
    auto* order = new COrder(&db);
    order->SetTemplateName(name);
    // Null leaves the parameter name unset, as for Bare; NoSet instead names a set, PX.
    if (parameterSet)
        order->SetParameterName(parameterSet);
    order->SetConfigName("C1");
    ASSERT_TRUE(db.InsertEntry(order, "Order", name));
}

}  // namespace

void FillPanelDatabase(CPerDatabase& db)
{
    FillKnownDatabase(db);
    // P1 with a second index level.
    auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "P1"));
    ASSERT_NE(set, nullptr);
    auto second = set->NewParameter();
    ASSERT_TRUE(second->SetAttribute("LineWidth", "300"));
    ASSERT_TRUE(set->SetParameter(std::move(second), 2));
    ASSERT_TRUE(set->SetAttribute("MaxUsedIndex", "2"));
    for (const char* name : {"C2", "B0"}) {
        auto* conf = new CProductConf(&db);
        conf->SetHeadName("H1");
        ASSERT_TRUE(db.InsertEntry(conf, "Product", name));
    }
    const std::string rect = "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";
    // Back is written first with number 1 but sequence 2, Front second with number 2 but sequence
    // 1, so text order and sequence order disagree.
    AddJob(db, "L3",
           LayerText("Back", 1, 2) + "\n" + LayerText("Front", 2, 1) + "\n" + LayerText("Default Layer", 0, 3, true) +
               "\n" + rect,
           "P1");
    AddJob(db, "Plain", rect, "P1");
    AddJob(db, "NoSet", LayerText("Default Layer", 0, 1, true) + "\n" + rect, "PX");
    AddJob(db, "Bare", rect, nullptr);
    AddJob(db, "Empty", "", "P1");
}

void PanelTest::SetUp()
{
    ClientFixture::SetUp();
    own = std::make_unique<FixtureServices>(Client(), hooks->uiHooks);
    SetAppProfile(&profile);
    qx::editor::RegisterComponentTextReader();
    OpenFile(FillPanelDatabase);
    BindFileSide();
    ASSERT_TRUE(Client().SetDefault("Head", "H1", false));
    panel = std::make_unique<TestPanel>(Services());
    panel->resize(1024, 768);
    panel->OnInitDialog();
    // Registered last, because the handler goes straight to panel, which must exist and be
    // initialised when a message arrives.
    target = qx::ui::MessageHub::Instance().Register(
        [this](unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) { return panel->OnShellMessage(msg, wParam, lParam); });
}

void PanelTest::TearDown()
{
    // The hub's handler uses panel, so it goes before the panel does.
    qx::ui::MessageHub::Instance().Unregister(target);
    panel.reset();
    // An answer still queued means an expected dialog never came up; this is checked before Reset
    // clears the queue.
    EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
    qx::ui::ModalHost::Reset();
    SetAppProfile(nullptr);
    own.reset();
    ClientFixture::TearDown();
}

void PanelTest::Load(const std::string& job)
{
    Client().SetActualJobName(job);
    panel->GetDirtyFlags().Set(CLayoutEditGraphDialog::kFlagContent);
    panel->ReloadTemplate();
}

void PanelTest::MoveAll(int dx)
{
    std::vector<qx::diagram::Node*> all;
    for (const auto& node : panel->GetModel().GetNodes())
        all.push_back(node.get());
    panel->GetController()->SelectComponents(all);
    ASSERT_TRUE(panel->GetController()->CreateMoveCommand(dx, 0));
}

void PanelTest::Edit(bool text)
{
    if (!text) {
        MoveAll(1000);
        return;
    }
    auto command = std::make_unique<CGraphTextCommand>(panel->GetModel());
    for (const auto& node : panel->GetModel().GetNodes())
        command->AddNode(node.get());
    command->SetMode(CGraphTextCommand::kModeField);
    ASSERT_EQ(panel->GetModel().Do(std::move(command)), nullptr);
}

std::string PanelTest::LocalText(const std::string& name)
{
    // A missing entry, one of another type and a null string all give the placeholder, while an
    // empty template gives an empty string.
    auto* layout = dynamic_cast<CTemplate*>(local.GetEntry("Template", name.c_str()));
    return layout && layout->GetTemplateString() ? layout->GetTemplateString() : "<none>";
}

std::string PanelTest::ServerText(const std::string& name)
{
    return ServerProperty(*fileControl, "Template", name, "TemplateString");
}

std::intptr_t PanelTest::Send(unsigned msg, std::intptr_t lParam)
{
    return qx::ui::MessageHub::Instance().Send(target, msg, 0, lParam);
}

}  // namespace qx::test
