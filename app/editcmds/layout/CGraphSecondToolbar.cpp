/*
 * Runs the layout editor's floating button bar: copy, cut, paste, undo, redo, grouping, stacking
 * order and centring, plus creating, opening, saving and printing templates. One table ties a
 * button id to its tip, command number and bitmaps; buttons with a command number are passed to
 * the controller, the others start flows here. Refresh derives the enabled states afresh from the
 * database client, controller, clipboard and selection, and runs after forwarded commands and on
 * showing. The template flows first settle unsaved changes and a running laser job, then change
 * the database, then let the editor reload. The layout editor has to be set before the flows can
 * do anything, and the controller is taken from it.
 */
#include "app/editcmds/layout/CGraphSecondToolbar.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <algorithm>

#include "app/configbase/CApplyWarningDialog.h"
#include "app/editcmds/EditorServices.h"
#include "app/editcmds/ILayoutEditor.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutNewTemplateDlg.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/EditorBarBitmaps.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editor/CGraphController.h"
#include "app/editor/IEditorWindows.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/shell/AppServices.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "controls/tooltip/CGraphToolTipCtrl.h"
#include "core/persist/CPerDatabase.h"
#include "diagramview/KitClipboard.h"
#include "platform/diagram/History.h"
#include "platform/diagram/Node.h"
#include "uikit/CommandMenu.h"
#include "uikit/DeviceContext.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/WaitCursor.h"

using qx::appui::DialogItem;
using qx::editcmds::CBitmapButton;
using Toolbar = CGraphSecondToolbar;

namespace {

QWidget* MakeBarButton(QWidget* dialog) { return new CBitmapButton(dialog); }

// Buttons sit on a 25-unit pitch starting at 3, in dialog units: slot 0 is at x = 3, slot 4 at
// 103, and slot 13 (print) at 328, each 24 wide. Inserting a button means renumbering the slots
// after it.
#define QX_BAR(id, slot) {id, MakeBarButton, 3 + 25 * (slot), 3, 24, 22, 0}
constexpr DialogItem kToolbarItems[] = {
    QX_BAR(Toolbar::IDC_COPY, 0),    QX_BAR(Toolbar::IDC_CUT, 1),     QX_BAR(Toolbar::IDC_PASTE, 2),
    QX_BAR(Toolbar::IDC_UNDO, 3),    QX_BAR(Toolbar::IDC_REDO, 4),    QX_BAR(Toolbar::IDC_GROUP, 5),
    QX_BAR(Toolbar::IDC_UNGROUP, 6), QX_BAR(Toolbar::IDC_FRONT, 7),   QX_BAR(Toolbar::IDC_BACK, 8),
    QX_BAR(Toolbar::IDC_CENTER, 9),  QX_BAR(Toolbar::IDC_NEW, 10),    QX_BAR(Toolbar::IDC_OPEN, 11),
    QX_BAR(Toolbar::IDC_SAVE, 12),   QX_BAR(Toolbar::IDC_PRINT, 13),  {Toolbar::IDC_HIDE, MakeBarButton, 351, 1, 7, 7, 0},
};
#undef QX_BAR
constexpr qx::appui::DialogTemplate kToolbarTemplate{0, 359, 28, kToolbarItems, "MS Shell Dlg", 8};

// These numbers go unchanged to the controller's OnCommand, and the edit ones also to the panel's
// InPlaceCommandState, so they must match what both understand.
constexpr int kCopy = 57634, kCut = 57635, kPaste = 57637, kUndo = 57643, kRedo = 57644, kGroup = 44536,
              kUngroup = 44550, kFront = 44533, kBack = 44507, kCenter = 48510;

// Each row holds the button id, the tip's text id, the controller command and four bitmap ids. A
// tip of 0 adds no tip; a command of 0 means the button is handled by a case in OnCommand and not
// by OnForward. A new button needs a row here and an item in kToolbarItems.
const std::array<Toolbar::Button, 15> kToolbarButtons{{
    {Toolbar::IDC_COPY, 16085, kCopy, {17518, 17377, 17376, 17392}},
    {Toolbar::IDC_CUT, 16086, kCut, {17517, 17375, 17374, 17393}},
    {Toolbar::IDC_PASTE, 16087, kPaste, {17519, 17379, 17378, 17394}},
    {Toolbar::IDC_UNDO, 16088, kUndo, {17521, 17381, 17380, 17395}},
    {Toolbar::IDC_REDO, 16089, kRedo, {17523, 17383, 17382, 17396}},
    {Toolbar::IDC_GROUP, 16090, kGroup, {17522, 17385, 17384, 17397}},
    {Toolbar::IDC_UNGROUP, 16091, kUngroup, {17524, 17387, 17386, 17398}},
    {Toolbar::IDC_FRONT, 16092, kFront, {17525, 17389, 17388, 17399}},
    {Toolbar::IDC_BACK, 16093, kBack, {17526, 17391, 17390, 17401}},
    {Toolbar::IDC_CENTER, 16147, kCenter, {17428, 17430, 17429, 17431}},
    {Toolbar::IDC_NEW, 16127, 0, {17419, 17417, 17418, 17618}},
    {Toolbar::IDC_OPEN, 16128, 0, {17416, 17414, 17415, 17437}},
    {Toolbar::IDC_SAVE, 16129, 0, {17329, 17327, 17328, 17438}},
    {Toolbar::IDC_PRINT, 0, 0, {17520, 17373, 17372, 17565}},
    {Toolbar::IDC_HIDE, 0, 0, {17317, 17310, 0, 0}},
}};

// Returns null for an id outside the table, so callers test the result before reading the command.
const Toolbar::Button* FindButton(int id)
{
    for (const auto& b : kToolbarButtons)
        if (b.id == id)
            return &b;
    return nullptr;
}

// A non-null result also proves that services is non-null, because it points into that object;
// GuardLaser relies on this when it reads Services() after testing only the client.
CDatabaseClient* Client(const qx::shell::AppServices* services)
{
    return services != nullptr ? &services->database : nullptr;
}

// The result can be null even with services present, when the database client has no file manager.
qx::IFileManager* Files(const qx::shell::AppServices* services)
{
    return services != nullptr ? services->database.GetFileManager() : nullptr;
}

void MarkAll(const qx::shell::AppServices* services, int bits)
{
    if (services != nullptr)
        services->dirtyFlags.MarkAll(bits);
}

}  // namespace

