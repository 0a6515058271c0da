#pragma once
#include <QPointer>

#include <string>
#include <string_view>

#include "controls/markview/CMarkViewWidget.h"
#include "platform/automation/DispatchDriver.h"

class QWidget;

namespace qx::shell {

// The program's wrapper of a hosted mark control ("Zentrivo.ActiveMarkControl.1"), the
// control that draws templates and database objects into a view or sends them for direct
// marking. Each member is one method call by dispatch identifier; texts are UTF-8 here and
// UTF-16 over dispatch. Without a control a call does nothing (false, 0); a call the
// control refuses throws qx::DispatchException.
//
// Create makes the control and its window, the mark view widget over the control's view;
// the wrapper owns the window and detaches it from the control before it goes.
class CActiveMarkControl : public qx::DispatchDriver {
public:
    static constexpr std::string_view kProgId = "Zentrivo.ActiveMarkControl.1";

    CActiveMarkControl() = default;
    ~CActiveMarkControl();
    CActiveMarkControl(const CActiveMarkControl&) = delete;
    CActiveMarkControl& operator=(const CActiveMarkControl&) = delete;

    // Makes the control by ProgID and its window as a child of parent; false when no
    // library makes the control.
    bool Create(QWidget* parent);
    // Detaches and deletes the window, then lets the control go.
    void Destroy();
    // The control's window (null before Create, or once its parent deleted it).
    CMarkViewWidget* GetWindow() const { return m_pWindow.data(); }

    bool SetConnection(const qx::DispatchPtr& connectionControl);
    bool SetOutput(bool view, bool directMark);
    bool Begin();
    void End();
    // The job's sequence number, or the control's error result.
    long DrawDbEntryW(std::string_view command, const std::string& parameter, bool updateVariables);
    long DrawDbObject(const qx::DispatchPtr& dbObject);
    bool SetPropertyW(std::string_view name, const std::string& value);
    // value goes in and holds the control's answer on return.
    bool GetPropertyW(std::string_view name, std::string& value);
    void Fit();
    void ZoomFactor(double factor);
    // The placement of the drawn job ("x=..,y=..,r=..,sx=..,sy=.."); value emptied first.
    bool GetPosition(std::string& value);
    // Moves the drawn job (x, y in 1/10000 mm, rotation in degrees).
    void SetPosition(long x, long y, double rotation, double scaleX, double scaleY);
    // The same for a named job of the controller's database.
    void SetJobPosition(long x, long y, double rotation, double scaleX, double scaleY, const std::string& job);
    void SetMarkableMatrixCells(const std::string& job, const std::string& cells);

private:
    bool MakeControl();
    void DetachWindow();

    QPointer<CMarkViewWidget> m_pWindow;
};

}  // namespace qx::shell
