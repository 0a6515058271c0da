// Copies of a template's products for orders, and relinking the copies.
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/templatetext/CTemplate.h"
#include "core/persist/STLpIntVector.h"

#include <unordered_map>

namespace {

// The positions of a list's objects, indexed once per relink: a long template text holds
// hundreds of thousands of records, and a scan of the list per record took hours. The first
// position counts when an object stands twice, as a scan from the front finds it.
template <class T>
class Positions {
public:
    explicit Positions(const qx::OwnedList<T>* list)
    {
        if (list == nullptr)
            return;
        m_index.reserve(list->size());
        for (std::size_t i = 0; i < list->size(); ++i)
            if (const T* object = (*list)[i].get())
                m_index.emplace(object, static_cast<int>(i));
    }
    int Of(const T* object) const
    {
        const auto found = object != nullptr ? m_index.find(object) : m_index.end();
        return found != m_index.end() ? found->second : -1;
    }

private:
    std::unordered_map<const T*, int> m_index;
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
std::unique_ptr<STLpIntVector> MapRecords(const STLpIntVector* old, const Positions<PPath>& oldPaths,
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
    for (const auto& field : *m_pDynamicList)
        copies->push_back(field ? field->Clone(false) : nullptr);
    return copies;
}

std::unique_ptr<qx::OwnedList<PDrawingPath>> CTemplate::CloneDrawingPaths() const
{
    if (!m_pDrawingPathList || m_pDrawingPathList->empty())
        return nullptr;
    auto copies = std::make_unique<qx::OwnedList<PDrawingPath>>();
    copies->reserve(m_pDrawingPathList->size());
    for (const auto& path : *m_pDrawingPathList)
        copies->push_back(path ? path->Clone() : nullptr);
    return copies;
}

void CTemplate::RelinkDynamics(qx::OwnedList<PPath>* newPaths, qx::OwnedList<PDynamic>* newDynamics,
                               qx::OwnedList<PDrawingPath>* newDrawingPaths) const
{
    if (!m_pDynamicList || newDynamics == nullptr)
        return;
    const Positions<PPath> oldPaths(m_pPathList.get());
    const Positions<PDrawingPath> oldDrawingPaths(m_pDrawingPathList.get());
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
    const Positions<PPath> oldPaths(m_pPathList.get());
    const Positions<PDrawingPath> oldPositions(oldList);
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
