/*
 * Covers how the client converts offset texts, fills and syncs the variable lists of both sides,
 * and sets a job's variable over a connection. List 0 belongs to the file side and list 1 to the
 * controller; CreateVarList has to make a list before anything can be loaded or synced into it.
 * Setting a variable makes a variable control, gives it the bound connection and then passes on
 * job, name and value. Scripted controls show the calls, and the last fixture sends real ones to a
 * simulated controller.
 */
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/graphics/fonts/CFontPool.h"
#include "core/orders/COrder.h"
#include "core/orders/CWinVarList.h"
#include "core/templatetext/CTemplate.h"
#include "core/persist/CTextString.h"
#include "server/connection/IActiveConnectionControl.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;

// The fields are four characters wide, in the order seconds, minutes, hours, days, months, years,
// so "-5 HOURS" puts "  -5" third. Upper and lower case of the unit make no difference, and the
// blank before it may be missing. Amounts run from -99 to 999, which leaves at least one blank in
// front of each field; 1000 and -100 are out. A text that does not fit comes back unchanged, and
// so does one already converted, which makes a second conversion harmless.
TEST(ConvertOffsetText, AnAmountAndAUnitBecomeSixFields)
{
    const std::pair<const char*, const char*> rows[] = {
        {"15 min", "   0  15   0   0   0   0"},
        {"-5 HOURS", "   0   0  -5   0   0   0"},
        {"7 days", "   0   0   0   7   0   0"},
        {"999 years", "   0   0   0   0   0 999"},
        {"  3\tsec", "   3   0   0   0   0   0"},
        {"2 Months", "   0   0   0   0   2   0"},
        {"-99 min", "   0 -99   0   0   0   0"},
        {"+4 sec", "   4   0   0   0   0   0"},
        {"0015 min", "   0  15   0   0   0   0"},
        {"15min", "   0  15   0   0   0   0"},
        // Left as they are.
        {"1000 sec", "1000 sec"},
        {"-100 min", "-100 min"},
        {"5 weeks", "5 weeks"},
        {"min", "min"},
        {"15", "15"},
        {"15 minutes", "15 minutes"},
        {"--5 min", "--5 min"},
        {"99999999999 min", "99999999999 min"},
        {"", ""},
        {"   0  15   0   0   0   0", "   0  15   0   0   0   0"},
    };
    for (const auto& [text, stored] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CDatabaseClient::ConvertOffsetText(text), stored);
    }
}

class VariablesTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        OpenFile();
        BindFileSide();
        // The same known content on both sides gives J1 the variable p in either list, with "abc"
        // as its value until a test changes it.
        FillKnownDatabase(controllerSide);
    }
    static RefPtr<ScriptedVariableControl> TwoVariables()
    {
        return MakeRef<ScriptedVariableControl>(std::vector<ScriptedVariableControl::Map>{
            {{"Type", "TimeOffset"}, {"Value", "15 min"}, {"Name", "t"}},
            {{"Type", "Prompt"}, {"Value", "xyz"}, {"Name", "p"}}});
    }
    // Keeps a list that was never made apart from a variable the list does not have.
    static std::string Value(CWinVarList* list, const char* name)
    {
        if (!list)
            return "<no list>";
        return list->GetVariableText("J1", name).value_or("<none>");
    }

    CPerDatabase controllerSide;
};

TEST_F(VariablesTest, ListedVariablesGoIntoTheListOfTheSide)
{
    Client().CreateVarList(CDatabaseClient::kFileVarList, &local);
    const RefPtr<ScriptedVariableControl> control = TwoVariables();
    EXPECT_TRUE(Client().LoadVariableList("J1", DispatchPtr(control.Get()), 0));
    EXPECT_EQ(control->calls, (Names{"GetListW(J1)"}));
    CWinVarList* list = Client().GetVarList(0);
    // The "15 min" of the scripted control has gone through the offset conversion on its way into
    // the list.
    EXPECT_EQ(Value(list, "t"), "24:   0  15   0   0   0   0:T:");
    EXPECT_EQ(Value(list, "p"), "20:xyz:P:");

    Client().CreateVarList(CDatabaseClient::kControllerVarList, &controllerSide);
    // The last argument picks the side: true fills list 1, false list 0.
    EXPECT_TRUE(Client().SyncJobVariables("J1", DispatchPtr(control.Get()), true));
    EXPECT_EQ(Value(Client().GetVarList(1), "t"), "24:   0  15   0   0   0   0:T:");
    EXPECT_EQ(Value(Client().GetVarList(1), "p"), "20:xyz:P:");
}

