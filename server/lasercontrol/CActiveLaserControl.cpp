/*
 * Exposes a laser control to automation clients. A call arrives at Invoke with a numeric id, the
 * shared table finds its handler, and the handler converts the arguments, calls the CLaserControl
 * and returns its success as a Bool. Events run the other way: the Fire methods pack their values
 * into variants and send them to the sinks in m_events. Texts are UTF-8 on the control's side and
 * UTF-16 on the client's, so each crossing converts them.
 */
#include "server/lasercontrol/CActiveLaserControl.h"

#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchTable.h"
#include "server/dbobject/CActiveList.h"
#include "server/lasercontrol/CLaserControl.h"
#include "server/zentrivo/ZentrivoModule.h"

using qx::Args;
using qx::VarKind;
using qx::Variant;

namespace {

Variant Flag(bool value) { return Variant::FromBool(value); }

// A member without arguments that gives the laser control's result.
template <bool (CLaserControl::*Member)()>
Variant Call(CActiveLaserControl& self, const Args&)
{
    // The member is a template argument, so each instantiation is a plain function whose address
    // fits the table like the lambdas do.
    return Flag((self.GetControl().*Member)());
}

const qx::DispatchTable<CActiveLaserControl>& LaserTable()
{
    // Built on the first call and shared by all instances, which is why handlers get the object as
    // self and must keep no state of their own.
    static const qx::DispatchTable<CActiveLaserControl> table{
        {IActiveLaserControl::SetConnection, "SetConnection", {{VarKind::Dispatch}}, VarKind::Bool,
         [](CActiveLaserControl& self, const Args& args) {
             return Flag(self.GetControl().SetConnection(args.Disp(0).Get()));
         }},
        {IActiveLaserControl::Start, "Start", {}, VarKind::Bool, &Call<&CLaserControl::Start>},
        {IActiveLaserControl::Stop, "Stop", {}, VarKind::Bool, &Call<&CLaserControl::Stop>},
        {IActiveLaserControl::Pause, "Pause", {}, VarKind::Bool, &Call<&CLaserControl::Pause>},
        {IActiveLaserControl::Resume, "Resume", {}, VarKind::Bool, &Call<&CLaserControl::Resume>},
        {IActiveLaserControl::GetMessageLog, "GetMessageLog", {{VarKind::Dispatch, true}}, VarKind::Bool,
         [](CActiveLaserControl& self, const Args& args) {
             qx::DispatchPtr& object = args.Out<qx::DispatchPtr>(0);
             // The caller passes its own list in through the by-reference argument, and the log
             // goes into that list. A null object or one that is no CActiveList gives false, and
             // the control is then not asked.
             const qx::DispatchPtr list = object ? object->QueryInterface(CActiveList::GetInterfaceId()) : nullptr;
             auto* activeList = dynamic_cast<CActiveList*>(list.Get());
             return Flag(activeList && self.GetControl().GetMessageLog(activeList->GetList()));
         }},
        {IActiveLaserControl::ClearMessageLog, "ClearMessageLog", {}, VarKind::Bool,
         &Call<&CLaserControl::ClearMessageLog>},
        {IActiveLaserControl::GetPropertyW, "GetPropertyW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](CActiveLaserControl& self, const Args& args) {
             std::string value;
             const bool ok = self.GetControl().GetProperty(CStringWToUtf8(args.BStr(0)), value);
             // The caller's text is replaced only on success; after a failure it keeps what it
             // held.
             if (ok)
                 args.Out<std::u16string>(1) = Utf8ToCStringW(value);
             return Flag(ok);
         }},
        {IActiveLaserControl::SetPropertyW, "SetPropertyW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](CActiveLaserControl& self, const Args& args) {
             // The value is declared by reference like the one of GetPropertyW, but it is only
             // read here and not written back.
             return Flag(self.GetControl().SetProperty(CStringWToUtf8(args.BStr(0)),
                                                       CStringWToUtf8(args.Out<std::u16string>(1))));
         }},
    };
    return table;
}

}  // namespace

const qx::Guid& CActiveLaserControl::GetInterfaceId()
{
    // Clients find the interface by this id, so it must stay the same; the text is parsed once, on
    // first use.
    static const qx::Guid iid = qx::Guid::FromText("{7DF91423-1417-4466-AF73-17AE893528CD}");
    return iid;
}

const qx::Guid& CActiveLaserControl::GetEventInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{2D1CA8BE-F8C8-4A6B-8F43-C50E329CA77B}");
    return iid;
}

// The control is given a pointer to this object, which makes the Fire methods reachable from it;
// the pointer is valid only while this object lives.
CActiveLaserControl::CActiveLaserControl()
    : Dispatch(&ZentrivoModule()), m_pControl(std::make_unique<CLaserControl>(this))
{
}

// The control goes first: it unregisters from its connection before the sinks go.
CActiveLaserControl::~CActiveLaserControl() { m_pControl.reset(); }

qx::HRESULT CActiveLaserControl::Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    return LaserTable().Invoke(*this, id, flags, args, result);
}

bool CActiveLaserControl::HasInterface(const qx::Guid& iid) const { return iid == GetInterfaceId(); }

void CActiveLaserControl::FireStateChanged(const std::string& state)
{
    m_events.Fire(IActiveLaserControlEvents::StateChanged, {Variant(Utf8ToCStringW(state))});
}

void CActiveLaserControl::FireJobChanged(const std::string& job)
{
    m_events.Fire(IActiveLaserControlEvents::JobChanged, {Variant(Utf8ToCStringW(job))});
}

void CActiveLaserControl::FireMessage(const std::string& message)
{
    m_events.Fire(IActiveLaserControlEvents::Message, {Variant(Utf8ToCStringW(message))});
}

// Sinks receive the arguments by position, so name has to stay before value.
void CActiveLaserControl::FireLaserPropertyChanged(const std::string& name, const std::string& value)
{
    m_events.Fire(IActiveLaserControlEvents::LaserPropertyChanged,
                  {Variant(Utf8ToCStringW(name)), Variant(Utf8ToCStringW(value))});
}

void CActiveLaserControl::FireCounterChanged(long globalPrint, long print, long product, long lot, long lotSize)
{
    // A long has 64 bits on some platforms, while the event carries 32-bit integers; the cast
    // fixes the variant's type, and counts above 2147483647 do not survive it.
    auto as32 = [](long value) { return Variant(static_cast<int32_t>(value)); };
    m_events.Fire(IActiveLaserControlEvents::CounterChanged,
                  {as32(globalPrint), as32(print), as32(product), as32(lot), as32(lotSize)});
}

void RegisterLaserControl()
{
    // The factory makes a new object, with its own laser control, for each request, and is known
    // under this name only once this function has run.
    SetZentrivoFactory("ActiveLaserControl", [] { return qx::DispatchPtr(new CActiveLaserControl); });
}