const std::array<Toolbar::Button, 15>& Toolbar::Buttons() { return kToolbarButtons; }

Toolbar::CGraphSecondToolbar(QWidget* parent) : CUnicodeDialog(kToolbarTemplate, parent, true)
{
    qx::editcmds::EnsureEditorBarBitmaps();
    // The window has no frame and so no title bar to drag; the mouse handlers at the end of the
    // file do the moving.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setObjectName(QString::number(kTemplateId));
    // The template's size is in dialog units, so it is converted to pixels before the resize.
    resize(DluX(kToolbarTemplate.cx), DluY(kToolbarTemplate.cy));
}

// The controller keeps a plain pointer to the toolbar. It is cleared only if it still names this
// one, so a toolbar registered later stays linked. The controller must still exist at this point.
Toolbar::~CGraphSecondToolbar()
{
    if (m_pController != nullptr && m_pController->GetToolbar() == this)
        m_pController->SetToolbar(nullptr);
    m_wndToolTip.reset();
}

CBitmapButton* Toolbar::GetButton(int id) const { return Item<CBitmapButton>(id); }

bool Toolbar::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // A tool window: the editor stays usable beside it.
    SetEditorLock(false);
    // The tip control is created before the loop because the loop registers the buttons with it.
    m_wndToolTip = std::make_unique<CGraphToolTipCtrl>(true);
    for (const Button& b : kToolbarButtons) {
        CBitmapButton* button = GetButton(b.id);
        if (button == nullptr)
            continue;
        button->LoadBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3]);
        // Qt's own tip is emptied so that only m_wndToolTip supplies tip text for the button.
        button->setToolTip(QString());
        if (b.tooltip != 0)
            m_wndToolTip->AddTool(button, b.tooltip);
    }
    // The print button has no tip; screen readers name it by the catalogue's "Drucken".
    if (CBitmapButton* print = GetButton(IDC_PRINT))
        print->setAccessibleName(QString::fromStdString(qx::appui::LoadText(16175)));
    // The layout editor has to be set before the dialog is initialised for the controller to be
    // linked here; Refresh can still fetch a missing controller later.
    if (m_pLayoutEditor != nullptr)
        m_pController = m_pLayoutEditor->GetController();
    // The controller's link lets the selection page enable the save button.
    if (m_pController != nullptr)
        m_pController->SetToolbar(this);
    Refresh();
    return true;
}

