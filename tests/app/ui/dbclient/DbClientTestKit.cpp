/*
 * Provides the doubles, the sample database and the fixture that the client's tests share.
 * RecordingControl sits between the client and a real server control: it checks the arguments,
 * logs the call as text and then forwards, refuses or breaks it. OpenFile and OpenOnline build the
 * real controls for a database file and for the simulator and wrap them, and BindFileSide hands
 * the file side to the client. Other doubles are put in place through ScopedFactory, which
 * replaces the factory of a coclass for the length of a scope. TearDown releases everything in a
 * fixed order and fails the test if the client made a malformed call.
 */
#include "tests/app/ui/dbclient/DbClientTestKit.h"

#include <algorithm>
#include <fstream>

#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CDBFile.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/DispatchTable.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CActiveList.h"
#include "server/variablecontrol/CActiveVariableControl.h"
#include "server/zentrivo/CZentrivoApp.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/server/SimulatorProtocol.h"
#include "tests/support/TestFonts.h"

namespace qx::test {

namespace {

// One expected signature. The name appears in the logged text, and the parameters are compared
// with the arguments that arrive.
struct Member {
    DispId id;
    const char* name;
    std::vector<ParamSpec> params;
};

// The members the client calls, with their argument kinds.
const std::vector<Member>& MembersOf(RecordingControl::Kind kind)
{
    const ParamSpec text{VarKind::BStr};
    const ParamSpec textRef{VarKind::BStr, true};
    const ParamSpec flag{VarKind::Bool};
    const ParamSpec object{VarKind::Dispatch};
    const ParamSpec objectRef{VarKind::Dispatch, true};
    static const std::vector<Member> database{
        {IActiveDatabaseControl::EraseEntryW, "EraseEntryW", {text, textRef}},
        {IActiveDatabaseControl::GetObjectsDependOnW, "GetObjectsDependOnW", {text, textRef, objectRef}},
        {IActiveDatabaseControl::InsertDbObjectW, "InsertDbObjectW", {object, text, textRef, flag, flag, flag}},
        {IActiveDatabaseControl::GetEntryW, "GetEntryW", {text, textRef, flag, objectRef}},
        {IActiveDatabaseControl::GetEntries, "GetEntries", {text, objectRef}},
        {IActiveDatabaseControl::RenameW, "RenameW", {text, textRef, textRef}},
        {IActiveDatabaseControl::SaveDatabase, "SaveDatabase", {flag}},
        {IActiveDatabaseControl::ResetTemplateVariablesW, "ResetTemplateVariablesW", {textRef}},
        {IActiveDatabaseControl::IsTemplateBuiltAsW, "IsTemplateBuiltAsW", {textRef, {VarKind::Bytes}}},
    };
    static const std::vector<Member> connection{
        {IActiveConnectionControl::SendAndWaitForAnswerW, "SendAndWaitForAnswerW",
         {text, textRef, {VarKind::Long, true}}},
        {IActiveConnectionControl::GetDispatch, "GetDispatch", {}},
        {IActiveConnectionControl::IsConnectedToLaser, "IsConnectedToLaser", {}},
    };
    return kind == RecordingControl::Kind::Database ? database : connection;
}

// Turns an argument into log text. An object shows only whether it is there, and a Long passed by
// reference shows as "&", since it is a slot for the answer. With its first flag set, a call may
// thus read "InsertDbObjectW(<object>, Font, F1, 1, 0, 0)".
std::string Describe(const Variant& arg)
{
    switch (arg.GetKind()) {
    case VarKind::BStr:
        return CStringWToUtf8(arg.GetBStr());
    case VarKind::Bool:
        return arg.GetBool() ? "1" : "0";
    case VarKind::Dispatch:
        return arg.GetDispatch() ? "<object>" : "<none>";
    case VarKind::Long:
        return arg.IsByRef() ? "&" : std::to_string(arg.GetLong());
    default:
        return "?";
    }
}

// Nothing is converted: the number of arguments, their kinds and their by-reference flags must all
// agree, so a text passed by value fails where a reference is expected.
bool Matches(std::span<Variant> args, const std::vector<ParamSpec>& params)
{
    if (args.size() != params.size())
        return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i].GetKind() != params[i].kind || args[i].IsByRef() != params[i].byRef)
            return false;
    return true;
}

}  // namespace

