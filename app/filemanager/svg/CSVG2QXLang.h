#pragma once
#include <string>

#include "app/filemanager/svg/CSVG2QXDBItem.h"
#include "app/filemanager/svg/CSVGPathTagParser.h"

class CDatabaseClient;
class CSVG2QXLang;

// The path parser of the template-text conversion: contours become "Line(" or, closed,
// "Polygon(" statements of absolute points; curves are flattened into straight segments.
class CSVGLangPathParser : public CSVGPathTagParser {
public:
    // Segments of a curve: at least 2, at most this many.
    static constexpr int kMaxCurveSegments = 10000;

    explicit CSVGLangPathParser(CSVG2QXLang& lang);

    void LineTo(float x0, float y0, float x1, float y1, bool draw) override;
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3, bool draw) override;
    void ClosePolygon() override;
    void EndPath() override;

    // The segments a curve from p0 over p1, p2 to p3 is drawn with: its control polygon's
    // length in file units, truncated, within 2 to kMaxCurveSegments (2 when not finite).
    static int CurveSegments(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

private:
    std::string m_strRun;  // the points of the open poly-line
    CSVG2QXLang& m_lang;
};

// Turns an SVG drawing into template text (statements only, no header) and creates a job
// with a template of the target name from it. Points of lines, polylines, polygons and
// paths are written mapped into absolute millimetres (y up); rectangles, circles,
// ellipses and texts are written in their own coordinates and placed by a TransMatrix
// statement around them. Only numbers, keywords and doubled-quote texts are written, so
// nothing read from the file can end a statement.
class CSVG2QXLang : public CSVG2QXDBItem {
public:
    static constexpr const char* kFillStatement =
        "FillParam(SQUARE,NORMAL,YES,NO,100.000000, 1000.000000, 500.000000, 0.000000, 1, 45.000000, NO, YES, NO)\n";

    // database: the client in whose selected database Finish creates the job.
    CSVG2QXLang(CDatabaseClient& database, std::string targetName);
    ~CSVG2QXLang() override;

    bool OnElement(const std::string& name, const AttributeMap& attributes) override;
    void OnElementEnd(const std::string& name) override;
    // Creates the job of the text (the default parameter set and product configuration)
    // in the selected database: its result.
    bool Finish() override;
    void RegisterHandlers() override;
    // Statements were written.
    bool HasContent() const override { return !m_strOutput.empty(); }

    void OnRect(const std::string& name, const AttributeMap& attributes) override;
    void OnPolyline(const std::string& name, const AttributeMap& attributes) override;
    void OnText(const std::string& name, const AttributeMap& attributes) override;
    void OnTextContent(const std::string& name, const AttributeMap& attributes) override;
    void OnEllipse(const std::string& name, const AttributeMap& attributes) override;
    void OnCircle(const std::string& name, const AttributeMap& attributes) override;
    void OnPolygon(const std::string& name, const AttributeMap& attributes) override;
    void OnLine(const std::string& name, const AttributeMap& attributes) override;
    void OnPath(const std::string& name, const AttributeMap& attributes) override;

    // Millimetres: p' = s·(top(x, −y) + (tx, ty)); without a placement s = 1, tx = ty = 0.
    void TransformPoint(float& x, float& y) override;

    // The box of everything converted so far (it grows across runs).
    void GetExtents(float& minX, float& minY, float& maxX, float& maxY) const;
    void SetPlacement(float tx, float ty, float scale);
    // Empties the output and statement texts; box, stack and text state stay.
    void ClearTexts();

    const std::string& GetOutput() const { return m_strOutput; }

    // For the path parser.
    void AppendStatement(std::string_view text) { m_strStatement += text; }
    void Widen(float x, float y);

private:
    void WritePoints(const AttributeMap& attributes, const char* keyword);
    void WriteArc(const AttributeMap& attributes, bool circle);
    // Maps the point and writes it "%.4f,%.4f"; the box takes it truncated to whole mm.
    std::string FormatPoint(double x, double y);
    // The TransMatrix of an element: its own transform, then the groups', then the placement.
    qx::diagram::Xform ElementMatrix(const qx::diagram::Xform& own) const;

    CDatabaseClient& m_Database;
    std::string m_strOutput;
    std::string m_strStatement;
    float m_fMinX = 2147483648.0f;
    float m_fMinY = 2147483648.0f;
    float m_fMaxX = -2147483648.0f;
    float m_fMaxY = -2147483648.0f;
    float m_fPlaceX = 0.0f;
    float m_fPlaceY = 0.0f;
    bool m_bPlacement = false;
    float m_fScale = 1.0f;
    int m_iTextDepth = 0;
    std::string m_strTextPrefix;
};