void Toolbar::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    // Selection, clipboard and current order may have changed while the bar was hidden, so the
    // states are computed again on every showing.
    Refresh();
}

void Toolbar::closeEvent(QCloseEvent* event)
{
    // Closing hides the editor's toolbar window; the toolbar lives on.
    event->ignore();
    // With an editor present, hiding goes through ShowEditorWindow, the same path as the hide
    // button, so the editor takes part in the change.
    if (m_pLayoutEditor != nullptr)
        m_pLayoutEditor->ShowEditorWindow(0);
    else
        hide();
}

// --- states ------------------------------------------------------------------------------------

bool Toolbar::HasOrders() const
{
    // Missing services, database or category all count as having no orders. Only the category's
    // existence is tested, not whether it holds entries.
    CDatabaseClient* client = Client(Services());
    CPerDatabase* database = client != nullptr ? client->GetDatabase() : nullptr;
    return database != nullptr && database->GetCategory("Order") != nullptr;
}

void Toolbar::Refresh()
{
    // The editor may not have had a controller when the dialog was initialised, so it is asked
    // again. Without one, the button states stay as they are.
    if (m_pController == nullptr && m_pLayoutEditor != nullptr)
        m_pController = m_pLayoutEditor->GetController();
    if (m_pController == nullptr)
        return;
    // Later calls override earlier ones for the same button, so the order of the blocks below
    // matters: the general rule comes first and the restrictions follow.
    auto enable = [this](int id, bool on) {
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(on);
    };
    // The hide button keeps its place in both tables but is made invisible on each refresh that
    // has a controller.
    if (QWidget* hide = GetDlgItem(IDC_HIDE))
        hide->hide();
    const bool orders = HasOrders();
    const bool cellEdit = m_pController->Cells().IsCellEditing();
    // Without orders there is nothing to open, save or print, yet a first template can still be
    // created, so New stays enabled. During a matrix cell edit New is disabled as well.
    if (!orders || cellEdit) {
        for (int id : {IDC_SAVE, IDC_OPEN, IDC_PRINT})
            enable(id, false);
        enable(IDC_NEW, !cellEdit);
    } else {
        for (int id : {IDC_SAVE, IDC_OPEN, IDC_PRINT, IDC_NEW})
            enable(id, true);
    }
    CDatabaseClient* client = Client(Services());
    const bool actualOrder = client != nullptr && client->GetActualOrder() != nullptr;
    // Orders may exist without one being current. Then Open and New keep their state, while Save
    // and Print have nothing to work on.
    if (!actualOrder) {
        enable(IDC_SAVE, false);
        enable(IDC_PRINT, false);
    }
    // This disables the whole Save button, and with it the "save as" entry, which is reached
    // through the same menu.
    if (client != nullptr && !client->IsActualTemplateEditable())
        enable(IDC_SAVE, false);

    if (m_pController->IsInPlaceEditing()) {
        // A text's or a code's content is typed: the edit commands are its characters', the
        // others rest until the edit ends.
        for (const Button& button : kToolbarButtons)
            if (button.id != IDC_HIDE)
                enable(button.id, false);
        if (const IEditorWindows* panel = m_pController->GetPanel())
            for (const int id : {IDC_COPY, IDC_CUT, IDC_PASTE, IDC_UNDO, IDC_REDO})
                if (const Button* button = FindButton(id))
                    enable(id, panel->InPlaceCommandState(button->command) > 0);
        // Returning here keeps the selection-based rules below from overwriting the states just
        // taken from the in-place editor.
        return;
    }
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    // Only content in the diagram kit's own clipboard format can be pasted into the layout; plain
    // text, for example, leaves the button disabled.
    enable(IDC_PASTE, actualOrder && data != nullptr && data->hasFormat(qx::diagram::view::kKitMimeType));
    const auto& selection = m_pController->GetView().GetSelection();
    const std::size_t n = selection.size();
    enable(IDC_COPY, n > 0);
    enable(IDC_CUT, n > 0);
    enable(IDC_CENTER, n > 0 && !cellEdit);
    // Grouping needs at least two components. Ungrouping needs exactly one that is itself a group;
    // the count is tested first because front() on an empty selection is undefined.
    enable(IDC_GROUP, n > 1);
    enable(IDC_UNGROUP, n == 1 && selection.front()->IsGroup());
    enable(IDC_FRONT, n > 0);
    enable(IDC_BACK, n > 0);
    // The active log: the cell's while a matrix cell is edited.
    qx::diagram::History& history = m_pController->GetModel().GetHistory();
    enable(IDC_UNDO, !history.GetUndoList().empty());
    enable(IDC_REDO, !history.GetRedoList().empty());
}

