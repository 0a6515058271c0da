#pragma once
#include <cstdint>
#include <memory>

#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "core/geometry/CPointF.h"

class CGraphFillProperties;

// An ellipse, circle or arc, written as one "Arc(" statement: four outline points (the
// full ellipse's bounding rectangle), start and end angle (whole degrees), the arc
// type (0 closed ellipse, 1 open arc, 2 closed through the centre, 3 closed by its chord
// as "ARC_CLOSE" reads; any other value writes a closed ellipse) and a fill.
class CGraphEllipseComponent : public CGraphTemplateComponent {
public:
    static constexpr std::uint32_t kStartAngleProperty = 65570;
    static constexpr std::uint32_t kEndAngleProperty = 65571;
    static constexpr std::uint32_t kArcKindProperty = 65572;
    static constexpr std::uint16_t kSchema = 1;
    // The kind "ARC_CLOSE" reads: the arc between its angles closed by the chord, written
    // back with its angles (a whole ellipse is 0 to 360).
    static constexpr int kChordKind = 3;

    CGraphEllipseComponent();
    std::string_view GetArchiveClassName() const override { return "CGraphEllipseComponent"; }
    // The base's record; a load re-checks a prompt.
    void Serialize(qx::platform::BinArchive& archive) override;
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    std::unique_ptr<CGraphTemplateComponent> Duplicate(bool newUid) const override;
    void OnPropertyChanged(std::uint32_t id) override;
    bool SetVertex(std::size_t index, qx::diagram::IntPoint model) override;
    // Writes the statement; an unchanged text only updates the region. False when a
    // new text does not build (the region then stays).
    bool UpdateTemplateText();
    bool UpdateTemplate() override { return UpdateTemplateText(); }

    // Empties the points and makes room for count of them, filled by the adds below.
    void ResetPoints(std::size_t count) { m_writer.ResetPoints(*this, count); }
    // Millimetres, stored times 10000 truncated.
    void AddPoint(double x, double y) { m_writer.AddPoint(*this, x, y); }
    void AddPointMm(const CPointF& point) { m_writer.AddPoint(*this, point.x, point.y); }
    // A point in layout units.
    void AddPoint(qx::diagram::IntPoint point) { m_writer.AddPointUnits(*this, point); }
    int GetStartAngle() const;
    int GetEndAngle() const;
    int GetArcKind() const;
    void SetArc(int startAngle, int endAngle, int kind);
    CGraphFillProperties* GetFill() const;

private:
    CGraphEllipseComponent(const CGraphEllipseComponent& source) = default;

    CGraphPointWriter m_writer;
};
