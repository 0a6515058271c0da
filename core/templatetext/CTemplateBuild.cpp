// Building, releasing, measuring and drawing a template.
#include "core/barcode/CBarcodePath.h"
#include "core/templatetext/CTemplate.h"
#include "core/model/CParameterSet.h"
#include "core/devices/CInfoDC.h"
#include "core/templatetext/CFixParser.h"

#include <cstdio>
#include <exception>

namespace {

// Clears a context reference to an object the template is about to destroy.
// The context only ever refers to build products; it never owns them.
template <class T>
void Forget(qx::MaybeOwned<T>& reference, const T* object)
{
    // A reference the context owns, or one that names another object, stays as it is. Call this
    // before the object is destroyed, so that the context is not left pointing at freed memory.
    if (object != nullptr && reference.Get() == object && !reference.Owns())
        reference.Refer(nullptr);
}

}  // namespace

// The rewriting reader gets no reader flags. Parse later recognises it by its type and takes the
// rewritten text from it.
std::unique_ptr<CParser> CTemplate::NewParser(const char* text, int length, std::uint8_t readerFlags) const
{
    if (m_bRewritingReader)
        return std::make_unique<CFixParser>(GetDatabase(), text, length);
    return std::make_unique<CParser>(GetDatabase(), text, length, readerFlags);
}

// Builds from a fresh context. With a font pool set every call is forced, so the use count kept in
// Assign starts again at 0.
bool CTemplate::Build(bool force, std::uint8_t readerFlags)
{
    CParseContext fresh(GetDatabase());
    if (!force && GetFontPool() != nullptr)
        force = true;
    return Assign(fresh, force, readerFlags);
}

// The build count counts uses: the first call parses, later unforced ones just raise it, and
// Release lowers it. Two unforced calls give 1 and then 2; the first Release returns at 1, the
// second reaches 0 and destroys the products. A failed parse returns false with m_bBuilt left at
// 0.
bool CTemplate::Assign(CParseContext& context, bool force, std::uint8_t readerFlags)
{
    if (force)
        m_iBuildCount = 0;
    if (m_iBuildCount++ != 0) {
        m_bBuilt = 1;
        return true;
    }
    Release();  // back to 0: the products of an earlier build go
    // Done after Release, which still works on the old context and clears its references to the
    // old products.
    m_pContext->Assign(context);
    try {
        Parse(readerFlags);
    } catch (const PPersistent::Exception& e) {
        std::fprintf(stderr, "CTemplate::Assign::Parse exception (%s, %s, %i, %i)\n", e.text, e.text,
                     static_cast<int>(e.position), static_cast<int>(e.code));
        std::fflush(stderr);
        return false;
    } catch (const std::exception& e) {
        // Out of memory and the like: the build fails the same way.
        std::fprintf(stderr, "CTemplate::Assign: %s\n", e.what());
        std::fflush(stderr);
        return false;
    }
    // A text that yields no records is a success too, but m_bBuilt stays 0 and no observer is
    // told.
    if (!m_pPathList || m_pPathList->empty())
        return true;
    // The fields get their content and the drawing paths their layout before observers hear of the
    // build.
    RefreshDrawingPaths();
    m_bBuilt = 1;
    Notify();
    return true;
}

// Runs a reader over the text and moves its products into the template. The build count ends at 1
// on success and at 0 when reading fails; a reader's error is passed on as a
// PPersistent::Exception.
void CTemplate::Parse(std::uint8_t readerFlags)
{
    std::unique_ptr<CParser> reader = NewParser(GetTemplateString(), GetTemplateLength(), readerFlags);
    reader->SetOwnerObject(m_pOwnerObject);
    if (GetFontPool() != nullptr)
        reader->SetFontPool(GetFontPool());
    reader->LoadContext(*m_pContext);
    if (HasUuid())
        reader->SetScriptOutput(1);
    try {
        reader->Parse();
    } catch (const CParser::Exception& e) {
        // A count left above 0 would make the next unforced Assign return true without parsing.
        m_iBuildCount = 0;
        TakeResults(*reader);  // empty after the error
        reader.reset();
        throw PPersistent::Exception(e.code, kClassName, e.line * 65536 + e.column);
    } catch (...) {
        m_iBuildCount = 0;
        throw;
    }
    TakeResults(*reader);
    m_bFillFlags[0] = reader->GetFillFlag1();
    m_bFillFlags[1] = reader->GetFillFlag2();
    m_bZOffsetUsed = reader->IsZOffsetUsed();
    m_bPlainBuild = !m_pContext->m_bCodePresent && !reader->ReachedForPool() ? 1 : 0;
    m_iBuildCount = 1;
    // The rewritten text replaces the text only when it changed; the reader
    // reads the old one, so it goes first.
    std::optional<std::string> rewritten;
    if (auto* fixer = dynamic_cast<CFixParser*>(reader.get()))
        rewritten = fixer->TakeResult();
    reader.reset();
    if (rewritten) {
        m_Text = std::move(*rewritten);
        Touch();
    }
}

