/*
 * Draws a text glyph by glyph from a font, scaled to fit the control. GetFittedRect measures the
 * glyphs and gives a rectangle in model units; Paint builds its drawing device from that rectangle
 * and then draws the glyphs along the same advances. Both loops must choose glyphs and advance
 * alike, or the text no longer matches the rectangle measured for it.
 */
#include "app/shell/CStaticFont.h"

#include <QPaintEvent>
#include <algorithm>
#include <cstdint>

#include "app/screen/CQuorvantixJobCompDC.h"
#include "core/devices/CInfoDC.h"
#include "core/devices/DeviceMath.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/persist/TextHelpers.h"

using qx::devices::TruncToInt32;

namespace {

// Lower bound for the measured width and height, since a text of flat strokes can measure zero
// high.
constexpr float kLeast = 1.1920929e-7f;

struct Extent {
    int32_t xMin, yMin, xMax, yMax;
};

// Where the glyph draws under the transform: the bounds of the points it sends to a
// device (its computed shapes for an outline glyph, its strokes for a stroke glyph).
bool Measure(PPolygroup& glyph, const CTransMatrix& transform, Extent& extent)
{
    CInfoDC info;
    info.Begin();
    glyph.Draw(&info, &transform, 0.0f, ParamRef(), ParamRef());
    info.GetExtent(extent.xMin, extent.yMin, extent.xMax, extent.yMax);
    // An inverted extent means that the glyph sent no points.
    return extent.xMin <= extent.xMax;
}

// The advance of a glyph: its code's width in the font, else the glyph's own.
float Advance(const CCFont& font, const PPolygroup& glyph, char16_t code)
{
    const int width = font.GetCharWidth(code);
    return static_cast<float>(width != 0 ? width : glyph.GetWidth());
}

}  // namespace

CStaticFont::CStaticFont(QWidget* parent) : QWidget(parent)
{
    // The paint event fills the whole control: no erase beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CStaticFont::~CStaticFont() = default;

void CStaticFont::SetText(std::string_view text)
{
    setUpdatesEnabled(false);
    m_strText = text;
    setUpdatesEnabled(true);
    update();
}

void CStaticFont::paintEvent(QPaintEvent*)
{
    qx::ui::DeviceContext dc(*this);
    Paint(dc);
}

PPolygroup* CStaticFont::GlyphOf(char16_t& code) const
{
    PPolygroup* glyph = m_pFont->GetElement(code);
    if (glyph == nullptr && m_bQuestionMarkForMissing) {
        // The caller's code changes with the glyph, so that Advance looks up the width of '?' and
        // not that of the missing character.
        code = u'?';
        glyph = m_pFont->GetElement(code);
    }
    return glyph;
}

bool CStaticFont::GetFittedRect(float& left, float& bottom, float& right, float& top)
{
    const qx::ui::Rect client{0, 0, width(), height()};
    if (m_pFont == nullptr || client.IsEmpty())
        return false;
    const std::u16string codes = Utf8ToCStringW(m_strText);

    // The text's extent under the plain scale.
    CTransMatrix scale;
    scale.Scale(m_fScale, m_fScale);
    bool found = false, first = true;
    float yMin = 0.0f, yMax = 0.0f, advance = 0.0f;
    left = 0.0f;
    for (char16_t code : codes) {
        PPolygroup* glyph = GlyphOf(code);
        if (glyph == nullptr)
            continue;
        Extent e{};
        const bool drawn = Measure(*glyph, scale, e);
        // Only the first glyph found sets the left edge; if it draws nothing, the edge is the
        // origin.
        if (first)
            left = drawn ? static_cast<float>(e.xMin) : 0.0f;
        if (drawn) {
            yMin = found ? std::min(yMin, static_cast<float>(e.yMin)) : static_cast<float>(e.yMin);
            yMax = found ? std::max(yMax, static_cast<float>(e.yMax)) : static_cast<float>(e.yMax);
            found = true;
        }
        first = false;
        advance += Advance(*m_pFont, *glyph, code) * m_fScale;
    }
    if (!found)
        return false;

    // A logical rectangle of the client's aspect ratio that holds the whole text.
    const float w = std::max(advance, kLeast);
    const float h = std::max(yMax - yMin, kLeast);
    const float cw = static_cast<float>(client.Width()), ch = static_cast<float>(client.Height());
    bottom = yMin;
    // In a 200 by 100 client, a text 400 wide and 50 high gives 2 > 0.5, so the width decides and
    // the rectangle becomes 400 by 200. A text 50 wide and 100 high gives 0.25 < 1, so the height
    // decides and it becomes 200 by 100.
    if (w / cw > h / ch) {
        right = left + w;
        top = yMin + w * ch / cw;
    } else {
        right = left + h * cw / ch;
        top = yMin + h;
    }
    return true;
}

void CStaticFont::Paint(qx::ui::DeviceContext& dc)
{
    const qx::ui::Rect client{0, 0, width(), height()};
    dc.FillSolidRect(client, dc.GetBkColor());
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    // This also guards the loop below: the result is false without a font, and GlyphOf uses
    // m_pFont unchecked.
    if (!GetFittedRect(left, bottom, right, top))
        return;
    CQuorvantixJobCompDC device(dc, TruncToInt32(left), TruncToInt32(bottom), TruncToInt32(right), TruncToInt32(top));

    const std::u16string codes = Utf8ToCStringW(m_strText);
    // m_Transform counts only here; the fitted rectangle is measured without it, so changing it
    // does not refit the text.
    CTransMatrix start = m_Transform;
    start.Scale(m_fScale, m_fScale);
    float x = 0.0f;
    for (char16_t code : codes) {
        PPolygroup* glyph = GlyphOf(code);
        if (glyph == nullptr)
            continue;
        CTransMatrix placed = start;
        placed.Translate(x, 0.0f);
        glyph->Draw(&device, &placed, 0.0f, ParamRef(), ParamRef());
        x += Advance(*m_pFont, *glyph, code) * m_fScale;
    }
}
