#pragma once
#include "core/graphics/paths/PDrawingPath.h"

// The drawing path of text on a circle: each glyph record is turned
// tangentially, scaled to its character height and moved so that its anchor
// lies on the arc, from the start angle clockwise (direction 0) or
// counter-clockwise, aligned by the path's alignment (0 FIT, 1 LEFT, 2 RIGHT,
// 3 CENTER, 4 BLOCK). The measured width holds the text's length along the arc.
class CCirclePath : public PDrawingPath {
public:
    static constexpr float kFullTurn = 6.2831855f;

    CCirclePath();
    // Negative angles (radians) get a full turn added.
    CCirclePath(float startAngle, float endAngle, float height, float spacing, CPointF centre, float radius,
                int direction, int alignment, const CTransMatrix& transform);
    ~CCirclePath() override;

    std::unique_ptr<PDrawingPath> Clone() const override;
    // 0: a character was added (its advance in heights); 1: count the glyphs
    // again and lay out; 2: count again and lay out when due; others: lay out,
    // counting again first when due.
    void Update(int mode, float value, PDynamic* field) override;
    qx::PathKind GetPathKind() const override { return qx::PathKind::Circle; }
    std::unique_ptr<PDrawingPath> CopyByKind() const override;

    // The geometry of another ring path; not its records, glyph count or state.
    void Copy(const CCirclePath& source);

    float GetStartAngle() const { return m_fStartAngle; }
    float GetEndAngle() const { return m_fEndAngle; }
    const CPointF& GetCentre() const { return m_Centre; }
    float GetRadius() const { return m_fRadius; }
    int GetDirection() const { return m_iDirection; }
    int GetGlyphCount() const { return m_iGlyphCount; }
    // Length of the text along the arc (mm).
    float GetAccumulatedLength() const { return m_fMeasuredWidth; }

private:
    CCirclePath(const CCirclePath& source);

    void Recount();
    void Layout();
    float RecordHeight(int i) const;

    float m_fStartAngle = 0.0f;
    float m_fEndAngle = 0.0f;
    CPointF m_Centre;
    float m_fRadius = 0.0f;
    int m_iDirection = 0;
    int m_iGlyphCount = 0;
};

// Gregorian leap year; `year` counts from 1900.
bool IsLeapYear(int year);
