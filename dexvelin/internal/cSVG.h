#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dexvelin/internal/Array.h"
#include "dexvelin/internal/SvgOutput.h"

// The converter's SVG writer: one SVG file at a time, record by record, each record ended by
// CR LF. Callers pass drawing coordinates (y up unless OriginTopLeft). With y up the file
// holds x as drawn and y turned about 0, the viewBox around them; with the origin at the top
// left the writer shifts them so that the viewBox never starts below 0. Colour numbers
// are red + 256 x green + 65536 x blue; -1 is no colour. sID, sStyle and the other caller
// texts go into the file unchanged. Writing operations return false and write nothing while
// no file is open; faults raise qx::dexvelin::RuntimeError.
class cSVG {
public:
    using FloatArray = qx::dexvelin::FloatArray;
    using FloatMatrix = qx::dexvelin::FloatMatrix;

    cSVG();
    ~cSVG();  // a file still open is ended as by CloseSVG
    cSVG(const cSVG&) = delete;
    cSVG& operator=(const cSVG&) = delete;

    // The display's size in pixels, from which OpenSVG derives the default stroke width;
    // 0 x 0 (no display) gives 0.001.
    void SetDisplaySize(int32_t widthPx, int32_t heightPx);
    // Where files go; the default writes real files (qx::dexvelin::CreateFileOutput).
    void SetOutputFactory(qx::dexvelin::SvgOutputFactory factory);

    bool OriginTopLeft() const { return m_originTopLeft; }
    void SetOriginTopLeft(bool value) { m_originTopLeft = value; }

    bool OpenSVG(const std::string& sSVGFile, float WidthCm, float HeightCm, float ViewBoxXmin,
                 float ViewBoxYmin, float ViewBoxXmax, float ViewBoxYmax, const std::string& sID,
                 const std::string& sEntities, const std::string& sUnit, bool fPanControls);
    bool CloseSVG();
    // Drops the file under way: nothing of it stays on disk. Not an error when none is open.
    void AbandonSVG() noexcept;
    bool IsOpen() const { return iFileNo != 0; }

    bool AddDescription(const std::string& sDescription);
    bool AddRect(float xm, float ym, float Widthm, float Heightm, int32_t RGBFill,
                 int32_t RGBStroke, int16_t iStrokeWidth, float& rxm, float& rym,
                 const std::string& sID, const std::string& sStyle);
    bool AddCircle(float xCm, float yCm, float rm, int32_t RGBFill, int32_t RGBStroke,
                   int16_t iStrokeWidth, const std::string& sID, const std::string& sStyle);
    bool AddEllipse(float xCm, float yCm, float rxm, float rym, int32_t RGBFill,
                    int32_t RGBStroke, int16_t iStrokeWidth, const std::string& sID,
                    const std::string& sStyle);
    bool AddPoint(float x1m, float y1m, int32_t RGBStroke, int16_t iStrokeWidth,
                  const std::string& sID, const std::string& sStyle);
    bool AddLine(float x1m, float y1m, float x2m, float y2m, int32_t RGBStroke,
                 int16_t iStrokeWidth, const std::string& sID, const std::string& sStyle);
    // Counter-clockwise from thetaS to thetaE (degrees; thetaE below thetaS goes past 360) as
    // a polyline with a point every 5 degrees and one exactly at thetaE.
    bool AddArc(float x1, float y1, float R1, float thetaS, float thetaE, int32_t RGBStroke,
                int16_t iStrokeWidth, const std::string& sID, const std::string& sStyle);
    bool AddPolyLine(const FloatArray& x1m, const FloatArray& y1m, int32_t RGBStroke,
                     int16_t iStrokeWidth, const std::string& sID, const std::string& sStyle);
    bool AddPolygon(const FloatArray& x1m, const FloatArray& y1m, int32_t RGBFill,
                    int32_t RGBStroke, int16_t iStrokeWidth, const std::string& sID,
                    const std::string& sStyle);
    // iStrokeWidth is not used; a FontSizem of 0 becomes 1.
    bool AddText(const std::u16string& sText, float xm, float ym, float& FontSizem, float Angle,
                 int32_t RGBFill, int16_t iStrokeWidth, const std::string& sID,
                 const std::string& sStyle);
    bool AddImage(float xCm, float yCm, float WidthCm, float HeightCm,
                  const std::string& sImageFile, const std::string& sID,
                  const std::string& sStyle);

