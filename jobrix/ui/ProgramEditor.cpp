/*
 * Joins a Qt window to toolkit-free models in both directions. The constructor builds menus,
 * panels and in-place editors, then hooks the models' change callbacks to the sync methods; the
 * destructor takes those hooks off again. User input goes the other way: menu items and shortcuts
 * pass through Command, which checks that the item is on and commits an open list before it calls
 * a routine. Layout runs from DoResize to the grid, the status bar and the progress bar, in that
 * order. The first activation is queued by showEvent, or held back until StartDone when the
 * program is still loading.
 */
#include "jobrix/ui/ProgramEditor.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "jobrix/JobEngine.h"
#include "jobrix/Jobrix.h"
#include "jobrix/ProgEditor.h"
#include "jobrix/ProgramShell.h"
#include "jobrix/ui/GridView.h"
#include "jobrix/ui/JobrixProgram.h"
#include "jobrix/ui/Preferences.h"
#include "jobrix/ui/Twips.h"
#include "uikit/QtText.h"

namespace qx::jobrix::ui {

using qx::ui::ToQString;
using qx::ui::ToUtf8;

namespace {

// Status panels: width (panel 1) or minimum width in twips, and how they size.
struct PanelLayout {
    int twips;
    enum Sizing { Fixed, Contents, Share } sizing;
};
// Entry i describes m_panels[i], which is panel i + 1. LayOutPanels reads this table by the
// panel's index, so the table and the panel list must keep the same length and order.
constexpr PanelLayout kPanels[] = {{800, PanelLayout::Fixed},   {2000, PanelLayout::Contents},
                                   {1500, PanelLayout::Contents}, {3200, PanelLayout::Contents},
                                   {3000, PanelLayout::Share},    {2500, PanelLayout::Share},
                                   {400, PanelLayout::Share},     {400, PanelLayout::Share}};
// 25 pixels at 96 dpi (375 × 96 / 1440).
constexpr int kStatusBarTwips = 375;
constexpr int kProgressInsetTwips = 30;
const QColor kListBack(kEditGrey.r, kEditGrey.g, kEditGrey.b);

}  // namespace

// Members are initialised in the order the class declares them, not in the order of this list. The
// declaration has to keep m_program before m_central, m_central before the widgets placed in it,
// and m_editor before m_inputText, since each is used to create the later ones.
ProgramEditor::ProgramEditor(JobrixProgram& program)
    : m_program(program),
      m_central(new QWidget(this)),
      m_editor(new GridView(program.Core().Grid(), m_central)),
      m_statusBar(new QWidget(m_central)),
      m_progress(new QProgressBar(m_central)),
      m_inputText(new QLineEdit(m_editor)),
      m_redRowTimer(new QTimer(this)),
      m_laserStatusTimer(new QTimer(this)),
      m_clockTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("ProgramEditor"));
    setWindowTitle(ToQString(program.Core().State().Caption()));
    m_central->setObjectName(QStringLiteral("ProgramEditorClient"));
    QPalette white = m_central->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_central->setPalette(white);
    m_central->setAutoFillBackground(true);
    setCentralWidget(m_central);

    // These three come before ConnectModels: it captures references to the entries of m_lists and
    // writes the first texts into m_panels, so both must be complete by then.
    BuildMenus();
    BuildStatusBar();
    BuildEditControls();
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_redRowTimer->setObjectName(QStringLiteral("RedRowTimer"));
    m_redRowTimer->setInterval(150);
    connect(m_redRowTimer, &QTimer::timeout, this, [this] { m_program.Shell().RedRowTimer(); });
    m_redRowTimer->start();
    // Nothing enables it: the laser is polled by the run engine only.
    m_laserStatusTimer->setObjectName(QStringLiteral("LaserStatusTimer"));
    // Only the interval is set here, with no start. The hook set in ConnectModels starts and stops
    // the timer as the model's enabled flag changes.
    m_laserStatusTimer->setInterval(500);
    connect(m_laserStatusTimer, &QTimer::timeout, this, [this] { m_program.Core().LaserStatusText(); });
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, [this] { UpdateClockPanels(); });
    m_clockTimer->start();

    ConnectModels();
    resize(Px(kWidthTwips), Px(kHeightTwips));
    // Uses the size just set, so the resize has to come first. At 96 dpi the window is 993 × 565
    // pixels; on a free area of 1920 × 1040 at the origin it moves to (959 - 496, 519 - 282) =
    // (463, 237).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Fills the date and time at once; the timer's first tick comes a second later.
    UpdateClockPanels();
}

