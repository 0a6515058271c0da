/*
 * Keeps the layout editor's document: it turns template text into components and layers, keeps the
 * stacking order in step with the layers, answers which components lie on a layer or at a place,
 * scales them and runs commands. A load goes from text through a parser into a TemplateReadResult,
 * then into the unit settings and layer list, and last into the node list, which is renumbered by
 * layer. Layers are found by id through the current layer list, so that list has to be in place
 * before components are sorted into it. Commands in the two histories point at nodes, so both
 * histories are emptied before the nodes are dropped.
 */
#include "app/editor/CGraphModel.h"
#include "app/editor/HitTest.h"

#include "app/editor/CommonProperties.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/EditorTree.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/model/CHead.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CQxConfig.h"
#include "platform/diagram/KitCommands.h"
#include "uikit/MessageHub.h"

using qx::diagram::Command;
using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::PointF;
using qx::diagram::UpdateKind;
using qx::diagram::Xform;

namespace {

constexpr unsigned kNotEditableText = 16259;
constexpr std::uint32_t kLogoNameProperty = 65559;
constexpr std::uint32_t kPageColourProperty = 370;

// A static inside the function is built on the first call, so a factory can be registered from
// another static's initialiser whatever the order. It is returned by reference because
// SetDefaultTemplateReader assigns through it; until then it is empty and tests as false.
std::function<std::unique_ptr<ITemplateComponentReader>()>& DefaultReaderFactory()
{
    static std::function<std::unique_ptr<ITemplateComponentReader>()> factory;
    return factory;
}

// Shared by the read-ahead and the direct read, so that both parse under the same settings. It has
// to run before Parse.
void SetUpReader(CGraphComponentParser& parser, CSysFontPool* fontPool, CParameterSet* owner, bool flag)
{
    parser.SetFontPool(fontPool);
    parser.SetOwnerObject(owner);
    parser.SetLoadFlag(flag ? 1 : 0);
}

// What a parser read, taken over for a load: the objects the components refer to go to
// the lists.
void TakeRead(CGraphComponentParser& parser, TemplateReadResult& result, CGraphParseObjectLists& lists)
{
    result.bNotEditable = parser.IsZOffsetUsed();
    parser.TransferLists(lists);
    result.units = parser.TakeUnitSettings();
    result.layers = parser.TakeLayerList();
    // A list that is missing and a list without layers count alike as not found; LoadFromText then
    // adds the default layer and puts the components there.
    result.bFoundLayer = result.layers && result.layers->GetCount() > 0;
    result.components = std::move(parser.GetComponents());
    // A vector that was moved from is valid but its content is not specified; clearing it makes
    // sure the parser keeps no entry for components that now belong to the result.
    parser.GetComponents().clear();
}

// The editor's own reader: the component parser on the whole text.
class ComponentParserReader final : public ITemplateComponentReader {
public:
    bool Read(const std::string& text, CSysFontPool* fontPool, CParameterSet* owner, bool flag, TemplateReadResult& result,
              CGraphParseObjectLists& lists) override
    {
        CGraphComponentParser parser(text.c_str(), static_cast<int>(text.size()));
        SetUpReader(parser, fontPool, owner, flag);
        try {
            parser.Parse();
        } catch (const CParser::Exception&) {
            // TakeRead has not run at this point, so result and lists are still as the caller
            // passed them and what was half read is dropped here, by the same two calls ~ReadAhead
            // uses. Exceptions of other types pass through to the caller.
            parser.ReleaseLists();
            parser.DeleteComponents();
            return false;
        }
        TakeRead(parser, result, lists);
        return true;
    }
};

// Null for a node of another kind, such as a group, and for a null node. Much of the code below
// uses that null to decide whether to go down into the children.
CGraphTemplateComponent* AsTemplate(Node* node) { return dynamic_cast<CGraphTemplateComponent*>(node); }
const CGraphTemplateComponent* AsTemplate(const Node* node) { return dynamic_cast<const CGraphTemplateComponent*>(node); }

bool IsLogo(const CGraphTemplateComponent& c) { return c.GetArchiveClassName() == "CGraphLogoComponent"; }

// Barcodes, logos and matrices have no fill settings of their own.
bool HasOwnFill(const CGraphTemplateComponent& c) { return c.m_bBarcode == 0 && !IsLogo(c) && !c.IsMatrix(); }

// Marks the components that ScaleOnce must not let a group's scaling stretch or mirror.
bool IsTextOrCode(const CGraphTemplateComponent& c)
{
    return c.m_bBarcode != 0 || dynamic_cast<const CGraphTextFieldComponent*>(&c) != nullptr;
}

}  // namespace

// Registers this model as the editor session and installs hooks that capture the raw this pointer.
// The destructor has to take both back, so the services must outlive the model.
CGraphModel::CGraphModel(const qx::shell::AppServices& services)
    : m_Services(services), m_pUnitSettings(std::make_unique<CUnitSettings>()), m_pLayerList(std::make_unique<CLayerList>())
{
    qx::editor::SetEditorSession(this);
    qx::UiHooks& hooks = m_Services.uiHooks;
    hooks.graphModel = [this]() -> qx::IGraphModel* { return this; };
    hooks.recheckComponents = [this]() { RecheckComponents(); };
}

CGraphModel::~CGraphModel()
{
    // Withdrawn only while it still points here: a model made later may have registered itself,
    // and its registration must survive the end of this one.
    if (qx::editor::GetEditorSession() == this)
        qx::editor::SetEditorSession(nullptr);
    qx::UiHooks& hooks = m_Services.uiHooks;
    // The graphModel hook is asked who owns it, and its answer decides for recheckComponents too,
    // since the constructor sets the two together.
    if (hooks.graphModel && hooks.graphModel() == this) {
        hooks.graphModel = nullptr;
        hooks.recheckComponents = nullptr;
    }
    m_pReadAhead.reset();
    // The commands point into the components; both go before the layers they use.
    DropComponents();
    // Comes after the components have gone, because they refer to objects held in these lists.
    m_ParseLists.ResetRecord();
    if (m_pLayerList)
        m_pLayerList->RemoveAll();
}

// ---- loading ----

void CGraphModel::SetTemplateReader(std::function<std::unique_ptr<ITemplateComponentReader>()> factory)
{
    m_readerFactory = std::move(factory);
}

