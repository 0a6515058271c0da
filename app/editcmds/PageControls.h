#pragma once
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <functional>

class QLineEdit;
namespace qx::ui {
class FieldExchange;
}

// The small controls of the component property pages: the up-down control beside a
// field, and the clickable picture (a bitmap control with a notify style).

namespace qx::editcmds {

// Scroll codes an up-down control reports when a click ends.
inline constexpr int kThumbPosition = 4;  // SB_THUMBPOSITION
inline constexpr int kEndScroll = 8;      // SB_ENDSCROLL

// Two arrows. A click reports its step (+1 up, -1 down) to onDelta, whose answer 0
// lets it through, then the release codes 4 and 8 to onReleased. With an integer buddy
// the control steps the buddy's number itself within its range.
class CSpinButton : public QWidget {
public:
    explicit CSpinButton(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }
    void SetPos(int pos) { m_nPos = pos; }
    int GetPos() const { return m_nPos; }
    void SetIntBuddy(QLineEdit* buddy) { m_pBuddy = buddy; }
    // Accelerated steps (1 at once, 2, 5, 10 after 2, 4, 6 seconds held).
    void SetAccelerated(bool on) { m_bAccelerated = on; }
    bool IsAccelerated() const { return m_bAccelerated; }

    // One click as the arrows give it.
    void Click(int delta);

    std::function<int(int delta)> onDelta;
    std::function<void(int code)> onReleased;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    bool m_bAccelerated = false;
    QLineEdit* m_pBuddy = nullptr;
};

// A picture that reports clicks; it shows the bitmap of an id and remembers which.
class CPictureButton : public QLabel {
public:
    explicit CPictureButton(QWidget* parent = nullptr);
    void SetPicture(int id);
    int GetPicture() const { return m_nPicture; }
    std::function<void()> onClicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_nPicture = 0;
};

// A push button showing the bitmap of an id.
QWidget* MakePictureButton(QWidget* dialog);
QWidget* MakeImageButton(QWidget* dialog);
QWidget* MakeSpin(QWidget* dialog);
QWidget* MakeNumEdit(QWidget* dialog);
QWidget* MakeUniCombo(QWidget* dialog);
QWidget* MakeFillButton(QWidget* dialog);
QWidget* MakeSlider(QWidget* dialog);

// The pages' pictures by id: the program's resource when one is registered, else our
// own drawing of it (arrows, mirror marks, arc kinds, locks, open and closed lines).
QImage PageBitmap(int id);
// Puts the bitmap on a picture or image button; the id is kept as its property "bitmapId".
void SetBitmap(QWidget* control, int id);
int GetBitmap(const QWidget* control);

// The exchange's number check on one field of a page (saving): false, after the number
// message, when the field holds no number (empty, a lone sign). While the refusal moves the
// focus back to the field, the page's other fields do not report their editing finished:
// the field they would apply still holds the refused text.
bool FieldHoldsNumber(qx::ui::FieldExchange& dx, QWidget& page, int id);

// Dragging a floating bar by its page: moves `window` so that the page's point `grab`
// (page coordinates) lies at the global point, but only when at least 20 pixels of the
// page stay inside the desktop work area on every side.
void DragFloatingWindow(QWidget& window, const QWidget& page, QPoint global, QPoint grab);

}  // namespace qx::editcmds
