// The controller's frame: construction, tools, the command table with its enabling
// rules, the refresh of the surrounding windows and the small operations other parts
// call.
#include "app/editor/CGraphController.h"

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editor/CGraphComponentTextReader.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/EditorBase.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/diagram/KitCommands.h"
#include "uikit/Cursors.h"

using qx::diagram::Command;
using qx::diagram::Node;
namespace view = qx::diagram::view;

namespace {

// Whether the database client has an actual job: without one the editor shows nothing.
bool HasActualJob()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client != nullptr && client->GetActualOrder() != nullptr;
}

// The property page of a single selected component, by its type name.
int PageOf(const Node& node)
{
    struct Entry {
        const char* name;
        int page;
    };
    static constexpr Entry kPages[] = {
        {"TextComponent", IEditorWindows::kPageText},       {"PolygonComponent", IEditorWindows::kPagePolygon},
        {"RectComponent", IEditorWindows::kPageRect},       {"EllipseComponent", IEditorWindows::kPageEllipse},
        {"BBSplineComponent", IEditorWindows::kPageSpline}, {"BarcodeComponent", IEditorWindows::kPageBarcode},
        {"LogoComponent", IEditorWindows::kPageLogo},       {"MatrixComponent", IEditorWindows::kPageMatrix},
    };
    const std::string name = node.GetName();
    for (const Entry& entry : kPages) {
        if (name != entry.name)
            continue;
        if (entry.page == IEditorWindows::kPageBarcode) {
            auto* code = dynamic_cast<const CGraphBarcodeComponent*>(&node);
            const CGraphBarcodeProperties* set = code != nullptr ? code->GetSymbology() : nullptr;
            if (set != nullptr && set->GetCodeType() == 20)
                return IEditorWindows::kPageIdMatrix;
        }
        return entry.page;
    }
    return IEditorWindows::kPageGeneric;
}

// The editor's cursor pictures, registered once a window system is up; the kit's zoom
// tool shows the editor's magnifier too.
void RegisterEditorCursors()
{
    static bool registered = false;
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
        if (image.isNull())
            continue;
        const QCursor cursor(QPixmap::fromImage(image), picture.hotSpot.x(), picture.hotSpot.y());
        qx::ui::RegisterCursor(picture.id, cursor);
        if (picture.id == CGraphController::kCursorZoomTool)
            qx::ui::RegisterCursor(view::kCursorZoom, cursor);
    }
}

}  // namespace

CGraphController::CGraphController(CGraphViewport& viewport, const qx::platform::ClassFactory& factory)
    : Interaction(viewport, factory), m_viewport(viewport), m_model(viewport.GetModel()), m_classes(factory)
{
    RegisterEditorCursors();
    // Pasted and dropped text fields re-read their stored text through the editor's reader.
    if (qx::editor::GetComponentTextReader() == nullptr)
        qx::editor::RegisterComponentTextReader();
    // Logo statements without bounds take the database logo's place while an editor exists.
    if (s_nControllers++ == 0)
        CGraphComponentParser::SetLogoExtentSource(&CGraphController::GetLogoExtent);
    // While a cell is edited, a drag step that would take a component out of it is not shown.
    m_viewport.SetFeedbackChecks(
        [this](const IntRect& b, IntPoint d) {
            return !m_bConfined ||
                   (std::int64_t(b.left) + d.x >= m_rcConfine.left && std::int64_t(b.right) + d.x <= m_rcConfine.right &&
                    std::int64_t(b.top) + d.y >= m_rcConfine.top && std::int64_t(b.bottom) + d.y <= m_rcConfine.bottom);
        },
        [this](const IntRect& b, double sx, double sy, int anchor) {
            return !m_bConfined || FitsScaledIntoConfinement(b, sx, sy, anchor);
        });
    // While the marking order is shown, the panel's text of the layout is drawn over it.
    m_viewport.SetOverlaySource([this](std::string& text) {
        if (!m_bShowNumbers || m_pPanel == nullptr)
            return false;
        m_pPanel->GetSelectionText(text);
        return !text.empty();
    });
}

CGraphController::~CGraphController()
{
    m_viewport.SetFeedbackChecks({}, {});
    m_viewport.SetOverlaySource({});
    if (--s_nControllers == 0)
        CGraphComponentParser::SetLogoExtentSource(nullptr);
}

const qx::platform::ClassFactory& CGraphController::EditorClasses()
{
    static const qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::editor::RegisterEditorBaseClasses(f);
        qx::components::RegisterComponentClasses(f);
        qx::matrix::RegisterMatrixClasses(f);
        return f;
    }();
    return factory;
}

void CGraphController::SetToolMode(int mode)
{
    if (m_nToolMode == kToolMeasure)
        ToggleMeasurement();
    m_nToolMode = mode;
}

bool CGraphController::IsEditingEnabled() const
{
    if (m_pToolbar == nullptr && m_pWndPage == nullptr)
        return true;
    return (m_pToolbar != nullptr && m_pToolbar->isEnabled()) || (m_pWndPage != nullptr && m_pWndPage->isEnabled());
}