// One default for all models in the process. A factory set on the model itself goes before it, and
// with neither set LoadFromText uses ComponentParserReader.
void CGraphModel::SetDefaultTemplateReader(std::function<std::unique_ptr<ITemplateComponentReader>()> factory)
{
    DefaultReaderFactory() = std::move(factory);
}

bool CGraphModel::LoadFromActualTemplate(bool flag)
{
    return LoadFromText(m_Services.database.GetActualJobTemplateText(), flag);
}

// The parser is built on the member source, as the parameter has been moved from by then. Members
// are initialised in the order of their declaration, so source has to be declared before parser.
CGraphModel::ReadAhead::ReadAhead(std::string text, bool readFlag)
    : source(std::move(text)), parser(std::make_unique<CGraphComponentParser>(source.c_str(), static_cast<int>(source.size()))),
      flag(readFlag)
{
}

CGraphModel::ReadAhead::~ReadAhead()
{
    // Until LoadFromText sets taken, the components still belong to this read and go with it;
    // afterwards the model owns them and they must be left alone.
    if (!taken) {
        parser->ReleaseLists();
        parser->DeleteComponents();
    }
}

// Prepares a read without running the parse. Owner and flag are kept beside the parser so that
// LoadFromText can tell later whether the read was made under the conditions of the load.
std::unique_ptr<CGraphModel::ReadAhead> CGraphModel::StartReadAhead(std::string text, bool flag)
{
    auto read = std::make_unique<ReadAhead>(std::move(text), flag);
    read->owner = GetActualOrderParameterSet();
    SetUpReader(*read->parser, GetFontPool(), read->owner, flag);
    return read;
}

// The text in written, not the one in source, is what LoadFromText compares with the text it is
// given. A null read just drops the one kept so far.
void CGraphModel::KeepReadAhead(std::unique_ptr<ReadAhead> read, std::string written)
{
    if (read)
        read->written = std::move(written);
    m_pReadAhead = std::move(read);
}

bool CGraphModel::LoadFromText(const std::string& text, bool flag)
{
    // Moving the kept read into a local uses it up: it serves this load or none, and on return it
    // is destroyed along with what was not taken from it.
    const std::unique_ptr<ReadAhead> ahead = std::move(m_pReadAhead);
    // The components of the template shown so far go; their commands with them.
    if (text.empty()) {
        // An empty text is a valid blank template: one default layer, no components, result true.
        // The unit settings stay as they were.
        m_pLayerList->Clear(true);
        m_pLayerList->AddDefaultLayer();
        Reset();
        RenumberZOrderByLayers();
        return true;
    }
    m_ParseLists.ResetRecord();
    // A named object, so that it lasts until the function returns and covers the read, the
    // remaking of statements and the insertion; an unnamed temporary would end at this line.
    const CGraphFillProperties::DefaultsHold fillDefaults;
    auto& factory = m_readerFactory ? m_readerFactory : DefaultReaderFactory();
    // A read of its own is a pass over the font pool: the fonts it did not use go after it.
    CSysFontPool* pool = nullptr;
    TemplateReadResult result;
    // Only a text a read of its own would take (not past the reader's limit).
    if (ahead && !factory && ahead->written == text && ahead->flag == flag &&
        ahead->owner == GetActualOrderParameterSet() && text.size() <= static_cast<std::size_t>(ahead->parser->GetSizeLimit())) {
        // Reached when no factory would supply another reader and text, flag and owner all match.
        // One difference, say a read made with flag true and a load with false, leads to a fresh
        // read instead.
        TakeRead(*ahead->parser, result, m_ParseLists);
        // Set right after the handover, or ~ReadAhead would delete the components that result now
        // holds.
        ahead->taken = true;
    } else {
        std::unique_ptr<ITemplateComponentReader> reader =
            factory ? factory() : std::make_unique<ComponentParserReader>();
        if (!reader)
            return false;
        // Assigned in this branch alone, so pool stays null after a read-ahead. It can be null
        // here too, when GetFontPool has none to give.
        pool = GetFontPool();
        if (pool != nullptr)
            pool->SuspendPurge();
        if (!reader->Read(text, pool, GetActualOrderParameterSet(), flag, result, m_ParseLists)) {
            m_ParseLists.ResetRecord();
            return false;
        }
    }
    // The message only informs; the load goes on with what was read.
    if (result.bNotEditable)
        UniMessageBoxId(kNotEditableText, qx::ui::MB_OK);
    // Waits until the read is complete, since before that a font may look unused merely because
    // its component has not been read yet.
    if (pool != nullptr)
        pool->PurgeUnused();
    // A text without unit settings leaves those of the former template in force.
    if (result.units)
        m_pUnitSettings = std::move(result.units);
    if (!result.layers)
        result.layers = std::make_unique<CLayerList>();
    // The new list goes in before any component is placed, because InsertByLayers and
    // RenumberZOrderByLayers look up layer ids in it.
    SetLayerList(std::move(result.layers));
    if (!result.bFoundLayer) {
        m_pLayerList->AddDefaultLayer();
        // The statements were made without a layer: made again in the default one, or the
        // text saved once is saved differently the next time.
        std::function<void(Node*)> remake = [&remake](Node* node) {
            // A matrix's cells hold components of their own, written with it: they go into
            // the default layer too, or a cell's text changes its layer at the next save.
            if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(node))
                for (const auto& cell : matrix->GetCells())
                    for (const auto& member : cell) {
                        // Layer 0 is the default layer here, the same id the top-level components
                        // get below.
                        CGraphTemplateComponent::SetLayerRecursive(member.get(), 0);
                        remake(member.get());
                    }
            if (auto* component = dynamic_cast<CGraphTemplateComponent*>(node)) {
                // A matrix gets here after its cells, so its own statement is made from members
                // that are already redone. The return ends the descent at a template component; a
                // group falls through to its children.
                component->UpdateTemplate();
                return;
            }
            for (const auto& child : node->GetChildren())
                remake(child.get());
        };
        // The layer has to be set before the statement is remade, since it is the layer that the
        // new statement must carry.
        for (auto& component : result.components) {
            CGraphTemplateComponent::SetLayerRecursive(component.get(), 0);
            remake(component.get());
        }
    }
    // A list that names no active layer gets the one with the lowest id: with ids 3, 1 and 2 that
    // is layer 1, wherever it stands in the list.
    if (m_pLayerList->GetActiveLayer() == nullptr && m_pLayerList->GetCount() > 0) {
        const std::vector<int> ids = m_pLayerList->GetIds();
        m_pLayerList->SetActiveLayer(m_pLayerList->GetLayer(*std::min_element(ids.begin(), ids.end())));
    }
    // The former components go now that the new ones are complete. The new ones are still held by
    // result, outside the node list, so the reset does not touch them.
    Reset();
    InsertByLayers(std::move(result.components));
    // Has to follow the insertion, because it sorts by the stacking index the components got
    // there.
    RenumberZOrderByLayers();
    return true;
}

