/*
 * Collects entries in order and lets Track turn them into one choice. Track asks the ModalHost
 * first and builds a real QMenu only when neither an unattended nor a scripted answer applies, so
 * scripts and users choose from the same entries.
 */
#include "platform/ui/CommandMenu.h"

#include <QMenu>

#include "platform/ui/ModalHost.h"
#include "platform/ui/QtText.h"

namespace qx::ui {

void CommandMenu::Add(std::string text, int id, bool enabled)
{
    m_entries.push_back({std::move(text), id, enabled});
}

void CommandMenu::AddSeparator()
{
    // Id 0 is the separator mark, so a command added with id 0 would be drawn as one too.
    m_entries.push_back({{}, 0, false});
}

int CommandMenu::Track(QPoint globalPos, QWidget* parent) const
{
    // Copy with id 3, a separator and Paste with id 4 give "Copy=3;Paste=4;"; disabled entries are
    // listed as well.
    const auto listing = [this] {
        std::string text;
        for (const Entry& e : m_entries)
            if (e.id != 0)
                text += e.text + '=' + std::to_string(e.id) + ';';
        return text;
    };
    if (int chosen = 0; ModalHost::AnswerUnattended({ModalKind::Menu, {}, listing()}, &chosen))
        return chosen;
    if (ModalHost::IsScripted()) {
        ModalAnswer answer;
        if (!ModalHost::TakeAnswer({ModalKind::Menu, {}, listing()}, &answer) || answer.result == 0)
            return 0;
        // A user could not pick a disabled entry, so a script may not either.
        for (const Entry& e : m_entries)
            if (e.id == answer.result && e.enabled)
                return e.id;
        ModalHost::ReportFailure("scripted menu choice " + std::to_string(answer.result) +
                                 " is not an enabled entry of " + listing());
        return 0;
    }
    QMenu menu(parent);
    for (const Entry& e : m_entries) {
        if (e.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(ToQString(e.text));
        action->setData(e.id);
        action->setEnabled(e.enabled);
    }
    QAction* chosen = menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

}  // namespace qx::ui
