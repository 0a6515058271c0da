/*
 * Exposes the gateway client as an automation object. Invoke hands each call to a static dispatch
 * table, whose handlers check the caller's buffers against the stated sizes, convert the arguments
 * and forward to the CCANGatewayClient. In the other direction the client's callbacks are turned
 * into events on the connection point. Failures of the forwarded calls reach the caller as a false
 * flag.
 */
#include "server/cancontrol/CActiveCANControl.h"

#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchTable.h"
#include "server/cancontrol/CCANGatewayClient.h"
#include "server/zentrivo/ZentrivoModule.h"

using qx::Args;
using qx::VarKind;
using qx::Variant;

namespace {

Variant Flag(bool value)
{
    return Variant::FromBool(value);
}

// The caller's buffer when it holds size bytes; null otherwise (a size the buffer
// cannot hold is refused rather than read or written past its end).
char* Buffer(const Args& args, std::size_t arg, std::size_t size)
{
    const qx::ByteBuffer buffer = args.Bytes(arg);
    // With size 0 a missing buffer is fine. The empty literal stands in for it so that null always
    // means refusal; nothing may be written through it.
    if (size == 0)
        return buffer.data ? buffer.data : const_cast<char*>("");
    return buffer.data && size <= buffer.capacity ? buffer.data : nullptr;
}

// Argument 2 works both ways: on entry it holds the capacity of the receive buffer, on return the
// number of bytes stored there.
Variant Telegram(CActiveCANControl& self, const Args& args)
{
    int32_t& received = args.Out<int32_t>(2);
    const int32_t capacity = received;
    // Cleared once the capacity is saved, so every failing path below reports 0 bytes.
    received = 0;
    const int32_t length = args.Long(0);
    // A negative length is caught before the cast to an unsigned size and leaves send null, which
    // the check below refuses.
    const char* send = length >= 0 ? Buffer(args, 1, static_cast<std::size_t>(length)) : nullptr;
    const qx::ByteBuffer target = args.Bytes(3);
    // A receive buffer is required only when the capacity is above 0; a caller who wants no reply
    // bytes may pass 0 and no buffer.
    if (!send || capacity < 0 || (capacity > 0 && (!target.data || static_cast<std::size_t>(capacity) > target.capacity)))
        return Flag(false);
    std::string reply;
    if (!self.GetClient().Telegram(std::string_view(send, static_cast<std::size_t>(length)), reply))
        return Flag(false);
    // A longer reply is cut without failing the call: with capacity 8 and a reply of 12 bytes, 8
    // are copied, received becomes 8 and the flag is true.
    const std::size_t copied = std::min(reply.size(), static_cast<std::size_t>(capacity));
    std::copy_n(reply.data(), copied, target.data);
    received = static_cast<int32_t>(copied);
    return Flag(true);
}

const qx::DispatchTable<CActiveCANControl>& Table()
{
    using Self = CActiveCANControl;
    // Each row gives the dispatch id, the name, the parameter kinds, the result kind and the
    // handler. The handlers read arguments by position, so a change to a parameter list must be
    // matched in its handler. The table holds no object state and is shared by all controls.
    static const qx::DispatchTable<Self> table{
        {IActiveCANControl::Connect, "Connect", {{VarKind::BStr}, {VarKind::BStr}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             return Flag(self.GetClient().Connect(CStringWToUtf8(args.BStr(0)), CStringWToUtf8(args.BStr(1))));
         }},
        {IActiveCANControl::Disconnect, "Disconnect", {}, VarKind::Empty,
         [](Self& self, const Args&) {
             self.GetClient().Disconnect();
             return Variant();
         }},
        {IActiveCANControl::SetProperty, "SetProperty", {{VarKind::BStr}, {VarKind::BStr}}, VarKind::Bool,
         [](Self&, const Args&) { return Flag(false); }},
        {IActiveCANControl::GetProperty, "GetProperty", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](Self&, const Args&) { return Flag(false); }},
        {IActiveCANControl::Telegram, "Telegram", {{VarKind::Long}, {VarKind::Bytes}, {VarKind::Long, true}, {VarKind::Bytes}},
         VarKind::Bool, Telegram},
        {IActiveCANControl::SendSDO, "SendSDO",
         {{VarKind::Long}, {VarKind::UShort}, {VarKind::UChar}, {VarKind::Bytes}, {VarKind::ULong}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             // A refused buffer short-circuits to false, so the client is not called and nothing
             // is sent.
             const char* data = Buffer(args, 3, args.ULong(4));
             return Flag(data && self.GetClient().SendSDO(args.Long(0), static_cast<uint16_t>(args[1].GetULong()),
                                                          static_cast<uint8_t>(args[2].GetULong()),
                                                          std::string_view(data, args.ULong(4))));
         }},
        {IActiveCANControl::ReceiveSDO, "ReceiveSDO",
         {{VarKind::Long}, {VarKind::UShort}, {VarKind::UChar}, {VarKind::Bytes}, {VarKind::ULong}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             // The client writes straight into the caller's buffer, which is why its capacity has
             // to be checked against the size first.
             char* data = Buffer(args, 3, args.ULong(4));
             return Flag(data && self.GetClient().ReceiveSDO(args.Long(0), static_cast<uint16_t>(args[1].GetULong()),
                                                             static_cast<uint8_t>(args[2].GetULong()), data,
                                                             args.ULong(4)));
         }},
        {IActiveCANControl::SendPDO, "SendPDO", {{VarKind::UShort}, {VarKind::Bytes}, {VarKind::ULong}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             // The identifier arrives widened to an unsigned long and is narrowed back to the 16
             // bits declared in the table.
             const char* data = Buffer(args, 1, args.ULong(2));
             return Flag(data && self.GetClient().SendPDO(static_cast<uint16_t>(args[0].GetULong()),
                                                          std::string_view(data, args.ULong(2))));
         }},
    };
    return table;
}

}  // namespace

