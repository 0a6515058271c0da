#pragma once
#include <QPoint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QWidget;

// A popup menu of (text, command id) entries that returns the chosen id, 0 when the
// user chose nothing. Entries may be greyed or checked, and sub-menus hold entries of
// their own, whose ids Track returns like the others. Runs through the ModalHost; the
// logged request text lists every entry with its state (see Listing).

namespace qx::ui {

class CommandMenu {
public:
    CommandMenu() = default;
    CommandMenu(CommandMenu&&) noexcept = default;
    CommandMenu& operator=(CommandMenu&&) noexcept = default;
    ~CommandMenu();

    void Add(std::string text, int id, bool enabled = true, bool checked = false);
    void AddSeparator();
    // A sub-menu at the end; fill the returned menu.
    CommandMenu& AddPopup(std::string text, bool enabled = true);
    bool IsEmpty() const { return m_entries.empty(); }

    // By command id, searched through the sub-menus too; false when no entry has it.
    bool Enable(int id, bool enabled);
    bool Check(int id, bool checked);
    bool Remove(int id);
    bool Contains(int id) const;
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    // A sub-menu by its text (this menu's own entries only); false when there is none.
    bool EnablePopup(std::string_view text, bool enabled);
    CommandMenu* FindPopup(std::string_view text);

    // "text=id;" per entry, "[grey]" and "[check]" after the id of a greyed or checked
    // one, and "text{...}" (with "[grey]" before the brace when greyed) for a sub-menu.
    std::string Listing() const;

    // Shows the menu at a global position; the chosen id or 0. Under a script the answer
    // must be an enabled entry whose sub-menus are enabled too.
    int Track(QPoint globalPos, QWidget* parent = nullptr) const;
    // The window Track shows (entries' ids as their actions' data), for a caller that
    // shows it itself.
    std::unique_ptr<QMenu> CreateWindow(QWidget* parent = nullptr) const;

private:
    struct Entry {
        std::string text;
        int id = 0;  // 0: separator or sub-menu
        bool enabled = true;
        bool checked = false;
        std::unique_ptr<CommandMenu> popup;
    };
    Entry* Find(int id);
    const Entry* Find(int id) const;
    bool IsReachable(int id) const;
    void Fill(QMenu& menu) const;

    std::vector<Entry> m_entries;
};

}  // namespace qx::ui
