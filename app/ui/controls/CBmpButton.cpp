/*
 * Draws a button from a bitmap, a caption and a frame, and can repeat its command while held. The
 * setters store what DrawItem needs and ask for a repaint; the mouse handlers keep m_bHover and
 * m_bPressed, from which DrawBorder picks the frame. For auto-repeat, the press starts a timer,
 * OnTimer sends commands and sets it again, and the release stops it. A command may delete the
 * button, so the code after one checks a QPointer first.
 */
#include "app/ui/controls/CBmpButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "app/ui/controls/AccessibleName.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/ControlTimers.h"
#include "core/persist/TextHelpers.h"
#include "uikit/DeviceContext.h"

using qx::appui::COLORREF;
using qx::ui::DeviceContext;
using qx::ui::Rect;

namespace {

// The bitmap with every pixel of the transparent colour left out.
QImage WithTransparentColour(const QImage& image, COLORREF transparent)
{
    // The conversion gives 32-bit pixels with alpha, which the loop can treat as QRgb. Writing
    // through scanLine detaches the copy, so the caller's image keeps its pixels.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // COLORREF and QRgb hold red and blue in opposite places, hence the rebuild from single
    // channels. The comparison masks alpha out, and a matching pixel becomes 0, fully transparent.
    const QRgb key =
        qRgb(qx::ui::GetRValue(transparent), qx::ui::GetGValue(transparent), qx::ui::GetBValue(transparent));
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[x] = 0;
    }
    return result;
}

}  // namespace

CBmpButton::CBmpButton(QWidget* parent) : QPushButton(parent)
{
    setMouseTracking(true);
}

CBmpButton::~CBmpButton()
{
    // No timer may stay registered for a button that is gone.
    qx::appui::ControlTimers::Get().Kill(*this, kRepeatTimer);
}

void CBmpButton::SetBitmap(int bitmapId)
{
    m_bitmap = qx::appui::LoadBitmapResource(bitmapId);
    m_bBitmapLoaded = !m_bitmap.isNull();
    // After a failed load the size is empty as well, so no old measurements reach the layout.
    m_bmInfo = m_bBitmapLoaded ? m_bitmap.size() : QSize();
    update();
}

void CBmpButton::SetCaptionA(std::string_view text)
{
    SetCaptionW(Utf8ToCStringW(text));
}

void CBmpButton::SetCaptionW(std::u16string_view text)
{
    m_strCaption.assign(text);
    // The flag, not the text, marks a caption as set: an empty one set here stays empty, which
    // gives a button with the bitmap alone.
    m_bCaptionSet = true;
    repaint();
}

void CBmpButton::SetFaceColor(const COLORREF& colour)
{
    m_crFace = colour;
    update();
}

int CBmpButton::SetBkColor(COLORREF colour)
{
    m_bCustomBk = true;
    m_crCustomBk = colour;
    update();
    return 0;
}

int CBmpButton::ResetBkColor()
{
    m_bCustomBk = false;
    update();
    return 0;
}

void CBmpButton::SetRaisedBorder(bool on)
{
    m_bRaisedBorder = on;
    update();
}

void CBmpButton::SetAutoRepeat(bool on)
{
    // Nothing drawn depends on this. If it is switched off while the button is held, OnTimer finds
    // the flag off and sends no more.
    m_bAutoRepeat = on;
}

void CBmpButton::SetFitBitmap(bool on)
{
    m_bFitBitmap = on;
    update();
}

void CBmpButton::Enable(bool on)
{
    setEnabled(on);
    repaint();
}

void CBmpButton::SetStyle(unsigned style)
{
    m_nStyle = style;
    update();
}

std::u16string CBmpButton::GetCaption() const
{
    if (m_bCaptionSet)
        return m_strCaption;
    const int id = objectName().toInt();
    std::u16string caption = id > 0 ? qx::appui::LoadTextW(unsigned(id)) : std::u16string();
    if (caption.empty())
        caption = qx::appui::GetWindowTextW(*this).substr(0, qx::appui::kMaxWindowText);
    return caption;
}

