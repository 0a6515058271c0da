/*
 * Lets automation hosts drive a CVariableControl. Invoke finds the member in a static table, whose
 * handler turns UTF-16 arguments into UTF-8, calls the control and gives its bool back as a
 * VARIANT_BOOL. Events run the other way: the control calls the Fire methods of its owner, which
 * turn the text into UTF-16 and fire it on the connection point. RegisterVariableControl has to
 * run before a host can create the object by its class name.
 */
#include "server/variablecontrol/CActiveVariableControl.h"

#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchTable.h"
#include "server/dbobject/CActiveList.h"
#include "server/variablecontrol/CVariableControl.h"
#include "server/zentrivo/ZentrivoModule.h"

using qx::Args;
using qx::VarKind;
using qx::Variant;

namespace {

Variant Flag(bool value) { return Variant::FromBool(value); }

// Input strings declared by reference are reached through Out as well, so this serves for reading
// them.
std::string Text(const Args& args, std::size_t i) { return CStringWToUtf8(args.Out<std::u16string>(i)); }

// The list of an ActiveList object; false for another object. A null one is "no list".
bool ListOf(const qx::DispatchPtr& object, CPropertyMapList*& list)
{
    list = nullptr;
    if (!object)
        return true;
    // A missing interface leaves found null, and the cast of a null pointer is null, so both kinds
    // of foreign object end in the one test. The list belongs to the found object, whose reference
    // is dropped on return: the caller's own argument has to keep it alive.
    const qx::DispatchPtr found = object->QueryInterface(CActiveList::GetInterfaceId());
    auto* active = dynamic_cast<CActiveList*>(found.Get());
    if (!active)
        return false;
    list = &active->GetList();
    return true;
}

const qx::DispatchTable<CActiveVariableControl>& VariableTable()
{
    using Self = CActiveVariableControl;
    // A BSTR by reference. Entries with a plain {VarKind::BStr} take it by value, and their
    // handlers must read it with args.BStr instead of Text.
    const qx::ParamSpec text{VarKind::BStr, true};
    // Built once, on the first call, and shared by all objects; the handlers therefore capture
    // nothing and get their object as self.
    static const qx::DispatchTable<Self> table{
        {IActiveVariableControl::SetConnection, "SetConnection", {{VarKind::Dispatch}}, VarKind::Bool,
         [](Self& self, const Args& args) { return Flag(self.GetControl().SetConnection(args.Disp(0).Get())); }},
        {IActiveVariableControl::GetListW, "GetListW", {text, {VarKind::Dispatch, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             CPropertyMapList* list = nullptr;
             // An object that is no ActiveList gives false without reaching the control; a null
             // one is passed on as a null list, which the control reports itself. The other list
             // members work the same way.
             return Flag(ListOf(args.Out<qx::DispatchPtr>(1), list) && self.GetControl().GetList(Text(args, 0), list));
         }},
        {IActiveVariableControl::GetValueW, "GetValueW", {text, text, text}, VarKind::Bool,
         [](Self& self, const Args& args) {
             std::string value;
             // On failure the host's value string is left as it was.
             if (!self.GetControl().GetValue(Text(args, 0), Text(args, 1), value, false))
                 return Flag(false);
             args.Out<std::u16string>(2) = Utf8ToCStringW(value);
             return Flag(true);
         }},
        {IActiveVariableControl::SetValueW, "SetValueW", {text, text, text}, VarKind::Bool,
         [](Self& self, const Args& args) {
             return Flag(self.GetControl().SetValue(Text(args, 0), Text(args, 1), Text(args, 2)));
         }},
        {IActiveVariableControl::SetValueListW, "SetValueListW", {text, {VarKind::Dispatch}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             CPropertyMapList* list = nullptr;
             return Flag(ListOf(args.Disp(1), list) && self.GetControl().SetValueList(Text(args, 0), list));
         }},
        {IActiveVariableControl::SetGlobalValueList, "SetGlobalValueList", {{VarKind::Dispatch}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             CPropertyMapList* list = nullptr;
             return Flag(ListOf(args.Disp(0), list) && self.GetControl().SetGlobalValueList(list));
         }},
        {IActiveVariableControl::SetGlobalValueW, "SetGlobalValueW", {text, {VarKind::BStr}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             return Flag(self.GetControl().SetGlobalValue(Text(args, 0), CStringWToUtf8(args.BStr(1))));
         }},
        {IActiveVariableControl::SetToDefaultValueW, "SetToDefaultValueW", {text, text}, VarKind::Bool,
         [](Self& self, const Args& args) { return Flag(self.GetControl().SetToDefault(Text(args, 0), Text(args, 1))); }},
        {IActiveVariableControl::GetPropertyW, "GetPropertyW", {{VarKind::BStr}, text}, VarKind::Bool,
         [](Self& self, const Args& args) {
             std::string value;
             const bool ok = self.GetControl().GetProperty(CStringWToUtf8(args.BStr(0)), value);
             // Written whatever the outcome, unlike in GetValueW: an unknown property empties the
             // host's string.
             args.Out<std::u16string>(1) = Utf8ToCStringW(value);
             return Flag(ok);
         }},
        {IActiveVariableControl::SetPropertyW, "SetPropertyW", {{VarKind::BStr}, text}, VarKind::Bool,
         [](Self& self, const Args& args) {
             return Flag(self.GetControl().SetProperty(CStringWToUtf8(args.BStr(0)), Text(args, 1)));
         }},
    };
    return table;
}

}  // namespace

const qx::Guid& CActiveVariableControl::GetInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{35FED77B-9485-44EF-A2DF-D6620939FC8A}");
    return iid;
}

const qx::Guid& CActiveVariableControl::GetEventInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{724BFC65-50BC-43EF-9B88-A85CEA6BC6DD}");
    return iid;
}

// m_events is declared before m_pControl, so it already exists when the control is built with this
// object as its owner.
CActiveVariableControl::CActiveVariableControl()
    : Dispatch(&ZentrivoModule()), m_pControl(std::make_unique<CVariableControl>(this))
{
}

// The control goes first: it unregisters from its connection before the sinks go.
CActiveVariableControl::~CActiveVariableControl() { m_pControl.reset(); }

qx::HRESULT CActiveVariableControl::Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    return VariableTable().Invoke(*this, id, flags, args, result);
}

bool CActiveVariableControl::HasInterface(const qx::Guid& iid) const { return iid == GetInterfaceId(); }

void CActiveVariableControl::FireVariableChanged(const std::string& report)
{
    // The event carries one argument, the report as the control has already rewritten it.
    m_events.Fire(IActiveVariableControlEvents::VariableChanged, {Variant(Utf8ToCStringW(report))});
}

void CActiveVariableControl::FireError(const std::string& message)
{
    m_events.Fire(IActiveVariableControlEvents::Error, {Variant(Utf8ToCStringW(message))});
}

void RegisterVariableControl()
{
    // The factory makes a new object, with a control of its own, for each call.
    SetZentrivoFactory("ActiveVariableControl", [] { return qx::DispatchPtr(new CActiveVariableControl); });
}
