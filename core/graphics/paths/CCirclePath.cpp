/*
 * Places glyph records along a circular arc. Update drives the work: mode 0 only adds an estimate
 * to the measured width, while the other modes have Recount sum the glyph advances where needed
 * and Layout turn that sum into a matrix for each record. Layout relies on the width and glyph
 * count that Recount left, and m_iMeasuredState tells when an estimate has been added since. A
 * separate leap year helper closes the code.
 */
#include "core/graphics/paths/CCirclePath.h"

#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kCircleHalfPi = std::numbers::pi / 2.0;

float PositiveAngle(float angle)
{
    // Just one turn is added: -1.57 becomes about 4.71, but an angle below a full negative turn
    // stays negative.
    return angle < 0.0f ? angle + CCirclePath::kFullTurn : angle;
}
}  // namespace

CCirclePath::CCirclePath() = default;

CCirclePath::CCirclePath(float startAngle, float endAngle, float height, float spacing, CPointF centre,
                         float radius, int direction, int alignment, const CTransMatrix& transform)
    : PDrawingPath(height, spacing, alignment, transform),
      m_fStartAngle(PositiveAngle(startAngle)),
      m_fEndAngle(PositiveAngle(endAngle)),
      m_Centre(centre),
      m_fRadius(radius),
      m_iDirection(direction)
{
}

CCirclePath::CCirclePath(const CCirclePath& source) = default;

CCirclePath::~CCirclePath() = default;

std::unique_ptr<PDrawingPath> CCirclePath::Clone() const
{
    // The copy constructor is private, so std::make_unique could not call it.
    std::unique_ptr<CCirclePath> clone(new CCirclePath(*this));
    CopyListsTo(*clone);
    return clone;
}

std::unique_ptr<PDrawingPath> CCirclePath::CopyByKind() const
{
    auto copy = std::make_unique<CCirclePath>();
    copy->Copy(*this);
    return copy;
}

void CCirclePath::Copy(const CCirclePath& source)
{
    if (&source == this)
        return;
    Assign(source);
    m_fStartAngle = source.m_fStartAngle;
    m_fEndAngle = source.m_fEndAngle;
    m_Centre = source.m_Centre;
    m_fRadius = source.m_fRadius;
    m_iDirection = source.m_iDirection;
}

void CCirclePath::Update(int mode, float value, PDynamic* /*field*/)
{
    // A change only estimates the length (it misses the spacing and the glyph count of
    // glyphs that came or went, and sums in another order than a count): the layout that
    // follows counts the glyphs the records show now, as a ring read with that text does.
    switch (mode) {
    case 0:
        m_iMeasuredState = kStateChanged;
        // The value counts in character heights: 0.6 at height 3 adds 1.8. The matrices stay as
        // they are until a later update lays out.
        m_fMeasuredWidth += m_fHeight * value;
        return;
    case 1:
        Recount();
        break;
    case 2:
        if (m_iMeasuredState != kStateChanged)
            return;
        Recount();
        break;
    default:
        if (m_iMeasuredState == kStateChanged)
            Recount();
        break;
    }
    Layout();
    m_iMeasuredState = kStateMeasured;
}

float CCirclePath::RecordHeight(int i) const
{
    // The height list may be shorter than the records; those past its end take the path's common
    // height.
    if (i < GetHeightCount())
        return GetHeightAt(i);
    return m_fHeight;
}

void CCirclePath::Recount()
{
    m_fMeasuredWidth = 0.0f;
    m_iGlyphCount = 0;
    const STLpIntVector* records = GetPaths();
    if (records == nullptr)
        return;
    // The last glyph: a narrower one takes the advance of the marks before it.
    int last = -1;
    for (int i = 0; i < records->Count(); ++i) {
        const PPath* record = records->GetPtrAt<PPath>(i);
        if (record != nullptr && record->GetItem() != nullptr)
            last = i;
    }
    float pending = 0.0f;
    bool markPending = false;
    for (int i = 0; i < records->Count(); ++i) {
        const PPath* record = records->GetPtrAt<PPath>(i);
        const PPolygroup* item = record != nullptr ? record->GetItem() : nullptr;
        if (item == nullptr)
            continue;
        float w = static_cast<float>(item->GetWidth());
        const int c = item->GetHeight();
        if (item->IsCombiningMark()) {
            // The first mark of a run sets the width and later ones can only widen it, so a run of
            // 300 and 450 leaves 450.
            if (!markPending || w > pending)
                pending = w;
            markPending = true;
            continue;
        }
        if (i == last && markPending && w < pending)
            w = pending;
        markPending = false;
        if (c != 0) {
            // Item units are scaled to the record's height: width 500 of height 1000 at record
            // height 4, with spacing 0.2, adds 2.2. The last glyph gets its spacing too.
            m_fMeasuredWidth += w * RecordHeight(i) / static_cast<float>(c) + m_fSpacing;
            ++m_iGlyphCount;
        }
    }
}

