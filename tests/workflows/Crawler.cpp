#include "tests/workflows/Crawler.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include <algorithm>

#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editor/CGraphModel.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/shell/ShellMessages.h"
#include "platform/sys/Faults.h"
#include "uikit/IdDialog.h"
#include "uikit/ModalHost.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {

namespace {

constexpr int kRounds = 400;

bool IsTab(int id)
{
    return id == qx::shell::ID_TAB_FILE || id == qx::shell::ID_TAB_OPERATOR || id == qx::shell::ID_TAB_LAYOUT ||
           id == qx::shell::ID_TAB_CONFIG;
}

CQuorvantixUIDlg::Panel PanelOfTab(int tab)
{
    switch (tab) {
    case 1:
        return CQuorvantixUIDlg::Panel::File;
    case 2:
        return CQuorvantixUIDlg::Panel::Operator;
    case 3:
        return CQuorvantixUIDlg::Panel::Layout;
    default:
        return CQuorvantixUIDlg::Panel::Config;
    }
}

// The windows the user sees beside modal ones: the main window and the tool windows.
std::vector<QWidget*> WorkingWindows()
{
    std::vector<QWidget*> windows;
    for (QWidget* top : TopLevelWindows())
        if (top->isVisible() && !top->isModal() && top->windowType() != Qt::ToolTip &&
            top->windowType() != Qt::Popup && top->windowType() != Qt::Desktop)
            windows.push_back(top);
    return windows;
}

std::string OwnerName(const QWidget& control)
{
    const qx::ui::IdDialog* owner = qx::ui::IdDialog::OwnerOf(control);
    return owner ? ClassName(*owner) : ClassName(*control.window());
}

// The enabled entries of a menu's listing ("text=id;" each, "[grey]" after a greyed id).
std::vector<std::pair<std::string, int>> EnabledEntries(const std::string& listing)
{
    std::vector<std::pair<std::string, int>> entries;
    std::size_t at = 0;
    while (at < listing.size()) {
        const std::size_t end = listing.find(';', at);
        std::string item = listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? listing.size() : end + 1;
        if (const std::size_t brace = item.rfind('{'); brace != std::string::npos)
            item = item.substr(brace + 1);
        const std::size_t equals = item.rfind('=');
        if (equals == std::string::npos || item.find("[grey]") != std::string::npos)
            continue;
        const int id = std::atoi(item.c_str() + equals + 1);
        if (id != 0)
            entries.emplace_back(item.substr(0, equals), id);
    }
    return entries;
}

}  // namespace

Crawler::Crawler(Rig& rig) : m_rig(rig) {}

const std::map<int, std::string>& Crawler::Spared()
{
    static const std::map<int, std::string> spared{
        {CQuorvantixFileDialog::IDC_RECONNECT, "takes the controller away for the rest of the walk"},
    };
    return spared;
}

void Crawler::Run()
{
    WalkingAnswers answers([this](QWidget& dialog, const qx::ui::ModalRequest&) {
        Visit(dialog);
        m_rig.Grab("dialog-" + ClassName(dialog));
    });
    // The file manager last: its buttons change which database the other panels work on.
    for (const int tab : {2, 3, 4, 1})
        WalkPanel(tab);
}

void Crawler::WalkPanel(int tab)
{
    static constexpr int kIds[] = {0, qx::shell::ID_TAB_FILE, qx::shell::ID_TAB_OPERATOR, qx::shell::ID_TAB_LAYOUT,
                                   qx::shell::ID_TAB_CONFIG};
    if (!m_rig.Query(Control::Id(kIds[tab]).In(&m_rig.Main()))) {
        m_visited.push_back("(tab " + std::to_string(tab) + " disabled)");
        return;
    }
    m_rig.Tab(tab);
    NoteStrayWindows(tab);
    m_lastStep = "tab " + std::to_string(tab);
    // The file manager's buttons want an entry chosen first.
    if (tab == 1)
        Prepare(tab);
    for (int round = 0; round < kRounds; ++round) {
        if (m_rig.Main().GetCurrentPanel() != PanelOfTab(tab)) {
            m_rig.Tab(tab);
            NoteStrayWindows(tab);
        }
        for (QWidget* window : WorkingWindows())
            Visit(*window);
        if (!ClickNext(tab))
            return;
    }
    ADD_FAILURE() << "the walk of tab " << tab << " did not end within " << kRounds << " clicks";
}

void Crawler::NoteStrayWindows(int tab)
{
    // Only the layout editor has floating windows; on another tab they belong hidden.
    if (tab == 3)
        return;
    for (QWidget* window : WorkingWindows()) {
        if (window == &m_rig.Main())
            continue;
        const std::string line = "window " + ClassName(*window) + " stays shown on tab " + std::to_string(tab);
        if (m_strays.insert(line).second)
            qx::platform::ReportFault(line);
    }
}

void Crawler::Visit(QWidget& window)
{
    // A page is shown with the window around it; a floating tool window that the main
    // window owns is a window of its own, grabbed and checked alone.
    auto note = [this](const QWidget& w, QWidget& shown) {
        const std::string name = ClassName(w);
        if (m_seen.insert(name).second) {
            m_visited.push_back(name);
            if (onNewWindow)
                onNewWindow(shown, name, m_lastStep);
        }
    };
    note(window, window);
    for (qx::ui::IdDialog* inner : window.findChildren<qx::ui::IdDialog*>())
        if (inner->isVisible())
            note(*inner, *inner->window());
    NoteRoutes(window);
}