ProgramEditor::~ProgramEditor() {
    // The models outlive the window: no more calls into it.
    Jobrix& core = m_program.Core();
    // The callbacks capture this window or an entry of m_lists, so one called later would reach
    // destroyed objects. A hook added to a model in ConnectModels needs its reset here as well.
    core.Grid().events.changed = nullptr;
    for (DropList* list : core.Lists().Lists()) {
        list->changed = nullptr;
        list->focusRequested = nullptr;
    }
    core.Lists().inputTextChanged = nullptr;
    ProgramState& state = core.State();
    state.menus.changed = nullptr;
    state.panels.changed = nullptr;
    state.progress.changed = nullptr;
    state.captionChanged = nullptr;
    state.laserStatusTimerChanged = nullptr;
}

// Uses the vertical resolution for widths too, so both directions scale alike.
int ProgramEditor::Px(double twips) const { return TwipsToPx(twips, logicalDpiY()); }

// ---------------------------------------------------------------------------------------------
void ProgramEditor::BuildMenus() {
    const std::vector<MenuEntry>& table = MenuTable();
    // An entry is a menu exactly when some other entry names it as its parent; otherwise it is an
    // item that runs a command.
    const auto holdsItems = [&table](std::string_view name) {
        return std::any_of(table.begin(), table.end(), [name](const MenuEntry& e) { return e.parent == name; });
    };
    for (const MenuEntry& entry : table) {
        const QString name = QString::fromLatin1(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        const QString caption = QString::fromLatin1(entry.caption.data(), static_cast<qsizetype>(entry.caption.size()));
        QAction* action = nullptr;
        if (holdsItems(entry.name)) {
            // The parent is looked up without a test, so the table must list a menu before
            // whatever sits in it. An empty parent puts a menu on the menu bar itself; a plain
            // item needs a parent that is a menu.
            QMenu* menu = entry.parent.empty() ? menuBar()->addMenu(caption)
                                               : m_menus.find(entry.parent)->second->addMenu(caption);
            menu->setObjectName(name);
            m_menus.emplace(std::string(entry.name), menu);
            action = menu->menuAction();
        } else {
            action = m_menus.find(entry.parent)->second->addAction(caption);
            if (!entry.shortcut.empty())
                action->setShortcut(QKeySequence::fromString(
                    QString::fromLatin1(entry.shortcut.data(), static_cast<qsizetype>(entry.shortcut.size()))));
            if (entry.name == "OnlineItem" || entry.name == "SimulateItem") action->setCheckable(true);
            // The lambda keeps its own copy of the name, as a string_view would depend on the
            // table's storage.
            const std::string item(entry.name);
            connect(action, &QAction::triggered, this, [this, item] { Command(item); });
        }
        action->setObjectName(name);
        // Menus are stored here as well as items, through their menu action, so SyncMenu can
        // switch a whole menu on or off. The entry must be in the map before the SyncMenu call
        // below, which finds the action by name.
        m_items.emplace(std::string(entry.name), action);
        SyncMenu(entry.name);
    }
}

void ProgramEditor::BuildStatusBar() {
    m_statusBar->setObjectName(QStringLiteral("SB"));
    // A bar of the window's own colour below the white client area, so its sunken panels show.
    QPalette bar = m_statusBar->palette();
    // Taken from the application because the bar is a child of the white client area and would
    // inherit its colour.
    bar.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    m_statusBar->setPalette(bar);
    m_statusBar->setAutoFillBackground(true);
    for (std::size_t i = 0; i < std::size(kPanels); ++i) {
        auto* panel = new QLabel(m_statusBar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setIndent(Px(45));
        // Also the store for the panel's base width: LayOutPanels reads it back from the label
        // instead of converting the twips again.
        panel->setMinimumWidth(Px(kPanels[i].twips));
        m_panels.push_back(panel);
    }
}

// Panel 1 has its width, panels 2 to 4 their minimum or what their text needs, panels 5 to 8
// their minimum and an equal share of the width left; a spring panel whose text needs more
// gets it first, as far as the width goes.
void ProgramEditor::LayOutPanels() {
    // Works in three passes: base widths, then extra room for springs whose text doesn't fit, then
    // equal shares of the rest. Only the last loop moves the labels, so it can run after every
    // text change.
    const int gap = Px(30);
    const int count = static_cast<int>(m_panels.size());
    std::vector<int> widths(m_panels.size());
    std::vector<int> deficits(m_panels.size(), 0);
    int used = gap * (count - 1);
    for (int i = 0; i < count; ++i) {
        QLabel* panel = m_panels[static_cast<std::size_t>(i)];
        const int minimum = panel->minimumWidth();
        const int needed = panel->sizeHint().width();
        int& width = widths[static_cast<std::size_t>(i)];
        switch (kPanels[i].sizing) {
            case PanelLayout::Fixed: width = minimum; break;
            case PanelLayout::Contents: width = std::max(minimum, needed); break;
            case PanelLayout::Share:
                width = minimum;
                // Remembered rather than added now, because the room left is known only once all
                // the base widths are summed.
                deficits[static_cast<std::size_t>(i)] = std::max(0, needed - minimum);
                break;
        }
        used += width;
    }
    // When the base widths alone exceed the bar, nothing is left to hand out; the panels keep
    // those widths and the last ones are cut off at the bar's right edge.
    int free = std::max(0, m_statusBar->width() - used);
    // Earlier panels are served first. With 50 pixels free and panels 5 and 6 short by 40 and 30,
    // panel 5 gets 40, panel 6 gets 10 and nothing remains to share.
    for (int i = 0; i < count && free > 0; ++i) {
        const int take = std::min(free, deficits[static_cast<std::size_t>(i)]);
        widths[static_cast<std::size_t>(i)] += take;
        free -= take;
    }
    int springs = 0;
    for (int i = 0; i < count; ++i) springs += kPanels[i].sizing == PanelLayout::Share ? 1 : 0;
    for (int i = 0, shared = 0; i < count && springs > 0; ++i) {
        if (kPanels[i].sizing != PanelLayout::Share) continue;
        // Divides what is still left by the springs still to come, so no pixel is lost to
        // rounding. 103 pixels over four springs become 25, 26, 26 and 26.
        const int share = (free - shared) / (springs--);
        widths[static_cast<std::size_t>(i)] += share;
        shared += share;
    }
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const int width = widths[static_cast<std::size_t>(i)];
        m_panels[static_cast<std::size_t>(i)]->setGeometry(x, 0, width, m_statusBar->height());
        x += width + gap;
    }
}

void ProgramEditor::BuildEditControls() {
    Jobrix& core = m_program.Core();
    const int rowHeight = Px(FlexGrid::kDefaultRowHeight);
    for (DropList* list : core.Lists().Lists()) {
        auto* combo = new QComboBox(m_editor);
        combo->setObjectName(ToQString(list->Name()));
        combo->setEditable(true);
        // Otherwise Return would add the typed text to the combo box, whose entries would then
        // differ from the model's.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(16);
        QPalette grey = combo->palette();
        grey.setColor(QPalette::Base, kListBack);
        grey.setColor(QPalette::Button, kListBack);
        combo->setPalette(grey);
        // As high as a default grid row, so that the box covers the cell it edits. SyncList keeps
        // this height and sets only position and width.
        combo->setFixedHeight(rowHeight);
        combo->hide();
        m_lists.push_back({list, combo, {}});
    }
    // A loop of its own, because the lambdas hold references to the entries: m_lists must not grow
    // after this, or a reallocation would leave them dangling.
    for (ListWidget& list : m_lists) {
        connect(list.combo, &QComboBox::editTextChanged, this, [this, &list](const QString& text) {
            // Passes on what the user types or picks. Changes that SyncList makes itself are kept
            // back, or the half-updated state of the box would overwrite the model's text.
            if (!m_syncingList) list.model->SetText(ToUtf8(text));
        });
        // Return takes the list's value into its cell, as leaving the cell does.
        connect(list.combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { CommitOpenList(); });
    }
    m_inputText->setObjectName(QStringLiteral("InputText"));
    m_inputText->setFixedHeight(rowHeight);
    m_inputText->hide();
    // textEdited comes only from the user's typing, not from setText, so SyncInputText needs no
    // guard like the one for the lists.
    connect(m_inputText, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_program.Core().Lists().InputText.text = ToUtf8(text); });
}