// The lists change owner here, so the reader can be destroyed afterwards. Settings are copied back
// because the reader worked on a context of its own.
void CTemplate::TakeResults(CParser& reader)
{
    m_pContext->CopySettings(*reader.GetContext());
    m_pPathList = reader.TakePathList();
    m_pPolygroupList = reader.TakePolygroupList();
    m_pDynamicList = reader.TakeDynamicList();
    m_pLaserParameterList = reader.TakeLaserParameterList();
    m_pDrawingPathList = reader.TakeDrawingPathList();
    m_pReferencedList = reader.TakeReferencedObjectList();
    m_pFillParameterList = reader.TakeFillParameterList();
    m_iMaxParameterIndex = reader.GetMaxParameterIndex();
    m_iTemplateParamExtra1 = reader.GetTemplateParamExtra1();
    m_iTemplateParamExtra2 = reader.GetTemplateParamExtra2();
    reader.GetExtent(m_fTextLeft, m_fTextRight, m_fTextTop, m_fTextBottom);
    // From here on a change in a referenced object can reach Update; Release undoes this with
    // Detach.
    if (m_pReferencedList)
        for (CSubject* subject : *m_pReferencedList)
            if (subject != nullptr)
                subject->Attach(this);
    // The reader's context keeps its map, so the template takes a copy that outlives the reader.
    const qx::ComponentMap* map = reader.GetContext()->m_pComponentMap.get();
    m_pComponentMap = map ? std::make_unique<qx::ComponentMap>(*map) : nullptr;
}

// Objects that point at others go first: fields before drawing paths, drawing paths before
// records, records before the items they draw. Keep this order when adding a list. Null lists are
// skipped, so a second call does nothing.
void CTemplate::DestroyProducts(CParseContext& context, std::unique_ptr<qx::OwnedList<PParameter>>& parameters,
                                std::unique_ptr<qx::OwnedList<PDynamic>>& dynamics,
                                std::unique_ptr<qx::OwnedList<PDrawingPath>>& drawingPaths,
                                std::unique_ptr<qx::OwnedList<PPath>>& paths,
                                std::unique_ptr<qx::OwnedList<PPolygroup>>& items,
                                std::unique_ptr<qx::OwnedList<CDrawOptions>>& fills)
{
    if (parameters) {
        for (auto& parameter : *parameters) {
            // The context is told entry by entry, while the pointer still names a live object.
            context.ForgetParameterObject(parameter.get());
            parameter.reset();
        }
        parameters.reset();
    }
    if (dynamics) {
        for (auto& field : *dynamics) {
            // Unlinked while the drawing path still exists, as the paths go in the next step.
            if (field)
                field->SetDrawingPath(nullptr);
            field.reset();
        }
        dynamics.reset();
    }
    if (drawingPaths) {
        for (auto& path : *drawingPaths) {
            Forget(context.m_DrawingPath, path.get());
            if (path && path->GetPathKind() == qx::PathKind::Barcode)
                static_cast<CBarcodePath&>(*path).DetachItems();
            path.reset();
        }
        drawingPaths.reset();
    }
    paths.reset();
    items.reset();
    // Fill records go last because a barcode is given one as its parameter source.
    if (fills) {
        for (auto& fill : *fills) {
            Forget(context.m_FillRecord, fill.get());
            fill.reset();
        }
        fills.reset();
    }
}