// --- recording double ---------------------------------------------------------------------------------

RecordingControl::RecordingControl(Kind kind, DispatchPtr inner) : m_kind(kind), m_pInner(std::move(inner)) {}

// Works in stages: build the text, reject a malformed call, log and count it, then fail, refuse or
// forward it. The order matters, because broken and refused calls must still show up in Calls and
// Count.
HRESULT RecordingControl::Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    const std::vector<Member>& members = MembersOf(m_kind);
    const auto member = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.id == id; });
    std::string call = member != members.end() ? member->name : "member " + std::to_string(id);
    call += "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        call += (i ? ", " : "") + Describe(args[i]);
    call += ")";
    if (member == members.end() || !Matches(args, member->params) || flags != DISPATCH_METHOD) {
        // A violation goes into its own list, so Calls and Count do not include it. It reaches the
        // test through ExpectNoViolations.
        m_violations.push_back(call);
        return DISP_E_TYPEMISMATCH;
    }
    m_calls.push_back(call);
    ++m_counts[id];
    if (m_broken[id])
        return DISP_E_TYPEMISMATCH;
    // A refusal text matches as a prefix of the logged call. "EraseEntryW(Font, F1" refuses that
    // entry but also F10, while "EraseEntryW(Font, F1)" refuses F1 alone.
    const bool refusedCall = std::any_of(m_refusedCalls.begin(), m_refusedCalls.end(),
                                         [&](const std::string& text) { return call.rfind(text, 0) == 0; });
    if (m_refused[id] || refusedCall || !m_pInner) {
        // A refusal is a successful call that answers false, and it leaves the by-reference
        // arguments untouched. GetDispatch returns an object, so its refusal is an empty value
        // instead. The kind is tested too, since member ids have a meaning only within one
        // interface. A recorder without an inner control refuses every well-formed call that is
        // not broken.
        if (result)
            *result = id == IActiveConnectionControl::GetDispatch && m_kind == Kind::Connection
                          ? Variant()
                          : Variant::FromBool(false);
        return S_OK;
    }
    return m_pInner->Invoke(id, flags, args, result);
}

std::vector<std::string> RecordingControl::Calls(const std::string& member) const
{
    std::vector<std::string> calls;
    // The added bracket makes the match cover the whole member name, so "GetEntry" does not pick
    // up "GetEntryW(".
    for (const std::string& call : m_calls)
        if (call.rfind(member + "(", 0) == 0)
            calls.push_back(call);
    return calls;
}

int RecordingControl::Count(DispId id) const
{
    // The lookup uses find because operator[] would insert an entry, which a const method cannot
    // do. A member that was not called counts as 0.
    const auto it = m_counts.find(id);
    return it == m_counts.end() ? 0 : it->second;
}

void ExpectNoViolations(const RecordingControl* control)
{
    // Tests often open just one side, which leaves the other recorders null.
    if (!control)
        return;
    for (const std::string& call : control->Violations())
        ADD_FAILURE() << "a call the client must not make: " << call;
}

std::string ServerRecord(const RecordingControl& control, std::string_view category, const std::string& name)
{
    dbclient::DatabaseControlDriver reader;
    // Reading goes to the inner control, past the recorder, so it adds nothing to the log and is
    // not affected by refused or broken members.
    reader.AttachDispatch(control.Inner());
    dbclient::DbObjectDriver object(dbclient::DbObjectDriver::kProgId);
    if (!reader.GetEntryW(category, name, object))
        return {};
    // The size is needed first, because Store writes into a buffer that the caller provides. A
    // missing entry, a size of 0 or less and a failed Store all give an empty record.
    const int32_t size = object.CallLong(IActiveDbObject::GetStoreSize);
    if (size <= 0)
        return {};
    std::string record(static_cast<std::size_t>(size), '\0');
    if (!object.CallBool(IActiveDbObject::Store, {Variant(size), Variant(ByteBuffer{record.data(), record.size()})}))
        return {};
    return record;
}

