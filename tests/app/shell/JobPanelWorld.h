/*
 * Stands the job panel on scripted doubles, so that tests decide what the controls answer and read
 * back what the panel asked of them. The JobPanelWorld constructor puts its own factories in place
 * of the control factories, hands the database and connection doubles to the shell's client and
 * only then opens the main window; Open builds the panel on top of that. Mark, laser and database
 * calls meet in one log in the order they came, while writes on database objects go to objectSets.
 * The destructor takes windows down first, then detaches the client, then registers control
 * factories again.
 */
#pragma once
// The job panel over control doubles, shared by the panel's tests: a local database with
// orders, a database control listing jobs and filling objects, scripted laser and variable
// controls, recording mark controls, a main window with fake connection controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "app/shell/CLaserStatus.h"
#include "controls/markview/CMarkViewWidget.h"
#include "app/shell/COperationBaseDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "app/shell/ShellMessages.h"
#include "app/shell/ShellPanels.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CSKPEdit.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/CDirectOrder.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "uikit/ModalHost.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CActiveList.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/KeyboardExports.h"
#include "platform/process/Process.h"
#include <QPushButton>
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/variablecontrol/CActiveVariableControl.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test::jobpanel {

using qx::DispatchPtr;
using qx::Variant;
using qx::ui::ModalHost;
using JobDlg = COperationJobDialog;

using JobLines = std::vector<std::string>;

// The automation server's mark control (so that the wrapper makes its window), its
// members recorded and answered by a script: properties in a map, a zoom that stops at
// `reachable`, Fit going to `fitZoom`.
class JobMarkControl : public ::CActiveMarkControl {
public:
    // The log is held by reference, so the list passed in has to outlive the calls made on this
    // control.
    explicit JobMarkControl(JobLines& log) : m_log(log) {}
    // The call itself reports S_OK in each case; a refusal shows only in the answer put into
    // result. Ids without a case of their own answer true.
    qx::HRESULT Invoke(qx::DispId id, uint16_t, std::span<Variant> args, Variant* result) override
    {
        // A missing argument reads as an empty string instead of reaching past the span. The cases
        // that index args directly rely on the caller passing the full argument count.
        auto text = [&](std::size_t i) { return i < args.size() ? ScriptedObject::Text(args[i]) : std::string(); };
        Variant answer = Variant::FromBool(true);
        switch (id) {
        case IActiveMarkControl::SetPropertyW:
            m_log.push_back("mark Set " + text(0) + "=" + text(1));
            // The log line is already written at this point, so a refused property still shows up
            // in the log while its old value stays in the map.
            if (refused.count(text(0)))
                answer = Variant::FromBool(false);
            else
                properties[text(0)] = text(1);
            break;
        case IActiveMarkControl::GetPropertyW: {
            auto it = properties.find(text(0));
            // A zoom of zero or more wins over the map. As long as zoom is still -1, "ZoomFactor"
            // is looked up like an ordinary property and fails when the test has not set one.
            if (text(0) == "ZoomFactor" && zoom >= 0)
                ScriptedObject::SetText(args[1], qx::FormatG(zoom));
            else if (it != properties.end())
                ScriptedObject::SetText(args[1], it->second);
            else
                answer = Variant::FromBool(false);
            break;
        }
        case IActiveMarkControl::Begin:
            m_log.push_back("mark Begin");
            break;
        case IActiveMarkControl::End:
            m_log.push_back("mark End");
            break;
        case IActiveMarkControl::ClearView:
            m_log.push_back("mark ClearView");
            break;
        case IActiveMarkControl::DrawDbEntryW:
            m_log.push_back("mark DrawDbEntryW(" + text(0) + "," + text(1) + "," + (args[2].GetBool() ? "true" : "false") + ")");
            // Drawing answers the integer 1, unlike the other members, which answer a truth value.
            answer = Variant(int32_t(1));
            break;
        case IActiveMarkControl::DrawDbObject:
            m_log.push_back("mark DrawDbObject");
            answer = Variant(int32_t(1));
            break;
        case IActiveMarkControl::Fit:
            m_log.push_back("mark Fit");
            // A negative fitZoom makes Fit leave the zoom as it was.
            if (fitZoom >= 0)
                zoom = fitZoom;
            break;
        case IActiveMarkControl::ZoomFactor:
            m_log.push_back("mark ZoomFactor(" + qx::FormatG(args[0].GetDouble()) + ")");
            // The request is capped, not refused: with reachable at 400, asking for 800 logs 800
            // but leaves zoom at 400, which is what the next "ZoomFactor" read gives.
            zoom = std::min(args[0].GetDouble(), reachable);
            break;
        default:
            break;
        }
        // Callers that do not want an answer may pass null.
        if (result)
            *result = answer;
        return qx::S_OK;
    }
    std::map<std::string, std::string> properties;
    std::set<std::string> refused;
    // Negative means that no zoom has been set by Fit or ZoomFactor yet.
    double zoom = -1;
    double fitZoom = 100;
    double reachable = 1e9;

private:
    JobLines& m_log;
};

// A list cursor that also walks backwards.
class JobListCursor : public FakeList {
public:
    // The handlers capture this and work on the rows and cursor of the base class, so they follow
    // rows that are added later.
    JobListCursor()
    {
        On(IActiveList::StepLast, [this](std::span<Variant>) {
            // The check for an empty list matters because size() - 1 would wrap around to a huge
            // index.
            cursor = rows.empty() ? 0 : rows.size() - 1;
            return std::optional<Variant>(Variant::FromBool(!rows.empty()));
        });
        On(IActiveList::Prev, [this](std::span<Variant>) {
            // On the first row the cursor stays put and the answer is false; an empty list, whose
            // cursor is 0 after StepLast, ends here too.
            if (cursor == 0)
                return std::optional<Variant>(Variant::FromBool(false));
            --cursor;
            return std::optional<Variant>(Variant::FromBool(true));
        });
        // The new row is appended at the end wherever the cursor stands, and becomes the current
        // one: with three rows present, the cursor goes to 3.
        On(IActiveList::Insert, [this](std::span<Variant>) {
            rows.emplace_back();
            cursor = rows.size() - 1;
            return std::optional<Variant>(Variant::FromBool(true));
        });
    }
};

// The property under which a filled object keeps the name of the job it was filled with.
inline constexpr const char* kJobOfObject = "(job)";

// What GetEntryW puts on an object for a job, as its "Config" and "Parameter" properties.
struct JobEntryRecord {
    std::string config;
    std::string parameterSet;
};

// The panel over doubles: a local database with orders, a database control listing jobs and
// filling objects, scripted laser and variable controls, recording mark controls, a main
// window with fake connection controls.
class JobPanelWorld {
public:
    explicit JobPanelWorld(bool online = false)
    {
        qx::RegisterOrderClasses();
        EXPECT_TRUE(qx::InstallMessageCatalogue());
        // A message box that the test has not announced with ModalHost::Expect becomes a test
        // failure with its text, instead of waiting for an operator.
        ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
        // The factories come before the main window and the panel, because controls are made
        // through them. Each mark control made here stays in marks and writes to the shared log.
        SetZentrivoFactory("ActiveMarkControl", [this] {
            auto mark = qx::MakeRef<JobMarkControl>(log);
            marks.push_back(mark);
            return DispatchPtr(mark);
        });
        SetZentrivoFactory("ActiveList", [this] {
            // Counted before the check below, so failed attempts count as well.
            ++listsMade;
            // With listMakeable off the caller gets an empty dispatch pointer, which is how a test
            // plays a list that cannot be made.
            if (!listMakeable)
                return DispatchPtr();
            auto list = qx::MakeRef<JobListCursor>();
            return DispatchPtr(list);
        });
        SetZentrivoFactory("ActiveDbObject", [this] {
            auto object = qx::MakeRef<FakeDbObject>();
            FakeDbObject* raw = object.Get();
            // The handler keeps a plain pointer: a counted reference to the object inside its own
            // handler would keep it alive for good.
            object->On(IActiveDbObject::SetPropertyW, [this, raw](std::span<Variant> args) -> std::optional<Variant> {
                const std::string name = ScriptedObject::Text(args[0]), value = ScriptedObject::Text(args[1]);
                // Recorded before the refusal is decided, so objectSets also holds writes that
                // answered false.
                objectSets.push_back(name + "=" + value);
                if (refusedObjectSets.count(name))
                    return Variant::FromBool(false);
                // The value goes onto the object first. Only a "JobPosition" on an object that
                // GetEntryW has filled also reaches positions, since that call leaves the job's
                // name on it.
                raw->Set(name, value);
                // A placement written on a job's entry is what the entry holds from now on.
                if (const std::string job = raw->Get(kJobOfObject); name == "JobPosition" && job != "<none>")
                    positions[job] = value;
                return Variant::FromBool(true);
            });
            objects.push_back(object);
            return DispatchPtr(object);
        });
        // A control without handlers is enough for tests that do not look at variables. Others set
        // their own factory after construction and before Open, as VariableWorld does.
        SetZentrivoFactory("ActiveVariableControl", [] { return DispatchPtr(qx::MakeRef<ScriptedObject>()); });
        SetZentrivoFactory("ActiveLaserControl", [this] {
            // laser points to the control made last.
            laser = qx::MakeRef<ScriptedObject>();
            laser->On(IActiveLaserControl::GetPropertyW, [this](std::span<Variant> args) -> std::optional<Variant> {
                auto it = laserProperties.find(ScriptedObject::Text(args[0]));
                if (it == laserProperties.end())
                    return Variant::FromBool(false);
                ScriptedObject::SetText(args[1], it->second);
                return Variant::FromBool(true);
            });
            // Writes are logged but do not change laserProperties, so a later read still gives the
            // scripted value.
            laser->On(IActiveLaserControl::SetPropertyW, [this](std::span<Variant> args) -> std::optional<Variant> {
                log.push_back("laser Set " + ScriptedObject::Text(args[0]) + "=" + ScriptedObject::Text(args[1]));
                return Variant::FromBool(true);
            });
            return DispatchPtr(laser);
        });
        database = qx::MakeRef<ScriptedObject>();
        // The list comes by reference in the second argument and gets one row per name in listed.
        // The first argument is not looked at here, and the answer is true even when nothing could
        // be filled.
        database->On(IActiveDatabaseControl::GetEntries, [this](std::span<Variant> args) -> std::optional<Variant> {
            auto* target = args[1].RefTarget<DispatchPtr>();
            if (auto* list = target ? dynamic_cast<JobListCursor*>(target->Get()) : nullptr)
                for (const std::string& name : listed)
                    list->rows.push_back({{"name", name}});
            return Variant::FromBool(true);
        });
        database->On(IActiveDatabaseControl::GetEntryW, [this](std::span<Variant> args) -> std::optional<Variant> {
            const std::string name = ScriptedObject::Text(args[1]);
            log.push_back("db GetEntryW " + name);
            auto* target = args[3].RefTarget<DispatchPtr>();
            auto* object = target ? dynamic_cast<FakeDbObject*>(target->Get()) : nullptr;
            auto it = jobs.find(name);
            // A job that is listed but has no record in jobs fails here, after the attempt was
            // logged.
            if (!object || it == jobs.end())
                return Variant::FromBool(false);
            // Set goes straight to the object and not through the SetPropertyW handler, so filling
            // an entry leaves no trace in objectSets.
            object->Set(kJobOfObject, name);
            object->Set("Config", it->second.config);
            object->Set("Parameter", it->second.parameterSet);
            if (auto position = positions.find(name); position != positions.end())
                object->Set("JobPosition", position->second);
            return Variant::FromBool(true);
        });
        connection = qx::MakeRef<ScriptedObject>();
        client = &shell.set.Database();
        client->SetDatabase(&local);
        client->SetDatabaseControl(DispatchPtr(database));
        client->SetConnectionControl(DispatchPtr(connection));
        client->SetOnline(online);
        // The fake connections have to be in place before the next line opens the main window.
        connections = std::make_unique<ScopedFakeConnections>();
        main = shell.Open();
    }
    // Takes things down in the reverse order of building: the panel, then the main window, and
    // only then the client's links to the doubles.
    ~JobPanelWorld()
    {
        panel.reset();
        main.reset();
        // The world's client lets go of the controls and the database before they go.
        client->SetDatabaseControl({});
        client->SetConnectionControl({});
        client->SetDatabase(nullptr);
        ModalHost::EndScript();
        // The scripted factories capture the world, so they are replaced before it is gone and
        // later tests do not reach into it.
        RegisterMarkControl();
        RegisterDbObjectControls();
        RegisterLaserControl();
        RegisterVariableControl();
        JobDlg::SetJobControlLauncher({});
    }
    // A failed insert returns at once, so listed and jobs do not gain a name that the local
    // database lacks.
    void AddOrder(const std::string& name, POrder* order, const JobEntryRecord& record = {"C1", "P1"})
    {
        ASSERT_TRUE(local.InsertEntry(order, "Order", name.c_str()));
        listed.push_back(name);
        jobs[name] = record;
    }
    void AddSingle(const std::string& name, const JobEntryRecord& record = {"C1", "P1"})
    {
        AddOrder(name, new COrder(&local), record);
    }
    // The reference stays valid until the next Open or the end of the world, as both drop the
    // panel.
    JobDlg& Open(bool show = true)
    {
        panel = std::make_unique<JobDlg>(shell.services);
        panel->resize(JobDlg::Dlu(0, 0, 346, 248).size());
        if (show) {
            panel->show();
            // Lets the pending show and layout events run before the test looks at the controls.
            ProcessEvents();
        }
        return *panel;
    }
    // The rows of the job box as text and image number, in box order.
    std::vector<std::pair<std::string, int>> Box() const
    {
        std::vector<std::pair<std::string, int>> rows;
        CUnicodeComboboxEx* box = panel->GetJobCombo();
        for (int i = 0; i < box->count(); ++i) {
            qx::appui::ComboBoxExItemUtf8 item;
            std::string text;
            box->GetItemTextUtf8(i, text);
            qx::appui::ComboBoxExItemW wide;
            wide.mask = qx::appui::CBEIF_IMAGE | qx::appui::CBEIF_SELECTEDIMAGE;
            wide.iItem = i;
            box->GetItemW(wide);
            // An image number is given only when the normal and the selected image agree: 2 and 2
            // give 2, while 2 and 3 give -1, which no expected row should hold.
            rows.emplace_back(text, wide.iImage == wide.iSelectedImage ? wide.iImage : -1);
        }
        return rows;
    }
    // Log lines starting with the prefix since the last Take.
    JobLines Take(const std::string& prefix = "")
    {
        JobLines out;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        // The whole log is emptied, not just the lines handed out: Take("mark") also drops "db"
        // and "laser" lines.
        log.clear();
        return out;
    }
    // Null when the panel has no mark control, or has one that is not the double.
    JobMarkControl* Mark() const
    {
        return panel->GetMarkControl() ? dynamic_cast<JobMarkControl*>(panel->GetMarkControl()->GetDispatch().Get())
                                       : nullptr;
    }
    QWidget* Item(int id) const { return FindControl(panel.get(), id); }

    // Declared first and therefore destroyed last, because client points into it and the windows
    // use its services.
    ShellWorld shell{3};
    CPerDatabase local;
    std::unique_ptr<ScopedFakeConnections> connections;
    std::unique_ptr<CQuorvantixUIDlg> main;
    CDatabaseClient* client = nullptr;
    std::unique_ptr<JobDlg> panel;
    qx::RefPtr<ScriptedObject> database;
    qx::RefPtr<ScriptedObject> connection;
    qx::RefPtr<ScriptedObject> laser;
    // In the order they were made, kept alive here even after the panel has let go of them.
    std::vector<qx::RefPtr<JobMarkControl>> marks;
    std::vector<qx::RefPtr<FakeDbObject>> objects;
    std::map<std::string, std::string> laserProperties;
    // Names given out by GetEntries, in this order. jobs is asked separately by GetEntryW, and
    // AddOrder keeps the two in step.
    std::vector<std::string> listed;
    std::map<std::string, JobEntryRecord> jobs;
    // Properties written on database objects ("name=value"), and names whose writes fail.
    std::vector<std::string> objectSets;
    // The jobs' "JobPosition" texts.
    std::map<std::string, std::string> positions;
    std::set<std::string> refusedObjectSets;
    bool listMakeable = true;
    int listsMade = 0;
    JobLines log;
};

}  // namespace qx::test::jobpanel
