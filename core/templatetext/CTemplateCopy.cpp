// Copies of a template's products for orders, and relinking the copies.
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/templatetext/CTemplate.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The positions of a list's objects. The records a line or field lists stand in the template's
// list in the order listed, a few apart at most, so a lookup looks near the last one found
// first; only one found nowhere near indexes the whole list (sorted by address, once per
// relink). A long text holds millions of records: a hash index of all of them took some 250 MB
// beside the job's copy, the peak of storing it. An owned list holds each object once.
template <class T>
class Positions {
public:
    explicit Positions(const qx::OwnedList<T>* list) : m_list(list) {}
    int Of(const T* object)
    {
        if (object == nullptr || m_list == nullptr)
            return -1;
        // From the last one found (listed again) to a few places on: the records no line lists
        // (a rectangle's among the glyphs' of a text) are stepped over.
        const std::size_t from = m_next > 0 ? m_next - 1 : 0;
        const std::size_t to = std::min(m_list->size(), m_next + kLookAhead);
        for (std::size_t i = from; i < to; ++i)
            if ((*m_list)[i].get() == object) {
                m_next = i + 1;
                return static_cast<int>(i);
            }
        if (!m_indexed)
            Index();
        const auto found = std::lower_bound(m_index.begin(), m_index.end(), object,
                                            [](const Entry& e, const T* o) { return std::less<const T*>()(e.object, o); });
        if (found == m_index.end() || found->object != object)
            return -1;
        m_next = static_cast<std::size_t>(found->position) + 1;
        return found->position;
    }

private:
    static constexpr std::size_t kLookAhead = 8;
    struct Entry {
        const T* object;
        int position;
    };
    void Index()
    {
        m_indexed = true;
        m_index.reserve(m_list->size());
        for (std::size_t i = 0; i < m_list->size(); ++i)
            if (const T* object = (*m_list)[i].get())
                m_index.push_back({object, static_cast<int>(i)});
        std::sort(m_index.begin(), m_index.end(),
                  [](const Entry& a, const Entry& b) { return std::less<const T*>()(a.object, b.object); });
    }

    const qx::OwnedList<T>* m_list;
    std::size_t m_next = 0;
    bool m_indexed = false;
    std::vector<Entry> m_index;
};

template <class T>
T* At(qx::OwnedList<T>* list, int position)
{
    if (list == nullptr || position < 0 || static_cast<std::size_t>(position) >= list->size())
        return nullptr;
    return (*list)[static_cast<std::size_t>(position)].get();
}

// The new records at the positions the old records hold in the template's
// list; a record the template does not list has no counterpart and is left out.
std::unique_ptr<STLpIntVector> MapRecords(const STLpIntVector* old, Positions<PPath>& oldPaths,
                                          qx::OwnedList<PPath>* newPaths)
{
    if (old == nullptr)
        return nullptr;
    auto mapped = std::make_unique<STLpIntVector>(old->GetCapacity() > 0 ? old->GetCapacity() : 8);
    for (int i = 0; i < old->Count(); ++i)
        if (PPath* record = At(newPaths, oldPaths.Of(old->GetPtrAt<PPath>(i))))
            mapped->Add(record);
    return mapped;
}

// A field's records are a run of its line's records, which the template keeps in the line's block
// (a large text has a field on every line): the copy of the field's list becomes a view of the
// copied line's block at the same place, instead of a second list of the same records. Where
// the copies differ (a record left out) each keeps its own list.
void ShareAsTheTemplateDoes(STLpIntVector* field, const STLpIntVector* oldField, const STLpIntVector* oldLine,
                            STLpIntVector* line)
{
    if (field == nullptr || oldField == nullptr || oldLine == nullptr || line == nullptr || !oldField->IsShared() ||
        !oldLine->IsShared() || field->Count() == 0 || field->Count() != oldField->Count())
        return;
    // In one block the offset is the distance of the first items; in two it is out of range or
    // the items differ, and ShareFrom refuses.
    const auto distance =
        reinterpret_cast<std::intptr_t>(oldField->GetAt(0)) - reinterpret_cast<std::intptr_t>(oldLine->GetAt(0));
    const std::intptr_t offset = distance / static_cast<std::intptr_t>(sizeof(std::intptr_t));
    if (distance < 0 || distance % static_cast<std::intptr_t>(sizeof(std::intptr_t)) != 0 || offset > line->Count())
        return;
    field->ShareFrom(*line, static_cast<int>(offset));
}

}  // namespace

std::unique_ptr<qx::OwnedList<PPath>> CTemplate::ClonePaths() const
{
    // The records of a glyph share one copy of it, as they share the font's glyph.
    PPath::Copies shared;
    return CopyPaths(shared, true);
}

std::unique_ptr<qx::OwnedList<PPath>> CTemplate::ClonePaths(PPath::Copies& items) const
{
    return CopyPaths(items, false);
}

