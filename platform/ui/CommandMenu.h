#pragma once
#include <QPoint>
#include <string>
#include <vector>

class QWidget;

// A popup menu of (text, command id) entries that returns the chosen id, 0 when the
// user chose nothing. Runs through the ModalHost.

namespace qx::ui {

class CommandMenu {
public:
    void Add(std::string text, int id, bool enabled = true);
    void AddSeparator();
    bool IsEmpty() const { return m_entries.empty(); }

    // Shows the menu at a global position; the chosen id or 0.
    int Track(QPoint globalPos, QWidget* parent = nullptr) const;

private:
    struct Entry {
        std::string text;
        int id;  // 0: separator
        bool enabled;
    };
    std::vector<Entry> m_entries;
};

}  // namespace qx::ui
