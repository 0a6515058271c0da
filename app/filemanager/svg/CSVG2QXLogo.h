#pragma once
#include <cstdint>
#include <memory>

#include "app/filemanager/svg/CSVG2QXDBItem.h"
#include "app/filemanager/svg/CSVGPathTagParser.h"

class CGraphObject;
class CGraphPolygon;
class CGraphShape;
class CDatabaseClient;
class CSVG2QXLogo;

// The path parser of the logo conversion: each contour of the path becomes a polygon of
// vectors and splines in micrometres. A segment that does not continue the open polygon
// ends it (and from then on no contour of this path is marked closed).
class CSVGLogoPathParser : public CSVGPathTagParser {
public:
    explicit CSVGLogoPathParser(CSVG2QXLogo& logo);
    ~CSVGLogoPathParser() override;

    void LineTo(float x0, float y0, float x1, float y1, bool draw) override;
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3, bool draw) override;
    void ClosePolygon() override;
    void EndPath() override;

private:
    void OpenPolygon();
    void HandOver();

    std::unique_ptr<CGraphPolygon> m_pPolygon;  // the open polygon; none at start
    CSVG2QXLogo& m_logo;
};

// Turns an SVG drawing into a vector logo: one CGraphObject ("CG") with one shape whose
// polygons hold line segments, cubic splines and full-ellipse arcs, every coordinate
// mapped into micrometres (y up); Finish stores it as the "Logo" of the target name in the
// selected database through the automation server and leaves it in the temporary folder's
// "~import" for the take-over into the local copy. One converter serves one run.
class CSVG2QXLogo : public CSVG2QXDBItem {
public:
    static constexpr float kFullSweep = 6.2831855f;  // 2π
    static constexpr float kMicrometresPerMillimetre = 1000.0f;
    static constexpr const char* kCategory = "Logo";
    static constexpr const char* kImportFile = "~import";

    // database: the client whose selected database the logo is stored in and whose local
    // copy it is built in; none for a preview, which draws but cannot store (Finish throws).
    CSVG2QXLogo(CDatabaseClient* database, std::string targetName);
    ~CSVG2QXLogo() override;

    bool OnElement(const std::string& name, const AttributeMap& attributes) override;
    void OnElementEnd(const std::string& name) override;
    // False without a database control of the database client (nothing stored), when the
    // server object cannot be made or filled, when the server refuses the logo, or when
    // "~import" cannot be written (the logo stays stored then).
    bool Finish() override;
    void RegisterHandlers() override;
    // A contour was converted.
    bool HasContent() const override;
    int EmptyError() const override { return 11394; }  // "Das Logo ist leer. Import abgebrochen!"

    void OnPolyline(const std::string& name, const AttributeMap& attributes) override;
    void OnEllipse(const std::string& name, const AttributeMap& attributes) override;
    void OnCircle(const std::string& name, const AttributeMap& attributes) override;
    void OnLine(const std::string& name, const AttributeMap& attributes) override;
    void OnPath(const std::string& name, const AttributeMap& attributes) override;

    // p' = 1000·s·(top(x, −y) + (tx, ty)) µm; without a placement s = 1, tx = ty = 0.
    void TransformPoint(float& x, float& y) override;

    // Translation in whole millimetres, then scale, applied to every mapped point.
    void SetPlacement(std::int32_t tx, std::int32_t ty, float scale);

    // The box of everything converted, whole micrometres; empty while min > max.
    std::int32_t GetMinX() const { return m_iMinX; }
    std::int32_t GetMinY() const { return m_iMinY; }
    std::int32_t GetMaxX() const { return m_iMaxX; }
    std::int32_t GetMaxY() const { return m_iMaxY; }
    const CGraphObject* GetGraphObject() const { return m_pGraphObject.get(); }
    CGraphShape* GetShape() const { return m_pShape; }

    // For the path parser: widens the box by a mapped point; adds a polygon to the shape.
    void Widen(float x, float y);
    void AddPolygon(std::unique_ptr<CGraphPolygon> polygon);

private:
    void OnEllipseOrCircle(const AttributeMap& attributes, bool circle);
    // Sets the extent and writes the record: its bytes.
    bool WriteRecord(std::string& record);

    CDatabaseClient* m_pDatabase;
    std::unique_ptr<CGraphObject> m_pGraphObject;
    CGraphShape* m_pShape = nullptr;  // owned by the graphic object
    std::int32_t m_iMinX = INT32_MAX;
    std::int32_t m_iMinY = INT32_MAX;
    std::int32_t m_iMaxX = INT32_MIN;
    std::int32_t m_iMaxY = INT32_MIN;
    std::int32_t m_iPlaceX = 0;
    std::int32_t m_iPlaceY = 0;
    bool m_bPlacement = false;
    float m_fScale = 1.0f;
};
