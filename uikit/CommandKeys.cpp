#include "uikit/CommandKeys.h"

#include <QApplication>
#include <QKeyEvent>

#include "uikit/IdDialog.h"

namespace qx::ui {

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
    const int command = Lookup(*static_cast<QKeyEvent*>(event));
    if (command == 0)
        return false;
    m_pTarget->DispatchCommand(command);
    return true;
}

}  // namespace qx::ui