// Drops one use; the products go when the last use does.
void CTemplate::Release()
{
    if (--m_iBuildCount > 0)
        return;
    // Releasing a template that was not built takes the count to -1, so it is set back to 0.
    m_iBuildCount = 0;
    // The products go: a later use builds again (IsBuilt, CalcExtent and the views ask). The
    // extent stays: it is the text's, and a record's extent (the one a controller places the
    // template by) must survive the builds of the jobs that use it.
    m_bBuilt = 0;
    m_bPlainBuild = 0;
    m_bExtentOfBuild = 0;
    DestroyProducts(*m_pContext, m_pLaserParameterList, m_pDynamicList, m_pDrawingPathList, m_pPathList,
                    m_pPolygroupList, m_pFillParameterList);
    for (CSubject* subject : GetSubjects())
        subject->Detach(this);
    m_pReferencedList.reset();
    m_pContext->ReleaseObjects();
}

// Called when a referenced object changes. The count is set to 0 so that Build really parses, then
// restored so that the outstanding uses still match their Release calls: with 3 uses, Build leaves
// 1 and the last line puts back 3.
void CTemplate::Update(CSubject* /*subject*/)
{
    const int saved = m_iBuildCount;
    m_iBuildCount = 0;
    m_bBuilt = 0;
    m_bExtentValid = 0;
    m_bExtentOfBuild = 0;
    Notify();
    // An observer may have rebuilt the template during Notify; then a second build is spared.
    if (!m_bBuilt)
        Build(false, 1);
    m_iBuildCount = saved;
}

// Builds if needed and measures once; the result is kept until something clears m_bExtentValid.
// After a failed build the extent is a square from 0 to kFailedExtentSize, left invalid so that
// the next call tries again.
void CTemplate::CalcExtent()
{
    if (!m_bBuilt && !Build(false, 1)) {
        m_bExtentValid = 0;
        m_iXMin = 0;
        m_iYMin = 0;
        m_iXMax = kFailedExtentSize;
        m_iYMax = kFailedExtentSize;
        return;
    }
    // An extent taken over by CopyExtent is kept here as well. A template without records may
    // still be unbuilt at this point and has nothing to measure.
    if (m_bExtentValid || !m_bBuilt)
        return;
    // Only the extent is read: no time sums, and a code's raster may give the points at its
    // edges alone.
    CInfoDC device;
    device.MeasureExtentOnly();
    if (m_pOwnerObject != nullptr)
        device.SetParameterSet(m_pOwnerObject);
    const CTransMatrix identity;
    if (m_pPathList)
        for (auto& path : *m_pPathList)
            if (path)
                path->DrawOnce(&device, &identity, true, true);
    m_bExtentValid = 1;
    // Tells PrepareStore that the extent comes from the products now held.
    m_bExtentOfBuild = 1;
    device.GetClippedExtent(m_iXMin, m_iYMin, m_iXMax, m_iYMax, kFailedExtentSize);
}

void CTemplate::PrepareStore()
{
    // What the controller gets is measured here, on this build: an extent the record came
    // with, or one an earlier build measured, is measured again.
    if (!m_bExtentOfBuild)
        m_bExtentValid = 0;
    CalcExtent();
}

void CTemplate::ClearPrepared()
{
    ClearPreparedKeepExtent();
    // Measured with the fonts and logos of the database it was built for.
    m_bExtentValid = 0;
    m_iXMin = m_iXMax = m_iYMin = m_iYMax = 0;
}

void CTemplate::ClearPreparedKeepExtent()
{
    // Whatever the number of uses, a count of 1 makes Release reach 0 and destroy the products.
    m_iBuildCount = 1;
    Release();
    // Both belong to the database the template was built for.
    m_pContext->m_pFont = nullptr;
    m_pOwnerObject = nullptr;
}

// The copied extent satisfies CalcExtent, but as it was not measured on this template's build,
// PrepareStore measures again.
void CTemplate::CopyExtent(const CTemplate& measured)
{
    m_bExtentValid = measured.m_bExtentValid;
    m_bExtentOfBuild = 0;
    m_iXMin = measured.m_iXMin;
    m_iXMax = measured.m_iXMax;
    m_iYMin = measured.m_iYMin;
    m_iYMax = measured.m_iYMax;
}