std::string ServerProperty(const RecordingControl& control, std::string_view category, const std::string& name,
                           std::string_view property)
{
    dbclient::DatabaseControlDriver reader;
    reader.AttachDispatch(control.Inner());
    dbclient::DbObjectDriver object(dbclient::DbObjectDriver::kProgId);
    std::string value;
    // The marker lets a test tell a missing entry or property from one whose value is empty.
    if (!reader.GetEntryW(category, name, object) || !object.GetPropertyW(property, value))
        return "<none>";
    return value;
}

// --- variable control ------------------------------------------------------------------------------------

HRESULT ScriptedVariableControl::Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    const ParamSpec textRef{VarKind::BStr, true};
    auto answer = [&](bool value) {
        if (result)
            *result = Variant::FromBool(value);
        return S_OK;
    };
    // Arguments of the wrong shape return an error before anything is logged, so the log holds
    // only well-formed calls.
    switch (id) {
    case IActiveVariableControl::SetConnection:
        if (!Matches(args, std::vector<ParamSpec>{ParamSpec{VarKind::Dispatch}}))
            return DISP_E_TYPEMISMATCH;
        connection = args[0].GetDispatch();
        calls.push_back("SetConnection(" + Describe(args[0]) + ")");
        return answer(true);
    case IActiveVariableControl::GetListW: {
        if (!Matches(args, std::vector<ParamSpec>{textRef, ParamSpec{VarKind::Dispatch, true}}))
            return DISP_E_TYPEMISMATCH;
        calls.push_back("GetListW(" + Describe(args[0]) + ")");
        const DispatchPtr list = args[1].GetDispatch();
        // The C++ list object is needed to fill it directly. The cast gives null for a missing or
        // foreign list, which is answered with false, and found holds a reference while active is
        // in use.
        const DispatchPtr found = list ? list->QueryInterface(CActiveList::GetInterfaceId()) : DispatchPtr();
        auto* active = dynamic_cast<CActiveList*>(found.Get());
        if (!active)
            return answer(false);
        for (const Map& map : m_variables) {
            // SetValue takes no index, so a map has to be added before its values are written.
            active->GetList().AddMap();
            for (const auto& [key, value] : map)
                active->GetList().SetValue(key, value);
        }
        return answer(true);
    }
    case IActiveVariableControl::SetValueW:
        if (!Matches(args, std::vector<ParamSpec>{textRef, textRef, textRef}))
            return DISP_E_TYPEMISMATCH;
        // The call is logged and accepted, but m_variables stays as it is, so a later GetListW
        // still delivers the scripted values.
        calls.push_back("SetValueW(" + Describe(args[0]) + ", " + Describe(args[1]) + ", " + Describe(args[2]) + ")");
        return answer(true);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// --- recording database object -----------------------------------------------------------------------------

std::vector<std::string> DbObjectLog::Calls(const std::string& member) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.rfind(member + "(", 0) == 0)
            found.push_back(call);
    return found;
}

// Logs the listed members and then lets the real object do the work, so the object behaves as
// usual. Members that are not listed pass through without a log entry.
HRESULT RecordingDbObject::Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    // The index is checked because this text is built before the base class has looked at the
    // arguments.
    auto text = [&](std::size_t i) { return i < args.size() ? Describe(args[i]) : std::string("?"); };
    DbObjectLog& log = *m_log;
    switch (id) {
    case IActiveDbObject::CreateDbObject:
        log.calls.push_back("CreateDbObject(" + text(0) + ")");
        // A refused class answers false without reaching the base, so no object of that class is
        // created.
        if (log.refusedClasses.count(text(0))) {
            if (result)
                *result = Variant::FromBool(false);
            return S_OK;
        }
        break;
    case IActiveDbObject::GetPropertyW:
        log.calls.push_back("GetPropertyW(" + text(0) + ")");
        break;
    case IActiveDbObject::SetPropertyW:
        log.calls.push_back("SetPropertyW(" + text(0) + ", " + text(1) + ")");
        break;
    case IActiveDbObject::SetPropertyFromPtr:
        if (args.size() == 3 && args[1].GetKind() == VarKind::Bytes) {
            const ByteBuffer bytes = args[1].GetBytes();
            // The logged length stays within the buffer and is never negative: with a capacity of
            // 8, a length of 12 logs 8 bytes and a length of -1 logs none.
            const std::size_t length = std::min<std::size_t>(bytes.capacity, std::max(args[2].GetLong(), 0));
            log.calls.push_back("SetPropertyFromPtr(" + text(0) + ", " + std::string(bytes.data, length) + ")");
        }
        break;
    default:
        break;
    }
    return CActiveDbObject::Invoke(id, flags, args, result);
}

