// The two texts of a matrix: its own template (a filled rectangle over the frame) and
// the matrix block the layout is stored with. Numbers in the C locale.
#include "app/matrix/MatrixText.h"

#include "app/matrix/CGraphMatrixComponent.h"
#include "core/persist/NumberText.h"

namespace {

const char* const kFrameFill =
    "FillParam(SQUARE,NORMAL,YES,NO,100.000000, 1000.000000, 500.000000, 0.000000, 1, 45.000000, NO, YES, NO)";

std::string Mm(double value) { return qx::FormatFixed(value, 3); }
std::string Int(long long value) { return qx::FormatInt(value); }

}  // namespace

std::string CMatrixText::GetFrameText() const
{
    const std::vector<qx::diagram::IntPoint>& points = m_matrix.GetPoints();
    const qx::diagram::IntPoint p0 = points.empty() ? qx::diagram::IntPoint{} : points[0];
    return std::string(kFrameFill) + "Rect(" + Mm(p0.x / 10000.0) + "," + Mm(p0.y / 10000.0) + ":" +
           Mm(m_matrix.GetTotalWidth()) + ":" + Mm(m_matrix.GetTotalHeight()) + ":0)\nTransMatrix()\n";
}

void CMatrixText::AppendComponentText(const qx::diagram::Node& component, std::string& text)
{
    if (const auto* templ = dynamic_cast<const CGraphTemplateComponent*>(&component)) {
        text += templ->GetTransMatrixText(templ->GetLocalXform());
        text += '\n';
        return;
    }
    if (component.GetChildren().empty())
        return;
    text += CGraphTemplateComponent::TransformStatement(component.GetLocalXform());
    text += "\nGROUP\n";
    for (const auto& member : component.GetChildren())
        AppendComponentText(*member, text);
    text += "END_GROUP\nTransMatrix()\n";
}

std::string CMatrixText::GetMatrixBlock() const
{
    const CGraphMatrixProperties& s = m_matrix.Settings();
    const std::vector<qx::diagram::IntPoint>& points = m_matrix.GetPoints();
    const qx::diagram::IntPoint p0 = points.size() > 0 ? points[0] : qx::diagram::IntPoint{};
    const qx::diagram::IntPoint p2 = points.size() > 2 ? points[2] : qx::diagram::IntPoint{};
    std::string text = "Matrix(";
    if (!m_matrix.m_strUid.empty())
        text += "uid=\"" + m_matrix.m_strUid + "\",";
    const std::string values[] = {
        Int(s.nColumns),
        Int(s.nRows),
        Mm(s.fCellWidth),
        Mm(s.fCellHeight),
        Mm(s.fOffsetCellToFrameX),
        Mm(s.fOffsetCellToFrameY),
        Mm(s.fOffsetCellToCellX),
        Mm(s.fOffsetCellToCellY),
        Int(p0.x),
        Int(p0.y),
        Int(p2.x),
        Int(p2.y),
        Int(s.nCellOrientation),
        Mm(s.fInterleaveX),
        Mm(s.fInterleaveY),
        Int(s.nGroupX),
        Int(s.nGroupY),
        Mm(s.fOffsetGroupX),
        Mm(s.fOffsetGroupY),
        Int(s.nGroupAlignmentX),
        Int(s.nGroupAlignmentY),
        // The statement reads it back as a signed 32-bit number.
        Int(static_cast<std::int32_t>(s.nMarkingOrder)),
    };
    for (std::size_t i = 0; i < std::size(values); ++i) {
        text += values[i];
        text += i + 1 < std::size(values) ? "," : ")\n";
    }
    const std::vector<int> order = m_matrix.Order().BuildOrderTable();
    const CMatrixCells& cells = m_matrix.Cells();
    for (std::size_t p = 0; p < order.size(); ++p) {
        const int v = order[p];
        text += "MatrixCell(";
        text += s.GetCellFlag(static_cast<int>(p)) != 0 ? "1" : "0";
        text += "," + Int(v) + ")\n";
        // The open cell's content is in the editor meanwhile.
        if (!(cells.IsCellOpen() && v == cells.GetOpenCell())) {
            if (static_cast<std::size_t>(v) < cells.GetCells().size())
                for (const auto& component : cells.GetCells()[static_cast<std::size_t>(v)])
                    AppendComponentText(*component, text);
            text += '\n';
        }
        text += "EndMatrixCell\n";
    }
    text += "Matrix()\n";
    return text;
}