bool CGraphController::OnCommand(int id)
{
    using namespace view;
    switch (id) {
    case kIdUndo:
        OnUndo();
        return true;
    case kIdRedo:
        OnRedo();
        return true;
    case kIdCopy:
        OnCopy();
        return true;
    case kIdCut:
        OnCut();
        return true;
    case kIdClear:
        if (IsCommandEnabled(id))
            DeleteSelection();
        return true;
    case kIdPaste:
        OnPaste();
        return true;
    case kIdGroup:
        OnGroup();
        return true;
    case kIdCenterSelection:
        OnCenterSelection();
        return true;
    case kIdMeasureToggle:
        ToggleMeasurement();
        return true;
    case kIdSelectAll:
        OnSelectAll();
        return true;
    case kIdUngroup:
        if (IsCommandEnabled(id))
            OnUngroup();
        return true;
    case kIdProperties:
        UpdateEditorState();
        return true;
    case kIdZoomTool:
        StartZoomTool();
        return true;
    case kIdPolylineTool:
        if (m_nToolMode == kToolMeasure)
            ToggleMeasurement();
        SetTool(kStatePolyline);
        return true;
    case kIdSelectTool:
        m_nToolMode = kToolSelect;
        SetTool(kStateSelect);
        return true;
    case kIdMeasureTool:
        StartMeasureTool();
        return true;
    case kIdTextTool:
    case kIdRectangleTool:
    case kIdBarcodeTool:
    case kIdIdMatrixTool:
    case kIdMatrixTool: {
        static constexpr std::pair<int, int> kModes[] = {{kIdTextTool, kToolText},
                                                         {kIdRectangleTool, kToolRectangle},
                                                         {kIdBarcodeTool, kToolBarcode},
                                                         {kIdIdMatrixTool, kToolIdMatrix},
                                                         {kIdMatrixTool, kToolMatrix}};
        for (auto [command, mode] : kModes)
            if (command == id)
                SetToolMode(mode);
        SetTool(kStateRectangle);
        return true;
    }
    case kIdEllipseTool:
        SetToolMode(kToolEllipse);
        SetTool(kStateEllipse);
        return true;
    case kIdLogoTool:
        SetToolMode(kToolLogo);
        SetTool(kStatePlace);
        LoadCursor(kCursorLogoTool);
        return true;
    case kIdIndexLevels:
    case kIdTestDialog:
        return true;
    case kIdToolbarCtrlDown:
        m_bStickyTool = true;
        return true;
    case kIdToolbarCtrlUp:
        m_bStickyTool = false;
        return true;
    case kIdToFront:
        if (IsCommandEnabled(id))
            OnBringToFront();
        return true;
    case kIdToBack:
        if (IsCommandEnabled(id))
            OnSendToBack();
        return true;
    default:
        return Interaction::OnCommand(id);
    }
}

bool CGraphController::IsCommandEnabled(int id) const
{
    using namespace view;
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

void CGraphController::UpdateEditorState()
{
    if (!HasActualJob() || m_pPanel == nullptr)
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
    UpdateMatrixPropDlg();
    m_pPanel->FocusEditor();
}

void CGraphController::BeginCellEdit(CGraphMatrixComponent* matrix, std::vector<Node*>* cell, const IntRect& confine)
{
    m_bCellEdit = matrix != nullptr && cell != nullptr;
    m_pEditedMatrix = matrix;
    m_pActiveCell = cell;
    m_rcConfine = confine;
    m_bConfined = m_bCellEdit;
    m_bSnapSuspended = m_bCellEdit && m_viewport.IsSnapOn();
    if (m_bSnapSuspended)
        m_viewport.SetSnapToGrid(false);
}

void CGraphController::SetNewMarkerScale(float scale)
{
    m_fNewMarkerScale = scale;
    for (const auto& node : m_model.GetNodes())
        CGraphTemplateComponent::SetMarkerScaleRecursive(node.get(), scale);
    m_viewport.InvalidateAll();
}

void CGraphController::SetNewDrawSwitch(unsigned char on)
{
    m_bNewDrawSwitch = on;
    for (const auto& node : m_model.GetNodes())
        CGraphTemplateComponent::SetPointMarkersRecursive(node.get(), on != 0 ? 1 : 0);
    m_viewport.InvalidateAll();
}

void CGraphController::SetShowNumbers(bool on)
{
    m_bShowNumbers = on;
    int counter = 1;
    for (const auto& node : m_model.GetNodes())
        CGraphTemplateComponent::CountComponents(node.get(), counter);
    m_model.SetNumberingShown(on);
    m_viewport.InvalidateAll();
}

void CGraphController::EnableEditing(bool on)
{
    if (m_pToolbar != nullptr)
        m_pToolbar->setEnabled(on);
    if (m_pWndPage != nullptr)
        m_pWndPage->setEnabled(on);
    if (m_pPanel != nullptr)
        m_pPanel->EnableEditing(on);
}

void CGraphController::UpdateMatrixPropDlgUnits()
{
    if (m_pMatrixDlg != nullptr && m_pPanel != nullptr)
        m_pPanel->UpdateMatrixDialogUnits();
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

void CGraphController::SelectOnlyMatrix()
{
    if (m_bCellEdit)
        return;
    const NodeList& selection = GetView().GetSelection();
    auto isMatrix = [](const Node* node) {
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
    if (components.empty())
        return;
    NodeList remaining = GetView().GetSelection();
    std::erase_if(remaining, [&](Node* n) { return std::find(components.begin(), components.end(), n) != components.end(); });
    Select(remaining);
    auto command = std::make_unique<qx::diagram::DeleteCmd>(m_model);
    command->AddNodes(components);
    Execute(std::move(command));
}
