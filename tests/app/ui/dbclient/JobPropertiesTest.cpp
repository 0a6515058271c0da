// A job's configuration, parameter set, position, cells and template text.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/templatetext/CTemplate.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;

// One plain element and two references, one with a single index and one with two, so a rewrite to
// the first index shows on both forms: Parameter(3) and Parameter(2,5) each become Parameter(1),
// and LINE stays as it is.
constexpr const char* kReferences = "LINE(0,0:1,0) Parameter(3) Parameter(2,5)";

// The known database with J3 combining the sets P1 and P2 (its template holding references),
// J5 without a configuration, and T7, a template in "Order".
void FillWithJobKinds(CPerDatabase& db)
{
    // Has to come first: J3 and its template are looked up in what it puts there.
    FillKnownDatabase(db);
    auto* j3 = dynamic_cast<COrder*>(db.GetEntry("Order", "J3"));
    ASSERT_NE(j3, nullptr);
    j3->GetRealOrder()->SetMultiParameterSetMode(true);
    j3->GetRealOrder()->AddParameterSetName("P1");
    j3->GetRealOrder()->AddParameterSetName("P2");
    dynamic_cast<CTemplate*>(db.GetEntry("Template", "J3"))
        ->SetTemplateString(kReferences, static_cast<int>(std::strlen(kReferences)));
    // No configuration name is set, which is what makes GetJobConfig("J5") fall back to the
    // default.
    auto* j5 = new COrder(&db);
    j5->SetTemplateName("J5");
    db.InsertEntry(j5, "Order", "J5");
    // T7 is found under "Order" but is no COrder, so it takes another path than J9, a name without
    // an entry.
    db.InsertEntry(new CTemplate(&db), "Order", "T7");
}

class JobPropertiesTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs on defaults that
        // did not load.
        ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("no-defaults.txt")));
    }
    void OpenLocalFile()
    {
        OpenFile(FillWithJobKinds);
        BindFileSide();
    }
    // Null both for a name without an entry and for an entry of another class such as T7, so use
    // the result directly only for jobs known to exist.
    COrder* LocalOrder(const char* name) { return dynamic_cast<COrder*>(local.GetEntry("Order", name)); }
    // Reads through the control and not from the local database, so that a test can tell a change
    // that reached the server from one made only locally. The control files jobs under "Job" where
    // the local database uses "Order".
    std::string File(std::string_view category, const char* name, std::string_view property)
    {
        return ServerProperty(*fileControl, category, name, property);
    }
};

TEST_F(JobPropertiesTest, TheConfigurationOfAJob)
{
    OpenLocalFile();
    EXPECT_EQ(Client().GetJobConfig("J1"), "Ostvalen") << "no actual job: the default";
    // The default is answered without a single call to the control, although J1 has a
    // configuration of its own.
    EXPECT_TRUE(fileControl->Calls().empty());
    Client().SetActualJobName("J2");
    EXPECT_EQ(Client().GetJobConfig("J1"), "C1");
    EXPECT_EQ(Client().GetJobConfig("J5"), "Ostvalen") << "a job that names none";
    EXPECT_EQ(Client().GetActualJobConfig(), "C1");
    EXPECT_EQ(Client().GetJobParameterSet("J1"), "P1");
    // The parameter set has no default: an unknown job gives an empty string.
    EXPECT_EQ(Client().GetJobParameterSet("J9"), "");
    EXPECT_EQ(Client().GetActualJobParameterSet(), "P1");

    EXPECT_TRUE(Client().SetJobConfig("J1", "C2"));
    EXPECT_EQ(File("Job", "J1", "Config"), "C2");
    EXPECT_STREQ(LocalOrder("J1")->GetConfigName(), "C2");
    EXPECT_TRUE(Client().SetActualJobConfig("C3"));
    EXPECT_EQ(File("Job", "J2", "Config"), "C3");

    // Empties the record of the successful calls above, so that the check below covers the two
    // refusals alone.
    fileControl->Clear();
    EXPECT_FALSE(Client().SetJobConfig("T7", "C2")) << "no COrder";
    EXPECT_FALSE(Client().SetJobConfig("J9", "C2")) << "no local job";
    EXPECT_TRUE(fileControl->Calls().empty());
    Client().SetActualJobName("");
    EXPECT_FALSE(Client().SetActualJobConfig("C2"));

    // The actual job name is still empty here, yet the answer is "" and not "Ostvalen": a missing
    // control counts before a missing actual job.
    Client().SetDatabaseControl(nullptr);
    EXPECT_EQ(Client().GetJobConfig("J1"), "");
    EXPECT_EQ(Client().GetJobParameterSet("J1"), "");
    EXPECT_FALSE(Client().SetJobConfig("J1", "C4"));
    // A false result therefore does not mean that nothing changed: the local J1 went from C2 to C4
    // while the control was gone.
    EXPECT_STREQ(LocalOrder("J1")->GetConfigName(), "C4") << "the local job changes first";
}

