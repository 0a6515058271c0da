#pragma once
// Support for the tests of the database client: a recording double of the hosted database
// and connection controls, stand-ins for what the client reaches above it (file manager,
// editor model, change flags, messages panel), a scripted variable control, and the
// automation server's real controls bound to a database file or to a simulator.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "core/persist/CPerDatabase.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Variant.h"
#include "server/dbobject/CActiveDbObject.h"
#include "tests/app/ui/dbclient/QuietFileManager.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/support/TestSupport.h"

class CDatabaseClient;

namespace qx::test {

// Stands in front of a hosted database or connection control: records each call by name
// with its arguments ("InsertDbObjectW(<object>, Defaults, Font, 1, 0, 1)"), checks it
// against the members the client may call and their argument kinds, and passes it on.
// A call of another member, or one with other kinds, is a violation (and not passed on).
class RecordingControl : public Dispatch {
public:
    enum class Kind { Database, Connection };

    // inner may be null: then every call counts as failed (false) after recording.
    RecordingControl(Kind kind, DispatchPtr inner);

    HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override;

    std::vector<std::string> Calls() const { return m_calls; }
    // The calls of one member by name.
    std::vector<std::string> Calls(const std::string& member) const;
    int Count(DispId id) const;
    const std::vector<std::string>& Violations() const { return m_violations; }
    void Clear()
    {
        m_calls.clear();
        m_counts.clear();
    }

    // The member answers false without passing the call on.
    void Refuse(DispId id, bool refuse = true) { m_refused[id] = refuse; }
    // The call itself fails (a type mismatch), as a control refusing its arguments does.
    void Break(DispId id, bool broken = true) { m_broken[id] = broken; }
    // Calls whose record begins with the text answer false without being passed on
    // ("InsertDbObjectW(<object>, Job, J1" refuses the store of that job only).
    void RefuseCallsStarting(std::string text) { m_refusedCalls.push_back(std::move(text)); }

    const DispatchPtr& Inner() const { return m_pInner; }

private:
    Kind m_kind;
    DispatchPtr m_pInner;
    std::vector<std::string> m_calls;
    std::map<DispId, int> m_counts;
    std::vector<std::string> m_violations;
    std::map<DispId, bool> m_refused;
    std::map<DispId, bool> m_broken;
    std::vector<std::string> m_refusedCalls;
};

// The file manager: records the calls the client makes; its controller-side database
// control is what the test sets, the names it lists entryNames.
class FakeFileManager final : public qx::test::QuietFileManager {
public:
    void RefreshView() override { calls.push_back("RefreshView()"); }
    int GetEntryNames(const std::string& side, const std::string& category, std::string& names) override
    {
        calls.push_back("GetEntryNames(" + side + ", " + category + ")");
        names = entryNames;
        return static_cast<int>(std::count(names.begin(), names.end(), ':'));
    }
    void UpdateTemplateItem(const std::string& name) override { calls.push_back("UpdateTemplateItem(" + name + ")"); }
    void UpdateParameterSetItem(const std::string& name) override
    {
        calls.push_back("UpdateParameterSetItem(" + name + ")");
    }
    void UpdateProductItem(const std::string& name) override { calls.push_back("UpdateProductItem(" + name + ")"); }
    DispatchPtr GetControllerDatabaseControl() override { return controllerControl; }

    std::vector<std::string> calls;
    DispatchPtr controllerControl;
    std::string entryNames;
};

class FakeGraphModel final : public IGraphModel {
public:
    void SetDatabase(CPerDatabase* database) override { databases.push_back(database); }
    CSysFontPool* GetFontPool() override
    {
        ++fontPoolAsked;
        return fontPool;
    }
    void ShiftParameterReferences(int mode, int offset, int shift) override { shifts.push_back({mode, offset, shift}); }

    std::vector<CPerDatabase*> databases;
    // (mode, offset, shift) of each call.
    std::vector<std::array<int, 3>> shifts;
    CSysFontPool* fontPool = nullptr;
    int fontPoolAsked = 0;
};

class FakeMessagesPanel final : public IMessagesPanel {
public:
    void SaveMessages(const std::string& fileName) override { files.push_back(fileName); }
    std::vector<std::string> files;
};

// A variable control: GetListW fills the list with the maps given; every call is recorded
// ("SetConnection(<object>)", "GetListW(J1)", "SetValueW(J1, v, DateOffset:14 days)").
class ScriptedVariableControl final : public Dispatch {
public:
    using Map = std::vector<std::pair<std::string, std::string>>;