// --- commands ----------------------------------------------------------------------------------

void Toolbar::OnForward(int buttonId)
{
    const Button* button = FindButton(buttonId);
    if (button == nullptr || button->command == 0 || m_pController == nullptr)
        return;
    // Paste shows the wait cursor until the controller returns; the object's scope ends it,
    // whichever way the branch is left.
    if (button->command == kPaste) {
        qx::ui::WaitCursor wait;
        m_pController->OnCommand(button->command);
    } else {
        m_pController->OnCommand(button->command);
    }
    // The command may have changed the selection or the undo lists, on which most of the states
    // depend.
    Refresh();
}

bool Toolbar::OnCommand(int id)
{
    switch (id) {
    case IDC_NEW:
        OnNewTemplate();
        return true;
    case IDC_OPEN:
        OnOpenTemplate();
        return true;
    case IDC_SAVE:
        OnSaveMenu();
        return true;
    case IDC_PRINT:
        OnPrintMenu();
        return true;
    case IDC_HIDE:
        if (m_pLayoutEditor != nullptr)
            m_pLayoutEditor->ShowEditorWindow(0);
        return true;
    default:
        // Buttons without a case above are looked up in the table. An id that is unknown or has no
        // command goes to the base dialog, which decides whether it was handled.
        if (const Button* button = FindButton(id); button != nullptr && button->command != 0) {
            OnForward(id);
            return true;
        }
        return CUnicodeDialog::OnCommand(id);
    }
}

int Toolbar::TrackMenu(int buttonId, int first, int second)
{
    qx::ui::CommandMenu menu;
    menu.Add(qx::appui::LoadText(first), first);
    menu.Add(qx::appui::LoadText(second), second);
    QWidget* button = GetDlgItem(buttonId);
    // The menu opens at the button's lower left corner in screen coordinates, or at the toolbar's
    // own corner when the button is missing.
    const QPoint at = button != nullptr ? button->mapToGlobal(QPoint(0, button->height())) : mapToGlobal(QPoint());
    return menu.Track(at, this);
}

void Toolbar::AutoSave()
{
    if (qx::IFileManager* files = Files(Services()))
        files->AutoSave(true);
}

// --- the template flows ------------------------------------------------------------------------

