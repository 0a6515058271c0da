// The controller's frame: construction of its parts, the command table with its
// enabling rules, the refresh of the surrounding windows, the small operations other
// parts call, and the kit's overrides that land in the parts.
#include "app/editor/CGraphController.h"

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editor/CGraphComponentTextReader.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/ContextMenus.h"
#include "app/editor/ComponentKinds.h"
#include "app/editor/CreationTools.h"
#include "app/editor/DisplaySwitches.h"
#include "app/editor/EditCommands.h"
#include "app/editor/EditorClipboard.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editor/MeasureTool.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/EditorBase.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"

#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "platform/diagram/KitCommands.h"
#include "uikit/Cursors.h"

using qx::diagram::Command;
using qx::diagram::Node;
namespace view = qx::diagram::view;

namespace {

// Whether the database client has an actual job: without one the editor shows nothing.
bool HasActualJob(const CGraphModel& model) { return model.GetServices()->database.GetActualOrder() != nullptr; }

// The property page of a single selected component: its kind's; the general page for
// groups and nodes of no kind.
int PageOf(const Node& node)
{
    const qx::editor::ComponentKind* kind = qx::editor::KindOf(node);
    return kind != nullptr ? kind->page : IEditorWindows::kPageGeneric;
}

// The editor's cursor pictures, registered once a window system is up; the kit's zoom
// tool shows the editor's magnifier too.
void RegisterEditorCursors()
{
    static bool registered = false;
    // The flag is set only past this test, so a controller made without a GUI application does not
    // use up the registration; a later one tries again. A plain QCoreApplication counts as no
    // window system.
    if (registered || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    registered = true;
    struct Picture {
        int id;
        QPoint hotSpot;
    };
    static constexpr Picture kPictures[] = {{CGraphController::kCursorZoomTool, {11, 11}},
                                            {CGraphController::kCursorLogoTool, {10, 10}},
                                            {CGraphController::kCursorMeasureTool, {10, 10}}};
    for (const Picture& picture : kPictures) {
        const QImage image(QStringLiteral(":/cursors/%1.xpm").arg(picture.id));
        // A picture that does not load is skipped alone; the other cursors are still registered.
        if (image.isNull())
            continue;
        const QCursor cursor(QPixmap::fromImage(image), picture.hotSpot.x(), picture.hotSpot.y());
        qx::ui::RegisterCursor(picture.id, cursor);
        if (picture.id == CGraphController::kCursorZoomTool)
            qx::ui::RegisterCursor(view::kCursorZoom, cursor);
    }
}

}  // namespace

// Members are built in the order the class declares them, so the model and viewport references are
// ready for the display switches. The parts from the cells on receive a controller that is still
// being built: their constructors may keep the reference, but must not reach for parts declared
// after them.
CGraphController::CGraphController(CGraphViewport& viewport, const qx::platform::ClassFactory& factory)
    : Interaction(viewport, factory),
      m_viewport(viewport),
      m_model(viewport.GetModel()),
      m_pDisplay(std::make_unique<CDisplaySwitches>(m_model, viewport)),
      m_pCells(std::make_unique<CMatrixCellEdit>(*this)),
      m_pCommands(std::make_unique<CEditCommands>(*this)),
      m_pTools(std::make_unique<CCreationTools>(*this)),
      m_pClipboard(std::make_unique<CEditorClipboard>(*this, factory)),
      m_pMenus(std::make_unique<CContextMenus>(*this)),
      m_pMeasure(std::make_unique<CMeasureTool>(*this))
{
    RegisterEditorCursors();
    // Pasted and dropped text fields re-read their stored text through the editor's reader.
    if (qx::editor::GetComponentTextReader() == nullptr)
        qx::editor::RegisterComponentTextReader();
    // While a cell is edited, a drag step that would take a component out of it is not shown.
    m_viewport.SetFeedbackChecks(
        [this](const IntRect& b, IntPoint d) {
            // The rectangle's edges count as inside. With a confinement from 0 to 100 and a
            // component from 80 to 95, a step of 5 ends exactly at 100 and is shown, while a step
            // of 6 ends at 101 and is not. The sums are made in 64 bits so that large coordinates
            // cannot overflow.
            const IntRect* confine = m_pCells->GetConfinement();
            return confine == nullptr ||
                   (std::int64_t(b.left) + d.x >= confine->left && std::int64_t(b.right) + d.x <= confine->right &&
                    std::int64_t(b.top) + d.y >= confine->top && std::int64_t(b.bottom) + d.y <= confine->bottom);
        },
        [this](const IntRect& b, double sx, double sy, int anchor) {
            // Without a confinement rectangle each scaling step is shown; the fit is only worked
            // out when there is one.
            return !m_pCells->HasConfinementRect() || m_pCells->FitsScaledIntoConfinement(b, sx, sy, anchor);
        });
    // While the marking order is shown, the panel's text of the layout is drawn over it.
    m_viewport.SetOverlaySource([this](std::string& text) {
        // The panel is set after construction and may be absent, so it is tested at each call.
        // False, also for an empty text, means there is nothing to draw.
        if (!m_pDisplay->IsShowingNumbers() || m_pPanel == nullptr)
            return false;
        m_pPanel->GetSelectionText(text);
        return !text.empty();
    });
}

CGraphController::~CGraphController()
{
    // Both callbacks hold this controller's address while the viewport is only referenced, so they
    // are taken back here. The destructor's body runs before the parts are destroyed, so no
    // callback can reach a part that is already gone.
    m_viewport.SetFeedbackChecks({}, {});
    m_viewport.SetOverlaySource({});
}

const qx::platform::ClassFactory& CGraphController::EditorClasses()
{
    // Built once, at the first call. If the check inside throws, the static stays uninitialised
    // and the next call builds and checks again.
    static const qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::editor::RegisterEditorBaseClasses(f);
        qx::components::RegisterComponentClasses(f);
        qx::matrix::RegisterMatrixClasses(f);
        // A kind whose record the clipboard cannot make would throw at each copy of one.
        for (const qx::editor::ComponentKind& kind : qx::editor::ComponentKinds())
            if (f.Find(kind.archiveClass) == nullptr)
                throw std::logic_error("the editor's classes lack the record of the kind " + std::string(kind.typeName));
        return f;
    }();
    return factory;
}