    explicit ScriptedVariableControl(std::vector<Map> variables = {}) : m_variables(std::move(variables)) {}
    HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override;

    std::vector<std::string> calls;
    // The interface SetConnection was given.
    DispatchPtr connection;

private:
    std::vector<Map> m_variables;
};

// The hooks a test's own database client calls, filled with the test's fakes.
struct ClientHooks {
    ClientHooks();
    ClientHooks(const ClientHooks&) = delete;
    ClientHooks& operator=(const ClientHooks&) = delete;
    UiHooks uiHooks;
    FakeGraphModel model;
    std::vector<std::uint32_t> dirtyBits;
};

// A class of the Zentrivo table made by another factory (none: listed, not creatable) for
// the scope; the control's own registration again afterwards.
class ScopedFactory {
public:
    ScopedFactory(std::string coclass, std::function<DispatchPtr()> factory);
    ~ScopedFactory();
    ScopedFactory(const ScopedFactory&) = delete;
    ScopedFactory& operator=(const ScopedFactory&) = delete;

private:
    std::string m_coclass;
};

// What the database objects the client made in a scope were asked, in order:
// "CreateDbObject(CJob)", "GetPropertyW(Config)", "SetPropertyW(Config, C1)",
// "SetPropertyFromPtr(TemplateString, <text>)". A class in refusedClasses cannot be made.
struct DbObjectLog {
    std::vector<std::string> calls;
    std::set<std::string> refusedClasses;
    // The calls of one member by name.
    std::vector<std::string> Calls(const std::string& member) const;
    void Clear() { calls.clear(); }
};

// A real database object that writes its calls into a log (kept while the object lives).
class RecordingDbObject final : public CActiveDbObject {
public:
    explicit RecordingDbObject(std::shared_ptr<DbObjectLog> log) : m_log(std::move(log)) {}
    HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override;

private:
    std::shared_ptr<DbObjectLog> m_log;
};

// Every "Zentrivo.ActiveDbObject.1" made in the scope records into log; the client's own
// drivers only when the client is made in the scope.
class ScopedDbObjectLog {
public:
    ScopedDbObjectLog();

private:
    std::shared_ptr<DbObjectLog> m_log;

public:
    DbObjectLog& log;

private:
    ScopedFactory m_factory;
};

// Fills a database with what the local-file checks know: fonts "STAND-1L" and "F1", sets
// P1 and P2, configuration C1, head H1, and the jobs J1 to J3 with their templates (J1 holds
// the time variable t and the prompt p).
void FillKnownDatabase(CPerDatabase& db);

// The client's surroundings: the controls of the automation server registered, and a
// database client of the test's own over hooks with fakes (the process's client is not
// touched, so no test resets it). Online tests start the simulator
// (SimFixture); local-file tests open a database file.
class ClientFixture : public SimFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    CDatabaseClient& Client();

    // A connection control connected to a database file filled by fill, and a database
    // control bound to it; both behind recording doubles.
    void OpenFile(const std::function<void(CPerDatabase&)>& fill = FillKnownDatabase);
    // The simulator started and a connection control connected to it, with its database
    // control; behind their own doubles (onlineControl, onlineConnection).
    void OpenOnline();
    // Binds the client to the file side (controls and local database).
    void BindFileSide();

    TempDir dir;
    std::unique_ptr<ClientHooks> hooks;
    std::unique_ptr<CDatabaseClient> client;
    CPerDatabase local;  // the program's mirror of the file
    RefPtr<RecordingControl> fileControl, fileConnection;
    RefPtr<RecordingControl> onlineControl, onlineConnection;
};

// The violations of the doubles, as a test failure.
void ExpectNoViolations(const RecordingControl* control);

// The record of a server entry (its class's Store), read past the double; empty when the
// entry cannot be read.
std::string ServerRecord(const RecordingControl& control, std::string_view category, const std::string& name);

// A property of a server entry, read past the double (not recorded); "<none>" when the
// entry or the property cannot be read.
std::string ServerProperty(const RecordingControl& control, std::string_view category, const std::string& name,
                           std::string_view property);

}  // namespace qx::test