TEST_F(JobPropertiesTest, TheParameterSetOfAJob)
{
    OpenLocalFile();
    // A job only the local database has.
    auto* j8 = new COrder(&local);
    // Starts with P1, so the P2 expected below can only come from the call that reports failure.
    j8->SetParameterName("P1");
    ASSERT_TRUE(local.InsertEntry(j8, "Order", "J8"));
    EXPECT_FALSE(Client().SetJobParameterSet("J8", "P2"));
    EXPECT_STREQ(j8->GetParameterName(), "P2");
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());

    EXPECT_TRUE(Client().SetJobParameterSet("J1", "P2"));
    EXPECT_EQ(File("Job", "J1", "Parameter"), "P2");
    // J1 does not combine sets, so its template text stays as it was and only the job's parameter
    // changes.
    EXPECT_EQ(File("Template", "J1", "TemplateString"), "Time(hh:mm,\"t\") Prompt(5,\"abc\",\"p\")");

    // A job combining sets gets one: its references go to the first index.
    ASSERT_TRUE(LocalOrder("J3")->IsMultiParameterSetMode());
    // P2 is the second of the combined sets. Once it is the only one, the old indices 3, 2 and 5
    // would point at sets the job no longer has, so mode, name and template text have to change
    // together.
    EXPECT_TRUE(Client().SetJobParameterSet("J3", "P2"));
    EXPECT_FALSE(LocalOrder("J3")->IsMultiParameterSetMode());
    EXPECT_STREQ(LocalOrder("J3")->GetParameterName(), "P2");
    EXPECT_EQ(File("Template", "J3", "TemplateString"), "LINE(0,0:1,0) Parameter(1) Parameter(1)");
    EXPECT_EQ(File("Job", "J3", "Parameter"), "P2");

    // T7 has an entry under "Order", but one that cannot hold a parameter set.
    EXPECT_FALSE(Client().SetJobParameterSet("T7", "P2"));
}

// The query needs the control, the connection and the online flag together; the test supplies them
// step by step and then takes the connection away again.
TEST_F(JobPropertiesTest, TheActualJobsConfigurationIsAskedOnlyOnline)
{
    OpenLocalFile();
    Client().SetActualJobName("J1");
    EXPECT_EQ(Client().QueryActualJobConfig(), "");
    EXPECT_TRUE(fileConnection->Calls().empty());
    EXPECT_TRUE(fileControl->Calls().empty());

    OpenOnline();
    // The simulator is put on J1 by a command of its own, because the query asks it for the actual
    // job.
    sim->WithController([](sim::SimController& controller) { controller.Execute("SyncOrderSelect:J1:", 0); });
    Client().SetDatabaseControl(DispatchPtr(onlineControl.Get()));
    Client().SetConnectionControl(DispatchPtr(onlineConnection.Get()));
    EXPECT_EQ(Client().QueryActualJobConfig(), "") << "not online";
    Client().SetOnline(true);
    EXPECT_EQ(Client().QueryActualJobConfig(), "C1");
    // One entry after several queries: those made before SetOnline(true) sent nothing.
    EXPECT_EQ(onlineConnection->Calls("SendAndWaitForAnswerW"), (Names{"SendAndWaitForAnswerW(ActualJob:, , &)"}));
    // No waiting time is needed, since the query returns only after the answer and the command
    // must have arrived by then.
    EXPECT_TRUE(WaitForText("cmd", sim::SimRecord::Dir::In, "ActualJob:", std::chrono::milliseconds(0)));
    // The online flag is still set, so it is the missing connection alone that gives the empty
    // answer.
    Client().SetConnectionControl(nullptr);
    EXPECT_EQ(Client().QueryActualJobConfig(), "");
}

TEST_F(JobPropertiesTest, PositionAndCellsAreSetOnTheServersEntry)
{
    OpenLocalFile();
    EXPECT_TRUE(Client().SetJobPosition("J1", "x=10000,y=-20000,r=90,sx=1,sy=1"));
    // The position is read and written out again, not kept as text: x and y stay whole numbers,
    // while r=90 comes back as 90.000000 and the scales as 1.000000.
    EXPECT_EQ(File("Job", "J1", "JobPosition"), "x=10000,y=-20000,r=90.000000,sx=1.000000,sy=1.000000");
    EXPECT_FALSE(Client().SetJobPosition("J9", "x=0,y=0,r=0,sx=1,sy=1")) << "the server has no J9";
    EXPECT_TRUE(Client().SetJobMarkableCells("J1", "101"));
    EXPECT_FALSE(Client().SetJobMarkableCells("J9", "101"));
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty()) << "the entry itself changes";

    // The two setters differ here: the position needs the local database as well as the control,
    // the cells need only the control.
    Client().SetDatabase(nullptr);
    EXPECT_FALSE(Client().SetJobPosition("J1", "x=0,y=0,r=0,sx=1,sy=1"));
    EXPECT_TRUE(Client().SetJobMarkableCells("J1", "011")) << "needs no local database";
    Client().SetDatabaseControl(nullptr);
    EXPECT_FALSE(Client().SetJobMarkableCells("J1", "011"));
}