void CCirclePath::Layout()
{
    const bool clockwise = m_iDirection == 0;
    // The angle from start to end in the text's direction. Clockwise from 1.57 to 4.71 gives
    // -3.14, which a full turn makes 3.14; equal angles give the whole circle.
    float span = clockwise ? m_fStartAngle - m_fEndAngle : m_fEndAngle - m_fStartAngle;
    if (span <= 0.0f)
        span += kFullTurn;
    // Still not positive when the angles lie a turn or more apart the wrong way.
    if (span <= 0.0f)
        span = kFullTurn;
    const float arc = m_fRadius * span;
    const float length = m_fMeasuredWidth;
    const float sign = clockwise ? -1.0f : 1.0f;  // direction of increasing text
    float theta = m_fStartAngle;
    float q = 1.0f;
    float extra = 0.0f;
    if (m_iAlignment == 0) {
        // FIT stretches or squeezes the text onto the arc (nothing to fit without text).
        if (length > 0.0f)
            q = arc / length;
    } else if (arc > 0.0f && arc < length) {
        // Text longer than its arc is squeezed under the other alignments too: an arc of 50 for a
        // length of 100 gives 0.5.
        q = arc / length;
    } else if (arc > 0.0f) {
        // The part of the span, in radians, that the text leaves free: a length of half the arc on
        // a span of 3.14 leaves 1.57.
        const float spare = span * (1.0f - length / arc);
        switch (m_iAlignment) {
        case 2:
            theta = m_fStartAngle + sign * spare;
            break;
        case 3:
            theta = m_fStartAngle + sign * spare / 2.0f;
            break;
        case 4:
            // With fewer than two glyphs there is no gap to spread into: LEFT.
            if (m_iGlyphCount >= 2)
                extra = spare / static_cast<float>(m_iGlyphCount - 1);
            break;
        default:
            break;
        }
    }

    // Counter-clockwise text stands outside the circle: its baseline runs one
    // character height further out.
    const float pointRadius = clockwise ? m_fRadius : m_fRadius + m_fHeight;
    const STLpIntVector* records = GetPaths();
    for (int i = 0; records != nullptr && i < records->Count(); ++i) {
        PPath* record = records->GetPtrAt<PPath>(i);
        const PPolygroup* item = record != nullptr ? record->GetItem() : nullptr;
        // Recount leaves items of height 0 out of the width as well, and the scale below divides
        // by that height.
        if (item == nullptr || item->GetHeight() == 0)
            continue;
        const float s = RecordHeight(i) / static_cast<float>(item->GetHeight());
        const float a = static_cast<float>(item->GetWidth()) * s + m_fSpacing;
        const float d = q * a;
        // Law of cosines: the angle at the centre under a chord d. With radius 10 and d 10 the
        // cosine is 0.5, about 1.047 radians.
        const double cosine = 1.0 - static_cast<double>(d) * d / (2.0 * m_fRadius * m_fRadius);
        // A chord longer than the diameter (or no circle at all) takes a quarter turn.
        const float delta =
            std::isfinite(cosine) && std::fabs(cosine) <= 1.0 ? static_cast<float>(std::acos(cosine))
                                                              : static_cast<float>(kCircleHalfPi);

        CTransMatrix local;
        // Turned to the tangent at the middle of the glyph's step, not at its start. Clockwise
        // text at the angle pi/2 is turned by just -delta/2.
        local.Rotate(clockwise ? theta - delta / 2.0f - kCircleHalfPi : theta + delta / 2.0f + kCircleHalfPi);
        // The fit factor acts on the width alone, so squeezed text keeps its character height.
        local.Scale(s * q, s);
        CTransMatrix placement = m_Transform.Multiply(local);
        CPointF onArc(m_Centre.x + pointRadius * std::cos(theta), m_Centre.y + pointRadius * std::sin(theta));
        m_Transform.Transform(onArc);
        CPointF anchor(item->GetRefX(), item->GetRefY());
        placement.Transform(anchor);
        // Both points have already passed through m_Transform, so their difference is the shift
        // that brings the anchor onto the arc. The anchor must be mapped before this shift.
        placement.TranslateBy(onArc - anchor);
        record->SetMatrix(placement, false);

        // A combining mark does not advance the angle, so the glyph after it starts at the same
        // point of the arc.
        if (!item->IsCombiningMark())
            theta += sign * (delta + extra);
    }
    m_EndPoint.Set(m_Centre.x + pointRadius * std::cos(theta), m_Centre.y - pointRadius * std::sin(theta));
}

bool IsLeapYear(int year)
{
    const int y = year + 1900;
    // Century years count only when divisible by 400: 100 (2000) is a leap year, 0 (1900) is not.
    return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
}