void ProgramEditor::ConnectModels() {
    Jobrix& core = m_program.Core();
    ProgramState& state = core.State();
    core.Grid().events.changed = [this] { m_editor->ScheduleSync(); };
    m_editor->mouseMoved = [this](double x, double y) { m_program.Editor().DoMouseMove(x, y); };
    for (ListWidget& list : m_lists) {
        list.model->changed = [this, &list] { ScheduleListSync(list); };
        // Synced at once instead of queued: the box has to be placed and visible before it can
        // take the focus.
        list.model->focusRequested = [this, &list] {
            SyncList(list);
            list.combo->setFocus();
        };
    }
    core.Lists().inputTextChanged = [this] { SyncInputText(); };
    state.menus.changed = [this](std::string_view name) { SyncMenu(name); };
    state.panels.changed = [this](int panel) { SyncPanel(panel); };
    state.progress.changed = [this] { SyncProgress(); };
    state.captionChanged = [this] { setWindowTitle(ToQString(m_program.Core().State().Caption())); };
    state.laserStatusTimerChanged = [this] {
        if (m_program.Core().State().LaserStatusTimerEnabled())
            m_laserStatusTimer->start();
        else
            m_laserStatusTimer->stop();
    };
    // The callbacks report later changes only; what the models already hold is fetched here.
    for (int panel = 1; panel <= StatusPanels::kCount; ++panel) SyncPanel(panel);
    SyncProgress();
}