QSize CBmpButton::BitmapDrawSize(const QSize& button) const
{
    if (!m_bBitmapLoaded)
        return {};
    if (!m_bFitBitmap)
        return m_bmInfo;
    // A button of 100 x 40 gives a box of 90 x 36. A 64 x 32 bitmap is then bound by the height
    // (64 * 36 = 2304 < 32 * 90 = 2880) and drawn at 72 x 36; one of 100 x 20 is bound by the
    // width and drawn at 90 x 18. Small bitmaps are enlarged too.
    const int boxWidth = button.width() * 9 / 10;
    const int boxHeight = button.height() * 9 / 10;
    // An empty box or bitmap cannot be scaled; past this point the divisions below have nonzero
    // divisors.
    if (boxWidth <= 0 || boxHeight <= 0 || m_bmInfo.isEmpty())
        return m_bmInfo;
    // The largest size of the same aspect ratio inside the box.
    if (qint64(m_bmInfo.width()) * boxHeight >= qint64(m_bmInfo.height()) * boxWidth)
        return QSize(boxWidth, int(qint64(m_bmInfo.height()) * boxWidth / m_bmInfo.width()));
    return QSize(int(qint64(m_bmInfo.width()) * boxHeight / m_bmInfo.height()), boxHeight);
}

void CBmpButton::paintEvent(QPaintEvent*)
{
    DeviceContext dc(*this);
    // DrawItem fills the background with this brush unless a custom colour is set, so it must be
    // selected first.
    dc.SelectBrush(qx::appui::CtlColor(*this, dc, qx::appui::CTLCOLOR_BTN));
    dc.SelectFont(qx::appui::WidgetFont(*this));
    DrawItem(dc, qx::appui::MakeDrawItemInfo(*this, isDown()));
}

void CBmpButton::DrawItem(DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    const bool disabled = (item.itemState & qx::appui::ODS_DISABLED) != 0;
    if (m_bCustomBk)
        dc.FillSolidRect(item.rcItem, m_crCustomBk);
    else
        dc.FillRect(item.rcItem, dc.GetBrush());
    dc.SetBkColor(kContextBack);
    dc.SetBkMode(qx::ui::TRANSPARENT);

    Rect content = item.rcItem;
    // While pressed, the left and top edges move in by two more pixels and the others stay, so the
    // content shifts to the lower right.
    const int inset = m_bPressed ? 3 : 1;
    content.left += inset;
    content.top += inset;
    content.right -= 3;
    content.bottom -= 3;

    dc.SetTextColor(disabled ? kGrey : COLORREF(0));
    const std::u16string caption = GetCaption();
    qx::appui::NameByCaption(*this, caption);
    const QSize drawn = BitmapDrawSize(QSize(width(), height()));

    Rect text = content;
    text.left += 5;
    text.top += 5;
    text.right -= 5;
    text.bottom -= 5;
    // The text area is widened by a fifth of the content on both sides. For a 100-pixel button at
    // 0, not pressed, content runs from 1 to 97, widen is 19 and the text from -13 to 111; a
    // bitmap 16 wide moves its left edge to 9.
    const int widen = content.Width() / 5;
    text.left -= widen;
    text.right += widen;
    if (m_bBitmapLoaded)
        text.left += m_bmInfo.width() + 6;
    dc.SetBkColor(m_crFace);
    const unsigned align =
        (m_nStyle & qx::appui::BS_CENTER) == qx::appui::BS_RIGHT ? qx::ui::DT_RIGHT : qx::ui::DT_CENTER;
    dc.DrawText(CStringWToUtf8(caption), text, align | qx::ui::DT_SINGLELINE | qx::ui::DT_VCENTER);

    // Scaling a very flat bitmap can round one side down to 0, which leaves nothing to draw.
    if (m_bBitmapLoaded && !drawn.isEmpty() && dc.Painter()) {
        // Without a caption the bitmap is centred; with one it stands six pixels from the
        // content's left edge.
        const int x = caption.empty() ? content.left + (content.Width() - drawn.width()) / 2 : content.left + 6;
        const int y = content.top + (content.Height() - drawn.height()) / 2;
        const QImage source = m_bCustomBk ? WithTransparentColour(m_bitmap, m_crCustomBk) : m_bitmap;
        dc.Painter()->drawImage(QRect(QPoint(x, y), drawn), source);
    }
    DrawBorder(dc, item.rcItem);
}