bool Toolbar::GuardLaser(const std::string& job)
{
    // False tells the caller to give up its change. The user is asked only when the client is
    // online and the laser is marking the very job named here; in every other case the change goes
    // ahead without a question.
    CDatabaseClient* client = Client(Services());
    if (client == nullptr || !client->IsOnline())
        return true;
    CLaserStatus* laser = &Services()->laserStatus;
    std::string marking;
    if (laser == nullptr || !laser->IsMarkingActive() || !laser->GetActualJob(marking) || marking != job)
        return true;
    CApplyWarningDialog warning(this);
    if (warning.DoModal() != qx::ui::IDOK)
        return false;
    // The laser is stopped only after the user agreed, and before the caller touches the job;
    // cancelling leaves the marking running.
    laser->StopLaser();
    return true;
}

bool Toolbar::KeepChanges(bool forNew, bool& storedSomething, bool& pendingLost)
{
    // False is returned only when the user refuses to stop the laser. Declining to store still
    // returns true, with storedSomething false, and the flow goes on without the changes.
    storedSomething = false;
    pendingLost = false;
    if (m_pLayoutEditor == nullptr)
        return true;
    bool autoSaved = false;
    if (m_pLayoutEditor->IsNewTemplate()) {
        // The editor asks whether to keep the new template; No drops it.
        storedSomething = m_pLayoutEditor->StoreTemplate(autoSaved, false);
        // A pending template that was not stored is gone. The caller has to reload the editor if
        // its own flow then ends without putting another template in place.
        pendingLost = !storedSomething;
        if (forNew && storedSomething && !autoSaved)
            AutoSave();
        return true;
    }
    CDatabaseClient* client = Client(Services());
    // Changes to a template that may not be edited are not offered for storing, and an unchanged
    // one raises no question.
    if (!m_pLayoutEditor->IsTemplateChanged() || client == nullptr || !client->IsActualTemplateEditable())
        return true;
    if (UniMessageBoxId(kAskStoreChanges, qx::ui::MB_YESNO) != qx::ui::IDYES)
        return true;
    if (!GuardLaser(client->GetActualJobName()))
        return false;
    storedSomething = m_pLayoutEditor->StoreTemplate(autoSaved, true);
    // When opening, the database is saved after each store; when creating, only if StoreTemplate
    // did not report having done so.
    if (!forNew || !autoSaved)
        AutoSave();
    return true;
}

void Toolbar::OnNewTemplate()
{
    if (m_pLayoutEditor == nullptr)
        return;
    if (!m_pLayoutEditor->IsLaserConnected()) {
        UniMessageBoxId(kNoConnectionTemplates, qx::ui::MB_OK);
        return;
    }
    bool stored = false, pendingLost = false;
    if (KeepChanges(true, stored, pendingLost)) {
        const bool done = RunCreateFlow(CreateMode::New, kCreateTitle);
        // The pending template was dropped and the create flow returned false, so the editor
        // reloads to leave the dropped one.
        if (pendingLost && !done)
            m_pLayoutEditor->ReloadTemplate();
    }
    Refresh();
}

void Toolbar::OnOpenTemplate()
{
    // Services must exist here because the open dialog below takes the client by reference.
    if (m_pLayoutEditor == nullptr || Services() == nullptr)
        return;
    if (!m_pLayoutEditor->IsLaserConnected()) {
        UniMessageBoxId(kNoConnectionTemplates, qx::ui::MB_OK);
        return;
    }
    bool stored = false, pendingLost = false;
    if (!KeepChanges(false, stored, pendingLost)) {
        Refresh();
        return;
    }
    // After a successful store the check is skipped; otherwise a database without orders has
    // nothing to list in the dialog.
    if (!stored && !HasOrders()) {
        Refresh();
        return;
    }
    CGraphLayoutOpenTemplateDlg dialog(*Client(Services()), this);
    if (dialog.DoModal() == qx::ui::IDOK) {
        qx::ui::WaitCursor wait;
        // The actual-job flag is raised before the reload, once the dialog has confirmed a choice.
        MarkAll(Services(), kFlagActualJob);
        m_pLayoutEditor->ReloadTemplate();
    } else if (pendingLost) {
        m_pLayoutEditor->ReloadTemplate();
    }
    Refresh();
}

