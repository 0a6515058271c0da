/*
 * Collects lists of drawing objects, one list for each kind. The Add methods take ownership of a
 * whole list and pass it through Append, so repeated calls for one kind end up in a single list.
 * The referenced objects are the exception: they are plain pointers, and a new list replaces the
 * old one. The destructor and ResetRecord both end in ClearDrawingLists, which unhooks dynamic
 * fields and barcode paths before it deletes them.
 */
#include "app/editor/base/CGraphParseObjectLists.h"

#include "core/barcode/CBarcodePath.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/model/PParameter.h"
#include "core/persist/CDrawOptions.h"

namespace {

// A missing target adopts the source list itself; otherwise the entries are moved behind the held
// ones in order, so 2 held and 3 added give 5. A null source changes nothing.
template <class T>
void Append(std::unique_ptr<qx::OwnedList<T>>& target, std::unique_ptr<qx::OwnedList<T>> source)
{
    if (!source)
        return;
    if (!target) {
        target = std::move(source);
        return;
    }
    target->reserve(target->size() + source->size());
    for (auto& entry : *source)
        target->push_back(std::move(entry));
}

}  // namespace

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
    m_pLaserParameters.reset();
    if (m_pDynamics) {
        // ReleasePaths has to run while the field still exists, so each field is released and
        // deleted in turn before the list goes.
        for (auto& field : *m_pDynamics) {
            if (field)
                field->ReleasePaths();
            field.reset();
        }
        m_pDynamics.reset();
    }
    if (m_pDrawingPaths) {
        for (auto& path : *m_pDrawingPaths) {
            // The kind check is what makes the unchecked cast valid; DetachItems must come before
            // the path is deleted.
            if (path && path->GetPathKind() == qx::PathKind::Barcode)
                static_cast<CBarcodePath&>(*path).DetachItems();
            path.reset();
        }
        m_pDrawingPaths.reset();
    }
    m_pPaths.reset();
    m_pPolygroups.reset();
    m_pFillParameters.reset();
    m_pReferenced.reset();
}

// Tests for lists, not entries: an added list with no entries already makes this false.
bool CGraphParseObjectLists::IsEmpty() const
{
    return !m_pPaths && !m_pPolygroups && !m_pDynamics && !m_pLaserParameters && !m_pDrawingPaths &&
           !m_pReferenced && !m_pFillParameters;
}