bool CGraphModel::ResetPage()
{
    Document::ResetPage();
    return true;
}

void CGraphModel::DropComponents()
{
    // A command left in a history would point at a deleted component: undo afterwards
    // must find nothing to do.
    GetHistory(0).Clear();
    GetHistory(1).Clear();
    // Works from the end of the node list and counts on Remove taking the node out of it;
    // otherwise the loop would not end.
    while (!GetNodes().empty())
        Remove(GetNodes().back().get());
}

void CGraphModel::Reset()
{
    DropComponents();
    // Announced once the nodes are gone, so that a listener looking at the model finds it empty
    // rather than half cleared.
    AnnounceUpdate(UpdateKind::Reset, {});
}

// ---- components ----

void CGraphModel::AddComponents(std::vector<std::unique_ptr<Node>> nodes)
{
    for (auto& node : nodes)
        Append(std::move(node));
}

// The index is the place in the finished order, because the component is taken out before it is
// put back: with A B C D, moving A to 2 gives B C A D. An index out of range is clamped to the
// nearest end. A node that IndexOf does not find, such as a member of a group, is left alone.
void CGraphModel::MoveToZIndex(Node* component, int index)
{
    const int old = IndexOf(component);
    const int count = static_cast<int>(GetNodes().size());
    if (old < 0 || index == old)
        return;
    index = std::clamp(index, 0, count - 1);
    std::vector<Node*> order;
    for (const auto& node : GetNodes())
        if (node.get() != component)
            order.push_back(node.get());
    order.insert(order.begin() + index, component);
    Reorder(order);
}

// Gives -1 when there is no list or the list has no layer with the component's id. Callers differ
// in what they make of -1: some treat it as a case of its own, others as layer 0.
int CGraphModel::LayerIdOf(const CGraphTemplateComponent& component, const CLayerList* layers) const
{
    const CLayer* layer = layers != nullptr ? layers->GetLayer(component.GetLayerId()) : nullptr;
    return layer != nullptr ? layer->m_iNumber : -1;
}

void CGraphModel::RenumberZOrderByLayers()
{
    // Each top-level component takes its place with the first of its leaves found, walking
    // the layers in their visible sequence; what no layer holds keeps its order after them.
    std::vector<Node*> order;
    // Keeps a group with leaves on several layers from being listed twice. With the layers in
    // sequence 2, 1, a group with leaves on both and a component A on 1, the group is placed with
    // layer 2 and A comes after it.
    std::set<const Node*> placed;
    auto topOf = [](Node* node) {
        while (node->GetParent() != nullptr)
            node = node->GetParent();
        return node;
    };
    for (int id : m_pLayerList->GetIdsInSequence(1)) {
        // Leaves whose layer is not in the list come back for layer 0, so they are placed with
        // that layer when the sequence contains it.
        for (CGraphTemplateComponent* leaf : GetComponentsOfLayerSorted(id)) {
            Node* top = topOf(leaf);
            if (placed.insert(top).second)
                order.push_back(top);
        }
    }
    Reorder(order);
}

// Appends the components in three passes: layer by layer, where a group counts if its children are
// all on that layer; then groups of mixed layers and components without a layer; then whatever is
// left. The plain pointers in list stay usable after a move, as the nodes live on in the document.
void CGraphModel::InsertByLayers(std::vector<std::unique_ptr<Node>> components)
{
    std::vector<Node*> list;
    for (const auto& c : components)
        list.push_back(c.get());
    // Leads from a found pointer back to the slot that owns it. A slot emptied by the move marks
    // the component as taken, so none is appended twice.
    std::unordered_map<const Node*, std::size_t> where;
    for (std::size_t i = 0; i < components.size(); ++i)
        where.emplace(components[i].get(), i);
    auto take = [&](const std::vector<Node*>& found) {
        for (Node* node : found) {
            auto it = where.find(node);
            if (it != where.end() && components[it->second])
                Append(std::move(components[it->second]));
        }
    };
    const std::vector<int> ids = m_pLayerList->GetIdsInSequence(1);
    // Runs through the sequence backwards. RenumberZOrderByLayers, which LoadFromText calls next,
    // walks it forwards and settles the final order between layers.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        take(GetComponentsOfLayer(*it, false, &list));
    take(GetComponentsOfLayer(-1, true, &list));
    // What no rule placed (a component of another kind) is kept rather than lost.
    for (auto& c : components)
        if (c)
            Append(std::move(c));
}

// The freed members may lie on different layers that the group had held at one place, so the order
// is made anew. The removed group passes to the caller and is destroyed if the result is dropped.
std::unique_ptr<Node> CGraphModel::Ungroup(Node* group, std::vector<Node*>* members)
{
    std::unique_ptr<Node> removed = Document::Ungroup(group, members);
    RenumberZOrderByLayers();
    return removed;
}

// The mark takes effect in FindComponentsAt; FindComponentsInRect does not look at it. Whoever
// sets it has to clear it again with the same components.
void CGraphModel::SetHitTestExcluded(const std::vector<Node*>& components, bool excluded)
{
    for (Node* node : components)
        CGraphTemplateComponent::SetExcludedRecursive(node, excluded);
}

void CGraphModel::UpdateRegions(const std::vector<Node*>& components)
{
    for (Node* node : components)
        node->RecomputeRegion(true);
}

void CGraphModel::RecomputeAllRegions()
{
    for (const auto& node : GetNodes())
        node->RecomputeRegion(false);
}

bool CGraphModel::RefreshComponent(Node* component)
{
    if (component == nullptr)
        return false;
    // A barcode's paths are brought up to date before Refresh, which would otherwise work from the
    // former symbol.
    if (CGraphTemplateComponent* t = AsTemplate(component)) {
        // A code's outline follows its symbol.
        if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(t))
            code->UpdateDynamicPaths();
        return t->Refresh();
    }
    component->RecomputeRegion(false);
    // In the loop Refresh stands before "&& ok", so a leaf that fails does not keep the ones after
    // it from being refreshed; the result still reports the failure.
    bool ok = true;
    if (auto leaves = GetTemplateComponents(component))
        for (CGraphTemplateComponent* leaf : *leaves)
            ok = leaf->Refresh() && ok;
    return ok;
}

