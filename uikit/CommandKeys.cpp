#include "uikit/CommandKeys.h"

#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "uikit/IdDialog.h"

namespace qx::ui {

namespace {

bool IsEditableText(QWidget& widget)
{
    if (auto* line = qobject_cast<QLineEdit*>(&widget))
        return !line->isReadOnly();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(&widget))
        return !spin->isReadOnly();
    if (auto* combo = qobject_cast<QComboBox*>(&widget))
        return combo->isEditable();
    if (auto* text = qobject_cast<QTextEdit*>(&widget))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget))
        return !plain->isReadOnly();
    return false;
}

bool IsCtrlY(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Y && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The editable text field's redo; false for any other widget.
bool RedoIn(QWidget& widget)
{
    if (!IsEditableText(widget))
        return false;
    if (auto* text = qobject_cast<QTextEdit*>(&widget)) {
        text->redo();
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) {
        plain->redo();
        return true;
    }
    // A line edit, or the one inside a spin box or an editable combo box.
    auto* line = qobject_cast<QLineEdit*>(&widget);
    if (!line)
        line = widget.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!line)
        return false;
    line->redo();
    return true;
}

}  // namespace

CommandKeys::CommandKeys(std::initializer_list<CommandKey> keys)
{
    for (const CommandKey& k : keys)
        Add(k.key, k.command);
}

int CommandKeys::Lookup(QKeyCombination key) const
{
    auto it = m_keys.find(key.toCombined());
    return it == m_keys.end() ? 0 : it->second;
}

int CommandKeys::Lookup(const QKeyEvent& event) const
{
    // The keypad flag says where a key is, not which one it is.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    return Lookup(QKeyCombination(mods, static_cast<Qt::Key>(event.key())));
}

void CommandKeys::Attach(IdDialog* target)
{
    Detach();
    m_pTarget = target;
    if (target) {
        qApp->installEventFilter(this);
        connect(target, &QObject::destroyed, this, [this] { Detach(); });
    }
}

void CommandKeys::Detach()
{
    if (m_pTarget) {
        disconnect(m_pTarget, nullptr, this, nullptr);
        qApp->removeEventFilter(this);
    }
    m_pTarget = nullptr;
}

bool CommandKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_pTarget || event->type() != QEvent::KeyPress)
        return false;
    auto* widget = dynamic_cast<QWidget*>(watched);
    if (!widget || (widget != m_pTarget && !m_pTarget->isAncestorOf(widget)))
        return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    const int command = Lookup(key);
    if (command == 0 || TakesAsItsOwn(*widget, key))
        return false;
    // Ctrl+Y redoes in a text field as in the window, also where the platform's fields
    // redo with another key (X11: Ctrl+Shift+Z).
    if (IsCtrlY(key) && RedoIn(*widget))
        return true;
    m_pTarget->DispatchCommand(command);
    return true;
}

bool CommandKeys::TakesAsItsOwn(QWidget& widget, const QKeyEvent& key)
{
    // Qt's own question before a shortcut fires: a text field accepts its editing keys
    // (select all, undo, redo, delete a word), so they stay the field's.
    QKeyEvent ask(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                  key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count());
    ask.ignore();
    QCoreApplication::sendEvent(&widget, &ask);
    if (ask.isAccepted())
        return true;
    // Qt's text fields delete a word with Ctrl+Delete and Ctrl+Backspace without claiming
    // the keys first.
    const bool wordKey = key.matches(QKeySequence::DeleteEndOfWord) || key.matches(QKeySequence::DeleteStartOfWord);
    return wordKey && IsEditableText(widget);
}

}  // namespace qx::ui
