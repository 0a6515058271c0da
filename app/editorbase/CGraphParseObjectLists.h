#pragma once
#include <memory>
#include <new>
#include <vector>

#include "core/templatetext/CParser.h"

class CSubject;
class PDrawingPath;
class PDynamic;
class PParameter;
class PPath;
class PPolygroup;
struct CDrawOptions;

// What a re-read of template text leaves besides the components: path records,
// graphic items, dynamic fields, laser parameters, drawing paths, fill records and
// the database objects the text refers to. The owner (model, panel, text field, code,
// matrix) keeps them here and lets go of them all at once before it reads again.
class CGraphParseObjectLists {
public:
    CGraphParseObjectLists() = default;
    ~CGraphParseObjectLists();
    CGraphParseObjectLists(const CGraphParseObjectLists&) = delete;
    CGraphParseObjectLists& operator=(const CGraphParseObjectLists&) = delete;

    // An empty record; what it held is released (the record owns its lists, so
    // forgetting them would leak).
    void ResetRecord();
    // Each adopts the list when the record has none of its kind, else appends its
    // entries in order. Null adds nothing.
    void AddPathList(std::unique_ptr<qx::OwnedList<PPath>> list);
    void AddPolygroupList(std::unique_ptr<qx::OwnedList<PPolygroup>> list);
    void AddDynamicList(std::unique_ptr<qx::OwnedList<PDynamic>> list);
    void AddLaserParameterList(std::unique_ptr<qx::OwnedList<PParameter>> list);
    void AddDrawingPathList(std::unique_ptr<qx::OwnedList<PDrawingPath>> list);
    void AddFillParameterList(std::unique_ptr<qx::OwnedList<CDrawOptions>> list);
    // Replaces the list (the objects are the database's).
    void SetReferencedObjectList(std::unique_ptr<std::vector<CSubject*>> list);
    // Moves the source's elements, in order, to the end of the target. An element the
    // target cannot make room for is left out (and freed); null adds nothing.
    template <class T>
    static void AppendPointerList(qx::OwnedList<T>& target, std::unique_ptr<qx::OwnedList<T>> source)
    {
        if (!source)
            return;
        for (auto& element : *source) {
            try {
                target.push_back(std::move(element));
            } catch (const std::bad_alloc&) {
                // push_back left the element in place; it goes with the source.
            }
        }
    }
    // Releases everything in the order laser parameters, fields, drawing paths, path
    // records, items, fill records, references, so that fields and code paths let go of
    // the records they share first.
    void ClearDrawingLists();
    bool IsEmpty() const;

    qx::OwnedList<PPath>* GetPaths() const { return m_pPaths.get(); }
    qx::OwnedList<PPolygroup>* GetPolygroups() const { return m_pPolygroups.get(); }
    qx::OwnedList<PDynamic>* GetDynamics() const { return m_pDynamics.get(); }
    qx::OwnedList<PParameter>* GetLaserParameters() const { return m_pLaserParameters.get(); }
    qx::OwnedList<PDrawingPath>* GetDrawingPaths() const { return m_pDrawingPaths.get(); }
    std::vector<CSubject*>* GetReferencedObjects() const { return m_pReferenced.get(); }
    qx::OwnedList<CDrawOptions>* GetFillParameters() const { return m_pFillParameters.get(); }

private:
    std::unique_ptr<qx::OwnedList<PPath>> m_pPaths;
    std::unique_ptr<qx::OwnedList<PPolygroup>> m_pPolygroups;
    std::unique_ptr<qx::OwnedList<PDynamic>> m_pDynamics;
    std::unique_ptr<qx::OwnedList<PParameter>> m_pLaserParameters;
    std::unique_ptr<qx::OwnedList<PDrawingPath>> m_pDrawingPaths;
    std::unique_ptr<std::vector<CSubject*>> m_pReferenced;
    std::unique_ptr<qx::OwnedList<CDrawOptions>> m_pFillParameters;
};