std::unique_ptr<qx::OwnedList<PPath>> CTemplate::CopyPaths(PPath::Copies& items, bool own) const
{
    if (!m_pPathList || m_pPathList->empty())
        return nullptr;
    auto copies = std::make_unique<qx::OwnedList<PPath>>();
    copies->reserve(m_pPathList->size());
    for (const auto& path : *m_pPathList) {
        auto copy = std::make_unique<PPath>();
        if (path) {
            if (own)
                copy->AssignShared(*path, items);
            else
                copy->AssignKept(*path, items);
        }
        copies->push_back(std::move(copy));
    }
    return copies;
}

std::unique_ptr<qx::OwnedList<PDynamic>> CTemplate::CloneDynamics() const
{
    if (!m_pDynamicList || m_pDynamicList->empty())
        return nullptr;
    auto copies = std::make_unique<qx::OwnedList<PDynamic>>();
    copies->reserve(m_pDynamicList->size());
    for (const auto& field : *m_pDynamicList) {
        std::unique_ptr<PDynamic> copy = field ? field->Clone(false) : nullptr;
        // A clone lists the template's records; RelinkDynamics gives it the copies. Kept
        // until then, the lists of a large text's fields were a tenth of a job's copy.
        if (copy)
            copy->SetPaths(nullptr);
        copies->push_back(std::move(copy));
    }
    return copies;
}

std::unique_ptr<qx::OwnedList<PDrawingPath>> CTemplate::CloneDrawingPaths() const
{
    if (!m_pDrawingPathList || m_pDrawingPathList->empty())
        return nullptr;
    auto copies = std::make_unique<qx::OwnedList<PDrawingPath>>();
    copies->reserve(m_pDrawingPathList->size());
    for (const auto& path : *m_pDrawingPathList) {
        std::unique_ptr<PDrawingPath> copy = path ? path->Clone() : nullptr;
        // The same for a line (codes keep theirs: their lists are their own make).
        if (copy && copy->GetPathKind() == qx::PathKind::Line)
            copy->SetPaths(nullptr);
        copies->push_back(std::move(copy));
    }
    return copies;
}

void CTemplate::RelinkDynamics(qx::OwnedList<PPath>* newPaths, qx::OwnedList<PDynamic>* newDynamics,
                               qx::OwnedList<PDrawingPath>* newDrawingPaths) const
{
    if (!m_pDynamicList || newDynamics == nullptr)
        return;
    Positions<PPath> oldPaths(m_pPathList.get());
    Positions<PDrawingPath> oldDrawingPaths(m_pDrawingPathList.get());
    const std::size_t n = std::min(m_pDynamicList->size(), newDynamics->size());
    for (std::size_t k = 0; k < n; ++k) {
        PDynamic* old = (*m_pDynamicList)[k].get();
        PDynamic* field = (*newDynamics)[k].get();
        if (old == nullptr || field == nullptr)
            continue;
        field->SetPaths(MapRecords(old->GetPaths(), oldPaths, newPaths));
        PDrawingPath* path = At(newDrawingPaths, oldDrawingPaths.Of(old->GetDrawingPath()));
        field->SetDrawingPath(path);
        if (path == nullptr)
            continue;
        ShareAsTheTemplateDoes(field->GetPaths(), old->GetPaths(), old->GetDrawingPath()->GetPaths(), path->GetPaths());
        if (path->GetPathKind() == qx::PathKind::Barcode)
            static_cast<CBarcodePath*>(path)->ReplaceDynamic(old, field);
        else if (path->GetPathKind() == qx::PathKind::IDMatrix)
            static_cast<CIDMatrixPath*>(path)->ReplaceDynamic(old, field);
    }
}

void CTemplate::RelinkDrawingPaths(qx::OwnedList<PPath>* newPaths, qx::OwnedList<PDrawingPath>* newDrawingPaths) const
{
    if (!m_pDrawingPathList || newDrawingPaths == nullptr)
        return;
    const qx::OwnedList<PDrawingPath>* oldList = m_pDrawingPathList.get();
    auto asLine = [](PDrawingPath* path) {
        return path != nullptr && path->GetPathKind() == qx::PathKind::Line ? static_cast<CLinePath*>(path) : nullptr;
    };
    Positions<PPath> oldPaths(m_pPathList.get());
    Positions<PDrawingPath> oldPositions(oldList);
    const std::size_t n = std::min(oldList->size(), newDrawingPaths->size());
    for (std::size_t i = 0; i < n; ++i) {
        PDrawingPath* old = (*oldList)[i].get();
        PDrawingPath* path = (*newDrawingPaths)[i].get();
        if (old == nullptr || path == nullptr)
            continue;
        CLinePath* oldLine = asLine(old);
        CLinePath* line = asLine(path);
        if (oldLine != nullptr && line != nullptr) {
            line->SetFirst(asLine(At(newDrawingPaths, oldPositions.Of(oldLine->GetFirst()))));
            line->SetNext(asLine(At(newDrawingPaths, oldPositions.Of(oldLine->GetNext()))));
        }
        path->SetPaths(MapRecords(old->GetPaths(), oldPaths, newPaths));
    }
}

std::unique_ptr<qx::ComponentMap> CTemplate::CopyComponentMap(const qx::ComponentMap* map) const
{
    const qx::ComponentMap* source = map != nullptr ? map : m_pComponentMap.get();
    return source ? std::make_unique<qx::ComponentMap>(*source) : nullptr;
}
