/*
 * Supplies the small controls of the property pages and the pictures shown on them. The Make
 * functions create the controls, and SetBitmap puts a picture on one by its number, which stays on
 * the control as the "bitmapId" property for GetBitmap to read back. Pictures come through
 * PageBitmap, which prefers a loaded resource and otherwise has Draw paint one in code. Two
 * helpers for pages stand at the end: a number check on a field and the dragging of a floating
 * window.
 */
#include "app/editcmds/PageControls.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/PictureResources.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "core/persist/NumberText.h"
#include "uikit/FieldExchange.h"

namespace qx::editcmds {

// ---------------------------------------------------------------- up-down control

CSpinButton::CSpinButton(QWidget* parent) : QWidget(parent) {}

// Stores the bounds only: the position and the buddy's text stay as they are until the next Click
// clamps them. The bounds may come in either order.
void CSpinButton::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
}

// One step up or down. A non-zero answer from onDelta ends the click there, so neither the buddy
// nor onReleased hears of it. Without a buddy the step is still reported through onReleased.
void CSpinButton::Click(int delta)
{
    if (!isEnabled())
        return;
    if (onDelta && onDelta(delta) != 0)
        return;
    if (m_pBuddy != nullptr) {
        bool ok = false;
        int value = m_pBuddy->text().toInt(&ok);
        // Text that is no whole number falls back to the last position: with "2.5" in the field,
        // position 4 and range 0 to 10, a click up writes 5.
        if (!ok)
            value = m_nPos;
        // std::clamp needs its low bound first, hence the min and max over a range that may be
        // reversed. At the limit the text is written again unchanged.
        value = std::clamp(value + delta, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
        m_nPos = value;
        m_pBuddy->setText(QString::number(value));
    }
    if (onReleased) {
        // Listeners get two calls for each click, first the position and then the end of the
        // scroll.
        onReleased(kThumbPosition);
        onReleased(kEndScroll);
    }
}

void CSpinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height(), half = h / 2;
    p.fillRect(rect(), QColor(0xE3, 0xE3, 0xE3));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 0, w - 1, half - 1);
    p.drawRect(0, half, w - 1, h - half - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? Qt::black : Qt::gray);
    // The arrow's half width is a quarter of the smaller side of one half, but at least 2 pixels.
    // At 16 x 24, half is 12 and a is 3, so the upper arrow runs from x 5 to 11 with its tip at y
    // 5.
    const int cx = w / 2, a = std::max(2, std::min(w, half) / 4);
    const QPolygon up{QPoint(cx - a, half / 2 + a / 2), QPoint(cx + a, half / 2 + a / 2), QPoint(cx, half / 2 - a / 2)};
    const QPolygon down{QPoint(cx - a, half + (h - half) / 2 - a / 2), QPoint(cx + a, half + (h - half) / 2 - a / 2),
                        QPoint(cx, half + (h - half) / 2 + a / 2)};
    p.drawPolygon(up);
    p.drawPolygon(down);
}

// The step happens on the press, not the release; the upper half counts up and the lower half
// down.
void CSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Click(event->position().y() < height() / 2.0 ? 1 : -1);
}

// ---------------------------------------------------------------- clickable picture

CPictureButton::CPictureButton(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

void CPictureButton::SetPicture(int id)
{
    m_nPicture = id;
    setProperty("bitmapId", id);
    setPixmap(QPixmap::fromImage(PageBitmap(id)));
}

// Fires on release and only while the pointer is still inside, so dragging off the picture before
// letting go cancels the click.
void CPictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) && onClicked)
        onClicked();
}

QWidget* MakePictureButton(QWidget* dialog) { return new CPictureButton(dialog); }
// Ignores the dialog and returns a button without a parent, so the caller must give it one or
// delete it. Without a focus policy, a click leaves the keyboard focus in the field being edited.
QWidget* MakeImageButton(QWidget*)
{
    auto* button = new QPushButton;
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
QWidget* MakeSpin(QWidget* dialog) { return new CSpinButton(dialog); }
QWidget* MakeNumEdit(QWidget* dialog) { return new CNumEdit(dialog); }
QWidget* MakeUniCombo(QWidget* dialog) { return new CUniComboBox(dialog); }
QWidget* MakeFillButton(QWidget* dialog) { return new CBackgroundButton(dialog); }
QWidget* MakeSlider(QWidget*)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    return slider;
}

