/*
 * Keeps a menu as a tree of entries, apart from any window, so that commands can be enabled,
 * checked, removed or looked up by id before it is shown. Popups are nested CommandMenu objects,
 * and the id methods descend into them. Track shows the menu and returns the chosen id, or 0 for
 * none; under ModalHost's unattended or scripted modes the answer comes from there and no QMenu is
 * built.
 */
#include "uikit/CommandMenu.h"

#include <QMenu>

#include "uikit/ModalHost.h"
#include "uikit/QtText.h"

namespace qx::ui {

CommandMenu::~CommandMenu() = default;

void CommandMenu::Add(std::string text, int id, bool enabled, bool checked)
{
    m_entries.push_back({std::move(text), id, enabled, checked, nullptr});
}

void CommandMenu::AddSeparator()
{
    m_entries.push_back({{}, 0, false, false, nullptr});
}

CommandMenu& CommandMenu::AddPopup(std::string text, bool enabled)
{
    // The popup lives on the heap, so the returned reference stays valid when m_entries grows and
    // moves its entries.
    m_entries.push_back({std::move(text), 0, enabled, false, std::make_unique<CommandMenu>()});
    return *m_entries.back().popup;
}

CommandMenu::Entry* CommandMenu::Find(int id)
{
    // Casting const away is allowed because this overload is called on a non-const menu.
    return const_cast<Entry*>(static_cast<const CommandMenu*>(this)->Find(id));
}

const CommandMenu::Entry* CommandMenu::Find(int id) const
{
    // Separators and popups are stored with id 0, so 0 can never name a command.
    if (id == 0)
        return nullptr;
    for (const Entry& e : m_entries) {
        if (e.popup) {
            if (const Entry* inner = e.popup->Find(id))
                return inner;
        } else if (e.id == id) {
            return &e;
        }
    }
    return nullptr;
}

bool CommandMenu::Enable(int id, bool enabled)
{
    Entry* e = Find(id);
    if (e != nullptr)
        e->enabled = enabled;
    return e != nullptr;
}

bool CommandMenu::Check(int id, bool checked)
{
    Entry* e = Find(id);
    if (e != nullptr)
        e->checked = checked;
    return e != nullptr;
}

bool CommandMenu::Remove(int id)
{
    if (id == 0)
        return false;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->popup) {
            if (it->popup->Remove(id))
                return true;
        } else if (it->id == id) {
            // Erasing invalidates the iterator, so the loop ends here; with duplicate ids only the
            // first goes.
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

bool CommandMenu::Contains(int id) const { return Find(id) != nullptr; }

bool CommandMenu::IsEnabled(int id) const
{
    const Entry* e = Find(id);
    return e != nullptr && e->enabled;
}

bool CommandMenu::IsChecked(int id) const
{
    const Entry* e = Find(id);
    return e != nullptr && e->checked;
}

// Searches this level only, by exact text; nested popups need a call on their parent.
CommandMenu* CommandMenu::FindPopup(std::string_view text)
{
    for (Entry& e : m_entries)
        if (e.popup && e.text == text)
            return e.popup.get();
    return nullptr;
}

bool CommandMenu::EnablePopup(std::string_view text, bool enabled)
{
    for (Entry& e : m_entries) {
        if (e.popup && e.text == text) {
            e.enabled = enabled;
            return true;
        }
    }
    return false;
}

// Unlike IsEnabled, this also requires each popup on the way to be enabled, as a user could not
// open a grey one.
bool CommandMenu::IsReachable(int id) const
{
    for (const Entry& e : m_entries) {
        if (e.popup) {
            if (e.enabled && e.popup->IsReachable(id))
                return true;
        } else if (e.id == id && e.enabled) {
            return true;
        }
    }
    return false;
}

// Gives the tree as one line without separators, for example "File{Open=5;Save=6[grey];}".
std::string CommandMenu::Listing() const
{
    std::string text;
    for (const Entry& e : m_entries) {
        if (e.popup) {
            text += e.text;
            if (!e.enabled)
                text += "[grey]";
            text += '{' + e.popup->Listing() + '}';
            continue;
        }
        if (e.id == 0)
            continue;
        text += e.text + '=' + std::to_string(e.id);
        if (!e.enabled)
            text += "[grey]";
        if (e.checked)
            text += "[check]";
        text += ';';
    }
    return text;
}

void CommandMenu::Fill(QMenu& menu) const
{
    for (const Entry& e : m_entries) {
        if (e.popup) {
            QMenu* sub = menu.addMenu(ToQString(e.text));
            sub->setEnabled(e.enabled);
            e.popup->Fill(*sub);
            continue;
        }
        if (e.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(ToQString(e.text));
        // The id travels in the action's data, where Track reads it back.
        action->setData(e.id);
        action->setEnabled(e.enabled);
        if (e.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

int CommandMenu::Track(QPoint globalPos, QWidget* parent) const
{
    const std::string listing = Listing();
    if (int chosen = 0; ModalHost::AnswerUnattended({ModalKind::Menu, {}, listing}, &chosen))
        return chosen;
    if (ModalHost::IsScripted()) {
        ModalAnswer answer;
        if (!ModalHost::TakeAnswer({ModalKind::Menu, {}, listing}, &answer) || answer.result == 0)
            return 0;
        // A scripted choice must be one a user could make; otherwise it is reported and counts as
        // no choice.
        if (IsReachable(answer.result))
            return answer.result;
        ModalHost::ReportFailure("scripted menu choice " + std::to_string(answer.result) +
                                 " is not an enabled entry of " + listing);
        return 0;
    }
    std::unique_ptr<QMenu> menu = CreateWindow(parent);
    QAction* chosen = menu->exec(globalPos);
    // exec returns null when the menu is dismissed without a choice.
    return chosen ? chosen->data().toInt() : 0;
}

std::unique_ptr<QMenu> CommandMenu::CreateWindow(QWidget* parent) const
{
    auto menu = std::make_unique<QMenu>(parent);
    Fill(*menu);
    return menu;
}

}  // namespace qx::ui
