/*
 * Exposes a mark control to automation hosts. Invoke hands each call to one static table, whose
 * rows give the id, name, argument kinds, result kind and a lambda that unpacks the arguments and
 * forwards them to the owned CMarkControl or its CMarkView. Text crosses this border as UTF-16 and
 * is UTF-8 inside, so it is converted on the way in and again on the way out. No job state is kept
 * here: rules such as calling Begin before drawing are enforced by the control.
 * RegisterMarkControl installs the factory through which hosts get an instance.
 */
#include "server/markcontrol/CActiveMarkControl.h"

#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchTable.h"
#include "server/markcontrol/CMarkControl.h"
#include "server/markview/CMarkView.h"
#include "server/zentrivo/ZentrivoModule.h"

using qx::Args;
using qx::VarKind;
using qx::Variant;

namespace {

Variant Flag(bool value) { return Variant::FromBool(value); }
// The automation result is 32 bits wide while a C++ long may have 64, so the cast makes the
// narrowing explicit.
Variant Number(long value) { return Variant(static_cast<int32_t>(value)); }
std::string Text(const Args& args, std::size_t i) { return CStringWToUtf8(args.BStr(i)); }

const qx::DispatchTable<CActiveMarkControl>& MarkTable()
{
    using Self = CActiveMarkControl;
    // Built once on first use and shared by all instances. That works because the lambdas capture
    // nothing and get their target as self. A true after an argument kind marks a by-reference
    // argument, which the lambda reaches through args.Out instead of args.BStr. A new method needs
    // its row here as well as its id in IActiveMarkControl, and the argument positions in the
    // lambda must match the kinds listed.
    static const qx::DispatchTable<Self> table{
        {IActiveMarkControl::SetConnection, "SetConnection", {{VarKind::Dispatch}}, VarKind::Bool,
         [](Self& self, const Args& args) { return Flag(self.GetControl().SetConnection(args.Disp(0).Get())); }},
        {IActiveMarkControl::SetOutput, "SetOutput", {{VarKind::Bool}, {VarKind::Bool}}, VarKind::Bool,
         [](Self& self, const Args& args) { return Flag(self.GetControl().SetOutput(args.Bool(0), args.Bool(1))); }},
        {IActiveMarkControl::Begin, "Begin", {}, VarKind::Bool,
         [](Self& self, const Args&) { return Flag(self.GetControl().Begin()); }},
        {IActiveMarkControl::End, "End", {}, VarKind::Empty,
         [](Self& self, const Args&) {
             self.GetControl().End();
             return Variant();
         }},
        {IActiveMarkControl::Draw, "Draw", {{VarKind::BStr}, {VarKind::BStr}}, VarKind::Long,
         [](Self& self, const Args& args) { return Number(self.GetControl().Draw(Text(args, 0), Text(args, 1))); }},
        {IActiveMarkControl::DrawDbEntryW, "DrawDbEntryW", {{VarKind::BStr}, {VarKind::BStr, true}, {VarKind::Bool}},
         VarKind::Long,
         [](Self& self, const Args& args) {
             // The name is declared by reference, so it is read through Out, but nothing is
             // written back to the caller.
             return Number(self.GetControl().DrawDbEntry(Text(args, 0), CStringWToUtf8(args.Out<std::u16string>(1)),
                                                         args.Bool(2)));
         }},
        {IActiveMarkControl::DrawDbObject, "DrawDbObject", {{VarKind::Dispatch}}, VarKind::Long,
         [](Self& self, const Args& args) { return Number(self.GetControl().DrawDbObject(args.Disp(0).Get())); }},
        {IActiveMarkControl::NewPolygon, "NewPolygon", {{VarKind::Long}, {VarKind::Double}, {VarKind::Double}},
         VarKind::Long,
         [](Self& self, const Args& args) {
             return Number(self.GetControl().NewPolygon(args.Long(0), args.Double(1), args.Double(2)));
         }},
        {IActiveMarkControl::AddPoint, "AddPoint", {{VarKind::Double}, {VarKind::Double}}, VarKind::Bool,
         [](Self& self, const Args& args) { return Flag(self.GetControl().AddPoint(args.Double(0), args.Double(1))); }},
        {IActiveMarkControl::Graylevel, "Graylevel", {{VarKind::Long}}, VarKind::Long,
         [](Self& self, const Args& args) { return Number(self.GetControl().Graylevel(args.Long(0))); }},
        {IActiveMarkControl::SetPropertyW, "SetPropertyW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             // As with DrawDbEntryW, the by-reference text serves as input only.
             return Flag(self.GetControl().SetProperty(Text(args, 0), CStringWToUtf8(args.Out<std::u16string>(1))));
         }},
        {IActiveMarkControl::GetPropertyW, "GetPropertyW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             // "Config" and "Parameterset" give the remembered name also when nothing is
             // selected; an unknown name leaves the caller's text as it was.
             std::u16string& out = args.Out<std::u16string>(1);
             // Starting from the caller's text lets the unconditional write-back below return that
             // text when GetProperty sets nothing.
             std::string value = CStringWToUtf8(out);
             const bool ok = self.GetControl().GetProperty(Text(args, 0), value);
             out = Utf8ToCStringW(value);
             return Flag(ok);
         }},
        {IActiveMarkControl::RedrawView, "RedrawView", {}, VarKind::Empty,
         [](Self& self, const Args&) {
             // View commands go straight to the view, with no test here for a running session, and
             // report no result to the host.
             self.GetView().RedrawView();
             return Variant();
         }},
        {IActiveMarkControl::ClearView, "ClearView", {}, VarKind::Empty,
         [](Self& self, const Args&) {
             self.GetView().ClearView();
             return Variant();
         }},
        {IActiveMarkControl::ScrollToPosition, "ScrollToPosition", {{VarKind::Double}, {VarKind::Double}},
         VarKind::Empty,
         [](Self& self, const Args& args) {
             self.GetView().ScrollToPosition(args.Double(0), args.Double(1));
             return Variant();
         }},
        {IActiveMarkControl::Fit, "Fit", {}, VarKind::Empty,
         [](Self& self, const Args&) {
             self.GetView().Fit();
             return Variant();
         }},
        {IActiveMarkControl::Zoom, "Zoom", {{VarKind::Double}, {VarKind::Double}, {VarKind::Double}, {VarKind::Double}},
         VarKind::Empty,
         [](Self& self, const Args& args) {
             // The order is left, right, top, bottom. All four are doubles, so a swapped pair
             // would compile without a warning.
             self.GetView().Zoom(args.Double(0), args.Double(1), args.Double(2), args.Double(3));
             return Variant();
         }},
        {IActiveMarkControl::ZoomFactor, "ZoomFactor", {{VarKind::Double}}, VarKind::Empty,
         [](Self& self, const Args& args) {
             self.GetView().ZoomFactor(args.Double(0));
             return Variant();
         }},
        {IActiveMarkControl::SetPosition, "SetPosition",
         {{VarKind::Long}, {VarKind::Long}, {VarKind::Double}, {VarKind::Double}, {VarKind::Double}}, VarKind::Empty,
         [](Self& self, const Args& args) {
             self.GetControl().SetPosition(args.Long(0), args.Long(1), args.Double(2), args.Double(3), args.Double(4));
             return Variant();
         }},
        {IActiveMarkControl::GetPosition, "GetPosition", {{VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             std::string value;
             const bool ok = self.GetControl().GetPosition(value);
             // Unlike GetPropertyW, the caller's text is replaced only on success, so a failed
             // query leaves it unchanged.
             if (ok)
                 args.Out<std::u16string>(0) = Utf8ToCStringW(value);
             return Flag(ok);
         }},
        {IActiveMarkControl::SetJobPosition, "SetJobPosition",
         {{VarKind::Long}, {VarKind::Long}, {VarKind::Double}, {VarKind::Double}, {VarKind::Double}, {VarKind::BStr}},
         VarKind::Empty,
         [](Self& self, const Args& args) {
             // Both scale arguments belong to the interface and are passed on, yet the control
             // does not use them.
             self.GetControl().SetJobPosition(args.Long(0), args.Long(1), args.Double(2), args.Double(3),
                                              args.Double(4), Text(args, 5));
             return Variant();
         }},
        {IActiveMarkControl::SetMarkableMatrixCells, "SetMarkableMatrixCells", {{VarKind::BStr}, {VarKind::BStr}},
         VarKind::Empty,
         [](Self& self, const Args& args) {
             self.GetControl().SetMarkableMatrixCells(Text(args, 0), Text(args, 1));
             return Variant();
         }},
    };
    return table;
}

}  // namespace

