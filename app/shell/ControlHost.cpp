/*
 * Makes automation controls by name, brings their events to the user-interface thread and wraps
 * the calls of the connection control. An event goes from the control's connection point through
 * the executor into the hub's queue, and from there to the sink, which calls the handler. Create
 * has to come before AdviseEvents, which looks for the event source in the attached object.
 * Refused calls become false where a wrapper runs inside Guarded; GetCurrentDBVer and ConnectExW
 * let the exception through.
 */
#include "app/shell/ControlHost.h"

#include <cstdio>

#include "core/persist/TextHelpers.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/DispatchDriver.h"
#include "uikit/MessageHub.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"

namespace qx::shell {

namespace {

// The sink object a control fires into.
class EventSink : public qx::Dispatch {
public:
    explicit EventSink(ControlEventHandler handler) : m_handler(std::move(handler)) {}
    qx::HRESULT Invoke(qx::DispId id, uint16_t, std::span<qx::Variant> args, qx::Variant*) override
    {
        // An empty handler is allowed: the event is then dropped and still answered with S_OK. The
        // arguments are copied into a vector, so the handler does not depend on the caller's span.
        if (m_handler)
            m_handler(id, std::vector<qx::Variant>(args.begin(), args.end()));
        return qx::S_OK;
    }

private:
    ControlEventHandler m_handler;
};

std::u16string Wide(std::string_view utf8)
{
    return Utf8ToCStringW(utf8);
}

}  // namespace

qx::EventExecutor UiEventExecutor(qx::ui::MessageHub& hub)
{
    return [&hub](std::function<void()> call) {
        // A call the hub refuses runs directly only on the UI thread. On another thread it is
        // dropped, because running it there would break the rule that handlers run on the UI
        // thread.
        if (!hub.Queue(call) && qx::ui::MessageHub::IsUiThread())
            call();  // no event loop (yet): the UI thread runs it at once
    };
}

bool ControlSink::Advise(qx::ui::MessageHub& hub, qx::ConnectionPoint& events, ControlEventHandler handler)
{
    // The old sink goes first, since its cookie is about to be overwritten and it could not be
    // unadvised afterwards. It is gone even when the new one is refused.
    Unadvise();
    // Set before the sink is advised, so that no event can reach the handler on a worker thread in
    // between.
    events.SetExecutor(UiEventExecutor(hub));
    const std::uint32_t cookie = events.Advise(qx::MakeRef<EventSink>(std::move(handler)));
    if (cookie == 0)
        return false;
    m_pEvents = &events;
    m_nCookie = cookie;
    return true;
}

void ControlSink::Unadvise()
{
    // A second call finds a null pointer and does nothing. The pointer does not own the event
    // source, which must still exist here.
    if (m_pEvents)
        m_pEvents->Unadvise(m_nCookie);
    m_pEvents = nullptr;
    m_nCookie = 0;
}

bool CreateControl(qx::DispatchDriver& driver, std::string_view name)
{
    driver.AttachDispatch(qx::ClassRegistry::CreateAnywhere(name));
    return driver.IsValid();
}

CActiveConnectionControl::~CActiveConnectionControl()
{
    Destroy();
}

bool CActiveConnectionControl::Create(int id, std::string_view classId)
{
    m_nId = id;
    return CreateControl(*this, classId);
}

bool CActiveConnectionControl::AdviseEvents(qx::ui::MessageHub& hub, ControlEventHandler handler)
{
    // The events are reached through the control's C++ class, so an absent object or one of
    // another class gives false. The leading :: picks the server's class, not this wrapper of the
    // same name.
    auto* control = dynamic_cast<::CActiveConnectionControl*>(GetDispatch().Get());
    return control && m_Sink.Advise(hub, control->GetEvents(), std::move(handler));
}

void CActiveConnectionControl::Destroy()
{
    // The sink goes while the control is still held; released first, the control could take the
    // event source with it.
    m_Sink.Unadvise();
    ReleaseDispatch();
}

bool CActiveConnectionControl::Guarded(const std::function<bool()>& call)
{
    try {
        return call();
    } catch (const qx::DispatchException& e) {
        std::fprintf(stderr, "*** <Error> connection control %d: member %d failed\n", m_nId,
                     static_cast<int>(e.GetDispId()));
        return false;
    }
}

bool CActiveConnectionControl::SetPropertyW(std::string_view property, const std::string& value)
{
    return Guarded([&] {
        std::u16string wide = Wide(value);
        // Empty text from a non-empty value means it was not valid UTF-8; it is refused here,
        // while a value that is really empty goes through.
        if (wide.empty() && !value.empty())
            return false;
        return CallBool(IActiveConnectionControl::SetPropertyW,
                        {qx::Variant(qx::dbclient::AsciiText(property)), qx::Variant::Ref(&wide)});
    });
}

bool CActiveConnectionControl::GetPropertyW(std::string_view property, std::string& value)
{
    return Guarded([&] {
        // A local takes the answer, so value keeps its old text when the call fails.
        std::u16string answer;
        if (!CallBool(IActiveConnectionControl::GetPropertyW,
                      {qx::Variant(qx::dbclient::AsciiText(property)), qx::Variant::Ref(&answer)}))
            return false;
        value = CStringWToUtf8(answer);
        return true;
    });
}

bool CActiveConnectionControl::ConnectW(std::string_view type, const std::string& name)
{
    return Guarded([&] {
        std::u16string wide = Wide(name);
        if (wide.empty() && !name.empty())
            return false;
        return CallBool(IActiveConnectionControl::ConnectW,
                        {qx::Variant(qx::dbclient::AsciiText(type)), qx::Variant::Ref(&wide)});
    });
}

bool CActiveConnectionControl::Disconnect()
{
    return Guarded([&] { return CallBool(IActiveConnectionControl::Disconnect); });
}

bool CActiveConnectionControl::IsConnectedToLaser()
{
    return Guarded([&] { return CallBool(IActiveConnectionControl::IsConnectedToLaser); });
}

bool CActiveConnectionControl::SendAndWaitForAnswer(std::string_view command, std::string& answer)
{
    return Guarded([&] { return SendAndWaitForAnswerW(command, answer); });
}

int16_t CActiveConnectionControl::GetCurrentDBVer()
{
    // Not guarded: a refusal arrives as an exception, not as a number that could pass for a
    // version.
    return static_cast<int16_t>(CallLong(IActiveConnectionControl::GetCurrentDBVer));
}

bool CActiveConnectionControl::ConnectExW(std::string_view type, const std::string& name, bool& filling,
                                          bool& idMatrix)
{
    std::u16string wide = Wide(name);
    qx::VARIANT_BOOL fill = filling ? qx::kVariantBoolTrue : qx::kVariantBoolFalse;
    qx::VARIANT_BOOL matrix = idMatrix ? qx::kVariantBoolTrue : qx::kVariantBoolFalse;
    const bool done = CallBool(IActiveConnectionControl::ConnectExW,
                               {qx::Variant(qx::dbclient::AsciiText(type)), qx::Variant::Ref(&wide),
                                qx::Variant::BoolRef(&fill), qx::Variant::BoolRef(&matrix)});
    // Both switches are written back even when done is false; only an exception leaves them as
    // they were.
    filling = fill != qx::kVariantBoolFalse;
    idMatrix = matrix != qx::kVariantBoolFalse;
    return done;
}

}  // namespace qx::shell
