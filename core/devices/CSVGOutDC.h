#pragma once
#include "core/devices/PDC.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Writes the drawing as SVG text: each polyline becomes a group (carrying the
// item's identification texts and the graphic's size) holding one polyline whose
// stroke width is the parameter's line width. File coordinates are device units
// (1/10000 mm) with y negated, so that the picture stands as in the template; the
// stroke widths are in the same units. A caller may measure first (measure only),
// then fit the drawing into a rectangle (file coordinates are then those of the
// rectangle, the stroke widths scaled alike).
//
// Between Begin and End the elements are kept, so that the root written at End
// carries a viewBox around everything drawn (strokes included; a fitted drawing's
// rectangle too) and, unfitted, the drawing's real size in millimetres: any viewer
// shows the whole drawing at its size, lines as wide as the laser marks them (round
// ends, as a spot draws them). Drawing without Begin writes the elements at once.
//
// The stream is borrowed; nothing is written while it is in a failed state and
// the device never throws for a stream error.
class CSVGOutDC : public PDC {
public:
    explicit CSVGOutDC(std::ostream& stream);
    CSVGOutDC(std::ostream&&) = delete;
    ~CSVGOutDC() override;
    CSVGOutDC(const CSVGOutDC&) = delete;

    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void JumpTo(int32_t x, int32_t y) override;
    void JumpTo3D(int32_t x, int32_t y, int32_t z) override;
    void SetParameter(ParamRef parameter) override;
    // Starts keeping the elements.
    void Begin() override;
    // Writes the header, the elements kept since Begin and the trailer.
    void End() override;
    void AddPoints(int32_t count) override;
    void SetObjectIds(std::string_view groupId, std::string_view variableId) override;

    // Group and polyline start with the first point, in file coordinates.
    virtual void BeginPolylineElement(int64_t x, int64_t y);
    // The XML declaration and document type (when asked for) and the root start tag
    // with the size and viewBox of what was drawn so far.
    virtual void WriteHeader(bool declaration);
    virtual void WriteTrailer();
    // Closes the points, the polyline and the group.
    virtual void EndPolylineElement();

    // Fits the measured extent into the rectangle, keeping the aspect ratio and
    // centring the spare direction. Nothing happens for an empty or flat extent.
    void FitToRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // One line element between two points (y negated unless fitted).
    void WriteLineElement(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The stroke width in file units: the line width in device units, scaled by the fit.
    double GetStrokeWidth() const;

    float GetFitScale() const { return m_fFitScale; }
    float GetFitOffsetX() const { return m_fFitOffsetX; }
    float GetFitOffsetY() const { return m_fFitOffsetY; }
    bool IsFitActive() const { return m_bFitActive; }
    int32_t GetLineWidth() const { return m_iLineWidth; }

    // While true the drawing calls only measure the extent.
    bool m_bMeasureOnly = false;

protected:
    // Keeps the text between Begin and End; else writes it unless the stream has failed.
    void Write(std::string_view text);
    // A point written in file coordinates: the viewBox covers it with the stroke around it.
    void Cover(int64_t x, int64_t y);
    void AppendPoint(std::string& out, int64_t x, int64_t y) const;
    // " gid=\"…\" vid=\"…\"" for the non-empty ids.
    std::string IdAttributes() const;

    std::ostream& m_stream;
    int32_t m_iLineWidth = 0;  // µm
    std::string m_groupId;
    std::string m_variableId;
    // Reused for every element, so writing does not allocate per point.
    std::string m_buffer;

private:
    void Measure(int32_t x, int32_t y);
    std::pair<int64_t, int64_t> FileCoordinate(int32_t x, int32_t y) const;

    int32_t m_iPointTotal = 0;
    int32_t m_iPointCount = 0;
    int32_t m_iXMax = -2147483647 - 1;
    int32_t m_iYMax = -2147483647 - 1;
    int32_t m_iXMin = 2147483647;
    int32_t m_iYMin = 2147483647;
    float m_fFitScale = 1.0f;
    float m_fFitOffsetX = 0.0f;
    float m_fFitOffsetY = 0.0f;
    bool m_bFitActive = false;
    int32_t m_iFitX0 = 0, m_iFitY0 = 0, m_iFitX1 = 0, m_iFitY1 = 0;
    std::vector<std::pair<int64_t, int64_t>> m_pending;
    // The elements between Begin and End, and the box of what they draw.
    bool m_bKeeping = false;
    std::string m_body;
    int64_t m_iDrawnMinX = 0, m_iDrawnMinY = 0, m_iDrawnMaxX = 0, m_iDrawnMaxY = 0;
    bool m_bDrawn = false;
    double m_fWidestStroke = 0.0;
};

// The variant that writes one group per item instead of one per polyline: a group
// opens when the identification texts change (unless the group id is the skip
// text) and polylines carry their own stroke width (at least 100 µm).
class CSVGOutExDC : public CSVGOutDC {
public:
    explicit CSVGOutExDC(std::ostream& stream);
    CSVGOutExDC(std::ostream&&) = delete;

    void SetParameter(ParamRef parameter) override;
    void SetObjectIds(std::string_view groupId, std::string_view variableId) override;
    void BeginPolylineElement(int64_t x, int64_t y) override;
    void EndPolylineElement() override;
    void WriteTrailer() override;

    void SetSkipText(std::string_view text) { m_skipText = text; }

private:
    std::string m_skipText;
    bool m_bGroupOpen = false;
};