bool CGraphModel::RefreshAll()
{
    bool ok = true;
    for (const auto& node : GetNodes()) {
        // A failed component has its region recomputed on its own, so that it still has one for
        // the present geometry, and the loop carries on with the rest.
        if (!RefreshComponent(node.get())) {
            node->RecomputeRegion(false);
            ok = false;
        }
    }
    return ok;
}

// Rewrites the statement of each template component, those inside groups included, and then
// announces the change for the whole document. An empty model has no leaves and just sends the
// announcement.
void CGraphModel::RecheckComponents()
{
    if (auto leaves = GetTemplateComponents())
        for (CGraphTemplateComponent* leaf : *leaves)
            leaf->UpdateTemplate();
    UpdateAllComponents();
}

// ---- queries ----

void CGraphModel::CollectTemplateComponents(const Node& node, std::vector<CGraphTemplateComponent*>& out) const
{
    // Goes depth first in child order through groups of any depth and stops at a template
    // component, so children of such a component are not listed.
    for (const auto& child : node.GetChildren()) {
        if (auto* t = AsTemplate(child.get()))
            out.push_back(t);
        else
            CollectTemplateComponents(*child, out);
    }
}

// No container means the whole model. Null comes back when there are no children to look at, which
// is also the case for a single component without children; a group that holds no template
// component gives an empty list instead. Callers have to test the pointer before they use it.
std::unique_ptr<std::vector<CGraphTemplateComponent*>> CGraphModel::GetTemplateComponents(const Node* container) const
{
    if (container == nullptr)
        return GetTemplateComponents();
    if (container->GetChildren().empty())
        return nullptr;
    auto out = std::make_unique<std::vector<CGraphTemplateComponent*>>();
    CollectTemplateComponents(*container, *out);
    return out;
}

std::unique_ptr<std::vector<CGraphTemplateComponent*>> CGraphModel::GetTemplateComponents() const
{
    if (GetNodes().empty())
        return nullptr;
    auto out = std::make_unique<std::vector<CGraphTemplateComponent*>>();
    for (const auto& node : GetNodes()) {
        if (auto* t = AsTemplate(node.get()))
            out->push_back(t);
        else
            CollectTemplateComponents(*node, *out);
    }
    return out;
}

// Looks at the given nodes, or the top-level ones, and not below them: a group inside a group is
// not reported.
std::vector<Node*> CGraphModel::GetGroups(const std::vector<Node*>* list) const
{
    std::vector<Node*> groups;
    auto consider = [&](Node* node) {
        if (!node->GetChildren().empty())
            groups.push_back(node);
    };
    if (list != nullptr)
        std::for_each(list->begin(), list->end(), consider);
    else
        for (const auto& node : GetNodes())
            consider(node.get());
    return groups;
}

// Groups are replaced by their leaves, in list order. The list must not hold null, since a node
// that is not a template component is dereferenced.
std::vector<CGraphTemplateComponent*> CGraphModel::ExpandToTemplateComponents(const std::vector<Node*>& list) const
{
    std::vector<CGraphTemplateComponent*> out;
    for (Node* node : list) {
        if (auto* t = AsTemplate(node))
            out.push_back(t);
        else
            CollectTemplateComponents(*node, out);
    }
    return out;
}

IntRect CGraphModel::GetBounds() const
{
    bool any = false;
    IntRect total{0, 0, 0, 0};
    for (const auto& node : GetNodes()) {
        IntRect b = node->GetBounds();
        if (b.left > b.right)
            std::swap(b.left, b.right);
        if (b.top > b.bottom)
            std::swap(b.top, b.bottom);
        // The first node is taken as it is instead of being joined with the zero rectangle, which
        // would pull in the origin: a single node from 100 to 200 gives left 100, not 0. An empty
        // model returns the zero rectangle.
        if (!any) {
            total = b;
            any = true;
            continue;
        }
        total.left = std::min(total.left, b.left);
        total.top = std::min(total.top, b.top);
        total.right = std::max(total.right, b.right);
        total.bottom = std::max(total.bottom, b.bottom);
    }
    return total;
}

std::vector<Node*> CGraphModel::GetComponentsOfLayer(int layerId, bool anyChild, const std::vector<Node*>* list,
                                                     const CLayerList* layers) const
{
    // Besides real ids, layerId can be -2 for everything and -1 for template components without a
    // layer, or with anyChild also for groups of mixed layers. For a real id a group is taken if
    // one direct child is on the layer (anyChild) or if all are. Children on 2, 2 and 3: id 2
    // takes the group with anyChild and not without it, and -1 takes it with anyChild.
    layers = Layers(layers);
    std::vector<Node*> all;
    if (list == nullptr) {
        for (const auto& node : GetNodes())
            all.push_back(node.get());
        list = &all;
    }
    std::vector<Node*> taken;
    for (Node* node : *list) {
        if (layerId == -2) {
            taken.push_back(node);
            continue;
        }
        if (const auto* t = AsTemplate(node)) {
            const int id = LayerIdOf(*t, layers);
            if ((id < 0 && layerId == -1) || (id >= 0 && id == layerId))
                taken.push_back(node);
            continue;
        }
        // A childless node that is not a template component matches nothing but -2; the last loop
        // of InsertByLayers exists for such nodes.
        if (node->GetChildren().empty())
            continue;
        auto childLayer = [&](const Node* child) {
            const auto* t = AsTemplate(child);
            const int id = t != nullptr ? LayerIdOf(*t, layers) : -1;
            // Inside a group, a child without a layer or a nested group counts as layer 0, whereas
            // the same component at top level counts as -1 above.
            return id < 0 ? 0 : id;
        };
        bool take = false;
        if (layerId != -1) {
            take = !anyChild;
            for (const auto& child : node->GetChildren()) {
                const bool on = childLayer(child.get()) == layerId;
                if (anyChild && on) {
                    take = true;
                    break;
                }
                if (!anyChild && !on) {
                    take = false;
                    break;
                }
            }
        } else if (anyChild) {
            // Comparing neighbours is enough, as any difference among the children shows between
            // some two that follow each other. Without the first flag the starting value -1 would
            // differ from the first child's id and make every group look mixed.
            int previous = -1;
            bool first = true;
            for (const auto& child : node->GetChildren()) {
                const int id = childLayer(child.get());
                if (!first && id != previous) {
                    take = true;
                    break;
                }
                previous = id;
                first = false;
            }
        }
        if (take)
            taken.push_back(node);
    }
    return taken;
}