void Crawler::NoteRoutes(QWidget& window)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        bool number = false;
        const int id = button->objectName().toInt(&number);
        if (!number || !button->isVisible() || m_routes.count({OwnerName(*button), id}) != 0)
            continue;
        ButtonRoute route;
        if (!RouteButton(*button, route))
            continue;
        m_routes.emplace(std::make_pair(OwnerName(*button), id), route);
        for (const std::string& wrong : WrongRoutes({route}))
            ADD_FAILURE() << m_rig.Scenario() << ": " << wrong;
    }
}

bool Crawler::ClickNext(int tab)
{
    // The buttons not clicked yet, the most deeply nested first: a page's buttons before the
    // tabs that switch to the next page.
    std::vector<std::pair<int, QAbstractButton*>> candidates;
    for (QWidget* window : WorkingWindows()) {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            bool number = false;
            const int id = button->objectName().toInt(&number);
            if (!number || IsTab(id) || !button->isVisible() || !button->isEnabled() || Spared().count(id) != 0 ||
                m_clicked.count({OwnerName(*button), id}) != 0)
                continue;
            int depth = 0;
            for (const QWidget* w = button; (w = qx::ui::IdDialog::OwnerOf(*w)) != nullptr;)
                ++depth;
            candidates.emplace_back(depth, button);
        }
    }
    if (candidates.empty())
        return Prepare(tab);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QAbstractButton* button = candidates.front().second;
    const int id = button->objectName().toInt();
    const auto key = std::make_pair(OwnerName(*button), id);
    m_clicked.insert(key);
    const std::string step = key.first + "-" + std::to_string(id);
    const std::size_t modals = qx::ui::ModalHost::Log().size();
    m_lastStep = step;
    m_rig.ClickAt(button, button->rect().center(), step);
    ++m_clicks;
    // A button that offered a menu: each of its entries in turn.
    const auto& log = qx::ui::ModalHost::Log();
    for (std::size_t i = modals; i < log.size(); ++i)
        if (log[i].kind == qx::ui::ModalKind::Menu) {
            const std::string listing = log[i].text;
            ChooseMenuEntries(Control::Id(id).In(key.first), step, listing);
            break;
        }
    return true;
}

bool Crawler::Prepare(int tab)
{
    // What makes more buttons enabled and more pages shown, a stage at a time once the walk
    // has clicked everything there was: an entry chosen in each tree of the file manager; a
    // component chosen on the layout, then one of each kind drawn (its property page shows).
    const int stage = m_prepared[tab]++;
    using Palette = CGraphBitmapButtonToolbarDialog;
    struct Drawing {
        int tool;
        QPointF from, to;
    };
    // The text last: its floating editor keeps the palette hidden while it is open.
    static const Drawing kDrawings[] = {
        {Palette::IDC_BARCODE, {-25, -5}, {-5, -20}},  {Palette::IDC_IDMATRIX, {10, -5}, {25, -20}},
        {Palette::IDC_ELLIPSE, {10, 25}, {25, 15}},    {Palette::IDC_MATRIX, {-28, -22}, {-12, -28}},
        {Palette::IDC_TEXT, {-25, 25}, {-5, 15}},
    };
    switch (tab) {
    case 1:
        if (stage != 0)
            return false;
        for (const int tree : {int(CQuorvantixFileDialog::IDC_RIGHT_TREE), int(CQuorvantixFileDialog::IDC_LEFT_TREE)})
            if (m_rig.HasItem(Control::Id(tree), kJob))
                m_rig.Select(Control::Id(tree), kJob, false, "choose-" + std::string(kJob) + "-" + std::to_string(tree));
        return true;
    case 3:
        if (stage == 0 && !m_rig.Query(Control::Id(Palette::IDC_SELECT)) &&
            m_rig.Query(Control::Id(CGraphSecondToolbar::IDC_OPEN))) {
            // No job in the editor yet: the walk opens one.
            m_rig.AnswerDialog([this](QWidget&) { m_rig.Choose(Control::Id(CGraphLayoutOpenTemplateDlg::IDC_JOBS), kJob); });
            m_rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), "open-" + std::string(kJob));
            m_prepared[tab] = 0;
            return m_rig.Query(Control::Id(Palette::IDC_SELECT)) != nullptr;
        }
        if (!m_rig.Editor() || !m_rig.Query(Control::Id(Palette::IDC_SELECT)))
            return false;
        if (stage == 0) {
            m_rig.Click(Control::Id(Palette::IDC_SELECT), "select-tool");
            m_rig.ClickOnLayout({5, 2.5}, "choose-a-component");
            return true;
        }
        if (stage <= int(std::size(kDrawings))) {
            const Drawing& drawing = kDrawings[stage - 1];
            m_rig.Click(Control::Id(drawing.tool), "tool-" + std::to_string(drawing.tool));
            m_rig.DragOnLayout(drawing.from, drawing.to, "draw-" + std::to_string(drawing.tool));
            return true;
        }
        return false;
    default:
        return false;
    }
}

void Crawler::ChooseMenuEntries(const Control& button, const std::string& step, const std::string& listing)
{
    for (const auto& [text, id] : EnabledEntries(listing)) {
        if (Spared().count(id) != 0 || m_clicked.count({"menu", id}) != 0)
            continue;
        m_clicked.insert({"menu", id});
        // A modal or a panel switch may have taken the button away meanwhile.
        QWidget* target = m_rig.Query(button);
        if (!target)
            return;
        qx::ui::ModalHost::Expect(id);
        m_rig.ClickAt(target, target->rect().center(), step + "-menu-" + std::to_string(id));
        ++m_clicks;
    }
}

std::vector<ButtonRoute> Crawler::Routes() const
{
    std::vector<ButtonRoute> routes;
    for (const auto& [key, route] : m_routes)
        routes.push_back(route);
    return routes;
}

}  // namespace qx::workflow
