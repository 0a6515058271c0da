/*
 * Imports an SVG file into a throwaway logo, flattens its contours into a painter path and draws
 * that path fitted to the widget. Load keeps either the path or the error number, and the list of
 * unread parts in both cases. Painting uses the stored path alone, so resizing does not read the
 * file again.
 */
#include "app/filemanager/import/SvgPreview.h"

#include <QPainter>
#include <algorithm>

#include "app/filemanager/svg/CSVG2QXLogo.h"
#include "app/filemanager/svg/CSVGImporter.h"
#include "app/filemanager/svg/SvgErrorSink.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphPrimitive.h"
#include "core/graphics/shapes/CGraphShape.h"

namespace {

// The logo conversion without storing anything.
class PreviewLogo : public CSVG2QXLogo {
public:
    PreviewLogo() : CSVG2QXLogo(nullptr, "preview") {}
    bool Finish() override { return true; }
};

// Every contour walked as a polyline, at a step of about a 400th of the drawing's size.
QPainterPath ContoursOf(const CSVG2QXLogo& logo)
{
    QPainterPath path;
    const CGraphShape* shape = logo.GetShape();
    if (!shape)
        return path;
    // The floor of 1 keeps the step above zero when the drawing has no extent. A box of 40000 by
    // 10000 gives a step of 100.
    const float size = std::max({float(logo.GetMaxX()) - float(logo.GetMinX()),
                                 float(logo.GetMaxY()) - float(logo.GetMinY()), 1.0f});
    const float step = size / 400.0f;
    const CTransMatrix identity;
    for (int i = 0; i < shape->GetPolygonCount(); ++i) {
        const CGraphPolygon* polygon = shape->GetPolygon(i);
        bool first = true;
        for (int j = 0; j < polygon->GetPrimitiveCount(); ++j) {
            // A clone is walked, so stepping with First and Next leaves the logo's own primitive
            // alone.
            const std::unique_ptr<CGraphPrimitive> primitive = polygon->GetPrimitive(j)->Clone();
            CPointF p;
            if (!primitive->First(p, identity, step))
                continue;
            // Only the contour's first point starts a subpath. Later primitives are joined by a
            // line, which keeps the contour in one piece for closeSubpath.
            if (first)
                path.moveTo(p.x, p.y);
            else
                path.lineTo(p.x, p.y);
            first = false;
            while (primitive->Next(p, identity))
                path.lineTo(p.x, p.y);
        }
        if (polygon->m_bClosed && !first)
            path.closeSubpath();
    }
    return path;
}

}  // namespace

CSvgPreview::CSvgPreview(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

bool CSvgPreview::Load(const std::string& path)
{
    // Cleared first, so a failed load leaves no earlier picture behind.
    Clear();
    // The reader's lines about bad path data are named in the note instead.
    const qx::svg::ErrorSink saved = qx::svg::SetErrorSink([](std::string_view) {});
    PreviewLogo logo;
    int error = CSVGImporter::kUnknown;
    const bool read = CSVGImporter(path).Import(logo, error);
    qx::svg::SetErrorSink(saved);
    m_strUnread = logo.DescribeUnread();
    if (read)
        m_path = ContoursOf(logo);
    else
        m_iError = error;
    update();
    return read;
}

void CSvgPreview::Clear()
{
    m_path = QPainterPath();
    m_strUnread.clear();
    m_iError = 0;
    update();
}

void CSvgPreview::paintEvent(QPaintEvent*)
{
    if (m_path.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = m_path.boundingRect();
    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    // The smaller ratio fits both directions; the floor of 1 avoids dividing by zero for a purely
    // horizontal or vertical line.
    const double scale = std::min(area.width() / std::max(box.width(), 1.0), area.height() / std::max(box.height(), 1.0));
    // Centred, y up as the drawing stands.
    painter.translate(area.center());
    // Painter transforms act on points in reverse order of the calls: the box centre moves to the
    // origin, is scaled and flipped, then lands in the middle of the area.
    painter.scale(scale, -scale);
    painter.translate(-box.center());
    QPen pen(Qt::black);
    // A cosmetic pen keeps its width in pixels whatever the scale; otherwise the line would shrink
    // or grow with the drawing.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawPath(m_path);
}