// ---------------------------------------------------------------------------------------------
QComboBox* ProgramEditor::List(std::string_view name) const {
    for (const ListWidget& list : m_lists)
        if (list.model->Name() == name) return list.combo;
    return nullptr;
}

QAction* ProgramEditor::MenuItem(std::string_view name) const {
    const auto found = m_items.find(name);
    return found == m_items.end() ? nullptr : found->second;
}

void ProgramEditor::SyncMenu(std::string_view name) {
    QAction* action = MenuItem(name);
    if (!action) return;
    const MenuStates& menus = m_program.Core().State().menus;
    action->setEnabled(menus.IsEnabled(name));
    // setChecked does not emit triggered, so setting the mark from the model does not run Command
    // again.
    if (action->isCheckable()) action->setChecked(menus.IsChecked(name));
}

void ProgramEditor::ScheduleListSync(ListWidget& list) {
    // Merges a burst of model changes into one update. While one is queued, further changes return
    // here, and the queued call reads the model's state when it runs.
    if (list.pending) return;
    list.pending = true;
    // Bound to this window, so a call still queued when the window is destroyed is dropped.
    QMetaObject::invokeMethod(this, [this, &list] { SyncList(list); }, Qt::QueuedConnection);
}

// The combo box as its list model says: entries, text, selection, whether and where it shows.
void ProgramEditor::SyncList(ListWidget& list) {
    // Cleared before the model is read, so a change that arrives during the update queues another
    // one.
    list.pending = false;
    const DropList& model = *list.model;
    QComboBox& combo = *list.combo;
    m_syncingList = true;
    // Compared with the copy of what was last filled in, as refilling the box would also reset its
    // selection and text.
    if (list.entries != model.Entries()) {
        QStringList items;
        items.reserve(static_cast<qsizetype>(model.Entries().size()));
        for (const std::string& entry : model.Entries()) items << ToQString(entry);
        combo.clear();
        combo.addItems(items);
        list.entries = model.Entries();
    }
    // The index goes before the text: selecting an entry replaces the edit text, and the model's
    // text may differ from that entry.
    if (combo.currentIndex() != model.ListIndex()) combo.setCurrentIndex(model.ListIndex());
    const QString text = ToQString(model.Text());
    // Text that already agrees is left alone, which keeps the cursor in its place while the user
    // types.
    if (combo.currentText() != text) combo.setEditText(text);
    const EditPlacement& at = model.Placement();
    const int frame = m_editor->frameWidth();
    // Placements count from inside the grid's frame, child widgets from its outer edge, hence the
    // added frame width.
    combo.setGeometry(frame + Px(at.left), frame + Px(at.top), Px(at.width), combo.height());
    combo.setVisible(model.Visible());
    if (model.Visible()) combo.raise();
    m_syncingList = false;
}

