// The job panel's variables and placement over control doubles: the editors and what they
// show, the written value texts, the change tracking, the remote variable requests and
// lists, the placement fields, buttons and remote adjustments.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/remote/CQuorvantixCommands.h"
#include "app/shell/COperationBaseDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "app/shell/JobPosition.h"
#include "app/shell/JobVariableEditor.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CSKPEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/templatetext/CTemplate.h"
#include "tests/app/shell/JobPanelWorld.h"
#include "tests/support/TestFonts.h"

using namespace qx::test;
using namespace qx::test::jobpanel;

namespace {

using VarRow = std::map<std::string, std::string>;

// The days are the fourth argument, so StoredOffset(0, 0, 0, 14, 0, 0) is what the panel shows as
// two weeks.
std::string StoredOffset(int seconds, int minutes, int hours, int days, int months, int years)
{
    char text[64];
    std::snprintf(text, sizeof text, "%4d%4d%4d%4d%4d%4d", seconds, minutes, hours, days, months, years);
    return text;
}

// The panel with scripted variable controls: each job's variables as list rows, every
// write recorded as "side job name text".
class VariableWorld {
public:
    explicit VariableWorld(bool online = false) : world(online)
    {
        // Replaces the plain variable control that the world has just registered. It has to happen
        // before Open, as the panel then gets its controls from this factory.
        SetZentrivoFactory("ActiveVariableControl", [this] {
            auto control = qx::MakeRef<ScriptedObject>();
            // The side follows from the order of making: the first control of a pair counts as
            // online, the second as offline. A change in the order in which the panel makes them
            // would swap the names in writes.
            const std::string side = made++ % 2 == 0 ? "online" : "offline";
            // The job's name comes first, the list to fill by reference second. Both sides read
            // the same variables map.
            control->On(IActiveVariableControl::GetListW, [this](std::span<Variant> args) -> std::optional<Variant> {
                auto* target = args[1].RefTarget<DispatchPtr>();
                auto* list = target ? dynamic_cast<FakeList*>(target->Get()) : nullptr;
                if (!list)
                    return Variant::FromBool(false);
                // A job the test never mentioned gets an empty entry here, so it answers true with
                // no rows instead of failing.
                list->rows = variables[ScriptedObject::Text(args[0])];
                // The rows were exchanged, so the cursor goes back to the first one.
                list->cursor = 0;
                return Variant::FromBool(true);
            });
            control->On(IActiveVariableControl::SetValueW, [this, side](std::span<Variant> args) -> std::optional<Variant> {
                const std::string name = ScriptedObject::Text(args[1]);
                // Recorded before the refusal, so a refused write appears in writes too. The rows
                // in variables stay as they are, which is why a reload shows the stored value
                // again and not the written one.
                writes.push_back(side + " " + ScriptedObject::Text(args[0]) + " " + name + " " + ScriptedObject::Text(args[2]));
                return Variant::FromBool(!refused.count(name));
            });
            // One call makes one line, with the rows in brackets: a single serial gives "offline
            // J1 [Serial|S1|00042]", and an empty list leaves just "offline J1".
            control->On(IActiveVariableControl::SetValueListW, [this, side](std::span<Variant> args) -> std::optional<Variant> {
                std::string line = side + " " + ScriptedObject::Text(args[0]);
                if (auto* list = dynamic_cast<FakeList*>(args[1].GetDispatch().Get()))
                    for (VarRow& row : list->rows)
                        line += " [" + row["Type"] + "|" + row["Name"] + "|" + row["Value"] + "]";
                writes.push_back(line);
                return Variant::FromBool(!refusedList);
            });
            return DispatchPtr(control);
        });
        // Takes the place of the world's own handler, which ignores the requested class. Here
        // "Logo" gives the logos and other classes give the job names; otherwise the logo box
        // would offer jobs.
        world.database->On(IActiveDatabaseControl::GetEntries, [this](std::span<Variant> args) -> std::optional<Variant> {
            auto* target = args[1].RefTarget<DispatchPtr>();
            auto* list = target ? dynamic_cast<FakeList*>(target->Get()) : nullptr;
            if (list)
                for (const std::string& name : ScriptedObject::Text(args[0]) == "Logo" ? logos : world.listed)
                    list->rows.push_back({{"name", name}});
            return Variant::FromBool(true);
        });
    }
    // J1 with a serial S1 (length 5, zero-filled) and S2 (length 5, blank-filled) in its
    // template, and the variables D1, T1, S1, P1, L1.
    void AddJ1()
    {
        CPerDatabase& db = world.local;
        ASSERT_NE(AddTickFont(db), nullptr);
        auto* set = new CParameterSet(&db);
        ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
        ASSERT_TRUE(db.InsertEntry(set, "PSet", "P1"));
        auto* conf = new CProductConf(&db);
        ASSERT_TRUE(conf->SetAttribute("Mode", "0"));
        ASSERT_TRUE(db.InsertEntry(conf, "Product", "C1"));
        // The two serials differ only in zero and nozero, which decides the padding to five
        // places: 42 becomes "00042" for S1, and 7 becomes four blanks and a 7 for S2.
        const std::string text = "Serial(\"00001\",\"99999\",1,1,zero,0,9,\"S1\") Serial(\"00001\",\"99999\",1,1,nozero,0,9,\"S2\")";
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T1"));
        // Both jobs share template, parameter set and configuration, so the padding rules of S1
        // and S2 hold for either. J1 is added first and is the job the tests find shown after
        // Open.
        for (const char* name : {"J1", "J2"}) {
            auto* order = new COrder(&db);
            order->SetTemplateName("T1");
            order->SetParameterName("P1");
            order->SetConfigName("C1");
            world.AddOrder(name, order, {"C1", "P1"});
        }
        // Only J2 starts with a stored placement.
        world.positions["J2"] = "x=15000,y=-25000,r=90,sx=1,sy=1";
        // D1 has to stay the first row, because one test changes it by index. The logo value
        // carries trailing blanks that must not show in the editor.
        variables["J1"] = {
            {{"Name", "D1"}, {"Type", "DateOffset"}, {"Value", StoredOffset(0, 0, 0, 14, 0, 0)}},
            {{"Name", "T1"}, {"Type", "TimeOffset"}, {"Value", StoredOffset(0, 5, 0, 0, 0, 0)}},
            {{"Name", "S1"}, {"Type", "Serial"}, {"Value", "00007"}},
            {{"Name", "P1"}, {"Type", "Prompt"}, {"Value", "hello"}},
            {{"Name", "L1"}, {"Type", "Logo"}, {"Value", "L1  "}},
        };
        variables["J2"] = {{{"Name", "T1"}, {"Type", "TimeOffset"}, {"Value", StoredOffset(0, 0, 1, 0, 0, 0)}},
                           {{"Name", "S2"}, {"Type", "Serial"}, {"Value", "1"}}};
    }
    JobDlg& Open()
    {
        JobDlg& panel = world.Open();
        // Drops whatever was written while the panel opened, so a test sees only the writes it
        // causes itself.
        writes.clear();
        return panel;
    }
    // Selects the variable's entry in 9185 as the operator would.
    void Select(const std::string& name)
    {
        // The controls are found by their object name, which is the control id as a decimal
        // number.
        auto* box = world.panel->findChild<CUniComboBox*>(QString::number(JobDlg::IDC_VARIABLE));
        ASSERT_NE(box, nullptr);
        const int index = box->FindText(name);
        ASSERT_GE(index, 0) << name;
        box->setCurrentIndex(index);
        // Called directly, because a combo box signals nothing when the index stays the same, and
        // the editors must show the variable in that case as well.
        world.panel->Variables().ShowSelectedVariable();
    }
    template <class T>
    T* Item(int id) const
    {
        // Null when the control is absent or of another class, which lets Text try one class after
        // the other.
        return dynamic_cast<T*>(world.Item(id));
    }
    std::string Text(int id) const
    {
        if (auto* edit = Item<QLineEdit>(id))
            return edit->text().toStdString();
        if (auto* box = Item<QComboBox>(id))
            return box->currentText().toStdString();
        if (auto* label = Item<QLabel>(id))
            return label->text().toStdString();
        return "<none>";
    }
    bool Enabled(int id) const { return world.Item(id) && world.Item(id)->isEnabled(); }
    // Asks for the control's own hidden state and not for isVisible, which would also be false
    // whenever the panel around it is not on screen.
    bool Visible(int id) const { return world.Item(id) && !world.Item(id)->isHidden(); }
    // The message boxes shown since the last call, by text.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        // The modal log keeps growing, and seenBoxes remembers how far the last call got.
        for (std::size_t i = seenBoxes; i < ModalHost::Log().size(); ++i)
            texts.push_back(ModalHost::Log()[i].text);
        seenBoxes = ModalHost::Log().size();
        return texts;
    }

