#pragma once
#include <memory>
#include <vector>

class CDynamicFieldRef;
class CNumEdit;

// What the component property pages share: their spin steps for position, size and
// rotation fields and the decimals and unit scale of their length fields. No window:
// a page derives from its dialog first and from this second. The spins return what the
// page answers to the up-down notice: 1 when the field cannot be read (nothing
// changes), else 0. A positive delta steps up.
class CGraphBasePP {
public:
    CGraphBasePP() = default;
    virtual ~CGraphBasePP() = default;

    // Decimals 4 in millimetre, 5 in inch; the scale is millimetres per display unit. The
    // unit is the editor's of the moment; without an editor, millimetre.
    static void GetDisplayPrecision(int& decimals, float& scale);

    // One click within -600..600 display units.
    int OnPositionSpin(int delta, CNumEdit& field) const;
    // One click within m_fMinSize..m_fMaxSize display units.
    int OnSizeSpin(int delta, CNumEdit& field) const;
    // One degree within -360..360, shown with one decimal.
    int OnRotationSpin(int delta, CNumEdit& field) const;
    // The common length step: 1 mm in millimetre, 0.1 inch in inch; minimum and maximum
    // are internal lengths (1/10000 mm).
    int StepSpinValue(int delta, CNumEdit& field, int minimum, int maximum, float unitScale) const;

    // The floating text-edit window hands the edited elements over when an edit ends: 1
    // accepts them, 0 keeps the edit open. Pages that edit no text accept.
    virtual int CommitContent(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements, bool changed)
    {
        return 1;
    }

    // The ring settings of the page's text (the text page's dialog); false where a page
    // has none.
    virtual bool OpenRingMarking() { return false; }

    float m_fMinSize = 0.0f;
    float m_fMaxSize = 600.0f;
};