void ProgramEditor::SyncInputText() {
    const TextBoxModel& model = m_program.Core().Lists().InputText;
    const int frame = m_editor->frameWidth();
    m_inputText->setText(ToQString(model.text));
    m_inputText->setGeometry(frame + Px(model.placement.left), frame + Px(model.placement.top), Px(model.placement.width),
                             m_inputText->height());
    m_inputText->setVisible(model.visible);
}

void ProgramEditor::SyncPanel(int panel) {
    // Panels count from 1. Numbers outside the row are ignored.
    if (panel < 1 || panel > static_cast<int>(m_panels.size())) return;
    m_panels[static_cast<std::size_t>(panel - 1)]->setText(ToQString(m_program.Core().State().panels.Text(panel)));
    LayOutPanels();
}

void ProgramEditor::SyncProgress() {
    const ProgressModel& progress = m_program.Core().State().progress;
    // An upper end of at least 1, because Qt shows a moving busy bar for the range 0 to 0. The
    // value is clamped since setValue ignores one out of range: a maximum of 0 and a value of 5
    // give range 0 to 1, value 1.
    m_progress->setRange(0, std::max(progress.Max(), 1));
    m_progress->setValue(std::clamp(progress.Value(), 0, std::max(progress.Max(), 1)));
}

// Panels 7 and 8: the date and the time, kept current.
void ProgramEditor::UpdateClockPanels() {
    const DateTime now = m_program.Clock().now();
    const QLocale locale;
    // Written straight to the labels, not through the panel model. A SyncPanel for 7 or 8 would
    // replace the text until the next tick.
    m_panels[6]->setText(locale.toString(QDate(now.year, now.month, now.day), QLocale::ShortFormat));
    m_panels[7]->setText(locale.toString(QTime(now.hour, now.minute, now.second), QLocale::ShortFormat));
    LayOutPanels();
}

// ---------------------------------------------------------------------------------------------
void ProgramEditor::SetUpEditorWindow() {
    Jobrix& core = m_program.Core();
    // The status bar goes first: PlaceProgress reads its geometry and the width that panel 1 got
    // from the layout.
    PlaceStatusBar();
    PlaceProgress();
    // Row numbers right, names left, numbers and keywords centred; the rest as the grid's
    // default.
    FlexGrid& grid = core.Grid();
    grid.SetColAlignment(kColNumber, 7);
    for (const int col : {kColTemplate, kColLayer, kColParameter, kColConfiguration}) grid.SetColAlignment(col, 1);
    for (const int col : {kColIndex, kColRepeat, kColDelay}) grid.SetColAlignment(col, 4);
    core.State().busy = false;
    core.State().closingRequested = false;
}