    // Declared first, so it is built before the handlers are set on its database double.
    JobPanelWorld world;
    std::map<std::string, std::vector<VarRow>> variables;
    std::vector<std::string> logos{"L1", "L2"};
    std::vector<std::string> writes;
    std::set<std::string> refused;
    bool refusedList = false;
    // Number of variable controls made so far. Its parity gives the side, and a test compares it
    // to prove that no further controls were made.
    int made = 0;
    std::size_t seenBoxes = 0;
};

TEST(JobVariables, EditorsShowTheStoredValuesInTheirUnitsWithTheirLabels)
{
    VariableWorld v;
    v.AddJ1();
    v.Open();
    ASSERT_EQ(v.world.panel->GetShownJob(), "J1");
    const struct {
        std::string name;
        std::string value;  // replaces the stored value when not empty
        int editor;
        std::string shown, unit, label;
    } cases[] = {
        {"D1", "", JobDlg::IDC_NUMBER, "2", "Wochen", "Datum Offset :"},
        {"D1", StoredOffset(0, 0, 0, 10, 0, 0), JobDlg::IDC_NUMBER, "10", "Tage", "Datum Offset :"},
        {"D1", StoredOffset(0, 0, 0, 0, 0, 0), JobDlg::IDC_NUMBER, "0", "Tage", "Datum Offset :"},
        {"D1", StoredOffset(0, 0, 0, 0, 3, 0), JobDlg::IDC_NUMBER, "3", "Monate", "Datum Offset :"},
        {"T1", "", JobDlg::IDC_NUMBER, "5", "Minuten", "Zeit Offset :"},
        {"T1", StoredOffset(0, 0, 0, 0, 0, 0), JobDlg::IDC_NUMBER, "0", "Stunden", "Zeit Offset :"},
        {"S1", "", JobDlg::IDC_SERIAL, "00007", "", "Seriennummer :"},
        {"L1", "", JobDlg::IDC_LOGO, "L1", "", "Dynamisches Logo"},
    };
    // The cases build on each other: a value that is given replaces the stored row for the cases
    // after it, and an empty one keeps what is there. D1 therefore starts with 14 days, shown as 2
    // weeks, before it gets 10 days.
    for (const auto& c : cases) {
        if (!c.value.empty())
            for (VarRow& row : v.variables["J1"])
                if (row["Name"] == c.name)
                    row["Value"] = c.value;
        v.world.panel->GetDirtyFlags();  // the list is read again on the selection
        v.world.panel->RebuildVariableBox("J1");
        v.Select(c.name);
        EXPECT_EQ(v.Text(c.editor), c.shown) << c.name << " " << c.value;
        EXPECT_TRUE(v.Visible(c.editor)) << c.name;
        if (!c.unit.empty()) {
            EXPECT_EQ(v.Text(JobDlg::IDC_UNIT), c.unit) << c.name << " " << c.value;
            EXPECT_TRUE(v.Visible(JobDlg::IDC_UNIT));
        }
        EXPECT_EQ(v.Text(JobDlg::IDC_VALUE_LABEL), c.label) << c.name;
        // The four editors share one place in the panel, so showing one means hiding the other
        // three.
        for (int other : {JobDlg::IDC_NUMBER, JobDlg::IDC_SERIAL, JobDlg::IDC_PROMPT, JobDlg::IDC_LOGO})
            EXPECT_TRUE(other == c.editor || !v.Visible(other)) << c.name << " shows " << other;
        // Filling an editor with the stored value must not count as typing, or Apply would be
        // offered without a change.
        EXPECT_FALSE(v.Enabled(JobDlg::IDC_APPLY));
        EXPECT_FALSE(v.Enabled(JobDlg::IDC_RESET));
    }
    // The prompt editor is read through its own UTF-16 call, as Text does not know its class.
    v.Select("P1");
    std::u16string prompt;
    ASSERT_TRUE(v.Item<CGraphEditCtrl>(JobDlg::IDC_PROMPT)->GetTextW(prompt, false));
    EXPECT_EQ(prompt, u"hello");
    EXPECT_EQ(v.Text(JobDlg::IDC_VALUE_LABEL), "Externer Text :");
}

