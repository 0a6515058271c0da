/*
 * Collects the lists a parse of template text produces, one owned list per kind, and releases them
 * together. Each Add method goes through Append, which adopts the first list of a kind and moves
 * later entries onto its end. ClearDrawingLists does the release for both the destructor and
 * ResetRecord, in an order that frees users of shared path records before the records.
 */
#include "app/editorbase/CGraphParseObjectLists.h"

#include "core/barcode/CBarcodePath.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/model/PParameter.h"
#include "core/persist/CDrawOptions.h"

namespace {

template <class T>
void Append(std::unique_ptr<qx::OwnedList<T>>& target, std::unique_ptr<qx::OwnedList<T>> source)
{
    if (!source)
        return;
    // Adopting keeps the list object itself, even an empty one, which then counts as present in
    // IsEmpty.
    if (!target) {
        target = std::move(source);
        return;
    }
    CGraphParseObjectLists::AppendPointerList(*target, std::move(source));
}

// From the front, each non-null element after before(element), then the list itself.
template <class T, class Before>
void Release(std::unique_ptr<qx::OwnedList<T>>& list, Before before)
{
    if (!list)
        return;
    // Elements are freed one at a time and their slots left null, so the list keeps its size until
    // it is dropped as a whole.
    for (std::size_t i = 0; i < list->size(); ++i) {
        std::unique_ptr<T>& element = (*list)[i];
        if (!element)
            continue;
        before(*element);
        element.reset();
    }
    list.reset();
}

}  // namespace

// Calls the ordered release because plain member destruction would run in reverse order of
// declaration. It is defined here, where the element types are complete; the header only declares
// them.
CGraphParseObjectLists::~CGraphParseObjectLists() { ClearDrawingLists(); }

void CGraphParseObjectLists::ResetRecord() { ClearDrawingLists(); }

void CGraphParseObjectLists::AddPathList(std::unique_ptr<qx::OwnedList<PPath>> list)
{
    Append(m_pPaths, std::move(list));
}

void CGraphParseObjectLists::AddPolygroupList(std::unique_ptr<qx::OwnedList<PPolygroup>> list)
{
    Append(m_pPolygroups, std::move(list));
}

void CGraphParseObjectLists::AddDynamicList(std::unique_ptr<qx::OwnedList<PDynamic>> list)
{
    Append(m_pDynamics, std::move(list));
}

void CGraphParseObjectLists::AddLaserParameterList(std::unique_ptr<qx::OwnedList<PParameter>> list)
{
    Append(m_pLaserParameters, std::move(list));
}

void CGraphParseObjectLists::AddDrawingPathList(std::unique_ptr<qx::OwnedList<PDrawingPath>> list)
{
    Append(m_pDrawingPaths, std::move(list));
}

void CGraphParseObjectLists::AddFillParameterList(std::unique_ptr<qx::OwnedList<CDrawOptions>> list)
{
    Append(m_pFillParameters, std::move(list));
}

void CGraphParseObjectLists::SetReferencedObjectList(std::unique_ptr<std::vector<CSubject*>> list)
{
    m_pReferenced = std::move(list);
}

void CGraphParseObjectLists::ClearDrawingLists()
{
    // Fields and code paths let go of the shared path records before those go.
    const auto nothing = [](auto&) {};
    Release(m_pLaserParameters, nothing);
    Release(m_pDynamics, [](PDynamic& field) { field.ReleasePaths(); });
    Release(m_pDrawingPaths, [](PDrawingPath& path) {
        // The kind must be tested first, as static_cast checks nothing at run time.
        if (path.GetPathKind() == qx::PathKind::Barcode)
            static_cast<CBarcodePath&>(path).DetachItems();
    });
    Release(m_pPaths, nothing);
    // Item destructors cannot throw here (they are noexcept), so one item cannot stop
    // the release of the rest.
    Release(m_pPolygroups, nothing);
    Release(m_pFillParameters, nothing);
    // This frees the vector of pointers, not the CSubject objects.
    m_pReferenced.reset();
}

bool CGraphParseObjectLists::IsEmpty() const
{
    return !m_pPaths && !m_pPolygroups && !m_pDynamics && !m_pLaserParameters && !m_pDrawingPaths &&
           !m_pReferenced && !m_pFillParameters;
}
