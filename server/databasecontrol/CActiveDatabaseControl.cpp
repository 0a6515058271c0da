/*
 * Makes a CDatabaseControl callable by automation hosts and carries its events back to them.
 * Invoke looks the member up in DatabaseTable, whose row names a body, in most rows wrapped in
 * WhenIdle; the body unpacks the arguments, converts texts to UTF-8, calls the control and packs
 * the outcome into a Variant. Events take the opposite way: the control calls a Fire method, which
 * passes the event to the sinks of m_events. For a non-blocking call the returned flag only tells
 * that a worker started, and the end is announced by Complete.
 */
#include "server/databasecontrol/CActiveDatabaseControl.h"

#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchTable.h"
#include "server/databasecontrol/CDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CActiveList.h"
#include "server/zentrivo/ZentrivoModule.h"

using qx::Args;
using qx::VarKind;
using qx::Variant;

namespace {

using Self = CActiveDatabaseControl;

Variant DbFlag(bool value) { return Variant::FromBool(value); }

// A by-reference text argument, as UTF-8.
std::string DbText(const Args& args, std::size_t i) { return CStringWToUtf8(args.Out<std::u16string>(i)); }
// A category or property name.
std::string DbName(const Args& args, std::size_t i) { return CStringWToUtf8(args.BStr(i)); }

// The list of an ActiveList object; null for another or no object.
CPropertyMapList* DbListOf(const qx::DispatchPtr& object)
{
    if (!object)
        return nullptr;
    // An object may answer for the interface and still be of another class, so the cast decides
    // and gives null then. The returned pointer holds no reference: the caller's argument must
    // keep the object alive while the list is in use.
    const qx::DispatchPtr found = object->QueryInterface(CActiveList::GetInterfaceId());
    auto* active = dynamic_cast<CActiveList*>(found.Get());
    return active ? &active->GetList() : nullptr;
}

// The ActiveDbObject behind an argument; null for another or no object.
qx::RefPtr<CActiveDbObject> DbObjectOf(const qx::DispatchPtr& object)
{
    if (!object)
        return nullptr;
    const qx::DispatchPtr found = object->QueryInterface(CActiveDbObject::GetInterfaceId());
    return qx::RefPtr<CActiveDbObject>(dynamic_cast<CActiveDbObject*>(found.Get()));
}

// Every member but SetConnection, HasChanged, IsBusy, SetPropertyW and GetVersion refuses
// while a non-blocking call runs.
template <Variant (*Body)(Self&, const Args&)>
Variant WhenIdle(Self& self, const Args& args)
{
    // A refusal comes before the body runs, so by-reference arguments keep their values. The test
    // reserves nothing; StartWorker takes the semaphore itself and can still refuse.
    if (self.GetControl().IsBusy())
        return DbFlag(false);
    return Body(self, args);
}

Variant SetConnectionBody(Self& self, const Args& args)
{
    return DbFlag(self.GetControl().SetConnection(args.Disp(0).Get()));
}

Variant EraseBody(Self& self, const Args& args)
{
    return DbFlag(self.GetControl().EraseEntry(DbName(args, 0), DbText(args, 1)));
}

Variant SaveBody(Self& self, const Args& args) { return DbFlag(self.GetControl().SaveDatabase(args.Bool(0))); }

Variant ImportBody(Self& self, const Args& args)
{
    // ImportDatabase takes both flags by reference, but this member has no arguments for them:
    // both start as allowed and what comes back is dropped. ImportExBody is the form that returns
    // them.
    bool filling = true, matrix = true;
    return DbFlag(self.GetControl().ImportDatabase(DbText(args, 0), args.Bool(1), filling, matrix));
}

Variant ExportBody(Self& self, const Args& args)
{
    return DbFlag(self.GetControl().ExportDatabase(DbText(args, 0), args.Bool(1)));
}

Variant DependOnBody(Self& self, const Args& args)
{
    // The host passes in an existing ActiveList and the control works on that object's own list;
    // no new object is put into the argument. Without a usable list the answer is false and the
    // control is not called. The other list members follow the same rule.
    CPropertyMapList* list = DbListOf(args.Out<qx::DispatchPtr>(2));
    return DbFlag(list && self.GetControl().GetObjectsDependOn(DbName(args, 0), DbText(args, 1), *list));
}

Variant NeededBody(Self& self, const Args& args)
{
    CPropertyMapList* list = DbListOf(args.Out<qx::DispatchPtr>(2));
    return DbFlag(list && self.GetControl().GetNeededObjects(DbName(args, 0), DbText(args, 1), *list));
}

Variant InsertBody(Self& self, const Args& args)
{
    // The object is passed twice: its holder for the work and a counted pointer as the owner. A
    // non-blocking insert outlives this call, and without the owner the host could free the holder
    // under the worker.
    const qx::RefPtr<CActiveDbObject> object = DbObjectOf(args.Disp(0));
    if (!object || !object->GetHolder())
        return DbFlag(false);
    return DbFlag(self.GetControl().InsertDbObject(*object->GetHolder(), DbName(args, 1), DbText(args, 2),
                                                   args.Bool(3), args.Bool(4), args.Bool(5),
                                                   qx::DispatchPtr(object.Get())));
}

Variant GetEntryBody(Self& self, const Args& args)
{
    // The entry goes into the holder of the object the host supplies. In a non-blocking call the
    // worker fills it later, so the host must wait for Complete before reading it.
    const qx::RefPtr<CActiveDbObject> object = DbObjectOf(args.Out<qx::DispatchPtr>(3));
    if (!object || !object->GetHolder())
        return DbFlag(false);
    return DbFlag(self.GetControl().GetEntry(DbName(args, 0), DbText(args, 1), args.Bool(2), *object->GetHolder(),
                                             qx::DispatchPtr(object.Get())));
}

Variant GetEntriesBody(Self& self, const Args& args)
{
    CPropertyMapList* list = DbListOf(args.Out<qx::DispatchPtr>(1));
    return DbFlag(list && self.GetControl().GetEntries(DbName(args, 0), *list, false));
}

Variant HasChangedBody(Self& self, const Args&) { return DbFlag(self.GetControl().HasChanged()); }

Variant SetChangedBody(Self& self, const Args& args)
{
    // The control gives no outcome here, so true means only that the call was not refused as busy,
    // not that a database was there to mark.
    self.GetControl().SetChanged(args.Bool(0));
    return DbFlag(true);
}

Variant IsBusyBody(Self& self, const Args&) { return DbFlag(self.GetControl().IsBusy()); }

Variant GetPropertyBody(Self& self, const Args& args)
{
    std::string value;
    const bool ok = self.GetControl().GetProperty(DbName(args, 0), value);
    // Written back on failure too: the control clears value first, so an unknown property leaves
    // the host with an empty text and not with its old one.
    args.Out<std::u16string>(1) = Utf8ToCStringW(value);
    return DbFlag(ok);
}

// No property can be set through this member; it answers false without looking at its arguments,
// busy or not.
Variant SetPropertyBody(Self&, const Args&) { return DbFlag(false); }

Variant GetChangesBody(Self& self, const Args& args)
{
    CPropertyMapList* list = DbListOf(args.Out<qx::DispatchPtr>(0));
    return DbFlag(list && self.GetControl().GetChanges(*list));
}

Variant GetModificationTimeBody(Self& self, const Args& args)
{
    return DbFlag(self.GetControl().GetModificationTime(args.Out<qx::DATE>(0)));
}

Variant SetModificationTimeBody(Self& self, const Args& args)
{
    return DbFlag(self.GetControl().SetModificationTime(args.Date(0)));
}

Variant RenameBody(Self& self, const Args& args)
{
    return DbFlag(self.GetControl().Rename(DbName(args, 0), DbText(args, 1), DbText(args, 2)));
}

Variant ItemTimeBody(Self& self, const Args& args)
{
    std::string value;
    // Unlike GetPropertyBody, a failure here leaves the host's text as it was.
    if (!self.GetControl().GetItemModificationTime(DbName(args, 0), DbText(args, 1), value))
        return DbFlag(false);
    args.Out<std::u16string>(2) = Utf8ToCStringW(value);
    return DbFlag(true);
}

Variant GetVersionBody(Self&, const Args&) { return Variant(static_cast<int32_t>(CActiveDatabaseControl::kVersion)); }

Variant ResetVariablesBody(Self& self, const Args& args)
{
    self.GetControl().ResetTemplateVariables(DbText(args, 0));
    return DbFlag(true);
}

Variant ImportExBody(Self& self, const Args& args)
{
    // References into the host's arguments, read before the call and written after it. Any nonzero
    // value counts as true, so both 1 and -1 are accepted, while true goes back as 1.
    qx::VARIANT_BOOL& fillingArg = args.Out<qx::VARIANT_BOOL>(2);
    qx::VARIANT_BOOL& matrixArg = args.Out<qx::VARIANT_BOOL>(3);
    bool filling = fillingArg != 0, matrix = matrixArg != 0;
    const bool ok = self.GetControl().ImportDatabase(DbText(args, 0), args.Bool(1), filling, matrix);
    fillingArg = filling ? 1 : 0;
    matrixArg = matrix ? 1 : 0;
    return DbFlag(ok);
}

Variant GetEntriesExBody(Self& self, const Args& args)
{
    CPropertyMapList* list = DbListOf(args.Out<qx::DispatchPtr>(2));
    return DbFlag(list && self.GetControl().GetEntries(DbName(args, 0), *list, args.Long(1) != 0));
}

Variant BuiltAsBody(Self& self, const Args& args)
{
    // The length comes from the capacity, so the text needs no terminator and may hold zero bytes.
    // The view copies nothing and is good only during this call.
    const qx::ByteBuffer text = args.Bytes(1);
    return DbFlag(self.GetControl().IsTemplateBuiltAs(DbText(args, 0), std::string_view(text.data, text.capacity)));
}

const qx::DispatchTable<Self>& DatabaseTable()
{
    using I = IActiveDatabaseControl;
    // A second value of true marks a by-reference parameter. The bodies fetch those with Out and
    // the others by value, so a row's parameter list and its body must be changed together,
    // positions included.
    const qx::ParamSpec text{VarKind::BStr, true};
    const qx::ParamSpec name{VarKind::BStr};
    const qx::ParamSpec flag{VarKind::Bool};
    const qx::ParamSpec object{VarKind::Dispatch};
    const qx::ParamSpec objectRef{VarKind::Dispatch, true};
    // Built once, on the first call, and shared by all instances, which is why the bodies take the
    // object as an argument. WhenIdle makes a plain function for each body, so whether a member
    // obeys the busy rule is decided by its row alone.
    static const qx::DispatchTable<Self> table{
        {I::SetConnection, "SetConnection", {object}, VarKind::Bool, &SetConnectionBody},
        {I::EraseEntryW, "EraseEntryW", {name, text}, VarKind::Bool, &WhenIdle<EraseBody>},
        {I::SaveDatabase, "SaveDatabase", {flag}, VarKind::Bool, &WhenIdle<SaveBody>},
        {I::ImportW, "ImportW", {text, flag}, VarKind::Bool, &WhenIdle<ImportBody>},
        {I::ExportW, "ExportW", {text, flag}, VarKind::Bool, &WhenIdle<ExportBody>},
        {I::GetObjectsDependOnW, "GetObjectsDependOnW", {name, text, objectRef}, VarKind::Bool,
         &WhenIdle<DependOnBody>},
        {I::GetNeededObjectsW, "GetNeededObjectsW", {name, text, objectRef}, VarKind::Bool, &WhenIdle<NeededBody>},
        {I::InsertDbObjectW, "InsertDbObjectW", {object, name, text, flag, flag, flag}, VarKind::Bool,
         &WhenIdle<InsertBody>},
        {I::GetEntryW, "GetEntryW", {name, text, flag, objectRef}, VarKind::Bool, &WhenIdle<GetEntryBody>},
        {I::GetEntries, "GetEntries", {name, objectRef}, VarKind::Bool, &WhenIdle<GetEntriesBody>},
        {I::HasChanged, "HasChanged", {}, VarKind::Bool, &HasChangedBody},
        {I::SetChanged, "SetChanged", {flag}, VarKind::Bool, &WhenIdle<SetChangedBody>},
        {I::IsBusy, "IsBusy", {}, VarKind::Bool, &IsBusyBody},
        {I::GetPropertyW, "GetPropertyW", {name, text}, VarKind::Bool, &WhenIdle<GetPropertyBody>},
        {I::SetPropertyW, "SetPropertyW", {name, text}, VarKind::Bool, &SetPropertyBody},
        {I::GetChanges, "GetChanges", {objectRef}, VarKind::Bool, &WhenIdle<GetChangesBody>},
        {I::GetModificationTime, "GetModificationTime", {{VarKind::Date, true}}, VarKind::Bool,
         &WhenIdle<GetModificationTimeBody>},
        {I::SetModificationTime, "SetModificationTime", {{VarKind::Date}}, VarKind::Bool,
         &WhenIdle<SetModificationTimeBody>},
        {I::RenameW, "RenameW", {name, text, text}, VarKind::Bool, &WhenIdle<RenameBody>},
        {I::GetItemModificationTimeW, "GetItemModificationTimeW", {name, text, text}, VarKind::Bool,
         &WhenIdle<ItemTimeBody>},
        {I::GetVersion, "GetVersion", {}, VarKind::Long, &GetVersionBody},
        {I::ResetTemplateVariablesW, "ResetTemplateVariablesW", {text}, VarKind::Bool,
         &WhenIdle<ResetVariablesBody>},
        {I::ImportExW, "ImportExW", {text, flag, {VarKind::Bool, true}, {VarKind::Bool, true}}, VarKind::Bool,
         &WhenIdle<ImportExBody>},
        {I::GetEntriesEx, "GetEntriesEx", {name, {VarKind::Long}, objectRef}, VarKind::Bool,
         &WhenIdle<GetEntriesExBody>},
        {I::IsTemplateBuiltAsW, "IsTemplateBuiltAsW", {text, {VarKind::Bytes}}, VarKind::Bool,
         &WhenIdle<BuiltAsBody>},
    };
    return table;
}

}  // namespace