TEST_F(VariablesTest, TheFileSideIsListZero)
{
    Client().CreateVarList(0, &local);
    Client().CreateVarList(1, &controllerSide);
    const RefPtr<ScriptedVariableControl> control = TwoVariables();
    EXPECT_TRUE(Client().SyncJobVariables("J1", DispatchPtr(control.Get()), false));
    EXPECT_EQ(Value(Client().GetVarList(0), "p"), "20:xyz:P:");
    EXPECT_EQ(Value(Client().GetVarList(1), "p"), "20:abc:P:") << "the controller side untouched";
}

TEST_F(VariablesTest, WithoutAListObjectOrAListOfTheSideNothingIsLoaded)
{
    const RefPtr<ScriptedVariableControl> control = TwoVariables();
    EXPECT_FALSE(Client().LoadVariableList("J1", DispatchPtr(control.Get()), 0)) << "no list of that side";
    EXPECT_EQ(Client().GetVarList(0), nullptr);
    // An index past the two sides gives null, and loading into it below fails even when both lists
    // exist.
    EXPECT_EQ(Client().GetVarList(2), nullptr);
    Client().CreateVarList(0, &local);
    Client().CreateVarList(1, &controllerSide);
    EXPECT_FALSE(Client().LoadVariableList("J1", DispatchPtr(control.Get()), 2));
    {
        // While this lives, the client gets no list object to have the variables written into.
        ScopedFactory missing("ActiveList", nullptr);
        EXPECT_FALSE(Client().LoadVariableList("J1", DispatchPtr(control.Get()), 0));
        EXPECT_FALSE(Client().SyncJobVariables("J1", DispatchPtr(control.Get()), true));
    }
    // After four refused loads the control has still not been asked: the side's list and the list
    // object both have to be there before GetListW goes out.
    EXPECT_TRUE(control->calls.empty());
    EXPECT_EQ(Value(Client().GetVarList(0), "p"), "20:abc:P:");
}

TEST_F(VariablesTest, SyncingTheListRestoresThenStoresWithTheEditorsFontPool)
{
    EXPECT_FALSE(Client().SyncVarList(1)) << "no list made yet";
    Client().CreateVarList(1, &controllerSide);
    CSysFontPool pool(&controllerSide);
    hooks->model.fontPool = &pool;
    EXPECT_TRUE(Client().SyncVarList(1));
    // One sync asks the editor for its font pool once.
    EXPECT_EQ(hooks->model.fontPoolAsked, 1);
    EXPECT_NE(dynamic_cast<CTextString*>(controllerSide.GetEntry("Config", "Dynamics")), nullptr);

    // What the stored block holds comes back into the jobs before the next store.
    CWinVarList* list = Client().GetVarList(1);
    ASSERT_TRUE(list->SetVariable("J1", "p", "kept"));
    // Writes "kept" into the stored block, which the next lines then change behind the list's
    // back.
    ASSERT_TRUE(list->Store(nullptr));
    auto* block = dynamic_cast<CTextString*>(controllerSide.GetEntry("Config", "Dynamics"));
    ASSERT_NE(block, nullptr);
    const std::size_t at = block->GetView().find("kept");
    ASSERT_NE(at, std::string_view::npos);
    // Both words have four letters, so the block keeps its length and stays readable. Were the
    // sync to store before it restores, "kept" would overwrite "back" and the last check would
    // fail.
    std::memcpy(block->GetBuffer() + at, "back", 4);
    // Without an editor model there is no font pool to ask for, and the sync still succeeds.
    hooks->uiHooks.graphModel = nullptr;
    EXPECT_TRUE(Client().SyncVarList(1));
    EXPECT_EQ(Value(list, "p"), "20:back:P:");
}

TEST_F(VariablesTest, AVariableIsSetOnTheConnectionOfTheSelectedSide)
{
    const RefPtr<ScriptedVariableControl> control = MakeRef<ScriptedVariableControl>();
    ScopedFactory variables("ActiveVariableControl", [&] { return DispatchPtr(control.Get()); });
    Client().SetActualJobName("J1");
    Client().SetVariableValue("v", "DateOffset:14 days");
    EXPECT_EQ(fileConnection->Calls(), (Names{"GetDispatch()"}));
    // The connection has to be set before the value, which travels over it.
    EXPECT_EQ(control->calls, (Names{"SetConnection(<object>)", "SetValueW(J1, v, DateOffset:14 days)"}));
    EXPECT_EQ(control->connection, fileConnection->Inner()) << "the connection control's own interface";

    control->calls.clear();
    Client().SetConnectionControl(nullptr);
    Client().SetVariableValue("v", "DateOffset:1 days");
    // Without a connection control not even SetConnection is called.
    EXPECT_TRUE(control->calls.empty());
}

