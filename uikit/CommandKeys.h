#pragma once
#include <QKeyCombination>
#include <QObject>
#include <initializer_list>
#include <map>

class QKeyEvent;
class QWidget;

// An accelerator table: key combinations to command ids. Attached to a dialog it sees
// every key press meant for that dialog or its children first, and a key of the table
// becomes a command of the dialog instead of reaching the focused control, unless that
// control takes the key as its own (a text field's Ctrl+A, Ctrl+Z, Ctrl+Y, Ctrl+Delete).

namespace qx::ui {

class IdDialog;

struct CommandKey {
    QKeyCombination key;
    int command;
};

class CommandKeys : public QObject {
public:
    CommandKeys() = default;
    CommandKeys(std::initializer_list<CommandKey> keys);

    void Add(QKeyCombination key, int command) { m_keys[key.toCombined()] = command; }
    // The command of the key, 0 for none.
    int Lookup(QKeyCombination key) const;
    int Lookup(const QKeyEvent& event) const;

    // Translates keys for the target until Detach (or the target goes).
    void Attach(IdDialog* target);
    void Detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether the focused widget accepts the key before any shortcut (Qt's ShortcutOverride).
    static bool TakesAsItsOwn(QWidget& widget, const QKeyEvent& key);

private:
    std::map<int, int> m_keys;
    IdDialog* m_pTarget = nullptr;
};

}  // namespace qx::ui
