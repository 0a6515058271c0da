// The measure tool and the position and measurement values on the selection page.
#include "app/editor/MeasureTool.h"

#include <QString>
#include <cmath>

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CreationTools.h"
#include "app/editor/IEditorWindows.h"
#include "core/persist/NumberText.h"

using qx::diagram::IntPoint;
namespace view = qx::diagram::view;

namespace {

// Divided out together with the viewport's unit scale: a length of 30000 at a unit scale of 1
// shows as 3.
constexpr double kLogicalPerMm = 10000.0;
constexpr char16_t kDegree = u'\u00B0';

std::u16string Wide(const std::string& text)
{
    // Reads the bytes as UTF-8 and gives UTF-16, the form the page's text fields take.
    return QString::fromStdString(text).toStdU16String();
}

std::u16string AngleText(double degrees)
{
    return Wide(qx::FormatFixed(degrees, 1)) + kDegree;
}

// "%-8.1f": one decimal, padded with blanks to eight characters.
std::u16string Padded(double value)
{
    std::u16string text = Wide(qx::FormatFixed(value, 1));
    // Zero becomes "0.0" and five blanks. Text of eight or more characters is left at its full
    // length.
    if (text.size() < 8)
        text.append(8 - text.size(), u' ');
    return text;
}

// Direction of (dx, dy) in degrees, 0 <= angle < 360; the axes exactly.
double Direction(double dx, double dy)
{
    // Handles the axes before atan2, so they come out exact despite the rounded pi; a line of no
    // length gives 0.
    if (dx == 0)
        return dy > 0 ? 90.0 : dy < 0 ? 270.0 : 0.0;
    if (dy == 0)
        return dx > 0 ? 0.0 : 180.0;
    double angle = std::atan2(dy, dx) * 180.0 / 3.1415927;
    // The function atan2 gives -180 to 180, so the negative half is shifted up: (1, -1) gives -45
    // and becomes 315.
    return angle < 0 ? angle + 360.0 : angle;
}

}  // namespace

CMeasureTool::CMeasureTool(CGraphController& controller) : m_controller(controller) {}

bool CMeasureTool::SelectionPageShown() const
{
    IEditorWindows* panel = m_controller.GetPanel();
    return panel != nullptr && panel->GetActivePage() == IEditorWindows::kPageSelection;
}

void CMeasureTool::SetPageText(int control, const std::u16string& text)
{
    if (IEditorWindows* panel = m_controller.GetPanel())
        panel->SetPageText(control, text);
}

void CMeasureTool::ShowPosition(QPoint point)
{
    if (!SelectionPageShown())
        return;
    IntPoint p = m_controller.GetView().DPtoLP(point);
    // One divisor serves both coordinates and turns logical units into the unit the viewport
    // shows.
    const double scale = kLogicalPerMm * m_controller.GetViewport().GetUnitScale();
    SetPageText(CGraphController::kCtrlX, Wide(CGraphViewport::FormatValue(p.x / scale)));
    SetPageText(CGraphController::kCtrlY, Wide(CGraphViewport::FormatValue(p.y / scale)));
}

void CMeasureTool::ShowMeasurement(QPoint point)
{
    view::View& v = m_controller.GetView();
    IntPoint p0 = v.DPtoLP(m_controller.GetLastDown());
    IntPoint p = v.DPtoLP(point);
    // Converted to double before subtracting, so points far apart cannot overflow an int. The
    // signed differences are kept for the direction, while the fields show absolute lengths: -3
    // and 4 give width 3, height 4, distance 5 and an angle of about 126.9.
    const double dx = double(p.x) - p0.x, dy = double(p.y) - p0.y;
    const double width = std::fabs(dx), height = std::fabs(dy);
    const double distance = std::sqrt(width * width + height * height);
    const double angle = Direction(dx, dy);
    // The line and the flag are set before the page is tested, so the line appears whichever page
    // is active.
    v.SetTracking({view::Tracking::Kind::Line, {p0, p}});
    m_bMeasureShown = true;
    if (!SelectionPageShown())
        return;
    const double scale = kLogicalPerMm * m_controller.GetViewport().GetUnitScale();
    SetPageText(CGraphController::kCtrlWidth, Wide(CGraphViewport::FormatValue(width / scale)));
    SetPageText(CGraphController::kCtrlHeight, Wide(CGraphViewport::FormatValue(height / scale)));
    SetPageText(CGraphController::kCtrlDistance, Wide(CGraphViewport::FormatValue(distance / scale)));
    SetPageText(CGraphController::kCtrlAngle, AngleText(angle));
}

void CMeasureTool::ClearMeasurement()
{
    // The flag is cleared even when the page is not showing. The tracking line is not touched
    // here.
    m_bMeasureShown = false;
    if (!SelectionPageShown())
        return;
    SetPageText(CGraphController::kCtrlWidth, Padded(0));
    SetPageText(CGraphController::kCtrlHeight, Padded(0));
    SetPageText(CGraphController::kCtrlDistance, Padded(0));
    SetPageText(CGraphController::kCtrlAngle, AngleText(0));
}

void CMeasureTool::StartMeasureTool()
{
    m_controller.Tools().SwitchMode(CGraphController::kToolMeasure);
    // Only the angle field is reset at the start; the other values are written once
    // ShowMeasurement runs.
    if (SelectionPageShown())
        SetPageText(CGraphController::kCtrlAngle, AngleText(0));
    m_controller.SetTool(view::kStateLine);
    // The kit's line cursor gives way to the measure tool's own.
    m_controller.LoadCursor(CGraphController::kCursorMeasureTool);
}

void CMeasureTool::ToggleMeasurement()
{
    if (IEditorWindows* panel = m_controller.GetPanel()) {
        // The page must be active before the message is sent. If its button takes the message, the
        // method ends here, as switching the tool again would undo the toggle.
        panel->SelectPage(IEditorWindows::kPageSelection);
        if (panel->SendToSelectionPage(CGraphController::kIdMeasureToggle))
            return;
    }
    // Without the page's measure button the controller switches the tool itself.
    if (m_controller.Tools().GetToolMode() == CGraphController::kToolMeasure) {
        m_controller.Tools().SwitchMode(CGraphController::kToolSelect);
        m_bMeasureShown = false;
        // An empty tracking takes the measured line off the view before the select tool returns.
        m_controller.GetView().SetTracking({});
        m_controller.SetTool(view::kStateSelect);
    } else {
        StartMeasureTool();
    }
}