TEST(JobVariables, EditorsAreHiddenWithoutVariablesOrWithoutTheRight)
{
    VariableWorld v;
    v.AddJ1();
    // Emptied before Open, so the panel meets a job without variables from the start.
    v.variables["J1"].clear();
    v.Open();
    for (int id : {JobDlg::IDC_VARIABLE, JobDlg::IDC_APPLY, JobDlg::IDC_RESET, JobDlg::IDC_NUMBER, JobDlg::IDC_SERIAL,
                   JobDlg::IDC_PROMPT, JobDlg::IDC_LOGO, JobDlg::IDC_UNIT, JobDlg::IDC_VALUE_LABEL})
        EXPECT_FALSE(v.Visible(id)) << id;

    // This world takes over the control factories from the first one, which is not used any
    // further.
    VariableWorld denied;
    denied.AddJ1();
    // The rights are read from a file whose folder may not exist yet.
    std::filesystem::create_directories(std::filesystem::path(CAccessRights::GetRightsFilePath()).parent_path());
    std::ofstream(CAccessRights::GetRightsFilePath())
        << "<AccessRights><Level0><VarChange>false</VarChange></Level0></AccessRights>\n";
    // The unnamed stream above is closed at the end of its statement, so Load finds the complete
    // text.
    denied.world.shell.rights.Load();
    denied.world.shell.rights.SetLevel(0);
    // Without this check a rights file that was not taken up would make the hidden editors below
    // look like a panel fault.
    ASSERT_FALSE(denied.world.shell.rights.CanChangeVariables());
    denied.Open();
    for (int id : {JobDlg::IDC_VARIABLE, JobDlg::IDC_NUMBER, JobDlg::IDC_UNIT, JobDlg::IDC_VALUE_LABEL})
        EXPECT_FALSE(denied.Visible(id)) << id;
    std::filesystem::remove(CAccessRights::GetRightsFilePath());
}

TEST(JobVariables, ApplyWritesTheValueTextsAndReportsWhatIsRefused)
{
    const std::string varError = "Variable %s konnte nicht geändert werden.";
    auto error = [&](const std::string& name) { return "Variable " + name + " konnte nicht geändert werden."; };
    const struct {
        std::string variable;
        std::string amount;  // 9138, or the serial, prompt or logo text
        // Position in the unit box, not a factor. For dates 0 to 3 are days, weeks, months and
        // years; for times 0 to 2 are seconds, minutes and hours. It is unused for the other
        // variables.
        int unit;
        // Left empty where the amount is refused before it reaches the control. An emptied prompt
        // is still written, as a single blank, and " 42 " loses its blanks and is padded to
        // "00042".
        std::vector<std::string> writes;
        std::vector<std::string> boxes;
    } cases[] = {
        {"D1", "2", 1, {"offline J1 D1 DateOffset: 14 days"}, {}},
        {"D1", "3", 3, {"offline J1 D1 DateOffset: 3 years"}, {}},
        {"T1", "5", 1, {"offline J1 T1 TimeOffset: 5 min"}, {}},
        {"D1", "1000", 0, {}, {error("D1")}},
        {"D1", "25", 3, {}, {error("D1")}},
        {"D1", "241", 2, {}, {error("D1")}},
        {"T1", "1000", 0, {}, {error("T1")}},
        {"P1", "", 0, {"offline J1 P1 Prompt: "}, {}},
        {"L1", "L2", 0, {"offline J1 L1 Logo:L2"}, {}},
        {"S1", " 42 ", 0, {"offline J1 S1 Serial:00042"}, {}},
    };
    // Each case gets a world of its own, because applying changes the flags and the selection that
    // the next case would start from.
    for (const auto& c : cases) {
        VariableWorld v;
        v.AddJ1();
        JobDlg& panel = v.Open();
        v.Select(c.variable);
        if (c.variable == "D1" || c.variable == "T1") {
            v.Item<QComboBox>(JobDlg::IDC_UNIT)->setCurrentIndex(c.unit);
            v.Item<QLineEdit>(JobDlg::IDC_NUMBER)->setText(QString::fromStdString(c.amount));
        } else if (c.variable == "S1") {
            v.Item<QLineEdit>(JobDlg::IDC_SERIAL)->setText(QString::fromStdString(c.amount));
        } else if (c.variable == "P1") {
            v.Item<CGraphEditCtrl>(JobDlg::IDC_PROMPT)->SetTextW(Utf8ToCStringW(c.amount), false);
        } else {
            v.Item<QComboBox>(JobDlg::IDC_LOGO)->setCurrentText(QString::fromStdString(c.amount));
        }
        // The answer for an error box has to be queued before Apply opens it; an unannounced box
        // fails the test.
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            ModalHost::Expect(1);
        // What matters here is that Take empties the log: the ClearView found below must then come
        // from Apply and not from opening the panel.
        const int before = int(v.world.Take("mark Clear").size());
        (void)before;
        panel.ApplyVariable(true);
        EXPECT_EQ(v.writes, c.writes) << c.variable << " " << c.amount;
        EXPECT_EQ(v.Boxes(), c.boxes) << c.variable << " " << c.amount;
        // Reloaded and redrawn, the same entry selected, the buttons off.
        EXPECT_FALSE(v.world.Take("mark ClearView").empty()) << c.variable;
        EXPECT_EQ(v.Text(JobDlg::IDC_VARIABLE), c.variable);
        EXPECT_FALSE(v.Enabled(JobDlg::IDC_APPLY));
        EXPECT_FALSE(v.Enabled(JobDlg::IDC_RESET));
        // The flag follows an accepted write, with the logo as the exception: its text is written,
        // but the variables do not count as changed.
        EXPECT_EQ(panel.Variables().IsVariablesChanged(), !c.writes.empty() && c.variable != "L1") << c.variable;
    }
    (void)varError;
}

