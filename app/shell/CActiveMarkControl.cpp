/*
 * Forwards calls to a hosted mark control and ties a view widget to it. Most members pack their
 * arguments into variants, turn UTF-8 into UTF-16 and go through dispatch. Create and DetachWindow
 * instead reach the server's C++ object directly, because the widget is built over that object's
 * view and the object is told about the widget. The window therefore has to be detached while the
 * driver still holds the control.
 */
#include "app/shell/CActiveMarkControl.h"

#include "app/shell/ControlHost.h"
#include "controls/markview/CMarkViewWidget.h"
#include "core/persist/TextHelpers.h"
#include "server/markcontrol/CActiveMarkControl.h"

using qx::Variant;

namespace qx::shell {

namespace {

// The control behind a driver, when it is the automation server's mark control.
::CActiveMarkControl* ServerControl(const qx::DispatchDriver& driver)
{
    // Gives null for an empty driver as well as for a control of another class, so each caller
    // tests the result.
    return dynamic_cast<::CActiveMarkControl*>(driver.GetDispatch().Get());
}

}  // namespace

CActiveMarkControl::~CActiveMarkControl()
{
    Destroy();
}

// Made through the shell's one hosting helper, like every hosted control; the mark control
// fires no events, so nothing is advised.
bool CActiveMarkControl::MakeControl()
{
    return CreateControl(*this, kProgId);
}

bool CActiveMarkControl::Create(QWidget* parent)
{
    // A second Create starts afresh: the old window and control go before new ones are made.
    Destroy();
    if (!MakeControl())
        return false;
    ::CActiveMarkControl* control = ServerControl(*this);
    // A control that is not the server's own class has no view to show, so it is let go and Create
    // fails.
    if (!control) {
        ReleaseDispatch();
        return false;
    }
    m_pWindow = new CMarkViewWidget(control->GetView(), parent);
    m_pWindow->setObjectName(QStringLiteral("markview"));
    control->SetWindow(m_pWindow.data());
    return true;
}

void CActiveMarkControl::DetachWindow()
{
    // The control forgets the window before it is deleted, or it would keep a dangling pointer. If
    // the parent already deleted the widget, the QPointer is null and the delete does nothing.
    if (::CActiveMarkControl* control = ServerControl(*this))
        control->SetWindow(nullptr);
    delete m_pWindow.data();
    m_pWindow.clear();
}

void CActiveMarkControl::Destroy()
{
    DetachWindow();
    ReleaseDispatch();
}

bool CActiveMarkControl::SetConnection(const qx::DispatchPtr& connectionControl)
{
    return CallBool(IActiveMarkControl::SetConnection, {Variant(connectionControl)});
}

bool CActiveMarkControl::SetOutput(bool view, bool directMark)
{
    return CallBool(IActiveMarkControl::SetOutput, {Variant::FromBool(view), Variant::FromBool(directMark)});
}

bool CActiveMarkControl::Begin()
{
    return CallBool(IActiveMarkControl::Begin);
}

void CActiveMarkControl::End()
{
    InvokeHelper(IActiveMarkControl::End, {});
}

long CActiveMarkControl::DrawDbEntryW(std::string_view command, const std::string& parameter, bool updateVariables)
{
    // The variant refers to this local, which must outlive the call. Whatever the control writes
    // into it is dropped, unlike in GetPropertyW.
    std::u16string wide = Utf8ToCStringW(parameter);
    return CallLong(IActiveMarkControl::DrawDbEntryW,
                    {Variant(Utf8ToCStringW(command)), Variant::Ref(&wide), Variant::FromBool(updateVariables)});
}

long CActiveMarkControl::DrawDbObject(const qx::DispatchPtr& dbObject)
{
    return CallLong(IActiveMarkControl::DrawDbObject, {Variant(dbObject)});
}

bool CActiveMarkControl::SetPropertyW(std::string_view name, const std::string& value)
{
    std::u16string wide = Utf8ToCStringW(value);
    return CallBool(IActiveMarkControl::SetPropertyW, {Variant(Utf8ToCStringW(name)), Variant::Ref(&wide)});
}

bool CActiveMarkControl::GetPropertyW(std::string_view name, std::string& value)
{
    std::u16string wide = Utf8ToCStringW(value);
    const bool ok = CallBool(IActiveMarkControl::GetPropertyW, {Variant(Utf8ToCStringW(name)), Variant::Ref(&wide)});
    // Copied back even when the answer is false; only an exception leaves value as it came in.
    value = CStringWToUtf8(wide);
    return ok;
}

void CActiveMarkControl::Fit()
{
    InvokeHelper(IActiveMarkControl::Fit, {});
}

bool CActiveMarkControl::GetPosition(std::string& value)
{
    value.clear();
    std::u16string wide;
    const bool ok = CallBool(IActiveMarkControl::GetPosition, {Variant::Ref(&wide)});
    value = CStringWToUtf8(wide);
    return ok;
}

void CActiveMarkControl::SetPosition(long x, long y, double rotation, double scaleX, double scaleY)
{
    // Dispatch carries 32-bit integers, while long may have 64 bits. In 1/10000 mm the range ends
    // at about 214 m either way.
    InvokeHelper(IActiveMarkControl::SetPosition, {Variant(static_cast<int32_t>(x)), Variant(static_cast<int32_t>(y)),
                                                    Variant(rotation), Variant(scaleX), Variant(scaleY)});
}

void CActiveMarkControl::SetJobPosition(long x, long y, double rotation, double scaleX, double scaleY,
                                        const std::string& job)
{
    InvokeHelper(IActiveMarkControl::SetJobPosition,
                 {Variant(static_cast<int32_t>(x)), Variant(static_cast<int32_t>(y)), Variant(rotation),
                  Variant(scaleX), Variant(scaleY), Variant(Utf8ToCStringW(job))});
}

void CActiveMarkControl::SetMarkableMatrixCells(const std::string& job, const std::string& cells)
{
    InvokeHelper(IActiveMarkControl::SetMarkableMatrixCells,
                 {Variant(Utf8ToCStringW(job)), Variant(Utf8ToCStringW(cells))});
}

void CActiveMarkControl::ZoomFactor(double factor)
{
    InvokeHelper(IActiveMarkControl::ZoomFactor, {Variant(factor)});
}

}  // namespace qx::shell