std::vector<CGraphTemplateComponent*> CGraphModel::GetComponentsOfLayerSorted(int layerId, const std::vector<Node*>* list,
                                                                              const CLayerList* layers) const
{
    // Works on leaves, so parts of one group can land in different layers' results. Unlike in
    // GetComponentsOfLayer, leaves without a layer belong to layer 0, and -1 finds nothing.
    layers = Layers(layers);
    std::vector<CGraphTemplateComponent*> leaves;
    if (list != nullptr)
        leaves = ExpandToTemplateComponents(*list);
    else if (auto all = GetTemplateComponents())
        leaves = *all;
    std::vector<std::pair<int, CGraphTemplateComponent*>> taken;
    for (CGraphTemplateComponent* leaf : leaves) {
        const int id = LayerIdOf(*leaf, layers);
        if (layerId == -2 || (id >= 0 && id == layerId) || (id < 0 && layerId == 0))
            taken.emplace_back(GetZIndex(leaf), leaf);
    }
    // Leaves of one group share the index of their top-level node, so the sort has to be stable to
    // keep their order within the group.
    std::stable_sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CGraphTemplateComponent*> out;
    for (const auto& [index, leaf] : taken)
        out.push_back(leaf);
    return out;
}

std::vector<CGraphTemplateComponent*> CGraphModel::GetLeafComponentsOfLayer(int layerId) const
{
    std::vector<CGraphTemplateComponent*> out;
    for (CGraphTemplateComponent* leaf : GetComponentsOfLayerSorted(layerId))
        if (!leaf->IsMatrix())
            out.push_back(leaf);
    return out;
}

int CGraphModel::CountComponentsOnLayer(int layerId) const
{
    int count = 0;
    for (CGraphTemplateComponent* leaf : GetComponentsOfLayerSorted(layerId)) {
        if (!leaf->IsMatrix()) {
            ++count;
            continue;
        }
        // A matrix counts its cells.
        int cells = 0;
        CGraphTemplateComponent::CountComponents(leaf, cells);
        // One is taken off the number CountComponents gives, and the result cannot go below zero:
        // 7 counts as 6, and 0 stays 0.
        count += std::max(cells - 1, 0);
    }
    return count;
}

// The index is that of the top-level node, so for a leaf inside a group it is the group's place.
// An empty layer gives -1, which is no valid index.
int CGraphModel::GetMaxZIndexOfLayer(int layerId) const
{
    const auto sorted = GetComponentsOfLayerSorted(layerId);
    return sorted.empty() ? -1 : GetZIndex(sorted.back());
}

int CGraphModel::GetMinZIndexOfLayer(int layerId) const
{
    const auto sorted = GetComponentsOfLayerSorted(layerId);
    return sorted.empty() ? -1 : GetZIndex(sorted.front());
}

// Climbs to the top-level node first, because stacking places exist only in the document's node
// list. Null gives -1.
int CGraphModel::GetZIndex(const Node* node) const
{
    if (node == nullptr)
        return -1;
    while (node->GetParent() != nullptr)
        node = node->GetParent();
    return IndexOf(node);
}

int CGraphModel::FindComponentsAt(std::vector<Node*>& out, int x, int y, int tolerance) const
{
    // Nodes are reported as PointQuery returns them; a group is not split into its leaves here, as
    // it is in FindComponentsInRect.
    out.clear();
    // The document's index narrows the candidates by bounds; each is then tested
    // against its region, in stacking order.
    // An unfilled shape is hit on its outline only: what lies inside a frame stays reachable.
    for (Node* node : PointQuery({x, y}, tolerance))
        if (!CGraphTemplateComponent::IsExcludedRecursive(node) && !qx::editor::InHollowOf(*node, {x, y}, tolerance))
            out.push_back(node);
    return static_cast<int>(out.size());
}

int CGraphModel::FindComponentsInRect(std::vector<Node*>& out, int left, int top, int right, int bottom) const
{
    out.clear();
    // The corners may come in any order, as when a frame is dragged up or to the left.
    IntRect rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    std::vector<std::pair<int, Node*>> found;
    int order = 0;
    for (Node* node : RectQuery(rect, 0)) {
        if (node->GetChildren().empty()) {
            found.emplace_back(order++, node);
            continue;
        }
        // A group that was found contributes its leaves without testing each against the
        // rectangle, so a leaf lying outside it is reported as well.
        if (auto leaves = GetTemplateComponents(node))
            for (CGraphTemplateComponent* leaf : *leaves)
                found.emplace_back(order++, leaf);
    }
    for (const auto& [i, node] : found)
        out.push_back(node);
    return static_cast<int>(out.size());
}

// ---- scaling ----

