/*
 * Keeps the record of start-up connections: Fill runs one and notes its name, and Unfilled
 * compares the notes with a fixed table. Names are matched as exact text, so both places must
 * spell them alike.
 */
#include "app/program/Seams.h"

namespace qx::program {

const std::vector<std::string_view>& StartupSeams()
{
    static const std::vector<std::string_view> seams{
        "CQuorvantixCommands",
        "qx::UiHooks::softkeyEnabled",
        "qx::UiHooks::accessRights",
        "qx::keypad::SetMainWindow",
        "qx::UiHooks::markAllDirty",
        "qx::UiHooks::redrawPreview",
        "qx::shell::ShellServices",
        "IComponentTextReader",
        "IMatrixInsertModeChooser",
        "CGraphPropertyContainer::SetPageFactory",
    };
    return seams;
}

void SeamBook::Fill(std::string_view name, const std::function<void()>& fill, const std::function<bool()>& probe)
{
    if (m_leaveUnfilled.count(std::string(name)) != 0)
        return;
    fill();
    // A probe that returns false leaves the name unfilled although fill has run.
    if (!probe || probe())
        m_filled.emplace(name);
}

bool SeamBook::IsFilled(std::string_view name) const
{
    return m_filled.find(name) != m_filled.end();
}

std::vector<std::string> SeamBook::Unfilled() const
{
    std::vector<std::string> unfilled;
    // Follows the table's order; names outside it are not reported.
    for (const std::string_view name : StartupSeams())
        if (!IsFilled(name))
            unfilled.emplace_back(name);
    return unfilled;
}

}  // namespace qx::program
