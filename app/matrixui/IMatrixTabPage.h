#pragma once
#include <string>

class CGraphController;
class CGraphMatrixComponent;
class QWidget;

// One tab of the matrix property dialog as the dialog drives it. The page's window
// becomes the dialog's child; the page object lives as long as that window (it is the
// window, or owned by it).
class IMatrixTabPage {
public:
    virtual QWidget* GetWindow() = 0;
    virtual void SetController(CGraphController* controller) = 0;
    // Stores the matrix (none: null) and shows its values.
    virtual void SetComponent(CGraphMatrixComponent* matrix) = 0;
    // Enables or disables every control of the page.
    virtual void EnableControls(bool on) = 0;
    // The values into the controls.
    virtual void ShowValues() = 0;
    // The controls into commands (one per changed value).
    virtual void ApplyValues() = 0;
    // The display unit: factor 1 (millimetres) or 25.4 (inches) and the unit label; the
    // page relabels, sets the factor on its length fields and shows its values again.
    virtual void SetUnits(float factor, const std::u16string& label)
    {
        (void)factor;
        (void)label;
    }

protected:
    ~IMatrixTabPage() = default;
};
