#pragma once
#include <QPoint>
#include <string>

class CGraphController;

// The measure tool and the selection page's position fields: the pointer's position while
// the selection page shows, and while the measure tool drags, the line from the press
// point with its width, height, distance and angle. The line is the view's tracking line;
// the values go to the page's fields in the unit the viewport shows. The controller owns
// one; without the page's measure button it switches the tool itself.
class CMeasureTool {
public:
    explicit CMeasureTool(CGraphController& controller);
    CMeasureTool(const CMeasureTool&) = delete;
    CMeasureTool& operator=(const CMeasureTool&) = delete;

    // Measurement on or off: the selection page's button, else the tool itself.
    void ToggleMeasurement();
    void StartMeasureTool();
    // The pointer's position in the page's X and Y fields.
    void ShowPosition(QPoint point);
    // The line from the last press to the client point, and its values.
    void ShowMeasurement(QPoint point);
    // The values back to zero once the drag has ended.
    void ClearMeasurement();
    bool IsMeasurementShown() const { return m_bMeasureShown; }

private:
    // Whether the selection page is the one showing.
    bool SelectionPageShown() const;
    void SetPageText(int control, const std::u16string& text);

    CGraphController& m_controller;
    bool m_bMeasureShown = false;
};