TEST(JobVariables, RefusedWritesAreReportedAndTheStoredValueComesBack)
{
    VariableWorld v;
    v.AddJ1();
    JobDlg& panel = v.Open();
    // Set after Open, so only the writes made from here on are refused.
    v.refused = {"D1", "P1"};
    v.Select("D1");
    v.Item<QComboBox>(JobDlg::IDC_UNIT)->setCurrentIndex(0);
    v.Item<QLineEdit>(JobDlg::IDC_NUMBER)->setText("3");
    ModalHost::Expect(1);
    panel.ApplyVariable(true);
    EXPECT_EQ(v.writes, (std::vector<std::string>{"offline J1 D1 DateOffset: 3 days"}));
    EXPECT_EQ(v.Boxes(), (std::vector<std::string>{"Variable D1 konnte nicht geändert werden."}));
    // The reload shows the stored 14 days again as 2 weeks, not the 3 days that were refused.
    EXPECT_EQ(v.Text(JobDlg::IDC_NUMBER), "2");
    EXPECT_EQ(v.Text(JobDlg::IDC_UNIT), "Wochen");

    // A refused prompt writes the shown text again.
    v.writes.clear();
    v.Select("P1");
    v.Item<CGraphEditCtrl>(JobDlg::IDC_PROMPT)->SetTextW(u"neu", false);
    ModalHost::Expect(1);
    panel.ApplyVariable(true);
    // The second write puts the text shown before, "hello", back in place of the refused one.
    EXPECT_EQ(v.writes, (std::vector<std::string>{"offline J1 P1 Prompt:neu", "offline J1 P1 Prompt:hello"}));
    // Both prompt writes are refused, yet the operator gets one message only.
    EXPECT_EQ(v.Boxes().size(), 1u);

    // Not full: only a time offset is written, without the range check.
    v.writes.clear();
    v.Select("T1");
    // The first unit for times is seconds, so the 1000 below lies beyond the 999 that a full apply
    // accepts.
    v.Item<QComboBox>(JobDlg::IDC_UNIT)->setCurrentIndex(0);
    v.Item<QLineEdit>(JobDlg::IDC_NUMBER)->setText("1000");
    panel.ApplyVariable(false);
    EXPECT_EQ(v.writes, (std::vector<std::string>{"offline J1 T1 TimeOffset: 1000 sec"}));
    v.writes.clear();
    v.Select("D1");
    panel.ApplyVariable(false);
    EXPECT_TRUE(v.writes.empty());
}

TEST(JobVariables, SerialWithoutLocalDatabaseIsReportedAndNothingReloads)
{
    VariableWorld v;
    v.AddJ1();
    JobDlg& panel = v.Open();
    v.Select("S1");
    v.Item<QLineEdit>(JobDlg::IDC_SERIAL)->setText("42");
    // The padding of a serial is looked up in the template, which lives in the local database, so
    // without it no value text can be made.
    v.world.client->SetDatabase(nullptr);
    // Clears the log, so that a ClearView found later could only come from this Apply.
    v.world.Take();
    ModalHost::Expect(1);
    panel.ApplyVariable(true);
    EXPECT_TRUE(v.writes.empty());
    EXPECT_EQ(v.Boxes(), (std::vector<std::string>{"Variable S1 konnte nicht geändert werden."}));
    // Unlike a refused amount, this failure ends without a reload, and the panel is not redrawn.
    EXPECT_TRUE(v.world.Take("mark ClearView").empty());
    v.world.client->SetDatabase(&v.world.local);
}

