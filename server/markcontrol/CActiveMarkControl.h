#pragma once
#include <memory>

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Dispatch.h"

class CMarkControl;
class CMarkView;
class IMarkViewWindow;

// IActiveMarkControl.
struct IActiveMarkControl {
    enum : qx::DispId {
        SetConnection = 1,           // (IDispatch* connection control) -> bool
        SetOutput = 2,               // (bool view, bool directMark) -> bool
        Begin = 3,                   // -> bool
        End = 4,
        Draw = 5,                    // (BSTR command, BSTR param) -> long
        DrawDbEntryW = 6,            // (BSTR category, BSTR* name, bool updateVariables) -> long
        DrawDbObject = 7,            // (IDispatch* ActiveDbObject) -> long
        NewPolygon = 8,              // (long count, double x, double y) -> long
        AddPoint = 9,                // (double x, double y) -> bool
        Graylevel = 10,              // (long intensity) -> long
        SetPropertyW = 11,           // (BSTR name, BSTR* value) -> bool
        GetPropertyW = 12,           // (BSTR name, BSTR* value in and out) -> bool
        RedrawView = 13,
        ClearView = 14,
        ScrollToPosition = 15,       // (double x, double y) mm
        Fit = 16,
        Zoom = 17,                   // (double left, right, top, bottom) mm
        ZoomFactor = 18,             // (double percent)
        SetPosition = 19,            // (long x, long y, double angle, double scaleX, double scaleY)
        GetPosition = 20,            // (BSTR* value in and out) -> bool
        SetJobPosition = 21,         // (long x, long y, double angle, double scaleX, double scaleY, BSTR name)
        SetMarkableMatrixCells = 22, // (BSTR template, BSTR order)
    };
};

// _IActiveMarkControlEvents: declared for hosts that connect to them; none is fired.
struct IActiveMarkControlEvents {
    enum : qx::DispId {
        End = 1,
        Progress = 2,          // (long drawCommand, long promille)
        CommandComplete = 3,   // (long sequence)
        MouseLDblClick = 4,    // (long x, long y, double xMm, double yMm)
        MouseLButtonUp = 5,
        MouseLButtonDown = 6,
    };
};

// The visible mark control hosts create ("Zentrivo.ActiveMarkControl.1"). It owns one
// CMarkControl; the view geometry lives in the control's CMarkView, shown by the
// window a host attaches.
class CActiveMarkControl : public qx::Dispatch {
public:
    static const qx::Guid& GetClassId();           // ActiveMarkControl
    static const qx::Guid& GetInterfaceId();       // IActiveMarkControl
    static const qx::Guid& GetEventInterfaceId();  // _IActiveMarkControlEvents

    CActiveMarkControl();
    ~CActiveMarkControl() override;

    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<qx::Variant> args, qx::Variant* result) override;

    CMarkControl& GetControl() { return *m_pControl; }
    CMarkView& GetView();
    // The window that shows the view (borrowed; null detaches).
    void SetWindow(IMarkViewWindow* window);
    qx::ConnectionPoint& GetEvents() { return m_events; }

protected:
    bool HasInterface(const qx::Guid& iid) const override;

private:
    qx::ConnectionPoint m_events;
    std::unique_ptr<CMarkControl> m_pControl;
};

// Makes the class creatable from the library's class table.
void RegisterMarkControl();
