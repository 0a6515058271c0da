// New jobs and whole jobs stored: CreateJob, NewJob, StoreJob.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include "core/graphics/fonts/CFontPool.h"
#include "core/orders/COrder.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;
using ui::ModalHost;

constexpr const char* kText = "LINE(0,0:1,0)";
// What the order answers for a position it read as x = y = 0 without rotation.
constexpr const char* kZeroPosition = "x=0,y=0,r=0.000000,sx=1.000000,sy=1.000000";

class JobsTest : public ClientFixture {
protected:
    // Fills the local database separately from the simulator's own, so a test can tell what
    // changed here from what reached the controller. LocalText and LocalOrder read the one, Sim
    // the other.
    void BindOnline()
    {
        OpenOnline();
        FillKnownDatabase(local);
        Client().SetDatabaseControl(DispatchPtr(onlineControl.Get()));
        Client().SetConnectionControl(DispatchPtr(onlineConnection.Get()));
        Client().SetDatabase(&local);
        Client().SetOnline(true);
    }
    COrder* LocalOrder(const char* name) { return dynamic_cast<COrder*>(local.GetEntry("Order", name)); }
    std::string LocalText(const char* name)
    {
        const auto* templ = dynamic_cast<const CTemplate*>(local.GetEntry("Template", name));
        return templ ? (templ->GetTemplateString() ? templ->GetTemplateString() : "") : "<none>";
    }
    std::string File(std::string_view category, const char* name, std::string_view property)
    {
        return ServerProperty(*fileControl, category, name, property);
    }
    // A property of an entry of the simulator's own database.
    std::string Sim(const char* category, const char* name, std::string_view property)
    {
        std::string value = "<none>";
        // The lambda writes to a local by reference, which relies on it having run by the time the
        // call returns.
        sim->WithController([&](sim::SimController& controller) {
            if (const PPersistent* entry = controller.Database().GetEntry(category, name))
                if (!entry->GetAttribute(property, value))
                    value = "<none>";
        });
        return value;
    }
};

// --- CreateJob -----------------------------------------------------------------------------------------

TEST_F(JobsTest, CreateJobMakesTheJobAndItsTemplateLocallyAndOnTheServer)
{
    OpenFile();
    BindFileSide();
    // Offered through the model hook, so that the test can recognise it by its address in the new
    // order.
    CSysFontPool pool(&local);
    hooks->model.fontPool = &pool;
    // Placed before CreateJob, so that it records each property the client sets on the objects it
    // makes.
    ScopedDbObjectLog objects;
    ASSERT_TRUE(Client().CreateJob("J9", "P1", "C1", kText));

    COrder* order = LocalOrder("J9");
    ASSERT_NE(order, nullptr);
    EXPECT_STREQ(order->GetConfigName(), "C1");
    EXPECT_STREQ(order->GetParameterName(), "P1");
    EXPECT_STREQ(order->GetTemplateName(), "J9");
    EXPECT_EQ(order->GetFontPool(), &pool) << "offline the editor's fonts";
    EXPECT_TRUE(order->IsPrepared());
    EXPECT_EQ(LocalText("J9"), kText);
    // The exact order is part of the expectation: configuration, parameter and template name come
    // before the database pointer, and the position comes last.
    EXPECT_EQ(objects.log.Calls("SetPropertyW"),
              (Names{"SetPropertyW(Config, C1)", "SetPropertyW(Parameter, P1)", "SetPropertyW(Template, J9)",
                     "SetPropertyW(DbPointer, true)", "SetPropertyW(JobPosition, x=0,y=0,r=0)"}));
    EXPECT_EQ(objects.log.Calls("SetPropertyFromPtr"),
              (Names{std::string("SetPropertyFromPtr(TemplateString, ") + kText + ")"}));
    // The template goes before the job that names it, so a refusal of the template can stop the
    // job from being sent.
    EXPECT_EQ(fileControl->Calls("InsertDbObjectW"), (Names{"InsertDbObjectW(<object>, Template, J9, 1, 0, 1)",
                                                            "InsertDbObjectW(<object>, Job, J9, 1, 0, 1)"}));

    EXPECT_EQ(File("Job", "J9", "Config"), "C1");
    EXPECT_EQ(File("Job", "J9", "Parameter"), "P1");
    EXPECT_EQ(File("Job", "J9", "Template"), "J9");
    // The position was sent as x=0,y=0,r=0 without scales; the order completes it with scales of
    // 1.
    EXPECT_EQ(File("Job", "J9", "JobPosition"), kZeroPosition);
    EXPECT_EQ(File("Template", "J9", "TemplateString"), kText);
}