// The factory and the objects it makes share ownership of the log, so an object that outlives this
// scope can still write to it. Since log refers to *m_log, m_log must be declared before it.
ScopedDbObjectLog::ScopedDbObjectLog()
    : m_log(std::make_shared<DbObjectLog>()),
      log(*m_log),
      m_factory("ActiveDbObject", [shared = m_log] { return DispatchPtr(new RecordingDbObject(shared)); })
{
}

// --- hooks and factories ------------------------------------------------------------------------------------

ClientHooks::ClientHooks()
{
    // Both hooks capture this, so the object must stay at one address. The fixture keeps it behind
    // a unique_ptr.
    uiHooks.graphModel = [this] { return &model; };
    uiHooks.markAllDirty = [this](std::uint32_t bits) { dirtyBits.push_back(bits); };
}

ScopedFactory::ScopedFactory(std::string coclass, std::function<DispatchPtr()> factory)
    : m_coclass(std::move(coclass))
{
    // The member is used here because the parameter has already been moved from.
    EXPECT_TRUE(SetZentrivoFactory(m_coclass, std::move(factory)));
}

ScopedFactory::~ScopedFactory()
{
    // The previous factory is not stored: the module's own registration is run again.
    // ActiveDbObject and ActiveList share one, so ending a replacement of either registers both
    // anew.
    if (m_coclass == "ActiveDbObject" || m_coclass == "ActiveList")
        RegisterDbObjectControls();
    else if (m_coclass == "ActiveVariableControl")
        RegisterVariableControl();
    else if (m_coclass == "ActiveDatabaseControl")
        RegisterDatabaseControl();
    else if (m_coclass == "ActiveConnectionControl")
        RegisterConnectionControl();
}

// --- the known database ----------------------------------------------------------------------------------------

void FillKnownDatabase(CPerDatabase& db)
{
    // A failed ASSERT leaves only this function, and the caller goes on with a database that is
    // partly filled.
    ASSERT_NE(AddTickFont(db), nullptr);
    ASSERT_NE(AddStrokeFont(db, kTickMetrics, TickGlyph, "F1"), nullptr);
    for (const char* name : {"P1", "P2"}) {
        auto* set = new CParameterSet(&db);
        ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
        ASSERT_TRUE(db.InsertEntry(set, "PSet", name));
    }
    ASSERT_TRUE(db.InsertEntry(new CHead(&db), "Heads", "H1"));
    auto* conf = new CProductConf(&db);
    ASSERT_TRUE(conf->SetAttribute("Mode", "0"));
    ASSERT_TRUE(conf->SetHeadName("H1"));
    ASSERT_TRUE(db.InsertEntry(conf, "Product", "C1"));
    // The texts differ in their prompts: J1 has a time and a prompt with three arguments, J2 a
    // prompt with two, and J3 only a line.
    const std::pair<const char*, std::string> jobs[] = {
        {"J1", "Time(hh:mm,\"t\") Prompt(5,\"abc\",\"p\")"},
        {"J2", "Prompt(5,\"abc\")"},
        {"J3", "LINE(0,0:1,0)"},
    };
    // A job is a template and an order under the same name. All three use P1 and C1, so P2 is a
    // parameter set that no job depends on.
    for (const auto& [job, text] : jobs) {
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", job));
        auto* order = new COrder(&db);
        order->SetTemplateName(job);
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        ASSERT_TRUE(db.InsertEntry(order, "Order", job));
    }
}

// --- fixture -------------------------------------------------------------------------------------------------------

void ClientFixture::SetUp()
{
    RegisterTemplateTextClasses();
    RegisterOrderClasses();
    ASSERT_TRUE(InstallMessageCatalogue());
    SetDataRoot(dir.file("data"));
    RegisterDbObjectControls();
    RegisterDatabaseControl();
    RegisterConnectionControl();
    RegisterVariableControl();
    // The hooks come first because the client is constructed with them, and TearDown destroys the
    // two in reverse.
    hooks = std::make_unique<ClientHooks>();
    client = std::make_unique<CDatabaseClient>(hooks->uiHooks);
}