TEST_F(JobPropertiesTest, TheTemplateTextOfTheActualJob)
{
    OpenLocalFile();
    Client().SetActualJobName("J1");
    // Characters outside ASCII show that the text comes back byte for byte through each way of
    // reading it.
    const std::string text = "Text(\"Ωμέγα äöü\")";
    // The empty second argument selects the actual job, here J1.
    EXPECT_TRUE(Client().SetJobTemplateText(text, ""));
    EXPECT_EQ(File("Template", "J1", "TemplateString"), text);
    EXPECT_EQ(Client().GetJobTemplateText("J1"), text);
    EXPECT_EQ(Client().GetActualJobTemplateText(), text);
    // Only the control's template has the new text; the local one is left alone, so the getters
    // above cannot have read it from there.
    EXPECT_STREQ(dynamic_cast<CTemplate*>(local.GetEntry("Template", "J1"))->GetTemplateString(),
                 "Time(hh:mm,\"t\") Prompt(5,\"abc\",\"p\")");
    EXPECT_FALSE(Client().SetJobTemplateText(text, "J9"));
    EXPECT_EQ(Client().GetJobTemplateText("J9"), "");
    EXPECT_EQ(Client().GetJobTemplateText("T7"), "") << "no job";

    // Comparing addresses shows that the client hands out one driver again and again instead of a
    // new one for each call.
    EXPECT_EQ(&Client().OpenActualJob(), &Client().OpenActualJob());
    std::string config;
    EXPECT_TRUE(Client().OpenActualJob().GetPropertyW("Config", config));
    EXPECT_EQ(config, "C1");
}

// The entries the client fetched through a control are copies in that control's database
// (a job observes its template there): binding another control, or none, lets them go while
// the old control's database is still there. The same control again keeps them.
TEST_F(JobPropertiesTest, AnotherBindingLetsGoOfTheEntriesFetchedThroughTheOldControl)
{
    OpenLocalFile();
    Client().SetActualJobName("J1");
    using Open = qx::dbclient::DbObjectDriver& (CDatabaseClient::*)();
    const std::pair<const char*, Open> drivers[] = {
        {"the actual job", &CDatabaseClient::OpenActualJob},
        {"its parameter set", &CDatabaseClient::OpenActualParameterSet},
        {"its configuration", &CDatabaseClient::OpenActualProductConfig},
    };
    // A second control around the same inner one. Both reach the same data, so only the identity
    // of the control can tell the client that the binding changed.
    const RefPtr<RecordingControl> other = MakeRef<RecordingControl>(RecordingControl::Kind::Database, fileControl->Inner());
    const struct {
        const char* binding;
        RecordingControl* control;
        bool kept;
    } cases[] = {
        {"the same control", fileControl.Get(), true},
        {"another control", other.Get(), false},
        {"no control", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binding);
        // The first case makes fileControl itself refuse, so the refusal has to be lifted before
        // the next case can fetch its entries.
        fileControl->Refuse(IActiveDatabaseControl::GetEntryW, false);
        Client().SetDatabaseControl(DispatchPtr(fileControl.Get()));
        std::string held[3];
        for (std::size_t i = 0; i < 3; ++i)
            ASSERT_TRUE((Client().*drivers[i].second)().GetPropertyW("DbName", held[i])) << drivers[i].first;
        EXPECT_EQ(held[0], "J1");
        EXPECT_EQ(held[1], "P1");
        EXPECT_EQ(held[2], "C1");
        // The new binding fetches nothing: the drivers show what the change left them.
        if (c.control != nullptr)
            c.control->Refuse(IActiveDatabaseControl::GetEntryW);
        // The refusal is in place before the binding, so neither the change itself nor a later
        // read can fetch an entry anew.
        Client().SetDatabaseControl(DispatchPtr(c.control));
        for (std::size_t i = 0; i < 3; ++i) {
            std::string name;
            // With fetching refused, a read succeeds only from an entry the driver still holds.
            EXPECT_EQ((Client().*drivers[i].second)().GetPropertyW("DbName", name), c.kept) << drivers[i].first;
            EXPECT_EQ(name, c.kept ? held[i] : std::string()) << drivers[i].first;
        }
    }
}

}  // namespace
}  // namespace qx::test
