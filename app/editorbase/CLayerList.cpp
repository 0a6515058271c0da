/*
 * Owns the layers of a template, keyed by their numbers, and keeps their two orders, the active
 * layer and the filters that depend on layer switches. Each order is meant to hold the places 1 to
 * the layer count once each; SetSequence and RemoveLayer shift the other layers to keep it so, and
 * GetIdsInSequence relies on it. Raw layer pointers handed out stay owned by the list and end with
 * the record.
 */
#include "app/editorbase/CLayerList.h"

#include <algorithm>

#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/ILayerComponents.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "platform/sys/TextFormat.h"
#include "platform/sys/Utf16.h"

namespace {

constexpr int kRemoveLayerQuestion = 16169;

bool Ask(const std::string& text)
{
    return UniMessageBox(qx::platform::Utf8ToUtf16(text), qx::ui::MB_YESNO) == qx::ui::IDYES;
}

}  // namespace

// A negative number asks for the next free one. A given number is kept and moves the counter past
// itself: 7 makes 8 the next free number. A number already in the list replaces, and so destroys,
// the record stored there.
int CLayerList::AddLayer(std::unique_ptr<CLayer> layer)
{
    if (!layer)
        return -1;
    if (layer->m_iNumber < 0)
        layer->m_iNumber = m_iNextFreeId++;
    else if (layer->m_iNumber >= m_iNextFreeId)
        m_iNextFreeId = layer->m_iNumber + 1;
    const int id = layer->m_iNumber;
    m_layers[id] = std::move(layer);
    return id;
}

// Meant for an empty list: number 0, both places 1 and the active flag are set without a look at
// other layers.
int CLayerList::AddDefaultLayer()
{
    auto layer = std::make_unique<CLayer>();
    layer->m_bActive = true;
    layer->m_uColour = 0;
    layer->m_strName = "Default Layer";
    layer->m_iVSeq = 1;
    layer->m_iMSeq = 1;
    layer->m_iNumber = 0;
    return AddLayer(std::move(layer));
}

CLayer* CLayerList::GetLayer(int id) const
{
    auto it = m_layers.find(id);
    return it == m_layers.end() ? nullptr : it->second.get();
}

std::vector<int> CLayerList::GetIds() const
{
    std::vector<int> ids;
    ids.reserve(m_layers.size());
    for (const auto& [id, layer] : m_layers)
        ids.push_back(id);
    return ids;
}

CLayer* CLayerList::GetActiveLayer() const
{
    for (const auto& [id, layer] : m_layers) {
        if (layer->m_bActive)
            return layer.get();
    }
    return nullptr;
}

bool CLayerList::SetActiveLayer(CLayer* layer)
{
    if (layer == nullptr || layer->m_bActive)
        return false;
    // Checked before the old layer loses its flag, so a refusal leaves the active layer as it was.
    if (!layer->m_bUnlocked) {
        UniMessageBox(u"Locked layer can not be active.", qx::ui::MB_OK);
        return false;
    }
    if (CLayer* active = GetActiveLayer())
        active->m_bActive = false;
    layer->m_bActive = true;
    return true;
}

bool CLayerList::SetActiveLayerById(int id)
{
    CLayer* layer = GetLayer(id);
    return layer != nullptr && SetActiveLayer(layer);
}

int CLayerList::FindIdBySequence(int sequence, int kind) const
{
    if (kind != kVisibleSequence && kind != kMarkingSequence)
        return -1;
    for (const auto& [id, layer] : m_layers) {
        if ((kind == kVisibleSequence ? layer->m_iVSeq : layer->m_iMSeq) == sequence)
            return id;
    }
    return -1;
}

std::vector<int> CLayerList::GetIdsInSequence(int kind) const
{
    std::vector<int> ids;
    for (int i = 1; i <= GetCount(); ++i) {
        const int id = FindIdBySequence(i, kind);
        // One missing place drops the order altogether and returns the ids as the container has
        // them. A duplicate ends here too, since with three layers at 1, 2 and 2 nothing is found
        // for 3.
        if (id < 0)
            return GetIds();
        ids.push_back(id);
    }
    return ids;
}

// Moves one layer and closes up the others between its old and new place; the member pointer
// selects which order. With A, B, C, D at 1 to 4, moving D to 2 makes B 3 and C 4, while moving A
// to 3 makes B 1 and C 2.
bool CLayerList::SetSequence(CLayer* layer, int sequence, int CLayer::*field)
{
    if (layer == nullptr || sequence < 1 || sequence > GetCount())
        return false;
    const int old = layer->*field;
    if (sequence == old)
        return false;
    layer->*field = sequence;
    for (const auto& [id, other] : m_layers) {
        // The moved layer already has its new place and would otherwise be shifted with the rest.
        if (id == layer->m_iNumber)
            continue;
        int& c = other.get()->*field;
        if (sequence < old && c >= sequence && c < old)
            ++c;
        else if (sequence > old && c > old && c <= sequence)
            --c;
    }
    return true;
}

