/*
 * Exposes a property-map list to automation hosts as a cursor. Invoke passes the call to a static
 * table, whose handlers work on the object's own list and convert text between UTF-16 outside and
 * UTF-8 inside. The list keeps the current position between calls, so a host steps to an entry
 * first and then reads or sets its properties.
 */
#include "server/dbobject/CActiveList.h"

#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchTable.h"
#include "server/zentrivo/ZentrivoModule.h"

using qx::Args;
using qx::VarKind;
using qx::Variant;

namespace {

Variant ListFlag(bool value)
{
    return Variant::FromBool(value);
}

// Built once on first use and shared by all lists; the handlers reach their list only through
// self.
const qx::DispatchTable<CActiveList>& ListTable()
{
    static const qx::DispatchTable<CActiveList> table{
        {IActiveList::StepFirst, "StepFirst", {}, VarKind::Bool, [](CActiveList& self, const Args&) { return ListFlag(self.GetList().StepFirst()); }},
        {IActiveList::Next, "Next", {}, VarKind::Bool, [](CActiveList& self, const Args&) { return ListFlag(self.GetList().Next()); }},
        {IActiveList::GetCount, "GetCount", {}, VarKind::Long,
         [](CActiveList& self, const Args&) { return Variant(int32_t{self.GetList().GetCount()}); }},
        {IActiveList::GetPropertyW, "GetPropertyW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](CActiveList& self, const Args& args) {
             std::string value;
             const bool found = self.GetList().GetValue(CStringWToUtf8(args.BStr(0)), value);
             // The caller's string is emptied when the entry has no such property, so the previous
             // entry's value does not linger while a host walks the list.
             args.Out<std::u16string>(1) = found ? Utf8ToCStringW(value) : std::u16string();
             return ListFlag(found);
         }},
        {IActiveList::SetPropertyW, "SetPropertyW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](CActiveList& self, const Args& args) {
             // The value is declared by reference, hence Out, though it is only read here.
             return ListFlag(self.GetList().SetValue(CStringWToUtf8(args.BStr(0)),
                                                 CStringWToUtf8(args.Out<std::u16string>(1))));
         }},
        {IActiveList::Insert, "Insert", {}, VarKind::Bool, [](CActiveList& self, const Args&) { return ListFlag(self.GetList().AddMap()); }},
        {IActiveList::Empty, "Empty", {}, VarKind::Empty,
         [](CActiveList& self, const Args&) {
             self.GetList().Clear();
             // The row declares an empty result, so the handler returns a Variant without a value.
             return Variant();
         }},
        {IActiveList::GetDispatch, "GetDispatch", {}, VarKind::Dispatch,
         [](CActiveList& self, const Args&) { return Variant(qx::DispatchPtr(&self)); }},
        {IActiveList::Prev, "Prev", {}, VarKind::Bool, [](CActiveList& self, const Args&) { return ListFlag(self.GetList().Previous()); }},
        {IActiveList::StepLast, "StepLast", {}, VarKind::Bool, [](CActiveList& self, const Args&) { return ListFlag(self.GetList().StepLast()); }},
    };
    return table;
}

}  // namespace

const qx::Guid& CActiveList::GetInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{657A2825-39B8-4E47-88C7-328B64F4DC50}");
    return iid;
}

CActiveList::CActiveList() : Dispatch(&ZentrivoModule()) {}

// The table's code is returned as it is. A step past the end or a missing property shows in the
// boolean result, so hosts have to look at the value.
qx::HRESULT CActiveList::Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    return ListTable().Invoke(*this, id, flags, args, result);
}

bool CActiveList::HasInterface(const qx::Guid& iid) const
{
    return iid == GetInterfaceId();
}
