/*
 * Makes one connection usable through an automation interface. Invoke looks the identifier up in a
 * table shared by the instances, and the handler found there converts text between UTF-16 and
 * UTF-8 and passes the call to the connection. Handlers with a Bool result answer false when there
 * is no connection, and values go back through the out arguments. In the other direction the
 * connection reports to its owner, this control, which fires the matching event to its sinks. The
 * control owns the connection and must destroy it while it can still take those reports.
 */
#include "server/connectioncontrol/CActiveConnectionControl.h"

#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchTable.h"
#include "server/connection/CActiveConnection.h"
#include "server/dbobject/CActiveList.h"
#include "server/zentrivo/ZentrivoModule.h"

using qx::Args;
using qx::VarKind;
using qx::Variant;

namespace {

using Self = CActiveConnectionControl;

Variant Flag(bool value)
{
    return Variant::FromBool(value);
}

// Interface types, addresses, property names and command texts: 8-bit text; the UTF-8
// form stands for the thread's code page.
std::string Narrow(const std::u16string& text)
{
    return CStringWToUtf8(text);
}

// Shared by ConnectW and ConnectExW. Without a connection filling and matrix are not touched, so
// the callers set them to false first.
bool Connect(Self& self, const Args& args, bool& filling, bool& matrix)
{
    CActiveConnection* connection = self.GetConnection();
    const std::u16string& pConnectionName = args.Out<std::u16string>(1);
    return connection && connection->Connect(Narrow(args.BStr(0)), CStringWToUtf8(pConnectionName), filling, matrix);
}

Variant ConnectEx(Self& self, const Args& args)
{
    // Returns before the out arguments are touched, whereas a connect that fails still writes both
    // flags below.
    if (!self.GetConnection())
        return Flag(false);
    bool filling = false, matrix = false;
    const bool ok = Connect(self, args, filling, matrix);
    // True is written as 1, the value the interface promises, and not as the usual VARIANT_TRUE,
    // which is -1.
    args.Out<qx::VARIANT_BOOL>(2) = filling ? 1 : 0;
    args.Out<qx::VARIANT_BOOL>(3) = matrix ? 1 : 0;
    return Flag(ok);
}

Variant GetAllConnections(Self& self, const Args& args)
{
    const qx::DispatchPtr object = args.Out<qx::DispatchPtr>(0);
    // A host can pass an object of another class or none at all; the cast then gives null and the
    // call answers false.
    auto* list = object ? dynamic_cast<CActiveList*>(object.Get()) : nullptr;
    CActiveConnection* connection = self.GetConnection();
    return Flag(list && connection && connection->ListConnections(list->GetList()));
}

Variant GetConnectionInfo(Self& self, const Args& args)
{
    CActiveConnection* connection = self.GetConnection();
    std::string name, type, address;
    int port = 0;
    // The values are collected in locals and copied out only after success, so on failure the
    // caller's arguments keep what they held.
    if (!connection || !connection->GetConnectionInfo(name, type, address, port))
        return Flag(false);
    std::u16string& pNameW = args.Out<std::u16string>(0);
    pNameW = Utf8ToCStringW(name);
    args.Out<std::u16string>(1) = Utf8ToCStringW(type);
    args.Out<std::u16string>(2) = Utf8ToCStringW(address);
    args.Out<int32_t>(3) = port;
    return Flag(true);
}

Variant SendAndWait(Self& self, const Args& args)
{
    CActiveConnection* connection = self.GetConnection();
    std::string answer;
    std::size_t length = 0;
    if (!connection || !connection->SendAndWaitForAnswer(Narrow(args.BStr(0)), answer, length))
        return Flag(false);
    args.Out<std::u16string>(1) = Utf8ToCStringW(answer);
    // The length is the figure the connection reports, not the length of the UTF-16 text returned
    // beside it; the two can differ when the answer holds characters outside ASCII.
    args.Out<int32_t>(2) = static_cast<int32_t>(length);
    return Flag(true);
}

const qx::DispatchTable<Self>& Table()
{
    using Id = IActiveConnectionControl;
    // Built on the first call and then shared. A row holds the identifier, the name, the argument
    // kinds, the result kind and the handler. An argument marked true is one the handler reaches
    // with args.Out, and the index used there is the position in the row, so a change to a row's
    // arguments must be made in its handler too.
    static const qx::DispatchTable<Self> table{
        {Id::ConnectW, "ConnectW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             // The two flags are dropped here; ConnectExW is the call that returns them.
             bool filling = false, matrix = false;
             return Flag(Connect(self, args, filling, matrix));
         }},
        {Id::Disconnect, "Disconnect", {}, VarKind::Bool,
         [](Self& self, const Args&) {
             if (!self.GetConnection())
                 return Flag(false);
             // The answer is true whenever there is a connection, whether or not it was connected
             // to anything.
             self.GetConnection()->Disconnect();
             return Flag(true);
         }},
        {Id::AddConnectionW, "AddConnectionW", {{VarKind::BStr, true}, {VarKind::BStr}, {VarKind::BStr}, {VarKind::Long}},
         VarKind::Bool,
         [](Self& self, const Args& args) {
             CActiveConnection* c = self.GetConnection();
             // The name arrives by reference, as BSTR*, but is only read.
             const std::u16string& pName = args.Out<std::u16string>(0);
             const std::u16string strType = args.BStr(1), strIPAddress = args.BStr(2);
             return Flag(c && c->AddConnection(CStringWToUtf8(pName), Narrow(strType), Narrow(strIPAddress), args.Long(3)));
         }},
        {Id::RemoveConnectionW, "RemoveConnectionW", {{VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             CActiveConnection* c = self.GetConnection();
             return Flag(c && c->RemoveConnection(CStringWToUtf8(args.Out<std::u16string>(0))));
         }},
        {Id::GetAllConnections, "GetAllConnections", {{VarKind::Dispatch, true}}, VarKind::Bool, GetAllConnections},
        {Id::GetConnectionInfoW, "GetConnectionInfoW",
         {{VarKind::BStr, true}, {VarKind::BStr, true}, {VarKind::BStr, true}, {VarKind::Long, true}}, VarKind::Bool,
         GetConnectionInfo},
        {Id::IsConnectedToLaser, "IsConnectedToLaser", {}, VarKind::Bool,
         [](Self& self, const Args&) { return Flag(self.GetConnection() && self.GetConnection()->IsConnected()); }},
        {Id::SetPropertyW, "SetPropertyW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             CActiveConnection* c = self.GetConnection();
             return Flag(c && c->SetProperty(Narrow(args.BStr(0)), CStringWToUtf8(args.Out<std::u16string>(1))));
         }},
        {Id::GetPropertyW, "GetPropertyW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             CActiveConnection* c = self.GetConnection();
             // A local takes the value, so a property that cannot be read leaves the caller's text
             // as it was.
             std::string value;
             if (!c || !c->GetProperty(Narrow(args.BStr(0)), value))
                 return Flag(false);
             args.Out<std::u16string>(1) = Utf8ToCStringW(value);
             return Flag(true);
         }},
        {Id::Send, "Send", {{VarKind::BStr}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             return Flag(self.GetConnection() && self.GetConnection()->Send(Narrow(args.BStr(0))));
         }},
        {Id::SendAndWaitForAnswerW, "SendAndWaitForAnswerW", {{VarKind::BStr}, {VarKind::BStr, true}, {VarKind::Long, true}},
         VarKind::Bool, SendAndWait},
        {Id::GetDispatch, "GetDispatch", {}, VarKind::Dispatch,
         [](Self& self, const Args&) { return Variant(qx::DispatchPtr(&self)); }},
        {Id::GetCurrentDBVer, "GetCurrentDBVer", {}, VarKind::Short,
         [](Self& self, const Args&) {
             CActiveConnection* c = self.GetConnection();
             // -1 stands for no connection as well as for a connection without a database.
             const int version = c && c->GetDatabase() ? c->GetDatabase()->GetFileVersion() : -1;
             return Variant(static_cast<int16_t>(version));
         }},
        {Id::ConnectExW, "ConnectExW", {{VarKind::BStr}, {VarKind::BStr, true}, {VarKind::Bool, true}, {VarKind::Bool, true}},
         VarKind::Bool, ConnectEx},
    };
    return table;
}

}  // namespace