void CGraphModel::ScaleOnce(Node* component, double sx, double sy, int anchor, const IntRect* limit, bool& fixedX,
                            bool& fixedY)
{
    // A single template component scales itself and is given the limit to respect. The region is
    // recomputed before the handle is read, so that the anchor fits the present geometry.
    if (CGraphTemplateComponent* t = AsTemplate(component)) {
        t->BeginScale();
        if (limit != nullptr)
            t->SetFitRect(*limit);
        t->RecomputeRegion(false);
        const IntPoint a = t->GetHandle(anchor);
        t->ScaleAbout(sx, sy, {static_cast<double>(a.x), static_cast<double>(a.y)});
        return;
    }
    // A group: text and codes inside keep their proportions. Each is scaled by the
    // factors' sizes about its own anchor; a counter-scaling about that point in its own
    // transform leaves, once the group's scaling is applied, a pure shift that puts the
    // anchor where the group's scaling takes it.
    const IntPoint g = component->GetHandle(anchor);
    // The group's handle was read before this loop because scaling the leaves can change the
    // group's bounds, and with them the anchor.
    if (auto leaves = GetTemplateComponents(component)) {
        for (CGraphTemplateComponent* leaf : *leaves) {
            // Other shapes need no treatment of their own: they follow the group's scaling,
            // distortion included.
            if (!IsTextOrCode(*leaf))
                continue;
            // The parent is kept from reacting to the leaf's intermediate states; notification
            // comes back on once the leaf's region is recomputed.
            leaf->SetNotifyParent(false);
            leaf->BeginScale();
            leaf->RecomputeRegion(false);
            const IntPoint a = leaf->GetHandle(anchor);
            // The handle is in document coordinates, while the leaf's own transform works in those
            // of its parent, so the point is mapped back through the inverse. A transform that
            // cannot be inverted is replaced by the identity, which uses the point unchanged.
            Xform toParent = leaf->GetParent() != nullptr ? leaf->GetParent()->GetAccumulatedXform() : Xform{};
            if (!toParent.Invert())
                toParent = Xform{};
            const PointF local = toParent.Map(a.x, a.y);
            leaf->ScaleAbout(std::fabs(sx), std::fabs(sy), local);
            // Example with sx = -2: the leaf grows by 2, its transform takes 1 / -2, and the
            // group's scaling by -2 brings that factor back to 1. The text ends up twice as large
            // and not mirrored. Neither factor may be 0, as both are divided by here.
            leaf->SetTransform(leaf->GetLocalXform().Then(Xform::Scaling(1.0 / sx, 1.0 / sy, local.x, local.y)));
            leaf->RecomputeRegion(false);
            leaf->SetNotifyParent(true);
            // A code at its least bar height cannot fit lower, one at the line width
            // as its module not narrower: the fit to the limit leaves that axis alone.
            if (const auto* code = dynamic_cast<const CGraphBarcodeComponent*>(leaf)) {
                if (const CGraphBarcodeProperties* set = code->GetSymbology(); set != nullptr && code->IsNotIDMatrix()) {
                    // The flags are set here and never cleared, so one such code fixes the axis
                    // for the whole group.
                    if (set->GetHeight() <= 0.1f)
                        fixedY = true;
                    // An exact comparison, so the quotient is cast to float first; with the extra
                    // digits of a double it could miss an equal value.
                    if (set->GetModuleWidth() == static_cast<float>(code->GetPulseParameter() / 1000.0f))
                        fixedX = true;
                }
            }
        }
    }
    component->ScaleAbout(sx, sy, {static_cast<double>(g.x), static_cast<double>(g.y)});
}