void ProgramEditor::PlaceStatusBar() {
    const int height = Px(kStatusBarTwips);
    m_statusBar->setGeometry(0, m_central->height() - height, m_central->width(), height);
    LayOutPanels();
}

// Over panel 1: top and left 30 twips into the status bar, its height less 30 twips.
void ProgramEditor::PlaceProgress() {
    const QRect bar = m_statusBar->geometry();
    const int inset = Px(kProgressInsetTwips);
    // The progress bar is a sibling of the status bar, so both share the same coordinates. At 96
    // dpi a bar of 25 pixels gives an inset of 2 and a height of 23, which ends level with the
    // bar's lower edge.
    m_progress->setGeometry(bar.left() + inset, bar.top() + inset, m_panels[0]->width(), bar.height() - inset);
    m_progress->raise();
}

void ProgramEditor::DoResize() {
    if (isMinimized()) return;
    const int dpi = logicalDpiY();
    const double width = PxToTwips(this->width(), dpi), height = PxToTwips(this->height(), dpi);
    // Measured from the window, not the client area. At 96 dpi a window 565 pixels high is 8475
    // twips, and less 900 that leaves 505 pixels for the grid. The lower limit of 0 matters for
    // windows under 60 pixels high.
    m_editor->setGeometry(0, 0, std::max(0, Px(width - 100)), std::max(0, Px(height - 900)));
    PlaceStatusBar();
    PlaceProgress();
}

void ProgramEditor::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    DoResize();
}

// ---------------------------------------------------------------------------------------------
void ProgramEditor::Activate() { m_program.Shell().Activate(); }

void ProgramEditor::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    DoResize();
    // Later shows, such as the one in SetWindowTopmost, lay the window out again but do not count
    // as a first activation.
    if (m_shown) return;
    m_shown = true;
    // The first activation (the command line's options among others), once the window is up
    // and the start is done.
    if (m_program.Loading()) {
        // Shown while the connect waits: it says so in its status bar and takes no commands yet.
        m_activationDue = true;
        menuBar()->setEnabled(false);
        m_editor->setEnabled(false);
        return;
    }
    // Queued, so that the activation runs from the event loop after this show event has been
    // handled.
    QMetaObject::invokeMethod(this, [this] { Activate(); }, Qt::QueuedConnection);
}

void ProgramEditor::StartDone() {
    // Reads and clears the flag in one step, so the delayed activation happens once. If the window
    // was not shown during the load, nothing is due and showEvent queues the activation itself.
    if (!std::exchange(m_activationDue, false)) return;
    menuBar()->setEnabled(true);
    m_editor->setEnabled(true);
    QMetaObject::invokeMethod(this, [this] { Activate(); }, Qt::QueuedConnection);
}

// Only the focus coming back from the Preferences dialog activates the window again (message
// boxes and other programs do not).
void ProgramEditor::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // DoResize does nothing while the window is minimised, so the layout is brought up to date
    // when its state changes.
    if (event->type() == QEvent::WindowStateChange) DoResize();
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !m_preferencesWasActive) return;
    // Used up by this activation; the next one needs the Preferences dialog to have been active
    // again.
    m_preferencesWasActive = false;
    QMetaObject::invokeMethod(this, [this] { Activate(); }, Qt::QueuedConnection);
}

void ProgramEditor::closeEvent(QCloseEvent* event) {
    // Comes before CanClose so that the check sees the job with the value of the open list. Once
    // the program has ended, both the commit and the check are skipped and the close is accepted.
    if (!m_program.Ended()) CommitOpenList();
    if (m_program.Ended() || m_program.Shell().CanClose()) {
        event->accept();
        m_program.PreferencesDialog().hide();
        m_program.End(0);
        return;
    }
    event->ignore();
}