// Adds up the marking time under the owner's parameter set, or gives 0 without one. It draws the
// products as they are and does not build.
std::int64_t CTemplate::Measure()
{
    if (m_pOwnerObject == nullptr)
        return 0;
    CInfoDC device(true);
    device.SetParameterSet(m_pOwnerObject);
    if (m_pContext->m_bCodePresent && m_pPathList) {
        // A code or bitmap rendered under other settings must be laid out again.
        for (auto& path : *m_pPathList) {
            if (!path || path->GetItem() == nullptr || path->GetItem()->IsEmpty())
                continue;
            const PParameter* noted = path->GetCachedParameter();
            if (noted == nullptr)
                continue;
            // An index beyond the set falls back to entry 1: with 4 entries, index 6 is read as 1.
            int index = path->GetParameter().GetIndex();
            if (index > m_pOwnerObject->GetCount())
                index = 1;
            const PParameter* entry = m_pOwnerObject->GetParameter(index);
            // One differing record is enough, since the refresh lays out all drawing paths; hence
            // the break.
            if (entry != nullptr &&
                (entry->GetIndex() != noted->GetIndex() || entry->GetFrequency() != noted->GetFrequency())) {
                RefreshDrawingPaths();
                break;
            }
        }
    }
    const CTransMatrix identity;
    // Repetitions cost time, so a record with a repeat count of 3 is drawn three times.
    if (m_pPathList)
        for (auto& path : *m_pPathList)
            if (path)
                for (int i = 0; i < path->GetRepeatCount(); ++i)
                    path->Draw(&device, &identity, true, true);
    return device.GetMarkingTime();
}

// Counts marks less jumps, with each record drawn once whatever its repeat count, unlike Measure.
std::int32_t CTemplate::CountMarkVectors()
{
    if (m_pOwnerObject == nullptr)
        return 0;
    CInfoDC device(true);
    device.SetParameterSet(m_pOwnerObject);
    const CTransMatrix identity;
    if (m_pPathList)
        for (auto& path : *m_pPathList)
            if (path)
                path->Draw(&device, &identity, true, true);
    return device.GetMarkCount() - device.GetJumpCount();
}

// Fields are brought up to date first, then the drawing paths, and the records are drawn last, so
// that they show the new layout.
void CTemplate::Draw(PDC* device, const CTransMatrix& transform, bool refreshDynamics, bool useDeviceOptions)
{
    if (!m_pPathList || m_pPathList->empty())
        return;
    if (refreshDynamics && m_pDynamicList)
        for (auto& field : *m_pDynamicList)
            if (field)
                field->Update(1);
    if (m_pDrawingPathList)
        for (auto& path : *m_pDrawingPathList)
            if (path)
                path->Update(2, 0.0f, nullptr);
    for (auto& path : *m_pPathList) {
        if (!path)
            continue;
        const char* component = path->GetComponentName();
        const int cell = path->GetCellIndex();
        if (component != nullptr && cell != -1 && m_pComponentMap) {
            // A cell is skipped when its entry is exactly 0. With entries 1, 0, 1 cell 1 is left
            // out, while cell 2, a cell 5 beyond the list and an unknown component are drawn.
            auto it = m_pComponentMap->find(component);
            if (it != m_pComponentMap->end() && cell >= 0 && static_cast<std::size_t>(cell) < it->second.size() &&
                it->second[static_cast<std::size_t>(cell)] == 0)
                continue;  // a switched-off cell of a matrix
        }
        CTransMatrix outer = transform;
        path->Draw(device, &outer, useDeviceOptions, true);
    }
}

// A text without fields returns at once. Otherwise the paths get the owner's parameters, the
// fields their content, and then the paths are laid out; the last step needs the first two.
void CTemplate::RefreshDrawingPaths()
{
    if (!m_pDynamicList || m_pDynamicList->empty())
        return;
    if (m_pDrawingPathList)
        for (auto& path : *m_pDrawingPathList)
            if (path)
                path->SetOwnerObject(m_pOwnerObject);
    for (auto& field : *m_pDynamicList)
        if (field)
            field->Update(0);
    if (m_pDrawingPathList)
        for (auto& path : *m_pDrawingPathList)
            if (path)
                path->Update(1, 0.0f, nullptr);
}

// Works on the fields alone; the drawing paths are not laid out again here.
void CTemplate::ResetDynamics()
{
    if (!m_pDynamicList)
        return;
    for (auto& field : *m_pDynamicList) {
        if (!field)
            continue;
        field->Update(3);
        field->Update(2);
    }
}

// The same detaching as in DestroyProducts, but the paths themselves stay.
void CTemplate::DetachBarcodeItems()
{
    if (!m_pDrawingPathList)
        return;
    for (auto& path : *m_pDrawingPathList)
        if (path && path->GetPathKind() == qx::PathKind::Barcode)
            static_cast<CBarcodePath&>(*path).DetachItems();
}