TEST_F(JobsTest, OnlineTheJobGoesToTheControllerWithoutTheEditorsFonts)
{
    BindOnline();
    CSysFontPool pool(&local);
    hooks->model.fontPool = &pool;
    ASSERT_TRUE(Client().CreateJob("J9", "P1", "C1", kText));
    ASSERT_NE(LocalOrder("J9"), nullptr);
    EXPECT_EQ(LocalOrder("J9")->GetFontPool(), nullptr);
    // The pool is not even asked for, so the null above does not come from a pool that was fetched
    // and then dropped.
    EXPECT_EQ(hooks->model.fontPoolAsked, 0);
    EXPECT_EQ(Sim("Order", "J9", "Config"), "C1");
    EXPECT_EQ(Sim("Order", "J9", "Parameter"), "P1");
    EXPECT_EQ(Sim("Order", "J9", "Template"), "J9");
    EXPECT_EQ(Sim("Template", "J9", "TemplateString"), kText);
}

TEST_F(JobsTest, ATemplateObjectThatCannotBeMadeLeavesNothingLocal)
{
    OpenFile();
    BindFileSide();
    ScopedDbObjectLog objects;
    // The template object fails first here, and the checks below show that no half-made job is
    // left and nothing was sent.
    objects.log.refusedClasses = {"CTemplate"};
    EXPECT_FALSE(Client().CreateJob("J9", "P1", "C1", kText));
    EXPECT_EQ(local.GetEntry("Order", "J9"), nullptr);
    EXPECT_EQ(local.GetEntry("Template", "J9"), nullptr);
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());

    // The assignment replaces the list, so CTemplate can be made again and the failure now comes
    // from the job object.
    objects.log.refusedClasses = {"CJob"};
    EXPECT_FALSE(Client().CreateJob("J9", "P1", "C1", kText));
    EXPECT_EQ(local.GetEntry("Order", "J9"), nullptr);

    // Without a local database the call gives up before it makes any object, as the empty log
    // shows.
    Client().SetDatabase(nullptr);
    objects.log.Clear();
    EXPECT_FALSE(Client().CreateJob("J9", "P1", "C1", kText));
    EXPECT_TRUE(objects.log.calls.empty());
}

// --- NewJob ---------------------------------------------------------------------------------------------

TEST_F(JobsTest, NewJobOverAnExistingJobAsksFirst)
{
    OpenFile();
    BindFileSide();
    // The host's state is static, so answers and log entries of an earlier test would otherwise be
    // counted here.
    ModalHost::Reset();
    // The answer has to be waiting before NewJob is called, because the message box is raised
    // inside that call.
    ModalHost::Expect(ui::IDCANCEL);
    EXPECT_FALSE(Client().NewJob("J1", "P2"));
    ASSERT_EQ(ModalHost::Log().size(), 1u);
    EXPECT_EQ(ModalHost::Log()[0].kind, ui::ModalKind::MessageBox);
    EXPECT_EQ(ModalHost::Log()[0].text, "Job J1 existiert bereits.\n Überschreiben ?");
    // The low four bits of the style hold the button set; the mask leaves out icon and other
    // flags.
    EXPECT_EQ(ModalHost::Log()[0].style & 0xF, ui::MB_OKCANCEL);
    EXPECT_STREQ(LocalOrder("J1")->GetConfigName(), "C1");
    EXPECT_STREQ(LocalOrder("J1")->GetParameterName(), "P1");
    // After Cancel nothing has been sent, so the question comes before any change on either side.
    EXPECT_TRUE(fileControl->Calls().empty());
    EXPECT_EQ(File("Job", "J1", "Config"), "C1");

    ModalHost::Expect(ui::IDOK);
    EXPECT_TRUE(Client().NewJob("J1", "P2"));
    EXPECT_EQ(ModalHost::Log().size(), 2u);
    // Overwriting starts the job afresh: C1 gives way to the default configuration and the
    // template text becomes empty, instead of keeping what the old job had.
    EXPECT_STREQ(LocalOrder("J1")->GetConfigName(), CDatabaseClient::kDefaultProductConfig);
    EXPECT_STREQ(LocalOrder("J1")->GetParameterName(), "P2");
    EXPECT_EQ(LocalText("J1"), "");
    EXPECT_EQ(File("Job", "J1", "Config"), "DefaultProductConfig");
    EXPECT_EQ(File("Job", "J1", "Parameter"), "P2");
    EXPECT_EQ(File("Job", "J1", "Template"), "J1");
    EXPECT_EQ(File("Template", "J1", "TemplateString"), "");
    EXPECT_EQ(Client().GetActualJobName(), "J1");

    // A name no job has is made without a question.
    EXPECT_TRUE(Client().NewJob("J8", "P1"));
    // Still the two boxes from above, one cancelled and one confirmed.
    EXPECT_EQ(ModalHost::Log().size(), 2u);
    EXPECT_EQ(Client().GetActualJobName(), "J8");
}