bool CGraphController::IsEditingEnabled() const
{
    if (m_pToolbar == nullptr && m_pWndPage == nullptr)
        return true;
    // One enabled window is enough. Qt also reports a widget as disabled when its parent is, so
    // disabling an enclosing window counts here too.
    return (m_pToolbar != nullptr && m_pToolbar->isEnabled()) || (m_pWndPage != nullptr && m_pWndPage->isEnabled());
}

// A command is offered in turn to the content edited in place, the table below, the creation tools
// and finally the kit. True means handled, and a command that is refused because it is disabled
// counts as handled too, so it does not travel on to the kit.
bool CGraphController::OnCommand(int id)
{
    using namespace view;
    // While a content is edited in place its characters take the edit commands, never the
    // layout's components (the toolbar's cut once cut the component under the text).
    if (m_bInPlaceEdit && IsInPlaceCommand(id)) {
        // When the panel is missing or does not take the command, the edit in place is ended and
        // control goes on into the switch: the same undo or paste then acts on the layout, without
        // a second key press.
        if (m_pPanel != nullptr && m_pPanel->RunInPlaceCommand(id))
            return true;
        // The edit window went without its page hearing of it: the layout is back.
        EndInPlaceEdit();
    }
    switch (id) {
    case kIdUndo:
        m_pCommands->OnUndo();
        return true;
    case kIdRedo:
        m_pCommands->OnRedo();
        return true;
    case kIdCopy:
        m_pClipboard->OnCopy();
        return true;
    case kIdCut:
        m_pClipboard->OnCut();
        return true;
    case kIdClear:
        // The rule is asked here as well as by the menus, since a command can arrive by a route
        // that did not check it. Ungroup, to front and to back do the same.
        if (IsCommandEnabled(id))
            DeleteSelection();
        return true;
    case kIdPaste:
        m_pClipboard->OnPaste();
        return true;
    case kIdGroup:
        m_pCommands->OnGroup();
        return true;
    case kIdCenterSelection:
        m_pCommands->OnCenterSelection();
        return true;
    case kIdMeasureToggle:
        m_pMeasure->ToggleMeasurement();
        return true;
    case kIdSelectAll:
        OnSelectAll();
        return true;
    case kIdUngroup:
        if (IsCommandEnabled(id))
            m_pCommands->OnUngroup();
        return true;
    case kIdProperties:
        UpdateEditorState();
        return true;
    case kIdZoomTool:
        StartZoomTool();
        return true;
    case kIdSelectTool:
        // Two states have to change together: the program's tool mode, held by the creation tools,
        // and the kit's own tool state.
        m_pTools->SwitchMode(kToolSelect);
        SetTool(kStateSelect);
        return true;
    case kIdMeasureTool:
        m_pMeasure->StartMeasureTool();
        return true;
    // Accepted without effect, which keeps these ids from reaching the tools and the kit.
    case kIdIndexLevels:
    case kIdTestDialog:
        return true;
    // The pair follows the Ctrl key on the tool bar: the tool is sticky from the down command
    // until the up command.
    case kIdToolbarCtrlDown:
        m_pTools->SetStickyTool(true);
        return true;
    case kIdToolbarCtrlUp:
        m_pTools->SetStickyTool(false);
        return true;
    case kIdToFront:
        if (IsCommandEnabled(id))
            m_pCommands->OnBringToFront();
        return true;
    case kIdToBack:
        if (IsCommandEnabled(id))
            m_pCommands->OnSendToBack();
        return true;
    default:
        // The creation tools see the id before the kit does, so an id they start a tool for does
        // not get to the kit's table.
        if (m_pTools->StartTool(id))
            return true;
        return Interaction::OnCommand(id);
    }
}

