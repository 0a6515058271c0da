// The remote executor's requests to the layout editor panel (user messages 1285-1347):
// the arguments come in the executor's request record, the result is the message's.
// The layer requests work on the template in the editor or on any other of the database.
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphParseObjectLists.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/ILayerComponents.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorpanel/CEditorRequests.h"

#include "app/editorpanel/CEditorToolWindows.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/editorpanel/internal/PanelHelpers.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/LayerStatements.h"
#include "platform/automation/DispatchDriver.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"

using Dlg = CLayoutEditGraphDialog;
using qx::diagram::IntRect;
using qx::diagram::Node;
using namespace qx::shell;
using qx::editorpanel::ActualOrder;

namespace {

// These repeat the panel's own codes under short names, so a result from the panel's methods can
// be handed on as the answer to a message without translation.
constexpr auto kOk = Dlg::kOk;
constexpr auto kFailed = Dlg::kFailed;
constexpr auto kBadText = Dlg::kBadText;
constexpr auto kBadSelection = Dlg::kBadSelection;
constexpr auto kNoLayer = Dlg::kNoLayer;
constexpr auto kNoParameterSet = Dlg::kNoParameterSet;
// The kFlag values are what this code passes to dirtyFlags.MarkAll: one marks a changed actual
// job, the others the two stages of creating a template.
constexpr auto kFlagActualJob = Dlg::kFlagActualJob;
constexpr auto kFlagContent = Dlg::kFlagContent;
constexpr auto kFlagTemplateCreated = Dlg::kFlagTemplateCreated;
using NodeList = std::vector<Node*>;

// The text with this number is the name a group node carries. SingleSelected compares node names
// with it to tell a group from other nodes with children.
constexpr int kGroupNameText = 22131;
constexpr int kScaleAnchor = 8;
// The code type whose symbol must stay square. OnSingleComponent forces the height to the width
// for it.
constexpr int kSquareSymbology = 20;
constexpr std::uint32_t kParameterProperty = 65577;

// The remote executor's request record, from the set the panel was handed.
CQuorvantixCommands& Request(const CLayoutEditGraphDialog& panel) { return panel.GetServices().Commands(); }

// The rotation of a node's own transform in tenths of a degree, 0 ..< 3600.
int RotationTenths(const Node& node)
{
    // A template component keeps its rotation itself, in degrees, so it is asked directly. For
    // other nodes, such as groups, the angle has to be taken out of the transform matrix below.
    if (const auto* templ = dynamic_cast<const CGraphTemplateComponent*>(&node))
        return static_cast<int>(std::lround(templ->GetRotation(false, false) * 10.0)) % 3600;
    const qx::diagram::Xform& t = node.GetLocalXform();
    // atan2 yields -180 to 180 degrees, so a negative angle is moved up by a full turn: -90
    // becomes 270 and the result is 2700.
    double degrees = std::atan2(t.m12, t.m11) * 180.0 / 3.14159265358979323846;
    if (degrees < 0)
        degrees += 360.0;
    // The modulo is needed after rounding: 359.97 degrees rounds to 3600 tenths, which has to read
    // as 0.
    return static_cast<int>(std::lround(degrees * 10.0)) % 3600;
}

// Tells whether two parameters look alike when drawn, judged by line overlap, line width and the
// two vector limits. SetIndexLevel uses it to leave out of the repaint the components whose look
// stays the same. Two nulls count as equal, one null against a parameter does not.
bool SameParameters(const PParameter* a, const PParameter* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->GetLineOverlapFactor() == b->GetLineOverlapFactor() && a->GetLineWidth() == b->GetLineWidth() &&
           a->GetMinVector() == b->GetMinVector() && a->GetMaxVector() == b->GetMaxVector();
}

// The same "1" and "0" that SetLayerAttributes accepts, so a flag read by a client can be sent
// back as it is.
std::string Flag(bool on) { return on ? "1" : "0"; }

// The answers the layer edits and reads give besides the panel's codes. Clients receive these
// numbers as the message result, so a changed value changes what they see.
constexpr int kWrongValue = 16;
constexpr int kLayerExists = 24;
constexpr int kLayerNotFound = 25;
constexpr int kLayerInUse = 26;
constexpr int kUnknownProperty = 30;
constexpr int kCommandError = 2;
// The highest value accepted for DefaultIndex; the lowest is 1.
constexpr int kMaxIndexLevel = 1024;

// The layer of that name, the first in marking order; null when none has it.
CLayer* FindLayerNamed(const CLayerList& layers, const std::string& name)
{
    // Names need not be unique in a list read from text, so the order decides which layer a
    // request means. OnLayerSetter walks the same sequence and therefore picks the same layer for
    // the same name.
    for (int id : layers.GetIdsInSequence(CLayerList::kMarkingSequence))
        if (CLayer* layer = layers.GetLayer(id); layer && layer->m_strName == name)
            return layer;
    return nullptr;
}

// A layer colour as clients hold it (red * 65536 + green * 256 + blue) and back.
std::int32_t ClientColour(std::uint32_t colour)
{
    // Swaps the lowest and the third byte and leaves green in place, since the layer holds red in
    // the lowest byte. Pure red is 0x0000FF in the layer and 0xFF0000, or 16711680, for the
    // client.
    return static_cast<std::int32_t>(((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
}

std::uint32_t LayerColour(std::int32_t colour)
{
    // The conversion to unsigned comes first so that the shifts work on plain bits. The swap is
    // its own inverse: 0x102030 becomes 0x302010, and ClientColour turns that back into 0x102030.
    const auto value = static_cast<std::uint32_t>(colour);
    return ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
}

// A whole decimal number in the C locale's form.
bool WholeNumber(std::string_view text, int& value)
{
    // from_chars takes no leading blank and no plus sign and reports a number too large for int
    // through ec. It stops at the first foreign character, so the comparison of end with the
    // text's end is what refuses "12x". A minus sign passes here; the callers check the range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// The pane's database control, whose database the client's is a copy of, holds the template
// with this very text built the same whoever builds it: the copy's build reads it without
// error too. (The controller's jobs build their templates as the connection comes up; a
// client going online asks for every template's layers right after.)
bool BuiltByTheControl(const CDatabaseClient& client, const std::string& name, std::string_view text)
{
    // Asks the control through its dispatch interface. Every way this can fail, no control or a
    // call that throws, answers false, which merely makes BuildsWithoutError build the template
    // here.
    qx::DispatchDriver control;
    control.AttachDispatch(client.GetDatabaseControl());
    if (!control.IsValid())
        return false;
    // The call gets the address of this string, so it has to be a named variable that lives until
    // the call has returned.
    std::u16string wide = Utf8ToCStringW(name);
    // The control only reads the text.
    const qx::ByteBuffer bytes{const_cast<char*>(text.data()), text.size()};
    try {
        return control.CallBool(IActiveDatabaseControl::IsTemplateBuiltAsW,
                                {qx::Variant::Ref(&wide), qx::Variant(bytes)});
    } catch (const qx::DispatchException&) {
        return false;
    }
}

// The template's build reads its text whole, without error: known from a build of the same
// text that is there, else built now (the core reader's build takes a fraction of the
// editor's read). A failed build keeps no paths, whatever its build count says.
bool BuildsWithoutError(CTemplate& layout, const std::string& name, const CDatabaseClient& client)
{
    // The cheap local conditions come first, and the remote call is made last. The test for a
    // template string also keeps a null pointer out of the string_view.
    if (!layout.IsBuilt() && !layout.IsRewritingReader() && layout.GetTemplateString() &&
        BuiltByTheControl(client, name, std::string_view(layout.GetTemplateString(), layout.GetTemplateLength())))
        return true;
    if (!layout.IsBuilt())
        layout.Build();
    // Being built is not enough: an empty path list also counts as a failure. The caller then
    // parses the whole text, which is slower but does not depend on this answer.
    const auto* paths = layout.GetPathList();
    return layout.IsBuilt() && paths && !paths->empty();
}

// Nothing of a removed layer's components: the layer is only removed when it holds none.
class NoComponents final : public ILayerComponents {
public:
    // RemoveLayer wants an object to ask for the layer's components. OnLayerEdit has already
    // refused a layer that holds some, so there is nothing to collect or delete.
    std::vector<qx::diagram::Node*> CollectLayerComponents(int) override { return {}; }
    void DeleteComponents(const std::vector<qx::diagram::Node*>&) override {}
};

}  // namespace

// A template a layer request works on: the editor's, or one read from its text (then the
// panel owns what was read until the request ends).
struct CEditorRequests::LayerTarget {
    // Decides who owns what: when true, layers points at the model's live list and the own members
    // stay empty; when false, layers points at ownLayers.
    bool inEditor = false;
    // Null is possible for a query, which does not need it. ReadLayerTarget refuses a setter
    // without an order, since the text is written back through it.
    COrder* order = nullptr;
    CLayerList* layers = nullptr;
    // Declared first: the components go before the lists they refer to.
    CGraphParseObjectLists lists;
    std::unique_ptr<CLayerList> ownLayers;
    std::unique_ptr<CUnitSettings> ownUnits;
    std::vector<std::unique_ptr<Node>> components;
    // Stays -1 until OnLayerSetter has found the layer by name; the other requests carry the
    // number in a variable of their own.
    int layerId = -1;

    ~LayerTarget()
    {
        // The body of a destructor runs before the members are destroyed, so the components must
        // be cleared by hand here. Otherwise ClearDrawingLists would take away lists that the
        // components still refer to.
        components.clear();
        lists.ClearDrawingLists();
    }
    NodeList Components() const
    {
        // The pointers are borrowed: the list is valid only while this target keeps its
        // components.
        NodeList list;
        for (const auto& c : components)
            list.push_back(c.get());
        return list;
    }
};

CEditorRequests::CEditorRequests(CLayoutEditGraphDialog& panel) : m_panel(panel) {}

CEditorRequests::~CEditorRequests() = default;

CGraphModel& CEditorRequests::Model() const { return m_panel.GetModel(); }

// --- dispatch ------------------------------------------------------------------------------

std::intptr_t CEditorRequests::OnMessage(unsigned msg, std::intptr_t lParam)
{
    // A counter rather than a flag, so that a request arriving while another is being served
    // leaves it above zero until the outer one has ended.
    ++m_iServing;
    const std::intptr_t result = Serve(msg, lParam);
    --m_iServing;
    return result;
}

std::intptr_t CEditorRequests::Serve(unsigned msg, std::intptr_t lParam)
{
    // Related messages share a handler, which gets the message number to tell them apart. The
    // other arguments are read from the request record; lParam matters only to OnSingleComponent,
    // for the rotation.
    switch (msg) {
    case WM_QX_CREATE_TEMPLATE:
        return OnCreateTemplate();
    case WM_QX_RELOAD_ORDER:
        return OnReloadOrder();
    case WM_QX_SET_ACTUAL_TEMPLATE:
        return OnSetActualTemplate();
    case WM_QX_LOAD_TEMPLATE_TEXT:
        return OnLoadTemplateText();
    case WM_QX_CENTER_XY:
        return OnCenterXY();
    case WM_QX_SET_COMP_POSITION:
    case WM_QX_SET_COMP_SIZE:
    case WM_QX_SET_COMP_ROTATION:
        return OnSingleComponent(msg, lParam);
    case WM_QX_REFRESH_PROPERTY_PAGE:
        return OnRefreshPropertyPage();
    case WM_QX_GET_LAYER_NAMES:
    case WM_QX_GET_LAYERS:
        return OnLayerQuery(msg);
    case WM_QX_SET_LAYER_REPEAT:
    case WM_QX_SET_INDEX_LEVEL_FOR_LAYER:
    case WM_QX_SET_LAYER_DELAY:
    case WM_QX_SET_LAYER_PRINT:
    case WM_QX_SET_LAYER_LOCKED:
        return OnLayerSetter(msg);
    case WM_QX_CREATE_LAYER:
    case WM_QX_DELETE_LAYER:
    case WM_QX_RENAME_LAYER:
    case WM_QX_SET_LAYER_ATTRIBUTES:
    case WM_QX_SET_LAYER_SCRIPT:
        return OnLayerEdit(msg);
    case WM_QX_GET_LAYER_ATTRIBUTES:
    case WM_QX_GET_LAYER_BY_VSEQ:
    case WM_QX_GET_LAYER_SCRIPT:
        return OnLayerRead(msg);
    case WM_QX_STORE_TEMPLATE: {
        // StoreTemplate fills this in, but the answer does not use it: the return value and, after
        // a failure, the refusal reason decide. A failure without a reason still answers kOk.
        bool stored = false;
        if (m_panel.StoreTemplate(stored, true))
            return kOk;
        // A refused text answers with why; a store that was not asked for is no failure.
        switch (m_panel.GetStoreRefusal().reason) {
        case qx::editorpanel::StoreRefusal::Reason::Unreadable: return kBadText;
        case qx::editorpanel::StoreRefusal::Reason::TooLong: return Dlg::kTooLong;
        case qx::editorpanel::StoreRefusal::Reason::None: break;
        }
        return kOk;
    }
    default:
        return 0;
    }
}

// --- templates ------------------------------------------------------------------------------

std::intptr_t CEditorRequests::OnCreateTemplate()
{
    CQuorvantixCommands& request = Request(m_panel);
    CDatabaseClient* client = &m_panel.GetServices().database;
    if (!client || !client->CreateJob(request.m_strName, request.m_strParameterSetName, request.m_strConfigName, ""))
        return kFailed;
    // The new job becomes the actual one before the reload, so that the editor turns to it. The
    // store that follows then writes the editor's content under the new name.
    client->SetActualJobName(request.m_strName);
    m_panel.GetServices().dirtyFlags.MarkAll(kFlagContent);
    m_panel.ReloadTemplate();
    m_panel.StoreEditorTemplate(false);
    // The request's flag suppresses the change notice; the dirty flags below are marked either
    // way.
    if (!request.m_bFlag0)
        client->NotifyTemplateChanged(request.m_strName);
    m_panel.GetServices().dirtyFlags.MarkAll(kFlagTemplateCreated);
    return kOk;
}

std::intptr_t CEditorRequests::OnReloadOrder()
{
    CQuorvantixCommands& request = Request(m_panel);
    CDatabaseClient* client = &m_panel.GetServices().database;
    CPerDatabase* database = client ? client->GetDatabase() : nullptr;
    // The order must exist already. The cast also turns an entry of another type into null, so
    // both cases answer kFailed before anything is written.
    auto* order = database ? dynamic_cast<COrder*>(database->GetEntry("Order", request.m_strName.c_str())) : nullptr;
    if (!order)
        return kFailed;
    // The editor shows the actual template: it loads the text next, from the read the store made.
    const bool shown = request.m_strName == client->GetActualJobName();
    // The request's text is read once, here: the store takes it rather than a copy beside it.
    const int result =
        m_panel.WriteTemplateText(order, std::move(request.m_strTemplateText), request.m_bAppendText != 0, false, shown);
    // A refused text leaves early, before any flag is marked and before the editor reloads. The
    // request's text has been moved from by now, so nothing after the write may read it.
    if (result != kOk)
        return result;
    m_panel.GetServices().dirtyFlags.MarkAll(kFlagActualJob);
    // Another template than the shown one changes in the database alone, and the editor keeps what
    // it displays.
    if (shown) {
        m_panel.ReloadTemplate();
        Model().RefreshAll();
    }
    // This has to come after the reload, which takes its content from the read made during the
    // store. Dropping it earlier would make the editor read the text a second time.
    Model().DropReadAhead();
    return kOk;
}

std::intptr_t CEditorRequests::OnSetActualTemplate()
{
    // The name is set before the reload so that the panel loads the new job. The name is not
    // checked here and the answer is kOk in every case.
    m_panel.GetServices().database.SetActualJobName(Request(m_panel).m_strName);
    m_panel.GetServices().dirtyFlags.MarkAll(kFlagActualJob);
    m_panel.ReloadTemplate();
    return kOk;
}

std::intptr_t CEditorRequests::OnLoadTemplateText()
{
    // The request's text is added to the editor's content rather than replacing it. Parsing works
    // on the normalised form, and the same form is stored at the end, so the editor and the
    // database get the same addition.
    std::string normalised;
    if (m_panel.NormalizeTemplateText(Request(m_panel).m_strTemplateText, normalised) != kOk)
        return kBadText;
    CGraphComponentParser parser(normalised.c_str(), static_cast<int>(normalised.size()));
    parser.SetFontPool(Model().GetFontPool());
    try {
        parser.Parse();
    } catch (const CParser::Exception&) {
        // Nothing has reached the model at this point, so giving up the parser's lists and
        // components leaves the editor as it was.
        parser.ReleaseLists();
        parser.DeleteComponents();
        return kBadText;
    }
    // The model keeps what the components refer to as long as they live.
    parser.TransferLists(Model().GetParseObjectLists());
    // Append takes over each component and returns the pointer under which the model holds it.
    // These pointers are collected so that exactly the new components end up selected.
    NodeList added;
    for (auto& component : parser.GetComponents())
        added.push_back(Model().Append(std::move(component)));
    // After the moves the parser holds only empty pointers, which are dropped so that it has no
    // components left.
    parser.GetComponents().clear();
    Model().RenumberZOrderByLayers();
    m_panel.GetController()->SelectComponents(added);
    CDatabaseClient* client = &m_panel.GetServices().database;
    // The stored text is the job's present text followed by the addition, not a text rebuilt from
    // the editor.
    const std::string text = (client ? client->GetActualJobTemplateText() : std::string()) + normalised;
    return m_panel.WriteTemplateText(ActualOrder(m_panel.GetServices().database), text, false, false);
}

std::intptr_t CEditorRequests::OnRefreshPropertyPage()
{
    m_panel.GetToolWindows().RefreshActivePage();
    m_panel.GetViewport()->InvalidateAll();
    return kOk;
}

// --- the selected component --------------------------------------------------------------------

Node* CEditorRequests::SingleSelected(int& result) const
{
    // Result and node go together: a null node comes with the code the caller should answer, a
    // node with kOk. No controller gives kFailed; an empty selection, several nodes or an
    // unsuitable node give kBadSelection.
    result = kOk;
    if (!m_panel.GetController()) {
        result = kFailed;
        return nullptr;
    }
    const NodeList& selection = m_panel.GetController()->GetView().GetSelection();
    if (selection.size() != 1) {
        result = kBadSelection;
        return nullptr;
    }
    Node* node = selection.front();
    // A group has no type of its own to cast to here, so it is known by having children and
    // carrying the group name from the text resources.
    const bool group = !node->GetChildren().empty() && node->GetName() == qx::appui::LoadText(kGroupNameText);
    if (!dynamic_cast<CGraphTemplateComponent*>(node) && !group) {
        result = kBadSelection;
        return nullptr;
    }
    return node;
}

int CEditorRequests::GetSelectedComponentProps(IntRect& bounds, int& rotation) const
{
    // On failure bounds and rotation are left untouched, so a caller must look at the result
    // before using them. The rotation is in tenths of a degree.
    int result = kOk;
    const Node* node = SingleSelected(result);
    if (!node)
        return result;
    bounds = node->GetBounds();
    rotation = RotationTenths(*node);
    return kOk;
}

std::intptr_t CEditorRequests::OnCenterXY()
{
    // Nothing to centre is no error, unlike in OnSingleComponent. Several selected nodes are fine
    // too, because the move acts on the whole selection.
    if (!m_panel.GetController() || m_panel.GetController()->GetView().GetSelection().empty())
        return kOk;
    const IntRect bounds = m_panel.GetController()->GetView().GetSelectionBounds();
    // Dividing by 2.0 keeps the half unit: edges at 0 and 5 have their centre at 2.5. The move is
    // the distance to the wanted centre, so edges at 100 and 300 with a wanted 500 give a move of
    // 300.
    const double cx = (bounds.left + bounds.right) / 2.0;
    const double cy = (bounds.top + bounds.bottom) / 2.0;
    m_panel.GetController()->CreateMoveCommand(Request(m_panel).m_fCenterX - cx, Request(m_panel).m_fCenterY - cy);
    bool stored = false;
    m_panel.StoreTemplate(stored, true);
    return kOk;
}

std::intptr_t CEditorRequests::OnSingleComponent(unsigned msg, std::intptr_t lParam)
{
    int result = kOk;
    // The three requests differ only in the command they create. Each compares the wanted value
    // with the present one first, so a request that changes nothing creates no command and stores
    // nothing.
    Node* node = SingleSelected(result);
    if (!node)
        return result;
    CQuorvantixCommands& request = Request(m_panel);
    const IntRect bounds = node->GetBounds();
    bool changed = false;
    if (msg == WM_QX_SET_COMP_POSITION) {
        if (request.m_nPosX != bounds.left || request.m_nPosY != bounds.top)
            changed = m_panel.GetController()->CreateMoveCommand(request.m_nPosX - bounds.left, request.m_nPosY - bounds.top);
    } else if (msg == WM_QX_SET_COMP_SIZE) {
        int width = request.m_nWidth;
        int height = request.m_nHeight;
        // For a square code the width wins: a request for 300 by 200 becomes 300 by 300 before it
        // is compared with the present size.
        if (width != height) {
            auto* code = dynamic_cast<CGraphBarcodeComponent*>(node);
            const CGraphBarcodeProperties* symbology = code ? code->GetSymbology() : nullptr;
            if (symbology && symbology->GetCodeType() == kSquareSymbology)
                height = width;
        }
        const int currentWidth = bounds.right - bounds.left;
        const int currentHeight = bounds.bottom - bounds.top;
        if (width != currentWidth || height != currentHeight) {
            // The command takes factors, not sizes: from 200 to 300 is 1.5. An extent of 0 has no
            // factor and would divide by zero, so it gets 0.0.
            const double sx = currentWidth != 0 ? static_cast<double>(width) / currentWidth : 0.0;
            const double sy = currentHeight != 0 ? static_cast<double>(height) / currentHeight : 0.0;
            changed = m_panel.GetController()->CreateScaleCommand(sx, sy, kScaleAnchor);
        }
    } else {
        const int current = RotationTenths(*node);
        // The wanted angle comes in lParam, in tenths of a degree as RotationTenths gives it. The
        // command turns by the difference: 900 wanted at a present 300 turns by 600, about the
        // centre of the bounds.
        const int wanted = static_cast<int>(lParam);
        if (wanted != current) {
            const qx::diagram::PointF centre{(bounds.left + bounds.right) / 2.0, (bounds.top + bounds.bottom) / 2.0};
            changed = m_panel.GetController()->CreateRotateCommand(wanted - current, centre);
        }
    }
    // The commands report whether they did anything. Without a change the editor state and the
    // stored text stay as they are.
    if (changed) {
        m_panel.GetController()->UpdateEditorState();
        bool stored = false;
        m_panel.StoreTemplate(stored, true);
    }
    return kOk;
}

// --- layers -----------------------------------------------------------------------------------------

int CEditorRequests::ReadLayerTarget(const std::string& templateName, bool setter, LayerTarget& target)
{
    // Gives a layer request one view of its template, whether that is in the editor or has to be
    // read from its text. On kOk target.layers is not null; on any other result the target must
    // not be used.
    CDatabaseClient* client = &m_panel.GetServices().database;
    CPerDatabase* database = client ? client->GetDatabase() : nullptr;
    if (!database)
        return kFailed;
    // Template and order are two entries under the same name. A query does with the template
    // alone, while a setter also needs the order to write to.
    auto* layout = dynamic_cast<CTemplate*>(database->GetEntry("Template", templateName.c_str()));
    target.order = dynamic_cast<COrder*>(database->GetEntry("Order", templateName.c_str()));
    if (!layout || (setter && !target.order))
        return kFailed;
    // A template without text is a valid template without layers (an import that read
    // nothing makes one): the queries report none, a setter gets the default layer.
    const char* stored = layout->GetTemplateString();
    const char* text = stored ? stored : "";
    // Being the actual job is not enough: the panel must also hold this name as its template name.
    // If the two differ, the text in the database is used and the editor's model is left alone.
    target.inEditor = templateName == client->GetActualJobName() && templateName == m_panel.GetPreviousTemplateName();
    // No text is read in this case. The pointer leads to the live list, so a change made through
    // it shows in the model at once.
    if (target.inEditor) {
        target.layers = Model().GetLayerList();
        return target.layers ? kOk : kFailed;
    }
    // A query needs the layers alone. When a build reads the text without error (the
    // template's own, or its original's that is there), its LAYER statements give the list a
    // whole read gives (a megabyte of glyphs takes the editor's reader seconds); a setter
    // writes the whole text back, so it reads it whole.
    std::optional<std::string> layersOnly;
    if (!setter && m_bLayersFromStatements && BuildsWithoutError(*layout, templateName, *client))
        layersOnly = qx::LayerStatementsOf(text);
    // An optional tells "not extracted" from "extracted, but empty": a template without LAYER
    // statements is read as an empty text here and not in full. The pointer leads into layersOnly
    // or the template's own text, so both must stay unchanged until the parse is done.
    const char* read = layersOnly ? layersOnly->c_str() : text;
    CGraphComponentParser parser(read, static_cast<int>(std::strlen(read)));
    parser.SetFontPool(Model().GetFontPool());
    try {
        parser.Parse();
    } catch (const CParser::Exception&) {
        // The parser's lists and components are given up before they reach the target, which
        // therefore holds no half-read template.
        parser.ReleaseLists();
        parser.DeleteComponents();
        return kBadText;
    }
    // The lists move to the target together with the components, because the components refer to
    // them and outlive the parser.
    parser.TransferLists(target.lists);
    target.ownLayers = parser.TakeLayerList();
    target.ownUnits = parser.TakeUnitSettings();
    for (auto& component : parser.GetComponents())
        target.components.push_back(std::move(component));
    parser.GetComponents().clear();
    // The parser may have no layer list or unit settings to give. Empty ones take their place, so
    // later code can use both without testing for null.
    if (!target.ownLayers)
        target.ownLayers = std::make_unique<CLayerList>();
    if (!target.ownUnits)
        target.ownUnits = std::make_unique<CUnitSettings>();
    if (setter && target.ownLayers->GetCount() == 0)
        target.ownLayers->AddDefaultLayer();
    target.layers = target.ownLayers.get();
    return kOk;
}

int CEditorRequests::StoreLayerTarget(LayerTarget& target)
{
    // With storing after remote changes switched off, the change stays in the editor and still
    // counts as done.
    if (target.inEditor)
        return m_bStoreAfterRemoteChange ? m_panel.StoreEditorTemplate(false) : kOk;
    // The text is rebuilt from the layers, components and units of the target. That is why a
    // setter must have read everything: after a read of the LAYER statements alone, the components
    // would be missing from what is written.
    std::string text;
    const NodeList components = target.Components();
    m_panel.BuildTemplateText(text, target.layers, &components, target.ownUnits.get());
    return m_panel.WriteTemplateText(target.order, std::move(text), false, false);
}

std::intptr_t CEditorRequests::OnLayerQuery(unsigned msg)
{
    CQuorvantixCommands& request = Request(m_panel);
    LayerTarget target;
    if (const int result = ReadLayerTarget(request.m_strOrderName, false, target); result != kOk)
        return result;
    // The reply starts with the number of layers and follows the marking sequence. Two layers A
    // and B give "2:A:B" for the names, which go to m_strLayerName; the full settings go to
    // m_strLayers as key and value pairs.
    const std::vector<int> ids = target.layers->GetIdsInSequence(CLayerList::kMarkingSequence);
    std::string reply = std::to_string(ids.size());
    for (int id : ids) {
        const CLayer* layer = target.layers->GetLayer(id);
        if (!layer)
            continue;
        if (msg == WM_QX_GET_LAYER_NAMES) {
            reply += ":" + layer->m_strName;
            continue;
        }
        auto item = [&reply](const char* key, const std::string& value) { reply += std::string(":") + key + ":" + value; };
        item("Name", layer->m_strName);
        item("Repeat", std::to_string(layer->m_iRepeat));
        item("Delay", std::to_string(layer->m_iDelay));
        // A script may contain ':', so its length in bytes stands before it: "ab:c" is sent as
        // "StartScript:4:ab:c". A client must cut by the length and not at the next colon.
        item("StartScript", std::to_string(layer->m_strStartScript.size()) + ":" + layer->m_strStartScript);
        item("EndScript", std::to_string(layer->m_strEndScript.size()) + ":" + layer->m_strEndScript);
        item("VSeq", std::to_string(layer->m_iVSeq));
        item("MSeq", std::to_string(layer->m_iMSeq));
        item("Visible", Flag(layer->m_bVisible));
        item("Print", Flag(layer->m_bPrint));
        item("Transparency", std::to_string(layer->m_iOpacity));
        item("Active", Flag(layer->m_bActive));
        // The layer keeps the opposite, unlocked, so the value is turned round here and again in
        // the setters.
        item("Locked", Flag(!layer->m_bUnlocked));
        item("DefaultIndex", std::to_string(layer->m_iIndexLevel));
        // Sent as three numbers from the lowest byte up, so red comes first: 0x0000FF gives
        // "255:0:0". OnLayerRead sends the same colour as one number instead.
        const std::uint32_t c = layer->m_uColour;
        item("Color", std::to_string(c & 0xFF) + ":" + std::to_string((c >> 8) & 0xFF) + ":" + std::to_string((c >> 16) & 0xFF));
    }
    (msg == WM_QX_GET_LAYER_NAMES ? request.m_strLayerName : request.m_strLayers) = reply;
    return kOk;
}

std::intptr_t CEditorRequests::OnLayerSetter(unsigned msg)
{
    CQuorvantixCommands& request = Request(m_panel);
    LayerTarget target;
    if (const int result = ReadLayerTarget(request.m_strOrderName, true, target); result != kOk)
        return result;
    // The setters change the found layer directly, in the editor's case the live one. They do not
    // go through the undoable command that ApplyLayerEdit uses.
    CLayer* layer = nullptr;
    for (int id : target.layers->GetIdsInSequence(CLayerList::kMarkingSequence)) {
        CLayer* candidate = target.layers->GetLayer(id);
        if (candidate && candidate->m_strName == request.m_strLayerName) {
            layer = candidate;
            target.layerId = id;
            break;
        }
    }
    if (!layer)
        return kNoLayer;
    switch (msg) {
    case WM_QX_SET_LAYER_REPEAT:
        layer->m_iRepeat = request.m_nLayerValue;
        break;
    case WM_QX_SET_LAYER_DELAY:
        layer->m_iDelay = request.m_nLayerDelay;
        break;
    case WM_QX_SET_LAYER_PRINT:
        layer->m_bPrint = request.m_bLayerPrint != 0;
        break;
    case WM_QX_SET_LAYER_LOCKED:
        layer->m_bUnlocked = request.m_bLayerLocked == 0;
        break;
    // What remains is the index level. It changes the components rather than the layer, and
    // SetIndexLevel stores the result itself, so the common store below is skipped.
    default:
        return SetIndexLevel(target, target.layerId, request.m_nLayerValue);
    }
    return StoreLayerTarget(target);
}

int CEditorRequests::SetIndexLevel(LayerTarget& target, int layerId, int level)
{
    // Gives every component of the layer the parameter index level; the layer's own m_iIndexLevel
    // is not touched.
    std::vector<CGraphTemplateComponent*> components;
    // In the editor, groups are expanded so that the template components inside them are reached
    // as well. Otherwise the model's sorting is applied to the target's own components and layers.
    if (target.inEditor) {
        components = Model().ExpandToTemplateComponents(Model().GetComponentsOfLayer(layerId, true));
    } else {
        const NodeList list = target.Components();
        components = Model().GetComponentsOfLayerSorted(layerId, &list, target.layers);
    }
    CDatabaseClient* client = &m_panel.GetServices().database;
    CPerDatabase* database = client ? client->GetDatabase() : nullptr;
    const char* setName = target.order ? target.order->GetParameterName() : nullptr;
    PPersistent* entry = database && setName ? database->GetEntry("PSet", setName) : nullptr;
    // The order names the parameter set. No name or no entry answers kNoParameterSet, an entry of
    // another type kFailed; both leave before any component has been changed.
    if (!entry)
        return kNoParameterSet;
    auto* set = dynamic_cast<CParameterSet*>(entry);
    if (!set)
        return kFailed;
    NodeList repaint;
    for (CGraphTemplateComponent* component : components) {
        const int current = component->GetParameterIndex();
        // Compared before the index is set, while the old one is still known. Moving from index 3
        // to 5 needs no repaint when both hold the same values, but the component still gets the
        // new index.
        if (current != level && !SameParameters(set->GetParameter(current), set->GetParameter(level)))
            repaint.push_back(component);
        // Both indices are set in one call, so the second is passed back in to keep its value.
        component->SetParameterIndex(level, component->GetSecondParameterIndex());
        component->OnPropertyChange(kParameterProperty);  // the template follows
    }
    if (!target.inEditor)
        return StoreLayerTarget(target);
    if (!m_bStoreAfterRemoteChange)
        return kOk;
    // The store's result is kept until after the repaint, so the view shows the new index level
    // even when the store was refused.
    const int result = m_panel.StoreEditorTemplate(false);
    Model().UpdateRegions(repaint);
    m_panel.GetViewport()->InvalidateAll();
    return result;
}

// --- layers made, removed, renamed and their settings ----------------------------------------

int CEditorRequests::ApplyLayerEdit(LayerTarget& target, const std::function<int(CLayerList&)>& edit)
{
    // Runs one edit on the right list and stores it if it succeeds. A target outside the editor is
    // private to this request, so the edit may work on it directly: after a failure it is simply
    // never written.
    if (!target.inEditor || !m_panel.GetController()) {
        if (const int result = edit(*target.layers); result != kOk)
            return result;
        return StoreLayerTarget(target);
    }
    // The editor's layers change through its own undoable command, so that its views follow.
    std::unique_ptr<CLayerList> changed = target.layers->Clone();
    if (const int result = edit(*changed); result != kOk)
        return result;
    m_panel.GetController()->Commands().CreateLayerCommand(std::move(changed));
    // The command was given a new list, so the pointer taken before it may no longer be the
    // model's list. It is fetched again before anything uses it.
    target.layers = Model().GetLayerList();
    if (!target.layers)
        return kFailed;
    m_panel.GetViewport()->InvalidateAll();
    return StoreLayerTarget(target);
}

// Looks the components up in the same two ways as SetIndexLevel, since only the editor's
// components are in the model.
bool CEditorRequests::LayerHoldsComponents(LayerTarget& target, int layerId)
{
    if (target.inEditor)
        return !Model().GetComponentsOfLayer(layerId, true).empty();
    const NodeList list = target.Components();
    return !Model().GetComponentsOfLayerSorted(layerId, &list, target.layers).empty();
}

std::intptr_t CEditorRequests::OnLayerEdit(unsigned msg)
{
    CQuorvantixCommands& request = Request(m_panel);
    LayerTarget target;
    if (const int result = ReadLayerTarget(request.m_strOrderName, true, target); result != kOk)
        return result;
    const std::string& name = request.m_strLayerName;
    // Creating is handled before the lookup below, because here a layer of that name is the error
    // and not the condition.
    if (msg == WM_QX_CREATE_LAYER) {
        if (FindLayerNamed(*target.layers, name))
            return kLayerExists;
        return ApplyLayerEdit(target, [&](CLayerList& layers) {
            // As the layers dialog adds one: last in both sequences, with a uid of its own.
            const int count = layers.GetCount();
            auto layer = std::make_unique<CLayer>();
            layer->m_strName = name;
            layer->GetTemplateText();
            // Places count from 1: with three layers present, the new one gets place 4 in both
            // sequences.
            layer->m_iMSeq = count + 1;
            layer->m_iVSeq = count + 1;
            return layers.AddLayer(std::move(layer)) >= 0 ? kOk : kFailed;
        });
    }
    CLayer* found = FindLayerNamed(*target.layers, name);
    if (!found)
        return kNoLayer;
    // The edits take the number along and not the pointer: in the editor they run on a copy of the
    // list, where the layer is a different object.
    const int id = found->m_iNumber;
    switch (msg) {
    case WM_QX_DELETE_LAYER:
        // The active layer takes new components, and a layer's components are not deleted
        // behind the user's back: both stay, as in the layers dialog.
        if (found->m_bActive || LayerHoldsComponents(target, id))
            return kLayerInUse;
        return ApplyLayerEdit(target, [&](CLayerList& layers) {
            NoComponents none;
            return layers.RemoveLayer(id, &none, true) != 0 ? kOk : kFailed;
        });
    case WM_QX_RENAME_LAYER: {
        // Renaming a layer to its present name succeeds without a store. That test must come
        // before the search for the new name, which would find the layer itself and answer
        // kLayerExists.
        const std::string newName = request.m_strValue;
        if (newName == name)
            return kOk;
        if (FindLayerNamed(*target.layers, newName))
            return kLayerExists;
        return ApplyLayerEdit(target, [&](CLayerList& layers) {
            CLayer* layer = layers.GetLayer(id);
            if (!layer)
                return kFailed;
            layer->m_strName = newName;
            return kOk;
        });
    }
    case WM_QX_SET_LAYER_SCRIPT: {
        // 1 means the start script and any other value the end script, as when OnLayerRead returns
        // one.
        const bool start = request.m_nLayerValue == 1;
        const std::string script = request.m_strValue;
        return ApplyLayerEdit(target, [&](CLayerList& layers) {
            CLayer* layer = layers.GetLayer(id);
            if (!layer)
                return kFailed;
            (start ? layer->m_strStartScript : layer->m_strEndScript) = script;
            return kOk;
        });
    }
    default:
        return SetLayerAttributes(target, id, request.m_strValue);
    }
}

int CEditorRequests::SetLayerAttributes(LayerTarget& target, int layerId, const std::string& pairs)
{
    // Every pair is checked before anything changes: a refused value changes nothing.
    struct Setting {
        std::string key;
        int value = 0;
    };
    std::vector<Setting> settings;
    std::string_view rest = pairs;
    // The places in both sequences run from 1 to this count, which does not change while the pairs
    // are applied.
    const int count = target.layers->GetCount();
    while (!rest.empty()) {
        // The text alternates keys and values, as in "Repeat:2:Locked:1". A key with no colon
        // after it is a malformed command.
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            return kCommandError;
        const std::string_view key = rest.substr(0, colon);
        rest.remove_prefix(colon + 1);
        // The last value has no colon after it: substr then takes the rest and the remainder
        // becomes empty, which ends the loop. A closing colon does no harm, as "Repeat:2:" also
        // leaves nothing, while "Repeat:" has an empty value and is refused.
        const std::size_t end = rest.find(':');
        const std::string_view text = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        int value = 0;
        // The value is read before the key is known, so an unknown key with a value that is no
        // number answers kWrongValue and not kUnknownProperty.
        if (!WholeNumber(text, value))
            return kWrongValue;
        const bool flag = key == "Visible" || key == "Print" || key == "Active" || key == "Locked";
        bool valid = true;
        if (flag)
            valid = value == 0 || value == 1;
        else if (key == "Repeat" || key == "Delay")
            valid = value >= 0;
        else if (key == "VSeq" || key == "MSeq")
            valid = value >= 1 && value <= count;
        else if (key == "Transparency")
            valid = value >= 0 && value <= 100;
        else if (key == "DefaultIndex")
            valid = value >= 1 && value <= kMaxIndexLevel;
        else if (key == "Color")
            valid = value >= 0 && value <= 0xFFFFFF;
        else
            return kUnknownProperty;
        if (!valid)
            return kWrongValue;
        settings.push_back({std::string(key), value});
    }
    // An empty request is an error rather than a change of nothing, so no command or store follows
    // from it.
    if (settings.empty())
        return kCommandError;
    return ApplyLayerEdit(target, [&](CLayerList& layers) {
        CLayer* layer = layers.GetLayer(layerId);
        if (!layer)
            return kFailed;
        // The pairs are applied in the order they were sent, so the last one wins when a key comes
        // twice. Switching off the active layer is refused only here, since it depends on the
        // layer's state at that moment. The earlier pairs do not take hold then, because
        // ApplyLayerEdit drops the copy or leaves the text unwritten.
        for (const Setting& s : settings) {
            if (s.key == "Visible")
                layer->m_bVisible = s.value != 0;
            else if (s.key == "Print")
                layer->m_bPrint = s.value != 0;
            else if (s.key == "Locked")
                layer->m_bUnlocked = s.value == 0;
            else if (s.key == "Active") {
                // One layer is the active one: switching it on takes it from the others;
                // the active layer cannot be switched off, only replaced.
                if (s.value == 0 && layer->m_bActive)
                    return kWrongValue;
                // One pass sets the flag on the chosen layer and clears it on the others, so
                // exactly one layer is active afterwards.
                if (s.value != 0)
                    for (int other : layers.GetIds())
                        layers.GetLayer(other)->m_bActive = other == layerId;
            } else if (s.key == "Repeat")
                layer->m_iRepeat = s.value;
            else if (s.key == "Delay")
                layer->m_iDelay = s.value;
            else if (s.key == "VSeq")
                layers.SetVisibleSequence(layer, s.value);
            else if (s.key == "MSeq")
                layers.SetMarkingSequence(layer, s.value);
            else if (s.key == "Transparency")
                layer->SetOpacity(s.value);
            else if (s.key == "DefaultIndex")
                layer->m_iIndexLevel = s.value;
            else if (s.key == "Color")
                layer->m_uColour = LayerColour(s.value);
        }
        return kOk;
    });
}

std::intptr_t CEditorRequests::OnLayerRead(unsigned msg)
{
    CQuorvantixCommands& request = Request(m_panel);
    LayerTarget target;
    if (const int result = ReadLayerTarget(request.m_strOrderName, false, target); result != kOk)
        return result;
    if (msg == WM_QX_GET_LAYER_BY_VSEQ) {
        // The place counts from 1 in the visible sequence, so place 1 is ids[0]. A place outside
        // the list answers kLayerNotFound, while an unknown name further down answers kNoLayer.
        const std::vector<int> ids = target.layers->GetIdsInSequence(CLayerList::kVisibleSequence);
        const int place = request.m_nLayerValue;
        const CLayer* layer = place >= 1 && place <= static_cast<int>(ids.size())
                                  ? target.layers->GetLayer(ids[static_cast<std::size_t>(place - 1)])
                                  : nullptr;
        if (!layer)
            return kLayerNotFound;
        request.m_strLayerName = layer->m_strName;
        return kOk;
    }
    const CLayer* layer = FindLayerNamed(*target.layers, request.m_strLayerName);
    if (!layer)
        return kNoLayer;
    if (msg == WM_QX_GET_LAYER_SCRIPT) {
        request.m_strValue = request.m_nLayerValue == 1 ? layer->m_strStartScript : layer->m_strEndScript;
        return kOk;
    }
    // The thirteen settings in the clients' order; a script by its length in bytes (its text,
    // which may hold ':', comes by GetLayerScriptCode).
    const std::string fields[] = {
        std::to_string(layer->m_iRepeat),
        std::to_string(layer->m_iDelay),
        std::to_string(layer->m_strStartScript.size()),
        std::to_string(layer->m_strEndScript.size()),
        std::to_string(layer->m_iVSeq),
        std::to_string(layer->m_iMSeq),
        Flag(layer->m_bVisible),
        Flag(layer->m_bPrint),
        std::to_string(ClientColour(layer->m_uColour)),
        std::to_string(layer->m_iOpacity),
        Flag(layer->m_bActive),
        Flag(!layer->m_bUnlocked),
        std::to_string(layer->m_iIndexLevel),
    };
    // The first field is a number and so never empty, which makes an empty reply a reliable sign
    // that no separator is needed yet. The values come without keys, so their order is all a
    // client has to tell them apart.
    std::string reply;
    for (const std::string& field : fields)
        reply += (reply.empty() ? "" : ":") + field;
    request.m_strLayers = reply;
    return kOk;
}
