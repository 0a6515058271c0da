#pragma once
#include <cstdint>
#include <memory>

#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTemplateComponent.h"

class CGraphFillProperties;

// A cubic spline through control points (1 + 3 per segment), open or closed, with a
// fill, written as one "BBSpline(" statement. The points are layout units (1/10000 mm)
// like every component's; the statement gives them in millimetres.
class CGraphBBSplineComponent : public CGraphTemplateComponent {
public:
    static constexpr std::uint32_t kClosedProperty = 65537;

    CGraphBBSplineComponent();
    std::string_view GetArchiveClassName() const override { return "CGraphBBSplineComponent"; }
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    // The fill line, "BBSpline(" ("BBSpline(C:" when closed), the points "%.3f,%.3f"
    // separated by ':', ")", framed by the parameter lines for an index 2..1024. Built
    // every time, even when the text did not change; false when it does not build. A
    // spline without points writes nothing and answers false.
    bool UpdateTemplateText();
    bool UpdateTemplate() override { return UpdateTemplateText(); }
    // The closed flag (65537) and the fill (66610) rebuild the text.
    void OnPropertyChanged(std::uint32_t id) override;

    void ResetPoints(std::size_t count) { m_writer.ResetPoints(*this, count); }
    // A control point in millimetres, stored times 10000 truncated.
    void AddPoint(double x, double y) { m_writer.AddPoint(*this, x, y); }
    bool IsClosed() const;
    void SetClosed(bool closed);
    CGraphFillProperties* GetFill() const;

private:
    CGraphBBSplineComponent(const CGraphBBSplineComponent& source) = default;

    CGraphPointWriter m_writer;
};