void ClientFixture::TearDown()
{
    // The client goes first, so that calls it makes while being destroyed are still recorded
    // before the violations are read.
    client.reset();
    for (const RecordingControl* control : {fileControl.Get(), fileConnection.Get(), onlineControl.Get(),
                                            onlineConnection.Get()})
        ExpectNoViolations(control);
    // The database controls leave their connections first.
    fileControl = nullptr;
    onlineControl = nullptr;
    fileConnection = nullptr;
    onlineConnection = nullptr;
    hooks.reset();
    SimFixture::TearDown();
    // This check comes after the fixture has dropped its client and its controls, since references
    // still held could keep server objects in use.
    EXPECT_TRUE(CZentrivoApp::Instance().EndLibrary());
    SetDataRoot("");
}

CDatabaseClient& ClientFixture::Client()
{
    EXPECT_NE(client, nullptr);
    return *client;
}

// Runs fill twice, once for the database written to the file and once for local. Both sides then
// start with equal contents but share no objects, so a change on one does not show on the other.
void ClientFixture::OpenFile(const std::function<void(CPerDatabase&)>& fill)
{
    const std::string path = dir.file("db.ydb");
    {
        CPerDatabase db;
        fill(db);
        std::string error;
        ASSERT_TRUE(CDBFile::WriteDatabase(db, path, true, &error)) << error;
    }
    fill(local);
    DispatchDriver connection("Zentrivo.ActiveConnectionControl.1");
    ASSERT_TRUE(connection.IsValid());
    // Variant::Ref takes the address of this string, so it must be a named variable that lives
    // through the call.
    std::u16string name = Utf8ToCStringW(path);
    ASSERT_TRUE(connection.CallBool(IActiveConnectionControl::ConnectW, {std::u16string(u"Database"), Variant::Ref(&name)}));
    DispatchDriver control("Zentrivo.ActiveDatabaseControl.1");
    ASSERT_TRUE(control.CallBool(IActiveDatabaseControl::SetConnection, {Variant(connection.GetDispatch())}));
    // The recorders are put on after the setup, so the connecting calls above are not in their
    // logs.
    fileControl = MakeRef<RecordingControl>(RecordingControl::Kind::Database, control.GetDispatch());
    fileConnection = MakeRef<RecordingControl>(RecordingControl::Kind::Connection, connection.GetDispatch());
}

void ClientFixture::OpenOnline()
{
    StartSim();
    const std::string file = dir.file("Connections.txt");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the control is told to read it.
    std::ofstream(file) << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
    DispatchDriver connection("Zentrivo.ActiveConnectionControl.1");
    ASSERT_TRUE(connection.IsValid());
    std::u16string path = Utf8ToCStringW(file);
    ASSERT_TRUE(connection.CallBool(IActiveConnectionControl::SetPropertyW,
                                    {std::u16string(u"ConfigFile"), Variant::Ref(&path)}));
    // This name must match the entry written to the connection file above.
    std::u16string name = u"Sim";
    ASSERT_TRUE(UseSimulatorProtocol(connection.GetDispatch()));
    ASSERT_TRUE(connection.CallBool(IActiveConnectionControl::ConnectW, {std::u16string(u"Ethernet"), Variant::Ref(&name)}));
    DispatchDriver control("Zentrivo.ActiveDatabaseControl.1");
    ASSERT_TRUE(control.CallBool(IActiveDatabaseControl::SetConnection, {Variant(connection.GetDispatch())}));
    onlineControl = MakeRef<RecordingControl>(RecordingControl::Kind::Database, control.GetDispatch());
    onlineConnection = MakeRef<RecordingControl>(RecordingControl::Kind::Connection, connection.GetDispatch());
    // Drops the traffic of connecting, so that a test sees only what its own steps send.
    sim->Recorder().Clear();
}

void ClientFixture::BindFileSide()
{
    // OpenFile must have run before, otherwise both controls are null. The client gets the
    // recorders and not the real controls, and shares them with the fixture by reference count.
    Client().SetDatabaseControl(DispatchPtr(fileControl.Get()));
    Client().SetConnectionControl(DispatchPtr(fileConnection.Get()));
    Client().SetDatabase(&local);
}

}  // namespace qx::test