void SetBitmap(QWidget* control, int id)
{
    if (control == nullptr)
        return;
    // Must come before the QLabel case below, because CPictureButton is a QLabel too and would
    // match there; SetPicture records the number itself.
    if (auto* picture = dynamic_cast<CPictureButton*>(control)) {
        picture->SetPicture(id);
        return;
    }
    control->setProperty("bitmapId", id);
    QImage image = PageBitmap(id);
    if (auto* button = dynamic_cast<QPushButton*>(control)) {
        // Inside the button's frame: a picture taller or wider than the room is drawn to fit
        // it (a line drawing sharp at that size) instead of being cut at the frame.
        const QSize room = button->size() - QSize(6, 6);
        // A 30 x 26 button leaves 24 x 20, so a 48 x 20 picture is loaded again at 24 x 10. The
        // button's size is read now, so a later resize does not refit the icon.
        if (!image.isNull() && room.isValid() && (image.width() > room.width() || image.height() > room.height()))
            image = qx::appui::LoadBitmapResource(id, image.size().scaled(room, Qt::KeepAspectRatio));
        button->setIcon(QIcon(QPixmap::fromImage(image)));
        button->setIconSize(image.size());
    } else if (auto* label = dynamic_cast<QLabel*>(control)) {
        label->setPixmap(QPixmap::fromImage(image));
    }
}

// A control that was never given a picture has no such property and reads as 0, the same as null.
int GetBitmap(const QWidget* control)
{
    return control != nullptr ? control->property("bitmapId").toInt() : 0;
}

// ---------------------------------------------------------------- pictures

namespace {

constexpr int kSize = 20;

QImage Blank(int w = kSize, int h = kSize, QColor fill = QColor(0xEA, 0xEA, 0xEA))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void Arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    const QPointF d = to - from;
    // The floor of 1 avoids a division by zero when both points coincide. For a line ending at
    // (56, 56) from the left, the head's other corners are (52, 59) and (52, 53).
    const double len = std::max(1.0, std::hypot(d.x(), d.y()));
    const QPointF u = d / len, n(-u.y(), u.x());
    const QPolygonF head{to, to - u * 4 + n * 3, to - u * 4 - n * 3};
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    // Leaves the painter without a brush, whatever was set before, so callers set their own
    // afterwards.
    p.setBrush(Qt::NoBrush);
}

QImage ArcKind(int kind, bool selected)
{
    QImage image = Blank(kSize, kSize, selected ? QColor(0x33, 0x66, 0xCC) : QColor(0xEA, 0xEA, 0xEA));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(selected ? Qt::white : Qt::black, 1.5));
    const QRectF r(3, 3, 14, 14);
    switch (kind) {
    case 0: p.drawEllipse(r); break;
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: starting at 30
    // and sweeping 300 leaves a 60 degree gap on the right.
    case 1: p.drawArc(r, 30 * 16, 300 * 16); break;
    default: p.drawPie(r, 30 * 16, 300 * 16); break;
    }
    return image;
}

QImage Polyline(bool closed, bool selected)
{
    QImage image = Blank(kSize, kSize, selected ? QColor(0x33, 0x66, 0xCC) : QColor(0xEA, 0xEA, 0xEA));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(selected ? Qt::white : Qt::black, 1.5));
    QPolygonF line{QPointF(3, 15), QPointF(8, 4), QPointF(13, 14), QPointF(17, 5)};
    if (closed)
        p.drawPolygon(line);
    else
        p.drawPolyline(line);
    return image;
}

QImage Cross()
{
    QImage image = Blank(12, 12);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(2, 2, 9, 9);
    p.drawLine(9, 2, 2, 9);
    return image;
}

QImage Corner(bool selected)
{
    QImage image = Blank(16, 16);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(selected ? QColor(0x33, 0x66, 0xCC) : QColor(Qt::white));
    p.drawRect(2, 2, 11, 11);
    return image;
}

struct OrderPicture {
    int id;
    int direction;  // 1 column by column, 2 row by row
    int mode;       // 4 jump, 8 meander
    int corner;     // 16, 32, 64, 128
};
// Each pairing of direction, mode and corner appears once, 2 x 2 x 4 rows. The numbers do not
// follow the pattern, so Draw searches the table instead of calculating.
constexpr OrderPicture kOrderPictures[] = {
    {17586, 1, 4, 16}, {17596, 1, 4, 32}, {17594, 1, 4, 64}, {17595, 1, 4, 128},
    {17587, 1, 8, 16}, {17599, 1, 8, 32}, {17597, 1, 8, 64}, {17598, 1, 8, 128},
    {17588, 2, 4, 16}, {17602, 2, 4, 32}, {17600, 2, 4, 64}, {17601, 2, 4, 128},
    {17589, 2, 8, 16}, {17603, 2, 8, 32}, {17604, 2, 8, 64}, {17605, 2, 8, 128},
};