const qx::Guid& CActiveMarkControl::GetClassId()
{
    // Hosts may have this id stored or compiled in, so a changed text would break their lookup of
    // the class. The text is parsed on the first call and the same object is returned from then
    // on.
    static const qx::Guid clsid = qx::Guid::FromText("{1B48BEED-EAC4-4456-8748-46C49FB0D035}");
    return clsid;
}

const qx::Guid& CActiveMarkControl::GetInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{B7A5A8EE-AF84-417A-B324-8A7FCB0EA324}");
    return iid;
}

const qx::Guid& CActiveMarkControl::GetEventInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{914BF78A-FBC3-448F-B25E-3003984AC7A4}");
    return iid;
}

// The control receives this before construction has finished. Its constructor just stores the
// pointer, and it has to stay that way: a call back into this object would find m_pControl still
// null.
CActiveMarkControl::CActiveMarkControl()
    : Dispatch(&ZentrivoModule()), m_pControl(std::make_unique<CMarkControl>(this))
{
}

// The control goes first: it unregisters from its connection before the sinks go.
CActiveMarkControl::~CActiveMarkControl() { m_pControl.reset(); }

CMarkView& CActiveMarkControl::GetView() { return m_pControl->GetView(); }

void CActiveMarkControl::SetWindow(IMarkViewWindow* window) { m_pControl->GetView().SetWindow(window); }

qx::HRESULT CActiveMarkControl::Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    // The table's result code goes back to the host unchanged.
    return MarkTable().Invoke(*this, id, flags, args, result);
}

// Claims just the control's own interface. The event interface is one that the host implements and
// this object calls, so it is not listed here.
bool CActiveMarkControl::HasInterface(const qx::Guid& iid) const { return iid == GetInterfaceId(); }

void RegisterMarkControl()
{
    // Each creation makes a new object with its own control, view and session, so two hosts do not
    // share a job.
    SetZentrivoFactory("ActiveMarkControl", [] { return qx::DispatchPtr(new CActiveMarkControl); });
}
