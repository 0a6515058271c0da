// Renames of entries and jobs on the server and locally.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/orders/COrder.h"
#include "core/templatetext/CTemplate.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"
#include "tests/support/TestFonts.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;

// The known database with a template no job uses and a job J4 that uses J1's template too.
void FillWithSharedTemplate(CPerDatabase& db)
{
    FillKnownDatabase(db);
    // The 13 is the length of the text, which is passed beside it and has to change with it.
    db.InsertEntry(new CTemplate(&db, "LINE(0,0:1,0)", 13), "Template", "T9");
    auto* order = new COrder(&db);
    // With J1's template named here, two jobs use it, which is what makes a rename of that
    // template refused.
    order->SetTemplateName("J1");
    order->SetParameterName("P1");
    order->SetConfigName("C1");
    db.InsertEntry(order, "Order", "J4");
}

// Runs the renames in two settings: against a file-backed server control, and against a simulated
// controller with the client set online. The way an entry is moved differs between the two, so the
// tests look at the calls as well as at the result.
class RenameTest : public ClientFixture {
protected:
    void OpenLocalFile()
    {
        OpenFile(FillWithSharedTemplate);
        BindFileSide();
    }
    void BindOnline()
    {
        OpenOnline();
        // The logo goes into the controller's database and into the local one, because a rename
        // needs the entry on both sides.
        sim->WithController([](sim::SimController& controller) { ASSERT_TRUE(AddTestLogo(controller.Database())); });
        ASSERT_TRUE(AddTestLogo(local));
        FillKnownDatabase(local);
        Client().SetDatabaseControl(DispatchPtr(onlineControl.Get()));
        Client().SetConnectionControl(DispatchPtr(onlineConnection.Get()));
        Client().SetDatabase(&local);
        Client().SetOnline(true);
    }
    // Looks straight into the controller's database, past the client and the recorded control, so
    // the answer does not depend on the code under test.
    bool OnSim(const char* category, const char* name)
    {
        bool found = false;
        sim->WithController(
            [&](sim::SimController& controller) { found = controller.Database().GetEntry(category, name) != nullptr; });
        return found;
    }
    std::string File(std::string_view category, const char* name, std::string_view property)
    {
        return ServerProperty(*fileControl, category, name, property);
    }
};

TEST_F(RenameTest, RenameEntryCodes)
{
    OpenLocalFile();
    CDatabaseClient& client = Client();
    // Without a local database the answer is a failure and not a bad name, since no name can be
    // looked up.
    client.SetDatabase(nullptr);
    EXPECT_EQ(client.RenameEntry("Template", "T9", "T8"), CDatabaseClient::kRenameFailed);
    client.SetDatabase(&local);
    EXPECT_EQ(client.RenameEntry("Template", "T5", "T8"), CDatabaseClient::kRenameBadName) << "no such template";
    EXPECT_EQ(client.RenameEntry("Template", "T9", "J2"), CDatabaseClient::kRenameBadName) << "the name is taken";
    EXPECT_EQ(client.RenameEntry("Template", "T9", ""), CDatabaseClient::kRenameBadName);
    // None of the refusals above reached the server: a missing entry, a taken name and an empty
    // name are all found out locally.
    EXPECT_TRUE(fileControl->Calls().empty());

    // Renaming the template would leave J4 with a name that no longer exists, so it is refused and
    // both sides keep J1.
    EXPECT_EQ(client.RenameEntry("Template", "J1", "T8"), CDatabaseClient::kRenameShared) << "J1 and J4 use it";
    EXPECT_NE(local.GetEntry("Template", "J1"), nullptr);
    EXPECT_EQ(File("Template", "J1", "TemplateString"), "Time(hh:mm,\"t\") Prompt(5,\"abc\",\"p\")");

    EXPECT_EQ(client.RenameEntry("Template", "T9", "T8"), CDatabaseClient::kRenameDone);
    EXPECT_EQ(local.GetEntry("Template", "T9"), nullptr);
    EXPECT_NE(local.GetEntry("Template", "T8"), nullptr);
    EXPECT_EQ(File("Template", "T8", "TemplateString"), "LINE(0,0:1,0)");
    EXPECT_EQ(File("Template", "T9", "TemplateString"), "<none>");
    // On a file the server does the rename itself in one call; compare the online case, where the
    // entry is stored anew and the old one erased.
    EXPECT_EQ(fileControl->Calls("RenameW"), (Names{"RenameW(Template, T9, T8)"}));
}