    // Transform groups and plain groups; each is closed by the caller with EndTransform or
    // EndG. Values are written unchanged, without mapping.
    bool BeginTransformMatrix(const FloatMatrix& mat3x3);
    bool BeginTransformTranslate(float dx, float dy);
    bool BeginTransformScale(float& ScaleX, float& ScaleY);
    // With only one of RotX and RotY given, the other counts as 0.
    bool BeginTransformRotate(float sAngle, std::optional<float> RotX = std::nullopt,
                              std::optional<float> RotY = std::nullopt);
    bool BeginTransformSkewX(float sAngle);
    bool BeginTransformSkewY(float sAngle);
    bool EndTransform();
    bool BeginG(const std::string& sG);
    bool EndG();

    // Drawing coordinates to SVG coordinates.
    float SVGx(float x) const;
    float SVGy(float y) const;
    float SVGAngle(float a) const;
    int16_t SVGStrokeWidth(float w) const;

    // Segment buffer: segments pushed with numbers 1, 2, 3 ... are written at once by
    // AddTolvarPolyline, as one polyline when they chain (a closed outline may come in any
    // order and orientation), otherwise as separate lines.
    void PushPolyLineVertices(int16_t iPolyCnt, float x1, float y1, float x2, float y2);
    bool AddTolvarPolyline(int32_t RGBStroke, int16_t iStrokeWidth);
    bool AddExternalLines(const FloatArray& ux1, const FloatArray& uy1, const FloatArray& ux2,
                          const FloatArray& uy2, int32_t RGBStroke, int16_t iStrokeWidth);

    // Colour text for a style attribute: the first SVG colour keyword with that value, "none"
    // for -1, otherwise "rgb( r, g, b)" of the three low bytes.
    static std::string sSVGColor(int32_t lRGBColor);
    // Colour number of a keyword (any case, surrounding blanks ignored), of "none" (-1) or of
    // an "rgb(r,g,b)" form; anything else, and any failure while reading it, gives 0.
    static int32_t lColorByName(const std::string& sColorName);
    // Fills RGBColors(0 to 147) with 0 and the keyword colours in keyword order; returns 147.
    static int32_t GetPalette(qx::dexvelin::LongArray& RGBColors);

private:
    friend class cSVGPrivateAccess;  // the unit tests read the state through it

    static std::string QuoteText(const std::string& text);
    static std::string EscapeText(const std::u16string& text);
    std::string ShapeStyle(int32_t RGBFill, int32_t RGBStroke, int16_t iStrokeWidth,
                           const std::string& sStyle) const;
    std::string LineStyle(int32_t RGBStroke, int16_t iStrokeWidth,
                          const std::string& sStyle) const;
    std::string TextStyle(float& FontSizem, int32_t RGBFill, const std::string& sStyle) const;
    static float CosOfDegrees(float a);
    static float SinOfDegrees(float a);

    std::string StyleAttribute(const std::string& style) const;
    std::string PointList(const FloatArray& x1m, const FloatArray& y1m, int blanks) const;
    bool BeginTransform(const std::string& transform);
    bool EndGroup();
    void WriteRecord(const std::string& record);

    int16_t iFileNo = 0;
    std::string sIndent;
    std::string sUnitSuffix;
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    float SVGWidthCm = 0.0f;
    float SVGHeightCm = 0.0f;
    float BoxXmin = 0.0f;
    float BoxYmin = 0.0f;
    float BoxXmax = 0.0f;
    float BoxYmax = 0.0f;
    float DefStrokeWidth = 0.0f;
    bool m_originTopLeft = false;

    // Segment buffer: PolyVerts(1..4, k) = start x, start y, end x, end y of segment k.
    FloatMatrix PolyVerts;
    int16_t PolySegCount = 0;
    bool fPolyChained = false;

    int32_t m_displayWidthPx = 0;
    int32_t m_displayHeightPx = 0;
    qx::dexvelin::SvgOutputFactory m_outputFactory;
    std::unique_ptr<qx::dexvelin::SvgOutput> m_output;
};
