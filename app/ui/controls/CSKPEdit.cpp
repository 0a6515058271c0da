/*
 * A line edit whose double-click runs the on-screen keyboard with the caption, type, position and
 * next control stored here. An accepted text goes through TakeKeypadText, which a derived edit can
 * override to handle it as user input, and is then followed by made-up focus events.
 */
#include "app/ui/controls/CSKPEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>

#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/KeyboardExports.h"
#include "uikit/QtText.h"

CSKPEdit::CSKPEdit(QWidget* parent) : QLineEdit(parent) {}

CSKPEdit::~CSKPEdit() = default;

bool CSKPEdit::SetOnScreenKeypad(unsigned captionId, int nextControl, int type, unsigned limit)
{
    return SetOnScreenKeypad(qx::appui::LoadTextW(captionId), nextControl, type, limit);
}

bool CSKPEdit::SetOnScreenKeypad(std::u16string_view caption, int nextControl, int type, unsigned limit)
{
    // These three are stored even when the position is refused and the result is false.
    m_strKeypadCaption = caption;
    m_nNextFocusId = nextControl;
    m_nKeypadType = type;
    return SetKeypadLimit(limit);
}

bool CSKPEdit::SetKeypadLimit(unsigned limit)
{
    if (!qx::appui::IsKeyboardPosition(limit))
        return false;
    m_nKeypadLimit = limit;
    return true;
}

void CSKPEdit::TakeKeypadText(const QString& text)
{
    setText(text);
}

void CSKPEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    OnLButtonDblClk(event);
}

void CSKPEdit::OnLButtonDblClk(QMouseEvent* event)
{
    if (!m_bKeypadEnabled) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    // Built anew for each double-click, so settings changed in between take effect.
    qx::appui::EditKeyboard keyboard;
    keyboard.Set(m_strKeypadCaption, m_nNextFocusId, m_nKeypadType, m_nKeypadLimit);
    if (const auto accepted = keyboard.Run(qx::ui::ToU16(text()))) {
        TakeKeypadText(qx::ui::ToQString(*accepted));
        // The keypad's text is the user's edit: whoever follows typing hears of it too.
        Q_EMIT textEdited(text());
        // Sent directly to this edit; the application's real focus does not move until MoveFocus.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(this, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(this, &in);
    }
    QLineEdit::mouseDoubleClickEvent(event);
    QMouseEvent up(QEvent::MouseButtonRelease, event->position(), event->scenePosition(), event->globalPosition(),
                   Qt::LeftButton, Qt::NoButton, event->modifiers());
    QApplication::sendEvent(this, &up);
    keyboard.MoveFocus(*this);
}
