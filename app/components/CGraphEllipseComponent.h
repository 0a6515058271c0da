#pragma once
#include <cstdint>
#include <memory>

#include "app/editor/base/CGraphShapeComponents.h"
#include "app/editor/base/CGraphTemplateComponent.h"

class CGraphFillProperties;

// An ellipse or arc: four outline points, start and end angle (degrees), the arc kind
// (1 open, 2 closed through the centre, 3 closed) and a fill. Its statement writer
// comes with the shape tools; until then it writes no text.
class CGraphEllipseComponent : public CGraphTemplateComponent {
public:
    static constexpr std::uint32_t kStartAngleProperty = 65570;
    static constexpr std::uint32_t kEndAngleProperty = 65571;
    static constexpr std::uint32_t kArcKindProperty = 65572;

    CGraphEllipseComponent();
    std::string_view GetArchiveClassName() const override { return "CGraphEllipseComponent"; }
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    bool IsProvisional() const override { return true; }

    void ResetPoints(std::size_t count) { m_writer.ResetPoints(*this, count); }
    // Millimetres, stored times 10000 truncated.
    void AddPoint(double x, double y) { m_writer.AddPoint(*this, x, y); }
    int GetStartAngle() const;
    int GetEndAngle() const;
    int GetArcKind() const;
    void SetArc(int startAngle, int endAngle, int kind);
    CGraphFillProperties* GetFill() const;

private:
    CGraphEllipseComponent(const CGraphEllipseComponent& source) = default;

    CGraphPointWriter m_writer;
};
