#pragma once

class CGraphModel;
class CGraphTemplateComponent;
class CGraphViewport;

// The layout editor's display switches: the marking-order numbers over the layout (the
// selection page's "jumps") and the point markers with their scale (its "waypoints").
// They hold for every component of the layout and for the new ones the tools make, so
// they live beside the model rather than in a page; the controller owns one.
class CDisplaySwitches {
public:
    CDisplaySwitches(CGraphModel& model, CGraphViewport& viewport);
    CDisplaySwitches(const CDisplaySwitches&) = delete;
    CDisplaySwitches& operator=(const CDisplaySwitches&) = delete;

    // The marker scale and the point-marker switch, for every component of the layout
    // (group members too) and every new one.
    void SetNewMarkerScale(float scale);
    float GetNewMarkerScale() const { return m_fNewMarkerScale; }
    void SetNewDrawSwitch(unsigned char on);
    unsigned char GetNewDrawSwitch() const { return m_bNewDrawSwitch; }
    // The marking-order numbers: every component numbered from 1 in model order, and the
    // model repaints all of them after each command while they show.
    void SetShowNumbers(bool on);
    bool IsShowingNumbers() const { return m_bShowNumbers; }
    // The selection page's names for the two switches.
    void SetShowJumps(bool on) { SetShowNumbers(on); }
    bool IsShowingJumps() const { return m_bShowNumbers; }
    void SetShowWaypoints(bool on) { SetNewDrawSwitch(on ? 1 : 0); }
    bool IsShowingWaypoints() const { return m_bNewDrawSwitch != 0; }

    // Gives a new component the point markers and the marker scale of new components.
    void ApplyToNew(CGraphTemplateComponent& component) const;

private:
    CGraphModel& m_model;
    CGraphViewport& m_viewport;
    bool m_bShowNumbers = false;
    unsigned char m_bNewDrawSwitch = 0;
    float m_fNewMarkerScale = 100.0f;
};