const qx::Guid& CActiveDatabaseControl::GetInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{EF14077A-2655-48FE-8277-147D7A9C23AC}");
    return iid;
}

const qx::Guid& CActiveDatabaseControl::GetEventInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{758D1544-4F81-4FA3-AF18-B4EBD5E293DD}");
    return iid;
}

// The control keeps a bare pointer back to this object, which owns it, so neither holds a counted
// reference to the other. m_events is declared before m_pControl and therefore exists before the
// control can fire anything.
CActiveDatabaseControl::CActiveDatabaseControl()
    : Dispatch(&ZentrivoModule()), m_pControl(std::make_unique<CDatabaseControl>(this))
{
}

// The control goes first: it joins its worker and unregisters from its connection before
// the sinks go.
CActiveDatabaseControl::~CActiveDatabaseControl() { m_pControl.reset(); }

qx::HRESULT CActiveDatabaseControl::Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    return DatabaseTable().Invoke(*this, id, flags, args, result);
}

// The event interface is not claimed: its calls go out to the sinks, and this object does not
// implement it.
bool CActiveDatabaseControl::HasInterface(const qx::Guid& iid) const { return iid == GetInterfaceId(); }

// RunWorker calls this on the worker's thread after it has released the semaphore, so a sink may
// start the next non-blocking call from within its handler.
void CActiveDatabaseControl::FireComplete() { m_events.Fire(IActiveDatabaseControlEvents::Complete); }

void CActiveDatabaseControl::FireProgressStep(long iActStep, long iMaxSteps)
{
    // Both numbers are narrowed to 32 bits, the width in which they travel to the sinks.
    m_events.Fire(IActiveDatabaseControlEvents::ProgressStep,
                  {Variant(static_cast<int32_t>(iActStep)), Variant(static_cast<int32_t>(iMaxSteps))});
}

void CActiveDatabaseControl::FireExternalDbModification()
{
    m_events.Fire(IActiveDatabaseControlEvents::ExternalDbModification);
}

void RegisterDatabaseControl()
{
    // Must run before a host asks for the class by this name; each call of the factory makes a new
    // object with a control of its own.
    SetZentrivoFactory("ActiveDatabaseControl", [] { return qx::DispatchPtr(new CActiveDatabaseControl); });
}