bool CGraphController::IsCommandEnabled(int id) const
{
    using namespace view;
    // During an edit in place the panel alone decides on these commands; only a state above zero
    // enables, and without a panel they are disabled.
    if (m_bInPlaceEdit && IsInPlaceCommand(id))
        return m_pPanel != nullptr && m_pPanel->InPlaceCommandState(id) > 0;
    const std::size_t selected = GetView().GetSelection().size();
    switch (id) {
    case kIdUndo:
    case kIdRedo:
    case kIdCopy:
    case kIdCut:
    case kIdClear:
    case kIdPaste:
    case kIdUngroup:
        return Interaction::IsCommandEnabled(id);
    // Grouping needs two components, the stacking order just one: with a single component
    // selected, to front is enabled and group is not.
    case kIdGroup:
        return selected >= 2;
    case kIdToFront:
    case kIdToBack:
        return selected >= 1;
    default:
        // The program's own ids have no rule.
        return true;
    }
}

// Three cases choose the page: the zoom tool, exactly one selected component, and none or several.
// Without a job or a panel nothing at all is refreshed, the matrix dialogs and the focus included.
// The shared steps at the end run for each of the three cases, with the focus last, after the
// pages and dialogs have been touched.
void CGraphController::UpdateEditorState()
{
    if (!HasActualJob(m_model) || m_pPanel == nullptr)
        return;
    if (State() == view::kStateZoomReady || State() == view::kStateZoomDrag) {
        m_pPanel->ShowPropertyContainer(m_nPageShowCmd);
        m_pPanel->SelectPage(IEditorWindows::kPageZoom);
        m_pPanel->SetComponent(nullptr);
    } else {
        m_pPanel->SetViewport(&m_viewport);
        m_pPanel->ShowPropertyContainer(m_nPageShowCmd);
        const NodeList& selection = GetView().GetSelection();
        if (selection.size() != 1) {
            // Several components give the selection page the model but no single component; an
            // empty selection leaves the panel's model as it was.
            if (!selection.empty())
                m_pPanel->SetModel(&m_model);
            m_pPanel->SelectPage(IEditorWindows::kPageSelection);
            m_pPanel->SetComponent(nullptr);
        } else {
            m_pPanel->SetModel(&m_model);
            m_pPanel->SelectPage(PageOf(*selection.front()));
            m_pPanel->SetComponent(selection.front());
        }
    }
    m_pPanel->RefreshMatrixDialog();
    m_pCells->UpdateMatrixPropDlg();
    m_pPanel->FocusEditor();
}