void Toolbar::OnSaveMenu()
{
    if (m_pLayoutEditor == nullptr)
        return;
    if (!m_pLayoutEditor->IsLaserConnected()) {
        UniMessageBoxId(kNoConnectionData, qx::ui::MB_OK);
        return;
    }
    // A result other than the two save commands, as when the menu is dismissed, passes through
    // OnSaveCommand without effect.
    OnSaveCommand(TrackMenu(IDC_SAVE, kCmdSave, kCmdSaveAs));
}

void Toolbar::OnSaveCommand(int command)
{
    if (m_pLayoutEditor == nullptr)
        return;
    CDatabaseClient* client = Client(Services());
    if (command == kCmdSave) {
        // Without a client GuardLaser returns true at once, so the name passed in that case plays
        // no part.
        if (!GuardLaser(client != nullptr ? client->GetActualJobName() : std::string()))
            return;
        bool autoSaved = false;
        {
            qx::ui::WaitCursor wait;
            m_pLayoutEditor->StoreTemplate(autoSaved, true);
        }
        if (!autoSaved)
            AutoSave();
    } else if (command == kCmdSaveAs) {
        // The flow's return value is not enough here, since it is also true on paths that stored
        // nothing; only this flag tells whether the copy exists.
        bool created = false;
        RunCreateFlow(CreateMode::SaveAs, kSaveAsTitle, &created);
        // Only a layout that was stored counts as unchanged: after a cancelled save the
        // edits must still be offered for storing.
        if (created)
            m_pLayoutEditor->SetLayerList();
        Refresh();
        if (created)
            if (qx::IFileManager* files = Files(Services()))
                files->RefreshDatabaseTree(client == nullptr || !client->IsOnline());
        AutoSave();
    }
}

