/*
 * Shows message boxes in the class library's style and answer values. Show brings the request to
 * the user-interface thread through the MessageHub; there ShowOnUiThread first lets the ModalHost
 * answer it, unattended or by script, and otherwise builds a QMessageBox and translates the
 * pressed button into an answer id. The default caption is separate shared state behind its own
 * mutex; Show does not read it.
 */
#include "uikit/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <mutex>

#include "uikit/MessageHub.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"

namespace qx::ui {
namespace {

std::mutex g_captionMutex;
std::string g_caption = "Quorvantix";

// Qt places a box before it sizes itself to its text, so a box over a window near the
// screen's edge can reach past it: once shown at its size, it is moved back inside.
class KeepOnScreen final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The move waits for a later turn of the event loop, after the show event has been
        // handled. With the box as context object, Qt drops the call if the box is destroyed
        // first.
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QWidget*>(watched))
                QTimer::singleShot(0, box, [box] { MoveInside(*box); });
        return false;
    }

private:
    static void MoveInside(QWidget& box)
    {
        const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        const QRect frame = box.frameGeometry();
        QPoint at = frame.topLeft();
        // right() is the last column inside the area, hence the + 1. With columns 0 to 1919 and a
        // frame 400 wide, a box at 1700 goes to 1920 - 400 = 1520. For a frame wider than the area
        // the outer max wins, so its left edge stays visible.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height())));
        if (at != frame.topLeft())
            box.move(at);
    }
};

int ShowOnUiThread(const std::string& text, const std::string& caption, unsigned style, int unattendedAnswer)
{
    ModalRequest request{ModalKind::MessageBox, caption, text, style, unattendedAnswer};
    if (int result = 0; ModalHost::AnswerUnattended(request, &result))
        return result;
    // A scripted run returns before any QMessageBox is made; a request the script has no answer
    // for gets the cautious one.
    if (ModalHost::IsScripted()) {
        ModalAnswer answer;
        if (!ModalHost::TakeAnswer(request, &answer))
            return ModalHost::CautiousAnswer(request);
        // A script may look at the window the box stands over while it is up.
        if (answer.drive) {
            QWidget* over = QApplication::activeWindow();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!over && top->isVisible())
                    over = top;
            if (over)
                answer.drive(*over);
        }
        return answer.result;
    }
    QMessageBox box;
    KeepOnScreen keep;
    box.installEventFilter(&keep);
    box.setWindowTitle(ToQString(caption));
    // A carriage return alone broke the old boxes' lines; Qt breaks at line feeds.
    box.setText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
    if (style & MB_SYSTEMMODAL)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Bits 4 to 7 of the style choose the icon, bits 0 to 3 the buttons. MB_SYSTEMMODAL (0x1000)
    // lies outside both masks and combines with either.
    switch (style & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<Choice> choices;
    switch (style & 0xF) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // The order of the lists above matters: their first entry, OK or Yes, becomes the default
    // button.
    box.setDefaultButton(choices.front().button);
    const int pressed = ModalHost::Exec(box);
    for (const Choice& c : choices)
        if (pressed == c.button)
            return c.id;
    // Closed by the window's close box: the box's cancel button, else its only one.
    return choices.size() == 1 ? IDOK : (style & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
}

}  // namespace

int MessageBoxes::Show(std::string_view text, std::string_view caption, unsigned style, int unattendedAnswer)
{
    std::string t(text), c(caption);
    if (MessageHub::IsUiThread())
        return ShowOnUiThread(t, c, style, unattendedAnswer);
    // The lambda may hold t and c by reference, since the worker stays blocked in RunOnUiThread
    // until the call has run or been dropped.
    return static_cast<int>(MessageHub::Instance().RunOnUiThread(
        [&] { return static_cast<std::intptr_t>(ShowOnUiThread(t, c, style, unattendedAnswer)); }));
}

void MessageBoxes::SetDefaultCaption(std::string caption)
{
    std::lock_guard lock(g_captionMutex);
    g_caption = std::move(caption);
}

std::string MessageBoxes::DefaultCaption()
{
    // The caption is copied while the lock is held, so a later SetDefaultCaption cannot change
    // what the caller got.
    std::lock_guard lock(g_captionMutex);
    return g_caption;
}

}  // namespace qx::ui