// The marking order over a 3 x 3 grid: a dot on the start cell, lines through the cells
// in order, an arrow on the last step.
QImage Order(const OrderPicture& o)
{
    constexpr int n = 3, step = 22, margin = 12;
    QImage image = Blank(margin * 2 + step * (n - 1), margin * 2 + step * (n - 1), Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool right = o.corner == 32 || o.corner == 128;
    const bool bottom = o.corner == 64 || o.corner == 128;
    std::vector<QPointF> cells;
    for (int outer = 0; outer < n; ++outer) {
        for (int inner = 0; inner < n; ++inner) {
            int k = inner;
            // Meander runs every second line backwards, so the path continues from the
            // neighbouring cell instead of jumping back.
            if (o.mode == 8 && outer % 2 == 1)
                k = n - 1 - inner;
            int row = 0, column = 0;
            if (o.direction == 1) {
                column = outer;
                row = k;
            } else {
                row = outer;
                column = k;
            }
            // The path is built from the top left and mirrored as a whole afterwards, which keeps
            // its shape for each corner. Picture 17599 (columns, meander, corner 32) goes down the
            // right column, up the middle and down the left, from (56, 12) to (12, 56).
            if (right)
                column = n - 1 - column;
            if (bottom)
                row = n - 1 - row;
            cells.emplace_back(margin + column * step, margin + row * step);
        }
    }
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0)));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            p.drawRect(QRectF(margin + c * step - 7, margin + r * step - 7, 14, 14));
    p.setPen(QPen(QColor(0x20, 0x40, 0xA0), 1.5));
    // Stops one segment short: nine cells give eight segments, and Arrow draws the last. The dot
    // comes after the lines so that it covers their start.
    for (std::size_t i = 1; i + 1 < cells.size(); ++i)
        p.drawLine(cells[i - 1], cells[i]);
    Arrow(p, cells[cells.size() - 2], cells.back());
    p.setBrush(QColor(0xC0, 0x20, 0x20));
    p.setPen(Qt::NoPen);
    p.drawEllipse(cells.front(), 3.5, 3.5);
    return image;
}

QImage Draw(int id)
{
    switch (id) {
    case 17468: return ArcKind(0, false);
    case 17306: return ArcKind(1, false);
    case 17307: return ArcKind(2, false);
    case 17310: return ArcKind(0, true);
    case 17309: return ArcKind(1, true);
    case 17308: return ArcKind(2, true);
    case 17490: return Polyline(false, false);
    case 17491: return Polyline(true, false);
    case 17566: return Polyline(false, true);
    case 17567: return Polyline(true, true);
    case 17317: return Cross();
    case 17563: return Corner(false);
    case 17564: return Corner(true);
    default: break;
    }
    for (const OrderPicture& o : kOrderPictures)
        if (o.id == id)
            return Order(o);
    // An unknown number gives a plain grey square, not a null image.
    return Blank();
}

}  // namespace

QImage PageBitmap(int id)
{
    QImage image = qx::appui::LoadBitmapResource(id);
    return image.isNull() ? Draw(id) : image;
}

// Only whether the read succeeded counts; the number itself is dropped. Signals of all line edits
// below the page are blocked until the return, so the trial read cannot set off the page's edit
// handlers.
bool FieldHoldsNumber(qx::ui::FieldExchange& dx, QWidget& page, int id)
{
    std::vector<QSignalBlocker> quiet;
    for (QLineEdit* edit : page.findChildren<QLineEdit*>())
        quiet.emplace_back(edit);
    double number = 0.0;
    dx.Double(id, number);
    return !dx.Failed();
}

// Moves the window so that the grabbed point stays under the pointer. A position that would leave
// 20 pixels or less of the page on the screen's free area is refused in both axes, and the window
// stays where it was.
void DragFloatingWindow(QWidget& window, const QWidget& page, QPoint global, QPoint grab)
{
    QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const int left = global.x() - grab.x();
    const int top = global.y() - grab.y();
    // QRect's right() and bottom() lie one pixel inside the edge, hence the + 1. On an area 1920
    // wide from 0, a 300 wide page may have its left between -279 and 1899.
    if (left + page.width() - 20 > area.left() && left + 20 < area.right() + 1 && top + page.height() - 20 > area.top() &&
        top + 20 < area.bottom() + 1)
        window.move(left, top);
}

}  // namespace qx::editcmds