TEST_F(VariablesTest, AFieldDialogSetsItsVariableInTheActualJob)
{
    const RefPtr<ScriptedVariableControl> control = MakeRef<ScriptedVariableControl>();
    ScopedFactory variables("ActiveVariableControl", [&] { return DispatchPtr(control.Get()); });
    Client().SetActualJobName("Job 7");
    Client().SetJobVariable("Datum1", "Dateoffset: 3 days");
    // The client passes an empty value on as it is; the refusal in the controller test below
    // happens further down, in the real variable control.
    Client().SetJobVariable("Zeit1", "");
    EXPECT_EQ(control->calls, (Names{"SetConnection(<object>)", "SetValueW(Job 7, Datum1, Dateoffset: 3 days)",
                                     "SetConnection(<object>)", "SetValueW(Job 7, Zeit1, )"}));
    control->calls.clear();
    Client().SetConnectionControl(nullptr);
    Client().SetJobVariable("Datum1", "");
    EXPECT_TRUE(control->calls.empty());
}

// The field dialogs' call against the controller: the actual job's variable takes the value
// through the real variable control and connection; without a connection control nothing
// goes out.
class ControllerVariablesTest : public ClientFixture {};

TEST_F(ControllerVariablesTest, AFieldDialogSetsTheControllersActualJobVariable)
{
    OpenOnline();
    sim->WithController([](sim::SimController& c) {
        const std::string text = "Prompt(5,\"aaaaa\",\"p\") Date(dd.mm.yyyy,\"Datum1\")";
        // The template goes in before the order that names it, and DatabaseChanged follows once
        // both are there.
        ASSERT_TRUE(c.Database().InsertEntry(new CTemplate(&c.Database(), text.c_str(), static_cast<int>(text.size())),
                                             "Template", "JV"));
        auto* order = new COrder(&c.Database());
        order->SetTemplateName("JV");
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        ASSERT_TRUE(c.Database().InsertEntry(order, "Order", "JV"));
        c.DatabaseChanged();
    });
    Client().SetConnectionControl(DispatchPtr(onlineConnection.Get()));
    Client().SetDatabaseControl(DispatchPtr(onlineControl.Get()));
    Client().SetActualJobName("JV");
    auto value = [&](const char* name) {
        std::string text;
        sim->WithController([&](sim::SimController& c) { text = c.VarList().GetVariableText("JV", name).value_or("<none>"); });
        return text;
    };
    ASSERT_NE(value("Datum1"), "<none>");

    // What reached the controller, the keep-alive left out.
    auto sent = [&] {
        std::vector<std::string> texts = sim->Recorder().Texts("cmd", sim::SimRecord::Dir::In);
        // A keep-alive can fall between any two steps and would spoil the check that nothing was
        // sent.
        std::erase_if(texts, [](const std::string& t) { return t.find("Alive:") != std::string::npos; });
        return texts;
    };
    struct Row {
        const char* name;
        const char* value;
        bool changes;  // the controller's variable takes it
    } rows[] = {
        {"Datum1", "Dateoffset: 3 days", true},
        {"Datum1", "", false},  // no value of any kind: refused before anything goes out
        {"p", "Prompt:xyz", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.value);
        // The value is read and the record emptied before each call, so a row sees its own effect
        // only.
        const std::string before = value(row.name);
        sim->Recorder().Clear();
        Client().SetJobVariable(row.name, row.value);
        EXPECT_EQ(value(row.name) != before, row.changes) << value(row.name);
        const std::vector<std::string> commands = sent();
        // Counts the commands that name both this variable and the job JV; a row that takes effect
        // sends exactly one.
        const auto puts = std::count_if(commands.begin(), commands.end(), [&](const std::string& text) {
            return text.find(std::string("VNamePut:") + row.name + ":") != std::string::npos &&
                   text.find(":JV:") != std::string::npos;
        });
        EXPECT_EQ(puts, row.changes ? 1 : 0) << ::testing::PrintToString(commands);
        if (!row.changes) {
            EXPECT_TRUE(commands.empty()) << ::testing::PrintToString(commands);
        }
    }
    // The "Prompt:" in front only tells the kind of value and is not stored with it.
    EXPECT_EQ(value("p"), "20:xyz:P:");

    Client().SetConnectionControl(nullptr);
    sim->Recorder().Clear();
    Client().SetJobVariable("p", "Prompt:zzz");
    EXPECT_EQ(value("p"), "20:xyz:P:");
    EXPECT_TRUE(sent().empty()) << ::testing::PrintToString(sent());
}

TEST_F(VariablesTest, NoVariableControlNoCall)
{
    ScopedFactory variables("ActiveVariableControl", nullptr);
    Client().SetActualJobName("J1");
    Client().SetVariableValue("v", "DateOffset:14 days");
    // The variable control is made first; when that fails, the connection is not asked for its
    // interface.
    EXPECT_TRUE(fileConnection->Calls().empty());
}

}  // namespace
}  // namespace qx::test