TEST_F(JobsTest, AJobTheControllerRefusesKeepsTheLocalJobAndTheActualJob)
{
    BindOnline();
    Client().SetActualJobName("J2");
    // Matches the recorded call from its beginning, so only the job J5 is refused; its template,
    // sent first, still goes through.
    onlineControl->RefuseCallsStarting("InsertDbObjectW(<object>, Job, J5,");
    EXPECT_FALSE(Client().NewJob("J5", "P1"));
    // NewJob reports failure but does not undo its local work: J5 and its empty template stay, and
    // only the actual job is left at J2.
    EXPECT_NE(LocalOrder("J5"), nullptr);
    EXPECT_EQ(LocalText("J5"), "");
    EXPECT_EQ(Client().GetActualJobName(), "J2");
    EXPECT_EQ(Sim("Order", "J5", "Config"), "<none>");

    // The template the controller refuses ends it before the job.
    sim->SetReadyAnswer(":0 E10101 refused");
    // Drops the calls made for J5, so that the list below holds those for J6 alone.
    onlineControl->Clear();
    EXPECT_FALSE(Client().NewJob("J6", "P1"));
    EXPECT_EQ(onlineControl->Calls("InsertDbObjectW"), (Names{"InsertDbObjectW(<object>, Template, J6, 1, 0, 1)"}));
    EXPECT_NE(LocalOrder("J6"), nullptr);
    EXPECT_EQ(Client().GetActualJobName(), "J2");
}

// --- StoreJob ---------------------------------------------------------------------------------------------

TEST_F(JobsTest, StoreJobNewUpdatedAndRenamed)
{
    OpenFile();
    BindFileSide();
    FakeFileManager fileManager;
    Client().SetFileManager(&fileManager);
    const std::string position = "x=10000,y=20000,r=0,sx=1,sy=1";
    const std::string uuid = "a11111111-2222-4333-8444-555555555555";

    {
        SCOPED_TRACE("new J5");
        // With the update flag false the previous name is empty and both entries are made new. The
        // uuid given here has to survive the update that follows.
        ASSERT_TRUE(Client().StoreJob("J5", "", false, "C1", "P2", kText, position, uuid));
        EXPECT_NE(ServerRecord(*fileControl, "Template", "J5").find(uuid), std::string::npos);
        EXPECT_EQ(dynamic_cast<CTemplate*>(local.GetEntry("Template", "J5"))->GetUuid(), uuid);
        EXPECT_EQ(File("Job", "J5", "JobPosition"), "x=10000,y=20000,r=0.000000,sx=1.000000,sy=1.000000");
        EXPECT_EQ(File("Job", "J5", "Parameter"), "P2");
        EXPECT_EQ(LocalText("J5"), kText);
        EXPECT_STREQ(LocalOrder("J5")->GetParameterName(), "P2");
        // The view is refreshed when the set of job names changes, so for the new job and the
        // rename but not for the update.
        EXPECT_EQ(fileManager.calls, (Names{"RefreshView()"}));
    }
    {
        SCOPED_TRACE("update, same name");
        // Emptied here and left empty by the update, so the single refresh expected after the
        // rename can only be the rename's own.
        fileManager.calls.clear();
        ScopedDbObjectLog objects;
        // Passes "other" as the uuid on purpose: an existing template takes the new text but keeps
        // its first uuid, locally and on the server.
        ASSERT_TRUE(Client().StoreJob("J5", "J5", true, "C1", "P1", "LINE(0,0:2,0)", position, "other"));
        // An update changes the objects that are there and creates none.
        EXPECT_TRUE(objects.log.Calls("CreateDbObject").empty());
        EXPECT_TRUE(fileManager.calls.empty());
        EXPECT_STREQ(LocalOrder("J5")->GetParameterName(), "P1");
        EXPECT_EQ(LocalText("J5"), "LINE(0,0:2,0)");
        EXPECT_EQ(dynamic_cast<CTemplate*>(local.GetEntry("Template", "J5"))->GetUuid(), uuid);
    }
    EXPECT_EQ(File("Template", "J5", "TemplateString"), "LINE(0,0:2,0)");
    EXPECT_NE(ServerRecord(*fileControl, "Template", "J5").find(uuid), std::string::npos);
    {
        SCOPED_TRACE("renamed J1 to J6");
        // A rename stores the job and its template under J6 and then removes both J1 entries, on
        // the server and locally.
        ASSERT_TRUE(Client().StoreJob("J6", "J1", true, "C1", "P1", kText, position, uuid));
        EXPECT_EQ(File("Job", "J6", "Template"), "J6");
        EXPECT_EQ(File("Template", "J6", "TemplateString"), kText);
        EXPECT_EQ(File("Job", "J1", "Template"), "<none>");
        EXPECT_EQ(File("Template", "J1", "TemplateString"), "<none>");
        EXPECT_NE(LocalOrder("J6"), nullptr);
        EXPECT_EQ(local.GetEntry("Order", "J1"), nullptr);
        EXPECT_EQ(local.GetEntry("Template", "J1"), nullptr);
        EXPECT_EQ(fileManager.calls, (Names{"RefreshView()"}));
    }
}

