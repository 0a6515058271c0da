/*
 * Groups polylines by item: SetObjectIds closes the open group and starts the next, the polylines
 * that follow land inside it, and WriteTrailer closes the last one ahead of the root's end tag.
 * Begin should precede the first ids, so that the group tags are kept together with the polylines.
 */
#include "core/devices/CSVGOutDC.h"
#include "core/devices/internal/SvgText.h"

#include <algorithm>

using qx::devices::AppendAttributeText;
using qx::devices::AppendFixed4;

namespace {

// Thinner strokes would vanish in a viewer at the file's scale.
constexpr int32_t kMinLineWidth = 100;

}  // namespace

CSVGOutExDC::CSVGOutExDC(std::ostream& stream) : CSVGOutDC(stream) {}

void CSVGOutExDC::SetParameter(ParamRef parameter)
{
    CSVGOutDC::SetParameter(parameter);
    m_iLineWidth = std::max(m_iLineWidth, kMinLineWidth);
}

void CSVGOutExDC::SetObjectIds(std::string_view groupId, std::string_view variableId)
{
    // Repeated ids keep the current group open.
    if (groupId == m_groupId && variableId == m_variableId)
        return;
    if (m_bGroupOpen) {
        Write("</g>");
        m_bGroupOpen = false;
    }
    // Stored even for the skip text, so that a repeat of it counts as unchanged.
    CSVGOutDC::SetObjectIds(groupId, variableId);
    if (groupId == m_skipText)
        return;
    std::string text = "<g id=\"";
    AppendAttributeText(text, groupId);
    text += '"';
    if (!variableId.empty()) {
        text += " vid=\"";
        AppendAttributeText(text, variableId);
        text += '"';
    }
    text += '>';
    Write(text);
    m_bGroupOpen = true;
}

void CSVGOutExDC::BeginPolylineElement(int64_t x, int64_t y)
{
    std::string text = "<polyline fill=\"none\" stroke=\"black\" stroke-width=\"";
    AppendFixed4(text, GetStrokeWidth());
    text += "\"\npoints=\"";
    AppendPoint(text, x, y);
    Write(text);
}

void CSVGOutExDC::EndPolylineElement()
{
    Write("\"/>\n");
}

void CSVGOutExDC::WriteTrailer()
{
    if (m_bGroupOpen) {
        Write("</g>");
        m_bGroupOpen = false;
    }
    CSVGOutDC::WriteTrailer();
}
