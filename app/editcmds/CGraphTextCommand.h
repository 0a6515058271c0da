#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/diagram/Command.h"
#include "platform/diagram/Region.h"

class CDynamicFieldRef;
class CGraphBarcodeComponent;
class CGraphTextFieldComponent;
namespace qx::diagram {
class Node;
class Property;
}  // namespace qx::diagram

// The text page's and the code pages' change of one component: its content (the runs of
// a text field, or the runs and text settings of a code), its ring marking, or its fixed
// field width and reference point. A component that grew beyond the limit rectangle is
// shrunk and shifted back inside (a field change is refused instead). Changed shared
// fields (serial, date, time, prompt) are carried to every other component of the scope
// that uses a field of that name; one of the same name but another kind undoes the
// whole change. The command keeps what it replaced, so undo and redo alternate.
class CGraphTextCommand : public qx::diagram::Command {
public:
    using Runs = std::vector<std::unique_ptr<CDynamicFieldRef>>;
    static constexpr int kType = 10;
    // The reason a change could not be rendered: "Fehler beim Rendern. Die Änderungen
    // können nicht übernommen werden."
    static constexpr int kRenderError = 16224;
    enum Mode : int { kModeNone = 0, kModeContent = 1, kModeRing = 2, kModeField = 3 };

    explicit CGraphTextCommand(qx::diagram::Document& model);
    ~CGraphTextCommand() override;

    void SetMode(int mode) { m_iMode = mode; }
    void SetRect(int left, int top, int right, int bottom);
    // Copies of the runs to apply.
    void SetNewElements(const Runs& runs);
    // A copy of the text settings (property 0x10000) a code's content takes with it.
    void SetTextProperties(const qx::diagram::Property& properties);
    void SetBarcodeTarget(bool on) { m_bBarcodeTarget = on; }
    void SetWholeModelScope(bool on) { m_bWholeModel = on; }
    // The components shared fields are carried to (a matrix cell's); clears the whole
    // model scope.
    void SetScope(const std::vector<qx::diagram::Node*>& scope);
    void SetFieldWidth(int fixed, float width);
    void SetReferencePoint(int horizontal, int vertical);
    void SetRing(int on, float radius, float startAngle, float endAngle, int type, float centreX, float centreY);
    // The text id of the reason of the last failure: 16224 when it could not be
    // rendered, 0 for a conflicting shared field or none.
    int GetErrorId() const { return m_iErrorId; }
    // The components the last execution carried shared fields to, in the order changed.
    const std::vector<qx::diagram::Node*>& GetPropagated() const { return m_propagated; }

    std::string GetDescription() const override { return "Text Command"; }
    bool Execute() override;
    bool Revert() override;

protected:
    virtual bool ApplyTextFields();
    virtual bool ApplyBarcodes();
    virtual bool RevertTextFields();
    virtual bool RevertBarcodes();

private:
    struct Ring {
        int on = 0;
        float radius = 0, startAngle = 0, endAngle = 0;
        int type = 0;
        float centreX = 0, centreY = 0;
    };
    // Shrinks (about the left/top corner, to 99 % of the fitting factor) and shifts the
    // component into the limit; strict refuses a component larger than the limit.
    bool FitIntoRect(qx::diagram::Node& component, bool strict);
    bool PropagateDynamicFields(const std::vector<qx::diagram::Node*>& scope);
    bool PropagateInto(qx::diagram::Node& component, const Runs& runs, bool& ok);
    void MoveBackToSavedPosition(qx::diagram::Node& component);
    void FreePropagated();
    void RestorePropagated();
    void ApplyRing(CGraphTextFieldComponent& text, const Ring& ring, bool keepValues);

    Runs m_newRuns;
    Runs m_savedRuns;
    // Per propagated component: its runs, or its cells (a matrix), before the change.
    std::vector<Runs> m_propagatedRuns;
    std::vector<qx::diagram::Node*> m_propagated;
    std::vector<std::vector<std::vector<std::unique_ptr<qx::diagram::Node>>>> m_propagatedCells;
    int m_iMode = kModeNone;
    qx::diagram::IntPoint m_savedPosition;
    qx::diagram::IntRect m_rcLimit{0, 0, 0, 0};
    bool m_bLimitValid = false;
    int m_iNewFixed = 0;
    float m_fNewWidth = 0;
    int m_iSavedFixed = 0;
    float m_fSavedWidth = 0;
    int m_iNewRefX = 0, m_iNewRefY = 0;
    int m_iSavedRefX = 0, m_iSavedRefY = 0;
    Ring m_newRing;
    std::unique_ptr<qx::diagram::Property> m_pTextProperties;
    std::vector<qx::diagram::Node*> m_scope;
    Ring m_savedRing;
    float m_fSavedSize1 = 0, m_fSavedSize2 = 0;
    float m_fRatioX = 1, m_fRatioY = 1;
    // a11, a12, a21, a22 of the transform before a ring change; all 0: none saved.
    float m_savedMatrix[4] = {0, 0, 0, 0};
    bool m_bBarcodeTarget = false;
    bool m_bWholeModel = false;
    int m_iErrorId = 0;
};