const qx::Guid& CActiveCANControl::GetInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{C3D2DE79-C05A-422C-917A-265FB18021CF}");
    return iid;
}

const qx::Guid& CActiveCANControl::GetEventInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{C814D0C2-6B70-41C1-B802-F6F10BA668B0}");
    return iid;
}

CActiveCANControl::CActiveCANControl() : Dispatch(&ZentrivoModule())
{
    // The callbacks capture this and may run on the client's watcher thread, or on a thread that
    // is waiting for a reply inside a request.
    CCANGatewayClient::Events events;
    events.pdoReceived = [this](uint16_t id, const uint8_t* data, uint32_t size) {
        // The sinks see the first byte of the copy by reference, as the event interface passes it.
        m_events.Fire(IActiveCANControlEvents::PDOReceived,
                      {Variant(id), Variant::Ref(const_cast<uint8_t*>(data)), Variant(size)});
    };
    events.disconnected = [this] { m_events.Fire(IActiveCANControlEvents::Disconnected); };
    // Created last, because the client's constructor starts the watcher; by now m_events exists
    // and both callbacks are set.
    m_pClient = std::make_unique<CCANGatewayClient>(std::move(events));
}

CActiveCANControl::~CActiveCANControl()
{
    // The client's watcher may fire until it has stopped.
    m_pClient.reset();
}

qx::HRESULT CActiveCANControl::Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    return Table().Invoke(*this, id, flags, args, result);
}

bool CActiveCANControl::HasInterface(const qx::Guid& iid) const
{
    // The event interface is not matched here; hosts get at the events through GetEvents.
    return iid == GetInterfaceId();
}

void RegisterCANControl()
{
    // Each call of the factory makes a new control, with its own client and watcher thread.
    SetZentrivoFactory("ActiveCANControl", [] { return qx::DispatchPtr(new CActiveCANControl); });
}