Command* CGraphController::Execute(std::unique_ptr<Command> command)
{
    if (command == nullptr)
        return nullptr;
    // The plain pointer is taken before the command is moved into the model, as it is needed for
    // the notification and the return value. After success the model's side owns the command;
    // callers only borrow the pointer.
    Command* raw = command.get();
    // A command that cannot be undone runs directly and is freed on return. Null therefore does
    // not prove failure: such a command gives null after a successful run too.
    if (!raw->IsUndoable()) {
        if (!raw->Execute())
            return nullptr;
        OnCommandExecuted(*raw);
        return nullptr;  // not kept: nothing to hand back
    }
    // Do hands a failed command back, and it is destroyed with this statement. The plain pointer
    // dangles from then on, so the function must leave without using it.
    if (m_model.Do(std::move(command)) != nullptr)
        return nullptr;  // failed: the returned command is freed here
    OnCommandExecuted(*raw);
    return raw;
}

void CGraphController::DeleteSelection()
{
    // A copy, because Select({}) below changes the view's selection while the nodes are still
    // needed for the command.
    NodeList selection = GetView().GetSelection();
    // The cell being edited keeps a list of node pointers of its own; the deleted ones are taken
    // out of it before the command removes them from the model.
    if (m_pCells->IsCellEditing() && m_pCells->GetActiveCell() != nullptr)
        for (Node* node : selection)
            std::erase(*m_pCells->GetActiveCell(), node);
    if (!selection.empty()) {
        // The selection is emptied first, so that it holds no node that the command takes out of
        // the model.
        Select({});
        auto command = std::make_unique<qx::diagram::DeleteCmd>(m_model);
        command->AddNodes(selection);
        Execute(std::move(command));
    }
    UpdateEditorState();
}

void CGraphController::BeginInPlaceEdit()
{
    // The layout and the pages rest while the content is typed; the toolbar stays, its
    // edit commands now the content's.
    m_bInPlaceEdit = true;
    if (m_pWndPage != nullptr)
        m_pWndPage->setEnabled(false);
    if (m_pPanel != nullptr) {
        m_pPanel->EnableEditing(false);
        m_pPanel->InPlaceEditChanged();
    }
}

void CGraphController::EndInPlaceEdit()
{
    // The flag has to fall before the call: EnableEditing(true) returns early while it is set, and
    // the page and panel would stay disabled.
    m_bInPlaceEdit = false;
    EnableEditing(true);
    if (m_pPanel != nullptr)
        m_pPanel->InPlaceEditChanged();
}

bool CGraphController::IsInPlaceCommand(int id)
{
    using namespace view;
    return id == kIdUndo || id == kIdRedo || id == kIdCopy || id == kIdCut || id == kIdPaste;
}

void CGraphController::EnableEditing(bool on)
{
    // The tool bar follows each call, even during an edit in place. If a message box appears
    // during such an edit, the call with false disables everything, and the call with true
    // afterwards brings back only the tool bar.
    if (m_pToolbar != nullptr)
        m_pToolbar->setEnabled(on);
    // Back from a dialog over an edit in place: the page and the layout rest on.
    if (on && m_bInPlaceEdit)
        return;
    if (m_pWndPage != nullptr)
        m_pWndPage->setEnabled(on);
    if (m_pPanel != nullptr)
        m_pPanel->EnableEditing(on);
}