bool CLayerList::SetVisibleSequence(CLayer* layer, int sequence) { return SetSequence(layer, sequence, &CLayer::m_iVSeq); }

bool CLayerList::SetMarkingSequence(CLayer* layer, int sequence) { return SetSequence(layer, sequence, &CLayer::m_iMSeq); }

// Although const, this changes the source's records, because CLayer::Clone refreshes their percent
// and scripts. The counter is copied too, so the copy numbers new layers as the source would.
std::unique_ptr<CLayerList> CLayerList::Clone() const
{
    auto copy = std::make_unique<CLayerList>();
    copy->m_iNextFreeId = m_iNextFreeId;
    for (const auto& [id, layer] : m_layers)
        copy->m_layers[id] = layer->Clone();
    return copy;
}

void CLayerList::FillListControl(CUniComboBox* box) const
{
    if (box == nullptr)
        return;
    box->SetSorted(true);
    box->ResetContent();
    for (const auto& [id, layer] : m_layers) {
        const int index = box->AddText(layer->m_strName);
        // The id travels as the item's pointer value, since a sorted box gives positions that say
        // nothing about the layer. It is a number and must not be dereferenced.
        if (index >= 0)
            box->SetItemPtr(index, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
    }
}

// The counter for free numbers is not reset, so layers added later do not reuse the numbers it has
// passed.
void CLayerList::Clear(bool deleteRecords)
{
    if (!deleteRecords) {
        // The caller keeps the records.
        for (auto& [id, layer] : m_layers)
            static_cast<void>(layer.release());
    }
    m_layers.clear();
}

// Gives 0 when nothing was removed, 1 for a layer without components and 2 when components went
// with it. Both questions come before the first change, so a No leaves everything in place.
int CLayerList::RemoveLayer(int id, ILayerComponents* controller, bool noQuestions)
{
    CLayer* layer = GetLayer(id);
    if (layer == nullptr || controller == nullptr)
        return 0;
    if (!noQuestions && !Ask(qx::appui::FormatText(kRemoveLayerQuestion, layer->m_strName)))
        return 0;
    const std::vector<qx::diagram::Node*> components = controller->CollectLayerComponents(id);
    if (!components.empty()) {
        const std::string question = qx::platform::FormatText(
            "This layer contains %d objects, all of them will be removed as well. Continue anyway?",
            {qx::platform::FormatArg(static_cast<int>(components.size()))});
        if (!noQuestions && !Ask(question))
            return 0;
        controller->DeleteComponents(components);
    }
    // Both places are read before the record is erased, then the gap is closed: removing place 2
    // of 4 turns 3 into 2 and 4 into 3.
    const int mseq = layer->m_iMSeq;
    const int vseq = layer->m_iVSeq;
    for (const auto& [otherId, other] : m_layers) {
        if (otherId == id)
            continue;
        if (other->m_iMSeq > mseq)
            --other->m_iMSeq;
        if (other->m_iVSeq > vseq)
            --other->m_iVSeq;
    }
    m_layers.erase(id);
    return components.empty() ? 1 : 2;
}

// One matching switch is enough. A null layer or a mask of 0 filters nothing.
bool CLayerList::IsLayerFiltered(const CLayer* layer, int mask)
{
    if (layer == nullptr)
        return false;
    return ((mask & kFilterLocked) != 0 && !layer->m_bUnlocked) || ((mask & kFilterNotPrinted) != 0 && !layer->m_bPrint) ||
           ((mask & kFilterHidden) != 0 && !layer->m_bVisible);
}

bool CLayerList::IsComponentFiltered(const qx::diagram::Node* component, int mask) const
{
    if (component == nullptr)
        return false;
    if (const auto* templ = dynamic_cast<const CGraphTemplateComponent*>(component)) {
        // A matrix is kept whatever its layer says.
        if (templ->IsMatrix())
            return false;
        return IsLayerFiltered(templ->GetLayer(this), mask);
    }
    // Any other node counts through its members, at every depth: one filtered member filters the
    // whole group, and a node without members stays.
    const auto& members = component->GetChildren();
    return std::any_of(members.begin(), members.end(),
                       [&](const auto& member) { return IsComponentFiltered(member.get(), mask); });
}

void CLayerList::RemoveFilteredComponents(std::vector<qx::diagram::Node*>* components, int mask) const
{
    if (components == nullptr)
        return;
    // Only the pointers leave the list; the nodes themselves are not deleted, and the rest keep
    // their order.
    std::erase_if(*components, [&](const qx::diagram::Node* c) { return IsComponentFiltered(c, mask); });
}
