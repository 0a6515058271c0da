#pragma once

class CGraphController;
class QWidget;
namespace qx::diagram {
class Node;
}

// The component property panel as the matrix property bar needs it: the component it
// shows, the controller, the one-shot flag that skips the next position or size change,
// the panel window the bar drags, and the panel's active page (11: the matrix bar).
class IMatrixBarHost {
public:
    virtual qx::diagram::Node* GetComponent() const = 0;
    virtual CGraphController* GetController() const = 0;
    // True once when the skip flag was set, clearing it.
    virtual bool TakeSkipFlag() = 0;
    virtual QWidget* GetPanelWindow() const = 0;
    virtual int GetActivePage() const = 0;

protected:
    ~IMatrixBarHost() = default;
};