TEST(JobVariables, TypingIsTrackedAndTheDropDownAsksAboutUnappliedChanges)
{
    VariableWorld v;
    v.AddJ1();
    JobDlg& panel = v.Open();
    v.Select("D1");
    auto* number = v.Item<QLineEdit>(JobDlg::IDC_NUMBER);
    const struct {
        QString typed;
        std::string shown;
        bool enabled;
    } cases[] = {{"1x", "2", true}, {"-", "-", false}, {"", "", false}, {"-4", "-4", true}};
    for (const auto& c : cases) {
        // setText raises the same textChanged signal as typing, so the panel's tracking runs here
        // as well.
        number->setText(c.typed);
        EXPECT_EQ(number->text().toStdString(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(v.Enabled(JobDlg::IDC_APPLY), c.enabled) << c.typed.toStdString();
        EXPECT_EQ(v.Enabled(JobDlg::IDC_RESET), c.enabled) << c.typed.toStdString();
    }
    // Reset shows the stored value again.
    panel.Variables().OnReset();
    EXPECT_EQ(number->text().toStdString(), "2");
    EXPECT_FALSE(v.Enabled(JobDlg::IDC_APPLY));

    // A logo change marks the variable modified, the buttons stay; the drop-down asks.
    v.Select("L1");
    v.Item<QComboBox>(JobDlg::IDC_LOGO)->setCurrentText("L2");
    EXPECT_FALSE(v.Enabled(JobDlg::IDC_APPLY));
    // Answering no drops the selection: nothing is written and the box returns to L1.
    ModalHost::Expect(qx::ui::IDNO);
    panel.Variables().OnVariableDropDown();
    EXPECT_EQ(v.Boxes(), (std::vector<std::string>{"Änderungen an Variable L1 übernehmen?"}));
    EXPECT_TRUE(v.writes.empty());
    EXPECT_EQ(v.Text(JobDlg::IDC_LOGO), "L1");

    // Chosen again, because the no above has taken the change back.
    v.Item<QComboBox>(JobDlg::IDC_LOGO)->setCurrentText("L2");
    ModalHost::Expect(qx::ui::IDYES);
    panel.Variables().OnVariableDropDown();
    EXPECT_EQ(v.writes, (std::vector<std::string>{"offline J1 L1 Logo:L2"}));
    // Takes the question just answered out of the way, so the last check sees only boxes that come
    // after it.
    v.Boxes();
    // Nothing modified: no question.
    panel.Variables().OnVariableDropDown();
    EXPECT_TRUE(v.Boxes().empty());
}

TEST(JobVariables, VariableEventsReloadAndKeepWhatIsTypedInTheFocusedEditor)
{
    // Online, so that the event takes the controller path; the next test sends the same event
    // offline.
    VariableWorld v(true);
    v.AddJ1();
    // Set before Open, so that the online panel finds J1 as the actual job.
    v.world.client->SetActualJobName("J1");
    JobDlg& panel = v.Open();
    ASSERT_EQ(panel.GetShownJob(), "J1");
    v.Select("D1");
    auto* number = v.Item<QLineEdit>(JobDlg::IDC_NUMBER);
    number->setFocus();
    number->setText("7");
    // A widget has the keyboard focus only while its window is active, so the window is activated
    // before the event comes.
    v.world.panel->activateWindow();
    ProcessEvents();
    // The stored value now differs from both the old 2 weeks and the typed 7, so the field tells
    // which of them won.
    v.variables["J1"][0]["Value"] = StoredOffset(0, 0, 0, 10, 0, 0);
    panel.Variables().SetVariablesChanged(false);
    panel.Variables().OnVariableChanged("D1");
    // Controller side: reloaded at once and handed on; the typed amount stays while focused.
    EXPECT_FALSE(panel.Variables().IsReloadVariables());
    // The platform may not grant the focus in a test run, so both outcomes are covered: a focused
    // field keeps "7", any other shows the reloaded 10 days.
    EXPECT_EQ(number->text().toStdString(), number->hasFocus() ? "7" : "10");
}

TEST(JobVariables, VariableEventOnThePcSideOnlyMarksTheReload)
{
    VariableWorld v;
    v.AddJ1();
    JobDlg& panel = v.Open();
    // Opening the panel has drawn already; those lines must not be taken for a redraw caused by
    // the event.
    v.world.Take();
    panel.Variables().SetVariablesChanged(false);
    panel.Variables().OnVariableChanged("D1");
    EXPECT_TRUE(panel.Variables().IsReloadVariables());
    EXPECT_FALSE(panel.Variables().IsVariablesChanged());
    // No mark call at all: the event is only noted, and the reload is left for later.
    EXPECT_TRUE(v.world.Take("mark").empty());
}

TEST(JobVariables, RemoteSingleVariableRequestsCheckTypeAndTargetTheirJobs)
{
    VariableWorld v;
    v.AddJ1();
    JobDlg& panel = v.Open();
    // The actual job differs from the shown one: the date goes to the shown job.
    v.world.client->SetActualJobName("J2");
    // J2 gets a prompt and a serial of its own, because time, serial and prompt requests go to the
    // actual job and not to the shown one.
    v.variables["J2"].push_back({{"Name", "P1"}, {"Type", "Prompt"}, {"Value", ""}});
    v.variables["J2"].push_back({{"Name", "S1"}, {"Type", "Serial"}, {"Value", "1"}});
    // Code 14 means that the name exists with another type, 15 that the job has no such variable.
    // T1 asked for as a date is found in J1 as a time and gives 14, while D1 asked for as a time
    // is looked up in J2, which does not have it, and gives 15.
    const struct {
        std::function<int()> request;
        int code;
        std::vector<std::string> writes;
    } cases[] = {
        {[&] { return panel.SetDateVariable("T1", "3", "days"); }, 14, {}},
        {[&] { return panel.SetDateVariable("X", "3", "days"); }, 15, {}},
        {[&] { return panel.SetDateVariable("D1", "3", "days"); }, 0, {"offline J1 D1 DateOffset: 3 days"}},
        {[&] { return panel.SetTimeVariable("T1", "5", "min"); }, 0, {"offline J2 T1 TimeOffset: 5 min"}},
        {[&] { return panel.SetTimeVariable("D1", "5", "min"); }, 15, {}},
        {[&] { return panel.SetSerialVariable("S1", "42"); }, 0, {"offline J2 S1 Serial:00042"}},
        {[&] { return panel.SetSerialVariable("S2", "7"); }, 0, {"offline J2 S2 Serial:    7"}},
        {[&] { return panel.SetPromptVariable("P1", "a:b"); }, 0, {"offline J2 P1 Prompt:a:b"}},
        {[&] { return panel.SetPromptVariable("S1", "a"); }, 14, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        v.writes.clear();
        // Both the flag and the writes are reset, so each request has to show its own effect.
        panel.Variables().SetVariablesChanged(false);
        EXPECT_EQ(cases[i].request(), cases[i].code) << i;
        EXPECT_EQ(v.writes, cases[i].writes) << i;
        EXPECT_EQ(panel.Variables().IsVariablesChanged(), cases[i].code == 0) << i;
        // Checked after successes only: a reload marked by an earlier request may still be pending
        // when a later one fails.
        EXPECT_TRUE(cases[i].code != 0 || panel.Variables().IsReloadVariables()) << i;
    }
    // A refused write and a serial that cannot be padded answer 1.
    v.refused = {"T1"};
    EXPECT_EQ(panel.SetTimeVariable("T1", "5", "min"), 1);
    v.world.client->SetDatabase(nullptr);
    // The serial cannot be padded without the local database; the request answers 1 and does not
    // ask the operator.
    EXPECT_EQ(panel.SetSerialVariable("S1", "42"), 1);
    v.world.client->SetDatabase(&v.world.local);
    // No connection control: 3.
    v.world.client->SetConnectionControl({});
    // This panel is made after the connection control was taken away. Even the empty list, which a
    // connected panel accepts with 0, answers 3 here.
    JobDlg fresh(v.world.shell.services);
    EXPECT_EQ(fresh.SetDateVariable("D1", "3", "days"), 3);
    EXPECT_EQ(fresh.SetVariableList("online", "J1", ""), 3);
}

// The side is compared with its case: "online" goes to the online control, while "Online" goes to
// the offline one. Amount and unit are joined without a blank, so "3:days" is written as "3days".
// One bad entry refuses the whole text, and nothing is written.
TEST(JobVariables, VariableListTextIsParsedAndWrittenOnTheNamedSide)
{
    const struct {
        std::string side, text;
        int code;
        std::string written;  // "" : nothing written
    } cases[] = {
        {"Online", "", 0, "offline J1"},
        {"Online", "DateOffset:D1:3:days:Prompt:P1:5:a:b:c:Serial:S1:42", 0,
         "offline J1 [DateOffset|D1|3days] [Prompt|P1|a:b:c] [Serial|S1|00042]"},
        {"online", "::Serial::S1:42", 0, "online J1 [Serial|S1|00042]"},
        {"Online", "Prompt:P1:7:Grüße:Serial:S1:1", 0, "offline J1 [Prompt|P1|Grüße] [Serial|S1|00001]"},
        {"Online", "Prompt:P1:9:abc", 1, ""},
        {"Online", "Prompt:P1:-1:x", 1, ""},
        {"Online", "Logo:L1:x", 1, ""},
        {"Online", "DateOffset:T1:3:days", 14, ""},
        {"Online", "Serial:X:3", 15, ""},
    };
    for (const auto& c : cases) {
        VariableWorld v;
        v.AddJ1();
        JobDlg& panel = v.Open();
        panel.Variables().SetVariablesChanged(false);
        EXPECT_EQ(panel.SetVariableList(c.side, "J1", c.text), c.code) << c.text;
        // An empty list that was accepted still makes a line, "offline J1", so an empty
        // expectation can stand for no write at all.
        EXPECT_EQ(v.writes, c.written.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.written})
            << c.text;
        EXPECT_EQ(panel.Variables().IsVariablesChanged(), c.code == 0) << c.text;
    }
    // A refused list answers 1.
    VariableWorld v;
    v.AddJ1();
    JobDlg& panel = v.Open();
    // The text itself is fine here, so the 1 comes from the control's answer.
    v.refusedList = true;
    EXPECT_EQ(panel.SetVariableList("Online", "J1", "Serial:S1:42"), 1);
}

TEST(JobVariables, VariableListOfAJobIsReadWithCountAmountsAndByteLengths)
{
    VariableWorld v;
    v.AddJ1();
    JobDlg& panel = v.Open();
    // J3 and J4 exist only in the variable control and not in the job list, which is enough for
    // reading a list.
    v.variables["J3"] = {{{"Name", "S1"}, {"Type", "Serial"}, {"Value", "00042"}},
                         {{"Name", "P1"}, {"Type", "Prompt"}, {"Value", "ä"}}};
    v.variables["J4"] = {{{"Name", "D1"}, {"Type", "DateOffset"}, {"Value", StoredOffset(0, 0, 0, 14, 0, 0)}},
                         {{"Name", "T1"}, {"Type", "TimeOffset"}, {"Value", StoredOffset(0, 5, 0, 0, 0, 0)}}};
    const struct {
        std::string side, job;
        int code;
        std::string text;
    } cases[] = {
        {"online", "J3", 0, "2:Serial:S1:00042:Prompt:P1:2:ä"},
        {"Online", "J4", 0, "2:DateOffset:D1:14:days:TimeOffset:T1:5:min"},
        {"online", "J1", 1, ":DateOffset:D1:14:days:TimeOffset:T1:5:min:Serial:S1:00007:Prompt:P1:5:hello"},
        {"online", "none", 0, "0"},
    };
    for (const auto& c : cases) {
        // The old text has to be replaced in the failing case too.
        std::string text = "old";
        EXPECT_EQ(panel.GetVariableList(c.side, c.job, text), c.code) << c.job;
        EXPECT_EQ(text, c.text) << c.job;
    }
}

// A remote client reads the job's variables while the operator page shows its production
// panel: the job panel, never shown yet, answers with its own controls.
TEST(JobVariables, VariableListIsReadBeforeTheJobTabWasEverOpened)
{
    // No job is added to the database; the request gets by with the name it carries.
    VariableWorld v;
    v.variables["J3"] = {{{"Name", "S1"}, {"Type", "Serial"}, {"Value", "00042"}}};
    {
        // The page lives in an inner block, so it is gone before the world takes its services and
        // controls away.
        COperationBaseDialog page(v.world.shell.services);
        page.resize(800, 600);
        page.show();
        ProcessEvents();
        ASSERT_NE(page.GetJobPanel(), nullptr);
        QWidget* panel = page.GetJobPanel()->GetWindow();
        EXPECT_FALSE(panel->isVisible());
        // Taken before the first request, so the comparison below shows that neither the requests
        // nor opening the tab made further controls.
        const int made = v.made;
        CQuorvantixCommands& request = v.world.shell.set.Commands();
        const struct {
            std::string job, list;
        } cases[] = {{"J3", "1:Serial:S1:00042"}, {"none", "0"}};
        for (const auto& c : cases) {
            // The request travels in the shared command object and not in the message arguments,
            // and its answer comes back in the same object.
            request.m_strSide = "online";
            request.m_strOrderName = c.job;
            // Emptied so that an answer left from the case before cannot pass for a new one.
            request.m_strVarList.clear();
            EXPECT_EQ(page.OnShellMessage(qx::shell::WM_QX_GET_VAR_LIST, 0, 0), 0) << c.job;
            EXPECT_EQ(request.m_strVarList, c.list) << c.job;
        }
        // Opening the tab later does not make the controls again.
        page.OnTabSetup();
        ProcessEvents();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(v.made, made);
        request.m_strOrderName = "J3";
        EXPECT_EQ(page.OnShellMessage(qx::shell::WM_QX_GET_VAR_LIST, 0, 0), 0);
        EXPECT_EQ(request.m_strVarList, "1:Serial:S1:00042");
    }
}

TEST(JobVariables, PlacementIsReadShownMovedAndStored)
{
    VariableWorld v;
    v.AddJ1();
    JobDlg& panel = v.Open();
    // J2 carries a stored placement.
    panel.ShowJob("J2");
    // Stored lengths count 10000 to a millimetre, so 15000 shows as 1.500; the rotation is stored
    // in degrees as it is.
    EXPECT_EQ(v.Text(JobDlg::IDC_X), "1.500");
    EXPECT_EQ(v.Text(JobDlg::IDC_Y), "-2.500");
    EXPECT_EQ(v.Text(JobDlg::IDC_ROTATION), "90.000");

    // The last scale is missing, so the text is refused as a whole and the placement falls back to
    // zero instead of taking the fields that could be read.
    v.world.positions["J2"] = "x=15000,y=-25000,r=90,sx=1";
    panel.ShowJob("J2");
    EXPECT_FLOAT_EQ(panel.Position().GetOffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(panel.Position().GetOffsetY(), 0.0f);
    EXPECT_FLOAT_EQ(panel.Position().GetRotation(), 0.0f);

    // A button moves by one millimetre or one degree. Lengths stop at 500 either way, so 499.5
    // goes up to 500 and not to 500.5. The rotation wraps: clockwise from 0 gives 359, and back
    // from 359 gives 0.
    const struct {
        float x, y, r;
        void (CJobPosition::*button)();
        float ex, ey, er;
        std::string stored;
    } cases[] = {
        {0, 499.5f, 0, &CJobPosition::OnMoveUp, 0, 500, 0, "JobPosition=x=0,y=5000000,r=0,sx=1,sy=1"},
        {0, -499.2f, 0, &CJobPosition::OnMoveDown, 0, -500, 0, "JobPosition=x=0,y=-5000000,r=0,sx=1,sy=1"},
        {1.5f, 0, 0, &CJobPosition::OnMoveLeft, 0.5f, 0, 0, "JobPosition=x=5000,y=0,r=0,sx=1,sy=1"},
        {1.5f, 0, 0, &CJobPosition::OnMoveRight, 2.5f, 0, 0, "JobPosition=x=25000,y=0,r=0,sx=1,sy=1"},
        {0, 0, 0, &CJobPosition::OnRotateCw, 0, 0, 359, "JobPosition=x=0,y=0,r=359,sx=1,sy=1"},
        {0, 0, 359, &CJobPosition::OnRotateCcw, 0, 0, 0, "JobPosition=x=0,y=0,r=0,sx=1,sy=1"},
    };
    for (const auto& c : cases) {
        panel.Position().SetPosition(c.x, c.y, c.r);
        // Copies the members into the fields, so that both agree when the button is pressed.
        panel.UpdateData(false);
        v.world.objectSets.clear();
        v.world.Take();
        (panel.Position().*c.button)();
        EXPECT_FLOAT_EQ(panel.Position().GetOffsetX(), c.ex) << c.stored;
        EXPECT_FLOAT_EQ(panel.Position().GetOffsetY(), c.ey) << c.stored;
        EXPECT_FLOAT_EQ(panel.Position().GetRotation(), c.er) << c.stored;
        // Stored, then read back with the redrawn job (which hands the read text on again).
        ASSERT_GE(v.world.objectSets.size(), 2u);
        // The placement is the second write; the remote adjustments below show what comes before
        // it, "DbPointer=true".
        EXPECT_EQ(v.world.objectSets[1], c.stored);
        // The world keeps the bare text, so the property name and the equals sign are cut off
        // before comparing.
        EXPECT_EQ(v.world.positions["J2"], c.stored.substr(std::string("JobPosition=").size()));
        EXPECT_FALSE(v.world.Take("mark ClearView").empty()) << "redrawn";
    }

    // Leaving X without a change of 0.001 mm stores nothing; leaving the rotation stores.
    panel.Position().SetPosition(1.0f, 0, 0);
    panel.UpdateData(false);
    v.world.objectSets.clear();
    // The difference is 0.0004, below the threshold, so leaving the field stores nothing.
    v.Item<QLineEdit>(JobDlg::IDC_X)->setText("1.0004");
    panel.Position().OnPositionFocusLost(JobDlg::IDC_X);
    EXPECT_TRUE(v.world.objectSets.empty());
    // The rotation is stored on leaving even though it was not changed.
    panel.Position().OnPositionFocusLost(JobDlg::IDC_ROTATION);
    EXPECT_FALSE(v.world.objectSets.empty());
    // A field that does not hold a number gets the member back.
    v.Item<QLineEdit>(JobDlg::IDC_Y)->setText("abc");
    // The text is put right as soon as it is set, without the field having to lose the focus.
    EXPECT_EQ(v.Text(JobDlg::IDC_Y), "0.000");

    // Without a local database the fields change and nothing is stored.
    v.world.client->SetDatabase(nullptr);
    v.world.objectSets.clear();
    // Moves X from 1.0 to 2.0 in the member and in the field, although there is no entry to store
    // it in.
    panel.Position().OnMoveRight();
    EXPECT_FLOAT_EQ(panel.Position().GetOffsetX(), 2.0f);
    EXPECT_EQ(v.Text(JobDlg::IDC_X), "2.000");
    EXPECT_TRUE(v.world.objectSets.empty());
    v.world.client->SetDatabase(&v.world.local);
}

TEST(JobVariables, RemoteAdjustmentsAnswerFromThePanelOrTheStoredPlacement)
{
    VariableWorld v;
    v.AddJ1();
    JobDlg& panel = v.Open();
    ASSERT_EQ(panel.GetShownJob(), "J1");
    // Another job: its entry only.
    v.world.objectSets.clear();
    // Remote angles count 10000 to a degree, so 900000 is stored as r=90, while the lengths go
    // into the text as they come.
    EXPECT_EQ(panel.SetTemplateAdjust("J2", 10000, 20000, 900000, 1.0, 1.0), 0);
    EXPECT_EQ(v.world.objectSets, (std::vector<std::string>{"DbPointer=true", "JobPosition=x=10000,y=20000,r=90,sx=1,sy=1"}));
    // Adjusting a job that is not shown must leave the panel's own placement alone.
    EXPECT_FLOAT_EQ(panel.Position().GetOffsetX(), 0.0f);
    // The shown job: the fields, stored.
    v.world.objectSets.clear();
    EXPECT_EQ(panel.SetTemplateAdjust("J1", 10000, 20000, 900000, 1.0, 1.0), 0);
    EXPECT_EQ(v.Text(JobDlg::IDC_X), "1.000");
    EXPECT_EQ(v.Text(JobDlg::IDC_Y), "2.000");
    EXPECT_EQ(v.Text(JobDlg::IDC_ROTATION), "90.000");
    // The shown job ends with the same stored text as the other one, although it went by way of
    // the fields.
    EXPECT_EQ(v.world.positions["J1"], "x=10000,y=20000,r=90,sx=1,sy=1");
    // A refused write.
    v.world.refusedObjectSets = {"JobPosition"};
    // The entry is found but the write is refused, which answers 1.
    EXPECT_EQ(panel.SetTemplateAdjust("J2", 1, 2, 3, 1.0, 1.0), 1);
    v.world.refusedObjectSets.clear();

    // The last loaded job answers from the members, typed or not stored.
    panel.Position().SetPosition(3.25f, -1.5f, 45.5f);
    int x = 0, y = 0, angle = 0;
    double sx = 0, sy = 0;
    EXPECT_EQ(panel.GetTemplateAdjust("J1", x, y, angle, sx, sy), 0);
    EXPECT_EQ(std::tie(x, y, angle), std::make_tuple(32500, -15000, 455000));
    // Another job from its stored text, or nothing.
    v.world.positions["J2"] = "x=15000,y=-25000,r=90,sx=1,sy=1";
    EXPECT_EQ(panel.GetTemplateAdjust("J2", x, y, angle, sx, sy), 0);
    EXPECT_EQ(std::tie(x, y, angle), std::make_tuple(15000, -25000, 900000));
    v.world.positions["J2"] = "broken";
    EXPECT_EQ(panel.GetTemplateAdjust("J2", x, y, angle, sx, sy), 0);
    // The variables still held the values of the read before, so the zeros show that an unreadable
    // text overwrites them, and the request succeeds all the same.
    EXPECT_EQ(std::tie(x, y, angle), std::make_tuple(0, 0, 0));

    // Markable cells: the job's property.
    v.world.objectSets.clear();
    EXPECT_EQ(panel.SetMarkableMatrixCells("J1", "101"), 0);
    EXPECT_EQ(v.world.objectSets, (std::vector<std::string>{"DbPointer=true", "MarkableCells=101"}));
    v.world.refusedObjectSets = {"MarkableCells"};
    // The write of "DbPointer" is accepted here; refusing the cells alone is enough for a 1.
    EXPECT_EQ(panel.SetMarkableMatrixCells("J1", "101"), 1);
}

}  // namespace

namespace {

TEST(JobVariables, GrabOfThePanelWithTheVariableEditors)
{
    VariableWorld v;
    v.AddJ1();
    v.Open();
    // D1 brings up the amount with its unit box, S1 the serial field, which gives two different
    // layouts of the same place.
    for (const char* name : {"D1", "S1"}) {
        v.Select(name);
        // Lets the exchanged editors be laid out and painted before the picture is taken.
        ProcessEvents();
        const QImage grab = SaveGrab(*v.world.panel, std::string("job_panel_variable_") + name);
        // Only the existence of the picture is checked; its content is not compared with anything.
        ASSERT_FALSE(grab.isNull());
    }
}

}  // namespace
