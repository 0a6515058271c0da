#pragma once
#include <cstdint>
#include <memory>

#include "app/editorbase/CGraphTemplateComponent.h"

class CGraphFillProperties;

// The components of the LINE, POLYGON and RECT statements (both keep a fill set and
// rewrite their statement whenever their points or properties change) and of DOT.

// Points written one after the other: the reader gives millimetres, the tools units.
class CGraphPointWriter {
public:
    void ResetPoints(qx::diagram::PointNode& node, std::size_t count);
    // Millimetres, each truncated to whole 1/10000 mm.
    void AddPoint(qx::diagram::PointNode& node, double x, double y);
    void AddPointUnits(qx::diagram::PointNode& node, qx::diagram::IntPoint point);

private:
    std::size_t m_uIndex = 0;
};

class CGraphPolygonComponent : public CGraphTemplateComponent {
public:
    static constexpr std::uint32_t kClosedProperty = 65537;

    CGraphPolygonComponent();
    std::string_view GetArchiveClassName() const override { return "CGraphPolygonComponent"; }
    void Serialize(qx::platform::BinArchive& archive) override;
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    void OnPropertyChanged(std::uint32_t id) override;
    std::unique_ptr<CGraphTemplateComponent> Duplicate(bool newUid) const override;
    // "Line(" or "Polygon(" with the points in mm and the layer, framed by the fill line
    // and the parameter lines.
    bool UpdateTemplate() override;
    bool SetVertex(std::size_t index, qx::diagram::IntPoint model) override;

    void ResetPoints(std::size_t count) { m_writer.ResetPoints(*this, count); }
    void AddPoint(double x, double y) { m_writer.AddPoint(*this, x, y); }
    void AddPointUnits(qx::diagram::IntPoint point) { m_writer.AddPointUnits(*this, point); }
    bool IsClosed() const;
    void SetClosed(bool closed);
    bool IsVertexEdit() const { return m_bVertexEdit; }
    void SetVertexEdit(bool on) { m_bVertexEdit = on; }
    CGraphFillProperties* GetFill() const;

protected:
    // Only a closed polygon is filled.
    bool MeasureFillOutline(qx::diagram::IntRect& extent) const override;
    // The four corner points move to the extent's corners; the others stay.
    void PlaceMeasuredExtent(std::vector<qx::diagram::IntPoint>& points,
                             const qx::diagram::IntRect& extent) const override;

private:
    CGraphPointWriter m_writer;
    bool m_bVertexEdit = false;
};

class CGraphRectComponent : public CGraphTemplateComponent {
public:
    static constexpr std::uint32_t kRadiusProperty = 65554;

    CGraphRectComponent();
    std::string_view GetArchiveClassName() const override { return "CGraphRectComponent"; }
    void Serialize(qx::platform::BinArchive& archive) override;
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    void OnPropertyChanged(std::uint32_t id) override;
    std::unique_ptr<CGraphTemplateComponent> Duplicate(bool newUid) const override;
    // "Rect(x,y:w:h:radius,layer)" framed by the fill line and the parameter lines.
    bool UpdateTemplate() override;
    bool SetVertex(std::size_t index, qx::diagram::IntPoint model) override;

    // The four points (x, y), (x, y + h), (x + w, y + h), (x + w, y) in units.
    void SetRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void ResetPoints(std::size_t count) { m_writer.ResetPoints(*this, count); }
    void AddPoint(double x, double y) { m_writer.AddPoint(*this, x, y); }
    void AddPointUnits(qx::diagram::IntPoint point) { m_writer.AddPointUnits(*this, point); }
    int GetRadius() const;
    void SetRadius(int radius);
    CGraphFillProperties* GetFill() const;

private:
    CGraphPointWriter m_writer;
};

// A drawing statement no component kind stands for (DOT): kept as it came, at the place
// the reader marks it (the component's transform), with its parameter lines. Its outline
// is a square of side `size` (at least 1 mm) around the origin, so it can be found and
// selected.
class CGraphStatementComponent : public CGraphTemplateComponent {
public:
    CGraphStatementComponent() = default;
    CGraphStatementComponent(std::string statement, double size);
    std::string_view GetArchiveClassName() const override { return "CGraphStatementComponent"; }
    void Serialize(qx::platform::BinArchive& archive) override;
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    std::unique_ptr<CGraphTemplateComponent> Duplicate(bool newUid) const override;
    // The statement framed by the parameter lines; one read from an archive keeps its text.
    bool UpdateTemplate() override;
    const std::string& GetStatement() const { return m_strStatement; }

private:
    std::string m_strStatement;
};