const qx::Guid& CActiveConnectionControl::GetInterfaceId()
{
    // The qualified name is needed: without it the call would find this method itself and never
    // return.
    return IActiveConnectionControl::GetInterfaceId();
}

const qx::Guid& CActiveConnectionControl::GetEventInterfaceId()
{
    // The text is parsed once, on the first call, and the same object is returned from then on.
    static const qx::Guid iid = qx::Guid::FromText("{C7F4DE03-036C-4833-905A-892E8953D0FB}");
    return iid;
}

// m_events is declared before m_pConnection, so it is already built when the connection receives
// this control as its owner. Keep the members in that order.
CActiveConnectionControl::CActiveConnectionControl()
    : Dispatch(&ZentrivoModule()), m_pConnection(std::make_unique<CActiveConnection>(this))
{
}

// While this body runs m_events is still alive and virtual calls still reach this class's Fire
// methods.
CActiveConnectionControl::~CActiveConnectionControl()
{
    // The connection may still report its close through this control.
    m_pConnection.reset();
}

void CActiveConnectionControl::Fire_Connected()
{
    m_events.Fire(IActiveConnectionControlEvents::Connected);
}

void CActiveConnectionControl::Fire_Disconnected()
{
    m_events.Fire(IActiveConnectionControlEvents::Disconnected);
}

qx::HRESULT CActiveConnectionControl::Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    return Table().Invoke(*this, id, flags, args, result);
}

bool CActiveConnectionControl::HasInterface(const qx::Guid& iid) const
{
    // The event interface is not accepted here, since it is the sinks that implement it.
    return iid == GetInterfaceId();
}

void RegisterConnectionControl()
{
    // The lambda makes a new control, with its own connection, each time it runs. The destructor
    // is protected, so callers cannot delete the object directly.
    SetZentrivoFactory("ActiveConnectionControl", [] { return qx::DispatchPtr(new CActiveConnectionControl); });
}