TEST_F(JobsTest, ARenameTheControllerRefusesKeepsTheOldJob)
{
    BindOnline();
    sim->WithController([](sim::SimController& controller) {
        // The simulator's job J1 names T1 as its template, so a template called J1 is added to
        // show that the one bearing the job's name is kept too. 13 is the length of the text.
        controller.Database().InsertEntry(new CTemplate(&controller.Database(), "LINE(0,0:3,0)", 13), "Template", "J1");
    });
    sim->SetReadyAnswer(":0 E10101 refused");
    EXPECT_FALSE(Client().StoreJob("J6", "J1", true, "C1", "P1", kText, "", ""));
    EXPECT_EQ(Sim("Order", "J1", "Template"), "T1");
    EXPECT_EQ(Sim("Template", "J1", "TemplateString"), "LINE(0,0:3,0)");
    EXPECT_EQ(Sim("Order", "J6", "Template"), "<none>");
    EXPECT_NE(LocalOrder("J1"), nullptr);
    EXPECT_NE(local.GetEntry("Template", "J1"), nullptr);
    // Unlike NewJob, a refused rename leaves no new job behind in the local database.
    EXPECT_EQ(LocalOrder("J6"), nullptr);
    // Erasing the old job has to wait until the new one is stored; otherwise a refusal would leave
    // neither.
    EXPECT_TRUE(onlineControl->Calls("EraseEntryW").empty());
}

TEST_F(JobsTest, StoreJobRefusesWhatItCannotUpdate)
{
    // T7 exists under both categories, so the refusal below rests on the class of the "Order"
    // entry and not on a missing one.
    OpenFile([](CPerDatabase& db) {
        FillKnownDatabase(db);
        db.InsertEntry(new CTemplate(&db), "Order", "T7");
        db.InsertEntry(new CTemplate(&db), "Template", "T7");
    });
    BindFileSide();
    EXPECT_FALSE(Client().StoreJob("T7", "T7", true, "C1", "P1", kText, "", "")) << "the local \"Order\" is no COrder";
    EXPECT_FALSE(Client().StoreJob("J4", "J4", true, "C1", "P1", kText, "", "")) << "no such job";
    EXPECT_FALSE(Client().StoreJob("J6", "J4", true, "C1", "P1", kText, "", "")) << "nothing to rename";
    EXPECT_FALSE(Client().StoreJob("J6", "", true, "C1", "P1", kText, "", "")) << "no previous name";
    // The four calls fail before their first write, so neither side holds a partly stored job.
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
    EXPECT_TRUE(fileControl->Calls("EraseEntryW").empty());
    EXPECT_EQ(local.GetEntry("Order", "J6"), nullptr);
}

}  // namespace
}  // namespace qx::test