void ProgramEditor::SetWindowTopmost(int mode) {
    const bool visible = isVisible();
    // Read before the flag changes, because setWindowFlag hides the window and may move it.
    const QRect geometry = this->geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, mode == 0);
    // A change of the flags takes the window down; it comes back where it was.
    setGeometry(geometry);
    if (visible) show();
}

// ---------------------------------------------------------------------------------------------
// An item works only when it and every menu it sits in are on: the shortcuts of a menu that a
// run switched off must do nothing either.
bool ProgramEditor::ItemIsOn(std::string_view name) const {
    const MenuStates& menus = m_program.Core().State().menus;
    const std::vector<MenuEntry>& table = MenuTable();
    // Climbs from the item through its parents until the empty parent of a top-level menu. One
    // disabled step is enough to make the item off, and so is a name that the table lacks.
    while (!name.empty()) {
        if (!menus.IsEnabled(name)) return false;
        const auto entry = std::find_if(table.begin(), table.end(), [name](const MenuEntry& e) { return e.name == name; });
        if (entry == table.end()) return false;
        name = entry->parent;
    }
    return true;
}

// What the open list shows is what the user sees in the cell: a command that reads, writes or
// leaves the job takes it into the cell first, as leaving the cell would.
void ProgramEditor::CommitOpenList() {
    Jobrix& core = m_program.Core();
    // Looks at the current column only; columns without a list give null. A hidden list is not
    // being edited, so the cell is left as it is.
    const DropList* list = core.Lists().ForColumn(core.Grid().Col());
    if (list && list->Visible()) m_program.Editor().DoLeaveCell();
}

void ProgramEditor::Command(std::string_view item) {
    if (!ItemIsOn(item)) {
        // Qt has already flipped the mark of a checkable item when it reports the choice; this
        // sets it back to the model's.
        SyncMenu(item);
        return;
    }
    CommitOpenList();
    Jobrix& core = m_program.Core();
    ProgEditor& editor = m_program.Editor();
    if (item == "NewItem") {
        core.NewJob();
    } else if (item == "ExportWordItem") {
        core.ExportJobXml();
    } else if (item == "ImportXMLItem") {
        core.ImportJobXml("");
    } else if (item == "PeferencesItem") {
        Preferences& preferences = m_program.PreferencesDialog();
        // Filled from the job settings before it shows. If the dialog is already open, this
        // refills it, and the calls below bring it to the front.
        preferences.ShowPreferences();
        preferences.show();
        preferences.raise();
        preferences.activateWindow();
    } else if (item == "ExitMenuItem") {
        // Goes through closeEvent, so leaving by the menu meets the same CanClose check as closing
        // the window.
        close();
    } else if (item == "CopyItem") {
        editor.CopyRows();
    } else if (item == "CutItem") {
        editor.CutRows();
    } else if (item == "PasteItem") {
        editor.PasteRows();
    } else if (item == "InsertLineAboveItem") {
        editor.InsertLineAbove();
    } else if (item == "InsertLineBelowItem") {
        editor.InsertLineBelow();
    } else if (item == "DeleteItem") {
        editor.DeleteRows();
    } else if (item == "StartItem") {
        m_program.Engine().RunJob();
    } else if (item == "StopItem") {
        m_program.Engine().StopJob();
    } else if (item == "OnlineItem") {
        m_program.Shell().OnlineClicked();
    } else if (item == "ResyncItem") {
        core.Resync();
    } else if (item == "SimulateItem") {
        MenuStates& menus = core.State().menus;
        // Flips the mark in the model, which the SyncMenu call at the end then copies to the menu.
        menus.Check("SimulateItem", !menus.IsChecked("SimulateItem"));
    }
    // The check marks are the model's, not Qt's own toggle.
    SyncMenu(item);
}

}  // namespace qx::jobrix::ui