void CGraphController::MessageBoxWhileDisabled(const std::u16string& text)
{
    EnableEditing(false);
    UniMessageBox(text, 0);
    EnableEditing(true);
}

void CGraphController::SelectComponents(const NodeList& components)
{
    if (State() != view::kStateSelect)
        SetTool(view::kStateSelect);
    Select(components);
}

// Selects the layout's matrix if there is exactly one. One matrix among three texts gets selected;
// with two matrices, or none, the selection stays as it is. It also does nothing while a cell is
// edited or when a matrix is already the sole selection.
void CGraphController::SelectOnlyMatrix()
{
    if (m_pCells->IsCellEditing())
        return;
    const NodeList& selection = GetView().GetSelection();
    auto isMatrix = [](const Node* node) {
        // The cast yields null for a null pointer and for nodes that are not template components,
        // so both simply count as no matrix.
        auto* component = dynamic_cast<const CGraphTemplateComponent*>(node);
        return component != nullptr && component->IsMatrix();
    };
    if (selection.size() == 1 && isMatrix(selection.front()))
        return;
    Node* matrix = nullptr;
    for (const auto& node : m_model.GetNodes()) {
        if (!isMatrix(node.get()))
            continue;
        if (matrix != nullptr)
            return;  // two or more: nothing
        matrix = node.get();
    }
    if (matrix != nullptr)
        SelectComponents({matrix});
}

CGraphController::NodeList CGraphController::GetComponentsOfLayer(int layerId, bool anyChild) const
{
    return m_model.GetComponentsOfLayer(layerId, anyChild);
}

int CGraphController::CountComponentsOnLayer(int layerId) const { return m_model.CountComponentsOnLayer(layerId); }

CGraphController::NodeList CGraphController::CollectLayerComponents(int layerId)
{
    return m_model.GetComponentsOfLayer(layerId, false);
}

void CGraphController::DeleteComponents(const NodeList& components)
{
    // An empty list ends here, so no empty delete command is run.
    if (components.empty())
        return;
    // Only the deleted components leave the selection: with A, B and C selected, deleting B keeps
    // A and C selected. This happens before the command, while the nodes are still in the model.
    NodeList remaining = GetView().GetSelection();
    std::erase_if(remaining, [&](Node* n) { return std::find(components.begin(), components.end(), n) != components.end(); });
    Select(remaining);
    auto command = std::make_unique<qx::diagram::DeleteCmd>(m_model);
    command->AddNodes(components);
    Execute(std::move(command));
}

bool CGraphController::CreateMoveCommand(double dx, double dy)
{
    // The edit commands return the command, the kit wants a yes or no: null becomes false. The
    // rotate and scale overrides below translate in the same way, and all three act on the current
    // selection.
    return m_pCommands->CreateMoveCommand(GetView().GetSelection(), dx, dy) != nullptr;
}

bool CGraphController::CreateRotateCommand(int tenths, qx::diagram::PointF centre)
{
    return m_pCommands->CreateRotateCommand(GetView().GetSelection(), tenths, centre) != nullptr;
}

bool CGraphController::CreateScaleCommand(double sx, double sy, int anchor)
{
    return m_pCommands->CreateScaleCommand(GetView().GetSelection(), sx, sy, anchor) != nullptr;
}

bool CGraphController::CreateGroupCommand() { return m_pCommands->CreateGroupCommand(); }

bool CGraphController::CreateUngroupCommand() { return m_pCommands->CreateUngroupCommand(); }

bool CGraphController::InsertComponent(std::unique_ptr<Node> component)
{
    return m_pCommands->InsertComponent(std::move(component));
}

bool CGraphController::InsertComponents(std::vector<std::unique_ptr<Node>> components, int mode)
{
    return m_pCommands->InsertComponents(std::move(components), mode);
}

void CGraphController::OnRectangleDrawn(const IntRect& kitRect)
{
    IntRect rect = kitRect;
    // The kit's rectangle is kept when the pointer was released inside the confinement. Outside
    // it, GetDragRect works the rectangle out again from the last inside point; if that fails too,
    // the tools receive an empty rectangle, not the one that reaches out of the cell.
    if (m_pCells->IsOutsideConfinement(m_ptMove) && !GetDragRect(m_ptLastInside, rect))
        rect = {0, 0, 0, 0};
    m_pTools->CreateInRect(rect);
}