void CBmpButton::DrawBorder(DeviceContext& dc, const Rect& item) const
{
    // The points below count from 0, so the item must start at the origin. Pressed goes before
    // hover, and hover before the raised frame.
    const int w = item.right - 1;
    const int h = item.bottom - 1;
    auto path = [&dc](COLORREF colour, std::initializer_list<qx::ui::Point> points) {
        const qx::ui::Pen old = dc.SelectPen(qx::ui::Pen{qx::ui::PS_SOLID, 1, colour});
        // The list must hold at least one point, since the first is read without a check.
        auto it = points.begin();
        dc.MoveTo(it->x, it->y);
        for (++it; it != points.end(); ++it)
            dc.LineTo(it->x, it->y);
        dc.SelectPen(old);
    };
    if (m_bPressed) {
        path(kGrey, {{2, h - 2}, {2, 2}, {w - 2, 2}});
        path(0xFFFFFF, {{1, h - 1}, {w - 1, h - 1}});
    } else if (m_bHover) {
        path(kHoverDark, {{2, h - 2}, {2, 2}, {w - 2, 2}});
        path(kHoverLight, {{1, h - 1}, {w - 1, h - 1}});
    } else if (m_bRaisedBorder) {
        path(0x000000, {{0, h}, {w, h}, {w, 0}});
        path(kGrey, {{1, h - 1}, {w - 1, h - 1}, {w - 1, 1}});
        path(0xFFFFFF, {{0, h - 1}, {0, 0}, {w - 1, 0}});
    }
}

void CBmpButton::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    bool changed = false;
    if (inside) {
        changed = !m_bHover;
        m_bHover = true;
    } else {
        // Dragged out with the button held, it stays pressed.
        if (m_bPressed && !(event->buttons() & Qt::LeftButton)) {
            m_bPressed = false;
            changed = true;
        }
        if (m_bHover) {
            m_bHover = false;
            changed = true;
        }
    }
    if (changed)
        update();
    QPushButton::mouseMoveEvent(event);
}

void CBmpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bAutoRepeat) {
        // The release reads this count to learn whether the hold has already sent a command.
        m_nRepeatCount = 0;
        QPointer<CBmpButton> self(this);
        qx::appui::ControlTimers::Get().Set(*this, kRepeatTimer, kFirstRepeatMs, [self] {
            if (self)
                self->OnTimer(kRepeatTimer);
        });
    }
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_bPressed = true;
        update();
    }
}

void CBmpButton::OnTimer(int id)
{
    // isDown() is false while the pointer is dragged off the button, so no command goes out then.
    if (id != kRepeatTimer || !m_bAutoRepeat || !isDown())
        return;
    QPointer<CBmpButton> self(this);
    // The timer is set again before the command, at the shorter interval: held for one second, the
    // button sends at about 500, 700 and 900 ms. SendCommand stays last because the button may not
    // survive it.
    qx::appui::ControlTimers::Get().Set(*this, kRepeatTimer, kRepeatMs, [self] {
        if (self)
            self->OnTimer(kRepeatTimer);
    });
    ++m_nRepeatCount;
    qx::appui::SendCommand(*this, qx::appui::BN_CLICKED);
}

void CBmpButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Up before the click's command runs: a command that opens a menu, and a dialog after
    // it, would show the button pressed until it returned.
    if (event->button() == Qt::LeftButton && m_bPressed) {
        m_bPressed = false;
        repaint();
    }
    QPointer<CBmpButton> self(this);
    QPushButton::mouseReleaseEvent(event);
    if (!self || event->button() != Qt::LeftButton)
        return;
    if (m_bAutoRepeat) {
        // A tick during the click's handler does no harm before this: Qt has already cleared the
        // down state, and OnTimer returns.
        qx::appui::ControlTimers::Get().Kill(*this, kRepeatTimer);
        // Only when the button still holds the mouse: the click above did not come.
        if (QWidget::mouseGrabber() == this) {
            releaseMouse();
            if (m_nRepeatCount == 0 && isDown())
                qx::appui::SendCommand(*this, qx::appui::BN_CLICKED);
        }
    }
    // Checked a second time, because the command sent just above may also have deleted the button.
    if (self) {
        m_bPressed = false;
        update();
    }
}

void CBmpButton::leaveEvent(QEvent* event)
{
    // Leaving ends the hover frame alone; m_bPressed is left to the move and release handlers.
    if (m_bHover) {
        m_bHover = false;
        update();
    }
    QPushButton::leaveEvent(event);
}