// Asks for a name, settles conflicts, creates the job and makes it current. False means the dialog
// was cancelled, the laser was kept running or the layout could not be parsed. True does not prove
// that a job was made: it is also returned when overwriting is declined or CreateJob fails.
// Callers that need to know pass created.
bool Toolbar::RunCreateFlow(CreateMode mode, unsigned titleId, bool* created)
{
    // Cleared first, so that each early return below leaves it false.
    if (created != nullptr)
        *created = false;
    CDatabaseClient* client = Client(Services());
    CGraphLayoutNewTemplateDlg dialog(this);
    dialog.SetCaption(qx::appui::LoadTextW(titleId));
    if (mode == CreateMode::SaveAs && client != nullptr)
        dialog.SetName(client->GetActualJobName());
    if (dialog.DoModal() != qx::ui::IDOK)
        return false;
    const std::string name = dialog.GetName();
    // The check uses the chosen name, not the current job's: choosing the name of the job being
    // marked would replace it under the laser.
    if (!GuardLaser(name))
        return false;

    bool overwrite = false;
    CPerDatabase* database = client != nullptr ? client->GetDatabase() : nullptr;
    if (database != nullptr && client->GetDatabaseControl()) {
        // The flag is used again after creation: a replaced job is neither marked as a new
        // template nor announced through NotifyTemplateChanged.
        overwrite = database->GetEntry("Order", name.c_str()) != nullptr;
        // Only the pending new template itself is replaced without asking; any other job
        // of that name is the user's to give up.
        const bool ownPending = m_pLayoutEditor != nullptr && m_pLayoutEditor->IsNewTemplate() &&
                                name == client->GetActualJobName();
        if (overwrite && !ownPending) {
            const std::string question =
                qx::appui::FormatText(static_cast<int>(kAlreadyExists), qx::appui::LoadText(kTemplateWord), name);
            if (UniMessageBox(QString::fromStdString(question).toStdU16String(), qx::ui::MB_OKCANCEL) != qx::ui::IDOK)
                return true;
        }
    }
    if (client == nullptr)
        return true;

    // Declared outside the block because CreateJob needs them after the wait cursor has ended. For
    // a new template text stays empty, so only a copy carries a layout.
    std::string parameterSet, config, text;
    {
        qx::ui::WaitCursor wait;
        if (mode == CreateMode::New) {
            parameterSet = CDatabaseClient::GetDefaultParameterSetName();
            config = CDatabaseClient::GetDefaultConfigName();
        } else {
            config = client->GetActualJobConfig();
            parameterSet = client->GetActualJobParameterSet();
            if (parameterSet.empty())
                parameterSet = CDatabaseClient::GetDefaultParameterSetName();
            // A fresh copy of the layout: read back without component ids and written anew.
            std::string raw;
            if (m_pLayoutEditor != nullptr)
                m_pLayoutEditor->GetTemplateText(raw);
            // The parser is given a pointer into raw, so raw is declared before it and must stay
            // unchanged while parsing.
            CGraphComponentParser parser(raw.c_str(), static_cast<int>(raw.size()));
            if (m_pController != nullptr)
                parser.SetFontPool(m_pController->GetModel().GetFontPool());
            // Has to be set before Parse, as it governs how the component ids are read.
            parser.ToggleIgnoreUids();
            try {
                parser.Parse();
            } catch (const CParser::Exception&) {
                // A failed parse may leave components behind, so they are freed here just as on
                // the normal path, and nothing has been written to the database yet.
                parser.ReleaseLists();
                parser.DeleteComponents();
                return false;
            }
            if (m_pLayoutEditor != nullptr)
                m_pLayoutEditor->GetParsedTemplateText(parser, text);
            // The components are deleted only after text has been built from them.
            parser.ReleaseLists();
            parser.DeleteComponents();
        }
    }
    if (!client->CreateJob(name, parameterSet, config, text))
        return true;
    // The new job becomes the current one before the editor reloads, so that the reload finds it
    // under this name.
    client->SetActualJobName(name);
    MarkAll(Services(), kFlagContent);
    if (m_pLayoutEditor != nullptr) {
        // Only a newly created name counts as pending, which later lets KeepChanges ask whether to
        // keep it. The mark is set before the reload.
        if (mode == CreateMode::New && !overwrite)
            m_pLayoutEditor->SetNewTemplate(true);
        m_pLayoutEditor->ReloadTemplate();
    }
    if (mode == CreateMode::SaveAs && !overwrite)
        client->NotifyTemplateChanged(name);
    MarkAll(Services(), kFlagTemplateCreated);
    if (m_pController != nullptr) {
        // The rectangle is only an output argument and is not read afterwards; the call is made
        // for its effect on the viewport.
        qx::diagram::IntRect field{};
        m_pController->GetViewport().UpdateMarkingField(field);
    }
    if (qx::IFileManager* files = Files(Services()))
        files->OnObjectChanged("Template", name);
    if (created != nullptr)
        *created = true;
    return true;
}

// --- printing ----------------------------------------------------------------------------------

void Toolbar::OnPrintMenu()
{
    const int command = TrackMenu(IDC_PRINT, kCmdPrintAll, kCmdPrintVisible);
    if (command == kCmdPrintAll || command == kCmdPrintVisible)
        RunPrint(command);
}

void Toolbar::RunPrint(int command)
{
    if (m_pController == nullptr)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QCoreApplication::applicationName());
    QPrintDialog dialog(&printer, this);
    // Selection, page range and current page are switched off because PrintLayout draws a single
    // page whose content was already chosen in the menu.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    const qx::ui::ModalRequest request{qx::ui::ModalKind::Dialog, "", "QPrintDialog"};
    // The modal host may end the dialog with a button id, which is translated into Qt's own
    // accepted or rejected result.
    const int result = qx::ui::ModalHost::RunDialog(dialog, request, [&dialog](int id) {
        dialog.done(id == qx::ui::IDOK ? QDialog::Accepted : QDialog::Rejected);
    });
    if (result != qx::ui::IDOK)
        return;
    PrintLayout(printer, m_pController->GetViewport(), command);
}

