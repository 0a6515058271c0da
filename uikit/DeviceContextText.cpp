// Text output of the device context.
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "uikit/DeviceContext.h"
#include "uikit/QtText.h"

namespace qx::ui {

// Measures and draws text through Qt for callers that work in logical units. The font is built in
// device pixels from the vertical scale, the same way for measuring and for drawing, so both
// agree. Positions go to the device through LPtoDP, and reported heights and widths are divided by
// the scale to become logical again. Painter changes stay between save and restore, so nothing
// leaks into later drawing.
QFont ToQFont(const Font& font, double scaleY)
{
    QFont f(ToQString(MapFontFace(font.face)));
    // The sign of the height is dropped: -12 at scale 1.5 gives 18 pixels, as 12 would. A height
    // that rounds to 0 is raised to 1, since Qt refuses a pixel size below 1.
    int pixels = font.height == 0 ? 13 : int(std::lround(std::abs(font.height * scaleY)));
    f.setPixelSize(std::max(1, pixels));
    f.setWeight(QFont::Weight(std::clamp(font.weight == FW_DONTCARE ? FW_NORMAL : font.weight, 100, 900)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

QSize DeviceContext::GetTextExtent(std::string_view text) const
{
    const QFontMetrics metrics(ToQFont(m_font, m_fScaleY));
    const QString s = ToQString(text);
    const double w = metrics.horizontalAdvance(s) / std::fabs(m_fScaleX);
    const double h = metrics.height() / std::fabs(m_fScaleY);
    return QSize(int(std::lround(w)), int(std::lround(h)));
}

bool DeviceContext::TextOut(int x, int y, std::string_view text)
{
    if (!m_pPainter)
        return m_pDevice == nullptr;
    const QFont font = ToQFont(m_font, m_fScaleY);
    const QFontMetrics metrics(font);
    const QString s = ToQString(text);
    const int width = metrics.horizontalAdvance(s);
    // The reference point in the text's own frame (x right, y down along the text).
    double dx = 0, dy = metrics.ascent();
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the whole mask is compared, and before
    // TA_RIGHT; a plain bit test would centre right-aligned text. TA_BASELINE (24) and TA_BOTTOM
    // (8) below overlap the same way.
    if ((m_nTextAlign & TA_CENTER) == TA_CENTER)
        dx = -width / 2.0;
    else if (m_nTextAlign & TA_RIGHT)
        dx = -width;
    if ((m_nTextAlign & TA_BASELINE) == TA_BASELINE)
        dy = 0;
    else if (m_nTextAlign & TA_BOTTOM)
        dy = -metrics.descent();
    const Point origin = LPtoDP(Point{x, y});
    m_pPainter->save();
    // Moving the origin first makes the rotation turn about the reference point. Qt's positive
    // angles run clockwise, hence the minus: an escapement of 900 becomes -90 degrees.
    m_pPainter->translate(origin.x, origin.y);
    if (m_font.escapement != 0)
        m_pPainter->rotate(-m_font.escapement / 10.0);
    m_pPainter->setFont(font);
    if (m_nBkMode == OPAQUE)
        m_pPainter->fillRect(QRectF(dx, dy - metrics.ascent(), width, metrics.height()), ToQColor(m_bkColor));
    m_pPainter->setPen(ToQColor(m_textColor));
    m_pPainter->drawText(QPointF(dx, dy), s);
    m_pPainter->restore();
    return true;
}

namespace {

// The text as shown when '&' marks the next character as the mnemonic: each single '&'
// dropped, "&&" one '&'.
QString WithoutPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 >= text.size())
                break;
            // Stepping past the '&' copies the next character unseen, so the second of "&&" stays:
            // "a&&b" gives "a&b".
            ++i;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

int DeviceContext::DrawText(std::string_view text, Rect& r, unsigned format)
{
    const QFont font = ToQFont(m_font, m_fScaleY);
    const QFontMetrics metrics(font);
    QString s = ToQString(text);
    s.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    // Unless told otherwise, '&' marks the mnemonic (underlined) and "&&" shows one '&'.
    const bool prefixes = !(format & DT_NOPREFIX);
    const Rect d = LPtoDP(r);
    // Only measures: left and top of r stay, right and bottom are set from the text's device size,
    // and nothing is painted.
    if (format & DT_CALCRECT) {
        const int width = metrics.horizontalAdvance(prefixes ? WithoutPrefixes(s) : s);
        const Point end = DPtoLP(Point{d.left + width, d.top + metrics.height()});
        r.right = end.x;
        r.bottom = end.y;
        return int(std::lround(metrics.height() / std::fabs(m_fScaleY)));
    }
    if ((format & DT_END_ELLIPSIS) && metrics.horizontalAdvance(prefixes ? WithoutPrefixes(s) : s) > d.Width()) {
        // Cut short, the text keeps its characters but no mnemonic.
        s = metrics.elidedText(prefixes ? WithoutPrefixes(s) : s, Qt::ElideRight, d.Width());
        if (prefixes)
            s.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }
    int flags = Qt::TextSingleLine | (prefixes ? Qt::TextShowMnemonic : 0);
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    if (m_pPainter) {
        m_pPainter->save();
        m_pPainter->setFont(font);
        m_pPainter->setPen(ToQColor(m_textColor));
        const QRect box(d.left, d.top, d.Width(), d.Height());
        if (!(format & DT_NOCLIP))
            m_pPainter->setClipRect(box, m_clip ? Qt::IntersectClip : Qt::ReplaceClip);
        // The background covers the text's own bounds, not the whole box.
        QRect used = m_pPainter->boundingRect(box, flags, s);
        if (m_nBkMode == OPAQUE)
            m_pPainter->fillRect(used, ToQColor(m_bkColor));
        m_pPainter->drawText(box, flags, s);
        m_pPainter->restore();
    }
    return int(std::lround(metrics.height() / std::fabs(m_fScaleY)));
}

}  // namespace qx::ui
