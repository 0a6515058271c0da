#pragma once

class IPropertyHost;

// A page of the property container as the container drives it: it learns its host,
// shows its component's values again (the data exchange towards the controls) and
// answers the two proportion questions the controller asks during a resize drag. Pages
// of any layer implement it; a page without it answers "keep FALSE, free TRUE".
class IPropertyPage {
public:
    virtual ~IPropertyPage() = default;
    virtual void SetHost(IPropertyHost* host) = 0;
    // Once, when the host has made the page (before it is ever shown).
    virtual void InitPage() {}
    // The values of the host's component into the controls.
    virtual void RefreshPage() = 0;
    // The layers or the component changed outside the page (message 1334).
    virtual void UpdateSelection() { RefreshPage(); }
    virtual bool IsKeepRatio() const { return false; }
    virtual bool IsFreeResize() const { return true; }
};
