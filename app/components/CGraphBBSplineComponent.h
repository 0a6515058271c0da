#pragma once
#include <cstdint>
#include <memory>

#include "app/editor/base/CGraphShapeComponents.h"
#include "app/editor/base/CGraphTemplateComponent.h"

class CGraphFillProperties;

// A cubic spline through control points (1 + 3 per segment), open or closed, with a
// fill. Its statement writer comes with the spline tool; until then it writes no text.
class CGraphBBSplineComponent : public CGraphTemplateComponent {
public:
    static constexpr std::uint32_t kClosedProperty = 65537;

    CGraphBBSplineComponent();
    std::string_view GetArchiveClassName() const override { return "CGraphBBSplineComponent"; }
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    bool IsProvisional() const override { return true; }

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