// Draws the visible part or the bounds of all nodes onto one page. Returns false without drawing
// when the layout has no nodes, the device has no size or no painter is available.
bool Toolbar::PrintLayout(QPaintDevice& device, CGraphViewport& viewport, int command)
{
    qx::diagram::IntRect area{};
    if (command == kCmdPrintVisible) {
        area = viewport.GetVisibleRect();
    } else {
        // The first node sets the area instead of being merged into the zero rectangle. Nodes
        // spanning x 100 to 200 and 150 to 400 give 100 to 400; merged with zeros, the left edge
        // would wrongly be 0.
        bool any = false;
        for (const auto& node : viewport.GetModel().GetNodes()) {
            const qx::diagram::IntRect b = node->GetBounds();
            if (!any) {
                area = b;
                any = true;
                continue;
            }
            area.left = std::min(area.left, b.left);
            area.top = std::min(area.top, b.top);
            area.right = std::max(area.right, b.right);
            area.bottom = std::max(area.bottom, b.bottom);
        }
        if (!any)
            return false;
    }
    // A line or a point still gets a scale: its flat side counts as one unit.
    const int width = std::max(area.right - area.left, 1);
    const int height = std::max(area.bottom - area.top, 1);
    if (device.width() <= 0 || device.height() <= 0)
        return false;
    qx::ui::DeviceContext dc(device);
    if (dc.Painter() == nullptr)
        return false;
    // Isotropic: the area's larger extent meets the page's edges, y grows upward; the
    // last pixel row and column take the outline of the far edges.
    dc.SetMapMode(qx::ui::MM_ISOTROPIC);
    // The area's bottom holds its largest y and maps to the top of the page. With an area of 200
    // by 100 from the origin and a device of 1001 by 1001 pixels, the scale is the smaller of 5
    // and 10: y = 100 lands on row 0, y = 0 on row 500, and x = 200 on column 1000.
    dc.SetWindowOrg(area.left, area.bottom);
    // As in GDI, the isotropic mode wants the window extent before the viewport extent, which is
    // then fitted to one common scale.
    dc.SetWindowExt(width, height);
    dc.SetViewportOrg(0, 0);
    dc.SetViewportExt(std::max(device.width() - 1, 1), -std::max(device.height() - 1, 1));
    // The field area is painted first so that the components lie on top of it.
    viewport.PaintFieldArea(dc);
    viewport.DrawComponentsTo(dc, nullptr);
    return true;
}

// --- moving ------------------------------------------------------------------------------------

void Toolbar::BeginDrag(QPoint globalPos)
{
    m_bDragging = true;
    // Keeps the distance from the window's corner to the pointer. Pressed at (110, 60) with the
    // window at (100, 50), it is (10, 10); moving the pointer to (160, 90) then asks for the
    // corner at (150, 80).
    m_ptDragStart = globalPos - pos();
    // The grab keeps the move and release events coming when the pointer runs ahead of this small
    // window; EndDrag gives it back.
    grabMouse(Qt::SizeAllCursor);
}

void Toolbar::DragTo(QPoint globalPos)
{
    if (!m_bDragging)
        return;
    const QPoint target = globalPos - m_ptDragStart;
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // A place that is not allowed is skipped and the window stays where it is. Since the target
    // comes from the pointer's absolute position, the bar catches up at the next allowed one.
    if (CGraphBitmapButtonToolbarDialog::IsPlaceAllowed(target, size(), work))
        move(target);
}

void Toolbar::EndDrag()
{
    // Releases the mouse only if BeginDrag grabbed it, so a release without a drag has no effect.
    if (!m_bDragging)
        return;
    m_bDragging = false;
    releaseMouse();
}

void Toolbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        BeginDrag(event->globalPosition().toPoint());
    CUnicodeDialog::mousePressEvent(event);
}

void Toolbar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        setCursor(Qt::SizeAllCursor);
    // Called for each move; DragTo itself returns when no drag is running.
    DragTo(event->globalPosition().toPoint());
    CUnicodeDialog::mouseMoveEvent(event);
}

void Toolbar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag();
    CUnicodeDialog::mouseReleaseEvent(event);
}