// J2 has a template of its own name, so both move together and the job has to name the new
// template. A job moved alone would point to a template that is gone.
TEST_F(RenameTest, AJobIsRenamedWithItsTemplate)
{
    OpenLocalFile();
    ASSERT_EQ(Client().RenameEntry("Order", "J2", "J7"), CDatabaseClient::kRenameDone);
    EXPECT_EQ(File("Job", "J7", "Template"), "J7");
    EXPECT_EQ(File("Template", "J7", "TemplateString"), "Prompt(5,\"abc\")");
    EXPECT_EQ(File("Job", "J2", "Template"), "<none>");
    EXPECT_EQ(File("Template", "J2", "TemplateString"), "<none>");
    auto* order = dynamic_cast<COrder*>(local.GetEntry("Order", "J7"));
    ASSERT_NE(order, nullptr);
    EXPECT_STREQ(order->GetTemplateName(), "J7");
    EXPECT_NE(local.GetEntry("Template", "J7"), nullptr);
    EXPECT_EQ(local.GetEntry("Order", "J2"), nullptr);
    EXPECT_EQ(local.GetEntry("Template", "J2"), nullptr);
    // Stored under the new names before the old ones went.
    const Names calls = fileControl->Calls();
    // A call that was not made gets the position behind the last one, so a missing store fails the
    // comparison below.
    const auto position = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    EXPECT_LT(position("InsertDbObjectW(<object>, Order, J7, 1, 0, 1)"), position("EraseEntryW(Order, J2)"));
    EXPECT_LT(position("InsertDbObjectW(<object>, Template, J7, 1, 0, 1)"), position("EraseEntryW(Template, J2)"));
}

// The new entry is stored before the old one is erased, so a break between the two leaves a copy
// too many and not a lost entry.
TEST_F(RenameTest, OnlineAnEntryIsMovedByHandNewNameFirst)
{
    BindOnline();
    ASSERT_TRUE(OnSim("Logo", "lg"));
    EXPECT_EQ(Client().RenameEntry("Logo", "lg", "lg2"), CDatabaseClient::kRenameDone);
    EXPECT_TRUE(OnSim("Logo", "lg2"));
    EXPECT_FALSE(OnSim("Logo", "lg"));
    EXPECT_NE(local.GetEntry("Logo", "lg2"), nullptr);
    EXPECT_EQ(local.GetEntry("Logo", "lg"), nullptr);
    EXPECT_EQ(onlineControl->Calls("EraseEntryW"), (Names{"EraseEntryW(Logo, lg)"}));
}

TEST_F(RenameTest, OnlineARefusedStoreKeepsTheOldEntry)
{
    BindOnline();
    // The controller refuses the store. The erase must then not be sent, and the local database
    // has to keep the old name as well.
    sim->SetReadyAnswer(":0 E10101 refused");
    EXPECT_EQ(Client().RenameEntry("Logo", "lg", "lg2"), CDatabaseClient::kRenameFailed);
    EXPECT_TRUE(OnSim("Logo", "lg"));
    EXPECT_FALSE(OnSim("Logo", "lg2"));
    EXPECT_NE(local.GetEntry("Logo", "lg"), nullptr);
    EXPECT_EQ(local.GetEntry("Logo", "lg2"), nullptr);
    EXPECT_TRUE(onlineControl->Calls("EraseEntryW").empty());
}

TEST_F(RenameTest, OnlineARefusedJobRenameKeepsTheJobEverywhere)
{
    BindOnline();
    // The controller's J2 with a template of its own name, as the client keeps jobs.
    sim->WithController([](sim::SimController& controller) {
        CPerDatabase& db = controller.Database();
        db.InsertEntry(new CTemplate(&db, "LINE(0,0:4,0)", 13), "Template", "J2");
        // The job has to name the template put in above, or the rename would have no template of
        // the job's own name to move on the controller.
        db.GetEntry("Order", "J2")->SetAttribute("Template", "J2");
    });
    sim->SetReadyAnswer(":0 E10101 refused");
    EXPECT_FALSE(Client().RenameJob("Order", "J2", "J7"));
    EXPECT_TRUE(OnSim("Order", "J2"));
    EXPECT_TRUE(OnSim("Template", "J2"));
    EXPECT_FALSE(OnSim("Order", "J7"));
    EXPECT_NE(local.GetEntry("Order", "J2"), nullptr);
    EXPECT_EQ(local.GetEntry("Order", "J7"), nullptr);

    // The template refused after the job was taken: the job under the new name goes again.
    onlineControl->Clear();
    // Refuses the store of the template alone, so the job has already arrived as J7 when the
    // rename fails. It has to be taken back, which is the single erase expected below; J2 must not
    // be erased.
    onlineControl->RefuseCallsStarting("InsertDbObjectW(<object>, Template, J7,");
    EXPECT_FALSE(Client().RenameJob("Order", "J2", "J7"));
    EXPECT_TRUE(OnSim("Order", "J2"));
    EXPECT_TRUE(OnSim("Template", "J2"));
    EXPECT_FALSE(OnSim("Order", "J7"));
    EXPECT_EQ(onlineControl->Calls("EraseEntryW"), (Names{"EraseEntryW(Order, J7)"}));

    // A new recorder around the same inner control drops the refusal and the old calls, while the
    // controller keeps its content. The rename that now succeeds shows that the two failures left
    // J2 complete.
    onlineControl = MakeRef<RecordingControl>(RecordingControl::Kind::Database, onlineControl->Inner());
    Client().SetDatabaseControl(DispatchPtr(onlineControl.Get()));
    EXPECT_TRUE(Client().RenameJob("Order", "J2", "J7"));
    EXPECT_TRUE(OnSim("Order", "J7"));
    EXPECT_TRUE(OnSim("Template", "J7"));
    EXPECT_FALSE(OnSim("Order", "J2"));
    EXPECT_FALSE(OnSim("Template", "J2"));
    EXPECT_NE(local.GetEntry("Order", "J7"), nullptr);
}

}  // namespace
}  // namespace qx::test