void CGraphController::OnEllipseDrawn(const IntRect& kitRect)
{
    IntRect rect = kitRect;
    // The same fallback as for rectangles, so both shapes end at the same point when released
    // outside the cell.
    if (m_pCells->IsOutsideConfinement(m_ptMove) && !GetDragRect(m_ptLastInside, rect))
        rect = {0, 0, 0, 0};
    m_pTools->CreateEllipse(rect);
}

void CGraphController::OnRectangleClick(IntPoint at) { m_pTools->OnRectangleClick(at); }

void CGraphController::OnEllipseClick(IntPoint at) { m_pTools->OnEllipseClick(at); }

void CGraphController::OnPolylineDoubleClick(const std::vector<IntPoint>& points)
{
    m_pTools->OnPolylineDoubleClick(points);
}

void CGraphController::OnCurveDoubleClick(const std::vector<IntPoint>& points) { m_pTools->OnCurveDoubleClick(points); }

void CGraphController::OnPlaceClick(QPoint point) { m_pTools->OnPlaceClick(point); }

void CGraphController::OnSelectDoubleClick(QPoint point) { m_pCells->OnSelectDoubleClick(point); }

void CGraphController::OnContextMenu(QPoint point) { m_pMenus->OnContextMenu(point); }

bool CGraphController::ReadClipboard(view::ClipboardContent& content)
{
    // The rule is brought up to date before the kit reads, because components may be made from the
    // clipboard's text during that read.
    m_pClipboard->UpdateUidRule();
    return Interaction::ReadClipboard(content);
}

std::unique_ptr<Node> CGraphController::CreateTextComponent(const std::string& text)
{
    return m_pClipboard->MakeTextComponent(text);
}

void CGraphController::StartDragDrop(QPoint point)
{
    // A copy, since a drop back into this editor can change the selection while the drag is still
    // running.
    const NodeList dragged = GetView().GetSelection();
    if (dragged.empty())
        return;
    m_pClipboard->UpdateUidRule();
    auto* drag = new QDrag(QGuiApplication::instance());
    // The drag origin is where the drag began: a drop puts that point under the pointer.
    drag->setMimeData(MakeDragData(IsCaptured() ? GetPressPoint() : GetView().DPtoLP(point)).release());
    const Qt::DropAction action = ExecDrag(*drag, Qt::CopyAction | Qt::MoveAction);
    // The drag takes over the mouse, so the gesture that began it may not see its button release
    // and is ended here.
    EndGesture();
    // Freed later by the event loop, not within the call that has just run the drag.
    drag->deleteLater();
    if (action == Qt::MoveAction) {
        // Moved to another target: the dragged components go, in one undoable step.
        NodeList present;
        // Nodes that left the model during the drag are passed over. If none are left, no command
        // is made and the undo history gains no empty step.
        for (Node* node : dragged)
            if (m_model.IndexOf(node) >= 0)
                present.push_back(node);
        if (!present.empty()) {
            Select({});
            auto command = std::make_unique<qx::diagram::DeleteCmd>(m_model);
            command->AddNodes(present);
            Execute(std::move(command));
        }
    }
    // Reached after a copied or cancelled drag too, so the pages are refreshed whatever the
    // outcome.
    UpdateEditorState();
    if (m_pDisplay->IsShowingNumbers())
        GetView().InvalidateAll();
}

bool CGraphController::Drop(const QMimeData& data, QPoint point)
{
    m_pClipboard->UpdateUidRule();
    // Each exception type is caught, not just the reader's: Qt does not support exceptions passing
    // through its event handlers. The caller sees a failed drop as false.
    try {
        return Interaction::Drop(data, point);
    } catch (...) {
        // A component text that does not read: nothing is inserted.
        return false;
    }
}