// The factors go both ways: on return they hold what was really applied, after equalising the axes
// and fitting to the limit. Without a limit, or for a component without children, one pass is
// enough.
void CGraphModel::ScaleComponent(Node* component, double& sx, double& sy, int anchor, const IntRect* limit)
{
    if (component == nullptr)
        return;
    const bool orthogonal = CGraphTemplateComponent::ValidateAll(component, false);
    if (!orthogonal) {
        // When the check fails, both axes must scale alike. The larger size wins and each axis
        // keeps its sign: 2 and -0.5 become 2 and -2.
        const double m = std::max(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    bool fixedX = false;
    bool fixedY = false;
    ScaleOnce(component, sx, sy, anchor, limit, fixedX, fixedY);
    if (limit == nullptr || component->GetChildren().empty())
        return;
    // The group must stay inside the limit: measure the room from the anchor.
    const IntRect b = component->GetBounds();
    const IntRect& r = *limit;
    // Room is the greatest width or height that fits with the anchor held. Anchors 2, 3 and 4 hold
    // the right edge, 4, 5 and 6 the bottom, and 1, 5, 8 and 3, 7, 8 the centre in x and y; the
    // rest hold left or top. For a group from 40 to 120 in a limit from 0 to 100, a left anchor
    // gives 60 and a centred one 2 * min(80, 20) = 40.
    auto room = [&](bool xAxis) -> double {
        const bool centred = xAxis ? (anchor == 1 || anchor == 5 || anchor == 8) : (anchor == 3 || anchor == 7 || anchor == 8);
        if (xAxis) {
            const double c = (static_cast<double>(b.left) + b.right) / 2;
            if (centred)
                return 2 * std::min(c - r.left, r.right - c);
            if (anchor == 2 || anchor == 3 || anchor == 4)
                return static_cast<double>(b.right) - r.left;
            return static_cast<double>(r.right) - b.left;
        }
        const double c = (static_cast<double>(b.top) + b.bottom) / 2;
        if (centred)
            return 2 * std::min(c - r.top, r.bottom - c);
        if (anchor == 4 || anchor == 5 || anchor == 6)
            return static_cast<double>(b.bottom) - r.top;
        return static_cast<double>(r.bottom) - b.top;
    };
    double cx = 1.0;
    double cy = 1.0;
    const double w = static_cast<double>(b.right) - b.left;
    const double h = static_cast<double>(b.bottom) - b.top;
    // Shrinks and never enlarges: width 80 with room 60 gives 0.75, and a group that fits keeps 1.
    // Negative room counts as 0.
    if (!fixedX && w > room(true) && w > 0)
        cx = std::max(room(true), 0.0) / w;
    if (!fixedY && h > room(false) && h > 0)
        cy = std::max(room(false), 0.0) / h;
    if (cx == 1.0 && cy == 1.0)
        return;
    if (!orthogonal) {
        // With equal factors required, an axis that cannot shrink rules out shrinking the other as
        // well; otherwise the smaller factor serves both, so that both fit.
        if (fixedX || fixedY)
            cx = cy = 1.0;
        else
            cx = cy = std::min(cx, cy);
    }
    // A factor of 0 would flatten the group and be divided by in ScaleOnce, so the result of the
    // first pass stands in that case.
    if (cx <= 0.0 || cy <= 0.0 || (cx == 1.0 && cy == 1.0))
        return;
    ScaleOnce(component, cx, cy, anchor, nullptr, fixedX, fixedY);
    // The two passes multiply: a requested 2 corrected by 0.75 is reported as 1.5.
    sx *= cx;
    sy *= cy;
}

// ---- parameter references ----

void CGraphModel::ShiftParameterIndex(Node* component, const ParameterIndexChange& change)
{
    if (component == nullptr)
        return;
    if (CGraphTemplateComponent* t = AsTemplate(component)) {
        // With the index pair present, the pair is changed directly and the statement is rewritten
        // only if a value really changed. Without it the component's own setter is used and the
        // statement is rewritten in any case.
        auto* pair = dynamic_cast<CGraphTwoIntProperty*>(t->GetProperties().Find(CGraphTemplateComponent::kParameterProperty));
        if (pair != nullptr) {
            const int index = pair->GetInt();
            const int second = pair->GetSecond();
            ShiftIndexProperty(pair, change.bReset, change.threshold, change.delta);
            if (pair->GetInt() != index || pair->GetSecond() != second)
                t->UpdateTemplate();
            return;
        }
        // A reset sets index 1. Otherwise only indexes above the threshold move: with threshold 3
        // and delta -1, 5 becomes 4 and 3 stays 3.
        if (change.bReset)
            t->SetParameterIndex(1, 0);
        else if (t->GetParameterIndex() > change.threshold)
            t->SetParameterIndex(t->GetParameterIndex() + change.delta, 0);
        t->UpdateTemplate();
        return;
    }
    for (const auto& child : component->GetChildren())
        ShiftParameterIndex(child.get(), change);
}

void CGraphModel::ShiftCommandIndexes(const std::vector<std::unique_ptr<Command>>& commands,
                                      const ParameterIndexChange& change)
{
    for (const auto& command : commands) {
        // A property command may carry several properties: only the index pairs shift.
        const auto* property = dynamic_cast<const qx::diagram::PropertyCmd*>(command.get());
        if (property == nullptr)
            continue;
        // The vector is const but the properties it leads to are not, so the values a command
        // holds are changed in place.
        for (qx::diagram::Property* held : property->GetHeldProperties())
            if (held != nullptr && held->GetId() == CGraphTemplateComponent::kParameterProperty)
                ShiftIndexProperty(dynamic_cast<CGraphTwoIntProperty*>(held), change.bReset, change.threshold,
                                   change.delta);
    }
}

void CGraphModel::ShiftParameterIndexes(const ParameterIndexChange& change)
{
    for (const auto& node : GetNodes())
        ShiftParameterIndex(node.get(), change);
    // Held values follow the components, or an undo or redo would put back an index from the
    // numbering before the change.
    ShiftCommandIndexes(GetHistory().GetUndoList(), change);
    ShiftCommandIndexes(GetHistory().GetRedoList(), change);
}

void CGraphModel::SetUnit(int unit)
{
    // Unit 1 is kept and any other value becomes 0, so the setting has no third state.
    m_pUnitSettings->m_iUnit = unit == 1 ? 1 : 0;
}

// Here offset is the threshold above which an index moves and shift is the amount; mode 1 asks for
// a reset, any other mode for a shift.
void CGraphModel::ShiftParameterReferences(int mode, int offset, int shift)
{
    ShiftParameterIndexes({mode == 1, offset, shift});
}

// ---- summaries ----

void CGraphModel::CollectFillSettings(CGraphFillProperties& record, const std::vector<Node*>& list, int& flag) const
{
    static constexpr std::uint32_t kFloats[] = {
        CGraphFillProperties::kCurveResolution, CGraphFillProperties::kLineDistance,
        CGraphFillProperties::kOutlineDistance, CGraphFillProperties::kFillDirection,
        CGraphFillProperties::kAngleOffset,     CGraphFillProperties::kOutlineOffset};
    // The first component with fill settings fills the record and the later ones are merged into
    // it. If there is none, the record keeps the caller's values, and flag is set to 1 all the
    // same.
    bool first = true;
    for (CGraphTemplateComponent* c : ExpandToTemplateComponents(list)) {
        if (!HasOwnFill(*c))
            continue;
        const auto* fill = dynamic_cast<const CGraphFillProperties*>(c->GetProperties().Find(CGraphFillProperties::kPropertyId));
        if (fill == nullptr)
            continue;
        if (first) {
            for (std::uint32_t id : kFloats)
                record.SetFloat(id, fill->GetFloatValue(id));
            for (std::uint32_t id : {CGraphFillProperties::kFillPasses, CGraphFillProperties::kFillingOn,
                                     CGraphFillProperties::kOutlineOn, CGraphFillProperties::kPolylinesCoverable})
                record.SetInt(id, fill->GetIntValue(id));
            first = false;
            continue;
        }
        // -1 stands for differing values and stays once set: 0.05 and 0.1 give -1, and a third
        // component with 0.05 does not change that.
        for (std::uint32_t id : kFloats)
            if (record.GetFloatValue(id) != fill->GetFloatValue(id))
                record.SetFloat(id, -1.0f);
        // Filling counts as on only if it is on in all of them, while outline and coverable
        // polylines count as on if one component has them.
        if (fill->GetIntValue(CGraphFillProperties::kFillingOn) == 0)
            record.SetInt(CGraphFillProperties::kFillingOn, 0);
        for (std::uint32_t id : {CGraphFillProperties::kOutlineOn, CGraphFillProperties::kPolylinesCoverable})
            if (fill->GetIntValue(id) != 0)
                record.SetInt(id, 1);
        // Differing pass counts are shown as 1, not as -1 like the distances and angles.
        if (record.GetIntValue(CGraphFillProperties::kFillPasses) != fill->GetIntValue(CGraphFillProperties::kFillPasses))
            record.SetInt(CGraphFillProperties::kFillPasses, 1);
    }
    flag = 1;
}

void CGraphModel::CollectFillSettings(CGraphFillProperties& record, Node* component, int& flag) const
{
    CollectFillSettings(record, std::vector<Node*>{component}, flag);
}

void CGraphModel::CollectParameterIndex(CGraphTwoIntProperty& property, const std::vector<Node*>& list, int& flag) const
{
    bool first = true;
    for (CGraphTemplateComponent* c : ExpandToTemplateComponents(list)) {
        if (!HasOwnFill(*c))
            continue;
        const int index = c->GetParameterIndex();
        const int second = c->GetSecondParameterIndex();
        if (first) {
            property.SetInt(index);
            property.SetSecond(second);
            first = false;
        } else if (index != property.GetInt() || second != property.GetSecond()) {
            // Only the first number takes the mark for differing values; the second keeps that of
            // the first component. The pairs (2, 0) and (2, 1) give (-1, 0).
            property.SetInt(-1);
        }
    }
    flag = 1;
}

void CGraphModel::CollectParameterIndex(CGraphTwoIntProperty& property, Node* component, int& flag) const
{
    CollectParameterIndex(property, std::vector<Node*>{component}, flag);
}

void CGraphModel::CheckFillable(const std::vector<Node*>& list, bool& allValid, bool& fillable, bool flag) const
{
    // These are the answers for an empty list. From here allValid can only fall and fillable can
    // only rise.
    allValid = true;
    fillable = false;
    CPerDatabase* database = m_Services.database.GetDatabase();
    for (CGraphTemplateComponent* c : ExpandToTemplateComponents(list)) {
        if (!c->CanStretch(flag))
            allValid = false;
        if (!fillable) {
            if (HasOwnFill(*c)) {
                fillable = true;
            } else if (IsLogo(*c) && database != nullptr) {
                // A logo has no fill of its own; whether it can be filled depends on the database
                // entry its name property leads to being a graphic object. Without a database it
                // stays not fillable.
                const qx::diagram::Property* name = c->GetProperties().Find(kLogoNameProperty);
                std::string text = name != nullptr ? name->GetString() : std::string();
                fillable = dynamic_cast<CGraphObject*>(database->GetEntry("Logo", text.c_str())) != nullptr;
            }
        }
        // Neither answer can change any more, so the remaining components need no look.
        if (!allValid && fillable)
            break;
    }
}

void CGraphModel::CheckFillable(Node* component, bool& allValid, bool& fillable, bool flag) const
{
    CheckFillable(std::vector<Node*>{component}, allValid, fillable, flag);
}

// ---- commands and histories ----

int CGraphModel::ExecuteCommand(std::unique_ptr<Command> command, std::unique_ptr<Command>* refused)
{
    // No command counts as not executed: the result is 0 and refused is left untouched.
    if (!command)
        return 0;
    std::unique_ptr<Command> failed = GetHistory().Do(std::move(command));
    // Taken before failed is moved to the caller, as the pointer is null after the move.
    const int result = failed ? 0 : 1;
    if (refused != nullptr)
        *refused = std::move(failed);
    // Runs after a refused command as well as after a successful one.
    if (m_bNumbering)
        UpdateAllComponents();
    return result;
}

// Returns the command if it was refused and null if it ran. Null also comes back when there was no
// command, so the two cases cannot be told apart here.
std::unique_ptr<Command> CGraphModel::Do(std::unique_ptr<Command> command)
{
    std::unique_ptr<Command> refused;
    ExecuteCommand(std::move(command), &refused);
    return refused;
}

void CGraphModel::UpdateAllComponents()
{
    std::vector<Node*> all;
    for (const auto& node : GetNodes())
        all.push_back(node.get());
    AnnounceUpdate(UpdateKind::Changed, all);
}

void CGraphModel::BeginTemporaryHistory()
{
    // From here GetHistory without a number means history 1, so commands are recorded there and
    // history 0 keeps its entries until EndTemporaryHistory.
    m_iSecondHistory = 1;
    SetActiveHistory(1);
}

void CGraphModel::EndTemporaryHistory()
{
    m_iSecondHistory = 0;
    // What was recorded in between can no longer be undone; the next use then starts with an empty
    // history 1.
    GetHistory(1).Clear();
    SetActiveHistory(0);
}

// ---- layers, fonts, session ----

void CGraphModel::SetLayerList(std::unique_ptr<CLayerList> list)
{
    if (m_pLayerList)
        m_pLayerList->RemoveAll();
    // A null list becomes an empty one, so code that uses the list need not expect null. Layers
    // are looked up by id on demand, which allows the list to change under existing components.
    m_pLayerList = list ? std::move(list) : std::make_unique<CLayerList>();
}

bool CGraphModel::HasTransparentLayer() const
{
    if (!m_pLayerList)
        return false;
    for (int id : m_pLayerList->GetIds()) {
        const CLayer* layer = m_pLayerList->GetLayer(id);
        if (layer != nullptr && layer->m_iAlpha != 255)
            return true;
    }
    return false;
}

std::uint32_t CGraphModel::GetPageColour() const
{
    // The cast is needed because the non-const GetProperties is used; the property is only read.
    // Without the property the page is white.
    const qx::diagram::Property* p = const_cast<CGraphModel*>(this)->GetProperties().Find(kPageColourProperty);
    return p != nullptr ? static_cast<std::uint32_t>(p->GetInt()) : 0xFFFFFFu;
}

// Null if there is a file manager and it does not work on a file database; no file manager at all
// does not rule out a pool. The pool is made on the first call, with the database set by
// SetDatabase before the services' own, and the model keeps ownership.
CSysFontPool* CGraphModel::GetFontPool()
{
    const CDatabaseClient& client = m_Services.database;
    if (client.GetFileManager() != nullptr && !client.GetFileManager()->IsFileDatabase())
        return nullptr;
    if (!m_pFontPool)
        m_pFontPool = std::make_unique<CSysFontPool>(m_pDatabase != nullptr ? m_pDatabase : m_Services.database.GetDatabase());
    return m_pFontPool.get();
}

void CGraphModel::SetFontPoolDatabase(CPerDatabase* database)
{
    if (m_pFontPool)
        m_pFontPool->SetDatabase(database);
}

void CGraphModel::SetDatabase(CPerDatabase* database)
{
    // Remembered as well as passed on: an existing pool is switched now, and one made later picks
    // the database up in GetFontPool.
    m_pDatabase = database;
    SetFontPoolDatabase(database);
}

CHead* CGraphModel::GetDefaultHead() const
{
    CPerDatabase* database = m_Services.database.GetDatabase();
    if (database == nullptr)
        return nullptr;
    const std::string name = CDatabaseClient::GetDefaultHeadName();
    // The cast turns a missing entry and an entry of another type alike into null, so callers have
    // to check the result.
    return dynamic_cast<CHead*>(database->GetEntry("Heads", name.c_str()));
}

CParameterSet* CGraphModel::GetActualOrderParameterSet() { return qx::editor::GetEditorJobParameterSet(); }

bool CGraphModel::ShiftIndexProperty(CGraphTwoIntProperty* property, bool reset, int position, int delta)
{
    return qx::editor::ShiftParameterValues(property, reset, position, delta);
}

// Null asks for the whole document to be announced as changed, not for nothing to happen.
void CGraphModel::Repaint(CGraphTemplateComponent* component)
{
    if (component == nullptr)
        UpdateAllComponents();
    else
        AnnounceUpdate(UpdateKind::Changed, {component});
}

void CGraphModel::GetSelectionFillState(const std::vector<qx::diagram::Node*>& selection, bool& freeScaling,
                                        bool& fillable)
{
    // Free scaling has to hold for all nodes, fillable for just one. An empty selection therefore
    // gives true and false, the same start as in CheckFillable.
    freeScaling = true;
    fillable = false;
    for (const qx::diagram::Node* node : selection) {
        bool nodeFree = true, nodeFill = false;
        qx::editor::GetResizeAndFillFlags(node, nodeFree, nodeFill);
        freeScaling = freeScaling && nodeFree;
        fillable = fillable || nodeFill;
    }
}
